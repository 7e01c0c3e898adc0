// Event tracks of a world.
#pragma once
#include "platform/p32.h"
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

// An event-track list (an animation of an action item), shared by its
// owners through its reference count.
struct EVE_tdst_Track;
struct EVE_tdst_ListTracks {
  P32<EVE_tdst_Track> dst_Track;
  u16 uw_NbTracks;
  u16 uw_Flags;
  u32 ul_RefCount;
};
static_assert(sizeof(EVE_tdst_ListTracks) == 12);
// Drops one owner; the last frees the list and forgets it in the loader.
void EVE_ReleaseListTracks(EVE_tdst_ListTracks* list);
