// The interactive-object manager's question about the hero: whether the
// hero object (under its key) plays one of the two actions that ignore
// hurts.
#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_manager/io_manager.h"

namespace io_manager_test {

namespace {

constexpr u32 kHeroKey = 0xCC000431u;

class HeroInAction : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
  }
  void Load() { LoadIo(iotest::kStateModelLayout, {}, {}, {0, 0, 0, 0, 0}); }
  // An object playing the action, under the hero's key when `keyed`.
  OBJ_tdst_GameObject* Hero(i32 action, bool keyed = true) {
    OBJ_tdst_GameObject* o = Thing();
    AI_EvalFunc_OBJSetIdentityFlags_C(o, OBJ_C_IdentityFlag_Anims, 0);
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
    Play(o, action);
    if (keyed) LOA_AddAddress(BIG_KeyToPos(kHeroKey), o);
    return o;
  }
  static void Play(OBJ_tdst_GameObject* o, i32 action) {
    OBJ_pst_GetAnim(o)->uw_CurrentAction = static_cast<u16>(action);
  }
  i32 Ask() {
    i32 out = -1;
    IO_HeroInAction382Or383(hero_, &out);
    return out;
  }
};

TEST_F(HeroInAction, OnlyTheTwoActionsAnswerOne) {
  Load();
  OBJ_tdst_GameObject* hero = Hero(0);
  for (const auto& [action, answer] : {std::pair{381, 0}, {382, 1}, {383, 1}, {384, 0}, {0, 0}, {1382, 0}}) {
    SCOPED_TRACE(action);
    Play(hero, action);
    EXPECT_EQ(Ask(), answer);
  }
}

// No object under the key, or one without animation, plays nothing; the
// caller's context is back afterwards.
TEST_F(HeroInAction, AHeroThatPlaysNothingAnswersZero) {
  Load();
  Hero(382, false);
  EXPECT_EQ(Ask(), 0);
  OBJ_tdst_GameObject* still = Thing();
  LOA_AddAddress(BIG_KeyToPos(kHeroKey), still);
  WOR_gi_LoadCounter = FreshLoadCounter();
  OBJ_tdst_GameObject* caller = AI_gpst_CurrentGameObject;
  EXPECT_EQ(Ask(), 0);
  EXPECT_EQ(AI_gpst_CurrentGameObject, caller);
}

// The hero is looked up once per world load: another object put under the
// key counts only after the next load.
TEST_F(HeroInAction, TheHeroIsFoundOncePerLoad) {
  Load();
  Hero(382);
  EXPECT_EQ(Ask(), 1);
  Hero(0);
  EXPECT_EQ(Ask(), 1);
  WOR_gi_LoadCounter = FreshLoadCounter();
  EXPECT_EQ(Ask(), 0);
}

}  // namespace

}  // namespace io_manager_test
