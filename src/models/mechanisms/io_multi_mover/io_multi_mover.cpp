/*
 * Drives up to five objects through a timed motion each and packs the outcome into one saved
 * integer. Set-up prepares unit axes, radians and start places, and both the frame-by-frame motion
 * and the load rely on them, so it has to run first. The listening routine on track 0 answers a
 * start message by noting the time and putting the moving routine on track 2, which stops that
 * track once every object has arrived. The state array, step count and finished flag in the
 * variable block are what the routines share.
 */
#include "models/mechanisms/io_multi_mover/io_multi_mover.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "ai/library/ai_bv.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"

namespace {

constexpr u32 kListen = 0x3200111Eu, kMove = 0x32001125u;
constexpr i32 kFactInteger = 0x20;
constexpr i32 kCustomTrigger = 0x1000, kCustomSlide = 0x100, kCustomTurn = 0x200;
constexpr i32 kAllCollision = 255;
constexpr u32 kTypeFlagIdle = 0x4000;
constexpr i32 kSaveId = 7, kSaveType = 1, kOnId = 110, kSwitchId = 2, kOnType = 206, kOffType = 207;
constexpr i32 kSlide = 0, kTurn = 1;
// These flags take bits 28 to 30, clear of the moved bits, which run from bit 5 for object 0 down
// to bit 1 for object 4.
constexpr u32 kSavedFinished = 0x40000000u, kSavedOneStep = 0x20000000u, kSavedTwoSteps = 0x10000000u;
constexpr float kDegrees = 0.017453f;

using K = MOD_VarKind;
// The position given is that of the array's header word; At and AtVector add the 4 bytes that skip
// it.
constexpr MOD_tdst_VarLayout Arr(u32 at, K kind, const char* name) {
  return {at, K::Array1, kind, {IOMOVER_C_NbMovers, 0, 0}, name};
}
constexpr std::array<MOD_tdst_VarLayout, 27> kLayout = {{
    Arr(IOMOVER_C_Progress, K::Float, "af_Progress"),
    {IOMOVER_C_StartTime, K::Float, K::Float, {}, "mf_StartTime"},
    {IOMOVER_C_Finished, K::Int, K::Int, {}, "mi_Finished"},
    Arr(IOMOVER_C_States, K::Int, "ai_States"),
    {IOMOVER_C_Steps, K::Int, K::Int, {}, "mi_Steps"},
    Arr(IOMOVER_C_MotionKinds, K::Int, "ai_MotionKinds"),
    Arr(IOMOVER_C_GridStampA, K::Int, "ai_GridStampA"),
    Arr(IOMOVER_C_GridValuesB, K::Int, "ai_GridValuesB"),
    Arr(IOMOVER_C_Durations, K::Float, "af_Durations"),
    Arr(IOMOVER_C_EndSoundModes, K::Int, "ai_EndSoundModes"),
    Arr(IOMOVER_C_Axes, K::Int, "ai_Axes"),
    Arr(IOMOVER_C_Distances, K::Float, "af_Distances"),
    Arr(IOMOVER_C_Movers, K::Object, "ao_Movers"),
    Arr(IOMOVER_C_GridStampB, K::Int, "ai_GridStampB"),
    {IOMOVER_C_Repeatable, K::Int, K::Int, {}, "mi_Repeatable"},
    Arr(IOMOVER_C_Angles, K::Float, "af_Angles"),
    Arr(IOMOVER_C_StartSoundsB, K::Sound, "ak_StartSoundsB"),
    Arr(IOMOVER_C_EndSounds, K::Sound, "ak_EndSounds"),
    {IOMOVER_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    Arr(IOMOVER_C_StartSoundModesA, K::Int, "ai_StartSoundModesA"),
    Arr(IOMOVER_C_GridValuesA, K::Int, "ai_GridValuesA"),
    Arr(IOMOVER_C_StartSoundsA, K::Sound, "ak_StartSoundsA"),
    Arr(IOMOVER_C_StartPositions, K::Vector, "av_StartPositions"),
    Arr(IOMOVER_C_StartSoundModesB, K::Int, "ai_StartSoundModesB"),
    Arr(IOMOVER_C_CollisionOnStart, K::Int, "ai_CollisionOnStart"),
    Arr(IOMOVER_C_AxisVectors, K::Vector, "av_Axes"),
    {IOMOVER_C_KeepPlaceOnLoad, K::Int, K::Int, {}, "mi_KeepPlaceOnLoad"},
}};

struct Refs {
  AI_tdst_Function* listen = nullptr;
  AI_tdst_Function* move = nullptr;
};
// Both references are shared by all movers and looked up again whenever the stamp asks for it, so
// fetch them here instead of storing them.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.listen = MOD_ResolveFunction(kListen);
    s_refs.move = MOD_ResolveFunction(kMove);
  }
  return s_refs;
}

// Element 2 of the durations at 132 lies at 132 + 4 + 8 = 144.
u32 At(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }
// Vectors take 12 bytes each: start position 1 lies at 428 + 4 + 12 = 444.
u32 AtVector(u32 array, i32 i) { return array + 4 + 12 * static_cast<u32>(i); }
i32 Int(const u8* v, u32 array, i32 i) { return MOD_GetInt(v, At(array, i)); }
void SetInt(u8* v, u32 array, i32 i, i32 x) { MOD_SetInt(v, At(array, i), x); }
float Float(const u8* v, u32 array, i32 i) { return MOD_GetFloat(v, At(array, i)); }
void SetFloat(u8* v, u32 array, i32 i, float x) { MOD_SetFloat(v, At(array, i), x); }
MATH_tdst_Vector Vector(const u8* v, u32 array, i32 i) {
  MATH_tdst_Vector out;
  MOD_GetVector(v, AtVector(array, i), &out);
  return out;
}
void SetVector(u8* v, u32 array, i32 i, const MATH_tdst_Vector& x) { MOD_SetVector(v, AtVector(array, i), &x); }
OBJ_tdst_GameObject* Mover(const u8* v, i32 i) { return MOD_Object(MOD_GetObjectWord(v, At(IOMOVER_C_Movers, i))); }

// Distances, angles and axes come from the data: a value that is not finite
// moves nothing.
bool Finite(const MATH_tdst_Vector& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// A turn needs an axis with a direction.
bool TurnAxis(const MATH_tdst_Vector& a) { return Finite(a) && (a.x != 0.0f || a.y != 0.0f || a.z != 0.0f); }

MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

void PlaySound(OBJ_tdst_GameObject* o, const u8* v, u32 sounds, u32 modes, i32 i) {
  // A sound word of 0 means that no sound is set.
  const u32 sound = MOD_GetObjectWord(v, At(sounds, i));
  if (sound != 0) AI_EvalFunc_SNDPlay_C(o, Int(v, modes, i), sound);
}

// The value added to the grid cells under the object's bounding box.
void Stamp(OBJ_tdst_GameObject* o, i32 value) {
  const MATH_tdst_Vector at = Position(o);
  MATH_tdst_Vector lo{}, hi{};
  AI_EvalFunc_COLGetBVMin_C(o, &lo);
  AI_EvalFunc_COLGetBVMax_C(o, &hi);
  // The corners are offsets from the object's position: at x = 10 with corners -1 and 1, the
  // rectangle runs from 9 to 11.
  const MATH_tdst_Vector a{at.x + lo.x, at.y + lo.y, at.z + lo.z}, b{at.x + hi.x, at.y + hi.y, at.z + hi.z};
  AI_EvalFunc_GRIDAddValueInRect_C(o, &a, &b, value);
}

void Collision(OBJ_tdst_GameObject* o, bool on) {
  if (on)
    AI_EvalFunc_COLSetCobFlags_C(o, kAllCollision, 0);
  else
    AI_EvalFunc_COLSetCobFlags_C(o, 0, kAllCollision);
}

// Object i restarts from where it stands.
void Rearm(u8* v, i32 i, OBJ_tdst_GameObject* o) {
  // The three values belong together: slides are measured from the start place and turns from the
  // progress, so resetting only one would make the next motion jump.
  SetInt(v, IOMOVER_C_States, i, IOMOVER_C_Waiting);
  SetFloat(v, IOMOVER_C_Progress, i, 0.0f);
  SetVector(v, IOMOVER_C_StartPositions, i, Position(o));
}

}  // namespace

const MOD_tdst_Model IOMOVER_gst_Model = {"IO_MultiMover", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_MultiMover_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOMOVER_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_MultiMover_fn_Init() {
  OBJ_tdst_GameObject* mover = AI_gpst_CurrentGameObject;
  AI_EvalFunc_AISetPriority_C(mover, 64);
  AI_EvalFunc_MSGActivate_C(mover);
  u8* v = IO_MultiMover_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // The diagnostics carry the routine's name. The object's own key is not
  // known here: every set owner key differs.
  const i32 owner = MOD_GetInt(v, IOMOVER_C_Owner);
  if (owner == -1 || owner != ReturnMinusOne(mover)) AIC_ReportError("IO_MultiMover_fn_Init", mover);
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(mover, kCustomTrigger)) AIC_ReportError("IO_MultiMover_fn_Init", mover);
  // A missing custom bit for the object's motion kind is only reported; set-up goes on and the
  // object still moves.
  for (i32 i = 0; i < IOMOVER_C_NbMovers; ++i) {
    OBJ_tdst_GameObject* o = Mover(v, i);
    if (!o) continue;
    const i32 kind = Int(v, IOMOVER_C_MotionKinds, i);
    if ((kind == kSlide && !AI_EvalFunc_VCRObjectHasCustomBits_C(o, kCustomSlide)) ||
        (kind == kTurn && !AI_EvalFunc_VCRObjectHasCustomBits_C(o, kCustomTurn)))
      AIC_ReportError("IO_MultiMover_fn_Init", o);
  }
  for (i32 i = 0; i < IOMOVER_C_NbMovers; ++i) {
    OBJ_tdst_GameObject* o = Mover(v, i);
    if (!o) continue;
    SetInt(v, IOMOVER_C_States, i, IOMOVER_C_Waiting);
    SetFloat(v, IOMOVER_C_Progress, i, 0.0f);
    const i32 code = Int(v, IOMOVER_C_Axes, i);
    const i32 axis = std::abs(code);
    // Code -2 gives axis 2 with sign -1, so the unit vector is (0, -1, 0). A code outside 1 to 3
    // in size leaves the vector from the data in place, which is how a turn can have a free axis.
    if (axis >= 1 && axis <= 3) {
      const float sign = static_cast<float>(AI_EvalFunc_MATHSignInt_C(code));
      const MATH_tdst_Vector unit{axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f, axis == 3 ? sign : 0.0f};
      SetVector(v, IOMOVER_C_AxisVectors, i, unit);
    }
    SetVector(v, IOMOVER_C_StartPositions, i, Position(o));
    // The conversion overwrites the data, 90 becoming about 1.5708, so a second run on the same
    // variables would convert it twice.
    SetFloat(v, IOMOVER_C_Angles, i, Float(v, IOMOVER_C_Angles, i) * kDegrees);
    // Collision stays off until the start message, or a load that places the object, turns it on
    // again.
    if (Int(v, IOMOVER_C_CollisionOnStart, i)) Collision(o, false);
    if (Int(v, IOMOVER_C_GridStampA, i) == 1) Stamp(o, Int(v, IOMOVER_C_GridValuesA, i));
  }
  MOD_SetInt(v, IOMOVER_C_Steps, 0);
  MOD_SetFloat(v, IOMOVER_C_StartTime, 0.0f);
  return MOD_C_Done;
}

int IO_MultiMover_fn_Restore() {
  OBJ_tdst_GameObject* mover = AI_gpst_CurrentGameObject;
  AI_EvalFunc_OBJSetTypeFlags_C(mover, kTypeFlagIdle, 0);
  // The load comes before listening starts, so the first start message is judged against the
  // restored finished flag and step count.
  IO_MultiMover_LoadState(mover);
  AI_EvalFunc_AITrackChange_C(0, Resolved().listen);
  return MOD_C_Done;
}

int IO_MultiMover_fn_Listen() {
  OBJ_tdst_GameObject* mover = AI_gpst_CurrentGameObject;
  u8* v = IO_MultiMover_Vars(AI_gpst_CurrentInstance);
  // Without variables nothing can be acted on, but the queue is still emptied.
  if (!v) return AIC_DrainMessages();
  const Refs& refs = Resolved();
  // The cap of 256 passes bounds the work done in one frame.
  for (i32 guard = 0; AI_EvalFunc_MSGGetNumber_C(mover) != 0 && guard < 256; ++guard) {
    AI_tdst_Message* m = AI_EvalFunc_MSGGetNext_C(mover);
    if (!m) break;
    if (m->i_Id == kSaveId && m->i_Type == kSaveType) {
      IO_MultiMover_SaveState(mover);
      continue;
    }
    // Types 206 and 207 both count as a start: there is no message that moves the objects back.
    if (!(m->i_Id == kOnId || (m->i_Id == kSwitchId && (m->i_Type == kOnType || m->i_Type == kOffType)))) continue;
    const bool repeatable = MOD_GetInt(v, IOMOVER_C_Repeatable) != 0;
    // A finished repeatable mover is made ready for another step, from where its objects now
    // stand. The finished flag has to be cleared here, or the test below would drop the message
    // that asked for the step.
    if (repeatable && MOD_GetInt(v, IOMOVER_C_Finished)) {
      for (i32 i = 0; i < IOMOVER_C_NbMovers; ++i)
        if (OBJ_tdst_GameObject* o = Mover(v, i)) Rearm(v, i, o);
      MOD_SetInt(v, IOMOVER_C_Steps, MOD_GetInt(v, IOMOVER_C_Steps) + 1);
      MOD_SetInt(v, IOMOVER_C_Finished, 0);
    } else if (repeatable && AI_EvalFunc_AITrackIs_C(2, refs.move)) {
      break;  // the other messages wait for the next frame
    }
    // What is left to drop here is a start for a one-time mover that has finished or is still
    // moving.
    if (MOD_GetInt(v, IOMOVER_C_Finished) || AI_EvalFunc_AITrackIs_C(2, refs.move)) continue;
    // All objects measure their progress from this one time, so they start together and arrive
    // according to their own durations.
    MOD_SetFloat(v, IOMOVER_C_StartTime, AI_EvalFunc_TIMEGet_C());
    for (i32 i = 0; i < IOMOVER_C_NbMovers; ++i)
      if (OBJ_tdst_GameObject* o = Mover(v, i); o && Int(v, IOMOVER_C_CollisionOnStart, i)) Collision(o, true);
    AI_EvalFunc_AITrackChange_C(2, refs.move);
  }
  return MOD_C_Done;
}

int IO_MultiMover_fn_Move() {
  OBJ_tdst_GameObject* mover = AI_gpst_CurrentGameObject;
  u8* v = IO_MultiMover_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  // Stays true only if no object is waiting or moving. Empty slots don't count, so a mover with no
  // objects finishes on its first frame.
  bool all = true;
  for (i32 i = 0; i < IOMOVER_C_NbMovers; ++i) {
    OBJ_tdst_GameObject* o = Mover(v, i);
    if (!o) continue;
    const i32 state = Int(v, IOMOVER_C_States, i);
    // The first frame only plays the start sounds and changes the state. The clock is already
    // running, so the next frame covers the time since the start message.
    if (state == IOMOVER_C_Waiting) {
      PlaySound(o, v, IOMOVER_C_StartSoundsA, IOMOVER_C_StartSoundModesA, i);
      PlaySound(o, v, IOMOVER_C_StartSoundsB, IOMOVER_C_StartSoundModesB, i);
      SetInt(v, IOMOVER_C_States, i, IOMOVER_C_Moving);
      all = false;
      continue;
    }
    if (state == IOMOVER_C_Arrived) continue;
    // A duration of 0 ends the motion at once; a time that is not a number
    // too.
    float t = (now - MOD_GetFloat(v, IOMOVER_C_StartTime)) / Float(v, IOMOVER_C_Durations, i);
    // This test must come before the clamps: comparisons with a NaN are false, so it would pass
    // through both.
    if (std::isnan(t)) t = 1.0f;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    const MATH_tdst_Vector axis = Vector(v, IOMOVER_C_AxisVectors, i);
    switch (Int(v, IOMOVER_C_MotionKinds, i)) {
      case kSlide: {
        // The offset is worked out afresh from the start place each frame, so rounding errors
        // don't add up. With distance 4, t = 0.25 and axis (0, 0, -1), the local offset is (0, 0,
        // -1).
        const float d = t * Float(v, IOMOVER_C_Distances, i);
        const MATH_tdst_Vector local{d * axis.x, d * axis.y, d * axis.z};
        MATH_tdst_Vector w{};
        AI_EvalFunc_MATHLocalToGlobal_C(o, &local, &w);
        const MATH_tdst_Vector from = Vector(v, IOMOVER_C_StartPositions, i);
        const MATH_tdst_Vector p{from.x + w.x, from.y + w.y, from.z + w.z};
        if (Finite(p)) {
          AI_EvalFunc_OBJSetPosition_C(o, &p);
          AI_EvalFunc_COLSetZDEMatrixPos_C(o, &p);
        }
        break;
      }
      case kTurn: {
        // A turn is applied as the change since the last frame: going from progress 0.25 to 0.5
        // turns a quarter of the angle. As t ends at exactly 1, the parts add up to the whole
        // angle.
        const float angle = (t - Float(v, IOMOVER_C_Progress, i)) * Float(v, IOMOVER_C_Angles, i);
        if (std::isfinite(angle) && TurnAxis(axis)) AI_EvalFunc_OBJRotateAroundAxis_C(o, &axis, angle);
        break;
      }
      // An unknown kind is reported but its progress still runs, so it can't keep the mover from
      // finishing.
      default: AIC_ReportError("IO_MultiMover_fn_Move", mover); break;
    }
    // Stored after the motion, because the turn above needs the previous value.
    SetFloat(v, IOMOVER_C_Progress, i, t);
    if (t >= 1.0f) {
      PlaySound(o, v, IOMOVER_C_EndSounds, IOMOVER_C_EndSoundModes, i);
      // The stamps are made after the last position is set, so they mark the cells where the
      // object came to rest.
      if (Int(v, IOMOVER_C_GridStampA, i) == 1) Stamp(o, Int(v, IOMOVER_C_GridValuesA, i));
      if (Int(v, IOMOVER_C_GridStampB, i) == 1) Stamp(o, Int(v, IOMOVER_C_GridValuesB, i));
      SetInt(v, IOMOVER_C_States, i, IOMOVER_C_Arrived);
    } else {
      all = false;
    }
  }
  // Stopping track 2 is what lets the listening routine accept the next start, and the finished
  // flag tells it whether to prepare another step.
  if (all) {
    MOD_SetInt(v, IOMOVER_C_Finished, 1);
    AI_EvalFunc_OBJSetTypeFlags_C(mover, kTypeFlagIdle, 0);
    AI_EvalFunc_AITrackStop_C(2);
  }
  return MOD_C_Done;
}

int IO_MultiMover_fn_Save() {
  IO_MultiMover_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_MultiMover_LoadState(OBJ_tdst_GameObject* mover) {
  MOD_LogCall("IO_MultiMover_LoadState %u", plat::PtrToWord(mover));
  // The mover is passed in and need not be the running object, so its variables are reached
  // through this frame.
  MOD_ProcFrame frame(mover);
  u8* v = IO_MultiMover_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOMOVER_C_Owner);
  // The find call comes first because the calls after it take no key and work on the entry it
  // found.
  if (owner == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  const u32 f = static_cast<u32>(AI_EvalFunc_FACTGetInteger_C());
  MOD_SetInt(v, IOMOVER_C_Finished, (f & kSavedFinished) != 0 ? 1 : 0);
  MOD_SetInt(v, IOMOVER_C_Steps, (f & kSavedOneStep) ? 1 : (f & kSavedTwoSteps) ? 2 : 0);
  // With no moved bit set there is nothing to place, but the finished flag and step count have
  // already been restored.
  if ((f & 0x3FFFu) == 0) return;
  const bool rearm = MOD_GetInt(v, IOMOVER_C_Repeatable) && MOD_GetInt(v, IOMOVER_C_Finished);
  for (i32 i = IOMOVER_C_NbMovers - 1; i >= 0; --i) {
    OBJ_tdst_GameObject* o = Mover(v, i);
    if (!o || !(f & (1u << (5 - i)))) continue;
    // Going back to the initial place first keeps the offset below from being added to an object
    // that has already moved.
    if (MOD_GetInt(v, IOMOVER_C_KeepPlaceOnLoad) == 0) OBJ_RestoreInitialPosition(o);
    MATH_tdst_Vector axis = Vector(v, IOMOVER_C_AxisVectors, i);
    switch (Int(v, IOMOVER_C_MotionKinds, i)) {
      case kSlide: {
        // The step count leaves out the first activation, hence the + 1: a count of 1 with
        // distance 3 gives an offset of 6.
        const float d = static_cast<float>(MOD_GetInt(v, IOMOVER_C_Steps) + 1) * Float(v, IOMOVER_C_Distances, i);
        MATH_tdst_Vector by{d * axis.x, d * axis.y, d * axis.z};
        if (Finite(by)) AI_EvalFunc_OBJMoveLocal_C(o, &by);
        break;
      }
      case kTurn:
        if (std::isfinite(Float(v, IOMOVER_C_Angles, i)) && TurnAxis(axis))
          AI_EvalFunc_OBJRotateAroundAxis_C(o, &axis, Float(v, IOMOVER_C_Angles, i));
        break;
      default: break;
    }
    // Start place and progress are made ready for the next step, while the state stays arrived
    // until a start message rearms it.
    if (rearm) {
      SetFloat(v, IOMOVER_C_Progress, i, 0.0f);
      SetVector(v, IOMOVER_C_StartPositions, i, Position(o));
    }
    SetInt(v, IOMOVER_C_States, i, IOMOVER_C_Arrived);
    if (Int(v, IOMOVER_C_CollisionOnStart, i)) Collision(o, true);
  }
}

void IO_MultiMover_SaveState(OBJ_tdst_GameObject* mover) {
  MOD_LogCall("IO_MultiMover_SaveState %u", plat::PtrToWord(mover));
  MOD_ProcFrame frame(mover);
  const u8* v = IO_MultiMover_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOMOVER_C_Owner);
  if (owner == -1) return;
  u32 f = 0;
  // An object caught in mid-motion counts as moved, so a load puts it at the end of its motion.
  // Objects 0 and 2 moved give 32 + 8 = 40.
  for (i32 i = 0; i < IOMOVER_C_NbMovers; ++i)
    if (Mover(v, i) && Int(v, IOMOVER_C_States, i) != IOMOVER_C_Waiting) f |= 1u << (5 - i);
  const i32 steps = MOD_GetInt(v, IOMOVER_C_Steps);
  if (steps == 1) f |= kSavedOneStep;
  if (steps == 2) f |= kSavedTwoSteps;
  if (MOD_GetInt(v, IOMOVER_C_Finished)) f |= kSavedFinished;
  // The entry is created at the first save; later saves find it and overwrite its integer.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  AI_EvalFunc_FACTSetInteger_C(static_cast<i32>(f));
}
