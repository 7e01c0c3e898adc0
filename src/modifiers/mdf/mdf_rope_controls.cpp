// The rope's controls: the grip driven by the swing driver, the turn of
// the whole rope about its pivot, and the operations through which the
// scripts and the hero grab, swing, turn, let go of and query a rope.
#include <cmath>

#include "base/clock/engine_clock.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf_rope.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kSwingRamp = 5.5f;
// Braking stops lowering the turn speed at this magnitude, so a turn still reaches its end instead
// of stalling just short of it.
constexpr float kTurnSlowest = 0.2f;

// A null rope or one without points counts as 0, which turns the loops below into no-ops. At
// checks nothing, so its index must lie below this count.
i32 Count(const MDF_tdst_Rope* d) { return d && d->dst_Point ? static_cast<i32>(d->ul_NbPoints) : 0; }

MDF_tdst_RopePoint& At(MDF_tdst_Rope* d, i32 i) { return d->dst_Point.get()[i]; }

bool IsBare(const MDF_tdst_RopePoint& p) {
  return p.l_Kind == MDF_C_RopePoint_Bare || p.l_Kind == MDF_C_RopePoint_BareStored;
}

// The point of an object, -1 when none.
i32 PointOf(MDF_tdst_Rope* d, OBJ_tdst_GameObject* object) {
  // An unresolved object point also yields null, so a null object would otherwise match it.
  if (!object) return -1;
  for (i32 i = 0; i < Count(d); ++i)
    if (!IsBare(At(d, i)) && At(d, i).pst_Object.get() == object) return i;
  return -1;
}

i32 FirstGrip(MDF_tdst_Rope* d) {
  for (i32 i = 0; i < Count(d); ++i)
    if (At(d, i).l_Kind == MDF_C_RopePoint_Grip) return i;
  return -1;
}

const MATH_tdst_Vector* PivotPos(const MDF_tdst_RopePoint& p) {
  OBJ_tdst_GameObject* pivot = p.pst_Pivot.get();
  return (pivot && pivot->pst_Matrix) ? OBJ_pst_GetPosition(pivot) : nullptr;
}

MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  return MATH_tdst_Vector{a.x - b.x, a.y - b.y, a.z - b.z};
}

// The swing angle of a direction from the pivot: the perpendicular of u in
// the ground plane against the owner's axis row.
float SwingAngle(const MDF_tdst_Rope* d, MATH_tdst_Vector u) {
  const float len = MATH_NormVector(&u);
  if (!(len > 0.0f)) return 0.0f;
  // The ground part of the unit direction, turned by a quarter. Its length is the sine of the lean
  // from the vertical: with I = (1, 0, 0) and u = (0, 0.5, -0.866), w is (0.5, 0, 0) and the angle
  // is asin(0.5), about 0.524.
  const MATH_tdst_Vector w{u.y / len, -u.x / len, 0.0f};
  const MATH_tdst_Matrix* owner = OBJ_pst_GetAbsoluteMatrix(d->pst_Owner.get());
  const MATH_tdst_Vector& A = (d->ul_Flags & MDF_C_Rope_AxisX) ? owner->J : owner->I;
  float s = MATH_DotProduct(&w, &A);
  if (!(s >= -1.0f)) s = -1.0f;
  if (s > 1.0f) s = 1.0f;
  return std::asin(s);
}

// The driver's value and previous value from a point's saved and current
// positions about its pivot.
void SyncFrom(MDF_tdst_Rope* d, MDF_tdst_RopePoint& p) {
  const MATH_tdst_Vector* pivot = PivotPos(p);
  const MATH_tdst_Vector* pos = MDF_Rope_PointPos(&p);
  if (!pivot || !pos) return;
  d->st_Swing.m_fPrevValue = SwingAngle(d, Sub(p.st_PrevPos, *pivot));
  d->st_Swing.m_fValue = SwingAngle(d, Sub(*pos, *pivot));
  d->st_Swing.SyncPhase();
}

bool HasOwner(const MDF_tdst_Rope* d) { return d && d->pst_Owner && d->pst_Owner->pst_Matrix; }

i32 SignedDirection(const MDF_tdst_Rope* d, float direction) {
  // The cast drops the fraction, so -0.5 becomes 0, which the driver takes as the non-negative
  // direction.
  return static_cast<i32>(MDF_Rope_Sign(d, direction));
}

}  // namespace

// ---------------------------------------------------------------------------
// The grip and the turn.

void MDF_Rope_DriveGrip(MDF_tdst_Rope* d, float dt) {
  // While let go or reversing, the driver is not advanced either, so its phase stands still.
  if (!HasOwner(d) || (d->ul_Flags & (MDF_C_Rope_LetGo | MDF_C_Rope_Reversing))) return;
  bool updated = false;
  for (i32 i = 0; i < Count(d); ++i) {
    MDF_tdst_RopePoint& grip = At(d, i);
    if (grip.l_Kind != MDF_C_RopePoint_Grip) continue;
    // All grips share one driver; advancing it per grip would make a rope with two grips swing
    // twice as fast.
    if (!updated) {
      d->st_Swing.Update(dt);
      updated = true;
    }
    const MATH_tdst_Vector* pivot = PivotPos(grip);
    MATH_tdst_Vector* pos = MDF_Rope_PointPos(&grip);
    if (!pivot || !pos) continue;
    MATH_tdst_Vector off = Sub(*pos, *pivot);
    // Measured before the grip is moved: the new place lies at this same distance, so swinging
    // does not change the length above the grip.
    const float b = MATH_NormVector(&off);
    grip.st_PrevPos = *pos;
    // A copy, so the swing rotation does not reach the owner's own matrix.
    MATH_tdst_Matrix E = *OBJ_pst_GetAbsoluteMatrix(d->pst_Owner.get());
    if (grip.pst_Pivot.get() != d->pst_Owner.get()) E.T = *pivot;
    if (d->ul_Flags & MDF_C_Rope_AxisY) MATH_RotateLocalX(&E, d->st_Swing.m_fValue);
    if (d->ul_Flags & MDF_C_Rope_AxisX) MATH_RotateLocalY(&E, d->st_Swing.m_fValue);
    auto place = [&](MATH_tdst_Vector* out, float z) {
      const MATH_tdst_Vector local{0.0f, 0.0f, z};
      MATH_tdst_Vector at;
      MATH_TransformVertex(&at, &E, &local);
      // A result that is not finite leaves the old position standing.
      if (MATH_IsFiniteVector(&at)) *out = at;
    };
    place(pos, -b);
    if (i > 0 && At(d, i - 1).l_Kind == MDF_C_RopePoint_GripNeighbour) {
      // Walks up from the grip and gives these points a target rather than a position. With a
      // distance of 5 and a segment of 1 the grip is at -5 and the targets at -4, -3 and so on,
      // until a point of another kind ends the walk.
      for (i32 k = i - 1, j = 1; k >= 0 && At(d, k).l_Kind == MDF_C_RopePoint_GripNeighbour; --k, ++j) {
        MDF_tdst_RopePoint& n = At(d, k);
        if (const MATH_tdst_Vector* np = MDF_Rope_PointPos(&n)) n.st_PrevPos = *np;
        place(&n.st_Target, static_cast<float>(j) * d->f_SegmentLength - b);
      }
    } else if (i + 1 < Count(d) && At(d, i + 1).l_Kind == MDF_C_RopePoint_GripNeighbour) {
      MDF_tdst_RopePoint& n = At(d, i + 1);
      if (MATH_tdst_Vector* np = MDF_Rope_PointPos(&n)) {
        n.st_PrevPos = *np;
        place(np, -b - d->f_SegmentLength);
      }
    }
  }
}

// Takes a let-go rope back under the driver: clearing the flag lets DriveGrip run again, and the
// driver is rebuilt from the grip's positions. With several grips the last one decides.
void MDF_Rope_Sync(MDF_tdst_Rope* d) {
  if (!HasOwner(d)) return;
  d->ul_Flags &= ~MDF_C_Rope_LetGo;
  for (i32 i = 0; i < Count(d); ++i)
    if (At(d, i).l_Kind == MDF_C_RopePoint_Grip) SyncFrom(d, At(d, i));
}

void MDF_Rope_TurnStep(MDF_tdst_Rope* d, float dt) {
  if (!HasOwner(d) || !(d->ul_Flags & MDF_C_Rope_Turning) || !(d->f_TurnFactor > 0.0f)) return;
  const float A = d->f_TurnAccel;
  const float ramp = std::fabs(d->f_TurnRamp);
  // Speeds up over the first ramp angle, holds the speed in between and brakes over the last ramp
  // angle before the quarter turn.
  if (std::fabs(d->f_TurnAngle) < ramp)
    d->f_TurnSpeed += dt * A;
  else if (std::fabs(d->f_TurnAngle) > kHalfPi - ramp && std::fabs(d->f_TurnSpeed - dt * A) > kTurnSlowest)
    d->f_TurnSpeed -= dt * A;
  // The factor scales the step only, so f_TurnSpeed and the ramp logic do not include it.
  float step = dt * d->f_TurnSpeed * d->f_TurnFactor;
  if (!std::isfinite(step)) return;
  d->f_TurnAngle += step;
  if (d->f_TurnAngle > kHalfPi || d->f_TurnAngle < -kHalfPi) {
    const float end = d->f_TurnAngle > 0.0f ? kHalfPi : -kHalfPi;
    // Cuts the step to what was left of the quarter: from 1.5 a step of 0.1 overshoots by 0.0292
    // and becomes 0.0708.
    step -= d->f_TurnAngle - end;
    d->f_TurnAngle = end;
    d->ul_Flags &= ~MDF_C_Rope_Turning;
  }
  const i32 g = FirstGrip(d);
  if (g < 0) return;
  OBJ_tdst_GameObject* P = At(d, g).pst_Pivot.get();
  if (!P || !P->pst_Matrix) return;
  const MATH_tdst_Vector centre = *OBJ_pst_GetPosition(P);
  MATH_tdst_Matrix* owner = OBJ_pst_GetAbsoluteMatrix(d->pst_Owner.get());
  MATH_tdst_Matrix E = *owner;
  E.T = centre;
  MATH_RotateGlobalZ(&E, step);
  // Only the axes go back, so the owner turns on the spot and keeps its translation, even though
  // the points circle the pivot.
  owner->I = E.I;
  owner->J = E.J;
  owner->K = E.K;
  owner->lType |= MATH_Ci_Rotation;
  const float c = std::cos(step), s = std::sin(step);
  auto turn = [&](MATH_tdst_Vector* v) {
    const float x = v->x - centre.x, y = v->y - centre.y;
    const float nx = centre.x + x * c - y * s, ny = centre.y + x * s + y * c;
    if (std::isfinite(nx + ny)) v->x = nx, v->y = ny;
  };
  for (i32 i = 0; i < Count(d); ++i) {
    MDF_tdst_RopePoint& p = At(d, i);
    // Only object points that hang from the grip's pivot turn along; the pivot itself is skipped
    // below because it is the centre.
    if (IsBare(p) || p.pst_Pivot.get() != P) continue;
    OBJ_tdst_GameObject* o = p.pst_Object.get();
    if (!o || o == P || !o->pst_Matrix) continue;
    MATH_tdst_Matrix* M = OBJ_pst_GetAbsoluteMatrix(o);
    MATH_RotateGlobalZ(M, step);
    turn(&M->T);
    // The saved position must turn too, or the difference between saved and current position would
    // contain the turn as if it were swing.
    turn(&p.st_PrevPos);
  }
}

// ---------------------------------------------------------------------------
// Operations.

void MDF_Rope_Grab(MDF_tdst_Rope* d, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* direction) {
  if (!HasOwner(d)) return;
  // With both axis flags clear, SetTurnDirection picks an axis and returns before it uses the zero
  // times. A null direction leaves the rope without an axis.
  d->ul_Flags &= ~(MDF_C_Rope_AxisX | MDF_C_Rope_AxisY | MDF_C_Rope_LetGo);
  MDF_Rope_SetTurnDirection(d, direction, 0.0f, 0.0f);
  i32 taken = -1;
  for (i32 i = 0; i < Count(d); ++i) {
    MDF_tdst_RopePoint& p = At(d, i);
    const bool mine = !IsBare(p) && p.pst_Object.get() == object;
    if (p.l_Kind == MDF_C_RopePoint_Grip) {
      // An object that already holds its grip keeps it: taken stays -1, and the function ends
      // without changing the driver.
      if (mine) continue;
      p.l_Kind = MDF_C_RopePoint_Simulated;
      if (i > 0 && At(d, i - 1).l_Kind == MDF_C_RopePoint_GripNeighbour)
        At(d, i - 1).l_Kind = MDF_C_RopePoint_Simulated;
      else if (i + 1 < Count(d) && At(d, i + 1).l_Kind == MDF_C_RopePoint_GripNeighbour)
        At(d, i + 1).l_Kind = MDF_C_RopePoint_Simulated;
    }
    if (mine && (p.l_Kind == MDF_C_RopePoint_Simulated || p.l_Kind == MDF_C_RopePoint_GripNeighbour)) {
      taken = i;
      p.l_Kind = MDF_C_RopePoint_Simulated;
    }
  }
  // The other grips have been released by now, even if the object has no point here or its point
  // has no pivot.
  if (taken < 0 || !At(d, taken).pst_Pivot) return;
  At(d, taken).l_Kind = MDF_C_RopePoint_Grip;
  // DriveGrip walks back from the grip through an unbroken run of neighbours, so each point before
  // it gets that kind.
  for (i32 i = 0; i < taken; ++i) At(d, i).l_Kind = MDF_C_RopePoint_GripNeighbour;
  SyncFrom(d, At(d, taken));
}

void MDF_Rope_Drop(MDF_tdst_Rope* d) {
  if (!d) return;
  for (i32 i = 0; i < Count(d); ++i) {
    MDF_tdst_RopePoint& p = At(d, i);
    if (p.l_Kind == MDF_C_RopePoint_Grip || p.l_Kind == MDF_C_RopePoint_GripNeighbour)
      p.l_Kind = MDF_C_RopePoint_Simulated;
  }
  // Without an axis flag the next SetTurnDirection chooses the axis afresh instead of starting a
  // turn.
  d->ul_Flags &= ~(MDF_C_Rope_AxisX | MDF_C_Rope_AxisY | MDF_C_Rope_SignNeg | MDF_C_Rope_Turning);
  d->st_Swing.Unlock();
}

// Unlike Drop, this leaves the point kinds alone: the grip stays a grip, which IsGripBack and a
// later Sync depend on.
void MDF_Rope_LetGo(MDF_tdst_Rope* d) {
  if (!d) return;
  d->st_Swing.Unlock();
  d->ul_Flags |= MDF_C_Rope_LetGo;
  d->l_SoundId = MDF_gpfn_RopeSound(d->pst_Owner.get(), MDF_C_Rope_LetGoSound);
}

void MDF_Rope_StartSwing(MDF_tdst_Rope* d, float direction) {
  if (!d) return;
  // Must come before Start, which sets the phase itself. If Start is ignored because the swing
  // already runs, the synced phase remains in force.
  if (d->ul_Flags & MDF_C_Rope_LetGo) MDF_Rope_Sync(d);
  d->st_Swing.Start(SignedDirection(d, direction), kSwingRamp);
}

void MDF_Rope_SetSwing(MDF_tdst_Rope* d, i32 direction, float accelerationTime, float ramp, float phaseTime) {
  if (!d) return;
  if (d->ul_Flags & MDF_C_Rope_LetGo) MDF_Rope_Sync(d);
  // Unlike Start, this takes effect on a swing that is already running.
  d->st_Swing.Set(SignedDirection(d, static_cast<float>(direction)), accelerationTime, ramp, phaseTime);
  d->l_SoundId = MDF_gpfn_RopeSound(d->pst_Owner.get(), MDF_C_Rope_SetSwingSound);
}

// Switching on turns the driver's phase round and holds DriveGrip back until a call with 0 clears
// the flag. Each call with a non-zero value reverses again.
void MDF_Rope_Reverse(MDF_tdst_Rope* d, i32 bOn) {
  if (!d) return;
  if (!bOn) {
    d->ul_Flags &= ~MDF_C_Rope_Reversing;
    return;
  }
  const i32 g = FirstGrip(d);
  if (g < 0) return;
  if (const MATH_tdst_Vector* pos = MDF_Rope_PointPos(&At(d, g))) At(d, g).st_PrevPos = *pos;
  d->st_Swing.Reverse();
  d->ul_Flags |= MDF_C_Rope_Reversing;
}

void MDF_Rope_SetTurnDirection(MDF_tdst_Rope* d, const MATH_tdst_Vector* V, float totalTime,
                               float accelerationTime) {
  if (!HasOwner(d) || !V) return;
  const MATH_tdst_Matrix* owner = OBJ_pst_GetAbsoluteMatrix(d->pst_Owner.get());
  const float c = MATH_DotProduct(V, &owner->I);
  const float e = MATH_DotProduct(V, &owner->J);
  d->f_TurnFactor = 1.0f;
  auto setSign = [&](bool negative) {
    d->ul_Flags = negative ? d->ul_Flags | MDF_C_Rope_SignNeg : d->ul_Flags & ~MDF_C_Rope_SignNeg;
  };
  const bool alongX = (d->ul_Flags & MDF_C_Rope_AxisX) != 0;
  const bool alongY = (d->ul_Flags & MDF_C_Rope_AxisY) != 0;
  if (!alongX && !alongY) {
    // The larger component picks the axis and its sign the side: c = 0.8, e = -0.6 gives the X
    // axis, not negated. A tie goes to Y.
    if (std::fabs(e) < std::fabs(c)) {
      d->ul_Flags |= MDF_C_Rope_AxisX;
      setSign(c < 0.0f);
    } else {
      d->ul_Flags |= MDF_C_Rope_AxisY;
      setSign(e < 0.0f);
    }
    return;
  }
  // Along the chosen axis only the side changes; across it the rope turns
  // a quarter round.
  const float along = alongX ? c : e;
  const float across = alongX ? e : c;
  if (std::fabs(across) < std::fabs(along)) {
    setSign(along < 0.0f);
    return;
  }
  const bool negative = (d->ul_Flags & MDF_C_Rope_SignNeg) != 0;
  const float b = accelerationTime;
  // Speeding up for b, cruising, then braking for b covers a quarter turn in totalTime. For a
  // total of 1 and b = 0.25, A is about 8.38, the top speed 2.09 and each ramp 0.26 radians; the
  // 1.05 between them takes 0.5.
  float A = kHalfPi / (b * (totalTime - b));
  // Times that leave no acceleration span start no turn.
  if (!std::isfinite(A)) return;
  const bool positive = alongX ? ((!negative && across > 0.0f) || (negative && across < 0.0f))
                               : ((negative && across > 0.0f) || (!negative && across < 0.0f));
  A = positive ? std::fabs(A) : -std::fabs(A);
  d->f_TurnAccel = A;
  // Carries the sign of A, which is why TurnStep takes its absolute value.
  d->f_TurnRamp = 0.5f * A * b * b;
  d->f_TurnSpeed = 0.0f;
  // A call during a turn starts a new quarter from the present orientation.
  d->f_TurnAngle = 0.0f;
  d->ul_Flags |= MDF_C_Rope_Turning;
}

void MDF_Rope_SetTurnFactor(MDF_tdst_Rope* d, float factor) {
  // Zero or less pauses a turn in TurnStep with its angle and speed kept. The next
  // SetTurnDirection puts the factor back to 1.
  if (d) d->f_TurnFactor = factor;
}

float MDF_Rope_GetTurnSpeed(const MDF_tdst_Rope* d) { return d ? d->f_TurnSpeed : 0.0f; }

float MDF_Rope_GetSwingSpeed(const MDF_tdst_Rope* d) {
  return d ? MDF_Rope_Sign(d, d->st_Swing.GetRate(ENG_gf_FrameTime)) : 0.0f;
}

float MDF_Rope_GetSwingPos(const MDF_tdst_Rope* d) {
  if (!d) return 0.0f;
  const Rope2D& s = d->st_Swing;
  // The value relative to the present reach: 0.3 with amplitude 0.6 and ramp 0.5 gives 1.
  return MDF_Rope_Sign(d, s.m_fRamp < 1.0f ? s.m_fValue / (s.m_fAmplitude * s.m_fRamp) : s.m_fValue / s.m_fAmplitude);
}

float MDF_Rope_GetAmplitude(const MDF_tdst_Rope* d) { return d ? d->st_Swing.m_fAmplitude : 0.0f; }
float MDF_Rope_GetRamp(const MDF_tdst_Rope* d) { return d ? d->st_Swing.m_fRamp : 0.0f; }
i32 MDF_Rope_HasCrossed(const MDF_tdst_Rope* d) { return d ? d->st_Swing.m_bCrossed : 0; }

i32 MDF_Rope_IsAttachedBelow(MDF_tdst_Rope* d, OBJ_tdst_GameObject* object) {
  const i32 i = PointOf(d, object);
  // An object without a point gets the same answer as one with no attached point after it.
  if (i < 0) return 1;
  for (i32 j = i; j < Count(d); ++j)
    if (At(d, j).l_Kind == MDF_C_RopePoint_Attached) return 3;
  return 1;
}

OBJ_tdst_GameObject* MDF_Rope_GetPivot(MDF_tdst_Rope* d, OBJ_tdst_GameObject* object) {
  const i32 i = PointOf(d, object);
  return i < 0 ? nullptr : At(d, i).pst_Pivot.get();
}

void MDF_Rope_AddAccel(MDF_tdst_Rope* d, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* accel) {
  const i32 i = PointOf(d, object);
  // Adds to what is already there, so several calls before a step accumulate.
  if (i >= 0 && accel && MATH_IsFiniteVector(accel)) MATH_AddEqualVector(&At(d, i).st_Accel, accel);
}

i32 MDF_Rope_IsGripBack(MDF_tdst_Rope* d, float distance) {
  if (!d || !(d->ul_Flags & MDF_C_Rope_LetGo)) return 0;
  const i32 g = FirstGrip(d);
  const MATH_tdst_Vector* pos = g < 0 ? nullptr : MDF_Rope_PointPos(&At(d, g));
  if (!pos) return 0;
  MATH_tdst_Vector off = Sub(*pos, At(d, g).st_PrevPos);
  // The comparison is strict, so a distance of 0 never reports the grip as back.
  return MATH_NormVector(&off) < distance ? 1 : 0;
}

float MDF_Rope_GetPivotDistance(MDF_tdst_Rope* d, i32 index) {
  // A bad index or an unresolved point or pivot also gives 0, which callers cannot tell from a
  // point lying on its pivot.
  if (index < 0 || index >= Count(d)) return 0.0f;
  const MATH_tdst_Vector* pivot = PivotPos(At(d, index));
  const MATH_tdst_Vector* pos = MDF_Rope_PointPos(&At(d, index));
  if (!pivot || !pos) return 0.0f;
  MATH_tdst_Vector off = Sub(*pos, *pivot);
  return MATH_NormVector(&off);
}
