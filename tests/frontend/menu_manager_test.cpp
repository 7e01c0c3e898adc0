// The front-end menu manager: packages and pages by id, the release pass,
// handler attachment, message arguments, page pushes and message boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "base/datapack/pc_pack_file.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu_manager.h"
#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_page_stack.h"
#include "support/frontend_menus.h"

namespace menu_manager_test {

namespace {

using fetest::FrontEndMenus;
using MenuManager = FrontEndMenus;

// A page handler that counts its activations, made by a creator that
// counts its calls.
struct Counts {
  i32 created = 0;
  i32 activated = 0;
};
// Shared by both handler classes and their creators, because the manager creates the handlers and
// a test never holds one. Tests that use the counts set them to zero first.
Counts g_counts;

class CountingHandler : public MNU_CPageHandler {
 public:
  bool OnActivate(MNU_CPage*) override {
    ++g_counts.activated;
    // False passes the activation on, so the page behaves as it would without the counter.
    return false;
  }
};

void* NewCountingHandler() {
  ++g_counts.created;
  // Converted to the base handler before it becomes a void*, since the type is lost there and the
  // base part may have another address.
  return static_cast<MNU_CPageHandler*>(new CountingHandler);
}

// A focusable handler that counts the activations of the page's buttons.
class CountingFocusHandler : public MNU_CFocusableHandler {
 public:
  bool OnActivate(MNU_CFocusable*) override {
    ++g_counts.activated;
    return false;
  }
};

void* NewCountingFocusHandler() {
  ++g_counts.created;
  return static_cast<MNU_CFocusableHandler*>(new CountingFocusHandler);
}

// The front end's packages with two buttons added to a page.
menutool::FrontEndMenus WithButtons(i32 package, const std::string& page) {
  menutool::FrontEndMenus menus = menutool::FrontEndMenuDescs();
  for (menutool::TemplateDesc& t : menus.packages[package].templates) {
    // If no template has this name, the packages come back unchanged, without an error.
    if (t.name != page) continue;
    t.elements.push_back(menutool::ButtonInstance("ProbeA", {"Common", menutool::kCommonButton}, "", 100, 100));
    t.elements.push_back(menutool::ButtonInstance("ProbeB", {"Common", menutool::kCommonButton}, "", 300, 200));
    // This is the button added last, ProbeB, so the focus of the page starts there and not on
    // ProbeA.
    t.elements.back().isDefault = true;
  }
  return menus;
}

TEST_F(MenuManager, AMissingPackageOrPageEndsTheRunWithCode302) {
  // A data pack without the in-game package.
  std::vector<tools::PackEntry> entries = menutool::FrontEndMenuEntries();
  // The in-game package is loaded on first use, so it can be taken out of the data after the menus
  // have started. Packages 0 and 1 are already in memory by then.
  std::erase_if(entries, [](const tools::PackEntry& e) { return e.name == "menu/jix4ingamemenu.tvp"; });
  // The global owns its pack. The old one is deleted before a new one takes its place.
  delete APP_gp_DataPack;
  ASSERT_TRUE(tools::WriteDataPack(dir_ / "Other", entries, true));
  APP_gp_DataPack = new PCPackFile((dir_ / "Other").c_str(), 1);
  // Empties the log, so that the searches below see only what GetPage and PushPage write.
  TakeLog();
  EXPECT_EQ(Manager().GetPage(PCMENU_GAME_OVER), nullptr);
  EXPECT_EQ(APP_gi_ErrorCode, 302);
  EXPECT_NE(Log().find("[Error] PCMenuManager::GetPackage() - Unable to load package 'JIX4InGameMenu.TVP'\n"),
            std::string::npos)
      << Log();
  // A page that cannot be had leaves the stack alone: nothing is pushed and no "shown" line is
  // written.
  Manager().PushPage({PCMENU_IN_GAME_MENU, false, true});
  EXPECT_TRUE(Manager().IsStackEmpty());
  EXPECT_EQ(Log().find("shown"), std::string::npos) << "a page that is missing is not shown";

  // A package without one of its pages.
  APP_gi_ErrorCode = 0;
  menutool::FrontEndMenus menus = menutool::FrontEndMenuDescs();
  std::erase_if(menus.packages[0].templates, [](const auto& t) { return t.name == "P_GameOptions"; });
  Start(menus);
  TakeLog();
  EXPECT_EQ(Manager().GetPage(PCMENU_GAME_OPTIONS), nullptr);
  EXPECT_EQ(APP_gi_ErrorCode, 302);
  // The whole log is compared, so the missing page has to be reported exactly once and with
  // nothing around it.
  EXPECT_EQ(Log(), "[Error] PCMenuManager::GetPage() - Unable to find page 'P_GameOptions'\n");
}

TEST_F(MenuManager, PackagesOfEveryPageIdLoadAndNoOther) {
  // Init loads packages 0 and 1; package 2 waits for its first page.
  EXPECT_NE(Manager().m_apPackages[0], nullptr);
  EXPECT_NE(Manager().m_apPackages[1], nullptr);
  EXPECT_EQ(Manager().m_apPackages[2], nullptr);
  const std::vector<std::pair<i32, const char*>> pages = {
      {0, "P_SoundsMenu"},      {1, "P_VideoMenu"},      {2, "P_ControlsMenu"},     {3, "P_Options"},
      {4, "P_MessageBoxOK"},    {5, "P_MessageBoxYN"},   {6, "P_MessageBoxYNTimed"}, {7, "P_VideoAdvanced"},
      {8, "P_GameOptions"},     {9, "P_MessageBoxYNC"},  {10, "P_MessageBoxInfo"},  {12, "P_MainMenu"},
      {13, "P_CreateProfile"},  {14, "P_ProfileMenu"},   {15, "P_SpecialLoad"},     {16, "P_LoadSavedGame"},
      {17, "P_InGameMenu"},     {18, "P_SaveGame"},      {19, "P_PreInGameMenu"},   {20, "P_GameOver"},
      {21, "P_SaveConfirmation"}};
  for (const auto& [id, name] : pages) {
    MNU_CPage* page = Manager().GetPage(id);
    ASSERT_NE(page, nullptr) << id;
    EXPECT_STREQ(page->GetName(), name);
    // Ids 0 to 10 are in the common package, 12 to 16 in the main-menu one and 17 to 21 in the
    // in-game one. Id 11 belongs to no page.
    const i32 package = id > 16 ? 2 : id >= 12 ? 1 : 0;
    bool inPackage = false;
    // Finding the page by address among the package's templates shows that it comes from this
    // package, and not from another one with a page of the same name.
    for (const auto& t : Manager().m_apPackages[package]->GetTemplates()) inPackage = inPackage || t.get() == page;
    EXPECT_TRUE(inPackage) << name;
  }
  // Ids that name no page give nothing and end nothing.
  for (i32 id : {-1, 11, 22}) EXPECT_EQ(Manager().GetPage(id), nullptr) << id;
  // Unlike a page that is missing from its package, an id without a page leaves the error code at
  // 0.
  EXPECT_EQ(APP_gi_ErrorCode, 0);
  EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
}

// Each page pushed says so in the log, by name, in the order shown.
TEST_F(MenuManager, EveryPageShownIsLoggedByName) {
  // Drops what the start has logged, since the whole text is compared below.
  TakeLog();
  Manager().PushPage({PCMENU_MAIN_MENU, true, false});
  Manager().PushPage({PCMENU_MSGBOX_YN, false, false});
  EXPECT_EQ(Log(),
            "PCMenuManager::PushPage() - Page 'P_MainMenu' shown\n"
            "PCMenuManager::PushPage() - Page 'P_MessageBoxYN' shown\n");
  Manager().PopAllPages();
}

// A focusable handler registered for a page before its package loads hears
// its buttons: Enter on the focused one activates it.
TEST_F(MenuManager, AFocusableHandlerHearsThePagesButtons) {
  g_counts = {};
  // Makes sure the handler is registered before the package loads; the push further down loads it
  // and creates the handler.
  ASSERT_EQ(Manager().m_apPackages[2], nullptr);
  Manager().RegisterHandler(&NewCountingFocusHandler, PCMENU_FOCUSABLE_HANDLER, PCMENU_GAME_OVER);
  Manager().PushPage({PCMENU_GAME_OVER, true, false});
  ASSERT_EQ(g_counts.created, 1);
  MNU_CPageStack* stack = MNU_gp_MenuSystem->GetPageStack();
  ASSERT_NE(stack->GetTopPage(), nullptr);
  ASSERT_NE(stack->GetTopPage()->m_pFocused, nullptr);
  // Key down and key up together make one press, and the count below has to be 1 for both, not one
  // each.
  stack->OnKeyDown({MNU_KEY_ENTER, 0});
  stack->OnKeyUp({MNU_KEY_ENTER, 0});
  EXPECT_EQ(g_counts.activated, 1);
  Manager().PopAllPages();
}

TEST_F(MenuManager, AReleasedPackageLoadsAgainWithItsHandlersOnce) {
  g_counts = {};
  Manager().RegisterHandler(&NewCountingHandler, PCMENU_PAGE_HANDLER, PCMENU_GAME_OVER);
  // Asking for the page is enough to load its package and create the handlers registered for it.
  // Nothing is activated, as the page is not shown.
  MNU_CPage* first = Manager().GetPage(PCMENU_GAME_OVER);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(Manager().m_apPackages[2], nullptr);
  EXPECT_EQ(g_counts.created, 1);

  // Nothing happens until a frame runs the release pass.
  Manager().m_bReleaseInGame = 1;
  // Setting the flag is only a request; the package and its pages stay usable until the next
  // frame.
  EXPECT_NE(Manager().m_apPackages[2], nullptr);
  Frame(0.02f);
  // The page in first went with its package, so that pointer must not be used from here on.
  EXPECT_EQ(Manager().m_apPackages[2], nullptr);
  EXPECT_EQ(Manager().m_bReleaseInGame, 0);
  // Two packages are left in the menu system itself, so the package is unloaded there and not just
  // forgotten by the manager.
  EXPECT_EQ(MNU_gp_MenuSystem->GetPackages().size(), 2u);
  EXPECT_NE(Manager().m_apPackages[1], nullptr);  // the other request was not set

  Manager().PushPage({PCMENU_GAME_OVER, false, true});
  ASSERT_EQ(TopName(), "P_GameOver");
  // One handler for the first load and one for this load. A total of 3 would mean that the
  // registration was applied twice. The single activation comes from this push, as the first load
  // never showed the page.
  EXPECT_EQ(g_counts.created, 2);
  EXPECT_EQ(g_counts.activated, 1);
  EXPECT_EQ(MNU_gp_MenuSystem->GetPackages().size(), 3u);

  // The main-menu request releases package 1 alone.
  Manager().PopAllPages();
  Manager().m_bReleaseMainMenu = 1;
  Frame(0.02f);
  EXPECT_EQ(Manager().m_apPackages[1], nullptr);
  EXPECT_NE(Manager().m_apPackages[2], nullptr);
  // A released main-menu package is loaded again by the next request for one of its pages.
  EXPECT_NE(Manager().GetPage(PCMENU_MAIN_MENU), nullptr);
}

TEST_F(MenuManager, MessageArgumentsReplaceTheirPlaceholders) {
  // There are three arguments, 0 to 2. The calls with 3 and -1 have to be ignored without touching
  // these.
  Manager().SetMessageArg(0, "zero");
  Manager().SetMessageArg(1, "one");
  Manager().SetMessageArg(2, "two");
  Manager().SetMessageArg(3, "three");  // ignored
  Manager().SetMessageArg(-1, "minus");
  const std::pair<const char*, const char*> cases[] = {
      {"{1} before {0}", "one before zero"},
      {"{2}{2}", "twotwo"},
      {"a{3}b{9}c{a}d{}}e", "abcde"},
      {"open {", "open {"},
      {"open {0", "open {0"},
      {"{0}", "zero"},
      {"{0", "{0"},
      {"x{0}}", "xzero}"},
      {"{{0}", "{zero"},
      {"", ""},
  };
  // A placeholder is exactly three characters: an opening brace, any one character and a closing
  // brace. An unknown character gives nothing, so in "d{}}e" the first closing brace is that
  // character and all three vanish. A brace that starts no such group is text, which is why "{{0}"
  // gives "{zero" and "{0" stays as it is.
  for (const auto& [text, expected] : cases) {
    // Filled beforehand to show that the result replaces the old contents, also for an empty text.
    std::string out = "old";
    Manager().ExpandMessageArgs(text, out);
    EXPECT_EQ(out, expected) << text;
  }
}

TEST_F(MenuManager, AMessageExpansionStopsAt511Characters) {
  Manager().SetMessageArg(0, std::string(300, 'a').c_str());
  std::string out;
  // The full text would have 900 characters. The first argument fits whole and the second is cut
  // after 211 of its 300, so the limit also applies inside an argument.
  Manager().ExpandMessageArgs("{0}{0}{0}", out);
  EXPECT_EQ(out, std::string(511, 'a'));
  // The plain text alone passes the limit, so the placeholder behind it is never reached.
  Manager().ExpandMessageArgs((std::string(600, 'b') + "{0}").c_str(), out);
  EXPECT_EQ(out, std::string(511, 'b'));
}

TEST_F(MenuManager, PushingAPageMovesTheMouseToItsFocusedElementButTheMainMenuDoesNot) {
  menutool::FrontEndMenus menus = WithButtons(1, "P_MainMenu");
  for (menutool::TemplateDesc& t : WithButtons(0, "P_Options").packages[0].templates) {
    if (t.name == "P_Options") {
      for (menutool::TemplateDesc& mine : menus.packages[0].templates) {
        if (mine.name == "P_Options") mine = t;
      }
    }
  }
  Start(menus);
  // A position that no push would choose by itself, so the checks below can tell whether the mouse
  // was moved.
  MouseMove(5, 7);
  // The main menu's own activation puts the mouse on its focused button; it
  // does nothing while a load is requested, which leaves the push alone.
  Manager().m_bLoadRequested = 1;
  Manager().PushPage({PCMENU_MAIN_MENU, false, true});
  // Cleared at once, so that the requested load affects only the push above.
  Manager().m_bLoadRequested = 0;
  ASSERT_EQ(TopName(), "P_MainMenu");
  EXPECT_EQ(Stack().GetMousePosition().x, 5);
  EXPECT_EQ(Stack().GetMousePosition().y, 7);

  // The first flag is true here, so the main menu is taken off before the options page goes on.
  // That is why one name is left in the list.
  Manager().PushPage({PCMENU_OPTIONS, true, true});
  ASSERT_EQ(PageNames(), std::vector<std::string>{"P_Options"});
  EXPECT_EQ(Focused(), "ProbeB");  // the default button
  const MNU_CPoint hot = HotSpot("ProbeB");
  EXPECT_EQ(Stack().GetMousePosition().x, hot.x);
  EXPECT_EQ(Stack().GetMousePosition().y, hot.y);
  // The mouse is really moved, not just placed: the button under it knows that the pointer is over
  // it.
  EXPECT_TRUE(FindFocusable("ProbeB")->IsOver());
  EXPECT_FALSE(FindFocusable("ProbeA")->IsOver());
}

TEST_F(MenuManager, EveryPushedPageStartsWithTheDefaultCursor) {
  Manager().PushPage({PCMENU_MSGBOX_OK, false, true});
  MNU_CPage* box = Top();
  ASSERT_NE(box, nullptr);
  // PopCursor of the page takes the cursor off and returns it, so a second call finds out whether
  // another one lies below.
  MNU_CCursor* cursor = box->PopCursor();
  ASSERT_NE(cursor, nullptr);
  EXPECT_STREQ(cursor->GetName(), "C_Default");
  EXPECT_EQ(box->PopCursor(), nullptr);  // one cursor, not one per push
  // PopCursor takes it away; ResetCursor puts it back.
  box->PushCursor(cursor, true);
  // The cursor has been put back on the page just before, because the checks above had already
  // taken it off.
  Manager().PopCursor();
  EXPECT_EQ(box->PopCursor(), nullptr);
  Manager().ResetCursor(0);
  // ResetCursor has to bring back the same cursor object, not a second one of the same name.
  EXPECT_EQ(box->PopCursor(), cursor);
}

TEST_F(MenuManager, ShowMessageBoxPushesThePageOfItsType) {
  const std::pair<i32, const char*> cases[] = {{PCMENU_BOX_OK, "P_MessageBoxOK"},
                                               {PCMENU_BOX_YN, "P_MessageBoxYN"},
                                               {PCMENU_BOX_YNC, "P_MessageBoxYNC"},
                                               {PCMENU_BOX_YN_TIMED, "P_MessageBoxYNTimed"},
                                               {PCMENU_BOX_INFO, "P_MessageBoxInfo"},
                                               {7, ""},
                                               {-1, ""}};
  for (const auto& [type, page] : cases) {
    // An empty stack makes TopName depend on this call alone; for the types 7 and -1 it has to
    // stay empty.
    Manager().PopAllPages();
    // The answer and the open flag start with the opposite of what is expected, so the checks
    // below prove that ShowMessageBox sets them.
    Manager().m_iMessageAnswer = PCMENU_YES;
    Manager().m_bMessageBoxOpen = 0;
    Manager().ShowMessageBox(type, "ConfirmQuit", PCMENU_DEFAULT_NO);
    EXPECT_EQ(TopName(), page) << type;
    // The key and the flags change for any type.
    EXPECT_EQ(Manager().m_sMessageKey, "ConfirmQuit");
    // The flag is set even for a type that has no page, so being open does not mean that a box is
    // on the stack.
    EXPECT_EQ(Manager().m_bMessageBoxOpen, 1);
    EXPECT_EQ(Manager().m_iMessageAnswer, PCMENU_ANSWER_NONE);
    EXPECT_EQ(Manager().m_iDefaultButton, PCMENU_DEFAULT_NO);
  }
}

TEST_F(MenuManager, ABoxOverAPageAnswersWhenThatPageComesBack) {
  g_counts = {};
  Manager().RegisterHandler(&NewCountingHandler, PCMENU_PAGE_HANDLER, PCMENU_GAME_OVER);
  Manager().PushPage({PCMENU_GAME_OVER, false, true});
  ASSERT_EQ(g_counts.activated, 1);
  Manager().ShowMessageBox(PCMENU_BOX_YN, "ConfirmQuit", PCMENU_DEFAULT_NO);
  EXPECT_EQ(PageNames(), (std::vector<std::string>{"P_GameOver", "P_MessageBoxYN"}));
  // Answering takes the box off the stack, which brings the page below back to the top and
  // activates it again.
  Manager().AnswerMessageBox(PCMENU_YES);
  EXPECT_EQ(PageNames(), std::vector<std::string>{"P_GameOver"});
  EXPECT_EQ(Manager().m_bMessageBoxOpen, 0);
  EXPECT_EQ(Manager().m_iMessageAnswer, PCMENU_YES);
  // One activation from the push and one from the return. By the second one the answer is stored,
  // so a page can ask a question and act on the answer when it is activated again.
  EXPECT_EQ(g_counts.activated, 2);
}

TEST_F(MenuManager, RequestKindsDefaultToNone) {
  // 4 is the kind for no page, so an index that was never set asks for nothing.
  EXPECT_EQ(Manager().GetRequestKind(3), 4);
  Manager().SetRequestKind(3, 0);
  Manager().SetRequestKind(3, 2);
  // Setting an index again replaces its kind, and its neighbour 4 is not affected.
  EXPECT_EQ(Manager().GetRequestKind(3), 2);
  EXPECT_EQ(Manager().GetRequestKind(4), 4);
}

}  // namespace

}  // namespace menu_manager_test
