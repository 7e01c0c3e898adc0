// The sound project: its file, load mode and the records behind handles.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_event.h"
#include "sound/tool/snd_toolres.h"

constexpr u32 SND_C_ProjectHeaderSize = 160;

enum : i32 {
  SND_C_LoadModeNone = -1,
  SND_C_LoadModeBank = 0,
  SND_C_LoadModeMap = 1,
};

// The renderer's part of the project as the tool layer receives it.
struct SND_tdst_RendererBlock {
  u32 ul_Kind;
  const u8* p_Pair1;
  u32 ul_Size1;
  const u8* p_Pair2;
  u32 ul_Size2;
};

// Opens the project "name" (.SP0 in the master directory): 1 when loaded.
u8 SND_fn_bInitProject(const char* name);
// Closes the project's maps or banks and its tables.
u8 SND_fn_bCloseProject();
u8 SND_fn_bProjectInitialised();
i32 SND_fn_lGetLoadMode();
u8 SND_fn_bProjectLocalised();

// The records behind handles (-2: none).
SND_tdst_ToolRes* SND_fn_pGetBinRes(i32 handle);
SND_tdst_Event* SND_fn_pGetBinEvent(i32 handle);
// The event or resource with that editor id in what is loaded, or null.
SND_tdst_Event* SND_fn_pGetEventFromEditorId(u32 editorId);
SND_tdst_ToolRes* SND_fn_pstGetResFromEdIdSnd(u32 editorId);
// Resolves an event's references as it loads (1, b_Loaded set) or leaves it
// unloaded (0).
u8 SND_fn_bInitBinEvent(SND_tdst_Event* event, const u8* extra, u32 extraSize);

// Reloads the project's language-dependent data after a language change
// (localised maps in map load mode; nothing in bank load mode).
void SND_fn_vReloadLocalisedData();

// Default roll-off from floats (-1.0 disables a value): refused with code 8
// when DistSatur is not above 0 or inaudible is below transit.
void SND_fn_vSetDefaultRollOffFloatSnd(float distSatur, float limit, float transit, float inaudible);
