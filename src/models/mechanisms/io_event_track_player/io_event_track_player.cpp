/*
 * Plays the event tracks of up to five objects once and keeps the fact that this has happened.
 * Restore reads the saved state and starts the listener on track 0, unless the player is already
 * played. The listener starts Play on track 2, and Play is run again until the tracks have
 * stopped, then stops its own track. PlayState drives that run, while SavedState blocks a second
 * start and is the value written to the fact.
 */
#include "models/mechanisms/io_event_track_player/io_event_track_player.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_eve.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_vcr.h"
#include "models/runtime/call_log.h"

namespace {

// Both must equal the keys of the Listen and Play rows in the link table, since Resolved looks the
// functions up by them.
constexpr u32 kListen = 0x01000012u, kPlay = 0x01000022u;
constexpr i32 kFactInteger = 0x20;
constexpr i32 kCustomTrigger = 0x1000;
constexpr u32 kTypeFlagIdle = 0x4000;
// On and off each arrive in two forms: a bare id (110 or 111), or id 2 with type 206 or 207. Id 7
// is a save request with type 1 and a removal request with type 5.
constexpr i32 kSaveId = 7, kSaveType = 1, kRemoveType = 5, kOnId = 110, kOffId = 111, kSwitchId = 2, kOnType = 206,
              kOffType = 207;

using K = MOD_VarKind;
// Array elements start behind a head, 4 bytes for one dimension and 8 for two. The positions
// depend on it: ao_Animated at 68 plus a head of 4 and five words of 4 ends at 92, where mk_owner
// begins.
constexpr std::array<MOD_tdst_VarLayout, 6> kLayout = {{
    {IOEVEPLAYER_C_PlayState, K::Int, K::Int, {}, "mi_PlayState"},
    {IOEVEPLAYER_C_SavedState, K::Int, K::Int, {}, "mi_SavedState"},
    {IOEVEPLAYER_C_EndSlots, K::Array1, K::Int, {IOEVEPLAYER_C_NbEndSlots, 0, 0}, "ai_EndSlots"},
    {IOEVEPLAYER_C_TwoTracks, K::Array2, K::Int, {IOEVEPLAYER_C_NbObjects, 1, 0}, "ai_TwoTracksOnly"},
    {IOEVEPLAYER_C_Animated, K::Array1, K::Object, {IOEVEPLAYER_C_NbObjects, 0, 0}, "ao_Animated"},
    {IOEVEPLAYER_C_Owner, K::Int, K::Int, {}, "mk_owner"},
}};

struct Refs {
  AI_tdst_Function* listen = nullptr;
  AI_tdst_Function* play = nullptr;
  AI_tdst_Function* removal = nullptr;
};
// The pointers are shared by all players and looked up again whenever the stamp asks for it, so
// take them from here on each run instead of storing them elsewhere.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.listen = MOD_ResolveFunction(kListen);
    s_refs.play = MOD_ResolveFunction(kPlay);
    s_refs.removal = MOD_ResolveFunction(IOEVEPLAYER_C_RemovalFunction);
  }
  return s_refs;
}

// Index i must be 0 to 4, as nothing checks it. Object 2 is read at 68 + 4 + 8 = 80.
OBJ_tdst_GameObject* Animated(const u8* v, i32 i) {
  return MOD_Object(MOD_GetObjectWord(v, IOEVEPLAYER_C_Animated + 4 + 4 * static_cast<u32>(i)));
}
bool TwoTracksOnly(const u8* v, i32 i) {
  return MOD_GetInt(v, IOEVEPLAYER_C_TwoTracks + 8 + 4 * static_cast<u32>(i)) != 0;
}

}  // namespace

const MOD_tdst_Model IOEVEPLAYER_gst_Model = {"IO_EventTrackPlayer", kLayout.data(),
                                              static_cast<i32>(kLayout.size())};

u8* IO_EventTrackPlayer_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOEVEPLAYER_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_EventTrackPlayer_fn_Init() {
  OBJ_tdst_GameObject* player = AI_gpst_CurrentGameObject;
  AI_EvalFunc_AISetPriority_C(player, 64);
  AI_EvalFunc_MSGActivate_C(player);
  const u8* v = IO_EventTrackPlayer_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // The diagnostics carry the routine's name. The object's own key is not
  // known here: every set owner key differs.
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(player, kCustomTrigger))
    AIC_ReportError("IO_EventTrackPlayer_fn_Init", player);
  const i32 owner = MOD_GetInt(v, IOEVEPLAYER_C_Owner);
  // A missing or differing owner key is reported but does not stop the player.
  if (owner == -1 || owner != ReturnMinusOne(player)) AIC_ReportError("IO_EventTrackPlayer_fn_Init", player);
  return MOD_C_Done;
}

// A saved 8 is taken over and returns before the track change, so the listener is never started. A
// saved 6 goes on to listen, and a saved 16 is ignored like any other value.
int IO_EventTrackPlayer_fn_Restore() {
  OBJ_tdst_GameObject* player = AI_gpst_CurrentGameObject;
  u8* v = IO_EventTrackPlayer_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 owner = MOD_GetInt(v, IOEVEPLAYER_C_Owner);
  // The order matters: the later fact calls take no key and work on the fact that FACTFind has
  // selected.
  if (owner != -1 && AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) && AI_EvalFunc_FACTHas_C(kFactInteger)) {
    // Only the two states the player knows are taken; anything else leaves
    // it ready.
    const i32 saved = AI_EvalFunc_FACTGetInteger_C();
    if (saved == IOEVEPLAYER_C_Ready || saved == IOEVEPLAYER_C_Played) MOD_SetInt(v, IOEVEPLAYER_C_SavedState, saved);
    if (saved == IOEVEPLAYER_C_Played) return MOD_C_Done;
  }
  AI_EvalFunc_AITrackChange_C(0, Resolved().listen);
  AI_EvalFunc_OBJSetTypeFlags_C(player, kTypeFlagIdle, 0);
  return MOD_C_Done;
}

int IO_EventTrackPlayer_fn_Listen() {
  OBJ_tdst_GameObject* player = AI_gpst_CurrentGameObject;
  const u8* v = IO_EventTrackPlayer_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  const Refs& refs = Resolved();
  // At most 256 messages are read per run, so a queue that keeps filling cannot hold up the frame.
  for (i32 guard = 0; AI_EvalFunc_MSGGetNumber_C(player) != 0 && guard < 256; ++guard) {
    AI_tdst_Message* m = AI_EvalFunc_MSGGetNext_C(player);
    if (!m) break;
    if (m->i_Id == kOnId || (m->i_Id == kSwitchId && m->i_Type == kOnType)) {
      // SavedState stays 6 until the tracks have ended, so a second on message during play passes
      // this test. The track test below catches it and reports it instead of starting Play again.
      if (MOD_GetInt(v, IOEVEPLAYER_C_SavedState) != IOEVEPLAYER_C_Ready) continue;
      if (AI_EvalFunc_AITrackIs_C(2, refs.play))
        AIC_ReportError("IO_EventTrackPlayer_fn_Listen", player);
      else
        AI_EvalFunc_AITrackChange_C(2, refs.play);
    } else if (m->i_Id == kOffId || (m->i_Id == kSwitchId && m->i_Type == kOffType)) {
      // An off message leaves track 2 running; it only ends the reading for this run.
      break;
    } else if (m->i_Id == kSaveId && m->i_Type == kSaveType) {
      const i32 owner = MOD_GetInt(v, IOEVEPLAYER_C_Owner);
      if (owner == -1) {
        AIC_ReportError("IO_EventTrackPlayer_fn_Listen", player);
        continue;
      }
      if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
      // SavedState is written, not PlayState: a save made while the tracks run stores 6, and the
      // player loads as not yet played.
      AI_EvalFunc_FACTSetInteger_C(MOD_GetInt(v, IOEVEPLAYER_C_SavedState));
    } else if (m->i_Id == kSaveId && m->i_Type == kRemoveType) {
      AIC_ReportError("IO_EventTrackPlayer_fn_Listen", player);
      const u32 r = AI_EvalFunc_AIExecute_C(refs.removal);
      // A result that must be passed on leaves at once, before any further message is read.
      if (MOD_PassOn(r)) return static_cast<int>(r);
    }
  }
  return MOD_C_Done;
}

// The three state tests are separate and not an else chain, so one call can go through several
// states. With no object set, 6 becomes 16 and then 8 in the same call, and the end messages go
// out at once.
int IO_EventTrackPlayer_fn_Play() {
  OBJ_tdst_GameObject* player = AI_gpst_CurrentGameObject;
  u8* v = IO_EventTrackPlayer_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  i32 state = MOD_GetInt(v, IOEVEPLAYER_C_PlayState);
  if (state == IOEVEPLAYER_C_Ready) {
    for (i32 i = 0; i < IOEVEPLAYER_C_NbObjects; ++i) {
      OBJ_tdst_GameObject* o = Animated(v, i);
      if (!o) continue;
      if (TwoTracksOnly(v, i)) {
        AI_EvalFunc_EVEStartTrack_C(o, 0);
        AI_EvalFunc_EVEStartTrack_C(o, 1);
      } else {
        AI_EvalFunc_EVEStartAllTracks_C(o);
      }
    }
    state = IOEVEPLAYER_C_Running;
    MOD_SetInt(v, IOEVEPLAYER_C_PlayState, state);
  }
  if (state == IOEVEPLAYER_C_Running) {
    for (i32 i = 0; i < IOEVEPLAYER_C_NbObjects; ++i) {
      OBJ_tdst_GameObject* o = Animated(v, i);
      if (!o) continue;
      const bool stopped = TwoTracksOnly(v, i)
                               ? AI_EvalFunc_EVETrackStopped_C(o, 0) && AI_EvalFunc_EVETrackStopped_C(o, 1)
                               : AI_EvalFunc_EVEAllTracksStopped_C(o) != 0;
      // One object still playing ends this run. The next run finds state 16, skips the start and
      // asks again from object 0.
      if (!stopped) return MOD_C_Done;
    }
    state = IOEVEPLAYER_C_Played;
    MOD_SetInt(v, IOEVEPLAYER_C_PlayState, state);
  }
  if (state == IOEVEPLAYER_C_Played) {
    // Only whether a slot is nonzero counts; its value is not sent. Slots {5, 0} send one message,
    // {5, 9} send two.
    for (i32 k = 0; k < IOEVEPLAYER_C_NbEndSlots; ++k)
      if (MOD_GetInt(v, IOEVEPLAYER_C_EndSlots + 4 + 4 * static_cast<u32>(k)) != 0)
        AI_EvalFunc_MSGSendId_C(player, kOnId, 0);
    MOD_SetInt(v, IOEVEPLAYER_C_SavedState, IOEVEPLAYER_C_Played);
    // PlayState stays 8, so another run of Play would send the end messages again; stopping the
    // track prevents that.
    AI_EvalFunc_AITrackStop_C(2);
  }
  return MOD_C_Done;
}
