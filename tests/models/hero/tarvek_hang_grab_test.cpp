// The hang behaviour reaching for a column beside the hands: the hang runs
// on track 2 of the AI pass, shimmying toward a column in the box in front.
#include "models/hero/hang_world.h"

namespace tarvek_hang_grab_test {

namespace {

using modtest::Seg;

constexpr i32 kIdle = 123, kShimmyRight = 125;

class HangGrab : public modtest::HangWorld {
 protected:
  void SetUp() override {
    HangWorld::SetUp();
    LoadHero(modtest::kHangKey);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 7;
    v->i_SubState = 1073;
    v->v_HangOffset = MATH_tdst_Vector{0, -0.15f, 2.4f};
    v->i_HangIdleAction = kIdle;
    v->i_ShimmyRightAction = kShimmyRight;
    v->f_HangStickWorldAngle = -1000.0f;
    v->f_HangEnterTime = ENG_gf_GameTime;
    v->f_HangEntryTime = ENG_gf_GameTime;
    Place({0, 0.35f, 0});
    // The edge held, along x at y 0.5, 2.4 up, facing the hero.
    Edges({Seg{{-2, 0.5f, 2.4f}, {2, 0.5f, 2.4f}, {0, -1, 0}, 4096, 77}});
    // Mid-shimmy toward -x (item flag 1 keeps the side; flag 4 holds the
    // shimmy itself), the stick pushed that way.
    Stage(kShimmyRight, 0, 1 | 4);
    v->i_HangSide = 1;
    v->f_StickRatio = 1.0f;
    v->f_StickAngle = -1.5707964f;
  }
};

TEST_F(HangGrab, AColumnInTheBoxBesideTheHandsIsTaken) {
  struct Case {
    u32 flags;
    float x;
    bool taken;
  } cases[] = {{32, -0.4f, false}, {16, -0.7f, false}, {16, -0.4f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    OBJ_tdst_GameObject* column = Edges({Seg{{c.x, 0.6f, -1}, {c.x, 0.6f, 3}, {0, -1, 0}, c.flags}});
    calls_.Clear();
    Instance()->apst_Tracks[2] = Function(modtest::kHangKey);
    Stage(kShimmyRight, 0, 1 | 4);
    Vars()->b_HangSettled = 0;
    Vars()->b_HandPlacementOn = 1;
    Vars()->i_HandPlacementMode = 1;
    Step();
    EXPECT_EQ(Vars()->b_HangSettled, 1);  // the hang ran to its shimmy
    EXPECT_EQ(Vars()->i_Behaviour, c.taken ? 9 : 7);
    // Taking the column starts the hands' blend to mode 0 at rate 10.
    EXPECT_EQ(Vars()->i_HandPlacementMode == 0 && Vars()->f_HandBlendRate == 10.0f, c.taken);
    if (c.taken) {
      EXPECT_EQ(Vars()->o_InteractionObject.Get(), column);
      EXPECT_EQ(Vars()->ai_StepAction[0], 306);
    }
    Drop(column);
    Vars()->i_Behaviour = 7;
    AI_EvalFunc_OBJDetachFather_C(hero_);
    Place({0, 0.35f, 0});
  }
}

}  // namespace

}  // namespace tarvek_hang_grab_test
