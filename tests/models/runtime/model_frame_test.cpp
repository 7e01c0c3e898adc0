// The shared routines of the compiled models: the vector comparison, the
// message-box routines, the constant procedures and the bit procedures on a
// variable at a fixed byte position.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ai/interp/ai_load.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "models/runtime/script_mode.h"
#include "ai/library/ai_time.h"
#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "models/runtime/small_model_world.h"

namespace model_frame_test {

namespace {

TEST(ModelFrame, VectorsAreEqualOnlyWhenEveryDifferenceIsZero) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float one = 1.0f, next = std::nextafter(1.0f, 2.0f);
  struct Case {
    MATH_tdst_Vector a, b;
    i32 equal;
  } cases[] = {
      {{0, 0, 0}, {-0.0f, 0, 0}, 1},
      {{1, 2, 3}, {1, 2, 3}, 1},
      {{one, 2, 3}, {next, 2, 3}, 0},
      {{1, 2, 3}, {1, std::nextafter(2.0f, 0.0f), 3}, 0},
      {{1, 2, 3}, {1, 2, std::nextafter(3.0f, 4.0f)}, 0},
      {{inf, 0, 0}, {inf, 0, 0}, 0},  // inf - inf is not a number
      {{nan, 0, 0}, {nan, 0, 0}, 0},
      {{0, 0, 1e-30f}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << " " << c.a.y << " " << c.a.z);
    EXPECT_EQ(AIC_VectorsEqual(&c.a, &c.b), c.equal);
    EXPECT_EQ(AIC_VectorsEqual(&c.b, &c.a), c.equal);
  }
}

TEST(ModelFrame, ConstantProceduresIgnoreTheirArguments) {
  EXPECT_EQ(AIC_ReturnZero(), 0);
  EXPECT_EQ(AIC_ReturnZero(nullptr, 5, 2.0f), 0);
  EXPECT_EQ(ReturnMinusOne(), -1);
  EXPECT_EQ(ReturnMinusOne(nullptr, 7), -1);
  EXPECT_EQ(SND_fn_bIsScriptModeUsed(), 0);
}

class ModelFrameWorld : public smalltest::SmallModelWorld {
 protected:
  u8* Buffer() { return Instance()->pc_VarsBuffer.get(); }
};

// Each member of the family reaches its own position only; set and clear
// leave the other bits; the test answers the bit itself (bit 31 negative).
TEST_F(ModelFrameWorld, BitProceduresActOnTheirOwnPosition) {
  Load(HeroVars(), {}, {0, 0, 0, 0, 0});
  using Set = void (*)(OBJ_tdst_GameObject*, i32, i32);
  using Test = void (*)(OBJ_tdst_GameObject*, i32*, i32);
  const struct {
    u32 at;
    Set set;
    Test test;
  } members[] = {{0, AIC_SetFlagBit, AIC_TestFlagBit},       {4, AIC_SetFlagBit4, AIC_TestFlagBit4},
                 {8, AIC_SetFlagBit8, AIC_TestFlagBit8},     {12, AIC_SetFlagBit12, AIC_TestFlagBit12},
                 {16, AIC_SetFlagBit16, AIC_TestFlagBit16},  {20, AIC_SetFlagBit20, AIC_TestFlagBit20},
                 {24, AIC_SetFlagBit24, AIC_TestFlagBit24},  {28, AIC_SetFlagBit28, AIC_TestFlagBit28},
                 {32, AIC_SetFlagBit32, AIC_TestFlagBit32},  {36, AIC_SetFlagBit36, AIC_TestFlagBit36},
                 {44, AIC_SetFlagBit44, AIC_TestFlagBit44},  {48, AIC_SetFlagBit48, AIC_TestFlagBit48},
                 {52, AIC_SetFlagBit52, AIC_TestFlagBit52}};
  for (const auto& m : members) {
    SCOPED_TRACE(m.at);
    for (u32 at = 0; at <= 56; at += 4) MOD_SetInt(Buffer(), at, 0x00100001);
    OBJ_tdst_GameObject* caller = AI_gpst_CurrentGameObject;
    m.set(hero_, 3, 1);
    m.set(hero_, 31, 7);
    m.set(hero_, 0, 0);
    if (m.at != 0) {
      m.set(hero_, 32, 1);  // outside the word: nothing
      m.set(hero_, -1, 1);
    }
    EXPECT_EQ(AI_gpst_CurrentGameObject, caller);
    for (u32 at = 0; at <= 56; at += 4)
      EXPECT_EQ(static_cast<u32>(MOD_GetInt(Buffer(), at)), at == m.at ? 0x80100008u : 0x00100001u) << at;
    struct Probe {
      i32 bit, out;
    } probes[] = {{3, 8}, {31, static_cast<i32>(0x80000000u)}, {0, 0}, {20, 1 << 20}, {1, 0}, {32, 0}, {-1, 0}};
    for (const Probe& p : probes) {
      i32 out = 12345;
      m.test(hero_, &out, p.bit);
      EXPECT_EQ(out, p.out) << p.bit;
    }
  }
}

// The first word's setter counts bits modulo 32: 33 is bit 1, 32 bit 0,
// -1 bit 31; the test still answers 0 outside 0-31.
TEST_F(ModelFrameWorld, TheFirstWordsSetterTakesBitsModuloThirtyTwo) {
  Load(HeroVars(), {}, {0, 0, 0, 0, 0});
  const struct {
    i32 bit, on;
    u32 word;
  } cases[] = {{33, 1, 0x2u}, {32, 1, 0x1u}, {-1, 1, 0x80000000u}, {65, 1, 0x2u}, {33, 0, 0x0u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bit);
    MOD_SetInt(Buffer(), 0, c.on ? 0 : 0x2);
    MOD_SetInt(Buffer(), 4, 0);
    AIC_SetFlagBit(hero_, c.bit, c.on);
    EXPECT_EQ(static_cast<u32>(MOD_GetInt(Buffer(), 0)), c.word);
    EXPECT_EQ(MOD_GetInt(Buffer(), 4), 0);
  }
  i32 out = 12345;
  AIC_TestFlagBit(hero_, &out, 33);
  EXPECT_EQ(out, 0);
}

// A position beyond the object's variables is neither written nor read.
TEST_F(ModelFrameWorld, BitProceduresStayInsideTheVariables) {
  Load(HeroVars(), {}, {0, 0, 0, 0, 0});
  OBJ_tdst_GameObject* plain = Loose();
  AIC_SetFlagBit52(plain, 2, 1);
  i32 out = 5;
  AIC_TestFlagBit52(plain, &out, 2);
  EXPECT_EQ(out, 0);
  AIC_TestFlagBit(nullptr, &out, 2);
  EXPECT_EQ(out, 0);
}

// The slots in order; times kept relative to the time of storing, 0 kept
// as 0; key -1 or a key without data leaves the variables and the factory.
TEST_F(ModelFrameWorld, StateGoesToTheFactoryUnderTheOwnerKeyAndBack) {
  Load(HeroVars(), {}, {0, 0, 0, 0, 0});
  constexpr i32 kOwner = 0x4321, kUnknown = 0x4322;
  const MOD_tdst_SavedSlot slots[] = {{8, MOD_SlotKind::Int},
                                      {12, MOD_SlotKind::Float},
                                      {16, MOD_SlotKind::Time},
                                      {20, MOD_SlotKind::Time}};
  auto put = [&](i32 a, float b, float c, float d) {
    MOD_SetInt(Buffer(), 8, a);
    MOD_SetFloat(Buffer(), 12, b);
    MOD_SetFloat(Buffer(), 16, c);
    MOD_SetFloat(Buffer(), 20, d);
  };
  MOD_ProcFrame frame(hero_);
  const float savedTime = ENG_gf_GameTime;
  ENG_gf_GameTime = 100.0f;
  const float now = AI_EvalFunc_TIMEGet_C();
  put(7, 2.5f, now - 10.0f, 0.0f);
  EXPECT_FALSE(MOD_StoreState(Buffer(), -1, slots, 4));
  EXPECT_EQ(Instance()->pst_FactoryData.get(), nullptr);
  ASSERT_TRUE(MOD_StoreState(Buffer(), kOwner, slots, 4));
  EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(0), 7);
  EXPECT_EQ(AI_EvalFunc_FACTGetFloatAt_C(1), 2.5f);
  EXPECT_FLOAT_EQ(AI_EvalFunc_FACTGetFloatAt_C(2), -10.0f);
  EXPECT_EQ(AI_EvalFunc_FACTGetFloatAt_C(3), 0.0f);

  ENG_gf_GameTime = 130.0f;
  const float later = AI_EvalFunc_TIMEGet_C();
  put(-5, -1.0f, 3.0f, 4.0f);
  EXPECT_FALSE(MOD_RestoreState(Buffer(), -1, slots, 4));
  EXPECT_FALSE(MOD_RestoreState(Buffer(), kUnknown, slots, 4));
  EXPECT_EQ(MOD_GetInt(Buffer(), 8), -5);
  EXPECT_EQ(MOD_GetFloat(Buffer(), 20), 4.0f);
  ASSERT_TRUE(MOD_RestoreState(Buffer(), kOwner, slots, 4));
  EXPECT_EQ(MOD_GetInt(Buffer(), 8), 7);
  EXPECT_EQ(MOD_GetFloat(Buffer(), 12), 2.5f);
  EXPECT_FLOAT_EQ(MOD_GetFloat(Buffer(), 16), later - 10.0f);
  EXPECT_EQ(MOD_GetFloat(Buffer(), 20), 0.0f);

  // A second store finds the key's data and overwrites it.
  put(9, 1.0f, 0.0f, later + 2.0f);
  ASSERT_TRUE(MOD_StoreState(Buffer(), kOwner, slots, 4));
  EXPECT_EQ(AI_EvalFunc_FACTGetIntAt_C(0), 9);
  EXPECT_EQ(AI_EvalFunc_FACTGetFloatAt_C(2), 0.0f);
  EXPECT_FLOAT_EQ(AI_EvalFunc_FACTGetFloatAt_C(3), 2.0f);

  // The factory keeps seven slots: an eighth is neither stored nor restored.
  const MOD_tdst_SavedSlot eight[] = {{8, MOD_SlotKind::Int},  {8, MOD_SlotKind::Int},  {8, MOD_SlotKind::Int},
                                      {8, MOD_SlotKind::Int},  {8, MOD_SlotKind::Int},  {8, MOD_SlotKind::Int},
                                      {8, MOD_SlotKind::Int},  {24, MOD_SlotKind::Int}};
  MOD_SetInt(Buffer(), 24, 55);
  ASSERT_TRUE(MOD_RestoreState(Buffer(), kOwner, eight, 8));
  EXPECT_EQ(MOD_GetInt(Buffer(), 24), 55);
  ENG_gf_GameTime = savedTime;
}

// A wait of 10 s started 3 s before the store, stored away for 20 s, fires
// 7 s after the restore; a start of 0 (no wait) stays 0.
TEST_F(ModelFrameWorld, ATimerStoredAwayResumesWhereItWas) {
  Load(HeroVars(), {}, {0, 0, 0, 0, 0});
  const MOD_tdst_SavedSlot slots[] = {{8, MOD_SlotKind::Time}, {12, MOD_SlotKind::Time}};
  MOD_ProcFrame frame(hero_);
  const float savedTime = ENG_gf_GameTime;
  ENG_gf_GameTime = 50.0f;
  MOD_SetFloat(Buffer(), 8, AI_EvalFunc_TIMEGet_C() - 3.0f);
  MOD_SetFloat(Buffer(), 12, 0.0f);
  ASSERT_TRUE(MOD_StoreState(Buffer(), 0x4323, slots, 2));
  MOD_SetFloat(Buffer(), 8, -99.0f);
  MOD_SetFloat(Buffer(), 12, -99.0f);
  ENG_gf_GameTime = 70.0f;
  const float restoredAt = AI_EvalFunc_TIMEGet_C();
  ASSERT_TRUE(MOD_RestoreState(Buffer(), 0x4323, slots, 2));
  const float start = MOD_GetFloat(Buffer(), 8);
  auto fired = [&](float now) { return now - start >= 10.0f; };
  EXPECT_FALSE(fired(restoredAt + 6.9f));
  EXPECT_TRUE(fired(restoredAt + 7.0f));
  EXPECT_EQ(MOD_GetFloat(Buffer(), 12), 0.0f);
  ENG_gf_GameTime = savedTime;
}

// The report sink has no effect but its text (and the object it names) in
// the call log.
TEST_F(ModelFrameWorld, ReportsGoToTheCallLog) {
  Load(HeroVars(), {}, {0, 0, 0, 0, 0});
  AIC_ReportError("Array out of bound");
  AIC_ReportError("Sector: named", hero_);
  AIC_ReportError(nullptr);
  EXPECT_EQ(calls_.Named("AIC_ReportError"),
            (std::vector<std::string>{"AIC_ReportError Array out of bound",
                                      "AIC_ReportError Sector: named " + std::to_string(plat::PtrToWord(hero_)),
                                      "AIC_ReportError "}));
}

constexpr u32 kRoutineKey = 0x6E000100u;

struct MessageCase {
  const char* name;
  AI_tdpfnNative routine;
  bool boxOn;
  u8 priority;
};

class ModelFrameMessages : public ModelFrameWorld, public testing::WithParamInterface<MessageCase> {};

// The message routines on the current object: the box on (and priority
// 100 for the first), or emptied.
TEST_P(ModelFrameMessages, ActOnTheCurrentObject) {
  const MessageCase& c = GetParam();
  Load(HeroVars(), {{kRoutineKey, c.routine}}, {kRoutineKey, 0, 0, 0, 0});
  hero_->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  hero_->pst_Behaviour->uc_AIPriority = 40;
  OBJ_ChangeIdentityFlags(hero_, hero_->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Msg, 0xFFFFFFFFu);
  ASSERT_EQ(AI_MessageBoxOf(hero_), nullptr);
  if (!c.boxOn) {
    AI_EvalFunc_MSGActivate_C(hero_);
    for (i32 i = 0; i < 4; ++i) AI_EvalFunc_MSGSendId_C(hero_, 9, i);
    ASSERT_EQ(AI_EvalFunc_MSGGetNumber_C(hero_), 4);
  }
  Step();
  EXPECT_EQ(hero_->pst_Behaviour->uc_AIPriority, c.priority);
  if (c.boxOn) EXPECT_NE(AI_MessageBoxOf(hero_), nullptr);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(hero_), 0);
}

INSTANTIATE_TEST_SUITE_P(Routines, ModelFrameMessages,
                         testing::Values(MessageCase{"InitPriority100", MOD_Native<AIC_InitMessagesPriority100>, true, 100},
                                         MessageCase{"Init", MOD_Native<AIC_InitMessages>, true, 40},
                                         MessageCase{"Drain", MOD_Native<AIC_DrainMessages>, false, 40}),
                         [](const testing::TestParamInfo<MessageCase>& i) { return std::string(i.param.name); });


// ---------------------------------------------------------------------------
// Binding of layouts to variables files.

// Small model k: an int, a float, a vector and an int array of k + 1
// elements, so that no two layouts are the same.
struct SmallLayout {
  MOD_tdst_VarLayout rows[4];
  MOD_tdst_Model model;
};
constexpr i32 kSmall = 40;
constexpr u32 kSmallKeys = 0x6E700000u;  // + 4 x k: variables, model, first and second instance

class ModelBindWorld : public ModelFrameWorld {
 protected:
  void SetUp() override {
    ModelFrameWorld::SetUp();
    for (i32 k = 0; k < kSmall; ++k) {
      SmallLayout& l = layouts_[k];
      l.rows[0] = {0, MOD_VarKind::Int, MOD_VarKind::Int, {0, 0, 0}, "i_State"};
      l.rows[1] = {4, MOD_VarKind::Float, MOD_VarKind::Float, {0, 0, 0}, "f_Time"};
      l.rows[2] = {8, MOD_VarKind::Vector, MOD_VarKind::Vector, {0, 0, 0}, "v_Place"};
      l.rows[3] = {20, MOD_VarKind::Array1, MOD_VarKind::Int, {static_cast<u32>(k) + 1, 0, 0}, "ai_List"};
      l.model = {"Small", l.rows, 4};
    }
    // Model 7's file declares its float as an int: its layout is refused.
    extraWriter_ = [this](bigtool::BigFileBuilder& b) {
      for (i32 k = 0; k < kSmall; ++k) {
        std::vector<aitool::LayoutVar> vars = aitool::ModelLayout(layouts_[k].model);
        if (k == 7) vars[1].type = AI_C_Type_Int;
        aitool::Vars v;
        std::string error;
        EXPECT_TRUE(aitool::LayoutVars(vars, &v, &error)) << error;
        const u32 key = kSmallKeys + 4u * static_cast<u32>(k);
        b.AddFile(key, aitool::VarsFile(v));
        b.AddFile(key + 1, aitool::ModelFile({{key, ".ova"}}));
        b.AddFile(key + 2, aitool::InstanceFile(key + 1, 0));
        b.AddFile(key + 3, aitool::InstanceFile(key + 1, 0));
      }
    };
    Load(HeroVars(), {}, {0, 0, 0, 0, 0});
    for (i32 k = 0; k < kSmall; ++k)
      for (u32 i : {2u, 3u}) {
        AI_tdst_Instance* inst = AI_LoadUniverseInstance(kSmallKeys + 4u * static_cast<u32>(k) + i);
        ASSERT_NE(inst, nullptr);
        small_[k].push_back(inst);
      }
  }

  // One frame's bindings: the hero's 29, then each small instance's three.
  void BindFrame() {
    for (i32 n = 0; n < 29; ++n) {
      ASSERT_NE(Tarvek_Vars(Instance()), nullptr);
    }
    for (i32 k = 0; k < kSmall; ++k)
      for (AI_tdst_Instance* inst : small_[k])
        for (i32 n = 0; n < 3; ++n) {
          u8* vars = MOD_VarsOf<u8>(layouts_[k].model, inst);
          if (k == 7) {
            EXPECT_EQ(vars, nullptr);
          } else {
            EXPECT_EQ(vars, inst->pc_VarsBuffer.get()) << k;
          }
        }
  }

  size_t Refusals() {
    const std::string log = Log();
    size_t n = 0;
    for (size_t at = 0; (at = log.find("[Error] MOD_Bind() - Small: the variables file does not declare +4 (f_Time) "
                                       "as a float\n",
                                       at)) != std::string::npos;
         ++at)
      ++n;
    return n;
  }

  SmallLayout layouts_[kSmall];
  std::vector<AI_tdst_Instance*> small_[kSmall];
};

// 41 layouts live (the hero's and 40 small ones, two instances each over one
// variables record): each is checked once per world load whatever the
// number of bindings, a refusal included, and logged once per load.
TEST_F(ModelBindWorld, FortyModelsAreCheckedOncePerWorldLoad) {
  WOR_gi_LoadCounter = FreshLoadCounter();
  const u32 first = MOD_LayoutChecks();
  for (i32 frame = 0; frame < 5; ++frame) BindFrame();
  EXPECT_EQ(MOD_LayoutChecks() - first, 41u);
  EXPECT_EQ(Refusals(), 1u);
  // A world load: every layout once more.
  WOR_gi_LoadCounter = FreshLoadCounter();
  for (i32 frame = 0; frame < 5; ++frame) BindFrame();
  EXPECT_EQ(MOD_LayoutChecks() - first, 82u);
  EXPECT_EQ(Refusals(), 2u);
  // Forgotten answers are asked again.
  MOD_ForgetBindings();
  BindFrame();
  EXPECT_EQ(MOD_LayoutChecks() - first, 123u);
}

// An instance of a layout that fits but without a variable buffer: refused
// at every binding, reported once per load; the other instances of the
// same variables record still bind.
TEST_F(ModelBindWorld, AnInstanceWithoutBufferIsRefusedAlone) {
  WOR_gi_LoadCounter = FreshLoadCounter();
  AI_tdst_Instance* bare = small_[3][1];
  P32<u8> saved = bare->pc_VarsBuffer;
  bare->pc_VarsBuffer = nullptr;
  const u32 first = MOD_LayoutChecks();
  for (i32 n = 0; n < 3; ++n) {
    EXPECT_EQ(MOD_VarsOf<u8>(layouts_[3].model, bare), nullptr);
    EXPECT_EQ(MOD_VarsOf<u8>(layouts_[3].model, small_[3][0]), small_[3][0]->pc_VarsBuffer.get());
  }
  EXPECT_EQ(MOD_LayoutChecks() - first, 1u);
  auto told = [&] {
    const std::string log = Log();
    size_t n = 0;
    for (size_t at = 0; (at = log.find("[Error] MOD_Bind() - Small: the instance has no variables\n", at)) !=
                        std::string::npos;
         ++at)
      ++n;
    return n;
  };
  EXPECT_EQ(told(), 1u);
  WOR_gi_LoadCounter = FreshLoadCounter();
  EXPECT_EQ(MOD_VarsOf<u8>(layouts_[3].model, bare), nullptr);
  EXPECT_EQ(told(), 2u);
  bare->pc_VarsBuffer = saved;
  EXPECT_EQ(MOD_VarsOf<u8>(layouts_[3].model, bare), saved.get());
}

// A variables record made by hand: descriptors in any order, the values
// buffer zero but for array headers.
struct HandVars {
  AI_tdst_Vars* vars;
  HandVars(u32 size, std::vector<AI_tdst_VarDesc> descs) {
    vars = static_cast<AI_tdst_Vars*>(MEM_AllocZeroed(sizeof(AI_tdst_Vars)));
    vars->pc_InitBuffer = static_cast<u8*>(MEM_AllocZeroed(size ? size : 4));
    vars->ul_InitSize = size;
    auto* d = static_cast<AI_tdst_VarDesc*>(MEM_AllocZeroed(static_cast<u32>(descs.size() * 12 + 12)));
    for (size_t i = 0; i < descs.size(); ++i) d[i] = descs[i];
    vars->pst_Descriptors = d;
    vars->ul_NbDescriptors = static_cast<u32>(descs.size());
  }
  ~HandVars() {
    MEM_Free(vars->pc_InitBuffer.get());
    MEM_Free(vars->pst_Descriptors.get());
    MEM_Free(vars);
  }
};

// Ten ints at +0 ... +36 checked at once (the descriptors indexed by
// position) and row by row (a scan per row) give one answer: the first bad
// row, the first descriptor at a position in file order deciding.
TEST(ModelLayoutCheck, IndexedAndScannedChecksAgree) {
  MOD_tdst_VarLayout rows[10];
  for (u32 i = 0; i < 10; ++i) rows[i] = {4 * i, MOD_VarKind::Int, MOD_VarKind::Int, {0, 0, 0}, "i"};
  const MOD_tdst_Model all{"Ten", rows, 10};
  auto ints = [](std::vector<u32> at) {
    std::vector<AI_tdst_VarDesc> d;
    for (u32 a : at) d.push_back({a, 1, static_cast<i16>(AI_C_Type_Int), 0});
    return d;
  };
  const AI_tdst_VarDesc floatAt20{20, 1, static_cast<i16>(AI_C_Type_Float), 0};
  const AI_tdst_VarDesc intAt20{20, 1, static_cast<i16>(AI_C_Type_Int), 0};
  std::vector<AI_tdst_VarDesc> floatFirst = ints({0, 4, 8, 12, 16, 24, 28, 32, 36});
  floatFirst.insert(floatFirst.begin() + 2, floatAt20);
  floatFirst.push_back(intAt20);
  std::vector<AI_tdst_VarDesc> intFirst = ints({36, 32, 28, 24, 16, 12, 8, 4, 0});
  intFirst.insert(intFirst.begin(), intAt20);
  intFirst.push_back(floatAt20);
  struct Case {
    const char* name;
    u32 size;
    std::vector<AI_tdst_VarDesc> descs;
    i32 bad;
  } cases[] = {
      {"in order", 40, ints({0, 4, 8, 12, 16, 20, 24, 28, 32, 36}), -1},
      {"reversed", 40, ints({36, 32, 28, 24, 20, 16, 12, 8, 4, 0}), -1},
      {"+12 missing", 40, ints({36, 32, 28, 24, 20, 16, 8, 4, 0}), 3},
      {"+0 missing", 40, ints({4, 8, 12, 16, 20, 24, 28, 32, 36}), 0},
      {"+36 missing", 40, ints({0, 4, 8, 12, 16, 20, 24, 28, 32}), 9},
      {"a float first at +20", 40, floatFirst, 5},
      {"an int first at +20", 40, intFirst, -1},
      {"buffer ends before +36", 39, ints({0, 4, 8, 12, 16, 20, 24, 28, 32, 36}), 9},
      {"an array word at +8", 40, [&] {
         auto d = ints({0, 4, 12, 16, 20, 24, 28, 32, 36});
         d.push_back({8, 0x40000001u, static_cast<i16>(AI_C_Type_Int), 0});
         return d;
       }(), 2},
      {"no descriptors", 40, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandVars v(c.size, c.descs);
    EXPECT_EQ(MOD_CheckLayout(all, v.vars), c.bad);
    i32 scanned = -1;
    for (i32 i = 0; i < 10 && scanned < 0; ++i) {
      const MOD_tdst_Model one{"One", &rows[i], 1};
      if (MOD_CheckLayout(one, v.vars) >= 0) scanned = i;
    }
    EXPECT_EQ(scanned, c.bad);
  }
  EXPECT_EQ(MOD_CheckLayout(all, nullptr), 0);
  const MOD_tdst_Model none{"None", rows, 0};
  EXPECT_EQ(MOD_CheckLayout(none, nullptr), -1);
}

}  // namespace

}  // namespace model_frame_test
