// The full-screen effect driver: commands, the phases of the three modes
// over the renderer's full-screen effects, and its life in an effect list.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_screen_fx.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/pcrender/pc_effect_mgr.h"

namespace screen_fx_test {

// A full-screen effect that keeps what it is given (a motion trail by type,
// since the manager treats number 1 as one). Number 21 reads parameter 8
// back as parameter 7, as the colour diffusion does.
class Recorder : public PCEffectMotionTrail {
 public:
  Recorder(PCEffectMgr* mgr, bool link) : PCEffectMotionTrail(mgr), link_(link) {}
  void SetParam(i32 param, float value) override {
    values[param] = value;
    ++writes;
    if (link_ && param == 8) values[7] = value;
  }
  float GetParam(i32 param) override {
    auto it = values.find(param);
    return it == values.end() ? 0.0f : it->second;
  }
  std::map<i32, float> values;
  int writes = 0;

 private:
  bool link_;
};

constexpr i32 kNumbers[] = {1, 5, 17, 21, 24};

class ScreenFX : public ::testing::Test {
 protected:
  void SetUp() override {
    PCEffectMgr& m = PCEffectMgr::Get();
    savedEnabled_ = m.m_Enabled;
    m.m_Enabled = 0;
    for (i32 n : kNumbers) {
      saved_[n] = m.m_apEffects[n];
      rec_[n] = new Recorder(&m, n == 21);
      m.m_apEffects[n] = rec_[n];
    }
    ENG_gf_FrameTime = 0.0f;
    fx_ = static_cast<GFX_tdst_ScreenFX*>(GFX_ScreenFXCreate());
  }
  void TearDown() override {
    PCEffectMgr& m = PCEffectMgr::Get();
    for (i32 n : kNumbers) {
      m.m_apEffects[n] = saved_[n];
      delete rec_[n];
    }
    m.m_Enabled = savedEnabled_;
    ENG_gf_FrameTime = 0.0f;
    MEM_Free(fx_);
  }
  // One draw after a frame of dt seconds has been set.
  i32 Draw(float dt, i32 command = 0) {
    if (command) fx_->l_Command = command;
    ENG_gf_FrameTime = dt;
    return GFX_ScreenFXRender(fx_);
  }
  float P(i32 n, i32 p) { return rec_[n]->GetParam(p); }
  static bool On(i32 n) { return PCEffectMgr::Get().IsEnabled(n); }

  std::map<i32, PCEffect*> saved_;
  std::map<i32, Recorder*> rec_;
  u32 savedEnabled_ = 0;
  GFX_tdst_ScreenFX* fx_ = nullptr;
};

TEST_F(ScreenFX, NewEffectIsZeroFilled) {
  EXPECT_EQ(fx_->l_Mode, 0);
  EXPECT_EQ(fx_->l_Command, 0);
  EXPECT_EQ(fx_->ul_Phase, GFX_C_ScreenFX_RampIn);
  EXPECT_EQ(fx_->f_Time, 0.0f);
  EXPECT_EQ(fx_->ul_Pulses, 0u);
}

// Effect 1's parameter 0 rises to 0.7 in 0.4 s, holds, and falls back to 0
// in 0.4 s after the stop; then effect 1 is off and the effect finished.
TEST_F(ScreenFX, Mode1RampsInHoldsAndRampsOut) {
  fx_->l_Mode = 1;
  const float dt = 0.125f;
  const float rampIn[] = {0.0f, 0.21875f, 0.4375f, 0.65625f, 0.7f};
  for (size_t i = 0; i < std::size(rampIn); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Draw(dt, i == 0 ? GFX_C_ScreenFX_Start : 0), 1);
    EXPECT_FLOAT_EQ(P(1, 0), rampIn[i]);
    EXPECT_TRUE(On(1));
  }
  EXPECT_EQ(fx_->ul_Phase, GFX_C_ScreenFX_Hold);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Draw(dt), 1);
  EXPECT_FLOAT_EQ(P(1, 0), 0.7f);
  const float rampOut[] = {0.7f, 0.48125f, 0.2625f, 0.04375f};
  for (size_t i = 0; i < std::size(rampOut); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Draw(dt, i == 0 ? GFX_C_ScreenFX_Stop : 0), 1);
    EXPECT_NEAR(P(1, 0), rampOut[i], 1e-6);
  }
  EXPECT_EQ(Draw(dt), 0);
  EXPECT_FALSE(On(1));
  EXPECT_EQ(fx_->l_Command, 0);
}

// The extra pulse of mode 2 peaks at 0.6 at 0.15 s and ends at 0.3 s; a
// second pulse command while it runs is dropped.
TEST_F(ScreenFX, Mode2PulseRisesPeaksAndEnds) {
  fx_->l_Mode = 2;
  const float dt = 0.075f;
  Draw(0.5f, GFX_C_ScreenFX_Start);
  EXPECT_TRUE(On(5));
  Draw(dt);  // hold
  ASSERT_EQ(fx_->ul_Phase, GFX_C_ScreenFX_Hold);
  EXPECT_FLOAT_EQ(P(5, 0), 0.1f);
  struct Step {
    i32 command;
    float value;
  } steps[] = {
      {GFX_C_ScreenFX_Pulse, 0.1f}, {GFX_C_ScreenFX_Pulse, 0.4f}, {0, 0.7f}, {0, 0.4f}, {0, 0.1f}, {0, 0.1f},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    if (i == 4) {
      Draw(dt);  // 0.3 s: the pulse is at its end
      continue;
    }
    EXPECT_EQ(Draw(dt, steps[i].command), 1);
    EXPECT_NEAR(P(5, 0), steps[i].value, 1e-5);
  }
  EXPECT_FALSE(fx_->ul_Pulses & GFX_C_ScreenFX_PulseRunning);
  // A new pulse starts from 0 once the last one ended.
  Draw(dt, GFX_C_ScreenFX_Pulse);
  Draw(dt);
  EXPECT_NEAR(P(5, 0), 0.4f, 1e-5);
}

TEST_F(ScreenFX, Mode2KickLastsOneDraw) {
  fx_->l_Mode = 2;
  Draw(0.1f, GFX_C_ScreenFX_Start);
  EXPECT_EQ(P(21, 0), 1.0f);
  EXPECT_EQ(P(21, 7), 4.0f);
  Draw(0.1f, GFX_C_ScreenFX_Kick);
  EXPECT_EQ(P(21, 0), 0.0f);
  EXPECT_EQ(P(21, 7), 2.0f);
  Draw(0.1f);
  EXPECT_EQ(P(21, 0), 1.0f);
  EXPECT_EQ(P(21, 7), 4.0f);
}

TEST_F(ScreenFX, Mode2RampOutAndFlashFinish) {
  fx_->l_Mode = 2;
  Draw(0.125f, GFX_C_ScreenFX_Start);
  Draw(0.125f);
  EXPECT_FLOAT_EQ(P(5, 0), 0.03125f);
  Draw(0.125f, GFX_C_ScreenFX_Stop);
  EXPECT_FLOAT_EQ(P(5, 0), 0.1f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Draw(0.125f), 1);
  EXPECT_EQ(Draw(0.125f), 0);
  EXPECT_FALSE(On(5));
  // The flash switches effect 5 on and ends after 0.3 s.
  const float flash[] = {0.0f, 0.05f, 0.1f, 0.05f};
  for (size_t i = 0; i < std::size(flash); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Draw(0.075f, i == 0 ? GFX_C_ScreenFX_Flash : 0), 1);
    EXPECT_NEAR(P(5, 0), flash[i], 1e-5);
    EXPECT_TRUE(On(5));
  }
  Draw(0.075f);
  EXPECT_EQ(Draw(0.075f), 0);
  EXPECT_FALSE(On(5));
}

// Mode 1's flash turns the effect into mode 0 and plays the raised cosine on
// effect 17; effect 1 stays on.
TEST_F(ScreenFX, Mode1FlashSwitchesToMode0) {
  fx_->l_Mode = 1;
  Draw(0.5f, GFX_C_ScreenFX_Start);
  Draw(0.1f);
  ASSERT_TRUE(On(1));
  struct Step {
    float p5, p9;
  } steps[] = {{0.0f, 0.0f}, {0.15f, 100.0f}, {0.3f, 200.0f}, {0.15f, 100.0f}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Draw(0.075f, i == 0 ? GFX_C_ScreenFX_Flash : 0), 1);
    EXPECT_EQ(fx_->l_Mode, 0);
    EXPECT_TRUE(On(17));
    EXPECT_NEAR(P(17, 5), steps[i].p5, 1e-4);
    EXPECT_NEAR(P(17, 9), steps[i].p9, 1e-3);
  }
  Draw(0.075f);
  EXPECT_EQ(Draw(0.075f), 0);
  EXPECT_FALSE(On(17));
  EXPECT_TRUE(On(1));
  EXPECT_FLOAT_EQ(P(1, 0), 0.7f);
}

// Mode 0 counts effect 21's parameter 7 down to 0 before its ramp-in, and
// back up to 4 after its ramp-out.
TEST_F(ScreenFX, Mode0WaitsForEffect21AroundItsRamps) {
  fx_->f_Variation = 1.0f;  // d = 0.5
  rec_[21]->values[7] = 3.0f;
  Draw(0.1f, GFX_C_ScreenFX_Start);
  EXPECT_TRUE(On(17));
  EXPECT_EQ(P(17, 0), 10.0f);
  EXPECT_EQ(P(17, 9), 255.0f);
  EXPECT_EQ(P(24, 5), 0.0f);
  EXPECT_EQ(P(21, 8), 2.0f);
  Draw(0.1f);
  EXPECT_EQ(P(21, 8), 1.0f);
  rec_[21]->values[5] = 99.0f;
  Draw(0.1f);  // n = 1: the clock starts again
  EXPECT_EQ(P(21, 8), 0.0f);
  EXPECT_EQ(P(21, 5), 0.0f);
  EXPECT_FLOAT_EQ(fx_->f_Time, 0.1f);
  fx_->f_Time = 0.0f;
  Draw(0.125f);  // ramp at t = 0
  EXPECT_FLOAT_EQ(P(17, 5), 0.015f);
  EXPECT_FLOAT_EQ(P(21, 5), 7.5f);
  EXPECT_EQ(P(21, 0), 0.0f);
  EXPECT_EQ(P(24, 5), 0.0f);
  Draw(0.125f);  // t = 0.125
  EXPECT_FLOAT_EQ(P(17, 5), 0.015f + 0.09375f);
  EXPECT_FLOAT_EQ(P(21, 5), 7.5f + 14.0625f);
  EXPECT_FLOAT_EQ(P(24, 3), 351.8592f);
  EXPECT_FLOAT_EQ(P(24, 5), 56.25f);
  Draw(0.125f);
  Draw(0.125f);
  Draw(0.125f);  // t = 0.5: hold at its time 0
  EXPECT_EQ(fx_->ul_Phase, GFX_C_ScreenFX_Hold);
  EXPECT_FLOAT_EQ(P(24, 5), 180.0f);
  EXPECT_FLOAT_EQ(P(17, 5), 0.315f);
  EXPECT_FLOAT_EQ(P(21, 5), 52.5f);
  EXPECT_FLOAT_EQ(P(24, 7), 0.0f);
  Draw(0.125f);  // hold at 0.125
  EXPECT_FLOAT_EQ(fx_->f_Angle, std::sin(0.125f * 0.25f) * 6.2832f);
  EXPECT_FLOAT_EQ(P(21, 5), 7.5f + std::sin(0.375f) * 10.0f + 45.0f);

  const float level = fx_->f_Level, strength = fx_->f_Strength;
  EXPECT_EQ(Draw(0.125f, GFX_C_ScreenFX_Stop), 1);
  EXPECT_FLOAT_EQ(P(21, 5), level);
  EXPECT_FLOAT_EQ(P(24, 5), 180.0f);
  EXPECT_EQ(Draw(0.125f), 1);
  EXPECT_FLOAT_EQ(P(17, 5), 0.6875f * strength);
  EXPECT_FLOAT_EQ(P(21, 5), 0.6875f * level);
  EXPECT_EQ(Draw(0.125f), 1);
  EXPECT_EQ(Draw(0.125f), 1);
  EXPECT_TRUE(On(17));
  // t = 0.5: the ramp is over, effect 21's parameter 7 climbs from 0 to 4.
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Draw(0.125f), 1);
    EXPECT_EQ(P(21, 8), static_cast<float>(n));
    EXPECT_EQ(P(21, 0), 1.0f);
    EXPECT_EQ(P(21, 5), 128.0f);
    EXPECT_FALSE(On(17));
    EXPECT_FALSE(On(24));
  }
  EXPECT_EQ(Draw(0.125f), 0);
}

TEST_F(ScreenFX, UnknownModesAndCommandsDoNothing) {
  fx_->l_Mode = 7;
  for (i32 command = 1; command <= 5; ++command) {
    EXPECT_EQ(Draw(1.0f, command), 1);
    EXPECT_EQ(fx_->l_Command, 0);
  }
  GFX_ScreenFXDestroy(fx_);
  for (i32 n : kNumbers) EXPECT_EQ(rec_[n]->writes, 0) << n;
  EXPECT_EQ(PCEffectMgr::Get().m_Enabled, 0u);
  EXPECT_EQ(fx_->ul_Phase, GFX_C_ScreenFX_RampIn);
  // Mode 1 knows no pulse and no kick.
  fx_->l_Mode = 1;
  Draw(0.0f, GFX_C_ScreenFX_Pulse);
  Draw(0.0f, GFX_C_ScreenFX_Kick);
  EXPECT_EQ(fx_->ul_Pulses, 0u);
  EXPECT_EQ(fx_->l_Command, 0);
}

TEST_F(ScreenFX, DestroyHookSwitchesTheModesEffectsOff) {
  PCEffectMgr& m = PCEffectMgr::Get();
  for (i32 mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    for (i32 n : kNumbers) m.Enable(n, true);
    fx_->l_Mode = mode;
    GFX_ScreenFXDestroy(fx_);
    EXPECT_EQ(On(1), mode != 1);
    EXPECT_EQ(On(5), mode != 2);
    EXPECT_EQ(On(17), mode != 0);
    EXPECT_EQ(On(24), mode != 0);
  }
  EXPECT_EQ(P(21, 0), 1.0f);
  EXPECT_EQ(P(21, 5), 128.0f);
  EXPECT_EQ(P(21, 8), 4.0f);
}

// Through the manager: parameters by id, the draw pass, removal once
// finished and the destroy hook.
TEST_F(ScreenFX, LifeInADynamicList) {
  GRO_InitTypeTable();
  GRO_GeometryRegister();
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  MATH_tdst_Matrix identity;
  MATH_SetIdentityMatrix(&identity);
  GDI_InitMatrixStack(&dd->st_MatrixStack, &identity);
  GDI_gpst_CurrentDisplayData = dd;
  GFX_tdst_Effect* list = nullptr;

  const i32 key = GFX_Create(&list, 26, nullptr);
  ASSERT_GE(key, 0);
  const u16 k = static_cast<u16>(key);
  EXPECT_EQ(list->uw_Flags, GFX_C_Flag_Visible | GFX_C_Flag_AutoRemove);
  GFX_SetIntParam(list, k, 26101, 1);
  GFX_SetIntParam(list, k, 26100, GFX_C_ScreenFX_Start);
  GFX_SetFloatParam(list, k, 26000, 0.25f);
  GFX_SetObjectParam(list, k, 26300, reinterpret_cast<OBJ_tdst_GameObject*>(&list));  // ignored
  auto* fx = static_cast<GFX_tdst_ScreenFX*>(list->p_Data);
  EXPECT_EQ(fx->l_Mode, 1);
  EXPECT_EQ(GFX_GetIntParam(list, k, 26100), 1);
  EXPECT_EQ(GFX_GetFloatParam(list, k, 26000), 0.25f);
  EXPECT_EQ(fx->ul_Pulses, 0u);
  EXPECT_EQ(fx->f_PulseTime, 0.0f);

  ENG_gf_FrameTime = 0.25f;
  GFX_DrawList(&list, 0);
  EXPECT_TRUE(On(1));
  EXPECT_EQ(GFX_GetIntParam(list, k, 26100), 0);
  GFX_SetIntParam(list, k, 26100, GFX_C_ScreenFX_Stop);
  for (int i = 0; i < 3; ++i) GFX_DrawList(&list, 0);  // 0, 0.25, 0.5: finished
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->uw_Flags & GFX_C_Flag_Finished);
  EXPECT_FALSE(On(1));
  PCEffectMgr::Get().Enable(1, true);
  GFX_DrawList(&list, 0);  // removed: the hook switches effect 1 off
  EXPECT_EQ(list, nullptr);
  EXPECT_FALSE(On(1));

  GFX_FreeSharedGeometry();
  GDI_DestroyDisplayData(dd);
  GDI_gpst_CurrentDisplayData = nullptr;
}

}  // namespace screen_fx_test
