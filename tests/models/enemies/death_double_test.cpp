// The death double in a small world: the hand-over from a soldier, a bird
// and a stranger, the kept animation frame, the death played to its end,
// hiding and destruction 15 s later, the time-factor stack, and the routine
// that ends its track.
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "models/enemies/enemy_models.h"
#include "models/hero/hero_layer_stage.h"
#include "models/enemies/death_double/death_double.h"
#include "models/runtime/small_model_world.h"
#include "models/runtime/track_run.h"

namespace death_double_test {

namespace {

using namespace DeathDoubleVar;

std::vector<modtest::Row> Rows() {
  return {{DEATHDOUBLE_C_KeyEndCurrentTrack, MOD_Native<EndCurrentTrack>},
          {DEATHDOUBLE_C_KeyReadMessages, MOD_Native<DeathDouble_ReadMessages>},
          {DEATHDOUBLE_C_KeyInit, MOD_Native<DeathDouble_Init>},
          {DEATHDOUBLE_C_KeyStart, MOD_Native<DeathDouble_Start>},
          {DEATHDOUBLE_C_KeyDestroyLater, MOD_Native<DeathDouble_bhv_DestroyLater>},
          {DEATHDOUBLE_C_KeyPlayDeath, MOD_Native<DeathDouble_bhv_PlayDeath>}};
}

class DeathDouble : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override { enemytest::AddEnemyModels(b); }
  void SetUp() override {
    SmallModelWorld::SetUp();
    const u32 tracks[5] = {0, 0, 0, 0, 0};
    LoadModel(DEATHDOUBLE_gst_Model, {}, Rows(), tracks);
    dbl_ = objects_[0];
    soldier_ = LooseEnemy(enemytest::kSoldierInstance);
    bird_ = LooseEnemy(enemytest::kBirdInstance);
    stranger_ = Loose();
    WOR_gi_LoadCounter = FreshLoadCounter();
    ENG_gf_GameTime = 100.0f;
    modtest::StageKit(dbl_, 40);
    RunOnTrack(dbl_, 1, DeathDouble_Init);
    RunOnTrack(dbl_, 1, DeathDouble_Start);
    calls_.Clear();
  }
  u8* VarsOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  float F(u32 at) { return MOD_GetFloat(VarsOf(dbl_), at); }
  i32 I(u32 at) { return MOD_GetInt(VarsOf(dbl_), at); }
  void SetF(u32 at, float f) { MOD_SetFloat(VarsOf(dbl_), at, f); }
  void SetI(u32 at, i32 i) { MOD_SetInt(VarsOf(dbl_), at, i); }
  AI_tdst_Function* Track(i32 t) { return dbl_->pst_Behaviour->pst_AIInstance->apst_Tracks[t].get(); }
  float BaseFactor() { return dbl_->pst_Behaviour->f_TimeFactor; }
  void HandOver(OBJ_tdst_GameObject* from, MATH_tdst_Vector v1, float f1, float f2) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = from;
    m.i_Id = 2;
    m.i_Type = DEATHDOUBLE_C_HandOver;
    m.i_Value = 1;
    m.st_Vector1 = v1;
    m.f_Float1 = f1;
    m.f_Float2 = f2;
    AI_EvalFunc_MSGSend_C(dbl_, &m);
  }
  void ReadMessages() { RunOnTrack(dbl_, 0, DeathDouble_ReadMessages); }
  void FinishAction() { ANI_pst_GetLayer(OBJ_pst_GetAnim(dbl_), 0)->uw_Flags |= ANI_C_Layer_Finished; }
  // Back to waiting for the death at game time 100, shown and active.
  void Rewind(i32 stay) {
    SetI(b_StayVisible, stay);
    AI_EvalFunc_OBJHide_C(dbl_, 0);
    AI_EvalFunc_OBJDeactivate_C(dbl_, 0);
    ANI_pst_GetLayer(OBJ_pst_GetAnim(dbl_), 0)->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
    dbl_->pst_Behaviour->pst_AIInstance->apst_Tracks[2] = Function(DEATHDOUBLE_C_KeyPlayDeath);
    ENG_gf_GameTime = 100.0f;
  }
  std::vector<std::string> Reports() const { return calls_.Named("AI_ModelErrorReport"); }

  OBJ_tdst_GameObject* dbl_ = nullptr;
  OBJ_tdst_GameObject* soldier_ = nullptr;
  OBJ_tdst_GameObject* bird_ = nullptr;
  OBJ_tdst_GameObject* stranger_ = nullptr;
};

// Its start: message loop on track 0, the death waiting on track 2, normal
// speed, action 0.
TEST_F(DeathDouble, StartsWaitingForTheDeath) {
  EXPECT_EQ(Track(0), Function(DEATHDOUBLE_C_KeyReadMessages));
  EXPECT_EQ(Track(2), Function(DEATHDOUBLE_C_KeyPlayDeath));
  EXPECT_EQ(BaseFactor(), 1.0f);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(dbl_), 0);
  // No bone on channel 3: reported, and it goes on without one.
  EXPECT_EQ(I(o_Pelvis), 0);
}

// The hand-over by sender: a soldier's f_TimeScale (byte 448), a bird's
// f_TimeFactor (byte 148), a stranger's float 2 with a report; a float 2
// not above 0 reported but the message still applied. Vector 1: x the
// action (cut toward zero), y the start (0: now), z the third argument
// (0 leaves it as it was).
TEST_F(DeathDouble, HandOverTakesTheSendersTimeFactor) {
  MOD_SetFloat(VarsOf(soldier_), 448, 0.4f);
  MOD_SetFloat(VarsOf(bird_), 148, 0.3f);
  struct Case {
    const char* name;
    OBJ_tdst_GameObject* sender;
    MATH_tdst_Vector v1;
    float f2;
    float factor, start, arg3;
    i32 action;
    size_t reports;
  };
  const Case cases[] = {
      {"soldier", soldier_, {3.7f, 0.0f, 0.0f}, 0.9f, 0.4f, 100.0f, -1.0f, 3, 0},
      {"bird", bird_, {27.0f, 96.5f, 2.0f}, 0.9f, 0.3f, 96.5f, 2.0f, 27, 0},
      {"stranger", stranger_, {5.2f, 0.0f, 0.0f}, 0.7f, 0.7f, 100.0f, -1.0f, 5, 1},
      {"soldier, no factor", soldier_, {4.0f, 0.0f, 0.0f}, 0.0f, 0.4f, 100.0f, -1.0f, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.Clear();
    SetF(f_Arg3, -1.0f);
    HandOver(c.sender, c.v1, 4.0f, c.f2);
    ReadMessages();
    EXPECT_EQ(F(f_Arg1), 4.0f);
    EXPECT_FLOAT_EQ(F(f_TimeFactor), c.factor);
    EXPECT_FLOAT_EQ(BaseFactor(), c.factor);
    EXPECT_EQ(F(f_StartTime), c.start);
    EXPECT_EQ(F(f_Arg3), c.arg3);
    EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(dbl_), c.action);
    EXPECT_EQ(Track(2), Function(DEATHDOUBLE_C_KeyPlayDeath));
    EXPECT_EQ(Reports().size(), c.reports);
  }
}

// The creature's animation frame goes on under the death action: the layer-0
// frame, rounded, is set back after the action change.
TEST_F(DeathDouble, KeepsTheLayerFrameAcrossTheActionChange) {
  // Action 6 has an animation of 60 frames.
  auto* track = static_cast<EVE_tdst_Track*>(MEM_AllocZeroed(sizeof(EVE_tdst_Track)));
  auto* event = static_cast<EVE_tdst_Event*>(MEM_AllocZeroed(sizeof(EVE_tdst_Event)));
  event->uw_NumFrames = 60;
  track->dst_Event = event;
  track->uw_NbEvents = 1;
  auto* anim = static_cast<EVE_tdst_ListTracks*>(MEM_AllocZeroed(sizeof(EVE_tdst_ListTracks)));
  anim->dst_Track = track;
  anim->uw_NbTracks = 1;
  OBJ_pst_GetAnim(dbl_)->pst_ActionKit->apst_Actions[6]->ast_Items[0].apst_Anims[0] = anim;
  modtest::StageLayer0(dbl_, 60, 12.4f);
  ASSERT_NEAR(AI_EvalFunc_ANIGetLayerFrame_C(dbl_, 0), 12.4f, 1e-3f);
  HandOver(bird_, {6.0f, 0.0f, 0.0f}, 4.0f, 1.0f);
  ReadMessages();
  EXPECT_EQ(I(i_Frame), 12);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(dbl_), 6);
  EXPECT_NEAR(AI_EvalFunc_ANIGetLayerFrame_C(dbl_, 0), 12.0f, 1e-3f);
}

// Type 551 names its link; messages of other ids are dropped unread.
TEST_F(DeathDouble, LinkMessageAndOtherIds) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 2;
  m.i_Type = 551;
  m.pst_Object = soldier_;
  AI_EvalFunc_MSGSend_C(dbl_, &m);
  m.i_Id = 1;
  m.i_Type = DEATHDOUBLE_C_HandOver;
  m.pst_Object = nullptr;
  m.st_Vector1 = {9.0f, 0.0f, 0.0f};
  AI_EvalFunc_MSGSend_C(dbl_, &m);
  ReadMessages();
  EXPECT_EQ(MOD_Object(static_cast<u32>(I(o_Link))), soldier_);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(dbl_), 0);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(dbl_), 0);
}

// The death played to its end: the end time noted, hidden unless it stays
// visible, then destroyed once 15 s have passed, its messages dropped
// meanwhile.
TEST_F(DeathDouble, PlaysTheDeathHidesAndGoesFifteenSecondsLater) {
  for (i32 stay : {0, 1}) {
    SCOPED_TRACE(stay);
    Rewind(stay);
    EXPECT_EQ(RunOnTrack(dbl_, 2, DeathDouble_bhv_PlayDeath), MOD_C_Done);
    EXPECT_EQ(Track(2), Function(DEATHDOUBLE_C_KeyPlayDeath));
    ENG_gf_GameTime = 101.0f;
    FinishAction();
    RunOnTrack(dbl_, 2, DeathDouble_bhv_PlayDeath);
    EXPECT_EQ(F(f_EndTime), 101.0f);
    EXPECT_EQ((dbl_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0, stay == 0);
    EXPECT_EQ(Track(2), Function(DEATHDOUBLE_C_KeyDestroyLater));
    Send(dbl_, 2, 551);
    ENG_gf_GameTime = 115.99f;
    EXPECT_EQ(RunOnTrack(dbl_, 2, DeathDouble_bhv_DestroyLater), MOD_C_Done);
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(dbl_), 0);
    EXPECT_EQ(dbl_->ul_StatusFlags & OBJ_C_StatusFlag_Disabled, 0u);
    ENG_gf_GameTime = 116.0f;
    EXPECT_NE(RunOnTrack(dbl_, 2, DeathDouble_bhv_DestroyLater), MOD_C_Done);
    EXPECT_NE(dbl_->ul_StatusFlags & OBJ_C_StatusFlag_Disabled, 0u);
  }
}

// The routine of row 564 ends the track that runs it.
TEST_F(DeathDouble, EndCurrentTrackEmptiesItsTrack) {
  dbl_->pst_Behaviour->pst_AIInstance->apst_Tracks[3] = Function(DEATHDOUBLE_C_KeyEndCurrentTrack);
  EXPECT_EQ(RunOnTrack(dbl_, 3, EndCurrentTrack), MOD_C_Done);
  EXPECT_EQ(Track(3), nullptr);
  EXPECT_EQ(Track(2), Function(DEATHDOUBLE_C_KeyPlayDeath));
}

// The time-factor stack at game time 100, entries (start, duration,
// target): finished top entries pop (their target becomes the factor, two
// in one frame when both are done); a running top entry restarts the one
// below it and pulls the factor toward its target by its elapsed share; a
// count from data is kept within the tables' 4 entries.
TEST_F(DeathDouble, TimeFactorStack) {
  struct Entry {
    float start, duration, target;
  };
  struct Case {
    const char* name;
    i32 count;
    std::vector<Entry> entries;
    float factor;
    i32 countAfter;
    float factorAfter;
    float belowStart;  // start of the entry below the top afterwards (-1: not checked)
  };
  const Case cases[] = {
      {"both finished pop together", 2, {{80.0f, 10.0f, 0.5f}, {98.0f, 1.0f, 0.2f}}, 1.0f, 0, 0.5f, -1.0f},
      {"top running", 2, {{50.0f, 10.0f, 0.5f}, {99.5f, 1.0f, 0.2f}}, 1.0f, 2, 0.6f, 100.0f},
      {"top done, next running", 2, {{99.0f, 4.0f, 0.5f}, {97.0f, 2.0f, 0.2f}}, 1.0f, 1, 0.275f, -1.0f},
      {"at its target", 1, {{99.5f, 1.0f, 0.2f}}, 0.2f, 1, 0.2f, -1.0f},
      {"past its duration share", 1, {{99.5f, 0.25f, 0.8f}}, 0.4f, 0, 0.8f, -1.0f},
      {"empty", 0, {}, 0.7f, 0, 0.7f, -1.0f},
      {"negative count", -3, {{99.5f, 1.0f, 0.2f}}, 0.7f, 0, 0.7f, -1.0f},
      {"count past the tables", 7,
       {{90.0f, 20.0f, 0.9f}, {90.0f, 20.0f, 0.9f}, {90.0f, 20.0f, 0.9f}, {99.0f, 2.0f, 0.2f}}, 1.0f, 4, 0.6f,
       100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ENG_gf_GameTime = 100.0f;
    SetI(i_FactorCount, c.count);
    SetF(f_TimeFactor, c.factor);
    dbl_->pst_Behaviour->f_TimeFactor = c.factor;
    for (size_t j = 0; j < c.entries.size(); ++j) {
      const u32 at = 4 + 4 * static_cast<u32>(j);
      SetF(a_FactorStart + at, c.entries[j].start);
      SetF(a_FactorDuration + at, c.entries[j].duration);
      SetF(a_FactorTarget + at, c.entries[j].target);
    }
    DeathDouble_fn_UpdateTimeFactor(dbl_);
    EXPECT_EQ(I(i_FactorCount), c.countAfter);
    EXPECT_FLOAT_EQ(F(f_TimeFactor), c.factorAfter);
    EXPECT_FLOAT_EQ(BaseFactor(), c.factorAfter);
    if (c.belowStart >= 0.0f) EXPECT_EQ(F(a_FactorStart + 4 + 4 * static_cast<u32>(c.countAfter - 2)), c.belowStart);
  }
}

// Another model sets the factor; nothing else changes until the stack or
// the hand-over gives it to the object.
TEST_F(DeathDouble, SetTimeFactorOnlyStoresIt) {
  DeathDouble_fn_SetTimeFactor(dbl_, 0.25f);
  EXPECT_EQ(F(f_TimeFactor), 0.25f);
  EXPECT_EQ(BaseFactor(), 1.0f);
}

}  // namespace

}  // namespace death_double_test
