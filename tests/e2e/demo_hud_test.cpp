// The demo world's heads-up display and pause menu, run in-process with the
// game's link table: the display mirrors the hero's health and shows after
// a hurt, and the pad's pause button stops the game under the pause page
// until a second press closes it.
#include <gtest/gtest.h>

#include "ai/library/ai_gfx.h"
#include "base/memory/allocator.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"
#include "demo_interface_run.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_hurt.h"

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

// The display's elements draw with the sub-materials of its visual: the
// world's texture census takes their textures (an element drawn with a
// texture the census left out shows white).
TEST_F(DemoHud, TheDisplaysTexturesArePartOfTheWorld) {
  Start();
  ASSERT_NE(hud_, nullptr);
  const u32 size = static_cast<u32>(TEX_gst_GlobalTexList.l_NumberMaxOfTextures);
  u8* used = GRO_CollectUsedTextures(nullptr, size, WOR_gpst_CurrentWorld);
  ASSERT_NE(used, nullptr);
  for (u32 k = 4; k <= 6; ++k) {
    SCOPED_TRACE(k);
    const TEX_tdst_Texture* t = TEX_FindTextureByKey(tools::kDemoHudMaterial + k);
    ASSERT_NE(t, nullptr) << "registered by the material";
    ASSERT_GE(t->w_Index, 0);
    EXPECT_EQ(used[t->w_Index], 1) << "in the census";
  }
  MEM_Free(used);
}

TEST_F(DemoHud, ThePauseButtonStopsTheGameUnderThePausePageAndASecondPressClosesTheScreen) {
  Start();
  ASSERT_NE(menu_, nullptr);
  Frames(30);
  PressPause();
  EXPECT_EQ(Menu(menus::kMenuOpen), 1);
  ASSERT_TRUE(FramesUntil(60, [&] { return PausePageShown(); }));
  // Past the key's delay the page may still be opening: a press then is not
  // taken, the screen stays open and the page comes up.
  IGM_Page* pause = IGM_gp_Manager->GetPage(Menu(menus::kPausePage));
  ASSERT_TRUE(FramesUntil(60, [&] { return Menu(menus::kKeyDelay) == 0; }));
  ASSERT_EQ(pause->m_State, IGM_C_PageOpening) << "the page opens for longer than the key's delay";
  INO_RequestPausePress();
  Frames(2);
  EXPECT_EQ(Menu(menus::kMenuOpen), 1);
  ASSERT_TRUE(FramesUntil(600, [&] { return pause->m_State == IGM_C_PageShown; }));
  EXPECT_EQ(IGM_gp_Manager->GetTopPage(), pause);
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
  EXPECT_EQ(Menu(menus::kOpenedByScript), 0);
  // The page closes and leaves nothing on top; the backdrop fades, the game
  // runs on and the held stick walks the hero again.
  ASSERT_TRUE(FramesUntil(600, [&] { return !IGM_IsPageShown() && AI_gf_PauseStartTime < 0.0f; }))
      << "top page " << IGM_gp_Manager->GetTopPage();
  EXPECT_EQ(IGM_gp_Manager->GetTopPage(), nullptr);
  EXPECT_EQ(pause->m_State, IGM_C_PageClosed);
  ASSERT_TRUE(FramesUntil(600, [&] { return Position(hero_).y < paused.y - 0.3f; })) << "the hero walks on";
  Forward(0.0f);
  EXPECT_EQ(Hud(kOffCount), 0);
}

// The pause screen's backdrop: the band of the interface object's menu
// backdrop effect fades in under the pages and is drawn with the
// sub-material of the interface's own visual that the effect names, whose
// texture the world's census takes (without that material the band draws
// nothing and the pages' texts stand over the lit room).
TEST_F(DemoHud, ThePausePagesStandOnTheMenuBackdrop) {
  Start();
  ASSERT_NE(menu_, nullptr);
  Frames(30);
  const i32 backdrop = Menu(menus::kMenuBackdrop);
  ASSERT_GE(backdrop, 0);
  EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(menu_, backdrop, 23005), 0.0f) << "no backdrop while playing";
  PressPause();
  ASSERT_TRUE(FramesUntil(60, [&] { return PausePageShown(); }));
  ASSERT_TRUE(FramesUntil(60, [&] { return AI_EvalFunc_GFXGetFloat_C(menu_, backdrop, 23005) >= 1.0f; }));
  EXPECT_TRUE(PausePageShown());

  // The material the band is drawn with: the slot of the interface's
  // multi-material, a single material whose layer's texture is in the census.
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(menu_);
  ASSERT_NE(visual, nullptr);
  GRO_tdst_Object* material = visual->pst_Material.get();
  ASSERT_NE(material, nullptr);
  ASSERT_EQ(GRO_GetTypeOf(material), GRO_Cl_MultiMaterial);
  auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
  ASSERT_GT(multi->l_NbSubMaterials, static_cast<i32>(tools::kDemoMenuBackdropSlot));
  GRO_tdst_SingleMaterial* band = multi->dpst_SubMaterial.get()[tools::kDemoMenuBackdropSlot].get();
  ASSERT_NE(band, nullptr);
  ASSERT_EQ(GRO_GetTypeOf(&band->st_Header), GRO_Cl_SingleMaterial);
  ASSERT_NE(band->pst_FirstLayer.get(), nullptr);
  const TEX_tdst_Texture* t = TEX_FindTextureByKey(tools::kDemoMenuBackdropTexture);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(band->pst_FirstLayer->w_Texture, t->w_Index);
  const u32 size = static_cast<u32>(TEX_gst_GlobalTexList.l_NumberMaxOfTextures);
  u8* used = GRO_CollectUsedTextures(nullptr, size, WOR_gpst_CurrentWorld);
  ASSERT_NE(used, nullptr);
  ASSERT_GE(t->w_Index, 0);
  EXPECT_EQ(used[t->w_Index], 1) << "in the census";
  MEM_Free(used);

  // Closed again, the backdrop fades out.
  IGM_Page* pause = IGM_gp_Manager->GetPage(Menu(menus::kPausePage));
  ASSERT_TRUE(FramesUntil(600, [&] { return Menu(menus::kKeyDelay) == 0 && pause->m_State == IGM_C_PageShown; }));
  INO_RequestPausePress();
  ASSERT_TRUE(FramesUntil(600, [&] { return AI_EvalFunc_GFXGetFloat_C(menu_, backdrop, 23005) <= 0.0f; }));
}

// A fatal hurt: the hero plays its dying action out, lies down, and once
// the recorded time has run out the game-over page opens.
TEST_F(DemoHud, AFatalHurtEndsOnTheGameOverPage) {
  Start();
  ASSERT_NE(hero_, nullptr);
  ASSERT_NE(menu_, nullptr);
  Frames(30);
  EXPECT_TRUE(Hurt(1000.0f));
  EXPECT_EQ(Hero()->i_Health, 0);
  EXPECT_EQ(Hero()->i_SubState, 2102);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(hero_), 405);
  // The dying action plays out within its length.
  ASSERT_TRUE(FramesUntil(600, [&] { return Hero()->i_SubState != 2102; })) << "still dying";
  ASSERT_TRUE(FramesUntil(60 * 60, [&] { return GameOverShown(); })) << "sub-state " << Hero()->i_SubState;
  EXPECT_EQ(Menu(menus::kOpenedByScript), 1);
  EXPECT_EQ(Menu(menus::kMenuOpen), 1);
}

}  // namespace

}  // namespace demo_hud_test
