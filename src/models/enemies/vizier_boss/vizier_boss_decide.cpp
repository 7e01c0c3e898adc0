// The creature's decision: first the reactions to what the hero does
// (counter, guard, strike back, freeze), then the current behaviour's
// decision procedure reading the behaviour's result messages and orders.
#include <algorithm>
#include <cmath>

#include "ai/library/ai_math.h"
#include "models/runtime/call_log.h"
#include "models/enemies/vizier_boss/vizier_boss.h"
#include "models/enemies/vizier_boss/vizier_boss_refs.h"

using namespace VizierBossVar;
using namespace vizierboss;

namespace {

// Must keep the same value as kOrderTimeout in the frame file: Perceive writes it into both the id
// and the type of the order slot, and Take accepts a timeout only when both match.
constexpr i32 kTimeout = 500000;

// The reaction time stamp: now rounded to a whole second.
i32 StampNow() { return MOD_FloatToInt(Now()); }

// The order flag first (only the timeout order counts), then the message
// flag; out the (id, type) read, or (0, 0) with `timeout` telling which.
struct Read {
  bool timeout = false;
  bool message = false;
  i32 id = 0, type = 0;
};
// Consumes at most one input per call. An order is cleared even when it is not the timeout, and a
// waiting message then keeps its flag for the next decision.
Read Take(const Boss& s) {
  Read r;
  if (s.Int(b_OrderReceived)) {
    s.SetInt(b_OrderReceived, 0);
    r.timeout = s.Int(msg_OrderId) == kTimeout && s.Int(msg_OrderType) == kTimeout;
  } else if (s.Int(b_MsgReceived)) {
    s.SetInt(b_MsgReceived, 0);
    r.message = true;
    r.id = s.Int(msg_SelfId);
    r.type = s.Int(msg_SelfType);
  }
  return r;
}
// Tests message first, so a timeout or an empty Read, whose id and type are both 0, matches no
// pair.
bool Is(const Read& r, i32 id, i32 type) { return r.message && r.id == id && r.type == type; }
float D2(const Boss& s) { return SqXY(s.Vec(v_Pos), s.Vec(v_HeroPos)); }
bool RatingHigh(const Boss& s) {
  const i32 r = s.Int(i_HeroActionRating);
  return r == 220 || r == 230;
}
void Enter(const Boss& s, i32 behaviour) { Vizier_Boss_EnterBehaviour(s.o, behaviour); }

// Runs the decision procedure body on the creature's variables.
template <class F>
void Decision(OBJ_tdst_GameObject* boss, F&& body) {
  // Taking the input is part of the wrapper, so the order or message is used up even when the body
  // has no branch for it.
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  if (!s) return;
  body(s, Take(s));
}

}  // namespace

// Two limits apply. The integer division caps repeats: with chance 50 the counts 0, 1 and 2 pass
// (2 + 2 < 5) and 3 fails. With count 0 a chance below 30 is refused without a draw, since 2 < 2
// is false. After the cap, a random draw decides.
bool Vizier_Boss_ChanceTest(i32 count, i32 chance) {
  if (!(count + 2 < chance / 10)) return false;
  return AI_EvalFunc_MATHRandInt_C(0, 100) < chance;
}

// Sets out to 1 when Decide must skip the behaviour's own procedure this time. Some branches enter
// a behaviour and still leave 0; Decide then runs the procedure of the behaviour just entered.
void Vizier_Boss_ChooseReaction(OBJ_tdst_GameObject* boss, i32* out) {
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  *out = 0;
  if (!s) return;
  // A refusal stamped at 40 blocks reactions until the clock passes 42. While the stamp is older
  // than that, this runs on every call and also reopens b_CanReact.
  if (static_cast<float>(s.Int(i_ReactionTime)) + 2.0f < Now()) {
    s.SetInt(i_RefusedCount, 0);
    s.SetInt(b_CanReact, 1);
  }
  // D2 is a squared distance, so 9.0 means the hero must be within three units. A pending refusal
  // or a blow taken this frame also rules out a reaction.
  if (s.Int(i_RefusedCount) != 0 || s.Int(b_HurtThisFrame) || !s.Int(b_CanReact) || !s.Int(b_HeroEngaging) ||
      !(D2(s) < 9.0f))
    return;
  const i32 behaviour = s.Int(i_Behaviour);
  const i32 kind = s.Int(i_HeroInteraction);
  if (kind == 2 || kind == 3) {
    // A new interaction during the counter is not countered again; the creature falls back to
    // watching.
    if (behaviour == 5) {
      Enter(s, 11);
      return;
    }
    if (Vizier_Boss_ChanceTest(s.Int(i_CounterCount), s.Int(i_CounterChance))) {
      Enter(s, 5);
      // Marks the interaction as answered, so Perceive drops it on its next pass unless the hero
      // starts another.
      s.SetInt(b_InteractionUsed, 1);
      s.SetInt(i_CounterCount, s.Int(i_CounterCount) + 1);
      // Each counter makes the next less likely twice over: the count rises towards the cap and
      // the chance drops, stopping at 0.
      s.SetInt(i_CounterChance, std::max(0, s.Int(i_CounterChance) - s.Int(i_CounterChanceDrop)));
      *out = 1;
    } else if (behaviour != 11) {
      // The refusal closes the reaction gate for about two seconds through i_RefusedCount and the
      // stamp. The count restarts at 0, so the cap later depends on the lowered chance alone.
      Enter(s, 11);
      s.SetInt(i_RefusedCount, s.Int(i_RefusedCount) + 1);
      s.SetInt(i_ReactionTime, StampNow());
      s.SetInt(i_CounterChance, std::max(0, s.Int(i_CounterChance) - s.Int(i_WallChanceDrop)));
      s.SetInt(i_CounterCount, 0);
    }
    return;
  }
  // Interaction 4 is answered without a draw. Out stays 0, so the strike-back procedure still
  // reads its messages in the same decision.
  if (kind == 4) {
    if (behaviour != 6) {
      Enter(s, 6);
      s.SetInt(b_InteractionUsed, 1);
    }
    return;
  }
  // Perceive raises b_HeroEngaging for interactions 1 to 5, so with 2, 3 and 4 handled above, 1
  // and 5 remain.
  if (behaviour == 6) {
    if (Vizier_Boss_ChanceTest(s.Int(i_FreezeCountStrike), s.Int(i_FreezeChanceStrike))) {
      // Arms OnHurt: the next blow of kind 4 is answered with the freeze and clears this flag.
      s.SetInt(b_FreezeNext, 1);
      s.SetInt(b_CanReact, 0);
      s.SetInt(i_FreezeCountStrike, s.Int(i_FreezeCountStrike) + 1);
      *out = 1;
    } else if (Vizier_Boss_ChanceTest(s.Int(i_GuardCount), s.Int(i_GuardChanceStrike))) {
      Enter(s, 8);
      s.SetInt(i_GuardCount, s.Int(i_GuardCount) + 1);
      s.SetInt(b_InteractionUsed, 1);
      *out = 1;
    } else {
      // One drop lowers both chances, since both answers were tried and failed.
      const i32 drop = s.Int(i_StrikeChanceDrop);
      s.SetInt(i_RefusedCount, s.Int(i_RefusedCount) + 1);
      s.SetInt(i_ReactionTime, StampNow());
      s.SetInt(i_FreezeChanceStrike, std::max(0, s.Int(i_FreezeChanceStrike) - drop));
      s.SetInt(i_GuardChanceStrike, std::max(0, s.Int(i_GuardChanceStrike) - drop));
      s.SetInt(i_FreezeCountStrike, 0);
      s.SetInt(i_GuardCount, 0);
    }
    return;
  }
  // The guard is already up or a freeze is already armed, so no second answer is drawn.
  if (behaviour == 8 || s.Int(b_FreezeNext)) return;
  // The freeze is drawn first and the dodge gets what is left: with both chances at 50 and both
  // counts at 0, the dodge comes up in roughly a quarter of the cases.
  if (Vizier_Boss_ChanceTest(s.Int(i_FreezeCount), s.Int(i_FreezeChance))) {
    s.SetInt(b_FreezeNext, 1);
    s.SetInt(b_CanReact, 0);
    s.SetInt(i_FreezeCount, s.Int(i_FreezeCount) + 1);
    *out = 1;
  } else if (Vizier_Boss_ChanceTest(s.Int(i_DodgeCount), s.Int(i_DodgeChance))) {
    Enter(s, 8);
    s.SetInt(i_DodgeCount, s.Int(i_DodgeCount) + 1);
    *out = 1;
  } else {
    const i32 drop = s.Int(i_DodgeChanceDrop);
    s.SetInt(i_RefusedCount, s.Int(i_RefusedCount) + 1);
    s.SetInt(i_ReactionTime, StampNow());
    s.SetInt(i_DodgeChance, std::max(0, s.Int(i_DodgeChance) - drop));
    s.SetInt(i_FreezeChance, std::max(0, s.Int(i_FreezeChance) - drop));
    s.SetInt(i_DodgeCount, 0);
    s.SetInt(i_FreezeCount, 0);
  }
}

// The reaction comes first and i_Behaviour is read after it, because the reaction may have changed
// it. When the reaction reports 1, the order and message flags stay set for a later decision.
int Vizier_Boss_Decide() {
  OBJ_tdst_GameObject* boss = AI_gpst_CurrentGameObject;
  i32 reacted = 0;
  Vizier_Boss_ChooseReaction(boss, &reacted);
  if (reacted) return MOD_C_Done;
  MOD_ProcFrame frame(boss);
  const Boss s = Of(frame);
  if (!s) return MOD_C_Done;
  switch (s.Int(i_Behaviour)) {
    // StartFight leaves the behaviour at 0, so the first decision sends the creature to approach
    // the hero.
    case 0: Vizier_Boss_EnterBehaviour(boss, 13); break;
    case 1: Vizier_Boss_bhv_Attack(boss); break;
    case 3: Vizier_Boss_bhv_BlockRecoil(boss); break;
    case 4: Vizier_Boss_bhv_FollowUp(boss); break;
    case 5: Vizier_Boss_bhv_Counter(boss); break;
    case 6: Vizier_Boss_bhv_StrikeBack(boss); break;
    case 8: Vizier_Boss_bhv_Guard(boss); break;
    case 9: Vizier_Boss_bhv_Hurt(boss); break;
    case 10: Vizier_Boss_bhv_Exhausted(boss); break;
    case 11: Vizier_Boss_bhv_Watch(boss); break;
    case 12: Vizier_Boss_bhv_Circle(boss); break;
    case 13: Vizier_Boss_bhv_Approach(boss); break;
    case 14: Vizier_Boss_bhv_Nav_To_Attack_Close(boss); break;
    case 16: Vizier_Boss_bhv_Reposition(boss); break;
    case 18: Vizier_Boss_bhv_WaitHero(boss); break;
    // Behaviour 7, the death, lands here: it has a track function but no decision procedure.
    default: break;
  }
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Decision procedures.

void Vizier_Boss_bhv_Attack(OBJ_tdst_GameObject* boss) {
  // The pair 10002 and 100003 is what SendDone sends when a behaviour has finished. A high hero
  // rating is tested before the hero's readiness, so it wins when both hold.
  Decision(boss, [](const Boss& s, const Read& r) {
    if (Is(r, 10002, 100003)) Enter(s, RatingHigh(s) ? 12 : s.Int(b_HeroNotReady) ? 18 : 16);
    else if (Is(r, 10002, 100001)) Enter(s, 13);
    else if (Is(r, 10006, 100005)) Enter(s, 4);
  });
}

void Vizier_Boss_bhv_BlockRecoil(OBJ_tdst_GameObject* boss) {
  Decision(boss, [](const Boss& s, const Read& r) {
    if (Is(r, 10002, 100003)) Enter(s, 13);
  });
}

void Vizier_Boss_bhv_FollowUp(OBJ_tdst_GameObject* boss) {
  Decision(boss, [](const Boss& s, const Read& r) {
    // Still within three units the creature repositions, otherwise it watches.
    if (Is(r, 10002, 100003)) Enter(s, D2(s) < 9.0f ? 16 : 11);
  });
}

void Vizier_Boss_bhv_Counter(OBJ_tdst_GameObject* boss) {
  Decision(boss, [](const Boss& s, const Read& r) {
    if (!Is(r, 10002, 100003)) return;
    // Lifts the mark set when the counter began, so Perceive can again raise b_HeroEngaging for a
    // pending interaction.
    s.SetInt(b_InteractionUsed, 0);
    Enter(s, RatingHigh(s) ? 12 : 13);
  });
}

void Vizier_Boss_bhv_StrikeBack(OBJ_tdst_GameObject* boss) {
  Decision(boss, [](const Boss& s, const Read& r) {
    if (Is(r, 10002, 100003)) Enter(s, RatingHigh(s) ? 12 : 13);
    else if (Is(r, 10006, 100005)) Enter(s, 4);
  });
}

void Vizier_Boss_bhv_Guard(OBJ_tdst_GameObject* boss) {
  Decision(boss, [](const Boss& s, const Read& r) {
    // OnHurt sends this pair when the guard absorbs a blow; it turns the guard into the block
    // recoil.
    if (Is(r, 10005, 100005)) Enter(s, 3);
    else if (Is(r, 10002, 100003)) Enter(s, 13);
  });
}

void Vizier_Boss_bhv_Hurt(OBJ_tdst_GameObject* boss) {
  Decision(boss, [](const Boss& s, const Read& r) {
    if (Is(r, 10002, 100003)) Enter(s, 13);
  });
}

void Vizier_Boss_bhv_Exhausted(OBJ_tdst_GameObject* boss) {
  Decision(boss, [](const Boss& s, const Read& r) {
    // Life stays at the 1 that OnHurt left, so after recovery another lethal blow outside this
    // behaviour brings the creature back here.
    if (Is(r, 10002, 100003)) Enter(s, 13);
  });
}

void Vizier_Boss_bhv_Watch(OBJ_tdst_GameObject* boss) {
  Decision(boss, [](const Boss& s, const Read& r) {
    // The timeout order comes from Perceive. The squared limit 15.0 is about 3.9 units: nearer
    // than that it attacks, farther it approaches.
    if (r.timeout) Enter(s, D2(s) < 15.0f ? 1 : 13);
    else if (Is(r, 10002, 100001)) Enter(s, 13);
    else if (Is(r, 10002, 100009)) Enter(s, 14);
  });
}

void Vizier_Boss_bhv_Circle(OBJ_tdst_GameObject* boss) {
  Decision(boss, [](const Boss& s, const Read& r) {
    if (r.timeout) Enter(s, D2(s) < 16.0f ? 1 : 13);
    else if (Is(r, 10002, 100003)) Enter(s, 11);
  });
}

void Vizier_Boss_bhv_Approach(OBJ_tdst_GameObject* boss) {
  Decision(boss, [](const Boss& s, const Read& r) {
    if (Is(r, 10004, 100004)) Enter(s, 14);
    else if (Is(r, 10002, 100003)) Enter(s, 1);
  });
}

void Vizier_Boss_bhv_Nav_To_Attack_Close(OBJ_tdst_GameObject* boss) {
  Decision(boss, [](const Boss& s, const Read& r) {
    // Restarts the same behaviour from step 1 without going through EnterBehaviour, so the track
    // function and i_Behaviour stay as they are.
    if (Is(r, 10001, 100001) || Is(r, 10001, 100002)) Vizier_Boss_ResetStep(s.o);
    else if (Is(r, 10002, 100003)) Enter(s, 13);
  });
}

void Vizier_Boss_bhv_Reposition(OBJ_tdst_GameObject* boss) {
  Decision(boss, [](const Boss& s, const Read& r) {
    // Squared limit again: 14.0 is about 3.7 units.
    if (r.timeout) Enter(s, D2(s) < 14.0f ? 1 : 13);
    else if (Is(r, 10007, 100006)) Enter(s, 13);
    else if (Is(r, 10007, 100007)) Enter(s, 12);
  });
}

void Vizier_Boss_bhv_WaitHero(OBJ_tdst_GameObject* boss) {
  // No message leads out of this behaviour, but Decision still clears the flags. A reaction or a
  // blow can end it.
  Decision(boss, [](const Boss&, const Read&) {});
}
