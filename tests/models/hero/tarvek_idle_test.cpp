// The standing hero's idle sequences and the face object's expressions and
// reactions. Actions asked for are read back as the pending action of the
// animated hero and face (the world update defers every action change).
#include <set>
#include <string>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_math.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "platform/crt.h"
#include "models/hero/tarvek_leaf_world.h"

namespace tarvek_idle_test {

namespace {

// Checks two table-driven players: the idle rows, whose steps pair an action with a repeat count,
// and the face, which draws a random variant from a row. The set-up fills both sets of tables; a
// test then writes the idle variables or the clock, makes one call and reads which action was
// asked for. While the world update flag is on, a request stays pending in the animation, so it
// has to be read and cleared through Asked before the next one can be told apart.
constexpr u32 kFaceObject = 0x330005ecu;

// The hero and a separate face object each get an animation of their own, because idle steps are
// asked of the hero and expressions and reactions of the face.
class TarvekIdle : public leaftest::LeafWorld {
 protected:
  void SetUp() override {
    LeafWorld::SetUp();
    LoadLeaf();
    Animate(hero_);
    face_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                  OBJ_C_IdentityFlag_Anims);
    Animate(face_);
    Bind(kFaceObject, face_);
    // The flag is global, so its old value is kept for TearDown to put back.
    savedUpdate_ = EVE_gb_WorldUpdate;
    EVE_gb_WorldUpdate = 1;
    Tarvek_fn_InitIdleSequences(hero_);
    Tarvek_fn_InitExpressionTables(hero_);
    // Well above the low-health limit of 25, so that the first step is not diverted unless a test
    // lowers it.
    Vars()->i_Health = 100;
    // Long enough not to run out by itself: rows advance through finished actions until a test
    // shortens the wait.
    Vars()->f_IdleTimerLength = 1000.0f;
  }
  void TearDown() override {
    EVE_gb_WorldUpdate = savedUpdate_;
    OBJ_GameObject_Remove(face_, 0);
    LeafWorld::TearDown();
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    LeafWorld::AddFiles(b);
    // Gives the face's key an entry in the big file; the object behind the key is the one bound in
    // SetUp.
    b.AddFile(kFaceObject, bigtool::Bytes{0, 0, 0, 0});
  }

  static void Animate(OBJ_tdst_GameObject* o) {
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    a->apst_Layers[0].pst_Layer = ANI_CreateLayer(o);
    // 0xFFFF means that no action is pending, which Asked reports as -1.
    a->uw_TargetAction = 0xFFFF;
  }
  // The action last asked of the object, and no action pending again.
  static i32 Asked(OBJ_tdst_GameObject* o) {
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    const i32 action = a->uw_TargetAction == 0xFFFF ? -1 : a->uw_TargetAction;
    a->uw_TargetAction = 0xFFFF;
    return action;
  }
  void Finished(bool on) {
    ANI_tdst_Layer* l = ANI_pst_GetLayer(OBJ_pst_GetAnim(hero_), 0);
    l->uw_Flags = on ? (l->uw_Flags | ANI_C_Layer_Finished) : (l->uw_Flags & ~ANI_C_Layer_Finished);
  }
  // One idle update with the current action finished; the action asked for.
  i32 Finish() {
    // Action 1 counts as an idle action, so its end moves the row on. With action 5 or 0 and the
    // timer still running, the same update asks for nothing.
    Vars()->i_CurrentAction = 1;
    Finished(true);
    Tarvek_fn_UpdateIdleSequence(hero_);
    return Asked(hero_);
  }

  OBJ_tdst_GameObject* face_ = nullptr;
  u8 savedUpdate_ = 0;
};

// The tables as the design lists them: "action xrepeats" steps, then the
// loop step; face rows as their variants.
TEST_F(TarvekIdle, TablesHoldTheListedRowsAndVariants) {
  const char* rows[11] = {
      "1x1 | 0",
      "1x1 24x2 1x3 24x3 | 3",
      "1x1 24x2 | 0",
      "1x1 24x2 38x1 37x0 | 0",
      "1x2 24x1 25x1 38x1 37x1 | 0",
      "1x3 25x1 38x1 37x1 | 0",
      "1x3 25x1 28x1 26x1 27x1 33x1 32x2 36x1 37x1 | 0",
      "1x2 25x1 28x1 26x1 27x1 33x1 34x1 35x1 36x1 37x1 | 0",
      "1x2 25x1 28x1 26x1 31x1 27x1 35x1 33x1 32x1 36x1 37x1 | 0",
      "1x1 25x1 28x1 26x1 30x1 35x1 31x1 27x4 34x1 27x1 36x1 37x1 | 0",
      "1x1 26x1 27x2 31x1 27x3 34x1 30x1 27x5 | 3",
  };
  for (i32 row = 0; row < 11; ++row) {
    SCOPED_TRACE(row);
    std::string got;
    i32 s = 0;
    // The tables are indexed by step first and row second, and action -1 ends a row.
    for (; Vars()->ai_IdleActions(s, row) != -1; ++s)
      got += std::to_string(Vars()->ai_IdleActions(s, row)) + "x" + std::to_string(Vars()->ai_IdleRepeats(s, row)) +
             " ";
    got += "| " + std::to_string(Vars()->ai_IdleLoopStep[row]);
    EXPECT_EQ(got, rows[row]);
  }
  const char* expressions[9] = {"0 1 2 3", "4 5 3", "4 5", "17 13 21", "17 21", "4 6", "6 7", "16 3", "20"};
  const char* reactions[5] = {"5", "7 8", "13 4", "11", "11 5 18"};
  auto listed = [](auto&& at, i32 variants) {
    std::string out;
    // -2 marks an unused variant and may stand anywhere in the row, so it is skipped and does not
    // end the list.
    for (i32 k = 0; k < variants; ++k)
      if (at(k) != -2) out += (out.empty() ? "" : " ") + std::to_string(at(k));
    return out;
  };
  for (i32 row = 0; row < 9; ++row)
    EXPECT_EQ(listed([&](i32 k) { return Vars()->ai_ExpressionActions(k, row); }, 4), expressions[row]) << row;
  for (i32 row = 0; row < 5; ++row)
    EXPECT_EQ(listed([&](i32 k) { return Vars()->ai_ReactionActions(k, row); }, 3), reactions[row]) << row;
}

// The row is one step of one repetition, so each finished action reaches the end and loops back to
// step 0.
TEST_F(TarvekIdle, FirstRowRepeatsItsOnlyAction) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Finish(), 1);
    EXPECT_EQ(Vars()->i_IdleStep, 0);
  }
}

TEST_F(TarvekIdle, NothingHappensBeforeTheTimerOrTheActionEnds) {
  Vars()->i_CurrentAction = 5;
  Finished(true);
  Tarvek_fn_UpdateIdleSequence(hero_);  // timer running, action 5
  EXPECT_EQ(Asked(hero_), -1);
  Vars()->i_CurrentAction = 1;
  Finished(false);
  Tarvek_fn_UpdateIdleSequence(hero_);
  EXPECT_EQ(Asked(hero_), -1);
  // An action that has not finished must not count as a repetition either.
  EXPECT_EQ(Vars()->i_IdleRepeat, 0);
}

TEST_F(TarvekIdle, RowStepsRepeatsAndLoopBack) {
  Tarvek_fn_SetIdleSequence(hero_, 2);  // 1 x1, 24 x2, end, loop 0
  std::vector<i32> asked;
  for (int i = 0; i < 7; ++i) asked.push_back(Finish());
  // The first finish uses up the single repetition of action 1, so 24 is asked twice, then the end
  // of the row loops to step 0 and asks for 1 again.
  EXPECT_EQ(asked, (std::vector<i32>{24, 24, 1, 24, 24, 1, 24}));
}

TEST_F(TarvekIdle, ZeroRepeatStepEndsAtItsFirstFinishedAction) {
  Tarvek_fn_SetIdleSequence(hero_, 3);  // 1 x1, 24 x2, 38 x1, 37 x0, end
  // Starts at the step of action 38, whose one repetition the next finish uses up.
  Vars()->i_IdleStep = 2;
  Vars()->b_IdleHealthChecked = 1;
  Now(50.0f);
  EXPECT_EQ(Finish(), 37);  // the wait of 10 s starts
  EXPECT_EQ(Vars()->i_IdleStep, 3);
  EXPECT_EQ(Vars()->f_IdleTimerStart, 50.0f);
  EXPECT_EQ(Vars()->f_IdleTimerLength, 10.0f);
  Vars()->i_CurrentAction = 0;  // not yet elapsed
  Finished(true);
  Tarvek_fn_UpdateIdleSequence(hero_);
  EXPECT_EQ(Asked(hero_), -1);
  Vars()->i_CurrentAction = 38;  // the step of 0 repetitions ends at once
  // Exactly the start of 50 plus the length of 10.
  Now(60.0f);
  Tarvek_fn_UpdateIdleSequence(hero_);
  EXPECT_EQ(Asked(hero_), 1);
  EXPECT_EQ(Vars()->i_IdleStep, 0);
}

TEST_F(TarvekIdle, LowHealthTurnsTheFirstStepToActionTwentyNineOncePerRestart) {
  Tarvek_fn_SetIdleSequence(hero_, 2);
  // The highest life that still counts as low; the end of the test shows that 25 does not.
  Vars()->i_Health = 24;
  EXPECT_EQ(Finish(), 29);
  // The diversion also moves the step to 2, past the 24 of this row, so the row resumes from its
  // end and not from where it was.
  EXPECT_EQ(Vars()->i_IdleStep, 2);
  EXPECT_EQ(Vars()->b_IdleHealthChecked, 1);
  EXPECT_EQ(Finish(), 1);  // step 2 is the end: back to step 0
  EXPECT_EQ(Finish(), 24);  // checked already: the row goes on
  // In the first row step 2 lies past the end: leaving it loops back too.
  Tarvek_fn_SetIdleSequence(hero_, 1);
  // Written directly because SetIdleSequence refuses row 0; the call before it is there to reset
  // the step and the health check.
  Vars()->i_IdleRow = 0;
  EXPECT_EQ(Finish(), 29);
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(Vars()->i_IdleStep, 0);
  Vars()->i_IdleRow = 2;
  // The restart clears the checked flag, which lets the low life divert the first step once more.
  Tarvek_fn_RestartIdleSequence(hero_);
  EXPECT_EQ(Vars()->b_IdleHealthChecked, 0);
  EXPECT_EQ(Finish(), 29);
  Vars()->i_Health = 25;
  Tarvek_fn_RestartIdleSequence(hero_);
  EXPECT_EQ(Finish(), 24);
}

// Steps 1, 2 and 3 hold actions 25, 28 and 26. Action 25 needs a strong mark and no surface, 28
// needs the surface, and a step that does not qualify is passed over within the same update, so
// with neither the row goes straight from step 0 to step 3.
TEST_F(TarvekIdle, StepsOfActionsTwentyFiveAndTwentyEightDependOnTheGround) {
  struct Case {
    i32 onSurface53;
    float mark;
    i32 want, step;
  } cases[] = {
      {0, 0.0f, 26, 3},   // 25 needs a strong mark, 28 the surface
      {0, 60.0f, 25, 1},  // strong mark, not on the surface
      {1, 60.0f, 28, 2},  // on the surface 25 is skipped, 28 kept
      {1, 0.0f, 28, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.onSurface53 << " " << c.mark);
    Tarvek_fn_SetIdleSequence(hero_, 6);  // 1 x3, 25, 28, 26, ...
    Vars()->b_IdleHealthChecked = 1;
    // Two of the three repetitions of action 1 are done, so one finish leaves step 0.
    Vars()->i_IdleRepeat = 2;
    Vars()->b_OnSurface53 = c.onSurface53;
    Vars()->af_BodyMarks[0] = c.mark;
    EXPECT_EQ(Finish(), c.want);
    EXPECT_EQ(Vars()->i_IdleStep, c.step);
  }
}

// Steps 1 and 2 run at 10 and step 3 at 5. The row loops to step 3 itself, so from the sixth
// finish on neither the step nor the value changes.
TEST_F(TarvekIdle, RowOneSetsTheLayerFrequencyByStep) {
  Tarvek_fn_SetIdleSequence(hero_, 1);  // 1 x1, 24 x2, 1 x3, 24 x3, end, loop 3
  std::vector<std::pair<i32, float>> seen;
  for (int i = 0; i < 10; ++i) {
    Finish();
    seen.emplace_back(Vars()->i_IdleStep, AI_EvalFunc_ANIGetLayerWeight_C(hero_, 0));
  }
  const std::vector<std::pair<i32, float>> want = {
      {1, 10.0f}, {1, 10.0f}, {2, 10.0f}, {2, 10.0f}, {2, 10.0f}, {3, 5.0f}, {3, 5.0f}, {3, 5.0f}, {3, 5.0f},
      {3, 5.0f},
  };
  EXPECT_EQ(seen, want);
  Vars()->i_IdleStep = 0;
  // Far below the one repetition that step 0 needs, so the finish leaves the row on step 0 and its
  // value of 15 can be read.
  Vars()->i_IdleRepeat = -5;
  Finish();
  EXPECT_EQ(AI_EvalFunc_ANIGetLayerWeight_C(hero_, 0), 15.0f);
}

TEST_F(TarvekIdle, SetIdleSequenceTakesRowsOneToTen) {
  for (i32 row : {0, 11, -1}) {
    // Row 4 and step 3 are marks: a refused row must change neither.
    Vars()->i_IdleRow = 4;
    Vars()->i_IdleStep = 3;
    Tarvek_fn_SetIdleSequence(hero_, row);
    EXPECT_EQ(Vars()->i_IdleRow, 4);
    EXPECT_EQ(Vars()->i_IdleStep, 3);
  }
  Now(33.0f);
  Vars()->b_IdleHealthChecked = 1;
  Vars()->i_IdleRepeat = 2;
  Tarvek_fn_SetIdleSequence(hero_, 10);
  EXPECT_EQ(Vars()->i_IdleRow, 10);
  EXPECT_EQ(Vars()->i_IdleStep, 0);
  EXPECT_EQ(Vars()->i_IdleRepeat, 0);
  EXPECT_EQ(Vars()->b_IdleHealthChecked, 0);
  EXPECT_EQ(Vars()->f_IdleTimerStart, 33.0f);
}

TEST_F(TarvekIdle, LongWaitActionsDrawTheirLength) {
  Now(40.0f);
  // 40 seconds have passed since the start, more than even the longest wait drawn below, 28, so
  // each update finds the timer run out.
  Vars()->f_IdleTimerStart = 0.0f;
  Vars()->f_IdleTimerLength = 1.0f;
  Vars()->i_CurrentAction = 2;
  Tarvek_fn_UpdateIdleSequence(hero_);
  EXPECT_EQ(Asked(hero_), 1);
  EXPECT_EQ(Vars()->f_IdleTimerLength, 16.0f);
  std::set<float> lengths;
  // A fixed seed makes the 200 draws the same on each run, so whether all six lengths turn up does
  // not depend on luck.
  plat::SRand(3);
  for (int i = 0; i < 200; ++i) {
    // The update moves the start to 40, so it is set back for the wait to be over again.
    Vars()->f_IdleTimerStart = 0.0f;
    Vars()->i_CurrentAction = 37;
    Tarvek_fn_UpdateIdleSequence(hero_);
    EXPECT_EQ(Asked(hero_), 37);
    EXPECT_EQ(Vars()->f_IdleTimerStart, 40.0f);
    lengths.insert(Vars()->f_IdleTimerLength);
  }
  // The lengths go from 8 to 28 in steps of 4; action 2 above takes a fixed 16.
  EXPECT_EQ(lengths, (std::set<float>{8, 12, 16, 20, 24, 28}));
}

TEST_F(TarvekIdle, ExpressionDrawsAUsableVariant) {
  plat::SRand(11);
  std::set<i32> actions;
  for (int i = 0; i < 100; ++i) {
    // A new time for each draw, so a start time left from the previous call would be noticed.
    Now(5.0f + i);
    Tarvek_fn_SetExpression(hero_, 1, 1, 2.5f);  // 4, 5, 3
    EXPECT_EQ(Vars()->i_Expression, 1);
    EXPECT_EQ(Vars()->f_ExpressionHold, 2.5f);
    EXPECT_EQ(Vars()->f_FaceActionStart, 5.0f + i);
    const i32 action = Asked(face_);
    // The stored variant has to be the one that was played, so the table is read back through it.
    EXPECT_EQ(action, Vars()->ai_ExpressionActions(Vars()->i_ExpressionVariant, 1));
    actions.insert(action);
  }
  EXPECT_EQ(actions, (std::set<i32>{3, 4, 5}));
  // Row 8 has one face action: the draw goes on until variant 0, then the blend.
  plat::SRand(5);
  Tarvek_fn_SetExpression(hero_, 8, 1, -1.0f);
  EXPECT_EQ(Asked(face_), 20);
  EXPECT_EQ(Vars()->i_ExpressionVariant, 0);
  // Not applied now: stored only.
  Tarvek_fn_SetExpression(hero_, 3, 0, 1.0f);
  EXPECT_EQ(Vars()->i_Expression, 3);
  EXPECT_EQ(Asked(face_), -1);
}

TEST_F(TarvekIdle, ReactionDrawsAUsableVariant) {
  plat::SRand(2);
  std::set<i32> actions;
  for (int i = 0; i < 60; ++i) {
    Now(7.0f + i);
    // There is no such switch for a reaction: each call asks the face for an action at once.
    Tarvek_fn_PlayReaction(hero_, 4, 0.5f);  // 11, 5, 18
    EXPECT_EQ(Vars()->i_Reaction, 4);
    EXPECT_EQ(Vars()->f_ReactionDuration, 0.5f);
    EXPECT_EQ(Vars()->f_FaceActionStart, 7.0f + i);
    actions.insert(Asked(face_));
  }
  EXPECT_EQ(actions, (std::set<i32>{5, 11, 18}));
}

// The draw repeats until it meets a usable variant, so a row of nothing but -2 has to be noticed
// beforehand, or the call would not return.
TEST_F(TarvekIdle, ARowWithoutAUsableVariantPlaysNothing) {
  for (i32 k = 0; k < 4; ++k) Vars()->ai_ExpressionActions(k, 2) = -2;
  for (i32 k = 0; k < 3; ++k) Vars()->ai_ReactionActions(k, 1) = -2;
  // Lies outside the variants 0 to 3, so finding it again shows that no draw was stored.
  Vars()->i_ExpressionVariant = 9;
  Tarvek_fn_SetExpression(hero_, 2, 1, 1.0f);
  EXPECT_EQ(Asked(face_), -1);
  EXPECT_EQ(Vars()->i_ExpressionVariant, 9);
  Tarvek_fn_PlayReaction(hero_, 1, 1.0f);
  EXPECT_EQ(Asked(face_), -1);
}

}  // namespace

}  // namespace tarvek_idle_test
