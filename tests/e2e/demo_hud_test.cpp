// The demo world's heads-up display and pause menu, run in-process with the
// game's link table: the display mirrors the hero's health and shows after
// a hurt, and the pad's pause button stops the game under the pause page
// until a second press closes it.
#include <gtest/gtest.h>

#include "ai/library/ai_gfx.h"
#include "demo_interface_run.h"
#include "models/tarvek/tarvek.h"
#include "models/tarvek/tarvek_hurt.h"

namespace demo_hud_test {

namespace {

using namespace gim;

class DemoHud : public demotest::DemoInterfaceRun {
 protected:

  GFX_tdst_ElementSet* Set() { return GFX_ElementSetFind(kElementSetId); }
  GFX_CScreenElement* LifeBar() {
    GFX_tdst_ElementSet* set = Set();
    return set ? set->apst_Elements[kLifeBar] : nullptr;
  }
  float Opacity() { return AI_EvalFunc_GFXGetFloat_C(hud_, kElementSetId, 24001); }
  i32 Hud(u32 at) const { return MOD_GetInt(hud_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at); }
  // A hurt of the damage, without a hurt reaction; whether it killed.
  bool Hurt(float damage) {
    i32 dead = 0;
    Tarvek_TakeDamage(hero_, damage, tarvek_hurt::kNoAction, 405, &dead);
    return dead != 0;
  }
  bool PausePageShown() const {
    IGM_Page* top = IGM_gp_Manager->GetTopPage();
    return top && top == IGM_gp_Manager->GetPage(Menu(menus::kPausePage)) &&
           (top->m_State == IGM_C_PageOpening || top->m_State == IGM_C_PageShown);
  }
  void PressPause() {
    input_.JoyButton(pad_, tools::kDemoPadPause, true);
    Frames(1);
    input_.JoyButton(pad_, tools::kDemoPadPause, false);
  }
};

TEST_F(DemoHud, TheDisplayMirrorsTheHerosHealthAndShowsAfterAHurt) {
  Start();
  ASSERT_NE(hud_, nullptr);
  ASSERT_NE(hero_, nullptr);
  // Built after its two seconds, and handed to the per-frame update.
  Frames(120);
  ASSERT_NE(LifeBar(), nullptr);
  EXPECT_EQ(hud_->pst_Behaviour->pst_AIInstance->apst_Tracks[2].get()->ul_Key, GIM_C_Update);
  const i32 full = Hero()->i_Health;
  ASSERT_GT(full, 40);
  EXPECT_FLOAT_EQ(LifeBar()->f_Ratio, static_cast<float>(full) / 100.0f);
  // Quiet for long enough, the display has faded out.
  ASSERT_TRUE(FramesUntil(900, [&] { return Opacity() == 0.0f; }));

  EXPECT_FALSE(Hurt(30.0f));
  Frames(2);
  EXPECT_EQ(Opacity(), 1.0f) << "the hurt shows the display";
  EXPECT_EQ(Hud(kLife), full - 30);
  // The bar moves by the frame time each frame to the new life.
  ASSERT_TRUE(FramesUntil(60, [&] { return LifeBar()->f_Ratio == static_cast<float>(full - 30) / 100.0f; }));
  EXPECT_EQ(Opacity(), 1.0f);
  // The demo hero has no time powers: its counters' elements are hidden,
  // the life bar shows.
  EXPECT_EQ(Hud(kShown), 0);
  EXPECT_TRUE(LifeBar()->ul_Flags & GFX_C_Element_Visible);
  EXPECT_FALSE(Set()->apst_Elements[kGauge]->ul_Flags & GFX_C_Element_Visible);
}

TEST_F(DemoHud, ThePauseButtonStopsTheGameUnderThePausePageAndASecondPressClosesTheScreen) {
  Start();
  ASSERT_NE(menu_, nullptr);
  Frames(30);
  PressPause();
  EXPECT_EQ(Menu(menus::kMenuOpen), 1);
  ASSERT_TRUE(FramesUntil(60, [&] { return PausePageShown(); }));
  // The stick held forward moves nothing under the page.
  const MATH_tdst_Vector paused = Position(hero_);
  Forward(0.6f);
  Frames(30);
  EXPECT_EQ(Position(hero_).y, paused.y) << "the hero stands still";
  EXPECT_TRUE(PausePageShown());
  EXPECT_EQ(Hud(kOffCount), 1);
  // The controls page holds its legend: an item beside the title with two
  // lines (back, and the change key).
  IGM_Page* controls = IGM_gp_Manager->GetPage(Menu(menus::kControlsPage));
  ASSERT_NE(controls, nullptr);
  ASSERT_GE(controls->m_Items[1].size(), 2u);
  IGM_Item* legend = controls->m_Items[1][1];
  EXPECT_NE(legend->GetTextEntry(0), nullptr);
  EXPECT_NE(legend->GetTextEntry(1), nullptr);
  EXPECT_EQ(legend->GetTextEntry(2), nullptr);
  // While a page is up the pad reaches the front end's pages, not the
  // game: the second press comes as the front end passes it on, and the
  // menu screen closes.
  INO_RequestPausePress();
  ASSERT_TRUE(FramesUntil(30, [&] { return Menu(menus::kMenuOpen) == 0; }));
  Forward(0.0f);
  EXPECT_EQ(Menu(menus::kOpenedByScript), 0);
}

}  // namespace

}  // namespace demo_hud_test
