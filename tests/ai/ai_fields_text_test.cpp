// Compound-value fields and the text functions.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_msg.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"

namespace ai_fields_text_test {

namespace {

// Runs single AI script nodes by hand and checks what they leave on the value stack. A test pushes
// operands, Node evaluates one field, keyword or function node on them, and TopWord or a direct
// pop takes the result back. The tests share the global stack, so SetUp resets it, and several end
// by expecting level 0 to show that the nodes consumed their operands. Field nodes work on
// references into real memory or on object values, text functions on references and strings.
class AiFields : public ::testing::Test {
 protected:
  void SetUp() override {
    AI_InitGlobals();
    AI_ResetContext();
  }
  void TearDown() override {
    AI_ResetContext();
    // One test leaves this pointing at an object it has already removed; clearing it keeps a later
    // test from resolving the main actor to freed memory.
    OBJ_gpst_MainActor = nullptr;
    AI_CloseGlobals();
  }
  // Runs a node of a category (2 keyword, 3 function, 4 field) with an id.
  static void Node(u8 categoryId, u16 id) {
    // Both the id and the category go through the same id-to-row table, because the category table
    // is indexed by row, not by id.
    AI_tdst_Node n{0, static_cast<i16>(AI_gaw_IdToRow[id]), 0, static_cast<u8>(AI_gaw_IdToRow[categoryId])};
    AI_gast_Categories[n.uc_Category].pfn_Eval(&n);
  }
  static u32 TopWord() {
    // The pop comes first: it moves the stack offset back to the start of the popped value, whose
    // bytes stay readable there until the next push. Only four bytes are read, so for a wider
    // value this is its first word.
    AI_tdst_StackEntry e = AI_PopEntry();
    u32 w;
    std::memcpy(&w, AI_gac_StackValues + AI_gi_StackOffset, 4);
    (void)e;
    return w;
  }
  static const char* TopString() { return plat::WordToPtr<const char>(TopWord()); }
  static void PushRef(u32 key, i32 index) {
    AI_tdst_TextRef ref{key, index};
    AI_PushValue(&ref, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_TextRef]));
  }
  static void PushString(const char* s) {
    // The registered length includes the terminator. A null string gets no area and is pushed as a
    // bare pointer word.
    if (s) AI_AddStringArea(s, static_cast<u32>(std::strlen(s) + 1));  // a string the engine handed out
    const u32 w = plat::PtrToWord(s);
    AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_String]));
  }
};

TEST_F(AiFields, AssigningAVectorComponentChangesOnlyIt) {
  auto* v = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(12));
  *v = {1.0f, 1.0f, 1.0f};
  // The vector goes on the stack by reference, so field 513 can narrow it to the y component and
  // the assignment, keyword 2200, writes through to v. A pushed copy would leave v unchanged.
  AI_PushValueRef({AI_C_TypeRow_Vector, reinterpret_cast<u8*>(v)});
  Node(4, 513);
  AI_PushFloat(2.0f);
  Node(2, 2200);
  EXPECT_EQ(v->x, 1.0f);
  EXPECT_EQ(v->y, 2.0f);
  EXPECT_EQ(v->z, 1.0f);
  // The assignment takes both the target and the value off the stack and leaves no result.
  EXPECT_EQ(AI_gi_StackLevel, 0);
  MEM_Free(v);
}

TEST_F(AiFields, MessageFieldsPointIntoTheMessage) {
  auto* m = static_cast<AI_tdst_Message*>(MEM_AllocZeroed(sizeof(AI_tdst_Message)));
  const i16 msgRow = static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Message]);
  AI_PushValueRef({msgRow, reinterpret_cast<u8*>(m)});
  Node(4, 515);
  // The row must be checked before TopWord, which pops the entry.
  EXPECT_EQ(AI_TopEntry()->w_Row, AI_gaw_IdToRow[AI_C_Type_GameObject]);
  EXPECT_EQ(TopWord(), 0u);  // a null sender stays null
  AI_PushValueRef({msgRow, reinterpret_cast<u8*>(m)});
  // Here the field result is not read but serves as the target of the assignment, which shows that
  // it refers to the message itself.
  Node(4, 516);
  AI_PushInt(42);
  Node(2, 2200);
  EXPECT_EQ(m->i_Id, 42);
  MEM_Free(m);
}

// Every message field reads the word at its own member of the message.
TEST_F(AiFields, EachMessageFieldReadsItsOwnMember) {
  auto* m = static_cast<AI_tdst_Message*>(MEM_AllocZeroed(sizeof(AI_tdst_Message)));
  u32 words[sizeof(AI_tdst_Message) / 4];
  // Each word gets a different value, so a read from a wrong offset cannot match by chance. Field
  // 518 at offset 20, for example, must give word 5, 0x11050505.
  for (u32 i = 0; i < std::size(words); ++i) words[i] = 0x11000000u + i * 0x00010101u;
  std::memcpy(static_cast<void*>(m), words, sizeof(words));
  const i16 msgRow = static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Message]);
  // Ids do not follow the order of the members: 516 sits last, at offset 48. For a field wider
  // than a word only the first word is compared.
  const struct {
    u16 id;
    u32 offset;
  } fields[] = {{515, 0},  {521, 4},  {517, 8},  {518, 20}, {519, 32},
                {520, 36}, {522, 40}, {523, 44}, {516, 48}};
  for (const auto& f : fields) {
    AI_PushValueRef({msgRow, reinterpret_cast<u8*>(m)});
    Node(4, f.id);
    EXPECT_EQ(TopWord(), words[f.offset / 4]) << f.id;
  }
  EXPECT_EQ(AI_gi_StackLevel, 0);
  MEM_Free(m);
}

// A keyword, function or field node naming no row of its table is passed
// over: the next node follows and the stack is left alone.
TEST_F(AiFields, NodesNamingNoRowOfTheirTableArePassedOver) {
  for (u16 category : {2, 3, 4}) {
    const i32 rows = AI_GetTable(category).i_NbRows;
    // The three rows are one below the table, the first one past its end and the largest a node's
    // 16-bit row can hold.
    for (i32 row : {-1, rows, 32767}) {
      // The second node is only there to give the returned pointer an address to match; it is not
      // evaluated.
      AI_tdst_Node n[2] = {{0, static_cast<i16>(row), 0, static_cast<u8>(AI_gaw_IdToRow[category])}, {}};
      EXPECT_EQ(AI_gast_Categories[n[0].uc_Category].pfn_Eval(&n[0]), &n[1]) << category << " " << row;
      EXPECT_EQ(AI_gi_StackLevel, 0);
    }
  }
}

TEST_F(AiFields, ExtraPartFieldsOfTheMainActorAndOfObjectsWithout) {
  OBJ_tdst_GameObject* hero =
      OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_ExtraData);
  hero->pst_Behaviour->pst_ExtraData = static_cast<OBJ_tdst_ExtraData*>(MEM_AllocZeroed(sizeof(OBJ_tdst_ExtraData)));
  hero->pst_Behaviour->pst_ExtraData->aul_Head[0] = 0x1234;
  OBJ_gpst_MainActor = hero;
  // The object value 1 is a code for the main actor, not an address, so the field must read from
  // hero although no pointer to it is pushed.
  const u32 code = 1;
  const i16 objRow = static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]);
  AI_PushValue(&code, objRow);
  Node(4, 550);
  EXPECT_EQ(TopWord(), 0x1234u);
  // Without the extra part: reads 0, writes go nowhere.
  OBJ_tdst_GameObject* plain = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  const u32 w = plat::PtrToWord(plain);
  AI_PushValue(&w, objRow);
  // The value 9 is assigned and the field is then read again: a result of 0 shows that the write
  // was dropped and not kept somewhere.
  Node(4, 564);
  AI_PushInt(9);
  Node(2, 2200);
  AI_PushValue(&w, objRow);
  Node(4, 564);
  EXPECT_EQ(TopWord(), 0u);
  OBJ_GameObject_Remove(hero, 0);
  OBJ_GameObject_Remove(plain, 0);
}

// Every field of the extra part reads the value at its own place there,
// with its own type.
TEST_F(AiFields, EachExtraFieldReadsItsOwnMember) {
  OBJ_tdst_GameObject* o =
      OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_ExtraData);
  auto* extra = static_cast<OBJ_tdst_ExtraData*>(MEM_AllocZeroed(sizeof(OBJ_tdst_ExtraData)));
  o->pst_Behaviour->pst_ExtraData = extra;
  u32 words[sizeof(OBJ_tdst_ExtraData) / 4];
  // The words are distinct bit patterns, also where the members are floats or pointers. They are
  // compared as raw bytes and not interpreted by the test.
  for (u32 i = 0; i < std::size(words); ++i) words[i] = 0x22000000u + i * 0x00010101u;
  std::memcpy(static_cast<void*>(extra), words, sizeof(words));
  const u32 w = plat::PtrToWord(o);
  const i16 objRow = static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]);
  const struct {
    u16 id;
    u32 offset;
    i32 type;
  } fields[] = {{550, 0, AI_C_Type_Int},         {551, 4, AI_C_Type_Int},         {552, 8, AI_C_Type_Int},
                {553, 12, AI_C_Type_Float},      {554, 16, AI_C_Type_Float},      {555, 20, AI_C_Type_Vector},
                {556, 32, AI_C_Type_Vector},     {557, 44, AI_C_Type_GameObject}, {558, 48, AI_C_Type_GameObject},
                {559, 52, AI_C_Type_Network},    {560, 56, AI_C_Type_Network},    {561, 60, AI_C_Type_TextRef},
                {562, 68, AI_C_Type_TextRef},    {564, 76, AI_C_Type_Int},        {563, 84, AI_C_Type_Int}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.id);
    AI_PushValue(&w, objRow);
    Node(4, f.id);
    // The field must replace the object value with its own, so exactly one entry remains.
    ASSERT_EQ(AI_gi_StackLevel, 1);
    const AI_tdst_StackEntry e = AI_PopEntry();
    EXPECT_EQ(e.w_Row, AI_gaw_IdToRow[f.type]);
    // The size comes from the popped row, so a vector or a text reference is compared in full.
    // Field 561 at offset 60, for instance, covers words 15 and 16.
    const u32 size = AI_TypeRowSize(e.w_Row);
    EXPECT_EQ(std::memcmp(AI_gac_StackValues + AI_gi_StackOffset, &words[f.offset / 4], size), 0);
  }
  OBJ_GameObject_Remove(o, 0);
}

TEST_F(AiFields, TextFunctions) {
  PushRef(0xFFFFFFFFu, 0);
  Node(3, 13501);
  ASSERT_NE(TopString(), nullptr);
  // The first call's argument and result are both gone from the stack, so the reference is pushed
  // again.
  PushRef(0xFFFFFFFFu, 0);
  Node(3, 13501);
  EXPECT_STREQ(TopString(), "");
  PushRef(0xFFFFFFFFu, 0);
  Node(3, 13502);
  EXPECT_EQ(TopWord(), 0u);
  // A bank that is not loaded.
  AI_PushInt(0x12345678);
  AI_PushInt(3);
  Node(3, 13505);
  AI_tdst_StackEntry e = AI_PopEntry();
  AI_tdst_TextRef ref;
  // A text reference is two words, key and index, so it is copied directly; TopWord would return
  // only the key.
  std::memcpy(&ref, AI_gac_StackValues + AI_gi_StackOffset, 8);
  EXPECT_EQ(ref.ul_Key, 0xFFFFFFFFu);
  EXPECT_EQ(ref.l_Index, 0);
  EXPECT_EQ(e.w_Row, AI_gaw_IdToRow[AI_C_Type_TextRef]);
  struct Case {
    const char* a;
    const char* b;
    u32 equal;
  } cases[] = {{"abc", "abc", 1}, {"abc", "abd", 0}, {"", "", 1}, {nullptr, "", 0}};
  // The last case fixes that a null string is not equal to an empty one, although two empty
  // strings are equal.
  for (const auto& c : cases) {
    PushString(c.a);
    PushString(c.b);
    Node(3, 13600);
    EXPECT_EQ(TopWord(), c.equal) << (c.a ? c.a : "null") << " " << c.b;
  }
  PushString("abc");
  Node(3, 13601);
  EXPECT_EQ(TopWord(), 3u);
  PushString("a\xE9");
  AI_PushInt(1);
  Node(3, 13602);
  // The byte 0xE9 is 233 unsigned and 233 - 256 = -23 as a signed character.
  EXPECT_EQ(static_cast<i32>(TopWord()), -23);  // sign-extended
  PushString("abc");
  // Index 7 lies past the three characters of the string, and the result is 0.
  AI_PushInt(7);
  Node(3, 13602);
  EXPECT_EQ(TopWord(), 0u);
  // TEXTIsNull on the object value 0.
  const u32 zero = 0;
  AI_PushValue(&zero, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]));
  Node(3, 13503);
  // The result has the int type although the argument was an object, so the node must change the
  // row as well as the value.
  EXPECT_EQ(AI_TopEntry()->w_Row, AI_C_TypeRow_Int);
  EXPECT_EQ(TopWord(), 1u);
  EXPECT_EQ(AI_gi_StackLevel, 0);
}

}  // namespace

}  // namespace ai_fields_text_test
