// The particle effect tests: effects made through the manager in one list
// owned by one object, drawn by the manager's world pass on a display whose
// camera looks along +y from the origin (right = x, up = z), with the
// geometry type's draw recording what the shared object holds.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "platform/crt.h"
#include "support/live_blocks.h"

namespace particle_test {

// One draw of the shared object.
struct Drawn {
  std::vector<MATH_tdst_Vector> points;
  std::vector<u32> colors;
  std::vector<std::array<float, 2>> uvs;
  std::vector<std::array<int, 6>> tris;  // point indices, then UV indices
  i32 material = -1;
  u32 drawMask = 0;
  GRO_tdst_Object* lent = nullptr;
};

inline std::vector<Drawn> g_drawn;

inline void RecordRender(OBJ_tdst_GameObject* o) {
  auto* g = reinterpret_cast<GRO_tdst_Geometry*>(OBJ_pst_GetVisual(o)->pst_GraphicObject.get());
  Drawn d;
  for (i32 i = 0; i < g->l_NbPoints; ++i) {
    d.points.push_back(g->dst_Point.get()[i]);
    d.colors.push_back(g->pul_Colors ? g->pul_Colors.get()[1 + i] : 0);
  }
  for (i32 i = 0; i < g->l_NbUVs; ++i) d.uvs.push_back({g->dst_UV.get()[i][0], g->dst_UV.get()[i][1]});
  const GRO_tdst_Element& e = g->dst_Element.get()[0];
  d.material = e.l_MaterialId;
  for (i32 i = 0; i < e.l_NbTriangles; ++i) {
    const GRO_tdst_Triangle& t = e.dst_Triangle.get()[i];
    d.tris.push_back({t.auw_Index[0], t.auw_Index[1], t.auw_Index[2], t.auw_UV[0], t.auw_UV[1], t.auw_UV[2]});
  }
  d.drawMask = GDI_gpst_CurrentDisplayData->ul_CurrentDrawMask;
  d.lent = OBJ_pst_GetVisual(o)->pst_Material.get();
  g_drawn.push_back(d);
}

inline bool Near(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float eps = 1e-5f) {
  return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps;
}

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    GRO_GeometryRegister();
    GRO_gast_TypeTable[GRO_Cl_Geometry].Render = RecordRender;
    MATH_InitModule();
    plat::SRand(1);
    g_drawn.clear();
    GFX_guw_NextKey = GFX_Cuw_FirstDynamicKey;
    GFX_gpst_LastFound = nullptr;
    dd_ = GDI_CreateDisplayData();
    MATH_tdst_Matrix identity;
    MATH_SetIdentityMatrix(&identity);
    GDI_InitMatrixStack(&dd_->st_MatrixStack, &identity);
    MATH_tdst_Matrix& cam = dd_->st_Camera.st_Matrix;
    MATH_SetIdentityMatrix(&cam);
    cam.I = {1, 0, 0};
    cam.J = {0, 0, 1};
    cam.K = {0, 1, 0};
    dd_->ul_DefaultDrawMask = 0x123;
    GDI_gpst_CurrentDisplayData = dd_;
    owner_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    owner_->uc_Fade = 255;
    savedRunning_ = ENG_gb_LoopRunning;
    ENG_gb_LoopRunning = 1;
    ENG_gf_FrameTime = 0.0f;
  }
  void TearDown() override {
    GFX_DestroyList(&list_);
    GFX_FreeSharedGeometry();
    OBJ_GameObject_Remove(owner_, 0);
    GDI_DestroyDisplayData(dd_);
    GDI_gpst_CurrentDisplayData = nullptr;
    GFX_gpst_LastFound = nullptr;
    ENG_gb_LoopRunning = savedRunning_;
    ENG_gf_FrameTime = 0.0f;
    GRO_InitTypeTable();
  }

  // A visible effect of the type in the list; its key.
  u16 Make(i32 type) {
    const i32 key = GFX_Create(&list_, type, owner_);
    EXPECT_GE(key, 0);
    GFX_SetFlag(list_, static_cast<u16>(key), 0, 1);
    return static_cast<u16>(key);
  }
  GFX_tdst_Effect* Effect(u16 key) { return GFX_GetEffect(&list_, key); }
  template <class T>
  T* Data(u16 key) {
    GFX_tdst_Effect* e = Effect(key);
    return e ? static_cast<T*>(e->p_Data) : nullptr;
  }
  // One world pass of the list after a frame of dt seconds; the draws it
  // made.
  std::vector<Drawn> Frame(float dt) {
    g_drawn.clear();
    ENG_gf_FrameTime = dt;
    GFX_DrawList(&list_, 0);
    return g_drawn;
  }
  void SetI(u16 key, i32 id, i32 v) { GFX_SetIntParam(list_, key, id, v); }
  void SetF(u16 key, i32 id, float v) { GFX_SetFloatParam(list_, key, id, v); }
  void SetV(u16 key, i32 id, float x, float y, float z) {
    const MATH_tdst_Vector v{x, y, z};
    GFX_SetVectorParam(list_, key, id, &v);
  }

  GDI_tdst_DisplayData* dd_ = nullptr;
  OBJ_tdst_GameObject* owner_ = nullptr;
  GFX_tdst_Effect* list_ = nullptr;
  i32 savedRunning_ = 0;
};

// Blocks alive in the default allocator.
inline u32 LiveBlocks() { return test::LiveEngineBlocks(); }

// r() of the runtime generator as the effects draw it.
inline float R01() { return static_cast<float>(plat::Rand()) / 32767.0f; }

}  // namespace particle_test
