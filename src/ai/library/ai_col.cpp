// Collision objects of scripts: their enable bits, the objects the collision
// pass found near an object, volume tests, the objects whose collision
// objects lie near a point, the walk to a surface's edge, and the contact
// helpers of objects with dynamics.
#include <cmath>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_col_frame.h"
#include "ai/library/ai_msg.h"
#include "collision/col/broad_phase.h"
#include "collision/col/col.h"
#include "collision/col/col_line_event.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_query.h"
#include "collision/col/col_ray.h"
#include "collision/col/col_report.h"
#include "collision/col/col_res.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"

using namespace ailib;
using namespace ailib::col;

namespace {

using V = MATH_tdst_Vector;

// Upper bound on the touches gathered for one point query, counted before repeated objects are
// removed.
constexpr i32 kMaxNear = 1000;

// The identity flag is tested before the lookup; null covers a missing object, a missing flag and
// a missing set alike.
COL_tdst_CobSet* CobsOf(OBJ_tdst_GameObject* o) {
  return o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) ? COL_GetCobSet(o) : nullptr;
}

// The nearby objects of the detection part (null entries kept as they are).
template <class F>
void ForEachNearby(OBJ_tdst_GameObject* o, F f) {
  // The visitor returns true to stop the walk. The list is read only inside the loop, so it is not
  // touched when the count is 0.
  COL_tdst_OverlapList* list = COL_GetOverlapList(o);
  const u32 count = COL_OverlapCount(o);
  for (u32 i = 0; i < count; ++i)
    if (f(list->dpst_Objects.get()[i].get())) return;
}

// The flag alone is not enough: the dynamics or its rigid body may still be absent, so the result
// needs a null test.
DYN_tdst_RigidBody* RigidBodyOf(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna)) return nullptr;
  DYN_tdst_Dynamics* d = COL_GetDynamics(o);
  return d ? d->pst_RigidBody.get() : nullptr;
}

}  // namespace

// Returns a borrowed pointer; the object's body keeps ownership.
DYN_tdst_Dynamics* COL_GetDynamics(OBJ_tdst_GameObject* object) {
  return object && object->pst_Body ? object->pst_Body->pst_Dyna.get() : nullptr;
}

void AI_EvalFunc_COLSetCobFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear) {
  // Bits are cleared before others are set, so a bit named in both ends up set. Mask 5 with set 2
  // and clear 1 becomes 6. Only the low eight bits are kept.
  if (COL_tdst_CobSet* s = CobsOf(object))
    s->uc_ActivityMask = static_cast<u8>((s->uc_ActivityMask & ~static_cast<u32>(clear)) | static_cast<u32>(set));
}

i32 AI_EvalFunc_COLGetCobFlags_C(OBJ_tdst_GameObject* object) {
  COL_tdst_CobSet* s = CobsOf(object);
  return s ? s->uc_ActivityMask : 0;
}

// Answers for the first collision object of the set alone, and gives 0 if that entry is null.
i32 AI_EvalFunc_COLGetCobElementFlags_C(OBJ_tdst_GameObject* object) {
  COL_tdst_CobSet* s = CobsOf(object);
  if (!s || !s->uc_NbCobs || !s->dpst_Cobs) return 0;
  COL_tdst_Cob* first = s->dpst_Cobs.get()[0];
  return first ? first->uc_Flags : 0;
}

void AI_COLRegisterNearby(OBJ_tdst_GameObject* object) {
  WOR_tdst_World* world = World();
  // The status bit makes registration happen once; an object that already has it returns here
  // without another sort.
  if (!object || !world || (object->ul_StatusFlags & COL_C_StatusInBroadPhase)) return;
  object->ul_StatusFlags |= COL_C_StatusInBroadPhase;
  COL_BroadPhaseAddObject(object, world->pst_BroadPhase);
  if (world->pst_BroadPhase) COL_BroadPhaseSort(world->pst_BroadPhase, 0);
}

OBJ_tdst_GameObject* AI_EvalFunc_COLGetNearbyObject_C(OBJ_tdst_GameObject* object, i32 include, i32 exclude,
                                                      i32 criterion) {
  // Registration has to come before the overlap list is read. The result is the first match in
  // list order, which need not be the nearest.
  AI_COLRegisterNearby(object);
  OBJ_tdst_GameObject* found = nullptr;
  ForEachNearby(object, [&](OBJ_tdst_GameObject* o) {
    // Null entries and objects that fail the criterion return false, which carries the walk on.
    if (!o || !AI_ObjectCriterionTest(o, static_cast<u32>(include), static_cast<u32>(exclude), criterion)) return false;
    found = o;
    return true;
  });
  return found;
}

i32 AI_EvalFunc_COLGetNearbyObjects_C(OBJ_tdst_GameObject* object, u8* array, i32 include, i32 exclude,
                                      i32 criterion) {
  AI_COLRegisterNearby(object);
  // Room for the stored objects and the null entry after them.
  const i32 room = Dim(array);
  if (room <= 0) return 0;
  i32 n = 0;
  ForEachNearby(object, [&](OBJ_tdst_GameObject* o) {
    // One slot is held back for the closing null: an array of 4 takes at most 3 objects. The
    // returned count leaves the null out.
    if (n >= room - 1) return true;
    if (o && AI_ObjectCriterionTest(o, static_cast<u32>(include), static_cast<u32>(exclude), criterion))
      SetObject(array, n++, o);
    return false;
  });
  SetObject(array, n, nullptr);
  return n;
}

i32 AI_EvalFunc_COLBVIntersect_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other) {
  if (!object || !other) return 0;
  return COL_BVIntersectOriented(object, other, 1, 1, 1);
}

i32 AI_EvalFunc_COLGetCobObjectsNearPoint_C(OBJ_tdst_GameObject* object, u8* array, const V* point, float radius,
                                            i32 include, i32 exclude, i32 criterion, i32 flags, i32 count) {
  // No closing null is written by this routine, so the whole room can be filled and the caller
  // must rely on the returned count.
  const i32 room = Room(array, count);
  WOR_tdst_World* world = World();
  if (room <= 0 || !world) return 0;
  // Bits 0 and 1 are the scripts' options: leave out flagged objects, pass
  // surfaces through the applied object's zone flags.
  const u32 options = static_cast<u32>(flags) & (COL_C_NearSkipFlagged | COL_C_NearCrossing);
  const u32 inc = static_cast<u32>(include), exc = static_cast<u32>(exclude);
  // The first call has no output buffer and only counts; the second repeats it with the same
  // arguments to fill a buffer of that size.
  const i32 touches = std::min(COL_GetCobObjectsNearPoint(world, object, point, radius, inc, exc, criterion, options,
                                                          nullptr, 0),
                               kMaxNear);
  if (touches <= 0) return 0;
  std::vector<OBJ_tdst_GameObject*> touching(static_cast<size_t>(touches));
  COL_GetCobObjectsNearPoint(world, object, point, radius, inc, exc, criterion, options, touching.data(), touches);
  i32 n = 0;
  std::vector<OBJ_tdst_GameObject*> stored;
  for (OBJ_tdst_GameObject* o : touching) {
    if (n >= room) break;
    // An object can turn up several times among the touches but is stored once, at its first
    // place. Touches A, A, B with room for 2 store A and B and return 2.
    if (std::find(stored.begin(), stored.end(), o) != stored.end()) continue;
    stored.push_back(o);
    SetObject(array, n++, o);
  }
  return n;
}

// Turns the body's angular vector to a level direction while keeping its length. It returns 0 if
// there is no ground report or no motion, and 1 otherwise, even where the motion is kept as it
// was.
i32 AI_EvalFunc_COLRedirectOnWall_C(OBJ_tdst_GameObject* object) {
  DYN_tdst_RigidBody* rb = RigidBodyOf(object);
  if (!rb || !object->pst_Matrix || !COL_HasReport(object, World(), COL_C_ReportGround)) return 0;
  // A reference, so the scaling at the end writes straight into the rigid body.
  V& motion = rb->st_AngularVector;
  if (IsNull(motion)) return 0;
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  // Picks the object axis closest to vertical by the size of its z. With z values of 0.5 for I,
  // 0.2 for J and -0.8 for K it takes K. On a tie J wins over I, and K wins over both.
  const V* a = &m->J;
  if (std::fabs(m->I.z) > std::fabs(a->z)) a = &m->I;
  if (std::fabs(m->K.z) >= std::fabs(a->z)) a = &m->K;
  V level;
  // The cross product with the world's vertical is level and at right angles to the chosen axis.
  // Its length shrinks to zero as that axis nears the vertical.
  MATH_CrossProduct(&level, a, &MATH_gst_BaseVectorK);
  rb->ul_Flags |= 1;
  // An axis pointing straight up or down has no level direction: the motion
  // is kept.
  if (!(MATH_NormVector(&level) > 0.0f)) return 1;
  MATH_NormalizeVector(&level, &level);
  // Negating for a downward axis gives the same direction as the opposite, upward axis would, so
  // the result does not depend on which end is up.
  if (a->z < 0.0f) MATH_NegVector(&level, &level);
  MATH_ScaleVector(&motion, &level, MATH_NormVector(&motion));
  return 1;
}

void AI_EvalFunc_COLStandUp_C(OBJ_tdst_GameObject* object) {
  DYN_tdst_RigidBody* rb = RigidBodyOf(object);
  if (!rb || !CobsOf(object) || !object->pst_Matrix) return;
  // The body's centre of mass is passed along with the absolute matrix, which is why both were
  // checked above.
  COL_OrientLineEvents(object, OBJ_pst_GetAbsoluteMatrix(object), &rb->st_CentreOfMass);
}

// Looks for an edge that passes near the contacts and runs the way the body leans, then adds a
// push scaled by a along it and a turn scaled by b. Returns 1 if such an edge was found.
i32 AI_EvalFunc_COLAlignOnEdge_C(OBJ_tdst_GameObject* object, float a, float b) {
  DYN_tdst_RigidBody* rb = RigidBodyOf(object);
  WOR_tdst_World* world = World();
  if (!rb || !world || !object->pst_Matrix) return 0;
  // Ground contacts are preferred; wall contacts are used only when there are none. The same mask
  // later selects the reports to average.
  u32 mask = COL_C_ReportGround;
  if (!COL_HasReport(object, world, mask)) {
    mask = COL_C_ReportWall;
    if (!COL_HasReport(object, world, mask)) return 0;
  }
  // Cannot be null at this point, because the rigid body was reached through it.
  DYN_tdst_Dynamics* dyna = COL_GetDynamics(object);
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object);
  // Half-extents of the body from its inertia.
  const float inertia[3] = {rb->st_Inertia.I.x, rb->st_Inertia.J.y, rb->st_Inertia.K.z};
  float half[3];
  for (int i = 0; i < 3; ++i) {
    // Adding the other two moments and subtracting the axis's own leaves the part due to that
    // axis's extent. Moments of 1, 1, 1 with inverse mass 1 give sqrt(1.5) * 0.5, about 0.61. The
    // clamp keeps a negative sum out of the square root.
    const float sum = inertia[(i + 1) % 3] + inertia[(i + 2) % 3] - inertia[i];
    half[i] = std::sqrt(std::max(0.0f, 1.5f * dyna->f_InvMass * sum)) * 0.5f;
  }
  // Grown by 0.2 on the side of each axis that faces down.
  const float up[3] = {m->I.z, m->J.z, m->K.z};
  float lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    // A half-extent of 0.5 on an axis pointing up gives -0.7 to 0.5; on one pointing down, -0.5 to
    // 0.7.
    lo[i] = -half[i] - (up[i] >= 0.0f ? 0.2f : 0.0f);
    hi[i] = half[i] + (up[i] < 0.0f ? 0.2f : 0.0f);
  }
  const V boxA{lo[0], lo[1], lo[2]}, boxB{hi[0], hi[1], hi[2]};
  // Fills detection list 0, so it must run before that list is fetched and counted below.
  AI_EvalFunc_COLDetectBox_C(object, 0, &boxA, &boxB);
  V c;
  if (!COL_GetReportsMeanPoint(object, world, mask, &c)) return 0;
  V pivot;
  MATH_TransformVertex(&pivot, m, &rb->st_CentreOfMass);
  // Level direction from the mean contact to the centre of mass. If the centre is straight above
  // the contact there is no direction to follow, and the routine gives up.
  V g{pivot.x - c.x, pivot.y - c.y, 0.0f};
  if (!(MATH_NormVector(&g) > 0.0f)) return 0;
  MATH_NormalizeVector(&g, &g);
  COL_tdst_DetectionList* list = COL_GetDetectionList(world, 0);
  const i32 count = AI_EvalFunc_COLDetectGetCount_C(0);
  for (i32 e = 0; e < count; ++e) {
    if (list->GetKind(e) != COL_C_LineEventKind) continue;
    V p, s;
    list->GetNearestPointTo(e, &c, &p);
    const V d{p.x - c.x, p.y - c.y, p.z - c.z};
    // The limit is on the squared distance, so the edge must pass within about 0.22 of the mean
    // contact.
    if (!(MATH_DotProduct(&d, &d) < 0.05f)) continue;
    list->GetDirection(e, &s);
    if (!(MATH_NormVector(&s) > 0.0f)) continue;
    MATH_NormalizeVector(&s, &s);
    // Both vectors have unit length, so 0.98 allows an angle of about 11 degrees. An edge whose
    // direction runs the opposite way is rejected.
    if (!(MATH_DotProduct(&s, &g) >= 0.98f)) continue;
    V turn{0.0f, 0.0f, 0.0f};
    // Without forces, or with an edge parallel to gravity, the turn stays zero and no torque is
    // added.
    if (DYN_tdst_Forces* forces = dyna->pst_Forces.get()) MATH_CrossProduct(&turn, &s, &forces->st_Gravity);
    if (MATH_NormVector(&turn) > 0.0f) {
      MATH_NormalizeVector(&turn, &turn);
      rb->st_Torque.x += b * turn.x;
      rb->st_Torque.y += b * turn.y;
      rb->st_Torque.z += b * turn.z;
    }
    if (dyna->f_InvMass != 0.0f) {
      // Dividing by the inverse mass multiplies by the mass, so a acts as an acceleration: a = 2
      // with inverse mass 0.5 adds a force of 4. An inverse mass of 0 is skipped, as it cannot be
      // divided by.
      dyna->st_Force.x += a * s.x / dyna->f_InvMass;
      dyna->st_Force.y += a * s.y / dyna->f_InvMass;
      dyna->st_Force.z += a * s.z / dyna->f_InvMass;
    }
    // The first edge that fits ends the search, so force and torque are added at most once per
    // call.
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Handlers

H(COLSetCobFlags) {
  // clear was pushed after set and so comes off first.
  const i32 clear = AI_TakeInt();
  const i32 set = AI_TakeInt();
  AI_EvalFunc_COLSetCobFlags_C(TakeApplied(), set, clear);
  return Next(node);
}
H(COLGetCobFlags) {
  AI_PushInt(AI_EvalFunc_COLGetCobFlags_C(TakeApplied()));
  return Next(node);
}
H(COLGetCobElementFlags) {
  AI_PushInt(AI_EvalFunc_COLGetCobElementFlags_C(TakeApplied()));
  return Next(node);
}
H(COLGetNearbyCount) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // Registers the object first, as the lookups do, so the count is read after it has joined the
  // broad phase.
  AI_COLRegisterNearby(o);
  AI_PushInt(static_cast<i32>(COL_OverlapCount(o)));
  return Next(node);
}
H(COLGetNearbyObject) {
  const Criterion c = TakeCriterion();
  PushObject(AI_EvalFunc_COLGetNearbyObject_C(TakeApplied(), static_cast<i32>(c.include), static_cast<i32>(c.exclude),
                                              c.number));
  return Next(node);
}
H(COLGetNearbyObjects) {
  const Criterion c = TakeCriterion();
  u8* array = TakeRef();
  AI_PushInt(AI_EvalFunc_COLGetNearbyObjects_C(TakeApplied(), array, static_cast<i32>(c.include),
                                               static_cast<i32>(c.exclude), c.number));
  return Next(node);
}
H(COLBVIntersect) {
  OBJ_tdst_GameObject* other = TakeObject();
  AI_PushInt(AI_EvalFunc_COLBVIntersect_C(TakeApplied(), other));
  return Next(node);
}
H(COLGetCobObjectsNearPoint) {
  // Six arguments come off in reverse of the script's order, the array last, and then the applied
  // object. Changing this order would pair values with the wrong parameters.
  const i32 count = AI_TakeInt();
  const i32 flags = AI_TakeInt();
  const Criterion c = TakeCriterion();
  const float radius = AI_TakeFloat();
  const V point = TakeVector();
  u8* array = TakeRef();
  AI_PushInt(AI_EvalFunc_COLGetCobObjectsNearPoint_C(TakeApplied(), array, &point, radius, static_cast<i32>(c.include),
                                                     static_cast<i32>(c.exclude), c.number, flags, count));
  return Next(node);
}
H(COLFindSurfaceEdge) {
  const i32 source = AI_TakeInt();
  const i32 direction = AI_TakeInt();
  const float margin = AI_TakeFloat();
  OBJ_tdst_GameObject* o = TakeApplied();
  // Starts as the null vector, which is what the script gets when there is no applied object.
  V out = kNull;
  if (o) COL_CobWalkLevelLine(o, &out, margin, direction, source);
  PushVector(out);
  return Next(node);
}
H(COLAlignOnEdge) {
  // b, the torque factor, lies on top of a, the push along the edge.
  const float b = AI_TakeFloat();
  const float a = AI_TakeFloat();
  AI_PushInt(AI_EvalFunc_COLAlignOnEdge_C(TakeApplied(), a, b));
  return Next(node);
}
H(COLRedirectOnWall) {
  AI_PushInt(AI_EvalFunc_COLRedirectOnWall_C(TakeApplied()));
  return Next(node);
}
H(COLStandUp) {
  AI_EvalFunc_COLStandUp_C(TakeApplied());
  return Next(node);
}
