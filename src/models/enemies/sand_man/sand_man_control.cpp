// Other objects steering a soldier: freeze orders and releases, move orders
// to a point, the spawn notification that gives it an owner, a goal and an
// entry order, the home zone entered and left, the owner told when the
// soldier goes, the group's height band and the call message.
#include <cmath>
#include <cstring>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_way.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/navigation/navigation.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_control.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/managers/spawner/spawner.h"
#include "platform/p32.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

u32 W(const void* o) { return plat::PtrToWord(o); }

constexpr i32 kGotoId = 9345, kGotoType = 6235;
constexpr u32 kCallTargetKey = 0x320031fau;
constexpr u32 kDeathZone = 0x32000000u;
constexpr i32 kFrozenAction = 130, kAlertIdle = 16;

struct Proc {
  MOD_ProcFrame frame;
  Soldier s;
  explicit Proc(OBJ_tdst_GameObject* soldier) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {}
  bool Ok() const { return s.v != nullptr; }
};

float Now() { return AI_EvalFunc_TIMEGet_C(); }
// A null object gives the origin, so callers need no test of their own.
V PositionOf(OBJ_tdst_GameObject* o) {
  V p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// The turning and the speed stopped.
void Stop(const Soldier& s) {
  s.SetFloat(f_TurnTime, 0.0f);
  s.SetFloat(f_TurnSpeed, 0.0f);
  const V still{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_DYNSetSpeed_C(s.o, &still);
}

// The frozen behaviour (action 130) and the freeze order's first action.
void EnterFrozen(const Soldier& s) {
  SandMan_fn_EnterCombatMode(s.o);
  // Action 130 only supplies the word that selects the behaviour and the flags. The action started
  // at the end is i_FreezeStartAction, which SandMan_fn_SetFreezeOrder stored.
  i32 word = -1, applied = -1;
  SandMan_fn_GetActionWord(s.o, &word, kFrozenAction);
  SandMan_fn_SetBehaviorForAction(s.o, &applied, word);
  // Only the top byte of the word is kept as handling flags; a word 0x04000082 would leave
  // 0x04000000 here.
  s.SetInt(i_ActionFlags, static_cast<i32>(static_cast<u32>(word) & 0xFF000000u));
  SandMan_fn_SetAction(s.o, s.Int(i_FreezeStartAction));
}

// Needs a stored order with a nonzero id, the right type and the active flag. The test is then a
// square of 0.15 on each side in x and y, with height ignored: for a point at (2, 3), a soldier at
// (2.1, 2.9) has arrived and one at (2.2, 3) has not.
bool Reached(const Soldier& s) {
  if (!s.Int(i_GotoOrderId) || s.Int(i_GotoOrderType) != kGotoType || !s.Int(b_GotoActive)) return false;
  const V here = s.Vec(v_Position), to = s.Vec(v_GotoPoint);
  return std::fabs(here.x - to.x) <= 0.15f && std::fabs(here.y - to.y) <= 0.15f;
}

}  // namespace

// Only stores the order; nothing stops until SandMan_fn_Freeze or SandMan_fn_FreezeNow runs. At
// this stage f_FreezeTime holds a duration, not a moment.
void SandMan_fn_SetFreezeOrder(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message) {
  MOD_LogCall("SandMan_fn_SetFreezeOrder %u %u %d %d %d", W(soldier), message->pst_Sender.word(), message->i_Id,
              message->i_Type, message->i_Value);
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  s.SetInt(b_HasFreezeOrder, 1);
  s.SetFloat(f_FreezeTime, message->f_Float1);
  s.SetInt(i_FreezeAction, message->i_Value);
  s.SetFloat(f_FreezeWeight, message->f_Float2);
  s.SetVec(v_FreezePos, message->st_Vector2);
  // The action number travels as a float in the vector's x and is turned back into an integer
  // here.
  s.SetInt(i_FreezeStartAction, MOD_FloatToInt(message->st_Vector1.x));
}

// The answer is 1 when the soldier has no variables, so such an object counts as not frozen.
void SandMan_fn_IsNotFrozen(OBJ_tdst_GameObject* soldier, i32* out) {
  MOD_LogCall("SandMan_fn_IsNotFrozen %u", W(soldier));
  *out = 1;
  Proc p(soldier);
  if (p.Ok()) *out = p.s.Int(b_Frozen) == 0 ? 1 : 0;
}

void SandMan_fn_Freeze(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_Freeze %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  s.SetInt(b_Frozen, 1);
  // The stored duration becomes the end moment: at time 40 with a duration of 3 the field holds
  // 43. Since the field is overwritten, another freeze needs a new order to fill in a duration
  // first.
  s.SetFloat(f_FreezeTime, Now() + s.Float(f_FreezeTime));
  Stop(s);
  // The current action is remembered only outside mode 2, and before EnterFrozen replaces it. In
  // mode 2 i_ResumeAction keeps its value; if that is -1, SandMan_fn_Unfreeze picks an idle action
  // instead.
  if (s.Int(i_Mode) != 2) s.SetInt(i_ResumeAction, AI_EvalFunc_ACTGetAction_C(soldier));
  EnterFrozen(s);
}

// Unlike SandMan_fn_Freeze this sets neither b_Frozen nor an end moment, so SandMan_fn_IsNotFrozen
// does not change its answer.
void SandMan_fn_FreezeNow(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_FreezeNow %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  Stop(s);
  // The condition is the reverse of the one in SandMan_fn_Freeze: here the action is remembered in
  // mode 2 only.
  if (s.Int(i_Mode) == 2) {
    const i32 action = AI_EvalFunc_ACTGetAction_C(soldier);
    // Numbers above 150 are brought down by 150 before they are remembered: 171 becomes 21, while
    // 150 itself stays.
    s.SetInt(i_ResumeAction, action > 150 ? action - 150 : action);
  }
  EnterFrozen(s);
}

void SandMan_fn_Unfreeze(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_Unfreeze %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  s.SetInt(b_Frozen, 0);
  s.SetInt(b_ActionDone, 1);
  SandMan_fn_StampStanceTime(soldier);
  // -1 means that no action was remembered, so an idle one is chosen: 16 when the actor list
  // reports an alert or the soldier waits on a link, otherwise 0.
  if (s.Int(i_ResumeAction) == -1) {
    i32 alert = 0;
    ActorList_GetValue(sandman::References().actorList, &alert);
    if (!alert) SandMan_fn_IsWaitingOnLink(soldier, &alert);
    // An idle action the soldier has no word for is not started.
    i32 word = -1;
    SandMan_fn_GetActionWord(soldier, &word, alert ? kAlertIdle : 0);
    if (word != -1) SandMan_fn_StartAction(soldier, word, 1, 0);
    // This is the value the decision code knows as kReplaceable, so the next decision may swap the
    // idle action for another.
    if (!(s.Int(i_ActionFlags) & 0x10000)) s.SetInt(i_ActionFlags, 0x8000000);
  } else {
    SandMan_fn_StartAction(soldier, s.Int(i_ResumeAction), 0, 1);
    // Cleared so that a later release does not resume the same action again.
    s.SetInt(i_ResumeAction, -1);
  }
}

// An order that arrives while i_SpecialState is nonzero is dropped and leaves the stored one
// untouched.
void SandMan_fn_OnGotoOrder(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message) {
  MOD_LogCall("SandMan_fn_OnGotoOrder %u %u %d %d %d", W(soldier), message->pst_Sender.word(), message->i_Id,
              message->i_Type, message->i_Value);
  Proc p(soldier);
  if (!p.Ok() || p.s.Int(i_SpecialState) != 0) return;
  const AI_tdst_Message m = *message;
  p.s.SetInt(b_GotoActive, 1);
  std::memcpy(p.s.v + msg_GotoOrder, &m, sizeof(m));
  // An order to a point where the soldier already stands is cancelled at once. The message has to
  // be stored before this test.
  if (Reached(p.s)) SandMan_fn_CancelGoto(soldier);
}

// Only asks; SandMan_fn_CheckGotoReached makes the same test and also ends the order.
void SandMan_fn_HasReachedGoto(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = 0;
  Proc p(soldier);
  if (p.Ok()) *out = Reached(p.s) ? 1 : 0;
}

void SandMan_fn_CheckGotoReached(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_CheckGotoReached %u", W(soldier));
  Proc p(soldier);
  if (p.Ok() && p.s.Int(b_GotoActive) && Reached(p.s)) SandMan_fn_CancelGoto(soldier);
}

// The zero id alone makes Reached false from now on; the rest of the stored message stays as it
// was.
void SandMan_fn_CancelGoto(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_CancelGoto %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  p.s.SetInt(b_DodgeMove, 0);
  p.s.SetInt(b_GotoActive, 0);
  p.s.SetInt(i_GotoOrderId, 0);
}

void SandMan_fn_OnSpawn(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message) {
  MOD_LogCall("SandMan_fn_OnSpawn %u %u %d %d %d", W(soldier), message->pst_Sender.word(), message->i_Id,
              message->i_Type, message->i_Value);
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  // A local copy, so the many calls below cannot change the values that later steps read.
  const AI_tdst_Message m = *message;
  OBJ_tdst_GameObject* owner = MOD_Object(m.pst_Sender.word());
  OBJ_tdst_GameObject* goal = MOD_Object(m.pst_Object.word());
  // 1. Optional body parts, each hidden with a chance of one half.
  for (i32 i = 0; i < 5; ++i) {
    const i32 channel = s.IntAt(a_OptionalChannels, i);
    // A zero channel is an empty slot and is skipped before a random number is drawn.
    if (channel == 0 || AI_EvalFunc_MATHRandInt_C(0, 1) != 1) continue;
    OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(soldier, channel);
    if (bone)
      AI_EvalFunc_OBJHide_C(bone, 1);
    else
      sandman::Report("AI Error: Extra Visual Channel was Not found in the Shape");
  }
  // 2. Entry by the property bits.
  i32 props = s.Int(i_Properties);
  // props is a working copy. Bits 0x4000 and 0x8000 count only for a soldier that can teleport;
  // otherwise they are cleared here and the reduced value is stored further down.
  if (props & 0x4000) {
    if (s.Int(b_CanTeleport))
      AI_EvalFunc_OBJHide_C(soldier, 1);
    else
      props &= ~0x4000;
  }
  if (props & 0x8000) {
    if (s.Int(b_CanTeleport)) {
      i32 flag = 0;
      Spawner_GetChildren(owner, &flag);
      if (flag) s.SetInt(i_TeleportFxState, 3);
      if (s.Float(f_Disintegrate) > 0.0f)
        SandMan_fn_StartAction(soldier, 94, 1, 1);
      else
        AI_EvalFunc_OBJHide_C(soldier, 0);
      // The goal's x and y are combined with the soldier's own height: a goal at (4, 7, 2) and a
      // soldier at height 1.5 give (4, 7, 1.5).
      V at = PositionOf(goal);
      at.z = PositionOf(soldier).z;
      s.SetVec(v_GoalPos, at);
    } else {
      props &= ~0x8000;
    }
  }
  s.SetInt(i_Properties, props);
  if (props & 0x800) s.SetInt(i_SpawnModeFlags, s.Int(i_SpawnModeFlags) + 0x400);
  // The top three bits add up to the entry speed: 0x60000000 gives 2 + 3 = 5, and all three give
  // 10. With none set, f_EntrySpeed is left alone.
  if (props & static_cast<i32>(0xE0000000u)) {
    float speed = 0.0f;
    if (props & 0x20000000) speed += 2.0f;
    if (props & 0x40000000) speed += 3.0f;
    if (props & static_cast<i32>(0x80000000u)) speed += 5.0f;
    s.SetFloat(f_EntrySpeed, speed);
  }
  // 3. Goal, owner and home zone.
  SandMan_fn_NavigateNetwork(soldier, s.Obj(o_Goal), goal);
  // Replaced only after the call above has received the old goal as its starting node.
  s.SetInt(o_Goal, static_cast<i32>(m.pst_Object.word()));
  s.SetInt(o_Owner, static_cast<i32>(m.pst_Sender.word()));
  // This key decides which zone SandMan_fn_OnZoneEnter and SandMan_fn_OnZoneLeave treat as home.
  s.SetInt(k_HomeZone, m.i_Value);
  // Entry mode 1 moves the goal one node further along its network. Without a goal, a network or a
  // next node, the goal from the message stays.
  if (m.f_Float1 == 1.0f) {
    OBJ_tdst_GameObject* next = nullptr;
    WOR_tdst_Network* network = goal ? AI_EvalFunc_TABGetObjectNetwork_C(goal) : nullptr;
    if (network) Navigation_GetNextNode(AI_EvalFunc_TABNetworkGetFirst_C(network), &next, goal);
    if (next) {
      SandMan_fn_NavigateNetwork(soldier, goal, next);
      s.SetInt(o_Goal, static_cast<i32>(W(next)));
    }
  }
  // 4. The soldier's own order by the entry mode.
  const i32 kind = m.f_Float1 == 1.0f ? 3 : m.f_Float1 == 2.0f ? 2 : 1;
  AI_tdst_Message order;
  // Entry mode 1 gives kind 3, mode 2 gives kind 2 and any other value kind 1. The order is built
  // last, when goal, owner and home zone are already stored.
  SandMan_fn_BuildOwnOrder(soldier, kind, &order);
  Tarvek_SendOrderMessage(soldier, &order);
}

void SandMan_fn_OnZoneEnter(OBJ_tdst_GameObject* soldier, i32 zoneKey) {
  MOD_LogCall("SandMan_fn_OnZoneEnter %u %d", W(soldier), zoneKey);
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  // b_InSpawnZone makes a repeated entry harmless to the timer: f_ZoneEnterTime keeps the moment
  // of the first one until the zone is left.
  if (zoneKey == s.Int(k_HomeZone) && !s.Int(b_InSpawnZone)) {
    s.SetInt(b_InSpawnZone, 1);
    s.SetFloat(f_ZoneEnterTime, Now());
    if (OBJ_tdst_GameObject* target = s.Obj(o_Target))
      MatrixLayout_RemoveActorFromTarget(sandman::References().actorList, target, soldier);
    s.SetInt(b_WasHurt, 0);
  } else if (static_cast<u32>(zoneKey) == kDeathZone) {
    AI_EvalFunc_OBJHide_C(soldier, 1);
    SandMan_fn_Die(soldier, 1);
  }
}

void SandMan_fn_OnZoneLeave(OBJ_tdst_GameObject* soldier, i32 zoneKey) {
  MOD_LogCall("SandMan_fn_OnZoneLeave %u %d", W(soldier), zoneKey);
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  // Only the home zone counts, and only after an entry was recorded, so a stray leave event
  // changes nothing.
  if (zoneKey != s.Int(k_HomeZone) || !s.Int(b_InSpawnZone)) return;
  s.SetInt(b_InSpawnZone, 0);
  s.SetFloat(f_ZoneEnterTime, 0.0f);
  if (s.Obj(o_Target)) MatrixLayout_RemoveActor(sandman::References().actorList, soldier);
}

void SandMan_fn_SendCallMessage(OBJ_tdst_GameObject* soldier) {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_target = 0;
  Proc p(soldier);
  if (!p.Ok()) return;
  // The resolved object is kept between calls and shared by all soldiers; it is looked up again
  // only when the stamp asks for it.
  if (s_stamp.MustResolve()) s_target = MOD_ResolveObject(kCallTargetKey);
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 8;
  m.i_Type = 22;
  m.pst_Object = p.s.Obj(o_Self);
  m.f_Float1 = 2.0f;
  m.st_Vector1 = V{0.0f, 0.0f, 0.4f};
  if (OBJ_tdst_GameObject* to = MOD_Object(s_target)) AI_EvalFunc_MSGSend_C(to, &m);
}

// The two values are offsets from the goal's height, used by TargetDied when it looks for a new
// target: with a goal at height 10, -2 and 3 give a band from 8 to 13.
void SandMan_fn_SetLayoutDistances(OBJ_tdst_GameObject* soldier, float low, float high) {
  Proc p(soldier);
  if (!p.Ok()) return;
  p.s.SetFloat(f_HeightMin, low);
  p.s.SetFloat(f_HeightMax, high);
}

// Reports only and changes no state. Type 558 is always reported, type 559 only when no 558 with
// the same id is found for the soldier.
void SandMan_fn_CheckStopMessage(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message) {
  MOD_LogCall("SandMan_fn_CheckStopMessage %u %u %d %d %d", W(soldier), message->pst_Sender.word(), message->i_Id,
              message->i_Type, message->i_Value);
  Proc p(soldier);
  if (!p.Ok() || !p.s.Int(b_WeaponFx)) return;
  if (message->i_Type == 558) {
    sandman::Report("SandMan_fn_CheckStopMessage");
  } else if (message->i_Type == 559 && AI_EvalFunc_MSGFindIndex_C(soldier, message->i_Id, 558) < 0) {
    sandman::Report("SandMan_fn_CheckStopMessage");
  }
}

// o_Owner stays set afterwards; SandMan_fn_ForgetOwner is what clears it.
void SandMan_fn_NotifyOwnerGone(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_NotifyOwnerGone %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  if (OBJ_tdst_GameObject* owner = p.s.Obj(o_Owner)) Spawner_ForgetActor(owner, soldier);
}

void SandMan_fn_ReleaseOwnerSlot(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* owner) {
  MOD_LogCall("SandMan_fn_ReleaseOwnerSlot %u %u", W(soldier), W(owner));
  Proc p(soldier);
  // The flag lets the owner be told once at most. The branch without an owner does not set it, so
  // a later call with an owner still gets through.
  if (!p.Ok() || p.s.Int(b_OwnerReleased)) return;
  const Soldier& s = p.s;
  if (owner) {
    const i32 life = s.Int(i_Life);
    // In the home zone the soldier shows a life of 1 while the spawner handles the call. The real
    // value was read before and is written back afterwards, over anything the call may have stored
    // there.
    if (s.Int(b_InSpawnZone)) s.SetInt(i_Life, 1);
    Spawner_ChildActorKilled(owner, soldier);
    s.SetInt(i_Life, life);
    s.SetInt(b_OwnerReleased, 1);
  } else {
    MatrixLayout_RemoveActor(sandman::References().actorList, soldier);
  }
}

// The answer is 1 only when the owner has a cinematic that is not done yet; no owner or no
// cinematic gives 0.
void SandMan_fn_IsOwnerBusy(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = 0;
  Proc p(soldier);
  if (!p.Ok()) return;
  OBJ_tdst_GameObject* owner = p.s.Obj(o_Owner);
  if (!owner) return;
  i32 busy = 0, ready = 0;
  Spawner_HasCinematic(owner, &busy);
  if (!busy) return;
  Spawner_IsCinematicDone(owner, &ready);
  *out = ready == 0 ? 1 : 0;
}

void SandMan_fn_ForgetOwner(OBJ_tdst_GameObject* soldier) {
  Proc p(soldier);
  if (p.Ok()) p.s.SetInt(o_Owner, 0);
}
