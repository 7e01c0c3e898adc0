// The object factory: what each enumeration value makes.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "menu/mnu/mnu_factory.h"
#include "menu/mnu/mnu_list.h"
#include "menu/mnu/mnu_text.h"
#include "menu/mnu/mnu_visitor.h"
#include "widget_fixture.h"

namespace factory_test {

namespace {

using menutest::AssertLog;

// A do-nothing material, just enough for the factory to have something to return. GetSize still
// writes both outputs, so a caller never reads unset values.
class Material : public MNU_CMaterial {
 public:
  void LoadTexture(MNU_CPackage*, const char*, const char*) override {}
  void SetDefault(MNU_CMaterial*, MNU_CMaterial*) override {}
  void GetSize(i16* w, i16* h) override { *w = *h = 0; }
};

// The stock image, text and placeholder classes are enough for these tests; only the material
// needs a subclass of its own.
class Widgets : public MNU_CWidgetFactory {
 public:
  MNU_CImage* CreateImage() override { return new MNU_CImage; }
  MNU_CText* CreateText() override { return new MNU_CText; }
  MNU_CPlaceholder* CreatePlaceholder() override { return new MNU_CPlaceholder; }
  MNU_CMaterial* CreateMaterial() override { return new Material; }
};

class Visitors : public MNU_CVisitorFactory {
 public:
  MNU_CLoadVisitor* CreateLoadVisitor(MNU_CPackage* p, const char* root, const MNU_CPackageList& l) override {
    return new MNU_CLoadVisitor(p, root, l);
  }
  // No test here asks for this visitor, so null will do.
  MNU_CVisitor* CreateOtherVisitor() override { return nullptr; }
};

// Each test gets a fresh singleton. TearDown has to remove it, because creating one while another
// exists is refused with an assertion, and that would upset the next SetUp.
class MnuFactory : public ::testing::Test {
 protected:
  void SetUp() override { MNU_CFactory::CreateSingleton(new Widgets, new Visitors); }
  void TearDown() override { MNU_CFactory::DestroySingleton(); }
  MNU_CFactory& F() { return *MNU_CFactory::GetSingleton(); }
};

// Checks two things for each type: that the widget reports the type asked for, and that the
// element around it has the right class. The cast looks at the element itself, so a plain element
// wrapped around a button widget would fail.
TEST_F(MnuFactory, ElementsAndTheirWidgets) {
  struct Case {
    i32 type;
    bool focusable;
  } cases[] = {{MNU_AREAINST, false}, {MNU_BUTTONINST, true}, {MNU_CHECKBOXINST, true},
               {MNU_RADIOBUTTONINST, true}, {MNU_IMAGE, false}, {MNU_TEXT, false},
               {MNU_EDITBOX, true}, {MNU_LIST, true}, {MNU_PLACEHOLDER, false}, {MNU_SLIDER, true}};
  for (const Case& c : cases) {
    std::unique_ptr<MNU_CElement> e(F().CreateElement(c.type));
    ASSERT_NE(e, nullptr) << c.type;
    EXPECT_EQ(e->GetWidget()->GetType(), c.type);
    EXPECT_EQ(dynamic_cast<MNU_CFocusable*>(e.get()) != nullptr, c.focusable) << c.type;
  }
  std::unique_ptr<MNU_CElement> box(F().CreateElement(MNU_CHECKBOXINST));
  // Being focusable is not enough for these two: the check box needs the checked state, and the
  // radio button also needs the code that clears its group.
  EXPECT_NE(dynamic_cast<MNU_CCheckable*>(box.get()), nullptr);
  std::unique_ptr<MNU_CElement> radio(F().CreateElement(MNU_RADIOBUTTONINST));
  EXPECT_NE(dynamic_cast<MNU_CRadioButton*>(radio.get()), nullptr);
  std::unique_ptr<MNU_CElement> list(F().CreateElement(MNU_LIST));
  // A list from the factory starts with its two lowest flag bits set.
  EXPECT_EQ(static_cast<MNU_CList*>(list->GetWidget())->m_Flags, 0x03);
}

TEST_F(MnuFactory, KeyframesTemplatesAndActions) {
  std::unique_ptr<MNU_CKeyframe> placeholder(F().CreateKeyframe(MNU_PLACEHOLDER));
  // Comparing typeid on the dereferenced pointer demands the exact property class, where a
  // dynamic_cast would also accept a derived one.
  EXPECT_TRUE(typeid(*placeholder->GetProperty()) == typeid(MNU_CRectProperty));
  std::unique_ptr<MNU_CKeyframe> slider(F().CreateKeyframe(MNU_SLIDER));
  EXPECT_TRUE(typeid(*slider->GetProperty()) == typeid(MNU_CPositionProperty));
  std::unique_ptr<MNU_CKeyframe> text(F().CreateKeyframe(MNU_TEXT));
  EXPECT_TRUE(typeid(*text->GetProperty()) == typeid(MNU_CTextProperty));
  // Both loops include their upper end and count on the enumeration values being consecutive, so a
  // new kind inside the range is tested without further change.
  for (i32 k = MNU_PAGE; k <= MNU_CURSOR; ++k) {
    std::unique_ptr<MNU_CArea> t(F().CreateTemplate(k));
    EXPECT_EQ(t->GetType(), k);
  }
  for (i32 k = MNU_ACTION_GOTOFRAME; k <= MNU_ACTION_CONTINUE; ++k) {
    std::unique_ptr<MNU_CAction> a(F().CreateAction(k));
    EXPECT_EQ(a->GetType(), k);
  }
  std::unique_ptr<MNU_CMaterial> m(F().CreateMaterial());
  EXPECT_NE(m, nullptr);
  MNU_CPackage p("P");
  MNU_CPackageList none;
  // The visitor is given a pointer to the package, and the check shows it keeps that same one. The
  // package is declared first and so outlives it.
  std::unique_ptr<MNU_CLoadVisitor> v(F().CreateLoadVisitor(&p, "Menu", none));
  EXPECT_EQ(v->GetPackage(), &p);
}

TEST_F(MnuFactory, RefusalsAreReported) {
  AssertLog log;
  // The movie type has a value but nothing is made for it, and the other numbers have no class
  // behind them. Each refusal returns null and logs one assertion, so six calls must give six
  // messages.
  EXPECT_EQ(F().CreateElement(MNU_MOVIE), nullptr);
  EXPECT_EQ(F().CreateWidget(11), nullptr);
  EXPECT_EQ(F().CreateProperty(MNU_MOVIE), nullptr);
  EXPECT_EQ(F().CreateKeyframe(-1), nullptr);
  EXPECT_EQ(F().CreateTemplate(5), nullptr);
  EXPECT_EQ(F().CreateAction(3), nullptr);
  EXPECT_EQ(log.Texts().size(), 6u);
  EXPECT_TRUE(log.Has("false"));
  // The log is emptied so that the final comparison sees only the message from the second
  // creation, which meets the singleton made in SetUp.
  log.Clear();
  MNU_CFactory::CreateSingleton(new Widgets, new Visitors);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"!m_pSingleton"});
}

}  // namespace

}  // namespace factory_test
