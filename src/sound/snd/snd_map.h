// Map load mode: the sound events and resources of a place come in maps
// (the current map and the map fix), each divided into submaps whose sample
// data is loaded only while the submap is current; a localised project has
// a twin of every map in a second maps file.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_event.h"
#include "sound/tool/snd_toolres.h"

constexpr u32 SND_C_MapsHeaderSize = 12;
constexpr u32 SND_C_MapDescSize = 52;
constexpr u32 SND_C_MapDataHeaderSize = 36;
constexpr u32 SND_C_SubMapSize = 20;
constexpr u32 SND_C_ResRefSize = 8;
constexpr u32 SND_C_SubBlockEntrySize = 16;

// Handles in map mode: bit 31 the map fix, bit 30 the localised twin, low
// 16 bits the slot.
constexpr u32 SND_C_MapHandleFix = 0x80000000u;
constexpr u32 SND_C_MapHandleLocalised = 0x40000000u;

void SND_fn_vInitMapMode();
u8 SND_fn_bCloseMapMode();
SND_tdst_ToolRes* SND_fn_pGetMapRes(i32 handle);
SND_tdst_Event* SND_fn_pGetMapEvent(i32 handle);
SND_tdst_Event* SND_fn_pFindMapEventByEditorId(u32 editorId, bool localised);
void SND_fn_vReloadLocalisedMaps();

// Loads the map (or, named "Fix", the map fix) of that name; buffers may be
// null (then blocks are allocated), a given one must have the map's size.
u8 SND_fn_bLoadMap(const char* name, u8* buffer, u32 size, u8* localisedBuffer, u32 localisedSize);
u8 SND_fn_bUnloadCurrentMap();
u8 SND_fn_bUnloadMapFix(u8 keepBuffers);
// Changes the submap of the current map (else the map fix's): 1/0.
u8 SND_fn_bChangeSubMap(i32 id);
void SND_fn_vStopAllMapSounds();

// Looks for tests: the loaded map id and current submap of a set (fix or
// map) and slot (localised or not), and the number of sub-blocks it holds.
i32 SND_fn_lGetMapLoadedId(bool fix, bool localised);
i32 SND_fn_lGetCurrentSubMap(bool fix, bool localised);
u32 SND_fn_ulGetMapSubBlockCount(bool fix, bool localised);
// How many times a map's data was read from its file.
u32 SND_fn_ulGetMapReadCount();
