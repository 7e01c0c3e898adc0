// The screen overlay tests: the particle fixture's display with an
// orthographic camera at the origin whose screen pixels come out unchanged
// in world space (screen (x, y) at depth d is the world point (x, y, d)), a
// default draw mask of 0x123, a viewport of
// 640 x 480 at (10, 20), and a driver whose rectangle entry records.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "particle_fixture.h"

namespace overlay_test {

using namespace particle_test;

struct Rect {
  float x, y, w, h;
  u32 color, blend;
};
inline std::vector<Rect> g_rects;

inline i32 RecordRect(float x, float y, float w, float h, u32 color, u32 blend) {
  g_rects.push_back({x, y, w, h, color, blend});
  return 1;
}

// A world point of the overlay back in screen pixels and depth.
inline MATH_tdst_Vector Scr(const MATH_tdst_Vector& w) { return w; }

class OverlayTest : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    g_rects.clear();
    CAM_tdst_Camera& c = dd_->st_Camera;
    MATH_SetIdentityMatrix(&c.st_Matrix);
    MATH_SetIdentityMatrix(&c.st_InverseMatrix);
    c.ul_Flags &= ~CAM_Cul_Flags_Perspective;
    c.f_FocalX = c.f_FocalY = 1.0f;
    c.f_CenterX = c.f_CenterY = 0.0f;
    c.l_ViewportX = 10;
    c.l_ViewportY = 20;
    c.f_ViewportWidth = 640.0f;
    c.f_ViewportHeight = 480.0f;
    dd_->st_Driver.DrawRectangle = RecordRect;
  }
  // The effect finished or already removed.
  bool Ended(u16 key) {
    GFX_tdst_Effect* e = Effect(key);
    return !e || (e->uw_Flags & GFX_C_Flag_Finished);
  }
  std::vector<Rect> RectFrame(float dt) {
    g_rects.clear();
    Frame(dt);
    return g_rects;
  }

  static constexpr float L = 10, T = 20, R = 650, B = 500;
};

}  // namespace overlay_test
