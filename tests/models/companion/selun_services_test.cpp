// The sand bird's answers and the companion's small procedures: the hero's
// interactions with a bird, life and approach answers, the bit helpers,
// busy, walk action, posture, action rating, reference point, forgetting,
// the fitting of an action item to a time, her props on bone channels, her
// stand-off when the hero stands on or under her, and her banter with the
// hero through the voice queue.
#include <cmath>
#include <cstdint>
#include <limits>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_snd.h"
#include "ani/ani_writer.h"
#include "models/companion/companion_world.h"
#include "engine/obj/gao_load.h"
#include "engine/world/world_manage.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "sound/sndi/sndi.h"

namespace selun_services_test {

namespace {

using namespace companiontest;
using namespace SelunVar;
using namespace SandBirdVar;

class SelunServices : public CompanionWorld {
 protected:
  static V Where(OBJ_tdst_GameObject* o) {
    V at{0, 0, 0};
    AI_EvalFunc_OBJGetPosition_C(o, &at);
    return at;
  }
  void SetUp() override {
    CompanionWorld::SetUp();
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    LoadCompanion();
  }
  void TearDown() override {
    World()->l_NbReports = 0;
    WOR_gpst_CurrentWorld = savedWorld_;
    CompanionWorld::TearDown();
  }
  u8* Bird() { return VarsOf(bird_); }
  AI_tdst_Function* BirdTrack2() { return bird_->pst_Behaviour->pst_AIInstance->apst_Tracks[2].get(); }
  WOR_tdst_World* savedWorld_ = nullptr;
};

// Each interaction type: the answer, what the bird keeps and what it starts.
TEST_F(SelunServices, TheBirdAnswersEachInteractionOfTheHero) {
  struct Case {
    i32 type, interactionBefore;
    i32 answer, interactionAfter, requestedAfter;
    u32 track2;
    Strings calls;
  } cases[] = {
      {0, 2, 0, 2, 1, 0, {}},
      {9, 8, 0, 8, 1, 0, {}},
      {-3, 8, 0, 8, 1, 0, {}},
      {1, 2, 1, 2, 1, 0, {"SandBird_fn_Repulse "}},
      {2, 2, 1, 2, 1, kWallEndKey, {}},
      {3, 2, 1, 4, 1, kRetrievedKey, {"SandBird_fn_ReleaseFromOwner "}},
      {4, 2, 1, 2, 1, 0, {}},
      {5, 2, 1, 2, 0, 0, {}},
      {6, 8, 1, 8, 1, 0, {}},
      {6, 4, 0, 4, 1, 0, {}},
      {7, 2, 1, 4, 1, kRetrievedStandingKey, {"SandBird_fn_ReleaseFromOwner "}},
      {8, 2, 1, 2, 1, 0, {}},
  };
  Place(bird_, {0, 0, 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " at " << c.interactionBefore);
    MOD_SetInt(Bird(), i_Interaction, c.interactionBefore);
    MOD_SetInt(Bird(), b_RetrieveRequested, c.type == 4 ? 0 : 1);
    bird_->pst_Behaviour->pst_AIInstance->apst_Tracks[2] = nullptr;
    calls_.Clear();
    i32 answer = 7;
    SandBird_fn_HeroInteraction(bird_, &answer, c.type);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(MOD_GetInt(Bird(), i_Interaction), c.interactionAfter);
    EXPECT_EQ(MOD_GetInt(Bird(), b_RetrieveRequested), c.type == 4 ? 1 : c.requestedAfter);
    EXPECT_EQ(BirdTrack2(), c.track2 ? Function(c.track2) : nullptr);
    Strings expected;
    for (const std::string& s : c.calls) expected.push_back(s + W(bird_));
    EXPECT_EQ(Calls({"SandBird_"}), expected);
  }
}

// The wall attack sets the bird on the ground under it, facing the hero.
TEST_F(SelunServices, TheWallAttackSetsTheBirdDownFacingTheHero) {
  HeroWorld::Box({-5, -5, -1}, {5, 5, 0});
  Place(bird_, {1, 1, 3});
  Place(player_, {1, 11, 3});
  const V kept{1, 1, 3};
  MOD_SetVector(Bird(), v_Position, &kept);
  i32 answer = 0;
  SandBird_fn_HeroInteraction(bird_, &answer, 2);
  const V at = PositionOf(bird_);
  EXPECT_NEAR(at.z, 1.0f, 1e-4f);
  EXPECT_EQ(at.x, 1.0f);
  V sight;
  AI_EvalFunc_OBJGetSight_C(bird_, &sight);
  EXPECT_NEAR(sight.y, 1.0f, 1e-5f);
  EXPECT_NEAR(sight.x, 0.0f, 1e-5f);
  // Nothing below: it stays where it is.
  Place(bird_, {20, 20, 3});
  SandBird_fn_HeroInteraction(bird_, &answer, 2);
  EXPECT_EQ(PositionOf(bird_).z, 3.0f);
}

// Life rounded to the nearest integer, ties to even; the interaction word;
// the approach answered by the path provider, 0 without one.
TEST_F(SelunServices, TheBirdReportsItsLifeInteractionAndApproach) {
  struct Case {
    float life;
    i32 expected;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {-1.5f, -2}, {0.49f, 0}, {99.6f, 100},
               {std::numeric_limits<float>::quiet_NaN(), INT32_MIN}};
  for (const Case& c : cases) {
    MOD_SetFloat(Bird(), f_Life, c.life);
    i32 out = 7;
    SandBird_fn_GetLife(bird_, &out);
    EXPECT_EQ(out, c.expected) << c.life;
  }
  MOD_SetInt(Bird(), i_Interaction, 0x104);
  i32 out = 0;
  SandBird_fn_GetInteraction(bird_, &out);
  EXPECT_EQ(out, 0x104);

  // Without a provider the bird never approaches (the provider's answer is
  // the bird model's own test).
  SandBird_fn_MayApproachTarget(bird_, &out);
  EXPECT_EQ(out, 0);
}

// Bit n modulo 32 set or cleared; the test gives the value's bit itself.
TEST_F(SelunServices, TheBitHelpersTakeTheBitModulo32) {
  struct Case {
    i32 value, bit, on;
    u32 set, test;
  } cases[] = {
      {0, 35, 1, 0x8u, 0u},          {0xFF, 3, 0, 0xF7u, 0x8u},   {0, 31, 1, 0x80000000u, 0u},
      {5, -1, 1, 0x80000005u, 0u},   {8, 3, 1, 0x8u, 0x8u},       {-1, 63, 0, 0x7FFFFFFFu, 0x80000000u},
      {0x10, 4, 0, 0u, 0x10u},       {0x10, 36, 0, 0u, 0x10u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " bit " << c.bit);
    i32 out = 0;
    Selun_SetBit(companion_, 0, &out, c.value, c.bit, c.on);
    EXPECT_EQ(static_cast<u32>(out), c.set);
    Selun_TestBit(companion_, 0, &out, c.value, c.bit);
    EXPECT_EQ(static_cast<u32>(out), c.test);
  }
}

// Her small answers read from her variables and her tracks.
TEST_F(SelunServices, HerAnswersFollowHerState) {
  struct Variant {
    float boost;
    i32 variant;
  } variants[] = {{0.1f, 4}, {0.0f, 3}, {-1.0f, 3}};
  for (const Variant& c : variants) {
    SetFloat(mf_AlertTime, c.boost);
    i32 out = 0;
    Selun_GetWalkAction(companion_, &out);
    EXPECT_EQ(out, c.variant) << c.boost;
  }

  struct Busy {
    i32 mode;
    float timer;
    u32 track2;
    i32 busy;
  } busy[] = {
      {5, 3.0f, kBusyKey, 0}, {0, -1.0f, kFollowKey, 0}, {0, 0.0f, 0, 1}, {0, -1.0f, kBusyKey, 1}, {4, 2.0f, 0, 1},
  };
  for (const Busy& c : busy) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.timer << " " << c.track2);
    SetInt(mi_Life, c.mode);
    SetFloat(mf_LifeTimer, c.timer);
    Instance()->apst_Tracks[2] = c.track2 ? Function(c.track2) : nullptr;
    i32 out = 9;
    Selun_IsBusy(companion_, &out);
    EXPECT_EQ(out, c.busy);
    // Her mode is read as it is, busy or not.
    i32 mode = 9;
    Selun_GetLife(companion_, &mode);
    EXPECT_EQ(mode, c.mode);
  }
  i32 mode = 9;
  Selun_GetLife(nullptr, &mode);
  EXPECT_EQ(mode, 0) << "no companion";

  struct Rating {
    i32 posture, action, rating;
  } ratings[] = {{5, 71, 110}, {5, 72, 110}, {5, 73, 110}, {5, 70, 50}, {5, 74, 50}, {4, 71, 0}, {0, 1, 0}};
  for (const Rating& c : ratings) {
    SCOPED_TRACE(testing::Message() << c.posture << " " << c.action);
    SetInt(mi_State, c.posture);
    Play(companion_, c.action);
    i32 out = 9, posture4 = 9;
    Selun_GetActionRating(companion_, &out);
    EXPECT_EQ(out, c.rating);
    Selun_IsInPosture4(companion_, &posture4);
    EXPECT_EQ(posture4, c.posture == 4 ? 1 : 0);
  }

  V p{9, 9, 9};
  Selun_GetRefPoint(companion_, &p);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.z, 0.0f);
  Place(orders_[0], {3, -4, 5});
  SetRef(mo_LinkedObject, orders_[0]);
  Selun_GetRefPoint(companion_, &p);
  EXPECT_EQ(p.y, -4.0f);
  EXPECT_EQ(p.z, 5.0f);
}

// She forgets an object wherever she holds it; other objects stay.
TEST_F(SelunServices, ForgettingAnObjectClearsItWhereverSheHoldsIt) {
  OBJ_tdst_GameObject* a = orders_[0];
  OBJ_tdst_GameObject* b = orders_[1];
  struct Case {
    OBJ_tdst_GameObject *target, *interaction, *linked;
  } cases[] = {{a, a, a}, {a, b, a}, {b, a, b}, {b, b, b}};
  for (const Case& c : cases) {
    SetRef(mo_Leader, c.target);
    SetRef(mo_InteractionTarget, c.interaction);
    SetRef(mo_CombatTarget, c.linked);
    Selun_ForgetObject(companion_, a);
    EXPECT_EQ(Word(mo_Leader), c.target == a ? 0u : plat::PtrToWord(c.target));
    EXPECT_EQ(Word(mo_InteractionTarget), c.interaction == a ? 0u : plat::PtrToWord(c.interaction));
    EXPECT_EQ(Word(mo_CombatTarget), c.linked == a ? 0u : plat::PtrToWord(c.linked));
  }
  SetRef(mo_CombatTarget, b);
  Selun_ForgetLinkedActor(companion_, a);
  EXPECT_EQ(Word(mo_CombatTarget), plat::PtrToWord(b));
}

// The hero within 1.5 units across and more than 1.75 above or 0.5 below
// her, or bumping into her, starts her stand-off (she steps one unit away
// from him); otherwise the banter runs.
TEST_F(SelunServices, TheHeroOnOrUnderHerStartsHerStandOff) {
  struct Case {
    V hero;
    bool standOff;
  } cases[] = {
      {{1.0f, 0, 2.0f}, true},  {{0, 1.0f, -0.6f}, true}, {{0.9f, 0.9f, 2.0f}, true}, {{1.0f, 0, 1.0f}, false},
      {{1.6f, 0, 2.0f}, false}, {{1.5f, 0, 2.0f}, false}, {{1.0f, 0, 1.75f}, false}, {{1.0f, 0, -0.5f}, false},
      {{0, 0, 0}, false},
  };
  const auto stepped = [&] {
    const V at = Where(companion_);
    return std::sqrt((at.x - 10) * (at.x - 10) + (at.y - 10) * (at.y - 10));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hero.x << " " << c.hero.y << " " << c.hero.z);
    Place(companion_, {10, 10, 5});
    Place(player_, {10 + c.hero.x, 10 + c.hero.y, 5 + c.hero.z});
    SetFloat(f_ApartTime, 0.0f);
    Selun_UpdateNearHero(companion_);
    EXPECT_NEAR(stepped(), c.standOff ? 1.0f : 0.0f, 1e-5f);
    // The banter ran (she is not in the camera's view: apart).
    EXPECT_EQ(Float(f_ApartTime) > 0.0f, !c.standOff);
    if (c.standOff && (c.hero.x != 0 || c.hero.y != 0)) {
      // Straight away from him.
      const V at = Where(companion_);
      EXPECT_LT((at.x - 10) * c.hero.x + (at.y - 10) * c.hero.y, 0.0f);
    }
  }
  // A bump of the hero (report 1024) far across.
  Place(companion_, {10, 10, 5});
  Place(player_, {14, 10, 5});
  WOR_tdst_World* w = World();
  COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
  r = COL_tdst_Report{};
  r.pst_A = companion_;
  r.pst_B = player_;
  r.ul_Flags = 1024;
  Selun_UpdateNearHero(companion_);
  EXPECT_NEAR(Where(companion_).x, 9.0f, 1e-5f);
  // Another object's bump does not.
  r.pst_B = bird_;
  Place(companion_, {10, 10, 5});
  Selun_UpdateNearHero(companion_);
  EXPECT_NEAR(Where(companion_).x, 10.0f, 1e-5f);
}

// Her stand-off finds a free way with rays: straight away from the hero, or
// turned by an eighth or a quarter of a turn; none while her action is 2,
// 89 or 95 or her state is 4, and none when every way is blocked.
TEST_F(SelunServices, HerStandOffStepsWhereTheRaysFindRoom) {
  const struct {
    const char* what;
    bool wallEast, wallsAround;
    i32 action, state;
    V to;  // where she ends, from (10, 10, 5), the hero west of her
  } cases[] = {
      {"free", false, false, 0, 0, {11, 10, 5}},
      {"a wall ahead", true, false, 0, 0, {10.7071068f, 10.7071068f, 5}},
      {"walled in", true, true, 0, 0, {10, 10, 5}},
      {"state 4", false, false, 0, 4, {10, 10, 5}},
      {"state 3", false, false, 0, 3, {11, 10, 5}},
      {"action 2", false, false, 2, 0, {10, 10, 5}},
      {"action 89", false, false, 89, 0, {10, 10, 5}},
      {"action 95", false, false, 95, 0, {10, 10, 5}},
      {"action 88", false, false, 88, 0, {11, 10, 5}},
      {"action 90", false, false, 90, 0, {11, 10, 5}},
      {"action 96", false, false, 96, 0, {11, 10, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.wallEast) modtest::HeroWorld::Box({11.0f, 8.0f, 4.0f}, {11.5f, 10.5f, 8.0f});
    if (c.wallsAround) {
      modtest::HeroWorld::Box({8.0f, 10.8f, 4.0f}, {12.0f, 11.2f, 8.0f});
      modtest::HeroWorld::Box({8.0f, 8.8f, 4.0f}, {12.0f, 9.2f, 8.0f});
    }
    Place(companion_, {10, 10, 5});
    Place(player_, {9.5f, 10, 7});
    Play(companion_, c.action);
    ASSERT_EQ(AI_EvalFunc_ACTGetAction_C(companion_), c.action);
    SetInt(mi_State, c.state);
    float out = -1.0f;
    Selun_fn_StandOff(companion_, &out);
    const V at = Where(companion_);
    EXPECT_NEAR(at.x, c.to.x, 1e-4f);
    EXPECT_NEAR(at.y, c.to.y, 1e-4f);
    EXPECT_EQ(at.z, 5.0f);
    EXPECT_EQ(out, c.to.x != 10.0f ? 1.0f : 0.0f);
  }
}

// Her edge check looks one step ahead of her, down past her feet: ground
// there is no edge; none there, or ground only under her, is one.
TEST_F(SelunServices, HerEdgeCheckLooksForGroundOneStepAhead) {
  const struct {
    const char* what;
    bool ground;
    V groundMin, groundMax;
    i32 edge;
  } cases[] = {
      {"ground ahead", true, {8, 7, 3.5f}, {12, 12, 4}, 0},
      {"ground only under her", true, {8, 9.5f, 3.5f}, {12, 12, 4}, 1},
      {"ground too deep", true, {8, 7, 1.0f}, {12, 12, 1.8f}, 1},
      {"nothing", false, {}, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.ground) modtest::HeroWorld::Box(c.groundMin, c.groundMax);
    Place(companion_, {10, 10, 4});
    const V south{0, -1, 0};
    AI_EvalFunc_OBJSetSight_C(companion_, &south);
    i32 out = -1;
    Selun_fn_DetectEdge(companion_, &out);
    EXPECT_EQ(out, c.edge);
  }
}

// Before a line she turns her head to the hero's: the look target points
// from her head to his, and the look holds for the given seconds.
TEST_F(SelunServices, SheTurnsHerHeadToTheHeroBeforeALine) {
  Place(companion_, {0, 0, 0});
  Place(player_, {3, 0, 4});
  SetFloat(mf_LookWeight, 0.0f);
  Selun_fn_TurnHeadForLine(companion_, 3.0f);
  V look{};
  MOD_GetVector(VarsOf(companion_), mv_LookTarget, &look);
  EXPECT_NEAR(look.x, 0.6f, 1e-6f);
  EXPECT_NEAR(look.y, 0.0f, 1e-6f);
  EXPECT_NEAR(look.z, 0.8f, 1e-6f);
  EXPECT_EQ(Float(mf_LookWeight), 3.0f);
  // The hero on her head: no direction, nothing changes.
  Place(player_, {0, 0, 0});
  Selun_fn_TurnHeadForLine(companion_, 1.0f);
  EXPECT_EQ(Float(mf_LookWeight), 3.0f);
}

class SelunBanter : public SelunServices {
 protected:
  void SetUp() override {
    SelunServices::SetUp();
    Place(companion_, {0, 0, 0});
    LookAtHer();
    Near(true);
  }
  void TearDown() override {
    World()->dst_View[0].pst_DisplayData = savedDisplay_;
    SelunServices::TearDown();
  }
  // View 0 of the world looks at her head (1.5 above her feet at the
  // origin) through the middle of the screen.
  void LookAtHer() {
    display_.l_Width = 640;
    display_.l_Height = 480;
    display_.st_ViewSettings = {0, 1.0f, 0.75f, 0};
    CAM_tdst_Camera& cam = display_.st_Camera;
    CAM_Init(&cam);
    cam.f_FieldOfVision = 1.5707964f;
    cam.f_FocalX = cam.f_FocalY = 320.0f;
    cam.f_CenterX = 320.0f;
    cam.f_CenterY = 240.0f;
    cam.f_ViewportWidth = 640.0f;
    cam.f_ViewportHeight = 480.0f;
    WOR_tdst_View* view = &World()->dst_View[0];
    savedDisplay_ = view->pst_DisplayData;
    view->pst_DisplayData = &display_;
    MATH_SetIdentityMatrix(&view->st_CameraMatrix);
    CAM_SetObjectMatrix(&cam, &view->st_CameraMatrix);
    CAM_ComputeViewMatrix(&cam);
    const V middle{0.5f, 0.5f, 4.0f};
    V seen{0, 0, 0};
    AI_EvalFunc_CAMUnprojectPoint_C(0, &middle, &seen);
    view->st_CameraMatrix.T = V{-seen.x, -seen.y, 1.5f - seen.z};
    CAM_SetObjectMatrix(&cam, &view->st_CameraMatrix);
    CAM_ComputeViewMatrix(&cam);
    const V head{0, 0, 1.5f};
    V back{0, 0, 0};
    AI_EvalFunc_CAMProjectPoint_C(0, &head, &back);
    ASSERT_NEAR(back.x, 0.5f, 1e-3f);
    ASSERT_NEAR(back.y, 0.5f, 1e-3f);
  }
  // The camera's look view shows her (or not), the hero 5 units away (or
  // 30).
  void InView(bool in) { camtest::CameraVars(view_)->mi_ViewMode = in ? 1 : 0; }
  void Near(bool near) {
    InView(near);
    Place(player_, near ? V{3, 4, 0} : V{30, 0, 0});
  }
  GDI_tdst_DisplayData display_{};
  GDI_tdst_DisplayData* savedDisplay_ = nullptr;
  // n banter updates of 0.5 s.
  void Updates(int n) {
    for (int i = 0; i < n; ++i) Selun_UpdateBanter(companion_);
  }
  Strings Lines() { return Calls({"AI_EvalFunc_SNDPlayVoice_C", "Selun_fn_TurnHeadForLine", "CAM_Main_EndSequence"}); }
  std::string Her(i32 line, const char* delay) const {
    return "AI_EvalFunc_SNDPlayVoice_C " + W(companion_) + " " + std::to_string(topic_) + " " + std::to_string(line) +
           " 0 " + delay;
  }
  std::string Hero(i32 line, const char* delay) const {
    return "AI_EvalFunc_SNDPlayVoice_C " + W(player_) + " " + std::to_string(topic_) + " " + std::to_string(line) +
           " 0 " + delay;
  }
  std::string Head() const { return "Selun_fn_TurnHeadForLine " + W(companion_) + " 1"; }
  std::string EndView() const { return "CAM_Main_EndSequence " + W(view_); }
  i32 topic_ = 1;
};

// Near the hero: line 1 after more than 5 s, line 3 after more than 8 s
// more; the lines by topic; back to state 0 after more than 30 s apart.
TEST_F(SelunBanter, SheGreetsAfterFiveSecondsAndTalksAfterEightMore) {
  const char* d01 = "0.100000001";
  for (i32 topic : {1, 2, 3, 4, 5, 6, 9, 0}) {
    SCOPED_TRACE(topic);
    topic_ = topic;
    SetInt(mi_VoiceBank, topic);
    SetInt(i_ChatState, 0);
    SetFloat(f_NearTime, 0);
    Near(true);
    Updates(10);  // 5.0 s: not yet
    EXPECT_EQ(Int(i_ChatState), 0);
    EXPECT_TRUE(Lines().empty());
    Updates(1);
    EXPECT_EQ(Int(i_ChatState), 1);
    EXPECT_EQ(Float(f_NearTime), 0.0f);
    Strings greet = {Head(), Her(1, d01)};
    if (topic == 5 || topic == 6) greet.push_back(Hero(0, "1"));
    EXPECT_EQ(Lines(), greet);
    Updates(16);  // 8.0 s: not yet
    EXPECT_EQ(Int(i_ChatState), 1);
    Updates(1);
    EXPECT_EQ(Int(i_ChatState), 3);
    Strings talk;
    if (topic >= 1 && topic <= 4) talk = {Head(), Her(3, d01), Hero(2, d01)};
    if (topic == 1 || topic == 2) talk.push_back(EndView());
    if (topic == 5 || topic == 6) talk = {Hero(2, d01), Head(), Her(3, d01)};
    EXPECT_EQ(Lines(), talk);
    // Topics 1 and 2 end the camera's look view.
    EXPECT_EQ(camtest::CameraVars(view_)->mi_ViewMode, topic == 1 || topic == 2 ? 0 : 1);
    Near(true);
    Updates(4);
    EXPECT_TRUE(Lines().empty());
    Near(false);
    Updates(60);  // 30.0 s apart: not yet
    EXPECT_EQ(Int(i_ChatState), 3);
    Updates(1);
    EXPECT_EQ(Int(i_ChatState), 0);
    EXPECT_TRUE(Lines().empty());
  }
}

// Leaving her after the greeting: the hero's remark for topics 1 and 2,
// state 2; near again for more than 1.5 s: line 3 by topic.
TEST_F(SelunBanter, LeavingAfterTheGreetingEndsTheTalkWhenBackNear) {
  const char* d01 = "0.100000001";
  for (i32 topic : {1, 3, 4, 5, 7}) {
    SCOPED_TRACE(topic);
    topic_ = topic;
    SetInt(mi_VoiceBank, topic);
    SetInt(i_ChatState, 1);
    SetInt(b_WasNear, 1);
    Near(false);
    Updates(1);
    EXPECT_EQ(Int(i_ChatState), 2);
    EXPECT_EQ(Lines(), topic == 1 ? Strings{Hero(0, "1")} : Strings{});
    Near(true);
    Updates(3);  // 1.5 s: not yet
    EXPECT_EQ(Int(i_ChatState), 2);
    Updates(1);
    EXPECT_EQ(Int(i_ChatState), 3);
    Strings talk;
    if (topic == 1) talk = {Head(), Her(3, d01), Hero(2, d01), EndView()};
    if (topic == 3 || topic == 4) talk = {Head(), Her(3, "1"), Hero(2, d01), EndView()};
    if (topic == 5) talk = {Hero(2, d01), Head(), Her(3, d01)};
    EXPECT_EQ(Lines(), talk);
  }
}

// Near means in the camera's look view, her head in the middle half of the
// screen, and within 8 units.
TEST_F(SelunBanter, NearNeedsTheViewAndEightUnits) {
  struct Case {
    bool inView;
    V her, hero;
    bool near;
  } cases[] = {{true, {0, 0, 0}, {3, 4, 0}, true},     {false, {0, 0, 0}, {3, 4, 0}, false},
               {true, {0, 0, 0}, {0, 0, 8.0f}, false}, {true, {0, 0, 0}, {0, 7.9f, 0}, true},
               {true, {6, 6, 3}, {6, 7, 3}, false}};  // her head off the middle
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inView << " " << c.her.x << " " << c.her.z << " " << c.hero.y);
    InView(c.inView);
    Place(companion_, c.her);
    Place(player_, c.hero);
    SetFloat(f_NearTime, 1.0f);
    SetFloat(f_ApartTime, 1.0f);
    Updates(1);
    EXPECT_EQ(Float(f_NearTime), c.near ? 1.5f : 0.0f);
    EXPECT_EQ(Float(f_ApartTime), c.near ? 0.0f : 1.5f);
    EXPECT_EQ(Int(b_WasNear), c.near ? 1 : 0);
  }
}

// While the voice queue is busy her lines are not said, and the states go
// on.
TEST_F(SelunBanter, ABusyVoiceQueueSaysNoLine) {
  StartSound();
  CVoiceManager::GetInstance()->QueueLine(nullptr, smalltest::kSoundA, 0, 100.0f);
  ASSERT_FALSE(AI_EvalFunc_SNDVoiceQueueEmpty_C());
  SetInt(mi_VoiceBank, 1);
  Updates(11);
  EXPECT_EQ(Int(i_ChatState), 1);
  EXPECT_TRUE(Lines().empty());
}

// Her comment line: pending, asked less than 3 s ago, 5 s after her last
// comment, the hero within 5 units with her in sight from 1.5 above him;
// the line only into an empty voice queue, the comment done either way.
TEST_F(SelunBanter, HerCommentNeedsARecentRequestAPauseAndSight) {
  Solidify(companion_, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 2.0f});
  struct Case {
    const char* name;
    float requestAgo, lastAgo;
    i32 pending;
    V hero;
    bool wall, busy;
    i32 pendingAfter;
    bool said;
  } cases[] = {
      {"in sight", 1.0f, 6.0f, 1, {3, 0, 0}, false, false, 0, true},
      {"not pending", 1.0f, 6.0f, 0, {3, 0, 0}, false, false, 0, false},
      {"asked 3 s ago", 3.0f, 6.0f, 1, {3, 0, 0}, false, false, 1, false},
      {"commented 4 s ago", 1.0f, 4.0f, 1, {3, 0, 0}, false, false, 1, false},
      {"too far", 1.0f, 6.0f, 1, {5.1f, 0, 0}, false, false, 1, false},
      {"voice queue busy", 1.0f, 6.0f, 1, {3, 0, 0}, false, true, 0, false},
      {"behind a wall", 1.0f, 6.0f, 1, {3, 0, 0}, true, false, 1, false},  // the wall stays,
  };
  OBJ_tdst_GameObject* wall = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Near(false);
    Place(player_, c.hero);
    if (c.wall && !wall) wall = HeroWorld::Box({1.4f, -3, -1}, {1.6f, 3, 5});
    if (c.busy) {
      StartSound();
      CVoiceManager::GetInstance()->QueueLine(nullptr, smalltest::kSoundA, 0, 100.0f);
    }
    SetInt(mi_VoiceBank, 4);
    SetFloat(mf_RemarkArmed, static_cast<float>(c.pending));
    SetFloat(mf_RemarkArmTime, ENG_gf_GameTime - c.requestAgo);
    const float last = ENG_gf_GameTime - c.lastAgo;
    SetFloat(mf_LastGreetTime, last);
    calls_.Clear();
    Selun_UpdateNearHero(companion_);
    EXPECT_EQ(Float(mf_RemarkArmed), static_cast<float>(c.pendingAfter));
    EXPECT_EQ(Float(mf_LastGreetTime), c.pending && !c.pendingAfter ? ENG_gf_GameTime : last);
    const Strings line = {"Selun_fn_TurnHeadForLine " + W(companion_) + " 3",
                          "AI_EvalFunc_SNDPlayVoice_C " + W(companion_) + " 4 7 0 1"};
    EXPECT_EQ(Calls({"Selun_fn_TurnHeadForLine", "AI_EvalFunc_SNDPlayVoice_C"}), c.said ? line : Strings{});
  }
}

// The hero within the range: in sight without the ray test; the range is
// three-dimensional.
TEST_F(SelunServices, TheHeroIsInSightWithinTheRange) {
  struct Case {
    V hero;
    float range;
    i32 inSight;
  } cases[] = {{{3, 4, 0}, 5.0f, 1}, {{3, 4, 0.1f}, 5.0f, 0}, {{0, 0, 5}, 5.0f, 1}, {{0, 0, -6}, 5.0f, 0}};
  Place(companion_, {0, 0, 0});
  for (const Case& c : cases) {
    Place(player_, c.hero);
    i32 out = 9;
    Selun_IsHeroInSight(companion_, &out, c.range, 0, 1.5f);
    EXPECT_EQ(out, c.inSight);
  }
}

// The demo rig's owner: one item of 30 frames at 60 per second (0.5 s), and
// bones on channels 0, 1 and 2.
class SelunRig : public SelunServices {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    for (auto& [key, bytes] : anitool::RigFiles(keys_)) b.AddFile(key, bytes);
  }
  void SetUp() override {
    SelunServices::SetUp();
    P32<void> slot;
    LOA_AddRequest(keys_.owner, &slot, OBJ_LoadGaoFile, LOA_kMustExist);
    LOA_Resolve();
    owner_ = static_cast<OBJ_tdst_GameObject*>(slot.get());
    ASSERT_NE(owner_, nullptr);
    WOR_PrepareObject(World(), owner_, false, true);
    AI_EvalFunc_ACTSetAction_C(owner_, 0);
  }
  void TearDown() override {
    if (owner_) {
      WOR_DetachObject(World(), owner_);
      OBJ_GameObject_Remove(owner_, 0);
    }
    SelunServices::TearDown();
    WOR_FlushDeferredDeletions(1);
  }
  anitool::RigKeys keys_ = anitool::DemoRigKeys();
  OBJ_tdst_GameObject* owner_ = nullptr;
};

// Layer 0's weight makes the item last the time, never above 255; seconds
// not above 0 leave it.
TEST_F(SelunRig, FittingTheItemTimeNeverSetsAWeightAbove255) {
  ASSERT_FLOAT_EQ(AI_EvalFunc_ACTGetItemDuration_C(owner_, 0, 0), 0.5f);
  struct Case {
    float seconds, expected;
  } cases[] = {{0.1f, 150.0f}, {1.0f, 15.0f}, {0.05f, 255.0f}, {0.01f, 255.0f}, {0.0f, 30.0f}, {-1.0f, 30.0f},
               {std::numeric_limits<float>::quiet_NaN(), 30.0f}};
  for (const Case& c : cases) {
    AI_EvalFunc_ANISetLayerWeight_C(owner_, 0, 30.0f);
    Selun_FitItemTime(owner_, c.seconds);
    EXPECT_FLOAT_EQ(AI_EvalFunc_ANIGetLayerWeight_C(owner_, 0), c.expected) << c.seconds;
  }
}

// The props: channel 2 of the three (7, 2, 9) exists on the rig and is
// hidden and deactivated, then shown; the missing channel 10 is skipped.
TEST_F(SelunRig, ThePropsOnBoneChannelsShowAndHide) {
  OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(owner_, 2);
  ASSERT_NE(bone, nullptr);
  const u32 kOff = OBJ_C_StatusFlag_NotDisplayed | OBJ_C_StatusFlag_Disabled;
  Selun_ShowBoneObjects(owner_, 0);
  EXPECT_EQ(bone->ul_StatusFlags & kOff, kOff);
  Selun_ShowBoneObjects(owner_, 1);
  EXPECT_EQ(bone->ul_StatusFlags & kOff, 0u);
  Selun_ShowBone10Object(owner_, 0);
  EXPECT_EQ(bone->ul_StatusFlags & kOff, 0u);
}

}  // namespace

}  // namespace selun_services_test
