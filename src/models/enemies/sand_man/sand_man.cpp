/*
 * Chooses action words for the soldier, both the reaction to a hurt and the next action of his own
 * accord, and builds the order message he gives himself. Each procedure that needs his variables
 * opens a frame on him, binds them and reads them by byte position through Actor; if they do not
 * bind, the choosers answer -1. A code becomes a registered word through Reaction, so later
 * comparisons mask off everything above the low 16 bits. The next action comes from a fixed order
 * of urgent cases and then from a decision category, which is stored back in the variables.
 */
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_vars.h"

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_model.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"

namespace {

// Key of the manager object that builds the orders; SandMan_fn_BuildOwnOrder resolves it to an
// object word before use.
constexpr u32 kManager = 0x08002717u;

// The actor's variables, read and written by byte position.
struct Actor {
  OBJ_tdst_GameObject* o;
  // Borrowed from the procedure frame's instance. The accessors do not test it, so an Actor is
  // built after the null check.
  u8* vars;
  i32 Int(u32 at) const { return MOD_GetInt(vars, at); }
  float Float(u32 at) const { return MOD_GetFloat(vars, at); }
  OBJ_tdst_GameObject* Object(u32 at) const { return MOD_Object(MOD_GetObjectWord(vars, at)); }
  MATH_tdst_Vector Vector(u32 at) const {
    MATH_tdst_Vector v;
    MOD_GetVector(vars, at, &v);
    return v;
  }
  // Answers the registered word, which carries priority and flags above the number, not the bare
  // code; -1 when the code is not registered.
  i32 Reaction(i32 code) const {
    i32 a = -1;
    SandMan_fn_GetActionWord(o, &a, code);
    return a;
  }
  // Held by the object of actor slot 0.
  bool HeldByMain() const { return Int(SandManVar::b_Flag1956) && Object(SandManVar::o_Attacker) == AI_EvalFunc_AIGetActorSlot_C(0); }
};

bool Ask(void (*ask)(OBJ_tdst_GameObject*, i32*), OBJ_tdst_GameObject* o) {
  i32 r = 0;
  ask(o, &r);
  return r != 0;
}
// Differs from Ask in its start value: 0 is a valid action number, so -1 has to stand for no
// choice.
i32 Action(void (*choose)(OBJ_tdst_GameObject*, i32*), OBJ_tdst_GameObject* o) {
  i32 a = -1;
  choose(o, &a);
  return a;
}

// The hurt reaction with damage: by the side hit and whether the hit came
// from ahead of the actor's facing.
i32 DamageReaction(const Actor& a) {
  // The sides swap with the sign of d. With a target, side 1 gives 27 for d = 0.5 but 28 for d =
  // -0.5; without a target d is ignored and the second mapping applies.
  const MATH_tdst_Vector hit = a.Vector(SandManVar::v_Sight), facing = a.Vector(SandManVar::v_FromTargetDir);
  const float d = hit.x * facing.x + hit.y * facing.y + hit.z * facing.z;
  OBJ_tdst_GameObject* target = a.Object(SandManVar::o_Target);
  const i32 side = a.Int(SandManVar::i_HurtDirection);
  if (target && d >= 0.0f) return a.Reaction(side == 1 ? 27 : side == 2 ? 28 : 24);
  if (side == 1) return a.Reaction(28);
  if (side == 2) return a.Reaction(27);
  if (target) {
    const i32 action = AI_EvalFunc_ACTGetAction_C(target);
    // 122 is one of the locked codes, so SandMan_fn_GetBestAction lets it play to its end.
    if (action == 450 || action == 451) return a.Reaction(122);
  }
  return a.Reaction(23);
}

// Without damage: the front/back choice while hit points last, else by
// state and posture; `kept` when nothing applies.
i32 NoDamageReaction(const Actor& a, i32 kept) {
  const i32 hp = a.Int(SandManVar::i_LifeReserve), state = a.Int(SandManVar::i_HurtReaction), posture = a.Int(SandManVar::i_SpecialState);
  // Everything below therefore runs with the reserve at 0 or less.
  if (hp >= 1) return Action(ActorModels_ChooseFrontBackHurt, a.o);
  if (state == 7) {
    // SandMan_fn_ChooseHurtAction answers state 7 itself except for hurt type 1, so `kept` is then
    // the word of code 42.
    AI_ModelErrorReport("Should Ignore All Hurt Message");
    return kept;
  }
  if (posture == 9) return a.Reaction(74);
  if (state == 3 || posture == 2) {
    const i32 code = a.Int(SandManVar::i_Action) & 0xFFFF;
    // The first such hurt gives 87; one that arrives during 87 or 88 gives 88.
    return a.Reaction(code == 88 || code == 87 ? 88 : 87);
  }
  if (posture == 1 && hp == 0 && a.Float(SandManVar::f_Disintegrate) == 0.0f) return a.Reaction(121);
  if (posture == 0 || posture == 1) return Action(ActorModels_ChooseFrontBackHurt, a.o);
  return kept;
}

i32 Code39(const Actor& a) { return Action(SandMan_fn_GetFaceAction, a.o); }

// The attack choice with the flag mask.
i32 AttackChoice(const Actor& a, i32 current, i32 mask) {
  i32 out = -1;
  SandMan_fn_ChooseAttackAction(a.o, &out, current, 0, mask);
  return out;
}
i32 AttackChoice(const Actor& a, i32 current) { return AttackChoice(a, current, Action(SandMan_fn_GetAttackMask, a.o)); }
i32 MoveChoice(const Actor& a, i32 current) {
  i32 out = -1;
  SandMan_fn_ChooseMoveAction(a.o, &out, current);
  return out;
}

// The choice by decision category.
i32 ByResponse(const Actor& a, i32 current, float r) {
  // The category stays 0 if the decision leaves it alone, and 0 falls to the default, a move.
  i32 c = 0;
  SandMan_fn_ChooseDecision(a.o, &c, current, r);
  MOD_SetInt(a.vars, SandManVar::i_Decision, c);
  switch (c) {
    case 70: return Action(SandMan_fn_GetBlockAction, a.o);
    case 50: return AttackChoice(a, current);
    // The fixed mask 1 replaces the soldier's own attack mask.
    case 51: return AttackChoice(a, current, 1);
    // A move is chosen first and kept unless it is only an idle one while the target can be
    // attacked now; then an attack takes its place.
    case 90: {
      const i32 move = MoveChoice(a, current);
      i32 idle = 0, reach = 0;
      SandMan_fn_IsIdleAction(a.o, &idle, move & 0xFFFF);
      if (idle)
        SandMan_fn_CanAttackNow(a.o, &reach, a.Float(SandManVar::f_TargetDistXY), a.Float(SandManVar::f_TargetHeightDiff), 100.0f);
      return idle && reach == 1 ? AttackChoice(a, current) : move;
    }
    case 190: return Code39(a);
    case 210: return Action(SandMan_fn_ChooseIdleAction, a.o);
    case 20: {
      i32 out = -1;
      SandMan_fn_KeepAction(a.o, &out, current);
      return out;
    }
    default: return MoveChoice(a, current);
  }
}

// Only reports: the -1 is still handed on, so callers must cope with it.
i32 Reported(i32 action) {
  if (action == -1) AI_ModelErrorReport("AI Error: Undefine Action needed");
  return action;
}

}  // namespace

void ActorModels_HasReserve(OBJ_tdst_GameObject* actor, i32* out) {
  MOD_ProcFrame frame(actor);
  *out = 0;
  if (u8* vars = MOD_VarsOf<u8>(SANDMAN_gst_Model, frame.Instance()))
    *out = MOD_GetInt(vars, SandManVar::i_LifeReserve) >= 1 ? 1 : 0;
}

// A dot product of exactly 0, a hit square from the side, counts as forwards and gives 124.
void ActorModels_ChooseFrontBackHurt(OBJ_tdst_GameObject* actor, i32* out) {
  MOD_ProcFrame frame(actor);
  *out = -1;
  u8* vars = MOD_VarsOf<u8>(SANDMAN_gst_Model, frame.Instance());
  if (!vars) return;
  const Actor a{actor, vars};
  const MATH_tdst_Vector hit = a.Vector(SandManVar::v_Sight), facing = a.Vector(SandManVar::v_FromTargetDir);
  const float d = hit.x * facing.x + hit.y * facing.y + hit.z * facing.z;
  *out = a.Reaction(d < 0.0f ? 125 : 124);
}

// Expects the bare number, as does the locked test below, so callers mask the action word with
// 0xFFFF first.
void ActorModels_IsHurtReactionCode(OBJ_tdst_GameObject*, i32 code, i32* out) {
  *out = code == 23 || code == 24 || code == 27 || code == 28 ? 1 : 0;
}

void ActorModels_IsLockedReactionCode(OBJ_tdst_GameObject*, i32 code, i32* out) {
  *out = code == 25 || code == 46 || code == 84 || code == 96 || code == 122 ? 1 : 0;
}

void SandMan_fn_BuildOwnOrder(OBJ_tdst_GameObject* actor, i32 requestedKind, AI_tdst_Message* out) {
  // The stamp and the manager word are shared by all soldiers; the key is resolved again only when
  // the stamp asks for it.
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_manager = 0;
  MOD_ProcFrame frame(actor);
  if (s_stamp.MustResolve()) s_manager = MOD_ResolveObject(kManager);
  AI_tdst_Message m = MOD_NewMessage();
  u8* vars = MOD_VarsOf<u8>(SANDMAN_gst_Model, frame.Instance());
  if (vars) {
    const Actor a{actor, vars};
    OBJ_tdst_GameObject* manager = MOD_Object(s_manager);
    i32 kind = 0;
    // The check may refuse or change the requested kind. A kind left at 0 reaches the default
    // case, and the message stays cleared.
    SandMan_fn_CheckAttackKind(actor, &kind, requestedKind);
    switch (kind) {
      case 1:
      case 3:
        ActorModels_BuildOrder(manager, a.Object(SandManVar::o_Self), a.Object(SandManVar::o_Goal),
                               a.Int(SandManVar::i_ActorType), kind, kind == 3 ? MOD_FloatArgToInt(a.Float(SandManVar::f_EntrySpeed)) : 0, &m);
        break;
      case 2:
        // The missing target is reported but does not stop the build.
        if (!a.Object(SandManVar::o_Target)) AI_ModelErrorReport("Invalid Target Actor");
        ActorList_BuildOrderMessage2(manager, &m, a.Object(SandManVar::o_Target));
        break;
      default:
        AI_ModelErrorReport("Error");
        break;
    }
  }
  // Also catches variables that did not bind and a refused kind; the message is handed out even
  // after the report.
  if (m.i_Id != ACTORMODELS_C_OrderId || m.i_Type == 0) AI_ModelErrorReport("Error: Invalid Message");
  *out = m;
}

// Hurt type 1 is tested first, then state 6, posture 9 and state 7, which answer -1 when their
// extra conditions fail. Only what is left reaches the guard and the damage reactions.
void SandMan_fn_ChooseHurtAction(OBJ_tdst_GameObject* actor, i32* out) {
  MOD_ProcFrame frame(actor);
  *out = -1;
  u8* vars = MOD_VarsOf<u8>(SANDMAN_gst_Model, frame.Instance());
  if (!vars) return;
  const Actor a{actor, vars};
  const i32 state = a.Int(SandManVar::i_HurtReaction), posture = a.Int(SandManVar::i_SpecialState);
  const bool damage = a.Int(SandManVar::i_Life) > 0;
  i32 action = -1;
  if (a.Int(SandManVar::i_HurtType) == 1) {
    // A provisional answer: DamageReaction replaces it, while NoDamageReaction returns it where
    // none of its own cases applies.
    action = a.Reaction(42);
  } else if (state == 6) {
    if (a.Int(SandManVar::b_Flag5064) && Ask(ActorModels_HasReserve, actor) && (posture == 0 || posture == 1))
      action = a.Reaction(95);
    *out = action;
    return;
  } else if (posture == 9) {
    if (a.HeldByMain()) action = a.Reaction(74);
    *out = action;
    return;
  } else if (state == 7) {
    if (a.HeldByMain() && a.Int(SandManVar::b_FastForward)) action = a.Reaction(76);
    *out = action;
    return;
  } else if (damage && Ask(SandMan_fn_ShouldGuard, actor)) {
    *out = a.Reaction(126);
    return;
  }
  *out = damage ? DamageReaction(a) : NoDamageReaction(a, action);
}

void SandMan_fn_GetBestAction(OBJ_tdst_GameObject* actor, i32* out) {
  MOD_ProcFrame frame(actor);
  *out = -1;
  u8* vars = MOD_VarsOf<u8>(SANDMAN_gst_Model, frame.Instance());
  if (!vars) return;
  const Actor a{actor, vars};
  // Drawn before the early returns, so each call with bound variables uses up one random number,
  // needed or not.
  const float r = AI_EvalFunc_MATHRandFloat_C(0.0f, 99.0f);
  const i32 current = a.Int(SandManVar::i_Action);
  i32 hurt = 0, locked = 0;
  ActorModels_IsHurtReactionCode(actor, current & 0xFFFF, &hurt);
  ActorModels_IsLockedReactionCode(actor, current & 0xFFFF, &locked);
  // A reaction is not interrupted: a current word of 0x0003001C has the number 28, a hurt code,
  // and is returned unchanged until the action finishes.
  if (!AI_EvalFunc_ACTIsActionFinished_C(actor) && (hurt || locked)) {
    *out = current;
    return;
  }
  // Either of the two bits is enough. With no turn pending the answer is -1, which gets reported.
  if (a.Int(SandManVar::i_StateFlags) & 0x6000) {
    *out = Reported(Code39(a));
    return;
  }
  i32 wants = 0;
  SandMan_fn_MayUseAction7(actor, &wants, 0);
  if (wants) {
    *out = Reported(Action(SandMan_fn_GetFallAction, actor));
    return;
  }
  // `wants` is still 0 here, because a wish to fall has already returned; falling thus goes before
  // jumping.
  SandMan_fn_MayJump(actor, &wants, 0);
  if (wants) {
    *out = Reported(Action(SandMan_fn_GetJumpAction, actor));
    return;
  }
  if (a.Int(SandManVar::b_DodgeMove)) {
    *out = a.Reaction(a.Int(SandManVar::b_DodgeLeft) ? 20 : a.Int(SandManVar::b_DodgeRight) ? 21 : 19);
    return;
  }
  *out = Reported(ByResponse(a, current, r));
}
