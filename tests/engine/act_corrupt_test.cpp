// Action kits and actions read from damaged copies of valid files: each
// load gives its record, or stops by design: "Action file too short" when
// the counts promise more than the file holds, or a damaged key that must
// exist and is missing. Those stops are caught and the next copy loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "act/act_writer.h"
#include "ai/interp/ai.h"
#include "base/big_fixture.h"
#include "engine/act/act.h"
#include "support/damage.h"

namespace act_corrupt_test {

namespace {

using acttool::Action;
using bigtool::Bytes;

class ActCorrupt : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    LOA_gb_DynamicLoading = 0;
    AI_gb_CompiledFunctions = 0;  // a missing key stops instead of reading as a position
  }
};

TEST_F(ActCorrupt, DamagedKitsAndActionsLoadOrStopOnTheirCounts) {
  Action a;
  a.loopItem = 1;
  a.items.resize(3);
  a.items[0].transitions = {{1, 2, 0x11, 3}, {3, 3, 0x40, 0}};
  a.items[1].table = true;
  a.items[2].transitions = {{7, 1, 0, 0}};
  a.items[2].repeat = 0;
  Action b;
  b.items.resize(1);
  const Bytes actions[] = {acttool::ActionFile(a), acttool::ActionFile(b)};

  struct Variant {
    u32 key;
    LOA_tdpfnLoader loader;
    std::string what;
  };
  std::vector<Variant> variants;
  bigtool::BigFileBuilder builder;
  constexpr u32 kValidAction = 0x2B000001u;
  builder.AddFile(kValidAction, actions[1]);
  u32 key = 0x2B100000u;
  for (size_t f = 0; f < std::size(actions); ++f) {
    for (test::Damaged& d : test::DamagedCopies(actions[f], 0xAC7u + static_cast<u32>(f), 64, 96)) {
      builder.AddFile(key, d.bytes);
      variants.push_back({key++, ACT_LoadAction, "action " + std::to_string(f) + ": " + d.what});
    }
  }
  Bytes kit = acttool::ActionKitFile({kValidAction, 0, acttool::kNoKey, kValidAction});
  for (test::Damaged& d : test::DamagedCopies(kit, 0xAC9u, 64, 64)) {
    builder.AddFile(key, d.bytes);
    variants.push_back({key++, ACT_LoadActionKit, "kit: " + d.what});
  }
  Open(builder);
  size_t stops = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    P32<void> slot;
    std::string stop = test::RunCatchingStops([&] {
      LOA_AddRequest(v.key, &slot, v.loader, LOA_kMustExist);
      LOA_Resolve();
    });
    if (!stop.empty()) {
      EXPECT_TRUE(stop.find("Action file too short") != std::string::npos ||
                  stop.find("Key does not exists") != std::string::npos)
          << stop;
      ++stops;
      LOA_gi_ReadRequest = LOA_gi_WriteRequest = 0;
      continue;
    }
    ASSERT_NE(slot.get(), nullptr);
    if (v.loader != ACT_LoadAction) continue;
    // What a loaded action holds lies inside its records.
    auto* action = static_cast<ACT_tdst_Action*>(slot.get());
    for (u32 i = 0; i < action->uc_NbItems; ++i) {
      if (const LOA_tdst_SortedArray* t = action->ast_Items[i].pst_Transitions) {
        for (i32 k = 0; k < t->i_Count; ++k) {
          volatile u16 target = plat::WordToPtr<ACT_tdst_Transition>(t->dst_Pairs[k].ul_Value)->uw_Action;
          (void)target;
        }
      }
    }
  }
  // Keys fill most of an action item: a good share of the copies stops.
  EXPECT_GT(variants.size() - stops, variants.size() / 4) << stops << " stops of " << variants.size();
}

}  // namespace

}  // namespace act_corrupt_test
