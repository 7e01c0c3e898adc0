// Texture coordinates generated per point for a layer: from the colours and
// the view (source 3), planar projections (source 6) and the camera's view
// axis (source 8). They go to the vertex work buffer, indexed by point.
#include <cmath>

#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/mat/mat.h"

namespace {

using V = MATH_tdst_Vector;

float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

const MATH_tdst_Matrix* ObjectMatrix(GDI_tdst_DisplayData* dd) {
  // An object without a matrix, or no object at all, is treated as standing at the identity.
  OBJ_tdst_GameObject* o = dd->pst_CurrentObject;
  return o && o->pst_Matrix ? OBJ_pst_GetAbsoluteMatrix(o) : &MATH_gst_IdentityMatrix;
}

// The camera's position and view axis in the object's space.
void CameraInObject(GDI_tdst_DisplayData* dd, V* position, V* axis) {
  // Moving the camera into object space costs one inversion and lets the loops use the points as
  // they are. The position goes through the vertex transform and the axis through the vector one,
  // since a direction must not pick up the translation.
  MATH_tdst_Matrix inverse;
  MATH_InvertMatrix(&inverse, ObjectMatrix(dd));
  const MATH_tdst_Matrix& camera = dd->st_Camera.st_Matrix;
  MATH_TransformVertex(position, &inverse, &camera.T);
  MATH_TransformVector(axis, &inverse, &camera.K);
}

// Extra matrix `index` of an object (its own, or the one a reference names).
const MATH_tdst_Matrix* ExtraMatrix(OBJ_tdst_GameObject* o, u32 index) {
  if (!o || !o->pst_Body || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices)) return nullptr;
  OBJ_tdst_ExtraMatrices* extra = o->pst_Body->pst_ExtraMatrices;
  if (!extra || index >= extra->ul_Count || !extra->p_Array) return nullptr;
  // This flag tells whether the array holds references or matrices. The cast must come before the
  // indexing, because the two have different element types.
  if (o->ul_IdentityFlags & 0x1000000u) return static_cast<OBJ_tdst_MatrixRef*>(extra->p_Array.get())[index].pst_Matrix;
  return static_cast<MATH_tdst_Matrix*>(extra->p_Array.get()) + index;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// Bits 6-7 of the flags choose the matrix, and for choice 3 bits 8-10 give the index of an extra
// one: 0x02C0 means extra matrix 2. The identity set first remains when the choice is 0 or the
// extra matrix doesn't exist.
void GRO_MaterialLayerGetMappingMatrix(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* object, u32 flags,
                                       MATH_tdst_Matrix* out) {
  MATH_SetIdentityMatrix(out);
  const MATH_tdst_Matrix* om =
      object && object->pst_Matrix ? OBJ_pst_GetAbsoluteMatrix(object) : &MATH_gst_IdentityMatrix;
  switch ((flags >> 6) & 3) {
    case 1:
      MATH_CopyMatrix(out, om);
      break;
    case 2:
      if (!dd) {
        MATH_CopyMatrix(out, om);
        break;
      }
      MATH_MulMatrixMatrix(out, om, &dd->st_Camera.st_InverseMatrix);
      MATH_Scale33(out, out, dd->st_ViewSettings.f_Ratio);
      break;
    case 3:
      if (const MATH_tdst_Matrix* extra = ExtraMatrix(object, (flags >> 8) & 7)) MATH_CopyMatrix(out, extra);
      break;
    default:
      break;
  }
}

// Writes to the shared work buffer, so the next call overwrites these coordinates. Returns how
// many points were written, at most GRO_Cul_WorkMaxPoints, or 0 if nothing could be generated.
u32 GRO_GenerateLayerUVs(GRO_tdst_Geometry* g, GRO_tdst_MaterialLayer* l, u32 source) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd || !g || !g->dst_Point || g->l_NbPoints <= 0) return 0;
  u32 count = static_cast<u32>(g->l_NbPoints);
  if (count > GRO_Cul_WorkMaxPoints) count = GRO_Cul_WorkMaxPoints;
  const V* points = dd->pst_CurrentPoints ? dd->pst_CurrentPoints : g->dst_Point.get();
  float(*uv)[2] = GRO_gst_VertexWork.af_UV;
  switch (source) {
    case 3: {
      const V* normals = g->dst_Normal.get();
      if (!normals) return 0;
      V eye, axis;
      CameraInObject(dd, &eye, &axis);
      for (u32 i = 0; i < count; ++i) {
        const u32 c = GRO_gst_VertexWork.aul_Colors[i];
        // The colour's three low bytes are added up: 0x808080 gives 384 / 768 = 0.5. The largest
        // sum, 765, stays just under 1.
        uv[i][0] = static_cast<float>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 768.0f;
        V d{eye.x - points[i].x, eye.y - points[i].y, eye.z - points[i].z};
        const float len = std::sqrt(Dot(d, d));
        // A point exactly at the eye keeps a zero direction instead of dividing by zero; its
        // second coordinate is then 1, clamped to 0.9.
        if (len > 0.0f) d = {d.x / len, d.y / len, d.z / len};
        // A unit normal facing the eye gives 0, raised to 0.1; one at right angles gives 1,
        // lowered to 0.9.
        uv[i][1] = Clamp(1.0f - Dot(normals[i], d), 0.1f, 0.9f);
      }
      return count;
    }
    case 6: {
      MATH_tdst_Matrix m;
      // For this source the layer's level word serves as mapping flags: bits 4-5 choose the plane
      // and the bits above them the matrix.
      GRO_MaterialLayerGetMappingMatrix(dd, dd->pst_CurrentObject, l->uw_Level, &m);
      const u32 plane = (l->uw_Level >> 4) & 3;
      for (u32 i = 0; i < count; ++i) {
        V p;
        MATH_TransformVertex(&p, &m, &points[i]);
        switch (plane) {
          case 0:
            uv[i][0] = p.y, uv[i][1] = p.z;
            break;
          case 1:
            uv[i][0] = p.x, uv[i][1] = p.z;
            break;
          case 2:
            uv[i][0] = p.x, uv[i][1] = p.y;
            break;
          default:
            // The factors are 1/√2 and 1/√3, for a projection along a diagonal: the point (1, 0,
            // 0) lands at about (0.707, -0.577).
            uv[i][0] = 0.70710677f * (p.x - p.y);
            uv[i][1] = 0.57735026f * (p.z - (p.x + p.y));
            break;
        }
      }
      return count;
    }
    case 8: {
      V eye, axis;
      CameraInObject(dd, &eye, &axis);
      const float len2 = Dot(axis, axis);
      // Dividing by the squared length makes up for a uniform object scale. At scale 2 a unit
      // camera axis is 0.5 long here and becomes 2 long, so 3 object units along it give 6 world
      // units.
      if (len2 > 0.0f) axis = {axis.x / len2, axis.y / len2, axis.z / len2};
      const MATH_tdst_Matrix* om = ObjectMatrix(dd);
      for (u32 i = 0; i < count; ++i) {
        const V d{points[i].x - eye.x, points[i].y - eye.y, points[i].z - eye.z};
        uv[i][0] = Dot(axis, d);
        V world;
        MATH_TransformVertex(&world, om, &points[i]);
        uv[i][1] = world.x;
      }
      return count;
    }
    default:
      return 0;
  }
}
