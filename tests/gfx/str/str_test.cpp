// Text visuals: parsing of texts with their codes, the letter pool shared by
// the sub-strings, layout and the letter operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "gfx/gro/gro.h"
#include "gfx/str/str.h"
#include "base/loader/loa_read.h"

namespace str_test {

namespace {

std::string Chars(const STR_tdst_Letter* letters, i32 n) {
  std::string s;
  for (i32 i = 0; i < n; ++i) s += static_cast<char>(STR_LetterChar(letters[i]));
  return s;
}

// A game object whose visual is a text with a pool of `letters` letters.
class StrText : public ::testing::Test {
 protected:
  // The text gets one reference by hand, matched by the single GRO_Release in TearDown. The
  // registers are global and outlive a test, so they are emptied to keep earlier contents out of
  // this one.
  void SetUp() override {
    GRO_InitTypeTable();
    STR_Init();
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    text_ = STR_CreateText(Pool());
    text_->st_Header.l_RefCount = 1;
    OBJ_pst_GetVisual(object_)->pst_GraphicObject = &text_->st_Header;
    for (u32 r = 0; r < STR_kRegisterCount; ++r) STR_SetStringRegister(static_cast<i32>(r), "");
  }
  // The visual lets go of the text before the text is released, so removing the object does not
  // meet a pointer to a freed one.
  void TearDown() override {
    OBJ_pst_GetVisual(object_)->pst_GraphicObject = nullptr;
    GRO_Release(&text_->st_Header);
    OBJ_GameObject_Remove(object_, 0);
    STR_Close();
  }
  // Number of letters shared by the strings of the text. The tests that fill the pool count on 64.
  virtual i32 Pool() const { return 64; }

  STR_tdst_String& Str(i32 s) { return text_->dst_String.get()[s]; }
  // First letter of a string inside the shared pool. Fetch it again after an edit, because a
  // change of length in an earlier string moves uw_First.
  STR_tdst_Letter* Letters(i32 s) { return text_->dst_Letter.get() + Str(s).uw_First; }
  std::string Text(i32 s) { return Chars(Letters(s), Str(s).uw_Number); }

  OBJ_tdst_GameObject* object_ = nullptr;
  STR_tdst_Text* text_ = nullptr;
};

// ---------------------------------------------------------------------------
// Counting and filling.

TEST(StrParse, CountMatchesTheLettersWrittenForEveryCode) {
  STR_SetStringRegister(3, "abc");
  STR_SetStringRegister(4, "");
  struct Case {
    const char* text;
    const char* letters;  // the characters written; '|' after a letter = end of line
  } cases[] = {
      {"AB", "AB"},
      {"A\n\nB", "A| |B"},
      {"\nA", " |A"},
      {"A\\nB", "A|B"},
      {"A\r\nB", "A|B"},
      {"A\\a66\\C", "ABC"},
      {"\\d3\\x", "abcx"},
      {"<\\d4\\>", "<>"},
      {"<\\d8\\>", "<>"},
      {"\\u0xy", "\xF7xy"},
      {"\\u1xy", "\xF7y"},
      {"\\u3xyz", "\xF7z"},
      {"\\p5\\Z!x", " x"},
      {"A\\c12", "A"},  // number without closing backslash ends the text
      {"A\\qB", "AqB"},
      {"A\\", "A"},
      {"\\m3\\A\\P2\\B\\-C", "ABC"},
  };
  for (const Case& c : cases) {
    std::string want;
    std::vector<bool> eol;
    for (const char* p = c.letters; *p; ++p) {
      if (*p == '|') {
        eol.back() = true;
      } else {
        want += *p;
        eol.push_back(false);
      }
    }
    // Counting and filling parse the text separately. The count is handed to the fill as its
    // limit, so a count too small would cut letters off and one too large would leave the fill
    // short.
    const i32 count = STR_CountLetters(c.text);
    EXPECT_EQ(count, static_cast<i32>(want.size())) << c.text;
    STR_tdst_Text text{};
    text.uw_Width = 640;
    text.uw_Height = 480;
    std::vector<STR_tdst_Letter> letters(want.size() + 4);
    const i32 written = STR_FillLetters(&text, letters.data(), c.text, count, 0.05f, 0.05f, 0xFFFFFFFF);
    EXPECT_EQ(written, count) << c.text;
    EXPECT_EQ(Chars(letters.data(), written), want) << c.text;
    // A failed check above does not end the pass, so the index is held within both lists.
    for (i32 i = 0; i < written && i < static_cast<i32>(eol.size()); ++i) {
      EXPECT_EQ((letters[i].ul_Code & STR_Cul_EndOfLine) != 0, eol[i]) << c.text << " letter " << i;
    }
  }
}

TEST(StrParse, CodesSetTheAttributesOfTheFollowingLetters) {
  // Five letters, A to E. A number ends with its own backslash, so two in a row close one code and
  // open the next. The marker applies to A alone and hanging to C alone, while font and colour
  // hold from B on. From D on, x is 640 * 0.5 = 320, y 480 * 0.25 = 120, width 640 * 0.1 = 64 and
  // height 480 * 0.2 = 96.
  const char* source = "\\m3\\A\\P2\\\\cFF00FF00\\B\\-C\\x0.5\\\\y0.25\\\\w0.1\\\\h0.2\\DE";
  STR_tdst_Text text{};
  text.uw_Width = 640;
  text.uw_Height = 480;
  ASSERT_EQ(STR_CountLetters(source), 5);
  STR_tdst_Letter l[5] = {};
  ASSERT_EQ(STR_FillLetters(&text, l, source, 5, 0.05f, 0.05f, 0x11223344), 5);
  EXPECT_EQ(STR_LetterMarker(l[0]), 3u);
  EXPECT_EQ(STR_LetterMarker(l[1]), 0u);  // marker is for one letter
  EXPECT_EQ(STR_LetterFont(l[0]), 0u);
  EXPECT_EQ(STR_LetterFont(l[1]), 2u);
  EXPECT_EQ(l[0].ul_Color, 0x11223344u);
  EXPECT_EQ(l[1].ul_Color, 0xFF00FF00u);
  EXPECT_EQ(STR_LetterStyle(l[2]), STR_Cul_Style_Hanging);
  EXPECT_EQ(STR_LetterStyle(l[3]), STR_Cul_Style_FixedX);  // hanging is for one letter, fixed x stays
  EXPECT_EQ(STR_LetterStyle(l[4]), STR_Cul_Style_FixedX);
  EXPECT_EQ(l[0].w_W, 32);  // 640 * 0.05
  EXPECT_EQ(l[0].w_H, 24);
  EXPECT_EQ(l[3].w_X, 320);
  EXPECT_EQ(l[3].w_Y, 120);
  EXPECT_EQ(l[3].w_W, 64);
  EXPECT_EQ(l[3].w_H, 96);
  EXPECT_EQ(l[4].w_X, 320);
}

TEST(StrParse, FillingStopsAtTheCountEvenInsideASubstitutedText) {
  STR_SetStringRegister(1, "wxyz");
  STR_tdst_Text text{};
  STR_tdst_Letter l[8] = {};
  // A takes one of the three places, so w and x from the register fill the rest. The fourth letter
  // keeps its zero, which shows that nothing is written past the limit.
  EXPECT_EQ(STR_FillLetters(&text, l, "A\\d1\\B", 3, 0.05f, 0.05f, 0), 3);
  EXPECT_EQ(Chars(l, 3), "Awx");
  EXPECT_EQ(l[3].ul_Code, 0u);
  STR_SetStringRegister(1, "");
}

// ---------------------------------------------------------------------------
// Registers and key list.

TEST(StrRegisters, HoldAtMost31CharactersAndIgnoreBadIndices) {
  // Longer text is cut, here from 40 characters to 31. Writes to registers 8 and -1 are ignored,
  // and reading register 8 gives nullptr and length 0.
  const std::string long_text(40, 'k');
  STR_SetStringRegister(0, long_text.c_str());
  EXPECT_EQ(STR_GetRegisterLength(0), 31);
  EXPECT_EQ(std::string(STR_GetRegister(0)), std::string(31, 'k'));
  STR_SetRegisterChar(0, 2, 'Q');
  STR_SetRegisterChar(0, 31, 'Z');  // only terminates
  STR_SetRegisterChar(0, -1, 'Z');
  EXPECT_EQ(STR_GetRegister(0)[2], 'Q');
  EXPECT_EQ(STR_GetRegisterLength(0), 31);
  STR_SetStringRegister(8, "x");
  STR_SetStringRegister(-1, "x");
  EXPECT_EQ(STR_GetRegister(8), nullptr);
  EXPECT_EQ(STR_GetRegisterLength(8), 0);
  STR_SetStringRegister(0, "");
  EXPECT_EQ(STR_GetRegisterLength(0), 0);
}

TEST(StrKeyList, AddsNewKeysAtTheEndAndAFullListGivesZero) {
  STR_ClearKeyList();
  EXPECT_EQ(STR_AddKey(100), 0);
  EXPECT_EQ(STR_AddKey(200), 1);
  EXPECT_EQ(STR_AddKey(100), 0);
  // The result is the index of the key, old or new. Key 1000 + k lands at index k, so 1063 is
  // still found at 63 in the full list. A new key without room gives 0, which is also the index of
  // the first key, so callers can't tell the two apart by the result.
  for (u32 k = 2; k < STR_kKeyListSize; ++k) EXPECT_EQ(STR_AddKey(1000 + k), static_cast<i32>(k));
  EXPECT_EQ(STR_AddKey(5), 0);
  EXPECT_EQ(STR_gul_KeyListCount, STR_kKeyListSize);
  EXPECT_EQ(STR_AddKey(1063), 63);
  STR_ClearKeyList();
  EXPECT_EQ(STR_AddKey(5), 0);
  STR_ClearKeyList();
}

// ---------------------------------------------------------------------------
// Pool and edits.

TEST_F(StrText, CreationGivesEmptyStringsAndTheDefaultUnitSize) {
  EXPECT_EQ(GRO_GetTypeOf(&text_->st_Header), GRO_Cl_Text);
  EXPECT_EQ(text_->uc_NbStrings, 64);
  EXPECT_EQ(text_->uc_MaxEffects, 32);
  EXPECT_EQ(text_->uw_Width, 640);
  EXPECT_EQ(text_->uw_Height, 480);
  EXPECT_EQ(text_->w_CurrentFont, -1);
  EXPECT_EQ(STR_GetObjectText(object_), text_);
  // An empty string has length 0, while -1 stands for an index outside the strings.
  for (i32 s = 0; s < 64; ++s) EXPECT_EQ(STR_GetStringLength(text_, s), 0);
  EXPECT_EQ(STR_GetStringLength(text_, 64), -1);
  EXPECT_EQ(STR_GetStringLength(text_, -1), -1);
}

TEST_F(StrText, SetStringFillsLaysOutAndSelectsTheWholeString) {
  // The line break takes no letter of its own: it becomes the end-of-line flag on B. A letter is
  // 640 * 0.05 = 32 wide and 480 * 0.05 = 24 high, which puts B at x 32 and C at y 24.
  STR_SetString(object_, 0, "AB\nC");
  ASSERT_EQ(Text(0), "ABC");
  EXPECT_EQ(Str(0).uw_CursorStart, 0);
  EXPECT_EQ(Str(0).uw_CursorLength, 3);
  const STR_tdst_Letter* l = Letters(0);
  EXPECT_EQ(l[0].ul_Color, 0xFFFFFFFFu);
  EXPECT_EQ(l[0].w_X, 0);
  EXPECT_EQ(l[1].w_X, 32);
  EXPECT_EQ(l[1].w_Y, 0);
  EXPECT_EQ(l[2].w_X, 0);  // next line starts at the line start
  EXPECT_EQ(l[2].w_Y, 24);
  EXPECT_EQ(STR_CountLines(object_, 0, 0, -1), 2);
}

TEST_F(StrText, NoLayoutFlagKeepsTheFilledPositions) {
  // Set before the text, because SetString runs the layout itself. B then stays at the x 0 the
  // fill gave it, where the layout would put it at 32.
  STR_SetStringFlags(text_, 0, STR_Cul_NoLayout);
  STR_SetString(object_, 0, "AB");
  EXPECT_EQ(Letters(0)[1].w_X, 0);
}

TEST_F(StrText, StringsShareThePoolInOrder) {
  STR_SetString(object_, 0, "abc");
  STR_SetString(object_, 2, "xyz");
  // An empty string starts where the one before it ends, so strings 1 and 2 both begin at 3. Two
  // letters in string 1 then push string 2 to 5 without changing its text.
  EXPECT_EQ(Str(1).uw_First, 3);
  EXPECT_EQ(Str(2).uw_First, 3);
  STR_SetString(object_, 1, "12");
  EXPECT_EQ(Str(2).uw_First, 5);
  EXPECT_EQ(Text(0), "abc");
  EXPECT_EQ(Text(1), "12");
  EXPECT_EQ(Text(2), "xyz");
  STR_SetString(object_, 0, "Q");
  EXPECT_EQ(Text(1), "12");
  EXPECT_EQ(Text(2), "xyz");
  EXPECT_EQ(Str(63).uw_First, 6);
}

TEST_F(StrText, InsertingIntoAFullPoolCutsTheLastStrings) {
  STR_SetString(object_, 0, std::string(60, 'a').c_str());
  STR_SetString(object_, 1, "bbbb");
  // 60 + 4 letters fill the pool of 64. The two inserted ones push string 1 from 60 to 62, where
  // two of its four letters still fit. Later strings begin at 64, one past the pool, and so have
  // to be empty.
  STR_InsertString(object_, 0, 0, "cc");
  EXPECT_EQ(Str(0).uw_Number, 62);
  EXPECT_EQ(Text(0).substr(0, 3), "cca");
  EXPECT_EQ(Str(1).uw_First, 62);
  EXPECT_EQ(Text(1), "bb");
  EXPECT_EQ(Str(2).uw_First, 64);
  EXPECT_EQ(Str(2).uw_Number, 0);
  // The string itself is cut to the pool.
  STR_InsertString(object_, 0, -1, "0123456789");
  // 62 letters and ten more would make 72; two of the ten fit, and string 1 loses the letters it
  // had left.
  EXPECT_EQ(Str(0).uw_Number, 64);
  EXPECT_EQ(Str(1).uw_Number, 0);
  EXPECT_EQ(Str(63).uw_First, 64);
}

TEST_F(StrText, InsertTakesTheColourAtTheInsertPosition) {
  STR_SetString(object_, 0, "AB");
  STR_SetLettersColor(object_, 0, 0, 1, 0x11111111);
  STR_SetLettersColor(object_, 0, 1, 1, 0x22222222);
  // Position 1 holds B at this moment, so x takes the colour of B and not that of A before it.
  STR_InsertString(object_, 0, 1, "x");
  STR_InsertString(object_, 0, -1, "y");  // at the end: the letter before
  EXPECT_EQ(Text(0), "AxBy");
  EXPECT_EQ(Letters(0)[1].ul_Color, 0x22222222u);
  EXPECT_EQ(Letters(0)[3].ul_Color, 0x22222222u);
  STR_InsertString(object_, 1, 0, "z");  // empty string: opaque white
  EXPECT_EQ(Letters(1)[0].ul_Color, 0xFFFFFFFFu);
}

TEST_F(StrText, NumbersAndDeletes) {
  STR_SetNumber(object_, 0, 3.14159f, 2);
  EXPECT_EQ(Text(0), "3.14");
  STR_SetNumber(object_, 0, 2.5f, 0);
  EXPECT_EQ(Text(0), "2");  // ties to even
  STR_InsertInteger(object_, 0, 0, -17);
  EXPECT_EQ(Text(0), "-172");
  STR_InsertNumber(object_, 0, -1, 0.5f, 1);
  EXPECT_EQ(Text(0), "-1720.5");
  // Positions 1 and 2 of -1720.5 are the digits 17. The next call starts at 3, the point of -20.5,
  // and its count of 100 is cut to the two letters left.
  STR_DeleteLetters(object_, 0, 1, 2);
  EXPECT_EQ(Text(0), "-20.5");
  STR_DeleteLetters(object_, 0, 3, 100);  // count beyond the end: the rest
  EXPECT_EQ(Text(0), "-20");
  char buffer[8] = {};
  EXPECT_EQ(STR_CopyLetters(object_, 0, 1, 5, buffer), 2);
  EXPECT_EQ(std::string(buffer), "20");
}

TEST_F(StrText, RangeCodesResolveToValidRanges) {
  STR_SetString(object_, 0, "ab\\m1\\cde\\m1\\fg");  // markers on c and f
  ASSERT_EQ(Text(0), "abcdefg");
  STR_SetCursor(object_, 0, 1, 3);
  // A start of -1 is the end of the string, -2 the cursor, and -10 - m the place just after the
  // first letter with marker m, so -11 gives 3, behind c. As a count, 0 and -1 run to the end, -2
  // stops where the cursor ends, here 1 + 3 = 4, and -11 stops before c at 2. If that stop lies
  // before the start, as for {4, -11}, the range runs to the end. A start marker that is not found
  // gives the empty range at 7.
  struct Case {
    i32 start, count, want_start, want_count;
  } cases[] = {
      {0, 0, 0, 7},     {2, 3, 2, 3},      {2, 6, 2, 5},      {-1, 3, 7, 0},   {7, 1, 7, 0},
      {100, 1, 7, 0},   {-11, -1, 3, 4},   {-12, 1, 7, 0},    {-2, -2, 1, 3},  {0, -11, 0, 2},
      {4, -11, 4, 3},   {-26, 2, 7, 0},    {0, -2, 0, 4},     {5, -2, 5, 2},
      // Marker 0 is the marker of every plain letter: the first letter.
      {-10, -1, 1, 6},  {3, -10, 3, 4},
  };
  for (const Case& c : cases) {
    i32 start, count;
    STR_ResolveRange(text_, 0, c.start, c.count, &start, &count);
    EXPECT_EQ(start, c.want_start) << c.start << "," << c.count;
    EXPECT_EQ(count, c.want_count) << c.start << "," << c.count;
  }
}

TEST_F(StrText, OutOfRangeStringsAndObjectsWithoutATextAreIgnored) {
  const MATH_tdst_Vector v{1, 1, 1};
  char buffer[4] = {};
  // 64 is the first index past the strings. Edits with these indices do nothing, and the getters
  // return 0 or nullptr.
  for (i32 s : {64, 200, -1}) {
    STR_SetString(object_, s, "abc");
    STR_InsertString(object_, s, 0, "abc");
    STR_DeleteLetters(object_, s, 0, 1);
    STR_SetLettersColor(object_, s, 0, 1, 0);
    STR_SetLettersPos(object_, s, 0, 1, &v);
    STR_SetLettersSize(object_, s, 0, 1, &v);
    STR_SetBackgroundColor(object_, s, 1);
    EXPECT_EQ(STR_CopyLetters(object_, s, 0, 1, buffer), 0);
    EXPECT_EQ(STR_CountLines(object_, s, 0, 1), 0);
    EXPECT_EQ(STR_GetStringPositionPtr(text_, s), nullptr);
    EXPECT_EQ(STR_GetStringFlags(text_, s), 0u);
  }
  STR_SetString(nullptr, 0, "abc");
  OBJ_pst_GetVisual(object_)->pst_GraphicObject = nullptr;
  STR_SetString(object_, 0, "abc");
  EXPECT_EQ(STR_GetObjectText(object_), nullptr);
  OBJ_pst_GetVisual(object_)->pst_GraphicObject = &text_->st_Header;
  // The strings are still empty, so none of the ignored calls wrote to a neighbour.
  for (i32 s = 0; s < 64; ++s) EXPECT_EQ(Str(s).uw_Number, 0);
}

// ---------------------------------------------------------------------------
// Cursor, lines and pages.

TEST_F(StrText, LinesAndPagesSelectTheCursor) {
  STR_SetString(object_, 0, "ab\ncd\nef");
  STR_SelectLines(object_, 0, 1, 1);
  EXPECT_EQ(Str(0).uw_CursorStart, 2);
  EXPECT_EQ(Str(0).uw_CursorLength, 2);
  STR_SelectLines(object_, 0, 1, 5);
  EXPECT_EQ(Str(0).uw_CursorStart, 2);
  EXPECT_EQ(Str(0).uw_CursorLength, 4);
  STR_SelectLines(object_, 0, 9, 1);
  EXPECT_EQ(Str(0).uw_CursorStart, 6);
  EXPECT_EQ(Str(0).uw_CursorLength, 0);
  EXPECT_EQ(STR_LineLength(text_, 0, 0), 2);
  EXPECT_EQ(STR_LineLength(text_, 0, 2), 2);
  EXPECT_EQ(STR_LineLength(text_, 0, 3), 0);

  STR_SetString(object_, 1, "p1\\m15\\|p2\\m15\\|p3");
  // The bar carries marker 15, which closes a page. The bars are letters 2 and 5, so pages begin
  // at 0, 3 and 6, and the last one ends with the string.
  ASSERT_EQ(Text(1), "p1|p2|p3");
  STR_SelectPages(object_, 1, 1, 1);
  EXPECT_EQ(Str(1).uw_CursorStart, 3);
  EXPECT_EQ(Str(1).uw_CursorLength, 2);  // the page end marker is left out
  STR_SelectPages(object_, 1, 2, 1);
  EXPECT_EQ(Str(1).uw_CursorStart, 6);
  EXPECT_EQ(Str(1).uw_CursorLength, 2);
  // The result is one more than the markers in the range, so it counts pages: two bars give 3, and
  // the single bar from letter 3 on gives 2.
  EXPECT_EQ(STR_CountMarker(object_, 1, 0, -1, 15), 3);
  EXPECT_EQ(STR_CountMarker(object_, 1, 3, -1, 15), 2);
}

TEST_F(StrText, LineLengthOfANegativeLineIsTheLongest) {
  STR_SetString(object_, 0, "a\nbcde\nef");
  EXPECT_EQ(STR_LineLength(text_, 0, -1), 4);
}

// ---------------------------------------------------------------------------
// Letter attributes.

TEST_F(StrText, ColoursStylesCharactersAndCase) {
  STR_SetString(object_, 0, "abcd");
  STR_SetLettersColor(object_, 0, 0, -1, 0x80112233);
  STR_SetLettersAlpha(object_, 0, 1, 1, 0x40);
  // The mask picks the bits taken from the new colour: BB replaces 22 in 0x80112233 and the rest
  // stays.
  STR_SetLettersColorMasked(object_, 0, 2, 1, 0x00AABBCC, 0x0000FF00);
  EXPECT_EQ(STR_GetLetterColor(object_, 0, 0, 1), 0x80112233u);
  EXPECT_EQ(STR_GetLetterColor(object_, 0, 1, 1), 0x40112233u);
  EXPECT_EQ(STR_GetLetterColor(object_, 0, 2, 1), 0x8011BB33u);
  STR_SetLettersStyle(object_, 0, 1, 2, 0x05);
  EXPECT_EQ(STR_GetLetterStyle(object_, 0, 0), 0u);
  EXPECT_EQ(STR_GetLetterStyle(object_, 0, 2), 0x05u);
  EXPECT_EQ(STR_LetterChar(Letters(0)[2]), static_cast<u32>('c'));
  // A character code may exceed one byte. Text keeps the low byte 0x41 of 0x0341, which is the
  // last A in the result below; ToUpper covers two letters, so c stays small.
  STR_SetLetterChar(object_, 0, 3, 0x0341);
  EXPECT_EQ(STR_GetLetterChar(object_, 0, 3), 0x0341u);
  EXPECT_EQ(STR_GetLetterChar(object_, 0, 4), 0u);  // past the end
  STR_ToUpper(object_, 0, 0, 2);
  EXPECT_EQ(Text(0), "ABcA");
}

TEST_F(StrText, FontFilterSelectsTheLetters) {
  STR_SetString(object_, 0, "a\\P1\\b\\P2\\c");
  struct Case {
    i32 filter;
    const char* fonts;  // fonts after setting font 9
  } cases[] = {{-1, "999"}, {1, "092"}, {257, "919"}, {512, "012"}, {300, "999"}};
  for (const Case& c : cases) {
    // Each case starts again from fonts 0, 1 and 2, since the call before it has overwritten them.
    // Filter -1 takes all letters and 1 those of font 1. 257 is 256 + 1 and takes all but font 1;
    // likewise 300, 256 + 44, leaves out font 44, which no letter has. 512 takes none.
    for (i32 i = 0; i < 3; ++i) {
      Letters(0)[i].ul_Code = (Letters(0)[i].ul_Code & ~STR_Cul_FontMask) | (static_cast<u32>(i) << 8);
    }
    STR_SetLettersFont(object_, 0, 0, -1, 9, c.filter);
    std::string fonts;
    for (i32 i = 0; i < 3; ++i) fonts += static_cast<char>('0' + STR_LetterFont(Letters(0)[i]));
    EXPECT_EQ(fonts, c.fonts) << c.filter;
  }
}

TEST_F(StrText, SizeAndPositionOfLetters) {
  STR_SetString(object_, 0, "abc");
  const MATH_tdst_Vector size{0.1f, 0.1f, 0.0f};
  STR_SetLettersSize(object_, 0, 0, -1, &size);
  EXPECT_EQ(Letters(0)[0].w_W, 64);
  EXPECT_EQ(Letters(0)[0].w_H, 48);
  EXPECT_EQ(Letters(0)[2].w_X, 128);
  const MATH_tdst_Vector pos{0.5f, 0.25f, 0.0f};
  // The first letter of the range goes to 640 * 0.5 = 320 and 480 * 0.25 = 120, and the next keeps
  // its distance: c moves from 128 to 320 + 64 = 384.
  STR_SetLettersPos(object_, 0, 1, -1, &pos);
  EXPECT_EQ(Letters(0)[0].w_X, 0);
  EXPECT_EQ(Letters(0)[1].w_X, 320);
  EXPECT_EQ(Letters(0)[1].w_Y, 120);
  EXPECT_EQ(Letters(0)[2].w_X, 384);

  MATH_tdst_Vector lo, hi;
  // The box is in pixels and includes the letter sizes: 384 + 64 = 448 and 120 + 48 = 168.
  // STR_GetBoxMax and STR_GetBoxSize give fractions of the unit size instead, 448 / 640 = 0.7 and
  // 168 / 480 = 0.35.
  STR_GetLettersBox(text_, 0, 0, -1, &lo, &hi);
  EXPECT_EQ(lo.x, 0.0f);
  EXPECT_EQ(lo.y, 0.0f);
  EXPECT_EQ(hi.x, 448.0f);
  EXPECT_EQ(hi.y, 168.0f);
  STR_GetBoxMax(text_, 0, 0, -1, &hi);
  EXPECT_FLOAT_EQ(hi.x, 0.7f);
  STR_GetBoxSize(text_, 0, 0, -1, &hi);
  EXPECT_FLOAT_EQ(hi.y, 0.35f);
  STR_GetLettersBox(text_, 1, 0, -1, &lo, nullptr);  // empty string: the start values
  EXPECT_EQ(lo.x, 10000.0f);
}

TEST_F(StrText, HangingAndFixedLettersInTheLayout) {
  // The star hangs four pixels clear of the line start and takes no room, so a begins at 0. The
  // fixed x style holds for both c and d, yet d simply follows c at 320 + 32 = 352.
  STR_SetString(object_, 0, "\\-*ab\\x0.5\\cd");
  ASSERT_EQ(Text(0), "*abcd");
  const STR_tdst_Letter* l = Letters(0);
  EXPECT_EQ(l[0].w_X, -32 - 4);  // left of the line start
  EXPECT_EQ(l[1].w_X, 0);
  EXPECT_EQ(l[2].w_X, 32);
  EXPECT_EQ(l[3].w_X, 320);  // the first fixed letter keeps its x
  EXPECT_EQ(l[4].w_X, 352);
}

TEST_F(StrText, BackgroundAndClear) {
  STR_SetString(object_, 3, "abc");
  STR_SetBackgroundGlyph(object_, 3, 2, 'x');
  const MATH_tdst_Vector lo{-0.1f, -0.2f, 0}, hi{0.3f, 0.4f, 0};
  STR_SetBackgroundBox(object_, 3, &lo, &hi);
  STR_SetBackgroundMargin(object_, 3, 0.5f);
  STR_SetBackgroundColors(object_, 3, 1, 2, 3, 4);
  EXPECT_EQ(Str(3).uc_BackFont, 2);
  EXPECT_EQ(Str(3).uc_BackChar, 'x');
  EXPECT_EQ(Str(3).f_BoxLeft, -0.1f);
  EXPECT_EQ(Str(3).f_BoxBottom, 0.4f);
  EXPECT_EQ(Str(3).aul_BackColor[3], 4u);
  STR_SetBackgroundColor(object_, 3, 7);
  EXPECT_EQ(Str(3).aul_BackColor[0], 7u);
  // No effect is added in this test, so the count is set by hand to show that clearing the strings
  // resets it too.
  text_->uc_NbEffects = 3;
  STR_ClearStrings(object_);
  EXPECT_EQ(text_->uc_NbEffects, 0);
  for (i32 s = 0; s < 64; ++s) EXPECT_EQ(Str(s).uw_Number, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading.


namespace {

struct LoadCase {
  std::vector<u8> file;  // 8-byte header, then the data
  i32 big_endian;
  i32 letters;  // -1: refused
};

TEST(StrLoad, LetterCountFromTheFile) {
  GRO_InitTypeTable();
  STR_Init();
  const u8 h[8] = {10, 0, 0, 0, 1, 0, 0, 0};
  auto file = [&](std::vector<u8> data) {
    std::vector<u8> f(h, h + 8);
    f.insert(f.end(), data.begin(), data.end());
    return f;
  };
  const LoadCase cases[] = {
      {file({5, 0, 0, 0}), 0, 5},
      {file({0, 0, 0, 5}), 1, 5},
      {file({0, 0, 0, 0}), 0, 0},
      {file({0, 1, 0, 0}), 0, 256},
      {file({0, 0, 1, 0}), 0, -1},        // beyond what 16-bit letter indices reach
      {file({0xFF, 0xFF, 0xFF, 0xFF}), 0, -1},
      {file({5, 0}), 0, -1},              // too short
  };
  for (const LoadCase& c : cases) {
    std::vector<u8> bytes = c.file;
    // The length covers the header as well as the data. The creator gets a bare cursor, so this
    // global is what tells it that a file is too short.
    GRO_gul_LoadedFileLength = static_cast<u32>(bytes.size());
    LOA_gb_BigEndianData = c.big_endian;
    u8* cursor = bytes.data() + 8;
    GRO_tdst_Object* o = GRO_gast_TypeTable[GRO_Cl_Text].CreateFromData(nullptr, &cursor, nullptr, 1);
    // Reset before a failed assertion can leave the test, so that later loads do not read with the
    // wrong byte order.
    LOA_gb_BigEndianData = 0;
    if (c.letters < 0) {
      EXPECT_EQ(o, nullptr);
      continue;
    }
    ASSERT_NE(o, nullptr);
    auto* text = reinterpret_cast<STR_tdst_Text*>(o);
    EXPECT_EQ(text->l_NbLetters, c.letters);
    EXPECT_EQ(text->dst_Letter.get() == nullptr, c.letters == 0);
    for (i32 i = 0; i < c.letters; ++i) ASSERT_EQ(text->dst_Letter.get()[i].ul_Code, 0u);
    GRO_tdst_Object* out = o;
    EXPECT_EQ(GRO_gast_TypeTable[GRO_Cl_Text].PreRender(nullptr, &out), 1);
    EXPECT_EQ(out, nullptr);
    // GRO_Release returns the references left, so two calls bring the count from 2 to 0.
    o->l_RefCount = 2;
    EXPECT_EQ(GRO_Release(o), 1);
    EXPECT_EQ(GRO_Release(o), 0);
  }
  GRO_gul_LoadedFileLength = 0;
  STR_Close();
}

}  // namespace

}  // namespace str_test
