// The front end's pages on its own packages, with a settings manager that
// profiles can be written with, the engine's quit and pause flags cleared
// around each test, and pages pushed and elements activated by name.
#pragma once
#include "base/input/input.h"
#include "engine/eng/eng.h"
#include "frontend/frontend_fixture.h"
#include "frontend/menu/pc_menu_manager.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"
#include "support/frontend_menus.h"

namespace fetest {

class FrontEndPages : public FrontEndMenus {
 protected:
  void SetUp() override {
    APP_gp_GameSettings = &settings_;
    ClearFlags();
    FrontEndMenus::SetUp();
  }
  void TearDown() override {
    FrontEndMenus::TearDown();
    APP_gp_GameSettings = nullptr;
    ClearFlags();
  }
  static void ClearFlags() {
    ENG_gb_Quit = 0;
    ENG_gb_Paused = 0;
    INO_gb_PausePressRequest = 0;
  }
  // An exclusive push on top.
  void Push(i32 page) { Manager().PushPage({page, false, true}); }
  // The element takes the focus and is activated, as Enter on it does.
  void Activate(const char* name) {
    MNU_CFocusable* f = FindFocusable(name);
    ASSERT_NE(f, nullptr) << name;
    Top()->m_pFocused = f;
    f->Activate();
  }

  ChunkRecorder settings_;
};

}  // namespace fetest
