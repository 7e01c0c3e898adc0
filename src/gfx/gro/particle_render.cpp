// Drawing a particle generator: camera-facing quads in the shared effect
// geometry, or one copy of an instance object per particle.
#include <cstring>

#include "effects/gfx/gfx.h"
#include "engine/eng/eng.h"
#include "base/clock/engine_clock.h"
#include "engine/obj/obj.h"
#include "gfx/color/color.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/particle.h"
#include "gfx/gro/particle_quads.h"

namespace {

// Draws the live particles of an object's sources and, once per frame, advances them first.
// GRO_ParticleGeneratorRender decides whether to skip, queue or draw, runs update and emission,
// then picks one of two paths. Path A has GRO_ParticleBuildQuads write quads into the shared
// effect geometry and renders that as one object; path B moves the instance object to each
// particle in turn and renders it. Both borrow shared state, the draw mask or the instance's
// matrix, and put it back afterwards.
constexpr u8 kKind_Redraw = 0x08;
constexpr u32 kDS_Sorted = 0x4;
constexpr u32 kDS_NoDefer = 0x8;
constexpr u32 kDS_StackTop = 0x10000;
constexpr u32 kStatus_NoParticles = 0x4000000;
constexpr u32 kDM_Clear = 0x04000000 | 0x120;
constexpr u32 kDM_Set = 0x800;

using V = MATH_tdst_Vector;
V Add(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V Sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Mul(const V& a, float f) { return {a.x * f, a.y * f, a.z * f}; }

// Colour and size factor of a particle by its phase.
u32 PhaseColor(const GRO_tdst_ParticleGenerator* g, const GRO_tdst_Particle* p, float* sizeFactor) {
  // t is the share of the current phase still left. In birth the shrink factor is 1 - t, so a
  // particle grows to full size; in death it is t. With the grow flag, t = 0.25 and parameter 18
  // at 2 give 0.75 * 2 + 1 = 2.5.
  const float t = p->f_TimeLeft * p->f_InvDuration;
  const u32 flags = g->ul_Flags;
  const bool colorToo = (flags & GRO_Cul_PG_FadeColor) != 0;
  auto scale = [&](u32 c, float f) {
    const u32 s = COLOR_Scale(c, f);
    // Without the fade-colour flag only the top byte takes the scaled value and the lower three
    // keep the unscaled colour.
    return colorToo ? s : (c & 0x00FFFFFFu) | (s & 0xFF000000u);
  };
  *sizeFactor = 1.0f;
  u32 c;
  if (p->ul_Flags & GRO_Cul_P_Birth) {
    c = COLOR_Blend(g->ul_ColorMain, g->ul_ColorBirth, t);
    if (flags & GRO_Cul_PG_BirthFade) c = scale(c, 1.0f - t);
    if (flags & GRO_Cul_PG_BirthShrink) *sizeFactor = 1.0f - t;
  } else if (p->ul_Flags & GRO_Cul_P_Death) {
    c = COLOR_Blend(g->ul_ColorDeath, g->ul_ColorMainEnd, t);
    if (flags & GRO_Cul_PG_DeathFade) c = scale(c, t);
    if (flags & GRO_Cul_PG_DeathShrink) {
      *sizeFactor = t;
    } else if (flags & GRO_Cul_PG_DeathGrow) {
      *sizeFactor = (1.0f - t) * g->af_Param[18] + 1.0f;
    }
  } else {
    c = COLOR_Blend(g->ul_ColorMainEnd, g->ul_ColorMain, t);
  }
  return c;
}

// Codes 1 to 3 pick an axis of the source's matrix, 4 and 5 one of the camera's. Null means no
// choice, and the caller falls back to the generator's flags.
const MATH_tdst_Vector* AxisByCode(i8 code, const MATH_tdst_Matrix* source, const MATH_tdst_Matrix* camera) {
  switch (code) {
    case 1: return &source->I;
    case 2: return &source->J;
    case 3: return &source->K;
    case 4: return &camera->I;
    case 5: return &camera->J;
    default: return nullptr;
  }
}

}  // namespace

u32 GRO_ParticleCountLive(const GRO_tdst_ParticleSources* list) {
  u32 n = 0;
  if (!list || !list->dst_Source) return 0;
  for (i32 i = 0; i < list->l_NbSources; ++i)
    if (list->dst_Source[i].dst_Particle) n += list->dst_Source[i].uw_NbParticles;
  return n;
}

u32 GRO_ParticleFrameCount(const GRO_tdst_ParticleGenerator* g) {
  // The product is kept to 8 bits: a 4 by 4 grid gives 16 frames, but 16 by 16 wraps to 0 and
  // counts as 1. A result above 1 implies that neither side is zero, which the UV divisions rely
  // on.
  const u32 f = (static_cast<u32>(g->uc_GridX) * g->uc_GridY) & 0xFF;
  return f > 1 ? f : 1;
}

u32 GRO_ParticleBuildQuads(OBJ_tdst_GameObject* object, GRO_tdst_ParticleGenerator* g,
                           const GRO_tdst_ParticleSources* list, const MATH_tdst_Matrix* camera,
                           GRO_tdst_ParticleQuads* out) {
  // Too little UV room means nothing is written. Too little quad room ends the work early, and the
  // return value tells how many quads are complete.
  const u32 frames = GRO_ParticleFrameCount(g);
  if (out->ul_MaxUVs < 4 * frames) return 0;
  // Texture cells.
  if (frames == 1) {
    const float uv[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    std::memcpy(out->dst_UV, uv, sizeof uv);
  } else {
    const u32 gx = g->uc_GridX, gy = g->uc_GridY;
    for (u32 f = 0; f < frames; ++f) {
      // Frames run along the rows, with v falling from row to row. In a 4 by 2 grid frame 5 is
      // column 1, row 1: u from 0.25 to 0.5, v from 0 to 0.5.
      const float u0 = static_cast<float>(f % gx) / gx, u1 = static_cast<float>(f % gx + 1) / gx;
      const float vHigh = 1.0f - static_cast<float>(f / gx) / gy, vLow = 1.0f - static_cast<float>(f / gx + 1) / gy;
      float(*uv)[2] = out->dst_UV + 4 * f;
      uv[0][0] = u1, uv[0][1] = vLow;
      uv[1][0] = u0, uv[1][1] = vLow;
      uv[2][0] = u0, uv[2][1] = vHigh;
      uv[3][0] = u1, uv[3][1] = vHigh;
    }
  }
  const float* q = g->af_Param;
  // If both parameter pairs are equal and the transparent flag is off, the size comes from the
  // generator: the axes are scaled once per source and the particles' own sizes are ignored,
  // except for oriented ones.
  const bool constant = q[8] == q[9] && q[10] == q[11] && !(g->ul_Flags & GRO_Cul_PG_Transparent);
  const bool square = (g->ul_Flags & GRO_Cul_PG_Square) != 0;
  u32 quads = 0;
  for (i32 si = 0; si < list->l_NbSources; ++si) {
    const GRO_tdst_ParticleSource& s = list->dst_Source[si];
    if (!s.dst_Particle) continue;
    // Type 0 marks a source that follows its object, so the object's current matrix is used
    // instead of the stored one.
    const MATH_tdst_Matrix* M =
        s.st_Matrix.lType == 0 && object && object->pst_Matrix ? OBJ_pst_GetAbsoluteMatrix(object) : &s.st_Matrix;
    const V *axis1, *axis2;
    const V* c1 = AxisByCode(g->c_QuadAxis1, M, camera);
    const V* c2 = AxisByCode(g->c_QuadAxis2, M, camera);
    // The two codes count only if both are valid and differ, since equal axes would flatten the
    // quad to a line. Next come the flags, then the camera's axes.
    if (c1 && c2 && g->c_QuadAxis1 != g->c_QuadAxis2) {
      axis1 = c1, axis2 = c2;
    } else if (g->ul_Flags & GRO_Cul_PG_AxisYZ) {
      axis1 = &M->J, axis2 = &M->K;
    } else if (g->ul_Flags & GRO_Cul_PG_AxisXZ) {
      axis1 = &M->I, axis2 = &M->K;
    } else if (g->ul_Flags & GRO_Cul_PG_AxisXY) {
      axis1 = &M->I, axis2 = &M->J;
    } else {
      axis1 = &camera->I, axis2 = &camera->J;
    }
    V A = *axis1, B = *axis2;
    if (constant) {
      A = Mul(A, q[8]);
      B = Mul(B, square ? q[8] : q[10]);
    }
    for (u32 i = 0; i < s.uw_NbParticles; ++i) {
      if (quads >= out->ul_MaxQuads) return quads;
      const GRO_tdst_Particle* p = &s.dst_Particle[i];
      float k;
      const u32 color = PhaseColor(g, p, &k);
      V a, b;
      if (p->ul_Flags & GRO_Cul_P_Oriented) {
        MATH_tdst_Quaternion quat;
        // An oriented particle keeps a quaternion in the three speed words and the rotation word.
        // The bits are copied as they are, without conversion.
        std::memcpy(&quat, &p->aul_Packed[0], 12);
        std::memcpy(&quat.w, &p->ul_Rotation, 4);
        MATH_tdst_Matrix m;
        MATH_SetIdentityMatrix(&m);
        MATH_QuaternionToMatrix(&m, &quat);
        a = Mul(m.I, p->f_Size1 * k);
        b = Mul(m.J, p->f_Size2 * k);
      } else {
        a = constant ? Mul(A, k) : Mul(A, p->f_Size1 * k);
        b = constant ? Mul(B, k) : Mul(B, p->f_Size2 * k);
        if (p->ul_Rotation) {
          // The top ten bits give 1024 steps per turn: 0x40000000 becomes 256, a quarter turn.
          // Cosine is read from the sine table 256 entries further on, and the mask wraps the
          // index past the end.
          const u32 angle = p->ul_Rotation >> 22;
          const float sn = MATH_gaf_SinTable[angle];
          const float cs = MATH_gaf_SinTable[(angle + 256) & 1023];
          const V a2 = Add(Mul(a, cs), Mul(b, sn));
          const V b2 = Sub(Mul(b, cs), Mul(a, sn));
          a = a2, b = b2;
        }
      }
      V* pt = out->dst_Point + 4 * quads;
      // a and b reach from the centre to the edges, so a quad is twice as wide and high as the
      // particle's sizes.
      pt[0] = Sub(Sub(p->st_Pos, a), b);
      pt[1] = Add(Sub(p->st_Pos, a), b);
      pt[2] = Add(Add(p->st_Pos, a), b);
      pt[3] = Sub(Add(p->st_Pos, a), b);
      if (out->pul_Color)
        for (int c = 0; c < 4; ++c) out->pul_Color[4 * quads + c] = color;
      // 16 bits are enough for the whole pool: 10240 particles use points 0 to 40959.
      const u16 base = static_cast<u16>(4 * quads);
      u16 uv[6];
      const u32 corner = p->ul_Flags & GRO_Cul_P_CornerMask;
      // Corner values 0x10, 0x20 and 0x30 select rows 0 to 2. These rows index the first four UVs
      // directly, so such a particle ignores its frame number.
      if ((p->ul_Flags & GRO_Cul_P_Oriented) && corner) {
        static const u16 fixed[3][6] = {{3, 2, 1, 1, 0, 3}, {1, 0, 3, 3, 2, 1}, {2, 3, 0, 0, 1, 2}};
        std::memcpy(uv, fixed[(corner >> 4) - 1], sizeof uv);
      } else {
        u32 frame = frames > 1 ? (p->ul_Flags & GRO_Cul_P_FrameMask) >> GRO_Cul_P_FrameShift : 0;
        if (frame >= frames) frame = frames - 1;
        const u16 F = static_cast<u16>(4 * frame);
        const u16 seq[6] = {F, static_cast<u16>(F + 1), static_cast<u16>(F + 2), static_cast<u16>(F + 2),
                            static_cast<u16>(F + 3), F};
        std::memcpy(uv, seq, sizeof uv);
      }
      GRO_tdst_Triangle* t = out->dst_Triangle + 2 * quads;
      const u16 idx[6] = {base, static_cast<u16>(base + 1), static_cast<u16>(base + 2), static_cast<u16>(base + 2),
                          static_cast<u16>(base + 3), base};
      for (int tri = 0; tri < 2; ++tri) {
        for (int c = 0; c < 3; ++c) {
          t[tri].auw_Index[c] = idx[3 * tri + c];
          t[tri].auw_UV[c] = uv[3 * tri + c];
        }
        t[tri].ul_Flags = 0;
      }
      ++quads;
    }
  }
  return quads;
}

namespace {

void DrawPathA(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* object, GRO_tdst_ParticleGenerator* g,
               GRO_tdst_ParticleSources* list) {
  // The same live count sizes the geometry and limits the quads, so the list must not change
  // between here and the build.
  const u32 live = GRO_ParticleCountLive(list);
  const u32 frames = GRO_ParticleFrameCount(g);
  // With colours: every particle writes its phase colour to its 4 points.
  GFX_PrepareSharedGeometry1(4 * live, 4 * frames, 2 * live, 1);
  GRO_tdst_Geometry* geo = GFX_GetSharedGeometry();
  OBJ_tdst_GameObject* shared = GFX_GetSharedObject();
  OBJ_tdst_Visual* sharedVisual = shared ? OBJ_pst_GetVisual(shared) : nullptr;
  // Without the shared effect geometry (or with one too small) nothing is drawn.
  if (!geo || !sharedVisual || geo->l_NbElements < 1 || !geo->dst_Element || !geo->dst_Point || !geo->dst_UV)
    return;
  GRO_tdst_Element* e = geo->dst_Element;
  if (static_cast<u32>(geo->l_NbPoints) < 4 * live || static_cast<u32>(geo->l_NbUVs) < 4 * frames ||
      static_cast<u32>(e->l_NbTriangles) < 2 * live)
    return;
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(object);
  sharedVisual->pst_Material = visual ? visual->pst_Material.get() : nullptr;
  GRO_tdst_ParticleQuads out{geo->dst_Point, geo->dst_UV, e->dst_Triangle,
                             geo->pul_Colors ? geo->pul_Colors.get() + 1 : nullptr, live, 4 * frames};
  const u32 quads = GRO_ParticleBuildQuads(object, g, list, &dd->st_Camera.st_Matrix, &out);
  // Only the triangles written this time are drawn, not leftovers in the shared element.
  e->l_NbTriangles = static_cast<i32>(2 * quads);
  const u32 mask = dd->ul_CurrentDrawMask;
  dd->ul_CurrentDrawMask = (mask & ~kDM_Clear) | kDM_Set;
  GRO_GeometryRender(shared);
  dd->ul_CurrentDrawMask = mask;
}

// The objects whose particles are being drawn as instances, outermost
// first. The instance object comes from data: it may be the generator's own
// object, or draw a generator whose instance leads back to one of these; such
// an instance is not drawn (it would draw itself for ever), nor is one
// deeper than the walk can hold.
constexpr u32 kMaxInstanceNesting = 4;
thread_local OBJ_tdst_GameObject* t_drawing[kMaxInstanceNesting];
thread_local u32 t_drawingDepth = 0;

// Scope guard around one level of instance drawing. If A draws B and B's generator names A, the
// second guard finds A on the stack and does not enter. The destructor pops only what was pushed;
// a copy would pop twice, so copying is disabled.
class DrawingInstancesOf {
 public:
  DrawingInstancesOf(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* inst) {
    if (t_drawingDepth >= kMaxInstanceNesting || inst == owner) return;
    for (u32 i = 0; i < t_drawingDepth; ++i)
      if (t_drawing[i] == inst) return;
    t_drawing[t_drawingDepth++] = owner;
    entered_ = true;
  }
  ~DrawingInstancesOf() {
    if (entered_) --t_drawingDepth;
  }
  DrawingInstancesOf(const DrawingInstancesOf&) = delete;
  DrawingInstancesOf& operator=(const DrawingInstancesOf&) = delete;
  bool Entered() const { return entered_; }

 private:
  bool entered_ = false;
};

void DrawPathB(OBJ_tdst_GameObject* owner, GRO_tdst_ParticleGenerator* g, GRO_tdst_ParticleSources* list) {
  OBJ_tdst_GameObject* inst = g->pst_InstanceObject;
  if (!inst || !inst->pst_Matrix) return;
  // The guard is taken before the matrix is touched, so a refused walk leaves the instance as it
  // was.
  DrawingInstancesOf walk(owner, inst);
  if (!walk.Entered()) return;
  MATH_tdst_Matrix* im = OBJ_pst_GetAbsoluteMatrix(inst);
  // Each particle starts again from this copy, so turns and scales do not add up, and the last
  // line restores the instance from it.
  const MATH_tdst_Matrix saved = *im;
  V scale;
  MATH_GetScale(&scale, &saved);
  constexpr float kTurn = 6.2831855f / 1024.0f;
  for (i32 si = 0; si < list->l_NbSources; ++si) {
    const GRO_tdst_ParticleSource& s = list->dst_Source[si];
    for (u32 i = 0; s.dst_Particle && i < s.uw_NbParticles; ++i) {
      const GRO_tdst_Particle* p = &s.dst_Particle[i];
      float k = p->f_Size1;
      const float t = p->f_TimeLeft * p->f_InvDuration;
      if ((p->ul_Flags & GRO_Cul_P_Birth) && (g->ul_Flags & GRO_Cul_PG_BirthShrink)) {
        k *= 1.0f - t;
      } else if (p->ul_Flags & GRO_Cul_P_Death) {
        if (g->ul_Flags & GRO_Cul_PG_DeathShrink) {
          k *= t;
        } else if (g->ul_Flags & GRO_Cul_PG_DeathGrow) {
          k *= (1.0f - t) * g->af_Param[18] + 1.0f;
        }
      }
      // Skips particles that have shrunk to nothing or have a negative size.
      if (k < 0.0001f) continue;
      const u32 e0 = s.p_Extra ? s.p_Extra[2 * i] : 0, e1 = s.p_Extra ? s.p_Extra[2 * i + 1] : 0;
      *im = saved;
      if (p->ul_Rotation || e0 || e1) {
        MATH_tdst_Matrix rz, ry, rx, t1, t2, out;
        MATH_SetIdentityMatrix(&rz);
        MATH_SetIdentityMatrix(&ry);
        MATH_SetIdentityMatrix(&rx);
        // Three angles in the top ten bits of their words: 0x40000000 gives 256 * kTurn, about
        // 1.5708 radians. The product is combined with the saved matrix, so the instance's own
        // rotation still counts.
        MATH_MakeRotationZ(&rz, static_cast<float>(e1 >> 22) * kTurn, 1);
        MATH_MakeRotationY(&ry, static_cast<float>(e0 >> 22) * kTurn, 1);
        MATH_MakeRotationX(&rx, static_cast<float>(p->ul_Rotation >> 22) * kTurn, 1);
        MATH_Mul33(&t1, &rz, &ry, 0);
        MATH_Mul33(&t2, &t1, &rx, 0);
        MATH_Mul33(&out, &t2, &saved, 0);
        MATH_Copy33Matrix(im, &out);
        im->lType |= MATH_Ci_Rotation;
      }
      im->T = p->st_Pos;
      im->lType |= MATH_Ci_Translation;
      // The factor applies to the instance's own scale: a scale of 2 with k at 0.5 gives 1.
      const V scaled = Mul(scale, k);
      MATH_SetScale(im, &scaled);
      GRO_RenderObjectVisual(inst);
    }
  }
  *im = saved;
}

}  // namespace

void GRO_ParticleGeneratorRender(OBJ_tdst_GameObject* object) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  GRO_tdst_ParticleGenerator* g = GRO_ObjectGetParticleGenerator(object);
  GRO_tdst_ParticleSources* list = GRO_ObjectGetParticleSources(object);
  if (!dd || !g) return;
  if (!(g->ul_Flags & GRO_Cul_PG_Active)) {
    object->uc_Kind |= kKind_Redraw;
    return;
  }
  // A transparent generator met outside the sorted state is only put on the display list, with the
  // stack top pointing at the base matrix for that call. It returns before the update, so the
  // frame stamp is untouched and the later draw still advances the particles.
  if (!(dd->ul_DrawState & kDS_Sorted) && (g->ul_Flags & GRO_Cul_PG_Transparent)) {
    GDI_tdst_MatrixStack* stack = &dd->st_MatrixStack;
    MATH_tdst_Matrix* top = stack->pst_Top;
    stack->pst_Top = &stack->dst_Matrix[0];
    GDI_DisplayListAddObject(dd, object);
    stack->pst_Top = top;
    return;
  }
  if (!list) return;
  // The stamp limits update and emission to once per frame, however often the object is drawn.
  // Emission comes second, so new particles skip this frame's update.
  if (list->l_FrameStamp != dd->ul_FrameCounter) {
    if (ENG_gb_LoopRunning && !(g->ul_Flags & GRO_Cul_PG_Frozen) && !(object->ul_StatusFlags & kStatus_NoParticles)) {
      if (!(g->ul_Flags & GRO_Cul_PG_NoUpdate)) GRO_ParticleUpdate(object, g, list, ENG_gf_FrameTime, false);
      // Tested again because the update may have switched the generator off.
      if (!(g->ul_Flags & GRO_Cul_PG_Active)) return;
      if (!(g->ul_Flags & GRO_Cul_PG_Stopped)) GRO_ParticleEmit(object, g, list, ENG_gf_FrameTime, 0, false);
    }
    list->l_FrameStamp = dd->ul_FrameCounter;
  }
  if (object->uc_Fade && GRO_ParticleCountLive(list)) {
    const u32 mask = dd->ul_CurrentDrawMask, state = dd->ul_DrawState;
    dd->ul_DrawState |= kDS_NoDefer;
    const bool top = (state & kDS_StackTop) != 0;
    // Unless the state says the stack top is already in place, the depth is saved here and
    // restored below, where the driver must be given the matrix again.
    if (!top) GDI_SaveMatrixDepth(&dd->st_MatrixStack);
    dd->pst_CurrentMatrix = dd->st_MatrixStack.pst_Top;
    dd->st_Driver.SetMatrix(dd->pst_CurrentMatrix);
    // With the flag set but no instance object, the particles are drawn as quads.
    if ((g->ul_Flags & GRO_Cul_PG_Instances) && g->pst_InstanceObject) {
      DrawPathB(object, g, list);
    } else {
      DrawPathA(dd, object, g, list);
    }
    dd->ul_CurrentDrawMask = mask;
    dd->ul_DrawState = state;
    if (!top) {
      GDI_RestoreMatrixDepth(&dd->st_MatrixStack);
      dd->pst_CurrentMatrix = dd->st_MatrixStack.pst_Top;
      dd->st_Driver.SetMatrix(dd->pst_CurrentMatrix);
    }
  }
  // Comes after drawing because it reorders the sources, and it runs even when nothing was
  // visible.
  GRO_ParticleSourcesPurge(g, list);
}
