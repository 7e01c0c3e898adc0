// The text widget: strings, line breaking, alignment, clipping, shadows
// and autosizing, drawn through a recording font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/mnu/mnu_text.h"
#include "widget_fixture.h"

namespace text_test {

namespace {

using menutest::RecordingFont;
using menutest::Wide;

// A text of height 10 (scale 1 with the recording font) in a box.
class MnuText : public ::testing::Test {
 protected:
  void SetUp() override {
    text_.m_pFont = &font_;
    Box(0, 60, 0, 100);
  }
  // The order is left, right, top, bottom, with top measured downwards from the upper edge of the
  // screen.
  void Box(i16 l, i16 r, i16 t, i16 b) { text_.GetTextProperty().m_Rect = {l, r, t, b}; }
  // Clears the recorded calls first, so the result and font_.calls hold this one drawing only.
  std::vector<std::string> Draw(const std::string& s) {
    text_.m_String = Wide(s);
    font_.calls.clear();
    text_.Draw();
    return font_.Texts();
  }
  RecordingFont font_;
  MNU_CText text_;
};

using Lines = std::vector<std::string>;

TEST_F(MnuText, DefaultStringAndEmptyString) {
  font_.calls.clear();
  text_.Draw();
  EXPECT_EQ(font_.Texts(), Lines{"New text"});
  text_.SetStyle(MNU_CText::S_ALLLINES, true);
  // An empty string draws nothing and leaves the flag as it was, here set.
  EXPECT_TRUE(Draw("").empty());
  EXPECT_TRUE(text_.HasStyle(MNU_CText::S_ALLLINES));
  MNU_CText noFont;
  noFont.Draw();  // nothing to draw with
}

TEST_F(MnuText, LineBreaking) {
  // Each character is 10 wide. Wrapping breaks at a space, which is dropped, or inside a word that
  // is wider than the box: 25 takes two characters a line. Even a box of 5 takes one, so breaking
  // always gets on. An ellipsis counts its three dots, so 60 leaves room for "abc"; it also ends
  // the text at the first line and wins over wrapping.
  struct Case {
    u8 style;
    i16 boxRight;
    const char* text;
    Lines lines;
  } cases[] = {
      {MNU_CText::S_WRAPPING, 60, "abcd efgh", {"abcd", "efgh"}},
      {MNU_CText::S_WRAPPING, 25, "abcdefgh", {"ab", "cd", "ef", "gh"}},
      {MNU_CText::S_WRAPPING, 5, "abc", {"a", "b", "c"}},
      {MNU_CText::S_WRAPPING, 90, "ab cd ef gh", {"ab cd ef", "gh"}},
      {MNU_CText::S_WRAPPING, 60, "abcd\nefgh", {"abcd", "efgh"}},  // a new line starts empty
      {MNU_CText::S_ELLIPSIS, 60, "ab", {"ab"}},
      {MNU_CText::S_ELLIPSIS, 60, "abcdefgh\nsecond line", {"abc..."}},
      {MNU_CText::S_ELLIPSIS | MNU_CText::S_WRAPPING, 60, "abcdefgh", {"abc..."}},
      {0, 60, "one\n\nthree", {"one", "three"}},
  };
  for (const Case& c : cases) {
    text_.m_Style = c.style;
    Box(0, c.boxRight, 0, 100);
    EXPECT_EQ(Draw(c.text), c.lines) << c.text;
  }
}

TEST_F(MnuText, LinesGoDownFromTheTopAndAlign) {
  Box(10, 110, 20, 100);
  text_.m_eAlignment = MNU_CText::E_RIGHT;
  Draw("ab\n\ncdef");
  ASSERT_EQ(font_.calls.size(), 2u);
  EXPECT_EQ(font_.calls[0].x, 10 + 100 - 20);
  // The font's y runs upwards from the bottom of a screen 480 high, and a line is placed by its
  // lower edge: 480 - 20 - 10 = 450.
  EXPECT_EQ(font_.calls[0].y, 480 - 20 - 10);
  EXPECT_EQ(font_.calls[1].x, 10 + 100 - 40);
  EXPECT_EQ(font_.calls[1].y, 480 - 20 - 30);  // the empty line counts
  text_.m_eAlignment = MNU_CText::E_CENTER;
  Draw("ab");
  // Half of the free width goes to the left: (100 - 20) / 2 = 40.
  EXPECT_EQ(font_.calls[0].x, 10 + 40);
  // The display stack moves the drawing.
  MNU_CPositionProperty offset;
  offset.SetPosition({5, 7});
  MNU_CDisplayStack::Get().PushState(offset);
  Draw("ab");
  // The display stack is shared by the whole program, so the state is popped before the next
  // drawing or test can see it.
  MNU_CDisplayStack::Get().PopState();
  EXPECT_EQ(font_.calls[0].x, 15 + 40);
  EXPECT_EQ(font_.calls[0].y, 480 - 27 - 10);
}

TEST_F(MnuText, VerticalOffsetMovesTheBlock) {
  Box(0, 60, 20, 100);
  Draw("a\nb");
  const i32 plain = font_.calls[0].y;
  text_.GetTextProperty().m_fOffsetY = 0.5f;
  Draw("a\nb");
  // The offset is a share of the block's height. Two lines are 20 high, so 0.5 moves them up by 10
  // and the second line lands where the first was.
  EXPECT_EQ(font_.calls[0].y, plain + 10);
  EXPECT_EQ(font_.calls[1].y, plain);
}

TEST_F(MnuText, ShadowOnlyWithAnOffset) {
  text_.GetTextProperty().m_Color = 0x11111111u;
  text_.GetTextProperty().m_ShadowColor = 0x22222222u;
  Draw("ab");
  ASSERT_EQ(font_.calls.size(), 1u);
  text_.GetTextProperty().m_ShadowOffsetX = 2;
  text_.GetTextProperty().m_ShadowOffsetY = -3;
  Draw("ab");
  ASSERT_EQ(font_.calls.size(), 2u);
  // The shadow is drawn first so that the text covers it. Its offset is added in the font's
  // coordinates, so -3 puts it lower on the screen.
  EXPECT_EQ(font_.calls[0].color, 0x22222222u);
  EXPECT_EQ(font_.calls[0].x, font_.calls[1].x + 2);
  EXPECT_EQ(font_.calls[0].y, font_.calls[1].y - 3);
  EXPECT_EQ(font_.calls[1].color, 0x11111111u);
}

// Each style reaches the font as itself, for the text and its shadow.
TEST_F(MnuText, StylesReachTheFontOneByOne) {
  // The offset brings in the shadow, hence two calls per drawing to check.
  text_.GetTextProperty().m_ShadowOffsetX = 2;
  struct Case {
    u8 style;
    bool bold, italics, underlined;
  } cases[] = {{MNU_CText::S_BOLD, true, false, false},
               {MNU_CText::S_ITALICS, false, true, false},
               {MNU_CText::S_UNDERLINED, false, false, true}};
  for (const Case& c : cases) {
    // Styles stay set between drawings, so the other two are switched off each time.
    for (u8 s : {MNU_CText::S_BOLD, MNU_CText::S_ITALICS, MNU_CText::S_UNDERLINED}) text_.SetStyle(s, s == c.style);
    Draw("ab");
    ASSERT_EQ(font_.calls.size(), 2u);
    for (const auto& call : font_.calls) {
      EXPECT_EQ(call.bold, c.bold) << +c.style;
      EXPECT_EQ(call.italics, c.italics) << +c.style;
      EXPECT_EQ(call.underlined, c.underlined) << +c.style;
    }
  }
}

TEST_F(MnuText, ClippingSkipsAboveAndStopsBelow) {
  // Lines at y 465, 455, 445, 435, 425 against the box 465 (top) to 445.
  Box(0, 60, 15, 35);
  text_.GetTextProperty().m_fOffsetY = 0.2f;
  text_.SetStyle(MNU_CText::S_CLIPPING, true);
  // The offset lifts the five lines by 0.2 * 50 = 10. The line at 465 would reach above the top
  // and is skipped, the one at 455 fits, and the one at 445, right on the lower edge, ends the
  // drawing.
  EXPECT_EQ(Draw("a\nb\nc\nd\ne"), Lines{"b"});
  EXPECT_FALSE(text_.HasStyle(MNU_CText::S_ALLLINES));
  EXPECT_TRUE(text_.m_bOverflow);
  // Everything inside: every line drawn, the last one sets the flag.
  Box(0, 60, 0, 100);
  text_.GetTextProperty().m_fOffsetY = 0.0f;
  EXPECT_EQ(Draw("a\nb"), (Lines{"a", "b"}));
  EXPECT_TRUE(text_.HasStyle(MNU_CText::S_ALLLINES));
  EXPECT_FALSE(text_.m_bOverflow);
}

TEST_F(MnuText, AutosizedIgnoresBreakingAndGrows) {
  text_.m_Style = MNU_CText::S_AUTOSIZED | MNU_CText::S_WRAPPING | MNU_CText::S_ELLIPSIS | MNU_CText::S_CLIPPING;
  Box(100, 160, 50, 60);
  // The text is 100 wide in a box of 60, yet it is neither broken, shortened nor clipped.
  EXPECT_EQ(Draw("abcdefghij"), Lines{"abcdefghij"});
  MNU_CRect r;
  text_.GetRect(&r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 200);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.bottom, 60);
  text_.m_String = Wide("abcd\nab");
  text_.m_eAlignment = MNU_CText::E_CENTER;
  text_.GetRect(&r);
  // A centred text grows to both sides of the box's left edge, not of its middle: the longer line
  // is 40 wide, so it runs from 100 - 20 to 100 + 20. Two lines of 10 put the bottom at 70.
  EXPECT_EQ(r.left, 80);
  EXPECT_EQ(r.right, 120);
  EXPECT_EQ(r.bottom, 70);
  text_.m_Style = 0;
  // Without the style the rectangle is the box itself, whatever the text needs.
  text_.GetRect(&r);
  EXPECT_EQ(r.right, 160);
}

TEST_F(MnuText, LabelOverrideReplacesTheString) {
  const MNU_CString label = Wide("Play");
  // While set, this global replaces the string of the text being drawn without changing it. It
  // points to a local, so it has to be cleared before the test ends.
  MNU_gpLabelOverride = &label;
  EXPECT_EQ(Draw("Own"), Lines{"Play"});
  MNU_gpLabelOverride = nullptr;
  EXPECT_EQ(Draw("Own"), Lines{"Own"});
}

}  // namespace

}  // namespace text_test
