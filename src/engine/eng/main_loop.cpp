// The main loop, the frame step, the game step and the per-world update.
#include <cstring>

#include "ai/interp/ai.h"
#include "app/app.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loader.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "engine/ani/ani.h"
#include "engine/eng/eng.h"
#include "engine/eve/eve.h"
#include "engine/loading/loader_thread.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/video/video.h"
#include "gfx/gdi/gdi.h"
#include "gfx/tex/tex.h"
#include "menu/igm/igm_manager.h"
#include "menu/mnu/menu_system.h"
#include "modifiers/mdf/mdf.h"
#include "platform/crt.h"
#include "platform/p32.h"
#include "platform/window.h"
#include "sound/sndi/sndi.h"

// ENG_gb_Pause and ENG_gb_Paused work as a pair: the first is the requested state, the second the
// state already in force. ENG_FrameStep compares them at its start and end, so PauseEntry and
// PauseExit run once per change and not on every paused frame.
i32 ENG_gb_LoopRunning = 0;
i32 ENG_gb_Quit = 0;
i32 ENG_gb_Pause = 0;
u8 ENG_gb_Paused = 0;
i32 ENG_gb_RecorderPausedByPause = 0;
i32 ENG_gb_FirstFrame = 0;
i32 ENG_gb_AIPass = 0;
i32 WOR_gb_ResetRequest = 0;
i32 WOR_gb_ListMerged = 0;
u32 WOR_gul_ListGeneration = 0;
i32 WOR_gb_ForceDisplayAttach = 0;
// Clock value, in units of ENG_gll_TimeMicro, before which ENG_FrameStep does not compact the
// tables.
i64 TAB_gll_NextCompaction = 60000000;

ENG_tdpfn_PreStep ENG_gpfn_PreStep = nullptr;
ENG_tdpfn_GameStep ENG_gpfn_GameStep = nullptr;
ENG_tdpfn_Display ENG_gpfn_Display = nullptr;
ENG_tdpfn_StepObserver ENG_gpfn_StepObserver = nullptr;

namespace {

constexpr u32 kIdentityAI = 0x20;
constexpr i64 kCompactionPeriod = 60000000;

// The name of the world last attached to the display.
char g_lastAttachedName[60] = "";

// The world table's entries in place, by index; holes and empty entries
// give null.
u32 WorldCount() {
  // A table without storage counts as empty, so the loops over it never reach WorldAt, which reads
  // the base unchecked.
  if (!WOR_gst_WorldTable.pul_Base) return 0;
  // The distance up to the next free entry includes holes, so an index below this count can still
  // give a null world.
  return static_cast<u32>(TAB_pst_KeyNext(&WOR_gst_WorldTable) - TAB_pst_KeyBase(&WOR_gst_WorldTable));
}
// The index must be below WorldCount(). flags is written only for an occupied entry, so callers
// give it a value beforehand.
WOR_tdst_World* WorldAt(u32 index, u32* flags) {
  const TAB_tdst_KeyElem& e = TAB_pst_KeyBase(&WOR_gst_WorldTable)[index];
  if (TAB_IsEmptyEntry(e.ul_Key)) return nullptr;
  if (flags) *flags = e.ul_Value;
  return plat::WordToPtr<WOR_tdst_World>(e.ul_Key);
}

inline void Step(const char* name) {
  if (ENG_gpfn_StepObserver) ENG_gpfn_StepObserver(name);
}

// The recorder is paused only if it was recording and not already paused, and the flag remembers
// that. PauseExit then resumes only a pause made here and leaves one made elsewhere alone.
void PauseEntry() {
  Step("PauseEntry");
  SNDI_PauseAll();
  SND_fn_vSynchroSound();
  if (AI_EvalFunc_TIMEPause_C() == 1) {
    AI_EvalFunc_WORDeactivateObjects_C(0, -1);
    if (VCR_IsRecording() && !VCR_IsPaused()) {
      VCR_Pause();
      ENG_gb_RecorderPausedByPause = 1;
    }
  }
  // Set whatever the time call returned; otherwise the entry would run again on the next frame.
  ENG_gb_Paused = 1;
}

// Undoes PauseEntry in the opposite order: objects and recorder come back first, sounds last.
void PauseExit() {
  Step("PauseExit");
  if (AI_EvalFunc_TIMEResume_C() == 0) {
    AI_EvalFunc_WORReactivateObjects_C(0, -1);
    if (ENG_gb_RecorderPausedByPause) {
      VCR_Resume();
      ENG_gb_RecorderPausedByPause = 0;
    }
  }
  SND_fn_vSynchroSound();
  SNDI_ResumeAll();
  ENG_gb_Paused = 0;
}

}  // namespace

void ENG_PumpMessages() {
  Step("PumpMessages");
  plat::PumpMessages();
}

// Quit and error code are tested between frames only, so a frame in which either is raised still
// runs to its end before the closing steps below.
void ENG_MainLoop() {
  ENG_gb_LoopRunning = 1;
  ENG_gb_Quit = 0;
  ENG_gb_Pause = 0;
  while (!ENG_gb_Quit && APP_GetErrorCode() == 0) {
    // Both callbacks are installed again on every turn, so a replacement made during a frame does
    // not outlast it. The game step is not among them: ENG_Init installs it.
    ENG_gpfn_Display = ENG_DisplayCallback;
    ENG_gpfn_PreStep = ENG_PreStepCallback;
    if (WOR_gc_PendingWorld == 254) {
      Step("LoadFirstWorld");
      AI_ResetContext();
      WOR_LoadFirstWorld(BIG_FirstWorldKey());
      // 254 asks for the first world and is set by ENG_Init; 255 ends the request, so the load is
      // not repeated on the next turn.
      WOR_gc_PendingWorld = 255;
    }
    ENG_FrameStep();
  }
  SNDI_StopAll();
  AI_FactoryStoreAll();
  ENG_gb_LoopRunning = 0;
}

// A pause asked for during a frame is entered at the start of the next one, while a pause lifted
// during a frame is left at the end of that same frame. Menus, display and upkeep go on while
// paused; the game step does not.
void ENG_FrameStep() {
  // 1. Pause entry.
  if (ENG_gb_Pause == 1 && ENG_gb_Paused == 0) PauseEntry();
  // 2. Window messages (window procedure, watchdog timer).
  ENG_PumpMessages();
  // 3. Frame clock.
  Step("TIM_Update");
  TIM_Update();
  // 4-5. World changes asked for during the last frame, then input.
  if (WOR_gb_ResetRequest) ENG_ApplyWorldListChanges();
  // Cleared only after the changes are applied, because ENG_RunInitReflexes, called from there,
  // tests this flag and would return at once if it were already zero.
  WOR_gb_ResetRequest = 0;
  Step("PreStep");
  if (ENG_gpfn_PreStep) ENG_gpfn_PreStep();
  // 6-7. A requested video, or the menus and the game.
  if (VIDEO_gst_State.playing && !VIDEO_GetPlayer()->running) {
    // In this branch the menus and the game step are skipped for the frame. The display further
    // down is held back by the playing flag alone.
    Step("VIDEO_Update");
    VIDEO_Update();
  } else {
    Step("MenuUpdate");
    if (MNU_gp_MenuSystem) MNU_gp_MenuSystem->GetPageStack()->Update(ENG_gf_FrameTime);
    // Tested after the page stack's update has returned, so a release asked for during that update
    // is served in the same frame.
    if (PCMenu_gp_Manager && (PCMenu_gp_Manager->m_bReleaseMainMenu || PCMenu_gp_Manager->m_bReleaseInGame)) {
      Step("ReleasePackages");
      PCMenu_gp_Manager->ReleasePackages();
    }
    Step("IGM_Update");
    if (IGM_gp_Manager) IGM_gp_Manager->Update();
    // The pause request is read here and not the state in force, so a pause raised earlier in this
    // frame already holds the game step, although PauseEntry runs only on the next frame.
    if (ENG_gpfn_GameStep && ENG_gb_Pause == 0) {
      Step("GameStep");
      ENG_gpfn_GameStep(IGM_gp_Manager);
    }
  }
  // 8. Display.
  if (ENG_gpfn_Display && GDI_gpst_MainDisplayData && !VIDEO_gst_State.playing) {
    Step("Display");
    ENG_gpfn_Display(GDI_gh_DisplayWindow, GDI_gpst_MainDisplayData);
  }
  // 9. Time recorder.
  if (VCR_IsRecording()) {
    Step("VCR_Update");
    VCR_Update();
  }
  // 10. Sound and texture upkeep.
  if (GDI_gpst_MainDisplayData && !VIDEO_gst_State.playing) {
    if (SNDI_gb_SoundOn && !SNDI_gb_SoundDisabled) {
      Step("SoundUpkeep");
      CMusicManager::GetInstance()->Update();
      CVoiceManager::GetInstance()->Update();
      SNDI_UpdateExtraPitchFade();
      SND_fn_vSynchroSound();
      SNDI_PrunePlayHistory();
    }
    Step("TextureUpkeep");
    TEX_UpdateProcedural(GDI_gpst_MainDisplayData);
    TEX_UpdateAnimated(GDI_gpst_MainDisplayData);
  }
  // 11. The hero's portal check drives background loading.
  if (OBJ_gpst_MainActor) {
    Step("WOR_CheckPortals");
    WOR_CheckPortals(OBJ_gpst_MainActor, 1);
  }
  // 12-13.
  Step("SND_fn_lUpdateBankLoading");
  SND_fn_lUpdateBankLoading();
  Step("WOR_FlushDeferredDeletions");
  WOR_FlushDeferredDeletions(0);
  // 14. Table housekeeping, only while no world list loads.
  if (LOA_gb_DynamicLoading && WOR_gpst_Loader && WOR_gpst_Loader->IsIdle() &&
      ENG_gll_TimeMicro >= TAB_gll_NextCompaction) {
    Step("TAB_CompactAll");
    TAB_CompactAll();
    // Counted from the actual run and not from the missed deadline: a compaction delayed until
    // 65000000 puts the next one at 125000000.
    TAB_gll_NextCompaction = ENG_gll_TimeMicro + kCompactionPeriod;
  }
  // 15. Pause exit.
  if (ENG_gb_Pause == 0 && ENG_gb_Paused == 1) PauseExit();
}

void ENG_ApplyWorldListChanges() {
  Step("ApplyWorldListChanges");
  // The background loader must be idle before the worlds are walked and reset below.
  if (WOR_gpst_Loader) WOR_gpst_Loader->WaitUntilIdle();
  VCR_Reset();
  WOR_ForgetPendingPortal();
  if (AI_gpst_UniverseInstance) AI_ReinitInstance(AI_gpst_UniverseInstance, 0);
  AI_FactoryStoreAll();
  // The generation is raised before and after the resets, for example from 6 to 7 and then to 8,
  // so a value noted before or during them no longer matches afterwards.
  ++WOR_gul_ListGeneration;
  for (u32 i = 0; i < WorldCount(); ++i) {
    if (WOR_tdst_World* world = WorldAt(i, nullptr)) WOR_ResetWorld(world, 15);
  }
  ++WOR_gul_ListGeneration;
  if (IGM_gp_Manager) IGM_gp_Manager->RemoveOwnedElements(nullptr);
  // Passes the test inside only because the callers clear WOR_gb_ResetRequest after this function
  // returns.
  if (ENG_gb_LoopRunning) ENG_RunInitReflexes();
}

void ENG_RunInitReflexes() {
  if (!WOR_gb_ListMerged && !WOR_gb_ResetRequest) return;
  Step("RunInitReflexes");
  AI_LinkDynAIFunctions();
  AI_ClearDynAINodeStacks();
  // Reflexes run with the loop marked as running, and the caller's value is put back at the end.
  i32 wasRunning = ENG_gb_LoopRunning;
  ENG_gb_LoopRunning = 1;
  // Reflexes may add objects: the walks go by index and see them too.
  for (u32 w = 0; w < WorldCount(); ++w) {
    WOR_tdst_World* world = WorldAt(w, nullptr);
    if (!world) continue;
    for (u32 i = 0; i < WOR_World_ObjectCount(world); ++i) {
      OBJ_tdst_GameObject* object = WOR_World_GetObject(world, i);
      if (object && (WOR_Object_IdentityFlags(object) & kIdentityAI)) AI_RunReflex(object, 5);
    }
  }
  // A second walk, so that reflex 4 starts only after the first walk has run reflex 5 through all
  // the worlds. The recorder is given every object met here, with or without the AI bit.
  for (u32 w = 0; w < WorldCount(); ++w) {
    WOR_tdst_World* world = WorldAt(w, nullptr);
    if (!world) continue;
    for (u32 i = 0; i < WOR_World_ObjectCount(world); ++i) {
      OBJ_tdst_GameObject* object = WOR_World_GetObject(world, i);
      if (!object) continue;
      if (WOR_Object_IdentityFlags(object) & kIdentityAI) AI_RunReflex(object, 4);
      VCR_AddObject(object);
    }
  }
  ENG_gb_LoopRunning = wasRunning;
}

void ENG_GameStep(IGM_Manager*) {
  // 1. The universe script.
  if (AI_gpst_UniverseInstance) {
    Step("UniverseAI");
    AI_gpst_CurrentInstance = AI_gpst_UniverseInstance;
    AI_gpst_ApplyInstance = AI_gpst_UniverseInstance;
    // Marks the time in which scripts run; WOR_UpdateWorld sets the same flag around its own AI
    // pass.
    ENG_gb_AIPass = 1;
    AI_RunInstance(AI_gpst_UniverseInstance);
    ENG_gb_AIPass = 0;
  }
  // 2. World changes.
  if (WOR_gb_ListMerged) {
    // Applying the changes runs the init reflexes as well when the loop is running, so only one of
    // the two calls is needed. Both flags are cleared afterwards because the reflexes do nothing
    // when both are zero.
    if (WOR_gb_ResetRequest) ENG_ApplyWorldListChanges();
    else ENG_RunInitReflexes();
    WOR_gb_ListMerged = 0;
    WOR_gb_ResetRequest = 0;
  } else if (WOR_gb_ResetRequest) {
    // ENG_FrameStep has already served and cleared earlier requests, so this one was raised since
    // then, for instance by the universe script, and is served before any world is updated.
    ENG_ApplyWorldListChanges();
    WOR_gb_ListMerged = 0;
    WOR_gb_ResetRequest = 0;
  }
  // 3. Every active world.
  for (u32 i = 0; i < WorldCount(); ++i) {
    u32 flags = 0;
    WOR_tdst_World* world = WorldAt(i, &flags);
    // Bit 0 of the table entry's value marks an active world; the others stay loaded but are not
    // stepped.
    if (world && (flags & 1u)) WOR_UpdateWorld(world);
  }
  // 4.
  Step("AI_ClearDestroyedObjects");
  AI_ClearDestroyedObjects();
  // Cleared after the loop and not inside WOR_UpdateWorld, so that every world updated in the
  // first step gets its full broad-phase sort.
  ENG_gb_FirstFrame = 0;
}

// Frame modifiers are applied near the start and taken off at the end, over the same list. A
// return added in between would leave them applied into the next frame.
void WOR_UpdateWorld(WOR_tdst_World* world) {
  Step("WOR_UpdateWorld");
  WOR_gpst_CurrentWorld = world;
  if (world->b_AISortPending) {
    Step("WOR_SortAITable");
    WOR_SortAITable(world);
    world->b_AISortPending = 0;
  }
  if (ENG_gb_FirstFrame) {
    Step("COL_BroadPhaseSort");
    COL_BroadPhaseSort(world->pst_BroadPhase, 0);
  }
  Step("MDF_ApplyFrameStartModifiers");
  MDF_ApplyFrameStartModifiers(&world->st_FrameModifierObjects);
  if (world->b_BroadPhaseDirty) {
    Step("COL_BroadPhaseUpdate");
    COL_BroadPhaseUpdate(world->pst_BroadPhase, &world->st_ActiveObjects);
    world->b_BroadPhaseDirty = 0;
  }
  if (VCR_IsRewinding()) {
    // The recorded tracks replace the simulation; the hierarchy still runs.
    Step("VCR_PlaybackStep");
    // Playback is followed by a rebuild of the father table and the bone children, so the
    // hierarchy pass works from fresh links.
    VCR_PlaybackStep();
    WOR_RebuildFatherTable(world);
    WOR_RebuildBoneChildren(world);
    Step("OBJ_UpdateWorldHierarchy");
    OBJ_UpdateWorldHierarchy(world);
  } else {
    Step("EVE_UpdateWorld");
    // Set only around this call, so code reached from it can tell the world update from other uses
    // of the event player.
    EVE_gb_WorldUpdate = 1;
    EVE_UpdateWorld(world);
    EVE_gb_WorldUpdate = 0;
    Step("ANI_UpdateWorldActions");
    ANI_UpdateWorldActions(world);
    Step("AI_RunWorldObjects");
    ENG_gb_AIPass = 1;
    AI_RunWorldObjects(world);
    ENG_gb_AIPass = 0;
    Step("OBJ_UpdateWorldHierarchy");
    // The hierarchy is brought up to date after the scripts so that dynamics and collision start
    // from current positions, and again below once the collision reports are processed.
    OBJ_UpdateWorldHierarchy(world);
    Step("DYN_UpdateWorld");
    DYN_UpdateWorld(world);
    Step("COL_WorldCollisionPass");
    COL_WorldCollisionPass(world);
    Step("COL_WorldSweptCollision");
    COL_WorldSweptCollision(world);
    Step("DYN_ProcessCollisionReports");
    DYN_ProcessCollisionReports(world, 0);
    Step("OBJ_UpdateWorldHierarchy");
    OBJ_UpdateWorldHierarchy(world);
    Step("AI_RunReflexAll");
    // The extra hierarchy pass is paid for only when the reflex call returns nonzero.
    if (AI_RunReflexAll(world, 2)) {
      Step("OBJ_UpdateWorldHierarchy");
      OBJ_UpdateWorldHierarchy(world);
    }
  }
  Step("MDF_ApplyWorldModifiers");
  MDF_ApplyWorldModifiers(world);
  Step("ANI_RefreshWorldSkeletons");
  ANI_RefreshWorldSkeletons(world);
  Step("OBJ_UpdateBoneChildren");
  OBJ_UpdateBoneChildren(world);
  for (u32 v = 0; v < world->ul_NbViews; ++v) {
    WOR_tdst_View* view = &world->dst_View[v];
    // Both parts are needed: a view may have a callback but no display data yet.
    // ENG_DisplayCallback fills in view 0 of the displayed world.
    if (view->pst_DisplayData && view->pfn_Callback) {
      Step("ViewCallback");
      view->pfn_Callback(view);
    }
  }
  Step("MDF_UnapplyFrameEndModifiers");
  MDF_UnapplyFrameEndModifiers(&world->st_FrameModifierObjects);
}

void ENG_SelectDisplayWorld(GDI_tdst_DisplayData* dd) {
  WOR_tdst_World* world = WOR_gpst_DisplayedWorld;
  if (!world) return;
  // The name is compared as well as the pointer, so a different world placed at the same address
  // is still attached.
  if (dd->pst_World == world && std::strncmp(world->sz_Name, g_lastAttachedName, 60) == 0 &&
      !WOR_gb_ForceDisplayAttach) {
    return;
  }
  // One forced attach per request; left set, it would attach the world again on every frame.
  WOR_gb_ForceDisplayAttach = 0;
  // All 60 characters: a name may fill its field without an end mark, and
  // the comparison above reads at most 60.
  std::memcpy(g_lastAttachedName, world->sz_Name, sizeof(g_lastAttachedName));
  Step("GDI_AttachWorld");
  GDI_AttachWorld(dd, world);
  dd->pst_World = world;
}

void ENG_DisplayCallback(plat::Window*, GDI_tdst_DisplayData* dd) {
  ENG_SelectDisplayWorld(dd);
  GDI_BeginFrame(dd);
  // Also stores null when no world is displayed, which ENG_SelectDisplayWorld does not do. The
  // same world coming back later then differs from the stored pointer and is attached again.
  dd->pst_World = WOR_gpst_DisplayedWorld;
  if (WOR_gpst_DisplayedWorld) {
    if (WOR_gpst_DisplayedWorld->ul_NbViews > 0) WOR_gpst_DisplayedWorld->dst_View[0].pst_DisplayData = dd;
    WOR_Display(WOR_gpst_DisplayedWorld, dd);  // the menu pages over each view
  } else if (MNU_gp_MenuSystem) {
    // Without a world the menu pages are still shown (the front end before
    // the first world list).
    MNU_gp_MenuSystem->GetPageStack()->Draw();
  }
  GDI_EndFrame(dd);
}
