// Text visuals: the letter pool, layout and the operations scripts call.
#include <cstring>

#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/str/str.h"
#include "platform/crt.h"

namespace {

// Edits, lays out and measures the strings of a text. The strings lie back to back in one letter
// pool, so resizing one shifts those behind it. A typical call finds the text and string of an
// object, turns start and count codes into a real range with STR_ResolveRange, changes the letters
// and lays them out again unless the string is frozen. Looking up a text through its object also
// sets s_FontMaterial, which layout and sizing need to find fonts, so STR_Layout depends on the
// last object looked up.
constexpr float kDefaultFactor = 0.05f;
constexpr u32 kWhite = 0xFFFFFFFFu;

// The material whose sub-materials are the fonts of the text being handled.
GRO_tdst_Object* s_FontMaterial = nullptr;

// Valid only after TextOf has run for the object the letter belongs to, since the font number is
// looked up in s_FontMaterial.
STR_tdst_Font* FontOf(const STR_tdst_Letter& letter) {
  return STR_GetFont(s_FontMaterial, static_cast<i32>(STR_LetterFont(letter)));
}

// The text of an object, remembering its material for the font look-ups.
STR_tdst_Text* TextOf(OBJ_tdst_GameObject* object) {
  // A failed look-up leaves s_FontMaterial as it was, while a text found sets it anew, to null if
  // there is no visual.
  STR_tdst_Text* text = STR_GetObjectText(object);
  if (text) {
    OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(object);
    s_FontMaterial = visual ? visual->pst_Material.get() : nullptr;
  }
  return text;
}

// The result goes stale when an earlier string is resized, because uw_First then changes. Fetch it
// again after such a call.
STR_tdst_Letter* LettersOf(STR_tdst_Text* text, const STR_tdst_String* string) {
  return text->dst_Letter.get() + string->uw_First;
}

// The text and string s of an object, or null.
STR_tdst_String* StringOf(OBJ_tdst_GameObject* object, i32 s, STR_tdst_Text** text) {
  *text = TextOf(object);
  return STR_GetString(*text, s);
}

// With STR_Cul_NoLayout set, letters keep the positions they have, so a caller can place them one
// by one.
void LayoutUnlessFrozen(STR_tdst_Text* text, STR_tdst_String* string, i32 from, i32 count) {
  if (!(string->ul_Flags & STR_Cul_NoLayout)) STR_Layout(text, string, from, count);
}

// Returns the index of the first match, so a later letter with the same marker can't be reached by
// its code.
i32 FindMarker(const STR_tdst_Letter* letters, i32 length, u32 marker) {
  for (i32 i = 0; i < length; ++i) {
    if (STR_LetterMarker(letters[i]) == marker) return i;
  }
  return -1;
}

// Codes -10 to -25 stand for markers 0 to 15: marker = -10 - code, so -13 means marker 3.
bool IsMarkerCode(i32 code) { return code <= -10 && code >= -25; }

// Runs f(letter) over a resolved range of string s of an object.
template <class F>
void ForRange(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, F f) {
  STR_tdst_Text* text;
  STR_tdst_String* string = StringOf(object, s, &text);
  if (!string) return;
  i32 first, n;
  STR_ResolveRange(text, s, start, count, &first, &n);
  STR_tdst_Letter* letters = LettersOf(text, string);
  for (i32 i = first; i < first + n; ++i) f(letters[i]);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pool.

void STR_ResizeString(STR_tdst_Text* text, i32 s, i32 n) {
  // Grows or shrinks a string at its end and moves the letters of the later strings to keep the
  // pool packed. With lengths 3 and 2, growing the first to 5 moves the second from index 3 to
  // index 5. Letters kept in the resized string don't move.
  STR_tdst_String* string = STR_GetString(text, s);
  if (!string) return;
  STR_tdst_String* strings = text->dst_String.get();
  STR_tdst_Letter* pool = text->dst_Letter.get();
  const i32 pool_size = text->l_NbLetters;
  const i32 first = string->uw_First;
  const i32 old = string->uw_Number;
  const i32 room = pool_size - first;
  // A full pool can give fewer letters than asked for, so callers must read uw_Number back instead
  // of trusting n.
  if (n > room) n = room;
  if (n < 0) n = 0;

  // As strings are packed in order, the end of the last one is the end of the used part of the
  // pool.
  const STR_tdst_String& last = strings[STR_kNbStrings - 1];
  i32 used_end = last.uw_First + last.uw_Number;
  if (used_end > pool_size) used_end = pool_size;
  const i32 tail_from = first + old;
  i32 tail = used_end - tail_from;
  if (tail < 0) tail = 0;
  const i32 tail_to = first + n;
  // Letters pushed beyond the end of the pool are dropped, so growing an early string can shorten
  // the last ones.
  if (tail > pool_size - tail_to) tail = pool_size - tail_to;
  // The move has to come before the clearing below, because the next string's letters still sit
  // where the new ones will go.
  if (tail > 0 && tail_to != tail_from) {
    std::memmove(pool + tail_to, pool + tail_from, static_cast<size_t>(tail) * sizeof(STR_tdst_Letter));
  }
  if (n > old) std::memset(pool + first + old, 0, static_cast<size_t>(n - old) * sizeof(STR_tdst_Letter));

  string->uw_Number = static_cast<u16>(n);
  string->uw_CursorLength = static_cast<u16>(n);
  // Goes upward because each start is derived from the string before it, whose start and length
  // must already be final. A string that no longer fits is cut at the pool end.
  for (u32 i = static_cast<u32>(s) + 1; i < STR_kNbStrings; ++i) {
    STR_tdst_String& prev = strings[i - 1];
    STR_tdst_String& cur = strings[i];
    const i32 start = prev.uw_First + prev.uw_Number;
    cur.uw_First = static_cast<u16>(start);
    if (start + cur.uw_Number > pool_size) cur.uw_Number = static_cast<u16>(pool_size - start);
  }
}

// Turns a start and a count, either of which may be a code, into a range inside the string. Both
// outputs are 0 if the string is missing. Otherwise start + count never exceeds the length, so
// callers can loop without more checks. For length 10, start 4 and count 0 give start 4 and count
// 6.
void STR_ResolveRange(STR_tdst_Text* text, i32 s, i32 start, i32 count, i32* outStart, i32* outCount) {
  *outStart = 0;
  *outCount = 0;
  STR_tdst_String* string = STR_GetString(text, s);
  if (!string) return;
  const STR_tdst_Letter* letters = LettersOf(text, string);
  const i32 length = string->uw_Number;
  if (IsMarkerCode(start)) {
    const i32 at = FindMarker(letters, length, static_cast<u32>(-10 - start));
    // The range begins behind the marker letter. A marker that isn't found gives the end of the
    // string and so an empty range.
    start = at < 0 ? length : at + 1;
  } else if (start == -2) {
    start = string->uw_CursorStart;
  }
  // Other negative starts, such as -1, also mean the end. STR_InsertString relies on this to
  // append.
  if (start < 0 || start >= length) start = length;

  const i32 rest = length - start;
  if (IsMarkerCode(count)) {
    // The search runs from the beginning of the string, not from start. If the first match lies
    // before start, the range runs to the end.
    const i32 at = FindMarker(letters, length, static_cast<u32>(-10 - count));
    count = at >= start ? at - start : rest;
  } else if (count == -2) {
    // Up to the end of the cursor: with cursor start 2, cursor length 5 and start 4, the count is
    // 3.
    count = string->uw_CursorStart + string->uw_CursorLength - start;
  }
  // Zero, negative or too large counts all mean the rest of the string, so a count of 0 isn't an
  // empty range.
  if (count <= 0 || count > rest) count = rest;
  *outStart = start;
  *outCount = count;
}

// ---------------------------------------------------------------------------
// Layout.

void STR_Layout(STR_tdst_Text* text, STR_tdst_String* string, i32 from, i32 count) {
  // Places letters left to right from the position of the first one, which is the origin for the
  // whole run. With 10 by 20 letters starting at 5,7 and an end of line on the second, the three
  // letters land at 5,7 then 15,7 then 5,27. Letters outside the range don't move.
  if (!text || !string) return;
  const i32 length = string->uw_Number;
  if (from < 0 || from >= length) return;
  if (count < 0 || count > length - from) count = length - from;
  STR_tdst_Letter* letters = LettersOf(text, string) + from;
  // Read before the loops, which overwrite it. Later lines return to this X.
  const i32 line_x = letters[0].w_X;
  i32 line_y = letters[0].w_Y;
  i32 x = line_x;

  if (string->ul_Flags & STR_Cul_GlyphSizes) {
    i32 bottom = line_y;
    for (i32 i = 0; i < count; ++i) {
      STR_tdst_Letter& l = letters[i];
      // Letters without a font keep their position and take no room on the line.
      if (!FontOf(l)) continue;
      l.w_Y = static_cast<i16>(line_y);
      if (STR_LetterStyle(l) & STR_Cul_Style_Hanging) {
        // A hanging letter sits 4 units left of the line start and doesn't advance x.
        l.w_X = static_cast<i16>(line_x - l.w_W - 4);
        continue;
      }
      l.w_X = static_cast<i16>(x);
      // The lowest edge so far becomes the top of the next line, so the tallest letter sets the
      // line height.
      if (line_y + l.w_H > bottom) bottom = line_y + l.w_H;
      if (l.ul_Code & STR_Cul_EndOfLine) {
        line_y = bottom;
        x = line_x;
      } else {
        x += l.w_W;
      }
    }
    return;
  }

  i32 tallest = 0;
  bool fixed_seen = false;
  for (i32 i = 0; i < count; ++i) {
    STR_tdst_Letter& l = letters[i];
    const u32 style = STR_LetterStyle(l);
    if (style & STR_Cul_Style_Hanging) {
      l.w_Y = static_cast<i16>(line_y);
      l.w_X = static_cast<i16>(line_x - l.w_W - 4);
    } else {
      if (style & STR_Cul_Style_FixedX) {
        // Only the first fixed letter of the run keeps its own X. Later ones follow the pen, and
        // the flag isn't reset at line ends.
        if (!fixed_seen) {
          fixed_seen = true;
        } else {
          l.w_X = static_cast<i16>(x);
        }
        // The pen continues from the letter's real position, so letters after a fixed one follow
        // it.
        x = l.w_X + l.w_W;
      } else {
        l.w_X = static_cast<i16>(x);
        x += l.w_W;
      }
      l.w_Y = static_cast<i16>(line_y);
      if (l.w_H > tallest) tallest = l.w_H;
    }
    if (l.ul_Code & STR_Cul_EndOfLine) {
      // Hanging letters don't count towards tallest, so they add nothing to the line height.
      line_y += tallest;
      tallest = 0;
      x = line_x;
    }
  }
}

// ---------------------------------------------------------------------------
// Strings.

STR_tdst_Text* STR_GetObjectText(OBJ_tdst_GameObject* object) {
  // Checks the graphic object's type before the cast, so an object showing something else gives
  // null. Unlike TextOf, it leaves s_FontMaterial alone.
  if (!object) return nullptr;
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(object);
  if (!visual) return nullptr;
  GRO_tdst_Object* gro = visual->pst_GraphicObject.get();
  if (GRO_GetTypeOf(gro) != GRO_Cl_Text) return nullptr;
  return reinterpret_cast<STR_tdst_Text*>(gro);
}

// Also covers a null text, so callers can chain this with STR_GetObjectText and test one result.
STR_tdst_String* STR_GetString(STR_tdst_Text* text, i32 s) {
  if (!text || s < 0 || s >= static_cast<i32>(STR_kNbStrings) || !text->dst_String) return nullptr;
  return text->dst_String.get() + s;
}

// Returns -1 for a missing string, which tells it apart from an empty one.
i32 STR_GetStringLength(STR_tdst_Text* text, i32 s) {
  STR_tdst_String* string = STR_GetString(text, s);
  return string ? string->uw_Number : -1;
}

// Points into the text itself, so writing through it moves the string. It must not be used after
// the text is released.
float* STR_GetStringPositionPtr(STR_tdst_Text* text, i32 s) {
  STR_tdst_String* string = STR_GetString(text, s);
  return string ? &string->f_X : nullptr;
}

// Replaces all flags at once and doesn't lay out the string. To change one bit, start from
// STR_GetStringFlags.
void STR_SetStringFlags(STR_tdst_Text* text, i32 s, u32 flags) {
  if (STR_tdst_String* string = STR_GetString(text, s)) string->ul_Flags = flags;
}

u32 STR_GetStringFlags(STR_tdst_Text* text, i32 s) {
  STR_tdst_String* string = STR_GetString(text, s);
  return string ? string->ul_Flags : 0;
}

void STR_SetStringPosition(STR_tdst_Text* text, i32 s, const MATH_tdst_Vector* position) {
  STR_tdst_String* string = STR_GetString(text, s);
  if (!string || !position) return;
  string->f_X = position->x;
  string->f_Y = position->y;
  string->f_Z = position->z;
}

void STR_SetString(OBJ_tdst_GameObject* object, i32 s, const char* source) {
  STR_tdst_Text* text;
  STR_tdst_String* string = StringOf(object, s, &text);
  if (!string || !source) return;
  // Resizing comes first so that the letters have room. After it uw_Number, which may be below the
  // count asked for, limits the fill.
  STR_ResizeString(text, s, STR_CountLetters(source));
  STR_FillLetters(text, LettersOf(text, string), source, string->uw_Number, kDefaultFactor, kDefaultFactor, kWhite);
  LayoutUnlessFrozen(text, string, 0, string->uw_Number);
  // Any earlier selection is dropped, and the cursor covers the whole new text.
  string->uw_CursorStart = 0;
  string->uw_CursorLength = string->uw_Number;
}

// Grows the string at its end, then opens a gap at the insertion point. Inserting BC at 1 into AD
// makes room for 4 letters, moves D from 1 to 3 and fills 1 and 2.
void STR_InsertString(OBJ_tdst_GameObject* object, i32 s, i32 start, const char* source) {
  STR_tdst_Text* text;
  STR_tdst_String* string = StringOf(object, s, &text);
  if (!string || !source) return;
  i32 at, unused;
  STR_ResolveRange(text, s, start, 0, &at, &unused);
  const i32 old = string->uw_Number;
  u32 color = kWhite;
  // New letters take the color of the letter they push aside, or of the last letter when
  // appending. An empty string gives white.
  if (at < old) {
    color = LettersOf(text, string)[at].ul_Color;
  } else if (at > 0) {
    color = LettersOf(text, string)[at - 1].ul_Color;
  }
  STR_ResizeString(text, s, old + STR_CountLetters(source));
  // The room really gained, which a full pool can cut down to nothing.
  const i32 added = string->uw_Number - old;
  if (added <= 0) return;
  STR_tdst_Letter* letters = LettersOf(text, string);
  // memmove is needed because the old and new places overlap when the shifted part is longer than
  // the gap.
  std::memmove(letters + at + added, letters + at, static_cast<size_t>(old - at) * sizeof(STR_tdst_Letter));
  STR_FillLetters(text, letters + at, source, added, kDefaultFactor, kDefaultFactor, color);
  LayoutUnlessFrozen(text, string, 0, string->uw_Number);
}

namespace {
// Fixed-point notation with 0-9 decimals (the count is clamped and given as
// the precision argument).
void FormatNumber(char* buffer, size_t size, float value, i32 decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  plat::Format(buffer, size, "%.*f", decimals, static_cast<double>(value));
}
}  // namespace

void STR_SetNumber(OBJ_tdst_GameObject* object, i32 s, float value, i32 decimals) {
  // Large enough for the widest float: a sign, 39 digits, a point, 9 decimals and the terminator
  // make 51 characters.
  char buffer[64];
  FormatNumber(buffer, sizeof(buffer), value, decimals);
  STR_SetString(object, s, buffer);
}

void STR_InsertNumber(OBJ_tdst_GameObject* object, i32 s, i32 start, float value, i32 decimals) {
  char buffer[64];
  FormatNumber(buffer, sizeof(buffer), value, decimals);
  STR_InsertString(object, s, start, buffer);
}

void STR_InsertInteger(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 value) {
  // The longest value, -2147483648, takes 11 characters and a terminator.
  char buffer[16];
  plat::Format(buffer, sizeof(buffer), "%d", value);
  STR_InsertString(object, s, start, buffer);
}

void STR_DeleteLetters(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count) {
  STR_tdst_Text* text;
  STR_tdst_String* string = StringOf(object, s, &text);
  if (!string) return;
  i32 at, n;
  STR_ResolveRange(text, s, start, count, &at, &n);
  if (n <= 0) return;
  const i32 old = string->uw_Number;
  STR_tdst_Letter* letters = LettersOf(text, string);
  // Closes the gap before resizing, because STR_ResizeString only cuts letters off the end.
  // Deleting 1 and 2 from ABCD first moves D to 1, then shortens the string to 2.
  std::memmove(letters + at, letters + at + n, static_cast<size_t>(old - at - n) * sizeof(STR_tdst_Letter));
  STR_ResizeString(text, s, old - n);
  // Runs even when STR_Cul_NoLayout is set, unlike the layout after an insertion.
  STR_Layout(text, string, 0, string->uw_Number);
}

// The buffer must have room for every letter of the resolved range. The result is the number of
// characters written, and no terminating zero is added.
i32 STR_CopyLetters(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, char* buffer) {
  if (!buffer) return 0;
  i32 n = 0;
  ForRange(object, s, start, count, [&](STR_tdst_Letter& l) { buffer[n++] = static_cast<char>(STR_LetterChar(l)); });
  return n;
}

// ---------------------------------------------------------------------------
// Cursor and lines.

void STR_SetCursor(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count) {
  // Stores the resolved range, not the codes, so the cursor doesn't follow a marker that moves
  // later. Other calls reach the cursor with -2.
  STR_tdst_Text* text;
  STR_tdst_String* string = StringOf(object, s, &text);
  if (!string) return;
  i32 at, n;
  STR_ResolveRange(text, s, start, count, &at, &n);
  string->uw_CursorStart = static_cast<u16>(at);
  string->uw_CursorLength = static_cast<u16>(n);
}

namespace {
// Selects the `show` sections after the first `skip`, a section ending at a
// letter for which ends() holds; with `exclude_end` the cursor leaves out the
// letter that ends the selection.
template <class Ends>
void SelectSections(OBJ_tdst_GameObject* object, i32 s, i32 skip, i32 show, bool exclude_end, Ends ends) {
  STR_tdst_Text* text;
  STR_tdst_String* string = StringOf(object, s, &text);
  if (!string) return;
  const STR_tdst_Letter* letters = LettersOf(text, string);
  const i32 length = string->uw_Number;
  // Both ends default to the string's end: skipping more sections than exist selects nothing, and
  // a missing final end takes in the last section.
  i32 start = length;
  i32 end = length;
  i32 seen = 0;
  if (skip <= 0) start = 0;
  for (i32 i = 0; i < length; ++i) {
    if (!ends(letters[i])) continue;
    ++seen;
    // If letters 1 and 3 of six end lines, skip 1 and show 1 start at 2 and end at 4, so the
    // cursor covers letters 2 and 3.
    if (seen == skip) start = i + 1;
    if (seen == skip + show) {
      end = exclude_end ? i : i + 1;
      break;
    }
  }
  // With show 0 and the ending letter left out, end falls one below start, and the length -1 would
  // be stored as 65535.
  if (end < start) end = start;
  string->uw_CursorStart = static_cast<u16>(start);
  string->uw_CursorLength = static_cast<u16>(end - start);
}
}  // namespace

void STR_SelectLines(OBJ_tdst_GameObject* object, i32 s, i32 skip, i32 show) {
  SelectSections(object, s, skip, show, false,
                 [](const STR_tdst_Letter& l) { return (l.ul_Code & STR_Cul_EndOfLine) != 0; });
}

// A page ends at marker 15, the one reached by code -25, and that letter stays out of the cursor.
void STR_SelectPages(OBJ_tdst_GameObject* object, i32 s, i32 skip, i32 show) {
  SelectSections(object, s, skip, show, true, [](const STR_tdst_Letter& l) { return STR_LetterMarker(l) == 15; });
}

i32 STR_CountLines(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count) {
  // Tells a missing string, which gives 0, from an empty one, which counts as one line.
  if (!STR_GetString(STR_GetObjectText(object), s)) return 0;
  i32 n = 1;
  ForRange(object, s, start, count, [&](STR_tdst_Letter& l) { n += (l.ul_Code & STR_Cul_EndOfLine) ? 1 : 0; });
  return n;
}

// Counts sections, not markers: two matching letters give 3, and an existing string without any
// gives 1.
i32 STR_CountMarker(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, i32 marker) {
  if (!STR_GetString(STR_GetObjectText(object), s)) return 0;
  i32 n = 1;
  ForRange(object, s, start, count,
           [&](STR_tdst_Letter& l) { n += (static_cast<i32>(STR_LetterMarker(l)) == marker) ? 1 : 0; });
  return n;
}

i32 STR_LineLength(STR_tdst_Text* text, i32 s, i32 line) {
  STR_tdst_String* string = STR_GetString(text, s);
  if (!string) return 0;
  const STR_tdst_Letter* letters = LettersOf(text, string);
  i32 current = 0, length = 0, longest = 0;
  for (i32 i = 0; i < string->uw_Number; ++i) {
    ++length;
    if (letters[i].ul_Code & STR_Cul_EndOfLine) {
      if (current == line) return length;
      if (length > longest) longest = length;
      length = 0;
      ++current;
    }
  }
  // The last line may have no end-of-line letter, so it is handled after the loop.
  if (line >= 0) return current == line ? length : 0;
  return length > longest ? length : longest;
}

// ---------------------------------------------------------------------------
// Letter attributes.

void STR_SetLettersColor(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, u32 color) {
  ForRange(object, s, start, count, [&](STR_tdst_Letter& l) { l.ul_Color = color; });
}

// Alpha is the top byte and is cut to 8 bits: 0xFF102030 with alpha 0x80 becomes 0x80102030.
void STR_SetLettersAlpha(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, u32 alpha) {
  ForRange(object, s, start, count,
           [&](STR_tdst_Letter& l) { l.ul_Color = (l.ul_Color & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24); });
}

// Bits set in mask come from color and the others stay, so mask 0x00FFFFFF recolors letters
// without touching alpha.
void STR_SetLettersColorMasked(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, u32 color, u32 mask) {
  ForRange(object, s, start, count, [&](STR_tdst_Letter& l) { l.ul_Color = (color & mask) | (l.ul_Color & ~mask); });
}

// Gives the first letter's color. An empty range or missing string gives 0, which can't be told
// from a letter whose color is 0.
u32 STR_GetLetterColor(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count) {
  u32 color = 0;
  bool first = true;
  ForRange(object, s, start, count, [&](STR_tdst_Letter& l) {
    if (first) color = l.ul_Color;
    first = false;
  });
  return color;
}

// The style fills bits 24 to 31 of the letter code and replaces all earlier style bits.
void STR_SetLettersStyle(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, u32 style) {
  ForRange(object, s, start, count,
           [&](STR_tdst_Letter& l) { l.ul_Code = (l.ul_Code & ~STR_Cul_StyleMask) | ((style & 0xFFu) << 24); });
}

namespace {
// The letter at a start code of string s, or null.
STR_tdst_Letter* OneLetter(OBJ_tdst_GameObject* object, i32 s, i32 start) {
  STR_tdst_Text* text;
  STR_tdst_String* string = StringOf(object, s, &text);
  if (!string) return nullptr;
  i32 at, n;
  // A count of 1 limits the range to one letter. At the end of the string the resolved count is 0
  // and the result is null.
  STR_ResolveRange(text, s, start, 1, &at, &n);
  return n > 0 ? LettersOf(text, string) + at : nullptr;
}
}  // namespace

u32 STR_GetLetterStyle(OBJ_tdst_GameObject* object, i32 s, i32 start) {
  STR_tdst_Letter* l = OneLetter(object, s, start);
  return l ? STR_LetterStyle(*l) : 0;
}

// Replaces the low 16 bits, which include the font byte at bits 8 to 15 that STR_SetLettersFont
// writes. Character 0x0241 therefore sets font byte 2 as well. Bits 16 and up stay.
void STR_SetLetterChar(OBJ_tdst_GameObject* object, i32 s, i32 start, u32 character) {
  if (STR_tdst_Letter* l = OneLetter(object, s, start)) l->ul_Code = (l->ul_Code & 0xFFFF0000u) | (character & 0xFFFFu);
}

// Returns the same 16 bits that STR_SetLetterChar writes, font byte included, so a value read here
// can be written back.
u32 STR_GetLetterChar(OBJ_tdst_GameObject* object, i32 s, i32 start) {
  STR_tdst_Letter* l = OneLetter(object, s, start);
  return l ? (l->ul_Code & 0xFFFFu) : 0;
}

// The filter picks letters by their present font. Negative takes all, 0 to 255 takes only that
// font, and 256 to 511 takes all but font filter - 256, so 259 spares font 3.
void STR_SetLettersFont(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, i32 font, i32 filter) {
  if (filter > 511) return;
  ForRange(object, s, start, count, [&](STR_tdst_Letter& l) {
    const i32 own = static_cast<i32>(STR_LetterFont(l));
    if (filter >= 0 && filter < 256 && own != filter) return;
    if (filter >= 256 && own == filter - 256) return;
    l.ul_Code = (l.ul_Code & ~STR_Cul_FontMask) | ((static_cast<u32>(font) & 0xFFu) << 8);
  });
}

void STR_ToUpper(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count) {
  ForRange(object, s, start, count, [&](STR_tdst_Letter& l) {
    const u32 c = STR_LetterChar(l);
    // Only plain a to z change, so 'a' (97) becomes 'A' (65). Font and style stay as they are.
    if (c >= 97 && c <= 122) l.ul_Code -= 32;
  });
}

// Has three modes. If x isn't negative and y is positive, both are fractions of the text size. A
// negative x scales the glyph's own texture size and ignores y. Otherwise x sets the width and the
// height follows the glyph's proportions.
void STR_SetLettersSize(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, const MATH_tdst_Vector* size) {
  STR_tdst_Text* text;
  STR_tdst_String* string = StringOf(object, s, &text);
  if (!string || !size) return;
  i32 at, n;
  STR_ResolveRange(text, s, start, count, &at, &n);
  STR_tdst_Letter* letters = LettersOf(text, string);
  const float w = size->x;
  const float h = size->y;
  const float unit_w = static_cast<float>(text->uw_Width);
  const float unit_h = static_cast<float>(text->uw_Height);
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  for (i32 i = at; i < at + n; ++i) {
    STR_tdst_Letter& l = letters[i];
    if (w >= 0.0f && h > 0.0f) {
      l.w_W = static_cast<i16>(static_cast<i32>(unit_w * w));
      l.w_H = static_cast<i16>(static_cast<i32>(unit_h * h));
      continue;
    }
    STR_tdst_Font* font = FontOf(l);
    const u32 c = STR_LetterChar(l);
    // Both remaining modes need a glyph row, so letters without one keep their size.
    if (!font || c < 32) continue;
    const STR_tdst_FontRow& row = font->ast_Row[c - 32];
    if (w < 0.0f) {
      if (!dd) continue;
      const CAM_tdst_Camera& cam = dd->st_Camera;
      // At scale -1 a glyph 16 texels wide becomes 16 units at a 640-wide viewport and 32 at 1280.
      // Adding 0.5 rounds to the nearest unit.
      l.w_W = static_cast<i16>(static_cast<i32>(-w * static_cast<float>(font->uw_TexWidth) * cam.f_ViewportWidth *
                                                    (row.f_U1 - row.f_U0) / 640.0f +
                                                0.5f));
      l.w_H = static_cast<i16>(static_cast<i32>(-w * static_cast<float>(font->uw_TexHeight) * cam.f_ViewportHeight *
                                                    (row.f_V1 - row.f_V0) / 480.0f +
                                                0.5f));
    } else {
      l.w_W = static_cast<i16>(static_cast<i32>(unit_w * w));
      const float du = row.f_U1 - row.f_U0;
      // In a 640 by 480 text, x 0.125 gives width 80, and a glyph with dv twice du gets height
      // 120. Without any width in the texture there is no ratio, so the height copies the width.
      l.w_H = du != 0.0f ? static_cast<i16>(static_cast<i32>(unit_h * w * (row.f_V1 - row.f_V0) / du)) : l.w_W;
    }
  }
  LayoutUnlessFrozen(text, string, at, n);
}

void STR_SetLettersPos(OBJ_tdst_GameObject* object, i32 s, i32 start, i32 count, const MATH_tdst_Vector* pos) {
  STR_tdst_Text* text;
  STR_tdst_String* string = StringOf(object, s, &text);
  if (!string || !pos) return;
  i32 at, n;
  STR_ResolveRange(text, s, start, count, &at, &n);
  if (n <= 0) return;
  // Only the first letter gets the position, in fractions of the text size, so x 0.5 in a width of
  // 640 is 320. The layout then lines up the rest of the range behind it.
  STR_tdst_Letter& l = LettersOf(text, string)[at];
  l.w_X = static_cast<i16>(static_cast<i32>(pos->x * static_cast<float>(text->uw_Width)));
  l.w_Y = static_cast<i16>(static_cast<i32>(pos->y * static_cast<float>(text->uw_Height)));
  LayoutUnlessFrozen(text, string, at, n);
}

// ---------------------------------------------------------------------------
// Boxes.

namespace {
void Extend(const STR_tdst_Letter& l, MATH_tdst_Vector* lo, MATH_tdst_Vector* hi) {
  const float x0 = l.w_X, y0 = l.w_Y;
  const float x1 = static_cast<float>(l.w_X + l.w_W), y1 = static_cast<float>(l.w_Y + l.w_H);
  if (x0 < lo->x) lo->x = x0;
  if (y0 < lo->y) lo->y = y0;
  if (x1 > hi->x) hi->x = x1;
  if (y1 > hi->y) hi->y = y1;
}
}  // namespace

void STR_GetLettersBox(STR_tdst_Text* text, i32 s, i32 start, i32 count, MATH_tdst_Vector* min,
                       MATH_tdst_Vector* max) {
  // The limits start inverted so that the first letter replaces them. An empty range returns them
  // unchanged, with min above max.
  MATH_tdst_Vector lo{10000.0f, 10000.0f, 0.0f}, hi{-10000.0f, -10000.0f, 0.0f};
  if (STR_tdst_String* string = STR_GetString(text, s)) {
    i32 at, n;
    STR_ResolveRange(text, s, start, count, &at, &n);
    const STR_tdst_Letter* letters = LettersOf(text, string);
    for (i32 i = at; i < at + n; ++i) Extend(letters[i], &lo, &hi);
  }
  if (min) *min = lo;
  if (max) *max = hi;
}

// The box is measured in text units and divided by the text size, so 320 in a width of 640 gives
// 0.5. A zero size skips the division.
void STR_GetBoxMin(STR_tdst_Text* text, i32 s, i32 start, i32 count, MATH_tdst_Vector* min) {
  if (!text || !min) return;
  STR_GetLettersBox(text, s, start, count, min, nullptr);
  if (text->uw_Width) min->x /= static_cast<float>(text->uw_Width);
  if (text->uw_Height) min->y /= static_cast<float>(text->uw_Height);
}

void STR_GetBoxMax(STR_tdst_Text* text, i32 s, i32 start, i32 count, MATH_tdst_Vector* max) {
  if (!text || !max) return;
  STR_GetLettersBox(text, s, start, count, nullptr, max);
  if (text->uw_Width) max->x /= static_cast<float>(text->uw_Width);
  if (text->uw_Height) max->y /= static_cast<float>(text->uw_Height);
}

void STR_GetBoxSize(STR_tdst_Text* text, i32 s, i32 start, i32 count, MATH_tdst_Vector* size) {
  if (!text || !size) return;
  MATH_tdst_Vector lo, hi;
  STR_GetLettersBox(text, s, start, count, &lo, &hi);
  float w = hi.x - lo.x, h = hi.y - lo.y;
  if (w < 0.0f) w = -w;
  if (h < 0.0f) h = -h;
  // Unlike STR_GetBoxMin and STR_GetBoxMax, a text of zero width or height reports 0 here.
  size->x = text->uw_Width ? w / static_cast<float>(text->uw_Width) : 0.0f;
  size->y = text->uw_Height ? h / static_cast<float>(text->uw_Height) : 0.0f;
  size->z = hi.z - lo.z;
}

void STR_GetLineExtent(STR_tdst_Text* text, i32 s, i32 start, i32 count, MATH_tdst_Vector* min,
                       MATH_tdst_Vector* max, i32 first) {
  MATH_tdst_Vector lo{10000.0f, 10000.0f, 0.0f}, hi{-10000.0f, -10000.0f, 0.0f};
  if (STR_tdst_String* string = STR_GetString(text, s)) {
    i32 at, n;
    STR_ResolveRange(text, s, start, count, &at, &n);
    const STR_tdst_Letter* letters = LettersOf(text, string);
    // Counted from the start of the string, not of the range, so an earlier index is raised to the
    // range start.
    if (first < at) first = at;
    for (i32 i = first; i < at + n; ++i) {
      // A later letter at X 0 is taken as the start of the next line. The first one is exempt,
      // since it may sit at 0 itself.
      if (i > first && letters[i].w_X == 0) break;
      Extend(letters[i], &lo, &hi);
    }
  }
  if (min) *min = lo;
  if (max) *max = hi;
}

// ---------------------------------------------------------------------------
// Background.

void STR_SetBackgroundGlyph(OBJ_tdst_GameObject* object, i32 s, i32 font, i32 character) {
  STR_tdst_Text* text;
  if (STR_tdst_String* string = StringOf(object, s, &text)) {
    // Both values are kept in one byte, so only their low 8 bits survive.
    string->uc_BackFont = static_cast<u8>(font);
    string->uc_BackChar = static_cast<u8>(character);
  }
}

void STR_SetBackgroundBox(OBJ_tdst_GameObject* object, i32 s, const MATH_tdst_Vector* min,
                          const MATH_tdst_Vector* max) {
  STR_tdst_Text* text;
  STR_tdst_String* string = StringOf(object, s, &text);
  if (!string || !min || !max) return;
  string->f_BoxLeft = min->x;
  string->f_BoxTop = min->y;
  string->f_BoxRight = max->x;
  string->f_BoxBottom = max->y;
}

void STR_SetBackgroundMargin(OBJ_tdst_GameObject* object, i32 s, float margin) {
  STR_tdst_Text* text;
  if (STR_tdst_String* string = StringOf(object, s, &text)) string->f_BoxMargin = margin;
}

void STR_SetBackgroundColor(OBJ_tdst_GameObject* object, i32 s, u32 color) {
  STR_SetBackgroundColors(object, s, color, color, color, color);
}

void STR_SetBackgroundColors(OBJ_tdst_GameObject* object, i32 s, u32 c0, u32 c1, u32 c2, u32 c3) {
  STR_tdst_Text* text;
  STR_tdst_String* string = StringOf(object, s, &text);
  if (!string) return;
  string->aul_BackColor[0] = c0;
  string->aul_BackColor[1] = c1;
  string->aul_BackColor[2] = c2;
  string->aul_BackColor[3] = c3;
}

// The letters stay in the pool, but no string refers to them any more.
void STR_ClearStrings(OBJ_tdst_GameObject* object) {
  if (STR_tdst_Text* text = STR_GetObjectText(object)) STR_Reinit(&text->st_Header);
}

// ---------------------------------------------------------------------------
// Registers and key list.

char STR_gac_Registers[STR_kRegisterCount][STR_kRegisterSize] = {};
u32 STR_gul_KeyList[STR_kKeyListSize] = {};
// Only entries below this count are valid.
u32 STR_gul_KeyListCount = 0;

void STR_SetStringRegister(i32 reg, const char* source) {
  if (reg < 0 || reg >= static_cast<i32>(STR_kRegisterCount)) return;
  char* r = STR_gac_Registers[reg];
  u32 n = 0;
  if (source) {
    // Stops one short of the register size to leave room for the terminator, so longer text is
    // cut. A null source empties the register.
    for (; n < STR_kRegisterSize - 1 && source[n]; ++n) r[n] = source[n];
  }
  r[n] = 0;
}

void STR_SetRegisterChar(i32 reg, i32 position, i32 character) {
  if (reg < 0 || reg >= static_cast<i32>(STR_kRegisterCount)) return;
  char* r = STR_gac_Registers[reg];
  // Keeps the register terminated even if each earlier place is filled one by one. That last place
  // can't be written by position.
  r[STR_kRegisterSize - 1] = 0;
  if (position >= 0 && position < static_cast<i32>(STR_kRegisterSize - 1)) r[position] = static_cast<char>(character);
}

i32 STR_GetRegisterLength(i32 reg) {
  if (reg < 0 || reg >= static_cast<i32>(STR_kRegisterCount)) return 0;
  return static_cast<i32>(strnlen(STR_gac_Registers[reg], STR_kRegisterSize));
}

// Returns the register's own storage, so writes through the pointer change it and a later
// STR_SetStringRegister shows through it.
char* STR_GetRegister(i32 reg) {
  if (reg < 0 || reg >= static_cast<i32>(STR_kRegisterCount)) return nullptr;
  return STR_gac_Registers[reg];
}

// Resets only the count. Indices handed out earlier no longer stand for their keys once new ones
// are added.
void STR_ClearKeyList() { STR_gul_KeyListCount = 0; }

// Returns the key's index and stores each key once: adding 7, 9, 7 to an empty list gives 0, 1, 0.
// In a full list a new key isn't stored and the result is 0.
i32 STR_AddKey(u32 key) {
  for (u32 i = 0; i < STR_gul_KeyListCount; ++i) {
    if (STR_gul_KeyList[i] == key) return static_cast<i32>(i);
  }
  if (STR_gul_KeyListCount >= STR_kKeyListSize) return 0;
  STR_gul_KeyList[STR_gul_KeyListCount] = key;
  return static_cast<i32>(STR_gul_KeyListCount++);
}
