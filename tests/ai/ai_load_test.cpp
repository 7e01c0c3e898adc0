// Loading, relocating, initialising and freeing the AI files.
#if defined(TARVEK_ASAN)
#include <sanitizer/lsan_interface.h>
#endif
#include <cstring>
#include <iterator>
#include <string>

#include "ai_fixture.h"
#include "base/log/log.h"
#include "engine/loading/loader_thread.h"
#include "platform/message_box.h"
#include "bigfile/big_writer.h"
#include "sound/sndi/sndi.h"
#include "support/damage.h"
#include "support/live_blocks.h"

namespace ai_load_test {

namespace {

using aitest::AiTest;
using aitest::Bytes;
using aitool::DynFunction;
using aitool::Form;
using aitool::Function;
using aitool::ModelEntry;
using aitool::Node;
using aitool::Var;
using aitool::Vars;

// Keys the tests store their files under. No bigfile here ever holds kMissing. The node text of
// the relocation test spells out kInstance, kModel, kVars, kOfc2 and kMissing as numbers, so
// changing one of these means changing that text too.
constexpr u32 kInstance = 0x6D000001u;
constexpr u32 kModel = 0x6D000002u;
constexpr u32 kVars = 0x6D000003u;
constexpr u32 kOfc1 = 0x6D000004u;
constexpr u32 kOfc2 = 0x6D000005u;
constexpr u32 kTtt = 0x6D000006u;
constexpr u32 kModel2 = 0x6D000007u;
constexpr u32 kOwnVars = 0x6D000008u;
constexpr u32 kInstance2 = 0x6D000009u;
constexpr u32 kMissing = 0x6D0000FFu;

// Turns node text into a function. A text that doesn't assemble marks the test as failed and
// prints the error, but the test goes on with whatever was built.
Function Assembled(const std::string& text) {
  Function f;
  std::string error;
  EXPECT_TRUE(aitool::Assemble(text, &f, &error)) << error;
  return f;
}

// ---------------------------------------------------------------------------
// ".ofc"

TEST_F(AiTest, FunctionKeepsItsNodesAndEndsItsStringsWithZero) {
  Function f = Assembled("const int 5\nconst string \"hi\"\nend\n");
  f.sizeLocals = 24;
  f.strings.back() = 'X';  // the loader forces the last byte to 0
  // One editor node and two editor records are added to see that they stay out of the result: the
  // node count below is still 3.
  f.editorNodes = {Node{1, 2, 3, 4}};
  f.editorRecords = 2;
  bigtool::BigFileBuilder b;
  b.AddFile(kOfc1, aitool::FunctionFile(f));
  Open(b);
  LOA_gb_DynamicLoading = 0;  // the editor records are read too
  auto* fn = Load<AI_tdst_Function>(kOfc1, AI_LoadFunction);
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn->ul_SizeLocals, 24u);
  EXPECT_EQ(fn->w_RefCount, 1);
  ASSERT_EQ(fn->ul_NbNodes, 3u);
  EXPECT_EQ(fn->pst_Nodes[0].l_Value, 5);
  // Loading alone keeps the file's type ids and categories, here 33 for int and 31 for the end.
  // They become table rows only when the model is relocated.
  EXPECT_EQ(fn->pst_Nodes[0].w_Param, 33);
  EXPECT_EQ(fn->pst_Nodes[2].uc_Category, 31);
  // "hi" and its zero make 3 bytes, so the forced last byte restores the zero that the X replaced.
  ASSERT_EQ(fn->ul_DataSize, 3u);
  EXPECT_EQ(std::string(fn->pc_Data.get(), 3), std::string("hi\0", 3));
  EXPECT_EQ(fn->p_Native, nullptr);
}

// The editor records after the strings are optional: a file without them
// loads whether or not the loader would read them.
TEST_F(AiTest, EditorRecordsAreOptionalInEitherLoadingMode) {
  struct Case {
    u32 records;
    u8 dynamic;
  } cases[] = {{0, 0}, {0, 1}, {2, 0}, {2, 1}};
  bigtool::BigFileBuilder b;
  for (const Case& c : cases) {
    Function f = Assembled("const int 7\nconst string \"ok\"\nend\n");
    f.editorRecords = c.records;
    // The key is the case's position in the table added to a base; the loading loop below works it
    // out the same way.
    b.AddFile(0x6D000100u + static_cast<u32>(&c - cases), aitool::FunctionFile(f));
  }
  Open(b);
  const auto dynamic = LOA_gb_DynamicLoading;
  for (const Case& c : cases) {
    LOA_gb_DynamicLoading = c.dynamic;
    auto* fn = Load<AI_tdst_Function>(0x6D000100u + static_cast<u32>(&c - cases), AI_LoadFunction);
    ASSERT_NE(fn, nullptr) << c.records << " " << int{c.dynamic};
    EXPECT_EQ(fn->pst_Nodes[0].l_Value, 7);
    EXPECT_EQ(std::string(fn->pc_Data.get(), 3), std::string("ok\0", 3));
  }
  LOA_gb_DynamicLoading = dynamic;
}

TEST_F(AiTest, TwoModelsListingOneFunctionShareIt) {
  bigtool::BigFileBuilder b;
  b.AddFile(kOfc1, aitool::FunctionFile(Assembled("end")));
  b.AddFile(kModel, aitool::ModelFile({{kOfc1, ".ofc"}}));
  b.AddFile(kModel2, aitool::ModelFile({{kOfc1, ".ofc"}}));
  Open(b);
  // Both models in one pass, and a third after the function is loaded.
  LOA_AddRequest(kModel, nullptr, AI_LoadModel, LOA_kMustExist);
  // Both models are requested before anything is resolved, so the function is asked for a second
  // time while it may not be loaded yet.
  LOA_AddRequest(kModel2, nullptr, AI_LoadModel, LOA_kMustExist);
  LOA_Resolve();
  auto* m1 = static_cast<AI_tdst_Model*>(LOA_PosToAddress(BIG_KeyToPos(kModel)));
  auto* m2 = static_cast<AI_tdst_Model*>(LOA_PosToAddress(BIG_KeyToPos(kModel2)));
  ASSERT_EQ(m1->ul_NbFunctions, 1u);
  AI_tdst_Function* shared = m1->ppst_Functions[0].get();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(m2->ppst_Functions[0].get(), shared);
  // Each model slot counts as one user, so two models give 2, on a single record.
  EXPECT_EQ(shared->w_RefCount, 2);
}

TEST_F(AiTest, StreamWithCompiledModelsSkipsTheNodes) {
  // The last entry, with key 0xFFFFFFFF, ends the table. The first gives kOfc1 a native function,
  // which is what lets the loader do without its nodes.
  static const AI_tdst_CompiledLink links[] = {
      {kOfc1, [](AI_tdst_Function*, i32*, u32, i32) -> u32 { return 1000; }},
      {0x12345678u, nullptr},
      {0xFFFFFFFFu, nullptr},
  };
  for (bool compiled : {true, false}) {
    SCOPED_TRACE(compiled);
    LOA_InitTables();
    if (compiled) AI_SetCompiledLinks(links, 3);
    else AI_SetCompiledLinks(nullptr, 0);
    Function f = Assembled("const int 1\nconst string \"abc\"\nend");
    Form stream{true, false};
    // In stream form the instance, its model and the function travel together as records of one
    // compressed file, stored under a key derived from the instance's. All three must be in it, as
    // this bigfile holds nothing else.
    std::vector<bigtool::StreamRecord> records = {
        {kInstance, aitool::InstanceFile(kModel, 0, stream)},
        {kModel, aitool::ModelFile({{kOfc1, ".ofc"}}, stream)},
        {kOfc1, aitool::FunctionFile(f, stream)},
    };
    bigtool::BigFileBuilder b;
    b.AddFile(bigtool::StreamKeyFor(kInstance, false),
              bigtool::CompressedStreamFile(bigtool::StreamRecords(records), bigtool::BlockMode::kBest));
    // The loop opens a new bigfile for each pass, so the one before has to be closed first.
    if (opened_) BIG_Close();
    Open(b);
    LOA_BeginSpeedMode(kInstance, 0);
    auto* inst = Load<AI_tdst_Instance>(kInstance, AI_LoadInstance);
    LOA_EndSpeedMode();
    ASSERT_NE(inst, nullptr);
    ASSERT_NE(inst->pst_Model, nullptr);
    AI_tdst_Function* fn = inst->pst_Model->ppst_Functions[0].get();
    ASSERT_NE(fn, nullptr);
    // With compiled models the function has a native address and no nodes, otherwise the reverse.
    // Its strings are kept in both cases, as the next check shows.
    EXPECT_EQ(fn->pst_Nodes == nullptr, compiled);
    EXPECT_EQ(fn->p_Native != nullptr, compiled);
    EXPECT_STREQ(fn->pc_Data.get(), "abc");
    // Without compiled models the model starts with one count that no instance ever gives back, so
    // it is never freed with its instances.
    EXPECT_EQ(inst->pst_Model->w_RefCount, compiled ? 0 : 1);
  }
}

// ---------------------------------------------------------------------------
// ".ova"

Vars EveryKind() {
  // Builds one variable of each shape the loader tells apart: one word, three floats, a 13-word
  // message, two words, 64-bit values, an array without dimensions and one with two. Track 0 and a
  // reflex name kOfc1, so a test that loads the result must supply that function or clear both.
  Vars v;
  v.header = 0xABCD;
  v.vars.push_back(Var{"life", 33, 1, {}, {7}, 0x10});
  v.vars.push_back(Var{"dir", 37, 1, {}, {aitool::FloatWord(1.5f), aitool::FloatWord(-2.0f), aitool::FloatWord(3.0f)}});
  Var msg{"msg", 41};
  for (u32 i = 0; i < 13; ++i) msg.words.push_back(0x100 + i);
  v.vars.push_back(msg);
  v.vars.push_back(Var{"txt", 44, 1, {}, {0x11223344u, 9}});
  // Each 64-bit value is given low word first: 0x89ABCDEF, 0x01234567 stands for
  // 0x0123456789ABCDEF.
  v.vars.push_back(Var{"big", 50, 2, {}, {0x89ABCDEFu, 0x01234567u, 5, 6}, 0x20});
  v.vars.push_back(Var{"five", 33, 5, {}, {1, 2, 3, 4, 5}});
  // The top two bits of the count word hold the number of dimensions and the rest the number of
  // elements. Here that is 2 dimensions and 6 elements, stored as the dimension words 2 and 3
  // followed by six values.
  v.vars.push_back(Var{"grid", 34, (2u << 30) | 6, {2, 3}, {}});
  v.tracks[0] = kOfc1;
  v.reflexes = {0, kOfc1};
  return v;
}

TEST_F(AiTest, VariablesOfEveryKindInBothByteOrdersAndForms) {
  for (int form = 0; form < 4; ++form) {
    // The two low bits of the counter pick stream form and byte order independently, so four
    // passes cover each combination.
    Form f{(form & 1) != 0, (form & 2) != 0};
    SCOPED_TRACE(form);
    LOA_InitTables();
    // The loader learns the byte order from this global, so it must agree with the form the files
    // are written in.
    LOA_gb_BigEndianData = f.bigEndian;
    bigtool::BigFileBuilder b;
    Vars want = EveryKind();
    Bytes vars = aitool::VarsFile(want, f);
    Bytes ofc = aitool::FunctionFile(Assembled("end"), f);
    if (f.stream) {
      // A stream load finds the function only if it is a record of the same stream; in the plain
      // form it is a file of its own.
      std::vector<bigtool::StreamRecord> records = {{kVars, vars}, {kOfc1, ofc}};
      b.AddFile(bigtool::StreamKeyFor(kVars, false),
                bigtool::CompressedStreamFile(bigtool::StreamRecords(records), bigtool::BlockMode::kStored));
    } else {
      b.AddFile(kVars, vars);
      b.AddFile(kOfc1, ofc);
    }
    if (opened_) BIG_Close();
    Open(b);
    if (f.stream) LOA_BeginSpeedMode(kVars, 0);
    auto* v = Load<AI_tdst_Vars>(kVars, AI_ul_CallbackLoadVars);
    LOA_EndSpeedMode();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ul_Header, 0xABCDu);
    ASSERT_EQ(v->ul_NbDescriptors, 7u);
    EXPECT_EQ(v->pst_Descriptors[0].uw_Flags, 0x10);
    EXPECT_EQ(v->pst_Descriptors[4].w_Type, 50);
    // Each variable has two words in the hash table, the hash of its name and a second word that
    // is 0 here. Variable 2 therefore starts at word 4.
    EXPECT_EQ(v->pul_NameHashes[2 * 2], aitool::NameHash("msg"));
    EXPECT_EQ(v->pul_NameHashes[2 * 2 + 1], 0u);
    const u8* p = v->pc_InitBuffer.get();
    // The values lie one after another without gaps, at offsets 0, 4, 16, 68, 76, 92 and 112, and
    // end at 144. The offsets in the checks below come from this sum.
    ASSERT_EQ(v->ul_InitSize, 4u + 12 + 52 + 8 + 16 + 20 + 8 + 24);
    EXPECT_EQ(Word(p, 0), 7u);
    float y;
    std::memcpy(&y, p + 8, 4);
    EXPECT_EQ(y, -2.0f);
    EXPECT_EQ(Word(p, 16), 0x100u);
    // The last of the 13 message words is at 16 + 48 = 64 and holds 0x100 + 12 = 0x10C.
    EXPECT_EQ(Word(p, 16 + 48), 0x10Cu);
    EXPECT_EQ(Word(p, 68), 0x11223344u);
    EXPECT_EQ(Word(p, 72), 9u);
    u64 big;
    std::memcpy(&big, p + 76, 8);
    EXPECT_EQ(big, 0x0123456789ABCDEFull);
    std::memcpy(&big, p + 84, 8);
    EXPECT_EQ(big, 0x0000000600000005ull);
    // Count word 5: five elements and no dimension words.
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(Word(p, 92 + 4 * i), i + 1);
    // Two dimension words first.
    EXPECT_EQ(Word(p, 112), 2u);
    EXPECT_EQ(Word(p, 116), 3u);
    // Loading replaces the function keys of tracks and reflexes with record addresses; key 0
    // becomes null but keeps its place.
    EXPECT_EQ(v->apst_TrackFunctions[0].get(), LOA_PosToAddress(BIG_KeyToPos(kOfc1)));
    EXPECT_EQ(v->apst_TrackFunctions[1].get(), nullptr);
    ASSERT_EQ(v->ul_NbReflexes, 2u);
    EXPECT_EQ(v->ppst_Reflexes[0].get(), nullptr);
    // The same key in a track and in a reflex leads to one shared record.
    EXPECT_EQ(v->ppst_Reflexes[1].get(), v->apst_TrackFunctions[0].get());
  }
}

// Each one-word type of the variables file loads its word in its place.
TEST_F(AiTest, EveryOneWordVariableTypeLoads) {
  // The wider types 37, 41, 44 and 50 are left out; EveryKind covers them.
  const i32 types[] = {32, 33, 34, 38, 39, 40, 42, 43, 45, 46, 47, 48};
  Vars want;
  // Each value is 0x1000 plus its type, for example 0x1021 for type 33, so a word loaded into the
  // wrong place shows up as another type's.
  for (i32 t : types) want.vars.push_back(Var{"v" + std::to_string(t), t, 1, {}, {0x1000u + static_cast<u32>(t)}});
  bigtool::BigFileBuilder b;
  b.AddFile(kVars, aitool::VarsFile(want));
  Open(b);
  auto* v = Load<AI_tdst_Vars>(kVars, AI_ul_CallbackLoadVars);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->ul_NbDescriptors, std::size(types));
  ASSERT_EQ(v->ul_InitSize, 4u * std::size(types));
  for (u32 i = 0; i < std::size(types); ++i) {
    EXPECT_EQ(v->pst_Descriptors[i].w_Type, types[i]);
    EXPECT_EQ(Word(v->pc_InitBuffer.get(), 4 * i), 0x1000u + static_cast<u32>(types[i])) << types[i];
  }
}

// The variables file of EveryKind's first variable, written by hand from the
// format's table, matches the writer's and loads alike.
TEST_F(AiTest, HandWrittenVariablesAndFunctionLoadLikeTheWriters) {
  // The bytes are spelled out so that the test writer is itself checked against the format;
  // otherwise a mistake shared by writer and loader would go unnoticed.
  Bytes ova = {
      0x01, 0, 0, 0,                                 // header
      12, 0, 0, 0,                                   // D
      0, 0, 0, 0, 1, 0, 0, 0, 33, 0, 0x10, 0,        // offset 0, count 1, Int, flags 0x10
      1, 0, 0, 0,                                    // H
  };
  // The array is filled up with zeros to the full 30 bytes a name takes in the file.
  const char name[30] = "life";
  ova.insert(ova.end(), name, name + 30);
  ova.insert(ova.end(), {0, 0, 0, 0});               // 4 bytes after the name
  ova.insert(ova.end(), {1, 0, 0, 0, 0, 0, 0, 0});   // E = 1, 4 bytes
  ova.insert(ova.end(), {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ova.insert(ova.end(), {'h', 'p', 0});              // the record's first text
  ova.insert(ova.end(), {4, 0, 0, 0, 7, 0, 0, 0});   // S, the value
  for (int i = 0; i < 20; ++i) ova.push_back(0);     // five track keys
  Vars w;
  w.header = 1;
  w.vars.push_back(Var{"life", 33, 1, {}, {7}, 0x10, -1, "hp"});
  // The comparison covers whole files, so lengths and filler bytes must agree as well as the
  // values.
  EXPECT_EQ(aitool::VarsFile(w), ova);

  // N counts bytes, not nodes: two nodes of 8 bytes make 16. A node is a 4-byte value, a 2-byte
  // parameter, a flag byte and the category.
  Bytes ofc = {
      8, 0, 0, 0,                        // size of the locals
      16, 0, 0, 0,                       // N
      5, 0, 0, 0, 33, 0, 0, 1,           // const int 5
      0, 0, 0, 0, 0, 0, 0, 31,           // end
      0, 0, 0, 0,                        // M
      2, 0, 0, 0, 'a', 'b',              // L and the strings
  };
  Function f = Assembled("const int 5\nend");
  f.sizeLocals = 8;
  f.strings = {'a', 'b'};
  EXPECT_EQ(aitool::FunctionFile(f), ofc);

  bigtool::BigFileBuilder b;
  b.AddFile(kVars, ova);
  b.AddFile(kOfc1, ofc);
  Open(b);
  auto* v = Load<AI_tdst_Vars>(kVars, AI_ul_CallbackLoadVars);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Word(v->pc_InitBuffer.get(), 0), 7u);
  EXPECT_EQ(v->pul_NameHashes[0], aitool::NameHash("life"));
  auto* fn = Load<AI_tdst_Function>(kOfc1, AI_LoadFunction);
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn->ul_NbNodes, 2u);
  // The stored strings are 'a' and 'b' with no zero. The loader overwrites the last byte, so 'b'
  // is lost and "a" remains.
  EXPECT_STREQ(fn->pc_Data.get(), "a");
}

// An unknown type id isn't handled like a damaged file: the loader stops with a message instead of
// logging an error and leaving the record null.
TEST_F(AiTest, UnsupportedVariableTypeStops) {
  Vars v;
  v.vars.push_back(Var{"t", 124, 1, {}, {1, 2, 3}});
  bigtool::BigFileBuilder b;
  b.AddFile(kVars, aitool::VarsFile(v));
  Open(b);
  EXPECT_EQ(test::RunCatchingStops([&] { LoadKey(kVars, AI_ul_CallbackLoadVars); }),
            "AI_ul_CallbackLoadVars: Unsupported type");
  // The stop broke off a load halfway, so the loading tables are set up anew.
  LOA_InitTables();
}

// Damaged variables files: refused with an error line, their record null.
TEST_F(AiTest, BadVariablesFilesAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Vars good = EveryKind();
  // With no function keys left, the cases need no other file, and a refusal can come only from the
  // damage.
  good.tracks[0] = 0;
  good.reflexes.clear();
  Bytes valid = aitool::VarsFile(good);
  std::vector<Case> cases;
  // The file ends with five 4-byte track keys, 20 bytes. Cutting 21 takes all of them and the last
  // byte of the values.
  cases.push_back({"truncated", Bytes(valid.begin(), valid.begin() + static_cast<long>(valid.size() - 21))});
  Vars names = good;
  // Seven descriptors but a name count of 6.
  names.nameCount = 6;
  cases.push_back({"H other than D/12", aitool::VarsFile(names)});
  Vars small = good;
  // The values take 144 bytes, so with a size of 40 the later variables lie outside it.
  small.valueSize = 40;
  cases.push_back({"values beyond S", aitool::VarsFile(small)});
  Vars offset = good;
  offset.vars[0].offset = 1000;
  cases.push_back({"offset beyond S", aitool::VarsFile(offset)});
  Vars far = good;
  // The offset is inside the declared size, so comparing those two is not enough to refuse the
  // file; the size must also be held against the bytes really present.
  far.vars.back().offset = 0x40000000;
  far.valueSize = 0x40000100;
  cases.push_back({"offset and S far beyond the values", aitool::VarsFile(far)});
  Vars big = good;
  big.valueSize = 0x7FFFFFF0;
  cases.push_back({"S far beyond the values", aitool::VarsFile(big)});
  // D, the byte size of the descriptors, is the little-endian word at bytes 4 to 7. Setting its
  // lowest and highest bytes makes it 0x7F0000F0, far more than the file holds.
  Bytes hugeD = valid;
  hugeD[4] = 0xF0;
  hugeD[7] = 0x7F;
  cases.push_back({"huge D", hugeD});
  Bytes oddD = valid;
  oddD[4] = 13;
  cases.push_back({"D not a multiple of 12", oddD});
  bigtool::BigFileBuilder b;
  // Keys are 0x100 apart, the first case at kVars + 0x100. The valid file keeps kVars itself, and
  // the empty one lies well above the last case.
  for (size_t i = 0; i < cases.size(); ++i) b.AddFile(kVars + static_cast<u32>(0x100 * (i + 1)), cases[i].bytes);
  b.AddFile(kVars, valid);
  constexpr u32 kEmpty = kVars + 0x10000;
  b.AddFile(kEmpty, Bytes{});
  Open(b);
  // The undamaged file loads first, which shows that the refusals below come from the changes and
  // not from the common base.
  EXPECT_NE(Load<AI_tdst_Vars>(kVars, AI_ul_CallbackLoadVars), nullptr);
  // An empty file is a record without variables, not a damaged one.
  const auto* empty = Load<AI_tdst_Vars>(kEmpty, AI_ul_CallbackLoadVars);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->ul_NbDescriptors, 0u);
  // Up to here nothing may have been logged as corrupt; the empty file in particular is no error.
  EXPECT_EQ(Log().find("corrupt"), std::string::npos);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const u32 key = kVars + static_cast<u32>(0x100 * (i + 1));
    EXPECT_EQ(Load<AI_tdst_Vars>(key, AI_ul_CallbackLoadVars), nullptr);
    // The expected line carries the case's own key, so a line logged for an earlier case can't
    // satisfy a later one.
    char line[96];
    std::snprintf(line, sizeof line, "[Error] AI_ul_CallbackLoadVars() - corrupt AI file (%08x)\n", key);
    EXPECT_NE(Log().find(line), std::string::npos);
  }
}

TEST_F(AiTest, DamagedFilesNeverReadPastTheirEnd) {
  Vars v = EveryKind();
  // Cleared so that the undamaged parts ask for no function file.
  v.tracks[0] = 0;
  v.reflexes.clear();
  Function f = Assembled("const string \"abc\"\nconst int 4\nend");
  struct Kind {
    Bytes valid;
    LOA_tdpfnLoader loader;
  } kinds[] = {{aitool::VarsFile(v), AI_ul_CallbackLoadVars},
               {aitool::FunctionFile(f), AI_LoadFunction},
               {aitool::InstanceFile(0, 0), AI_LoadInstance},
               {aitool::ModelFile({{0, ".ofc"}, {0, ".ova"}}), AI_LoadModel}};
  // Each loader gets many damaged copies of one valid file. No result is compared here: a load, a
  // refusal and a stop are all accepted, and the test is about getting through them without
  // reading outside the data.
  for (auto& kind : kinds) {
    std::vector<test::Damaged> copies = test::DamagedCopies(kind.valid, 7, 32, 48);
    bigtool::BigFileBuilder b;
    for (size_t i = 0; i < copies.size(); ++i) b.AddFile(0x6E000000u + static_cast<u32>(i), copies[i].bytes);
    if (opened_) BIG_Close();
    Open(b);
    // The kinds use the same keys one after another, so records of the kind before must be
    // forgotten or they would be found in place of the new files.
    LOA_InitTables();
    for (size_t i = 0; i < copies.size(); ++i) {
      SCOPED_TRACE(copies[i].what);
      // A damaged type may stop by design; a damaged key may name a file
      // the bigfile lacks.
      test::RunCatchingStops([&] { LoadKey(0x6E000000u + static_cast<u32>(i), kind.loader); });
      // Done after each copy, because a stop can leave the tables in the middle of a load.
      LOA_InitTables();
    }
  }
}

// A function file cut short anywhere, inside a field or between two, is
// refused: none of its fields is optional (without editor records). A refused
// file keeps none of the blocks its load took.
TEST_F(AiTest, AFunctionFileCutShortAnywhereIsRefused) {
  Function f = Assembled("const string \"abc\"\nconst int 4\nend");
  const Bytes valid = aitool::FunctionFile(f);
  bigtool::BigFileBuilder b;
  // The low part of the key is the length of the cut, and the failure message prints that length;
  // the whole file takes the free key at 0.
  for (size_t cut = 1; cut < valid.size(); ++cut)
    b.AddFile(0x6F000000u + static_cast<u32>(cut), Bytes(valid.begin(), valid.begin() + static_cast<long>(cut)));
  b.AddFile(0x6F000000u, valid);
  Open(b);
  EXPECT_NE(Load<AI_tdst_Function>(0x6F000000u, AI_LoadFunction), nullptr);
  // Counted after the whole file has loaded, so that its record, which stays, is part of the
  // starting number.
  const u32 before = test::LiveEngineBlocks();
  for (size_t cut = 1; cut < valid.size(); ++cut)
    EXPECT_EQ(Load<AI_tdst_Function>(0x6F000000u + static_cast<u32>(cut), AI_LoadFunction), nullptr) << cut;
  EXPECT_EQ(test::LiveEngineBlocks(), before);
}

// ---------------------------------------------------------------------------
// ".ttt"

TEST_F(AiTest, TranslationTableTextDeclaresItsFunctions) {
  // Each entry gives an index, an id, the model and file keys, the return type and the parameter
  // types. The first is id 70 with two parameters, 33 and 34.
  std::vector<DynFunction> fns = {{0, 70, kModel, kOfc1, 33, {33, 34}}, {0, 71, kModel, kOfc2, 0, {}}};
  std::string text = aitool::TranslationText(fns);
  const u8* d = reinterpret_cast<const u8*>(text.data());
  // A null result means no error; otherwise the parser returns the message text.
  EXPECT_EQ(AI_ParseTranslationTable(d, static_cast<u32>(text.size())), nullptr);
  ASSERT_EQ(AI_i_DynAIFunctionTTLevel, 2);
  AI_tdst_DynAIFunction* f = AI_FindDynAIFunction(70);
  ASSERT_NE(f, nullptr);
  // The index is the entry's place in the table, not its id: id 70 is declared first and gets 0.
  EXPECT_EQ(f->l_Index, 0);
  EXPECT_EQ(f->ul_ModelKey, kModel);
  EXPECT_EQ(f->ul_FileKey, kOfc1);
  EXPECT_EQ(f->l_NbParam, 2);
  EXPECT_EQ(f->l_ReturnType, 33);
  EXPECT_EQ(f->al_ParamType[1], 34);
  // A second table rewrites a known id in place.
  fns[0].fileKey = kOfc2;
  text = aitool::TranslationText({fns[0]});
  EXPECT_EQ(AI_ParseTranslationTable(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size())),
            nullptr);
  EXPECT_EQ(AI_i_DynAIFunctionTTLevel, 2);
  EXPECT_EQ(AI_FindDynAIFunction(70)->ul_FileKey, kOfc2);
}

TEST_F(AiTest, TranslationTableTextErrors) {
  // The spelling is part of what is compared and must stay exactly as the parser writes it.
  const std::string corrupt = "The Translation table is corupt. Remove all engine AI reference from AI menu";
  // A block is six lines: id, a free line, model, file, parameter count and return type, with the
  // parameter types between the last two. Text too short to hold a block, or with another version
  // number, declares nothing without an error; a block that is begun but wrong is an error.
  struct Case {
    const char* what;
    std::string text;
    const char* result;  // null: no error
    i32 declared;
  } cases[] = {
      {"first line without a line end", "Version #1", corrupt.c_str(), 0},
      {"version 2 declares nothing", "Version #2\nID=5\nx\nMODEL=1\nFile=2\nNBParam=0\nReturnType=0\n", nullptr, 0},
      {"fewer than three lines", "Version #1\nID=5\n", nullptr, 0},
      {"three lines: a block cut short", "Version #1\nID=5\nx\n", corrupt.c_str(), 0},
      {"a wrong line", "Version #1\nID=5\nx\nMODEL=1\nFiles:2\nNBParam=0\nReturnType=0\n", corrupt.c_str(), 0},
      {"a missing line", "Version #1\nID=5\nx\nMODEL=1\nFile=2\nNBParam=1\nReturnType=0\n", corrupt.c_str(), 0},
      {"blanks at the end", "Version #1\nID=5\nx\nMODEL=1\nFile=2\nNBParam=0\nReturnType=0\n \t\r\n\n", nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, as the declared count is checked as an absolute number.
    AI_FreeDynAIFunctionTT();
    const char* r = AI_ParseTranslationTable(reinterpret_cast<const u8*>(c.text.data()), static_cast<u32>(c.text.size()));
    if (c.result) {
      ASSERT_NE(r, nullptr);
      EXPECT_STREQ(r, c.result);
    } else {
      EXPECT_EQ(r, nullptr);
    }
    EXPECT_EQ(AI_i_DynAIFunctionTTLevel, c.declared);
  }
}

TEST_F(AiTest, TranslationTableLimits) {
  // Seventeen parameters: the block is refused, the next one declared.
  std::vector<DynFunction> fns = {{0, 1, kModel, kOfc1, 0, std::vector<i32>(17, 33)}, {0, 2, kModel, kOfc2, 0, {}}};
  std::string text = aitool::TranslationText(fns);
  EXPECT_EQ(AI_ParseTranslationTable(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size())),
            nullptr);
  EXPECT_EQ(AI_FindDynAIFunction(1), nullptr);
  EXPECT_NE(AI_FindDynAIFunction(2), nullptr);
  EXPECT_NE(Log().find("declares 17 parameters"), std::string::npos);
  AI_FreeDynAIFunctionTT();
  // The 4,097th descriptor.
  std::vector<DynFunction> many;
  // Ids 1000 to 5096, all different, so that each needs an entry of its own; a repeated id would
  // only rewrite one.
  for (i32 i = 0; i < 4097; ++i) many.push_back({0, 1000 + i, kModel, kOfc1, 0, {}});
  text = aitool::TranslationText(many);
  const char* r = AI_ParseTranslationTable(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()));
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r,
               "AI Engine Error: DynAIFunction:The maximum number of AI function is obtained. Please make the buffer "
               "bigger");
  // The table stays full at 4096: reaching the limit refuses the new entry but keeps those already
  // declared.
  EXPECT_EQ(AI_i_DynAIFunctionTTLevel, 4096);
  // The binary form stops at the 4,097th, as a failed assertion.
  AI_FreeDynAIFunctionTT();
  const Bytes bin = aitool::TranslationBinary(many);
  // The binary reader reports the overflow through a message box. Throwing from the hook leaves
  // the reader at that point, as it would otherwise carry on once the box returned.
  struct Stopped {};
  std::string stop, caption;
  const plat::MessageBoxHook before = plat::SetMessageBoxHook([&](const char* t, const char* c, u32) -> i32 {
#if defined(TARVEK_ASAN)
    __lsan_ignore_object(t);  // the stop's text is never freed once it unwinds
#endif
    stop = t ? t : "";
    caption = c ? c : "";
    throw Stopped{};
  });
  try {
    AI_ParseTranslationTable(bin.data(), static_cast<u32>(bin.size()));
  } catch (const Stopped&) {
  }
  // The earlier hook goes back in place before the checks, so that later stops reach it again.
  plat::SetMessageBoxHook(before);
  EXPECT_NE(stop.find("Too many Function defined"), std::string::npos) << stop;
  EXPECT_EQ(caption, ERR_AssertCaption(1));
  EXPECT_EQ(AI_i_DynAIFunctionTTLevel, 4096);
}

TEST_F(AiTest, TranslationTableBinaryFormsAndTheLoaderStop) {
  // The second entry repeats id 70 with another file, and all three carry the index 9, which the
  // table is not supposed to take over.
  std::vector<DynFunction> fns = {{9, 70, kModel, kOfc1, 33, {34}}, {9, 70, kModel, kOfc2, 0, {}},
                                  {9, 71, kModel, kOfc2, 0, std::vector<i32>(16, 1)}};
  for (int form = 0; form < 4; ++form) {
    Form f{(form & 1) != 0, (form & 2) != 0};
    SCOPED_TRACE(form);
    AI_FreeDynAIFunctionTT();
    // The reader takes the byte order from this global, both for a direct parse and for a load
    // from a stream.
    LOA_gb_BigEndianData = f.bigEndian;
    Bytes bin = aitool::TranslationBinary(fns, f);
    if (f.stream) {
      bigtool::BigFileBuilder b;
      std::vector<bigtool::StreamRecord> records = {{kTtt, bin}};
      b.AddFile(bigtool::StreamKeyFor(kTtt, false),
                bigtool::CompressedStreamFile(bigtool::StreamRecords(records), bigtool::BlockMode::kStored));
      if (opened_) BIG_Close();
      Open(b);
      LOA_BeginSpeedMode(kTtt, 0);
      // A translation table only fills the function table and leaves no record of its own, hence
      // the load without registering.
      LoadKey(kTtt, AI_LoadTranslationTable, LOA_kNoRegister);
      LOA_EndSpeedMode();
    } else {
      EXPECT_EQ(AI_ParseTranslationTable(bin.data(), static_cast<u32>(bin.size())), nullptr);
    }
    ASSERT_EQ(AI_i_DynAIFunctionTTLevel, 2);  // the known id is skipped
    // The first declaration of id 70 wins: kOfc1, not the kOfc2 of its repeat.
    EXPECT_EQ(AI_FindDynAIFunction(70)->ul_FileKey, kOfc1);
    EXPECT_EQ(AI_FindDynAIFunction(70)->al_ParamType[0], 34);
    // Id 71 gets index 1, its place after id 70, although its record says 9.
    EXPECT_EQ(AI_FindDynAIFunction(71)->l_Index, 1);
    EXPECT_EQ(AI_FindDynAIFunction(71)->l_NbParam, 16);
    // A table one byte short of its records is refused whole.
    if (!f.stream) {
      AI_FreeDynAIFunctionTT();
      // The entries before the cut are complete, yet none is kept. The result is null as well, so
      // the level of 0 is the only sign of the refusal.
      const Bytes cut(bin.begin(), bin.end() - 1);
      EXPECT_EQ(AI_ParseTranslationTable(cut.data(), static_cast<u32>(cut.size())), nullptr);
      EXPECT_EQ(AI_i_DynAIFunctionTTLevel, 0);
    }
  }
  // Compiled models linked in: the binary form is not read.
  static const AI_tdst_CompiledLink links[] = {{1, nullptr}, {0xFFFFFFFFu, nullptr}};
  AI_SetCompiledLinks(links, 2);
  AI_FreeDynAIFunctionTT();
  // The last pass of the loop left big-endian reading on, and the table written below uses the
  // default form.
  LOA_gb_BigEndianData = 0;
  Bytes bin = aitool::TranslationBinary(fns);
  EXPECT_EQ(AI_ParseTranslationTable(bin.data(), static_cast<u32>(bin.size())), nullptr);
  EXPECT_EQ(AI_i_DynAIFunctionTTLevel, 0);
  // A corrupt text table stops its loader.
  bigtool::BigFileBuilder b;
  b.AddFile(kTtt, aitest::Str("Version #1"));
  if (opened_) BIG_Close();
  Open(b);
  EXPECT_EQ(test::RunCatchingStops([&] { LoadKey(kTtt, AI_LoadTranslationTable, LOA_kNoRegister); }),
            "The Translation table is corupt. Remove all engine AI reference from AI menu");
  LOA_InitTables();
}

// ---------------------------------------------------------------------------
// Models, instances, relocation

TEST_F(AiTest, ModelEntriesByExtension) {
  bigtool::BigFileBuilder b;
  b.AddFile(kOfc1, aitool::FunctionFile(Assembled("end")));
  b.AddFile(kOfc2, aitool::FunctionFile(Assembled("const int 2\nend")));
  b.AddFile(kVars, aitool::VarsFile(Vars{}));
  b.AddFile(kTtt, aitest::Str(aitool::TranslationText({{0, 80, kModel, kOfc2, 0, {}}})));
  // Extensions are matched without regard to case. A function entry with key 0 still takes a slot,
  // while an unknown extension is skipped without looking up its key, so kMissing does no harm.
  b.AddFile(kModel, aitool::ModelFile({{kOfc1, ".ofc"},
                                       {0, ".ofc"},
                                       {kVars, ".OVA"},
                                       {kOfc2, "OFC."},  // not an extension: ignored
                                       {kOfc2, ".OFC"},
                                       {kTtt, ".Ttt"},
                                       {kMissing, ".xyz"}}));
  Open(b);
  auto* m = Load<AI_tdst_Model>(kModel, AI_LoadModel);
  ASSERT_NE(m, nullptr);
  // The slots are kOfc1, the null one and kOfc2, in the order of the list. Keeping the empty slot
  // leaves the index of those after it unchanged.
  ASSERT_EQ(m->ul_NbFunctions, 3u);
  EXPECT_NE(m->ppst_Functions[0].get(), nullptr);
  EXPECT_EQ(m->ppst_Functions[1].get(), nullptr);
  ASSERT_NE(m->ppst_Functions[2].get(), nullptr);
  // Two nodes identify kOfc2, since kOfc1 has just one.
  EXPECT_EQ(m->ppst_Functions[2]->ul_NbNodes, 2u);
  EXPECT_NE(m->pst_Vars.get(), nullptr);
  EXPECT_NE(AI_FindDynAIFunction(80), nullptr);
  // The table's function is declared, but the table itself isn't registered as a loaded record.
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kTtt)), LOA_NoAddress());
  EXPECT_EQ(m->w_RefCount, 1);  // no compiled models linked in
  // Loading a model by itself does not relocate it; AI_LoadUniverseInstance does that.
  EXPECT_EQ(m->uc_Relocated, 0);
}

// A function slot that names a record of another kind (a key shared by two
// kinds of file) is cleared, wherever it is in the list.
TEST_F(AiTest, AFunctionSlotNamingAnotherKindOfRecordIsCleared) {
  bigtool::BigFileBuilder b;
  b.AddFile(kOfc1, aitool::FunctionFile(Assembled("end")));
  b.AddFile(kOfc2, aitool::FunctionFile(Assembled("end")));
  b.AddFile(kVars, aitool::VarsFile(Vars{}));
  b.AddFile(kModel, aitool::ModelFile({{kOfc1, ".ofc"}, {kOfc2, ".ofc"}, {kVars, ".ova"}}));
  Open(b);
  auto* m = Load<AI_tdst_Model>(kModel, AI_LoadModel);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->ul_NbFunctions, 2u);
  ASSERT_NE(m->pst_Vars.get(), nullptr);
  // Kept so that the real function can be put back at the end; otherwise the model would no longer
  // reach it when freed.
  AI_tdst_Function* second = m->ppst_Functions[1].get();
  // The cast puts the variables record where a function is expected, as happens when one key
  // serves two kinds of file. AI_CheckModelLinks has to recognise the kind from the record,
  // because the pointer type says nothing.
  m->ppst_Functions[1] = reinterpret_cast<AI_tdst_Function*>(m->pst_Vars.get());
  AI_CheckModelLinks(m);
  EXPECT_NE(m->ppst_Functions[0].get(), nullptr);
  EXPECT_EQ(m->ppst_Functions[1].get(), nullptr);
  EXPECT_NE(m->pst_Vars.get(), nullptr);
  EXPECT_NE(Log().find("[Error] AI_InitLoadedInstance() - function key names another kind of file"), std::string::npos);
  m->ppst_Functions[1] = second;  // freed with the model
}

TEST_F(AiTest, InstanceWithoutModelNeverRunsAndIsNotFreed) {
  bigtool::BigFileBuilder b;
  // The model key 0xFFFFFFFF stands for no model. The instance still loads and is returned, but
  // gets no variable buffers.
  b.AddFile(kInstance, aitool::InstanceFile(0xFFFFFFFFu, 0));
  Open(b);
  AI_tdst_Instance* inst = AI_LoadUniverseInstance(kInstance);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->pst_Model.get(), nullptr);
  EXPECT_EQ(inst->pc_VarsBuffer.get(), nullptr);
  for (i32 slot : inst->al_NodeSlots) EXPECT_EQ(slot, 0);
  // Freeing an instance without a model does nothing, so its record must still be found under its
  // key afterwards.
  AI_FreeInstance(inst, 0);
  // Nothing of it was freed or forgotten.
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kInstance)), inst);
  // The same value as the instance's own key gives null instead of a record.
  EXPECT_EQ(AI_LoadUniverseInstance(0xFFFFFFFFu), nullptr);
}

TEST_F(AiTest, RelocationTurnsIdsIntoRowsAndKeysIntoAddresses) {
  Function f = Assembled(
      "const string \"hello\"\n"
      "const string \"you\"\n"
      "const 39 0x6D000005\n"   // a loaded function
      "const 42 0x6D000002\n"   // the model itself
      "const 40 2\n"            // the second actor slot
      "const 40 0x6D0000FF\n"   // not in the bigfile: kept
      "const 43 0x6D000001\n"   // in the bigfile, not loaded as a network: its instance
      "const float 1.5\n"
      "local float 8\n"
      "text 0x6D000003 7\n"
      "call 3\n"
      "args-end\n"
      "body 4\n"
      "body-end\n"
      "end\n"
      "const int 9\n");         // after the end: left alone
  bigtool::BigFileBuilder b;
  // The instance leads to the model, and the model to two functions and the variables. Loading the
  // instance is enough to load them all and relocate them.
  b.AddFile(kInstance, aitool::InstanceFile(kModel, 0));
  b.AddFile(kModel, aitool::ModelFile({{kOfc1, ".ofc"}, {kOfc2, ".ofc"}, {kVars, ".ova"}}));
  b.AddFile(kOfc1, aitool::FunctionFile(f));
  b.AddFile(kOfc2, aitool::FunctionFile(Assembled("end")));
  Vars v;
  // The first and third variables hold the same number, kOfc2. Only the first has a key type, so
  // only it may turn into an address.
  v.vars.push_back(Var{"f", 39, 1, {}, {kOfc2}});
  v.vars.push_back(Var{"objs", 40, (1u << 30) | 3, {3}, {kMissing, 1, kInstance}});
  v.vars.push_back(Var{"n", 33, 1, {}, {kOfc2}});
  b.AddFile(kVars, aitool::VarsFile(v));
  Open(b);
  AI_tdst_Instance* inst = AI_LoadUniverseInstance(kInstance);
  ASSERT_NE(inst, nullptr);
  AI_tdst_Model* m = inst->pst_Model.get();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->uc_Relocated, 1);
  AI_tdst_Function* fn = m->ppst_Functions[0].get();
  AI_tdst_Node* n = fn->pst_Nodes.get();
  EXPECT_TRUE(n[0].uc_Flags & AI_C_NodeFlag_Relocated);
  // The constant's value is now the address of its text, held in one word, and has to be turned
  // back into a pointer before it is read.
  EXPECT_STREQ(plat::WordToPtr<char>(static_cast<u32>(n[0].l_Value)), "hello");
  EXPECT_STREQ(plat::WordToPtr<char>(static_cast<u32>(n[1].l_Value)), "you");
  EXPECT_EQ(static_cast<u32>(n[2].l_Value), plat::PtrToWord(m->ppst_Functions[1].get()));
  EXPECT_EQ(static_cast<u32>(n[3].l_Value), plat::PtrToWord(m));
  // Small object values such as 2 are codes, not keys, and stay as they are.
  EXPECT_EQ(n[4].l_Value, 2);
  EXPECT_EQ(static_cast<u32>(n[5].l_Value), 0u);  // an object key the bigfile lacks is null
  EXPECT_EQ(static_cast<u32>(n[6].l_Value), plat::PtrToWord(inst));
  // Float is no key type, so relocation leaves the bits of 1.5 alone.
  EXPECT_EQ(n[7].l_Value, static_cast<i32>(aitool::FloatWord(1.5f)));
  // Categories and parameters as rows.
  EXPECT_EQ(n[0].uc_Category, 0);
  EXPECT_EQ(n[0].w_Param, 4);            // String
  EXPECT_EQ(n[7].w_Param, AI_C_TypeRow_Float);
  EXPECT_EQ(n[8].uc_Category, 4);        // local variable
  EXPECT_EQ(n[8].w_Param, AI_C_TypeRow_Float);
  EXPECT_EQ(n[9].uc_Category, 12);       // text reference: index kept
  EXPECT_EQ(n[9].w_Param, 7);
  EXPECT_EQ(n[10].uc_Category, 15);      // dynamic call: id kept
  EXPECT_EQ(n[10].w_Param, 3);
  EXPECT_EQ(n[11].uc_Category, 16);
  EXPECT_EQ(n[12].uc_Category, 19);
  EXPECT_EQ(n[12].w_Param, 4);
  EXPECT_EQ(n[13].uc_Category, 20);
  EXPECT_EQ(n[14].uc_Category, 31);      // the end keeps 31
  // The walk stops at the end node, so this one keeps the file's category 1 and type 33 where the
  // nodes before it hold rows.
  EXPECT_EQ(n[15].uc_Category, 1);       // not walked
  EXPECT_EQ(n[15].w_Param, 33);
  // Relocation collects the nodes that AI_LinkDynAIFunctions needs later: calls on stack 1, bodies
  // on stack 0. It stores pointers to the nodes themselves, so they must stay where they are until
  // linking.
  ASSERT_EQ(AI_gi_DynAINodeLevel[1], 1);
  EXPECT_EQ(AI_gpst_DynAINodeStack[1][0], &n[10]);
  ASSERT_EQ(AI_gi_DynAINodeLevel[0], 1);
  EXPECT_EQ(AI_gpst_DynAINodeStack[0][0], &n[12]);
  // Key-type variables resolved, their types rows.
  AI_tdst_Vars* vars = m->pst_Vars.get();
  const u8* init = vars->pc_InitBuffer.get();
  EXPECT_EQ(Word(init, 0), plat::PtrToWord(m->ppst_Functions[1].get()));
  // In an array the dimension words come before the elements and are not resolved, even when the
  // element type is a key type. The three elements follow at 8, 12 and 16.
  EXPECT_EQ(Word(init, 4), 3u);  // the dimension word
  EXPECT_EQ(Word(init, 8), 0u);  // missing: null
  EXPECT_EQ(Word(init, 12), 1u);
  EXPECT_EQ(Word(init, 16), plat::PtrToWord(inst));
  EXPECT_EQ(Word(init, 20), kOfc2);  // an int stays
  // Descriptor types turn into rows too: 39 becomes 5, 40 becomes 6, and 33 the int row.
  EXPECT_EQ(vars->pst_Descriptors[0].w_Type, 5);
  EXPECT_EQ(vars->pst_Descriptors[1].w_Type, 6);
  EXPECT_EQ(vars->pst_Descriptors[2].w_Type, AI_C_TypeRow_Int);
  // The instance has its buffers, with the model's initial values.
  ASSERT_NE(inst->pc_VarsBufferInit.get(), nullptr);
  ASSERT_NE(inst->pc_VarsBuffer.get(), nullptr);
  // Copied after the model's variables were resolved, so the instance's values hold addresses
  // rather than keys.
  EXPECT_EQ(std::memcmp(inst->pc_VarsBufferInit.get(), init, vars->ul_InitSize), 0);
  // A second instance of the model relocates nothing again.
  const i32 firstValue = n[0].l_Value;
  AI_RelocateModelFunctions(m);
  EXPECT_EQ(n[0].l_Value, firstValue);
}

TEST_F(AiTest, MalformedCallNodesAndFullStacksStop) {
  struct Case {
    const char* what;
    std::string text;
    const char* stop;
  } cases[] = {
      {"negative call id", "node 27 -1 0", "Invalid AI Node. See an engineer"},
      {"6,000 call nodes", "", "Too Many functions called. See an engineer."},
      {"6,000 bodies", "", "Too Many functions called. See an engineer."},
      {"5,999 call nodes", "", ""},
  };
  // Texts of this length are built here instead of in the table. The limit lies between cases 3
  // and 1: 5,999 nodes fit, and the 6,000th stops. Bodies have a stack of their own with the same
  // limit.
  for (int i = 0; i < 5999; ++i) cases[3].text += "call 1\n";
  cases[1].text = cases[3].text + "call 1\n";
  for (int i = 0; i < 6000; ++i) cases[2].text += "body 1\nbody-end\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The stacks keep their nodes from one load to the next, so without this a case would start
    // partly filled.
    AI_ClearDynAINodeStacks();
    LOA_InitTables();
    bigtool::BigFileBuilder b;
    b.AddFile(kInstance, aitool::InstanceFile(kModel, 0));
    b.AddFile(kModel, aitool::ModelFile({{kOfc1, ".ofc"}}));
    b.AddFile(kOfc1, aitool::FunctionFile(Assembled(c.text + "\nend")));
    if (opened_) BIG_Close();
    Open(b);
    // An empty text means that nothing stopped, as the last case expects.
    EXPECT_EQ(test::RunCatchingStops([&] { AI_LoadUniverseInstance(kInstance); }), c.stop);
  }
  // Checks the stack left by the last case, so the 5,999 calls must stay at the end of the table.
  EXPECT_EQ(AI_gi_DynAINodeLevel[1], 5999);
  LOA_InitTables();
}

// Linking the relocated call and body nodes to the declared functions: a
// word below the table's level is a descriptor index (index 0 too), the
// level and above an id. A body becomes its function's body; a call takes
// its function's index.
TEST_F(AiTest, LinkingReadsWordsBelowTheLevelAsIndices) {
  // Ids 7 and 8 at indices 0 and 1: the level is 2.
  const std::string text = aitool::TranslationText({{0, 7, kModel, kOfc1, 0, {}}, {0, 8, kModel, kOfc1, 0, {}}});
  // The word 2 is the boundary: with two functions declared it is no longer an index and is looked
  // up as an id. No function has id 2, so the node stays unlinked with its word unchanged.
  struct Case {
    const char* what;
    i32 stack;    // 0 bodies, 1 calls
    i16 word;
    i32 bodyOf;   // the function whose body the node becomes (0: none)
    i16 linked;   // the call's word once linked
  } cases[] = {
      {"a body naming index 0", 0, 0, 7, 0},
      {"a body naming index 1", 0, 1, 8, 1},
      {"a body naming an id", 0, 8, 8, 8},
      {"a body naming the level, an id nobody declared", 0, 2, 0, 2},
      {"a call naming index 0", 1, 0, 0, 0},
      {"a call naming index 1", 1, 1, 0, 1},
      {"a call naming id 7", 1, 7, 0, 0},
      {"a call naming id 8", 1, 8, 0, 1},
      {"a call naming the level, an id nobody declared", 1, 2, 0, 2},
  };
  // One node serves all cases and is overwritten for each.
  auto* node = static_cast<AI_tdst_Node*>(MEM_AllocZeroed(sizeof(AI_tdst_Node)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declaring the functions anew clears the body that an earlier case may have set.
    AI_FreeDynAIFunctionTT();
    ASSERT_EQ(AI_ParseTranslationTable(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size())),
              nullptr);
    ASSERT_EQ(AI_i_DynAIFunctionTTLevel, 2);
    *node = {0, c.word, 0, static_cast<u8>(c.stack == 0 ? 28 : 27)};
    AI_ClearDynAINodeStacks();
    // Pushes the node by hand as relocation would: category 28 on stack 0 for a body, 27 on stack
    // 1 for a call.
    AI_gpst_DynAINodeStack[c.stack][AI_gi_DynAINodeLevel[c.stack]++] = node;
    EXPECT_EQ(test::RunCatchingStops([] { AI_LinkDynAIFunctions(); }), "");
    // Checks both functions, so a body given to the wrong one fails too. With bodyOf 0 neither may
    // have it.
    for (i32 id : {7, 8}) EXPECT_EQ(AI_FindDynAIFunction(id)->pst_Body.get() == node, id == c.bodyOf) << id;
    // A call's word changes from id to index, 8 to 1 for instance, while a body keeps the word it
    // came with.
    EXPECT_EQ(node->w_Param, c.linked);
    // Linking empties both stacks, including nodes whose function nobody declared.
    EXPECT_EQ(AI_gi_DynAINodeLevel[0] + AI_gi_DynAINodeLevel[1], 0);
  }
  MEM_Free(node);
}

TEST_F(AiTest, OwnVariablesOverrideTheModelsByName) {
  Vars model;
  model.vars.push_back(Var{"speed", 34, 1, {}, {aitool::FloatWord(1.0f)}});
  model.vars.push_back(Var{"path", 33, (1u << 30) | 5, {5}, {1, 2, 3, 4, 5}});
  model.vars.push_back(Var{"who", 40, 1, {}, {kMissing}});
  model.vars.push_back(Var{"kept", 33, 1, {}, {77}});
  Vars own;
  // The own variables stand in another order than the model's, so matching them by position would
  // go wrong.
  own.vars.push_back(Var{"who", 40, 1, {}, {kInstance2}});
  // The own array is shorter, 3 elements against 5. It replaces the first three and leaves 4 and
  // 5, and the model's dimension word 5 stays.
  own.vars.push_back(Var{"path", 33, (1u << 30) | 3, {3}, {10, 20, 30}});
  // The model has no variable of this name, so the value 99 goes nowhere.
  own.vars.push_back(Var{"other", 33, 1, {}, {99}});
  bigtool::BigFileBuilder b;
  b.AddFile(kInstance, aitool::InstanceFile(kModel, kOwnVars));
  b.AddFile(kInstance2, aitool::InstanceFile(kModel, 0));
  b.AddFile(kModel, aitool::ModelFile({{kVars, ".ova"}}));
  b.AddFile(kVars, aitool::VarsFile(model));
  b.AddFile(kOwnVars, aitool::VarsFile(own));
  Open(b);
  // Loaded first, because an object key resolves to an address only if its record is already
  // loaded; otherwise "who" would become null.
  AI_tdst_Instance* other = AI_LoadUniverseInstance(kInstance2);
  AI_tdst_Instance* inst = AI_LoadUniverseInstance(kInstance);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->pst_OwnVars.get(), nullptr);  // merged and freed
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kOwnVars)), LOA_NoAddress());
  const u8* init = inst->pc_VarsBufferInit.get();
  float speed;
  std::memcpy(&speed, init, 4);
  EXPECT_EQ(speed, 1.0f);
  // Model layout: speed at 0, the dimension of path at 4, its elements from 8 to 27, who at 28 and
  // kept at 32.
  EXPECT_EQ(Word(init, 4), 5u);
  const u32 path[] = {10, 20, 30, 4, 5};
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(Word(init, 8 + 4 * i), path[i]) << i;
  EXPECT_EQ(Word(init, 28), plat::PtrToWord(other));  // resolved in the own record
  EXPECT_EQ(Word(init, 32), 77u);
  // The model's own values are untouched.
  EXPECT_EQ(Word(inst->pst_Model->pst_Vars->pc_InitBuffer.get(), 8), 1u);
  // The other instance shares the model but has no own variables, so it still shows the model's
  // first path element.
  EXPECT_EQ(Word(other->pc_VarsBufferInit.get(), 8), 1u);
  EXPECT_EQ(inst->pst_Model->w_RefCount, 3);  // two instances and the one that never drops
}

// A name is all of its thirty characters: two names that differ only in the
// last one are two variables.
TEST_F(AiTest, OwnVariablesMatchOnTheWholeName) {
  // 29 equal characters and one more fill the 30 of a name exactly.
  const std::string stem(29, 'n');
  Vars model;
  model.vars.push_back(Var{stem + "a", 33, 1, {}, {1}});
  model.vars.push_back(Var{stem + "b", 33, 1, {}, {2}});
  Vars own;
  own.vars.push_back(Var{stem + "b", 33, 1, {}, {20}});
  bigtool::BigFileBuilder b;
  b.AddFile(kInstance, aitool::InstanceFile(kModel, kOwnVars));
  b.AddFile(kModel, aitool::ModelFile({{kVars, ".ova"}}));
  b.AddFile(kVars, aitool::VarsFile(model));
  b.AddFile(kOwnVars, aitool::VarsFile(own));
  Open(b);
  AI_tdst_Instance* inst = AI_LoadUniverseInstance(kInstance);
  ASSERT_NE(inst, nullptr);
  // The own value 20 belongs to the second variable, so the first must keep its 1.
  EXPECT_EQ(Word(inst->pc_VarsBufferInit.get(), 0), 1u);
  EXPECT_EQ(Word(inst->pc_VarsBufferInit.get(), 4), 20u);
}

TEST_F(AiTest, ModelIsFreedWithItsLastInstanceOnlyWithCompiledModels) {
  // Neither key belongs to a function used here. Having a table of compiled models at all is what
  // lets a model be freed.
  static const AI_tdst_CompiledLink links[] = {
      {0x11111111u, nullptr}, {0x22222222u, nullptr}, {0xFFFFFFFFu, nullptr}};
  for (bool compiled : {true, false}) {
    SCOPED_TRACE(compiled);
    LOA_InitTables();
    AI_SetCompiledLinks(compiled ? links : nullptr, compiled ? 3 : 0);
    bigtool::BigFileBuilder b;
    b.AddFile(kInstance, aitool::InstanceFile(kModel, 0));
    b.AddFile(kInstance2, aitool::InstanceFile(kModel, kOwnVars));
    b.AddFile(kModel, aitool::ModelFile({{kOfc1, ".ofc"}, {kVars, ".ova"}}));
    b.AddFile(kModel2, aitool::ModelFile({{kOfc1, ".ofc"}}));
    b.AddFile(kOfc1, aitool::FunctionFile(Assembled("end")));
    Vars v;
    v.vars.push_back(Var{"a", 33, 1, {}, {1}});
    // The variables name the function in a track, yet its count below is 2, one for each model:
    // tracks don't count as users.
    v.tracks[0] = kOfc1;
    b.AddFile(kVars, aitool::VarsFile(v));
    b.AddFile(kOwnVars, aitool::VarsFile(v));
    if (opened_) BIG_Close();
    Open(b);
    AI_tdst_Instance* a = AI_LoadUniverseInstance(kInstance);
    AI_tdst_Instance* c = AI_LoadUniverseInstance(kInstance2);
    auto* other = Load<AI_tdst_Model>(kModel2, AI_LoadModel);  // shares the function
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    AI_tdst_Function* fn = other->ppst_Functions[0].get();
    EXPECT_EQ(fn->w_RefCount, 2);
    // The position is looked up once, as it is needed again after each of the two frees.
    const u32 modelPos = BIG_KeyToPos(kModel);
    AI_FreeInstance(a, 0);
    // The second instance still uses the model, so freeing the first must leave it loaded in both
    // modes.
    EXPECT_NE(LOA_PosToAddress(modelPos), LOA_NoAddress());
    AI_FreeInstance(c, 0);
    EXPECT_EQ(LOA_PosToAddress(modelPos) == LOA_NoAddress(), compiled);
    EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kInstance2)), LOA_NoAddress());
    if (compiled) {
      EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kVars)), LOA_NoAddress());
      // Freeing the model gives back its one use of the shared function, 2 - 1 = 1, and the
      // function itself stays until the other model goes.
      EXPECT_EQ(fn->w_RefCount, 1);  // still the other model's
      AI_FreeModel(other, 0);
    } else {
      // The model was not freed, so it still holds its use of the function.
      EXPECT_EQ(fn->w_RefCount, 2);
    }
  }
}

// Freeing with yields offers the background loader a yield point after each
// step (the model's variables, each function, then the instance's parts);
// freeing without offers none. The loader here reports the points it is
// offered and never hands over.
class OnTheLoaderThread : public cLoaderThread {
 public:
  bool IsLoaderThread() const override { return true; }
};
// Global because the loader's observer is a plain function that can't carry test state.
std::vector<std::pair<std::string, i32>> g_yields;
void NoteYield(const char* label, i32 step) { g_yields.emplace_back(label, step); }

TEST_F(AiTest, FreeingWithYieldsOffersTheLoaderItsYieldPoints) {
  static const AI_tdst_CompiledLink links[] = {
      {0x11111111u, nullptr}, {0x22222222u, nullptr}, {0xFFFFFFFFu, nullptr}};
  using Yields = std::vector<std::pair<std::string, i32>>;
  const Yields instance = {{"AI_FreeInstance", 0}, {"AI_FreeInstance", 1}, {"AI_FreeInstance", 2}};
  // The model goes before the instance's own parts. Its variables give step 1 and each of its two
  // functions step 0, followed by the instance's steps 0, 1 and 2.
  Yields withModel = {{"AI_FreeModel", 1}, {"AI_FreeModel", 0}, {"AI_FreeModel", 0}};
  withModel.insert(withModel.end(), instance.begin(), instance.end());
  struct Case {
    const char* what;
    bool compiled;  // the model goes with its last instance
    i32 yield;
    Yields yields;
  } cases[] = {
      {"the instance, with yields", false, 1, instance},
      {"the instance and its model, with yields", true, 1, withModel},
      {"the instance, without yields", false, 0, {}},
      {"the instance and its model, without yields", true, 0, {}},
  };
  cLoader loader(nullptr);
  loader.Destroy();  // its own thread ends here; the yields below only report
  OnTheLoaderThread thread;
  loader.pst_Thread = &thread;
  // The global loader is replaced for the length of the test and put back below, before the local
  // one goes out of scope.
  cLoader* const saved = WOR_gpst_Loader;
  WOR_gpst_Loader = &loader;
  cLoader_gpfn_YieldObserver = NoteYield;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LOA_InitTables();
    AI_SetCompiledLinks(c.compiled ? links : nullptr, c.compiled ? 3 : 0);
    bigtool::BigFileBuilder b;
    b.AddFile(kInstance, aitool::InstanceFile(kModel, 0));
    b.AddFile(kModel, aitool::ModelFile({{kOfc1, ".ofc"}, {kOfc2, ".ofc"}, {kVars, ".ova"}}));
    b.AddFile(kOfc1, aitool::FunctionFile(Assembled("end")));
    b.AddFile(kOfc2, aitool::FunctionFile(Assembled("end")));
    b.AddFile(kVars, aitool::VarsFile(Vars{}));
    if (opened_) BIG_Close();
    Open(b);
    AI_tdst_Instance* inst = AI_LoadUniverseInstance(kInstance);
    ASSERT_NE(inst, nullptr);
    // Loading may report yield points too, so the list is emptied just before the call under test.
    g_yields.clear();
    AI_FreeInstance(inst, c.yield);
    EXPECT_EQ(g_yields, c.yields);
  }
  cLoader_gpfn_YieldObserver = nullptr;
  WOR_gpst_Loader = saved;
  // The thread object is destroyed before the loader, being declared after it, so the loader must
  // let go of it first.
  loader.pst_Thread = nullptr;
  AI_SetCompiledLinks(nullptr, 0);
  LOA_InitTables();
}

// Loading an instance with its model, functions, variables (with values, a
// reflex list and own variables) and freeing it again gives back every block the
// load took: the second round ends where it started.
TEST_F(AiTest, FreeingTheLastInstanceGivesBackEveryBlockItsLoadTook) {
  static const AI_tdst_CompiledLink links[] = {
      {0x11111111u, nullptr}, {0x22222222u, nullptr}, {0xFFFFFFFFu, nullptr}};
  AI_SetCompiledLinks(links, 3);
  bigtool::BigFileBuilder b;
  b.AddFile(kInstance, aitool::InstanceFile(kModel, kOwnVars));
  b.AddFile(kModel, aitool::ModelFile({{kOfc1, ".ofc"}, {kOfc2, ".ofc"}, {kVars, ".ova"}}));
  b.AddFile(kOfc1, aitool::FunctionFile(Assembled("const int 5\nconst string \"hi\"\nend\n")));
  b.AddFile(kOfc2, aitool::FunctionFile(Assembled("end")));
  Vars v;
  v.vars.push_back(Var{"a", 33, 1, {}, {1}});
  v.vars.push_back(Var{"path", 33, (1u << 30) | 3, {3}, {1, 2, 3}});
  v.reflexes = {0};  // a list of one free entry (functions named there outlive the model)
  b.AddFile(kVars, aitool::VarsFile(v));
  Vars own;
  own.vars.push_back(Var{"a", 33, 1, {}, {9}});
  b.AddFile(kOwnVars, aitool::VarsFile(own));
  Open(b);
  u32 before = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The starting count is taken only in the second round. Blocks the first round takes once and
    // keeps for good are then already included and don't look like a leak.
    if (round == 1) before = test::LiveEngineBlocks();
    AI_tdst_Instance* inst = AI_LoadUniverseInstance(kInstance);
    ASSERT_NE(inst, nullptr);
    ASSERT_NE(inst->pc_VarsBuffer.get(), nullptr);
    // 9 is the own value over the model's 1, which shows that the own variables were really loaded
    // and merged.
    EXPECT_EQ(Word(inst->pc_VarsBufferInit.get(), 0), 9u);
    AI_tdst_Model* model = inst->pst_Model.get();
    // The addresses are collected while the records exist; after the free they serve only as
    // values to look up, never to read from.
    const void* records[] = {inst, model, model->pst_Vars.get(), model->ppst_Functions[0].get(),
                             model->ppst_Functions[1].get()};
    for (const void* r : records) ASSERT_NE(r, nullptr);
    AI_FreeInstance(inst, 0);
    EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kModel)), LOA_NoAddress());
    // What was freed is no AI record any more: freeing it again does nothing.
    for (const void* r : records)
      for (i32 kind = 0; kind < 4; ++kind) EXPECT_FALSE(AI_IsRecordOfKind(r, kind)) << r << " " << kind;
    // The pointer is stale by now. The call must recognise that it names no record before using
    // what it points to.
    AI_FreeInstance(inst, 0);
  }
  EXPECT_EQ(test::LiveEngineBlocks(), before);
}

}  // namespace

namespace {

TEST_F(AiTest, ResolvingKeysByType) {
  bigtool::BigFileBuilder b;
  b.AddFile(kOfc1, aitool::FunctionFile(Assembled("end")));
  b.AddFile(kOfc2, aitool::FunctionFile(Assembled("end")));
  Open(b);
  // Only kOfc1 is loaded. kOfc2 is in the bigfile but not in memory, which makes the difference
  // between an address and null below.
  auto* fn = Load<AI_tdst_Function>(kOfc1, AI_LoadFunction);
  // The test changes these sound settings for its cases and puts them back at the end.
  const u8 soundOn = SNDI_gb_SoundOn, disabled = SNDI_gb_SoundDisabled, handles = SNDI_gb_EditorIdHandles;
  struct Case {
    const char* what;
    i32 type;
    u32 key;
    u8 sound;
    u32 want;
  } cases[] = {
      {"object code 2", 40, 2, 0, 2},
      {"object code 1", 40, 1, 0, 1},
      {"key 0", 39, 0, 0, 0},
      {"loaded function", 39, kOfc1, 0, plat::PtrToWord(fn)},
      {"known, not loaded: null", 39, kOfc2, 0, 0},
      {"unknown key: null", 42, kMissing, 0, 0},
      {"sound off: kept", 47, 0xF0000123u, 0, 0xF0000123u},
      {"editor id", 47, 0xF0000123u, 1, 0x123u},
      {"sound key -1", 47, 0xFFFFFFFFu, 1, 0},
      {"plain sound key", 47, 0x0EFFFFFFu, 1, 0x0EFFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SNDI_gb_SoundOn = c.sound;
    SNDI_gb_SoundDisabled = 0;
    SNDI_gb_EditorIdHandles = 1;
    EXPECT_EQ(AI_ResolveRef(c.type, c.key), c.want);
  }
  // Int is not a key type, so the number comes back untouched even though it is the key of a
  // loaded function.
  EXPECT_EQ(AI_ResolveIfKeyType(33, kOfc1), kOfc1);
  SNDI_gb_SoundOn = soundOn;
  SNDI_gb_SoundDisabled = disabled;
  SNDI_gb_EditorIdHandles = handles;
}

}  // namespace

}  // namespace ai_load_test
