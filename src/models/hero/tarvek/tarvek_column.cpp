// The hero on a vertical column (behaviour 9): holding on, climbing and
// sliding, swinging round the column, jumping off or to a hang, leaving at
// the foot or over the top, and sword attacks from the column.
#include <cmath>
#include <initializer_list>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_snd.h"
#include "engine/obj/obj.h"
#include "models/hero/tarvek/tarvek_support_common.h"

using namespace tarvek_support;

namespace {

// kLastRayHit asks for the surface of the latest ray instead of a contact, so that ray must be the
// one just cast.
constexpr i32 kGround = 64, kLastRayHit = 0xffff;
constexpr float kHand = 0.55f;

struct Refs {
  AI_tdst_Function* climb = nullptr;
  AI_tdst_Function* swing = nullptr;
  AI_tdst_Function* attack = nullptr;
  AI_tdst_Function* inAir = nullptr;
  AI_tdst_Function* hang = nullptr;
  u32 heroObject = 0, rayOwner = 0, particles = 0;
  u32 gripSound = 0, slideSound = 0;
};
Refs g_Refs;

// Handed to RunRoutine as a template argument by the three routines at the end, which share these
// handles.
void Resolve() {
  g_Refs.climb = MOD_ResolveFunction(0x057cc848u);
  g_Refs.swing = MOD_ResolveFunction(0x330005a0u);
  g_Refs.attack = MOD_ResolveFunction(0x33000b82u);
  g_Refs.inAir = MOD_ResolveFunction(0xbb000016u);
  g_Refs.hang = MOD_ResolveFunction(0xbb000019u);
  g_Refs.heroObject = MOD_ResolveObject(0xcc000431u);
  g_Refs.rayOwner = MOD_ResolveObject(0x330057fdu);
  g_Refs.particles = MOD_ResolveObject(0x2e004f22u);
  g_Refs.gripSound = MOD_ResolveSound(0xf00300d7u);
  g_Refs.slideSound = MOD_ResolveSound(0xf00300d6u);
}

void Sound(OBJ_tdst_GameObject* hero, u32 sound) { AI_EvalFunc_SNDPlay_C(hero, 2, sound); }
// Called where the hero leaves the column, to undo the focus point that Holding and Swinging set
// on it.
void FocusOff(OBJ_tdst_GameObject* hero) { Tarvek_fn_SetCameraFocusPoint(hero, &kZero); }

// A height on the column snapped to the nearest half metre.
float Snap(float h) { return std::nearbyint(h / 0.5f) * 0.5f; }

// The filtered ray of the hero's probes: whether it meets anything.
bool Ray(OBJ_tdst_GameObject* hero, const V& from, const V& ray, i32 mode) {
  return AI_EvalFunc_COLRayCastEx_C(MOD_Object(g_Refs.rayOwner), &from, &ray, -1, 0, 0, mode,
                                    AI_EvalFunc_COLGetZDEFlags_C(hero), MOD_Object(g_Refs.heroObject)) != nullptr;
}

// Whether a collision object lies within the radius of the point (up to
// ten looked at).
bool Occupied(OBJ_tdst_GameObject* hero, const V& point, float radius) {
  // The first word gives the room in the list, and the objects would follow it; just the count is
  // used.
  u32 found[1 + 10] = {10};
  return AI_EvalFunc_COLGetCobObjectsNearPoint_C(hero, reinterpret_cast<u8*>(found), &point, radius, -1, 0, 0, 2, 10) >
         0;
}

// The first of a pair of actions in a pose of item flag 64, the second in
// one of flag 128; -1 (reported) in neither.
i32 Paired(OBJ_tdst_GameObject* hero, i32 first, i32 second) {
  // The two flags mark mirrored grips, so most column actions exist as a pair and the present pose
  // picks the matching one.
  if (Item(hero, 64)) return first;
  if (Item(hero, 128)) return second;
  MOD_Report("Tarvek->Column : pose without a side", first);
  return -1;
}
void PlayPaired(OBJ_tdst_GameObject* hero, i32 first, i32 second) {
  const i32 a = Paired(hero, first, second);
  if (a >= 0) Play(hero, a);
}

// A snapshot taken at the start of a routine: hand and d do not follow when the hero is moved
// afterwards.
struct Column {
  OBJ_tdst_GameObject* hero;
  Tarvek_tdst_Vars* v;
  OBJ_tdst_GameObject* column;
  V origin, axis;  // the column's foot and its banking
  V hand;          // 0.55 in front of the hero
  float d;         // hand height on the column
};

Column Measure(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  // Without a column the origin stays at zero and the axis points up, so the later sums still work
  // on plain values.
  Column c{hero, v, v->o_InteractionObject.Get(), kZero, kUp, kZero, 0.0f};
  if (c.column) {
    c.origin = Position(c.column);
    c.axis = Banking(c.column);
  }
  c.hand = Add(Position(hero), Mul(Sight(hero), kHand));
  // A straight distance from the foot, which equals the height along the column as long as the
  // hand is on its axis.
  c.d = Length(Sub(c.hand, c.origin));
  return c;
}

// The hands kept on the column at the snapped height.
V OnColumn(const Column& c, float h) { return Add(Sub(c.origin, Mul(Sight(c.hero), kHand)), Mul(c.axis, h)); }

void Toward(OBJ_tdst_GameObject* hero, const V& target, float rate) {
  const V p = Position(hero);
  V out;
  // Covers a share of the remaining way each frame: at rate 10 and a step of 0.02 s that is a
  // fifth, so the movement slows as it nears the target.
  AI_EvalFunc_MATHVecLerp_C(&p, &target, rate * Dt(), &out);
  SetPosition(hero, out);
}

// Runs each frame in sub-state 1095, straightening the hero by a tenth of the remaining tilt,
// until the leaving action ends or he stands on top and the player already steers.
int Leaving(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  v->o_InteractionObject.Set(nullptr);
  const V b = Banking(hero);
  V up;
  AI_EvalFunc_MATHVecLerp_C(&b, &kUp, 0.1f, &up);
  Orient(hero, Sight(hero), up);
  // Lets the player walk off early: the climb over the top need not play out once ground is
  // touched and the stick is pushed beyond 0.25.
  const bool onTop = v->i_CurrentAction == 294 && v->f_StickRatio > 0.25f && AI_EvalFunc_COLHasReport_C(hero, kGround);
  if (onTop || Finished(hero)) {
    AI_EvalFunc_COLSetZDEFlags_C(hero, 0, 8);
    AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
    Tarvek_fn_TransitionToMovement(hero, onTop ? -1 : 0, kNoTransition, 0, 0);
    Tarvek_fn_StartFootPlacementBlend(hero, 1, -1.0f, 0.0f);
    return Restart();
  }
  return Done();
}

bool Command(OBJ_tdst_GameObject* hero, i32 kind) {
  i32 r = 0;
  Tarvek_fn_bIsCommand(hero, kind, &r);
  return r != 0;
}

int JumpOff(const Column& c) {
  OBJ_tdst_GameObject* hero = c.hero;
  Tarvek_tdst_Vars* v = c.v;
  Sound(hero, g_Refs.gripSound);
  // Kept from before the behaviour change, because the final orientation is built from it.
  const V sight = Sight(hero);
  SetPosition(hero, Sub(Position(hero), Mul(sight, 0.01f)));
  const bool side = !Item(hero, 64);
  v->i_JumpOffSide = side ? 1 : 0;
  FocusOff(hero);
  Tarvek_fn_ChangeBehaviour(hero, g_Refs.inAir, side ? 217 : 218, 4, 1043);
  // Taken after the small step back. The height is where the fall is measured from when something
  // is caught in the air.
  const V p = Position(hero);
  v->v_JumpStartPos = p;
  v->f_FallStartZ = p.z;
  v->b_Descending = 0;
  AI_EvalFunc_OBJDetachFather_C(hero);
  v->o_ClimbSupport.Set(nullptr);
  v->o_InteractionObject.Set(nullptr);
  AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
  AI_EvalFunc_COLSetZDEFlags_C(hero, 0, 8);
  Orient(hero, FlatUnit(sight), kUp);
  return Restart();
}

// A swing round the column needs two free probe spheres beside it.
bool TrySwing(const Column& c) {
  OBJ_tdst_GameObject* hero = c.hero;
  // A stick to the right gives -1, which puts the probes at local x = +0.5 and later selects
  // action 308.
  const float s = c.v->v_StickInput.x > 0.0f ? -1.0f : 1.0f;
  AI_EvalFunc_COLSetCobFlags_C(hero, 0, -1);
  bool free = true;
  // Two overlapping spheres of radius 0.9, one further forward than the other, cover the space the
  // hero passes through.
  for (float back : {-0.4f, -0.7f}) {
    const V local{-0.5f * s, back, 0.9f};
    V world;
    AI_EvalFunc_MATHLocalToGlobal_C(hero, &local, &world);
    if (Occupied(hero, Add(Position(hero), world), 0.9f)) {
      free = false;
      // Leaves the loop instead of the function so that the collision flags changed above are put
      // back in both outcomes.
      break;
    }
  }
  AI_EvalFunc_COLSetCobFlags_C(hero, -1, 0);
  if (!free) return false;
  Sound(hero, g_Refs.gripSound);
  Play(hero, s < 0.0f ? 308 : 309);
  return true;
}

// The hang on an edge beside the column, within reach of the stick's side.
bool TryHang(const Column& c) {
  OBJ_tdst_GameObject* hero = c.hero;
  Tarvek_tdst_Vars* v = c.v;
  const float side = Sign(v->v_StickInput.x);
  // The box reaches from 0.7 to 1.0 sideways, up to 1 forward, and from 0.7 to 2.1 above the
  // hero's position.
  const V a{side, -1.0f, 0.7f}, b{0.7f * side, 0.0f, 2.1f};
  AI_EvalFunc_COLDetectBox_C(hero, 0, &a, &b);
  const V here = Position(hero);
  const i32 e = AI_EvalFunc_COLDetectFindNearest_C(0, &here, 1, 0x4ff40f);
  if (e < 0 || !FiniteSegment(e)) return false;
  V dir;
  AI_EvalFunc_COLDetectGetDirection_C(0, e, &dir);
  const V sight = Sight(hero);
  // Accepts an edge only if its direction points against the sight; a value that is not a number
  // is refused too.
  if (!(Dot(dir, sight) < 0.0f)) return false;
  const u32 flags = static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e));
  i32 type, action;
  if (flags & 0x2003u) {
    type = 1;
    action = 320;
  } else if (flags & 0x3c00cu) {
    type = 2;
    action = 321;
  } else {
    return false;
  }
  // The refusals lie above this line, so a failed try leaves the climbing state alone and Holding
  // can go on with other moves.
  Tarvek_fn_SetupHangType(hero, type);
  v->o_InteractionObject.Set(nullptr);
  Sound(hero, g_Refs.gripSound);
  AI_EvalFunc_COLSetZDEFlags_C(hero, 32, 8);
  AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
  V nearest;
  AI_EvalFunc_COLDetectGetNearestPointTo_C(0, e, &here, &nearest);
  // Computed after the hang type is set up, so that the offset belongs to the new hang. The hero
  // keeps his sight and is moved there in 0.4 s.
  const V at = Sub(nearest, HangOffsetWorld(hero, v));
  FocusOff(hero);
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
  Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &at, &sight, &kUp, 0.4f, action, 1, g_Refs.hang, -2);
  Tarvek_fn_StartBhv_OrientToObject(hero, 1, 1);
  const V centre{0.0f, 0.3f, 0.0f};
  Tarvek_fn_StartZdeCentreBlend(hero, &centre, 0.5f);
  v->i_HangSide = 0;
  v->b_HangSettled = 0;
  // The same behaviour and sub-state as an edge hang caught in the air.
  v->i_Behaviour = 7;
  v->i_SubState = 1073;
  return true;
}

int Idle(const Column& c) {
  PlayPaired(c.hero, 284, 285);
  return Done();
}

// One frame of sub-state 1093. Attack, jump, release and swing are tried first, then the snapping
// of a stopped slide, and the climbing decisions come once the present action may be interrupted.
// The order is the priority: a later move gets its turn only if the earlier ones did not return.
int Holding(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  const Column c = Measure(hero, v);
  Orient(hero, Sight(hero), c.axis);
  AI_EvalFunc_COLSetZDEActivation_C(hero, 17, 2);
  const i32 act = v->i_CurrentAction;
  const float ratio = v->f_StickRatio;
  // Found out once per hold: 0 is unknown, 2 stands for surface ids 30 to 32 and 1 for other
  // surfaces. It stays 0, and is tried again, until the ray meets something.
  if (v->i_ClimbSurfaceKind == 0) {
    const V sight = Sight(hero);
    if (Ray(hero, Sub(c.hand, sight), sight, 2)) {
      const i32 id = AI_EvalFunc_COLGetReportSurfaceId_C(hero, kLastRayHit);
      v->i_ClimbSurfaceKind = id >= 30 && id <= 32 ? 2 : 1;
    }
  }
  Tarvek_fn_SetCameraFocusPoint(hero, &c.hand);

  if (act != 295 && act != 296 && act != 297) {
    i32 down = 0;
    Tarvek_fn_iIsButtonDown(hero, v->i_PadIndex, 2, &down);
    if (act != 310 && c.d > 0.4f && down) {
      v->b_SwordDrawn = 1;
      v->b_SwordAttackPending = 1;
      v->i_HangCornerPending = 0;
      Sound(hero, g_Refs.gripSound);
      PlayPaired(hero, 313, 314);
      // Climbing does nothing in sub-state 1094; Attacking has to set 1093 again before it hands
      // back.
      v->i_SubState = 1094;
      return SwitchTo(g_Refs.attack);
    }
    if (PressedWithin(hero, v, 0, 0.15f)) return JumpOff(c);
    if (JustPressed(hero, v, 1)) {
      Tarvek_fn_ReleaseFromColumn(hero, -2);
      return Restart();
    }
    // Needs more than 2.9 of column above the hand: with a length of 6, a hand at 3.0 may swing
    // and one at 3.2 may not. TrySwing stands last because it starts the action as soon as it
    // finds room.
    if (v->f_ColumnLength - c.d > 2.9f && act != 310 && c.d > 0.4f && ratio > 0.9f &&
        (Command(hero, 3) || Command(hero, 4)) && TrySwing(c))
      return SwitchTo(g_Refs.swing);
  }
  // Grows with the stick from 3 to 15: a ratio of 0.4 gives 3, 0.7 gives 9 and 1.0 gives 15.
  if (Item(hero, 16)) AI_EvalFunc_ANISetLayerWeight_C(hero, 0, std::fmax(3.0f, (ratio - 0.25f) / 0.75f * 15.0f));
  if ((act == 301 || act == 302) && AI_EvalFunc_ACTGetActionItem_C(hero) == 0) {
    float s = Snap(c.d);
    // Aims at the half metre below the hand, so a stopping slide is not pulled upwards. A hand at
    // 1.4 rounds to 1.5 and is lowered to 1.0; one at 1.6 stays at 1.5 unless action 298 or 299
    // came before.
    if (c.d < s || v->i_PreviousAction == 298 || v->i_PreviousAction == 299) s -= 0.5f;
    Toward(hero, OnColumn(c, s), 10.0f);
  }
  // Item flag 1 marks the part of an action that must play out; the checks above still run during
  // it, the decisions below do not.
  if (Item(hero, 1) && !Finished(hero)) return Done();
  if (Item(hero, 8)) Tarvek_fn_SnapHeightToInteractionObject(hero);
  if (act == 295) {
    AI_EvalFunc_COLSetZDEActivation_C(hero, 19, 0);
    // Action 295 ends with the hero facing the other way, so his sight is reversed before the next
    // action starts.
    Orient(hero, Neg(Sight(hero)), Banking(hero));
    if (Command(hero, 2) && ratio > 0.9f) {
      Play(hero, 300);
      Sound(hero, g_Refs.slideSound);
    } else {
      Play(hero, 296);
    }
    return Restart();
  }
  // Starts 1 above the hero and runs 2.5 down the column, so it finds ground up to 1.5 below him.
  const bool ground = Ray(hero, Add(Position(hero), kUp), Mul(c.axis, -2.5f), 1);
  if (AI_EvalFunc_COLHasReport_C(hero, kGround)) {
    FocusOff(hero);
    Sound(hero, g_Refs.gripSound);
    Play(hero, 307);
    v->i_SubState = 1095;
    return Restart();
  }
  // Sliding needs ground within the ray or a hand more than 0.9 up. From one of the two grips it
  // starts through 298 or 299; otherwise action 300 is kept going.
  if ((ground || c.d > 0.9f) && ratio > 0.0f && Command(hero, 2)) {
    if (Item(hero, 64) || Item(hero, 128)) {
      PlayThrough(hero, 300, Item(hero, 64) ? 298 : 299, 16, 4);
      Sound(hero, g_Refs.slideSound);
    } else {
      Play(hero, 300);
      const float now = Now();
      // At most one particle every 0.1 s, and only on the surface kind 2.
      if (v->i_ClimbSurfaceKind == 2 && now - v->f_SlideParticleTime >= 0.1f) {
        const V at = Add(c.hand, kUp);
        const V x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f};
        AI_EvalFunc_GROAddElement_C(MOD_Object(g_Refs.particles), &at, &x, &y, &kUp, nullptr);
        v->f_SlideParticleTime = now;
      }
    }
    return Restart();
  }
  // Reached in a slide when down is no longer held: the hero grips again, with 302 below a speed
  // of 3 and 301 above it.
  if (Item(hero, 16)) {
    PlayThrough(hero, 285, AI_EvalFunc_DYNGetSpeedNorm_C(hero) < 3.0f ? 302 : 301, 16, 4);
    Sound(hero, g_Refs.gripSound);
    return Restart();
  }
  if (ratio <= 0.25f) return Idle(c);
  i32 recent3 = 0, recent4 = 0;
  Tarvek_fn_bIsCommandRecent(hero, 0.0f, 3, &recent3);
  if (!recent3) Tarvek_fn_bIsCommandRecent(hero, 0.0f, 4, &recent4);
  if ((recent3 || recent4) && TryHang(c)) return Restart();

  const bool climb = Command(hero, 1);
  bool blocked = false;
  if (climb) {
    const V from = Position(hero), ray = Mul(c.axis, 3.5f);
    if (Ray(hero, from, ray, 1)) {
      V hit;
      AI_EvalFunc_COLGetRayHitPoint_C(hero, &hit);
      // Something less than 2.5 above stops the climb. Between 2.5 and 3.5 it is still allowed,
      // but only with the shorter pair 287 and 286.
      if (Length(Sub(hit, from)) < 2.5f) return Idle(c);
      blocked = true;
    }
    // The special actor is checked by hand: within 0.8 sideways and up to 3.5 above the hand, it
    // also keeps the hero from climbing.
    if (OBJ_tdst_GameObject* actor = OBJ_gpst_SpecialActor) {
      const V p = Position(actor);
      const float above = p.z - c.hand.z;
      if (above > 0.0f && above < 3.5f && Length(Flat(Sub(p, c.hand))) < 0.8f) return Idle(c);
    }
    // Near the top the hero climbs over if a sphere ahead is free and the downward ray finds a
    // surface to stand on; otherwise he stays as he is. With a length of 6 this begins above 3.9,
    // and the pair 289 and 288 is used below 2.9.
    if (c.d > v->f_ColumnLength - 2.1f) {
      const V sight = Sight(hero);
      const V room = Add(Add(Position(hero), V{0.0f, 0.0f, 2.5f}), FlatUnit(sight));
      const V from2 = Add(Add(c.hand, Mul(c.axis, 2.5f)), Mul(sight, 0.5f));
      if (!Occupied(hero, room, 0.5f) && Ray(hero, from2, Mul(c.axis, -2.0f), 1)) {
        const i32 t = Paired(hero, 292, 293);
        if (t >= 0) PlayThrough(hero, 294, t, 16, 0);
        FocusOff(hero);
        v->i_SubState = 1095;
        return Restart();
      }
      return Done();
    }
    v->i_ClimbCycleCount = Item(hero, 8) ? v->i_ClimbCycleCount + 1 : 0;
    if (blocked || ratio <= 0.9f || c.d >= v->f_ColumnLength - 3.1f)
      PlayPaired(hero, 287, 286);
    else
      PlayPaired(hero, 289, 288);
    return Restart();
  }
  if (Command(hero, 2)) {
    if (ground) {
      PlayPaired(hero, 303, 304);
      FocusOff(hero);
      v->i_SubState = 1095;
      return Restart();
    }
    return Done();
  }
  return Idle(c);
}

// While the swing plays, pulls the hero to the nearest half metre measured in the column's own
// frame, so it also works on a tilted or moving column.
int Swinging(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  const Column c = Measure(hero, v);
  if (!Finished(hero)) {
    const V offset = Sub(Position(hero), c.origin);
    V local, world;
    if (c.column) AI_EvalFunc_MATHGlobalToLocal_C(c.column, &offset, &local);
    else local = offset;
    local.z = Snap(local.z);
    if (c.column) AI_EvalFunc_MATHLocalToGlobal_C(c.column, &local, &world);
    else world = local;
    Toward(hero, Add(c.origin, world), 10.0f);
    const V p = Position(hero), end = Add(c.origin, c.axis);
    V focus;
    // The camera looks at the point of the axis level with the hero, which stays steady while he
    // goes round.
    AI_EvalFunc_MATHProjectOnLine_C(&p, &c.origin, &end, &focus);
    Tarvek_fn_SetCameraFocusPoint(hero, &focus);
    return Done();
  }
  const float h = Snap(Length(Sub(Add(Position(hero), Mul(Sight(hero), kHand)), c.origin)));
  // Sets the exact place at once instead of approaching it, so the climb resumes on a half-metre
  // step. The sub-state is still 1093 from Holding.
  SetPosition(hero, Add(Sub(c.origin, Mul(Sight(hero), kHand)), Mul(Banking(hero), h)));
  PlayThrough(hero, 285, 311, 80, 10);
  return SwitchTo(g_Refs.climb);
}

int Attacking(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  const Column c = Measure(hero, v);
  Toward(hero, OnColumn(c, Snap(c.d)), 10.0f);
  i32 event = 0;
  Tarvek_fn_bIsButtonEventRecent(hero, 0.01f, 5, &event);
  // Remembers the press for the rest of the attack; Holding cleared it when the attack began.
  if (event) v->i_HangCornerPending = 1;
  if (!Finished(hero) && Item(hero, 1)) return Done();
  // The strike follows the stick command: 316 for command 1, 318 for command 2 and 317 without
  // either.
  if (Strike(hero, v, [](OBJ_tdst_GameObject* h) { return Command(h, 1) ? 316 : Command(h, 2) ? 318 : 317; }))
    return Restart();
  if (BackFromStrikes(hero, v, 285, 319)) {
    // Without this Climbing would find 1094 and do nothing, leaving the hero stuck on the column.
    v->i_SubState = 1093;
    return SwitchTo(g_Refs.climb);
  }
  if (Finished(hero)) Play(hero, 315);
  return Done();
}

int Climbing(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  if (v->i_SubState == 1095) return Leaving(hero, v);
  if (v->i_SubState == 1093) return Holding(hero, v);
  return Done();
}

}  // namespace

int Tarvek_ColumnClimb() { return RunRoutine<Resolve, Climbing>(); }
int Tarvek_ColumnSwingAround() { return RunRoutine<Resolve, Swinging>(); }
int Tarvek_ColumnAttack() { return RunRoutine<Resolve, Attacking>(); }
