// The traps' messages and activation cycle: triggers and stops, the start,
// active and end phases on track 2, the blade wall's side, the kind-1 tests,
// the kind start and end procedures and the step of the moving kinds.
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_traps/io_traps.h"
#include "models/mechanisms/io_traps/io_traps_refs.h"

using namespace iotraps;

namespace {

// The literals have the top bit set and don't fit a signed 32-bit integer, hence the casts.
constexpr i32 kActStart = static_cast<i32>(0x80000002u), kActB = static_cast<i32>(0x80000004u),
              kActA = static_cast<i32>(0x80000005u), kActEnd = static_cast<i32>(0x80000007u);
// Byte positions in the variables of other objects: the first three are read from the hero, the
// last is written in the global object.
constexpr u32 kHeroVar908 = 908, kHeroVar1208 = 1208, kHeroHealth = 412, kGlobalFrameReset = 480;
// The caught range is compared with a squared distance, so 9 means 3 units. The round length is
// compared with elapsed game time.
constexpr float kCaughtRange2 = 9.0f, kKind1Round = 0.5f, kSideOffset = 4.0f;

// Passed to the collision query as raw bytes, so the count must stay first with the slots right
// behind it. The count starts at the capacity, 32, and has to match the array's size.
struct QueryList {
  u32 ul_Count = IOTRAPS_C_QueryCapacity;
  u32 aul_Objects[IOTRAPS_C_QueryCapacity] = {};
  u8* Array() { return reinterpret_cast<u8*>(this); }
};

bool StopPending(const u8* v) { return MOD_GetInt(v, IOTRAPS_C_StopRequested) != 0; }
i32 Kind(const u8* v) { return MOD_GetInt(v, IOTRAPS_C_TrapKind); }

// A function reference that did not resolve counts as not running.
bool Track2Runs(AI_tdst_Function* f) { return f && AI_EvalFunc_AITrackIs_C(2, f) != 0; }

void Stamp(u8* v) { MOD_SetFloat(v, IOTRAPS_C_StateTime, AI_EvalFunc_TIMEGet_C()); }
// The wait runs from the last Stamp, so a state that uses a delay must have been stamped on entry.
// Stamped at 10 with a delay of 2, it passes at about 12.
bool Waited(const u8* v, u32 delayAt) {
  return AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(v, IOTRAPS_C_StateTime), MOD_GetFloat(v, delayAt)) != 0;
}

// An effect object on: graphic flag 0x40 set and 0x40000 cleared.
void EffectOn(const u8* v, u32 at) {
  if (OBJ_tdst_GameObject* o = MOD_Object(MOD_GetObjectWord(v, at))) AI_EvalFunc_GROSetFlags_C(o, 0x40, 0x40000);
}

// Position and axes go in by address and are needed just for the call. With a target object, the
// callers here give the position as an offset from it; without one, they give a world position. A
// particle that does not resolve is skipped.
void AddElement(u32 particle, const MATH_tdst_Vector& at, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b,
                const MATH_tdst_Vector& c, OBJ_tdst_GameObject* target) {
  if (OBJ_tdst_GameObject* p = MOD_Object(particle)) AI_EvalFunc_GROAddElement_C(p, &at, &a, &b, &c, target);
}

// The hit effect of message 2/753 by kind; the value chooses the bone.
void HitEffect(OBJ_tdst_GameObject* trap, const u8* v, i32 value) {
  const Refs& refs = Resolved();
  const MATH_tdst_Vector ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
  switch (Kind(v)) {
    case 3: {
      // The effect sits two units ahead of the trap along its sight: a trap at (10, 0, 0) looking
      // along (0, 1, 0) puts it at (10, 2, 0).
      const MATH_tdst_Vector p = PositionOf(trap), s = SightOf(trap);
      const MATH_tdst_Vector at{p.x + 2.0f * s.x, p.y + 2.0f * s.y, p.z + 2.0f * s.z};
      AddElement(refs.particle50E2, at, ax, ay, az, nullptr);
      AddElement(refs.particle50E4, at, ax, ay, az, nullptr);
      break;
    }
    case 6: {
      // Value 1 picks the bone on channel 10, any other value the one on channel 20.
      OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(trap, value == 1 ? 10 : 20);
      if (!bone) break;
      const MATH_tdst_Vector s = SightOf(bone);
      // Both points lie behind the bone, against its sight. The bone's own position is not added,
      // because the bone is passed as the target.
      AddElement(refs.particle50EB, {-2.0f * s.x, -2.0f * s.y, -2.0f * s.z}, ax, ay, az, bone);
      AddElement(refs.particle50E8, {-0.5f * s.x, -0.5f * s.y, -0.5f * s.z}, ax, ay, az, bone);
      break;
    }
    case 4: {
      // Kind 4 ignores the value and uses channel 20.
      OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(trap, 20);
      if (!bone) break;
      const MATH_tdst_Vector local{0.0f, 2.5f, 6.0f};
      MATH_tdst_Vector at{0, 0, 0};
      AI_EvalFunc_MATHLocalToGlobal_C(bone, &local, &at);
      AddElement(refs.particle4B73, at, ax, ay, az, bone);
      break;
    }
    default: break;
  }
}

// What every kind start procedure does first.
u8* StartCommon(OBJ_tdst_GameObject* trap, MOD_ProcFrame& frame) {
  // Returns null when the variables don't bind, and the callers then skip the rest of their start.
  // It runs when state 4 turns into 5 and not when a later round is re-armed, so the travel and
  // the stored start position last for the whole activation.
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return nullptr;
  MOD_SetFloat(v, IOTRAPS_C_Travel, 0.0f);
  MOD_SetFloat(v, IOTRAPS_C_TravelTarget, MOD_GetFloat(v, IOTRAPS_C_TravelOut));
  const MATH_tdst_Vector here = PositionOf(trap), sight = SightOf(trap);
  MOD_SetVector(v, IOTRAPS_C_InitialPosition, &here);
  MOD_SetVector(v, IOTRAPS_C_InitialSight, &sight);
  // The moving step copies this vector back onto the trap, so it has to start at the trap's
  // present position or the first step would make the trap jump.
  MOD_SetVector(v, IOTRAPS_C_MovingPosition, &here);
  return v;
}

// Undone by IO_Traps_fn_EndKind9. The wanted and the applied flag are written together so that
// they agree with the modifier call just made.
void EffectsActive(OBJ_tdst_GameObject* trap, u8* v) {
  AI_EvalFunc_OBJSetModifierInactive_C(trap, 15, -1, 0);
  MOD_SetInt(v, IOTRAPS_C_EffectsOff, 0);
  MOD_SetInt(v, IOTRAPS_C_EffectsOffApplied, 0);
}

// Kinds 2, 7 and 12 have no start procedure: nothing is recorded and no hit zone is armed for them
// here.
void RunKindStart(OBJ_tdst_GameObject* trap, i32 kind) {
  switch (kind) {
    case 1: IO_Traps_fn_StartKind1(trap); break;
    case 3: IO_Traps_fn_StartKind3(trap); break;
    case 4: IO_Traps_fn_StartKind4(trap); break;
    case 5: IO_Traps_fn_StartKind5(trap); break;
    case 6: IO_Traps_fn_StartKind6(trap); break;
    case 8: IO_Traps_fn_StartKind8(trap); break;
    case 9: IO_Traps_fn_StartKind9(trap); break;
    default: break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Messages

int IO_Traps_HandleMessages() {
  // Without variables the messages are still drained. Otherwise they are handled first, and then
  // the remembered hits expire and the layer factor moves on, whether or not a message came.
  OBJ_tdst_GameObject* trap = AI_gpst_CurrentGameObject;
  u8* v = IO_Traps_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(trap, [&](const AI_tdst_Message& m) {
    switch (m.i_Id) {
      case 110: IO_Traps_fn_Trigger(trap, m.pst_Object.get()); break;
      case 111: IO_Traps_fn_RequestStop(trap); break;
      case 7:
        if (m.i_Type == 1) IO_Traps_fn_SaveState(trap);
        break;
      case 2:
        switch (m.i_Type) {
          case 213: IO_Traps_fn_ArmHitZones(trap); break;
          case 214: IO_Traps_fn_DisarmHitZones(trap); break;
          case 750: IO_Traps_fn_ReleaseHeldActors(trap); break;
          case 751: IO_Traps_fn_SetHitValue(trap, m.i_Value); break;
          case 752: IO_Traps_fn_ForgetHitActors(trap); break;
          case 753: HitEffect(trap, v, m.i_Value); break;
          default: break;
        }
        break;
      default: break;
    }
  });
  IO_Traps_fn_ExpireHitActors(trap);
  IO_Traps_fn_UpdateLayerFactor(trap);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Triggers, stops, states

void IO_Traps_fn_Trigger(OBJ_tdst_GameObject* trap, OBJ_tdst_GameObject* actor) {
  // From idle this starts the cycle. While the trap runs with no stop pending, the trigger is
  // dropped. With a stop pending, it either cancels the stop or, once the end phase has taken
  // over, is counted so that the end phase starts a new cycle. Such a late trigger does not
  // replace the stored trigger actor.
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  if (MOD_GetInt(v, IOTRAPS_C_State) != 0) {
    if (!StopPending(v)) return;
    MOD_SetInt(v, IOTRAPS_C_StopCount, 0);
    const Refs& refs = Resolved();
    // Tests the function on the track rather than the state number: in the start and active phases
    // the stop can still be withdrawn, later it has to run its course.
    if (Track2Runs(refs.startPhase) || Track2Runs(refs.activePhase))
      MOD_SetInt(v, IOTRAPS_C_StopRequested, 0);
    else
      MOD_SetInt(v, IOTRAPS_C_PendingTriggers, MOD_GetInt(v, IOTRAPS_C_PendingTriggers) + 1);
    return;
  }
  // A trigger without an actor is credited to the hero, so the blade wall has someone to measure
  // its side from.
  MOD_SetObjectWord(v, IOTRAPS_C_TriggerActor, actor ? plat::PtrToWord(actor) : Resolved().hero);
  MOD_SetInt(v, IOTRAPS_C_StopRequested, 0);
  IO_Traps_fn_SetState(trap, 1);
  MOD_SetInt(v, IOTRAPS_C_PendingTriggers, MOD_GetInt(v, IOTRAPS_C_PendingTriggers) + 1);
}

// The first stop raises the flag and drops the counted triggers, including the one that began the
// cycle; otherwise the end phase would restart the trap. Further stops are counted and, during the
// end phase, also cancel a trigger that came in between: stop, trigger, stop leaves the trap idle.
void IO_Traps_fn_RequestStop(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v || MOD_GetInt(v, IOTRAPS_C_State) == 0) return;
  if (!StopPending(v)) {
    MOD_SetInt(v, IOTRAPS_C_StopRequested, 1);
    MOD_SetInt(v, IOTRAPS_C_PendingTriggers, 0);
    return;
  }
  if (Track2Runs(Resolved().endPhase)) MOD_SetInt(v, IOTRAPS_C_PendingTriggers, 0);
  MOD_SetInt(v, IOTRAPS_C_StopCount, MOD_GetInt(v, IOTRAPS_C_StopCount) + 1);
}

// States 0, 1, 4 and 7 also change what runs on track 2. The phases write the states between them
// straight into the variable, without a new time stamp unless they call Stamp. The stamp made here
// is the one the start, active and end delays count from.
void IO_Traps_fn_SetState(OBJ_tdst_GameObject* trap, i32 state) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  const Refs& refs = Resolved();
  switch (state) {
    case 0: AI_EvalFunc_AITrackStop_C(2); break;
    case 1: AI_EvalFunc_AITrackChange_C(2, refs.startPhase); break;
    case 4: AI_EvalFunc_AITrackChange_C(2, refs.activePhase); break;
    case 7: AI_EvalFunc_AITrackChange_C(2, refs.endPhase); break;
    default: break;
  }
  Stamp(v);
  MOD_SetInt(v, IOTRAPS_C_State, state);
}

void IO_Traps_fn_SetHitValue(OBJ_tdst_GameObject* trap, i32 value) {
  MOD_ProcFrame frame(trap);
  if (u8* v = IO_Traps_Vars(frame.Instance())) MOD_SetInt(v, IOTRAPS_C_HitValue, value);
}

// ---------------------------------------------------------------------------
// The blade wall's side

void IO_Traps_fn_GetSideOfPoint(OBJ_tdst_GameObject* trap, i32* out, const MATH_tdst_Vector* point) {
  // Needs no variables, so out is written on every path. The sign of the cross product's z tells
  // on which side of the sight line through a given origin the point lies.
  MOD_ProcFrame frame(trap);
  const MATH_tdst_Vector here = PositionOf(trap), sight = SightOf(trap);
  auto crossZ = [&](const MATH_tdst_Vector& from) {
    MATH_tdst_Vector d{point->x - from.x, point->y - from.y, point->z - from.z};
    MATH_NormalizeVector(&d, &d);
    MATH_tdst_Vector c{0, 0, 0};
    AI_EvalFunc_MATHVecCross_C(&sight, &d, &c);
    return c.z;
  };
  auto reference = [&](float x) {
    const MATH_tdst_Vector local{x, 0.0f, 0.0f};
    MATH_tdst_Vector w{0, 0, 0};
    AI_EvalFunc_MATHLocalToGlobal_C(trap, &local, &w);
    // The converted vector is used as an offset, so the trap's position is added here.
    return MATH_tdst_Vector{here.x + w.x, here.y + w.y, here.z + w.z};
  };
  // The first test picks which of the two lines to check. Where +X gives a positive z, a point at
  // x = 6 is still positive seen from the line at 4 and gives 2, while x = 3 turns negative there
  // and gives 0. On the other side x = -5 gives 1 and x = -3 gives 0. A point exactly on the sight
  // line takes the second branch.
  if (crossZ(here) > 0.0f)
    *out = crossZ(reference(kSideOffset)) > 0.0f ? 2 : 0;
  else
    *out = crossZ(reference(-kSideOffset)) <= 0.0f ? 1 : 0;
}

// Turns the trigger actor's present position into the direction pair that the active phase reads
// to choose its action. With no actor the pair is left as it was.
void IO_Traps_fn_SetBladeWallSide(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* actor = MOD_Object(MOD_GetObjectWord(v, IOTRAPS_C_TriggerActor));
  if (!actor) {
    AIC_ReportError("The Trigger Actor is invalid", trap);
    return;
  }
  const MATH_tdst_Vector at = PositionOf(actor);
  i32 side = 0;
  IO_Traps_fn_GetSideOfPoint(trap, &side, &at);
  // Between the two lines the previous direction stands.
  if (side == 0) return;
  // A wall with neither direction set is reported, but still gets one from the side just found.
  if (MOD_GetInt(v, IOTRAPS_C_DirectionA) == 0 && MOD_GetInt(v, IOTRAPS_C_DirectionB) == 0)
    AIC_ReportError("Bad configuration used for the BladeWall", trap);
  // From here on exactly one of the two is set: side 2 gives A, side 1 gives B.
  MOD_SetInt(v, IOTRAPS_C_DirectionA, side == 2 ? 1 : 0);
  MOD_SetInt(v, IOTRAPS_C_DirectionB, side == 1 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Kind 1

void IO_Traps_fn_IsHeroCaught(OBJ_tdst_GameObject* trap, i32* out) {
  // If the variables don't bind, out is not touched, so callers set it to 0 beforehand. The tests
  // run from cheap to costly: kind, distance, then the collision query.
  MOD_ProcFrame frame(trap);
  const u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  *out = 0;
  if (Kind(v) != 1) return;
  const Refs& refs = Resolved();
  OBJ_tdst_GameObject* hero = MOD_Object(refs.hero);
  if (!hero) return;
  const MATH_tdst_Vector h = PositionOf(hero), t = PositionOf(trap);
  const MATH_tdst_Vector d{h.x - t.x, h.y - t.y, h.z - t.z};
  // Strictly less: at exactly 3 units the hero is not caught.
  if (!(MATH_SqrNormVector(&d) < kCaughtRange2)) return;
  QueryList list;
  // Just the number found matters; the list's contents are not read.
  if (AI_EvalFunc_COLQueryObjects_C(trap, list.Array(), 2, 2, 3, 0, 1) < 1) return;
  const i32 one = 1;
  // Written as soon as the query finds something, before the hero's own variables are looked at,
  // so it also happens when the answer turns out to be 0.
  MOD_WriteOtherVar(refs.global, kGlobalFrameReset, &one, 4);
  // The zeros stand if a read leaves them alone, and health 0 means not caught. With health above
  // 0, the first value 0 and the second 3 give 0; the first value 2 gives 1 whatever the second
  // is.
  i32 a = 0, b = 0, health = 0;
  MOD_ReadOtherVar(refs.hero, kHeroVar908, &a, 4);
  MOD_ReadOtherVar(refs.hero, kHeroVar1208, &b, 4);
  MOD_ReadOtherVar(refs.hero, kHeroHealth, &health, 4);
  *out = (a == 2 || b != 3) && health > 0 ? 1 : 0;
}

// A round ends when the hero gets away or after half a time unit, whichever comes first: begun at
// 10, it is over at about 10.5 even with the hero still caught. The time comes from
// IO_Traps_fn_StartKind1, which must have run before.
void IO_Traps_fn_IsKind1Done(OBJ_tdst_GameObject* trap, i32* out) {
  MOD_ProcFrame frame(trap);
  const u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  i32 caught = 0;
  IO_Traps_fn_IsHeroCaught(trap, &caught);
  *out = caught == 0 || AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(v, IOTRAPS_C_ActivationTime), kKind1Round) ? 1 : 0;
}

void IO_Traps_fn_SpawnKind1Effects(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  const Refs& refs = Resolved();
  // These axes are the world axes turned a quarter about X, unlike the unturned ones of the hit
  // effects.
  const MATH_tdst_Vector at = PositionOf(trap), a{1, 0, 0}, b{0, 0, -1}, c{0, 1, 0};
  AddElement(refs.particle4B6D, at, a, b, c, nullptr);
  AddElement(refs.particle4B6F, at, a, b, c, nullptr);
}

void IO_Traps_fn_SpawnKind8Effect(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  const MATH_tdst_Vector at = PositionOf(trap), a{1, 0, 0}, b{0, 0, -1}, c{0, 1, 0};
  AddElement(Resolved().particle4B71, at, a, b, c, nullptr);
}

// Kind 5 has both the modifier of kind 9 and the collision flags of kind 8, so it undoes both.
void IO_Traps_fn_EndKind5(OBJ_tdst_GameObject* trap) {
  IO_Traps_fn_EndKind9(trap);
  IO_Traps_fn_EndKind8(trap);
}

void IO_Traps_fn_EndKind9(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  AI_EvalFunc_OBJSetModifierInactive_C(trap, 15, -1, 1);
  MOD_SetInt(v, IOTRAPS_C_EffectsOff, 1);
  MOD_SetInt(v, IOTRAPS_C_EffectsOffApplied, 1);
}

// Passes the two masks the other way round from the starts of kinds 5 and 8, which it undoes.
void IO_Traps_fn_EndKind8(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  AI_EvalFunc_COLSetCobFlags_C(trap, 0, 255);
}

// ---------------------------------------------------------------------------
// Kind start procedures and the moving kinds' step

void IO_Traps_fn_StartKind1(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  // No arming here: the start phase already armed the zones when it found the hero caught.
  if (u8* v = StartCommon(trap, frame)) MOD_SetFloat(v, IOTRAPS_C_ActivationTime, AI_EvalFunc_TIMEGet_C());
}

void IO_Traps_fn_StartKind3(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  u8* v = StartCommon(trap, frame);
  if (!v) return;
  // Sets the value anew on each activation, as message 2/751 may have changed it.
  MOD_SetInt(v, IOTRAPS_C_HitValue, 1);
  IO_Traps_fn_ArmHitZones(trap);
}

void IO_Traps_fn_StartKind4(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  if (StartCommon(trap, frame)) IO_Traps_fn_ArmHitZones(trap);
}

void IO_Traps_fn_StartKind5(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  u8* v = StartCommon(trap, frame);
  if (!v) return;
  EffectsActive(trap, v);
  AI_EvalFunc_COLSetCobFlags_C(trap, 255, 0);
  IO_Traps_fn_ArmHitZones(trap);
}

void IO_Traps_fn_StartKind6(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  if (!StartCommon(trap, frame)) return;
  // The actor may have moved during the active delay, so the side is measured again.
  IO_Traps_fn_SetBladeWallSide(trap);
  IO_Traps_fn_ArmHitZones(trap);
}

void IO_Traps_fn_StartKind8(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  if (!StartCommon(trap, frame)) return;
  AI_EvalFunc_COLSetCobFlags_C(trap, 255, 0);
  IO_Traps_fn_ArmHitZones(trap);
}

void IO_Traps_fn_StartKind9(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  u8* v = StartCommon(trap, frame);
  if (!v) return;
  EffectsActive(trap, v);
  SwitchOn(MOD_Object(MOD_GetObjectWord(v, IOTRAPS_C_Effect1)));
  IO_Traps_fn_ArmHitZones(trap);
}

// The trap shuttles between 0 and its outward travel. With an outward travel of 6 the target goes
// 6, 0, 6 and so on; done becomes 1 just on an arrival at 0 with a stop pending.
void IO_Traps_fn_StepMovingKind(OBJ_tdst_GameObject* trap, i32* done) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  *done = 0;
  IO_Traps_fn_UpdateTravel(trap);
  MATH_tdst_Vector p;
  MOD_GetVector(v, IOTRAPS_C_MovingPosition, &p);
  AI_EvalFunc_OBJSetPosition_C(trap, &p);
  i32 arrived = 0;
  IO_Traps_fn_IsTravelDone(trap, &arrived);
  if (!arrived) return;
  if (MOD_GetFloat(v, IOTRAPS_C_TravelTarget) != 0.0f) {
    IO_Traps_fn_SetTravelTarget(trap, 0.0f);
  } else if (StopPending(v)) {
    *done = 1;
  } else {
    IO_Traps_fn_SetTravelTarget(trap, MOD_GetFloat(v, IOTRAPS_C_TravelOut));
  }
}

// Leaves kinds 3, 4 and 6 running until a stop or, where the active phase tests for it, the end of
// their action.
void AIC_ProcGetZero(OBJ_tdst_GameObject*, i32* out) { *out = 0; }

// ---------------------------------------------------------------------------
// The phases on track 2

int IO_Traps_StartPhase() {
  OBJ_tdst_GameObject* trap = AI_gpst_CurrentGameObject;
  u8* v = IO_Traps_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // The first eight runs do nothing but count. The count then stays at 8, so a later activation
  // goes straight on unless something resets it.
  const i32 frames = MOD_GetInt(v, IOTRAPS_C_FrameCount);
  if (frames < 8) {
    MOD_SetInt(v, IOTRAPS_C_FrameCount, frames + 1);
    return MOD_C_Done;
  }
  const i32 kind = Kind(v);
  // The state tests follow one another without else, so one run can pass through several: with no
  // start action, state 1 becomes 3 and then 4 or 7 in the same call.
  if (MOD_GetInt(v, IOTRAPS_C_State) == 1) {
    if (!Waited(v, IOTRAPS_C_StartDelay)) return MOD_C_Done;
    if (kind == 1) {
      // Kind 1 has shown nothing yet, so a stop takes it straight to idle without the end phase.
      // The stop flag must be cleared here because the end phase won't do it.
      if (StopPending(v)) {
        MOD_SetInt(v, IOTRAPS_C_State, 0);
        MOD_SetInt(v, IOTRAPS_C_StopRequested, 0);
        AI_EvalFunc_AITrackStop_C(2);
        return MOD_C_Done;
      }
      i32 caught = 0;
      IO_Traps_fn_IsHeroCaught(trap, &caught);
      // Stays in state 1 and tests again on the next run, so an activated kind-1 trap lies in wait
      // for the hero.
      if (!caught) return MOD_C_Done;
      IO_Traps_fn_ArmHitZones(trap);
    }
    switch (kind) {
      case 1: IO_Traps_fn_SpawnKind1Effects(trap); break;
      // Kind 4 can already hit during its start action, so its zones are armed before the action
      // begins.
      case 4: IO_Traps_fn_ArmHitZones(trap); break;
      case 8: IO_Traps_fn_SpawnKind8Effect(trap); break;
      default: break;
    }
    if (kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 9) AIC_ReportError("", trap);
    if (MOD_GetInt(v, IOTRAPS_C_PlayStartAction) != 0) {
      AI_EvalFunc_ACTSetAction_C(trap, kActStart);
      MOD_SetInt(v, IOTRAPS_C_State, 2);
    } else {
      MOD_SetInt(v, IOTRAPS_C_State, 3);
      // Nothing was played, so the time of state 3 is taken here instead of at the action's end.
      Stamp(v);
    }
  }
  if (MOD_GetInt(v, IOTRAPS_C_State) == 2) {
    if (kind == 4) IO_Traps_fn_DetectHits(trap);
    if (AI_EvalFunc_ACTIsActionFinished_C(trap)) {
      MOD_SetInt(v, IOTRAPS_C_State, 3);
      Stamp(v);
    }
  }
  if (MOD_GetInt(v, IOTRAPS_C_State) == 3) {
    // A stop that arrived during the start skips the active phase altogether.
    i32 next = 7;
    if (!StopPending(v)) {
      // Has to come before state 4, which picks the action from the direction before it runs the
      // kind's start procedure.
      if (kind == 6) IO_Traps_fn_SetBladeWallSide(trap);
      if (kind == 5)
        for (u32 at : {IOTRAPS_C_Effect1, IOTRAPS_C_Effect2, IOTRAPS_C_Effect3}) EffectOn(v, at);
      if (kind == 9) EffectOn(v, IOTRAPS_C_Effect1);
      next = 4;
    }
    IO_Traps_fn_SetState(trap, next);
  }
  IO_Traps_fn_DetectHits(trap);
  return MOD_C_Done;
}

int IO_Traps_ActivePhase() {
  OBJ_tdst_GameObject* trap = AI_gpst_CurrentGameObject;
  u8* v = IO_Traps_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const bool debug = MOD_GetInt(v, IOTRAPS_C_DebugReport) != 0;
  if (debug) AIC_ReportError("", trap);
  const i32 kind = Kind(v);
  // Read once and tested with else, so a state set below takes effect on the next run, unlike in
  // the start and end phases.
  const i32 state = MOD_GetInt(v, IOTRAPS_C_State);
  // Read afresh at each use, because the blade wall's side can change within one run.
  auto dirA = [&] { return MOD_GetInt(v, IOTRAPS_C_DirectionA) != 0; };
  auto dirB = [&] { return MOD_GetInt(v, IOTRAPS_C_DirectionB) != 0; };
  if (state == 4) {
    if (!Waited(v, IOTRAPS_C_ActiveDelay)) {
      if (debug) AIC_ReportError("", trap);
      return MOD_C_Done;
    }
    MOD_SetFloat(v, IOTRAPS_C_StateTime, 0.0f);
    IO_Traps_fn_SetLayerFactorTarget(trap, MOD_GetFloat(v, IOTRAPS_C_ActiveLayerFactor));
    // Direction A wins if both are set; with neither, no action is played.
    if (dirA())
      IO_Traps_fn_PlayAction(trap, kActA);
    else if (dirB())
      IO_Traps_fn_PlayAction(trap, kActB);
    // Comes before state 5, whose step and hit tests rely on the travel, the times and the arming
    // set up here.
    RunKindStart(trap, kind);
    MOD_SetInt(v, IOTRAPS_C_State, 5);
  } else if (state == 5) {
    // With direction A the action is repeated for as long as the round lasts. Kind 6 is left out
    // because the end of its action ends the round.
    if (kind != 6 && dirA() && AI_EvalFunc_ACTIsActionFinished_C(trap)) AI_EvalFunc_ACTSetAction_C(trap, kActA);
    IO_Traps_fn_DetectHits(trap);
    // Kinds without a test of their own count as done, so their round lasts a single run.
    i32 done = 1;
    switch (kind) {
      case 1: IO_Traps_fn_IsKind1Done(trap, &done); break;
      case 3:
      case 4:
      case 6: AIC_ProcGetZero(trap, &done); break;
      case 5:
      case 8:
      case 9: IO_Traps_fn_StepMovingKind(trap, &done); break;
      default: done = 1; break;
    }
    // With direction B, and for the blade wall in either direction, the end of the action ends the
    // round.
    if ((dirB() || (kind == 6 && dirA())) && AI_EvalFunc_ACTIsActionFinished_C(trap)) {
      MOD_SetInt(v, IOTRAPS_C_State, 6);
      MOD_SetFloat(v, IOTRAPS_C_StateTime, 0.0f);
    }
    // A stop ends the round at once, whatever the kind's own test says.
    if (StopPending(v) || done == 1) {
      MOD_SetInt(v, IOTRAPS_C_State, 6);
      MOD_SetFloat(v, IOTRAPS_C_StateTime, 0.0f);
    }
  } else if (state == 6) {
    // A zero time marks the first run in state 6, which is why the changes to it clear the time.
    // The stamp then keeps the disarming from being repeated. Kind 1 stays armed until the end
    // phase.
    if (MOD_GetFloat(v, IOTRAPS_C_StateTime) == 0.0f) {
      Stamp(v);
      if (kind != 1) IO_Traps_fn_DisarmHitZones(trap);
    }
    if (!StopPending(v)) {
      if (!Waited(v, IOTRAPS_C_ResetDelay)) {
        if (debug) AIC_ReportError("", trap);
        return MOD_C_Done;
      }
      // Kind 1 plays no second round here: it goes through the end phase, which sends it back to
      // state 1 after the rearm delay.
      if (kind == 1) {
        IO_Traps_fn_SetLayerFactorTarget(trap, 1.0f);
        IO_Traps_fn_SetState(trap, 7);
      } else {
        if (kind == 6) {
          // The side is measured before the action is chosen, so the next sweep follows the
          // actor's present position.
          IO_Traps_fn_SetBladeWallSide(trap);
          IO_Traps_fn_PlayAction(trap, dirA() ? 5 : 4);
        } else if (dirB()) {
          IO_Traps_fn_PlayAction(trap, 4);
          MOD_SetInt(v, IOTRAPS_C_HitValue, 1);
        }
        // The zones were disarmed on entry to state 6, so the next round has to arm them again.
        // The kind's start procedure is not repeated.
        MOD_SetFloat(v, IOTRAPS_C_StateTime, 0.0f);
        MOD_SetInt(v, IOTRAPS_C_State, 5);
        IO_Traps_fn_ArmHitZones(trap);
      }
    } else if (AI_EvalFunc_ACTIsActionFinished_C(trap)) {
      // Reached with a stop pending: the reset delay is skipped, but the action under way is
      // allowed to finish first.
      IO_Traps_fn_SetLayerFactorTarget(trap, 1.0f);
      IO_Traps_fn_SetState(trap, 7);
    }
  }
  if (debug) AIC_ReportError("", trap);
  return MOD_C_Done;
}

int IO_Traps_EndPhase() {
  OBJ_tdst_GameObject* trap = AI_gpst_CurrentGameObject;
  u8* v = IO_Traps_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 kind = Kind(v);
  // As in the start phase, the tests run on in one call: with no end action, state 7 reaches the
  // work of state 9 at once.
  if (MOD_GetInt(v, IOTRAPS_C_State) == 7) {
    if (!Waited(v, IOTRAPS_C_EndDelay)) return MOD_C_Done;
    switch (kind) {
      case 5: IO_Traps_fn_EndKind5(trap); break;
      case 9: IO_Traps_fn_EndKind9(trap); break;
      case 8: IO_Traps_fn_EndKind8(trap); break;
      // Armed again because state 6 disarmed them and kind 4 also hits during its end action.
      case 4: IO_Traps_fn_ArmHitZones(trap); break;
      default: break;
    }
    if (MOD_GetInt(v, IOTRAPS_C_PlayEndAction) != 0) {
      AI_EvalFunc_ACTSetAction_C(trap, kActEnd);
      MOD_SetInt(v, IOTRAPS_C_State, 8);
    } else {
      MOD_SetInt(v, IOTRAPS_C_State, 9);
    }
  }
  if (MOD_GetInt(v, IOTRAPS_C_State) == 8) {
    if (kind == 4) IO_Traps_fn_DetectHits(trap);
    if (AI_EvalFunc_ACTIsActionFinished_C(trap)) {
      MOD_SetInt(v, IOTRAPS_C_State, 9);
      // The rearm delay of kind 1 thus counts from the end of the action. Without an end action it
      // counts from the entry to state 7.
      if (kind == 1) Stamp(v);
    }
  }
  if (MOD_GetInt(v, IOTRAPS_C_State) != 9) return MOD_C_Done;
  // Runs again on each pass while kind 1 waits to rearm, and also covers zones armed for the end
  // action.
  IO_Traps_fn_DisarmHitZones(trap);
  if (StopPending(v)) {
    if (kind == 9) {
      SwitchOff(MOD_Object(MOD_GetObjectWord(v, IOTRAPS_C_Effect1)));
      // A stop can end the round in the middle of the travel, so the trap is put back for the next
      // activation.
      IO_Traps_fn_ResetPosition(trap);
    } else if (kind == 5) {
      for (u32 at : {IOTRAPS_C_Effect1, IOTRAPS_C_Effect2, IOTRAPS_C_Effect3})
        SwitchOff(MOD_Object(MOD_GetObjectWord(v, at)));
      IO_Traps_fn_ResetPosition(trap);
    }
    MOD_SetInt(v, IOTRAPS_C_StopRequested, 0);
  } else if (kind == 1) {
    // With no stop pending, kind 1 waits here and returns before the idle branch, so it keeps
    // rearming by itself until it is stopped.
    if (Waited(v, IOTRAPS_C_RearmDelay)) IO_Traps_fn_SetState(trap, 1);
    return MOD_C_Done;
  }
  // However many triggers were counted, they start one new cycle: three late triggers give one
  // restart, and the count goes back to 0.
  if (MOD_GetInt(v, IOTRAPS_C_PendingTriggers) != 0) {
    IO_Traps_fn_SetState(trap, 1);
    MOD_SetInt(v, IOTRAPS_C_PendingTriggers, 0);
  } else {
    // State 0 is what lets the next trigger start a cycle, so it must be written along with
    // stopping the track.
    MOD_SetInt(v, IOTRAPS_C_State, 0);
    AI_EvalFunc_OBJSetTypeFlags_C(trap, 0x4000, 0);
    AI_EvalFunc_AITrackStop_C(2);
  }
  return MOD_C_Done;
}
