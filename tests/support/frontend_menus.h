// The front end's menus inside a test folder: the three menu packages and
// the local texts written at run time into a PC data pack, the menu system
// and the front-end manager started on them, and helpers that send keys and
// mouse events, run frames and read the widgets of the top page.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/library/ai_msg.h"
#include "frontend/menu/pc_menu_manager.h"
#include "menu/frontend_menus.h"
#include "menu/mnu/mnu_types.h"
#include "support/temp_dir.h"

struct OBJ_tdst_GameObject;
class MNU_CElement;
class MNU_CFocusable;
class MNU_CPage;
class MNU_CPageStack;

namespace fetest {

// The script side of the front end's messages: an object with a message box
// owns an in-game interface page that is shown while this lives, so the
// front end's messages go to it (and it becomes the last owner the front end
// keeps).
class ScriptOwner {
 public:
  ScriptOwner();
  ~ScriptOwner();
  ScriptOwner(const ScriptOwner&) = delete;
  ScriptOwner& operator=(const ScriptOwner&) = delete;

  // An owner's messages (the first owner's by default) since the last call,
  // oldest first.
  std::vector<AI_tdst_Message> TakeMessages(OBJ_tdst_GameObject* from = nullptr);
  // The messages as the calls that sent them, "PCMenu_SendCredits" or
  // "PCMenu_SendStartMap 12" (unknown types as "message <type> <value>").
  std::vector<std::string> TakeCalls(OBJ_tdst_GameObject* from = nullptr);
  // Another owner; a page of an owner shown over the others; no page shown.
  OBJ_tdst_GameObject* NewOwner();
  void ShowOwnerPage(OBJ_tdst_GameObject* owner);
  void HideOwnerPages();

  OBJ_tdst_GameObject* owner = nullptr;

 private:
  std::vector<OBJ_tdst_GameObject*> owners_;
  bool ownIgm_ = false;
};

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

  // The script side (ScriptOwner), from SetUp on.
  std::vector<AI_tdst_Message> TakeMessages(OBJ_tdst_GameObject* from = nullptr) {
    return script_->TakeMessages(from);
  }
  std::vector<std::string> TakeCalls(OBJ_tdst_GameObject* from = nullptr) { return script_->TakeCalls(from); }
  OBJ_tdst_GameObject* NewOwner() { return script_->NewOwner(); }
  void ShowOwnerPage(OBJ_tdst_GameObject* o) { script_->ShowOwnerPage(o); }
  void HideOwnerPages() { script_->HideOwnerPages(); }

  // The run log since the test began; TakeLog forgets what it returns.
  std::string Log() const;
  std::string TakeLog();

  test::TempDir dir_;
  std::string old_;
  size_t logStart_ = 0;
  bool startInSetUp_ = true;
  // Called by Start with the new manager before its Init: handlers a test
  // registers here are attached before the front end's own.
  std::function<void(PCMenuManager&)> beforeInit_;
  std::unique_ptr<ScriptOwner> script_;
  OBJ_tdst_GameObject* owner_ = nullptr;
};

std::string Narrow(const std::u16string& text);

}  // namespace fetest
