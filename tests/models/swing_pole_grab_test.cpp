// The pole's grab: coefficients by the grab type, the report of an unknown
// type, and the grip puff in every case.
#include "models/swing_pole/swing_pole.h"
#include "small_model_world.h"

namespace swing_pole_grab_test {

namespace {

using Strings = std::vector<std::string>;

class PoleGrab : public smalltest::SmallModelWorld {};

TEST_F(PoleGrab, TheGrabTypeSetsTheCoefficients) {
  struct Case {
    i32 type;
    float coefficient;  // -1 unchanged
    bool reported;
  } cases[] = {{0, 0.0f, false}, {1, 0.0f, false}, {2, 1.0f, false}, {3, -1.0f, true}, {-1, -1.0f, true}};
  LoadModel(SWINGPOLE_gst_GrabModel, {}, {}, {0, 0, 0, 0, 0});
  u8* v = hero_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
  const std::string w = std::to_string(plat::PtrToWord(hero_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    MOD_SetFloat(v, SWINGPOLE_C_Bend, 0.5f);
    MOD_SetFloat(v, SWINGPOLE_C_Amplitude, 0.25f);
    MOD_SetInt(v, SWINGPOLE_C_Phase, 7);
    calls_.Clear();
    SwingPole_SetGrabType(hero_, c.type);
    EXPECT_EQ(MOD_GetFloat(v, SWINGPOLE_C_Bend), c.coefficient < 0.0f ? 0.5f : c.coefficient);
    EXPECT_EQ(MOD_GetFloat(v, SWINGPOLE_C_Amplitude), c.coefficient < 0.0f ? 0.25f : c.coefficient);
    EXPECT_EQ(MOD_GetInt(v, SWINGPOLE_C_Phase), c.coefficient < 0.0f ? 7 : 0);
    EXPECT_EQ(calls_.Named("AIC_ReportError"),
              c.reported ? Strings{"AIC_ReportError SwingPole : Invalid grab type recieved. " + w} : Strings{});
    EXPECT_EQ(calls_.Named("SwingPole_EmitAtGrip"), Strings{"SwingPole_EmitAtGrip " + w});
  }
}

}  // namespace

}  // namespace swing_pole_grab_test
