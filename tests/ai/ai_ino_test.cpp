// Input functions of scripts on the input layer, driven by scripted keys.
#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_ino.h"
#include "base/input/dik.h"
#include "base/input/input_fixture.h"

namespace ai_ino_test {

namespace {

// Feeds scripted key and mouse events through the input layer and reads the outcome back through
// script functions called by number. An event shows in the results only after INO_Update. Run
// pushes the arguments and evaluates a function node, while Int, Vec and None take the result the
// function should leave and check that the stack ends empty. The enable mask and the two script
// words are globals, saved after Start and put back in TearDown.
class AiIno : public inputtest::InputTest {
 protected:
  void SetUp() override {
    inputtest::InputTest::SetUp();
    AI_InitGlobals();
    AI_BuildIdMaps();
    AI_ResetContext();
    Start();
    words_[0] = INO_gul_EnableMask;
    words_[1] = INO_gul_ScriptWord1;
    words_[2] = INO_gul_ScriptWord2;
  }
  void TearDown() override {
    INO_gul_EnableMask = words_[0];
    INO_gul_ScriptWord1 = words_[1];
    INO_gul_ScriptWord2 = words_[2];
    AI_ResetContext();
    inputtest::InputTest::TearDown();
  }
  // Runs function id on int arguments; leaves its result on the stack.
  void Run(u16 id, std::initializer_list<i32> args) {
    for (i32 a : args) AI_PushInt(a);
    node_[0] = {0, static_cast<i16>(AI_gaw_IdToRow[id]), 0, 3};
    // Evaluation must return this node, the one right after the function's.
    node_[1] = {0, 0, 0, 31};
    // Row 0 means the id is not in the map. A failed ASSERT leaves only Run, so the calling helper
    // still goes on to take a result.
    ASSERT_NE(AI_gaw_IdToRow[id], 0) << id;
    ASSERT_EQ(AI_EvalCat_Function(&node_[0]), &node_[1]) << id;
  }
  i32 Int(u16 id, std::initializer_list<i32> args) {
    Run(id, args);
    const i32 r = AI_TakeInt();
    EXPECT_EQ(AI_gi_StackLevel, 0) << id;
    return r;
  }
  MATH_tdst_Vector Vec(u16 id, i32 pad) {
    Run(id, {pad});
    MATH_tdst_Vector v;
    AI_TakeVector(&v);
    EXPECT_EQ(AI_gi_StackLevel, 0) << id;
    return v;
  }
  void None(u16 id, std::initializer_list<i32> args) {
    Run(id, args);
    EXPECT_EQ(AI_gi_StackLevel, 0) << id;
  }

  u32 words_[3] = {};
  AI_tdst_Node node_[2];
};

TEST_F(AiIno, ButtonsOfPadZeroOnly) {
  input_.KeyDown(DIK_SPACE);
  INO_Update();
  EXPECT_EQ(Int(7004, {0, 0}), 255);
  EXPECT_EQ(Int(7004, {1, 0}), 0);
  EXPECT_EQ(Int(7006, {0, 0}), 1);
  EXPECT_EQ(Int(7006, {1, 0}), 0);
  // A second update with the key still down ends the one-update press report of 7006, while 7004
  // keeps giving 255.
  INO_Update();
  EXPECT_EQ(Int(7006, {0, 0}), 0);
  EXPECT_EQ(Int(7004, {0, 0}), 255);
  input_.KeyUp(DIK_SPACE);
  INO_Update();
  EXPECT_EQ(Int(7004, {0, 0}), 0);
  EXPECT_EQ(Int(7007, {0, 0}), 1);
  EXPECT_EQ(Int(7007, {1, 0}), 0);
}

// The second stick follows the mouse (not clamped), on pad 0 only, and only
// while its enable bit is set; the first stick stays still.
TEST_F(AiIno, SecondStickFollowsTheMouse) {
  INO_GetManager()->SetSensitivity(0.5f);
  input_.MouseMove(50, -10);
  INO_Update();
  const MATH_tdst_Vector v = Vec(7008, 0);
  // Moving right gives a negative x, and moving up a positive y.
  EXPECT_FLOAT_EQ(v.x, -5.5f);  // 50 / 50 x (9 x 0.5 + 1)
  EXPECT_FLOAT_EQ(v.y, 0.75f);  // 10 / 20 x 1.5
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(Vec(7005, 0).x, 0.0f);
  EXPECT_EQ(Vec(7008, 1).x, 0.0f);
  // The mask is applied when the stick is read, so no new INO_Update is needed.
  INO_gul_EnableMask &= ~(1u << 25);
  EXPECT_EQ(Vec(7008, 0).x, 0.0f);
}

TEST_F(AiIno, ExchangeMaskSwitchesTheLeftStick) {
  input_.KeyDown(DIK_W);
  INO_Update();
  EXPECT_FLOAT_EQ(Vec(7005, 0).y, 1.0f);
  EXPECT_EQ(Vec(7005, 1).y, 0.0f);  // other pads read nothing

  INO_gul_EnableMask = 0xFFFFFFF0u;
  // The function speaks in disable bits, the complement of the stored mask: ~0xFFFFFFF0 is 0x0F,
  // and passing 0 stores 0xFFFFFFFF.
  EXPECT_EQ(Int(7009, {0, 0}), 0x0F);  // the previous disable bits
  EXPECT_EQ(INO_gul_EnableMask, 0xFFFFFFFFu);
  EXPECT_EQ(Int(7009, {0, 1 << 24}), 0);
  // Bit 24 gates the first stick, which now reads zero although the key is still down.
  EXPECT_EQ(INO_gul_EnableMask, ~(1u << 24));
  const MATH_tdst_Vector v = Vec(7005, 0);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, 0.0f);

  // Words 1 and 2 are exchanged the same way; other indexes change nothing.
  INO_gul_ScriptWord2 = 5;
  // Word 2 held 5, so ~5 comes back and ~6 is stored.
  EXPECT_EQ(Int(7009, {2, 6}), static_cast<i32>(~5u));
  EXPECT_EQ(INO_gul_ScriptWord2, ~6u);
  const u32 before[3] = {INO_gul_EnableMask, INO_gul_ScriptWord1, INO_gul_ScriptWord2};
  EXPECT_EQ(Int(7009, {3, 1}), 0);
  EXPECT_EQ(Int(7009, {-1, 1}), 0);
  EXPECT_EQ(INO_gul_EnableMask, before[0]);
  EXPECT_EQ(INO_gul_ScriptWord1, before[1]);
  EXPECT_EQ(INO_gul_ScriptWord2, before[2]);
  input_.KeyUp(DIK_W);
}

TEST_F(AiIno, CodesMasksAndFixedAnswers) {
  // The answer is 1 when the low byte is zero: 0x12300 ends in 00 and gives 1, 0x41 gives 0.
  struct {
    i32 code, expected;
  } codes[] = {{0x100, 1}, {0x41, 0}, {0, 1}, {0x12300, 1}, {0xFF, 0}};
  for (const auto& c : codes) {
    EXPECT_EQ(Int(7000, {c.code}), c.expected) << c.code;
    EXPECT_EQ(Int(7001, {c.code}), c.expected) << c.code;
  }
  // Unlike the exchange above, 7015 and 7018 store the word as given, without complementing it.
  None(7015, {77});
  EXPECT_EQ(INO_gul_ScriptWord1, 77u);
  EXPECT_EQ(Int(7016, {}), 77);
  None(7018, {78});
  EXPECT_EQ(INO_gul_ScriptWord2, 78u);
  None(7019, {3});
  EXPECT_EQ(INO_gi_MessageFlag, 3);
  EXPECT_EQ(Int(7002, {9}), 0);
  EXPECT_EQ(Int(7003, {9}), 0);
  EXPECT_EQ(Int(7017, {}), 0);
  EXPECT_EQ(Int(7020, {}), 0);
  EXPECT_EQ(Int(7021, {}), 0);
  // These two take their arguments and leave no result, which None checks through the empty stack.
  None(7010, {1, 2});
  None(7011, {1, 2, 3});
}

TEST_F(AiIno, ReadKeyFlushesTheButtons) {
  input_.KeyDown(DIK_SPACE);
  INO_Update();
  ASSERT_EQ(Int(7004, {0, 0}), 255);
  None(7012, {0});
  // The key is still down and no update has run, so the zeros come from the call itself. The
  // previous buttons are cleared too.
  EXPECT_EQ(INO_gul_Buttons, 0u);
  EXPECT_EQ(INO_gul_PrevButtons, 0u);
  input_.KeyUp(DIK_SPACE);
}

}  // namespace

}  // namespace ai_ino_test
