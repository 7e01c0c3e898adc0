// The hero's progress read back from his factory data, and the hierarchy
// diagnostic's reports.
#include <string>
#include <vector>

#include "ai/interp/ai_factory.h"
#include "ai/library/ai_fact.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/runtime/small_model_world.h"

namespace tarvek_progress_test {

namespace {

using Strings = std::vector<std::string>;
constexpr u32 kKey = 0x6E630001u;

class TarvekProgress : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    Load(HeroVars(), {}, {0, 0, 0, 0, 0});
    Vars()->i_OwnerKey = static_cast<i32>(kKey);
  }
  void Save(i32 s0, i32 s1, u32 s2, i32 s3) {
    MOD_ProcFrame frame(hero_);
    AI_EvalFunc_FACTAttach_C(kKey);
    AI_EvalFunc_FACTSetIntAt_C(0, s0);
    AI_EvalFunc_FACTSetIntAt_C(1, s1);
    AI_EvalFunc_FACTSetIntAt_C(2, static_cast<i32>(s2));
    AI_EvalFunc_FACTSetIntAt_C(3, s3);
  }
  std::vector<i32> Progress() {
    const Tarvek_tdst_Vars* v = Vars();
    return {v->i_Health,        v->i_MaxHealth,    v->i_CodeEffect3Flag, v->i_RewindTanks, v->i_RewindTankMax,
            v->i_PowerGauge,    v->i_PowerGaugeMax, v->i_PowerUnitCount, v->i_WeaponIndex, v->i_IdleRow};
  }
};

// Slot 2 with all bits set gives 7, 15, 15, 31, 31, 31 and 3 in bytes
// 2220, 1964, 3364, 3240, 4652, 2056 and 1852; slot 3 gives its low four
// bits to byte 660.
TEST_F(TarvekProgress, TheSlotsUnpackIntoTheHero) {
  const struct {
    u32 packed;
    i32 idle;
    std::vector<i32> want;
  } cases[] = {
      {0xFFFFFFFFu, -1, {90, 120, 7, 15, 15, 31, 31, 31, 3, 15}},
      {0u, 0x12, {90, 120, 0, 0, 0, 0, 0, 0, 0, 2}},
      {(5u << 0) | (9u << 3) | (12u << 7) | (17u << 11) | (20u << 16) | (6u << 21) | (2u << 29), 3,
       {90, 120, 5, 9, 12, 17, 20, 6, 2, 3}},
  };
  for (const auto& c : cases) {
    Save(90, 120, c.packed, c.idle);
    Tarvek_RestoreProgress(hero_);
    EXPECT_EQ(Progress(), c.want);
  }
}

// Without factory data for the key, or without a key, nothing changes.
TEST_F(TarvekProgress, WithoutDataNothingChanges) {
  const std::vector<i32> before = Progress();
  Tarvek_RestoreProgress(hero_);
  EXPECT_EQ(Progress(), before);
  Save(1, 2, 0xFFFFFFFFu, 7);
  Vars()->i_OwnerKey = -1;
  Tarvek_RestoreProgress(hero_);
  EXPECT_EQ(Progress(), before);
}

// Every tenth call with the switch on reports the hierarchy.
TEST_F(TarvekProgress, TheDiagnosticReportsEveryTenthCall) {
  Vars()->b_DebugTrace = 1;
  Vars()->i_DebugFrameCount = 0;
  for (i32 i = 0; i < 19; ++i) Tarvek_HierarchyDiagnostic(hero_);
  EXPECT_EQ(Vars()->i_DebugFrameCount, 19);
  EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{"AIC_ReportError Hierarchy is set to :"});
  Vars()->b_DebugTrace = 0;
  Tarvek_HierarchyDiagnostic(hero_);
  EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 1u);
}

}  // namespace

}  // namespace tarvek_progress_test
