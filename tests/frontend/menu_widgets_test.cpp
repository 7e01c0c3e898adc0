// Widget access by name on the top page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/menu/pc_menu.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_focusable.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_page_stack.h"
#include "menu/mnu/mnu_slider.h"
#include "menu/mnu/mnu_text.h"
#include "menu/mnu/mnu_util.h"
#include "support/frontend_menus.h"

namespace menu_widgets_test {

namespace {

using menutool::ElementDesc;

// A page of package 0 holding one widget of each kind the functions change,
// shown over another page that has elements of the same names.
class WidgetAccess : public fetest::FrontEndMenus {
 protected:
  // Clearing startInSetUp_ before the base SetUp keeps the start for later: the descriptions get
  // their extra template and pages first, and Start(menus) then runs on the finished set.
  void SetUp() override {
    startInSetUp_ = false;
    FrontEndMenus::SetUp();
    menutool::FrontEndMenus menus = menutool::FrontEndMenuDescs();
    auto& common = menus.packages[0];
    // Tick's LINK field names this template by package and name, "Common" and "Box", so both
    // strings have to stay in step.
    common.templates.push_back({"CHECKBOX", "Box", 25, 0, {}, {}});
    const menutool::LinkDesc button{"Common", menutool::kCommonButton};
    ElementDesc tick{"CHECKBOXINST", "Tick", {}, {}, {}, {}};
    tick.keys.push_back({});
    tick.fields.push_back(menutool::LinkNode("LINK", {"Common", "Box"}));
    ElementDesc volume{"SLIDER", "Volume", {}, {}, {}, {}};
    volume.keys.push_back({});
    volume.fields.push_back({"RANGEMIN", "0", {}});
    volume.fields.push_back({"RANGEMAX", "10", {}});
    // Both pages come from this one recipe, so each element name exists twice in the stack and a
    // lookup on the wrong page would show up as a changed twin.
    auto page = [&](const std::string& name) {
      return menutool::TemplateDesc{"PAGE",
                                    name,
                                    25,
                                    0,
                                    {menutool::Text("Caption", menutool::kFrontEndFont, "", 10, 10, 300, 40, 18.0f),
                                     menutool::ButtonInstance("Go", button, "", 10, 100),
                                     menutool::ButtonInstance("Stop", button, "", 10, 200), tick, volume},
                                    {}};
    };
    common.templates.push_back(page("P_Under"));
    common.templates.push_back(page("P_Top"));
    Start(menus);
    ASSERT_EQ(Log().find("[Error]"), std::string::npos) << Log();
    // The order decides the roles: P_Under is pushed first and becomes entry 0, and P_Top then
    // lies above it as the page the functions act on.
    for (const char* name : {"P_Under", "P_Top"}) {
      auto* p = static_cast<MNU_CPage*>(MNU_CUtil::FindPage(Manager().m_apPackages[0], name));
      // A cast of a null pointer stays null, so a page that was not found is still caught here.
      ASSERT_NE(p, nullptr);
      Stack().PushPage(p, false);
    }
    under_ = Stack().GetEntries()[0].page;
  }
  // The pages are popped while the menus still run, before the base takes them down.
  void TearDown() override {
    while (Stack().GetCount() > 0) Stack().PopPage(true);
    FrontEndMenus::TearDown();
  }
  // Looks on the lower page, whereas Find serves the top one; the tests compare the two.
  MNU_CElement* Under(const char* name) { return MNU_CUtil::FindElement(under_, name); }
  // Nothing is checked on the way: Volume has to exist on the top page and hold a slider.
  MNU_CSlider* Slider() { return static_cast<MNU_CSlider*>(Find("Volume")->GetWidget()); }

  MNU_CPage* under_ = nullptr;
};

TEST_F(WidgetAccess, TheFunctionsChangeTheTopPageOnlyAndIgnoreCase) {
  PCMenu_SetEnabled("go", false);
  PCMenu_SetVisible("CAPTION", false);
  // The last character lies above U+FFFF, so in the UTF-16 string compared below it takes two
  // units, a surrogate pair.
  PCMenu_SetText("caption", L"Hello \u00e9\U0001F600");
  PCMenu_SetLabel("GO", L"Start");
  PCMenu_SetChecked("tick", true);
  EXPECT_FALSE(Enabled("Go"));
  EXPECT_FALSE(Visible("Caption"));
  EXPECT_EQ(static_cast<MNU_CText*>(Find("Caption")->GetWidget())->m_String, u"Hello \u00e9\U0001F600");
  EXPECT_EQ(LabelOf("Go"), "Start");
  EXPECT_TRUE(static_cast<MNU_CCheckable*>(Find("Tick"))->IsChecked());
  // The page under it keeps its elements as they were.
  EXPECT_TRUE(static_cast<MNU_CFocusable*>(Under("Go"))->IsEnabled());
  EXPECT_TRUE(Under("Caption")->IsVisible());
  EXPECT_FALSE(static_cast<MNU_CCheckable*>(Under("Tick"))->IsChecked());

  // Switching everything back shows that the setters work in both directions, not just away from
  // the initial state.
  PCMenu_SetEnabled("Go", true);
  PCMenu_SetVisible("Caption", true);
  PCMenu_SetChecked("Tick", false);
  EXPECT_TRUE(Enabled("Go"));
  EXPECT_TRUE(Visible("Caption"));
  EXPECT_FALSE(static_cast<MNU_CCheckable*>(Find("Tick"))->IsChecked());

  // Absent names and elements of another kind change nothing.
  PCMenu_SetText("Go", L"x");
  PCMenu_SetLabel("Caption", L"x");
  PCMenu_SetChecked("Go", true);
  PCMenu_SetEnabled("Nothing", false);
  PCMenu_SetVisible(nullptr, false);
  // Go is a button without a text widget, so SetText leaves its label at "Start".
  EXPECT_EQ(LabelOf("Go"), "Start");
  // The reader has no error value: a button and a missing name both read as 0, the same as a
  // slider standing at 0.
  EXPECT_EQ(PCMenu_GetSliderValue("Go"), 0);
  EXPECT_EQ(PCMenu_GetSliderValue("Nothing"), 0);
}

TEST_F(WidgetAccess, SlidersRoundTheirValue) {
  // Halves go up: 2.5 gives 3, where rounding to the even neighbour would give 2.
  const std::pair<float, int> reads[] = {{2.49f, 2}, {2.5f, 3}, {0.0f, 0}, {9.7f, 10}};
  for (const auto& [value, shown] : reads) {
    Slider()->m_fValue = value;
    EXPECT_EQ(PCMenu_GetSliderValue("volume"), shown) << value;
  }
  // The value the slider shows already leaves it untouched.
  Slider()->m_fValue = 2.6f;
  // 2.6 already reads as 3, so setting 3 keeps the fraction; 2 differs from the shown 3 and is
  // stored as exactly 2.0.
  PCMenu_SetSliderValue("Volume", 3);
  EXPECT_EQ(Slider()->m_fValue, 2.6f);
  PCMenu_SetSliderValue("Volume", 2);
  EXPECT_EQ(Slider()->m_fValue, 2.0f);
}

TEST_F(WidgetAccess, TheDefaultMarkGoesToTheNamedButtonAlone) {
  PCMenu_SetDefaultButton("Stop");
  EXPECT_TRUE(FindFocusable("Stop")->IsDefault());
  EXPECT_FALSE(FindFocusable("Go")->IsDefault());
  EXPECT_FALSE(FindFocusable("Tick")->IsDefault());
  // Marking Go also takes the mark from Stop, so at most one of the two holds it.
  PCMenu_SetDefaultButton("Go");
  EXPECT_TRUE(FindFocusable("Go")->IsDefault());
  EXPECT_FALSE(FindFocusable("Stop")->IsDefault());
  // The names are compared exactly here: no element is "go".
  PCMenu_SetDefaultButton("go");
  // A name that matches nothing still clears the old mark, so the page is left without a default
  // button.
  EXPECT_FALSE(FindFocusable("Go")->IsDefault());
  EXPECT_FALSE(static_cast<MNU_CFocusable*>(Under("Go"))->IsDefault());
}

}  // namespace

}  // namespace menu_widgets_test
