// The hero's procedures for other models: the weapon kind handed over and
// read back, the control flag, and the view frame taken from view 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ai/library/ai_obj.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"
#include "models/hero/tarvek_gear_world.h"

namespace tarvek_weapon_view_test {

namespace {

using leaftest::ExpectVec;
using leaftest::V;

// The lines of the call log since the fixture began.
std::vector<std::string> g_lines;
bool Listen(const char* call, double*) {
  g_lines.emplace_back(call);
  return false;
}
std::string W(const OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }

class TarvekWeaponView : public geartest::GearWorld {
 protected:
  void SetUp() override {
    GearWorld::SetUp();
    g_lines.clear();
    saved_ = PLAT_gpfn_PendingListener;
    PLAT_gpfn_PendingListener = &Listen;
  }
  void TearDown() override {
    PLAT_gpfn_PendingListener = saved_;
    g_lines.clear();
    GearWorld::TearDown();
  }
  i32 Kind() {
    i32 out = -1;
    Tarvek_GetWeaponKind(hero_, &out);
    return out;
  }
  PLAT_tdpfn_PendingListener saved_ = nullptr;
};

// Each kind handed over is the kind read back, shown by the display object;
// the weapon becomes the hero's main weapon.
TEST_F(TarvekWeaponView, TheKindEquippedIsTheKindReadBack) {
  Tarvek_tdst_Vars* v = Vars();
  for (i32 kind : {2, 0, 3, 1}) {
    SCOPED_TRACE(kind);
    OBJ_tdst_GameObject* weapon = Loose();
    Tarvek_EquipWeapon(hero_, weapon, kind);
    EXPECT_EQ(Kind(), kind);
    EXPECT_EQ(v->i_WeaponIndex, kind);
    EXPECT_EQ(v->o_MainWeapon.Get(), weapon);
    EXPECT_EQ(ActionOf(display_), kind);
    EXPECT_EQ(Father(weapon), displayBone_);
  }
  const std::vector<std::string> first(g_lines.begin(), g_lines.begin() + 2);
  EXPECT_EQ(first[1], "Tarvek_GetWeaponKind " + W(hero_));
  EXPECT_EQ(first[0].rfind("Tarvek_EquipWeapon " + W(hero_) + " ", 0), 0u);
  EXPECT_EQ(first[0].substr(first[0].size() - 2), " 2");
}

// A kind outside 0-3 changes nothing: the weapon, the kind and the display
// stay as they were.
TEST_F(TarvekWeaponView, AKindOutsideZeroToThreeChangesNothing) {
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* held = Loose();
  Tarvek_EquipWeapon(hero_, held, 1);
  for (i32 bad : {4, -1, 100}) {
    SCOPED_TRACE(bad);
    OBJ_tdst_GameObject* weapon = Loose();
    weapon->ul_StatusFlags |= OBJ_C_StatusFlag_NotDisplayed;
    Tarvek_EquipWeapon(hero_, weapon, bad);
    EXPECT_EQ(Kind(), 1);
    EXPECT_EQ(v->o_MainWeapon.Get(), held);
    EXPECT_EQ(ActionOf(display_), 1);
    EXPECT_EQ(held->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
    EXPECT_NE(weapon->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  }
}

// The view frame: stick and command state cleared, view 0's horizontal axis
// and sight stored with the time.
TEST_F(TarvekWeaponView, TheViewFrameTakesViewZeroWithTheTime) {
  Tarvek_tdst_Vars* v = Vars();
  const V junk{1, 2, 3};
  v->v_StickInput = v->v_MoveStickInput = junk;
  v->v_CamAxisX = v->v_CamSight = junk;
  v->i_QueuedCommand = 3;
  v->f_TurnRate = 0.0f;
  AI_EvalFunc_OBJRotateGlobalZ_C(camera_, 0.7f);
  Now(21.25f);
  Tarvek_ResetViewFrame(hero_);
  V x, sight;
  AI_EvalFunc_OBJGetHorizontal_C(camera_, &x);
  AI_EvalFunc_OBJGetSight_C(camera_, &sight);
  ExpectVec(v->v_CamAxisX, x);
  ExpectVec(v->v_CamSight, sight);
  EXPECT_GT(std::fabs(x.y), 0.5f);  // the turned camera, not the world axis
  EXPECT_EQ(v->f_InputResetTime, 21.25f);
  ExpectVec(v->v_StickInput, V{0, 0, 0});
  ExpectVec(v->v_MoveStickInput, V{0, 0, 0});
  EXPECT_EQ(v->i_QueuedCommand, 0);
  EXPECT_EQ(v->f_TurnRate, 1.0f);
  EXPECT_EQ(g_lines, std::vector<std::string>{"Tarvek_ResetViewFrame " + W(hero_)});
}

// Control 0 takes the pad from the player and leaves the view frame; any
// other value gives it back (stored as given) and re-bases the view frame.
// The choice point's control switch and another model's direct write of the
// input word take the same path.
TEST_F(TarvekWeaponView, TheControlFlagAndTheViewFrame) {
  Tarvek_tdst_Vars* v = Vars();
  const struct {
    i32 value;
    bool rebased;
  } cases[] = {{0, false}, {1, true}, {0, false}, {7, true}, {-1, true}};
  const struct {
    const char* name;
    void (*set)(OBJ_tdst_GameObject*, i32);
  } entries[] = {{"Tarvek_SetControlEnabled", Tarvek_SetControlEnabled},
                 {"Tarvek_fn_SetFlag1796", Tarvek_fn_SetFlag1796}};
  float t = 30.0f;
  for (const auto& e : entries) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(e.name) + " " + std::to_string(c.value));
      const V junk{1, 2, 3};
      v->v_CamAxisX = v->v_StickInput = junk;
      v->f_InputResetTime = 1.0f;
      t += 1.0f;
      Now(t);
      g_lines.clear();
      e.set(hero_, c.value);
      EXPECT_EQ(v->b_InputEnabled, c.value);
      EXPECT_EQ(v->f_InputResetTime, c.rebased ? t : 1.0f);
      V x;
      AI_EvalFunc_OBJGetHorizontal_C(camera_, &x);
      ExpectVec(v->v_CamAxisX, c.rebased ? x : junk);
      ExpectVec(v->v_StickInput, c.rebased ? V{0, 0, 0} : junk);
      EXPECT_EQ(g_lines, std::vector<std::string>{std::string(e.name) + " " + W(hero_) + " " +
                                                  std::to_string(c.value)});
    }
  }
}

// Objects that run no hero instance are left alone and read kind 0.
TEST_F(TarvekWeaponView, ANonHeroIsLeftAlone) {
  OBJ_tdst_GameObject* other = Loose();
  Tarvek_EquipWeapon(other, Loose(), 2);
  Tarvek_SetControlEnabled(other, 1);
  Tarvek_fn_SetFlag1796(other, 1);
  Tarvek_ResetViewFrame(other);
  i32 kind = -1;
  Tarvek_GetWeaponKind(other, &kind);
  EXPECT_EQ(kind, 0);
}

}  // namespace

}  // namespace tarvek_weapon_view_test
