// The hero's start functions on the hero world: the set-up of a new hero,
// the items its saved progress shows, and the tracks a player hero (or a
// second object of the model) is left with.
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "engine/vcr/vcr.h"
#include "models/hero/tarvek_tracks_fixture.h"

namespace tarvek_init_test {

using modtest::HeroTracks;

// Runs the hero's two start functions on a small test world and checks the variables, object flags
// and tracks they leave behind. The fixture builds the world with chosen starting variables, binds
// loose objects to the weapon keys, and Run then executes Tarvek_Init, Tarvek_InitTracks or both
// in that order. Starting values are picked to differ from the expected ones, so a check passes
// because the start function wrote the value. Some results live outside the hero, in the main
// actor pointer, the collision context and the recorder, and the tests set or reset part of that
// shared state themselves.
constexpr u32 kWeaponKeys[6] = {0x057cc7ffu, 0x3300089eu, 0x330008a0u, 0x330008a2u, 0x057cc800u, 0x33000a12u};

class TarvekInit : public HeroTracks {
 protected:
  // The hero started with no track running and its six weapons bound.
  void StartIdle(const std::map<std::string, std::vector<u32>>& initial = {}) {
    // The weapon files are queued before Start and the objects bound after it. A test that needs
    // another key, such as the gauge, queues it before calling StartIdle for the same reason.
    for (u32 k : kWeaponKeys) extraFiles_.push_back({k, {0, 0, 0, 0}});
    Start(initial, {0, 0, 0, 0, 0});
    for (int i = 0; i < 6; ++i) {
      weapons_[i] = Loose();
      Bind(kWeaponKeys[i], weapons_[i]);
    }
  }
  // Tests bit 0x200000 of the status word, the one the tests flip through AI_EvalFunc_OBJHide_C: 1
  // hides, 0 shows.
  static bool Hidden(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & 0x200000u) != 0; }

  OBJ_tdst_GameObject* weapons_[6] = {};
};

TEST_F(TarvekInit, NewHeroWithoutSavedDataHasItsStartValuesAndTables) {
  // Both starting values must be overwritten: 7 becomes 100, and 3 becomes 0. If the index stayed
  // at 3, the main weapon checked further down would be the fourth object instead of the first.
  StartIdle({{"i_Health", {7}}, {"i_WeaponIndex", {3}}});
  // Hidden beforehand, so the later check that the weapon is visible depends on Tarvek_Init
  // showing it.
  AI_EvalFunc_OBJHide_C(weapons_[0], 1);
  Run(Tarvek_Init);
  Tarvek_tdst_Vars* v = Vars();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->i_Health, 100);
  EXPECT_EQ(v->i_MaxHealth, 100);
  EXPECT_EQ(v->i_RewindTanks, 0);
  EXPECT_EQ(v->i_RewindTankMax, 4);
  EXPECT_EQ(v->i_PowerGauge, 0);
  EXPECT_EQ(v->i_PowerGaugeMax, 0);
  EXPECT_EQ(v->i_WeaponIndex, 0);
  EXPECT_EQ(OBJ_gpst_MainActor, hero_);

  // The mask names four bits that must be set together; other dynamics flags may have any value.
  EXPECT_EQ(static_cast<u32>(AI_EvalFunc_DYNGetFlags_C(hero_)) & 0x40021004u, 0x40021004u);
  MATH_tdst_Vector g;
  AI_EvalFunc_DYNGetGravity_C(hero_, &g);
  EXPECT_EQ(g.z, -25.0f);
  EXPECT_EQ(g.x, 0.0f);
  MATH_tdst_Vector extra;
  AI_EvalFunc_DYNGetExtraVector_C(hero_, &extra);
  EXPECT_EQ(extra.z, -1.0f);
  // This limit sits in the global collision context, not in the hero's variables, so it is shared
  // with whatever else uses that context.
  EXPECT_FLOAT_EQ(COL_gst_PassContext.f_SlopeLimit, 0.694658f);

  // Rows are modes and columns are stances: mode 0 with stance 1 expects 2, mode 2 with stance 0
  // expects 4.
  const i32 moves[3][3] = {{1, 2, 1}, {3, 3, 3}, {4, 5, 6}};
  for (int mode = 0; mode < 3; ++mode)
    for (int stance = 0; stance < 3; ++stance)
      EXPECT_EQ(v->ai_MoveActions(mode, stance), moves[mode][stance]) << mode << " " << stance;
  EXPECT_EQ(v->ai_TurnActions[0], 7);
  EXPECT_EQ(v->ai_TurnActions[1], 7);
  EXPECT_EQ(v->ai_TurnActions[2], 11);
  EXPECT_EQ(v->af_MoveSpeedThresholds[0], 0.0f);
  EXPECT_EQ(v->af_MoveSpeedThresholds[1], 0.25f);
  EXPECT_EQ(v->af_MoveSpeedThresholds[2], 0.99f);
  // The larger tables are sampled at one or two cells each, addressed as (row, column), rather
  // than compared whole.
  EXPECT_EQ(v->ai_VaultActions(3, 2), 498);
  EXPECT_EQ(v->ai_ActionGridB(1, 3), 519);
  EXPECT_EQ(v->ai_LevelTable(2, 1), 38);
  EXPECT_EQ(v->ai_LevelTable(3, 3), 1000);
  EXPECT_EQ(v->ai_SequenceTable(3, 1), 2);
  EXPECT_EQ(v->ai_SequenceTable(8, 4), -1);
  EXPECT_EQ(v->af_RangeTableA(1, 2), 0.5f);
  EXPECT_EQ(v->af_RangeTableB(0, 1), 0.0f);
  EXPECT_EQ(v->af_RangeTableB(1, 2), 0.3f);
  EXPECT_EQ(v->af_RangeTableA(0, 2), -0.7f);
  EXPECT_EQ(v->av_ZdeModeCentre[1].y, -0.5f);
  EXPECT_EQ(v->av_ZdeModeSize[5].z, 0.8f);
  const i32 channels[6] = {3, 21, 2, 15, 16, 17};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v->ai_VisualChannels[i], channels[i]) << i;

  // The main weapon is the one of the index, shown; the zone slots name
  // the first, fifth and sixth weapons.
  EXPECT_EQ(v->o_MainWeapon.Get(), weapons_[0]);
  EXPECT_FALSE(Hidden(weapons_[0]));
  EXPECT_EQ(v->o_SecondWeapon.Get(), weapons_[4]);
  EXPECT_EQ(v->ao_WeaponZoneSlots[1].Get(), weapons_[4]);
  EXPECT_EQ(v->ao_WeaponZoneSlots[2].Get(), weapons_[5]);
  EXPECT_EQ(v->ao_WeaponTrailSlots[0].Get(), weapons_[0]);
}

TEST_F(TarvekInit, ProgressWordShowsTheOwnedItems) {
  // The progress word is a set of bits. Bit 0 owns the side weapon, its gauge and the time powers;
  // bit 1 owns the sword. Progress 3 therefore expects 1 and 2: the sword flag keeps the masked
  // value 2 and is not reduced to 1.
  struct Case {
    i32 progress;
    i32 sideShown, swordShown;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 2}, {3, 1, 2}};
  constexpr u32 kGaugeKey = 0x2e010f40u;
  extraFiles_.push_back({kGaugeKey, {0, 0, 0, 0}});
  StartIdle();
  OBJ_tdst_GameObject* gauge = Loose();
  Bind(kGaugeKey, gauge);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    // The four cases share one world, and the case before may have hidden these objects. Showing
    // them again makes each hidden result the work of this pass.
    AI_EvalFunc_OBJHide_C(gauge, 0);
    for (OBJ_tdst_GameObject* w : weapons_) AI_EvalFunc_OBJHide_C(w, 0);
    // Written before the two functions run, because they must find the new progress word when they
    // decide what to show.
    SetGameState(172, c.progress);
    Run(Tarvek_Init);
    Run(Tarvek_InitTracks);
    Tarvek_tdst_Vars* v = Vars();
    EXPECT_EQ(v->b_TimePowersEnabled, c.sideShown);
    EXPECT_EQ(v->b_SwordEnabled, c.swordShown);
    // Comparing with 0 turns the expected 0, 1 or 2 into a plain yes or no: an item is hidden
    // exactly when its bit is missing.
    EXPECT_EQ(Hidden(weapons_[4]), c.sideShown == 0);
    EXPECT_EQ(Hidden(weapons_[0]), c.swordShown == 0);
    EXPECT_EQ(Hidden(gauge), c.sideShown == 0);
    // The gauge rides on the side weapon.
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(gauge), weapons_[4]);
  }
}

// The tracks' set-up shows the first expression at once (held 5 s), takes
// the mark's glow layer down and empties the gauge.
TEST_F(TarvekInit, TheTracksStartWithTheFirstExpressionNoMarkAndAnEmptyGauge) {
  StartIdle();
  Run(Tarvek_Init);
  Tarvek_tdst_Vars* v = Vars();
  // Spoilt after Tarvek_Init, so the checks below concern Tarvek_InitTracks alone. The variant
  // starts at -5, outside its range of 0 to 3, to prove that it is chosen anew.
  v->i_Expression = 7;
  v->i_ExpressionVariant = -5;
  v->f_ExpressionHold = 0.0f;
  v->f_FaceActionStart = -1.0f;
  v->i_GlowLayerState = 2;
  v->f_GlowLayerLevel = 200.0f;
  v->f_GlowLayerDuration = 3.0f;
  v->f_GlowLayerStart = -1.0f;
  v->f_OverlayLevel = 0.5f;
  v->f_OverlayTarget = 0.7f;
  Run(Tarvek_InitTracks);
  // Exact comparison with this time works because the clock does not move between the run and this
  // read.
  const float now = AI_EvalFunc_TIMEGet_C();
  EXPECT_EQ(v->i_Expression, 0);
  EXPECT_EQ(v->f_ExpressionHold, 5.0f);
  EXPECT_EQ(v->f_FaceActionStart, now);
  EXPECT_GE(v->i_ExpressionVariant, 0);
  EXPECT_LE(v->i_ExpressionVariant, 3);
  EXPECT_EQ(v->i_GlowLayerState, 0);
  EXPECT_EQ(v->f_GlowLayerLevel, 0.0f);
  EXPECT_EQ(v->f_GlowLayerDuration, 0.0f);
  EXPECT_EQ(v->f_GlowLayerStart, now);
  EXPECT_EQ(v->f_OverlayLevel, 0.0f);
  EXPECT_EQ(v->f_OverlayTarget, 0.0f);
}

TEST_F(TarvekInit, SecondObjectOfTheModelStopsEveryTrack) {
  // The array index is the track number. Every one of the five starts with a function, so an empty
  // track afterwards was stopped by the set-up.
  const u32 tracks[5] = {0xbb00002fu, 0xbb000013u, 0xbb000013u, 0xbb000030u, 0xbb000030u};
  for (u32 k : kWeaponKeys) extraFiles_.push_back({k, {0, 0, 0, 0}});
  // b_ActionsEnabled at 0 makes this the second object; the next test passes 1 and gets the
  // player's set-up.
  Start({{"b_ActionsEnabled", {0}}}, tracks);
  Run(Tarvek_InitTracks);
  for (int t = 0; t < AI_C_NbTracks; ++t) EXPECT_EQ(Instance()->apst_Tracks[t].get(), nullptr) << t;
  EXPECT_NE(hero_->pst_Behaviour->uc_AIPriority, 200);
}

TEST_F(TarvekInit, PlayerHeroGetsItsTracksSlotAndRecorder) {
  // The starting values are raw 32-bit words, so float fields need their bit pattern: 0x40000000
  // is 2.0.
  StartIdle({{"b_ActionsEnabled", {1}},
             {"i_LastInputEvent", {3}},
             {"i_PrevInputEvent", {4}},
             {"af_InputEventTimes", {0x40000000u, 0x40000000u}}});
  // The recorder and the main actor are cleared first, so finding them set afterwards shows that
  // Tarvek_InitTracks did it without Tarvek_Init.
  VCR_StopRecording();
  OBJ_gpst_MainActor = nullptr;
  Run(Tarvek_InitTracks);
  Tarvek_tdst_Vars* v = Vars();
  EXPECT_EQ(hero_->pst_Behaviour->uc_AIPriority, 200);
  EXPECT_EQ(OBJ_gpst_MainActor, hero_);
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(0xbb00002fu));
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(0xbb000013u));
  EXPECT_EQ(Instance()->apst_Tracks[3].get(), Function(0xbb000030u));
  // StartIdle left the tracks empty; this one has to stay so while its neighbours receive
  // functions.
  EXPECT_EQ(Instance()->apst_Tracks[1].get(), nullptr);
  EXPECT_EQ(v->f_ExertionTime, -15.0f);
  EXPECT_EQ(v->f_FootEmitTime, -15.0f);
  EXPECT_EQ(v->f_Surface53Time, -15.0f);
  EXPECT_EQ(v->f_ExertionEmitTime, -15.0f);
  // No stick gesture is left from the variables file.
  EXPECT_EQ(v->i_LastInputEvent, 0);
  EXPECT_EQ(v->i_PrevInputEvent, 0);
  EXPECT_EQ(v->af_InputEventTimes[0], 0.0f);
  EXPECT_EQ(v->af_InputEventTimes[1], 0.0f);
  EXPECT_EQ(Action(), 1);
  const MATH_tdst_Vector sight = Sight();
  EXPECT_EQ(v->v_RefSight.y, sight.y);
  EXPECT_EQ(v->v_TurnToSight.y, sight.y);
  EXPECT_TRUE(AI_EvalFunc_VCRIsRecording_C());
  // The recorder is global, so it is stopped here and not left running for the next test.
  VCR_StopRecording();
}

}  // namespace tarvek_init_test
