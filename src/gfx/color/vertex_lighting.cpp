// Per-vertex lighting: one light (point, directional or spot) added into, or
// for a negative light subtracted from, the colours of the current points.
//
// Every factor goes through COLOR_Scale, so only its top five fraction bits
// count; distances and reciprocals come from the fast tables.
#include "base/math/math.h"
#include "gfx/color/color.h"
#include "gfx/light/light.h"

// Lights points one by one from globals the caller fills in first: the points, their count, the
// light, its colour and its matrix in the lit object's space. Each routine works out a factor from
// facing, distance or cone angle, scales the colour by it and saturates it into the vertex colour.
// Calls for several lights therefore add up in the same array. Without normals the facing term is
// dropped.
const MATH_tdst_Vector* LIGHT_gpst_CurrentPoints = nullptr;
i32 LIGHT_gl_CurrentPointCount = 0;
LIGHT_tdst_Light* LIGHT_gpst_CurrentLight = nullptr;
u32 LIGHT_gul_CurrentColor = 0;
MATH_tdst_Matrix LIGHT_gst_LightMatrix;
MATH_tdst_Matrix LIGHT_gst_InverseObjectMatrix;

namespace {

// Reciprocal through the table; a zero difference keeps the reciprocal 0.
float SafeReciprocal(float x) { return x == 0.0f ? 0.0f : MATH_FastReciprocal(x); }

void Apply(u32* color, u32 c, bool negative) {
  if (negative)
    COLOR_SubSaturate(color, c);
  else
    COLOR_AddSaturate(color, c);
}

// -(d . n), summed like the dot product.
float FacingDot(const MATH_tdst_Vector* d, const MATH_tdst_Vector* n) { return -MATH_DotProduct(d, n); }

}  // namespace

void LIGHT_ApplyDirectional(u32* colors, const MATH_tdst_Vector* normals) {
  const LIGHT_tdst_Light* light = LIGHT_gpst_CurrentLight;
  const u32 color = LIGHT_gul_CurrentColor;
  const bool negative = (light->ul_Flags & LIGHT_Cul_Negative) != 0;
  const i32 count = LIGHT_gl_CurrentPointCount;
  if ((light->ul_Flags & LIGHT_Cul_NoNormals) || !normals) {
    for (i32 i = 0; i < count; ++i) Apply(&colors[i], color, negative);
    return;
  }
  // Light travels along the negative axis, so a normal pointing along +J is fully lit. Normals
  // facing away are clamped to 0.
  const MATH_tdst_Vector* axis = &LIGHT_gst_LightMatrix.J;
  for (i32 i = 0; i < count; ++i) {
    float k = MATH_DotProduct(axis, &normals[i]);
    if (k < 0.0f) k = 0.0f;
    Apply(&colors[i], COLOR_Scale(color, k), negative);
  }
}

void LIGHT_ApplyPoint(u32* colors, const MATH_tdst_Vector* normals) {
  const LIGHT_tdst_Light* light = LIGHT_gpst_CurrentLight;
  const u32 color = LIGHT_gul_CurrentColor;
  const MATH_tdst_Vector* points = LIGHT_gpst_CurrentPoints;
  const i32 count = LIGHT_gl_CurrentPointCount;
  const MATH_tdst_Vector* lightPos = &LIGHT_gst_LightMatrix.T;
  const bool noNormals = (light->ul_Flags & LIGHT_Cul_NoNormals) || !normals;

  MATH_tdst_Vector scale;
  MATH_GetScale(&scale, &LIGHT_gst_InverseObjectMatrix);
  // The points are in object space, so the radii are brought there too. An object scaled by 2 has
  // inverse scale 0.5, and a far radius of 100 becomes about 50. The three axes are averaged, so
  // uneven scaling is only approximated.
  const float s = (scale.x + scale.y + scale.z) * 0.333f;
  const float far = s * light->f_Far;
  const float near = s * light->f_Near;
  const float far2 = far * far;
  const float near2 = near * near;
  // Equal radii give 0 here instead of a division by zero.
  const float r1 = SafeReciprocal(far - near);
  const float r2 = SafeReciprocal(far2 - near2);

  // Negative lights fade linearly with distance. With radii 10 and 20, a point at 15 gets (20 -
  // 15) / 10 = 0.5, while the positive path with normals fades by squares and gives (400 - 225) /
  // 300 = 0.58.
  if (light->ul_Flags & LIGHT_Cul_Negative) {
    for (i32 i = 0; i < count; ++i) {
      MATH_tdst_Vector d;
      MATH_SubVector(&d, &points[i], lightPos);
      const float d2 = MATH_SqrNormVector(&d);
      if (d2 > far2) continue;
      float k;
      if (noNormals) {
        k = d2 <= near2 ? 1.0f : (far - MATH_FastSqrt(d2)) * r1;
      } else {
        const float nd = FacingDot(&d, &normals[i]);
        if (nd < 0.0f) continue;
        const float len = MATH_FastSqrt(d2);
        // The dot product still holds the length of d; dividing by it leaves the cosine for a unit
        // normal.
        k = nd * SafeReciprocal(len);
        if (d2 > near2) k = (far - len) * r1 * k;
      }
      COLOR_SubSaturate(&colors[i], COLOR_Scale(color, k));
    }
    return;
  }

  if (noNormals) {
    for (i32 i = 0; i < count; ++i) {
      MATH_tdst_Vector d;
      MATH_SubVector(&d, &points[i], lightPos);
      const float d2 = MATH_SqrNormVector(&d);
      if (d2 > far2) continue;
      const float k = d2 <= near2 ? 1.0f : (far - MATH_FastSqrt(d2)) * r1;
      COLOR_AddSaturate(&colors[i], COLOR_Scale(color, k));
    }
    return;
  }

  if (light->ul_Flags & LIGHT_Cul_OncePerObject) {
    // One evaluation at the object's origin.
    MATH_tdst_Vector direction;
    // The object's origin is zero in this space, so the negated light position runs from the light
    // to the object.
    MATH_NegVector(&direction, lightPos);
    // The distance is taken before the vector is normalised, and one attenuation and direction
    // then serve all points; only the normals vary.
    const float dist = MATH_NormVector(&direction);
    if (dist > far) return;
    MATH_NormalizeEqualVector(&direction);
    const float k0 = dist <= near ? 1.0f : (far2 - dist * dist) * r2;
    for (i32 i = 0; i < count; ++i) {
      const float nd = FacingDot(&direction, &normals[i]);
      if (nd > 0.0f) COLOR_AddSaturate(&colors[i], COLOR_Scale(color, k0 * nd));
    }
    return;
  }

  for (i32 i = 0; i < count; ++i) {
    MATH_tdst_Vector d;
    MATH_SubVector(&d, &points[i], lightPos);
    const float d2 = MATH_SqrNormVector(&d);
    if (d2 > far2) continue;
    const float nd = FacingDot(&d, &normals[i]);
    // A point exactly at the light has a dot product of 0 and is skipped, so the inverse root
    // below never sees zero.
    if (nd <= 0.0f) continue;
    float k = nd;
    if (d2 > near2) k = k * ((far2 - d2) * r2);
    // The inverse length turns the dot product into a cosine without a separate root and division.
    COLOR_AddSaturate(&colors[i], COLOR_Scale(color, k * MATH_FastInvSqrt(d2)));
  }
}

void LIGHT_ApplySpot(u32* colors, const MATH_tdst_Vector* normals) {
  const LIGHT_tdst_Light* light = LIGHT_gpst_CurrentLight;
  const u32 color = LIGHT_gul_CurrentColor;
  const MATH_tdst_Vector* points = LIGHT_gpst_CurrentPoints;
  const i32 count = LIGHT_gl_CurrentPointCount;
  const MATH_tdst_Vector* lightPos = &LIGHT_gst_LightMatrix.T;
  const MATH_tdst_Vector* axis = &LIGHT_gst_LightMatrix.J;
  const bool noNormals = (light->ul_Flags & LIGHT_Cul_NoNormals) || !normals;
  const bool negative = (light->ul_Flags & LIGHT_Cul_Negative) != 0;

  const float near2 = light->f_Near * light->f_Near;
  const float far2 = light->f_Far * light->f_Far;
  const float r2 = SafeReciprocal(far2 - near2);
  const float sinInner = MATH_FastSin(light->f_Inner);
  const float sinOuter = MATH_FastSin(light->f_Outer);
  // With equal angles this is 0 but goes unused, since any point past the inner cone is then past
  // the outer one too.
  const float rc = SafeReciprocal(sinOuter - sinInner);

  for (i32 i = 0; i < count; ++i) {
    MATH_tdst_Vector d;
    MATH_SubVector(&d, &points[i], lightPos);
    // The cone test below uses the sine, which is the same for an angle and its supplement;
    // without this check a mirrored cone behind the light would be lit.
    if (MATH_DotProduct(&d, axis) > 0.0f) continue;  // behind the light
    const float d2 = MATH_SqrNormVector(&d);
    if (d2 > far2) continue;
    // Zero at the light's own position; without normals the sine is then 0 and the point gets the
    // full colour.
    const float invLen = SafeReciprocal(MATH_FastSqrt(d2));
    float k = 1.0f;
    if (!noNormals) {
      const float nd = FacingDot(&d, &normals[i]);
      if (nd <= 0.0f) continue;
      k = nd * invLen;
    }
    if (d2 > near2) k = k * (1.0f - (d2 - near2) * r2);
    // The sine of the angle off the axis.
    MATH_tdst_Vector cross;
    MATH_CrossProduct(&cross, &d, axis);
    // The cross product's length is |d| times the sine when the axis has unit length, and invLen
    // removes |d|.
    const float c = MATH_FastSqrt(MATH_SqrNormVector(&cross)) * invLen;
    if (c > sinOuter) continue;
    // Fades linearly in the sine between the cones: with sines 0.5 and 0.9, a point at 0.7 keeps
    // 0.2 * 2.5 = half.
    if (c > sinInner) k = (sinOuter - c) * k * rc;
    Apply(&colors[i], COLOR_Scale(color, k), negative);
  }
}
