// The hero's health, tanks and power gauge: healing, regeneration, power
// units, the button-code effects, the start of a healing, the end of the
// time effects and what other models read of the health.
#include <gtest/gtest.h>

#include "ai/library/ai_gro.h"
#include "ai/library/ai_time.h"
#include "sound/sndi/sndi.h"
#include "models/hero/hero_hub.h"
#include "models/hero/tarvek_gear_world.h"

namespace {

using geartest::V;

class TarvekHealth : public geartest::GearWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    GearWorld::AddFiles(b);
    herohub::WriteModel(b, IOPOWER_gst_Model, herohub::kSourceVars, herohub::kSourceModel, herohub::kSourceInstance);
  }
  // A power source holding the amount.
  OBJ_tdst_GameObject* PowerSource(float amount) {
    OBJ_tdst_GameObject* o = Object(OwnInstance(herohub::kSourceInstance));
    MOD_SetFloat(SourceVars(o), IOPOWER_C_Amount, amount);
    return o;
  }
  static u8* SourceVars(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  // The interface feedback kinds played since the last ask.
  std::vector<i32> Feedback() {
    std::vector<i32> kinds;
    for (const std::string& c : calls_.Named("GameInterfaceManager_PlayFeedback")) {
      unsigned manager = 0;
      i32 kind = 0;
      EXPECT_EQ(std::sscanf(c.c_str(), "GameInterfaceManager_PlayFeedback %u %d", &manager, &kind), 2);
      EXPECT_EQ(manager, plat::PtrToWord(Keyed(geartest::kInterface)));
      kinds.push_back(kind);
    }
    calls_.Clear();
    return kinds;
  }
  void SetRegeneration(i32 value) { SetGameState(220, value); }
};

// The hero draws 30 at a time from a power source.
TEST_F(TarvekHealth, HealingAddsUpToTheMaximum) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_MaxHealth = 100;
  struct Case {
    bool withoutSource;
    float amount, left;
    i32 before, after, empty;
  } cases[] = {
      {true, 50, 50, 50, 80, 0},    // 30 without taking from the source
      {true, 50, 50, 90, 100, 0},   // never past the maximum
      {false, 10, 0, 50, 60, 1},    // a source with 10 left gives 10, now empty
      {false, 35, 5, 50, 80, 0},    // a full portion, some left
      {false, 30, 0, 50, 80, 1},    // exactly a portion: empty
      {false, 0.5, 0, 50, 50, 1},   // half a point rounds to the even 50
      {false, 1.5, 0, 50, 52, 1},
      {false, 0, 0, 50, 50, 1},     // an empty source gives nothing
      {false, 50, 20, 90, 100, 0},  // taken in full even past the maximum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.amount));
    OBJ_tdst_GameObject* source = PowerSource(c.amount);
    v->o_InteractionObject.Set(source);
    v->b_HealWithoutSource = c.withoutSource;
    v->b_NoHealthLoss = 1;
    v->i_Health = c.before;
    i32 empty = -1;
    Tarvek_fn_bTakeHealthFromObject(hero_, &empty);
    EXPECT_EQ(v->i_Health, c.after);
    EXPECT_EQ(empty, c.empty);
    EXPECT_EQ(v->b_NoHealthLoss, 0);
    EXPECT_EQ(MOD_GetFloat(SourceVars(source), IOPOWER_C_Amount), c.left);
  }
}

// Healing from one source again and again until it is empty.
TEST_F(TarvekHealth, ASourceHealsUntilItIsEmpty) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_MaxHealth = 200;
  v->i_Health = 10;
  v->b_HealWithoutSource = 0;
  v->o_InteractionObject.Set(PowerSource(70.0f));
  std::vector<i32> healths, empties;
  for (int i = 0; i < 4; ++i) {
    i32 empty = -1;
    Tarvek_fn_bTakeHealthFromObject(hero_, &empty);
    healths.push_back(v->i_Health);
    empties.push_back(empty);
  }
  EXPECT_EQ(healths, (std::vector<i32>{40, 70, 80, 80}));
  EXPECT_EQ(empties, (std::vector<i32>{0, 0, 1, 1}));
}

TEST_F(TarvekHealth, RegenerationAddsOnePerSecondWhileTheGameAllowsIt) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_MaxHealth = 100;
  v->i_Health = 50;
  v->f_RegenTime = 9.0f;
  Tarvek_fn_RegenerateHealth(hero_);
  EXPECT_EQ(v->i_Health, 50);  // not allowed
  SetRegeneration(1);
  Tarvek_fn_RegenerateHealth(hero_);
  EXPECT_EQ(v->i_Health, 51);
  EXPECT_EQ(v->f_RegenTime, 10.0f);
  Now(10.9f);
  Tarvek_fn_RegenerateHealth(hero_);
  EXPECT_EQ(v->i_Health, 51);
  Now(11.0f);
  Tarvek_fn_RegenerateHealth(hero_);
  EXPECT_EQ(v->i_Health, 52);
  // At the maximum the clock still runs, the health stays.
  v->i_Health = 100;
  Now(12.0f);
  Tarvek_fn_RegenerateHealth(hero_);
  EXPECT_EQ(v->i_Health, 100);
  EXPECT_EQ(v->f_RegenTime, 12.0f);
}

TEST_F(TarvekHealth, PowerUnitsFillTanksThenTheGaugeAndRaiseItsCapacity) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    const char* name;
    i32 tanks, tankMax, gauge, gaugeMax, count;
    i32 tanksAfter, gaugeAfter, gaugeMaxAfter, countAfter;
    std::vector<i32> feedback;
  } cases[] = {
      {"a tank", 2, 4, 0, 4, 0, 3, 0, 4, 1, {4, 5}},
      {"the gauge", 4, 4, 1, 4, 0, 4, 2, 4, 1, {8, 5}},
      {"full: still counts", 4, 4, 6, 6, 3, 4, 6, 6, 4, {8, 5}},  // held at its own maximum
      {"the 16th raises by 2", 4, 4, 4, 4, 15, 4, 6, 6, 0, {8, 6}},
      {"up to twice the tanks", 4, 4, 5, 7, 15, 4, 8, 8, 0, {8, 6}},
      {"at twice no more counting", 4, 4, 8, 8, 3, 4, 8, 8, 3, {8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v->i_RewindTanks = c.tanks;
    v->i_RewindTankMax = c.tankMax;
    v->i_PowerGauge = c.gauge;
    v->i_PowerGaugeMax = c.gaugeMax;
    v->i_PowerUnitCount = c.count;
    calls_.Clear();
    Tarvek_fn_CollectPowerUnit(hero_);
    EXPECT_EQ(v->i_RewindTanks, c.tanksAfter);
    EXPECT_EQ(v->i_PowerGauge, c.gaugeAfter);
    EXPECT_EQ(v->i_PowerGaugeMax, c.gaugeMaxAfter);
    EXPECT_EQ(v->i_PowerUnitCount, c.countAfter);
    EXPECT_EQ(Feedback(), c.feedback);
  }
}

TEST_F(TarvekHealth, CodeEffects) {
  Tarvek_tdst_Vars* v = Vars();
  struct Stats {
    i32 health, maxHealth, tanks, tankMax, gauge, gaugeMax, count, flag;
  };
  const Stats start{40, 100, 1, 4, 2, 6, 5, 1};
  struct Case {
    i32 effect;
    bool powers;
    i32 out;
    Stats after;
  } cases[] = {
      {0, false, 1, {100, 100, 1, 4, 2, 6, 5, 1}},
      {1, true, 1, {40, 100, 4, 4, 6, 6, 5, 1}},
      {1, false, 0, start},
      {2, false, 1, {250, 250, 1, 4, 2, 6, 5, 1}},
      {3, true, 1, {40, 100, 10, 10, 20, 20, 0, 0}},
      {3, false, 0, start},
      {4, true, 1, {250, 250, 10, 10, 20, 20, 0, 0}},
      {4, false, 1, {250, 250, 1, 4, 2, 6, 5, 1}},
      {5, true, 1, start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.effect) + (c.powers ? " with powers" : " without"));
    v->i_Health = start.health;
    v->i_MaxHealth = start.maxHealth;
    v->i_RewindTanks = start.tanks;
    v->i_RewindTankMax = start.tankMax;
    v->i_PowerGauge = start.gauge;
    v->i_PowerGaugeMax = start.gaugeMax;
    v->i_PowerUnitCount = start.count;
    v->i_CodeEffect3Flag = start.flag;
    v->b_TimePowersEnabled = c.powers;
    i32 out = -1;
    Tarvek_fn_bApplyCodeEffect(hero_, c.effect, &out);
    EXPECT_EQ(out, c.out);
    const Stats got{v->i_Health, v->i_MaxHealth, v->i_RewindTanks, v->i_RewindTankMax,
                    v->i_PowerGauge, v->i_PowerGaugeMax, v->i_PowerUnitCount, v->i_CodeEffect3Flag};
    EXPECT_EQ(got.health, c.after.health);
    EXPECT_EQ(got.maxHealth, c.after.maxHealth);
    EXPECT_EQ(got.tanks, c.after.tanks);
    EXPECT_EQ(got.tankMax, c.after.tankMax);
    EXPECT_EQ(got.gauge, c.after.gauge);
    EXPECT_EQ(got.gaugeMax, c.after.gaugeMax);
    EXPECT_EQ(got.count, c.after.count);
    EXPECT_EQ(got.flag, c.after.flag);
  }
}

// A healing starts only below the maximum and where the healing procedure
// finds something to heal at (here ground of surface 53).
TEST_F(TarvekHealth, AHealingStartsOnlyBelowTheMaximumAndWhereThereIsSomethingToHealAt) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_MaxHealth = 100;
  struct Case {
    i32 health;
    bool spot;
    i32 out;
  } cases[] = {{100, true, 0}, {99, false, 0}, {99, true, 1}};
  auto* surface = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(sizeof(COL_tdst_Surface)));
  surface->uw_Id = 53;
  Put(hero_, V{0, 0, 2.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health * 10 + c.spot);
    World()->l_NbReports = 0;
    if (c.spot) {
      COL_tdst_Report& r = World()->dst_Reports[World()->l_NbReports++];
      r = COL_tdst_Report{};
      r.pst_A = hero_;
      r.pst_B = Loose();
      r.ul_Flags = 64;
      r.pst_Surface = surface;
    }
    AI_EvalFunc_GROSetParam_C(Keyed(geartest::kHealingEffect), 23, 0.0f);
    v->i_Health = c.health;
    i32 out = -1;
    Tarvek_fn_bBeginHealing(hero_, &out);
    EXPECT_EQ(out, c.out);
    // A healing that starts puts its effect 0.65 above the hero.
    EXPECT_FLOAT_EQ(AI_EvalFunc_GROGetParam_C(Keyed(geartest::kHealingEffect), 23), c.out ? 2.65f : 0.0f);
  }
  World()->l_NbReports = 0;
  MEM_Free(surface);
}

TEST_F(TarvekHealth, TheResetEndsEveryTimeEffect) {
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* list = RealActorList();
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    calls_.Clear();
    // Another actor had engaged the actor list.
    ActorList_SetEngagement(list, Loose(), 1);
    v->i_TimeEffectKind = 1;
    v->f_TimeEffectScale = 0.5f;
    v->f_SlowMotionTime = 3.0f;
    v->b_TimeEffectFlag = 1;
    const i32 effect = Effect();
    v->i_TimeEffectGfx = effect;
    AI_EvalFunc_TIMESetFactor_C(0.25f);
    SNDI_FadeExtraPitch(0.75f, 0.0f);
    Tarvek_ResetTimeEffects(hero_, keep);
    EXPECT_EQ(v->i_TimeEffectKind, 0);
    EXPECT_EQ(v->f_TimeEffectScale, 1.0f);
    EXPECT_EQ(v->f_SlowMotionTime, 0.0f);
    EXPECT_EQ(v->b_TimeEffectFlag, 0);
    EXPECT_EQ(v->i_TimeEffectGfx, -1);
    EXPECT_EQ(EffectParam(effect, 26100), 2);  // the effect told to end
    EXPECT_EQ(AI_EvalFunc_TIMEGetFactor_C(), 1.0f);
    EXPECT_TRUE(Called("GameInterfaceManager_SetGaugeMode " + Word(Keyed(geartest::kInterface)) + " 0"));
    // The hero takes the actor list's engagement over and ends it.
    EXPECT_EQ(ListWord(list, ACTORLIST_C_EngagedActor), plat::PtrToWord(hero_));
    EXPECT_EQ(ListInt(list, ACTORLIST_C_Engaged), 0);
    // The volume goes back to 1.0 over half a second unless it is kept.
    const float before = ENG_gf_FrameTime;
    ENG_gf_FrameTime = 0.25f;
    SNDI_UpdateExtraPitchFade();
    EXPECT_FLOAT_EQ(SNDI_GetExtraPitch(), keep ? 0.75f : 0.875f);
    SNDI_UpdateExtraPitchFade();
    EXPECT_FLOAT_EQ(SNDI_GetExtraPitch(), keep ? 0.75f : 1.0f);
    ENG_gf_FrameTime = before;
  }
  SNDI_FadeExtraPitch(1.0f, 0.0f);
  AI_EvalFunc_TIMESetFactor_C(1.0f);
}

TEST_F(TarvekHealth, HealthAndAvailabilityAsOtherModelsReadThem) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    i32 behaviour, action, health, available;
  } cases[] = {{3, 0, 10, 1}, {4, 0, 10, 0}, {21, 0, 10, 0}, {3, 59, 10, 0}, {3, 0, 0, 0}, {3, 0, 1, 1},
               {3, 0, -5, 0}};
  for (const Case& c : cases) {
    v->i_Behaviour = c.behaviour;
    v->i_CurrentAction = c.action;
    v->i_Health = c.health;
    i32 out = -1, health = -1;
    Tarvek_IsAvailable(hero_, &out);
    Tarvek_fn_iGetHealth(hero_, &health);
    EXPECT_EQ(out, c.available) << c.behaviour << " " << c.action << " " << c.health;
    EXPECT_EQ(health, c.health);
  }
}

}  // namespace
