// Packages, their fonts and substitutes, the link solver, and the font
// server with its glyph metrics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/mnu/fnt_font_server.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_visitor.h"
#include "menu/mnu/mnu_button.h"
#include "base/log/log.h"
#include "platform/path.h"
#include "support/temp_dir.h"
#include "menu_fixture.h"

namespace package_test {

namespace {

using menutest::AssertLog;
using menutest::PositionKey;
using menutest::TestWidget;

// A pixmap font that "loads" by taking the name it is asked for, unless
// the name is "missing".
class TestFont : public FNT_CPixmapFont {
 public:
  // The count goes up and down with each instance, so a test can tell from alive when the server
  // has really deleted a font and not merely dropped its entry.
  TestFont() { ++alive; }
  ~TestFont() override { --alive; }
  // The folder is recorded before the name is looked at, so lastFolder is set even by a load that
  // fails. A failed load leaves the font's name as it was.
  bool Load(const char* folder, const char* name) override {
    lastFolder = folder;
    if (std::string(name) == "missing") return false;
    SetName(name);
    return true;
  }
  void DrawString(const char16_t*, i32, i32, float, u32, bool, bool, bool, i32) override {}
  // The glyph table starts at the space, so c must be 32 or above: u' ' goes to glyph 0 and
  // char16_t(255) to glyph 223.
  void SetAdvance(char16_t c, u8 w) { GetGlyph(c - 32)[GLYPH_ADVANCE] = w; }
  static inline int alive = 0;
  static inline std::string lastFolder;
};

class TestFontFactory : public FNT_CFontFactory {
 public:
  // Vector fonts get nullptr, which lets a test drive the server's path for a kind that the
  // factory can't make.
  FNT_CFont* CreateFont(i32 kind) override { return kind == FNT_PIXMAP ? new TestFont : nullptr; }
};

class MnuFonts : public ::testing::Test {
 protected:
  // alive is static and outlives each test, so it is set back here before the server can make its
  // first font.
  void SetUp() override {
    TestFont::alive = 0;
    FNT_CFontServer::CreateSingleton(new TestFontFactory);
  }
  // This runs after each test, so a test that destroys the server itself has to create another one
  // before it ends.
  void TearDown() override { FNT_CFontServer::DestroySingleton(); }
  FNT_CFontServer& Server() { return *FNT_CFontServer::GetSingleton(); }
};

TEST_F(MnuFonts, PackagesShareOneFont) {
  auto* a = new MNU_CPackage("A");
  auto* b = new MNU_CPackage("B");
  // Each GetFont call takes one reference, also when the font is already cached: the second call
  // returns the same pointer and raises the count from 1 to 2.
  FNT_CFont* fa = Server().GetFont("Title", FNT_PIXMAP);
  FNT_CFont* fb = Server().GetFont("Title", FNT_PIXMAP);
  ASSERT_NE(fa, nullptr);
  EXPECT_EQ(fa, fb);
  // AddFont takes over the reference that GetFont took and adds none of its own, which is why the
  // count below is 2 and not 4.
  a->AddFont(fa);
  b->AddFont(fb);
  EXPECT_EQ(TestFont::alive, 1);
  ASSERT_EQ(Server().GetEntries().size(), 1u);
  EXPECT_EQ(Server().GetEntries()[0].m_iRefCount, 2);
  EXPECT_EQ(a->GetFont("Title"), fa);
  // A package finds its fonts by exact name, case included. Links and templates are looser about
  // the area name.
  EXPECT_EQ(a->GetFont("title"), nullptr);
  // Deleting a package gives back its one reference. The count falls from 2 to 1 here and the font
  // lives on. The second delete takes it to 0, which deletes the font and removes its entry.
  delete a;
  EXPECT_EQ(TestFont::alive, 1);
  delete b;
  EXPECT_EQ(TestFont::alive, 0);
  EXPECT_TRUE(Server().GetEntries().empty());
}

TEST_F(MnuFonts, FailuresAndUnknownReleases) {
  AssertLog log;
  // A font whose Load returns false is deleted again and leaves no entry behind, hence the alive
  // count of 0 after both calls.
  EXPECT_EQ(Server().GetFont("missing", FNT_PIXMAP), nullptr);  // fails to load
  EXPECT_EQ(Server().GetFont("Title", FNT_VECTOR), nullptr);    // kind not made
  EXPECT_EQ(TestFont::alive, 0);
  FNT_CFont* f = Server().GetFont("Title", FNT_PIXMAP);
  // This font was never handed out by the server. Releasing it must neither delete it, as it lives
  // on the stack, nor touch the count of the cached font. It passes without an assertion.
  TestFont stranger;
  Server().ReleaseFont(&stranger);
  ASSERT_EQ(Server().GetEntries().size(), 1u);
  EXPECT_EQ(Server().GetEntries()[0].m_iRefCount, 1);
  EXPECT_TRUE(log.Texts().empty());
  Server().ReleaseFont(f);
  EXPECT_TRUE(Server().GetEntries().empty());
  // A font the caller creates is neither loaded nor cached.
  FNT_CFont* own = Server().CreateFont(FNT_PIXMAP);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(Server().GetEntries().empty());
  // The server keeps no reference to such a font, so the caller has to delete it.
  delete own;
}

TEST_F(MnuFonts, PathAndNameChecks) {
  AssertLog log;
  // The path must end in a backslash. One without it is reported and refused, and the path stays
  // at its former value, here the empty one.
  Server().SetFontPath("Menu\\Fonts");
  EXPECT_TRUE(log.Has("strFontPath[strFontPath.size() - 1] == '\\\\'"));
  EXPECT_EQ(Server().GetFontPath(), "");
  Server().SetFontPath("Menu\\Fonts\\");
  EXPECT_EQ(Server().GetFontPath(), "Menu\\Fonts\\");
  log.Clear();
  // Names may have up to 64 characters. At 65 the request is reported and answered with nullptr,
  // and no font stays alive.
  EXPECT_EQ(Server().GetFont(std::string(65, 'f').c_str(), FNT_PIXMAP), nullptr);
  EXPECT_TRUE(log.Has("strlen(szFontName) <= FNT_CFont::MAX_NAME_STRLEN"));
  EXPECT_EQ(TestFont::alive, 0);
  log.Clear();
  // Exactly 64 characters is still accepted. The load then gets the folder just as it was set,
  // with its closing backslash.
  const std::string name64(64, 'g');
  FNT_CFont* f = Server().GetFont(name64.c_str(), FNT_PIXMAP);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetName(), name64);
  EXPECT_EQ(TestFont::lastFolder, "Menu\\Fonts\\");
  EXPECT_TRUE(log.Texts().empty());
  // SetName refuses a name that is too long as a whole: it doesn't cut it, and the font keeps the
  // name it had. A package name is treated differently, see SubstitutesAndNames.
  f->SetName(std::string(65, 'h').c_str());
  EXPECT_TRUE(log.Has("strlen(szName) <= MAX_NAME_STRLEN"));
  EXPECT_EQ(f->GetName(), name64);
  Server().ReleaseFont(f);
}

TEST_F(MnuFonts, DestroyingWithReferencesReportsAndDeletes) {
  AssertLog log;
  // The reference is left open on purpose, so the server is destroyed while the count is still 1.
  // That is reported, yet the font is deleted all the same.
  Server().GetFont("Title", FNT_PIXMAP);
  FNT_CFontServer::DestroySingleton();
  EXPECT_TRUE(log.Has("(*it).m_iRefCount == 0"));
  EXPECT_EQ(TestFont::alive, 0);
  // This server replaces the one just destroyed. It makes the next CreateSingleton the second in a
  // row, which is what gets reported, and it gives TearDown something to destroy.
  FNT_CFontServer::CreateSingleton(new TestFontFactory);
  log.Clear();
  FNT_CFontServer::CreateSingleton(new TestFontFactory);
  EXPECT_TRUE(log.Has("!m_pSingleton"));
}

TEST(MnuGlyphs, Widths) {
  TestFont f;
  f.SetAdvance(u' ', 4);
  f.SetAdvance(u'A', 7);
  f.SetAdvance(char16_t(255), 9);
  EXPECT_EQ(f.GetCharWidth(u' '), 4);
  // The tab lies below the first glyph and 256 just past the last one. Both measure 0, as does any
  // character without a glyph, so no index outside the table is used.
  EXPECT_EQ(f.GetCharWidth(u'\t'), 0);
  EXPECT_EQ(f.GetCharWidth(char16_t(255)), 9);
  EXPECT_EQ(f.GetCharWidth(char16_t(256)), 0);
  EXPECT_EQ(f.GetCharWidth(char16_t(0x4E00)), 0);
  // Measuring stops at the line break: "A A" gives 7 + 4 + 7 = 18, and the longer second line, 28
  // wide, doesn't count.
  EXPECT_EQ(f.GetStringWidth(u"A A\nAAAA"), 18);
  EXPECT_EQ(f.GetStringWidth(u""), 0);
  EXPECT_EQ(f.GetType(), FNT_PIXMAP);
  EXPECT_TRUE(f.IsScalable());
}

TEST(MnuPackage, SubstitutesAndNames) {
  AssertLog log;
  MNU_CPackage p("Common");
  auto* first = new TestFont;
  first->SetName("Sub");
  auto* second = new TestFont;
  second->SetName("Sub2");
  // A substitute is filed under the name it stands in for, not under its own: the font called
  // "Sub" is found as "Title". GetFont falls back on it although no font of that name was added.
  p.AddSubstitute("Title", first);
  p.AddSubstitute("Title", second);  // kept: the first
  EXPECT_EQ(p.GetFont("Title"), first);
  EXPECT_EQ(p.FindSubstitute("title"), nullptr);
  EXPECT_TRUE(log.Texts().empty());
  // A package name that is too long is reported but still used, cut to MAX_NAME characters.
  MNU_CPackage longName(std::string(40, 'n').c_str());
  EXPECT_TRUE(log.Has("strlen(szName) < MAX_NAME"));
  EXPECT_EQ(std::string(longName.GetName()).size(), MNU_CPackage::MAX_NAME);
}

// A package whose templates hold actions linked by name.
class MnuLinks : public ::testing::Test {
 protected:
  // Builds a template with one element whose keyframe holds a stop action. The link gets only its
  // two name tags here; target and package stay unset until a solver visits. The returned action
  // belongs to the template, and so to the package, and is valid as long as the package lives.
  MNU_CStopAction* AddStop(MNU_CPackage* package, const char* templateName, const char* linkPackage,
                           const char* linkArea) {
    auto* area = new MNU_CArea;
    area->SetName(templateName);
    auto* e = new MNU_CElement(new TestWidget);
    MNU_CKeyframe* k = PositionKey(0, 0, 0);
    auto* stop = new MNU_CStopAction;
    stop->GetLink().GetLinkTags()->m_PackageName = linkPackage;
    stop->GetLink().GetLinkTags()->m_AreaName = linkArea;
    k->AddAction(stop);
    e->AddKeyframe(k);
    area->AddElement(e);
    package->AddTemplate(area);
    return stop;
  }
};

TEST_F(MnuLinks, SolvedByPackageExactlyAndAreaWithoutCase) {
  MNU_CPackage common("Common");
  MNU_CPackage main("Main");
  auto* page = new MNU_CPage;
  page->SetName("Shared");
  common.AddTemplate(page);
  MNU_CStopAction* own = AddStop(&main, "One", "Main", "one");
  MNU_CStopAction* other = AddStop(&main, "Two", "Common", "SHARED");
  // The package name must match in case, so "main" finds nothing, although the template "One"
  // exists and its own name would match in any case.
  MNU_CStopAction* ownCase = AddStop(&main, "Three", "main", "One");
  MNU_CStopAction* empty = AddStop(&main, "Four", "Main", "");
  MNU_CStopAction* lost = AddStop(&main, "Five", "Common", "Nowhere");
  MNU_CStopAction* noPackage = AddStop(&main, "Six", "Elsewhere", "One");

  // Only Common is in the list. Links to Main are still solved, because the solver also looks in
  // the package it is visiting.
  MNU_CPackageList loaded = {&common};
  MNU_CLinkSolverVisitor solver(loaded);
  main.Accept(&solver);
  EXPECT_EQ(own->GetLink().m_pTarget, main.GetTemplates()[0].get());
  EXPECT_EQ(own->GetLink().m_pPackage, &main);
  EXPECT_EQ(other->GetLink().m_pTarget, page);
  EXPECT_EQ(other->GetLink().m_pPackage, &common);
  EXPECT_EQ(ownCase->GetLink().m_pTarget, nullptr);
  EXPECT_EQ(ownCase->GetLink().m_pPackage, nullptr);
  EXPECT_EQ(empty->GetLink().m_pTarget, nullptr);
  EXPECT_EQ(lost->GetLink().m_pTarget, nullptr);
  EXPECT_EQ(noPackage->GetLink().m_pTarget, nullptr);
  // The three are the wrong case, the unknown area and the unknown package. The link with an empty
  // area name has no target either but counts as not set, not as unresolved.
  EXPECT_EQ(solver.GetUnresolvedCount(), 3);
  EXPECT_EQ(own->GetLink().GetLinkTags(), nullptr);  // tags go once solved

  // A solved link runs on its target.
  page->SetPlaying(true);
  // The page was set playing just before, so its stopping shows that the action acted on the page
  // in the other package and not on its own template.
  other->Execute();
  EXPECT_FALSE(page->IsPlaying());
  empty->Execute();  // no target, nothing
}

// A template whose element draws, through an area instance, the template
// named by the link.
MNU_CAreaInstance* AddInstance(MNU_CPackage* package, const char* templateName, const char* linkArea,
                               MNU_CAreaInstance* w = nullptr) {
  auto* area = new MNU_CArea;
  area->SetName(templateName);
  // The caller may pass its own instance, for example a button instance, to send the same link
  // through another widget class. The element takes it over, so it must come from new.
  if (w == nullptr) w = new MNU_CAreaInstance;
  w->GetLink().GetLinkTags()->m_PackageName = package->GetName();
  w->GetLink().GetLinkTags()->m_AreaName = linkArea;
  auto* e = new MNU_CElement(w);
  e->AddKeyframe(PositionKey(0, 1, 1));
  area->AddElement(e);
  area->SetTime(0.0f, false);
  package->AddTemplate(area);
  return w;
}

// Links along which a template would draw itself are dropped with an error
// line; links that only run actions on their own template stay.
TEST_F(MnuLinks, CyclicDrawingLinksAreRefused) {
  test::TempDir dir;
  // The log file is written to the current directory. The test moves to a temporary one and goes
  // back before that directory is removed at the end of the scope.
  const std::string old = plat::GetCurrentDir();
  ASSERT_TRUE(plat::SetCurrentDir(dir.path()));
  LOG_Open();
  MNU_CPackage main("Main");
  // The templates get the indices Self 0, A 1, B 2, C 3, D 4, E 5 and F 6 in the order they are
  // added, and the checks below rely on them. The name "self" also shows that the cycle is found
  // when the case differs.
  MNU_CAreaInstance* self = AddInstance(&main, "Self", "self");
  MNU_CAreaInstance* toB = AddInstance(&main, "A", "B");
  MNU_CAreaInstance* toA = AddInstance(&main, "B", "A");
  MNU_CAreaInstance* shared1 = AddInstance(&main, "C", "D");
  // D has no link of its own. It is the shared end of the links from C and E, and its empty name
  // adds nothing to the unresolved count.
  AddInstance(&main, "D", "");
  MNU_CAreaInstance* shared2 = AddInstance(&main, "E", "D");
  // The action links to its own template F, but running an action draws nothing, so this is no
  // cycle.
  MNU_CStopAction* stop = AddStop(&main, "F", "Main", "F");
  MNU_CPackageList none;
  MNU_CLinkSolverVisitor solver(none);
  main.Accept(&solver);
  // The log is closed before it is read, so that its lines are in the file.
  LOG_Close();
  const std::string log = test::ReadFile(dir / "JIX.LOG");
  plat::SetCurrentDir(old);

  EXPECT_EQ(self->GetLink().m_pTarget, nullptr);
  EXPECT_EQ(toB->GetLink().m_pTarget, main.GetTemplates()[2].get());  // solved first, kept
  EXPECT_EQ(toA->GetLink().m_pTarget, nullptr);                       // closes the cycle
  // C and E both draw D. Reaching a template along two paths is fine; only a path that leads back
  // to its start is refused.
  EXPECT_EQ(shared1->GetLink().m_pTarget, main.GetTemplates()[4].get());
  EXPECT_EQ(shared2->GetLink().m_pTarget, main.GetTemplates()[4].get());
  EXPECT_EQ(stop->GetLink().m_pTarget, main.GetTemplates()[6].get());
  // The dropped links count as unresolved: the one from Self to itself and the one from B to A.
  EXPECT_EQ(solver.GetUnresolvedCount(), 2);
  EXPECT_NE(log.find("[Error] MNU_CLinkSolverVisitor::SolveLink() - The link from \"Self\" to \"Self\" draws "
                     "its own template: it is dropped\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("The link from \"B\" to \"A\""), std::string::npos) << log;
}

// Links set up around the solver: drawing and measuring a template that
// draws itself stop at the display stack's depth and leave it empty.
TEST_F(MnuLinks, ATemplateDrawingItselfStopsAtTheStackDepth) {
  AssertLog log;
  for (bool button : {false, true}) {
    MNU_CPackage main("Main");
    MNU_CAreaInstance* w =
        AddInstance(&main, "Self", "", button ? new MNU_CButtonInstance : new MNU_CAreaInstance);
    MNU_CArea* self = main.GetTemplates()[0].get();
    // The target is set by hand after the template is complete. A solver would refuse this link,
    // so the depth limits in drawing and measuring are what stops the recursion.
    w->GetLink().m_pTarget = self;
    log.Clear();
    self->Draw();
    // Each push that succeeded must have been undone by a pop, even though the innermost one was
    // refused.
    EXPECT_EQ(MNU_CDisplayStack::Get().GetCount(), 0) << button;
    EXPECT_TRUE(log.Has("m_nStates < MAX_STACK")) << button;
    MNU_CRect r{0, 0, 0, 0};
    log.Clear();
    // Measuring has a depth counter of its own, apart from the states that drawing pushes, so it
    // needs its own check.
    self->GetRect(&r);
    EXPECT_TRUE(log.Has("m_nMeasures < MAX_STACK")) << button;
    // The stack serves the next draw as before.
    MNU_CPositionProperty p;
    EXPECT_TRUE(MNU_CDisplayStack::Get().PushState(p));
    MNU_CDisplayStack::Get().PopState();
    // The loop is cut before the package and its templates are destroyed at the end of this pass.
    w->GetLink().m_pTarget = nullptr;
  }
}

TEST(MnuUtil, FindsByName) {
  MNU_CPackage p("Pack");
  auto* a = new MNU_CArea;
  a->SetName("Options");
  auto* e = new MNU_CElement(new TestWidget);
  e->SetName("Back");
  a->AddElement(e);
  p.AddTemplate(a);
  // Despite its name FindPage also returns a plain area. Areas and elements are found without
  // regard to case, packages only by their exact name, the same rules the link solver follows.
  EXPECT_EQ(MNU_CUtil::FindPage(&p, "OPTIONS"), a);
  EXPECT_EQ(MNU_CUtil::FindElement(a, "back"), e);
  EXPECT_EQ(MNU_CUtil::FindElement(a, "Front"), nullptr);
  MNU_CPackageList list = {&p};
  EXPECT_EQ(MNU_CUtil::FindPackage(list, "Pack"), &p);
  EXPECT_EQ(MNU_CUtil::FindPackage(list, "pack"), nullptr);
}

TEST(MnuLoadVisitor, RootFolderChecks) {
  AssertLog log;
  MNU_CPackage p("P");
  MNU_CPackageList none;
  MNU_CLoadVisitor ok(&p, "Menu", none);
  EXPECT_TRUE(log.Texts().empty());
  EXPECT_EQ(ok.GetRootPath(), "Menu");
  // The root may not be empty, end in a separator or hold two separators in a row, of either kind.
  // The last entry is a, two backslashes, b once the escapes are read.
  const char* bad[] = {"", "Menu\\", "a//b", "a\\\\b"};
  for (const char* root : bad) {
    log.Clear();
    MNU_CLoadVisitor v(&p, root, none);
    EXPECT_FALSE(log.Texts().empty()) << root;
  }
}

}  // namespace

}  // namespace package_test
