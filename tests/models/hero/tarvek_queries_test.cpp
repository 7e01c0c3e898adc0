// What other models ask the hero and what the hero tells the objects it
// touches: move ratings, readiness and availability, the camera focus, the
// push and hit of touched objects, the special actor's message, the sounds
// of a held object, and the fit of an action's frequency to a time.
#include "ai/ai_pending_calls.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ani/ani_writer.h"
#include "engine/obj/gao_load.h"
#include "engine/world/world_manage.h"
#include "models/camera/camera/camera.h"
#include "models/hero/hero_hub.h"
#include "models/hero/tarvek_leaf_world.h"

namespace tarvek_queries_test {

namespace {

using leaftest::ExpectVec;
using leaftest::V;

class TarvekQueries : public herohub::WithHub<leaftest::LeafWorld> {
 protected:
  static constexpr u32 kCamModel = 0x6E000051u, kCamVars = 0x6E000052u, kCamInstance = 0x6E000053u;
  void SetUp() override {
    LeafWorld::SetUp();
    LoadLeaf();
  }
  // The main camera's files beside the hero's, for tests that need a real camera.
  void AddFiles(bigtool::BigFileBuilder& b) override {
    LeafWorld::AddFiles(b);
    herohub::WriteModels(b);
    herohub::WriteLevelModels(b);
    aitool::Vars cam;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(CAM_gst_MainModel, {}), &cam, &error)) << error;
    b.AddFile(kCamVars, aitool::VarsFile(cam));
    b.AddFile(kCamModel, aitool::ModelFile({{kCamVars, ".ova"}}));
    b.AddFile(kCamInstance, aitool::InstanceFile(kCamModel, 0));
  }
  // A camera object with the main camera's variables under the camera key.
  CAM_Main_tdst_Vars* RealCamera() {
    camera_ = Object(AI_LoadUniverseInstance(kCamInstance));
    Bind(leaftest::kCameraObject, camera_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    return CAM_Main_Vars(camera_->pst_Behaviour->pst_AIInstance.get());
  }
  i32 Pushed() {
    i32 out = -1;
    Tarvek_fn_bPushTouchedObjects(hero_, COL_C_ReportWall, &out);
    return out;
  }
  // The push step the box was given ("x y z" of its direction), or "none";
  // the box is made ready for the next push.
  static std::string PushOf(OBJ_tdst_GameObject* box) {
    u8* v = VarsOfObject(box);
    if (MOD_GetInt(v, IOBOX_C_Pushing) != 1) return "none";
    EXPECT_EQ(MOD_GetFloat(v, IOBOX_C_PushDistance), 0.3f);
    MATH_tdst_Vector d;
    MOD_GetVector(v, IOBOX_C_PushDirection, &d);
    MOD_SetInt(v, IOBOX_C_Pushing, 0);
    char text[64];
    std::snprintf(text, sizeof text, "%g %g %g", d.x, d.y, d.z);
    return text;
  }
  aitest::PendingCalls calls_;
};

TEST_F(TarvekQueries, RatingsFollowTheSubStateTableAndTheActionWhereItSaysSo) {
  struct Case {
    i32 behaviour, subState, action;
    i32 rating, byAction;
  } cases[] = {
      // Every row of the table, with an action that no row by action knows.
      {3, 1101, 7, 50, 50},    {3, 1136, 7, 50, 50},    {3, 1808, 7, 50, 50},    {3, 1126, 7, 50, 0},
      {3, 1128, 7, 110, 50},   {3, 1129, 7, 110, 50},   {3, 1132, 7, 0, 50},     {3, 1103, 7, 70, 70},
      {3, 1107, 7, 70, 70},    {3, 1120, 7, 70, 70},    {3, 1106, 7, 0, 0},      {3, 1110, 7, 110, 110},
      {3, 1111, 7, 110, 110},  {3, 1112, 7, 0, 110},    {3, 1131, 7, 0, 110},    {3, 1124, 7, 190, 190},
      {3, 1125, 7, 190, 0},    {3, 1140, 7, 156, 156},  {3, 1143, 7, 211, 0},    {3, 1144, 7, 211, 0},
      {3, 1145, 7, 211, 0},    {3, 1603, 7, 211, 0},    {3, 1803, 7, 220, 220},  {3, 1804, 7, 220, 220},
      {3, 1805, 7, 220, 220},  {3, 1807, 7, 220, 220},  {3, 1806, 7, 230, 230},  {3, 4242, 7, 0, 0},
      // By action, and behaviour 9 first.
      {3, 1106, 523, 0, 131},  {3, 1106, 481, 0, 50},   {3, 1125, 482, 190, 50}, {3, 1126, 524, 50, 50},
      {3, 4242, 523, 0, 131},  {3, 1132, 523, 0, 50},   {9, 1124, 0, 20, 190},   {9, 4242, 523, 20, 131},
  };
  Tarvek_tdst_Vars* v = Vars();
  for (const Case& c : cases) {
    v->i_Behaviour = c.behaviour;
    v->i_SubState = c.subState;
    v->i_CurrentAction = c.action;
    i32 rating = -1, byAction = -1;
    Tarvek_GetActionRating(hero_, &rating);
    Tarvek_GetActionRatingByAction(hero_, &byAction);
    EXPECT_EQ(rating, c.rating) << c.behaviour << " " << c.subState << " " << c.action;
    EXPECT_EQ(byAction, c.byAction) << c.behaviour << " " << c.subState << " " << c.action;
  }
}

TEST_F(TarvekQueries, AvailabilityQueriesReadTheirVariables) {
  Tarvek_tdst_Vars* v = Vars();
  struct Case {
    i32 behaviour, subState, currentAction, input;
    i32 grounded, not89, free;
  } cases[] = {
      {3, 1031, 0, 1, 1, 1, 1},   {4, 1031, 0, 1, 0, 1, 0},   {3, 1031, 523, 1, 0, 1, 1},
      {3, 1031, 89, 1, 1, 0, 1},  {3, 1031, 0, 0, 1, 1, 0},   {18, 1031, 0, 1, 1, 1, 0},
      {3, 1074, 0, 1, 1, 1, 0},   {3, 1101, 0, 1, 1, 1, 0},   {21, 2102, 0, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    v->i_Behaviour = c.behaviour;
    v->i_SubState = c.subState;
    v->i_CurrentAction = c.currentAction;
    v->b_InputEnabled = c.input;
    i32 grounded = -1, not89 = -1, free = -1;
    Tarvek_fn_bIsGroundedAndFree(hero_, &grounded);
    Tarvek_fn_bIsNotInAction89(hero_, &not89);
    Tarvek_fn_bIsFreeForInteraction(hero_, &free);
    EXPECT_EQ(grounded, c.grounded) << c.behaviour << " " << c.subState << " " << c.currentAction;
    EXPECT_EQ(not89, c.not89) << c.currentAction;
    EXPECT_EQ(free, c.free) << c.behaviour << " " << c.subState << " " << c.input;
  }
  v->b_InteractionDone = 1;
  v->b_Dead = 1;
  i32 done = -1, trap = -1, ready = -1;
  Tarvek_fn_bIsInteractionDone(hero_, &done);
  Tarvek_fn_iGetTrapState(hero_, &trap);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(trap, 1);
  v->i_Behaviour = 10;
  v->b_SwordDrawn = 1;
  Tarvek_fn_bIsReadyToFight(hero_, &ready);
  EXPECT_EQ(ready, 1);
  v->b_SwordDrawn = 0;
  Tarvek_fn_bIsReadyToFight(hero_, &ready);
  EXPECT_EQ(ready, 0);
}

TEST_F(TarvekQueries, TheHeadPositionIsTheHeadPointsOrZeroWithoutOne) {
  V out{9, 9, 9};
  Tarvek_fn_vGetHeadPosition(hero_, &out);
  ExpectVec(out, V{0, 0, 0});
  OBJ_tdst_GameObject* head = Loose();
  OBJ_pst_GetAbsoluteMatrix(head)->T = V{1, 2, 3};
  Vars()->o_HeadPoint.Set(head);
  Tarvek_fn_vGetHeadPosition(hero_, &out);
  ExpectVec(out, V{1, 2, 3});
}

// The camera's hero point mode follows the focus point (0 for a zero point,
// -0 included); only a change restarts the camera's blend.
TEST_F(TarvekQueries, AZeroFocusPointTellsTheCameraNoneMinusZeroIncluded) {
  CAM_Main_tdst_Vars* cam = RealCamera();
  ASSERT_NE(cam, nullptr);
  struct Case {
    V point;
    i32 mode;
    size_t blends;
  } cases[] = {{{0, 0, 1}, 1, 1}, {{0, -0.0f, 0}, 0, 1}, {{0, 0, 0}, 0, 0}, {{-0.5f, 0, 0}, 1, 1}, {{0, 2, 0}, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point.x + 10 * c.point.y + 100 * c.point.z);
    calls_.Clear();
    Tarvek_fn_SetCameraFocusPoint(hero_, &c.point);
    EXPECT_EQ(cam->mi_HeroPointMode, c.mode);
    EXPECT_EQ(calls_.Named("CAM_Main_StartBlend").size(), c.blends);
    V back;
    Tarvek_fn_vGetCameraFocusPoint(hero_, &back);
    ExpectVec(back, c.point);
  }
}

// The camera asks for the focus point as its hero point while the hero has
// switched it on, and for the hero's position otherwise; an object without
// the hero's variables has no focus point.
TEST_F(TarvekQueries, TheCameraTakesTheFocusPointAsHeroPointWhileItIsOn) {
  CAM_Main_tdst_Vars* cam = RealCamera();
  ASSERT_NE(cam, nullptr);
  const V focus{1.5f, -2.0f, 3.25f};
  Tarvek_fn_SetCameraFocusPoint(hero_, &focus);
  ASSERT_EQ(cam->mi_HeroPointMode, 1);
  V point{9, 9, 9};
  Tarvek_GetSpecialPoint(hero_, &point);
  ExpectVec(point, focus);
  CAM_Main_GetHeroPosition(camera_, &point);
  ExpectVec(point, focus);
  const V none{0, 0, 0};
  Tarvek_fn_SetCameraFocusPoint(hero_, &none);
  ASSERT_EQ(cam->mi_HeroPointMode, 0);
  V at;
  AI_EvalFunc_OBJGetPosition_C(hero_, &at);
  CAM_Main_GetHeroPosition(camera_, &point);
  ExpectVec(point, at);
  point = V{9, 9, 9};
  Tarvek_GetSpecialPoint(camera_, &point);
  ExpectVec(point, none);
  EXPECT_TRUE(calls_.Named("Tarvek_GetSpecialPoint").empty());
}

TEST_F(TarvekQueries, FacingAMechanismAsksTheHubUnlessOnSurface53) {
  MakeHub();
  const V at{1, 2, 3};
  AI_EvalFunc_OBJSetPosition_C(hero_, &at);
  // On surface 53 the answer is 1 without a look at the source ahead (of
  // kind 2, which would answer 0).
  OBJ_tdst_GameObject* ahead = MakeSource(V{1, 0, 3}, 2, 1.0f);
  Vars()->b_OnSurface53 = 1;
  i32 out = -1;
  Tarvek_fn_bCheckFacingMechanism(hero_, &out);
  EXPECT_EQ(out, 1);
  IO_ListenerHub_UnregisterObject(hub_, 12, ahead);
  Vars()->b_OnSurface53 = 0;
  // The search: type 12 within 3.0 of the hero, between its height - 0.5
  // and + 2.0; the kind of the power source it finds decides (1 only).
  struct Case {
    const char* what;
    i32 type;
    V where;
    i32 kind;
    i32 out;
  } cases[] = {
      {"ahead of kind 1", 12, {1, 0, 3}, 1, 1},
      {"behind too", 12, {1, 4.9f, 3}, 1, 1},
      {"of another kind", 12, {1, 0, 3}, 2, 0},
      {"of kind 0", 12, {1, 0, 3}, 0, 0},
      {"beyond 3.0", 12, {1, -1.1f, 3}, 1, 0},
      {"below the band", 12, {1, 1, 2.4f}, 1, 0},
      {"at the band's foot", 12, {1, 1, 2.6f}, 1, 1},
      {"at the band's top", 12, {1, 1, 4.9f}, 1, 1},
      {"above the band", 12, {1, 1, 5.1f}, 1, 0},
      {"another type", 10, {1, 1, 3}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* o = LevelObject(herohub::kSourceInstance, c.where, c.type);
    MOD_SetInt(VarsOfObject(o), IOPOWER_C_Kind, c.kind);
    out = -1;
    Tarvek_fn_bCheckFacingMechanism(hero_, &out);
    EXPECT_EQ(out, c.out);
    IO_ListenerHub_UnregisterObject(hub_, c.type, o);
  }
}

TEST_F(TarvekQueries, ASingleTouchedObjectIsPushedOnlyAfterTwoSecondsOfAirOrWhileWalkingToATarget) {
  OBJ_tdst_GameObject* box = Modelled(leaftest::kPushedInstance, V{3, 4, 5});
  Touch(0, box);
  Tarvek_tdst_Vars* v = Vars();
  v->f_AirStartTime = 8.5f;
  EXPECT_EQ(Pushed(), 0);
  EXPECT_EQ(PushOf(box), "none");
  // The box takes a push step along the flat direction from the hero to it.
  v->f_AirStartTime = 8.0f;
  EXPECT_EQ(Pushed(), 1);
  EXPECT_EQ(PushOf(box), "0.6 0.8 0");
  v->f_AirStartTime = 9.9f;
  v->b_WalkToTarget = 1;
  EXPECT_EQ(Pushed(), 1);
  EXPECT_EQ(PushOf(box), "0.6 0.8 0");
  // A box already tipping or falling takes no push step.
  MOD_SetInt(VarsOfObject(box), IOBOX_C_MoveState, 1);
  EXPECT_EQ(Pushed(), 1);
  EXPECT_EQ(PushOf(box), "none");
}

TEST_F(TarvekQueries, TwoTouchedObjectsArePushedAtOnceButOnlyThoseOfThePushedModel) {
  OBJ_tdst_GameObject* a = Modelled(leaftest::kPushedInstance, V{1, 0, 0});
  OBJ_tdst_GameObject* b = Modelled(leaftest::kPushedInstance, V{0, 1, 0});
  OBJ_tdst_GameObject* other = Modelled(leaftest::kHitInstance, V{0, 0, 1});
  Vars()->f_AirStartTime = 10.0f;
  Touch(0, a);
  EXPECT_EQ(Pushed(), 0);  // alone, in the air for less than 2 s
  Touch(1, other);
  Touch(2, b);
  EXPECT_EQ(Pushed(), 1);
  EXPECT_EQ(PushOf(a), "1 0 0");
  EXPECT_EQ(PushOf(b), "0 1 0");
  // Objects of another model alone push nothing, two or not.
  World()->l_NbReports = 0;
  Touch(0, other);
  Touch(1, Modelled(leaftest::kHitInstance, V{0, 2, 0}));
  calls_.Clear();
  EXPECT_EQ(Pushed(), 0);
  // A report outside the mask is not looked at.
  World()->l_NbReports = 0;
  Touch(0, a, COL_C_ReportGround);
  Touch(1, b, COL_C_ReportGround);
  calls_.Clear();
  EXPECT_EQ(Pushed(), 0);
  EXPECT_EQ(PushOf(a), "none");
  EXPECT_EQ(PushOf(b), "none");
}

TEST_F(TarvekQueries, HitObjectsGetTheHitMessageAndNeedTwoIgnoresOneAlone) {
  OBJ_tdst_GameObject* target = Modelled(leaftest::kHitInstance, V{1, 0, 0});
  Touch(0, target);
  i32 out = -1;
  Tarvek_fn_bHitTouchedObjects(hero_, COL_C_ReportWall, 1, &out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(target), 0);
  Tarvek_fn_bHitTouchedObjects(hero_, COL_C_ReportWall, 0, &out);
  EXPECT_EQ(out, 1);
  ASSERT_EQ(AI_EvalFunc_MSGGetNumber_C(target), 1);
  AI_tdst_Message m = *AI_EvalFunc_MSGGetNext_C(target);
  EXPECT_EQ(m.pst_Sender.get(), hero_);
  EXPECT_EQ(m.pst_Object.get(), nullptr);
  EXPECT_EQ(m.f_Float1, 1000.0f);
  EXPECT_EQ(m.f_Float2, 0.0f);
  EXPECT_EQ(m.i_Type, 788);
  EXPECT_EQ(m.i_Value, 0);
  EXPECT_EQ(m.i_Id, 1);
  // Two touched objects act with need two; only the hit model's get the message.
  OBJ_tdst_GameObject* box = Modelled(leaftest::kPushedInstance, V{0, 1, 0});
  Touch(1, box);
  Tarvek_fn_bHitTouchedObjects(hero_, COL_C_ReportWall, 1, &out);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(target), 1);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(box), 0);
}

TEST_F(TarvekQueries, TheSpecialActorIsToldWhenThereIsOne) {
  OBJ_tdst_GameObject* about = Loose();
  Tarvek_fn_NotifySpecialActor(hero_, 333, about);  // no special actor: nothing
  OBJ_tdst_GameObject* special = Modelled(leaftest::kHitInstance, V{0, 0, 0});
  AI_EvalFunc_AISetActorSlot_C(special, 1);
  Tarvek_fn_NotifySpecialActor(hero_, 333, about);
  ASSERT_EQ(AI_EvalFunc_MSGGetNumber_C(special), 1);
  AI_tdst_Message m = *AI_EvalFunc_MSGGetNext_C(special);
  EXPECT_EQ(m.pst_Sender.get(), hero_);
  EXPECT_EQ(m.pst_Object.get(), about);
  EXPECT_EQ(m.i_Type, 333);
  EXPECT_EQ(m.i_Id, 2);
  EXPECT_EQ(m.f_Float1, 0.0f);
}

// The box's own sound events: start and loop when the push begins, the stop
// sound at the end.
TEST_F(TarvekQueries, HeldObjectSoundsPlayOnlyForTypeOneAndTheEndStopsTheLoop) {
  test::GameSound sound(herohub::PushSounds());
  ASSERT_TRUE(sound.ok());
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* held = Modelled(leaftest::kPushedInstance, V{0, 1, 0});
  MOD_SetInt(VarsOfObject(held), IOBOX_C_PushStartSound, static_cast<i32>(herohub::kPushStart));
  MOD_SetInt(VarsOfObject(held), IOBOX_C_PushLoopSound, static_cast<i32>(herohub::kPushLoop));
  MOD_SetInt(VarsOfObject(held), IOBOX_C_PushStopSound, static_cast<i32>(herohub::kPushStop));
  sound.NewPlays();
  v->o_InteractionObject.Set(held);
  v->i_PushPullSound = -2;
  v->i_PushPullType = 2;
  Tarvek_fn_UpdateInteractionLoopSound(hero_);
  Tarvek_fn_PlayInteractionEndSound(hero_);
  EXPECT_TRUE(herohub::PlayedEvents(sound).empty());
  EXPECT_EQ(v->i_PushPullSound, -2);
  v->i_PushPullType = 1;
  Tarvek_fn_UpdateInteractionLoopSound(hero_);
  EXPECT_EQ(herohub::PlayedEvents(sound), (std::vector<u32>{herohub::kPushStart, herohub::kPushLoop}));
  EXPECT_NE(v->i_PushPullSound, -2);
  // While the loop plays nothing starts again.
  Tarvek_fn_UpdateInteractionLoopSound(hero_);
  EXPECT_TRUE(herohub::PlayedEvents(sound).empty());
  Tarvek_fn_PlayInteractionEndSound(hero_);
  EXPECT_EQ(herohub::PlayedEvents(sound), std::vector<u32>{herohub::kPushStop});
  EXPECT_EQ(v->i_PushPullSound, -2);
  // A box without sounds plays none.
  for (u32 at : {IOBOX_C_PushStartSound, IOBOX_C_PushLoopSound, IOBOX_C_PushStopSound})
    MOD_SetInt(VarsOfObject(held), at, 0);
  Tarvek_fn_UpdateInteractionLoopSound(hero_);
  Tarvek_fn_PlayInteractionEndSound(hero_);
  EXPECT_TRUE(herohub::PlayedEvents(sound).empty());
}

// The demo rig's owner beside the hero: its actions have one item of 30
// frames played at 60 per second (0.5 s).
class TarvekFit : public TarvekQueries {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    TarvekQueries::AddFiles(b);
    for (auto& [key, bytes] : anitool::RigFiles(keys_)) b.AddFile(key, bytes);
  }
  void SetUp() override {
    TarvekQueries::SetUp();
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
    TarvekQueries::TearDown();
    WOR_FlushDeferredDeletions(1);
  }
  anitool::RigKeys keys_ = anitool::DemoRigKeys();
  OBJ_tdst_GameObject* owner_ = nullptr;
};

TEST_F(TarvekFit, TheLayerFrequencyMakesTheCurrentItemLastTheTimeUpTo255) {
  ASSERT_FLOAT_EQ(AI_EvalFunc_ACTGetItemDuration_C(owner_, 0, 0), 0.5f);
  struct Case {
    float seconds, expected;
    float weight = 30.0f;
  } cases[] = {{0.1f, 150.0f}, {1.0f, 15.0f}, {0.01f, 255.0f}, {0.0f, 255.0f}, {-1.0f, 255.0f},
               // A layer at rest: no time left still gives the fastest.
               {1.0f, 0.0f, 0.0f}, {0.0f, 255.0f, 0.0f}};
  for (const Case& c : cases) {
    AI_EvalFunc_ANISetLayerWeight_C(owner_, 0, c.weight);
    Tarvek_fn_FitAnimFrequencyToTime(owner_, 0, c.seconds);
    EXPECT_FLOAT_EQ(AI_EvalFunc_ANIGetLayerWeight_C(owner_, 0), c.expected) << c.seconds;
  }
}

}  // namespace

}  // namespace tarvek_queries_test
