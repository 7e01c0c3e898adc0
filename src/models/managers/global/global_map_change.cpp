// The Global model's map change: the request, the half-second wait behind a
// black screen on track 2, and the restart that either re-initialises the
// world in place or asks the map loaders for the other map.
#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_video.h"
#include "ai/library/ai_world.h"
#include "models/runtime/call_log.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/managers/global/global.h"
#include "models/managers/global/global_refs.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

constexpr i32 kMapTrack = 2;
// Node-slot value that marks the half-second wait as begun, so that the rerun of
// Global_fn_MapChange knows it is resuming.
constexpr i32 kWaitSlot = 1;
constexpr i32 kBlackFade = 13;
constexpr i32 kBlack = static_cast<i32>(0xff000000u);
constexpr i32 kInterfaceOff = 111;
constexpr u32 kSpecialActorWorld = 0x33000677u;

// Makes the black fade under the fixed id 13, by which Global_fn_MapChange addresses it later. A
// result of -1 means no effect was made, so no parameter is set. The long hold keeps the screen
// black well past the half-second wait.
void BlackScreen(OBJ_tdst_GameObject* global) {
  const i32 id = AI_EvalFunc_GFXCreateWithId_C(global, 25, kBlackFade);
  if (id == -1) return;
  AI_EvalFunc_GFXSetInt_C(global, id, 25100, kBlack);
  AI_EvalFunc_GFXSetFloat_C(global, id, 25000, 0.5f);
  AI_EvalFunc_GFXSetFloat_C(global, id, 25002, 0.0f);
  AI_EvalFunc_GFXSetFloat_C(global, id, 25001, 1000000.0f);
}

}  // namespace

// Only starts the change: the target and entry go into the game state, the interface is switched
// off, the world's objects are deactivated and track 2 takes over. Global_fn_MapChange does the
// rest later and reads the target back from the game state. An entry of -1 means none was named,
// as in Global_ChangeMapTo.
void Global_ChangeMap(OBJ_tdst_GameObject* global, i32 map, i32 entry) {
  // Callers such as the main menu run under another object, so the variables come from the frame
  // of `global` and not from the current instance.
  MOD_ProcFrame frame(global);
  Global_tdst_Vars* v = Global_Vars(frame.Instance());
  if (!v) return;
  Global_tdst_Refs& r = Global_Refs();
  Global_SetGameStateInt(GLOBAL_C_GsTargetMap, map);
  Global_SetGameStateInt(GLOBAL_C_GsMapEntry, entry);
  Global_ResetInput(global);
  MOD_Report("Global_ChangeMap");
  MOD_Report("map", map, "entry", entry);
  AI_EvalFunc_INOSetFlag_C(0);
  AI_tdst_Message off = MOD_NewMessage();
  off.i_Id = kInterfaceOff;
  off.pst_Sender = global;
  AI_EvalFunc_MSGSend_C(MOD_Object(r.interfaceMenu), &off);
  GameInterfaceManager_Deactivate(MOD_Object(r.interfaceScreen));
  AI_EvalFunc_WORDeactivateObjects_C(0, -1);
  // Resumed after the deactivation above, because this object still has to run the wait and the
  // restart.
  AI_EvalFunc_OBJResume_C(global);
  // A time of zero or more tells Global_fn_MapChange to wait first; it writes -1 once the wait is
  // over.
  v->mf_MapChangeTime = AI_EvalFunc_TIMEGet_C();
  BlackScreen(global);
  AI_EvalFunc_AITrackChange_C(kMapTrack, r.mapChange);
}

void Global_ChangeMapTo(OBJ_tdst_GameObject* global, i32 map) { Global_ChangeMap(global, map, -1); }

// Repeats the last request: the target and entry come from what Global_ChangeMap stored, not from
// GLOBAL_C_GsCurrentMap.
void Global_ReloadCurrentMap(OBJ_tdst_GameObject* global) {
  MOD_ProcFrame frame(global);
  Global_ChangeMap(global, Global_GameStateInt(GLOBAL_C_GsTargetMap), Global_GameStateInt(GLOBAL_C_GsMapEntry));
}

// Works over several runs. The first finds a time of zero or more, marks the slot and waits; the
// resumed run sets the time to -1 and returns; a later run with a clear slot and a negative time
// does the restart and leaves the track.
int Global_fn_MapChange() {
  OBJ_tdst_GameObject* global = AI_gpst_CurrentGameObject;
  Global_tdst_Vars* v = Global_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  i32* slot = AI_gpi_CurrentNodeSlot;
  if (slot && *slot == kWaitSlot) {
    v->mf_MapChangeTime = -1.0f;
    return MOD_Return();
  }
  Global_ResetInput(global);
  MOD_Report("Global_fn_MapChange");
  MOD_Report("map change time", v->mf_MapChangeTime);
  if (v->mf_MapChangeTime >= 0.0f) {
    // Marked before the wait is asked for, so the rerun takes the branch at the top instead of
    // waiting again.
    if (slot) *slot = kWaitSlot;
    AI_EvalFunc_TIMEWait_C(0.5f);
    return MOD_C_Keep;
  }
  // The map change's own fade: creating it again would fail (its id is
  // taken), so its colour is set on it.
  AI_EvalFunc_GFXSetInt_C(global, kBlackFade, 25100, kBlack);
  Global_RestartFromCheckpoint(global);
  // The restart may only have set GLOBAL_C_GsReinitRequest; the per-frame function is what acts on
  // it.
  AI_EvalFunc_AITrackCurChange_C(Global_Refs().updateInput);
  return MOD_C_Done;
}

// Wakes the objects that Global_ChangeMap deactivated and resets the camera's father, the screen
// effects and the hero before it decides where to go.
void Global_RestartFromCheckpoint(OBJ_tdst_GameObject* global) {
  MOD_ProcFrame frame(global);
  Global_tdst_Vars* v = Global_Vars(frame.Instance());
  if (!v) return;
  Global_tdst_Refs& r = Global_Refs();
  const i32 target = Global_GameStateInt(GLOBAL_C_GsTargetMap);
  MOD_Report("Actor Death. Go to the latest checkpoint");
  MOD_Report(target);
  AI_EvalFunc_WORReactivateObjects_C(0, -1);
  AI_EvalFunc_OBJDetachFather_C(MOD_Object(r.camera));
  AI_EvalFunc_GFXResetScreenEffects_C();
  if (AI_EvalFunc_AIGetActorSlot_C(0)) Tarvek_ResetForRestart(MOD_Object(r.hero));
  // With current map 5, a target of 5 or -1 only asks for a reinitialisation in place; a target of
  // 9 goes on below as requested map 9 with request state 3.
  if (target == -1 || target == Global_GameStateInt(GLOBAL_C_GsCurrentMap)) {
    Global_SetGameStateInt(GLOBAL_C_GsReinitRequest, 1);
    return;
  }
  MOD_Report("ChangeMap will occur");
  Global_SetGameStateInt(GLOBAL_C_GsRequestedMap, target);
  Global_SetGameStateInt(GLOBAL_C_GsMapRequestState, 3);
  // Slot 0 only tells whether there is a hero actor; the calls inside work on the resolved r.hero.
  if (OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0)) {
    (void)hero;
    Tarvek_CopyVisualSetup(MOD_Object(r.hero), nullptr, -1);
    AI_EvalFunc_OBJJoinWorldOf_C(MOD_Object(r.hero), MOD_Object(r.restartWorldOf));
  }
  if (OBJ_tdst_GameObject* special = AI_EvalFunc_AIGetActorSlot_C(1))
    AI_EvalFunc_OBJSetWorld_C(special, kSpecialActorWorld);
  // -1 means that no video is to be played before the restart.
  if (v->mi_RestartCinematic != -1) {
    MOD_Report("-= Play video cin before reinit =-", v->mi_RestartCinematic);
    AI_EvalFunc_MNUVideoPlay_C(1, v->mi_RestartCinematic, 1, 0);
  }
}

// Called by the per-frame function when the flash has ended. Action 1 changes the map at once.
// Actions 2 and 3 are only begun here: BlackFade in the per-frame function completes them half a
// second into the black fade.
void Global_RunEndAction(OBJ_tdst_GameObject* global) {
  MOD_LogCall("Global_RunEndAction %u", plat::PtrToWord(global));
  MOD_ProcFrame frame(global);
  Global_tdst_Vars* v = Global_Vars(frame.Instance());
  if (!v) return;
  switch (v->mi_EndAction) {
    case 1:
      MOD_Report("Global_RunEndAction");
      MOD_Report("map", v->mi_EndActionMap);
      Global_ChangeMapTo(global, v->mi_EndActionMap);
      break;
    case 2:
      AI_EvalFunc_MNUVideoPlayFile_C("e3_end.int", 1, 0);
      break;
    case 3: {
      // Set before the effect is made, so BlackFade still counts its half second and ends the
      // action when the creation gives -1.
      v->mf_EndFadeTime = AI_EvalFunc_TIMEGet_C();
      const i32 id = AI_EvalFunc_GFXCreateWithId_C(global, 25, kBlackFade);
      if (id == -1) break;
      AI_EvalFunc_GFXSetInt_C(global, id, 25100, kBlack);
      AI_EvalFunc_GFXSetFloat_C(global, id, 25000, 0.5f);
      AI_EvalFunc_GFXSetFloat_C(global, id, 25002, 0.0f);
      AI_EvalFunc_GFXSetFloat_C(global, id, 25001, 100000.0f);
      break;
    }
    default:
      break;
  }
}
