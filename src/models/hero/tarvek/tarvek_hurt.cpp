// The hero hurt: the filter of hurt messages, trap hits and the damage they
// do (the hit mark, the life points, the hurt reaction or the death).
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/models.h"
#include "models/camera/camera/camera.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hang_common.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/hero/tarvek/tarvek_hurt.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/level/timed_queue/timed_queue.h"

using namespace tarvek_hang;
using namespace tarvek_hurt;

namespace {

// Turns hurt messages sent to the hero into damage and a reaction. Tarvek_fn_bProcessHurtMessages
// splits the message type into two 4-bit fields and passes trap hits to
// Tarvek_fn_bProcessTrapMessages, which gathers actions and placement in a TrapHit and then goes
// on to the damage; melee hits go to Tarvek_fn_ProcessMeeleeWeaponHits. The state is shared
// through Tarvek_tdst_Vars: the follow-up death actions must be stored there before the damage is
// taken, because Tarvek_TakeDamage reads one of them. The flag written to out tells the caller
// whether the message was consumed.
void PlaySound(OBJ_tdst_GameObject* object, i32 category, u32 event, i32 forced) {
  if (forced)
    AI_EvalFunc_SNDPlayForced_C(object, category, event);
  else
    AI_EvalFunc_SNDPlay_C(object, category, event);
}

constexpr i32 kHurtMessage = 1;
constexpr i32 kTrapHurt = 1;
constexpr i32 kIgnoredHurt = 5;
constexpr i32 kFatalTrap = 12;
// Compared exactly with f_Float1 of a type 2 trap. The same field is the damage, so the value both
// marks the hit and is what LoseLife subtracts.
constexpr float kSpecialHit = 2000.0f;

struct HurtRefs {
  u32 mark = 0, queue = 0, camera = 0, dispatcher = 0;
  u32 fatalSound = 0, trapSound = 0;
  AI_tdst_Function *linkedMove = nullptr, *fightStance = nullptr, *hurtRecovery = nullptr,
                   *knockDownRecovery = nullptr;
};

const HurtRefs& Refs() {
  static MOD_tdst_ProcStamp stamp;
  static HurtRefs r;
  // The keys are resolved again only when the stamp asks for it; other calls return the cached
  // values, so fetch them through Refs() instead of keeping copies.
  if (stamp.MustResolve()) {
    r.mark = MOD_ResolveObject(0x33000baau);
    r.queue = MOD_ResolveObject(0x320031fau);
    r.camera = MOD_ResolveObject(0xcc000403u);
    r.dispatcher = MOD_ResolveObject(0x08002717u);
    r.fatalSound = MOD_ResolveSound(0xf00f0010u);
    r.trapSound = MOD_ResolveSound(0xf00f0011u);
    r.linkedMove = MOD_ResolveFunction(0x330009f6u);
    r.fightStance = MOD_ResolveFunction(0x057ccb4du);
    r.hurtRecovery = MOD_ResolveFunction(0x33000c23u);
    r.knockDownRecovery = MOD_ResolveFunction(0x330008d9u);
  }
  return r;
}

float Now() { return AI_EvalFunc_TIMEGet_C(); }

V Horizontal(OBJ_tdst_GameObject* o) {
  V x;
  AI_EvalFunc_OBJGetHorizontal_C(o, &x);
  return x;
}
V Banking(OBJ_tdst_GameObject* o) {
  V z;
  AI_EvalFunc_OBJGetBanking_C(o, &z);
  return z;
}

// The vector with its height dropped, made unit; false when nothing is left.
bool FlatUnit(V v, V* out) {
  v.z = 0.0f;
  const float l = HorizontalLength(v);
  // The negated test also rejects a NaN length. On failure *out is left untouched, so the caller
  // needs its own fallback.
  if (!(l > 0.0f) || !std::isfinite(l)) return false;
  *out = Mul(v, 1.0f / l);
  return true;
}

// Tarvek_TakeDamage itself sets behaviour 18 or 19, so a trap that strikes during a hurt reaction
// takes the fighting branch as well.
bool Fighting(i32 behaviour) { return behaviour == 10 || behaviour == 16 || behaviour == 18 || behaviour == 19; }

// What a trap hit does beyond its damage.
struct TrapHit {
  i32 hurt = 0, death = 0;
  // Apply uses a vector only when its flag is set. The sight must still start at zero, because the
  // behaviour 9 branch turns it into a speed without testing hasSight.
  bool hasPosition = false, hasSight = false;
  V position{}, sight{};
};

// b_Dead carries a class here, 2 or 3, while a fatal trap stores 1. The values are written before
// the life points are counted, so a hit the hero survives leaves them set too.
void SetClassAndFollowUps(Tarvek_tdst_Vars* v, i32 hurtClass) {
  v->b_Dead = hurtClass;
  v->i_DeathAction = 397;
  v->i_DeathLyingAction = 398;
}

// Trap type 5 variant 1: the hero hangs under the object it is thrown at.
void UnderObject(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object, TrapHit* h) {
  if (!object) return;
  V s = Sight(object);
  const V at = Position(object);
  V projected;
  const V p = Position(hero);
  AI_EvalFunc_MATHProjectOnPlaneAlong_C(&p, &at, &s, &s, &projected);
  // Only x and y of the projection are kept, moved half a unit along the object's sight. The
  // height is replaced: an object at z 5 puts the hero at z 4.
  projected.x += s.x * 0.5f;
  projected.y += s.y * 0.5f;
  projected.z = at.z - 1.0f;
  h->position = projected;
  h->hasPosition = true;
  // Picks whichever direction of the object's axis is nearer to the hero's own sight, so he is not
  // spun round. With hero sight (1,0,0) and s (-1,0,0) the dot product is -1 and Neg(s) gives
  // (1,0,0).
  h->sight = Dot(Sight(hero), s) <= 0.0f ? Neg(s) : s;
  h->hasSight = true;
  AI_EvalFunc_OBJSetFather_C(hero, object);
}

// Trap types 6 and 11: the push direction turned toward the hero by a
// quarter to three quarters of a half turn.
void TurnedPush(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const AI_tdst_Message& m, i32 type, bool airborne,
                TrapHit* h) {
  V push = m.st_Vector2;
  V d;
  if (!FlatUnit(Sub(Position(hero), m.st_Vector1), &d)) d = kZero;
  // With type 11 both vectors are equal, so the angle is 0 and gets raised to the lower limit of
  // 0.785398 (45 degrees). With type 6 an angle of -3.0 gives a turn of 3.0, cut to 2.356194, and
  // the push is rotated by -2.356194.
  if (type == 11) push = d;
  V up = kUp;
  const float a = AI_EvalFunc_MATHVecAngleSigned_C(&push, &d, &up);
  float turn = std::fabs(a);
  // Written as a negated comparison so that a NaN angle also ends up at the lower limit.
  if (!(turn >= 0.785398f)) turn = 0.785398f;
  if (turn > 2.356194f) turn = 2.356194f;
  V rotated;
  AI_EvalFunc_MATHVecRotate_C(&push, &up, a < 0.0f ? -turn : turn, &rotated);
  // A hero in behaviour 7 or 8 who is not airborne is sent to Tarvek_TakeHitAndFall, which
  // receives only the damage, so no sight is prepared for him.
  if (airborne || (v->i_Behaviour != 7 && v->i_Behaviour != 8)) {
    h->sight = Neg(rotated);
    h->hasSight = true;
  }
}

// The hurt and death actions of a trap type, with what goes with them;
// false when the trap is refused.
bool ChooseTrapHit(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const AI_tdst_Message& m, i32 t, bool airborne,
                   TrapHit* h) {
  switch (t) {
    case 13: h->hurt = h->death = 419; return true;
    case 5:
      switch (m.i_Value) {
        case 1:
          h->hurt = 388;
          h->death = 390;
          UnderObject(hero, m.pst_Object.get(), h);
          break;
        case 3:
          h->hurt = 391;
          h->death = 393;
          h->sight = m.st_Vector2;
          h->hasSight = true;
          break;
        case 2:
          h->hurt = 409;
          h->death = 393;
          break;
        // The one refusal: type 5 with a variant other than 1, 2 or 3.
        default: return false;
      }
      SetClassAndFollowUps(v, 2);
      return true;
    case 4:
      h->hurt = 391;
      h->death = 393;
      h->sight = m.st_Vector2;
      h->hasSight = true;
      SetClassAndFollowUps(v, 3);
      return true;
    case 7:
      h->hurt = 409;
      h->death = 403;
      v->i_DeathAction = 397;
      v->i_DeathLyingAction = 398;
      return true;
    case 8:
      h->hurt = 394;
      h->death = 395;
      h->sight = m.st_Vector2;
      h->hasSight = true;
      SetClassAndFollowUps(v, 2);
      return true;
    case 2:
      h->hurt = 385;
      h->death = 387;
      SetClassAndFollowUps(v, 2);
      // Cleared before Tarvek_fn_bProcessTrapMessages tests it, so having been knocked off does
      // not by itself send this hit to Tarvek_TakeHitAndFall.
      v->b_KnockedOff = 0;
      if (m.f_Float1 == kSpecialHit) {
        v->av_StepPosition[0] = m.st_Vector1;
        // Death action 405 is tested again later: it keeps the hero's speed in the general trap
        // branch and sets the last argument of Tarvek_StartDeath. The 407 below selects the hit
        // mark without axes.
        h->death = 405;
        v->i_DeathAction = 406;
        v->i_DeathLyingAction = 407;
      } else {
        OBJ_tdst_GameObject* sender = m.pst_Sender.get();
        if (sender) v->av_StepPosition[0] = Position(sender);
      }
      return true;
    case 3:
      h->hurt = 391;
      h->death = 393;
      SetClassAndFollowUps(v, 3);
      if (m.i_Value == 3) {
        h->sight = Neg(m.st_Vector2);
        h->hasSight = true;
      } else if (m.i_Value == 1) {
        h->sight = m.st_Vector2;
        h->hasSight = true;
      } else {
        // Faces the hero toward the message's point. If he stands right on or above it, FlatUnit
        // fails and he keeps his present sight.
        h->hasSight = FlatUnit(Sub(m.st_Vector1, Position(hero)), &h->sight);
      }
      return true;
    case 6:
    case 11:
      h->hurt = 391;
      h->death = 393;
      SetClassAndFollowUps(v, t == 6 ? 2 : 3);
      TurnedPush(hero, v, m, t, airborne, h);
      return true;
    default:
      // An unlisted type is reported but still accepted, so its damage is taken with action 0 for
      // both hurt and death.
      MOD_Report("Tarvek->fn_bProcessTrapMessages() : Unhandled trap type");
      h->hurt = h->death = 0;
      return true;
  }
}

void Apply(OBJ_tdst_GameObject* hero, const TrapHit& h) {
  if (h.hasPosition) SetPosition(hero, h.position);
  if (h.hasSight) AI_EvalFunc_OBJSetSightAndBanking_C(hero, &h.sight, &kUp);
}

// A fatal trap: the time effects end, the recorder stops and the hero dies.
void FatalTrap(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const AI_tdst_Message& m, const HurtRefs& r) {
  v->b_KnockedOff = 0;
  // This mark makes Tarvek_fn_bProcessTrapMessages refuse another fatal trap while the hero is in
  // behaviour 21.
  v->i_DebugFlyMark = 1;
  if (v->b_FallCryPlayed == 0) {
    AI_EvalFunc_SNDVoiceSkip_C();
    Play(hero, r.fatalSound);
  }
  StopTimeAtDeath(v);
  // In behaviour 21 the time effects and the recorder have been stopped above, but no second death
  // is started.
  if (v->i_Behaviour == 21) return;
  Tarvek_StartDeath(hero, 59, kNoAction, 0, 0, 0.3f, 1);
  // Assigned after Tarvek_StartDeath, so these values stand whatever that call stored.
  v->i_SubState = 2101;
  v->b_Dead = 1;
  v->i_DeathAction = 64;
  v->i_DeathLyingAction = 65;
  if (m.i_Value != 0) CAM_Main_PostEvent10(MOD_Object(r.camera));
}

}  // namespace

namespace tarvek_hurt {

void Play(OBJ_tdst_GameObject* hero, u32 event, i32 forced) {
  PlaySound(hero, kSoundOnObject, event, forced);
}

void HitMark(const V& at, const V& a, const V& b, const V& c, OBJ_tdst_GameObject* linked) {
  OBJ_tdst_GameObject* mark = MOD_Object(Refs().mark);
  if (mark) AI_EvalFunc_GROAddElement_C(mark, &at, &a, &b, &c, linked);
}

V MarkPoint(const Tarvek_tdst_Vars* v) {
  OBJ_tdst_GameObject* body = v->o_BodyVisual.Get();
  const V p = body ? Position(body) : kZero;
  return V{p.x, p.y, p.z + 0.4f};
}

void LoseLife(Tarvek_tdst_Vars* v, float damage) {
  // Only the life points are protected: Tarvek_TakeDamage still places the mark, gives the
  // feedback and plays the reaction.
  if (v->b_NoHealthLoss) return;
  // With 30 points and a damage of 12.6, 17.4 is left and 17 is stored. A damage of 50 is held at
  // 0 instead of going negative.
  const float left = static_cast<float>(v->i_Health) - damage;
  v->i_Health = MOD_FloatToInt(left > 0.0f ? left : 0.0f);
}

void StopTimeAtDeath(Tarvek_tdst_Vars* v) {
  AI_EvalFunc_TIMESetFactor_C(1.0f);
  v->i_TimeEffectKind = 0;
  v->f_TimeEffectScale = 1.0f;
  v->b_TimeEffectFlag = 0;
  v->f_SlowMotionTime = 0.0f;
  v->f_DeathMenuTime = Now();
  // The ratio is read before the recorder is stopped below. A ratio of 0.25 gives a delay of 2.5.
  v->f_DeathMenuDelay = AI_EvalFunc_VCRGetRecordedRatio_C() * 10.0f;
  if (AI_EvalFunc_VCRIsRecording_C()) AI_EvalFunc_VCRStopRecording_C();
}

void HitFeedback() { TimedQueue_AddEntry(MOD_Object(Refs().queue), 2, 0.2f, 60.0f, 40.0f); }

void NewFallStart(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  v->v_JumpStartPos = Position(hero);
  v->b_Descending = 1;
  v->f_FallStartZ = v->v_JumpStartPos.z;
}

}  // namespace tarvek_hurt

void Tarvek_TakeDamage(OBJ_tdst_GameObject* hero, float damage, i32 hurtAction, i32 deathAction, i32* dead) {
  MOD_ProcFrame frame(hero);
  *dead = 0;
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  const HurtRefs& r = Refs();
  Tarvek_fn_SetWeaponActivation(hero, -1, 0);
  Tarvek_fn_SetWeaponModifierActivation(hero, -1, 0);
  OBJ_tdst_GameObject* body = v->o_BodyVisual.Get();
  const V p = MarkPoint(v);
  // The mark and knock-down tests need the bare action number. kNoAction loses its top bit here as
  // well and matches none of them, so the later test for it must use hurtAction itself.
  const i32 g = WithoutForce(hurtAction);
  const V x = Horizontal(hero), s = Sight(hero), z = Banking(hero);
  // The mark's axes follow the hurt action: 409 takes the horizontal and sight vectors, 415
  // negates both, 411 swaps them, 413 swaps and negates them. Other actions get zero axes, a link
  // to the body and a point relative to the hero: body at z 1 and hero at z 0 give a height of
  // 1.4.
  if (v->i_DeathLyingAction == 407)
    HitMark(p, kZero, kZero, kZero, body);
  else if (g == 409)
    HitMark(p, x, s, z, hero);
  else if (g == 415)
    HitMark(p, Neg(x), Neg(s), z, hero);
  else if (g == 411)
    HitMark(p, s, x, z, hero);
  else if (g == 413)
    HitMark(p, Neg(s), Neg(x), z, hero);
  else
    HitMark(Sub(Add(body ? Position(body) : kZero, V{0, 0, 0.4f}), Position(hero)), kZero, kZero, kZero, body);
  LoseLife(v, damage);
  HitFeedback();
  NewFallStart(hero, v);
  // An exact test is enough because LoseLife clamps and rounds: 0.4 points left become 0 and the
  // hero dies.
  if (v->i_Health == 0) {
    Tarvek_StartDeath(hero, deathAction, kNoAction, 0, 0, 4.0f, deathAction == 405 ? 1 : 0);
    *dead = 1;
    return;
  }
  // Used when the caller has already chosen the motion, as the behaviour 9 branch does with its
  // fall; only the damage, mark and feedback apply.
  if (hurtAction == kNoAction) return;
  Tarvek_fn_PlayReaction(hero, 3, 0.7f);
  Tarvek_fn_NotifySpecialActor(hero, 340, nullptr);
  AI_EvalFunc_ACTSetAction_C(hero, hurtAction);
  // Among the trap types only 13, with action 419, is a knock-down. It also releases the fight
  // target, which the plain hurt below keeps.
  if (KnockDown(g)) {
    v->o_FightTarget.ul_Word = 0;
    v->b_GuardTargetLock = 0;
    v->i_Behaviour = 18;
    v->i_SubState = 1803;
    Tarvek_fn_StartFootPlacementBlend(hero, 0, 5.0f, 0.0f);
    AI_EvalFunc_AITrackChange_C(2, r.knockDownRecovery);
  } else {
    AI_EvalFunc_DYNSetFlags_C(hero, 0, kSweptCollision);
    v->i_MoveSpeed = 2;
    v->i_Behaviour = 19;
    v->i_SubState = 1900;
    AI_EvalFunc_AITrackChange_C(2, r.hurtRecovery);
  }
}

void Tarvek_fn_bProcessTrapMessages(OBJ_tdst_GameObject* hero, const AI_tdst_Message* message, i32* out) {
  MOD_ProcFrame frame(hero);
  *out = 0;
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || !message) return;
  const HurtRefs& r = Refs();
  const AI_tdst_Message& m = *message;
  // A type word of 0x21 has 1 in the low bits, a trap hurt, and 2 here, the trap type.
  const i32 t = (m.i_Type >> 4) & 0xF;
  const i32 act = v->i_CurrentAction;
  const bool specialHurt = act == 405 || act == 406 || act == 407;
  if (v->i_Behaviour == 21) {
    const bool fatal = t == kFatalTrap && v->i_DebugFlyMark == 0;
    const bool special = t == 2 && m.f_Float1 == kSpecialHit && !specialHurt;
    // In behaviour 21 only a first fatal trap, or a special hit whose own actions are not yet
    // playing, gets through. Others leave out at 0, and Tarvek_fn_bProcessHurtMessages then
    // reports them as handled.
    if (!fatal && !special) return;
  }
  if (v->i_Behaviour == 1 || v->i_Behaviour == 23) return;
  // These collision changes come before ChooseTrapHit, so they also happen for a type 5 variant
  // that is then refused.
  Tarvek_fn_ResetZdeCentres(hero);
  AI_EvalFunc_COLSetZDEActivation_C(hero, 0x13, 0);
  if (t != 10) AI_EvalFunc_COLSetZDEFlags_C(hero, 0, 0x208);
  const bool airborne = act >= 202 && act <= 205;
  if (t == kFatalTrap) {
    FatalTrap(hero, v, m, r);
    *out = 1;
    return;
  }
  TrapHit h;
  if (!ChooseTrapHit(hero, v, m, t, airborne, &h)) return;
  Tarvek_fn_SetWeaponActivation(hero, -1, 0);
  Tarvek_fn_SetWeaponModifierActivation(hero, -1, 0);
  Play(hero, r.trapSound);
  const float damage = m.f_Float1;
  i32 dead = 0;
  const i32 b = v->i_Behaviour;
  // The running fight move is ended first, according to its substate. If the hero survives,
  // Tarvek_TakeDamage changes track 2 once more, to a recovery function.
  if (Fighting(b)) {
    const i32 state = v->i_SubState;
    if (state == 1142) {
      AI_EvalFunc_AITrackChange_C(2, r.fightStance);
    } else if (state >= 1143 && state <= 1145) {
      i32 answer = 0;
      ActorModels_HeroInteraction(MOD_Object(r.dispatcher), hero, v->o_FightTarget.Get(), act == 591 ? 8 : 5,
                                  &answer);
      AI_EvalFunc_AITrackChange_C(2, r.fightStance);
    } else if (state == 1601 || state == 1602) {
      AI_EvalFunc_DYNSetFlags_C(hero, kSweptCollision, 0);
      AI_EvalFunc_AITrackChange_C(2, r.fightStance);
    }
    Apply(hero, h);
    Tarvek_TakeDamage(hero, damage, h.hurt | kForceRestart, h.death, &dead);
  } else if (b == 7 || (b == 8 && !airborne) || v->i_AirLandingMark || v->b_KnockedOff ||
             act == v->i_PoleLandAction) {
    Tarvek_TakeHitAndFall(hero, damage);
  } else if (b == 9) {
    Apply(hero, h);
    v->f_KnockOffTime = Now();
    // Pushes the hero backward from his new sight: (1,0,0) gives a speed of (-3,0,0). A hit that
    // sets no sight gives zero speed.
    const V speed = Mul(h.sight, -3.0f);
    AI_EvalFunc_DYNSetSpeed_C(hero, &speed);
    Tarvek_fn_TransitionToFall(hero, 396, 0, 0, kNoAction, 0, 0, 0);
    // No hurt action is passed, so the fall action 396 started just above is not replaced.
    Tarvek_TakeDamage(hero, damage, kNoAction, h.death, &dead);
  } else {
    Apply(hero, h);
    if (h.death != 405) AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
    Tarvek_TakeDamage(hero, damage, h.hurt | kForceRestart, h.death, &dead);
  }
  *out = 1;
}

void Tarvek_fn_bProcessHurtMessages(OBJ_tdst_GameObject* hero, const AI_tdst_Message* message, i32* out) {
  MOD_ProcFrame frame(hero);
  *out = 0;
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || !message) return;
  const HurtRefs& r = Refs();
  const AI_tdst_Message& m = *message;
  if (v->i_CurrentAction == 382 || v->i_CurrentAction == 383) return;
  if (v->b_InputEnabled == 0) return;
  // The second test keeps an unresolved, null linkedMove from matching an empty track.
  if (AI_EvalFunc_AITrackGet_C(2) == r.linkedMove && r.linkedMove) return;
  // A wrong message id is only reported; the message is still processed by its type.
  if (m.i_Id != kHurtMessage) MOD_Report("Tarvek->ProcessHurtMessages : Message ID is not Hurt type.");
  const i32 type = m.i_Type & 0xF;
  const i32 sub = (m.i_Type >> 4) & 0xF;
  if (type == kTrapHurt) {
    i32 handled = 0;
    Tarvek_fn_bProcessTrapMessages(hero, message, &handled);
    // A refused trap falls through to the tests below.
    if (handled) {
      Tarvek_fn_StopSecondaryAction222(hero);
      Tarvek_fn_SetGlowLayer(hero, 0, 0.5f);
      *out = 1;
      return;
    }
  }
  const i32 b = v->i_Behaviour;
  // The message is consumed without effect, so the caller sees it as handled.
  if (b == 1 || b == 21 || b == 23) {
    *out = 1;
    return;
  }
  if (type == 4 || type == 6) {
    if (sub != 1) return;
    // Whatever the hero holds is released before the melee hit is processed, by the routine that
    // fits the substate.
    if (b == 25) {
      if (v->i_SubState == 2501 || v->i_SubState == 2502)
        Tarvek_DropHeldObject(hero);
      else if (v->i_SubState == 2503)
        Tarvek_LetGoOfIoObject(hero);
    }
    Tarvek_fn_ProcessMeeleeWeaponHits(hero, message);
    Tarvek_fn_StopSecondaryAction222(hero);
    Tarvek_fn_SetGlowLayer(hero, 0, 0.5f);
    Tarvek_fn_NotifySpecialActor(hero, 338, m.pst_Sender.get());
    *out = 1;
    return;
  }
  // Type 5 is passed over silently. A refused trap hit also arrives here and is reported; in both
  // cases out stays 0.
  if (type != kIgnoredHurt) MOD_Report("Tarvek->fn_bProcessHurtMessages : Invalid or untreated hurt type.");
}
