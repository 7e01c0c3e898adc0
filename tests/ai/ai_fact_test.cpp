// Factory functions of scripts: working copies per owner key, the static
// table in the save buffer, store, revert and reset.
#include <cstring>
#include <string>

#include "ai/interp/ai_factory.h"
#include "ai/library/ai_fact.h"
#include "ai_call_fixture.h"
#include "base/tab/table.h"
#include "engine/world/world.h"

namespace ai_fact_test {

namespace {

using namespace aitest;

class AiFact : public AiCall {
 protected:
  void SetUp() override {
    AiCall::SetUp();
    AI_FactoryReset(1);
    // The universe instance: a reset finds it and lets go of its copy.
    savedUniverse_ = AI_gpst_UniverseInstance;
    instance_ = Block<AI_tdst_Instance>();
    AI_gpst_UniverseInstance = instance_;
    Apply(instance_);
  }
  void TearDown() override {
    AI_FactoryReset(1);
    AI_gpst_UniverseInstance = savedUniverse_;
    AiCall::TearDown();
  }
  void Apply(AI_tdst_Instance* instance) {
    AI_gpst_CurrentInstance = instance;
    AI_gpst_ApplyInstance = instance;
  }
  AI_tdst_FactoryData* Data(AI_tdst_Instance* i = nullptr) {
    return static_cast<AI_tdst_FactoryData*>((i ? i : instance_)->pst_FactoryData.get());
  }
  u32 EntryKey(u32 i) {
    u32 k;
    std::memcpy(&k, AI_FactoryEntry(i), 4);
    return k;
  }

  AI_tdst_Instance* instance_ = nullptr;
  AI_tdst_Instance* savedUniverse_ = nullptr;
};

TEST_F(AiFact, StoredPositionComesBackFromTheStaticEntry) {
  Call(16007, nullptr, {I(77)});
  ASSERT_NE(Data(), nullptr);
  EXPECT_EQ(AI_gi_FactoryCount, 1u);
  EXPECT_EQ(EntryKey(0), 77u);
  Call(16000, nullptr, {V(1, 2, 3)});
  Call(16016, nullptr);
  Call(16010, nullptr);  // store all: the copies are freed and detached
  EXPECT_EQ(Data(), nullptr);
  Call(16007, nullptr, {I(77)});
  ASSERT_NE(Data(), nullptr);
  EXPECT_EQ(Data()->uc_Flag, AI_C_FactoryStored | AI_C_FactoryPosition);
  EXPECT_EQ(Data()->pst_Static.get(), AI_FactoryEntry(0));
  ExpectVec(Call(16003, nullptr, {}, Val::V).v, 1, 2, 3);
  EXPECT_EQ(Call(16006, nullptr, {I(0x108)}, Val::I).i, 1);  // low 8 bits: 0x08
  EXPECT_EQ(Call(16006, nullptr, {I(0x20)}, Val::I).i, 0);
  EXPECT_EQ(AI_gi_FactoryCount, 1u);
}

TEST_F(AiFact, RevertClearsWhatWasNotStored) {
  Call(16007, nullptr, {I(5)});
  Call(16002, nullptr, {I(9)});
  AI_tdst_FactoryData* copy = Data();
  AI_FactoryRevert();
  EXPECT_EQ(Data(), copy);  // still attached
  EXPECT_EQ(copy->uc_Flag, 0);
  EXPECT_EQ(copy->al_Words[6], 0u);
  // A stored copy goes back to its stored state.
  Call(16002, nullptr, {I(9)});
  Call(16016, nullptr);
  Call(16002, nullptr, {I(10)});
  AI_FactoryRevert();
  EXPECT_EQ(Call(16005, nullptr, {}, Val::I).i, 9);
  EXPECT_EQ(copy->uc_Flag, AI_C_FactoryStored | AI_C_FactoryInteger);
  // A copy of a static entry whose flag byte holds bits below the stored
  // one, never stored itself: cleared whole, those bits too.
  u8* e = AI_FactoryEntry(AI_gi_FactoryCount++);
  const u32 key = 6;
  std::memset(e, 0x11, AI_C_FactoryRecordSize);
  std::memcpy(e, &key, 4);
  e[32] = 0x05;
  Call(16007, nullptr, {I(6)});
  AI_tdst_FactoryData* loaded = Data();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->uc_Flag, 0x05);
  AI_FactoryRevert();
  EXPECT_EQ(loaded->uc_Flag, 0);
  for (u32 w : loaded->al_Words) EXPECT_EQ(w, 0u);
  for (u8 b : loaded->auc_Pad) EXPECT_EQ(b, 0);
}

TEST_F(AiFact, FindCreatesNothing) {
  EXPECT_EQ(Call(16009, nullptr, {I(123)}, Val::I).i, 0);
  EXPECT_EQ(AI_gi_FactoryCount, 0u);
  EXPECT_EQ(Data(), nullptr);
  EXPECT_EQ(Call(16005, nullptr, {}, Val::I).i, 0);
  EXPECT_NE(Log().find("[Error] AIfunctions_fact - Factory Not initialize"), std::string::npos);
  // Found in the static table after a store all.
  Call(16007, nullptr, {I(123)});
  Call(16010, nullptr);
  EXPECT_EQ(Call(16009, nullptr, {I(123)}, Val::I).i, 1);
  EXPECT_NE(Data(), nullptr);
  // Key -1 is refused.
  AI_tdst_Instance* other = Block<AI_tdst_Instance>();
  Apply(other);
  Call(16007, nullptr, {I(-1)});
  EXPECT_EQ(Call(16009, nullptr, {I(-1)}, Val::I).i, 0);
  EXPECT_EQ(Data(other), nullptr);
  EXPECT_NE(Log().find("Invalid Key used"), std::string::npos);
}

// A factory call works on the applied instance and then hands the applied
// pair back to the current one: the next call without an apply works on the
// current instance.
TEST_F(AiFact, TheNextCallWorksOnTheCurrentInstanceAgain) {
  AI_tdst_Instance* other = Block<AI_tdst_Instance>();
  AI_gpst_CurrentInstance = instance_;
  AI_gpst_ApplyInstance = other;
  Call(16007, nullptr, {I(40)});
  ASSERT_NE(Data(other), nullptr);
  EXPECT_EQ(Data(), nullptr);
  Call(16007, nullptr, {I(41)});
  ASSERT_NE(Data(), nullptr);
  ASSERT_NE(Data(), Data(other));
  u32 key;
  std::memcpy(&key, Data()->pst_Static.get(), 4);
  EXPECT_EQ(key, 41u);
  std::memcpy(&key, Data(other)->pst_Static.get(), 4);
  EXPECT_EQ(key, 40u);
}

TEST_F(AiFact, FullTableCopiesAreNeverStored) {
  for (i32 k = 0; k < 1000; ++k) Call(16007, nullptr, {I(1000 + k)});
  EXPECT_EQ(AI_gi_FactoryCount, 1000u);
  Call(16007, nullptr, {I(5000)});
  EXPECT_EQ(AI_gi_FactoryCount, 1000u);
  ASSERT_NE(Data(), nullptr);
  EXPECT_EQ(Data()->pst_Static.get(), nullptr);
  Call(16002, nullptr, {I(4)});
  Call(16016, nullptr);
  EXPECT_EQ(Data()->uc_Flag, AI_C_FactoryStored | AI_C_FactoryInteger);
  Call(16010, nullptr);
  EXPECT_EQ(Call(16009, nullptr, {I(5000)}, Val::I).i, 0);
}

TEST_F(AiFact, WordsByOffset) {
  Call(16007, nullptr, {I(1)});
  Call(16002, nullptr, {I(7)});
  EXPECT_EQ(Call(16012, nullptr, {I(6)}, Val::I).i, 7);
  Call(16000, nullptr, {V(2.5f, 3, 4)});
  EXPECT_EQ(Call(16014, nullptr, {I(0)}, Val::F).f, 2.5f);
  Call(16011, nullptr, {I(4), I(-3)});
  EXPECT_EQ(Call(16012, nullptr, {I(4)}, Val::I).i, -3);
  Call(16013, nullptr, {I(5), F(1.5f)});
  EXPECT_EQ(Call(16014, nullptr, {I(5)}, Val::F).f, 1.5f);
  EXPECT_EQ(Data()->uc_Flag, AI_C_FactoryPosition | AI_C_FactoryInteger);  // no flag from the offset writes
  // Offsets outside 0-6 are reported and ignored.
  Call(16011, nullptr, {I(7), I(1)});
  EXPECT_EQ(Call(16012, nullptr, {I(-1)}, Val::I).i, 0);
  EXPECT_NE(Log().find("[Error] AIfactory - Incorrect offset"), std::string::npos);
  // A sight that was never set is reported.
  ExpectVec(Call(16004, nullptr, {}, Val::V).v, 0, 0, 0);
  EXPECT_NE(Log().find("No sight available in the factory"), std::string::npos);
}

// The sight goes to offsets 3-5 with its own flag, apart from the position;
// a clear detaches the copy and empties the table.
TEST_F(AiFact, SightBesideThePositionAndClear) {
  Call(16007, nullptr, {I(21)});
  Call(16000, nullptr, {V(1, 2, 3)});
  Call(16001, nullptr, {V(0.25f, -0.5f, 0.75f)});
  ExpectVec(Call(16004, nullptr, {}, Val::V).v, 0.25f, -0.5f, 0.75f, 0.0f);
  ExpectVec(Call(16003, nullptr, {}, Val::V).v, 1, 2, 3, 0.0f);
  EXPECT_EQ(Call(16014, nullptr, {I(4)}, Val::F).f, -0.5f);
  EXPECT_EQ(Data()->uc_Flag, AI_C_FactoryPosition | AI_C_FactorySight);
  EXPECT_EQ(AI_gi_FactoryCount, 1u);
  Call(16008, nullptr);
  EXPECT_EQ(Data(), nullptr);
  EXPECT_EQ(AI_gi_FactoryCount, 0u);
  EXPECT_EQ(Call(16009, nullptr, {I(21)}, Val::I).i, 0);  // nothing left to find
}

TEST_F(AiFact, ResetDetachesEveryHolder) {
  const TAB_tdst_Table savedTable = WOR_gst_WorldTable;
  WOR_gst_WorldTable = TAB_tdst_Table{};
  TAB_KeyTable_Create(&WOR_gst_WorldTable, 4, 1.0f);
  AI_tdst_Instance* holders[3];
  WOR_tdst_World* worlds[2];
  for (i32 w = 0; w < 2; ++w) {
    worlds[w] = Block<WOR_tdst_World>();
    TAB_KeyTable_Create(&worlds[w]->st_AllObjects, 4, 1.0f);
    OBJ_tdst_GameObject* o = Object();
    holders[w] = Block<AI_tdst_Instance>();
    o->pst_Behaviour->pst_AIInstance = holders[w];
    TAB_KeyTable_Add(&worlds[w]->st_AllObjects, plat::PtrToWord(o), 0);
    TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(worlds[w]), 0);
  }
  holders[2] = Block<AI_tdst_Instance>();
  AI_gpst_UniverseInstance = holders[2];
  for (i32 h = 0; h < 3; ++h) {
    Apply(holders[h]);
    Call(16007, nullptr, {I(10 + h)});
    ASSERT_NE(Data(holders[h]), nullptr);
  }
  Call(16015, nullptr);
  for (i32 h = 0; h < 3; ++h) EXPECT_EQ(Data(holders[h]), nullptr) << h;
  EXPECT_EQ(AI_gi_FactoryCount, 0u);

  for (WOR_tdst_World* w : worlds) TAB_Table_Destroy(&w->st_AllObjects);
  TAB_Table_Destroy(&WOR_gst_WorldTable);
  WOR_gst_WorldTable = savedTable;
}

TEST_F(AiFact, HierarchyFather) {
  EXPECT_EQ(AI_GetHierarchyFather(nullptr), nullptr);
  OBJ_tdst_GameObject* o = Object();
  EXPECT_EQ(AI_GetHierarchyFather(o), nullptr);
}

}  // namespace

}  // namespace ai_fact_test
