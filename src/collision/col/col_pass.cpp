// The world collision pass: every zone object of a world is tested against
// the collision objects of the objects it overlaps, the reports are
// resolved in up to six iterations, and objects still stuck are moved back.
// The single-object pass runs the same steps for one object.
#include <cmath>

#include "collision/col/broad_phase.h"
#include "collision/col/col.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_report.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

// Runs on one shared context, which holds the report counts and the list of objects to test again.
// Detection fills it, COL_ResolveReports works on the reports, and objects noted meanwhile get
// another iteration. Motion is measured against the reference matrix in the zone set, stored at
// the end of the previous pass; it stretches the boxes, tells which objects can be skipped and
// gives the way back. The order is therefore fixed: stretch the boxes, sort the broad phase,
// detect, resolve, iterate, and store the new references last.
i32 COL_gb_LastIteration = 0;
i32 COL_gi_PassStamp = 0;

namespace {

using V = MATH_tdst_Vector;

// Limits for each axis. kUnmoved decides whether an object may skip testing; kSlow is the looser
// limit for the resting flag and for a force that counts as zero.
constexpr float kUnmoved = 0.00001f;
constexpr float kSlow = 0.001f;

DYN_tdst_Dynamics* DynamicsOf(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !o->pst_Body) return nullptr;
  return o->pst_Body->pst_Dyna.get();
}

bool IsChild(const OBJ_tdst_GameObject* o) { return o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy; }

OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = o->pst_Body ? o->pst_Body->pst_Hierarchy.get() : nullptr;
  return h ? h->pst_Father.get() : nullptr;
}

u32 OverlapCount(OBJ_tdst_GameObject* o) { return COL_OverlapCount(o); }

// Checks nothing itself: i must be below OverlapCount(o), which is 0 when the list is missing.
OBJ_tdst_GameObject* OverlapAt(OBJ_tdst_GameObject* o, u32 i) { return COL_GetOverlapList(o)->dpst_Objects[i].get(); }

// reference translation - current translation; zero without a reference.
V BackToReference(OBJ_tdst_GameObject* o, COL_tdst_ZoneSet* set) {
  // Adding the result to the position undoes the move: with the reference at x = 3 and the object
  // at x = 5 it is -2. Without a reference the zero looks the same as no motion.
  if (!set || !set->pst_RefMatrix || !o->pst_Matrix) return V{0, 0, 0};
  V d;
  MATH_SubVector(&d, &set->pst_RefMatrix->T, &o->pst_Matrix->T);
  return d;
}

bool AllBelow(const V& v, float limit) {
  return std::fabs(v.x) < limit && std::fabs(v.y) < limit && std::fabs(v.z) < limit;
}

bool HasPassZone(OBJ_tdst_GameObject* o) { return COL_HasPassZone(o); }

void LoadDynParam(COL_tdst_PassContext& ctx, OBJ_tdst_GameObject* a) {
  DYN_tdst_Dynamics* d = DynamicsOf(a);
  ctx.f_DynParam = d ? d->f_CollisionValue : -1.0f;
}

void TestPairs(COL_tdst_PassContext& ctx, OBJ_tdst_GameObject* a) {
  for (u32 i = 0; i < OverlapCount(a); ++i) {
    OBJ_tdst_GameObject* b = OverlapAt(a, i);
    if (!b || !COL_PassesPairFilter(a, b)) continue;
    // COL_ZonesVsCobs receives only the context, so the pair has to be set before the call.
    COL_SetContextPair(a, b);
    COL_ZonesVsCobs(&ctx);
  }
}

// Detection step 10 (and the single-object pass): the resting flag from the
// ground bit of the last pass and the horizontal speed and move; then the
// contact bits are cleared for this pass.
void UpdateRestingFlag(OBJ_tdst_GameObject* a, COL_tdst_ZoneSet* set) {
  DYN_tdst_Dynamics* d = DynamicsOf(a);
  if (!d || !(d->ul_DynFlags & DYN_C_Awake)) return;
  V v;
  AI_GetDynSpeed(d, &v);
  const V back = BackToReference(a, set);
  const bool resting = (d->ul_DynFlags & DYN_C_OnGround) && std::fabs(v.x) < kSlow && std::fabs(v.y) < kSlow &&
                       std::fabs(back.x) < kSlow && std::fabs(back.y) < kSlow;
  if (resting)
    set->uw_CollisionFlags |= COL_C_ZDE_Resting;
  else
    set->uw_CollisionFlags &= static_cast<u16>(~COL_C_ZDE_Resting);
  // Cleared only after the ground bit has been read above. An object that is not awake returned
  // earlier and keeps both bits.
  d->ul_DynFlags &= ~(DYN_C_TouchedWall | DYN_C_OnGround);
}

// Resolution iterations and the move-back of objects still listed.
void IterateAndMoveBack(COL_tdst_PassContext& ctx, bool moveBackFully) {
  u32 n = 0;
  while (ctx.uc_NbRecheck && n < COL_C_MaxIterations) {
    ++n;
    ctx.uc_Iteration = static_cast<u8>(n);
    COL_gb_LastIteration = n == COL_C_MaxIterations;
    // Reports below this index belong to earlier iterations.
    ctx.l_FirstReportOfIteration = ctx.l_NbReports;
    ctx.b_Iterating = 1;
    // The narrow phase notes objects for the next iteration into the same
    // list: the objects of this one are taken first.
    OBJ_tdst_GameObject* listed[COL_C_MaxRecheck];
    const u32 m = ctx.uc_NbRecheck;
    for (u32 i = 0; i < m; ++i) listed[i] = ctx.dpst_Recheck[i];
    ctx.uc_NbRecheck = 0;
    for (u32 i = 0; i < m; ++i) {
      OBJ_tdst_GameObject* a = listed[i];
      if (COL_tdst_ZoneSet* set = COL_GetZoneSet(a))
        set->uw_CollisionFlags &= static_cast<u16>(~(COL_C_ZDE_GroundNotCrossed | COL_C_ZDE_RecheckReasons));
      LoadDynParam(ctx, a);
      TestPairs(ctx, a);
    }
    COL_ResolveReports(&ctx);
  }
  // Objects move back only if all iterations were used and some are still listed. When the list
  // runs empty in the third, n is 3 and nothing is moved.
  if (n != COL_C_MaxIterations || !ctx.uc_NbRecheck) return;
  for (u32 i = 0; i < ctx.uc_NbRecheck; ++i) {
    OBJ_tdst_GameObject* o = ctx.dpst_Recheck[i];
    COL_tdst_ZoneSet* set = COL_GetZoneSet(o);
    V d = BackToReference(o, set);
    // In the world pass an object that reports a wall but no ground keeps its height. With the
    // reference at (0, 0, 1) and the object at (2, 0, 0), the way back (-2, 0, 1) becomes (-2, 0,
    // 0). The single-object pass goes back in full.
    if (!moveBackFully && !COL_HasReport(o, ctx.pst_World, COL_C_ReportGround) &&
        COL_HasReport(o, ctx.pst_World, COL_C_ReportWall))
      d.z = 0.0f;
    COL_TranslateObject(o, &d);
    if (set) set->uw_CollisionFlags |= COL_C_ZDE_MovedBack;
  }
}

// The box stretch of one object: the working box covers the reference and
// the current position.
void ExtendBox(OBJ_tdst_GameObject* o) {
  OBJ_tdst_BV* bv = o->pst_BV.get();
  if (!bv || OBJ_BV_GetType(bv) != OBJ_C_BV_AABBox) return;
  // Starting again from the stored box keeps stretches from adding up over passes. Only the side
  // facing the reference grows: after a move of +2 in x, a box from 0 to 1 becomes -2 to 1; after
  // -2 it becomes 0 to 3.
  bv->st_Min = bv->st_BoxMin;
  bv->st_Max = bv->st_BoxMax;
  const V back = BackToReference(o, COL_GetZoneSet(o));
  const V d{-back.x, -back.y, -back.z};
  float* mn = &bv->st_Min.x;
  float* mx = &bv->st_Max.x;
  const float* dd = &d.x;
  for (int k = 0; k < 3; ++k) {
    if (dd[k] > 0.0f)
      mn[k] -= dd[k];
    else
      mx[k] -= dd[k];
  }
}

}  // namespace

COL_tdst_OverlapList* COL_GetOverlapList(OBJ_tdst_GameObject* o) {
  if (!o || !o->pst_Behaviour || !o->pst_Behaviour->pst_Collision) return nullptr;
  return o->pst_Behaviour->pst_Collision->pst_OverlapList.get();
}

u32 COL_OverlapCount(OBJ_tdst_GameObject* o) {
  COL_tdst_OverlapList* l = COL_GetOverlapList(o);
  return l && l->dpst_Objects ? l->ul_Count : 0;
}

i32 COL_HasPassZone(OBJ_tdst_GameObject* o) {
  COL_tdst_ZoneSet* set = COL_GetZoneSet(o);
  // A result of 1 implies that the zone set exists; the passes rely on this and use the set
  // without a null test.
  if (!set || !set->p_Slots) return 0;
  for (u32 i = 0; i < set->uc_NbZones; ++i) {
    COL_tdst_Zone* zone = plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[i]);
    if (zone && (zone->uc_Flags & COL_C_ZoneFlag_Cobs) && COL_IsZoneActive(set, i)) return 1;
  }
  return 0;
}

i32 COL_PassesPairFilter(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  if (!(b->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) || !(b->ul_StatusFlags & OBJ_C_StatusFlag_Active)) return 0;
  // Rejects a child of a, so a father's zones are not tested against its own child. The opposite
  // case, where b is the father of a, passes.
  return !IsChild(b) || FatherOf(b) != a;
}

void COL_TranslateObject(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* d) {
  // An infinite or undefined vector leaves the object where it is, instead of spoiling its matrix
  // for good.
  if (!object || !object->pst_Matrix || !MATH_IsFiniteVector(d)) return;
  MATH_AddEqualVector(&object->pst_Matrix->T, d);
  OBJ_TranslateAnimation(object, d, 3);
}

void COL_ExtendBoxesByMotion(TAB_tdst_Table* table) {
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(table, [](OBJ_tdst_GameObject* o) {
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDM) ExtendBox(o);
  });
}

void COL_StoreReferenceMatrices(WOR_tdst_World* world) {
  if (!world) return;
  auto store = [](OBJ_tdst_GameObject* o) {
    COL_tdst_ZoneSet* set = COL_GetZoneSet(o);
    if (!set || !set->pst_RefMatrix || !o->pst_Matrix) return;
    if (set->pst_RefMatrix.get() != o->pst_Matrix.get()) *set->pst_RefMatrix = *o->pst_Matrix;
  };
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(&world->st_ZDMObjects, [&](OBJ_tdst_GameObject* o) {
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDM) store(o);
  });
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(&world->st_ZDEObjects, [&](OBJ_tdst_GameObject* o) {
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ZDE) store(o);
  });
}

void COL_WorldCollisionPass(WOR_tdst_World* world) {
  if (!world) return;
  COL_tdst_PassContext& ctx = COL_gst_PassContext;
  ctx.uc_Iteration = 0;
  ctx.b_SingleObject = 0;
  COL_gb_LastIteration = 0;
  COL_ExtendBoxesByMotion(&world->st_ZDMObjects);
  COL_BroadPhaseSort(world->pst_BroadPhase, 0);
  // The stamp goes from 0 to 1 and then alternates between 2 and 1, so it differs from the
  // previous pass and never returns to 0.
  COL_gi_PassStamp = COL_gi_PassStamp == 1 ? 2 : 1;
  COL_DetectWorld(world);
  if (ctx.l_NbReports) COL_ResolveReports(&ctx);
  IterateAndMoveBack(ctx, false);
  COL_StoreReferenceMatrices(world);
}

void COL_DetectWorld(WOR_tdst_World* world) {
  COL_tdst_PassContext& ctx = COL_gst_PassContext;
  ctx.pst_World = world;
  ctx.l_NbReports = 0;
  ctx.uc_NbRecheck = 0;
  ctx.l_FirstReportOfIteration = 0;
  ctx.b_Iterating = 0;
  world->l_NbReports = 0;
  constexpr u32 kNeeded = OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Detection;
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(&world->st_ZDMObjects, [&](OBJ_tdst_GameObject* a) {
    if ((a->ul_StatusFlags & kNeeded) != kNeeded || (a->ul_StatusFlags & OBJ_C_StatusFlag_Disabled)) return;
    DYN_tdst_Dynamics* d = DynamicsOf(a);
    if ((a->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && d && (d->ul_DynFlags & DYN_C_LeftOut)) return;
    if (!HasPassZone(a)) return;
    // An object without the flag enters the broad phase here, and the sort follows at once so that
    // its overlaps can be counted just below.
    if (!(a->ul_StatusFlags & OBJ_C_StatusFlag_HasCobs) && WOR_gpst_CurrentWorld) {
      a->ul_StatusFlags |= OBJ_C_StatusFlag_HasCobs;
      COL_BroadPhaseAddObject(a, WOR_gpst_CurrentWorld->pst_BroadPhase);
      COL_BroadPhaseSort(WOR_gpst_CurrentWorld->pst_BroadPhase, 0);
    }
    if (!OverlapCount(a)) return;
    COL_tdst_ZoneSet* set = COL_GetZoneSet(a);
    set->uw_CollisionFlags = 0;
    LoadDynParam(ctx, a);

    // Contact flags of the last pass and the shortcuts of objects that do
    // not need testing.
    bool test = false;
    if (IsChild(a)) {
      if (d) d->ul_DynFlags |= DYN_C_TouchedWall;
      test = true;
    } else if ((a->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && d) {
      const bool rigid = d->ul_DynFlags & DYN_C_HasRigidBody;
      if (rigid) d->ul_DynFlags |= DYN_C_TouchedWall;
      // Another active dynamic object with cobs may have moved into this one, so being still is no
      // reason to skip the test. The first one found is enough.
      for (u32 i = 0; i < OverlapCount(a) && !test; ++i) {
        OBJ_tdst_GameObject* b = OverlapAt(a, i);
        constexpr u32 kDynamicCobs = OBJ_C_IdentityFlag_Cobs | OBJ_C_IdentityFlag_Dyna;
        if (b && (b->ul_IdentityFlags & kDynamicCobs) == kDynamicCobs && (b->ul_StatusFlags & OBJ_C_StatusFlag_Active)) {
          d->ul_DynFlags |= DYN_C_TouchedWall;
          test = true;
        }
      }
      if (rigid) test = true;
    }
    if (!test) {
      if (d && (d->ul_DynFlags & DYN_C_Awake)) {
        V v;
        AI_GetDynSpeed(d, &v);
        V back = BackToReference(a, set);
        const u32 f = d->ul_DynFlags;
        const bool still = AllBelow(d->st_Force, kSlow) && AllBelow(back, kUnmoved);
        const bool standing = (f & DYN_C_OnGround) && std::fabs(v.x) < kUnmoved && std::fabs(v.y) < kUnmoved;
        // An untouched object skips the tests if it has neither force nor motion, or if it stands
        // on the ground without horizontal speed. It goes back to its reference, so one that sank
        // by 0.02 is lifted by 0.02, and loses its momentum. The return comes before
        // UpdateRestingFlag, so the ground bit survives and the next pass can skip it again.
        if (!(f & DYN_C_TouchedWall) && (still || standing)) {
          COL_TranslateObject(a, &back);
          d->st_Momentum = V{0, 0, 0};
          return;
        }
      } else if (set->pst_RefMatrix && AllBelow(BackToReference(a, set), kUnmoved)) {
        // Objects without dynamics or not awake are skipped when they have not moved. The
        // reference must exist, because BackToReference also gives zero without one.
        return;
      }
    }
    UpdateRestingFlag(a, set);
    // The father may have moved since, so the child's global position is renewed before its zones
    // are tested.
    if (IsChild(a)) OBJ_ComputeGlobalFromLocal(a);
    TestPairs(ctx, a);
  });
}

void COL_ObjectCollisionPass(OBJ_tdst_GameObject* a) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (!a || !world) return;
  COL_tdst_PassContext& ctx = COL_gst_PassContext;
  ExtendBox(a);
  // The reports of the pass append to those of the frame.
  ctx.pst_World = world;
  ctx.l_NbReports = world->l_NbReports;
  ctx.l_FirstReportOfIteration = ctx.l_NbReports;
  COL_gb_LastIteration = 0;
  ctx.uc_Iteration = 0;
  ctx.b_Iterating = 1;
  if (!(a->ul_StatusFlags & OBJ_C_StatusFlag_Active) || (a->ul_StatusFlags & OBJ_C_StatusFlag_Disabled)) return;
  ctx.b_SingleObject = 1;
  COL_BroadPhaseSort(world->pst_BroadPhase, 0);
  if ((a->ul_StatusFlags & OBJ_C_StatusFlag_Detection) && HasPassZone(a) && OverlapCount(a)) {
    // The list is shared with the world pass, which leaves the objects it moved back in it; they
    // must not be iterated here.
    ctx.uc_NbRecheck = 0;
    COL_tdst_ZoneSet* set = COL_GetZoneSet(a);
    set->uw_CollisionFlags = 0;
    LoadDynParam(ctx, a);
    // There are no shortcuts for still objects here: the object is tested whether it has moved or
    // not.
    UpdateRestingFlag(a, set);
    if (IsChild(a)) OBJ_ComputeGlobalFromLocal(a);
    TestPairs(ctx, a);
    COL_ResolveReports(&ctx);
    IterateAndMoveBack(ctx, true);
    COL_StoreReferenceMatrices(world);
  }
  ctx.b_SingleObject = 0;
}
