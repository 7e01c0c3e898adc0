// The bat's frame: references, the per-frame update, the message loop and
// its handlers, hits, death, landing, removal and destruction, activation,
// registration and the weapon test.
#include "models/enemies/bat/bat.h"

#include <array>
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_way.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/bat/bat_internal.h"
#include "models/managers/flock_manager/flock_manager.h"

using namespace BatVar;

namespace bat {

// Runs a bat from activation to destruction. Bat_Main refreshes the stored position and sight,
// moves the time factor and then runs the message reader, which hands messages by id to the hit,
// flock and control handlers. These change the state and put the next function on track 2: death
// leads through the fall and the landing wait to vanishing, which hides the bat and starts the
// wait for removal. All of them share the instance's variables, and the object references cached
// here are resolved again when the stamp asks for it.
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(0xCC000431u);
    s_refs.view = MOD_ResolveObject(0xCC000403u);
    s_refs.actorList = MOD_ResolveObject(0x08002717u);
    s_refs.registry = MOD_ResolveObject(0x080003B6u);
  }
  return s_refs;
}

u8* VarsOf(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(BAT_gst_Model, instance); }

WOR_tdst_Network* Bat::Network() const { return plat::WordToPtr<WOR_tdst_Network>(Word(o_Network)); }
void Bat::SetNetwork(WOR_tdst_Network* n) const { MOD_SetObjectWord(v, o_Network, plat::PtrToWord(n)); }

// The object is null when the variables don't bind, so callers need to test only b.o.
Bat Current() {
  u8* v = VarsOf(AI_gpst_CurrentInstance);
  return Bat{v ? AI_gpst_CurrentGameObject : nullptr, v};
}

// State and code are written as a pair; the code refines the state, as when landing moves 401 to
// 402 within state 4.
void SetState(const Bat& b, i32 state, i32 code) {
  b.SetInt(i_State, state);
  b.SetInt(i_StateCode, code);
}

}  // namespace bat

using namespace bat;

namespace {

constexpr u32 kAllZones = 0xFFFF;
constexpr i32 kEnemyGroup = 1;
constexpr i32 kWeaponZone = 3;
constexpr i32 kCandidates = 6;
constexpr i32 kSlowedBit = 0x2, kRecalledBit = 0x1;
constexpr u32 kActivatedBit = 0x80000000u;

AI_tdst_Function* FunctionOf(u32 key) { return MOD_ResolveFunction(key); }

// The frame must stay declared before b: members are initialised in that order, and b takes its
// variables from the frame's instance.
struct Proc {
  MOD_ProcFrame frame;
  Bat b;
  explicit Proc(OBJ_tdst_GameObject* bat) : frame(bat), b{bat, VarsOf(frame.Instance())} {}
  bool ok() const { return b.v != nullptr && b.o != nullptr; }
};

// Starts the death sequence. The time factor goes back to 1 and the slowed bit is cleared, so a
// slowed bat falls at normal speed.
void Die(const Bat& b) {
  SetState(b, 4, 401);
  AI_EvalFunc_OBJSetBaseFactor_C(b.o, 1.0f);
  b.SetFloat(f_TimeFactor, 1.0f);
  b.SetInt(i_Flags, b.Int(i_Flags) & ~kSlowedBit);
  // An actor leaves the two lists that Bat_RegisterActor put it in; any other bat leaves its flock
  // instead.
  if (b.Int(b_IsActor)) {
    ActorList_RemoveActor(MOD_Object(References().actorList), 1, b.o);
    Actor_Manager_RemoveActor(MOD_Object(References().registry), kEnemyGroup, b.o);
  } else {
    float ignored = 0.0f;
    FlockManager_fn_RemoveMember(b.Obj(o_FlockManager), &ignored, b.o);
  }
  // Bat_Fall measures its time limit from here.
  b.SetFloat(f_DeathTime, AI_EvalFunc_TIMEGet_C());
  AI_EvalFunc_COLSetZDEActivation_C(b.o, 0, 0x4);
  AI_EvalFunc_DYNSetFlags_C(b.o, 0x1004, 0);
  const V forces{1.5f, 1.5f, 0.0f}, gravity{0.0f, 0.0f, -20.0f};
  AI_EvalFunc_DYNSetForcesVector_C(b.o, &forces);
  AI_EvalFunc_DYNSetGravity_C(b.o, &gravity);
  AI_EvalFunc_ACTSetAction_C(b.o, 6);
  AI_EvalFunc_AITrackChange_C(2, FunctionOf(BAT_C_KeyFall));
}

// The first waypoint of network flight, chosen from no waypoint.
void StartNetworkFlight(const Bat& b) {
  // The null waypoint means that there is no current one, so the network gives a starting point.
  OBJ_tdst_GameObject* w = AI_EvalFunc_TABNetworkChooseNext_C(b.o, b.Network(), nullptr, 1, -1);
  MOD_SetObjectWord(b.v, o_Waypoint, plat::PtrToWord(w));
  b.SetVec(v_Target, Finite(Position(w)));
  b.SetInt(b_Go, 0);
  const float now = AI_EvalFunc_TIMEGet_C();
  b.SetFloat(f_FlightStart, now);
  b.SetFloat(f_WanderStart, now);
  // A random span of 5 to 20 seconds, so bats that start together don't all change at once.
  b.SetFloat(f_WanderTime, AI_EvalFunc_MATHRandFloat_C(5.0f, 20.0f));
  SetState(b, 2, 200);
  AI_EvalFunc_ACTSetAction_C(b.o, 2);
}

bool TrackRuns(OBJ_tdst_GameObject* bat, i32 track, u32 key) {
  AI_tdst_Instance* instance = bat->pst_Behaviour ? bat->pst_Behaviour->pst_AIInstance.get() : nullptr;
  AI_tdst_Function* f = FunctionOf(key);
  // The track number is checked before it indexes the five tracks; a key that doesn't resolve
  // counts as not running, even on an empty track.
  return instance && f && track >= 0 && track < 5 && instance->apst_Tracks[track].get() == f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Per frame and messages.

int Bat_Main() {
  References();
  const Bat b = Current();
  if (!b.o) return MOD_C_Done;
  b.SetVec(v_Position, Position(b.o));
  b.SetVec(v_Sight, SightOf(b.o, V{0.0f, 1.0f, 0.0f}));
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  float factor = b.Float(f_TimeFactor);
  // While slowed, the factor falls by the frame time down to 0.05, so from 1 it takes 0.95
  // seconds. After 10 seconds the bit is cleared and the factor climbs back at the same rate.
  if (b.Int(i_Flags) & kSlowedBit) {
    if (AI_EvalFunc_TIMEElapsed_C(b.Float(f_SlowStart), 10.0f)) b.SetInt(i_Flags, b.Int(i_Flags) & ~kSlowedBit);
    factor = std::max(factor - dt, 0.05f);
  } else {
    factor = std::min(factor + dt, 1.0f);
  }
  b.SetFloat(f_TimeFactor, factor);
  if (factor < 1.0f) AI_EvalFunc_OBJSetBaseFactor_C(b.o, factor);
  return static_cast<int>(AI_EvalFunc_AIExecute_C(FunctionOf(BAT_C_KeyReadMessages)));
}

int Bat_ReadMessages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  if (!self) return MOD_C_Done;
  // The bat sends itself a message with id 1 and type 2, which Bat_fn_OnHit takes as a slowing hit
  // without damage.
  if (AI_EvalFunc_INOIsCode_C(163)) {
    AI_tdst_Message slow = MOD_NewMessage();
    slow.i_Id = 1;
    slow.i_Type = 2;
    AI_EvalFunc_MSGSend_C(self, &slow);
  }
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& taken) {
    // The handlers get a copy, so nothing they do to the message box can change the message they
    // are reading.
    const AI_tdst_Message m = taken;
    i32 handled = 0;
    switch (m.i_Id) {
      case 7:
        Bat_fn_OnControlMessage(self, &handled, &m);
        break;
      case 1:
        Bat_fn_OnHit(self, &handled, &m);
        break;
      case 2:
        Bat_fn_OnFlockMessage(self, &handled, &m);
        break;
      default:
        break;
    }
  });
  return MOD_C_Done;
}

void Bat_fn_OnHit(OBJ_tdst_GameObject* bat, i32* handled, const AI_tdst_Message* message) {
  *handled = 0;
  Proc p(bat);
  if (!p.ok() || !message) return;
  const Bat& b = p.b;
  // The low four bits give the kind of hit. Kind 2 only slows and costs no life; a bat's own
  // weapon type, 0x4014, gives 4 and goes on to the damage. A further slowing hit restarts the 10
  // seconds.
  if ((message->i_Type & 0xF) == 2) {
    b.SetInt(i_Flags, b.Int(i_Flags) | kSlowedBit);
    b.SetFloat(f_SlowStart, AI_EvalFunc_TIMEGet_C());
    return;
  }
  // A damage that is not a number takes nothing.
  const float damage = std::isnan(message->f_Float1) ? 0.0f : message->f_Float1;
  float life = b.Float(f_Life) - damage;
  // Written as a negated test so that a life that is not a number also becomes 0.
  if (!(life > 0.0f)) life = 0.0f;
  b.SetFloat(f_Life, life);
  // A bat already falling in state 4 doesn't die again, which would restart its death time and
  // remove it from its lists twice.
  if (b.Int(i_State) != 4 && life == 0.0f) {
    Die(b);
    *handled = 1;
  }
}

void Bat_fn_OnFlockMessage(OBJ_tdst_GameObject* bat, i32* handled, const AI_tdst_Message* message) {
  *handled = 0;
  if (!message) return;
  {
    // The block closes this frame before the cases below call functions that open their own.
    Proc p(bat);
    if (!p.ok()) return;
    if (message->i_Type == 551) {
      // The owner stored here is told by Bat_fn_Vanish when the bat goes.
      MOD_SetObjectWord(p.b.v, o_Owner, plat::PtrToWord(message->pst_Object.get()));
      return;
    }
  }
  if (message->i_Type != 550) return;
  switch (message->i_Value) {
    case 4: {
      Bat_fn_Activate(bat);
      Proc p(bat);
      if (!p.ok()) return;
      const Bat& b = p.b;
      // State 7 is a bat that was recalled: it goes back to the wander function and keeps its
      // manager and network.
      if (b.Int(i_State) == 7) {
        AI_EvalFunc_AITrackChange_C(2, FunctionOf(BAT_C_KeyWander));
        return;
      }
      MOD_SetObjectWord(b.v, o_FlockManager, plat::PtrToWord(message->pst_Sender.get()));
      // Without an object the earlier network is kept, unlike value 3 below, which clears it.
      if (OBJ_tdst_GameObject* o = message->pst_Object.get()) b.SetNetwork(AI_EvalFunc_TABGetObjectNetwork_C(o));
      AI_EvalFunc_ACTSetAction_C(bat, 0);
      AI_EvalFunc_AITrackChange_C(2, FunctionOf(BAT_C_KeyStart));
      return;
    }
    case 3: {
      Bat_fn_Activate(bat);
      Proc p(bat);
      if (!p.ok()) return;
      const Bat& b = p.b;
      // A bat that isn't recalled starts on the network directly, without the start function that
      // value 4 uses.
      if (b.Int(i_State) != 7) {
        MOD_SetObjectWord(b.v, o_FlockManager, plat::PtrToWord(message->pst_Sender.get()));
        OBJ_tdst_GameObject* o = message->pst_Object.get();
        b.SetNetwork(o ? AI_EvalFunc_TABGetObjectNetwork_C(o) : nullptr);
        StartNetworkFlight(b);
      }
      AI_EvalFunc_AITrackChange_C(2, FunctionOf(BAT_C_KeyWander));
      return;
    }
    case 5: {
      // A float of exactly 1 asks for immediate removal, whatever the bat is doing.
      if (message->f_Float1 == 1.0f) {
        Bat_fn_Vanish(bat);
        return;
      }
      // A bat still in its start function has nothing to fly back from, so it vanishes at once.
      if (TrackRuns(bat, 2, BAT_C_KeyStart)) {
        Bat_fn_Vanish(bat);
        *handled = 1;
        return;
      }
      Proc p(bat);
      if (!p.ok()) return;
      const Bat& b = p.b;
      // Otherwise it is only marked as recalled and given a target with x and z between -1 and 1
      // and y fixed at 3; its track function stays the same.
      b.SetInt(i_Flags, b.Int(i_Flags) | kRecalledBit);
      b.SetVec(v_Target,
               V{AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), 3.0f, AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f)});
      SetState(b, 7, 700);
      return;
    }
    default:
      return;
  }
}

void Bat_fn_OnControlMessage(OBJ_tdst_GameObject* bat, i32* handled, const AI_tdst_Message* message) {
  *handled = 0;
  Proc p(bat);
  if (!p.ok() || !message) return;
  const Bat& b = p.b;
  if (message->i_Type == 2) {
    // Type 2 freezes the bat: zone bit 0x1 goes off, gravity and speed become zero so that it
    // neither drifts nor falls, and track 2 gets the frozen function.
    AI_EvalFunc_COLSetZDEActivation_C(bat, 0, 0x1);
    const V zero{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSetGravity_C(bat, &zero);
    AI_EvalFunc_DYNSetSpeed_C(bat, &zero);
    SetState(b, 20, 2000);
    AI_EvalFunc_AITrackChange_C(2, FunctionOf(BAT_C_KeyFrozen));
    *handled = 1;
  } else if (message->i_Type == 3) {
    // Gives back the zone bit that type 2 took away; state, gravity and track aren't touched here.
    AI_EvalFunc_COLSetZDEActivation_C(bat, 0x1, 0);
    *handled = 1;
  }
}

// ---------------------------------------------------------------------------
// Life cycle.

int Bat_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  if (!self) return MOD_C_Done;
  AI_EvalFunc_COLZDESetTag_C(self, 2, 2);
  AI_EvalFunc_OBJSetUserFlags_C(self, 0x2, 0);
  Bat_fn_Activate(self);
  return MOD_C_Done;
}

void Bat_fn_Activate(OBJ_tdst_GameObject* bat) {
  Proc p(bat);
  if (!p.ok()) return;
  const Bat& b = p.b;
  AI_EvalFunc_OBJHide_C(bat, 0);
  // Only state 0 gets the full set-up; in other states the call just shows the bat again.
  if (b.Int(i_State) != 0) return;
  AI_EvalFunc_AISetPriority_C(bat, 127);
  AI_EvalFunc_MSGActivate_C(bat);
  AI_EvalFunc_DYNActivate_C(bat);
  AI_EvalFunc_COLZDESetTag_C(bat, 2, 1);
  AI_EvalFunc_OBJSetUserFlags_C(bat, 0x2, 0);
  AI_EvalFunc_OBJSetStatusFlags_C(bat, 0x8000000u, 0);
  AI_EvalFunc_ACTSetAction_C(bat, 0);
  b.SetInt(i_Flags, static_cast<i32>(static_cast<u32>(b.Int(i_Flags)) | kActivatedBit));
  b.SetFloat(f_Radius, b.Float(f_Radius) * b.Float(f_Radius));
  b.SetFloat(f_Life, b.Float(f_MaxLife));
  if (b.Int(b_InFlock) == 1) AI_EvalFunc_COLSetZDEFlags_C(bat, 0x20, 0);
}

int Bat_RegisterActor() {
  References();
  const Bat b = Current();
  // Bats that aren't actors stay out of both lists, and Die tests the same variable to choose
  // where to remove them from.
  if (!b.o || !b.Int(b_IsActor)) return MOD_C_Done;
  i32 added = 0;
  ActorList_AddActor(MOD_Object(References().actorList), b.o, 1, &added);
  if (!added) AI_ModelErrorReport("");
  Actor_Manager_AddActor(MOD_Object(References().registry), kEnemyGroup, b.o);
  return MOD_C_Done;
}

int Bat_Fall() {
  const Bat b = Current();
  if (!b.o) return MOD_C_Done;
  // Ends a fall that finds no ground within 3 seconds.
  if (AI_EvalFunc_TIMEElapsed_C(b.Float(f_DeathTime), 3.0f)) {
    Bat_fn_Vanish(b.o);
    return MOD_C_Done;
  }
  V banking{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_OBJGetBanking_C(b.o, &banking);
  const V up{0.0f, 0.0f, 1.0f};
  // Each frame turns the banking a tenth of the way upright: (1, 0, 0) becomes (0.9, 0, 0.1)
  // before it is normalised. If the sum cancels out, up is used, since a null vector has no
  // direction.
  V toward = Add(banking, Scale(Sub(up, banking), 0.1f));
  toward = IsNull(toward) ? up : Normalised(toward);
  AI_EvalFunc_OBJSetBanking_C(b.o, &toward);
  if (AI_EvalFunc_COLHasReport_C(b.o, 0x40)) {
    // On ground contact the banking snaps upright, action 7 starts and the track moves on to wait
    // for that action's end.
    b.SetInt(i_StateCode, 402);
    AI_EvalFunc_OBJSetBanking_C(b.o, &up);
    AI_EvalFunc_ACTSetAction_C(b.o, 7);
    return MOD_SwitchCurrentTrack(FunctionOf(BAT_C_KeyWaitLanded));
  }
  return MOD_C_Done;
}

int Bat_WaitLanded() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  if (self && AI_EvalFunc_ACTIsActionFinished_C(self)) Bat_fn_Vanish(self);
  return MOD_C_Done;
}

void Bat_fn_Vanish(OBJ_tdst_GameObject* bat) {
  Proc p(bat);
  if (!p.ok()) return;
  const Bat& b = p.b;
  // The owner hears of the removal while the object still exists, as the sender of the message.
  if (OBJ_tdst_GameObject* owner = b.Obj(o_Owner)) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = bat;
    m.i_Id = 2;
    m.i_Type = 525;
    AI_EvalFunc_MSGSend_C(owner, &m);
  }
  SetState(b, 6, 600);
  AI_EvalFunc_ACTSetAction_C(bat, 7);
  AI_EvalFunc_OBJHide_C(bat, 1);
  // Gravity is zeroed only when dynamics flag 0x4 is set; other bats keep theirs.
  if (AI_EvalFunc_DYNGetFlags_C(bat) & 0x4) {
    const V zero{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSetGravity_C(bat, &zero);
  }
  // Every zone goes off, so the hidden bat can't be hit while it waits to be destroyed.
  AI_EvalFunc_COLSetZDEActivation_C(bat, 0, static_cast<i32>(kAllZones));
  AI_EvalFunc_COLSetCobFlags_C(bat, 0, -1);
  // The death time is used again: Bat_Remove counts its 16 seconds from vanishing, not from the
  // death itself.
  b.SetFloat(f_DeathTime, AI_EvalFunc_TIMEGet_C());
  AI_EvalFunc_AITrackCurChange_C(FunctionOf(BAT_C_KeyRemove));
}

int Bat_Remove() {
  const Bat b = Current();
  if (!b.o) return MOD_C_Done;
  if (AI_EvalFunc_TIMEElapsed_C(b.Float(f_DeathTime), 16.0f)) {
    const u32 r = AI_EvalFunc_OBJDestroy_C(b.o);
    // The result of the destruction is handed on when it has to reach the caller, instead of being
    // replaced by done.
    if (MOD_PassOn(r)) return static_cast<int>(r);
  }
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// The weapon.

void Bat_fn_ResetWeaponHits(OBJ_tdst_GameObject* bat) {
  Proc p(bat);
  if (!p.ok()) return;
  p.b.SetInt(i_HitCount, 0);
  // The first word of the array is a header, so the entries start 4 bytes in. Until they are
  // cleared, objects hit earlier can't be hit again.
  for (i32 i = 0; i < BAT_C_HitObjects; ++i) MOD_SetObjectWord(p.b.v, a_HitObjects + 4 + 4 * static_cast<u32>(i), 0);
}

void Bat_fn_CheckForWeaponCollision(OBJ_tdst_GameObject* bat, i32* out) {
  *out = 0;
  Proc p(bat);
  if (!p.ok()) return;
  const Bat& b = p.b;
  *out = b.Int(i_HitCount);
  // Bit 0x8 is 1 << 3, the bit of the weapon zone. While it is off nothing is tested, and the
  // caller gets the count so far.
  if (!(AI_EvalFunc_COLGetZDEActivation_C(bat) & 0x8)) return;
  // The candidates: the header word gives the query its room.
  std::array<u32, 1 + kCandidates> list{};
  list[0] = kCandidates;
  const i32 found = AI_EvalFunc_COLQueryObjects_C(bat, reinterpret_cast<u8*>(list.data()), kWeaponZone, 2, 1, 0, 1);
  if (found <= 0) return;
  AI_tdst_Message hit = MOD_NewMessage();
  hit.pst_Sender = bat;
  hit.i_Id = 1;
  hit.i_Type = 0x4014;
  hit.f_Float1 = b.Float(f_Damage);
  hit.st_Vector2 = b.Vec(v_Sight);
  // Bounded by the room as well as by the number found, so a larger count can't read past the
  // list.
  for (i32 i = 0; i < kCandidates && i < found; ++i) {
    OBJ_tdst_GameObject* o = MOD_Object(list[1 + i]);
    if (!o || o == bat) continue;
    if (!(AI_EvalFunc_COLZDEGetTag_C(o, 2) & 0x43)) continue;
    bool known = false;
    // An object already in the list is skipped, so an attack that lasts several frames hurts it
    // once.
    for (i32 k = 0; k < BAT_C_HitObjects; ++k)
      if (b.Word(a_HitObjects + 4 + 4 * static_cast<u32>(k)) == plat::PtrToWord(o)) known = true;
    if (known) continue;
    const i32 count = b.Int(i_HitCount);
    // A full list, or a negative count, would put the next write outside the array, so the object
    // is reported and gets no hit.
    if (count >= BAT_C_HitObjects || count < 0) {
      AI_ModelErrorReport(
          "SandBird->fn_CheckForWeaponCollision : Too many objects hit during this attack. Ignoring excedent ones");
      continue;
    }
    // With a count of 2 the entry goes to byte 12 of the array. It is recorded before the message
    // is sent, so the object is known from then on.
    MOD_SetObjectWord(b.v, a_HitObjects + 4 + 4 * static_cast<u32>(count), plat::PtrToWord(o));
    b.SetInt(i_HitCount, count + 1);
    AI_EvalFunc_MSGSend_C(o, &hit);
  }
  *out = b.Int(i_HitCount);
}
