// The package reader: packages written at run time (and one by hand) read
// through the load visitor into templates, elements, key frames, materials
// and fonts; the order rule of the children, the value forms, and the
// broken rules that make the load fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/log/log.h"
#include "menu/mnu/fnt_font_server.h"
#include "menu/mnu/fnt_vexa.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_factory.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_slider.h"
#include "menu/mnu/mnu_text.h"
#include "menu/mnu/mnu_visitor.h"
#include "menu/package_writer.h"
#include "menu_fixture.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace package_reader_test {

namespace {

using menutool::ElementDesc;
using menutool::KeyframeDesc;
using menutool::LinkDesc;
using menutool::PackageDesc;
using menutool::TemplateDesc;
using menutool::XmlNode;

// A material that records the texture it is asked to load.
class RecordingMaterial : public MNU_CMaterial {
 public:
  // Keeps the root folder and the file name apart with a bar, so a test can see that they arrive
  // as two separate arguments: "Menu" and "\Back.tga" are recorded as "Menu|\Back.tga". The
  // package is ignored.
  void LoadTexture(MNU_CPackage*, const char* root, const char* file) override {
    loads.push_back(std::string(root) + "|" + file);
  }
  void SetDefault(MNU_CMaterial*, MNU_CMaterial*) override {}
  // Both sizes must be written, since the caller passes pointers and would otherwise read whatever
  // they held before.
  void GetSize(i16* w, i16* h) override { *w = *h = 0; }
  std::vector<std::string> loads;
};

// Gives the reader plain widgets but a recording material. The tests depend on this when they
// static_cast the entries of GetMaterials() to RecordingMaterial.
class Widgets : public MNU_CWidgetFactory {
 public:
  MNU_CImage* CreateImage() override { return new MNU_CImage; }
  MNU_CText* CreateText() override { return new MNU_CText; }
  MNU_CPlaceholder* CreatePlaceholder() override { return new MNU_CPlaceholder; }
  MNU_CMaterial* CreateMaterial() override { return new RecordingMaterial; }
};

// The fixture builds its load visitors directly on the stack; this factory is there because
// MNU_CFactory::CreateSingleton takes one next to the widget factory.
class Visitors : public MNU_CVisitorFactory {
 public:
  MNU_CLoadVisitor* CreateLoadVisitor(MNU_CPackage* p, const char* root, const MNU_CPackageList& l) override {
    return new MNU_CLoadVisitor(p, root, l);
  }
  MNU_CVisitor* CreateOtherVisitor() override { return nullptr; }
};

// A pixmap font that loads any name; the loads are counted by name.
class CountingFont : public FNT_CPixmapFont {
 public:
  // Folder and name are joined without a separator, so the folder has to end in a backslash:
  // "Menu\Fonts\" and "Body" give "Menu\Fonts\Body". An empty name succeeds too and records the
  // bare folder. The name is stored because the tests read it back through GetName().
  bool Load(const char* folder, const char* name) override {
    loads.push_back(std::string(folder) + name);
    SetName(name);
    return true;
  }
  void DrawString(const char16_t*, i32, i32, float, u32, bool, bool, bool, i32) override {}
  // Static because the fonts are created inside the reader, where a test has no instance to ask.
  // The list therefore outlives each font and each test, and must be cleared before its contents
  // are compared.
  static inline std::vector<std::string> loads;
};

// Makes the two font kinds these tests use and returns null for any other kind.
class Fonts : public FNT_CFontFactory {
 public:
  FNT_CFont* CreateFont(i32 kind) override {
    if (kind == FNT_PIXMAP) return new CountingFont;
    if (kind == FNT_EXTERNAL) return new FNT_CExternalFont;
    return nullptr;
  }
};

// Runs each test with a fresh temporary folder as the current folder, a log opened there and new
// factory singletons. The packages read during a test belong to the fixture, so the raw pointers
// from Read() stay valid until TearDown().
class PackageReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old folder has to be taken before the change, as TearDown() goes back to it.
    old_ = plat::GetCurrentDir();
    ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
    // Opened only after the folder has changed, because Log() looks for JIX.LOG in the temporary
    // folder.
    LOG_Open();
    CountingFont::loads.clear();
    MNU_CFactory::CreateSingleton(new Widgets, new Visitors);
    FNT_CFontServer::CreateSingleton(new Fonts);
  }
  void TearDown() override {
    // The packages go first, while the font server and the widget factory still exist, so that no
    // widget or font held by a package outlives them.
    packages_.clear();
    FNT_CFontServer::DestroySingleton();
    MNU_CFactory::DestroySingleton();
    LOG_Close();
    // Leaves the temporary folder before dir_ is destroyed with the fixture; some platforms refuse
    // to remove a folder that is still the current one.
    plat::SetCurrentDir(old_);
  }

  // Reads the document into a new package; null (with the visitor's
  // failure) when the reading failed.
  MNU_CPackage* Read(const std::string& xml, MNU_CPackageList loaded = {}) {
    // Held through unique_ptr, so pointers returned by earlier reads survive when the vector
    // grows. The name "Unnamed" remains until the NAME element has been read and shows up in
    // errors raised before that.
    packages_.push_back(std::make_unique<MNU_CPackage>("Unnamed"));
    MNU_CPackage* p = packages_.back().get();
    MNU_CLoadVisitor visitor(p, "Menu", loaded);
    // EXPECT and not ASSERT, because the fatal form can only be used in functions that return
    // void.
    EXPECT_TRUE(visitor.GetXml().Parse(xml.c_str()));
    p->Accept(&visitor);
    // The visitor ends with this call, so its counters are copied into the fixture, where they
    // describe the latest read only.
    unresolved_ = visitor.GetUnresolvedCount();
    version_ = visitor.GetVersion();
    // A failed package is not freed here; it stays in packages_ until TearDown() and only the
    // returned pointer is null.
    return visitor.HasFailed() ? nullptr : p;
  }
  // Goes through the writer, so tests that start from a description check writer and reader
  // together.
  MNU_CPackage* Read(const PackageDesc& d) { return Read(menutool::WritePackage(d)); }
  // Returns the whole log up to now. To see the lines of one read, take the size beforehand and
  // cut there.
  std::string Log() { return test::ReadFile(dir_ / "JIX.LOG"); }

  test::TempDir dir_;
  std::string old_;
  std::vector<std::unique_ptr<MNU_CPackage>> packages_;
  menutest::AssertLog asserts_;
  i32 unresolved_ = 0;
  float version_ = 0.0f;
};

// The smallest package most tests start from: "Main" with the single page "Title" at frame rate
// 25, which makes a frame 40 ms long. Tests change the returned description before writing it.
PackageDesc OnePage(std::vector<ElementDesc> elements = {}) {
  PackageDesc d;
  d.name = "Main";
  d.templates.push_back({"PAGE", "Title", 25, 0, std::move(elements), {}});
  return d;
}

// Uses at(), so a missing template throws and fails the test instead of reading past the end. The
// package keeps ownership of the area.
MNU_CArea* Template(MNU_CPackage* p, size_t i) { return p->GetTemplates().at(i).get(); }

TEST_F(PackageReader, APageWithItsWidgetsReadsEveryValue) {
  PackageDesc d = OnePage();
  d.pageSize = {{800, 600}};
  d.materials = {{"Back", true, 2, "\\Back.tga", {{1, 2, 3, 4}}}, {"Plain", false, 0, "", {}}};
  d.fonts = {{{"Pixmap", "Body", 0, 0, {}}}};
  // The material is named "back" although it is declared as "Back", to exercise the lookup that
  // ignores case. The default material "BACK" further down does the same.
  ElementDesc image = menutool::Image("Picture", "back", 10, 20, 110, 70);
  image.keys[0].colors = {{0xFF000000u, 0x01020304u, 0xFFFFFFFFu, 0x80808080u}};
  image.keys[0].tiling = {{2.0f, 0.5f}};
  image.keys[0].rotation = 90.0f;
  ElementDesc text = menutool::Text("Caption", "Body", "Hi\xE9", 5, 6, 7, 8, 12.0f);
  text.keys[0].color = {1, 2, 3, 4};
  // Inserted at fixed positions rather than appended, because the reader depends on the order of
  // the children.
  text.fields.insert(text.fields.begin() + 1, XmlNode{"ALIGNMENT", "center", {}});
  text.fields.insert(text.fields.begin() + 2, XmlNode{"WRAP", "1", {}});
  // The link points to a template that comes later in the file and differs in case, so it can only
  // be solved once the templates after the page are known.
  ElementDesc button = menutool::ButtonInstance("Ok", {"Main", "button"}, "OK", 30, 40);
  // The four neighbours are up, down, left and right. "cancel" in the second place is read back
  // below as MNU_DOWN, and an empty name gives no neighbour.
  button.neighbors = {"", "cancel", "", ""};
  button.isDefault = true;
  ElementDesc cancel = menutool::ButtonInstance("Cancel", {"Main", "Button"}, "", 30, 80);
  cancel.neighbors = {"ok", "", "", ""};
  d.templates[0].elements = {image, text, button, cancel};
  TemplateDesc b{"BUTTON", "Button", 10, 0, {menutool::Image("Face", "Back", 0, 0, 10, 10)}, {}};
  XmlNode timings{"TIMINGS", {}, {}};
  timings.Add("PRESSED", "5");
  timings.Add("OVER", "7");
  b.extra.push_back(timings);
  TemplateDesc cursor{"CURSOR", "Arrow", 25, 0, {}, {}};
  cursor.extra.push_back({"HOTSPOT", "3 -4", {}});
  d.templates.push_back(b);
  d.templates.push_back(cursor);
  d.defaultMaterial = "BACK";

  MNU_CPackage* p = Read(d);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->GetName(), "Main");
  // The description sets no version, so this is the one the writer puts in by itself. It also
  // selects the typed form of the font list.
  EXPECT_EQ(version_, 4.01f);
  EXPECT_EQ(p->m_wPageWidth, 800);
  EXPECT_EQ(p->m_wPageHeight, 600);
  ASSERT_EQ(p->GetMaterials().size(), 2u);
  auto* back = static_cast<RecordingMaterial*>(p->GetMaterials()[0].get());
  EXPECT_EQ(back->GetName(), "Back");
  EXPECT_EQ(back->GetBlendOp(), 2);
  // The root folder and the file name are handed over as they stand.
  EXPECT_EQ(back->loads, std::vector<std::string>{"Menu|\\Back.tga"});
  const MNU_CRect& r = back->GetRegion();
  EXPECT_EQ((std::vector<i16>{r.left, r.top, r.right, r.bottom}), (std::vector<i16>{1, 2, 3, 4}));
  EXPECT_EQ(p->GetDefaultMaterial(), back);
  EXPECT_EQ(CountingFont::loads, std::vector<std::string>{"Menu\\Fonts\\Body"});

  MNU_CArea* page = Template(p, 0);
  EXPECT_EQ(page->GetType(), MNU_PAGE);
  // 1000 ms divided by the frame rate 25.
  EXPECT_EQ(page->GetFrameDuration(), 40);
  ASSERT_EQ(page->GetElements().size(), 4u);
  auto* img = static_cast<MNU_CImage*>(page->GetElements()[0]->GetWidget());
  EXPECT_EQ(img->GetMaterial(), back);  // found without regard to case
  auto* ip = static_cast<MNU_CImageProperty*>(page->GetElements()[0]->GetKeyframes()[0]->GetProperty());
  EXPECT_EQ((std::vector<i16>{ip->m_Rect.left, ip->m_Rect.top, ip->m_Rect.right, ip->m_Rect.bottom}),
            (std::vector<i16>{10, 20, 110, 70}));
  EXPECT_EQ(ip->m_Colors[1], 0x01020304u);
  EXPECT_EQ(ip->m_Colors[2], 0xFFFFFFFFu);
  EXPECT_EQ(ip->m_fTilingU, 2.0f);
  EXPECT_EQ(ip->m_fTilingV, 0.5f);
  EXPECT_EQ(ip->GetRotation(), 90.0f);

  auto* txt = static_cast<MNU_CText*>(page->GetElements()[1]->GetWidget());
  EXPECT_EQ(txt->m_String, u"Hi\u00E9");  // one byte per character
  ASSERT_NE(txt->m_pFont, nullptr);
  EXPECT_STREQ(txt->m_pFont->GetName(), "Body");
  EXPECT_EQ(txt->m_eAlignment, MNU_CText::E_CENTER);
  EXPECT_TRUE(txt->HasStyle(MNU_CText::S_WRAPPING));
  EXPECT_FALSE(txt->HasStyle(MNU_CText::S_BOLD));
  auto* tp = static_cast<MNU_CTextProperty*>(page->GetElements()[1]->GetKeyframes()[0]->GetProperty());
  EXPECT_EQ(tp->m_Color, 0x04030201u);  // the first number is the lowest byte
  EXPECT_EQ(tp->m_ShadowColor, 0xFF000000u);
  EXPECT_EQ(tp->m_fHeight, 12.0f);

  auto* ok = static_cast<MNU_CFocusable*>(page->GetElements()[2].get());
  auto* cancelEl = static_cast<MNU_CFocusable*>(page->GetElements()[3].get());
  auto* okw = static_cast<MNU_CButtonInstance*>(ok->GetWidget());
  EXPECT_EQ(okw->m_Label, u"OK");
  EXPECT_EQ(okw->GetLink().m_pTarget, Template(p, 1));
  // A solved link keeps only its target; the name tags it was read with are gone. The same holds
  // for the neighbours checked below.
  EXPECT_EQ(okw->GetLink().GetLinkTags(), nullptr);
  auto* pos = static_cast<MNU_CPositionProperty*>(ok->GetKeyframes()[0]->GetProperty());
  EXPECT_EQ(pos->m_X, 30);
  EXPECT_EQ(pos->m_Y, 40);
  EXPECT_TRUE(ok->IsDefault());
  EXPECT_FALSE(cancelEl->IsDefault());
  EXPECT_EQ(ok->GetNeighbor(MNU_DOWN), cancelEl);
  EXPECT_EQ(cancelEl->GetNeighbor(MNU_UP), ok);
  EXPECT_EQ(ok->GetNeighbor(MNU_UP), nullptr);
  EXPECT_EQ(ok->GetNeighborTags(), nullptr);

  auto* buttonT = static_cast<MNU_CButton*>(Template(p, 1));
  EXPECT_EQ(buttonT->GetFrameDuration(), 100);
  // Only PRESSED and OVER were given. They fill the second and the last slot with 5 and 7, while
  // 0, 20 and 30 are the values a button has without them.
  EXPECT_EQ(buttonT->m_Timings, (std::vector<i32>{0, 5, 20, 30, 7}));
  auto* arrow = static_cast<MNU_CCursor*>(Template(p, 2));
  // The hot spot is stored negated, as an offset: "3 -4" becomes -3 and 4.
  EXPECT_EQ(arrow->m_OffsetX, -3);
  EXPECT_EQ(arrow->m_OffsetY, 4);
  EXPECT_EQ(unresolved_, 0);
  EXPECT_TRUE(asserts_.Texts().empty());
}

// Written by hand: the reader and the writer cannot share a mistake here.
TEST_F(PackageReader, AHandWrittenPackageReads) {
  // The numbers carry stray blanks, a plus sign and trailing letters on purpose: "  +50xyz" must
  // read as 50. Version 4.0 selects the plain font list, where the text of each child is the
  // font's name.
  const char* xml =
      "<?xml version=\"1.0\"?>\n<!-- menus -->\n"
      "<PACKAGE><NAME>Hand</NAME><VERSION>4.0</VERSION><MATERIALS/>\n"
      "<FONTS><F>Plain</F></FONTS>\n"
      "<CHILDREN><AREA><NAME>Panel</NAME><FRAMERATE>  +50xyz</FRAMERATE><CURRENTFRAME>0</CURRENTFRAME>\n"
      " <CHILDREN><SLIDER><NAME>Volume</NAME><KEYFRAMES><K><IDX>0</IDX><INTERPOLATION>LINEAR</INTERPOLATION>\n"
      "   <POSITION> -5   7 </POSITION></K></KEYFRAMES>\n"
      "  <RANGEMIN>-3</RANGEMIN><RANGEMAX>9</RANGEMAX><MARGIN>2</MARGIN><ORIENTATION>vertical</ORIENTATION>\n"
      "  <HEADERLINK><PACKAGE>Hand</PACKAGE><AREA>knob</AREA></HEADERLINK>\n"
      "  <FOOTERLINK><PACKAGE>Other</PACKAGE><AREA>Knob</AREA></FOOTERLINK>\n"
      "  <HANDLELINK><PACKAGE>Hand</PACKAGE><AREA></AREA></HANDLELINK>\n"
      "  <SURFACELINK><PACKAGE>hand</PACKAGE><AREA>Knob</AREA></SURFACELINK>\n"
      "  <NEIGHBORS><UP/><DOWN/><LEFT/><RIGHT/></NEIGHBORS></SLIDER></CHILDREN></AREA>\n"
      "<AREA><NAME>Knob</NAME><FRAMERATE>10</FRAMERATE><CURRENTFRAME>0</CURRENTFRAME><CHILDREN/></AREA></CHILDREN>\n"
      "<LASTACTIVEAREA>panel</LASTACTIVEAREA></PACKAGE>\n";
  MNU_CPackage* p = Read(xml);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(version_, 4.0f);
  EXPECT_EQ(CountingFont::loads, std::vector<std::string>{"Menu\\Fonts\\Plain"});
  MNU_CArea* panel = Template(p, 0);
  // 1000 / 50, so the letters after the number did not spoil it.
  EXPECT_EQ(panel->GetFrameDuration(), 20);
  auto* s = static_cast<MNU_CSlider*>(panel->GetElements()[0]->GetWidget());
  EXPECT_EQ(s->m_iMin, -3);
  EXPECT_EQ(s->m_iMax, 9);
  EXPECT_EQ(s->m_iMargin, 2);
  EXPECT_EQ(s->m_iOrientation, MNU_CSlider::VERTICAL);
  auto* k = panel->GetElements()[0]->GetKeyframes()[0].get();
  EXPECT_EQ(k->GetInterpolation(), MNU_INTERP_LINEAR);
  auto* pos = static_cast<MNU_CPositionProperty*>(k->GetProperty());
  EXPECT_EQ(pos->m_X, -5);
  EXPECT_EQ(pos->m_Y, 7);
  // Another package's name is not loaded; the package's own name differs in
  // case; an empty area is no target and counts as solved.
  EXPECT_EQ(s->m_DecrementLink.m_pTarget, Template(p, 1));
  EXPECT_EQ(s->m_IncrementLink.m_pTarget, nullptr);
  EXPECT_EQ(s->m_HandleLink.m_pTarget, nullptr);
  EXPECT_EQ(s->m_SurfaceLink.m_pTarget, nullptr);
  // The two are the footer link to "Other" and the surface link to "hand". Area names match
  // without regard to case, as "knob" finds "Knob", but the package name has to match exactly.
  EXPECT_EQ(unresolved_, 2);
}

// A child in the wrong place is passed over without an error: the load succeeds and the name is
// read, yet the version stays 0 although the file says 4.5.
TEST_F(PackageReader, ChildrenOutOfOrderAreNotSeen) {
  XmlNode root = menutool::PackageNode(OnePage());
  XmlNode version = root.Take("VERSION");
  version.text = "4.5";
  root.children.insert(root.children.begin(), version);  // before NAME
  MNU_CPackage* p = Read(menutool::WriteXml(root));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->GetName(), "Main");
  EXPECT_EQ(version_, 0.0f);
}

TEST_F(PackageReader, AMaterialWithoutStageLoadsNoTexture) {
  PackageDesc d = OnePage();
  // The false flag leaves out the texture stage. The blend operation 0 given here does not reach
  // the material either, as the last check shows.
  d.materials = {{"Bare", false, 0, "", {}}};
  MNU_CPackage* p = Read(d);
  ASSERT_NE(p, nullptr);
  auto* m = static_cast<RecordingMaterial*>(p->GetMaterials().at(0).get());
  EXPECT_EQ(m->GetName(), "Bare");
  EXPECT_TRUE(m->loads.empty());
  EXPECT_EQ(m->GetBlendOp(), 2);  // the material's own default
}

TEST_F(PackageReader, TheFontListFormFollowsTheVersion) {
  struct Case {
    const char* version;
    std::vector<std::string> loads;
  } cases[] = {
      {"4.0", {"Menu\\Fonts\\Pixmap"}},     // plain: each child's text is a name
      {"4.01", {"Menu\\Fonts\\Typed"}},     // typed: the tag is the kind
  };
  for (const Case& c : cases) {
    // The list is shared by both passes, so the loads of the first version would otherwise show up
    // in the second.
    CountingFont::loads.clear();
    // <Pixmap><NAME>Typed</NAME></Pixmap> names "Typed" in the typed form;
    // <Pixmap>Pixmap</Pixmap> names "Pixmap" in the plain form. Each form
    // reads the other's entry as an empty name.
    XmlNode root = menutool::PackageNode(OnePage());
    root.Find("VERSION")->text = c.version;
    XmlNode fonts{"FONTS", {}, {}};
    fonts.Add("Pixmap").Add("NAME", "Typed");
    fonts.Add("Pixmap", "Pixmap");
    // Puts the font list behind the first three children; anywhere out of order the reader would
    // not see it.
    root.children.insert(root.children.begin() + 3, fonts);
    ASSERT_NE(Read(menutool::WriteXml(root)), nullptr) << c.version;
    std::vector<std::string> loads;
    // The entry written in the other form is loaded with an empty name and records only the
    // folder. Those records are dropped, so the comparison covers the real names alone.
    for (const auto& l : CountingFont::loads)
      if (l != "Menu\\Fonts\\") loads.push_back(l);
    EXPECT_EQ(loads, c.loads) << c.version;
  }
}

TEST_F(PackageReader, AReplacedFontIsNotLoadedAndTextsFindTheSubstitute) {
  PackageDesc d = OnePage({menutool::Text("Caption", "Title", "x", 0, 0, 10, 10, 10.0f)});
  // The last field names the font being replaced: "Title" is served by an external Arial of size
  // 14, moved by -2.
  d.substitutes = {{"External", "Arial", 14, -2, "Title"}};
  d.fonts = {{{"Pixmap", "Title", 0, 0, {}}, {"Pixmap", "Body", 0, 0, {}}}};
  MNU_CPackage* p = Read(d);
  ASSERT_NE(p, nullptr);
  // "Title" is listed as a pixmap font as well, but having a substitute keeps it from being
  // loaded.
  EXPECT_EQ(CountingFont::loads, std::vector<std::string>{"Menu\\Fonts\\Body"});
  auto* sub = dynamic_cast<FNT_CExternalFont*>(p->FindSubstitute("Title"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetSize(), 14);
  EXPECT_EQ(sub->m_lOffsetY, -2);
  auto* txt = static_cast<MNU_CText*>(Template(p, 0)->GetElements()[0]->GetWidget());
  EXPECT_EQ(txt->m_pFont, sub);
  // Only "Body" is counted here; the substitute is found through FindSubstitute() and is not part
  // of this list.
  EXPECT_EQ(p->GetFonts().size(), 1u);
}

TEST_F(PackageReader, FrameRatesGiveWholeMillisecondsAndTemplatesStartAtZero) {
  // The duration is 1000 / rate with the remainder dropped: 3 gives 333 and 2000 gives 0. Rates of
  // zero or below are not divided by but give 100 ms.
  struct Case {
    i32 rate;
    i32 ms;
  } cases[] = {{3, 333}, {25, 40}, {2000, 0}, {0, 100}, {-5, 100}};
  for (const Case& c : cases) {
    PackageDesc d = OnePage({menutool::Image("Picture", "none", 0, 0, 1, 1)});
    d.templates[0].frameRate = c.rate;
    // The file asks for frame 50, yet the template has to start at time 0.
    d.templates[0].currentFrame = 50;
    d.templates[0].elements[0].keys.push_back(d.templates[0].elements[0].keys[0]);
    d.templates[0].elements[0].keys[1].idx = 1;
    MNU_CPackage* p = Read(d);
    ASSERT_NE(p, nullptr);
    MNU_CArea* page = Template(p, 0);
    EXPECT_EQ(page->GetFrameDuration(), c.ms) << c.rate;
    EXPECT_EQ(page->GetTime(), 0.0f) << c.rate;
    // The second key frame begins at once when frames last 0 ms.
    EXPECT_EQ(page->GetElements()[0]->GetCurrentFrame(), c.ms == 0 ? 1 : 0) << c.rate;
  }
}

TEST_F(PackageReader, KeyFramesAreKeptInIndexOrderAndActionsRead) {
  ElementDesc e = menutool::Image("Picture", "none", 0, 0, 1, 1);
  e.keys.clear();
  // Written out of order, with the left edge equal to the index, so the checks can tell whether
  // each property moved along with its key frame.
  for (i32 idx : {20, 0, 10}) {
    KeyframeDesc k;
    k.idx = idx;
    k.left = static_cast<i16>(idx);
    e.keys.push_back(k);
  }
  // This key has index 20, so after sorting it is the last of the three, and its actions are
  // looked up in keys[2] below.
  e.keys[0].actions = {{"Stop", {}, 0},
                       {"GotoFrame", LinkDesc{"Main", "Title"}, 4},
                       {"continue", LinkDesc{"Main", "Title"}, 0},
                       {"Stop", LinkDesc{"Main", "title"}, 0}};
  MNU_CPackage* p = Read(OnePage({e}));
  ASSERT_NE(p, nullptr);
  MNU_CArea* page = Template(p, 0);
  const auto& keys = page->GetElements()[0]->GetKeyframes();
  ASSERT_EQ(keys.size(), 3u);
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_EQ(keys[i]->GetFrameIdx(), 10 * i);
    EXPECT_EQ(static_cast<MNU_CRectProperty*>(keys[i]->GetProperty())->m_Rect.left, 10 * i);
  }
  const auto& actions = keys[2]->GetActions();
  ASSERT_EQ(actions.size(), 4u);
  EXPECT_EQ(actions[0]->GetType(), MNU_ACTION_STOP);
  EXPECT_EQ(actions[1]->GetType(), MNU_ACTION_GOTOFRAME);
  EXPECT_EQ(static_cast<MNU_CGotoFrameAction*>(actions[1].get())->m_iFrameIdx, 4);
  EXPECT_EQ(actions[1]->GetLink().m_pTarget, page);
  EXPECT_EQ(actions[2]->GetType(), MNU_ACTION_CONTINUE);
  // A Stop without a link has no target and does nothing when it runs.
  EXPECT_EQ(actions[0]->GetLink().m_pTarget, nullptr);
  // Playing is switched on first; otherwise a Stop that does nothing could not be told from one
  // that works.
  page->SetPlaying(true);
  actions[0]->Execute();
  EXPECT_TRUE(page->IsPlaying());
  actions[1]->Execute();
  // Frame 4 at 40 ms a frame is 0.16 seconds, so the area's time is kept in seconds.
  EXPECT_FLOAT_EQ(page->GetTime(), 0.16f);
  actions[3]->Execute();
  EXPECT_FALSE(page->IsPlaying());
  actions[2]->Execute();
  EXPECT_TRUE(page->IsPlaying());
}

// The broken rules stop the reading with an error line naming them; the
// package is then not used.
TEST_F(PackageReader, BrokenRulesFailTheLoadWithTheirLine) {
  // Each row makes one change to a valid document and gives the exact log text expected. The
  // "root" row reports 'Unnamed' because the reading stops before NAME; the other rows already
  // report 'Main'.
  struct Case {
    const char* name;
    void (*edit)(XmlNode* root);
    const char* line;
  } cases[] = {
      {"root", [](XmlNode* r) { r->tag = "PACKAGES"; },
       "[Error] MNU_CLoadVisitor::VisitPackage() - The root element is not PACKAGE but 'PACKAGES' in package 'Unnamed'\n"},
      {"template", [](XmlNode* r) { r->Find("CHILDREN")->children[0].tag = "WINDOW"; },
       "[Error] MNU_CLoadVisitor::VisitPackage() - Unknown template kind 'WINDOW' in package 'Main'\n"},
      {"movie", [](XmlNode* r) { r->Find("CHILDREN")->children[0].Find("CHILDREN")->children[0].tag = "MOVIE"; },
       "[Error] MNU_CLoadVisitor::VisitArea() - Refused element type 'MOVIE' in package 'Main'\n"},
      {"element", [](XmlNode* r) { r->Find("CHILDREN")->children[0].Find("CHILDREN")->children[0].tag = "VIDEO"; },
       "[Error] MNU_CLoadVisitor::VisitPackage() - Unknown element type 'VIDEO' in package 'Main'\n"},
      {"interpolation",
       [](XmlNode* r) {
         r->Find("CHILDREN")->children[0].Find("CHILDREN")->children[0].Find("KEYFRAMES")->children[0].Find(
             "INTERPOLATION")->text = "Cubic";
       },
       "[Error] MNU_CLoadVisitor::VisitPackage() - Unknown interpolation 'Cubic' in package 'Main'\n"},
      {"repeated key",
       [](XmlNode* r) {
         XmlNode* keys = r->Find("CHILDREN")->children[0].Find("CHILDREN")->children[0].Find("KEYFRAMES");
         // Pushing back an element of the same vector is allowed even when the vector has to grow.
         keys->children.push_back(keys->children[0]);
       },
       "[Error] MNU_CLoadVisitor::VisitElement() - Repeated key frame index in element 'Picture' in package 'Main'\n"},
      {"action",
       [](XmlNode* r) {
         r->Find("CHILDREN")->children[0].Find("CHILDREN")->children[0].Find("KEYFRAMES")->children[0].Add(
             "ACTIONS").Add("Pause");
       },
       "[Error] MNU_CLoadVisitor::VisitPackage() - Unknown action kind 'Pause' in package 'Main'\n"},
      {"font", [](XmlNode* r) { r->children.insert(r->children.begin() + 3, XmlNode{"FONTSUBST", {}, {{"Bitmap", {}, {}}}}); },
       "[Error] MNU_CLoadVisitor::VisitPackage() - Unknown font kind 'Bitmap' in package 'Main'\n"},
      {"range",
       [](XmlNode* r) {
         // Equal limits are refused too, so a slider needs at least two values. The other children
         // follow the reader's order, so the range is what stops the load.
         XmlNode slider{"SLIDER", {}, {{"NAME", "S", {}}, {"KEYFRAMES", {}, {}}, {"RANGEMIN", "5", {}}, {"RANGEMAX", "5", {}}}};
         r->Find("CHILDREN")->children[0].Find("CHILDREN")->children.push_back(slider);
       },
       "[Error] MNU_CLoadVisitor::VisitSlider() - RANGEMIN is not below RANGEMAX '5 5' in package 'Main'\n"},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so the edits cannot add up.
    XmlNode root = menutool::PackageNode(OnePage({menutool::Image("Picture", "none", 0, 0, 1, 1)}));
    c.edit(&root);
    // The log grows over the rows. Remembering its size lets the comparison see only this read's
    // output, which must be exactly the one line.
    const size_t before = Log().size();
    EXPECT_EQ(Read(menutool::WriteXml(root)), nullptr) << c.name;
    EXPECT_EQ(Log().substr(before), c.line) << c.name;
  }
}

TEST_F(PackageReader, LongNamesAreCutAndMissingChildrenKeepDefaults) {
  // Longer than a name can hold: of the 40 characters the first 31 are kept, for templates and for
  // elements alike.
  const std::string longName(40, 'n');
  XmlNode root = menutool::PackageNode(OnePage({menutool::Image(longName, "none", 0, 0, 1, 1)}));
  XmlNode& page = root.Find("CHILDREN")->children[0];
  page.Find("NAME")->text = longName;
  // Without a frame rate the area falls back to 100 ms, the same as for a rate of zero.
  page.Take("FRAMERATE");
  XmlNode& key = page.Find("CHILDREN")->children[0].Find("KEYFRAMES")->children[0];
  // The missing LEFT reads as 0, and RIGHT after it must still be found: a gap does not end the
  // reading of the later children.
  key.Take("LEFT");
  key.Take("INTERPOLATION");
  MNU_CPackage* p = Read(menutool::WriteXml(root));
  ASSERT_NE(p, nullptr);
  MNU_CArea* a = Template(p, 0);
  EXPECT_EQ(std::string(a->GetName()), longName.substr(0, 31));
  EXPECT_EQ(std::string(a->GetElements()[0]->GetName()), longName.substr(0, 31));
  EXPECT_EQ(a->GetFrameDuration(), 100);
  auto* k = a->GetElements()[0]->GetKeyframes()[0].get();
  EXPECT_EQ(k->GetInterpolation(), MNU_INTERP_NONE);
  EXPECT_EQ(static_cast<MNU_CRectProperty*>(k->GetProperty())->m_Rect.left, 0);
  EXPECT_EQ(static_cast<MNU_CRectProperty*>(k->GetProperty())->m_Rect.right, 1);
}

TEST_F(PackageReader, ValueForms) {
  // Leading blanks and a sign are accepted, and reading stops at the first character that is no
  // digit, so "12 34" is 12. Text without a number gives 0. 4294967295 wraps around in 32 bits to
  // -1.
  struct Int {
    const char* text;
    i32 value;
  } ints[] = {{"42", 42}, {"  -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"4294967295", -1}, {"12 34", 12}};
  for (const Int& c : ints) EXPECT_EQ(MNU_Value::ParseInt(c.text), c.value) << c.text;
  // Words such as "nan" and "inf", and 1e99, which is too large for a float, read as 0, so no
  // value that is not finite gets through these forms.
  struct Real {
    const char* text;
    float value;
  } reals[] = {{"4.01", 4.01f}, {" -0.5", -0.5f}, {"nan", 0.0f}, {"inf", 0.0f}, {"1e99", 0.0f}, {"x", 0.0f}};
  for (const Real& c : reals) EXPECT_EQ(MNU_Value::ParseReal(c.text), c.value) << c.text;
}

// Opening from disk: the root folder, one backslash, the name.
TEST_F(PackageReader, OpenReadsTheFileBelowTheRootFolder) {
  std::filesystem::create_directories(dir_ / "Menu");
  test::WriteFile(dir_ / "Menu/Main.tvp", menutool::WritePackage(OnePage()));
  // One leading backslash is accepted and case does not matter, so "\main.TVP" finds Main.tvp. A
  // second backslash makes the open fail, as does a missing file.
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"Main.tvp", true}, {"\\main.TVP", true}, {"Absent.tvp", false}, {"\\\\Main.tvp", false}};
  for (const Case& c : cases) {
    MNU_CPackage p("P");
    MNU_CLoadVisitor v(&p, "Menu", {});
    EXPECT_EQ(v.Open(c.name), c.ok) << c.name;
  }
  // Read as text: line ends lose their carriage returns.
  test::WriteFile(dir_ / "Menu/Lines.tvp",
                  "<PACKAGE>\r\n<NAME>Lines</NAME><MATERIALS/><CHILDREN><PAGE><NAME>P</NAME><CHILDREN><TEXT><NAME>T"
                  "</NAME><KEYFRAMES/><STRING>one\r\ntwo\r</STRING></TEXT></CHILDREN></PAGE></CHILDREN></PACKAGE>\r\n");
  {
    MNU_CPackage lines("Lines");
    MNU_CLoadVisitor v(&lines, "Menu", {});
    // Open() only loads and parses the file; the package stays empty until Accept() runs the
    // visitor over it.
    ASSERT_TRUE(v.Open("Lines.tvp"));
    lines.Accept(&v);
    ASSERT_FALSE(v.HasFailed());
    // The pair "\r\n" becomes "\n", but the lone "\r" at the end of the string is kept.
    EXPECT_EQ(static_cast<MNU_CText*>(Template(&lines, 0)->GetElements()[0]->GetWidget())->m_String, u"one\ntwo\r");
  }
  // PACKAGE is never closed, so Open() itself must report the failure, before any visiting.
  test::WriteFile(dir_ / "Menu/Bad.tvp", "<PACKAGE><NAME>x</NAME>");
  MNU_CPackage p("P");
  MNU_CLoadVisitor v(&p, "Menu", {});
  EXPECT_FALSE(v.Open("Bad.tvp"));
}

}  // namespace

}  // namespace package_reader_test
