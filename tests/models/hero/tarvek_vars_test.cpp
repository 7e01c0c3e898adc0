// The hero's variable block: the layout builder, binding of variables files
// (builder-made and written by hand), refusals, and indexing of the tables.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai/interp/ai_load.h"
#include "models/hero/hero_world.h"

namespace tarvek_vars_test {

namespace {

using modtest::Row;

constexpr u32 kRoutine = 0x6E000200u;

// Writes a marker into the hero's variables when they bind.
int Marking() {
  if (Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance)) v->i_Behaviour = 99;
  return MOD_C_Done;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class TarvekVars : public modtest::HeroWorld {};

TEST_F(TarvekVars, ABuilderMadeHeroFileBindsWithItsInitialValues) {
  std::vector<u32> moves;
  for (u32 i = 0; i < 9; ++i) moves.push_back(100 + i);
  Load(HeroVars({{"i_Behaviour", {3}},
                 {"f_StickRatio", {aitool::FloatWord(0.5f)}},
                 {"v_JumpTarget", {aitool::FloatWord(1), aitool::FloatWord(2), aitool::FloatWord(3)}},
                 {"ai_MoveActions", moves},
                 {"ai_VisualChannels[5]", {55}},
                 {"af_InputEventTimes", {aitool::FloatWord(1.25f), aitool::FloatWord(2.5f)}},
                 {"b_DebugDisplay", {1}}}),
       {{kRoutine, MOD_Native<Marking>}}, {0, 0, kRoutine, 0, 0});
  Tarvek_tdst_Vars* v = Vars();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Instance()->pst_Model->pst_Vars->ul_InitSize, sizeof(Tarvek_tdst_Vars));
  EXPECT_EQ(v->i_Behaviour, 3);
  EXPECT_EQ(v->f_StickRatio, 0.5f);
  EXPECT_EQ(v->v_JumpTarget.y, 2.0f);
  EXPECT_EQ(v->ai_VisualChannels[5], 55);
  EXPECT_EQ(v->b_DebugDisplay, 1);
  // Arrays keep their header words; elements go through the library's addressing.
  EXPECT_EQ(v->ai_MoveActions.aul_Dims[0], 3u);
  EXPECT_EQ(v->ai_MoveActions.aul_Dims[1], 3u);
  EXPECT_EQ(v->ai_MoveActions(1, 2), 107);
  u8* array = reinterpret_cast<u8*>(&v->ai_MoveActions);
  EXPECT_EQ(MOD_Element2D(AI_C_TypeRow_Int, array, 1, 2), reinterpret_cast<u8*>(&v->ai_MoveActions(1, 2)));
  EXPECT_EQ(v->af_InputEventTimes[1], 2.5f);
  EXPECT_EQ(MOD_GetFloat(MOD_Element1D(AI_C_TypeRow_Float, reinterpret_cast<u8*>(&v->af_InputEventTimes), 1), 0),
            2.5f);
  u8* buffer = Instance()->pc_VarsBuffer.get();
  EXPECT_EQ(MOD_GetInt(buffer, 1208), 3);
  MATH_tdst_Vector jump;
  MOD_GetVector(buffer, 1160, &jump);
  EXPECT_EQ(jump.z, 3.0f);
  jump.z = 4.0f;
  MOD_SetVector(buffer, 1160, &jump);
  EXPECT_EQ(v->v_JumpTarget.z, 4.0f);
  EXPECT_EQ(v->v_JumpTarget.x, 1.0f);
  Step();
  EXPECT_EQ(v->i_Behaviour, 99);
  EXPECT_EQ(Log().find("[Error]"), std::string::npos);
}

TEST_F(TarvekVars, AFileThatMovesOrReshapesAVariableIsRefused) {
  struct Case {
    const char* what;
    void (*change)(std::vector<aitool::LayoutVar>*);
    const char* error;
  } cases[] = {
      {"f_StickRatio at +3236",
       [](std::vector<aitool::LayoutVar>* vars) {
         std::erase_if(*vars, [](const aitool::LayoutVar& v) { return v.name == "i_CornerOuterRightA"; });
         for (auto& v : *vars)
           if (v.name == "f_StickRatio") v.position = 3236;
       },
       "+3232 (f_StickRatio) as a float"},
      {"ai_MoveActions as 3 x 2",
       [](std::vector<aitool::LayoutVar>* vars) {
         for (auto& v : *vars)
           if (v.name == "ai_MoveActions") v.dims = {2, 3};
       },
       "+2424 (ai_MoveActions) as an int array"},
      {"i_Behaviour as a float",
       [](std::vector<aitool::LayoutVar>* vars) {
         for (auto& v : *vars)
           if (v.name == "i_Behaviour") v.type = AI_C_Type_Float;
       },
       "+1208 (i_Behaviour) as an int"},
      {"f_FadeTarget as an int",
       [](std::vector<aitool::LayoutVar>* vars) { (*vars)[0].type = AI_C_Type_Int; },
       "+0 (f_FadeTarget) as a float"},
      {"the block cut before its last variable",
       [](std::vector<aitool::LayoutVar>* vars) { vars->pop_back(); },
       "+4816 (b_DebugDisplay) as an int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<aitool::LayoutVar> layout = aitool::ModelLayout(TARVEK_gst_Model, {{"i_Behaviour", {3}}});
    c.change(&layout);
    aitool::Vars vars;
    std::string error;
    ASSERT_TRUE(aitool::LayoutVars(layout, &vars, &error)) << error;
    Load(vars, {{kRoutine, MOD_Native<Marking>}}, {0, 0, kRoutine, 0, 0});
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(Vars(), nullptr);
    // The routine did nothing on the instance.
    EXPECT_EQ(MOD_GetInt(Instance()->pc_VarsBuffer.get(), 1208), 3);
    EXPECT_EQ(Instance()->al_NodeSlots[2], -1);
    const std::string log = Log();
    EXPECT_EQ(Count(log, "[Error]"), 1u) << log;
    EXPECT_NE(log.find(std::string("[Error] MOD_Bind() - Tarvek: the variables file does not declare ") + c.error),
              std::string::npos)
        << log;
  }
}

TEST_F(TarvekVars, TheAnswerIsCheckedAgainAfterAWorldLoad) {
  Load(HeroVars(), {{kRoutine, MOD_Native<Marking>}}, {0, 0, kRoutine, 0, 0});
  ASSERT_NE(Vars(), nullptr);
  // A variables record changed in place (as a new file at the same address
  // would be) is seen at the next load, not before.
  AI_tdst_Vars* vars = Instance()->pst_Model->pst_Vars.get();
  const u32 size = vars->ul_InitSize;
  vars->ul_InitSize = 100;
  EXPECT_NE(Vars(), nullptr);
  ++WOR_gi_LoadCounter;
  EXPECT_EQ(Vars(), nullptr);
  vars->ul_InitSize = size;
  ++WOR_gi_LoadCounter;
  EXPECT_NE(Vars(), nullptr);
}

TEST_F(TarvekVars, TablesAndArraysAreIndexedOnlyInsideTheirLengths) {
  Load(HeroVars({{"f_JumpMaxDist", {aitool::FloatWord(7.0f)}}, {"o_FxPoint3", {0x1234}}}), {}, {0, 0, 0, 0, 0});
  Tarvek_tdst_Vars* v = Vars();
  ASSERT_NE(v, nullptr);
  // ai_VisualChannels (6 words at +2264) is followed by f_JumpMaxDist at +2292.
  v->ai_VisualChannels[6] = 123;
  v->ai_VisualChannels[-1] = 123;
  EXPECT_EQ(v->f_JumpMaxDist, 7.0f);
  // What a bad index reads is 0, not what the last bad write left.
  EXPECT_EQ(v->ai_VisualChannels[7], 0);
  // ai_MoveActions (3 x 3 at +2424) is followed by o_Foot1 at +2468.
  v->ai_MoveActions(3, 0) = 5;
  v->ai_MoveActions(0, 3) = 5;
  v->ai_MoveActions(-1, 1) = 5;
  EXPECT_EQ(v->o_Foot1.ul_Word, 0u);
  const std::string log = Log();
  EXPECT_EQ(Count(log, "[Error] MOD_BadIndex() - index"), 6u);
  // The line names the index that is outside.
  EXPECT_EQ(Count(log, "index 6 outside the model's table"), 1u);
  EXPECT_EQ(Count(log, "index -1 outside the model's table"), 1u);
  EXPECT_EQ(Count(log, "index 3 outside the model's array"), 2u);
  EXPECT_EQ(Count(log, "index -1 outside the model's array"), 1u);
}

TEST(TarvekLayout, LayoutRowsMatchTheStruct) {
  // Every row lies inside the block, rows do not overlap unless they name the
  // same word, and the whole block is described.
  u32 end = 0;
  u32 lastPosition = 0;
  for (i32 i = 0; i < TARVEK_gi_NbVarLayout; ++i) {
    const MOD_tdst_VarLayout& row = TARVEK_gast_VarLayout[i];
    SCOPED_TRACE(row.sz_Name);
    EXPECT_LE(row.ul_Position + MOD_LayoutBytes(row), sizeof(Tarvek_tdst_Vars));
    if (row.ul_Position != lastPosition) {
      EXPECT_GE(row.ul_Position, end);
    }
    lastPosition = row.ul_Position;
    end = std::max(end, row.ul_Position + MOD_LayoutBytes(row));
  }
  EXPECT_EQ(end, sizeof(Tarvek_tdst_Vars));
  // The builder refuses overlapping variables and misplaced ones.
  aitool::Vars vars;
  std::string error;
  EXPECT_FALSE(aitool::LayoutVars({{"a", 0, 37, {}, {}}, {"b", 8, 33, {}, {}}}, &vars, &error));
  EXPECT_NE(error.find("b overlaps a"), std::string::npos);
  EXPECT_FALSE(aitool::LayoutVars({{"a", 2, 33, {}, {}}}, &vars, &error));
  // Gaps are filled so that every value lands at its position.
  ASSERT_TRUE(aitool::LayoutVars({{"a", 12, 33, {}, {5}}, {"b", 4, 34, {}, {}}}, &vars, &error));
  ASSERT_EQ(vars.vars.size(), 4u);
  EXPECT_EQ(vars.vars[1].name, "b");
  EXPECT_EQ(vars.vars[2].offset, 8);
  EXPECT_EQ(vars.vars[3].name, "a");
}

// A variables file written by hand from the format: an int at +0 (7) and a
// 1-D float array of 2 at +4 (header word 2, then 1.5 and -2.0), no tracks.
aitest::Bytes HandFile(u32 dimsWord, u32 countWord) {
  aitest::Bytes b;
  auto u32le = [&b](u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
  };
  auto u16le = [&b](u16 v) {
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
  };
  u32le(0);       // header
  u32le(24);      // two descriptors
  u32le(0);       // +0
  u32le(1);       // one element
  u16le(33);      // int
  u16le(0);
  u32le(4);       // +4
  u32le(countWord);
  u16le(34);      // float
  u16le(0);
  u32le(2);       // names
  for (const char* name : {"i_A", "af_B"}) {
    char field[34] = {};
    std::strncpy(field, name, 30);
    b.insert(b.end(), field, field + 34);
  }
  u32le(2);       // editor records
  u32le(0);
  for (int i = 0; i < 2; ++i)
    for (int w = 0; w < 6; ++w) u32le(0);
  u32le(16);      // value bytes
  u32le(7);
  u32le(dimsWord);
  u32le(0x3FC00000u);  // 1.5
  u32le(0xC0000000u);  // -2.0
  for (int t = 0; t < 5; ++t) u32le(0);
  return b;
}

const MOD_tdst_VarLayout kHandRows[] = {
    {0, MOD_VarKind::Int, MOD_VarKind::Int, {0, 0}, "i_A"},
    {4, MOD_VarKind::Array1, MOD_VarKind::Float, {2, 0}, "af_B"},
};
const MOD_tdst_Model kHandModel = {"Hand", kHandRows, 2};

TEST_F(TarvekVars, AHandWrittenFileBindsAndADifferentHeaderWordDoesNot) {
  constexpr u32 kKey = 0x6E000300u;
  struct Case {
    u32 dims;
    u32 count;
    i32 bad;
  } cases[] = {
      {2, (1u << 30) | 2, -1},
      {3, (1u << 30) | 2, 1},   // header word says 3
      {2, (2u << 30) | 2, 0},   // two dimensions: the values overrun, the file is damaged
      {2, (1u << 30) | 3, 0},   // three elements: the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    bigtool::BigFileBuilder b;
    b.AddFile(kKey, HandFile(c.dims, c.count));
    if (opened_) BIG_Close();
    LOA_InitTables();
    Open(b);
    auto* vars = static_cast<AI_tdst_Vars*>(LoadKey(kKey, AI_ul_CallbackLoadVars));
    // A damaged file gives no record at all: nothing to bind either.
    EXPECT_EQ(MOD_CheckLayout(kHandModel, vars), c.bad);
    if (c.bad < 0) {
      ASSERT_NE(vars, nullptr);
      EXPECT_EQ(MOD_GetInt(vars->pc_InitBuffer.get(), 0), 7);
      EXPECT_EQ(MOD_GetFloat(vars->pc_InitBuffer.get(), 12), -2.0f);
    }
    if (vars) AI_FreeVars(vars);
  }
  // The builder writes the same bytes for the same variables.
  aitool::Vars same;
  std::string error;
  ASSERT_TRUE(aitool::LayoutVars({{"i_A", 0, 33, {}, {7}}, {"af_B", 4, 34, {2}, {0x3FC00000u, 0xC0000000u}}}, &same,
                                 &error));
  EXPECT_EQ(aitool::VarsFile(same), HandFile(2, (1u << 30) | 2));
}

}  // namespace

}  // namespace tarvek_vars_test
