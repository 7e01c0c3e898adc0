// The profile menu and the create-profile page, driven through the page
// stack with the front end's own packages and real profile folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/input/input.h"
#include "engine/eng/eng.h"
#include "frontend/front_end_pages.h"
#include "frontend/frontend_writer.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/profile.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_editbox.h"
#include "menu/mnu/mnu_list.h"
#include "support/frontend_menus.h"

namespace profile_pages_test {

namespace {

constexpr i32 kEnter = 13;

// Gives "" when no profile is current, so a comparison with an expected name fails instead of
// reading through a null pointer.
std::string CurrentName() {
  const PCHD_tdst_ProfileEntry* e = PCHD_GetCurrentProfile();
  return e ? fetest::Narrow(e->wsz_Name) : "";
}

// The path through a test: profile folders are put on disk, the front end is started and reads
// them, a page is pushed, and elements are activated by name as a player would. The results are
// then read from three places: the page stack, the message fields of the manager, and the profile
// files.
class ProfilePages : public fetest::FrontEndPages {
 protected:
  // The flag is cleared before the base SetUp runs, because the tests call Start themselves once
  // their folders exist.
  void SetUp() override {
    startInSetUp_ = false;
    FrontEndPages::SetUp();
  }
  // Profiles made on disk before the front end starts (it reads the list).
  void StartWith(const std::vector<std::u16string>& profiles) {
    // 0 means a new profile was made, so a name given twice fails here. A failed ASSERT leaves
    // just this helper; the test goes on without a started front end.
    for (const std::u16string& p : profiles) ASSERT_EQ(PCHD_EnsureProfile(p.c_str()), 0);
    Start(menutool::FrontEndMenuDescs());
  }
  // Null when the element is not found or its widget is not an edit box. It is looked up again on
  // every call, since the pages change during a test.
  MNU_CEditBox* NameBox() {
    MNU_CElement* e = Find("ProfileName");
    return e ? dynamic_cast<MNU_CEditBox*>(e->GetWidget()) : nullptr;
  }
  MNU_CList* List() {
    MNU_CElement* e = Find("ProfileList");
    return e ? dynamic_cast<MNU_CList*>(e->GetWidget()) : nullptr;
  }
  // Needs a page with the profile list to be up, as the result of List() is used unchecked.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (const auto& item : List()->m_Items) rows.push_back(fetest::Narrow(item.label));
    return rows;
  }
  // Holds for plain names of up to ten characters, where the folder is called exactly like the
  // profile.
  std::filesystem::path ProfileFile(const std::string& name) { return dir_ / ("Profiles/" + name + "/Profile.DAT"); }
};

TEST_F(ProfilePages, NamesAreCheckedBeforeAProfileIsMade) {
  const struct {
    std::u16string typed;
    const char* key;  // nullptr: accepted
    const char* argument;
  } cases[] = {
      {u"ab1", nullptr, ""},
      {u"", "ProfileEmptyName", ""},
      {u"a b", "ProfileInvalidName", ""},
      {u"caf\u00e9", "ProfileInvalidName", ""},
      {u"DEMO", "ProfileAlreadyExists", "DEMO"},   // "Demo" exists
  };
  for (const auto& c : cases) {
    const std::string label = fetest::Narrow(c.typed);
    // Every case starts from the same state: front end stopped, folders deleted, one profile
    // "Demo" made anew.
    Stop();
    std::filesystem::remove_all(dir_ / "Profiles");
    // Reading the emptied folder drops the entries of the previous case. With "Demo" still listed,
    // StartWith would not get the 0 it asserts.
    PCHD_BuildProfileList();
    StartWith({u"Demo"});
    // Set by hand so that the 0 expected below proves that opening the page resets it.
    Manager().m_bProfileChosen = 1;
    Push(PCMENU_CREATE_PROFILE);
    ASSERT_EQ(TopName(), "P_CreateProfile");
    EXPECT_EQ(Manager().m_bProfileChosen, 0) << label;
    ASSERT_NE(NameBox(), nullptr);
    EXPECT_EQ(NameBox()->GetText(), u"") << label;
    NameBox()->SetText(c.typed);
    Activate("Create");
    // An accepted name needs no further question: the profile is written, made current and chosen,
    // and the main menu follows.
    if (c.key == nullptr) {
      EXPECT_EQ(TopName(), "P_MainMenu") << label;
      EXPECT_EQ(CurrentName(), label);
      EXPECT_EQ(Manager().m_bProfileChosen, 1) << label;
      EXPECT_TRUE(test::PathExists(ProfileFile(label))) << label;
      continue;
    }
    EXPECT_EQ(TopName(), "P_MessageBoxOK") << label;
    EXPECT_EQ(Manager().m_sMessageKey, c.key) << label;
    EXPECT_EQ(Manager().m_asMessageArgs[0], c.argument) << label;
    // Still the one "Demo" from StartWith; a refused name adds no entry.
    EXPECT_EQ(PCHD_GetProfileCount(), 1u) << label;
    // After OK the typed name is still there to be corrected.
    Activate("OK");
    ASSERT_EQ(TopName(), "P_CreateProfile") << label;
    EXPECT_EQ(NameBox()->GetText(), c.typed) << label;
    // The answer of the closed box does not linger, so a later question cannot pick it up.
    EXPECT_EQ(Manager().m_iMessageAnswer, PCMENU_ANSWER_NONE) << label;
  }
}

// The name field of the front end's package keeps ten characters; a field
// without that limit may hold more, and such a name is refused with the
// invalid ones (cut to ten on disk it would never be found again).
TEST_F(ProfilePages, ANameLongerThanAProfileNameIsRefused) {
  menutool::FrontEndMenus menus = menutool::FrontEndMenuDescs();
  // The descriptions are a local copy, so taking the limit out affects this test alone.
  for (menutool::TemplateDesc& t : menus.packages[1].templates) {
    for (menutool::ElementDesc& e : t.elements) {
      if (e.name != "ProfileName") continue;
      std::erase_if(e.fields, [](const menutool::XmlNode& n) { return n.tag == "LIMIT"; });
    }
  }
  Start(menus);
  Push(PCMENU_CREATE_PROFILE);
  ASSERT_NE(NameBox(), nullptr);
  NameBox()->SetText(u"ABCDEFGHIJK");
  // Makes sure the box took all eleven characters. Had it cut them to ten, the name would be valid
  // and the refusal below would not be tested.
  ASSERT_EQ(NameBox()->GetText(), u"ABCDEFGHIJK");
  Activate("Create");
  EXPECT_EQ(Manager().m_sMessageKey, "ProfileInvalidName");
  EXPECT_EQ(PCHD_GetProfileCount(), 0u);
  Activate("OK");
  // Ten characters are a name.
  NameBox()->SetText(u"ABCDEFGHIJ");
  Activate("Create");
  EXPECT_EQ(TopName(), "P_MainMenu");
  EXPECT_EQ(CurrentName(), "ABCDEFGHIJ");
}

TEST_F(ProfilePages, EnterInTheNameFieldCreatesTheProfile) {
  StartWith({});
  Push(PCMENU_CREATE_PROFILE);
  // Typed text goes to the focused element, so the page has to open with the name field focused.
  ASSERT_EQ(Focused(), "ProfileName");
  TypeText(u"Tom7");
  // Enter alone does the work here; the "Create" button is not activated.
  Key(kEnter);
  EXPECT_EQ(TopName(), "P_MainMenu");
  EXPECT_EQ(CurrentName(), "Tom7");
  EXPECT_TRUE(test::PathExists(ProfileFile("Tom7")));
}

TEST_F(ProfilePages, DeletingTheLastProfileLeadsToTheCreatePageWhoseBackQuits) {
  StartWith({u"Demo"});
  Push(PCMENU_PROFILE_MENU);
  ASSERT_EQ(TopName(), "P_ProfileMenu");
  EXPECT_EQ(Rows(), std::vector<std::string>{"Demo"});
  Activate("Delete");
  ASSERT_EQ(TopName(), "P_MessageBoxYN");
  EXPECT_EQ(Manager().m_sMessageKey, "ConfirmProfileDelete");
  EXPECT_EQ(Manager().m_asMessageArgs[0], "Demo");
  // The question opens on "No", so confirming it without moving the focus deletes nothing.
  EXPECT_EQ(Focused(), "No");
  Activate("Yes");
  // Comparing the whole stack shows that the profile menu was replaced and does not lie beneath
  // the create page.
  EXPECT_EQ(PageNames(), std::vector<std::string>{"P_CreateProfile"});
  EXPECT_FALSE(test::PathExists(ProfileFile("Demo")));
  EXPECT_EQ(PCHD_GetProfileCount(), 0u);
  // Without a profile "Back" is labelled to quit, and asks first.
  EXPECT_EQ(LabelOf("Back"), "QUIT");
  Activate("Back");
  ASSERT_EQ(TopName(), "P_MessageBoxYN");
  EXPECT_EQ(Manager().m_sMessageKey, "ConfirmQuit");
  Activate("No");
  EXPECT_EQ(TopName(), "P_CreateProfile");
  EXPECT_EQ(ENG_gb_Quit, 0);
  Activate("Back");
  Activate("Yes");
  EXPECT_EQ(ENG_gb_Quit, 1);
  // "Yes" does two things: it raises the quit flag and clears the page stack.
  EXPECT_TRUE(Manager().IsStackEmpty());
}

TEST_F(ProfilePages, TheDeleteQuestionNamesTheLastActivatedRow) {
  StartWith({u"Anna", u"Bert", u"Cleo"});
  Push(PCMENU_PROFILE_MENU);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Anna", "Bert", "Cleo"}));
  EXPECT_EQ(List()->m_iCurrentItem, 0);
  List()->m_iCurrentItem = 2;
  // Setting the index merely moves the cursor. Activating the list is what makes the page remember
  // row 2, "Cleo", for the question.
  Activate("ProfileList");
  Activate("Delete");
  EXPECT_EQ(Manager().m_asMessageArgs[0], "Cleo");
  // No keeps every profile, and the remembered row stays current.
  Activate("No");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Anna", "Bert", "Cleo"}));
  EXPECT_EQ(List()->m_iCurrentItem, 2);
  Activate("Delete");
  Activate("Yes");
  ASSERT_EQ(TopName(), "P_ProfileMenu");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Anna", "Bert"}));
  // Row 2 went with "Cleo"; the two rows left are 0 and 1, and the list starts again at the first.
  EXPECT_EQ(List()->m_iCurrentItem, 0);
  EXPECT_FALSE(test::PathExists(ProfileFile("Cleo")));
  // With profiles left, the create page's "Back" returns to this menu.
  Activate("CreateNew");
  ASSERT_EQ(TopName(), "P_CreateProfile");
  EXPECT_EQ(LabelOf("Back"), "BACK");
  Activate("Back");
  EXPECT_EQ(PageNames(), std::vector<std::string>{"P_ProfileMenu"});
}

TEST_F(ProfilePages, SelectingARowLoadsItsProfile) {
  StartWith({u"Anna", u"Bert"});
  Push(PCMENU_PROFILE_MENU);
  EXPECT_EQ(Manager().m_bProfileChosen, 0);
  // "Select" follows the list's current row, so here the list itself need not be activated first.
  List()->m_iCurrentItem = 1;
  Activate("Select");
  EXPECT_EQ(PageNames(), std::vector<std::string>{"P_MainMenu"});
  EXPECT_EQ(CurrentName(), "Bert");
  EXPECT_EQ(Manager().m_bProfileChosen, 1);
  EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
  // The main menu's "Back" returns to the list, which forgets the choice.
  Activate("Back");
  EXPECT_EQ(PageNames(), std::vector<std::string>{"P_ProfileMenu"});
  EXPECT_EQ(PCHD_GetCurrentProfile(), nullptr);
  EXPECT_EQ(Manager().m_bProfileChosen, 0);
}

TEST_F(ProfilePages, AProfileThatCannotBeReadIsRewrittenWithTheSettingsInForce) {
  StartWith({u"Anna"});
  // Written after the start, so "Anna" is already listed and the damage shows up when the profile
  // is loaded.
  test::WriteFile(ProfileFile("Anna"), "JIX4 broken");
  Push(PCMENU_PROFILE_MENU);
  // Empties the log, so the message found below comes from "Select".
  TakeLog();
  Activate("Select");
  EXPECT_EQ(TopName(), "P_MessageBoxOK");
  EXPECT_EQ(Manager().m_sMessageKey, "ProfileLoadError");
  EXPECT_NE(TakeLog().find("[Error] Profile load failed -> using default options\n"), std::string::npos);
  EXPECT_EQ(Manager().m_bProfileChosen, 0);
  Activate("OK");
  EXPECT_EQ(TopName(), "P_ProfileMenu");
  EXPECT_EQ(Manager().m_iMessageAnswer, PCMENU_ANSWER_NONE);
  // The rewritten profile now loads.
  Activate("Select");
  // The same row now gets through, which it could not if the first attempt had left the broken
  // file in place.
  EXPECT_EQ(TopName(), "P_MainMenu");
  EXPECT_EQ(CurrentName(), "Anna");
}

}  // namespace

}  // namespace profile_pages_test
