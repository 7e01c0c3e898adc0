// The front end's menus inside a test folder: the three menu packages and
// the local texts written at run time into a PC data pack, the menu system
// and the front-end manager started on them, and helpers that send keys and
// mouse events, run frames and read the widgets of the top page.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/menu/pc_menu_manager.h"
#include "menu/frontend_menus.h"
#include "menu/mnu/mnu_types.h"
#include "support/temp_dir.h"

class MNU_CElement;
class MNU_CFocusable;
class MNU_CPage;
class MNU_CPageStack;

namespace fetest {

class FrontEndMenus : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the packages and texts and starts the menu system and the
  // manager (Init: handlers registered, packages 0 and 1 loaded, profile
  // list read). SetUp calls it with the front end's own descriptions unless
  // the test class sets startInSetUp_ = false first; extra sections are added
  // to the texts.
  void Start(const menutool::FrontEndMenus& menus, const std::vector<fetool::LocalSection>& extraTexts = {});
  // Stops the manager and the menu system (also done by TearDown).
  void Stop();

  PCMenuManager& Manager() { return *PCMenu_gp_Manager; }
  MNU_CPageStack& Stack();
  MNU_CPage* Top();
  // The top page's name, "" when the stack is empty.
  std::string TopName();
  // Names of the stack's pages, bottom first.
  std::vector<std::string> PageNames();

  // Input, routed to the page stack as the engine does.
  void KeyDown(i32 code);
  void KeyUp(i32 code);
  void Key(i32 code) {
    KeyDown(code);
    KeyUp(code);
  }
  void TypeText(const std::u16string& text);
  void MouseMove(i16 x, i16 y, i32 buttons = 0);
  void MouseDown(i16 x, i16 y);
  void MouseUp(i16 x, i16 y);
  // Moves the mouse to the element's hot spot, presses and releases the
  // left button there.
  void Click(const char* name);
  MNU_CPoint HotSpot(const char* name);
  // One engine frame of the menus: the page stack's update, then the
  // release pass when one was asked.
  void Frame(float dt);
  void Frames(i32 n, float dt) {
    for (i32 i = 0; i < n; ++i) Frame(dt);
  }

  // Widgets of the top page by name (case ignored); null when absent.
  MNU_CElement* Find(const char* name);
  MNU_CFocusable* FindFocusable(const char* name);
  // A text widget's string or a button's label, as narrow text (Latin-1).
  std::string TextOf(const char* name);
  std::string LabelOf(const char* name);
  bool Enabled(const char* name);
  bool Visible(const char* name);
  // Name of the top page's focused element, "" when none.
  std::string Focused();

  // The run log since the test began; TakeLog forgets what it returns.
  std::string Log() const;
  std::string TakeLog();

  test::TempDir dir_;
  std::string old_;
  size_t logStart_ = 0;
  bool startInSetUp_ = true;
};

std::string Narrow(const std::u16string& text);

}  // namespace fetest
