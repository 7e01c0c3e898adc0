// The engine host of the menus: packages loaded from the data pack or disk,
// materials sharing textures, pixmap fonts read from ".tvf" files, local
// texts given to pages, and the quads that images and fonts draw.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/pcrender/pc_texture_mgr.h"
#include "host_fixture.h"
#include "menu/mnu/fnt_font_server.h"
#include "menu/mnu/fnt_vexa.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_text.h"
#include "menu/demo_menu.h"
#include "menu/package_writer.h"
#include "menu/tvf_writer.h"

namespace menu_host_test {

namespace {

using menutest::MenuHost;
using menutest::Quad;
using menutool::PackageDesc;

// The tests here feed generated packages, textures and font files to the menu host and check the
// objects, reference counts, log lines and recorded quads that come out; no pixels are looked at.
// Content goes into a pack with UsePack or into a folder with WriteDisk, and must be there before
// the load that wants it. Quads and log text pile up during a test, so tests clear the first and
// remember the length of the second before the step they check. Picture() builds the usual input:
// one page with one image from (10, 20) to (110, 70).
PackageDesc Picture(const std::string& name, const std::string& file, std::optional<std::array<i32, 2>> size = {}) {
  PackageDesc d;
  d.name = name;
  d.pageSize = size;
  d.materials = {{"Back", true, 1, file, {}}};
  d.templates.push_back({"PAGE", "Title", 25, 0, {menutool::Image("Picture", "Back", 10, 20, 110, 70)}, {}});
  return d;
}

// Takes the template's index, then the element's, in the order of the package description. The
// pointer still belongs to the package, so it must not be used after the package is released.
MNU_CElement* Element(MNU_CPackage* p, i32 t, i32 e) { return p->GetTemplates().at(t)->GetElements().at(e).get(); }

using Host = MenuHost;

TEST_F(Host, AnImageIsScaledFromPageUnitsToTheBackBuffer) {
  UsePack({{"menu/main.tvp", menutool::WritePackage(Picture("Main", "\\back.tga"))}, {"menu/back.tga", "tga"}});
  // Twice the 640 by 480 page in both directions, so page units are doubled.
  ScreenW() = 1280;
  ScreenH() = 960;
  MNU_CPackage* p = system_->LoadPackage("Menu", "Main.tvp");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(NewLog().find("[Error] MNU_"), std::string::npos) << NewLog();
  Element(p, 0, 0)->Draw();
  ASSERT_EQ(Quads().size(), 1u);
  const Quad& q = Quads()[0];
  // Edges are doubled and moved back half a pixel: 10 x 2 - 0.5 = 19.5 on the left and 110 x 2 -
  // 0.5 = 219.5 on the right.
  EXPECT_EQ((std::vector<float>{q.x1, q.y1, q.x2, q.y2}), (std::vector<float>{19.5f, 39.5f, 219.5f, 139.5f}));
  EXPECT_EQ(q.angle, 0.0f);
  EXPECT_EQ(q.blend, 4u);  // blend operation 1
  EXPECT_EQ(q.colors[0], 0xFFFFFFFFu);

  // A rotation of 90 degrees turns the quad by pi / 2; an explicit
  // rectangle replaces the key frames'.
  Quads().clear();
  auto* image = static_cast<MNU_CImageVexa*>(Element(p, 0, 0)->GetWidget());
  image->GetProperty()->SetRotation(90.0f);
  // The last two numbers act as width and height. The left edge, 1.25 x 2 = 2.5, goes down to 2
  // and the right, (1.25 + 3) x 2 = 8.5, goes up to 9; less half a pixel that gives 1.5 and 8.5.
  image->SetRect(1.25f, 2.0f, 3.0f, 4.5f);
  image->Draw();
  ASSERT_EQ(Quads().size(), 1u);
  EXPECT_NEAR(Quads()[0].angle, 3.14159265f / 2.0f, 1e-6);
  EXPECT_EQ((std::vector<float>{Quads()[0].x1, Quads()[0].y1, Quads()[0].x2, Quads()[0].y2}),
            (std::vector<float>{1.5f, 3.5f, 8.5f, 12.5f}));
}

TEST_F(Host, BlendOperationsMapToDrawModes) {
  // Pairs of blend operation and expected draw mode. Operations 3 to 5 share mode 0 with operation
  // 0, while 6 and -1 give mode 4, as operation 1 does.
  const std::pair<i32, u32> cases[] = {{0, 0}, {1, 4}, {2, 1}, {3, 0}, {4, 0}, {5, 0}, {6, 4}, {-1, 4}};
  UsePack({{"menu/t.tga", "tga"}});
  for (const auto& [op, mode] : cases) {
    // Declared before the image that points to it, so the image is destroyed first.
    MNU_CMaterialVexa m;
    m.LoadTexture(nullptr, "Menu", "\\T.tga");
    m.SetBlendOp(op);
    MNU_CImageVexa image;
    image.SetMaterial(&m);
    // Dropping the previous case's quad keeps the count at one and index 0 on the current case.
    Quads().clear();
    image.Draw();
    ASSERT_EQ(Quads().size(), 1u) << op;
    EXPECT_EQ(Quads()[0].blend, mode) << op;
  }
  // Without a material, or with one that holds no texture, nothing is drawn.
  Quads().clear();
  MNU_CImageVexa bare;
  bare.Draw();
  MNU_CMaterialVexa none;
  bare.SetMaterial(&none);
  bare.Draw();
  EXPECT_TRUE(Quads().empty());
}

TEST_F(Host, TextureCoordinatesComeFromTheRegionOffsetAndTiling) {
  UsePack({{"menu/t.tga", "tga"}});
  MNU_CMaterialVexa m;
  m.LoadTexture(nullptr, "Menu", "\\T.tga");
  ASSERT_NE(m.GetTexture(), nullptr);
  m.GetTexture()->m_Width = 64;  // as a device would have made it
  m.GetTexture()->m_Height = 32;
  i16 w = 0, h = 0;
  m.GetSize(&w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 32);
  m.SetRegion({16, 48, 8, 24});  // left, right, top, bottom
  MNU_CImageVexa image;
  image.SetMaterial(&m);
  auto* p = static_cast<MNU_CImageProperty*>(image.GetProperty());
  p->m_fOffsetU = 0.125f;
  p->m_fOffsetV = 0.0625f;
  p->m_fTilingU = 2.0f;
  image.Draw();
  ASSERT_EQ(Quads().size(), 1u);
  const Quad& q = Quads()[0];
  // Across: 16 / 64 + 0.125 = 0.375, then a region of 32 / 64 tiled twice adds 1, giving 1.375.
  // Down: 8 / 32 + 0.0625 = 0.3125, and 16 / 32 untiled adds 0.5, giving 0.8125.
  EXPECT_EQ((std::vector<float>{q.u0, q.v0, q.u1, q.v1}), (std::vector<float>{0.375f, 0.3125f, 1.375f, 0.8125f}));
}

TEST_F(Host, OpenTriesThePackUnderTheLowerCaseSlashNameThenTheDisk) {
  const std::string xml = menutool::WritePackage(Picture("Common", "x"));
  struct Case {
    // In all four cases the same mixed-case name is asked for; what changes is where the package
    // is stored. The entry spelled with a backslash and capitals is not found, and with no file on
    // disk that load fails.
    const char* packName;  // empty: no pack entry
    bool onDisk;
    bool loads;
  } cases[] = {{"menu/jix4common.tvp", false, true},
               {"Menu\\JIX4Common.TVP", false, false},  // the pack is asked with slashes
               {"", true, true},
               {"", false, false}};
  for (const Case& c : cases) {
    // The unrelated entry keeps the pack from being empty in the cases without a package.
    std::vector<tools::PackEntry> entries = {{"other", "x"}};
    if (c.packName[0] != '\0') entries.push_back({c.packName, xml});
    UsePack(entries);
    // Removes the file an earlier case may have written, which would otherwise satisfy a case that
    // expects a failure.
    std::filesystem::remove_all(dir_ / "Menu");
    if (c.onDisk) WriteDisk("Menu/JIX4Common.TVP", xml);
    MNU_CPackage* p = system_->LoadPackage("Menu", "JIX4Common.TVP");
    EXPECT_EQ(p != nullptr, c.loads) << c.packName << c.onDisk;
    // Takes the pointer's address and leaves it null, also when the load failed and it was null
    // already.
    system_->ReleasePackage(&p);
    EXPECT_EQ(p, nullptr);
  }
  EXPECT_TRUE(system_->GetPackages().empty());
}

TEST_F(Host, PagesTakeTheirTextsFromTheirLocalSection) {
  PackageDesc d;
  d.name = "Main";
  d.fonts = {{{"Pixmap", "Body", 0, 0, {}}}};
  // The template's name picks the section of local texts, and each element's name picks the line
  // in it. The "x" given to the elements is replaced.
  menutool::TemplateDesc page{"PAGE", "P_Options", 25, 0, {}, {}};
  page.elements = {menutool::Text("Title", "Body", "x", 0, 0, 9, 9, 6.0f),
                   menutool::Text("Unknown", "Body", "x", 0, 0, 9, 9, 6.0f),
                   menutool::ButtonInstance("Back", {"Main", "Button"}, "x", 0, 0)};
  menutool::TemplateDesc button{"BUTTON", "Button", 25, 0, {menutool::Text("Label", "Body", "x", 0, 0, 9, 9, 6.0f)}, {}};
  menutool::TemplateDesc area{"AREA", "A_Help", 25, 0, {menutool::Text("Line", "Body", "x", 0, 0, 9, 9, 6.0f)}, {}};
  // The order is part of the test: the button comes before the page, and the indices given to
  // text() below are 0 for the button, 1 for the page and 2 for the area.
  d.templates = {button, page, area};
  UseTexts({{"P_Options", {{"Title", "Options"}, {"Back", "Go back"}, {"Label", "Shared"}}},
            {"A_Help", {{"Line", "Help text"}}}});
  WriteDisk("Menu/Main.tvp", menutool::WritePackage(d));
  WriteDisk("Menu/Fonts/Body.tvf", menutool::WriteTvf(menutool::DemoFont("Body")));
  MNU_CPackage* p = system_->LoadPackage("Menu", "Main.tvp");
  ASSERT_NE(p, nullptr) << NewLog();
  auto text = [&](i32 t, i32 e) { return static_cast<MNU_CText*>(Element(p, t, e)->GetWidget())->m_String; };
  EXPECT_EQ(text(1, 0), u"Options");
  // A name missing from the section gives a single space, not the "x" from the package.
  EXPECT_EQ(text(1, 1), u" ");
  EXPECT_EQ(static_cast<MNU_CButtonInstance*>(Element(p, 1, 2)->GetWidget())->m_Label, u"Go back");
  // The button template's text takes the section of the next page read.
  EXPECT_EQ(text(0, 0), u"Shared");
  EXPECT_EQ(text(2, 0), u"Help text");
}

TEST_F(Host, ASecondPackageWithAnotherPageSizeRescalesLaterDrawing) {
  WriteDisk("Menu/A.tvp", menutool::WritePackage(Picture("A", "x")));
  WriteDisk("Menu/B.tvp", menutool::WritePackage(Picture("B", "x", {{320, 240}})));
  // Folder and file name are joined with nothing between them, so "Menu" and "x" become "menux".
  // This is why other tests start their texture names with a backslash.
  UsePack({{"menux", "tga"}});
  MNU_CPackage* a = system_->LoadPackage("Menu", "A.tvp");
  ASSERT_NE(a, nullptr);
  Element(a, 0, 0)->Draw();
  ASSERT_NE(system_->LoadPackage("Menu", "B.tvp"), nullptr);
  // The page size is global and the last package loaded sets it, also for packages loaded earlier.
  EXPECT_EQ(MNU_gwPageWidth, 320);
  EXPECT_EQ(MNU_gwPageHeight, 240);
  Element(a, 0, 0)->Draw();
  ASSERT_EQ(Quads().size(), 2u);
  // The same element is drawn twice. Its right edge of 110 gives 110 - 0.5 = 109.5 at first, and
  // 110 x 2 - 0.5 = 219.5 once the page is half as wide.
  EXPECT_EQ(Quads()[0].x2, 109.5f);
  EXPECT_EQ(Quads()[1].x2, 219.5f);
  EXPECT_EQ(Quads()[1].y2, 139.5f);
}

// Packages loaded and released again and again, and the ones left at
// shutdown, give back every texture and font they took.
TEST_F(Host, ReleasedPackagesGiveBackTheirTexturesAndFonts) {
  UsePack(menutool::DemoMenuEntries());
  // Counted before any load, so the checks below measure what the packages add and do not depend
  // on textures that were there already.
  const size_t textures = PCTextureMgr::Get().m_NamedTextures.size();
  for (i32 round = 0; round < 3; ++round) {
    MNU_CPackage* a = system_->LoadPackage("Menu", menutool::kDemoMenuFile);
    MNU_CPackage* b = system_->LoadPackage("Menu", menutool::kDemoMenuFile);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two loads of the same file add two textures, not four, because both packages share them; the
    // font likewise has one entry with a count of 2.
    EXPECT_EQ(PCTextureMgr::Get().m_NamedTextures.size(), textures + 2);  // the picture's and the font's
    ASSERT_EQ(FNT_CFontServer::GetSingleton()->GetEntries().size(), 1u);
    EXPECT_EQ(FNT_CFontServer::GetSingleton()->GetEntries()[0].m_iRefCount, 2);
    system_->ReleasePackage(&a);
    system_->ReleasePackage(&b);
    EXPECT_EQ(PCTextureMgr::Get().m_NamedTextures.size(), textures);
    EXPECT_TRUE(FNT_CFontServer::GetSingleton()->GetEntries().empty());
  }
  MNU_CPackage* none = nullptr;
  system_->ReleasePackage(&none);
  // This package is left loaded on purpose, so that Shutdown has to give back its textures.
  ASSERT_NE(system_->LoadPackage("Menu", menutool::kDemoMenuFile), nullptr);
  system_->Shutdown();
  EXPECT_EQ(PCTextureMgr::Get().m_NamedTextures.size(), textures);
  EXPECT_TRUE(system_->GetPackages().empty());
}

TEST_F(Host, ABrokenPackageIsNotKept) {
  menutool::XmlNode root = menutool::PackageNode(Picture("Main", "x"));
  // Renames the first element of the first template to a type the loader refuses; the rest of the
  // package stays well formed.
  root.Find("CHILDREN")->children[0].Find("CHILDREN")->children[0].tag = "MOVIE";
  WriteDisk("Menu/Main.tvp", menutool::WriteXml(root));
  EXPECT_EQ(system_->LoadPackage("Menu", "Main.tvp"), nullptr);
  // A failed load must leave nothing in the system's list, not even a half-read package.
  EXPECT_TRUE(system_->GetPackages().empty());
  EXPECT_NE(NewLog().find("[Error] MNU_CLoadVisitor::VisitArea() - Refused element type 'MOVIE'"), std::string::npos);
  EXPECT_EQ(MNU_gwPageWidth, 640);
}

TEST_F(Host, MaterialsOfOneFileShareOneTexture) {
  UsePack({{"menu/back.tga", "tga"}});
  // Created with new so that the test can end each material at a chosen moment and watch the
  // count.
  auto* first = new MNU_CMaterialVexa;
  auto* second = new MNU_CMaterialVexa;
  first->LoadTexture(nullptr, "Menu", "\\Back.tga");
  second->LoadTexture(nullptr, "Menu", "\\Back.tga");
  PCNamedTexture* shared = first->GetTexture();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(second->GetTexture(), shared);
  EXPECT_EQ(shared->m_RefCount, 2u);
  EXPECT_EQ(first->GetPath(), "Menu\\Back.tga");
  // The first release takes the count from 2 to 1 and the texture stays usable through the second
  // material. Releasing that one removes it from the manager.
  delete first;
  EXPECT_EQ(shared->m_RefCount, 1u);
  // The texture is registered under the file name as given, backslash included and without the
  // folder, which GetPath adds. Lookups must use the same spelling.
  EXPECT_EQ(second->GetTexture()->m_Name, "\\Back.tga");
  delete second;
  EXPECT_EQ(PCTextureMgr::Get().FindTexture("\\Back.tga"), nullptr);
}

TEST_F(Host, AMissingTextureIsLoggedAndTheDefaultMaterialStandsIn) {
  PackageDesc d = Picture("Main", "\\Back.tga");
  d.materials.push_back({"Lost", true, 1, "\\Lost.tga", {}});
  // Written in lower case while the material is called "Back": the default is found all the same.
  d.defaultMaterial = "back";
  UsePack({{"menu/back.tga", "tga"}});
  WriteDisk("Menu/Main.tvp", menutool::WritePackage(d));
  MNU_CPackage* p = system_->LoadPackage("Menu", "Main.tvp");
  ASSERT_NE(p, nullptr);
  // Both lines are expected, in this order: the reason from the disk read, then the failure of the
  // load as a whole.
  EXPECT_NE(NewLog().find("[Error] MNU_CMaterialVexa::LoadFileFromDisk() - Texture file 'Menu\\Lost.tga' was not found\n"
                          "[Error] MNU_CMaterialVexa::LoadTexture() - Unable to load 'Menu\\Lost.tga'\n"),
            std::string::npos)
      << NewLog();
  auto* back = static_cast<MNU_CMaterialVexa*>(p->GetMaterials()[0].get());
  auto* lost = static_cast<MNU_CMaterialVexa*>(p->GetMaterials()[1].get());
  // The missing material holds the default's own texture, so that texture is counted twice until
  // the default changes.
  EXPECT_EQ(lost->GetTexture(), back->GetTexture());
  // A new default: the stand-in is given back and the new default's taken.
  UsePack({{"menu/back.tga", "tga"}, {"menu/other.tga", "tga"}});
  MNU_CMaterialVexa other;
  other.LoadTexture(p, "Menu", "\\Other.tga");
  p->SetDefaultMaterial(&other);
  EXPECT_EQ(lost->GetTexture(), other.GetTexture());
  EXPECT_EQ(back->GetTexture()->m_RefCount, 1u);  // the previous default keeps its own
  // other is a local of this test, so the package is made to let go of it before being released.
  p->SetDefaultMaterial(nullptr);
  system_->ReleasePackage(&p);
  // An empty file on disk has its own line.
  UsePack({{"x", "x"}});
  WriteDisk("Menu/Empty.tga", "");
  // Taking the log's length first lets the comparison below demand exactly the two new lines.
  const size_t before = NewLog().size();
  MNU_CMaterialVexa empty;
  empty.LoadTexture(nullptr, "Menu", "\\Empty.tga");
  EXPECT_EQ(NewLog().substr(before),
            "[Error] MNU_CMaterialVexa::LoadFileFromDisk() - Texture file 'Menu\\Empty.tga' is empty\n"
            "[Error] MNU_CMaterialVexa::LoadTexture() - Unable to load 'Menu\\Empty.tga'\n");
}

TEST_F(Host, AFontIsKnownByTheNameStoredInItsFile) {
  // The file is called "Asked" but holds the name "Stored", so each check below shows which of the
  // two is used.
  WriteDisk("Menu/Fonts/Asked.tvf", menutool::WriteTvf(menutool::DemoFont("Stored")));
  FNT_CFontServer* server = FNT_CFontServer::GetSingleton();
  server->SetFontPath("Menu\\Fonts\\");
  FNT_CFont* f = server->GetFont("Asked", FNT_PIXMAP);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->GetName(), "Stored");
  EXPECT_EQ(f->GetSize(), menutool::kDemoCellHeight);
  // The server lists the font under its stored name, so looking for the file's name finds nothing
  // although that name loaded it.
  EXPECT_EQ(server->FindFont("Asked"), nullptr);
  EXPECT_EQ(server->FindFont("Stored"), f);
  // The texture carries the name the font was asked for.
  auto* pix = static_cast<FNT_CPixmapFontVexa*>(f);
  ASSERT_NE(pix->GetTexture(), nullptr);
  EXPECT_EQ(pix->GetTexture()->m_Name, "Asked");
  // The font was handed out twice, by GetFont and by the FindFont that found it, and is released
  // as often; after that its texture is gone too.
  server->ReleaseFont(f);
  server->ReleaseFont(f);
  EXPECT_EQ(PCTextureMgr::Get().FindTexture("Asked"), nullptr);
}

TEST_F(Host, CutOrOversizedFontFilesFail) {
  const std::string whole = menutool::WriteTvf(menutool::DemoFont("Demo"));
  menutool::TvfFont huge = menutool::DemoFont("Demo");
  // One more than the limit of 4096. The bitmap has exactly 4097 x 1 bytes, so the file is
  // complete and its width alone makes it fail.
  huge.width = 4097;
  huge.height = 1;
  huge.bitmap.assign(4097, 0);
  struct Case {
    // Each cut ends in a different part of the file, so every stage of reading meets a short file.
    // The glyph case, for example, keeps 100 whole records and 5 bytes of the next.
    const char* name;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"whole", whole, true},
      {"in the name", whole.substr(0, 40), false},
      {"in the glyph records", whole.substr(0, FNT_Tvf::kGlyphsOffset + 100 * FNT_Tvf::kGlyphRecordSize + 5), false},
      {"before the bitmap size", whole.substr(0, FNT_Tvf::kBitmapOffset - 1), false},
      {"in the bitmap", whole.substr(0, whole.size() - 1), false},
      {"bitmap wider than 4096", menutool::WriteTvf(huge), false},
  };
  for (const Case& c : cases) {
    WriteDisk("Menu/Fonts/Demo.tvf", c.bytes);
    const size_t before = NewLog().size();
    // A new font for each case, so nothing from an earlier load can affect the result.
    FNT_CPixmapFontVexa font;
    EXPECT_EQ(font.Load("Menu\\Fonts\\", "Demo"), c.ok) << c.name;
    const bool logged =
        NewLog().find("[Error] FNT_CPixmapFontVexa::Load() - Unable to load 'Menu\\Fonts\\Demo.tvf\n", before) !=
        std::string::npos;
    // The error line must appear when the load fails and must be absent when it succeeds.
    EXPECT_EQ(logged, !c.ok) << c.name;
  }
  const size_t before = NewLog().size();
  FNT_CPixmapFontVexa absent;
  EXPECT_FALSE(absent.Load("Menu\\Fonts\\", "Absent"));
  EXPECT_EQ(NewLog().substr(before),
            "[Error] FNT_CPixmapFontVexa::LoadFileFromDisk() - Font file 'Menu\\Fonts\\Absent.tvf' was not found\n"
            "[Error] FNT_CPixmapFontVexa::Load() - Unable to load 'Menu\\Fonts\\Absent.tvf\n");
}

TEST_F(Host, FontsDrawOneQuadPerGlyphTwiceInBoldAndShiftedInItalics) {
  menutool::TvfFont demo = menutool::DemoFont("Demo");
  // Glyphs are stored from the space on, so a character's record is at its code less 32.
  demo.glyphs['@' - 32].width = 8;  // the italic shift is a quarter of it
  WriteDisk("Menu/Fonts/Demo.tvf", menutool::WriteTvf(demo));
  FNT_CPixmapFontVexa font;
  ASSERT_TRUE(font.Load("Menu\\Fonts\\", "Demo"));
  ScreenW() = 1280;
  ScreenH() = 960;
  const char16_t text[] = u"AB\u0100\u0007C";
  font.DrawString(text, 10, 100, 2.0f, 0xFF112233u, false, false, false, 5);
  ASSERT_EQ(Quads().size(), 3u);  // characters outside 32-255 draw nothing
  // A: left (10 + 0) x 2 = 20; top (480 - (100 + 5 x 2)) x 2 = 740.
  const Quad& a = Quads()[0];
  // The glyph is 3 wide and 5 high. At size 2 on a doubled screen that is 12 by 20 pixels: 20 to
  // 32 across and 740 to 760 down, less half a pixel.
  EXPECT_EQ((std::vector<float>{a.x1, a.y1, a.x2, a.y2}), (std::vector<float>{19.5f, 739.5f, 31.5f, 759.5f}));
  EXPECT_EQ(a.colors[3], 0xFF112233u);
  EXPECT_EQ(a.blend, 1u);
  EXPECT_EQ(a.u0, demo.glyphs['A' - 32].u0);
  EXPECT_EQ(a.v1, demo.glyphs['A' - 32].v1);
  EXPECT_EQ(Quads()[1].x1, 35.5f);  // the pen moved by 4 x 2
  // C follows B by one normal step of 4 x 2 x 2 = 16 pixels, so the two skipped characters do not
  // move the pen either.
  EXPECT_EQ(Quads()[2].x1, 51.5f);

  // Expected left edges for one "A", which is at 19.5 when plain. Italics move it by 8 / 4 = 2
  // page units, or 4 pixels, to 23.5. Bold adds a second quad 4 pixels to the right, and the two
  // shifts add up to 27.5.
  struct Style {
    bool bold, italics;
    size_t quads;
    float firstX1, secondX1;
  } styles[] = {{true, false, 2, 19.5f, 23.5f}, {false, true, 1, 23.5f, 0.0f}, {true, true, 2, 23.5f, 27.5f}};
  for (const Style& s : styles) {
    Quads().clear();
    font.DrawString(u"A", 10, 100, 2.0f, 0xFFFFFFFFu, s.bold, s.italics, true, 1);
    // An ASSERT, because the lines below index the quads and must not run when the count is wrong.
    ASSERT_EQ(Quads().size(), s.quads);
    EXPECT_EQ(Quads()[0].x1, s.firstX1);
    if (s.quads > 1) {
      EXPECT_EQ(Quads()[1].x1, s.secondX1);
      EXPECT_EQ(Quads()[1].y1, Quads()[0].y1);
    }
  }
}

}  // namespace

}  // namespace menu_host_test
