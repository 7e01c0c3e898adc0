// Text-visual functions of scripts: sub-strings, letters, cursors, registers
// and the copy into a loaded text bank.
#include <cstring>
#include <string>
#include <vector>

#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_str.h"
#include "ai_call_fixture.h"
#include "ai_fixture.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/text/text.h"
#include "gfx/gro/gro.h"
#include "gfx/str/str.h"

namespace ai_str_test {

namespace {

// Runs the text functions of the script library on a small text visual and checks what they write
// into it. Arguments are built as tagged values, pushed on the script stack in order, and one
// function node is evaluated; an answer is popped and its bytes are copied out. Effects are then
// read straight from the text's sub-strings and letters, or from the global registers and key
// list. Each test begins with a new text and empty registers, but inside a test the steps build on
// each other, so their order matters.
constexpr u32 kBank = 0x6F000400u;

// One script argument. The kind decides which member is pushed and the others keep their defaults;
// the default reference carries the key 0xFFFFFFFF, which the bank copy test uses for the empty
// text.
struct Val {
  enum Kind { I, F, V, S, Ref, O, None } kind = None;
  i32 i = 0;
  float f = 0;
  MATH_tdst_Vector v{0, 0, 0};
  const char* s = nullptr;
  AI_tdst_TextRef ref{0xFFFFFFFFu, 0};
  OBJ_tdst_GameObject* o = nullptr;
};
Val I(i32 i) { Val v; v.kind = Val::I; v.i = i; return v; }
Val F(float f) { Val v; v.kind = Val::F; v.f = f; return v; }
Val V(float x, float y, float z) { Val v; v.kind = Val::V; v.v = {x, y, z}; return v; }
// A string argument: the text must be static (its address goes in a word).
Val S(const char* s) { Val v; v.kind = Val::S; v.s = s; return v; }
Val Ref(u32 key, i32 index) { Val v; v.kind = Val::Ref; v.ref = {key, index}; return v; }
Val O(OBJ_tdst_GameObject* o) { Val v; v.kind = Val::O; v.o = o; return v; }

class AiStr : public aitest::AiTest {
 protected:
  // The id maps must be built before any argument is pushed, because strings, references, objects
  // and function ids are all turned into rows through AI_gaw_IdToRow. The registers are global, so
  // they are emptied here to keep one test's strings from reaching the next.
  void SetUp() override {
    aitest::AiTest::SetUp();
    AI_BuildIdMaps();
    AI_ResetContext();
    GRO_InitTypeTable();
    STR_Init();
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    text_ = STR_CreateText(200);
    // This count stands for the fixture's own hold on the text, given back by GRO_Release in
    // TearDown.
    text_->st_Header.l_RefCount = 1;
    OBJ_pst_GetVisual(object_)->pst_GraphicObject = &text_->st_Header;
    plain_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    for (u32 r = 0; r < STR_kRegisterCount; ++r) STR_SetStringRegister(static_cast<i32>(r), "");
  }
  // The visual lets go of the text before the text is released, so removing the object afterwards
  // finds no pointer to it. STR_Close comes after both.
  void TearDown() override {
    OBJ_pst_GetVisual(object_)->pst_GraphicObject = nullptr;
    GRO_Release(&text_->st_Header);
    OBJ_GameObject_Remove(object_, 0);
    OBJ_GameObject_Remove(plain_, 0);
    STR_Close();
    AI_ResetContext();
    aitest::AiTest::TearDown();
  }

  static void Push(const Val& v) {
    switch (v.kind) {
      case Val::I: AI_PushInt(v.i); break;
      case Val::F: AI_PushFloat(v.f); break;
      case Val::V: AI_PushVector(&v.v); break;
      case Val::S: {
        // The area is registered with its terminator, so "ab" counts 3 bytes. A null string skips
        // this, since strlen must not be given null, and goes on the stack as a plain null word.
        if (v.s) AI_AddStringArea(v.s, static_cast<u32>(std::strlen(v.s) + 1));  // a string the engine handed out
        const u32 w = plat::PtrToWord(v.s);
        AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_String]));
        break;
      }
      case Val::Ref: AI_PushValue(&v.ref, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_TextRef])); break;
      case Val::O: {
        const u32 w = plat::PtrToWord(v.o);
        AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]));
        break;
      }
      case Val::None: break;
    }
  }
  // Evaluates one function as a script would, with o as the applied object. The result flag must
  // match the function: an answer that is not popped, or an argument the handler leaves behind,
  // shows as a stack level other than 0. The evaluator must also step exactly one node on and set
  // the applied object back to the current one.
  AI_tdst_StackEntry Call(u16 id, OBJ_tdst_GameObject* o, const std::vector<Val>& args, bool result) {
    AI_gpst_ApplyGameObject = o;
    for (const Val& a : args) Push(a);
    node_[0] = {0, static_cast<i16>(AI_gaw_IdToRow[id]), 0, 3};
    EXPECT_EQ(AI_EvalCat_Function(&node_[0]), &node_[1]) << id;
    AI_tdst_StackEntry e{};
    if (result) e = AI_PopEntry();
    EXPECT_EQ(AI_gi_StackLevel, 0) << id;
    EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject) << id;
    return e;
  }
  // A null o means the text object, so this helper cannot apply a function to no object at all.
  void Run(u16 id, const std::vector<Val>& args, OBJ_tdst_GameObject* o = nullptr) {
    Call(id, o ? o : object_, args, false);
  }
  // The row is compared first, so an answer of another type is reported and not just misread as an
  // integer.
  i32 Int(u16 id, const std::vector<Val>& args, OBJ_tdst_GameObject* o = nullptr) {
    AI_tdst_StackEntry e = Call(id, o ? o : object_, args, true);
    EXPECT_EQ(e.w_Row, AI_C_TypeRow_Int) << id;
    i32 r;
    std::memcpy(&r, e.pv_Value, 4);
    return r;
  }
  MATH_tdst_Vector Vec(u16 id, const std::vector<Val>& args, OBJ_tdst_GameObject* o = nullptr) {
    AI_tdst_StackEntry e = Call(id, o ? o : object_, args, true);
    EXPECT_EQ(e.w_Row, AI_C_TypeRow_Vector) << id;
    MATH_tdst_Vector r;
    std::memcpy(&r, e.pv_Value, 12);
    return r;
  }

  // No range check: s must be a sub-string that exists.
  STR_tdst_String& Str(i32 s) { return text_->dst_String.get()[s]; }
  // All sub-strings share one letter array and uw_First is where this one begins. It is read anew
  // on each call, so a pointer kept across a change of the text may no longer fit.
  STR_tdst_Letter* Letters(i32 s) { return text_->dst_Letter.get() + Str(s).uw_First; }
  std::string Text(i32 s) {
    std::string r;
    for (i32 i = 0; i < Str(s).uw_Number; ++i) r += static_cast<char>(STR_LetterChar(Letters(s)[i]));
    return r;
  }

  OBJ_tdst_GameObject* object_ = nullptr;
  OBJ_tdst_GameObject* plain_ = nullptr;  // a visual that is no text
  STR_tdst_Text* text_ = nullptr;
  // Only the first node is evaluated; the second gives the address the evaluator should return.
  AI_tdst_Node node_[2];
};

TEST_F(AiStr, RegistersTakeThirtyOneCharactersAndOnlyNumbersZeroToSeven) {
  static const char kLong[] = "0123456789012345678901234567890123456789";
  Run(8394, {I(2), S(kLong)});
  // The source has 40 characters and the first 31 are kept, ending with the "0" at index 30.
  EXPECT_EQ(std::string(STR_GetRegister(2)), std::string(kLong, 31));
  Run(8394, {I(8), S("other")});
  Run(8394, {I(-1), S("other")});
  // Numbers 8 and -1 must be dropped, not wrapped or clamped into range, so every register but 2
  // is still empty.
  for (i32 r = 0; r < 8; ++r) {
    if (r == 2) continue;
    EXPECT_STREQ(STR_GetRegister(r), "") << r;
  }
  Run(8395, {I(2), I(0), I('X')});
  EXPECT_EQ(STR_GetRegister(2)[0], 'X');
  Run(8395, {I(2), I(31), I('Y')});  // only 0-30 are written
  // Index 31 holds the terminator, which has to stay 0 for the register to remain a string.
  EXPECT_EQ(STR_GetRegister(2)[31], 0);
  Run(8395, {I(9), I(0), I('Z')});
}

TEST_F(AiStr, LengthsAndTheNoneAnswersOfSubStringsThatDoNotExist) {
  Run(8350, {I(3), S("hello")});
  EXPECT_EQ(Int(8357, {I(3)}), 5);
  EXPECT_EQ(Text(3), "hello");
  // The count itself is the first index past the last sub-string.
  EXPECT_EQ(Int(8357, {I(static_cast<i32>(text_->uc_NbStrings))}), -1);
  EXPECT_EQ(Int(8357, {I(-1)}), -1);
  EXPECT_EQ(Int(8357, {I(3)}, plain_), -1);
  // The answer for a missing sub-string depends on the function: lengths give -1, while flags,
  // letter values and counts give 0.
  EXPECT_EQ(Int(8368, {I(70)}), 0);
  EXPECT_EQ(Int(8381, {I(70), I(0)}), 0);
  EXPECT_EQ(Int(8364, {I(70), I(0)}), -1);
  EXPECT_EQ(Int(8379, {I(70), I(0), I(-1)}), 0);
  EXPECT_EQ(Int(8388, {I(3), I(9), I(0)}), 0);  // letter past the end
  const MATH_tdst_Vector none = Vec(8366, {I(70)});
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.y, 0.0f);
  EXPECT_EQ(none.z, 0.0f);
  // The same on an object without a text visual.
  Run(8350, {I(3), S("x")}, plain_);
  EXPECT_EQ(Int(8385, {I(3), I(0)}, plain_), 0);
}

TEST_F(AiStr, FloatsAreWrittenWithTheirDecimalsClampedToNine) {
  struct Case {
    float value;
    i32 decimals;
    const char* text;
  } cases[] = {
      {3.14159f, 2, "3.14"}, {2.5f, 0, "2"}, {1.0f, 12, "1.000000000"}, {1.0f, -3, "1"}, {-0.5f, 1, "-0.5"},
  };
  // 12 decimals are cut to 9 and -3 is raised to 0. The value 2.5 with no decimals gives "2", as a
  // tie goes to the even digit.
  for (const Case& c : cases) {
    Run(8374, {I(0), F(c.value), I(c.decimals)});
    EXPECT_EQ(Text(0), c.text) << c.value << " " << c.decimals;
  }
  Run(8350, {I(1), S("ab")});
  // Inserted before letter 1, so "ab" becomes "a0.25b"; the integer below then goes in before
  // letter 0.
  Run(8375, {I(1), I(1), F(0.25f), I(2)});
  EXPECT_EQ(Text(1), "a0.25b");
  Run(8397, {I(1), I(0), I(-42)});
  EXPECT_EQ(Text(1), "-42a0.25b");
}

TEST_F(AiStr, WordsCursorsAndTheCursorCode) {
  Run(8350, {I(0), S("abcdefgh")});
  EXPECT_EQ(Int(8379, {I(0), I(0), I(-1)}), 1);  // no word break: 1
  // Word breaks after "ab" and "abcde".
  Letters(0)[1].ul_Code |= STR_Cul_EndOfLine;
  Letters(0)[4].ul_Code |= STR_Cul_EndOfLine;
  // The flag sits on the last letter of a word, so flags on letters 1 and 4 give "ab", "cde" and
  // "fgh".
  EXPECT_EQ(Int(8379, {I(0), I(0), I(-1)}), 3);
  EXPECT_EQ(Int(8364, {I(0), I(1)}), 3);   // "cde"
  EXPECT_EQ(Int(8364, {I(0), I(-1)}), 3);  // the longest run
  // Word 1, one word long: the cursor starts at letter 2 and covers 3 letters.
  Run(8376, {I(0), I(1), I(1)});
  EXPECT_EQ(Str(0).uw_CursorStart, 2);
  EXPECT_EQ(Str(0).uw_CursorLength, 3);
  // -2 is the cursor: only its letters are coloured.
  Run(8352, {I(0), I(-2), I(-2), I(static_cast<i32>(0xFF0000FFu))});
  for (i32 i = 0; i < 8; ++i) EXPECT_EQ(Letters(0)[i].ul_Color == 0xFF0000FFu, i >= 2 && i < 5) << i;

  Run(8378, {I(0), I(6), I(2)});
  EXPECT_EQ(Str(0).uw_CursorStart, 6);
  EXPECT_EQ(Str(0).uw_CursorLength, 2);
  Run(8378, {I(0), I(40), I(2)});  // outside the sub-string: unchanged
  EXPECT_EQ(Str(0).uw_CursorStart, 6);
  // This relies on the refused move above: the cursor still covers letters 6 and 7, so only "gh"
  // turns to capitals.
  Run(8387, {I(0), I(-2), I(-2)});
  EXPECT_EQ(Text(0), "abcdefGH");

  // Lines end at marker 15; the cursor leaves the separator out.
  Letters(0)[3].ul_Code |= 15u << 16;
  Run(8377, {I(0), I(0), I(1)});
  EXPECT_EQ(Str(0).uw_CursorStart, 0);
  EXPECT_EQ(Str(0).uw_CursorLength, 3);
  EXPECT_EQ(Int(8380, {I(0), I(0), I(-1), I(15)}), 2);
}

TEST_F(AiStr, LetterAttributesAndSubStringWords) {
  Run(8350, {I(2), S("abcd")});
  Run(8351, {I(2), I(1), I(0x0142)});
  EXPECT_EQ(Int(8381, {I(2), I(1)}), 0x0142);
  Run(8384, {I(2), I(0), I(2), I(0x21)});
  EXPECT_EQ(Int(8385, {I(2), I(1)}), 0x21);
  EXPECT_EQ(Int(8385, {I(2), I(2)}), 0);
  Run(8352, {I(2), I(0), I(-1), I(0x11223344)});
  // Only the top byte is replaced: 0x11223344 becomes 0x80223344 on letters 1 and 2.
  Run(8386, {I(2), I(1), I(2), I(0x80)});
  EXPECT_EQ(static_cast<u32>(Int(8388, {I(2), I(1), I(0)})), 0x80223344u);
  Run(8386, {I(2), I(99), I(2), I(0x10)});  // from past the end: no letter
  EXPECT_EQ(static_cast<u32>(Int(8388, {I(2), I(3), I(0)})), 0x11223344u);
  // The last argument is a mask of the bits to replace. With 0x0000FFFF the upper half 0x1122
  // stays and the lower half becomes 0xCCDD.
  Run(8389, {I(2), I(0), I(1), I(static_cast<i32>(0xAABBCCDDu)), I(0x0000FFFF)});
  EXPECT_EQ(static_cast<u32>(Int(8388, {I(2), I(0), I(0)})), 0x1122CCDDu);
  Run(8353, {I(2), I(1), I(2)});
  EXPECT_EQ(Text(2), "ad");

  Run(8367, {I(2), I(0x205)});
  EXPECT_EQ(Int(8368, {I(2)}), 0x205);
  Run(8365, {I(2), V(0.25f, 0.5f, 2.0f)});
  const MATH_tdst_Vector p = Vec(8366, {I(2)});
  EXPECT_EQ(p.x, 0.25f);
  EXPECT_EQ(p.z, 2.0f);
  Run(8369, {I(2), I(3), I(0x41)});
  EXPECT_EQ(Str(2).uc_BackFont, 3);
  EXPECT_EQ(Str(2).uc_BackChar, 0x41);
  Run(8372, {I(2), I(1), I(2), I(3), I(4)});
  EXPECT_EQ(Str(2).aul_BackColor[3], 4u);
  Run(8371, {I(2), I(9)});
  EXPECT_EQ(Str(2).aul_BackColor[0], 9u);
  EXPECT_EQ(Str(2).aul_BackColor[3], 9u);
  // The first vector gives left and top, the second right and bottom; z has no part in the box.
  Run(8373, {I(2), V(1, 2, 0), V(3, 4, 0)});
  EXPECT_EQ(Str(2).f_BoxLeft, 1.0f);
  EXPECT_EQ(Str(2).f_BoxRight, 3.0f);
  EXPECT_EQ(Str(2).f_BoxTop, 2.0f);
  EXPECT_EQ(Str(2).f_BoxBottom, 4.0f);
  Run(8396, {});
  // The answer is 0 and not -1: the sub-string still exists but has no letters.
  EXPECT_EQ(Int(8357, {I(2)}), 0);

  // The routines the compiled models call.
  const MATH_tdst_Vector at{0.5f, 0.75f, 1.0f};
  // These take the object and values directly, with no stack or node involved.
  AI_EvalFunc_STRSetStringPos_C(object_, 4, &at);
  EXPECT_EQ(Str(4).f_Y, 0.75f);
  AI_EvalFunc_STRSetStringValue_C(object_, 4, 0x400);
  EXPECT_EQ(Str(4).ul_Flags, 0x400u);
  AI_EvalFunc_STRSetStringPos_C(plain_, 4, &at);
}

// Letter sizes and positions in units of the text's default letter size,
// the boxes read back in the same units, fonts by filter and insertion.
TEST_F(AiStr, LetterGeometryFontsAndInsertion) {
  text_->uw_Width = 20;
  text_->uw_Height = 30;
  Run(8350, {I(1), S("abcdef")});
  Run(8367, {I(1), I(0x200)});  // laid out by hand from here
  // A copy, because the calls below change the letters in place and the untouched ones are
  // compared with it.
  std::vector<STR_tdst_Letter> before(Letters(1), Letters(1) + 6);

  // Size: every letter of (from 2, count 3), width x 20 and height x 30 cut
  // toward zero.
  Run(8356, {I(1), I(2), I(3), V(0.5f, 0.25f, 9.0f)});
  for (i32 i = 0; i < 6; ++i) {
    const bool in = i >= 2 && i < 5;
    // 0.5 x 20 is 10, and 0.25 x 30 is 7.5, cut to 7.
    EXPECT_EQ(Letters(1)[i].w_W, in ? 10 : before[static_cast<size_t>(i)].w_W) << i;
    EXPECT_EQ(Letters(1)[i].w_H, in ? 7 : before[static_cast<size_t>(i)].w_H) << i;
  }
  // Position: the first letter of (from 3, count 2) only.
  Run(8354, {I(1), I(3), I(2), V(1.5f, 2.25f, 7.0f)});
  // 1.5 x 20 is 30, and 2.25 x 30 is 67.5, cut to 67.
  EXPECT_EQ(Letters(1)[3].w_X, 30);
  EXPECT_EQ(Letters(1)[3].w_Y, 67);
  for (i32 i : {2, 4}) {
    EXPECT_EQ(Letters(1)[i].w_X, before[static_cast<size_t>(i)].w_X) << i;
    EXPECT_EQ(Letters(1)[i].w_Y, before[static_cast<size_t>(i)].w_Y) << i;
  }
  // The box of letter 3 alone: (30, 67) to (40, 74).
  aitest::ExpectVec(Vec(8358, {I(1), I(3), I(1)}), 1.5f, 67.0f / 30.0f, 0.0f);
  aitest::ExpectVec(Vec(8359, {I(1), I(3), I(1)}), 2.0f, 74.0f / 30.0f, 0.0f);
  // The height reads back as 7/30 and not the 0.25 that was set, since the cut to whole units is
  // not undone.
  aitest::ExpectVec(Vec(8360, {I(1), I(3), I(1)}), 0.5f, 7.0f / 30.0f, 0.0f);
  aitest::ExpectVec(Vec(8360, {I(70), I(3), I(1)}), 0.0f, 0.0f, 0.0f);  // no such sub-string

  // The further word is written bit for bit.
  Run(8370, {I(1), I(0x40490FDB)});
  u32 word;
  // Comparing bits shows that the integer was not converted to a float on its way into the field.
  std::memcpy(&word, &Str(1).f_BoxMargin, 4);
  EXPECT_EQ(word, 0x40490FDBu);
  EXPECT_EQ(Str(0).f_BoxMargin, 0.0f);

  // Fonts: all letters of (0, 4) to font 3; then only those of font 3 in
  // (1, 5) to font 6.
  Run(8382, {I(1), I(0), I(4), I(3), I(-1)});
  Run(8382, {I(1), I(1), I(5), I(6), I(3)});
  // Letter 0 lies before the second range and keeps font 3; letters 4 and 5 are inside it but have
  // font 0, so the filter passes them over.
  const u32 fonts[6] = {3, 6, 6, 6, 0, 0};
  for (i32 i = 0; i < 6; ++i) EXPECT_EQ(STR_LetterFont(Letters(1)[i]), fonts[i]) << i;

  // Insertion before letter 2.
  Run(8355, {I(1), I(2), S("XY")});
  EXPECT_EQ(Text(1), "abXYcdef");
  Run(8355, {I(1), I(8), S("!")});  // at the letter count: the end
  EXPECT_EQ(Text(1), "abXYcdef!");
}

TEST_F(AiStr, CopyIntoABankStringStopsAtItsEnd) {
  bigtool::BigFileBuilder b;
  b.AddFile(kBank, aitest::Str("bank"));
  Open(b);
  auto* bank = static_cast<TEXT_tdst_Bank*>(MEM_AllocZeroed(sizeof(TEXT_tdst_Bank)));
  // Room for two offsets. The zeroed memory already gives string 0 its offset of 0.
  auto* offsets = static_cast<u32*>(MEM_AllocZeroed(8));
  char* strings = static_cast<char*>(MEM_AllocZeroed(16));
  std::memcpy(strings, "abcd\0xyz\0", 9);  // a 5-byte string, then another
  offsets[1] = 5;
  bank->ul_NbEntries = 2;
  bank->pul_Offsets = offsets;
  bank->pc_Strings = strings;
  // The bank is entered under the file position of its key, so references to kBank find this
  // memory. The big file must be open by then for the key to have a position.
  LOA_AddAddress(BIG_KeyToPos(kBank), bank);

  Run(8350, {I(0), S("HELLO WORLD")});
  Run(8383, {I(0), I(0), I(-1), Ref(kBank, 0)});
  // String 0 has 5 bytes up to the next offset, so 4 letters fit and its terminator survives; the
  // neighbour at byte 5 is untouched.
  EXPECT_STREQ(strings, "HELL");
  EXPECT_STREQ(strings + 5, "xyz");
  Run(8383, {I(0), I(6), I(2), Ref(kBank, 1)});
  // Letters 6 and 7 overwrite two characters and no terminator is added, so the old "z" remains.
  EXPECT_STREQ(strings + 5, "WOz");
  Run(8383, {I(0), I(0), I(-1), Ref(0xFFFFFFFFu, 0)});  // the empty text: nothing
  Run(8383, {I(0), I(0), I(-1), Ref(kBank, 7)});        // no such string
  Run(8383, {I(9), I(0), I(-1), Ref(kBank, 0)});        // empty sub-string: nothing copied
  EXPECT_STREQ(strings, "HELL");

  // The loader must forget the bank before its memory is freed, or the key would still lead to it.
  LOA_DeleteAddress(bank);
  MEM_Free(strings);
  MEM_Free(offsets);
  MEM_Free(bank);
}

TEST_F(AiStr, LetterEffectsAndKeys) {
  // The effects themselves belong to the effects module: the handlers take
  // their arguments and 8390 gives an id.
  Int(8390, {I(1), I(0), I(0), I(-1)});
  Run(8391, {I(-1)});
  Run(8392, {I(0), I(200), I(5)});
  Run(8393, {I(0), I(250), F(0.1f)});
  // Geometry text on visuals that are no geometry: nothing, arguments taken.
  Run(8450, {O(plain_), S("ab")});
  // The applied visual here is a text, so it is no geometry either.
  Run(8451, {O(object_), S("ab"), I(-5)});
  Run(8450, {O(nullptr), S("ab")});
  STR_ClearKeyList();
  Run(8452, {I(0x1234)});
  // The list is global, so it is emptied before the call to make this count exact, and again
  // afterwards for later tests.
  EXPECT_EQ(STR_gul_KeyListCount, 1u);
  EXPECT_EQ(STR_gul_KeyList[0], 0x1234u);
  STR_ClearKeyList();
}

}  // namespace

}  // namespace ai_str_test
