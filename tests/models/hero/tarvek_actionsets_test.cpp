// The hang and climb action sets and the lean action: families chosen by
// bits, offsets only for exact kinds, refused kinds change no action, the
// rope keeps the pole's landing actions, and the lean thresholds.
#include <cmath>

#include "ai/library/ai_math.h"
#include "models/hero/tarvek_leaf_world.h"

namespace tarvek_actionsets_test {

namespace {

using leaftest::ExpectVec;
using leaftest::V;

// Fixture for the leaf procedures: SetUp loads the leaf after the base world, and the two helpers
// read a whole action set out of the hero's variables, so one comparison covers every field of a
// set.
class TarvekActionSets : public leaftest::LeafWorld {
 protected:
  void SetUp() override {
    LeafWorld::SetUp();
    LoadLeaf();
  }
  // The order here must match kWallHang and kEdgeHang entry by entry. The return transition is
  // read before the wait and end actions, which is why the lists end 138, 141, 139, 140 and 170,
  // 173, 171, 172.
  std::vector<i32> HangSet() {
    const Tarvek_tdst_Vars* v = Vars();
    return {v->i_HangIdleAction,      v->i_ShimmyLeftAction,     v->i_ShimmyRightAction, v->i_HangClimbAction,
            v->i_HangClimbFailAction, v->i_HangAction2304,       v->i_PoleLandAction,    v->i_CornerOuterLeftA,
            v->i_CornerOuterLeftB,    v->i_CornerOuterRightA,    v->i_CornerOuterRightB, v->i_HangAttackAction,
            v->i_HangReturnTransition, v->i_HangAttackWaitAction, v->i_HangAttackEndAction};
  }
  std::vector<i32> ClimbSet() {
    const Tarvek_tdst_Vars* v = Vars();
    return {v->i_ClimbIdleAction,     v->i_ClimbMoveAction,        v->i_ClimbSlideAction,
            v->i_ClimbTurnAction1,    v->i_ClimbTurnAction2,       v->i_ClimbFallAction,
            v->i_ClimbLandFastAction, v->i_ClimbLandAction,        v->i_ClimbAttackStartAction,
            v->i_ClimbAttackWaitAction, v->i_ClimbAttackAction,    v->i_ClimbReturnSecondaryAction};
  }
};

const std::vector<i32> kWallHang{123, 124, 125, 128, 129, 130, 131, 134, 135, 136, 137, 138, 141, 139, 140};
const std::vector<i32> kEdgeHang{152, 153, 154, 157, 158, 159, 161, 166, 167, 168, 169, 170, 173, 171, 172};

// Combined bits still choose a family but leave the offset alone: 5 is 1 with 4 and gives the wall
// set, 0x0a is 2 with 8 and gives the edge set. 0x03 has a bit of each, and the wall set wins.
TEST_F(TarvekActionSets, HangKindsPickAFamilyByBitsAndAnOffsetOnlyWhenExact) {
  const V kept{9, 8, 7};
  struct Case {
    i32 kind;
    const std::vector<i32>* family;
    V offset;
  } cases[] = {
      {1, &kWallHang, {0, -0.5f, 1.4f}},  {4, &kWallHang, {0, -0.65f, 1.4f}}, {32, &kWallHang, {0, -0.5f, 1.4f}},
      {2, &kEdgeHang, {0, 0, 2.4f}},      {8, &kEdgeHang, {0, -0.15f, 2.4f}}, {16, &kEdgeHang, {0, -0.05f, 2.4f}},
      {5, &kWallHang, kept},              {0x21, &kWallHang, kept},           {0x0a, &kEdgeHang, kept},
      {0x03, &kWallHang, kept},
  };
  Tarvek_tdst_Vars* v = Vars();
  for (const Case& c : cases) {
    // Reset before each call, so an offset left by the previous case cannot pass for an untouched
    // one.
    v->v_HangOffset = kept;
    Tarvek_fn_SetupHangType(hero_, c.kind);
    EXPECT_EQ(HangSet(), *c.family) << c.kind;
    ExpectVec(v->v_HangOffset, c.offset);
    EXPECT_EQ(v->i_EdgeKind, c.kind);
  }
}

TEST_F(TarvekActionSets, AHangKindWithoutFamilyBitsChangesNoActionButIsKept) {
  // Kind 8 first sets a known family and offset, which the refused kinds must then leave standing.
  Tarvek_fn_SetupHangType(hero_, 8);
  for (i32 kind : {0x40, 0, 0x100}) {
    Tarvek_fn_SetupHangType(hero_, kind);
    EXPECT_EQ(HangSet(), kEdgeHang) << kind;
    ExpectVec(Vars()->v_HangOffset, V{0, -0.15f, 2.4f});
    EXPECT_EQ(Vars()->i_EdgeKind, kind);
  }
}

TEST_F(TarvekActionSets, TheRopeKeepsThePolesLandingActionsAndABadTypeChangesNothing) {
  Tarvek_fn_SetupClimbType(hero_, 32);
  EXPECT_EQ(ClimbSet(), (std::vector<i32>{228, 231, 232, 229, 230, 236, 234, 235, 238, 239, 241, 243}));
  EXPECT_EQ(Vars()->i_ClimbType, 32);
  Tarvek_fn_SetupClimbType(hero_, 64);
  const std::vector<i32> rope{253, 256, 257, 254, 255, 59, 234, 235, 272, 273, 274, 275};
  EXPECT_EQ(ClimbSet(), rope);
  EXPECT_EQ(Vars()->i_ClimbType, 64);
  // 48 contains the pole's bit 32 but is neither 32 nor 64. Coming after the rope, a wrong match
  // on that bit would show as the pole's 228 set; the type itself is still stored.
  Tarvek_fn_SetupClimbType(hero_, 48);
  EXPECT_EQ(ClimbSet(), rope);
  EXPECT_EQ(Vars()->i_ClimbType, 48);
}

TEST_F(TarvekActionSets, TheLeanActionTurnsAtThirtyDegreesExclusive) {
  OBJ_tdst_GameObject* body = Loose();
  Vars()->o_BodyVisual.Set(body);
  const V down{0, 0, -1};
  V heroX{1, 0, 0};
  // The body's X axis for which the lean, as computed, is exactly a.
  auto lean = [&](float a) {
    float t = a;
    for (int i = 0; i < 4000; ++i) {
      // Rotating and measuring both round, so turning by a may not measure as exactly a. The
      // search tries t and its mirror 2a - t, moving one float further from a on each pass.
      for (float s : {t, 2 * a - t}) {
        V minusX, axis = heroX;
        AI_EvalFunc_MATHVecRotate_C(&down, &axis, -s, &minusX);
        if (AI_EvalFunc_MATHVecAngleSigned_C(&minusX, &down, &heroX) == a) {
          OBJ_pst_GetAbsoluteMatrix(body)->I = V{-minusX.x, -minusX.y, -minusX.z};
          return true;
        }
      }
      t = std::nextafter(t, 10.0f);
    }
    // Failing here stops the test at the ASSERT_TRUE, before a threshold is judged with an inexact
    // angle.
    return false;
  };
  struct Case {
    float a;
    i32 expected;
  } cases[] = {{0.523599f, 362}, {0.5236f, 363}, {-0.523599f, 362}, {-0.5236f, 364}, {0.0f, 362}, {1.2f, 363}};
  for (const Case& c : cases) {
    ASSERT_TRUE(lean(c.a)) << c.a;
    // No expected action is -1, so a call that writes no result fails the comparison.
    i32 out = -1;
    Tarvek_fn_iGetLeanAction(hero_, hero_, &out);
    EXPECT_EQ(out, c.expected) << c.a;
  }
}

}  // namespace

}  // namespace tarvek_actionsets_test
