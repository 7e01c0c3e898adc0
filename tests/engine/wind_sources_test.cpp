/*
 * Checks the table of wind sources and how a receiver scans it: creation, growth, holes left by
 * removal, duplicates, and the one-source-per-game-time walk. The table stores source pointers as
 * words in slots, and the scan position and time live in the receiver, not in the table. Tests
 * that scan set the global ENG_gf_GameTime and put it back to 0 at the end.
 */
#include <gtest/gtest.h>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/eng/wind_sources.h"
#include "engine/obj/wind_receiver.h"

namespace wind_sources_test {

namespace {

// Wind sources are engine records: they come from the engine allocator.
struct Sources {
  void* p[16];
  // Separate blocks give distinct pointers. Tests declare Sources before a Table, so the table is
  // destroyed while its sources still exist.
  Sources() {
    for (void*& s : p) s = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 16);
  }
  ~Sources() {
    for (void* s : p) MEM_Free(s);
  }
};

struct Table {
  TAB_tdst_Table t{};
  explicit Table(u32 capacity) { TAB_PtrTable_Create(&t, capacity, 1.0f); }
  ~Table() { TAB_Table_Destroy(&t); }
  // pul_Last points at the last slot itself, not past it, hence the + 1.
  u32 Slots() const { return static_cast<u32>(t.pul_Last.get() - t.pul_Base.get()) + 1; }
};

TEST(WindSources, TheGlobalTableIsMadeWithFourSlots) {
  // The registry is opened before the table is created and closed only after it is destroyed.
  TAB_Registry_Init();
  MDF_CreateWindSources();
  ASSERT_NE(MDF_GetWindSources(), nullptr);
  EXPECT_EQ(MDF_GetWindSources()->uc_Kind, TAB_Cuc_PtrTable);
  EXPECT_EQ(MDF_GetWindSources()->pul_Last.get() - MDF_GetWindSources()->pul_Base.get(), 3);
  EXPECT_FLOAT_EQ(MDF_GetWindSources()->f_Threshold, 0.1f);
  MDF_DestroyWindSources();
  EXPECT_EQ(MDF_GetWindSources(), nullptr);
  MDF_DestroyWindSources();  // nothing left to free
  TAB_Registry_Close();
}

TEST(WindSources, AFullTableGrowsByATenthPlusOne) {
  Sources s;
  {
    Table four(4);
    for (int i = 0; i < 4; ++i) MDF_AppendWindSource(&four.t, s.p[i]);
    EXPECT_EQ(four.Slots(), 4u);
    u32* slot = MDF_AppendWindSource(&four.t, s.p[4]);
    EXPECT_EQ(four.Slots(), 5u);  // round(4.4) + 1
    // Growing may move the storage, so the slot is compared with the base as read after the call.
    EXPECT_EQ(slot, four.t.pul_Base.get() + 4);
    EXPECT_EQ(four.t.l_NbUsed, 5);
    EXPECT_NE(TAB_PtrTable_Find(&four.t, s.p[0]), nullptr);  // old elements kept
  }
  {
    Table twelve(12);
    for (int i = 0; i < 12; ++i) MDF_AppendWindSource(&twelve.t, s.p[i]);
    MDF_RemoveWindSource(&twelve.t, s.p[3]);
    MDF_RemoveWindSource(&twelve.t, s.p[5]);
    EXPECT_EQ(twelve.t.l_NbUsed, 10);
    EXPECT_EQ(twelve.t.l_NbHoles, 2);
    // Ten used slots and two holes still count as full: the table grows and the source goes to
    // slot 12, not into a hole.
    MDF_AppendWindSource(&twelve.t, s.p[12]);
    EXPECT_EQ(twelve.Slots(), 14u);  // round(13.2) + 1
    EXPECT_EQ(twelve.t.pul_Base.get()[12], plat::PtrToWord(s.p[12]));
  }
}

TEST(WindSources, AddKeepsASourceOnce) {
  Sources s;
  Table t(4);
  u32* first = MDF_AddWindSource(&t.t, s.p[0]);
  u32* second = MDF_AddWindSource(&t.t, s.p[1]);
  // The old slot pointer can be compared because two sources in four slots cause no growth.
  EXPECT_EQ(MDF_AddWindSource(&t.t, s.p[0]), first);
  EXPECT_NE(first, second);
  EXPECT_EQ(t.t.l_NbUsed, 2);
}

// The default kind, 2, is one that evaluates to 1; the scan tests rely on it.
class TestReceiver : public OBJ_WindReceiverDouble {
 public:
  i32 kind = 2;
  i32 GetKind() override { return kind; }
  bool GetPosition(MATH_tdst_Vector*) override { return true; }
};

TEST(WindSources, EvaluationByReceiverKind) {
  Table t(4);
  TestReceiver r;
  // A missing receiver gives 0, like kinds 0 and 3. Kinds 1 and 2 give 1 even though the table is
  // empty.
  EXPECT_EQ(MDF_WindSources_Evaluate(&t.t, nullptr, nullptr, nullptr), 0);
  for (i32 kind : {0, 3}) {
    r.kind = kind;
    EXPECT_EQ(MDF_WindSources_Evaluate(&t.t, nullptr, &r, nullptr), 0) << kind;
  }
  for (i32 kind : {1, 2}) {
    r.kind = kind;
    EXPECT_EQ(MDF_WindSources_Evaluate(&t.t, nullptr, &r, nullptr), 1) << kind;
  }
}

TEST(WindSources, AScanningReceiverLooksAtOneSourcePerGameTime) {
  Sources s;
  Table t(6);
  MDF_AppendWindSource(&t.t, s.p[0]);  // slot 0
  MDF_AppendWindSource(&t.t, s.p[1]);  // slot 1, removed: a hole
  MDF_AppendWindSource(&t.t, s.p[2]);  // slot 2
  MDF_RemoveWindSource(&t.t, s.p[1]);
  TestReceiver r;
  r.ul_ScanSlot = 0;
  r.f_ScanTime = 0.0f;

  // From slot 0 the scan passes the hole at 1 and stops at 2; from 2 it passes the empty slots 3
  // to 5 and wraps to 0.
  struct Step {
    float time;
    u32 slot;
  } steps[] = {
      {0.0f, 0},    // same time as stored: no scan
      {0.5f, 2},    // the hole is skipped
      {0.5f, 2},    // same game time: the table is looked at once
      {0.75f, 0},   // empty slots skipped, wrapping to the first slot
      {1.0f, 2},
  };
  for (const Step& st : steps) {
    ENG_gf_GameTime = st.time;
    MDF_WindSources_Evaluate(&t.t, nullptr, &r, nullptr);
    EXPECT_EQ(r.ul_ScanSlot, st.slot) << st.time;
    EXPECT_EQ(r.f_ScanTime, st.time);
  }
  ENG_gf_GameTime = 0.0f;
}

TEST(WindSources, AnEmptyTableIsNotScanned) {
  Table t(4);
  TestReceiver r;
  r.ul_ScanSlot = 3;
  ENG_gf_GameTime = 2.0f;
  MDF_WindSources_Evaluate(&t.t, nullptr, &r, nullptr);
  // The slot stays put, but the time is still recorded.
  EXPECT_EQ(r.ul_ScanSlot, 3u);
  EXPECT_EQ(r.f_ScanTime, 2.0f);
  ENG_gf_GameTime = 0.0f;
}

}  // namespace

}  // namespace wind_sources_test
