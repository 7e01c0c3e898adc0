// The settings pages' tests: the front end's menus started in a test folder,
// a settings manager of the test's own, a current profile that saving
// writes to, and helpers to move sliders and read check marks.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/profile.h"
#include "frontend/settings/settings.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page_stack.h"
#include "menu/mnu/mnu_slider.h"
#include "sound/sndi/sndi.h"
#include "support/frontend_menus.h"

namespace fetest {

class OptionsPages : public FrontEndMenus {
 protected:
  void SetUp() override {
    SNDI_gb_SoundOn = 0;
    SNDI_gb_SoundDisabled = 0;
    settings_.SetCaps(0xFFFFFFFFu);
    APP_gp_GameSettings = &settings_;
    FrontEndMenus::SetUp();
    PCHD_SetCurrentProfile(nullptr);
    PCHD_BuildProfileList();
    ASSERT_EQ(PCHD_EnsureProfile(u"Tester"), 0);
    ASSERT_TRUE(PCHD_SetCurrentProfile(u"Tester"));
  }
  void TearDown() override {
    PCHD_SetCurrentProfile(nullptr);
    FrontEndMenus::TearDown();
    APP_gp_GameSettings = nullptr;
    SNDI_gb_SoundOn = 0;
  }

  void Show(i32 pageId) { Manager().PushPage({pageId, false, true}); }
  // Puts the slider at the value and lets its handlers hear it, as a drag
  // that ends there does.
  void Slide(const char* name, float value) {
    MNU_CFocusable* e = FindFocusable(name);
    ASSERT_NE(e, nullptr) << name;
    static_cast<MNU_CSlider*>(e->GetWidget())->m_fValue = value;
    e->Activate();
  }
  MNU_CSlider* SliderOf(const char* name) {
    MNU_CFocusable* e = FindFocusable(name);
    return e != nullptr ? dynamic_cast<MNU_CSlider*>(e->GetWidget()) : nullptr;
  }
  bool Checked(const char* name) {
    auto* box = dynamic_cast<MNU_CCheckable*>(FindFocusable(name));
    EXPECT_NE(box, nullptr) << name;
    return box != nullptr && box->IsChecked();
  }
  void DoubleClick(const char* name) {
    MNU_CMouseButtonEvent e;
    e.button = 1;
    e.position = HotSpot(name);
    Stack().OnMouseDoubleClick(e);
  }
  // The open box's key, "" when none is open.
  std::string Box() { return Manager().m_bMessageBoxOpen ? Manager().m_sMessageKey : ""; }

  GameSettingsMgr settings_;
};

}  // namespace fetest
