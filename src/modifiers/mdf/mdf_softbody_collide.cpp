// The soft body's object pass: its free points kept out of the boxes,
// spheres, vertical cylinders and triangle meshes of the objects in its
// owner's detection list, all worked out in the body's space.
#include "base/clock/engine_clock.h"
#include "collision/col/col_intersect.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_res.h"
#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf_softbody.h"

namespace {

// An object takes part in soft body collision only when its behaviour flags carry this bit;
// CollideObject tests it before any shape work.
constexpr u16 kSoftBodiesCollide = 0x8000;
// The starting search distance for mesh hits, measured in the mesh object's own space. A point
// whose exit along a triangle's normal is 0.2 or more away is left where it is.
constexpr float kMeshDepth = 0.2f;

// The filter each shape routine applies before touching a point. The null test must come first in
// those loops, because the position is dereferenced straight after; pinned points are never pushed
// by shapes.
bool Free(const MDF_tdst_SoftPoint& p) { return p.pst_Position && !(p.ul_Flags & MDF_C_SoftPoint_Pinned); }

// Returns null at the first missing link of the chain. CollideObject relies on this: a non-null
// set proves that the object has a behaviour, whose flags it then reads without another test.
COL_tdst_CobSet* CobsOf(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) || !o->pst_Behaviour) return nullptr;
  COL_tdst_CollisionParts* parts = o->pst_Behaviour->pst_Collision.get();
  return parts ? parts->pst_Cobs.get() : nullptr;
}

// The broad test of the owner's bounding sphere against the object's volume.
bool Near(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* o) {
  // Without both volumes nothing can be ruled out, so the object goes on to the exact shape tests.
  if (!owner->pst_BV || !o->pst_BV) return true;
  MATH_tdst_Vector c;
  // The owner's volume is read as a sphere without looking at the marker: st_Min holds the centre
  // and st_Max.x the radius. The radius grows with the largest scale of the matrix so that the
  // sphere still encloses the owner.
  MATH_TransformVertex(&c, OBJ_pst_GetAbsoluteMatrix(owner), &owner->pst_BV->st_Min);
  const float r = MATH_GetMaxScale(OBJ_pst_GetAbsoluteMatrix(owner)) * owner->pst_BV->st_Max.x;
  const OBJ_tdst_BV* bv = o->pst_BV.get();
  // The bits of st_Max.z tell the two layouts apart. As floats, the patterns of -1 and -2 are not
  // numbers, so no ordinary box extent can be mistaken for the sphere marker.
  const i32 marker = static_cast<i32>(MATH_FloatBits(bv->st_Max.z));
  if (marker == -1 || marker == -2) {
    MATH_tdst_Vector oc, dv;
    MATH_TransformVertex(&oc, OBJ_pst_GetAbsoluteMatrix(o), &bv->st_Min);
    const float orad = MATH_GetMaxScale(OBJ_pst_GetAbsoluteMatrix(o)) * bv->st_Max.x;
    MATH_SubVector(&dv, &c, &oc);
    // Squared lengths spare a root. With radii 1 and 2, centres 2.5 apart give 6.25 < 9 and count
    // as near; spheres that just touch do not.
    return MATH_SqrNormVector(&dv) < (r + orad) * (r + orad);
  }
  // The box corners are only shifted by the object's position, so they are taken as lying along
  // the world axes. The owner's radius then serves as the margin around the box.
  MATH_tdst_Vector mn, mx;
  MATH_AddVector(&mn, &bv->st_Min, OBJ_pst_GetPosition(o));
  MATH_AddVector(&mx, &bv->st_Max, OBJ_pst_GetPosition(o));
  return COL_IsPointInBoxEps(&c, r, &mn, &mx) != 0;
}

// The triangles of a mesh cob, one call per element over all its triangles.
i32 CollideMesh(MDF_tdst_SoftBody* body, OBJ_tdst_GameObject* o, const COL_tdst_CobMesh* mesh) {
  if (!mesh->dst_Vertices || !mesh->dst_FaceNormals || !mesh->dst_Elements) return 0;
  i32 moved = 0;
  const COL_tdst_CobElement* el = mesh->dst_Elements.get();
  // Face normals run over the triangles of all elements in order.
  u32 first = 0;
  // The triangle total bounds the walk, since it also bounds the normals. With a total of 12 and
  // elements of 10 and 5 triangles, the second element starts at normal 10 and is cut to 2
  // triangles.
  for (u32 e = 0; e < mesh->ul_NbElements && first < mesh->ul_NbTriangles; ++e) {
    const u32 left = mesh->ul_NbTriangles - first;
    const u32 count = el[e].uw_NbTriangles <= left ? el[e].uw_NbTriangles : left;
    const u32 at = first;
    // Advanced before the skip below: an element without triangle data still uses up its share of
    // the normals, and the later elements would otherwise read the wrong ones.
    first += count;
    if (!el[e].dst_Triangles) continue;
    moved |= MDF_SoftBody_CollideTriangles(body, OBJ_pst_GetAbsoluteMatrix(o), count, nullptr,
                                           reinterpret_cast<const u8*>(el[e].dst_Triangles.get()),
                                           mesh->dst_Vertices.get(), mesh->ul_NbVertices,
                                           mesh->dst_FaceNormals.get() + at);
  }
  return moved;
}

}  // namespace

// Runs each listed object in list order, so a point pushed out of one object is tested at its new
// place against the next. The last object that moved a point is remembered; when none did, the
// earlier value stays.
void MDF_SoftBody_CollideObjects(MDF_tdst_SoftBody* body) {
  OBJ_tdst_GameObject* owner = body->pst_Owner.get();
  COL_tdst_OverlapList* list = owner ? COL_GetOverlapList(owner) : nullptr;
  if (!list || !list->dpst_Objects) return;
  for (u32 i = 0; i < list->ul_Count; ++i) {
    const u32 word = list->dpst_Objects.get()[i].word();
    // Empty entries and those whose two low bits are 01 are not followed as object pointers, so
    // the raw word has to be tested before get().
    if (!word || (word & 3u) == 1u) continue;
    OBJ_tdst_GameObject* o = list->dpst_Objects.get()[i].get();
    if (o == owner) continue;
    if (MDF_SoftBody_CollideObject(body, o)) body->pst_LastHitObject = o;
  }
}

// Tests the cheap conditions first, then runs each active shape of the object against the body's
// points. The body must have an owner, because the broad test reads it; CollideObjects makes sure
// of that.
i32 MDF_SoftBody_CollideObject(MDF_tdst_SoftBody* body, OBJ_tdst_GameObject* o) {
  COL_tdst_CobSet* set = o ? CobsOf(o) : nullptr;
  if (!set || !o->pst_Matrix || !(o->pst_Behaviour->uw_BehaviourFlags & kSoftBodiesCollide)) return 0;
  OBJ_tdst_GameObject* owner = body->pst_Owner.get();
  if (!Near(owner, o)) return 0;
  const MATH_tdst_Matrix* om = OBJ_pst_GetAbsoluteMatrix(o);
  i32 moved = 0;
  const u32 n = set->uc_NbCobs < COL_C_MaxCobs ? set->uc_NbCobs : COL_C_MaxCobs;
  for (u32 i = 0; i < n && set->dpst_Cobs; ++i) {
    if (!(set->uc_ActivityMask & (1u << i))) continue;
    COL_tdst_Cob* cob = set->dpst_Cobs.get()[i].get();
    if (!cob || !cob->p_Shape) continue;
    // Types 1 to 3 hold their geometry one pointer further, behind a shape record, while for type
    // 5 p_Shape is the mesh itself. The two casts must not be mixed. Other types are passed over.
    if (cob->uc_Type >= 1 && cob->uc_Type <= 3) {
      const void* shape = static_cast<COL_tdst_CobShape*>(cob->p_Shape.get())->p_Geometry.get();
      if (!shape) continue;
      if (cob->uc_Type == 1) {
        const auto* box = static_cast<const COL_tdst_BoxShape*>(shape);
        MATH_tdst_Matrix M;
        // The object's matrix is applied first and the owner's inverse second, so M takes box
        // coordinates through the world into the body's space, where the points live.
        MATH_MulMatrixMatrix(&M, om, &body->st_InvOwnerMatrix);
        moved |= MDF_SoftBody_CollideBox(body, &M, &box->st_Max, &box->st_Min);
      } else if (cob->uc_Type == 2) {
        const auto* s = static_cast<const COL_tdst_SphereShape*>(shape);
        MATH_tdst_Vector w, c;
        MATH_TransformVertex(&w, om, &s->st_Center);
        MATH_TransformVertex(&c, &body->st_InvOwnerMatrix, &w);
        // A sphere cannot be stretched unevenly, so the largest scale is used and the result
        // covers the scaled shape. The matrix type flag spares the work when there is no scale.
        const float r = (om->lType & MATH_Ci_Scale) ? s->f_Radius * MATH_GetMaxScale(om) : s->f_Radius;
        moved |= MDF_SoftBody_CollideSphere(body, &c, r);
      } else {
        const auto* s = static_cast<const COL_tdst_CylinderShape*>(shape);
        MATH_tdst_Vector w, c;
        MATH_TransformVertex(&w, om, &s->st_Center);
        float r = s->f_Radius;
        // A moving object's cylinder is widened to cover the path of one frame. At speed (6, 0, 0)
        // and a frame time of 0.05 the centre goes back by 0.3 and a radius of 0.5 becomes 0.8: it
        // spans -1.1 to 0.5 along x, enclosing the discs at both ends of the move.
        if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && o->pst_Body && o->pst_Body->pst_Dyna) {
          MATH_tdst_Vector speed, back;
          AI_GetDynSpeed(o->pst_Body->pst_Dyna.get(), &speed);
          MATH_ScaleVector(&back, &speed, ENG_gf_FrameTime);
          MATH_SubEqualVector(&w, &back);
          r += MATH_NormVector(&back);
        }
        MATH_TransformVertex(&c, &body->st_InvOwnerMatrix, &w);
        moved |= MDF_SoftBody_CollideCylinder(body, &c, r, s->f_HalfHeight);
      }
    } else if (cob->uc_Type == 5) {
      moved |= CollideMesh(body, o, static_cast<const COL_tdst_CobMesh*>(cob->p_Shape.get()));
    }
  }
  return moved;
}

// M takes box space to body space. Each point is brought into the box by the inverse, where the
// test is six comparisons, and a point found inside is put on the nearest face and taken back
// through M.
i32 MDF_SoftBody_CollideBox(MDF_tdst_SoftBody* body, const MATH_tdst_Matrix* M, const MATH_tdst_Vector* max,
                            const MATH_tdst_Vector* min) {
  MATH_tdst_Matrix inv;
  MATH_InvertMatrix(&inv, M);
  MDF_tdst_SoftPoint* p = body->dst_Point.get();
  i32 moved = 0;
  for (u32 i = 0; i < body->ul_NbPoints; ++i) {
    if (!Free(p[i])) continue;
    MATH_tdst_Vector L;
    MATH_TransformVertex(&L, &inv, p[i].pst_Position.get());
    // Strict on all sides, so a point lying exactly on a face is not inside and is left alone.
    if (!(min->x < L.x && L.x < max->x && min->y < L.y && L.y < max->y && min->z < L.z && L.z < max->z)) continue;
    // The nearest face: the x faces first, then y min, y max, z min, z max
    // replacing it only when strictly nearer.
    int axis = 0;
    bool upper = (max->x - L.x) < (L.x - min->x);
    float best = upper ? max->x - L.x : L.x - min->x;
    const float lo[3] = {min->x, min->y, min->z};
    const float hi[3] = {max->x, max->y, max->z};
    const float at[3] = {L.x, L.y, L.z};
    for (int a = 1; a < 3; ++a) {
      if (at[a] - lo[a] < best) {
        best = at[a] - lo[a];
        axis = a;
        upper = false;
      }
      if (hi[a] - at[a] < best) {
        best = hi[a] - at[a];
        axis = a;
        upper = true;
      }
    }
    // Only the coordinate of the chosen axis changes. In a box from 0 to 10 on each axis, (2, 9,
    // 5) is 2 from the lower x face but 1 from the upper y face, so it goes to (2, 10, 5).
    float t[3] = {L.x, L.y, L.z};
    t[axis] = upper ? hi[axis] : lo[axis];
    float nv[3] = {0, 0, 0};
    nv[axis] = upper ? 1.0f : -1.0f;
    const MATH_tdst_Vector target{t[0], t[1], t[2]};
    const MATH_tdst_Vector normal{nv[0], nv[1], nv[2]};
    MATH_TransformVertex(p[i].pst_Position.get(), M, &target);
    MDF_SoftBody_Contact(body, &p[i], &normal);
    moved = 1;
  }
  return moved;
}

i32 MDF_SoftBody_CollideSphere(MDF_tdst_SoftBody* body, const MATH_tdst_Vector* C, float R) {
  MDF_tdst_SoftPoint* p = body->dst_Point.get();
  i32 moved = 0;
  for (u32 i = 0; i < body->ul_NbPoints; ++i) {
    if (!Free(p[i])) continue;
    MATH_tdst_Vector* pos = p[i].pst_Position.get();
    MATH_tdst_Vector d;
    MATH_SubVector(&d, pos, C);
    const float l = MATH_NormVector(&d);
    // A point exactly at the centre has no direction to leave by and would divide by zero below,
    // so it stays.
    if (!(l > 0.0f && l < R)) continue;
    // Stretches the offset from the centre to the radius: with R = 2 and an offset of 0.5 the
    // factor is 4, which puts the point on the surface in the same direction.
    MATH_AddScaleVector(pos, C, &d, R / l);
    // Verlet integration takes velocity from the difference of the two positions, so making them
    // equal stops the point. The sphere does this in place of the contact routine the other shapes
    // call.
    p[i].st_PrevPos = *pos;
    moved = 1;
  }
  return moved;
}

// The cylinder stands along the body's z axis, H being half its height. A point inside leaves by
// the shortest way: top, bottom or side.
i32 MDF_SoftBody_CollideCylinder(MDF_tdst_SoftBody* body, const MATH_tdst_Vector* C, float R, float H) {
  const float top = C->z + H;
  const float bottom = C->z - H;
  MDF_tdst_SoftPoint* p = body->dst_Point.get();
  i32 moved = 0;
  for (u32 i = 0; i < body->ul_NbPoints; ++i) {
    if (!Free(p[i])) continue;
    MATH_tdst_Vector* pos = p[i].pst_Position.get();
    if (!(bottom < pos->z && pos->z < top)) continue;
    MATH_tdst_Vector off{pos->x - C->x, pos->y - C->y, 0.0f};
    const float l = MATH_NormVector(&off);
    if (!(l < R)) continue;
    // The three ways out are compared. With R = 1, H = 1, a point 0.4 from the axis and 0.2 below
    // the top has 0.6 to the side, 0.2 up and 1.8 down, so it rises by 0.2. Ties between top and
    // side go to the side.
    const float pen = R - l;
    const float up = top - pos->z;
    const float down = pos->z - bottom;
    MATH_tdst_Vector normal;
    if (up < pen && up < down) {
      pos->z += up;
      normal = MATH_tdst_Vector{0, 0, 1};
    } else if (down < pen && down < up) {
      pos->z -= down;
      normal = MATH_tdst_Vector{0, 0, -1};
    } else {
      // A point on the axis has no way out sideways: it stays.
      if (!(l > 0.0f)) continue;
      MATH_ScaleVector(&normal, &off, 1.0f / l);
      MATH_AddScaleVector(pos, pos, &normal, pen);
    }
    MDF_SoftBody_Contact(body, &p[i], &normal);
    moved = 1;
  }
  return moved;
}

i32 MDF_SoftBody_CollideTriangles(MDF_tdst_SoftBody* body, const MATH_tdst_Matrix* object, u32 count,
                                  const u16* indices, const u8* triangles, const MATH_tdst_Vector* vertices,
                                  u32 nbVertices, const MATH_tdst_Vector* normals) {
  MATH_tdst_Matrix Q, Qi;
  // Q takes the mesh object's space to the body's. The points go the other way for the search, so
  // vertices and normals are used as stored and only the hit and its normal are brought back.
  MATH_MulMatrixMatrix(&Q, object, &body->st_InvOwnerMatrix);
  MATH_InvertMatrix(&Qi, &Q);
  MDF_tdst_SoftPoint* p = body->dst_Point.get();
  i32 moved = 0;
  for (u32 i = 0; i < body->ul_NbPoints; ++i) {
    if (!Free(p[i])) continue;
    MATH_tdst_Vector L;
    MATH_TransformVertex(&L, &Qi, p[i].pst_Position.get());
    // Serves as both limit and result: the search accepts only hits closer than this and lowers it
    // with each one.
    float best = kMeshDepth;
    MATH_tdst_Vector bestHit, bestNormal;
    const bool found = MDF_NearestTriangleAlongNormal(&L, count, indices, triangles, vertices, nbVertices, normals,
                                                      &best, &bestHit, &bestNormal);
    if (!found) continue;
    MATH_tdst_Vector n;
    MATH_TransformVertex(p[i].pst_Position.get(), &Q, &bestHit);
    MATH_TransformVector(&n, &Q, &bestNormal);
    MDF_SoftBody_Contact(body, &p[i], &n);
    moved = 1;
  }
  return moved;
}

bool MDF_NearestTriangleAlongNormal(const MATH_tdst_Vector* point, u32 count, const u16* indices, const u8* triangles,
                                    const MATH_tdst_Vector* vertices, u32 nbVertices, const MATH_tdst_Vector* normals,
                                    float* distance, MATH_tdst_Vector* hit, MATH_tdst_Vector* normal) {
  bool found = false;
  for (u32 t = 0; t < count; ++t) {
    // The same k picks the triangle and its normal, so the normals must be numbered like the
    // records, not like the index list.
    const u32 k = indices ? indices[t] : t;
    const u8* tri = triangles + static_cast<size_t>(k) * 12;
    u16 v[3];
    // The indices are put together from bytes, low byte first, so the record needs no alignment:
    // bytes 0x34, 0x12 give 0x1234.
    for (int j = 0; j < 3; ++j) v[j] = static_cast<u16>(tri[2 * j] | (tri[2 * j + 1] << 8));
    if (v[0] >= nbVertices || v[1] >= nbVertices || v[2] >= nbVertices) continue;
    float d = 0.0f;
    MATH_tdst_Vector at;
    if (!COL_RayHitsTriangle(point, &normals[k], &vertices[v[0]], &vertices[v[1]], &vertices[v[2]], &d, &at, 0))
      continue;
    // A hit at distance 0 is ignored, so a point already on the surface is not moved again. Of
    // equal distances the first triangle wins, and without a hit the outputs keep the caller's
    // values.
    if (d > 0.0f && d < *distance) {
      *distance = d;
      *hit = at;
      if (normal) *normal = normals[k];
      found = true;
    }
  }
  return found;
}
