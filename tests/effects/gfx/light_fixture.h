// The light effect tests (trails, bolts, beams, axis quads, glows, sun rays):
// the particle fixture's list, owner and recording draw, with a perspective
// camera at a known place (the view matrix on the matrix stack) and a
// driver that records its requests and, when told to, answers the depth
// request with a set depth.
#pragma once
#include <vector>

#include "effects/gfx/gfx_occlusion.h"
#include "effects/gfx/gfx_types.h"
#include "gfx/gdi/display_list.h"
#include "particle_fixture.h"

namespace light_test {

using particle_test::Drawn;
using particle_test::Near;

struct Seen {
  u32 id;
  MATH_tdst_Vector point;  // the screen point of a depth request
};
inline std::vector<Seen> g_requests;
inline bool g_answerDepth = false;
inline float g_depth = 0.0f;
// When set, the depth answered at a screen point (in place of g_depth).
inline float (*g_depthAt)(const MATH_tdst_Vector& screen) = nullptr;
// What the draws saw beyond the recorded geometry.
inline std::vector<u32*> g_vertexColors;
inline std::vector<GDI_tdst_DisplayList*> g_sortLists;

inline u32 RecordRequest(u32 id, uintptr_t arg) {
  Seen s{id, {0, 0, 0}};
  if (id == GDI_Cul_Request_ReadDepth && arg) {
    s.point = *reinterpret_cast<const MATH_tdst_Vector*>(arg);
    if (g_answerDepth) GFX_gf_SceneDepth = g_depthAt ? g_depthAt(s.point) : g_depth;
  }
  g_requests.push_back(s);
  return 0;
}

inline void RecordLightRender(OBJ_tdst_GameObject* o) {
  particle_test::RecordRender(o);
  g_vertexColors.push_back(OBJ_pst_GetVisual(o)->pul_VertexColors.get());
  g_sortLists.push_back(GDI_gpst_CurrentDisplayList);
}

class LightTest : public particle_test::ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    GRO_gast_TypeTable[GRO_Cl_Geometry].Render = RecordLightRender;
    g_requests.clear();
    g_vertexColors.clear();
    g_sortLists.clear();
    g_answerDepth = false;
    g_depth = 0.0f;
    g_depthAt = nullptr;
    GFX_gf_SceneDepth = 0.0f;
    dd_->st_Driver.Request = RecordRequest;
    dd_->l_Width = 640;
    dd_->l_Height = 480;
    CAM_tdst_Camera& c = dd_->st_Camera;
    c.ul_Flags = CAM_Cul_Flags_Perspective;
    c.f_FocalX = 320.0f;
    c.f_FocalY = 320.0f;
    c.f_CenterX = 320.0f;
    c.f_CenterY = 240.0f;
    c.f_ViewportWidth = 640.0f;
    c.f_ViewportHeight = 480.0f;
    c.l_ViewportX = 0;
    c.l_ViewportY = 0;
    // Looking along +y from the origin: right x, up z.
    Place({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  }
  void TearDown() override {
    GFX_gf_SceneDepth = 0.0f;
    ParticleTest::TearDown();
  }
  // The camera at p with right, up and forward axes; its view matrix at the
  // base of the matrix stack.
  void Place(MATH_tdst_Vector p, MATH_tdst_Vector right, MATH_tdst_Vector up, MATH_tdst_Vector forward) {
    CAM_tdst_Camera& c = dd_->st_Camera;
    MATH_SetIdentityMatrix(&c.st_Matrix);
    c.st_Matrix.I = right;
    c.st_Matrix.J = up;
    c.st_Matrix.K = forward;
    c.st_Matrix.T = p;
    // Kept as given (the type update would make the axes right-handed).
    c.st_Matrix.lType = MATH_Ci_Rotation | MATH_Ci_Translation;
    MATH_InvertMatrix(&c.st_InverseMatrix, &c.st_Matrix);
    GDI_InitMatrixStack(&dd_->st_MatrixStack, &c.st_InverseMatrix);
  }
  // The driver answers every depth request with this depth.
  void AnswerDepth(float depth) {
    g_answerDepth = true;
    g_depth = depth;
  }
  i32 DepthRequests() const {
    i32 n = 0;
    for (const Seen& s : g_requests) n += s.id == GDI_Cul_Request_ReadDepth;
    return n;
  }
};

inline u8 Alpha(u32 c) { return static_cast<u8>(c >> 24); }

}  // namespace light_test
