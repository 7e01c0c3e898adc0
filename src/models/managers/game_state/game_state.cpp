// Map loading on the game-state object, the screen effects reset, and the
// map-change zone, map-request zone and actor start point models.
#include "models/managers/game_state/game_state.h"

#include "ai/interp/ai.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_video.h"
#include "ai/library/ai_world.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/sorted_array.h"
#include "base/log/log.h"
#include "models/managers/global/global.h"
#include "models/runtime/script_mode.h"

namespace {

using K = MOD_VarKind;

// Turns a requested map key on the game-state object into a world load, and gives level objects
// small routines that bring such requests about. The change zone goes through Global_ChangeMap
// when the hero is inside it or a message tells it to. The request zone writes its key straight
// into the game-state variables, where GameState_fn_LoadMap compares it with the current map.
// Start points place an actor only when the map entry is -1. The routines read their variables
// through Vars, which binds the model first, and find objects through R, which refreshes the key
// cache.
const MOD_tdst_VarLayout kMapLayout[] = {
    {GAMESTATE_C_MapEntry, K::Int, K::Int, {}, "mi_MapEntry"},
    {GAMESTATE_C_MapCounter, K::Int, K::Int, {}, "mi_MapCounter"},
    {GAMESTATE_C_ScriptMode, K::Int, K::Int, {}, "mi_ScriptMode"},
    {GAMESTATE_C_RequestedMap, K::Int, K::Int, {}, "mi_RequestedMap"},
    {GAMESTATE_C_MapRequestState, K::Int, K::Int, {}, "mi_MapRequestState"},
    {GAMESTATE_C_LoadCinematic, K::Int, K::Int, {}, "mi_LoadCinematic"},
    {GAMESTATE_C_TargetMap, K::Int, K::Int, {}, "mi_TargetMap"},
    {GAMESTATE_C_CurrentMap, K::Int, K::Int, {}, "mi_CurrentMap"},
};
const MOD_tdst_VarLayout kZoneLayout[] = {
    {0, K::Int, K::Int, {}, "mi_Active"}, {4, K::Int, K::Int, {}, "mi_Map"}, {8, K::Int, K::Int, {}, "mi_Entry"}};
const MOD_tdst_VarLayout kRequestLayout[] = {{4, K::Int, K::Int, {}, "mi_Map"}};
const MOD_tdst_VarLayout kStartLayout[] = {{0, K::Int, K::Int, {}, "mi_Enabled"},
                                           {4, K::Int, K::Int, {}, "mi_ActorSlot"}};

// The track the zone's watch runs on. Init and the messages start and stop it by this number,
// while the watch stops itself through AI_gi_CurrentTrack.
constexpr i32 kWatchTrack = 2;
// The request state at which the load happens. A request left at state 0 counts 0, 1, 2, 3 over
// three runs of GameState_fn_LoadMap and loads on the fourth; writing 3 along with the request
// skips the wait.
constexpr i32 kRequestNow = 3;

struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 hero = 0, gameState = 0, global = 0;
  AI_tdst_Function* watch = nullptr;
  // Looks the keys up only when the stamp asks for it, so calling this before each use costs
  // little. The objects are kept as words and turned into pointers with MOD_Object at the point of
  // use.
  void Resolve() {
    if (!stamp.MustResolve()) return;
    hero = MOD_ResolveObject(0xCC000431u);
    gameState = MOD_ResolveObject(GAMESTATE_C_ObjectKey);
    global = MOD_ResolveObject(0x4E000254u);
    watch = MOD_ResolveFunction(GAMESTATE_C_KeyZoneWatch);
  }
} g_refs;

// The way to reach g_refs: reading it directly could give words resolved for an earlier world
// load.
Refs& R() {
  g_refs.Resolve();
  return g_refs;
}

// Null when the model does not bind to the current instance, so each caller tests the result
// before it reads a variable.
u8* Vars(const MOD_tdst_Model& model) {
  return MOD_Bind(model, AI_gpst_CurrentInstance) ? AI_gpst_CurrentInstance->pc_VarsBuffer.get() : nullptr;
}

bool InBigfile(i32 key) {
  return LOA_SortedArray_Search(static_cast<u32>(key), &BIG_gst.st_KeyTable) != BIG_kNone;
}

}  // namespace

const MOD_tdst_Model GAMESTATE_gst_MapModel = {"GameState", kMapLayout,
                                                static_cast<i32>(sizeof(kMapLayout) / sizeof(kMapLayout[0]))};
// The counts here and in the two models below are written by hand and must follow any row added to
// or taken from their layouts; the map model above derives its own.
const MOD_tdst_Model IO_gst_MapChangeZoneModel = {"IO_MapChangeZone", kZoneLayout, 3};
const MOD_tdst_Model IO_gst_MapRequestZoneModel = {"IO_MapRequestZone", kRequestLayout, 1};
const MOD_tdst_Model IO_gst_ActorStartPointModel = {"IO_ActorStartPoint", kStartLayout, 2};

int GameState_fn_LoadMap() {
  u8* v = Vars(GAMESTATE_gst_MapModel);
  if (!v) return MOD_C_Done;
  // A current map of 0 means that none was loaded yet. The first map then replaces whatever was
  // requested and loads on this same run, without the countdown.
  const bool first = MOD_GetInt(v, GAMESTATE_C_CurrentMap) == 0;
  if (first) MOD_SetInt(v, GAMESTATE_C_RequestedMap, GAMESTATE_C_FirstMap);
  const i32 requested = MOD_GetInt(v, GAMESTATE_C_RequestedMap);
  if (requested != MOD_GetInt(v, GAMESTATE_C_CurrentMap)) {
    MOD_Report("GameState_fn_LoadMap");
    MOD_Report("requested map", requested);
    // A key the bigfile does not hold (it came from a message, a zone or a
    // save) loads nothing, so nothing would end a loading movie started for
    // it: it would loop over the game.
    const bool known = InBigfile(requested);
    if (requested != GAMESTATE_C_FirstMap && known) AI_EvalFunc_VIDEOStartLoadingMovie_C();
    // -1 means no cinematic. This runs on each pass while the request is pending, as the variable
    // is only set back to -1 once the load branch has used it.
    if (MOD_GetInt(v, GAMESTATE_C_LoadCinematic) != -1) AI_EvalFunc_VIDEOPlay_C(1, MOD_GetInt(v, GAMESTATE_C_LoadCinematic));
    if (MOD_GetInt(v, GAMESTATE_C_MapRequestState) == kRequestNow || first) {
      // The factory records are dropped before the new worlds load, not after.
      if (requested == GAMESTATE_C_ResetMap) AI_EvalFunc_FACTReset_C();
      // Recorded for an unknown key too: requested and current are then equal, so the failed
      // request is not tried again on every run.
      MOD_SetInt(v, GAMESTATE_C_CurrentMap, requested);
      // An unknown key loads nothing: the worlds in place stay.
      if (known) {
        AI_EvalFunc_WORLoadList_C(static_cast<u32>(requested));
        AI_EvalFunc_WORActivate_C(0);
      } else {
        LOG_Printf("[Error] GameState_fn_LoadMap() - Invalid key (%08X): no such world list\n",
                   static_cast<u32>(requested));
      }
      if (MOD_GetInt(v, GAMESTATE_C_TargetMap) != -1) MOD_SetInt(v, GAMESTATE_C_MapCounter, 0);
      const i32 cinematic = MOD_GetInt(v, GAMESTATE_C_LoadCinematic);
      if (cinematic != -1) {
        AI_EvalFunc_MNUVideoPlay_C(1, cinematic, 1, 0);
        MOD_SetInt(v, GAMESTATE_C_LoadCinematic, -1);
      }
      // Back to 0, so that the next request counts its runs from the start.
      MOD_SetInt(v, GAMESTATE_C_MapRequestState, 0);
      // Leaves with the reinit's own result in place of MOD_C_Done, and so skips the script mode
      // update below for this run. The first map and unknown keys carry on to it.
      if (!first && known) return AI_EvalFunc_WORReinit_C();
    } else {
      MOD_SetInt(v, GAMESTATE_C_MapRequestState, MOD_GetInt(v, GAMESTATE_C_MapRequestState) + 1);
    }
  }
  MOD_SetInt(v, GAMESTATE_C_ScriptMode, SND_fn_bIsScriptModeUsed());
  return MOD_C_Done;
}

int ScreenFx_fn_Reset() {
  AI_EvalFunc_WORSetDisplayFloat_C(0.0f);
  AI_EvalFunc_GFXSetScreenEffect_C(21, 1, 5, 128.0f);
  AI_EvalFunc_GFXSetScreenEffect_C(21, 1, 7, 4.0f);
  AI_EvalFunc_GFXSetScreenEffect_C(21, 1, 0, 1.0f);
  AI_EvalFunc_GFXSetScreenEffect_C(17, 0, 0, 0.0f);
  AI_EvalFunc_GFXSetScreenEffect_C(4, 0, 0, 0.0f);
  MOD_Report("ScreenFx_fn_Reset");
  MOD_Report("screen effects reset");
  return MOD_C_Done;
}

// Starts the watch only for zones whose mi_Active is set at the outset; the others wait for
// message 110.
int IO_MapChangeZone_fn_Init() {
  u8* v = Vars(IO_gst_MapChangeZoneModel);
  if (v && MOD_GetInt(v, 0)) AI_EvalFunc_AITrackChange_C(kWatchTrack, R().watch);
  return MOD_C_Done;
}

int IO_MapChangeZone_fn_Messages() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  u8* v = Vars(IO_gst_MapChangeZoneModel);
  // Without variables no message can be acted on, but the queue is still drained.
  if (!v) return AIC_DrainMessages();
  Refs& r = R();
  MOD_ForEachMessage(zone, [&](const AI_tdst_Message& m) {
    if (m.i_Id == 110) {
      MOD_SetInt(v, 0, 1);
      AI_EvalFunc_AITrackChange_C(kWatchTrack, r.watch);
    } else if (m.i_Id == 111) {
      MOD_SetInt(v, 0, 0);
      // Stopping the track is what switches the zone off, since the watch itself does not look at
      // mi_Active.
      AI_EvalFunc_AITrackStop_C(kWatchTrack);
    } else if (m.i_Id == 2 && m.i_Type == 206) {
      MOD_SetInt(v, 0, 0);
      Global_ChangeMap(MOD_Object(r.global), MOD_GetInt(v, 4), MOD_GetInt(v, 8));
      AI_EvalFunc_AITrackStop_C(kWatchTrack);
    }
  });
  return MOD_C_Done;
}

int IO_MapChangeZone_fn_Watch() {
  u8* v = Vars(IO_gst_MapChangeZoneModel);
  if (!v) return MOD_C_Done;
  Refs& r = R();
  if (!AI_EvalFunc_COLIsInBV_C(AI_gpst_CurrentGameObject, MOD_Object(r.hero))) return MOD_C_Done;
  Global_ChangeMap(MOD_Object(r.global), MOD_GetInt(v, 4), MOD_GetInt(v, 8));
  // Stops its own track after the request, so a hero who stays inside does not ask for the change
  // again on the next run.
  AI_EvalFunc_AITrackStop_C(AI_gi_CurrentTrack);
  return MOD_C_Done;
}

int IO_MapRequestZone_fn_Watch() {
  u8* v = Vars(IO_gst_MapRequestZoneModel);
  if (!v) return MOD_C_Done;
  Refs& r = R();
  if (!AI_EvalFunc_COLBVIntersect_C(AI_gpst_CurrentGameObject, MOD_Object(r.hero))) return MOD_C_Done;
  // Sets the requested key alone and leaves the request state as it is, so from state 0
  // GameState_fn_LoadMap goes through its countdown before loading.
  Global_SetGameStateInt(GAMESTATE_C_RequestedMap, MOD_GetInt(v, 4));
  AI_EvalFunc_AITrackStop_C(AI_gi_CurrentTrack);
  return MOD_C_Done;
}

int IO_ActorStartPoint_fn_Init() {
  OBJ_tdst_GameObject* point = AI_gpst_CurrentGameObject;
  u8* v = Vars(IO_gst_ActorStartPointModel);
  // An entry other than -1 leaves the actor where it is, and so does an actor slot that gives no
  // object.
  if (v && MOD_GetInt(v, 0) && Global_GameStateInt(GAMESTATE_C_MapEntry) == -1) {
    if (OBJ_tdst_GameObject* actor = AI_EvalFunc_AIGetActorSlot_C(MOD_GetInt(v, 4))) {
      MATH_tdst_Vector at{0.0f, 0.0f, 0.0f}, sight{0.0f, 0.0f, 0.0f};
      const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
      AI_EvalFunc_OBJGetPosition_C(point, &at);
      AI_EvalFunc_OBJGetSight_C(point, &sight);
      AI_EvalFunc_OBJSetPosition_C(actor, &at);
      AI_EvalFunc_OBJOrientBySight_C(actor, &sight, &up);
      // The 0 here and in the next call undoes hiding and deactivation, so an actor that was
      // switched off appears at the point.
      AI_EvalFunc_OBJHide_C(actor, 0);
      AI_EvalFunc_OBJDeactivate_C(actor, 0);
      AI_EvalFunc_OBJJoinWorldOf_C(actor, point);
    }
  }
  // The point has done its work after one run and switches itself off, whether or not it placed an
  // actor.
  AI_EvalFunc_OBJDeactivate_C(point, 1);
  return MOD_C_Done;
}
