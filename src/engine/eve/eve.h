// Event tracks of a world.
#pragma once
#include "platform/types.h"

struct WOR_tdst_World;

extern u8 EVE_gb_WorldUpdate;

void EVE_UpdateWorld(WOR_tdst_World* world);

struct OBJ_tdst_GameObject;

// The events data of an object (identity 0x2000000).
void EVE_DuplicateEvents(OBJ_tdst_GameObject* source, OBJ_tdst_GameObject* target);
void EVE_FreeObjectEvents(OBJ_tdst_GameObject* object);

// Loader callback of event-track lists; null for an empty file.
void* EVE_LoadListTracks(u32 position);
// A new events data for the object (empty list, no states); its first word
// is the track-list pointer.
struct EVE_tdst_ObjectEvents;
EVE_tdst_ObjectEvents* EVE_CreateObjectEvents(OBJ_tdst_GameObject* object);
