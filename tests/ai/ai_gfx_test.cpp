// Graphic-effect functions: the full-screen effect switches and the query
// that always answers 0; none of them touches the applied pair.
#include <gtest/gtest.h>

#include "ai_call_fixture.h"

namespace ai_gfx_test {

using namespace aitest;

class AiGfx : public AiCall {};

TEST_F(AiGfx, ScreenEffectsWithoutTheRendererReadZeroAndKeepTheAppliedPair) {
  OBJ_tdst_GameObject* o = Object();
  EXPECT_EQ(Call(15414, o, {I(1), I(2), I(3), I(4)}, Val::I).i, 0);
  EXPECT_EQ(AI_gpst_ApplyGameObject, o);
  Call(15600, o, {I(4), I(1), I(0), F(0.5f)});
  EXPECT_EQ(AI_gpst_ApplyGameObject, o);
  // No effect exists before the renderer makes them.
  EXPECT_EQ(Call(15602, o, {I(4)}, Val::I).i, 0);
  EXPECT_EQ(Call(15601, o, {I(4), I(0)}, Val::F).f, 0.0f);
  // Indexes of 25 and more, and negative ones, read 0.
  EXPECT_EQ(Call(15602, o, {I(25)}, Val::I).i, 0);
  EXPECT_EQ(Call(15602, o, {I(-1)}, Val::I).i, 0);
  EXPECT_EQ(Call(15601, o, {I(99), I(1)}, Val::F).f, 0.0f);
  EXPECT_EQ(AI_gpst_ApplyGameObject, o);
}

}  // namespace ai_gfx_test
