// Text visuals: the backslash codes of texts, counting and filling letters.
#include <cstdlib>
#include <cstring>

#include "base/input/input.h"
#include "gfx/str/str.h"

namespace {

// The number argument of a code runs from `from` to the next backslash.
// Returns the closing backslash, or the terminator when there is none.
const char* ArgumentEnd(const char* from) {
  while (*from && *from != '\\') ++from;
  return from;
}

// A bounded copy of the argument, for the number conversions.
void CopyArgument(const char* from, const char* end, char* buffer, size_t size) {
  // At most size - 1 characters are kept, so the terminator has room: with the 32-byte buffer of
  // STR_ParseCode, a 40-character argument is cut to 31.
  size_t n = static_cast<size_t>(end - from);
  if (n >= size) n = size - 1;
  std::memcpy(buffer, from, n);
  buffer[n] = 0;
}

// Walks a text, calling letter(character, endOfLineSpace) for every letter and
// endOfLine() when a new line marks the previous letter. Stops when letter()
// returns false.
template <class Letter, class EndOfLine>
void Walk(const char* text, STR_tdst_ParseState* state, Letter letter, EndOfLine endOfLine) {
  if (!text) return;
  // True at the start and after a new line: a new line then needs a space.
  bool lastHasEol = true;
  // A new line takes no letter of its own when the line has one to mark. An empty line has none,
  // so a space carrying the mark stands in: "a", two new lines and "b" give three letters, a
  // marked a, a marked space and b. False means letter() refused and the walk must end.
  auto newLine = [&]() -> bool {
    if (lastHasEol) return letter(' ', true);
    endOfLine();
    lastHasEol = true;
    return true;
  };
  const char* p = text;
  while (*p) {
    const char c = *p;
    // Carriage returns are dropped, so a "\r\n" pair counts as one new line.
    if (c == '\r') {
      ++p;
      continue;
    }
    if (c == '\n') {
      ++p;
      if (!newLine()) return;
      continue;
    }
    if (c != '\\') {
      ++p;
      // The u8 cast keeps characters above 127 from being sign-extended into the upper bits, which
      // hold font, marker and style.
      if (!letter(static_cast<u8>(c), false)) return;
      lastHasEol = false;
      continue;
    }
    STR_tdst_Code code;
    p = STR_ParseCode(p, state, &code);
    switch (code.l_Kind) {
      case STR_Code_NewLine:
        if (!newLine()) return;
        break;
      case STR_Code_Letter:
        if (!letter(static_cast<u32>(code.l_Char) & 0xFFu, false)) return;
        lastHasEol = false;
        break;
      case STR_Code_Text:
        // Given text is taken as plain letters: a backslash or new line inside it is not
        // interpreted. An empty text adds nothing and leaves lastHasEol as it was.
        for (const char* t = code.sz_Text; *t; ++t) {
          if (!letter(static_cast<u8>(*t), false)) return;
          lastHasEol = false;
        }
        break;
      default:
        break;
    }
  }
}

void InitState(STR_tdst_ParseState* state, float width, float height, u32 color) {
  state->ul_Color = color;
  state->ul_Font = 0;
  state->f_XOffset = 0.0f;
  state->f_YOffset = 0.0f;
  state->f_Width = width;
  state->f_Height = height;
  state->l_Marker = -1;
  state->b_Hanging = false;
  state->b_FixedX = false;
}

}  // namespace

// `text` must point at a backslash. The result is at least one character further on, so Walk
// always advances. Style codes leave l_Kind at None and only change `state`, which the letter
// callback reads when the next letter comes.
const char* STR_ParseCode(const char* text, STR_tdst_ParseState* state, STR_tdst_Code* code) {
  code->l_Kind = STR_Code_None;
  code->l_Char = 0;
  code->sz_Text = nullptr;
  const char* p = text + 1;  // the code letter
  const char letter = *p;
  switch (letter) {
    case 'n':
      code->l_Kind = STR_Code_NewLine;
      return p + 1;
    case '-':
      state->b_Hanging = true;
      return p + 1;
    case 'm':
    case 'c':
    case 'P':
    case 'a':
    case 'x':
    case 'y':
    case 'w':
    case 'h': {
      const char* from = p + 1;
      const char* end = ArgumentEnd(from);
      // A number without a closing backslash ends the text.
      if (!*end) return end;
      char number[32];
      CopyArgument(from, end, number, sizeof(number));
      switch (letter) {
        case 'm':
          // The mask keeps a marker within 0 to 15, so it can't be mistaken for -1, which means
          // none, and fits the four bits it gets in ul_Code. A 17 becomes 1.
          state->l_Marker = static_cast<i32>(std::strtol(number, nullptr, 10)) & 0xF;
          break;
        case 'c':
          state->ul_Color = static_cast<u32>(std::strtoul(number, nullptr, 16));
          break;
        case 'P':
          state->ul_Font = static_cast<u32>(std::strtol(number, nullptr, 10)) & 0xFFu;
          break;
        case 'a':
          code->l_Kind = STR_Code_Letter;
          code->l_Char = static_cast<i32>(std::strtol(number, nullptr, 10)) & 0xFF;
          break;
        case 'x':
          state->f_XOffset = std::strtof(number, nullptr);
          // Nothing clears this flag again, so every letter after the first \x carries the fixed X
          // style.
          state->b_FixedX = true;
          break;
        case 'y':
          state->f_YOffset = std::strtof(number, nullptr);
          break;
        case 'w':
          state->f_Width = std::strtof(number, nullptr);
          break;
        case 'h':
          state->f_Height = std::strtof(number, nullptr);
          break;
      }
      return end + 1;
    }
    case 'd': {
      const char* q = p + 1;
      if (!*q) return q;
      const char digit = *q++;
      const char* given = nullptr;
      // Digit 2 gives the prompt key text for 'M' and never reads register 2; the other digits
      // from 0 to 7 read their register.
      if (digit == '2') {
        given = INO_GetPromptKeyText('M');
        if (!given) given = "";
      } else if (digit >= '0' && digit <= '7') {
        given = STR_gac_Registers[digit - '0'];
      }
      if (given) {
        code->l_Kind = STR_Code_Text;
        code->sz_Text = given;
        if (*q) ++q;  // the closing backslash goes with the code
      }
      return q;
    }
    case 'p': {
      // \p, a digit, a backslash and the prompt letter.
      const char* q = p + 1;
      // Steps over the digit, whose value isn't used, and the backslash after it. Each step checks
      // for the terminator so a cut-off code can't read beyond the text.
      for (int i = 0; i < 2; ++i) {
        if (!*q) return q;
        ++q;
      }
      if (!*q) return q;
      const char* given = INO_GetPromptKeyText(static_cast<u8>(*q++));
      code->l_Kind = STR_Code_Text;
      code->sz_Text = given ? given : "";
      if (*q) ++q;
      return q;
    }
    case 'u': {
      const char* q = p + 1;
      if (!*q) return q;
      const u32 c = static_cast<u8>(*q++);
      code->l_Kind = STR_Code_Letter;
      code->l_Char = 0xF7;
      // The two low bits of the character each add one more to skip: 'A' (0x41) skips one, 'C'
      // (0x43) skips two and '@' (0x40) none. The whole sequence yields the single letter 0xF7.
      for (u32 skip = (c & 1) + ((c >> 1) & 1); skip && *q; --skip) ++q;
      return q;
    }
    default:
      // The backslash alone is skipped.
      return p;
  }
}

i32 STR_CountLetters(const char* text) {
  STR_tdst_ParseState state;
  InitState(&state, 0.0f, 0.0f, 0);
  i32 count = 0;
  Walk(
      text, &state,
      [&](u32, bool) {
        ++count;
        return true;
      },
      [] {});
  return count;
}

i32 STR_FillLetters(STR_tdst_Text* text, STR_tdst_Letter* letters, const char* string, i32 count, float width,
                    float height, u32 color) {
  if (!letters || count <= 0) return 0;
  STR_tdst_ParseState state;
  InitState(&state, width, height, color);
  const float unitW = text ? static_cast<float>(text->uw_Width) : 0.0f;
  const float unitH = text ? static_cast<float>(text->uw_Height) : 0.0f;
  i32 written = 0;
  Walk(
      string, &state,
      [&](u32 character, bool endOfLineSpace) {
        if (written >= count) return false;
        STR_tdst_Letter& l = letters[written];
        // ul_Code holds the character in bits 0 to 7, the font in 8 to 15, the marker from 16 and
        // the style from 24. An 'A' in font 2 with marker 3 is 0x30241.
        u32 style = state.b_FixedX ? STR_Cul_Style_FixedX : 0;
        u32 code = character | (state.ul_Font << 8);
        if (endOfLineSpace) {
          code |= STR_Cul_EndOfLine;
        } else {
          if (state.b_Hanging) style |= STR_Cul_Style_Hanging;
          if (state.l_Marker >= 0) code |= static_cast<u32>(state.l_Marker) << 16;
          state.b_Hanging = false;
          state.l_Marker = -1;
        }
        l.ul_Code = code | (style << 24);
        // Offsets and sizes are fractions of the viewport, cut to whole pixels: 0.3 of 480 is 144.
        // A null `text` makes the units 0, hence all four values 0.
        l.w_X = static_cast<i16>(static_cast<i32>(unitW * state.f_XOffset));
        l.w_Y = static_cast<i16>(static_cast<i32>(unitH * state.f_YOffset));
        l.w_W = static_cast<i16>(static_cast<i32>(unitW * state.f_Width));
        l.w_H = static_cast<i16>(static_cast<i32>(unitH * state.f_Height));
        l.ul_Color = state.ul_Color;
        ++written;
        return true;
      },
      [&] {
        // Also runs when the array is already full, so a text ending in a new line still gets its
        // last letter marked.
        if (written > 0) letters[written - 1].ul_Code |= STR_Cul_EndOfLine;
      });
  return written;
}
