// The soldier's answers to the hero and to the actor-model questions: the
// hero's counters, his attacks against a wall, pushes and the retrieves by
// which he draws the sand out of a soldier lying on the ground or standing;
// and the small queries of interaction state, life, actor type, reference
// point and approach.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "models/managers/spawner/spawner.h"
#include "platform/p32.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

// Gives an object's address as the word that the call log prints and that reads and writes of
// another model's variables take.
u32 W(const void* o) { return plat::PtrToWord(o); }

constexpr u32 kHeroKey = 0xcc000431u;
// The hero's variable that holds his retrieve object.
constexpr u32 kHeroRetrieveObject = 3648;
// The spawner's flag variable.
constexpr u32 kSpawnerFlag = 36;

// Retrieve bits of i_StateFlags.
constexpr i32 kRetrieve = 0x40000, kStanding = 0x8000, kCounterChoice = 0x2000;
// Defence bits.
constexpr i32 kCounterHits = 0x20000, kRetrieveBlock = 0x80000, kRetrieveBlock2 = 0x400000;
// Interaction states.
constexpr i32 kNotAvailable = 64, kStunned = 256, kTeleporting = 512;
// A value of i_Behavior, not of i_BehaviorClass: GetInteractionState turns it into kTeleporting
// while the class still says something else.
constexpr i32 kTeleportBehavior = 80;
// Actions.
constexpr i32 kGroundRetrieve = 84, kStandingRetrieve = 96, kCounterHit = 46, kPushBack = 128, kRetrieveEnd = 88,
              kRetrieveEndStanding = 121;
// The collision report that RetrieveRequest must find on the soldier before it accepts a retrieve.
constexpr i32 kGroundReport = 64;

// Ties the soldier's variables to a procedure frame that stays open as long as the object lives.
// The order of the members matters: frame is initialised first, because s takes its variables from
// it. Ok() is false when there are no variables, and the entry functions below test it before they
// read or write through s.
struct Proc {
  MOD_ProcFrame frame;
  Soldier s;
  explicit Proc(OBJ_tdst_GameObject* soldier) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {}
  bool Ok() const { return s.v != nullptr; }
};

float Now() { return AI_EvalFunc_TIMEGet_C(); }
OBJ_tdst_GameObject* List() { return sandman::References().actorList; }
// The pointer is kept between calls and resolved again only when the stamp asks for it. It can be
// null, so callers have to allow for that.
OBJ_tdst_GameObject* Hero() {
  static MOD_tdst_ProcStamp s_stamp;
  static OBJ_tdst_GameObject* s_hero = nullptr;
  if (s_stamp.MustResolve()) s_hero = MOD_Object(MOD_ResolveObject(kHeroKey));
  return s_hero;
}
// A null object gives the origin, so callers need no test of their own, but they cannot tell it
// from an object that really stands there.
V PositionOf(OBJ_tdst_GameObject* o) {
  V p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// The local starts at 0, so a query that writes nothing counts as no. TargetingHero and Sequence
// work in the same way.
bool TimeScaleActive(const Soldier& s) {
  i32 on = 0;
  SandMan_fn_IsTimeScaleActive(s.o, &on);
  return on != 0;
}
bool TargetingHero() {
  i32 r = 0;
  ActorList_IsEngagedWithHero(List(), &r);
  return r != 0;
}
bool Sequence(const Soldier& s, i32 mask) {
  i32 r = 0;
  SandMan_fn_TestHitSequence(s.o, &r, mask);
  return r != 0;
}
// The bits are merged into the word, since i_StateFlags holds the retrieve bits, the counter
// choice and others side by side; a plain store would end a retrieve in progress.
void SetFlags(const Soldier& s, i32 bits) { s.SetInt(i_StateFlags, s.Int(i_StateFlags) | bits); }
void ClearFlags(const Soldier& s, i32 bits) { s.SetInt(i_StateFlags, s.Int(i_StateFlags) & ~bits); }

// The weapons stop glowing and hitting.
void DropWeapons(const Soldier& s) {
  SandMan_fn_SetWeaponGlow(s.o, 0);
  SandMan_fn_DeactivateWeapons(s.o);
}

// The behaviour and the action of an action word (nothing for -1).
void PlayWord(const Soldier& s, i32 word) {
  i32 applied = -1;
  SandMan_fn_SetBehaviorForAction(s.o, &applied, word);
  // The word is split in two: the top byte is kept as flags and the low 16 bits are the action
  // number. For example 0x02000054 stores 0x02000000 here and sets action 0x54, which is 84.
  s.SetInt(i_ActionFlags, static_cast<i32>(static_cast<u32>(word) & 0xFF000000u));
  SandMan_fn_SetAction(s.o, word & 0xFFFF);
}

// The last soldier its owner still has to send makes the camera's next
// action shot certain.
void NoteLastPending(const Soldier& s) {
  i32 pending = 0;
  Spawner_GetRemaining(s.Obj(o_Owner), &pending);
  // Only a count of exactly 1 forces the shot; if the query writes nothing, pending stays 0 and
  // the camera is left alone.
  if (pending == 1) CAM_Main_ForceActionShot(sandman::References().viewObject);
}

// The other actors placed around the object are pushed away from the point
// 1.5 units beyond the soldier, within 2 units.
void MakeRoom(const Soldier& s, OBJ_tdst_GameObject* other) {
  const V here = s.Vec(v_Position), there = PositionOf(other);
  const V from{here.x - there.x, here.y - there.y, here.z - there.z};
  V away;
  AI_EvalFunc_MATHVecNormalize_C(&from, &away);
  // With the soldier at (4, 0, 0) and the other object at (1, 0, 0), the direction is (1, 0, 0)
  // and the point becomes (5.5, 0, 0), on the far side of the soldier as seen from the object.
  const V q{here.x + 1.5f * away.x, here.y + 1.5f * away.y, here.z + 1.5f * away.z};
  ActorModels_MakeRoom(List(), other, &q, 2.0f, s.Obj(o_Self));
}

// The pelvis's disintegration frame from the hero's retrieve object: its
// position and the three axes in the order given (0 sight, 1 horizontal,
// 2 banking).
void SetRetrieveFrame(const Soldier& s, i32 first, i32 second) {
  OBJ_tdst_GameObject* hero = Hero();
  u32 word = 0;
  // The hero's variable holds an object word, not a pointer. With no hero, a failed read or a word
  // that leads to no object, the function returns and the pelvis keeps the frame it had.
  if (!hero || !MOD_ReadOtherVar(W(hero), kHeroRetrieveObject, &word, 4)) return;
  OBJ_tdst_GameObject* from = MOD_Object(word);
  if (!from) return;
  V axes[3], at = PositionOf(from);
  AI_EvalFunc_OBJGetSight_C(from, &axes[0]);
  AI_EvalFunc_OBJGetHorizontal_C(from, &axes[1]);
  AI_EvalFunc_OBJGetBanking_C(from, &axes[2]);
  // Banking stays the third axis; only the first two change places. StandingRetrieveEnd passes
  // sight and then horizontal, GroundRetrieveEnd the reverse.
  AI_EvalFunc_MDFType28SetMatrix_C(s.Obj(o_Pelvis), 0, 0, &at, &axes[first], &axes[second], &axes[2]);
}

// A cancelled retrieve: the end action while sand is left, else the death
// as sand.
void EndGroundRetrieve(const Soldier& s) {
  if (s.Float(f_SandLeft) > 0.0f)
    SandMan_fn_StartEndAction(s.o, kRetrieveEnd);
  else
    SandMan_fn_DieAsSand(s.o);
  // The bit is cleared on both paths; if it stayed, a later cancel would still take the retrieve
  // for one in progress.
  SandMan_fn_ClearRetrieveFlag(s.o);
}
void EndStandingRetrieve(const Soldier& s) {
  if (s.Float(f_SandLeft) > 0.0f) {
    SandMan_fn_StartEndAction(s.o, kRetrieveEnd);
    // The end is started with the same number as on the ground, 88, and the standing number 121 is
    // set after it, so the order of these two calls must stay.
    SandMan_fn_SetAction(s.o, kRetrieveEndStanding);
  } else {
    SandMan_fn_DieAsSand(s.o);
  }
  SandMan_fn_ClearRetrieveFlags(s.o);
}

// The hero's retrieve may end a soldier only when nothing holds it back:
// a running time scale, no retrieve block in its defence, or a special
// state.
bool RetrieveGoesThrough(const Soldier& s) {
  // Any one of the three is enough. The retrieve is refused only when the kRetrieveBlock bit is
  // set, no time scale is active and the special state is 0; kRetrieveBlock2 plays no part here.
  return TimeScaleActive(s) || !(s.Int(i_Defence) & kRetrieveBlock) || s.Int(i_SpecialState) != 0;
}

// Answers 1 even when the reaction finds no action to play.
i32 Counter(const Soldier& s) {
  DropWeapons(s);
  SandMan_fn_CounterReaction(s.o);
  // The reaction restarts the stance timer when it finds an action, so the timer has to be expired
  // after it and not before.
  SandMan_fn_ExpireStanceTimer(s.o);
  SandMan_fn_CancelTeleport(s.o);
  return 1;
}

i32 WallingAttack(const Soldier& s, OBJ_tdst_GameObject* other) {
  DropWeapons(s);
  SandMan_fn_CancelTeleport(s.o);
  const i32 special = s.Int(i_SpecialState);
  // Only special states 0 and 1 go on to a reaction. The weapons and the teleport were stopped
  // above, so a refused attack has those effects too.
  if (special != 0 && special != 1) return 0;
  // The reaction may send a hurt to o_Target, so the target is set before it is called.
  SandMan_fn_SetTarget(s.o, other);
  i32 r = 0;
  SandMan_fn_WallingAttackReaction(s.o, &r);
  // The count and the room around the attacker change only when the reaction has answered; it
  // answers 0 only when it finds no variables.
  if (r == 1) {
    s.SetInt(i_EngageCount, 0);
    MakeRoom(s, other);
  }
  return r;
}

i32 RetrieveRequest(const Soldier& s) {
  const V here = PositionOf(s.o), hero = PositionOf(Hero());
  // Both must lie at nearly the same height: with the soldier at 10.0 a hero at 11.2 is accepted,
  // one at 11.5 is not, as the difference must stay below 1.5. The negated test also refuses a
  // difference that is not a number.
  if (!AI_EvalFunc_COLHasReport_C(s.o, kGroundReport) || !(std::fabs(here.z - hero.z) < 1.5f)) return 0;
  // The time is stored before the state is tested, so a request that is refused below still renews
  // it.
  s.SetFloat(f_SpecialStateTime, Now());
  // There are two ways in: sand in special state 2, or a stunned soldier that is not in fast
  // forward. The second needs no disintegration value.
  const bool sand = s.Float(f_Disintegrate) > 0.0f && s.Int(i_SpecialState) == 2;
  const bool stunned = s.Int(i_BehaviorClass) == kStunned && s.Int(b_FastForward) == 0;
  if (!sand && !stunned) return 0;
  NoteLastPending(s);
  // Only the bit is set here; no action is started. The ground action comes from
  // StartGroundRetrieve, which kind 3 calls.
  SandMan_fn_SetRetrieveFlag(s.o);
  return 1;
}

i32 RetrieveCancel(const Soldier& s) {
  const i32 flags = s.Int(i_StateFlags);
  // A standing retrieve sets both bits, so the order of the tests decides how it ends: here the
  // ground way comes first, in StandingRetrieveCancel the standing way does.
  if (flags & kRetrieve) {
    if (!(s.Float(f_Disintegrate) > 0.0f)) return 0;
    EndGroundRetrieve(s);
    return 1;
  }
  if (flags & kStanding) {
    EndStandingRetrieve(s);
    return 1;
  }
  return 0;
}

i32 StandingRetrieve(const Soldier& s, OBJ_tdst_GameObject* other) {
  // A soldier with no disintegration value cannot be drawn out: the attempt only advances the hit
  // sequence and is refused.
  if (!(s.Float(f_Disintegrate) > 0.0f)) {
    SandMan_fn_AdvanceHitSequence(s.o, 4);
    return 0;
  }
  s.SetFloat(f_SpecialStateTime, Now());
  // The sequence has to advance before the test below, because Sequence() reads it to decide
  // whether the soldier blocks.
  SandMan_fn_AdvanceHitSequence(s.o, 2);
  const i32 defence = s.Int(i_Defence);
  // A block needs all of this: no active time scale, special state 0, nobody engaged with the
  // hero, and one of the two defence bits together with its own sequence mask. A soldier with
  // 0x80000 in its defence, for example, blocks only if the sequence also passes the test for
  // 0x40000.
  const bool blocks = !TimeScaleActive(s) && s.Int(i_SpecialState) == 0 && !TargetingHero() &&
                      (((defence & kRetrieveBlock) && Sequence(s, 0x40000)) ||
                       ((defence & kRetrieveBlock2) && Sequence(s, 0x800000)));
  if (blocks) {
    s.SetInt(i_HurtDirection, 5);
    SandMan_fn_Block(s.o);
    // A blocked attempt advances the sequence with 4, the same value as an attempt on a soldier
    // without sand.
    SandMan_fn_AdvanceHitSequence(s.o, 4);
    return 0;
  }
  SandMan_fn_SetTarget(s.o, other);
  if (s.Int(b_HasDisintegration)) AI_EvalFunc_MDFType28SetParam_C(s.Obj(o_Pelvis), 0, 0, 0.75f);
  DropWeapons(s);
  SandMan_fn_StartStandingRetrieve(s.o);
  NoteLastPending(s);
  return 1;
}

i32 StandingRetrieveCancel(const Soldier& s, OBJ_tdst_GameObject* other) {
  const i32 flags = s.Int(i_StateFlags);
  // The standing bit is tested first, since a standing retrieve carries kRetrieve as well and
  // would otherwise take the ground path below.
  if (flags & kStanding) {
    EndStandingRetrieve(s);
    return 1;
  }
  if (flags & kRetrieve) {
    if (!(s.Float(f_Disintegrate) > 0.0f)) return 0;
    EndGroundRetrieve(s);
    return 1;
  }
  // With no retrieve under way the cancel can turn into a block. The condition is the exact
  // opposite of RetrieveGoesThrough, and the answer stays 0 even when the soldier blocks.
  if (!TimeScaleActive(s) && (s.Int(i_Defence) & kRetrieveBlock) && s.Int(i_SpecialState) == 0) {
    SandMan_fn_SetTarget(s.o, other);
    s.SetInt(i_HurtDirection, 5);
    SandMan_fn_Block(s.o);
  }
  return 0;
}

i32 PushBack(const Soldier& s, OBJ_tdst_GameObject* other) {
  i32 r = 0;
  SandMan_fn_PushBackReaction(s.o, &r);
  // The others are moved only if the soldier really was pushed; a soldier outside the stand family
  // gives 0.
  if (r == 1) MakeRoom(s, other);
  return r;
}

i32 StandingRetrieveEnd(const Soldier& s) {
  // The standing bit must still be set, and the defence can refuse the end just as it can refuse
  // the completion.
  if (!(s.Int(i_StateFlags) & kStanding) || !RetrieveGoesThrough(s)) return 0;
  SetRetrieveFrame(s, 0, 1);
  DropWeapons(s);
  SandMan_fn_ClearRetrieveFlags(s.o);
  return 1;
}

i32 GroundRetrieveEnd(const Soldier& s) {
  if (!(s.Float(f_Disintegrate) > 0.0f)) return 0;
  // The pelvis frame is written only for a soldier that has the disintegration; the weapons and
  // the bit are dealt with either way.
  if (s.Int(b_HasDisintegration)) SetRetrieveFrame(s, 1, 0);
  // Only the hitting is stopped; unlike DropWeapons, no call is made for the glow.
  SandMan_fn_DeactivateWeapons(s.o);
  SandMan_fn_ClearRetrieveFlag(s.o);
  return 1;
}

i32 RetrieveCompleted(const Soldier& s) {
  const i32 flags = s.Int(i_StateFlags);
  // Kinds 10 and 11 clear kRetrieve, so a completion that comes after either of them answers 0
  // until a new retrieve sets the bit.
  if (!(flags & kRetrieve)) return 0;
  const bool standing = (flags & kStanding) != 0;
  i32 playing = 0;
  SandMan_fn_IsActionNumber(s.o, &playing, AI_EvalFunc_ACTGetAction_C(s.o),
                            standing ? kStandingRetrieve : kGroundRetrieve);
  // A wrong action is only reported; the completion still goes on to the test below.
  if (!playing)
    sandman::Report(standing ? "ERROR: NOT a Retrieve Standing Action" : "ERROR: NOT a Ground Retrieve Action");
  if (!RetrieveGoesThrough(s)) return 0;
  // Life, reserve and sand all go to 0 before the death starts, so GetLife and GetTotalLife
  // already answer 0 when the death routine runs.
  s.SetInt(i_Life, 0);
  s.SetInt(i_LifeReserve, 0);
  s.SetFloat(f_SandLeft, 0.0f);
  VCR_Control_RaiseAvailableTime(sandman::References().rewindControl, 3.0f);
  SandMan_fn_DieAsSandTowardsHero(s.o);
  return 1;
}

}  // namespace

// Sums up the soldier for a caller as one number: 64 when it cannot be dealt with, 2 when it is
// stunned, 512 while it teleports, otherwise its behaviour class. The tests run in that order and
// the first that fits wins. A soldier without variables gives 0.
void SandMan_fn_GetInteractionState(OBJ_tdst_GameObject* soldier, i32* out) {
  MOD_LogCall("SandMan_fn_GetInteractionState %u", W(soldier));
  *out = 0;
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  const i32 state = s.Int(i_BehaviorClass);
  // An owner, hurtable, weapons drawn and mode 2 are all required; if one is lacking, the answer
  // is 64 whatever the class says.
  if (!s.Obj(o_Owner) || !s.Int(b_Hurtable) || !s.Int(b_WeaponsDrawn) || s.Int(i_Mode) != 2)
    *out = kNotAvailable;
  else if (state == kStunned && s.Int(b_FastForward) == 0)
    *out = 2;
  else if (state != kTeleporting && s.Int(i_Behavior) == kTeleportBehavior)
    *out = kTeleporting;
  else
    *out = state;
}

// The single entry for what the hero does to the soldier; kind picks the answer and out receives
// it. Whatever the kind, the steps before the switch run first: they turn away a dead or unready
// soldier, may raise the owner's flag, clear the dodge and find a target for a soldier that has
// none. Even kind 6, which only asks, or an unknown kind has these effects.
void SandMan_fn_HeroInteraction(OBJ_tdst_GameObject* soldier, i32* out, OBJ_tdst_GameObject* other, i32 kind) {
  MOD_LogCall("SandMan_fn_HeroInteraction %u %u %d", W(soldier), W(other), kind);
  *out = 0;
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  // A dead soldier reports the message and leaves the answer at 0, before anything is changed.
  if (s.Int(i_DeathState)) {
    sandman::Report("AI Error: DEAD MAN - Message");
    return;
  }
  // The word is tested apart from the object: a zero word is reported, while a word that resolves
  // to no object passes without a report. Both leave at the test below.
  if (s.Word(o_Owner) == 0) AI_ModelErrorReport("AI Error: The object is NOT yet ready to interact with", s.o);
  OBJ_tdst_GameObject* owner = s.Obj(o_Owner);
  if (!owner || s.Int(i_BehaviorClass) == kNotAvailable) return;

  i32 flag = 0;
  Spawner_GetChildren(owner, &flag);
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
  // The flag is written only while the query gives 0 and the soldier's target is the actor in slot
  // 0, so the write is not repeated once the query gives another value.
  if (flag == 0 && target && hero && target == hero) Spawner_SetFlag(owner, 1);

  s.SetInt(b_DodgeMove, 0);
  SandMan_fn_ResetMark2156(s.o);
  // Without a target an order against the other object is asked for. It is queued, picked and
  // processed at once, so that the answer chosen below already finds the soldier acting on it.
  if (!target) {
    AI_tdst_Message order = MOD_NewMessage();
    ActorList_MakeOrderTarget(List(), &order, other);
    // Id 0 means that the actor list made no order.
    if (order.i_Id != 0) {
      SandMan_fn_QueueOrder(s.o, &order);
      SandMan_fn_PickOrder(s.o, 0, 1);
      SandMan_fn_ProcessOrder(s.o);
    }
  } else {
    ActorList_NoteHeroTime(List(), target);
  }

  // Kinds 2, 7, 8 and 9 pass the other object on; the rest need only the soldier. An unknown kind
  // leaves the answer at 0.
  switch (kind) {
    case 1: *out = Counter(s); break;
    case 2: *out = WallingAttack(s, other); break;
    case 3:
      // Kind 3 asks only for a disintegration value above 0; unlike kind 4 it looks at neither
      // height nor state.
      if (s.Float(f_Disintegrate) > 0.0f) {
        DropWeapons(s);
        SandMan_fn_StartGroundRetrieve(s.o);
        *out = 1;
      }
      break;
    case 4: *out = RetrieveRequest(s); break;
    case 5: *out = RetrieveCancel(s); break;
    // Kind 6 gives the fast-forward state only while at least one time scale is counted; IsSlowed
    // gives the same variable without that condition.
    case 6: *out = s.Int(i_TimeScaleCount) >= 1 ? s.Int(b_FastForward) : 0; break;
    case 7: *out = StandingRetrieve(s, other); break;
    case 8: *out = StandingRetrieveCancel(s, other); break;
    case 9: *out = PushBack(s, other); break;
    case 10: *out = StandingRetrieveEnd(s); break;
    case 11: *out = GroundRetrieveEnd(s); break;
    case 12: *out = RetrieveCompleted(s); break;
    default: break;
  }
}

void SandMan_fn_CounterReaction(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_CounterReaction %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  // The bit is up only while the action is chosen and played, so that GetBestAction runs with it
  // set. It is cleared at the end on both paths; a return added in between would leave it set.
  SetFlags(s, kCounterChoice);
  SandMan_fn_AdvanceHitSequence(s.o, 0x20000000);
  i32 word = -1;
  SandMan_fn_GetBestAction(s.o, &word);
  if (word != -1) {
    PlayWord(s, word);
    SandMan_fn_RestartStanceTimer(s.o);
    // A counter leaves no turn time over from what the soldier did before.
    SandMan_fn_SetTurnTime(s.o, 0.0f);
  }
  ClearFlags(s, kCounterChoice);
}

// Chooses between turning and hitting back, then starts the chosen action. The answer is 1 for any
// soldier with variables, even if no action was found.
void SandMan_fn_WallingAttackReaction(OBJ_tdst_GameObject* soldier, i32* out) {
  MOD_LogCall("SandMan_fn_WallingAttackReaction %u", W(soldier));
  *out = 0;
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  SandMan_fn_AdvanceHitSequence(s.o, 0x40000000);
  // Any one of these makes the soldier turn instead of hitting back. With a step limit of 3, a
  // soldier at step 2 may still counter, which brings it to 3; the next attack then finds step and
  // limit equal and makes it turn.
  const bool turns = TimeScaleActive(s) || !(s.Int(i_Defence) & kCounterHits) ||
                     s.Int(i_AttackStep) == s.Int(i_AttackStepLimit) || TargetingHero() ||
                     s.Int(i_SpecialState) != 0;
  i32 word = -1;
  if (turns) {
    SandMan_fn_SetBlockPause(s.o, 0.0f);
    SandMan_fn_ChooseTurnAction(s.o, &word);
  } else {
    const V none{0.0f, 0.0f, 0.0f};
    SandMan_fn_SendHurt(s.o, s.Obj(o_Target), 5, 2, 5, 4, 2, s.Int(i_Power), 5.0f, &none, 0.25f);
    // The stored time moves one interval back: 20.0 with an interval of 3.0 becomes 17.0, so the
    // time since the last attack reads 3.0 longer.
    s.SetFloat(f_LastAttackTime, s.Float(f_LastAttackTime) - s.Float(f_AttackInterval));
    s.SetInt(i_AttackStep, s.Int(i_AttackStep) + 1);
    SandMan_fn_GetActionWord(s.o, &word, kCounterHit);
    SandMan_fn_AdvanceHitSequence(s.o, 4);
  }
  // The word stays -1 when no action was found, and then nothing is started.
  if (word != -1) SandMan_fn_StartAction(s.o, word, 1, 0);
  *out = 1;
}

void SandMan_fn_PushBackReaction(OBJ_tdst_GameObject* soldier, i32* out) {
  MOD_LogCall("SandMan_fn_PushBackReaction %u", W(soldier));
  *out = 0;
  Proc p(soldier);
  if (!p.Ok()) return;
  const Soldier& s = p.s;
  i32 stands = 0;
  SandMan_fn_IsStandFamily(s.o, &stands, 0);
  // A soldier outside the stand family is not pushed: the answer stays 0, and neither the sequence
  // nor the block pause changes.
  if (stands != 1) return;
  SandMan_fn_StartAction(s.o, kPushBack, 0, 1);
  SandMan_fn_AdvanceHitSequence(s.o, 0x10000000);
  // The pause is the soldier's own block delay here, whereas the turn at a wall sets it to 0.
  SandMan_fn_SetBlockPause(s.o, s.Float(f_BlockDelay));
  *out = 1;
}

void SandMan_fn_StartGroundRetrieve(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_StartGroundRetrieve %u", W(soldier));
  Proc p(soldier);
  if (!p.Ok()) return;
  SetFlags(p.s, kRetrieve);
  i32 word = -1;
  SandMan_fn_GetActionWord(soldier, &word, kGroundRetrieve);
  PlayWord(p.s, word);
}

void SandMan_fn_StartStandingRetrieve(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_StartStandingRetrieve %u", W(soldier));
  Proc p(soldier);
  // The soldier must allow a standing retrieve and have a disintegration value; otherwise neither
  // bits nor action change.
  if (!p.Ok() || !p.s.Int(b_CanRetrieveStanding) || p.s.Float(f_Disintegrate) == 0.0f) return;
  // Both bits are needed: RetrieveCompleted returns at once without kRetrieve, and kStanding tells
  // it to expect action 96 instead of 84.
  SetFlags(p.s, kRetrieve | kStanding);
  i32 word = -1;
  SandMan_fn_GetActionWord(soldier, &word, kStandingRetrieve);
  PlayWord(p.s, word);
}

void SandMan_fn_SetRetrieveFlag(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_SetRetrieveFlag %u", W(soldier));
  Proc p(soldier);
  if (p.Ok()) SetFlags(p.s, kRetrieve);
}

void SandMan_fn_ClearRetrieveFlag(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_ClearRetrieveFlag %u", W(soldier));
  Proc p(soldier);
  // The standing bit is left as it is; the standing ends use ClearRetrieveFlags, which takes both.
  if (p.Ok()) ClearFlags(p.s, kRetrieve);
}

void SandMan_fn_ClearRetrieveFlags(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_ClearRetrieveFlags %u", W(soldier));
  Proc p(soldier);
  if (p.Ok()) ClearFlags(p.s, kRetrieve | kStanding);
}

// ---------------------------------------------------------------------------
// The small queries.

void SandMan_fn_GetSpecialMode(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = 0;
  Proc p(soldier);
  // In this and the following queries the answer is cleared first, so a soldier without variables
  // gives 0.
  if (p.Ok()) *out = p.s.Int(i_SpecialMode);
}

void SandMan_fn_GetActorType(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = 0;
  Proc p(soldier);
  if (p.Ok()) *out = p.s.Int(i_ActorType);
}

void SandMan_fn_GetLife(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = 0;
  Proc p(soldier);
  if (p.Ok()) *out = p.s.Int(i_Life);
}

void SandMan_fn_GetTotalLife(OBJ_tdst_GameObject* soldier, i32* out) {
  MOD_LogCall("SandMan_fn_GetTotalLife %u", W(soldier));
  *out = 0;
  Proc p(soldier);
  // The reserve counts as life here, while GetLife leaves it out: life 40 with a reserve of 60
  // gives 100 here and 40 there.
  if (p.Ok()) *out = p.s.Int(i_Life) + p.s.Int(i_LifeReserve);
}

void SandMan_fn_IsSlowed(OBJ_tdst_GameObject* soldier, i32* out) {
  *out = 0;
  Proc p(soldier);
  if (p.Ok()) *out = p.s.Int(b_FastForward);
}

void SandMan_fn_GetRefPoint(OBJ_tdst_GameObject* soldier, MATH_tdst_Vector* out) {
  *out = V{0.0f, 0.0f, 0.0f};
  Proc p(soldier);
  // Without variables or without the bone the answer is the origin.
  if (p.Ok()) *out = PositionOf(p.s.Obj(o_RefPointBone));
}

void SandMan_fn_MayApproachTarget(OBJ_tdst_GameObject* soldier, i32* out) {
  MOD_LogCall("SandMan_fn_MayApproachTarget %u", W(soldier));
  *out = 0;
  Proc p(soldier);
  // A dead soldier may not approach; the answer keeps the 0 set above.
  if (!p.Ok() || p.s.Int(i_DeathState)) return;
  // The caller's own pointer is passed on, so the answer is written straight into it.
  SandMan_fn_MayApproach(soldier, out, p.s.Obj(o_Target), p.s.Int(i_LayoutSlot));
}

void Spawner_SetFlag(OBJ_tdst_GameObject* spawner, i32 value) {
  MOD_LogCall("Spawner_SetFlag %u %d", W(spawner), value);
  // Writes 4 bytes at the flag's place in the variables of another model; a null spawner is
  // skipped.
  if (spawner) MOD_WriteOtherVar(W(spawner), kSpawnerFlag, &value, 4);
}
