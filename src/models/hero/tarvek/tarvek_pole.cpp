// The hero on a pole or a rope (behaviour 9): held on the support every
// frame, climbing and sliding with the stick, turning on the rope, starting
// rope swings, attacking, and leaving by the ground, a release or a jump;
// and the catch of nearby poles and beams while the hero moves.
#include <cmath>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_snd.h"
#include "models/hero/tarvek/tarvek_rope_ops.h"
#include "models/hero/tarvek/tarvek_support_common.h"
#include "sound/sndi/sndi.h"

using namespace tarvek_support;
namespace rope = tarvek_rope;

namespace {

// Runs three routines, each handed to RunRoutine together with Resolve, which fills the shared
// g_Refs. Climb begins with HoldOn, and the Hold it returns (segment, ends, axis, nearest point)
// feeds the ways off, the attack, the search for the bottom and the stick handling that follow.
// What must last from one pass to the next sits in the hero's variables, such as the support
// object, the facing on a rope and the slide sound handle. Attack goes back to Climb through
// g_Refs.climb, while Scan hands the hero to an orient move that leads to beamWalk or hold.
constexpr u32 kSupports = 112u;  // columns, poles and ropes
constexpr u32 kPole = 32u, kRope = 64u;
constexpr i32 kGround = 64, kWall = 128, kStopContact = 0x100000, kLastRayHit = 0xffff;
constexpr i32 kNoReport = -1;  // a report search found none (else a selection word)
constexpr i32 kAtEnd1 = 0, kAtEnd0 = 1;  // the chain search's end of the entry
constexpr float kPi = 3.14159265f;

// Engine handles shared by the routines here. They stay null or 0 until Resolve has run.
struct Refs {
  AI_tdst_Function* climb = nullptr;
  AI_tdst_Function* attack = nullptr;
  AI_tdst_Function* ropeSwing = nullptr;
  AI_tdst_Function* circle = nullptr;
  AI_tdst_Function* beamWalk = nullptr;
  AI_tdst_Function* hold = nullptr;
  AI_tdst_Model* standModel = nullptr;
  u32 heroObject = 0, rayOwner = 0, marker = 0, upper = 0, particles = 0, slideSound = 0;
};
Refs g_Refs;

void Resolve() {
  g_Refs.climb = MOD_ResolveFunction(0xbb000024u);
  g_Refs.attack = MOD_ResolveFunction(0x33000926u);
  g_Refs.ropeSwing = MOD_ResolveFunction(0x33000641u);
  g_Refs.circle = MOD_ResolveFunction(0x33000bb9u);
  g_Refs.beamWalk = MOD_ResolveFunction(0x057cca46u);
  g_Refs.hold = MOD_ResolveFunction(0x4e000910u);
  g_Refs.standModel = MOD_ResolveModel(0x33000a8du);
  g_Refs.heroObject = MOD_ResolveObject(0xcc000431u);
  g_Refs.rayOwner = MOD_ResolveObject(0x330057fdu);
  g_Refs.marker = MOD_ResolveObject(0xbb0000ddu);
  g_Refs.upper = MOD_ResolveObject(0xbb0000dau);
  g_Refs.particles = MOD_ResolveObject(0x2e004f22u);
  g_Refs.slideSound = MOD_ResolveSound(0xf00300fcu);
}

void MoveMarker(u32 marker, const V& at) {
  if (OBJ_tdst_GameObject* o = MOD_Object(marker)) SetPosition(o, at);
}

// Which end is which depends on how the entry was last oriented. After orienting along kUp, the
// code takes 0 as the lower end and 1 as the upper one.
V End(i32 e, i32 k) {
  V p;
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, k, &p);
  return p;
}

// A handle of -2 means that no slide sound is held. The handle is reset even when sound is off, so
// that the next slide can start a sound again.
void StopSlideSound(Tarvek_tdst_Vars* v, float fade = 0.0f) {
  if (v->i_SlideSoundHandle != -2 && AI_SNDIsOn()) SNDI_Stop(v->i_SlideSoundHandle, fade);
  v->i_SlideSoundHandle = -2;
}

// The action becomes a; the slide sound stops when it changes.
void PlayStoppingSlide(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, i32 a) {
  if (Action(hero) == a) return;
  StopSlideSound(v);
  Play(hero, a);
}

// Shared by both ways into the rope swing: a grab in mid-swing passes strength 2, button 5 on a
// rope passes 1.
void StartSwingValues(Tarvek_tdst_Vars* v, float strength) {
  v->b_RopeSwinging = 1;
  v->f_RopeSwingTimer = -1.0f;
  v->f_ClimbStartTime = -1.0f;
  v->i_RopeSwingStep = 0;
  v->i_RopeSwingState = 0;
  v->f_RopeSwingStartTime = Now();
  v->f_RopeSwingStrength = strength;
}

void Particle(const V& at) {
  const V x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f};
  AI_EvalFunc_GROAddElement_C(MOD_Object(g_Refs.particles), &at, &x, &y, &kUp, nullptr);
}

bool RunsStandModel(OBJ_tdst_GameObject* o) {
  if (!o || !g_Refs.standModel || !AI_EvalFunc_OBJTestIdentityFlags_C(o, 32)) return false;
  AI_tdst_Instance* instance = AIC_GetObjectInstance(plat::PtrToWord(o));
  return instance && instance->pst_Model.get() == g_Refs.standModel;
}

// What the hold steps found.
struct Hold {
  // Both stay -1 when nothing can be held. Since -1 has every bit set, kind must be tested for >=
  // 0 before its pole and rope bits are looked at.
  i32 entry = -1;
  i32 kind = -1;
  V h{}, a{}, b{}, axis = kUp, p{};
};

// Finds the support nearest to the hold point h, moves the hero onto it and keeps only his speed
// along it. On a rope he also becomes a child of the rope object. If no finite segment is found it
// reports and returns early, leaving the hero where he is with entry and kind at -1.
Hold HoldOn(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  Hold k;
  k.h = Add(Position(hero), Banking(hero));
  AI_EvalFunc_COLDetectSphere_C(hero, 0, &k.h, 2.0f);
  k.entry = AI_EvalFunc_COLDetectFindNearest_C(0, &k.h, 1, static_cast<i32>(kSupports));
  k.p = Position(hero);
  if (k.entry >= 0 && !FiniteSegment(k.entry)) k.entry = -1;
  if (k.entry < 0) {
    MOD_Report("Tarvek->ClimbPoleOrRope : no segment to hold");
    return k;
  }
  k.kind = AI_EvalFunc_COLDetectGetFlags_C(0, k.entry);
  // Must come before the ends are read: it makes a the lower end, b the upper one, and the axis
  // point upwards. NearTop and the chain searches rely on that.
  AI_EvalFunc_COLDetectOrientSegment_C(0, k.entry, &kUp);
  k.a = End(k.entry, 0);
  k.b = End(k.entry, 1);
  k.axis = Unit(Sub(k.b, k.a));
  MoveMarker(g_Refs.upper, k.b);
  AI_EvalFunc_COLDetectGetNearestPointTo_C(0, k.entry, &k.h, &k.p);
  const float radius = AI_EvalFunc_COLDetectGetRadius_C(0, k.entry);
  v->f_ClimbSegmentRadius = radius;
  V dir;
  AI_EvalFunc_COLDetectGetDirection_C(0, k.entry, &dir);
  // The segment's direction is turned about the axis by its angle to the hero's sight. The result
  // gives both the side of the pole he is placed on and the way he faces there.
  const V facing = Rotate(dir, k.axis, -SignedAngle(Sight(hero), dir, k.axis));
  const bool pole = (static_cast<u32>(k.kind) & kPole) != 0, onRope = (static_cast<u32>(k.kind) & kRope) != 0;
  V q = k.p;
  if (pole) {
    if (radius < 0.1f || radius > 0.4f) MOD_Report("Tarvek->ClimbPoleOrRope : pole radius out of 0.1..0.4", radius);
    // The hero hangs off the pole by its radius plus 0.5, so a radius of 0.2 puts him 0.7 from the
    // axis point.
    q = Sub(k.p, Mul(facing, radius + 0.5f));
    // The surface is looked up only while its kind is still 0. Ids 33 to 35 give 2, which later
    // lets the slide throw particles, and other ids give 1. If the ray hits nothing the kind stays
    // 0 and the next pass tries again.
    if (v->i_ClimbSurfaceKind == 0) {
      const V ray = Sub(k.p, q);
      if (AI_EvalFunc_COLRayCastEx_C(MOD_Object(g_Refs.rayOwner), &q, &ray, -1, 0, 0, 2,
                                     AI_EvalFunc_COLGetZDEFlags_C(hero), MOD_Object(g_Refs.heroObject))) {
        const i32 id = AI_EvalFunc_COLGetReportSurfaceId_C(hero, kLastRayHit);
        v->i_ClimbSurfaceKind = id >= 33 && id <= 35 ? 2 : 1;
      }
    }
  } else if (radius != 0.0f) {
    MOD_Report("Tarvek->ClimbPoleOrRope : a radius on a segment that is no pole", radius);
  }
  MoveMarker(g_Refs.marker, k.p);
  if (onRope) {
    const i32 act = v->i_CurrentAction;
    // v_ClimbFacing already holds the new heading while a turn action plays. Orienting to it now
    // would snap the hero round before the action has turned him.
    const bool turning = (act == v->i_ClimbTurnAction1 || act == v->i_ClimbTurnAction2) && !Finished(hero);
    if (!turning) Orient(hero, v->v_ClimbFacing, k.axis);
  } else if (pole) {
    Orient(hero, facing, k.axis);
  }
  // The nearest point was sought from h, one banking vector above the position, so the same vector
  // is taken off again here.
  SetPosition(hero, Sub(q, Banking(hero)));
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
  // Drops the speed across the support so that he cannot drift off it. With an upright axis, a
  // speed of (1, 0, -3) becomes (0, 0, -3).
  const V along = Mul(k.axis, Dot(speed, k.axis));
  AI_EvalFunc_DYNSetSpeed_C(hero, &along);
  if (onRope) {
    OBJ_tdst_GameObject* o = AI_EvalFunc_COLDetectGetObject_C(0, k.entry);
    OBJ_tdst_GameObject* held = v->o_ClimbSupport.Get();
    // The first contact with a rope sets the grab direction, starts a free swing and clears the
    // swinging flag. Passing on to another rope object only sets the direction there, so a swing
    // under way keeps its state.
    if (!held) {
      rope::SetGrabDirection(o, v->v_ClimbFacing);
      rope::StartFreeSwing(o);
      v->b_RopeSwinging = 0;
    } else if (held != o) {
      rope::SetGrabDirection(o, v->v_ClimbFacing);
    }
    v->o_ClimbSupport.Set(o);
    // The father is set anew in each pass, because the nearest segment may now belong to another
    // object.
    AI_EvalFunc_OBJDetachFather_C(hero);
    AI_EvalFunc_OBJSetFather_C(hero, o);
  }
  if (pole) {
    const V focus = Sub(k.p, kUp);
    Tarvek_fn_SetCameraFocusPoint(hero, &focus);
  }
  return k;
}

bool NoChain(const Hold& k, const V& direction) {
  // The search takes its own code for the end, not the end's index: kAtEnd1 is 0 and kAtEnd0 is 1.
  // An upward direction looks for a neighbour at the top end, any other at the bottom end.
  const i32 end = direction.z > 0.0f ? kAtEnd1 : kAtEnd0;
  return AI_EvalFunc_COLDetectFindConnectedAlong_C(0, k.entry, 1, static_cast<i32>(kSupports), &direction, end) < 0;
}
// Measured from the hold point h, not from the hero's position.
bool NearTop(const Hold& k) { return k.entry >= 0 && Length(Sub(k.b, k.h)) < 1.1f; }

// Ends the hold on the ground. The support is read before its reference is cleared, because the
// rope calls still need it.
int Land(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, bool onRope) {
  StopSlideSound(v);
  AI_EvalFunc_OBJDetachFather_C(hero);
  OBJ_tdst_GameObject* held = v->o_ClimbSupport.Get();
  if (onRope) {
    v->o_InteractionObject.Set(rope::GrabObject(held));
    rope::StartFreeSwing(held);
    rope::ReleaseAll(held);
  } else {
    Tarvek_fn_StartZdeCentreBlend(hero, &kZero, 0.2f);
  }
  v->o_ClimbSupport.Set(nullptr);
  AI_EvalFunc_COLSetZDEFlags_C(hero, 0, 2);
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
  // Only the size of the vertical speed counts: -9 picks the fast landing, -8 still the normal
  // one.
  const i32 t = std::fabs(speed.z) > 8.0f ? v->i_ClimbLandFastAction : v->i_ClimbLandAction;
  Tarvek_fn_SetCameraFocusPoint(hero, &kZero);
  i32 pushed = 0;
  Tarvek_PushAwayFromBlocker(hero, &pushed);
  // A hero pushed aside by a blocker goes into a fall with the landing action instead of moving on
  // foot.
  if (pushed) {
    Fall(hero, t);
  } else {
    v->o_InteractionObject.Set(nullptr);
    Tarvek_fn_TransitionToMovement(hero, 0, t, 80, 4);
    v->v_RefSight = Neg(Sight(hero));
  }
  Tarvek_fn_StartFootPlacementBlend(hero, 1, -1.0f, 0.0f);
  return Restart();
}

// On a rope he simply drops with action 259. On a pole he first turns towards a direction snapped
// to the pole's axes, and the circle function takes over with the start values stored here.
int JumpOff(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Hold& k, bool onRope) {
  StopSlideSound(v);
  AI_EvalFunc_COLSetZDEFlags_C(hero, 0, 2);
  if (onRope) {
    OBJ_tdst_GameObject* held = v->o_ClimbSupport.Get();
    AI_EvalFunc_OBJDetachFather_C(hero);
    rope::StartFreeSwing(held);
    rope::ReleaseAll(held);
    Fall(hero, 259);
    return Restart();
  }
  Tarvek_fn_StartZdeCentreBlend(hero, &kZero, 0.2f);
  OBJ_tdst_GameObject* pole = v->o_InteractionObject.Get();
  const V sight = Sight(hero);
  V f;
  // With the stick pushed, f is the reverse of the snapped stick direction. Otherwise it is his
  // own flat sight, snapped but not reversed.
  if (v->f_StickRatio > 0.25f) {
    V stick;
    Tarvek_fn_vGetStickWorldDirection(hero, &stick);
    Tarvek_fn_vSnapDirToObjectAxes(hero, pole, &stick, &f);
    f = Neg(f);
  } else {
    V flat = Flat(sight);
    Tarvek_fn_vSnapDirToObjectAxes(hero, pole, &flat, &f);
  }
  v->o_ClimbSupport.Set(nullptr);
  v->i_JumpOffSide = 0;
  // t tells how much of the turn is already done: 1 when the sight agrees with f, 0.5 at a right
  // angle, 0 when it is opposite.
  const float t = Clamp(1.0f - std::fabs(SignedAngle(sight, f, kUp)) / kPi, 0.0f, 1.0f);
  Tarvek_fn_ChangeBehaviour(hero, g_Refs.circle, 249, 4, 1043);
  const float frames = static_cast<float>(AI_EvalFunc_ANIGetLayerFrameCount_C(hero, 0));
  // Skips the part of the action that is not needed, but never more than half: t = 0.25 starts a
  // quarter of the way in, t = 0.8 starts at the middle. The behaviour change has to come first,
  // as this acts on the layer it leaves behind.
  AI_EvalFunc_ANISetLayerFrame_C(hero, 0, frames * std::fmin(t, 0.5f), 1);
  v->f_TurnStartTime = Now();
  // The turn takes the share that is left, so t = 0.75 leaves a quarter of the action's duration.
  v->af_TurnDuration[0] = (1.0f - t) * AI_EvalFunc_ACTGetActionDuration_C(hero, 249);
  v->v_OrientStartSight = sight;
  v->av_StepSight[0] = f;
  const V p = Position(hero);
  // Takes x and y from the point on the pole but the height from the hero, so this start position
  // lies level with him on the pole.
  v->v_OrientStartPos = V{k.p.x, k.p.y, p.z};
  v->v_JumpStartPos = p;
  v->f_FallStartZ = p.z;
  v->b_Descending = 0;
  v->o_InteractionObject.Set(nullptr);
  Tarvek_SetupZde(hero, 0);
  return Restart();
}

void BlendEntryOne(OBJ_tdst_GameObject* hero, float w) {
  AI_EvalFunc_ANIBlendReset_C(hero);
  AI_EvalFunc_ANIBlendSetWeight_C(hero, 1, w);
  AI_EvalFunc_ANIBlendSetEntryFlags_C(hero, 1, 1, 0);
}

// One pass on the support. It holds first, so that the tests below use the current segment, and
// tries the ways off before attacking, turning, sliding and climbing. The order is a priority: a
// branch that returns keeps the later ones from running.
int Climb(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  const Hold k = HoldOn(hero, v);
  const bool pole = k.kind >= 0 && (static_cast<u32>(k.kind) & kPole);
  const bool onRope = k.kind >= 0 && (static_cast<u32>(k.kind) & kRope);
  OBJ_tdst_GameObject* held = v->o_ClimbSupport.Get();

  // A grab made in mid-swing carries its swing over once, then clears the flag. The proximity
  // factor is kept within 0.4 to 0.75 and scaled by the angle against 45 degrees: proximity 0.8
  // and an angle of 0.785398 give 0.6.
  if (v->b_GrabWithSwing) {
    const float a = rope::SwingAngle(held);
    float proximity = 0.0f;
    Tarvek_fn_fGetProximityCoef(hero, v->o_InteractionObject.Get(), &proximity);
    const float c = Clamp(proximity * 0.75f, 0.4f, 0.75f);
    rope::StartSwing(held, 1, 0.0f, 0.0f, c * a / 0.785398f);
    v->v_GrabSpeed.z = 0.0f;
    v->b_GrabWithSwing = 0;
    StartSwingValues(v, 2.0f);
    Play(hero, 264);
    return SwitchTo(g_Refs.ropeSwing);
  }

  if (AI_EvalFunc_COLHasReport_C(hero, kGround)) {
    // Ground contact with an object that runs standModel does not count as landing, so the hero
    // stays on his support and goes idle.
    if (RunsStandModel(AI_EvalFunc_COLGetReportOther_C(hero, kGround))) {
      if (!Item(hero, 1)) Play(hero, v->i_ClimbIdleAction);
      return Restart();
    }
    return Land(hero, v, onRope);
  }
  if (AI_EvalFunc_COLFindReportBySurface_C(hero, kGround, 32) != kNoReport ||
      AI_EvalFunc_COLFindReportBySurface_C(hero, kWall, 8) != kNoReport) {
    Tarvek_fn_ReleaseFromColumn(hero, -2);
    return Restart();
  }
  if (pole) {
    OBJ_tdst_GameObject* o = v->o_InteractionObject.Get();
    if (o && AI_EvalFunc_OBJTestTypeFlags_C(o, 8)) {
      Tarvek_fn_ReleaseFromColumn(hero, -2);
      return Restart();
    }
    if (PressedWithin(hero, v, 0, 0.15f)) return JumpOff(hero, v, k, false);
  }
  // Leaves a rope on button 1, or when the rope itself no longer reports a grab.
  if (onRope && (JustPressed(hero, v, 1) || rope::GrabState(held) == 0)) return JumpOff(hero, v, k, true);

  // The press is kept pending, since an action with item 1 must finish before the strike can
  // start. By then the flag is set again only if the press is at most 0.2 old.
  if (JustPressed(hero, v, 2)) v->b_SwordAttackPending = 1;
  if ((!Item(hero, 1) || Finished(hero)) && v->b_SwordAttackPending) {
    StopSlideSound(v);
    v->b_SwordAttackPending = PressedWithin(hero, v, 2, 0.2f) ? 1 : 0;
    v->i_HangCornerPending = 0;
    v->b_SwordDrawn = 1;
    Play(hero, v->i_ClimbAttackStartAction);
    return SwitchTo(g_Refs.attack);
  }
  if (pole && JustPressed(hero, v, 1)) {
    Tarvek_fn_ReleaseFromColumn(hero, -2);
    return Restart();
  }
  const i32 act = v->i_CurrentAction;
  const float x = v->v_StickInput.x, y = v->v_StickInput.y;
  if ((act == v->i_ClimbTurnAction1 || act == v->i_ClimbTurnAction2) && !Finished(hero)) {
    float w = y < 0.0f ? std::fmin(-y, 1.0f) : 0.0f;
    // At the upper end, with no segment to climb on to, the upward blend is taken out so that the
    // turn does not carry him past it.
    if (NoChain(k, kUp) && (NearTop(k) || AI_EvalFunc_COLHasReport_C(hero, kStopContact))) w = 0.0f;
    BlendEntryOne(hero, w);
    return Restart();
  }
  // No sliding, climbing or new turn until the rope has settled.
  if (onRope && !rope::IsSettled(held, 0.1f)) {
    if (Action(hero) != v->i_ClimbIdleAction) Play(hero, v->i_ClimbIdleAction);
    return Restart();
  }

  // The bottom of the lowest segment.
  V c = Add(Position(hero), Mul(Banking(hero), 0.5f));
  // HoldOn keeps him radius + 0.5 away from the pole, so the point is moved forward by the same
  // amount to lie on it.
  if (pole) c = Add(c, Mul(Sight(hero), 0.5f + v->f_ClimbSegmentRadius));
  i32 lowest = -1;
  float best = 100.0f;
  const i32 count = AI_EvalFunc_COLDetectGetCount_C(0);
  // Picks the support whose upper end is nearest to c, from those closer than 100. Each entry is
  // oriented upwards first, or End(e, 1) could be its lower end. Whether nothing hangs below it is
  // settled by the chain search after the loop.
  for (i32 e = 0; e < count; ++e) {
    if (AI_EvalFunc_COLDetectGetType_C(0, e) != 1 || !(AI_EvalFunc_COLDetectGetFlags_C(0, e) & kSupports) ||
        !FiniteSegment(e))
      continue;
    AI_EvalFunc_COLDetectOrientSegment_C(0, e, &kUp);
    const float d = Length(Sub(End(e, 1), c));
    if (d < best) {
      best = d;
      lowest = e;
    }
  }
  bool atBottom = false;
  const V down{0.0f, 0.0f, -1.0f};
  if (lowest >= 0 &&
      AI_EvalFunc_COLDetectFindConnectedAlong_C(0, lowest, 1, static_cast<i32>(kSupports), &down, kAtEnd0) < 0) {
    const V e0 = End(lowest, 0), e1 = End(lowest, 1);
    const float e = Length(Sub(e0, c));
    // Within 0.5 of the lower end he stops sliding and idles. Within 0.4 he is also pinned just
    // past that end: an end at height 2.0 on an upright pole holds him at 1.95.
    if (e <= 0.5f) {
      PlayStoppingSlide(hero, v, v->i_ClimbIdleAction);
      atBottom = true;
      if (e < 0.4f) {
        V p = Sub(e0, Mul(Unit(Sub(e1, e0)), 0.05f));
        if (pole) p = Sub(p, Mul(Sight(hero), v->f_ClimbSegmentRadius + 0.5f));
        SetPosition(hero, p);
        AI_EvalFunc_DYNSetSpeed_C(hero, &kZero);
        AI_EvalFunc_ANISetLayerMode_C(hero, 0, 3);
      }
    }
  }
  // A positive stick y means down, and down is a slide, not a climb.
  if (!atBottom && y > 0.25f && !Item(hero, 1)) {
    const float now = Now();
    // Leaves at least 0.1 between two particles.
    if (v->i_ClimbSurfaceKind == 2 && now - v->f_SlideParticleTime >= 0.1f) {
      Particle(k.p);
      v->f_SlideParticleTime = now;
    }
    if (Action(hero) != v->i_ClimbSlideAction) {
      // Starts a sound only when none is held, otherwise the old handle would be lost and could
      // not be stopped.
      if (v->i_SlideSoundHandle == -2)
        v->i_SlideSoundHandle = AI_EvalFunc_SNDPlayMenuSound_C(hero, 2, g_Refs.slideSound);
      Play(hero, v->i_ClimbSlideAction);
    }
    // Stick ratio 0.8 gives 7.5 and 1.0 gives 15. Anything up to about 0.73 stays at the floor of
    // 5.
    AI_EvalFunc_ANISetLayerWeight_C(hero, 0, std::fmax(5.0f, (v->f_StickRatio - 0.6f) / 0.4f * 15.0f));
    return Restart();
  }
  if (Item(hero, 1) && !Finished(hero)) return Done();
  if (onRope && Down(hero, v, 5) && !Item(hero, 4)) {
    StartSwingValues(v, 1.0f);
    Play(hero, 266);
    return SwitchTo(g_Refs.ropeSwing);
  }
  if (v->f_StickRatio <= 0.25f) {
    // Action 248 may play to its end before the idle action replaces it.
    if (act != v->i_ClimbIdleAction && !(act == 248 && !Finished(hero))) Play(hero, v->i_ClimbIdleAction);
  } else {
    if (!Item(hero, 4) && (x > 0.5f || x < -0.5f)) {
      const float side = x > 0.5f ? 1.0f : -1.0f;
      // The stored facing makes its quarter turn at once. The hero follows through the turn
      // action, and HoldOn orients him to the new facing when that has finished.
      v->v_ClimbFacing = Rotate(v->v_ClimbFacing, kUp, -side * 1.570796f);
      rope::ReleaseAll(held);
      rope::SetGrabDirection(held, v->v_ClimbFacing);
      rope::AddImpulse(held, Mul(SideAxis(hero), 250.0f * side));
      Play(hero, (side > 0.0f ? v->i_ClimbTurnAction1 : v->i_ClimbTurnAction2) | kForced);
      return Restart();
    }
    // Leaning sideways slows the climb: x = 0.3 with y = -0.9 gives min(0.9, 0.7) = 0.7. Without
    // an upward stick the weight is 0.
    const float w = y < 0.0f ? std::fmin(-y, 1.0f - std::fabs(x)) : 0.0f;
    const V along = y < 0.0f ? kUp : down;
    // He stops only when no segment goes on in the stick's direction and he is also near the top
    // or has a stop contact.
    if (NoChain(k, along) && (NearTop(k) || AI_EvalFunc_COLHasReport_C(hero, kStopContact))) {
      PlayStoppingSlide(hero, v, v->i_ClimbIdleAction);
      return Restart();
    }
    if (Action(hero) != v->i_ClimbMoveAction) Play(hero, v->i_ClimbMoveAction);
    if (AI_EvalFunc_ANIBlendHasEntry_C(hero, 1)) {
      BlendEntryOne(hero, w);
      AI_EvalFunc_ANIRefreshPose_C(hero);
    }
    if (onRope) {
      // A new random push is drawn only now and then, but the last one is applied in every
      // climbing pass, so the rope sways instead of trembling.
      if (AI_EvalFunc_AIEvery11Frames_C(hero))
        v->v_RopeSwayImpulse =
            V{AI_EvalFunc_MATHRandFloat_C(-20.0f, 20.0f), AI_EvalFunc_MATHRandFloat_C(-20.0f, 20.0f), 0.0f};
      rope::AddImpulse(held, v->v_RopeSwayImpulse);
    }
  }
  // act was read before the stick handling, so this sees the action he came in with even if
  // another has just started. The earlier in that action, the larger f: frame 10 of 40 gives 0.75
  // * 0.7 = 0.525, used as the sound's fade and, on a rope, for a push of 157.5 along his sight.
  if (act == 233 || act == 258) {
    const float frames = static_cast<float>(AI_EvalFunc_ANIGetLayerFrameCount_C(hero, 0));
    const float f = frames > 0.0f ? (1.0f - AI_EvalFunc_ANIGetLayerFrame_C(hero, 0) / frames) * 0.7f : 0.0f;
    StopSlideSound(v, f);
    if (onRope) rope::AddImpulse(held, Mul(Sight(hero), 300.0f * f));
  }
  return Done();
}

// The strike from a pole by the command, or the one from a rope.
i32 PoleStrike(OBJ_tdst_GameObject* hero) {
  // The idle action tells the supports apart: 228 is the one for a pole, anything else gets the
  // rope strike 274. On a pole, command 1 wins over command 2, and 241 is the strike when neither
  // is given.
  MOD_ProcFrame frame(hero);
  const Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || v->i_ClimbIdleAction != 228) return 274;
  i32 c1 = 0, c2 = 0;
  Tarvek_fn_bIsCommand(hero, 1, &c1);
  Tarvek_fn_bIsCommand(hero, 2, &c2);
  return c1 ? 240 : (c2 ? 242 : 241);
}

int Attack(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  OBJ_tdst_GameObject* o = v->o_InteractionObject.Get();
  if (o && AI_EvalFunc_OBJTestTypeFlags_C(o, 8)) {
    Tarvek_fn_ReleaseFromColumn(hero, -2);
    return Restart();
  }
  i32 event = 0;
  Tarvek_fn_bIsButtonEventRecent(hero, 0.01f, 5, &event);
  // Noted before the early return below, so that a press of button 5 during a running action is
  // not lost.
  if (event) v->i_HangCornerPending = 1;
  const bool finished = Finished(hero);
  if (!finished && Item(hero, 1)) return Done();
  // A further strike is tried before the way back to climbing. The wait action plays only when
  // neither applies and the last action has ended.
  if (Strike(hero, v, PoleStrike)) return Restart();
  if (BackFromStrikes(hero, v, v->i_ClimbIdleAction, v->i_ClimbReturnSecondaryAction)) return SwitchTo(g_Refs.climb);
  if (finished) Play(hero, v->i_ClimbAttackWaitAction);
  return Done();
}

// Looks for a beam or hold close to the moving hero. It acts only if the segment runs roughly the
// way he looks, and then starts an orient move to bring him onto it.
int Scan(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  if (v->f_StickRatio < 0.25f) return Restart();
  const V here = Position(hero);
  AI_EvalFunc_COLDetectSphereLocal_C(hero, 0, &kZero, 0.8f);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &here, 1, 0x8040a);
  if (e < 0 || !FiniteSegment(e)) return Done();
  const V toEnd = Sub(End(e, 0), here);
  // This can swap the ends, so a and b are read only afterwards.
  AI_EvalFunc_COLDetectOrientSegment_C(0, e, &toEnd);
  const V a = End(e, 0), b = End(e, 1);
  const V dir = Unit(Sub(b, a));
  const V sight = Sight(hero);
  const u32 flags = static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e));
  // The limit is about 80 degrees. Because the test is a negated less-than, an angle that is not a
  // number is refused too.
  if (!(AI_EvalFunc_MATHVecAngle_C(&sight, &dir) < 1.39624f)) return Done();
  if (flags & 0x80400u) {
    V target;
    // Asks for the point on the beam closest to him with a margin of 0.75, whereas the other kind
    // of segment below is entered at its end a.
    AI_EvalFunc_MATHSegmentClosestPointMargin_C(&here, &a, &b, 0.75f, &target);
    v->f_IdleTimerStart = Now();
    v->i_MoveSpeed = 323;
    AI_EvalFunc_COLSetZDEActivation_C(hero, 0, 19);
    AI_EvalFunc_COLSetZDEFlags_C(hero, 32, 0);
    Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &target, &dir, &kUp, 0.7f, 328, 0, g_Refs.beamWalk, 323);
    Tarvek_fn_StartBhv_OrientToObject(hero, 1, 1);
    Tarvek_fn_SetExpression(hero, 3, 1, 3.0f);
    v->i_Behaviour = 15;
    v->i_SubState = 1501;
    return Restart();
  }
  if (flags & 0xau) {
    // The sign against this sideways vector tells which way he looks across the segment, and so
    // picks the action and speed pair. A product of exactly 0 counts as the second side.
    const V side = Rotate(FlatUnit(dir), kUp, 1.570796f);
    const bool left = Dot(side, sight) > 0.0f;
    const i32 action = left ? 202 : 203;
    v->i_MoveSpeed = left ? 198 : 197;
    v->f_IdleTimerStart = Now();
    v->i_Behaviour = 8;
    v->i_SubState = 1081;
    AI_EvalFunc_COLSetZDEActivation_C(hero, 0, 19);
    Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &a, &dir, &kUp, 0.6f, action, 0, g_Refs.hold, -2);
    Tarvek_fn_StartBhv_OrientToObject(hero, 0, 0);
    Tarvek_fn_SetExpression(hero, 4, 1, 3.0f);
    return Restart();
  }
  return Done();
}

}  // namespace

int Tarvek_ClimbPoleOrRope() { return RunRoutine<Resolve, Climb>(); }
int Tarvek_PoleOrRopeAttack() { return RunRoutine<Resolve, Attack>(); }
int Tarvek_ScanForPoleOrBeam() { return RunRoutine<Resolve, Scan>(); }
