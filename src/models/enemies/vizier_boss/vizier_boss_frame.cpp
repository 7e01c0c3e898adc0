// The creature's frame: its variables, start-up, body reset, the start of
// the fight, the per-frame perception, the message reader, the answers to
// other models (blows, interactions, state queries, owner and spawn index),
// its death and its removal.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/call_log.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "models/enemies/vizier/vizier.h"
#include "models/enemies/vizier_boss/vizier_boss.h"
#include "models/enemies/vizier_boss/vizier_boss_refs.h"
#include "models/managers/vizier_combat_manager/vizier_combat_manager.h"
#include "models/managers/actor_list/actor_list_queries.h"

using namespace VizierBossVar;

namespace {

using K = MOD_VarKind;

// Each row ties a variable's offset to its kind and name. Plain variables repeat their kind; the
// arrays give Array1, then the element kind, with the capacity in the braces. A new variable needs
// a row here, and the model's count below follows by itself.
const MOD_tdst_VarLayout kLayout[] = {
    {b_WeaponActive, K::Int, K::Int, {}, "b_WeaponActive"},
    {i_CounterChance, K::Int, K::Int, {}, "i_CounterChance"},
    {b_PathStarted, K::Int, K::Int, {}, "b_PathStarted"},
    {f_PathPointDist, K::Float, K::Float, {}, "f_PathPointDist"},
    {msg_Self, K::Message, K::Message, {}, "msg_Self"},
    {v_Sight, K::Vector, K::Vector, {}, "v_Sight"},
    {i_ReactionTime, K::Int, K::Int, {}, "i_ReactionTime"},
    {b_HeroRetreating, K::Int, K::Int, {}, "b_HeroRetreating"},
    {i_State, K::Int, K::Int, {}, "i_State"},
    {i_Life, K::Int, K::Int, {}, "i_Life"},
    {i_DodgeChance, K::Int, K::Int, {}, "i_DodgeChance"},
    {i_Behaviour, K::Int, K::Int, {}, "i_Behaviour"},
    {f_TimeoutDelay, K::Float, K::Float, {}, "f_TimeoutDelay"},
    {b_IsHeroTarget, K::Int, K::Int, {}, "b_IsHeroTarget"},
    {i_DodgeCount, K::Int, K::Int, {}, "i_DodgeCount"},
    {i_FreezeChance, K::Int, K::Int, {}, "i_FreezeChance"},
    {i_HeroActionRating, K::Int, K::Int, {}, "i_HeroActionRating"},
    {b_HeroApproaching, K::Int, K::Int, {}, "b_HeroApproaching"},
    {i_PathResult, K::Int, K::Int, {}, "i_PathResult"},
    {v_HeroPrevSight, K::Vector, K::Vector, {}, "v_HeroPrevSight"},
    {f_ExhaustDelay, K::Float, K::Float, {}, "f_ExhaustDelay"},
    {f_ExhaustStart, K::Float, K::Float, {}, "f_ExhaustStart"},
    {i_GuardCount, K::Int, K::Int, {}, "i_GuardCount"},
    {b_HeroAttacking, K::Int, K::Int, {}, "b_HeroAttacking"},
    {b_CanReact, K::Int, K::Int, {}, "b_CanReact"},
    {f_FreeDirTime, K::Float, K::Float, {}, "f_FreeDirTime"},
    {v_MoveDir, K::Vector, K::Vector, {}, "v_MoveDir"},
    {f_HurtTime, K::Float, K::Float, {}, "f_HurtTime"},
    {f_BehaviourStart, K::Float, K::Float, {}, "f_BehaviourStart"},
    {i_PathPoint, K::Int, K::Int, {}, "i_PathPoint"},
    {f_HurtWeight, K::Float, K::Float, {}, "f_HurtWeight"},
    {i_RefusedCount, K::Int, K::Int, {}, "i_RefusedCount"},
    {i_SpawnIndex, K::Int, K::Int, {}, "i_SpawnIndex"},
    {b_InteractionUsed, K::Int, K::Int, {}, "b_InteractionUsed"},
    {b_HeroEngaging, K::Int, K::Int, {}, "b_HeroEngaging"},
    {v_MoveTarget, K::Vector, K::Vector, {}, "v_MoveTarget"},
    {b_HurtThisFrame, K::Int, K::Int, {}, "b_HurtThisFrame"},
    {msg_Order, K::Message, K::Message, {}, "msg_Order"},
    {f_HeroAttackStart, K::Float, K::Float, {}, "f_HeroAttackStart"},
    {i_FreezeCountStrike, K::Int, K::Int, {}, "i_FreezeCountStrike"},
    {v_HeroSight, K::Vector, K::Vector, {}, "v_HeroSight"},
    {v_HeroPos, K::Vector, K::Vector, {}, "v_HeroPos"},
    {v_Pos, K::Vector, K::Vector, {}, "v_Pos"},
    {i_FreezeChanceStrike, K::Int, K::Int, {}, "i_FreezeChanceStrike"},
    {b_MsgReceived, K::Int, K::Int, {}, "b_MsgReceived"},
    {b_OrderReceived, K::Int, K::Int, {}, "b_OrderReceived"},
    {i_FreeDirs, K::Int, K::Int, {}, "i_FreeDirs"},
    {a_PathKeep, K::Array1, K::Int, {kKeepCapacity}, "a_PathKeep"},
    {i_HeroInteraction, K::Int, K::Int, {}, "i_HeroInteraction"},
    {i_FreezeCount, K::Int, K::Int, {}, "i_FreezeCount"},
    {b_FreezeNext, K::Int, K::Int, {}, "b_FreezeNext"},
    {b_HeroCirclingLeft, K::Int, K::Int, {}, "b_HeroCirclingLeft"},
    {b_HeroCirclingRight, K::Int, K::Int, {}, "b_HeroCirclingRight"},
    {i_PathFlags, K::Int, K::Int, {}, "i_PathFlags"},
    {v_HeroMove, K::Vector, K::Vector, {}, "v_HeroMove"},
    {v_HeroPrevPos, K::Vector, K::Vector, {}, "v_HeroPrevPos"},
    {i_HurtAction, K::Int, K::Int, {}, "i_HurtAction"},
    {i_CounterCount, K::Int, K::Int, {}, "i_CounterCount"},
    {i_AttackAction, K::Int, K::Int, {}, "i_AttackAction"},
    {b_HeroNotReady, K::Int, K::Int, {}, "b_HeroNotReady"},
    {a_Path, K::Array1, K::Vector, {kPathCapacity}, "a_Path"},
    {i_GuardChanceStrike, K::Int, K::Int, {}, "i_GuardChanceStrike"},
    {v_PathGoal, K::Vector, K::Vector, {}, "v_PathGoal"},
    {i_Step, K::Int, K::Int, {}, "i_Step"},
    {f_HurtAdd, K::Float, K::Float, {}, "f_HurtAdd"},
    {o_Bone3, K::Object, K::Object, {}, "o_Bone3"},
    {o_Weapon, K::Object, K::Object, {}, "o_Weapon"},
    {i_StrikeChanceDrop, K::Int, K::Int, {}, "i_StrikeChanceDrop"},
    {i_CounterChanceDrop, K::Int, K::Int, {}, "i_CounterChanceDrop"},
    {i_WallChanceDrop, K::Int, K::Int, {}, "i_WallChanceDrop"},
    {o_WeaponBone, K::Object, K::Object, {}, "o_WeaponBone"},
    {o_Prop, K::Object, K::Object, {}, "o_Prop"},
    {o_Vizier, K::Object, K::Object, {}, "o_Vizier"},
    {i_DodgeChanceDrop, K::Int, K::Int, {}, "i_DodgeChanceDrop"},
    {f_HurtAccum, K::Float, K::Float, {}, "f_HurtAccum"},
    {f_GuardHurtAdd, K::Float, K::Float, {}, "f_GuardHurtAdd"},
    {i_MaxLife, K::Int, K::Int, {}, "i_MaxLife"},
    {b_StartActive, K::Int, K::Int, {}, "b_StartActive"},
    {o_Target, K::Object, K::Object, {}, "o_Target"},
    {o_CombatManager, K::Object, K::Object, {}, "o_CombatManager"},
    {o_PropBone, K::Object, K::Object, {}, "o_PropBone"},
};

// Has to equal kTimeout in the decision file, which compares both the order's id and its type with
// it.
constexpr i32 kOrderTimeout = 500000;
// The i_State value set by DoDie. From then on OnHurt ignores blows and ReadMessages drops what it
// takes.
constexpr i32 kDying = 64;
constexpr float kFar = 1000000000.0f;
constexpr char kUnsupported[] =
    "Vizier_Boss : library_External_Call : fni_Action_ActionInterraction(...) : Unsupported interraction type";
constexpr char kBadDamage[] = "Vizier_Boss : OnHurt : the blow's damage is not a finite number";

using vizierboss::Boss;
using vizierboss::Vec;

// Zeroes the whole message at that offset, so no field of an earlier message survives when only
// some are written afterwards.
void ClearMessage(const Boss& s, u32 at) { std::memset(s.v + at, 0, sizeof(AI_tdst_Message)); }

void WeaponModifiers(OBJ_tdst_GameObject* weapon, i32 on) {
  if (!weapon) return;
  AI_EvalFunc_MDFType9Enable_C(weapon, 0, on);
  AI_EvalFunc_MDFType9Enable_C(weapon, 1, on);
}

// The two activation arguments swap between 0 and -1 to turn the weapon's zones on or off.
// b_WeaponActive is written even when the creature has no weapon object.
void SwitchWeapon(const Boss& s, bool on) {
  OBJ_tdst_GameObject* weapon = s.Obj(o_Weapon);
  if (weapon) AI_EvalFunc_COLSetZDEActivation_C(weapon, on ? -1 : 0, on ? 0 : -1);
  WeaponModifiers(weapon, on ? 1 : 0);
  s.SetInt(b_WeaponActive, on ? 1 : 0);
}

// Reads four bytes at a fixed offset of the hero's variables. An unresolved hero or a failed read
// gives the fallback, so callers need no check of their own; the offsets must follow the hero's
// layout.
i32 HeroInt(u32 hero, u32 at, i32 fallback) {
  i32 v = fallback;
  if (!hero || !MOD_ReadOtherVar(hero, at, &v, 4)) return fallback;
  return v;
}

}  // namespace

const MOD_tdst_Model VIZIERBOSS_gst_Model = {"Vizier_Boss", kLayout,
                                            static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* Vizier_Boss_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(VIZIERBOSS_gst_Model, instance); }

namespace vizierboss {

// The resolved references are shared by all creatures of this model and looked up again only when
// the stamp asks for it. The returned reference points at that one static, so a later refresh
// shows through a reference already held.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.registry = MOD_ResolveObject(kRegistryKey);
    s_refs.list = MOD_ResolveObject(kListKey);
    s_refs.rewind = MOD_ResolveObject(kRewindKey);
    s_refs.prop = MOD_ResolveObject(kPropKey);
    s_refs.weapon = MOD_ResolveObject(kWeaponKey);
    s_refs.heroModel = MOD_ResolveModel(kHeroModelKey);
    s_refs.readMessages = MOD_ResolveFunction(VIZIERBOSS_C_ReadMessagesKey);
    s_refs.perceive = MOD_ResolveFunction(VIZIERBOSS_C_PerceiveKey);
    s_refs.decide = MOD_ResolveFunction(VIZIERBOSS_C_DecideKey);
    s_refs.setUp = MOD_ResolveFunction(VIZIERBOSS_C_SetUpKey);
  }
  return s_refs;
}

// Numbers without a function, such as 0, 2, 15 and 17, give null, and EnterBehaviour then does
// nothing. Add a new behaviour both here and in the switch of Vizier_Boss_Decide.
AI_tdst_Function* BehaviourFunction(i32 behaviour) {
  switch (behaviour) {
    case 1: return MOD_FunctionOfKey<VIZIERBOSS_C_DoAttackKey>();
    case 3: return MOD_FunctionOfKey<VIZIERBOSS_C_DoBlockRecoilKey>();
    case 4: return MOD_FunctionOfKey<VIZIERBOSS_C_DoFollowUpKey>();
    case 5: return MOD_FunctionOfKey<VIZIERBOSS_C_DoCounterKey>();
    case 6: return MOD_FunctionOfKey<VIZIERBOSS_C_DoStrikeBackKey>();
    case 7: return MOD_FunctionOfKey<VIZIERBOSS_C_DoDieKey>();
    case 8: return MOD_FunctionOfKey<VIZIERBOSS_C_DoGuardKey>();
    case 9: return MOD_FunctionOfKey<VIZIERBOSS_C_DoHurtKey>();
    case 10: return MOD_FunctionOfKey<VIZIERBOSS_C_DoExhaustedKey>();
    case 11: return MOD_FunctionOfKey<VIZIERBOSS_C_DoWatchKey>();
    case 12: return MOD_FunctionOfKey<VIZIERBOSS_C_DoCircleKey>();
    case 13: return MOD_FunctionOfKey<VIZIERBOSS_C_DoApproachKey>();
    case 14: return MOD_FunctionOfKey<VIZIERBOSS_C_DoNavToAttackCloseKey>();
    case 16: return MOD_FunctionOfKey<VIZIERBOSS_C_DoRepositionKey>();
    case 18: return MOD_FunctionOfKey<VIZIERBOSS_C_DoWaitHeroKey>();
    default: return nullptr;
  }
}

// The result tests false when the creature or its variables cannot be had; the procedures here
// check that before touching a variable.
Boss Of(const MOD_ProcFrame& frame) { return Boss{{frame.Object(), Vizier_Boss_Vars(frame.Instance())}}; }

// Null, or an object without a matrix, gives the origin, which callers cannot tell from a real
// position there.
Vec PositionOf(OBJ_tdst_GameObject* o) {
  Vec v{0.0f, 0.0f, 0.0f};
  if (o && o->pst_Matrix) AI_EvalFunc_OBJGetPosition_C(o, &v);
  return v;
}
Vec SightOf(OBJ_tdst_GameObject* o) {
  Vec v{0.0f, 0.0f, 0.0f};
  if (o && o->pst_Matrix) AI_EvalFunc_OBJGetSight_C(o, &v);
  return v;
}
float Now() { return AI_EvalFunc_TIMEGet_C(); }
// The usual "behaviour finished" signal. It travels through the message queue, so the decision
// sees it once ReadMessages has stored it.
void SendDone(OBJ_tdst_GameObject* boss) { Vizier_Boss_SendSelf(boss, 10002, 100003); }

}  // namespace vizierboss

using namespace vizierboss;

// ---------------------------------------------------------------------------
// Small shared steps.

void Vizier_Boss_ResetStep(OBJ_tdst_GameObject* boss) {
  // Steps count from 1; a behaviour's first step is 1, not 0.
  MOD_ProcFrame frame(boss);
  if (const Boss s = Of(frame)) s.SetInt(i_Step, 1);
}

void Vizier_Boss_AllowReactions(OBJ_tdst_GameObject* boss) {
  MOD_ProcFrame frame(boss);
  if (const Boss s = Of(frame)) s.SetInt(b_CanReact, 1);
}

// Puts the behaviour's function on track 3 and restarts it at step 1, also when it is already the
// current one. An unknown number changes nothing at all. f_BehaviourStart is not stamped here,
// although Perceive measures the timeout from it, so a waiting behaviour has to set it itself.
void Vizier_Boss_EnterBehaviour(OBJ_tdst_GameObject* boss, i32 behaviour) {
  MOD_LogCall("Vizier_Boss_EnterBehaviour %u %d", plat::PtrToWord(boss), behaviour);
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  AI_tdst_Function* f = BehaviourFunction(behaviour);
  if (!s || !f) return;
  Vizier_Boss_ResetStep(boss);
  AI_EvalFunc_AITrackChange_C(3, f);
  s.SetInt(i_Behaviour, behaviour);
}

// Posts a message from the creature to itself. Because sender and receiver are the same,
// ReadMessages files it in msg_Self, where Take finds it. Id 2 is the exception: it is handled as
// an event even when the creature sent it.
void Vizier_Boss_SendSelf(OBJ_tdst_GameObject* boss, i32 id, i32 type) {
  MOD_LogCall("Vizier_Boss_SendSelf %u %d %d", plat::PtrToWord(boss), id, type);
  if (!boss) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = boss;
  m.i_Id = id;
  m.i_Type = type;
  AI_EvalFunc_MSGSend_C(boss, &m);
}

// ---------------------------------------------------------------------------
// Start-up.

int Vizier_Boss_Register() {
  // Signs the creature up with the combat manager, if it has one, the actor manager and the live
  // count. OnRemove undoes each of these, so a registration added here needs its counterpart
  // there.
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Boss s = Of(frame);
  const Refs& r = Resolved();
  if (!s) return MOD_C_Done;
  if (OBJ_tdst_GameObject* manager = s.Obj(o_CombatManager)) Vizier_Combat_Manager_RegisterDrone(manager, s.o);
  Actor_Manager_AddActor(MOD_Object(r.registry), 1, s.o);
  ActorList_AddLiveActors(MOD_Object(r.list), 1);
  // The rest of the start-up runs from track 4, which SetUp stops once it is done.
  AI_EvalFunc_AITrackChange_C(4, r.setUp);
  return MOD_C_Done;
}

// Gives the creature its own copies of the prop and the weapon, hangs them on its bones, then
// opens the message queue. It is meant to run once, and so ends by stopping its own track.
int Vizier_Boss_SetUp() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Boss s = Of(frame);
  const Refs& r = Resolved();
  if (!s) return MOD_C_Done;
  const Vec here = PositionOf(s.o), zero{0.0f, 0.0f, 0.0f};
  if (OBJ_tdst_GameObject* source = MOD_Object(r.prop)) {
    // The copy is made where the creature stands; its real place comes from the parent bone and
    // the local matrix set below.
    OBJ_tdst_GameObject* prop = AI_EvalFunc_OBJDuplicate_C(source, &here, s.o);
    s.SetObj(o_Prop, prop);
    OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(s.o, 30);
    s.SetObj(o_PropBone, bone);
    if (prop) {
      AI_EvalFunc_OBJSetFather_C(prop, bone);
      // Turns the prop relative to its bone. The three axes must stay perpendicular and
      // consistent: the first crossed with the second gives the third, (1, 0, 0).
      const Vec x{0.0f, 0.0f, 1.0f}, sight{0.0f, -1.0f, 0.0f}, z{1.0f, 0.0f, 0.0f};
      AI_EvalFunc_OBJSetLocalMatrix_C(prop, &zero, &x, &sight, &z);
    }
  }
  if (OBJ_tdst_GameObject* source = MOD_Object(r.weapon)) {
    OBJ_tdst_GameObject* weapon = AI_EvalFunc_OBJDuplicate_C(source, &here, s.o);
    s.SetObj(o_Weapon, weapon);
    OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(s.o, 10);
    s.SetObj(o_WeaponBone, bone);
    if (weapon) {
      AI_EvalFunc_OBJSetFather_C(weapon, bone);
      // Identity axes: the weapon takes over the bone's orientation unchanged.
      const Vec x{1.0f, 0.0f, 0.0f}, sight{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
      AI_EvalFunc_OBJSetLocalMatrix_C(weapon, &zero, &x, &sight, &z);
      // The weapon starts with its modifiers off; message type 213 turns them on through
      // SwitchWeapon.
      WeaponModifiers(weapon, 0);
    }
  }
  // Without b_StartActive the creature stays idle, with no perception or decision, until a message
  // with id 110 starts the fight.
  if (s.Int(b_StartActive)) Vizier_Boss_StartFight(s.o);
  AI_EvalFunc_AITrackChange_C(1, r.readMessages);
  AI_EvalFunc_MSGActivate_C(s.o);
  AI_EvalFunc_AITrackStop_C(4);
  return MOD_C_Done;
}

// Restores full life and forgets pending orders, messages and path progress. Both messages are
// wiped together with their flags, so the decision cannot act on leftovers.
int Vizier_Boss_InitBody() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Boss s = Of(frame);
  if (!s) return MOD_C_Done;
  s.SetInt(i_Life, s.Int(i_MaxLife));
  ClearMessage(s, msg_Order);
  ClearMessage(s, msg_Self);
  // No path point is chosen yet, and the distance starts at a huge value in place of a measured
  // one.
  s.SetInt(i_PathPoint, -1);
  s.SetInt(i_PathResult, 0);
  s.SetFloat(f_PathPointDist, kFar);
  s.SetInt(b_OrderReceived, 0);
  s.SetInt(b_MsgReceived, 0);
  s.SetInt(b_HeroEngaging, 0);
  AI_EvalFunc_DYNActivate_C(s.o);
  AI_EvalFunc_DYNSetFlags_C(s.o, 0x40021004, 0);
  // Gravity pulls along negative z, which makes z the up axis that the XY distances and the side
  // tests in this file rely on.
  const Vec gravity{0.0f, 0.0f, -25.0f}, zero{0.0f, 0.0f, 0.0f}, down{0.0f, 0.0f, -1.0f};
  AI_EvalFunc_DYNSetGravity_C(s.o, &gravity);
  AI_EvalFunc_DYNSetForcesVector_C(s.o, &zero);
  AI_EvalFunc_DYNSetPartWord_C(s.o, 1.0f);
  AI_EvalFunc_DYNSetExtraWord_C(s.o, 0.3f);
  AI_EvalFunc_DYNSetExtraVector_C(s.o, &down);
  AI_EvalFunc_COLSetZDEFlags_C(s.o, 2048, 0);
  OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(s.o, 3);
  s.SetObj(o_Bone3, bone);
  if (bone) AI_EvalFunc_OBJSetModifierInactive_C(bone, 23, -1, 1);
  return MOD_C_Done;
}

// Called from SetUp or on message 110. It picks the target and starts perception on track 0 and
// the decision on track 2. Until o_Target is set here, OnHurt ignores blows.
void Vizier_Boss_StartFight(OBJ_tdst_GameObject* boss) {
  MOD_LogCall("Vizier_Boss_StartFight %u", plat::PtrToWord(boss));
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  if (!s) return;
  const Refs& r = Resolved();
  OBJ_tdst_GameObject* target = AI_EvalFunc_AIGetActorSlot_C(0);
  s.SetObj(o_Target, target);
  // Behaviour 0 is the starting value that Decide turns into the approach.
  s.SetInt(i_Behaviour, 0);
  AI_EvalFunc_AITrackChange_C(0, r.perceive);
  AI_EvalFunc_AITrackChange_C(2, r.decide);
  // Seeds the previous sample with the target's real place; otherwise the first movement sample
  // would measure from whatever the variable held before.
  s.SetVec(v_HeroPrevPos, PositionOf(target));
  s.SetVec(v_HeroPrevSight, SightOf(target));
  s.SetVec(v_Sight, SightOf(s.o));
  s.SetVec(v_Pos, PositionOf(s.o));
}

// ---------------------------------------------------------------------------
// Every frame.

int Vizier_Boss_Perceive() {
  // Refreshes what the decision reads: positions, the hero's state and interaction, his movement
  // and the timeout. Positions come from o_Target, while readiness, rating and target come from
  // the resolved hero.
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Boss s = Of(frame);
  if (!s) return MOD_C_Done;
  const Refs& r = Resolved();
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  s.SetVec(v_Pos, PositionOf(s.o));
  s.SetVec(v_HeroPos, PositionOf(target));
  s.SetVec(v_Sight, SightOf(s.o));
  s.SetVec(v_HeroSight, SightOf(target));
  ActorList_CountAttack(MOD_Object(r.list), target);

  // The hero's readiness, rating and target.
  s.SetInt(b_HeroNotReady, HeroInt(r.hero, 412, 0) < 1 ? 1 : 0);
  i32 rating = 0;
  Tarvek_GetActionRatingByAction(MOD_Object(r.hero), &rating);
  s.SetInt(i_HeroActionRating, rating);
  const u32 heroTarget = static_cast<u32>(HeroInt(r.hero, 860, 0));
  // The hero's variable holds an object word, which must be turned into an object before it can be
  // compared with this creature.
  if (heroTarget != 0 && MOD_Object(heroTarget) == s.o) {
    s.SetInt(b_IsHeroTarget, 1);
    // The order of the tests matters. Ratings 50 and 131 force interaction 1 even after an earlier
    // one was used up; then a used interaction is cleared; then a pending 2 to 5 counts as
    // engaging.
    const i32 kind = s.Int(i_HeroInteraction);
    if (rating == 50 || rating == 131) {
      s.SetInt(i_HeroInteraction, 1);
      s.SetInt(b_HeroEngaging, 1);
    } else if (s.Int(b_InteractionUsed)) {
      s.SetInt(b_HeroEngaging, 0);
      s.SetInt(i_HeroInteraction, 0);
    } else if (kind >= 2 && kind <= 5) {
      s.SetInt(b_HeroEngaging, 1);
    } else {
      s.SetInt(b_HeroEngaging, 0);
      s.SetInt(i_HeroInteraction, 0);
      // Nothing is pending, so the interaction counts as used until fni_Action_ActionInterraction
      // clears the mark for a new one.
      s.SetInt(b_InteractionUsed, 1);
    }
  } else {
    s.SetInt(b_IsHeroTarget, 0);
    s.SetInt(b_HeroEngaging, 0);
    s.SetInt(i_HeroInteraction, 0);
  }
  if (rating == 70 || rating == 190 || rating == 230) {
    s.SetInt(b_HeroAttacking, 1);
    // Ratings 70 and 230 cancel the engagement worked out above; 190 counts as an attack but
    // leaves it alone.
    if (rating != 190) s.SetInt(b_HeroEngaging, 0);
    // Zero stands for "not attacking", so the start is stamped on the first frame of an attack and
    // kept until the attack ends.
    if (s.Float(f_HeroAttackStart) == 0.0f) s.SetFloat(f_HeroAttackStart, Now());
  } else {
    s.SetInt(b_HeroAttacking, 0);
    s.SetFloat(f_HeroAttackStart, 0.0f);
  }

  // The hero's movement, sampled every fifth frame.
  if (AI_EvalFunc_AIEvery5Frames_C(s.o)) {
    // The previous position is the one saved at the last sample, so the difference covers several
    // frames and not a single one.
    const Vec pos = s.Vec(v_Pos), prev = s.Vec(v_HeroPrevPos), hero = s.Vec(v_HeroPos);
    Vec move = Sub(hero, prev);
    move.z = 0.0f;
    s.SetVec(v_HeroMove, move);
    const float d0 = SqXY(pos, prev), d1 = SqXY(pos, hero);
    // Both distances are squared, which keeps their order. From 4 units to 3 is 16 > 9, so the
    // hero approaches; equal distances clear both flags.
    if (d0 > d1) {
      s.SetInt(b_HeroApproaching, 1);
      s.SetInt(b_HeroRetreating, 0);
    } else {
      s.SetInt(b_HeroRetreating, d0 < d1 ? 1 : 0);
      s.SetInt(b_HeroApproaching, 0);
    }
    const Vec a = Sub(prev, pos), b = Sub(hero, pos);
    // The sign of the cross product tells the way round. From (1, 0) to (1, 1) relative to the
    // creature it is 1, counterclockwise from above, which is to the hero's right as he faces the
    // creature. A purely radial move gives 0 and clears both flags.
    const float z = a.x * b.y - a.y * b.x;
    s.SetInt(b_HeroCirclingRight, z > 0.0f ? 1 : 0);
    s.SetInt(b_HeroCirclingLeft, z < 0.0f ? 1 : 0);
    s.SetVec(v_HeroPrevPos, hero);
    s.SetVec(v_HeroPrevSight, s.Vec(v_HeroSight));
  }

  // The timeout of the waiting behaviours.
  const i32 behaviour = s.Int(i_Behaviour);
  // With a start of 30 and a delay of 4, the order is raised once the clock passes 34, and again
  // on each pass while the condition holds. It uses the combat manager's order slot and so
  // replaces an order still waiting there.
  if ((behaviour == 11 || behaviour == 12 || behaviour == 16) &&
      s.Float(f_BehaviourStart) + s.Float(f_TimeoutDelay) < Now()) {
    ClearMessage(s, msg_Order);
    MOD_SetObjectWord(s.v, msg_Order, plat::PtrToWord(s.o));
    s.SetInt(msg_OrderId, kOrderTimeout);
    s.SetInt(msg_OrderType, kOrderTimeout);
    s.SetInt(b_OrderReceived, 1);
  }
  // Cleared at the end of the pass, so a blow recorded afterwards keeps ChooseReaction from
  // reacting until the next pass.
  s.SetInt(b_HurtThisFrame, 0);
  return MOD_C_Done;
}

// Empties the queue and sorts messages by sender: the combat manager's go to the order slot, the
// creature's own to msg_Self, and the rest are handled as events at once. Each slot holds one
// message, so the last one read in a pass wins.
int Vizier_Boss_ReadMessages() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Boss s = Of(frame);
  if (!s) return MOD_C_Done;
  // The count bounds the work of one pass to 256 messages; the remainder waits in the queue.
  for (i32 guard = 0; AI_EvalFunc_MSGGetNumber_C(s.o) != 0 && guard < 256; ++guard) {
    AI_tdst_Message* taken = AI_EvalFunc_MSGGetNext_C(s.o);
    if (!taken) break;
    // Works on a copy, so the handling below does not depend on the queue's own storage.
    const AI_tdst_Message m = *taken;
    // A dying creature drops the message just taken and leaves the others unread.
    if (s.Int(i_State) == kDying) return MOD_C_Done;
    OBJ_tdst_GameObject* sender = m.pst_Sender.get();
    OBJ_tdst_GameObject* manager = s.Obj(o_CombatManager);
    // Tested before the ids, so a message with id 110 or 2 from the manager is stored as an order
    // and not run as an event.
    if (manager && sender == manager) {
      std::memcpy(s.v + msg_Order, &m, sizeof m);
      s.SetInt(b_OrderReceived, 1);
    } else if (sender != s.o || m.i_Id == 2) {
      if (m.i_Id == 110) {
        Vizier_Boss_StartFight(s.o);
      } else if (m.i_Id == 2) {
        if (m.i_Type == 213) SwitchWeapon(s, true);
        else if (m.i_Type == 214) SwitchWeapon(s, false);
        else if (m.i_Type == 200) s.SetInt(b_CanReact, 0);
        else if (m.i_Type == 201) s.SetInt(b_CanReact, 1);
      }
    } else {
      std::memcpy(s.v + msg_Self, &m, sizeof m);
      s.SetInt(b_MsgReceived, 1);
    }
  }
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Answers to other models.

void Vizier_Boss_OnHurt(OBJ_tdst_GameObject* boss, i32* out, const AI_tdst_Message* message) {
  // Answers a blow and reports the outcome: 0 ignored, 1 taken, 2 turned aside, 4 answered with
  // the freeze. The message is read before any check, so it must not be null.
  MOD_LogCall("Vizier_Boss_OnHurt %u %d %d", plat::PtrToWord(boss), message->i_Id, message->i_Type);
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *out = 0;
  if (!s || s.Int(i_State) == kDying || !s.Obj(o_Target)) return;
  // The type packs two values: the low four bits give the kind and bits 12 to 14 the side. For
  // example, 0x2004 is kind 4 from side 2.
  const i32 kind = message->i_Type & 0xF;
  const i32 side = (message->i_Type >> 12) & 7;
  const Vec offset = Sub(PositionOf(message->pst_Sender.get()), s.Vec(v_Pos));
  // Other kinds cost no life; the creature goes straight to its strike back.
  if (kind != 4) {
    Vizier_Boss_EnterBehaviour(s.o, 6);
    *out = 2;
    return;
  }
  const Vec sight = s.Vec(v_Sight), up{0.0f, 0.0f, 1.0f};
  const float a = AI_EvalFunc_MATHVecAngleSigned_C(&sight, &offset, &up);
  // The default 40 is kept for a blow from behind and for the exact limits the tests below leave
  // out.
  i32 action = 40;
  // The limits are 35 and 135 degrees in radians. In front, the blow's own side picks the action;
  // beyond that the angle does. An angle of 1.0 gives 41, -1.0 gives 42, and 3.0 keeps 40.
  if (std::fabs(a) < 0.610865f) action = side == 1 ? 42 : side == 2 ? 41 : 39;
  else if (a > 0.610865f && a < 2.356194f) action = 41;
  else if (a > -2.356194f && a < -0.610865f) action = 42;
  s.SetInt(i_HurtAction, action);
  // A blow of value 64 arms the freeze itself and is answered by it just below.
  if (message->i_Value == 64) s.SetInt(b_FreezeNext, 1);

  if (s.Int(b_FreezeNext)) {
    Vizier_Boss_EnterBehaviour(s.o, 6);
    // The freeze answers a single blow, and that blow takes no life.
    s.SetInt(b_FreezeNext, 0);
    *out = 4;
    return;
  }
  // A blow is turned aside in state 512 only while no refusal is pending; a refused reaction
  // leaves the creature open even then.
  if (s.Int(i_State) != 512 || s.Int(i_RefusedCount) != 0) {
    float d = message->f_Float1;
    // NaN would fail the lethal test and then reach the integer conversion. A bad value is
    // reported and counted as 0, so the creature still plays its hurt behaviour without losing
    // life.
    if (!std::isfinite(d)) {
      AIC_ReportError(kBadDamage, s.o);
      d = 0.0f;
    }
    if (static_cast<float>(s.Int(i_Life)) - d <= 0.0f) {
      // Death takes two lethal blows. The first leaves 1 life and puts the creature in behaviour
      // 10; another that lands during that behaviour kills it.
      if (s.Int(i_Behaviour) == 10) {
        Vizier_Boss_EnterBehaviour(s.o, 7);
        i32 fast = 0;
        ActorList_GetFastSpawn(MOD_Object(Resolved().list), &fast);
        // Killing the creature raises the rewind's available time by 2, unless the actor list has
        // fast spawn on.
        if (fast == 0) VCR_Control_RaiseAvailableTime(MOD_Object(Resolved().rewind), 2.0f);
      } else {
        s.SetInt(i_Life, 1);
        Vizier_Boss_EnterBehaviour(s.o, 10);
      }
    } else {
      s.SetInt(i_Life, s.Int(i_Life) - MOD_FloatToInt(d));
      Vizier_Boss_EnterBehaviour(s.o, 9);
      s.SetInt(b_HurtThisFrame, 1);
      s.SetFloat(f_HurtTime, Now());
      // The accumulated weight is capped at 2: 1.8 plus 0.5 gives 2.0. The capped value then
      // becomes the weight of this hurt.
      s.SetFloat(f_HurtAccum, std::fmin(2.0f, s.Float(f_HurtAccum) + s.Float(f_HurtAdd)));
      s.SetFloat(f_HurtWeight, s.Float(f_HurtAccum));
    }
    *out = 1;
    return;
  }
  // A blocked blow still adds weight, by its own amount, and the message makes the guard procedure
  // enter the block recoil.
  s.SetFloat(f_HurtAccum, std::fmin(2.0f, s.Float(f_HurtAccum) + s.Float(f_GuardHurtAdd)));
  Vizier_Boss_SendSelf(s.o, 10005, 100005);
  *out = 2;
}

void Vizier_Boss_HandleMessage(OBJ_tdst_GameObject* boss, const AI_tdst_Message* message, i32* out) {
  MOD_LogCall("Vizier_Boss_HandleMessage %u %d %d", plat::PtrToWord(boss), message->i_Id, message->i_Type);
  Vizier_Boss_OnHurt(boss, out, message);
}

// Records what the hero is doing to this creature. It starts no behaviour itself: Perceive turns
// the record into b_HeroEngaging, and ChooseReaction then picks the answer.
void Vizier_Boss_fni_Action_ActionInterraction(OBJ_tdst_GameObject* boss, i32* out, i32 kind) {
  MOD_LogCall("Vizier_Boss_fni_Action_ActionInterraction %u %d", plat::PtrToWord(boss), kind);
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *out = 0;
  if (!s) return;
  switch (kind) {
    case 1:
    case 2:
    case 9:
      // The caller's kinds are renumbered: 1 becomes 5, 2 stays 2 and 9 becomes 3. ChooseReaction
      // tests the new numbers.
      s.SetInt(i_HeroInteraction, kind == 1 ? 5 : kind == 2 ? 2 : 3);
      // Without this Perceive would discard the interaction as already answered.
      s.SetInt(b_InteractionUsed, 0);
      *out = 1;
      return;
    case 7:
      s.SetInt(i_HeroInteraction, 4);
      // Kind 7 arms the freeze for the next blow of kind 4 and closes the reactions, yet answers
      // 0.
      s.SetInt(b_FreezeNext, 1);
      s.SetInt(b_CanReact, 0);
      s.SetInt(b_InteractionUsed, 0);
      return;
    case 6:
      // Accepted without effect, so that it does not reach the error report below.
      return;
    default:
      AIC_ReportError(kUnsupported, s.o);
      return;
  }
}

void Vizier_Boss_GetState(OBJ_tdst_GameObject* boss, i32* out) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *out = s ? s.Int(i_State) : 0;
}

void Vizier_Boss_GetActionState(OBJ_tdst_GameObject* boss, i32* out) {
  MOD_LogCall("Vizier_Boss_GetActionState %u", plat::PtrToWord(boss));
  Vizier_Boss_GetState(boss, out);
}

// Gives the answer of the last Perceive pass and does not look at the hero again.
void Vizier_Boss_IsHeroTarget(OBJ_tdst_GameObject* boss, i32* out) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *out = s ? s.Int(b_IsHeroTarget) : 0;
}

void Vizier_Boss_fn_SetOwner(OBJ_tdst_GameObject* boss, OBJ_tdst_GameObject* vizier) {
  MOD_ProcFrame frame(boss);
  if (const Boss s = Of(frame)) s.SetObj(o_Vizier, vizier);
}

void Vizier_Boss_fn_SetSpawnIndex(OBJ_tdst_GameObject* boss, i32 index) {
  MOD_ProcFrame frame(boss);
  if (const Boss s = Of(frame)) s.SetInt(i_SpawnIndex, index);
}

void Vizier_Boss_fn_GetProp(OBJ_tdst_GameObject* boss, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *out = s ? s.Obj(o_Prop) : nullptr;
}

// ---------------------------------------------------------------------------
// Death and removal.

int Vizier_Boss_DoDie() {
  // Runs the death one step per call: shut down, turn and fall, wait for the action to end, then
  // lie for a while and be destroyed.
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Boss s = Of(frame);
  if (!s) return MOD_C_Done;
  switch (s.Int(i_Step)) {
    case 1:
      s.SetInt(b_CanReact, 1);
      // Collision goes first, and the vizier hears of the loss at the start of the death, not when
      // the object is destroyed.
      AI_EvalFunc_COLSetCobFlags_C(s.o, 0, -1);
      AI_EvalFunc_COLSetZDEActivation_C(s.o, 0, -1);
      if (OBJ_tdst_GameObject* vizier = s.Obj(o_Vizier)) Vizier_OnBossRemoved(vizier, s.o);
      WeaponModifiers(s.Obj(o_Weapon), 0);
      s.SetInt(i_State, kDying);
      s.SetInt(i_Step, 2);
      break;
    case 2: {
      const Vec hero = s.Vec(v_HeroPos), pos = s.Vec(v_Pos);
      Vizier_fn_FacePoint(s.o, &hero, &pos);
      const i32 kind = s.Int(i_HeroInteraction);
      // The fall depends on the interaction at the time of death: 45 for 2 or 3, and 51 for the
      // others.
      AI_EvalFunc_ACTSetAction_C(s.o, kind == 2 || kind == 3 ? 45 : 51);
      s.SetInt(i_Step, 3);
      break;
    }
    case 3:
      if (AI_EvalFunc_ACTIsActionFinished_C(s.o)) {
        // Perception and decision stop here, while track 3 must keep running because it carries
        // this procedure through step 4.
        AI_EvalFunc_AITrackStop_C(0);
        AI_EvalFunc_AITrackStop_C(2);
        AI_EvalFunc_AITrackStop_C(4);
        AI_EvalFunc_ACTSetAction_C(s.o, 52);
        // The behaviour's start time is reused as the timer for the five seconds in step 4.
        s.SetFloat(f_BehaviourStart, Now());
        s.SetInt(i_Step, 4);
      }
      break;
    case 4:
      if (s.Float(f_BehaviourStart) + 5.0f <= Now()) {
        AI_EvalFunc_AITrackStop_C(3);
        AI_EvalFunc_AITrackStop_C(1);
        // Nothing of the creature is used after this call; a result that MOD_PassOn picks out is
        // handed to the caller.
        const u32 result = AI_EvalFunc_OBJDestroy_C(s.o);
        if (MOD_PassOn(result)) return static_cast<int>(result);
      }
      break;
    default:
      break;
  }
  return MOD_C_Done;
}

// Takes back what SetUp and Register did: the two copied parts first, then the manager, the
// registry and the live count.
int Vizier_Boss_OnRemove() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Boss s = Of(frame);
  if (!s) return MOD_C_Done;
  const Refs& r = Resolved();
  for (u32 at : {o_Prop, o_Weapon}) {
    if (OBJ_tdst_GameObject* part = s.Obj(at)) {
      // Each part is taken off its bone before it is destroyed.
      AI_EvalFunc_OBJDetachFather_C(part);
      const u32 result = AI_EvalFunc_OBJDestroy_C(part);
      if (MOD_PassOn(result)) return static_cast<int>(result);
    }
  }
  // Clears the references to the destroyed parts, so that fn_GetProp, for one, gives null from
  // here on.
  s.SetObj(o_Prop, nullptr);
  s.SetObj(o_Weapon, nullptr);
  if (OBJ_tdst_GameObject* manager = s.Obj(o_CombatManager)) Vizier_Combat_Manager_RemoveDrone(manager, s.o);
  Actor_Manager_RemoveActor(MOD_Object(r.registry), 1, s.o);
  i32 engaged = 0;
  ActorList_GetLiveActors(MOD_Object(r.list), &engaged);
  // The count is lowered only while it is above zero, so this removal cannot push it below.
  if (engaged > 0) ActorList_RemoveLiveActors(MOD_Object(r.list), 1);
  return MOD_C_Done;
}
