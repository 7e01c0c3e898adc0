// The demo tree's data pack: its menu page drawn on headless OpenGL through the
// renderer's driver entries, read back from the presented frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/app.h"
#include "base/datapack/pc_pack_file.h"
#include "demo/demo_tree.h"
#include "frontend/settings/settings.h"
#include "gfx/gdi/gdi.h"
#include "gfx/pcrender/pc_managers.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/pcrender/render_fixture.h"
#include "menu/demo_menu.h"
#include "menu/mnu/menu_system.h"
#include "menu/mnu/mnu_package.h"
#include "menu/mnu/mnu_page.h"
#include "menu/tvf_writer.h"

namespace menu_gl_test {

namespace {

// Draws the demo package's page through the real driver and compares the presented pixels with the
// picture and font shapes it was built from. The fixture opens the driver, then the data pack, the
// local texts and the menu system, and closes them in the opposite order. The test loads the
// package, pushes its page, clears, draws, flips and reads the frame back. The frame is 640 by
// 480, so the demo's page coordinates are used directly as pixel positions.
constexpr u32 kW = 640, kH = 480;

class MenuOnGl : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    test::GlDriverBegin();
    // The size is set before the driver's Init, so that the frame matches the kW by kH that
    // Frame() reads.
    settings_->m_Width = kW;
    settings_->m_Height = kH;
    dd_ = GDI_CreateDisplayData();
    GDI_InstallPCDriver(dd_);
    // A failed ASSERT here skips the rest of SetUp and the test body, but TearDown still runs,
    // with the later pointers still null.
    ASSERT_EQ(dd_->st_Driver.Init(nullptr, dd_), 0);
    PCEffectMgr::Get().m_Enabled = 0;
    // The demo tree's own data pack, with its local texts.
    for (const tools::DemoFile& f : tools::DemoFiles())
      if (std::string(f.path) == "JIXData.BF") test::WriteFile(dir_ / f.path, f.make());
    // The pack is opened without the ".BF" of the file written above, and before the local
    // settings, whose texts come from it.
    APP_gp_DataPack = new PCPackFile((dir_ / "JIXData").c_str(), 1);
    APP_gp_LocalSettings = new PCLocalSettings;
    ASSERT_TRUE(APP_gp_LocalSettings->Load());
    system_ = new MNU_CMenuSystemVexa;
  }
  // Undoes SetUp backwards, so the menu system goes while the driver is still open. The globals
  // are set to null so that no later test sees a deleted object.
  void TearDown() override {
    delete system_;
    delete APP_gp_LocalSettings;
    APP_gp_LocalSettings = nullptr;
    delete APP_gp_DataPack;
    APP_gp_DataPack = nullptr;
    dd_->st_Driver.Close(dd_);
    GDI_DestroyDisplayData(dd_);
    test::GlDriverEnd();
    RenderTest::TearDown();
  }
  std::vector<u32> Frame() { return test::ReadFrontBuffer(PCRender_GetRenderer()->GetDevice(), kW, kH); }

  GDI_tdst_DisplayData* dd_ = nullptr;
  MNU_CMenuSystemVexa* system_ = nullptr;
};

// Compares the three low bytes one by one and ignores the top one. With a tolerance of 4, 0x102030
// matches 0x142030 but not 0x152030.
bool Near(u32 a, u32 b, i32 tolerance) {
  for (i32 s = 0; s < 24; s += 8) {
    if (std::abs(static_cast<i32>((a >> s) & 0xFF) - static_cast<i32>((b >> s) & 0xFF)) > tolerance) return false;
  }
  return true;
}

bool Lit(u32 p) { return (p & 0xFF) > 0x80 && ((p >> 8) & 0xFF) > 0x80 && ((p >> 16) & 0xFF) > 0x80; }

TEST_F(MenuOnGl, TheDemoPageDrawsItsPictureAndItsButtonLabelFromTheFontTexture) {
  MNU_CPackage* package = system_->LoadPackage("Menu", menutool::kDemoMenuFile);
  ASSERT_NE(package, nullptr) << NewLog();
  MNU_CPage* page = nullptr;
  // There is no early exit, so with several pages the last one would be taken.
  for (const auto& t : package->GetTemplates())
    if (t->GetType() == MNU_PAGE) page = static_cast<MNU_CPage*>(t.get());
  ASSERT_NE(page, nullptr);
  system_->GetPageStack()->PushPage(page, true);

  // The black background is what lets Lit() tell text from empty space.
  dd_->st_Driver.Clear(3, 0x00000000u);
  system_->GetPageStack()->Draw();
  Xbox_Flip();
  const std::vector<u32> f = Frame();

  // The picture covers exactly its rectangle, in the texture's colour.
  const i16* r = menutool::kDemoPicture;
  // Looking 4 pixels beyond each edge catches a picture that is too large as well as one that is
  // too small. The rectangle is left, top, right, bottom, with the last two exclusive. All
  // mismatches are counted, but just the first three are printed.
  i32 wrong = 0;
  for (i32 y = r[1] - 4; y < r[3] + 4; ++y) {
    for (i32 x = r[0] - 4; x < r[2] + 4; ++x) {
      const bool inside = x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
      const bool textured = Near(f[y * kW + x], menutool::kDemoMenuTexel, 4);
      if (inside != textured && ++wrong < 4) ADD_FAILURE() << x << "," << y << " " << std::hex << f[y * kW + x];
    }
  }
  EXPECT_EQ(wrong, 0);

  // The button's label and the title (both from the local texts): three
  // screen pixels a font pixel, four font pixels a character; each font
  // pixel's centre shows the demo font's shape, and nothing is lit after.
  auto checkText = [&](const std::string& text, i32 left, i32 top, i32 width, i32 height) {
    // Finds the text's corner from the lit pixels instead of assuming it. This needs the first
    // character to light its left column and some character to light its top row.
    i32 minX = kW, minY = kH;
    for (i32 y = top; y < top + height; ++y)
      for (i32 x = left; x < left + width; ++x)
        if (Lit(f[y * kW + x])) {
          minX = std::min(minX, x);
          minY = std::min(minY, y);
        }
    // Still at the starting value, minX means nothing was lit. The ASSERT leaves the lambda, not
    // the whole test.
    ASSERT_LT(minX, static_cast<i32>(kW)) << text;
    i32 wrongPixels = 0;
    for (size_t i = 0; i < text.size(); ++i)
      for (i32 row = 0; row < 5; ++row)
        for (i32 col = 0; col < 3; ++col) {
          // For the second character, column 2, row 0, this is minX + 12 + 6 + 1 = minX + 19 and
          // minY + 1, the middle of a block of 3 by 3.
          const i32 x = minX + static_cast<i32>(i) * 12 + 3 * col + 1, y = minY + 3 * row + 1;
          if (Lit(f[y * kW + x]) != menutool::DemoFontPixel(static_cast<u8>(text[i]), col, row)) ++wrongPixels;
        }
    EXPECT_EQ(wrongPixels, 0) << text;
    // Checks a single scan line, from the end of the last character cell to the right edge of the
    // area.
    for (i32 x = minX + static_cast<i32>(text.size()) * 12; x < left + width; ++x)
      EXPECT_FALSE(Lit(f[(minY + 1) * kW + x])) << text << " " << x;
  };
  checkText(menutool::kDemoButtonLabel, menutool::kDemoButtonPosition[0], menutool::kDemoButtonPosition[1], 200, 30);
  const i16* t = menutool::kDemoTitleRect;
  checkText(menutool::kDemoTitle, t[0], t[1], t[2] - t[0], t[3] - t[1]);
  // The page is popped while the package that holds it is still loaded.
  system_->GetPageStack()->PopPage(false);
}

}  // namespace

}  // namespace menu_gl_test
