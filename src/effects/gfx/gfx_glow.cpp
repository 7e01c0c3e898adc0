// Effect types 4 and 5, the glow and the nine-part halo, with their
// occlusion test by screen samples and the end-of-frame pass that tests
// them after the scene is drawn.
#include "effects/gfx/gfx_glow.h"

#include <cstddef>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx_occlusion.h"
#include "effects/gfx/gfx_param_entry.h"
#include "effects/gfx/gfx_particles.h"
#include "effects/gfx/gfx_types.h"
#include "gfx/color/color.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"

using namespace gfx_entries;
using namespace gfx_particles;

// A glow's look follows from one intensity, f_Fade, which GFX_GlowDraw updates from an occlusion
// result before it builds quads facing the camera. That result comes from a test made during the
// draw or, when the display asks for the end-of-frame test, from the flag GFX_GlowPrePass left
// behind. This variable is the hidden input of GFX_GlowTestOcclusion, so both callers set it
// first. The glow and the halo share the path up to the final quads, where one draws a single quad
// and the other nine around the same centre.
MATH_tdst_Vector GFX_gst_GlowWorldPos = {0.0f, 0.0f, 0.0f};

namespace {

// The low 16 bits of the flags (little-endian: the word's first two bytes).
constexpr GFX_tdst_ParamEntry kFlagsEntry{GFX_C_Field_Short, Of(offsetof(GFX_tdst_Glow, ul_Flags))};

constexpr float kSizeFactor = 0.2f;
// A glow that moved further than this (squared) since the last test hides.
constexpr float kMaxMoveSqr = 0.2f;
// Display flag: glows are tested by the end-of-frame pass.
constexpr u32 kDisplay_EndFrameTest = 0x20000000u;
constexpr u32 kDF_GlowCleared = 0x20u | 0x100u | 0x01000000u;
constexpr u32 kDF_GlowSet = 0x800u;
constexpr i32 kGlowSortList = 1;

struct Step {
  float x, y;
};
// Steps from sample to sample (they add up): the corners of a square, and a
// 3 x 3 grid.
constexpr Step kFourSteps[4] = {{-0.5f, -0.5f}, {1, 0}, {0, 1}, {-1, 0}};
// The path snakes through the grid: left to right, back, then left to right again. With a spacing
// of 0.5 it starts at (-0.5, -0.5) and ends at (0.5, 0.5).
constexpr Step kNineSteps[9] = {{-1, -1}, {1, 0}, {1, 0}, {0, 1}, {-1, 0}, {-1, 0}, {0, 1}, {1, 0}, {1, 0}};

// The world position of the glow of the effect being handled.
MATH_tdst_Vector WorldPosition(const GFX_tdst_Glow* g) {
  MATH_tdst_Vector w = g->st_Pos;
  // Only the owner's position is added; its rotation does not turn st_Pos.
  if (DrawnFlags() & GFX_Cuw_Glow_OwnerRelative) w = Add(w, OwnerPosition(DrawnOwner()));
  return w;
}

// The fading flag matters as much as the zero: without it, the next occluded draw would take this
// for a new fade and start again from 1.
void HideAtOnce(GFX_tdst_Glow* g) {
  g->ul_Flags |= GFX_Cul_Glow_Fading;
  g->f_Fade = 0.0f;
}

}  // namespace

const GFX_tdst_ParamEntry GFX_gast_GlowFloats[3] = {F(offsetof(GFX_tdst_Glow, f_Size)),
                                                     F(offsetof(GFX_tdst_Glow, f_FadeTime)),
                                                     F(offsetof(GFX_tdst_Glow, f_SampleSpacing))};
// kFlagsEntry reaches only the low half of the flags, so a parameter write cannot disturb the
// state bits, which start at 0x1000000.
const GFX_tdst_ParamEntry GFX_gast_GlowInts[4] = {kFlagsEntry, L(offsetof(GFX_tdst_Glow, l_SubMaterial)),
                                                   L(offsetof(GFX_tdst_Glow, st_Colors.ul_Color)),
                                                   L(offsetof(GFX_tdst_Glow, st_Colors.ul_FadeColor))};
const GFX_tdst_ParamEntry GFX_gast_GlowVectors[2] = {V(offsetof(GFX_tdst_Glow, st_Pos)),
                                                      V(offsetof(GFX_tdst_Glow, st_Offset))};

// Expands to nine table entries, one per array element in index order. Two uses after the three
// single floats make the 21 of GFX_gast_HaloFloats.
#define GLOW_ARRAY9(kind, field) \
  kind(offsetof(GFX_tdst_Glow, field[0])), kind(offsetof(GFX_tdst_Glow, field[1])), \
      kind(offsetof(GFX_tdst_Glow, field[2])), kind(offsetof(GFX_tdst_Glow, field[3])), \
      kind(offsetof(GFX_tdst_Glow, field[4])), kind(offsetof(GFX_tdst_Glow, field[5])), \
      kind(offsetof(GFX_tdst_Glow, field[6])), kind(offsetof(GFX_tdst_Glow, field[7])), \
      kind(offsetof(GFX_tdst_Glow, field[8]))
const GFX_tdst_ParamEntry GFX_gast_HaloFloats[21] = {
    F(offsetof(GFX_tdst_Glow, f_Size)), F(offsetof(GFX_tdst_Glow, f_FadeTime)),
    F(offsetof(GFX_tdst_Glow, f_SampleSpacing)), GLOW_ARRAY9(F, af_ElemPos), GLOW_ARRAY9(F, af_ElemSize)};
const GFX_tdst_ParamEntry GFX_gast_HaloInts[20] = {kFlagsEntry, L(offsetof(GFX_tdst_Glow, l_SubMaterial)),
                                                    GLOW_ARRAY9(L, al_ElemSubMaterial), GLOW_ARRAY9(L, aul_ElemColor)};
#undef GLOW_ARRAY9

void* GFX_GlowCreate(i32 b_Nine) {
  // Zeroed: the sample spacing, the visibility, the last position and the
  // halo's sub-material start at 0.
  auto* g = static_cast<GFX_tdst_Glow*>(MEM_AllocZeroed(sizeof(GFX_tdst_Glow)));
  g->f_Size = 0.5f;
  g->f_FadeTime = 3.0f;
  g->f_Fade = 0.0f;
  // Starting as fading at intensity 0 keeps a new glow hidden until a test finds it visible.
  g->ul_Flags = GFX_Cul_Glow_Fading | GFX_Cul_Glow_ColorFade | GFX_Cul_Glow_Perspective | GFX_Cul_Glow_Occlusion;
  // The colours share memory with af_ElemPos, so only one of the two may be filled in.
  if (!b_Nine) {
    g->st_Colors.ul_Color = 0xFFFFFFFFu;
    g->st_Colors.ul_FadeColor = 0;
    return g;
  }
  g->ul_Flags |= GFX_Cul_Glow_Nine;
  static constexpr float kPos[9] = {-0.15f, 0.0f, 0.25f, 0.4f, 0.5f, 0.625f, 0.7f, 0.8f, 1.0f};
  static constexpr float kSize[9] = {0.06f, 0.15f, 0.3f, 0.07f, 0.06f, 0.11f, 0.03f, 0.06f, 0.04f};
  static constexpr i32 kSub[9] = {3, 2, 1, 3, 0, 4, 4, 4, 4};
  static constexpr u32 kColor[9] = {0xFF009999u, 0xFF006666u, 0xFF005050u, 0xFF005050u, 0xFF005050u,
                                    0xFF008080u, 0xFF009999u, 0xFF006666u, 0xFF003333u};
  for (i32 i = 0; i < GFX_Cl_HaloElements; ++i) {
    g->af_ElemPos[i] = kPos[i];
    g->af_ElemSize[i] = kSize[i];
    g->al_ElemSubMaterial[i] = kSub[i];
    g->aul_ElemColor[i] = kColor[i];
  }
  return g;
}

// Returns 1 when the glow is marked to go later, and 0 for a halo or a glow without the
// fade-before-end flag, which is left unmarked. The marked effect is taken out by GFX_GlowDraw, in
// its occluded branch, once the intensity is down to 0.
i32 GFX_GlowMarkDying(void* data) {
  auto* g = static_cast<GFX_tdst_Glow*>(data);
  if ((g->ul_Flags & GFX_Cul_Glow_Nine) || !(g->ul_Flags & GFX_Cul_Glow_FadeBeforeEnd)) return 0;
  g->ul_Flags |= GFX_Cul_Glow_Dying;
  return 1;
}

// The tests run from cheap to costly: movement, projected depth, then screen samples. Without
// display data the glow counts as occluded.
i32 GFX_GlowTestOcclusion(GFX_tdst_Glow* g) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd) return 1;
  const MATH_tdst_Vector W = GFX_gst_GlowWorldPos;
  if (!(g->ul_Flags & GFX_Cul_Glow_NoMoveCheck)) {
    const MATH_tdst_Vector moved = Sub(W, g->st_LastPos);
    // Stored before the comparison, so a glow that jumped and then rests passes at the next test.
    // A move of 0.5 gives 0.25 and hides it; 0.4 gives 0.16 and does not.
    g->st_LastPos = W;
    if (SqrNorm(moved) > kMaxMoveSqr) {
      HideAtOnce(g);
      return 1;
    }
  }
  const CAM_tdst_Camera* cam = &dd->st_Camera;
  const MATH_tdst_Matrix* view = dd->st_MatrixStack.pst_Top;
  const MATH_tdst_Vector P = Add(W, g->st_Offset);
  MATH_tdst_Vector screen;
  CAM_ProjectPoints(&screen, &P, 1, cam, view);
  if (screen.z < 0.0f) {
    HideAtOnce(g);
    return 1;
  }
  const gfx_occlusion::Rect rect = gfx_occlusion::ScreenRect(dd);
  MATH_tdst_Vector Pv;
  // The depth compared for every sample is that of the glow's own point, without st_Offset; the
  // offset only shifts where on the screen the samples are taken.
  MATH_TransformVertex(&Pv, view, &W);

  const Step* steps = nullptr;
  i32 count = 0;
  float share = 0.0f;
  // Nine samples win when both sample flags are set. Their shares add up to 0.9999, not quite 1.
  if (g->ul_Flags & GFX_Cul_Glow_NineSamples) {
    steps = kNineSteps;
    count = 9;
    share = 0.1111f;
  } else if (g->ul_Flags & GFX_Cul_Glow_FourSamples) {
    steps = kFourSteps;
    count = 4;
    share = 0.25f;
  }
  if (count == 0) {
    if (!gfx_occlusion::Visible(dd, rect, screen, Pv.z)) return 1;
    g->f_Visibility = 1.0f;
    return 0;
  }
  MATH_tdst_Vector Q;
  MATH_TransformVertex(&Q, view, &P);
  g->f_Visibility = 0.0f;
  for (i32 i = 0; i < count; ++i) {
    // Q is carried from one sample to the next, as the steps are relative. Moving it in view space
    // keeps the pattern facing the camera.
    Q.x += steps[i].x * g->f_SampleSpacing;
    Q.y += steps[i].y * g->f_SampleSpacing;
    MATH_tdst_Vector s;
    CAM_ProjectViewPoints(&s, &Q, 1, cam);
    if (gfx_occlusion::Visible(dd, rect, s, Pv.z)) g->f_Visibility += share;
  }
  // One visible sample is enough for the glow to count as visible.
  return g->f_Visibility == 0.0f ? 1 : 0;
}

void GFX_GlowPrePass(void* data) {
  auto* g = static_cast<GFX_tdst_Glow*>(data);
  if (!(g->ul_Flags & GFX_Cul_Glow_Occlusion) || !OwnerShown(DrawnOwner())) return;
  GFX_gst_GlowWorldPos = WorldPosition(g);
  // Cleared before each test because GFX_GlowTestOcclusion reports only through its return value.
  // The flag then holds until the next pass that tests.
  g->ul_Flags &= ~GFX_Cul_Glow_Occluded;
  if (GFX_GlowTestOcclusion(g)) g->ul_Flags |= GFX_Cul_Glow_Occluded;
}

void GFX_GlowDraw(void* data) {
  auto* g = static_cast<GFX_tdst_Glow*>(data);
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!OwnerShown(DrawnOwner())) {
    // When the owner is shown again and the glow is visible, it comes back at full intensity.
    HideAtOnce(g);
    return;
  }
  const MATH_tdst_Vector W = WorldPosition(g);
  GFX_gst_GlowWorldPos = W;
  if (g->ul_Flags & GFX_Cul_Glow_Occlusion) {
    const bool occluded = (dd && (dd->ul_DisplayFlags & kDisplay_EndFrameTest)) ? (g->ul_Flags & GFX_Cul_Glow_Occluded) != 0
                                                                                  : GFX_GlowTestOcclusion(g) != 0;
    if (occluded) {
      if (!(g->ul_Flags & GFX_Cul_Glow_Fading)) {
        g->ul_Flags |= GFX_Cul_Glow_Fading;
        // The first occluded draw only starts the fade and still shows full intensity; with no
        // fade time it hides the glow at once.
        g->f_Fade = g->f_FadeTime == 0.0f ? 0.0f : 1.0f;
      } else if (g->f_FadeTime == 0.0f) {
        // No fade time: hidden at once (no division by zero).
        g->f_Fade = 0.0f;
      } else {
        // With a fade time of 3 s and frames of 0.05 s, each draw takes off about 0.017.
        g->f_Fade -= ENG_gf_FrameTime / g->f_FadeTime;
      }
      if (g->f_Fade <= 0.0f) {
        if ((g->ul_Flags & GFX_Cul_Glow_Dying) && GFX_gpst_LastFound && GFX_gppst_DrawnList)
          GFX_Remove(GFX_gppst_DrawnList, GFX_gpst_LastFound->uw_Key);
        return;
      }
    } else if (g->ul_Flags & GFX_Cul_Glow_Fading) {
      // There is no fade in: one visible result puts the intensity straight back to 1.
      g->ul_Flags &= ~GFX_Cul_Glow_Fading;
      g->f_Fade = 1.0f;
    }
  } else {
    g->ul_Flags &= ~GFX_Cul_Glow_Fading;
    g->f_Fade = 1.0f;
  }
  // The intensity is kept up to date even without a display; only the drawing below needs one.
  if (!dd) return;

  float s = kSizeFactor * g->f_Size;
  if (g->ul_Flags & GFX_Cul_Glow_SizeFade) s *= g->f_Fade;
  const MATH_tdst_Matrix& cam = dd->st_Camera.st_Matrix;
  const MATH_tdst_Vector D = Sub(Add(W, g->st_Offset), cam.T);
  // Dividing the offset from the camera by this depth puts M on the plane at depth 1 along K, on
  // the same line of sight.
  const float depth = MATH_DotProduct(&D, &cam.K);
  const MATH_tdst_Vector M = Add(cam.T, Scale(D, 1.0f / depth));
  // Makes up for M lying at depth 1: an f_Size of 0.5 gives s 0.1, and at depth 4 it becomes
  // 0.025, which looks the same as 0.1 at the glow's real place. Without the flag the size on
  // screen does not depend on distance.
  if (g->ul_Flags & GFX_Cul_Glow_Perspective) s /= depth;
  // A glow on the camera plane has no place on screen.
  if (!MATH_IsFiniteVector(&M) || !(s == s)) return;

  const bool fades = g->f_Fade != 1.0f && (g->ul_Flags & GFX_Cul_Glow_ColorFade);
  auto quad = [&](float size, u32 color, i32 material) {
    PrepareQuads(1, material);
    const MATH_tdst_Vector X = Scale(cam.I, size);
    const MATH_tdst_Vector Y = Scale(cam.J, size);
    MATH_tdst_Vector* p = Points();
    p[0] = Sub(Sub(M, X), Y);
    p[1] = Sub(Add(M, X), Y);
    p[2] = Add(Add(M, X), Y);
    p[3] = Add(Sub(M, X), Y);
    u32* c = Colors();
    c[0] = c[1] = c[2] = c[3] = color;
    StripQuad(Element(), 0);
    DrawShared(kDF_GlowCleared, kDF_GlowSet);
  };
  if (!(g->ul_Flags & GFX_Cul_Glow_Nine)) {
    const GFX_tdst_GlowColors& colors = g->st_Colors;
    const u32 color = fades ? COLOR_Blend(colors.ul_FadeColor, colors.ul_Color, g->f_Fade) : colors.ul_Color;
    // Only the single glow selects this list; the halo's quads leave the current one as it is.
    GDI_gpst_CurrentDisplayList = &GDI_gast_DisplayLists[kGlowSortList];
    quad(s, color, g->l_SubMaterial);
    return;
  }
  for (i32 i = 0; i < GFX_Cl_HaloElements; ++i) {
    const u32 color = fades ? COLOR_Blend(0, g->aul_ElemColor[i], g->f_Fade) : g->aul_ElemColor[i];
    // Every element is centred on M and differs in size, colour and material; af_ElemPos plays no
    // part in the drawing.
    quad(s * g->af_ElemSize[i], color, g->al_ElemSubMaterial[i]);
  }
}
