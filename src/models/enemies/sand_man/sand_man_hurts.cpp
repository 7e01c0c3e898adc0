// Hurt messages as the soldier reads and writes them: the handling of a
// received hurt (ignore, block, take the hit, counter-attack or die), the
// block decision, the attacker to face, the order naming a new target, and
// the hurt that the soldier's own blade sends.
#include <cmath>
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/global/global.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "models/managers/actor_list/actor_list_queries.h"
#include "models/managers/spawner/spawner.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

constexpr u32 kFastForwardModel = 0x057ccbb2u;  // the one foreign model heard during fast-forward
constexpr u32 kCompanionModel = 0x32000f85u;    // answered through actor slot 1
constexpr u32 kNeverTargetModel = 0x32002491u;  // never becomes the target
constexpr u32 kCounterSound = 0xf00300ecu, kGuardBreakSound = 0xf00300ebu;
constexpr u32 kHeroKey = 0xcc000431u;
// Top bit of the action word. StartReaction adds it when the soldier's next item passes flag test
// 1.
constexpr i32 kRestart = static_cast<i32>(0x80000000u);
// Bits 15, 16 and 17 of i_StateFlags; a single one of them is enough for OnHurt to drop the hurt.
constexpr i32 kIgnoringStates = 0x38000;
constexpr float kLethalDamage = 1000.0f;

struct Keys {
  AI_tdst_Model* fastForwardModel;
  AI_tdst_Model* companionModel;
  AI_tdst_Model* neverTargetModel;
  u32 counterSound, guardBreakSound;
  OBJ_tdst_GameObject* hero;
};
// Resolves the keys on first need and again whenever the stamp asks for it. Read the fields
// through K() at each use, because a pointer kept from an earlier call may be outdated after a new
// resolve.
const Keys& K() {
  static MOD_tdst_ProcStamp s_stamp;
  static Keys s_keys;
  if (s_stamp.MustResolve()) {
    s_keys.fastForwardModel = MOD_ResolveModel(kFastForwardModel);
    s_keys.companionModel = MOD_ResolveModel(kCompanionModel);
    s_keys.neverTargetModel = MOD_ResolveModel(kNeverTargetModel);
    s_keys.counterSound = MOD_ResolveSound(kCounterSound);
    s_keys.guardBreakSound = MOD_ResolveSound(kGuardBreakSound);
    s_keys.hero = MOD_Object(MOD_ResolveObject(kHeroKey));
  }
  return s_keys;
}

float Now() { return AI_EvalFunc_TIMEGet_C(); }
OBJ_tdst_GameObject* List() { return sandman::References().actorList; }
OBJ_tdst_GameObject* Slot(i32 i) { return AI_EvalFunc_AIGetActorSlot_C(i); }
// A null object or an unresolved model answers false, so callers may pass a message sender
// unchecked.
bool Runs(OBJ_tdst_GameObject* o, AI_tdst_Model* m) { return o && m && AI_EvalFunc_AIHasModel_C(o, m); }
// Asks the actor list. This is a different state from the soldier's own b_FastForward, and OnHurt
// tests both.
bool FastForwardRuns() {
  i32 on = 0;
  ActorList_GetFastSpawn(List(), &on);
  return on != 0;
}
// Turns a query with an out parameter into a condition. The result starts at 0, so a query that
// writes nothing counts as no.
bool Ask(void (*ask)(OBJ_tdst_GameObject*, i32*), OBJ_tdst_GameObject* o) {
  i32 r = 0;
  ask(o, &r);
  return r != 0;
}
// Needs all bits of the mask, while DefenceHas below is content with one. With mask 0x810000,
// DefenceHas is true for 0x10000 alone; HitSequenceHas would also want 0x800000.
bool HitSequenceHas(const Soldier& s, i32 m) { return (s.Int(i_HitSequence) & m) == m; }
bool DefenceHas(const Soldier& s, i32 m) { return (s.Int(i_Defence) & m) != 0; }
void Advance(const Soldier& s, i32 step) { SandMan_fn_AdvanceHitSequence(s.o, step); }
void ClearHurt(const Soldier& s) { SandMan_fn_ClearHurt(s.o); }
void PlaySound(const Soldier& s, u32 sound) { AI_EvalFunc_SNDPlay_C(s.o, 2, sound); }
// Answers the origin for a null object, so a missing attacker or bone gives a usable vector.
V Position(OBJ_tdst_GameObject* o) {
  V p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool MayInteract(const Soldier& s, OBJ_tdst_GameObject* with) {
  i32 r = 0;
  ActorModels_StartInteraction(List(), s.Int(i_ActorType), with, &r);
  return r != 0;
}
void ClearSlotFlag(const Soldier& s) {
  if (OBJ_tdst_GameObject* target = s.Obj(o_Target)) MatrixLayout_SetSlotFlag(List(), s.Obj(o_Self), target, 0);
}
OBJ_tdst_GameObject* Choose(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  OBJ_tdst_GameObject* out = nullptr;
  ActorList_ChooseTarget(List(), &out, a, b);
  return out;
}

// The procedure's frame on the soldier.
struct Proc {
  // The frame must stay declared before the soldier: members are initialised in declaration order,
  // and the soldier's variables are taken from the frame.
  MOD_ProcFrame frame;
  Soldier s;
  explicit Proc(OBJ_tdst_GameObject* soldier) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {}
};

// The counter-attack in place of the hit; the counter counted in `count`.
void CounterAttack(const Soldier& s, u32 count) {
  i32 attack = -1;
  SandMan_fn_ChooseAttackAction(s.o, &attack, s.Int(i_Action), 0, 512);
  SandMan_fn_StartAction(s.o, attack, 1, 0);
  Advance(s, 4);
  ActorList_BlockTokens(List(), s.Obj(o_Target), 3.5f);
  // `count` is the index of a variable, not a number. Step 12 passes i_CounterCount and the guard
  // break passes i_CounterCount2, so the two limits are used up separately.
  s.SetInt(count, s.Int(count) + 1);
  PlaySound(s, K().counterSound);
  ClearHurt(s);
}

// Step 6: the hurt counts; the soldier forgets its move, its teleport and
// its hit list and tells the actor list (or, without target, gives itself
// an order naming the attacker).
void TakeIntoAccount(const Soldier& s, OBJ_tdst_GameObject* sender) {
  SandMan_fn_ClearHitList(s.o);
  SandMan_fn_DeactivateWeapons(s.o);
  SandMan_fn_SetWeaponGlow(s.o, 0);
  SandMan_fn_CancelGoto(s.o);
  SandMan_fn_CancelTeleport(s.o);
  s.SetInt(b_WasHurt, 1);
  if (OBJ_tdst_GameObject* target = s.Obj(o_Target)) {
    ActorList_NoteHeroTime(List(), target);
    ActorList_CountAttack(List(), target);
  } else {
    s.SetVec(v_LayoutSlotPos, V{0.0f, 0.0f, 0.0f});
    AI_tdst_Message order = MOD_NewMessage();
    SandMan_fn_BuildAllyMessage(s.o, &order, sender);
    // An i_Id of 0 means that SandMan_fn_BuildAllyMessage found nobody to name; then no order is
    // queued and the soldier stays without target.
    if (order.i_Id != 0) {
      SandMan_fn_QueueOrder(s.o, &order);
      SandMan_fn_PickOrder(s.o, 0, 1);
      SandMan_fn_ProcessOrder(s.o);
    }
    SandMan_fn_CheckFastForwardRange(s.o);
  }
  if (Ask(SandMan_fn_IsOrderedAttackStarted, s.o)) SandMan_fn_EndOrderedAttackByHit(s.o);
}

// Step 13, blocked: the reaction is the block action for the direction (or
// none). Answers the reaction word.
i32 Blocked(const Soldier& s) {
  Advance(s, 4);
  s.SetInt(b_Blocked, 1);
  ClearSlotFlag(s);
  s.SetFloat(f_BlockReadyTime, Now() - s.Float(f_BlockDelay));
  // -1 tells StartReaction to start nothing. It stays so in special state 3 and behavior 80, where
  // the soldier blocks without changing its action.
  i32 reaction = -1;
  OBJ_tdst_GameObject* attacker = s.Obj(o_Attacker);
  if (s.Int(i_SpecialState) != 3 && s.Int(i_Behavior) != 80) {
    if (!attacker) sandman::Report("AI Error: No attacker for the block");
    OBJ_tdst_GameObject* face = nullptr;
    SandMan_fn_ResolveAttacker(s.o, &face, attacker);
    // The soldier turns to a new opponent here only if that is the main actor. Another resolved
    // attacker is blocked but does not become the target.
    if (face && face != s.Obj(o_Target)) {
      if (face == Slot(0))
        SandMan_fn_SetTarget(s.o, face);
      else if (!Slot(0))
        sandman::Report("AI Error: No main actor to target");
    }
    if (Ask(SandMan_fn_MayParry, s.o))
      s.SetInt(i_EngageCount, 0);
    else if (Ask(SandMan_fn_MayBlock, s.o))
      s.SetInt(i_RetreatCount, 0);
    SandMan_fn_GetBlockDirAction(s.o, &reaction, s.Int(i_HurtDirection));
  }
  // After a granted parry the count was just set to 0 and so becomes 1; otherwise it grows with
  // each block.
  s.SetInt(i_EngageCount, s.Int(i_EngageCount) + 1);
  s.SetInt(i_RetreatCount, 0);
  // Against an attacker the soldier may not interact with, the start is dated back by three
  // quarters of the hold. With a hold of 2 at time 10 the block counts as begun at 8.5.
  s.SetFloat(f_BlockStartTime, MayInteract(s, attacker) ? Now() : Now() - 0.75f * s.Float(f_BlockHold));
  ClearHurt(s);
  SandMan_fn_RewindBlockTimer(s.o);
  // 0.707107 is the cosine of 45 degrees. For unit vectors the sight is reset toward the target
  // when it lies within 45 degrees of v_FromTarget.
  if (Dot(s.Vec(v_Sight), s.Vec(v_FromTarget)) > 0.707107f) SandMan_fn_SetSight(s.o, s.Obj(o_Target), 1.0f, 0);
  return reaction;
}

// Step 16: the deadly hit.
void DieOfHit(const Soldier& s) {
  // Outside fast-forward a deadly hit raises the available rewind time by 1.0; the lethal hurt
  // type in OnHurt passes 0.3.
  if (!FastForwardRuns()) VCR_Control_RaiseAvailableTime(sandman::References().rewindControl, 1.0f);
  if (s.Float(f_Disintegrate) > 0.0f) {
    SandMan_fn_StartAction(s.o, 95, 1, 1);
    SandMan_fn_StopWounds(s.o);
    SandMan_fn_DieAsSand(s.o);
    if (s.Int(b_CountsLife)) {
      OBJ_tdst_GameObject* bone = s.Obj(o_RefPointBone);
      const V at = Position(bone);
      const V x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
      // Each existing trail gets one element at the bone's position with unrotated axes. A missing
      // trail is skipped.
      for (u32 trail : {o_SandTrail1, o_SandTrail2, o_SandTrail3})
        if (OBJ_tdst_GameObject* t = s.Obj(trail)) AI_EvalFunc_GROAddElement_C(t, &at, &x, &y, &z, nullptr);
    }
  } else {
    SandMan_fn_SetAction(s.o, 87);
  }
  SandMan_fn_HideStanceFx(s.o);
  ClearHurt(s);
  SandMan_fn_Die(s.o, 0);
}

// Step 18: a new target after an ordinary hit or a sand strike.
void Retarget(const Soldier& s) {
  OBJ_tdst_GameObject* attacker = s.Obj(o_Attacker);
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  if (!attacker || attacker == target) {
    if (!target) sandman::Report("AI Error: No target after a hurt");
    return;
  }
  // In a special state the target is kept whoever struck. The branches decide only whether the
  // stored hurt is cleared, and a hit by the main actor leaves it standing.
  if (s.Int(i_SpecialState) != 0) {
    if (Runs(attacker, K().neverTargetModel)) {
      ClearHurt(s);
    } else if (attacker != Slot(0)) {
      if (!target) sandman::Report("AI Error: No target after a hurt");
      ClearHurt(s);
    }
    return;
  }
  OBJ_tdst_GameObject* face = nullptr;
  SandMan_fn_ResolveAttacker(s.o, &face, attacker);
  if (face && face != target) {
    // The next target is stored before the order is built and picked, and the target itself is set
    // last.
    MOD_SetObjectWord(s.v, o_NextTarget, plat::PtrToWord(face));
    AI_tdst_Message order = MOD_NewMessage();
    ActorList_MakeOrderObject(List(), &order, face);
    SandMan_fn_QueueOrder(s.o, &order);
    SandMan_fn_PickOrder(s.o, 0, 0);
    SandMan_fn_SetTarget(s.o, face);
  } else if (!target) {
    // Nobody could be resolved and there is no target yet, so the main actor becomes the target.
    SandMan_fn_SetTarget(s.o, Slot(0));
  }
}

// Step 21: the reaction's routine and its start.
void StartReaction(const Soldier& s, i32 reaction) {
  if (reaction == -1) return;
  i32 applied = reaction;
  SandMan_fn_SetBehaviorForAction(s.o, &applied, reaction);
  // The word carries flags in its top byte and the action number in its low 16 bits. 0x0200003B
  // splits into flags 0x02000000 and action 59.
  const i32 flags = static_cast<i32>(static_cast<u32>(applied) & 0xFF000000u);
  if (!flags) sandman::Report("AI Error: Hurt reaction without flags");
  s.SetInt(i_ActionFlags, flags);
  const bool restart = AI_EvalFunc_ACTTestNextItemFlags_C(s.o, 1) != 0;
  SandMan_fn_SetAction(s.o, (applied & 0xFFFF) | (restart ? kRestart : 0));
  ClearHurt(s);
}

// Answers 0 for a hurt that is ignored or ends early, 1 for a hit taken, 2 for a blocked or
// invulnerable moment, 3 for a broken guard and 4 for a counter-attack. The steps depend on their
// order: each early return relies on the fields written so far, and the exits after the message is
// read clear the hurt themselves or through a helper.
i32 OnHurt(const Soldier& s, const AI_tdst_Message* m) {
  // 1-2: no owner, or a state in which hurts are not heard.
  OBJ_tdst_GameObject* owner = s.Obj(o_Owner);
  if (!owner) return 0;
  i32 ready = 0;
  Spawner_IsCinematicDone(owner, &ready);
  if (!ready) return 0;
  const i32 special = s.Int(i_SpecialState);
  if (sandman::SceneLocked() || s.Int(i_DeathState) || !s.Int(b_Hurtable) || special == 8 || special == 10 ||
      special == 11 || (s.Int(i_StateFlags) & kIgnoringStates)) {
    ClearSlotFlag(s);
    return 0;
  }
  // 3: during fast-forward only the main actor and one foreign model count.
  AI_tdst_Message hurt = *m;
  if (FastForwardRuns()) {
    OBJ_tdst_GameObject* sender = hurt.pst_Sender.get();
    if (!sender) return 0;
    if (sender != Slot(0)) {
      if (!Runs(sender, K().fastForwardModel)) return 0;
      // Only the local copy is changed. From here on the foreign model's hurt is handled as if the
      // main actor had struck.
      hurt.pst_Sender = Slot(0);
    }
  }
  // 4: a soldier turning to sand dies of any hurt.
  if (s.Int(b_HasDisintegration) && AI_EvalFunc_MDFType28GetParam_C(s.Obj(o_Pelvis), 0, 12) != 0.0f) {
    SandMan_fn_Die(s.o, 1);
    return 0;
  }
  // 5: an invulnerable moment.
  if (AI_EvalFunc_ACTTestNextItemFlags_C(s.o, 4)) return 2;
  // The sender is handed over directly because o_Attacker is not filled until the message is read
  // below. The invulnerable return above comes first, so such a hurt does not cancel the soldier's
  // move or teleport.
  TakeIntoAccount(s, hurt.pst_Sender.get());
  // 7-9.
  SandMan_fn_ReadAttackMessage(s.o, &hurt);
  const i32 source = s.Int(i_HurtSource);
  // Sources 1 and 2 advance the sequence by 32 whatever the type; otherwise type 6 advances it by
  // 3 and the rest by 1. This must come before the sequence tests that follow.
  Advance(s, source == 1 || source == 2 ? 32 : s.Int(i_HurtType) == 6 ? 3 : 1);
  if (s.Int(b_FastForward) && s.Int(i_HurtReaction) != 7) {
    i32 seq = 0;
    // One passed sequence test is enough, or bit 0 of i_HurtBits, to turn the reaction of a
    // fast-forwarded soldier into 7.
    for (i32 mask : {0x8000000, 32, 8192}) {
      i32 r = 0;
      SandMan_fn_TestHitSequence(s.o, &r, mask);
      seq |= r;
    }
    if (seq || (s.Int(i_HurtBits) & 1)) s.SetInt(i_HurtReaction, 7);
  }
  if (s.Int(i_HurtBreak) == 1) {
    const i32 zone = s.Int(i_HurtZone);
    // A break of 1 survives only if the soldier's defence has the bit for the struck zone. Zone 2
    // needs 0x400; a zone outside 1 to 3 has no bit, so its break is dropped.
    const i32 need = zone == 2 ? 0x400 : zone == 3 ? 0x800 : zone == 1 ? 0x1000 : 0;
    if (!need || !DefenceHas(s, need)) s.SetInt(i_HurtBreak, 0);
  }
  // 10: the lethal hurt.
  if (s.Int(i_HurtType) == 1) {
    // Type 1 is settled before counter-attack and block, so no defence can stop it.
    if (!FastForwardRuns()) VCR_Control_RaiseAvailableTime(sandman::References().rewindControl, 0.3f);
    if (s.Float(f_Disintegrate) > 0.0f) {
      SandMan_fn_SetAction(s.o, 95);
      SandMan_fn_DieAsSand(s.o);
    } else {
      SandMan_fn_SetAction(s.o, 87);
    }
    ClearHurt(s);
    SandMan_fn_Die(s.o, 0);
    return 1;
  }
  // 11.
  if (special == 2 || special == 3 || (s.Int(i_BehaviorClass) == 256 && !s.Int(b_FastForward))) {
    ClearHurt(s);
    return 0;
  }
  // 12: the counter-attack.
  const i32 counterLimit = s.Int(i_CounterLimit);
  // A negative defence word means its top bit is set, and a limit of -1 switches the counter off.
  // With a limit of 2, two fitting hits are countered. At the third, CanBlock normally refuses
  // because the count is above 0, and the count goes back to 0 below.
  if (s.Int(i_Defence) < 0 && HitSequenceHas(s, 0x80000) && counterLimit != -1 &&
      s.Int(i_CounterCount) < counterLimit) {
    CounterAttack(s, i_CounterCount);
    return 4;
  }
  // 13: blocked or not.
  i32 result = 1;
  i32 reaction = -1;
  i32 blocked = 0;
  // Must be asked before b_Blocked is cleared further down, since its last rule lets a soldier
  // that was already blocking go on blocking.
  SandMan_fn_CanBlock(s.o, &blocked);
  if (blocked) {
    StartReaction(s, Blocked(s));
    return 2;
  }
  const bool wasBlocking = s.Int(b_Blocked) != 0;
  if (s.Int(i_HurtBreak) == 1 && wasBlocking) s.SetInt(b_GuardBroken, 1);
  if (HitSequenceHas(s, 0x80000) && s.Int(i_CounterCount) > 0) {
    s.SetInt(i_CounterCount, 0);
    Advance(s, 4);
  }
  // A guard breaks only if it was up. The pairs 32 with 0x100 and 8192 with 0x200 also stand in
  // CanBlock's table, which makes the block fail first; keep both places in step.
  if (wasBlocking && ((HitSequenceHas(s, 32) && DefenceHas(s, 0x100)) ||
                      (HitSequenceHas(s, 8192) && DefenceHas(s, 0x200)) ||
                      (!HitSequenceHas(s, static_cast<i32>(0x80000000u)) && Ask(SandMan_fn_ShouldGuard, s.o))))
    s.SetInt(b_GuardBroken, 1);
  s.SetInt(b_Blocked, 0);
  // OnHurt itself does not reset this flag, so one left from an earlier hurt is honoured too.
  if (s.Int(b_GuardBroken)) {
    const i32 limit2 = s.Int(i_CounterLimit2);
    if (DefenceHas(s, 0x40000000) && limit2 != -1 && s.Int(i_CounterCount2) < limit2) {
      CounterAttack(s, i_CounterCount2);
      return 4;
    }
    // With the limit at 0 no count is below it, so the second counter-attack stays off until the
    // limit is set anew.
    s.SetInt(i_CounterLimit2, 0);
    PlaySound(s, K().guardBreakSound);
    Advance(s, 4);
    SandMan_fn_SetBlockPause(s.o, s.Float(f_BlockDelay));
    result = 3;
  }
  // 14: the sand strikes.
  ClearSlotFlag(s);
  const i32 type = s.Int(i_HurtType);
  // Read afresh instead of using `special`, because the calls since then may have changed the
  // state.
  const i32 state = s.Int(i_SpecialState);
  if (type == 2 || type == 6) {
    // Sand strikes need state 0 or 1 and a positive f_Disintegrate; otherwise the hurt ends here
    // without damage.
    if ((state != 0 && state != 1) || !(s.Float(f_Disintegrate) > 0.0f)) {
      ClearHurt(s);
      return 0;
    }
    Advance(s, 3);
    if (type == 2) {
      const V hero = Position(K().hero);
      SandMan_fn_SetFastForwardDelay(s.o, &hero);
      // With no delay, fast-forward starts at once, and 1e8 is long enough to act as without end.
      // With a delay, nothing is started here.
      if (s.Float(f_FastForwardDelay) == 0.0f) {
        SandMan_fn_SetDisintegrationEnvelope(s.o, s.Obj(o_Pelvis), 1e8f);
        SandMan_fn_StartTimedFastForward(s.o, 1e8f);
      }
    } else if (!s.Int(b_FastForward)) {
      // Type 6 has a limited duration and does not restart a fast-forward that is already running.
      const float d = s.Float(f_SandStrikeDuration);
      SandMan_fn_SetDisintegrationEnvelopeMin0(s.o, s.Obj(o_Pelvis), d);
      SandMan_fn_StartTimedFastForward(s.o, d);
    }
  }
  // 15: the damage by state.
  if (state == 0 || state == 1) {
    // The hit that meets a broken guard costs no health here, but its slash is still shown.
    if (!s.Int(b_GuardBroken)) SandMan_fn_ApplyHurtDamage(s.o);
    SandMan_fn_AddSlashElement(s.o, s.Int(i_HurtDirection));
  } else if (state == 9) {
    // In state 9 only the main actor's hits above 10 go on, and no damage is applied for them
    // here. Exactly 10 is dropped.
    if (s.Obj(o_Attacker) != Slot(0) || type == 2 || type == 6 || !(s.Float(f_HurtDamage) > 10.0f)) {
      ClearHurt(s);
      return 0;
    }
  } else {
    ClearHurt(s);
    return 0;
  }
  // 16: the deadly hit.
  i32 deadly = 0;
  // Asked after the damage has been applied, so the order of these two steps matters.
  SandMan_fn_IsDeadlyHit(s.o, &deadly, s.Float(f_HurtDamage));
  if (deadly) {
    DieOfHit(s);
    return 1;
  }
  // 17.
  SandMan_fn_RewindBlockTimer(s.o);
  SandMan_fn_SetTurnTime(s.o, 0.0f);
  SandMan_fn_SetTurnSpeed(s.o, 0.0f);
  if (type == 4 && s.Int(i_HurtEffect) == 1 && !s.Int(b_GuardBroken)) SandMan_fn_ArmWound(s.o);
  // Counts hits that landed from actors the soldier may interact with; a successful block sets it
  // back to 0.
  if (MayInteract(s, s.Obj(o_Attacker))) s.SetInt(i_RetreatCount, s.Int(i_RetreatCount) + 1);
  // 18-20.
  if (type == 4 || type == 6) Retarget(s);
  // The target is read again because Retarget may just have replaced it; the note goes to the new
  // one.
  if (OBJ_tdst_GameObject* target = s.Obj(o_Target); target && target == Slot(1)) {
    AI_tdst_Message note = MOD_NewMessage();
    note.pst_Sender = s.o;
    note.i_Id = 2;
    note.i_Type = 334;
    AI_EvalFunc_MSGSend_C(target, &note);
  }
  // 0 stands for not set. A time already stored is kept.
  if (s.Float(f_BlockReadyTime) == 0.0f) s.SetFloat(f_BlockReadyTime, Now());
  // The action is chosen while the hurt fields are still filled; they are cleared only afterwards.
  SandMan_fn_ChooseHurtAction(s.o, &reaction);
  ClearHurt(s);
  StartReaction(s, reaction);
  return result;
}

// Block decision steps 4: the rules when the target is the attacker and the
// hit sequence has its top bit. 1 blocked, 0 not, -1 go on.
i32 TargetRules(const Soldier& s) {
  if (s.Int(i_SpecialState) != 0 || Ask(SandMan_fn_IsTimeScaleActive, s.o) || FastForwardRuns()) return 0;
  i32 targeting = 0;
  ActorList_IsEngagedWithHero(List(), &targeting);
  if (targeting) return 0;
  auto hs = [&](i32 m) { return HitSequenceHas(s, m); };
  auto def = [&](i32 m) { return DefenceHas(s, m); };
  if ((hs(0x8000000) && def(0x10000000)) || (hs(0x4000000) && def(0x8000000))) return 1;
  if ((hs(0x1000000) && def(0x810000)) || (hs(0x800000) && def(0x410000))) {
    const i32 limit = s.Int(i_BlockLimit);
    if (limit == -1) return 1;
    // The count is compared before it is raised. With a limit of 2, counts 0, 1 and 2 block, then
    // the fourth hit finds 3, resets the count and gets through.
    if (s.Int(i_BlockCount) > limit) {
      s.SetInt(i_BlockCount, 0);
      return 0;
    }
    s.SetInt(i_BlockCount, s.Int(i_BlockCount) + 1);
    return 1;
  }
  if (hs(0x80000) && def(0x1000000)) return 1;
  if ((hs(0x40000) && def(0x80000)) || (hs(0x10000) && def(0x4000000)) || (hs(8192) && def(0x100000)) ||
      (hs(32) && def(0x200000)))
    return 1;
  return -1;
}

bool CanBlock(const Soldier& s) {
  const i32 type = s.Int(i_HurtType);
  if (type == 1) return false;
  // Overrules everything below, including a guard break; only the lethal type comes before it.
  if (Ask(SandMan_fn_HasSpawnerQueue, s.o)) return true;
  const i32 limit = s.Int(i_CounterLimit);
  if (s.Int(i_HurtBreak) == 1 || (limit != -1 && s.Int(i_CounterCount) >= 1)) return false;
  if (s.Obj(o_Target) && s.Obj(o_Target) == s.Obj(o_Attacker) && HitSequenceHas(s, static_cast<i32>(0x80000000u))) {
    const i32 r = TargetRules(s);
    // A clear yes or no is final. Only -1 leads on to the general rules.
    if (r >= 0) return r == 1;
  }
  // Pairs of a hit sequence and the defence bit that leaves the soldier open to it. One match
  // refuses the block. Sequence 32 is listed twice because either of two bits opens it.
  static constexpr struct {
    i32 hs, def;
  } kOpen[] = {{0x40000, 0x1},  {0x80000, 0x2},   {32, 0x4},     {0x800000, 0x8},  {0x8000000, 0x10},
               {0x1000000, 0x20}, {0x10000, 0x40}, {32, 0x100}, {8192, 0x200}};
  for (const auto& r : kOpen)
    if (HitSequenceHas(s, r.hs) && DefenceHas(s, r.def)) return false;
  if (type == 0 || s.Int(i_HurtBreak) == 2) return false;
  // These cases block without asking for parry or block, so they must stand before the refusal for
  // special states.
  if (s.Int(i_Behavior) == 80 || s.Int(i_SpecialState) == 3 ||
      (AI_EvalFunc_ACTTestNextItemFlags_C(s.o, 0x8000) && !FastForwardRuns()))
    return true;
  if (s.Int(i_SpecialState) != 0) return false;
  if (Ask(SandMan_fn_MayParry, s.o) || Ask(SandMan_fn_MayBlock, s.o)) return true;
  if (Ask(SandMan_fn_ShouldGuard, s.o)) return false;
  return s.Int(b_Blocked) != 0;
}

}  // namespace

// Unpacks the two packed words and the damage into the soldier's hurt fields. A message from the
// soldier itself is dropped and leaves the earlier fields as they were.
void SandMan_fn_ReadAttackMessage(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message) {
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v || !message) return;
  OBJ_tdst_GameObject* sender = message->pst_Sender.get();
  if (sender == soldier) return;
  // Taken as unsigned so that the shifts bring in zeros even when the top bit is set.
  const u32 t = static_cast<u32>(message->i_Type), v = static_cast<u32>(message->i_Value);
  s.SetInt(i_HurtType, static_cast<i32>(t & 0xF));
  s.SetInt(i_HurtEffect, static_cast<i32>((t >> 4) & 0xF));
  s.SetInt(i_HurtReaction, static_cast<i32>((t >> 8) & 0x7));
  s.SetInt(i_HurtDirection, static_cast<i32>((t >> 12) & 0x7));
  s.SetInt(i_HurtBreak, static_cast<i32>((t >> 20) & 0x3));
  s.SetInt(i_HurtSource, static_cast<i32>(v & 0xF));
  s.SetInt(i_HurtZone, static_cast<i32>((v >> 4) & 0xF));
  s.SetInt(i_HurtBits, static_cast<i32>((v >> 8) & 0x3));
  s.SetInt(i_HurtPower, static_cast<i32>((v >> 10) & 0x3));
  OBJ_tdst_GameObject* attacker = sender;
  // A hit from the companion model is put down to the actor in slot 1. If that slot is empty, the
  // sender itself stays the attacker.
  if (Runs(sender, K().companionModel))
    if (OBJ_tdst_GameObject* stand = Slot(1)) attacker = stand;
  MOD_SetObjectWord(s.v, o_Attacker, plat::PtrToWord(attacker));
  const V at = Position(attacker), here = s.Vec(v_Position);
  s.SetVec(v_AttackerPos, at);
  V to{at.x - here.x, at.y - here.y, at.z - here.z};
  const float len = std::sqrt(Dot(to, to));
  // At zero distance the vector stays zero instead of being divided by 0.
  if (len > 0.0f) to = V{to.x / len, to.y / len, to.z / len};
  s.SetVec(v_ToAttacker, to);
  float damage = message->f_Float1;
  if (!std::isfinite(damage)) {
    sandman::Report("AI Error: Hurt damage is not a finite number");
    damage = 0.0f;
  }
  s.SetFloat(f_HurtDamage, damage);
  if (s.Int(i_HurtDirection) == 0) {
    sandman::Report("AI ERROR: No Direction found in Attack Message");
    // Direction 0 means none was sent. The substitute 3 makes SandMan_fn_GetBlockDirAction pick
    // action 60.
    s.SetInt(i_HurtDirection, 3);
  }
  // Reaction 3 from anyone outside slots 0 and 1 depends on strength. With i_Power 2, a hurt of
  // power 1 falls to reaction 0, while power 2 gives 6 in fast-forward and otherwise stays 3.
  if (s.Int(i_HurtReaction) == 3 && attacker != Slot(0) && attacker != Slot(1)) {
    if (s.Int(i_HurtPower) < s.Int(i_Power))
      s.SetInt(i_HurtReaction, 0);
    else if (s.Int(b_FastForward))
      s.SetInt(i_HurtReaction, 6);
  }
}

void SandMan_fn_OnHurt(OBJ_tdst_GameObject* soldier, i32* out, const AI_tdst_Message* message) {
  Proc p(soldier);
  *out = p.s.v && message ? OnHurt(p.s, message) : 0;
}

void SandMan_fn_CanBlock(OBJ_tdst_GameObject* soldier, i32* out) {
  Proc p(soldier);
  *out = p.s.v && CanBlock(p.s) ? 1 : 0;
}

void SandMan_fn_GetBlockDirAction(OBJ_tdst_GameObject* soldier, i32* out, i32 direction) {
  SandMan_fn_GetActionWord(soldier, out, direction == 1 ? 59 : direction == 2 ? 58 : 60);
}

void SandMan_fn_GetKnockDownAction(OBJ_tdst_GameObject* soldier, i32* out) {
  Proc p(soldier);
  *out = -1;
  if (!p.s.v) return;
  // Opposed directions give 125. A right angle, with a product of 0, gives 124 like matching ones.
  const i32 action = Dot(p.s.Vec(v_Sight), p.s.Vec(v_FromTargetDir)) < 0.0f ? 125 : 124;
  SandMan_fn_GetActionWord(soldier, out, action);
}

void SandMan_fn_ResolveAttacker(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject** out,
                                OBJ_tdst_GameObject* attacker) {
  Proc p(soldier);
  const Soldier& s = p.s;
  *out = nullptr;
  if (!s.v) return;
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  *out = target;
  if (!attacker || attacker == target) return;
  // The attacker itself is tried first, then the owner of the attack. If neither may interact, the
  // answer remains the current target, which can be null.
  OBJ_tdst_GameObject* allowed = MayInteract(s, attacker) ? attacker : nullptr;
  if (!allowed) {
    OBJ_tdst_GameObject* owner = nullptr;
    ActorModels_GetAttackOwner(List(), &owner, attacker);
    if (owner && MayInteract(s, owner)) allowed = owner;
  }
  if (allowed) *out = Choose(target, allowed);
}

void SandMan_fn_BuildAllyMessage(OBJ_tdst_GameObject* soldier, AI_tdst_Message* out, OBJ_tdst_GameObject* attacker) {
  Proc p(soldier);
  const Soldier& s = p.s;
  *out = MOD_NewMessage();
  if (!s.v) return;
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  OBJ_tdst_GameObject* main = Slot(0);
  OBJ_tdst_GameObject* named = nullptr;
  const bool companion = Runs(attacker, K().companionModel);
  // With this property only the main actor can be named. If it is already the target, the message
  // stays empty and the caller sees no order.
  if (s.Int(i_Properties) & 0x800) {
    if (main == target) return;
    named = main;
  } else if (target) {
    named = companion ? Choose(main, Slot(1)) : main;
  } else if (attacker && attacker == main) {
    named = main;
  } else if (companion) {
    named = Choose(main, Slot(1));
  } else {
    return;
  }
  ActorList_MakeOrderTarget(List(), out, named);
}

void SandMan_fn_HitVictim(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* victim) {
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v) return;
  if (s.Int(i_DeathState)) sandman::Report("AI Error: DEAD MAN - Message");
  const u32 next = static_cast<u32>(s.Int(i_NextItemFlags)), item = static_cast<u32>(s.Int(i_ItemFlags));
  i32 a = 0;
  SandMan_fn_FilterHitKind(soldier, &a, static_cast<i32>((next >> 4) & 7));
  const i32 b = static_cast<i32>((item >> 1) & 3);
  const i32 c = static_cast<i32>((item >> 3) & 7);
  // The mask leaves 0 to 7, so only 0 is reported. It is still sent, and a soldier receiving it
  // reads it as direction 3.
  if (c < 1 || c > 7) sandman::Report("Invalid Attack Direction");
  const i32 d = static_cast<i32>((next >> 7) & 7), e = static_cast<i32>((next >> 10) & 3);
  const V one{1.0f, 1.0f, 1.0f};
  SandMan_fn_SendHurt(soldier, victim, a, b, c, d, e, s.Int(i_Power), s.Float(f_Damage) * s.Float(f_DamageScale),
                      &one, 0.0f);
}

// Packs the values where SandMan_fn_ReadAttackMessage looks for them. `vector` is read without a
// check and must not be null.
void SandMan_fn_SendHurt(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* victim, i32 a, i32 b, i32 c, i32 d, i32 e,
                         i32 power, float damage, const MATH_tdst_Vector* vector, float delay) {
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v || !victim) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = s.Obj(o_Self);
  const u32 high = static_cast<u32>(c) + 8u * static_cast<u32>(b) + 32u * static_cast<u32>(d) +
                   256u * static_cast<u32>(e);
  // 0x14 fixes type 4 and effect 1. With a=3, b=1, c=2 and d and e at 0, `high` is 10 and the word
  // 0xA314, which reads back as type 4, effect 1, reaction 3, direction 2.
  m.i_Type = static_cast<i32>(high * 4096u + static_cast<u32>(a) * 256u + 0x14u);
  // Power lands in bits 10 and 11. The reader keeps just those two, so only 0 to 3 arrive
  // unchanged.
  m.i_Value = static_cast<i32>(static_cast<u32>(power) * 1024u);
  m.f_Float1 = damage;
  m.st_Vector2 = *vector;
  m.i_Id = 1;
  if (delay != 0.0f)
    AI_PostDelayedMessage(victim, &m, delay);
  else
    AI_EvalFunc_MSGSend_C(victim, &m);
}

void SandMan_fn_FilterHitKind(OBJ_tdst_GameObject* soldier, i32* out, i32 kind) {
  MOD_ProcFrame frame(soldier);
  *out = kind;
  // Kinds 3 to 5 pass only while flag 1 of the scene lock is set and otherwise become 0. The rest
  // pass unchanged.
  if (kind < 3 || kind > 5) return;
  i32 level = 0;
  Global_TestFlags(sandman::References().sceneLock, &level, 1);
  if (!level) *out = 0;
}

void SandMan_fn_CheckAttackKind(OBJ_tdst_GameObject* soldier, i32* out, i32 kind) {
  Proc p(soldier);
  const Soldier& s = p.s;
  *out = 0;
  if (!s.v) return;
  // Last resort for kinds 1 to 3: answers the given kind if the named permission is set, otherwise
  // reports and answers 0.
  auto keepOrRefuse = [&](i32 k, u32 allowed) {
    if (s.Int(allowed)) return k;
    sandman::Report("Error: No other acceptable behavior");
    return 0;
  };
  switch (kind) {
    case 1: *out = keepOrRefuse(1, b_AllowOrderKind1); break;
    // Kinds 2 and 3 stand in for each other. A refused 2 becomes 3, and a refused 3 becomes 2, if
    // b_AllowOrderKind1 is set. The later kinds have no substitute and fall to 0 without a report.
    case 2: *out = s.Int(b_AllowOrderKind2) ? 2 : keepOrRefuse(3, b_AllowOrderKind1); break;
    case 3: *out = s.Int(b_ZoneFight) ? 3 : keepOrRefuse(2, b_AllowOrderKind1); break;
    case 4: *out = s.Int(b_AllowOrderKind4) ? 4 : 0; break;
    case 5: *out = s.Int(b_AllowOrderKind5) ? 5 : 0; break;
    case 7: *out = s.Int(b_AllowOrderKind7) ? 7 : 0; break;
    case 10: *out = s.Int(b_HitsCostLife) ? 10 : 0; break;
    default: break;
  }
}
