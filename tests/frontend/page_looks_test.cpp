// The front end's own pages as a player sees them: every page and box is
// drawn through a recording host, and its letters must lie on the screen
// and keep apart, every character it shows must have a glyph in the font,
// the focused widget must be drawn otherwise than the others, and the
// pointer must stand out from the black background. The menus' sounds are
// in the demo's banks and play on focus, activation and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "demo/demo_sound.h"
#include "demo/demo_tree.h"
#include "frontend/fake_renderer.h"
#include "frontend/front_end_pages.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/profile/profile.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_list.h"
#include "menu/mnu/mnu_display.h"
#include "menu/mnu/mnu_page_stack.h"
#include "menu/mnu/mnu_text.h"
#include "menu/mnu/mnu_vexa.h"
#include "menu/tvf_writer.h"
#include "menu/mnu/menu_system.h"
#include "sound/snd/snd_bank.h"
#include "sound/sndi/sndi.h"
#include "support/game_sound.h"

namespace page_looks_test {

namespace {

struct Quad {
  float x1, y1, x2, y2, u0, v0, u1, v1;
  u32 colour;
};

std::vector<Quad>& Quads() {
  static std::vector<Quad> q;
  return q;
}

i32 Record(float x1, float y1, float x2, float y2, float u0, float v0, float u1, float v1, u32 c0, u32, u32, u32,
           float, u32, gpu::Texture*) {
  Quads().push_back({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), u0, v0, u1, v1, c0});
  return 0;
}

// A glyph samples one 3 x 5 shape of the font's bitmap.
bool IsGlyph(const Quad& q) {
  static const menutool::TvfGlyph a = menutool::DemoFont("").glyphs['A' - 32];
  return std::abs(std::abs(q.u1 - q.u0) - (a.u1 - a.u0)) < 1e-5f && std::abs(std::abs(q.v1 - q.v0) - (a.v1 - a.v0)) < 1e-5f;
}

struct Box {
  float x1, y1, x2, y2;
  bool Overlaps(const Box& o) const { return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2; }
};

// The pages a player meets, by index, and the box kinds.
const i32 kPages[] = {PCMENU_SOUNDS,          PCMENU_VIDEO,          PCMENU_CONTROLS,   PCMENU_OPTIONS,
                      PCMENU_VIDEO_ADVANCED,  PCMENU_GAME_OPTIONS,   PCMENU_MAIN_MENU,  PCMENU_CREATE_PROFILE,
                      PCMENU_PROFILE_MENU,    PCMENU_SPECIAL_LOAD,   PCMENU_LOAD_SAVED_GAME, PCMENU_IN_GAME_MENU,
                      PCMENU_SAVE_GAME,       PCMENU_GAME_OVER,      PCMENU_SAVE_CONFIRMATION};

class PageLooks : public fetest::FrontEndPages {
 protected:
  void SetUp() override {
    FrontEndPages::SetUp();
    MNU_gst_HostDriver.pfnDrawRotatedRectangle = &Record;
    Quads().clear();
  }

  // Every element of the top page that is drawn, by name.
  std::vector<MNU_CElement*> Shown() {
    std::vector<MNU_CElement*> out;
    if (Top() == nullptr) return out;
    for (const auto& e : Top()->GetElements())
      if (e->IsVisible()) out.push_back(e.get());
    return out;
  }
  std::vector<Quad> DrawOf(MNU_CElement* e) {
    Quads().clear();
    e->Draw();
    return Quads();
  }
  // The letters of each shown element: their box, and that every one is on
  // the 640 x 480 screen. Two elements' letters never overlap.
  void ExpectLettersOnScreenAndApart(const std::string& where) {
    std::vector<std::pair<std::string, Box>> boxes;
    for (MNU_CElement* e : Shown()) {
      Box box{1e9f, 1e9f, -1e9f, -1e9f};
      bool any = false;
      for (const Quad& q : DrawOf(e)) {
        if (!IsGlyph(q)) continue;
        any = true;
        EXPECT_TRUE(q.x1 >= -0.5f && q.x2 <= 640.5f && q.y1 >= -0.5f && q.y2 <= 480.5f)
            << where << ": a letter of " << e->GetName() << " at " << q.x1 << "," << q.y1 << "-" << q.x2 << ","
            << q.y2;
        box = {std::min(box.x1, q.x1), std::min(box.y1, q.y1), std::max(box.x2, q.x2), std::max(box.y2, q.y2)};
      }
      if (any) boxes.push_back({e->GetName(), box});
    }
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(boxes[i].second.Overlaps(boxes[j].second))
            << where << ": " << boxes[i].first << " overprints " << boxes[j].first;
  }
  // The strings the shown elements hold: each character is a space or has
  // a glyph of the front-end font.
  void ExpectGlyphs(const std::string& where) {
    const menutool::TvfFont font = menutool::DemoFont(menutool::kFrontEndFont);
    for (MNU_CElement* e : Shown()) {
      std::u16string s;
      if (auto* t = dynamic_cast<MNU_CText*>(e->GetWidget())) s = t->m_String;
      if (auto* b = dynamic_cast<MNU_CButtonInstance*>(e->GetWidget())) s = b->m_Label;
      for (char16_t c : s) {
        const bool drawn = c == u' ' || c == u'\n' || (c >= 32 && c < 256 && font.glyphs[c - 32].width > 0);
        EXPECT_TRUE(drawn) << where << ": '" << static_cast<char>(c) << "' of " << e->GetName() << " \""
                           << fetest::Narrow(s) << "\"";
      }
    }
  }
};

TEST_F(PageLooks, EveryPageIsOnTheScreenWithItsLettersApartAndDrawn) {
  for (i32 page : kPages) {
    Push(page);
    Frames(2, 0.04f);
    ASSERT_NE(Top(), nullptr) << page;
    const std::string where = TopName();
    ExpectLettersOnScreenAndApart(where);
    ExpectGlyphs(where);
    Manager().PopAllPages();
    Frames(1, 0.04f);
  }
}

TEST_F(PageLooks, EveryMessageFitsItsBox) {
  // Every section with a message is shown in the box its buttons need, with
  // arguments as long as a profile name.
  for (const fetool::LocalSection& s : menutool::FrontEndTexts()) {
    std::map<std::string, std::string> keys(s.values.begin(), s.values.end());
    if (!keys.count("Text")) continue;
    const i32 type = s.name == "VideoApplyValidation" ? PCMENU_BOX_YN_TIMED
                     : keys.count("Yes")               ? PCMENU_BOX_YN
                                                       : PCMENU_BOX_OK;
    for (i32 i = 0; i < 3; ++i) Manager().SetMessageArg(i, "ABCDEFGHIJ");
    Manager().ShowMessageBox(type, s.name.c_str(), type == PCMENU_BOX_OK ? PCMENU_DEFAULT_OK : PCMENU_DEFAULT_NO);
    Frames(2, 0.04f);
    ExpectLettersOnScreenAndApart(s.name);
    ExpectGlyphs(s.name);
    // The letters stand on the box's panel, which covers the page below.
    MNU_CElement* panel = Find("BlackRectangle");
    ASSERT_NE(panel, nullptr) << s.name;
    const std::vector<Quad> under = DrawOf(panel);
    ASSERT_EQ(under.size(), 1u) << s.name << ": the panel is not drawn";
    const Quad& p = under[0];
    EXPECT_EQ(p.colour >> 24, 245u) << s.name;
    for (MNU_CElement* e : Shown())
      for (const Quad& q : DrawOf(e))
        if (IsGlyph(q))
          EXPECT_TRUE(q.x1 >= p.x1 && q.x2 <= p.x2 && q.y1 >= p.y1 && q.y2 <= p.y2)
              << s.name << ": a letter of " << e->GetName() << " off the panel " << p.x1 << ".." << p.x2;
    Manager().AnswerMessageBox(PCMENU_OK);
    Manager().PopAllPages();
    Frames(1, 0.04f);
  }
}

TEST_F(PageLooks, EveryTextOfTheDataHasGlyphs) {
  // Also the texts no page shows yet (key names, map names, other messages)
  // and those the packages hold themselves (the name caret, list arrows).
  const menutool::TvfFont font = menutool::DemoFont(menutool::kFrontEndFont);
  auto check = [&](const std::string& where, const std::string& text) {
    for (unsigned char c : text)
      EXPECT_TRUE(c == ' ' || c == '|' || (c >= 32 && font.glyphs[c - 32].width > 0))
          << where << ": '" << c << "' in \"" << text << "\"";
  };
  for (const fetool::LocalSection& s : menutool::FrontEndTexts())
    for (const auto& [key, value] : s.values) check(s.name + "/" + key, value);
  const menutool::FrontEndMenus menus = menutool::FrontEndMenuDescs();
  for (const menutool::PackageDesc& p : menus.packages)
    for (const menutool::TemplateDesc& t : p.templates)
      for (const menutool::ElementDesc& e : t.elements)
        for (const menutool::XmlNode& f : e.fields)
          if (f.tag == "STRING") check(t.name + "/" + e.name, f.text);
  // The signs these pages are known to need.
  for (char c : std::string("%_^{}0123456789")) EXPECT_GT(font.glyphs[c - 32].width, 0) << c;
}

// Focus: every focusable widget of every page and box is drawn otherwise
// when it holds the focus than when it does not, and otherwise again under
// the pointer.
TEST_F(PageLooks, TheFocusedWidgetOfEveryPageIsDrawnOtherwise) {
  auto colours = [&](MNU_CElement* e) {
    std::vector<u32> c;
    for (const Quad& q : DrawOf(e)) c.push_back(q.colour);
    return c;
  };
  auto each = [&](const std::string& where) {
    size_t focusables = 0;
    // The pointer in a corner, away from every widget.
    MouseMove(639, 479);
    for (MNU_CElement* e : Shown()) {
      auto* f = dynamic_cast<MNU_CFocusable*>(e);
      if (f == nullptr || !f->IsEnabled()) continue;
      // A list shows the focus on its current row: an empty one has none.
      if (auto* list = dynamic_cast<MNU_CList*>(e->GetWidget()); list != nullptr && list->m_Items.empty()) continue;
      ++focusables;
      f->SetOver(false);
      f->Unselect();
      Frames(1, 0.04f);
      const std::vector<u32> plain = colours(e);
      f->Select();
      Frames(1, 0.04f);
      const std::vector<u32> focused = colours(e);
      f->Unselect();
      f->SetOver(true);
      Frames(1, 0.04f);
      const std::vector<u32> over = colours(e);
      f->SetOver(false);
      EXPECT_FALSE(plain.empty()) << where << ": " << e->GetName() << " draws nothing";
      EXPECT_NE(plain, focused) << where << ": the focus on " << e->GetName() << " is not seen";
      if (dynamic_cast<MNU_CButtonInstance*>(e->GetWidget()))
        EXPECT_NE(over, focused) << where << ": " << e->GetName() << " under the pointer looks focused";
    }
    EXPECT_GT(focusables, 0u) << where;
  };
  // A profile for the profile menu's list.
  ASSERT_EQ(PCHD_EnsureProfile(u"Demo"), 0);
  PCHD_BuildProfileList();
  for (i32 page : kPages) {
    Push(page);
    Frames(2, 0.04f);
    each(TopName());
    Manager().PopAllPages();
    Frames(1, 0.04f);
  }
  for (i32 type : {PCMENU_BOX_OK, PCMENU_BOX_YN, PCMENU_BOX_YNC, PCMENU_BOX_YN_TIMED}) {
    Manager().ShowMessageBox(type, "ConfirmQuit", PCMENU_DEFAULT_OK);
    Frames(2, 0.04f);
    each(TopName());
    Manager().AnswerMessageBox(PCMENU_OK);
    Manager().PopAllPages();
    Frames(1, 0.04f);
  }
}

TEST_F(PageLooks, ThePointerStandsOutFromTheBackground) {
  // Textures with their sizes: the menus on a recording device.
  Stop();
  fetest::FakeRenderer renderer;
  renderer.Start();
  Start(menutool::FrontEndMenuDescs());
  Push(PCMENU_MAIN_MENU);
  Frames(2, 0.04f);
  ASSERT_NE(Top(), nullptr);
  Quads().clear();
  Top()->DrawCursor({200, 100});
  ASSERT_FALSE(Quads().empty()) << "no pointer drawn";
  const Quad q = Quads().back();
  // Drawn where the mouse is, as big as its picture (page units at 640 x 480).
  EXPECT_NEAR(q.x1, 200.0f, 1.0f);
  EXPECT_NEAR(q.y1, 100.0f, 1.0f);
  EXPECT_NEAR(q.x2 - q.x1, static_cast<float>(menutool::kPointerWidth), 1.0f);
  EXPECT_NEAR(q.y2 - q.y1, static_cast<float>(menutool::kPointerHeight), 1.0f);
  EXPECT_EQ(q.colour >> 24, 0xFFu) << "the pointer is drawn opaque";
  // The whole picture is drawn, not one texel of it.
  EXPECT_FLOAT_EQ(q.u0, 0.0f);
  EXPECT_FLOAT_EQ(q.v0, 0.0f);
  EXPECT_FLOAT_EQ(q.u1, 1.0f);
  EXPECT_FLOAT_EQ(q.v1, 1.0f);
  // Its picture: a light body inside a dark outline, clear around it; the
  // top-left pixel (the hot spot) is part of the arrow.
  const std::vector<menutool::Rgba> pixels = menutool::PointerPixels();
  ASSERT_EQ(pixels.size(), static_cast<size_t>(menutool::kPointerWidth * menutool::kPointerHeight));
  size_t light = 0, clear = 0;
  for (const menutool::Rgba& p : pixels) {
    light += p[3] == 255 && p[0] + p[1] + p[2] > 600;
    clear += p[3] == 0;
  }
  EXPECT_GT(light, 20u);
  EXPECT_GT(clear, 40u);
  EXPECT_EQ(pixels[0][3], 255);
  Stop();
  renderer.Stop();
}

// The front end's sounds are in the demo's banks: the world list's set and
// the front end's own.
TEST_F(PageLooks, MenuSoundsPlayOnFocusActivationAndBack) {
  test::GameSound sound;
  ASSERT_TRUE(sound.ok());
  for (const tools::DemoMenuSound& s : tools::kDemoMenuSounds)
    EXPECT_NE(SND_fn_hGetSoundEventHandleFromEditorId(s.editorId), 0u) << std::hex << s.editorId;
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait(tools::DemoBankSetName(tools::kDemoMenuList).c_str()), 1);
  for (const tools::DemoMenuSound& s : tools::kDemoMenuSounds)
    EXPECT_NE(SND_fn_hGetSoundEventHandleFromEditorId(s.editorId), 0u) << std::hex << s.editorId;
  constexpr u32 kRollover = 0x000E0006u, kClick = 0x000E0005u;
  // Each is a short tone heard from its start to its end, one pitch apiece.
  for (const tools::DemoMenuSound& s : tools::kDemoMenuSounds) {
    const std::vector<i16> samples = tools::DemoMenuTone(s);
    ASSERT_EQ(samples.size(), s.frames) << std::hex << s.editorId;
    i32 peak = 0;
    for (i16 v : samples) peak = std::max<i32>(peak, std::abs(v));
    EXPECT_GT(peak, 3000) << std::hex << s.editorId;
    EXPECT_LE(s.frames, tools::kDemoToneRate) << "a menu sound lasts under a second";
  }

  Push(PCMENU_OPTIONS);
  Frames(2, 0.04f);
  sound.NewPlays();
  // The pointer onto another button: the rollover sound.
  const MNU_CPoint at = HotSpot("Sounds");
  MouseMove(at.x, at.y);
  Frames(1, 0.04f);
  EXPECT_EQ(sound.NewPlays(kRollover).size(), 1u);
  // A button activated: the click.
  Activate("Game");
  Frames(1, 0.04f);
  EXPECT_EQ(TopName(), "P_GameOptions");
  EXPECT_EQ(sound.NewPlays(kClick).size(), 1u);
  // Escape goes back through "Back", with its click.
  Key(MNU_KEY_ESCAPE);
  Frames(2, 0.04f);
  EXPECT_GE(sound.NewPlays(kClick).size(), 1u);
  EXPECT_EQ(TopName(), "P_Options");
}

}  // namespace

}  // namespace page_looks_test
