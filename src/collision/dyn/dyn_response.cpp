// The contact response: after the collision passes of a frame, dynamic
// objects answer their reports with slides, rebounds and impulses.
#include <cmath>

#include "collision/col/col.h"
#include "collision/col/col_pass.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

using V = MATH_tdst_Vector;

constexpr u32 kSkipOrdering = 0x80403000;
constexpr u32 kSkipResponse = 0x80443800;
// Differs from kSkipResponse by bit 31 alone: a report with that bit gets no answer itself, yet it
// still counts as a later one and silences an earlier report of the same kind and pair.
constexpr u32 kSkipLater = 0x443800;
constexpr u32 kKinds = COL_C_ReportGround | COL_C_ReportWall | COL_C_ReportCeiling;

DYN_tdst_Dynamics* DynamicsOf(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !o->pst_Body) return nullptr;
  return o->pst_Body->pst_Dyna.get();
}

float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

V Cross(const V& a, const V& b) { return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Null dynamics read as standing still, so DYN_ComputeImpulse can take a partner that has none.
V Speed(const DYN_tdst_Dynamics* d) {
  V v{0, 0, 0};
  if (d) AI_GetDynSpeed(d, &v);
  return v;
}

i32 Count(WOR_tdst_World* world) {
  const i32 n = world->l_NbReports;
  return n < 0 ? 0 : (n > static_cast<i32>(COL_C_MaxReports) ? static_cast<i32>(COL_C_MaxReports) : n);
}

u32 Kind(u32 flags) { return flags & kKinds; }

bool SamePair(const COL_tdst_Report& a, const COL_tdst_Report& b) {
  return (a.pst_A.get() == b.pst_A.get() && a.pst_B.get() == b.pst_B.get()) ||
         (a.pst_A.get() == b.pst_B.get() && a.pst_B.get() == b.pst_A.get());
}

// Momentum is speed divided by the inverse mass, which must not be 0: a speed of 2 at inverse mass
// 0.5 stores 4. The limits come last and may lower it.
void SetSpeed(DYN_tdst_Dynamics* d, const V& v) {
  MATH_ScaleVector(&d->st_Momentum, &v, 1.0f / d->f_InvMass);
  DYN_ApplySpeedLimits(d);
}

DYN_tdst_RigidBody* RigidBodyOf(DYN_tdst_Dynamics* d) {
  return d && (d->ul_DynFlags & DYN_C_HasRigidBody) ? d->pst_RigidBody.get() : nullptr;
}

}  // namespace

// The whole list is ordered before the first answer, because answers change the speeds the order
// is taken from. Each answer writes the momentum back, and the next report of the same object
// starts from that result.
void DYN_ProcessCollisionReports(WOR_tdst_World* world, i32 first) {
  if (!world || !world->dst_Reports) return;
  DYN_OrderReportsBySpeed(world);
  COL_tdst_Report* reports = world->dst_Reports;
  const i32 n = Count(world);
  for (i32 i = first < 0 ? 0 : first; i < n; ++i) {
    COL_tdst_Report& r = reports[i];
    if (r.ul_Flags & kSkipResponse) continue;
    // Only the last report of a kind per pair is answered.
    bool later = false;
    for (i32 j = i + 1; j < n && !later; ++j) {
      const COL_tdst_Report& q = reports[j];
      later = !(q.ul_Flags & kSkipLater) && Kind(r.ul_Flags) && Kind(q.ul_Flags) == Kind(r.ul_Flags) && SamePair(r, q);
    }
    if (later) continue;
    OBJ_tdst_GameObject* a = r.pst_A;
    OBJ_tdst_GameObject* b = r.pst_B;
    DYN_tdst_Dynamics* da = DynamicsOf(a);
    if (!da) continue;
    const bool wall = r.ul_Flags & COL_C_ReportWall;
    DYN_tdst_Dynamics* db = DynamicsOf(b);
    // A wall that takes impulses is woken and pushed. If A takes impulses too, its new speed is
    // already set and the slide is skipped; otherwise the push leaves A's speed alone and A slides
    // as on a fixed wall.
    if (wall && db && (db->ul_DynFlags & DYN_C_TakesImpulses)) {
      db->ul_DynFlags |= DYN_C_Awake;
      DYN_ApplyImpulse(a, b, &r.st_Normal, &r.st_Point);
      if (da->ul_DynFlags & DYN_C_TakesImpulses) {
        da->ul_DynFlags |= DYN_C_Awake;
        continue;
      }
    }
    DYN_SlideOnContact(a, b, &r.st_Normal, wall);
  }
}

// For each slot, the later report of the same object A whose surface the speed runs into hardest
// is swapped in. Both slots belong to A, so reports of other objects keep their places.
void DYN_OrderReportsBySpeed(WOR_tdst_World* world) {
  if (!world || !world->dst_Reports) return;
  COL_tdst_Report* reports = world->dst_Reports;
  const i32 n = Count(world);
  for (i32 i = 0; i < n; ++i) {
    if (reports[i].ul_Flags & kSkipOrdering) continue;
    OBJ_tdst_GameObject* a = reports[i].pst_A;
    DYN_tdst_Dynamics* d = DynamicsOf(a);
    if (!d) continue;
    const V v = Speed(d);
    // The 0.001 margin keeps near-equal reports in order: with -1.0 in the slot, -1.0005 is passed
    // over and -3.0 is taken.
    float best = Dot(v, reports[i].st_Normal) - 0.001f;
    i32 chosen = -1;
    for (i32 j = i + 1; j < n; ++j) {
      if ((reports[j].ul_Flags & kSkipOrdering) || reports[j].pst_A.get() != a) continue;
      const float s = Dot(v, reports[j].st_Normal);
      if (s < best) {
        chosen = j;
        best = s - 0.001f;
      }
    }
    if (chosen >= 0) {
      const COL_tdst_Report t = reports[i];
      reports[i] = reports[chosen];
      reports[chosen] = t;
    }
  }
}

void DYN_SlideOnContact(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject*, const MATH_tdst_Vector* normal, i32 bWall) {
  DYN_tdst_Dynamics* d = DynamicsOf(a);
  if (!d) return;
  V n = *normal;
  // Walls answer with the horizontal part of their normal at length one: (0.6, 0, 0.8) becomes (1,
  // 0, 0).
  if (bWall) {
    n.z = 0.0f;
    MATH_NormalizeNonNullVector(&n);
  }
  V out;
  DYN_ContactVelocity(d, &out, &n, 2);
  SetSpeed(d, out);
}

// Splits the speed into a part along the surface, scaled by slide, and a part into it, turned back
// by rebound. Speed (3, 0, -4) on a floor with slide 0.5 and rebound 0.25 gives (1.5, 0, 1). A
// speed that already leaves the surface is returned unchanged.
void DYN_ContactVelocity(DYN_tdst_Dynamics* dyna, MATH_tdst_Vector* out, const MATH_tdst_Vector* normal, i32 /*mode*/) {
  const V v = Speed(dyna);
  V na = *normal;
  V nb = *normal;
  float slide = 0.0f;
  float rebound = 0.0f;
  if (dyna->ul_DynFlags & DYN_C_HasContactParams) {
    const V g = DYN_GetVertical(dyna);
    const DYN_tdst_ContactParams* p = dyna->pst_ContactParams.get();
    // The flag without the part means a full slide and no rebound. Without the flag both factors
    // stay 0, and a body moving into the surface stops dead.
    slide = p ? p->f_Slide : 1.0f;
    rebound = p ? p->f_Rebound : 0.0f;
    const float c = p ? p->f_SlopeCos1 : 1.0f;
    DYN_AdjustContactNormal(dyna, &na, normal, &g, c);
    nb = na;
  }
  constexpr float kZero = 1e-7f;
  if (std::fabs(v.x) <= kZero && std::fabs(v.y) <= kZero && std::fabs(v.z) <= kZero) {
    *out = V{0, 0, 0};
    return;
  }
  const float along = Dot(v, na);
  if (along >= 0.0f) {
    *out = v;
    return;
  }
  const V t{slide * (v.x - along * na.x), slide * (v.y - along * na.y), slide * (v.z - along * na.z)};
  const float into = Dot(v, nb);
  const V r{-rebound * into * nb.x, -rebound * into * nb.y, -rebound * into * nb.z};
  // Rebounds of 0.01 or less are dropped, so small bounces die out.
  if (MATH_NormVector(&r) > 0.01f)
    *out = V{t.x + r.x, t.y + r.y, t.z + r.z};
  else
    *out = t;
}

void DYN_AdjustContactNormal(DYN_tdst_Dynamics*, MATH_tdst_Vector* out, const MATH_tdst_Vector* normal,
                             const MATH_tdst_Vector* g, float c) {
  const V n = *normal;
  const V up{-g->x, -g->y, -g->z};
  // With g the unit vector down, b is the cosine of the slope: 1 on level ground, 0 on an upright
  // wall.
  const float b = -Dot(n, *g);
  if (b >= c) {
    *out = up;
    return;
  }
  // From f to c the weight of up grows from 0 to 1: with c = 0.9, f is 0.85 and b = 0.875 gives
  // 0.5. With c = 1, f is 1 too, and the two tests leave no case for the division by zero.
  const float f = (3.0f * c - 1.0f) / 2.0f;
  if (b < f)
    *out = n;
  else
    MATH_BlendVector(out, &n, &up, (b - f) / (c - f));
}

void DYN_ApplyImpulse(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, const MATH_tdst_Vector* normal,
                      const MATH_tdst_Vector* point) {
  DYN_tdst_Dynamics* da = DynamicsOf(a);
  DYN_tdst_Dynamics* db = DynamicsOf(b);
  V va, vb;
  DYN_ComputeImpulse(&va, &vb, da, db, a ? a->pst_Matrix.get() : nullptr, b ? b->pst_Matrix.get() : nullptr, normal,
                     point, 1);
  if (da && (da->ul_DynFlags & DYN_C_TakesImpulses)) SetSpeed(da, va);
  if (db && (db->ul_DynFlags & DYN_C_TakesImpulses)) SetSpeed(db, vb);
}

void DYN_ComputeImpulse(MATH_tdst_Vector* outA, MATH_tdst_Vector* outB, DYN_tdst_Dynamics* da, DYN_tdst_Dynamics* db,
                        const MATH_tdst_Matrix* ma, const MATH_tdst_Matrix* mb, const MATH_tdst_Vector* normal,
                        const MATH_tdst_Vector* point, i32 bHorizontal) {
  const V va = Speed(da);
  const V vb = Speed(db);
  V n = *normal;
  if (bHorizontal) n.z = 0.0f;
  MATH_NormalizeNonNullVector(&n);
  // The normal points from B towards A, so a negative value means the two are closing in.
  float vrel = Dot(va, n) - Dot(vb, n);

  struct Body {
    DYN_tdst_RigidBody* rigid = nullptr;
    MATH_tdst_Matrix inv{};
    V r{0, 0, 0};
  } bodyA, bodyB;
  auto prepare = [&](Body& body, DYN_tdst_Dynamics* d, const MATH_tdst_Matrix* m, bool flat) {
    body.rigid = m ? RigidBodyOf(d) : nullptr;
    if (!body.rigid) return;
    DYN_GetWorldInvInertia(&body.inv, body.rigid, m);
    V c;
    MATH_TransformVertex(&c, m, &body.rigid->st_CentreOfMass);
    MATH_SubVector(&body.r, point, &c);
    if (flat) body.r.z = 0.0f;
  };
  prepare(bodyA, da, ma, false);
  // B's arm loses its height. With a horizontal normal its cross product with the impulse then has
  // a z part alone, so the hit spins B about the vertical, while A can also be tipped.
  prepare(bodyB, db, mb, true);
  if (bodyA.rigid) vrel += Dot(Cross(bodyA.rigid->st_AngularVector, bodyA.r), n);
  if (bodyB.rigid) vrel -= Dot(Cross(bodyB.rigid->st_AngularVector, bodyB.r), n);
  if (vrel >= 0.0f) {
    *outA = va;
    *outB = vb;
    return;
  }
  const float ima = da ? da->f_InvMass : 0.0f;
  const float imb = db ? db->f_InvMass : 0.0f;
  auto angular = [&](const Body& body) {
    const V rn = Cross(body.r, n);
    V t;
    MATH_TransformVector(&t, &body.inv, &rn);
    return Dot(Cross(t, body.r), n);
  };
  float k = ima + imb;
  if (bodyA.rigid) k += angular(bodyA);
  if (bodyB.rigid) k += angular(bodyB);
  const float j = k != 0.0f ? vrel / k : vrel;
  // The impulse cancels the closing speed without any bounce. With both inverse masses 1, no rigid
  // bodies, A at (2, 0, 0), B at rest and normal (-1, 0, 0), vrel is -2, k is 2, and both leave at
  // (1, 0, 0).
  const V J{-j * n.x, -j * n.y, -j * n.z};
  *outA = V{va.x + ima * J.x, va.y + ima * J.y, va.z + ima * J.z};
  *outB = V{vb.x - imb * J.x, vb.y - imb * J.y, vb.z - imb * J.z};
  if (bodyA.rigid) {
    const V dw = Cross(bodyA.r, J);
    MATH_AddEqualVector(&bodyA.rigid->st_AngularVector, &dw);
  }
  if (bodyB.rigid) {
    const V dw = Cross(bodyB.r, J);
    MATH_SubEqualVector(&bodyB.rigid->st_AngularVector, &dw);
  }
}
