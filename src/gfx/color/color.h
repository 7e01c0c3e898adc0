// Packed ARGB colours (alpha in the top byte, then red, green, blue) and the
// per-vertex lighting that adds lights into the vertex colours.
//
// Colour channels are combined with shifts, masks and adds only: a factor T
// between 0 and 1 is cut to its top fraction bits and the colour is built as
// a sum of shifted copies. Sums and differences saturate per channel.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct LIGHT_tdst_Light;

// Most colours that one geometry finishes.
constexpr i32 COLOR_Cl_MaxVertexColors = 15000;

// The remap of the scale's fraction byte; the identity table (entry i = i)
// built when the light type registers.
extern u8 COLOR_gauc_ScaleTable[256];
extern bool COLOR_gb_ScaleTableBuilt;
void COLOR_BuildScaleTable();

// A at T = 0, B at T = 1.
u32 COLOR_Blend(u32 a, u32 b, float t);
// C x T per channel, through the scale table and without it.
u32 COLOR_Scale(u32 c, float t);
u32 COLOR_ScaleNoTable(u32 c, float t);
// Saturating per-channel sum and difference into *inout. The low bit of each
// input channel is lost.
void COLOR_AddSaturate(u32* inout, u32 c);
void COLOR_SubSaturate(u32* inout, u32 c);
// dst[i] = per channel (src[i] x factors[i]) >> 8.
void COLOR_ModulateArray(const u32* src, const u32* factors, i32 count, u32* dst);
// dst[i] = saturating sum of src[i] and c.
void COLOR_AddArray(u32 c, const u32* src, i32 count, u32* dst);
// The last pass over the work-buffer colours of a lit geometry: ambient
// colour and geometry colours.
void COLOR_FinishVertexColors(i32 count, i32 unused);

// ---------------------------------------------------------------------------
// The current light, set before each of the three light routines.

extern const MATH_tdst_Vector* LIGHT_gpst_CurrentPoints;  // object space
extern i32 LIGHT_gl_CurrentPointCount;
extern LIGHT_tdst_Light* LIGHT_gpst_CurrentLight;
extern u32 LIGHT_gul_CurrentColor;  // the light's colour, possibly pre-scaled
// The light object's matrix in the lit object's space: translation = light
// position, second row = light axis (lights shine along its negative).
extern MATH_tdst_Matrix LIGHT_gst_LightMatrix;
// The inverse of the lit object's matrix (for the object's scale).
extern MATH_tdst_Matrix LIGHT_gst_InverseObjectMatrix;
// Restriction of directional lights, set per object by the light selection
// and cleared by the colour finish.
extern u8 LIGHT_gb_RestrictDirectional;

// Add (or subtract, for a negative light) the current light to the colours
// of all current points. normals may be null only with the no-normals flag.
void LIGHT_ApplyPoint(u32* colors, const MATH_tdst_Vector* normals);
void LIGHT_ApplyDirectional(u32* colors, const MATH_tdst_Vector* normals);
void LIGHT_ApplySpot(u32* colors, const MATH_tdst_Vector* normals);
