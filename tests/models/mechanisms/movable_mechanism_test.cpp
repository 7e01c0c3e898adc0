// The mechanism's movement: the begin procedures of its kinds (the start
// taken from where the object stands) and the out-and-back step, with and
// without the stop at the start.
#include "ai/library/ai_col.h"
#include "ai/library/ai_obj.h"
#include "engine/eng/eng.h"
#include "models/mechanisms/movable_mechanism/movable_mechanism.h"
#include "models/runtime/small_model_world.h"

namespace movable_mechanism_test {

namespace {


// Drives a movable mechanism one frame at a time and checks its position and its stored variables
// after each step. A test loads the model, places the object, calls one of the begin procedures
// and then steps; the begin has to come after the placing, because it copies the current position
// and sight as the start of the movement. The begins, the step and the side check share their
// state through the model's variable buffer, which the tests also read and overwrite directly. The
// last two tests fill that buffer with marker values first, so that a field left alone can be told
// from one that was written.
class Mechanism : public smalltest::SmallModelWorld {
 protected:
  // A mechanism at `at` facing +x, travel 2 at 1 unit a second, frames of
  // 0.5 s.
  void LoadMechanism(i32 stopAtStart, MATH_tdst_Vector at = {1.0f, 2.0f, 3.0f}) {
    // Float variables go in as their bit patterns through FloatWord, while the integer flag is
    // cast directly.
    LoadModel(MOVMECH_gst_Model,
              {{"f_Travel", {aitool::FloatWord(2.0f)}},
               {"f_Rate", {aitool::FloatWord(1.0f)}},
               {"i_StopAtStart", {static_cast<u32>(stopAtStart)}}},
              {}, {0, 0, 0, 0, 0});
    mech_ = hero_;
    Place(at, {1.0f, 0.0f, 0.0f});
    // Each step covers 1 * 0.5 = 0.5 units, so the travel of 2 takes four steps each way.
    ENG_gf_FrameTime = 0.5f;
  }
  void Place(MATH_tdst_Vector at, MATH_tdst_Vector sight) {
    AI_EvalFunc_OBJSetPosition_C(mech_, &at);
    AI_EvalFunc_OBJSetSight_C(mech_, &sight);
  }
  u8* V() { return mech_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  MATH_tdst_Vector Vec(u32 at) {
    MATH_tdst_Vector p;
    MOD_GetVector(V(), at, &p);
    return p;
  }
  MATH_tdst_Vector Where() {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(mech_, &p);
    return p;
  }
  i32 Step() {
    // Starts at -1, which is neither answer, so a step that failed to write its result would not
    // pass for 0 or 1.
    i32 done = -1;
    Movable_Mechanism_StepMove(mech_, &done);
    return done;
  }
  static void ExpectNear(MATH_tdst_Vector a, MATH_tdst_Vector b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
  }

  // Borrowed from the fixture's hero_ and null until LoadMechanism has run, so the helpers above
  // need that call first.
  OBJ_tdst_GameObject* mech_ = nullptr;
};

TEST_F(Mechanism, WithoutTheStopAtTheStartTheStepGoesOutBackAndOutAgain) {
  LoadMechanism(0);
  Movable_Mechanism_BeginKind8(mech_);
  // Out by the travel distance along the sight, back, and out again; never
  // done.
  const float xs[] = {1.5f, 2.0f, 2.5f, 3.0f, 2.5f, 2.0f, 1.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 2.5f};
  // Four steps reach 1 + 2 = 3, four more return to 1, and the ninth already heads out again to
  // 1.5.
  for (float x : xs) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Step(), 0);
    ExpectNear(Where(), {x, 2.0f, 3.0f});
    ExpectNear(Vec(MOVMECH_C_Position), {x, 2.0f, 3.0f});
  }
}

TEST_F(Mechanism, WithTheStopAtTheStartTheStepIsDoneBackAtTheStart) {
  LoadMechanism(1);
  Movable_Mechanism_BeginKind5(mech_);
  // The offsets run 0.5, 1, 1.5, 2, 1.5, 1, 0.5 in these seven steps; the eighth reaches 0 and
  // reports done.
  for (i32 i = 0; i < 7; ++i) EXPECT_EQ(Step(), 0) << i;
  EXPECT_EQ(Step(), 1);
  ExpectNear(Where(), {1.0f, 2.0f, 3.0f});
  // The target is still the start, not the far end, so a further step has nowhere to go.
  EXPECT_EQ(MOD_GetFloat(V(), MOVMECH_C_TargetOffset), 0.0f);
  // Done again while it stays there.
  EXPECT_EQ(Step(), 1);
}

TEST_F(Mechanism, TheOffsetStopsExactlyAtEachEnd) {
  LoadMechanism(1);
  // Set after the load, which puts 0.5 there. 0.75 does not divide the travel of 2: the third step
  // would reach 2.25 and is cut to 2, and the last would go from 0.5 to -0.25 and is cut to 0. The
  // part cut off is not carried into the way back, which starts with 2 - 0.75 = 1.25.
  ENG_gf_FrameTime = 0.75f;
  Movable_Mechanism_BeginKind9(mech_);
  const float offsets[] = {0.75f, 1.5f, 2.0f, 1.25f, 0.5f, 0.0f};
  for (float o : offsets) {
    Step();
    // Exact comparison works because these multiples of a quarter have exact binary float values.
    EXPECT_EQ(MOD_GetFloat(V(), MOVMECH_C_Offset), o);
  }
  EXPECT_EQ(MOD_GetFloat(V(), MOVMECH_C_TargetOffset), 0.0f);
}

TEST_F(Mechanism, TheOffsetFollowsTheStartSightNotTheCurrentOne) {
  LoadMechanism(0);
  Place({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  Movable_Mechanism_BeginKind8(mech_);
  Step();
  ExpectNear(Where(), {0.0f, 0.5f, 0.0f});
  ExpectNear(Vec(MOVMECH_C_StartSight), {0.0f, 1.0f, 0.0f});
}

TEST_F(Mechanism, ABeginCalledTwiceStartsAgainFromWhereTheObjectStands) {
  LoadMechanism(0);
  Movable_Mechanism_BeginKind5(mech_);
  Step();
  Step();
  ExpectNear(Where(), {2.0f, 2.0f, 3.0f});
  // Turns the object on the spot in mid-travel, with the offset at 1, so the second begin has an
  // old offset, start and sight to replace.
  Place({2.0f, 2.0f, 3.0f}, {0.0f, -1.0f, 0.0f});
  Movable_Mechanism_BeginKind5(mech_);
  EXPECT_EQ(MOD_GetFloat(V(), MOVMECH_C_Offset), 0.0f);
  EXPECT_EQ(MOD_GetFloat(V(), MOVMECH_C_TargetOffset), 2.0f);
  ExpectNear(Vec(MOVMECH_C_StartPosition), {2.0f, 2.0f, 3.0f});
  ExpectNear(Vec(MOVMECH_C_Position), {2.0f, 2.0f, 3.0f});
  ExpectNear(Vec(MOVMECH_C_StartSight), {0.0f, -1.0f, 0.0f});
  Step();
  // One step of 0.5 along the new sight, -y, from the new start: 2 - 0.5 = 1.5.
  ExpectNear(Where(), {2.0f, 1.5f, 3.0f});
}

TEST_F(Mechanism, EachKindSetsItselfUp) {
  // Each flag names a group of fields that the begin must write; where it is false, the marker
  // value must survive.
  struct Case {
    void (*begin)(OBJ_tdst_GameObject*);
    const char* name;
    bool startTime, kind3, wakes, arms, side;
  } cases[] = {
      {Movable_Mechanism_BeginKind1, "1", true, false, false, false, false},
      {Movable_Mechanism_BeginKind3, "3", false, true, false, true, false},
      {Movable_Mechanism_BeginKind4, "4", false, false, false, true, false},
      {Movable_Mechanism_BeginKind5, "5", false, false, true, true, false},
      {Movable_Mechanism_BeginKind6, "6", false, false, false, true, true},
      {Movable_Mechanism_BeginKind8, "8", false, false, false, true, false},
      {Movable_Mechanism_BeginKind9, "9", false, false, true, true, false},
  };
  LoadMechanism(0);
  OBJ_tdst_GameObject* zone = Object(nullptr);
  // Fills the second word of the zone objects, 4 bytes in, so arming has to reach beyond the first
  // entry.
  MOD_SetObjectWord(V(), MOVMECH_C_ZoneObjects + 4, plat::PtrToWord(zone));
  // The watched object stands behind the mechanism (which faces +x).
  OBJ_tdst_GameObject* watched = Object(nullptr);
  const MATH_tdst_Vector behind{-4.0f, 2.0f, 3.0f};
  AI_EvalFunc_OBJSetPosition_C(watched, &behind);
  MOD_SetObjectWord(V(), MOVMECH_C_Watched, plat::PtrToWord(watched));
  ENG_gf_GameTime = 7.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 5 is a value no begin writes here. The markers are put back for every kind, or the writes of
    // an earlier kind would hide a missing one.
    for (u32 at : {MOVMECH_C_Armed, MOVMECH_C_ZonesArmed, MOVMECH_C_Kind3Started, MOVMECH_C_SoundState,
                   MOVMECH_C_StepState, MOVMECH_C_FrontSide, MOVMECH_C_BehindSide})
      MOD_SetInt(V(), at, 5);
    MOD_SetFloat(V(), MOVMECH_C_StartTime, -1.0f);
    MOD_SetFloat(V(), MOVMECH_C_Offset, 1.0f);
    AI_EvalFunc_COLSetZDEActivation_C(mech_, 0, 0xFFFF);
    // The zone starts with another bit set: arming must give 0x10 | 8 = 0x18, adding its own bit
    // and keeping the old one.
    AI_EvalFunc_COLSetZDEActivation_C(zone, 0x10, 0xFFFF);
    calls_.Clear();
    c.begin(mech_);
    EXPECT_EQ(MOD_GetFloat(V(), MOVMECH_C_Offset), 0.0f);
    EXPECT_EQ(MOD_GetFloat(V(), MOVMECH_C_TargetOffset), 2.0f);
    EXPECT_EQ(MOD_GetFloat(V(), MOVMECH_C_StartTime), c.startTime ? 7.0f : -1.0f);
    EXPECT_EQ(MOD_GetInt(V(), MOVMECH_C_Kind3Started), c.kind3 ? 1 : 5);
    EXPECT_EQ(MOD_GetInt(V(), MOVMECH_C_SoundState), c.wakes ? 0 : 5);
    EXPECT_EQ(MOD_GetInt(V(), MOVMECH_C_StepState), c.wakes ? 0 : 5);
    EXPECT_EQ(MOD_GetInt(V(), MOVMECH_C_Armed), c.arms ? 1 : 5);
    EXPECT_EQ(MOD_GetInt(V(), MOVMECH_C_ZonesArmed), c.arms ? 1 : 5);
    EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(mech_), c.arms ? 8 : 0);
    EXPECT_EQ(AI_EvalFunc_COLGetZDEActivation_C(zone), c.arms ? 0x18 : 0x10);
    // Only kind 6 runs the side check as part of its begin; the watched object is 5 units behind,
    // hence front 0 and behind 1.
    EXPECT_EQ(MOD_GetInt(V(), MOVMECH_C_FrontSide), c.side ? 0 : 5);
    EXPECT_EQ(MOD_GetInt(V(), MOVMECH_C_BehindSide), c.side ? 1 : 5);
  }
}

// The side of the watched object along the mechanism's sight (+x from
// (1, 2, 3)): in front or level with it, or behind; without one nothing
// changes.
TEST_F(Mechanism, TheSideCheckSetsOneFlagAndClearsTheOther) {
  struct Case {
    const char* what;
    bool watched;
    // Only the part along the sight counts: {1.5, -7, 0} is 0.5 ahead despite its distance in y,
    // an x of exactly 1 gives 0 and counts as front, and 0.99 gives -0.01, behind.
    MATH_tdst_Vector at;
    i32 front, behind;
  } cases[] = {
      {"in front", true, {1.5f, -7.0f, 0.0f}, 1, 0},
      {"level with it", true, {1.0f, 9.0f, 3.0f}, 1, 0},
      {"just behind", true, {0.99f, 2.0f, 3.0f}, 0, 1},
      {"none", false, {0, 0, 0}, 7, 7},
  };
  LoadMechanism(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* o = nullptr;
    if (c.watched) {
      o = Object(nullptr);
      AI_EvalFunc_OBJSetPosition_C(o, &c.at);
    }
    MOD_SetObjectWord(V(), MOVMECH_C_Watched, plat::PtrToWord(o));
    // Runs each case from both flags clear and both set, since the starting flags decide whether a
    // report is due.
    for (i32 before : {0, 7}) {
      MOD_SetInt(V(), MOVMECH_C_FrontSide, before);
      MOD_SetInt(V(), MOVMECH_C_BehindSide, before);
      calls_.Clear();
      Movable_Mechanism_CheckSide(mech_);
      // Reported: no watched object, or neither flag set before the check.
      EXPECT_EQ(calls_.Named("AIC_ReportError").size(), !c.watched || before == 0 ? 1u : 0u);
      // Without a watched object the expected value is the one stored just before, not the 7 in
      // the table.
      EXPECT_EQ(MOD_GetInt(V(), MOVMECH_C_FrontSide), c.watched ? c.front : before);
      EXPECT_EQ(MOD_GetInt(V(), MOVMECH_C_BehindSide), c.watched ? c.behind : before);
    }
  }
}

}  // namespace

}  // namespace movable_mechanism_test
