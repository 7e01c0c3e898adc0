// The slot layout around the two targets: adding and removing a target,
// placing and probing the slots each frame, handing slots to attackers,
// the engage test and freeing an actor's slots.
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/matrix_layout_vars.h"
#include "models/runtime/call_log.h"
#include "models/hero/tarvek/tarvek.h"

using matrixlayout::Resolve;
using matrixlayout::Vars;

namespace {

using V = MATH_tdst_Vector;
constexpr float kTwoPi = 6.2831855f;
// A layout is limited by its slot points rather than by the larger slot arrays, because
// BuildLayout places one point per slot.
constexpr i32 kMaxSlots = MATRIXLAYOUT_C_NbSlotPoints;
constexpr i32 kTargetFlag = 32;     // the target's zone flag while its slots are probed
constexpr float kBlockTime = 1.0f;  // a blocked slot is refreshed, a new holder kept, this long
constexpr float kHoldTime = 5.0f;   // an actor keeps its slot this long
constexpr float kFreeTime = 10.0f;  // a usable slot is freed this long after its assignment
// Measured from the moment TakeSlot first stamped the target's engage time.
constexpr float kEngageTime = 25.0f;
// Compared with the distance from the raised centre to the lowered wall point, so it is not a
// purely horizontal distance.
constexpr float kWallNear = 2.0f;
constexpr i32 kEngagePriority = 128;

u32 W(const void* o) { return plat::PtrToWord(o); }
// Reports go through the model error report.
void Report(const char* text) { AI_ModelErrorReport(text); }
V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
V Scale(const V& a, float k) { return V{a.x * k, a.y * k, a.z * k}; }
float Length(const V& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// A zero vector comes back as zero instead of being divided by its length, which covers an actor
// standing exactly over the target.
V Normalised(const V& a) {
  const float n = Length(a);
  return n > 0.0f ? Scale(a, 1.0f / n) : V{0.0f, 0.0f, 0.0f};
}
// A null object yields the origin, so callers may ask before they know whether the object
// resolved.
V PositionOf(OBJ_tdst_GameObject* o) {
  V p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
void MoveTo(OBJ_tdst_GameObject* point, const V& p) {
  if (point) AI_EvalFunc_OBJSetPosition_C(point, &p);
}

// Slots a layout may have: at most the point table's room; a count above
// it (or, for a layout being built, below 1) is reported.
i32 UsableSlots(i32 n, bool building) {
  if (n > kMaxSlots || (building && n < 1)) Report("Were busting the array");
  // The count is clamped even after a report, so callers can loop on it directly: -1 becomes 0 and
  // anything too large becomes kMaxSlots.
  return n < 0 ? 0 : (n > kMaxSlots ? kMaxSlots : n);
}

// Counts stored words without resolving them, so a target that has since gone still counts until
// its entry is cleared.
i32 StoredTargets(Vars& v) {
  i32 n = 0;
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t)
    if (v.Target(t) != 0) ++n;
  return n;
}

// Numbers the probe rays so that BuildLayout can cast one when RayTurn reaches its id instead of
// casting them all in each build. With two stored targets and four slots per layout, target 1,
// slot 2, ray 1 gives 1 * 2 + 1 + 2 * 4 = 11.
i32 RayId(Vars& v, i32 k, i32 slot, i32 ray) {
  return k * StoredTargets(v) + ray + slot * v.Int(MATRIXLAYOUT_C_SlotsPerLayout);
}

// A probe ray cast from the origin along the vector on behalf of the
// target; its result kept for the frames in between.
void Probe(Vars& v, OBJ_tdst_GameObject* target, i32 ray, i32 slot, i32 k, const V& origin, const V& along) {
  OBJ_tdst_GameObject* hit = AI_EvalFunc_COLRayCast_C(target, &origin, &along, -1, 0, 0, 1);
  v.RayHit(ray, slot, k) = hit ? 1 : 0;
  // A miss clears the hit flag but leaves the last hit point in place, and BuildLayout still uses
  // that point for a slot with no floor under it.
  if (!hit) return;
  // The hit is looked up by target alone, so it has to be fetched before the target casts another
  // ray.
  AI_EvalFunc_COLGetRayHitPoint_C(target, &v.RayPoint(ray, slot, k));
  AI_EvalFunc_COLGetRayHitNormal_C(target, &v.RayNormal(ray, slot, k));
}

i32 TargetIndexOf(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target) {
  i32 k = -1;
  MatrixLayout_GetTargetIndex(list, target, &k);
  return k;
}

}  // namespace

// Pure arithmetic with no range check on the indices. The fallback of 0 is also a valid id.
void MatrixLayout_RayId(OBJ_tdst_GameObject* list, i32* out, i32 targetIndex, i32 slot, i32 ray) {
  MOD_ProcFrame frame(list);
  *out = 0;
  if (u8* base = matrixlayout::OwnerVars(frame)) {
    Vars v(base);
    *out = RayId(v, targetIndex, slot, ray);
  }
}

// Answers 0 when the target's one layout has room for the actor and -1 otherwise.
void MatrixLayout_GetBestLayoutFromActor(OBJ_tdst_GameObject* list, i32* out, i32 targetIndex,
                                         OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(list);
  *out = -1;
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  if (!Resolve(actor)) {
    Report("GetBestLayoutFromActor: Invalid Actor");
    return;
  }
  if (targetIndex < 0 || targetIndex >= MATRIXLAYOUT_C_NbTargets) return;
  Vars v(base);
  // A zero depth means no usable layout has been built for this target.
  if (v.Depth(targetIndex) == 0.0f) return;
  // Starting from full means that the answer stays -1 if the call leaves the value untouched.
  i32 full = 1;
  LayoutMatrix_IsFull(list, &full, targetIndex, 0, actor);
  if (full == 0) *out = 0;
}

// Returns the index of a target already stored without rebuilding its layout; a new one gets the
// first free entry and a layout at once.
void MatrixLayout_AddTarget(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target) {
  MOD_LogCall("MatrixLayout_AddTarget %u %u", W(list), W(target));
  MOD_ProcFrame frame(list);
  *out = -1;
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  OBJ_tdst_GameObject* t = Resolve(target);
  // A null target would match a free entry: it is only reported.
  if (!t) {
    Report("Invalid Actor");
    return;
  }
  Vars v(base);
  i32 free = -1;
  for (i32 j = 0; j < MATRIXLAYOUT_C_NbTargets; ++j) {
    OBJ_tdst_GameObject* entry = Resolve(v.Target(j));
    if (entry == t) {
      *out = j;
      return;
    }
    // The free entry is only noted here, since the target may still turn up in the second entry.
    // An entry whose object no longer resolves counts as free.
    if (!entry && free < 0) free = j;
  }
  if (free < 0) {
    Report("No more place in array");
    return;
  }
  // This must come before BuildLayout, which reads the entry to find the centre of the ring.
  v.Target(free) = W(target);
  float& phase = v.Phase(free);
  // The turn rate is in full turns per unit of time: a rate of 0.25, a step of 0.1 and a phase of
  // 1.0 give about 1.157. The remainder keeps the phase within one turn, as TakeSlot expects.
  phase = std::fmod(v.TurnRate(free) * kTwoPi * AI_EvalFunc_TIMEGetDt_C() + phase, kTwoPi);
  MatrixLayout_BuildLayout(list, free, 0, v.Int(MATRIXLAYOUT_C_SlotsPerLayout), v.BaseRadius(), v.BaseDepth(), phase);
  *out = free;
}

void MatrixLayout_RemoveTarget(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target) {
  MOD_LogCall("MatrixLayout_RemoveTarget %u %u", W(list), W(target));
  MOD_ProcFrame frame(list);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  OBJ_tdst_GameObject* t = Resolve(target);
  // A null target would match a free entry and tell its old slot actors:
  // it is only reported.
  if (!t) {
    Report("AI Error: Invalid Actor to search for");
    return;
  }
  Vars v(base);
  for (i32 k = 0; k < MATRIXLAYOUT_C_NbTargets; ++k) {
    if (Resolve(v.Target(k)) != t) continue;
    AI_tdst_Message m{};
    m.i_Id = 2;
    m.i_Type = 557;
    m.pst_Object = plat::WordToPtr<OBJ_tdst_GameObject>(W(target));
    // The holders are told first and are not cleared. Once the entry is 0, lookups by target no
    // longer reach their slots.
    MatrixLayout_SendToSlotActors(list, k, &m);
    v.Target(k) = 0;
    return;
  }
}

// Places each slot's direction and point around the target, then decides whether the slot stays
// held, is closed or becomes free. A closed slot has the excluded actor as holder, which keeps
// TakeSlot from choosing it. Rays are cast in turn, so most decisions rest on results stored by
// earlier builds.
void MatrixLayout_BuildLayout(OBJ_tdst_GameObject* list, i32 k, i32 a, i32 n, float radius, float depth,
                              float phase) {
  MOD_LogCall("MatrixLayout_BuildLayout %u %d %d %d %.9g %.9g %.9g", W(list), k, a, n, radius, depth, phase);
  MOD_ProcFrame frame(list);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  // Only layout 0 of targets 0 and 1 exists: another index is reported and
  // nothing is written.
  if (k < 0 || k >= MATRIXLAYOUT_C_NbTargets) {
    Report("MatrixLayout: Invalid Target Index");
    return;
  }
  if (a != 0) {
    Report("MatrixLayout: Invalid Layout Index");
    return;
  }
  Vars v(base);
  const float now = AI_EvalFunc_TIMEGet_C();
  const i32 slots = UsableSlots(n, true);
  const float segment = slots > 0 ? kTwoPi / static_cast<float>(slots) : 0.0f;
  // Points and probes use a ring a quarter of the depth beyond the radius: radius 2 and depth 4
  // give 3. The stored slot distance remains the plain radius.
  const float ring = radius + depth / 4.0f;
  OBJ_tdst_GameObject* target = Resolve(v.Target(k));
  const V centre = Add(PositionOf(target), V{0.0f, 0.0f, 1.0f});
  // The flags are saved before being replaced and written back after the loop, so an early return
  // added in between would leave the target altered.
  const i32 savedFlags = target ? AI_EvalFunc_COLGetZDEFlags_C(target) : 0;
  if (target) AI_EvalFunc_COLSetZDEFlags_C(target, kTargetFlag, 0);
  const u32 blocker = v.Excluded();
  const i32 cell = v.CellValue(k);
  const bool restricted = (cell & 0x18) == 0x18 || cell == 16;
  const i32 turn = v.Int(MATRIXLAYOUT_C_RayTurn);

  for (i32 i = 0; i < slots; ++i) {
    const float angle = std::fmod(phase + static_cast<float>(i) * segment, kTwoPi);
    v.Direction(i, k) = V{std::cos(angle), std::sin(angle), 0.0f};
    // The direction marks the start of a slot's segment and the point sits in its middle. With
    // four slots and phase 0, slot 1 has its direction at 1.571 and its point at 2.356.
    const float middle = phase + (static_cast<float>(i) + 0.5f) * segment;
    const V offset{ring * std::cos(middle), ring * std::sin(middle), 0.0f};
    // Closed slots have their points parked here, 4 above the target's position: 1 from the raised
    // centre and 3 more.
    const V resting = Add(Add(centre, offset), V{0.0f, 0.0f, 3.0f});
    OBJ_tdst_GameObject* point = Resolve(v.SlotPoint(i, k));
    u32& holder = v.Holder(i, k);
    float& time = v.SlotTime(i, k);
    // Holder and time are references into the owner's variables, so the time tests further down
    // already see the new stamp.
    auto Block = [&](const V& at) {
      holder = blocker;
      time = now;
      MoveTo(point, at);
    };

    if (restricted) {
      if (holder == blocker) {
        // Restamping on each build keeps a closed slot from ageing to kFreeTime while the target's
        // cell is restricted. A free slot is closed at once, and one held by an actor after
        // kBlockTime.
        time = now;
        MoveTo(point, resting);
      } else if (holder == 0 || now - time >= kBlockTime) {
        Block(resting);
      }
    } else {
      // Read before the probes, because Block may change the holder during this build.
      const bool blockedAtStart = holder == blocker;
      if (turn == RayId(v, k, i, 0) && target) Probe(v, target, 0, i, k, centre, offset);
      if (v.RayHit(0, i, k)) {
        // The wall point is lowered by 1 while the centre stays raised, so the length includes
        // that step: a wall 1.5 away measures about 1.80 and closes the slot, and one 1.8 away
        // measures about 2.06 and does not.
        const V wall = Sub(v.RayPoint(0, i, k), V{0.0f, 0.0f, 1.0f});
        if (Length(Sub(wall, centre)) < kWallNear)
          Block(resting);
        else if (holder != blocker || now - time >= kBlockTime)
          MoveTo(point, Sub(wall, Normalised(offset)));
      } else {
        // With no wall in the way, the second ray looks for floor under the ring. It starts 1
        // above the target's height and its vector ends 1 below it.
        if (turn == RayId(v, k, i, 1) && target)
          Probe(v, target, 1, i, k, Add(centre, offset), V{0.0f, 0.0f, -2.0f});
        if (v.RayHit(1, i, k)) {
          MoveTo(point, v.RayPoint(1, i, k));
        } else if (holder == blocker) {
          if (now - time > kBlockTime) {
            // Without floor a closed slot is restamped whenever its time is older than kBlockTime,
            // so it cannot reach kFreeTime and reopen.
            time = now;
            MoveTo(point, v.RayPoint(1, i, k));
          }
        } else if (now - time > kHoldTime) {
          Block(Add(v.RayPoint(1, i, k), V{0.0f, 0.0f, 2.0f}));
        }
      }
      // A slot that was closed when the build began has its point parked, whichever branch moved
      // it above.
      if (blockedAtStart) MoveTo(point, resting);
    }

    i32 fitted = 0;
    // This works on the point where the branches above left it, so it has to come after them. An
    // answer left at 0 closes the slot.
    MatrixLayout_FitSlotPoint(list, &fitted, &centre, point);
    // A slot that fits is freed once its stamp is 10 old, whoever holds it: taken at 100, it is
    // released by the first build from 110 on. Closed slots reopen this way when nothing above
    // restamps them.
    if (!fitted)
      Block(resting);
    else if (now - time >= kFreeTime)
      holder = 0;
  }
  if (target) AI_EvalFunc_COLWriteZDEFlags_C(target, savedFlags);

  if (depth <= 0.0f) Report("Invalid Segment length");
  v.SlotDistance(k) = radius;
  v.Depth(k) = depth;
  v.LayoutCount(k) = slots;
}

// Gives the actor a slot around the target, or confirms the one it has, and writes the results to
// the list's variables. The flags select what is written: 0x03 positions, 0x04 slot indices, 0x08
// fraction and radial offset, 0x10 layout, 0x20 angle offset. The slot is claimed whatever the
// flags.
void MatrixLayout_TakeSlot(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* actor,
                           i32 flags) {
  MOD_LogCall("MatrixLayout_TakeSlot %u %u %u %d", W(list), W(target), W(actor), flags);
  MOD_ProcFrame frame(list);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  Vars v(base);
  if (!Resolve(target)) Report("AI Error: Invalid Actor to search for");
  OBJ_tdst_GameObject* self = Resolve(actor);
  const V p = PositionOf(self);
  const float now = AI_EvalFunc_TIMEGet_C();

  // With flag 0x10 a failure shows as layout -1; without it nothing here tells the caller.
  auto NoSlot = [&]() {
    if (flags & 0x10) v.Int(MATRIXLAYOUT_C_ChosenLayout) = -1;
  };
  const i32 k = TargetIndexOf(list, target);
  if (k < 0) return NoSlot();
  i32 m = 0;
  MatrixLayout_CountSlotActors(list, &m, target, actor);
  i32 a = -1;
  MatrixLayout_GetBestLayoutFromActor(list, &a, k, actor);
  // An actor that did not resolve also ends here, because GetBestLayoutFromActor leaves -1 for it.
  if (a != 0) return NoSlot();

  const V at = PositionOf(Resolve(target));
  // Height is dropped so that the angle depends on the bearing alone.
  const V o = Normalised(V{p.x - at.x, p.y - at.y, 0.0f});
  const i32 n = UsableSlots(v.LayoutCount(k), false);
  // No slot count: no segment to divide by; no slot and no offsets.
  if (n <= 0) {
    Report("Bad Angle Size");
    if (flags & 0x08) v.Float(MATRIXLAYOUT_C_SlotFraction) = v.Float(MATRIXLAYOUT_C_RadialOffset) = 0.0f;
    if (flags & 0x20) v.Float(MATRIXLAYOUT_C_SlotAngleOffset) = 0.0f;
    return NoSlot();
  }
  const float s = kTwoPi / static_cast<float>(n);

  // Rounding can push a normalised component slightly past 1, where acos has no result, hence the
  // clamp. Since acos covers half a turn, a negative y is mirrored: (0, -1) gives 1.571 and then
  // 4.712.
  float a0 = std::acos(o.x < -1.0f ? -1.0f : (o.x > 1.0f ? 1.0f : o.x));
  if (-o.y > 0.0f) a0 = kTwoPi - a0;
  // Makes the angle relative to slot 0. An angle of 0.5 with a phase of 1.0 gives -0.5, which
  // wraps to about 5.783.
  a0 -= v.Phase(k);
  if (a0 < 0.0f) a0 += kTwoPi;
  const float rem = std::fmod(a0, s);

  i32 K = -1;
  bool kept = false;
  for (i32 j = 0; j < n && self; ++j) {
    if (Resolve(v.Holder(j, k)) != self) continue;
    if (now - v.SlotTime(j, k) < kHoldTime) {
      K = j;
      kept = true;
    } else {
      // A hold older than kHoldTime is dropped before the search, so the actor competes afresh and
      // may get the same slot again.
      v.Holder(j, k) = 0;
    }
    break;
  }
  if (!kept) {
    // The slot whose segment the actor stands in: with four slots, 5.783 / 1.571 is about 3.68, so
    // slot 3. The modulo catches a quotient that rounds up to n.
    const i32 k0 = static_cast<i32>(std::floor(a0 / s)) % n;
    i32 left = k0, right = k0, l = 0, r = 0;
    // Walks outwards both ways to the nearest free slot. With four slots, start 1 and slots 1 and
    // 2 taken, left stops at 0 after one step and right at 3 after two, so left wins. The step
    // limits end the walks when nothing is free.
    while (v.Holder(left, k) != 0 && l < n) {
      left = (left + n - 1) % n;
      ++l;
    }
    while (v.Holder(right, k) != 0 && r < n) {
      right = (right + 1) % n;
      ++r;
    }
    if (l < r) {
      K = left;
    } else if (r < l) {
      K = right;
    } else if (left != right) {
      // Two different slots equally many steps away are settled by the actor's real distance to
      // each, with a tie going left.
      const float dl = Length(Sub(p, Add(at, Scale(v.Direction(left, k), v.SlotDistance(k)))));
      const float dr = Length(Sub(p, Add(at, Scale(v.Direction(right, k), v.SlotDistance(k)))));
      K = dr < dl ? right : left;
    } else {
      K = left;
    }
  }
  // An index outside the layout is reported and not used.
  if (K < 0 || K >= n) {
    Report("MatrixLayout: Invalid Slot 1 Index");
    return NoSlot();
  }
  const i32 next = (K + 1) % n;

  if (flags & 0x03) {
    // The position comes from the point BuildLayout placed, which may have been moved by a wall or
    // the floor, not from the slot's direction.
    const V chosen = PositionOf(Resolve(v.SlotPoint(K, k)));
    v.Vector(MATRIXLAYOUT_C_ChosenSlotPos) = chosen;
    v.Vector(MATRIXLAYOUT_C_ChosenSlotPos2) = chosen;
  }
  if (flags & 0x04) {
    v.Int(MATRIXLAYOUT_C_ChosenSlot) = K;
    v.Int(MATRIXLAYOUT_C_NextSlot) = next;
  }
  if (flags & 0x08) {
    const V flat{p.x, p.y, at.z};
    const float fraction = m > 1 ? rem / s : 0.0f;
    // The radial offset uses the stored chosen position, which is refreshed in this call only with
    // flag 0x03; otherwise it is an earlier call's. An actor 5 from the target and 2 from that
    // position, with depth 4, gets (5 - 2) / 2 = 1.5.
    const float depth = v.Depth(k);
    float radial = 0.0f;
    if (depth == 0.0f)
      Report("Bad Layout Len");
    else
      radial = (Length(Sub(flat, at)) - Length(Sub(flat, v.Vector(MATRIXLAYOUT_C_ChosenSlotPos)))) / (depth / 2.0f);
    if (fraction == 2147483648.0f) Report("Infinite Angle number");
    if (radial == 2147483648.0f) Report("Infinite Dist number");
    v.Float(MATRIXLAYOUT_C_SlotFraction) = fraction;
    v.Float(MATRIXLAYOUT_C_RadialOffset) = radial;
  }
  if (flags & 0x20)
    v.Float(MATRIXLAYOUT_C_SlotAngleOffset) = m > 1 ? a0 - static_cast<float>(K) * s - 0.5f : 0.0f;
  if (flags & 0x10) v.Int(MATRIXLAYOUT_C_ChosenLayout) = a;
  // A kept slot is not restamped, so asking again does not extend the hold: taken at 100, it is
  // still kept at 104 and dropped at 105.
  if (kept) return;
  // Stamped once, on the first slot handed out while it is zero, and read by CanEngage.
  if (v.EngageTime(k) == 0.0f) v.EngageTime(k) = now;
  v.Holder(K, k) = W(actor);
  v.SlotTime(K, k) = now;
}

// Requires enough priority first, then accepts either a slot holder already near the target or a
// target whose engage time is recent.
void MatrixLayout_CanEngage(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* target) {
  MOD_ProcFrame frame(list);
  *out = 0;
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  i32 priority = 0;
  GetActorPriority(list, &priority, target);
  if (priority < kEngagePriority) return;
  i32 near = 0;
  MatrixLayout_CountActorsNearTarget(list, target, &near);
  if (near > 0) {
    *out = 1;
    return;
  }
  Vars v(base);
  const i32 k = TargetIndexOf(list, target);
  // With a stamp of 100 the answer is yes at 124 and no at 125.
  if (k >= 0 && AI_EvalFunc_TIMEGet_C() - v.EngageTime(k) < kEngageTime) *out = 1;
}

// Frees the actor's slots around one target. Unlike RemoveActor it clears just the holder, leaving
// use count, state and value as they were.
void MatrixLayout_RemoveActorFromTarget(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* target,
                                        OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(list);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  if (!Resolve(target)) Report("Invalid Actor Target");
  OBJ_tdst_GameObject* self = Resolve(actor);
  // A null actor would match every free slot: it is only reported.
  if (!self) {
    Report("Invalid Actor");
    return;
  }
  const i32 k = TargetIndexOf(list, target);
  if (k < 0) {
    Report("AI Error: Invalid Layout");
    return;
  }
  // Runs once actor and target are known, even if the actor turns out to hold no slot here.
  ActorList_ResetWave(list);
  Vars v(base);
  for (i32 s = 0; s < MATRIXLAYOUT_C_NbSlots; ++s)
    if (Resolve(v.Holder(s, k)) == self) v.Holder(s, k) = 0;
}
