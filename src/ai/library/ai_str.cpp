/*
 * Gives scripts access to the text visual of an object, which holds numbered sub-strings made of
 * letters. Each handler takes its arguments from the interpreter's stack, calls an STR routine or
 * one of the _C routines above, and pushes a result if it has one. Where a sub-string's fields are
 * needed, StringOf finds it first, and a missing one leads to no change or to a fixed answer. A
 * few handlers work on string registers, geometry text or keys instead; they still take the
 * applied object but do not use it.
 */
#include "ai/library/ai_str.h"

#include <cstring>

#include "ai/library/ai_frame.h"
#include "effects/str/str_effect.h"
#include "engine/obj/obj.h"
#include "gfx/str/str.h"

using namespace ailib;

namespace {

// The sub-string n of the object's text visual, or null.
STR_tdst_String* StringOf(OBJ_tdst_GameObject* o, i32 n, STR_tdst_Text** text = nullptr) {
  // The text is handed out even when the sub-string is missing, so callers test the returned
  // string before they use the text.
  STR_tdst_Text* t = STR_GetObjectText(o);
  if (text) *text = t;
  return STR_GetString(t, n);
}

// The largest copy of a letter range: a sub-string has at most 65535 letters.
constexpr i32 kMaxCopy = 0x10000;

}  // namespace

// ---------------------------------------------------------------------------
// C routines.

void AI_EvalFunc_STRSetStringPos_C(OBJ_tdst_GameObject* object, i32 n, const MATH_tdst_Vector* position) {
  STR_SetStringPosition(STR_GetObjectText(object), n, position);
}

// The value is the sub-string's whole flag word, replaced in one go; STRGetStringValue reads the
// same word back.
void AI_EvalFunc_STRSetStringValue_C(OBJ_tdst_GameObject* object, i32 n, i32 value) {
  STR_SetStringFlags(STR_GetObjectText(object), n, static_cast<u32>(value));
}

void AI_EvalFunc_STRSetLettersColor_C(OBJ_tdst_GameObject* object, i32 n, i32 from, i32 count, i32 colour) {
  STR_SetLettersColor(object, n, from, count, static_cast<u32>(colour));
}

void AI_EvalFunc_STRSetLettersAlpha_C(OBJ_tdst_GameObject* object, i32 n, i32 from, i32 count, i32 alpha) {
  STR_SetLettersAlpha(object, n, from, count, static_cast<u32>(alpha));
}

void AI_EvalFunc_STRCopyLettersToText_C(OBJ_tdst_GameObject* object, i32 n, i32 from, i32 count, u32 bankKey,
                                        i32 index) {
  // A key of all ones stands for no text reference. Both this and a missing sub-string leave the
  // target untouched.
  if (bankKey == 0xFFFFFFFFu || !StringOf(object, n)) return;
  const AI_tdst_TextRef ref{bankKey, index};
  // The const is cast away because the letters are written straight into the referenced string, so
  // everyone who reads that string sees the change.
  char* target = const_cast<char*>(AI_TextRefGetString(&ref));
  if (!target) return;
  // Static because 64 KB is a lot for the stack. The buffer is shared by all calls, so this
  // routine must not run twice at the same time.
  static char letters[kMaxCopy];
  const i32 copied = STR_CopyLetters(object, n, from, count, letters);
  // The room is the target's present length, not its capacity. The copy can therefore never make
  // the text longer, and the closing zero stays in place.
  const size_t room = std::strlen(target);
  const size_t length = static_cast<size_t>(copied) < room ? static_cast<size_t>(copied) : room;
  // Copying ABC over HELLO gives ABCLO, since the rest is kept; copying eight letters over HELLO
  // writes just the first five.
  std::memcpy(target, letters, length);
}

// ---------------------------------------------------------------------------
// Handlers: they act on the applied object and take their arguments in
// script order (the last one first off the stack).

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(STRSetString) {
  // The taking order mirrors the script's: here the sub-string number was written first and the
  // string last.
  const char* s = AI_TakeString();
  const i32 n = AI_TakeInt();
  STR_SetString(TakeApplied(), n, s);
  return Next(node);
}

H(STRSetLetterChar) {
  const i32 code = AI_TakeInt();
  const i32 letter = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_SetLetterChar(TakeApplied(), n, letter, static_cast<u32>(code));
  return Next(node);
}

H(STRSetLettersColor) {
  const i32 colour = AI_TakeInt();
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  AI_EvalFunc_STRSetLettersColor_C(TakeApplied(), n, from, count, colour);
  return Next(node);
}

H(STRDeleteLetters) {
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_DeleteLetters(TakeApplied(), n, from, count);
  return Next(node);
}

// Despite the singular name it acts on a range of count letters beginning at from.
H(STRSetLetterPos) {
  const MATH_tdst_Vector p = TakeVector();
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_SetLettersPos(TakeApplied(), n, from, count, &p);
  return Next(node);
}

H(STRInsertString) {
  const char* s = AI_TakeString();
  const i32 at = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_InsertString(TakeApplied(), n, at, s);
  return Next(node);
}

H(STRSetLettersSize) {
  const MATH_tdst_Vector size = TakeVector();
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_SetLettersSize(TakeApplied(), n, from, count, &size);
  return Next(node);
}

H(STRGetLength) {
  const i32 n = AI_TakeInt();
  // The length is asked of the text, so the object is first resolved to its text visual.
  AI_PushInt(STR_GetStringLength(STR_GetObjectText(TakeApplied()), n));
  return Next(node);
}

namespace {
// The three box queries: (n, from, count) -> vector; zero without the sub-string.
template <class F>
AI_tdst_Node* BoxQuery(AI_tdst_Node* node, F f) {
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_tdst_Text* text = nullptr;
  MATH_tdst_Vector v{0.0f, 0.0f, 0.0f};
  // The query runs only when the sub-string exists. Otherwise the zero vector set above is pushed,
  // so the script finds a result on the stack in either case.
  if (StringOf(TakeApplied(), n, &text)) f(text, n, from, count, &v);
  PushVector(v);
  return Next(node);
}
}  // namespace

// The three queries share one signature, which lets BoxQuery take any of them as its argument.
H(STRGetLettersMin) { return BoxQuery(node, STR_GetBoxMin); }
H(STRGetLettersMax) { return BoxQuery(node, STR_GetBoxMax); }
H(STRGetLettersSize) { return BoxQuery(node, STR_GetBoxSize); }

H(STRGetWordLength) {
  const i32 word = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_tdst_Text* text = nullptr;
  // What the script calls a word is a line to the text code. A missing sub-string gives -1, which
  // a script can tell from an empty line of length 0.
  AI_PushInt(StringOf(TakeApplied(), n, &text) ? STR_LineLength(text, n, word) : -1);
  return Next(node);
}

H(STRSetStringPos) {
  const MATH_tdst_Vector p = TakeVector();
  const i32 n = AI_TakeInt();
  AI_EvalFunc_STRSetStringPos_C(TakeApplied(), n, &p);
  return Next(node);
}

H(STRGetStringPos) {
  const i32 n = AI_TakeInt();
  const STR_tdst_String* s = StringOf(TakeApplied(), n);
  // A missing sub-string reads as the origin, the same answer as one placed at 0, 0, 0.
  PushVector(s ? MATH_tdst_Vector{s->f_X, s->f_Y, s->f_Z} : MATH_tdst_Vector{0.0f, 0.0f, 0.0f});
  return Next(node);
}

H(STRSetStringValue) {
  const i32 value = AI_TakeInt();
  const i32 n = AI_TakeInt();
  AI_EvalFunc_STRSetStringValue_C(TakeApplied(), n, value);
  return Next(node);
}

H(STRGetStringValue) {
  const i32 n = AI_TakeInt();
  AI_PushInt(static_cast<i32>(STR_GetStringFlags(STR_GetObjectText(TakeApplied()), n)));
  return Next(node);
}

// The two-byte word: the high byte is the background font, the low byte the
// background character.
H(STRSetStringBytes) {
  const i32 b = AI_TakeInt();
  const i32 a = AI_TakeInt();
  const i32 n = AI_TakeInt();
  if (STR_tdst_String* s = StringOf(TakeApplied(), n)) {
    // With a = 2 and b = 65 the word is 0x0241: font 2, character 0x41. The character is not cut
    // to a byte before the join, so b = 0x141 gives 0x0341 and the font becomes 3.
    const u16 word = static_cast<u16>((a << 8) | b);
    s->uc_BackChar = static_cast<u8>(word & 0xFF);
    s->uc_BackFont = static_cast<u8>(word >> 8);
  }
  return Next(node);
}

// The further 32-bit word is the box margin's word, written as given.
H(STRSetStringWord) {
  const i32 value = AI_TakeInt();
  const i32 n = AI_TakeInt();
  // Copies the bits without converting the number: the script value 0x3F800000 arrives as a margin
  // of 1.0, whereas the integer 1 would be a tiny fraction and not 1.0.
  if (STR_tdst_String* s = StringOf(TakeApplied(), n)) std::memcpy(&s->f_BoxMargin, &value, 4);
  return Next(node);
}

H(STRSetStringValues) {
  const i32 value = AI_TakeInt();
  const i32 n = AI_TakeInt();
  // Despite the plural name this takes one colour; STRSetStringValues4 takes four separate ones.
  STR_SetBackgroundColor(TakeApplied(), n, static_cast<u32>(value));
  return Next(node);
}

H(STRSetStringValues4) {
  const i32 v4 = AI_TakeInt();
  const i32 v3 = AI_TakeInt();
  const i32 v2 = AI_TakeInt();
  const i32 v1 = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_SetBackgroundColors(TakeApplied(), n, static_cast<u32>(v1), static_cast<u32>(v2), static_cast<u32>(v3),
                          static_cast<u32>(v4));
  return Next(node);
}

H(STRSetStringRect) {
  // The second corner lies on top of the stack, so b is taken before a and the two are passed on
  // in script order.
  const MATH_tdst_Vector b = TakeVector();
  const MATH_tdst_Vector a = TakeVector();
  const i32 n = AI_TakeInt();
  STR_SetBackgroundBox(TakeApplied(), n, &a, &b);
  return Next(node);
}

H(STRSetStringFloat) {
  // Decimals come off first, then the value as a float; taking them in another order would read
  // each with the wrong type.
  const i32 decimals = AI_TakeInt();
  const float value = AI_TakeFloat();
  const i32 n = AI_TakeInt();
  STR_SetNumber(TakeApplied(), n, value, decimals);
  return Next(node);
}

H(STRInsertFloat) {
  const i32 decimals = AI_TakeInt();
  const float value = AI_TakeFloat();
  const i32 at = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_InsertNumber(TakeApplied(), n, at, value, decimals);
  return Next(node);
}

H(STRSetCursorWords) {
  const i32 words = AI_TakeInt();
  const i32 first = AI_TakeInt();
  const i32 n = AI_TakeInt();
  // As in STRGetWordLength, the script's words are lines to the text code.
  STR_SelectLines(TakeApplied(), n, first, words);
  return Next(node);
}

H(STRSetCursorLines) {
  const i32 lines = AI_TakeInt();
  const i32 first = AI_TakeInt();
  const i32 n = AI_TakeInt();
  // One level up from STRSetCursorWords: the script's lines are pages to the text code.
  STR_SelectPages(TakeApplied(), n, first, lines);
  return Next(node);
}

H(STRSetCursor) {
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  OBJ_tdst_GameObject* o = TakeApplied();
  STR_tdst_Text* text = nullptr;
  if (STR_tdst_String* s = StringOf(o, n, &text)) {
    i32 at, length;
    // Resolves the script's range to a real start and length, just to test the start; the cursor
    // call below still gets the range as written.
    STR_ResolveRange(text, n, from, count, &at, &length);
    // A start at or past the end leaves the cursor where it was: with uw_Number at 5, a start of 4
    // is accepted and 5 is not.
    if (at < s->uw_Number) STR_SetCursor(o, n, from, count);
  }
  return Next(node);
}

H(STRCountWords) {
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  // Counts lines within the letter range, in keeping with the other word handlers.
  AI_PushInt(STR_CountLines(TakeApplied(), n, from, count));
  return Next(node);
}

H(STRCountMarkers) {
  const i32 marker = AI_TakeInt();
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  AI_PushInt(STR_CountMarker(TakeApplied(), n, from, count, marker));
  return Next(node);
}

H(STRGetLetterChar) {
  const i32 letter = AI_TakeInt();
  const i32 n = AI_TakeInt();
  AI_PushInt(static_cast<i32>(STR_GetLetterChar(TakeApplied(), n, letter)));
  return Next(node);
}

H(STRSetLettersFont) {
  // The filter is taken first and also passed last, after the font; the remaining arguments are
  // reversed.
  const i32 filter = AI_TakeInt();
  const i32 font = AI_TakeInt();
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_SetLettersFont(TakeApplied(), n, from, count, font, filter);
  return Next(node);
}

H(STRCopyLettersToText) {
  AI_tdst_TextRef ref{0xFFFFFFFFu, 0};
  // AI_TakeValue writes a value of the script's own type, so it gets a buffer larger than the
  // reference; the zeros cover whatever it does not fill.
  u8 value[64] = {};
  AI_TakeValue(value);
  // The reference is the front part of the value: the key first, then the index.
  std::memcpy(&ref, value, sizeof ref);
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  AI_EvalFunc_STRCopyLettersToText_C(TakeApplied(), n, from, count, ref.ul_Key, ref.l_Index);
  return Next(node);
}

H(STRSetLettersStyle) {
  const i32 style = AI_TakeInt();
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_SetLettersStyle(TakeApplied(), n, from, count, static_cast<u32>(style));
  return Next(node);
}

H(STRGetLetterStyle) {
  const i32 letter = AI_TakeInt();
  const i32 n = AI_TakeInt();
  AI_PushInt(static_cast<i32>(STR_GetLetterStyle(TakeApplied(), n, letter)));
  return Next(node);
}

H(STRSetLettersAlpha) {
  const i32 alpha = AI_TakeInt();
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  AI_EvalFunc_STRSetLettersAlpha_C(TakeApplied(), n, from, count, alpha);
  return Next(node);
}

H(STRToUpper) {
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_ToUpper(TakeApplied(), n, from, count);
  return Next(node);
}

H(STRGetLetterColor) {
  AI_PopEntry();  // not read
  const i32 letter = AI_TakeInt();
  const i32 n = AI_TakeInt();
  AI_PushInt(static_cast<i32>(STR_GetLetterColor(TakeApplied(), n, letter, 1)));
  return Next(node);
}

H(STRSetLettersColorMasked) {
  // The mask is the script's last argument, one more than STRSetLettersColor takes; the order is
  // otherwise the same.
  const i32 mask = AI_TakeInt();
  const i32 colour = AI_TakeInt();
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_SetLettersColorMasked(TakeApplied(), n, from, count, static_cast<u32>(colour), static_cast<u32>(mask));
  return Next(node);
}

H(STRAddLetterEffect) {
  const i32 count = AI_TakeInt();
  const i32 from = AI_TakeInt();
  const i32 n = AI_TakeInt();
  // The kind is the script's first argument, ahead of the sub-string number, so it comes off last.
  const i32 kind = AI_TakeInt();
  AI_PushInt(STR_AddLetterEffect(TakeApplied(), kind, n, from, count));
  return Next(node);
}

H(STRRemoveLetterEffect) {
  const i32 id = AI_TakeInt();
  STR_RemoveLetterEffect(TakeApplied(), id);
  return Next(node);
}

// Sets an integer parameter; STRSetLetterEffectParamF is the same call for a float, so the
// script's argument type must match the handler.
H(STRSetLetterEffectParam) {
  const i32 value = AI_TakeInt();
  const i32 param = AI_TakeInt();
  const i32 id = AI_TakeInt();
  STR_SetLetterEffectParam(TakeApplied(), id, param, value);
  return Next(node);
}

H(STRSetLetterEffectParamF) {
  const float value = AI_TakeFloat();
  const i32 param = AI_TakeInt();
  const i32 id = AI_TakeInt();
  STR_SetLetterEffectParamF(TakeApplied(), id, param, value);
  return Next(node);
}

H(STRSetRegister) {
  const char* s = AI_TakeString();
  const i32 reg = AI_TakeInt();
  // The result is dropped because a register is addressed by its number and not through an object.
  TakeApplied();
  // Without a string the register keeps its content; the arguments have been taken by then.
  if (s) STR_SetStringRegister(reg, s);
  return Next(node);
}

H(STRSetRegisterChar) {
  const i32 character = AI_TakeInt();
  const i32 position = AI_TakeInt();
  const i32 reg = AI_TakeInt();
  TakeApplied();
  STR_SetRegisterChar(reg, position, character);
  return Next(node);
}

H(STRClear) {
  STR_ClearStrings(TakeApplied());
  return Next(node);
}

H(STRInsertInt) {
  const i32 value = AI_TakeInt();
  const i32 at = AI_TakeInt();
  const i32 n = AI_TakeInt();
  STR_InsertInteger(TakeApplied(), n, at, value);
  return Next(node);
}

H(STRSetGeometryText) {
  const char* s = AI_TakeString();
  // The object that receives the text is an argument of its own; the applied object taken next is
  // not used.
  OBJ_tdst_GameObject* o = TakeObject();
  TakeApplied();
  // The -1 is the same value STRSetGeometryTextN passes for a negative maximum.
  STR_SetGeometryText(o, s, -1);
  return Next(node);
}

H(STRSetGeometryTextN) {
  i32 max = AI_TakeInt();
  const char* s = AI_TakeString();
  OBJ_tdst_GameObject* o = TakeObject();
  TakeApplied();
  // Folds all negative maxima into one value: -5 becomes -1, while 0 and above pass unchanged.
  if (max < 0) max = -1;
  STR_SetGeometryText(o, s, max);
  return Next(node);
}

H(STRRegisterKey) {
  // The cast keeps all 32 bits, so a key with its top bit set survives being taken as a signed
  // integer.
  const u32 key = static_cast<u32>(AI_TakeInt());
  TakeApplied();
  STR_AddKey(key);
  return Next(node);
}
