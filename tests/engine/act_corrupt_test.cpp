// Action kits and actions read from damaged copies of valid files: each
// load gives its record, or stops with "Action file too short" when the
// counts promise more than the file holds (those copies are left out here;
// the stop itself is tested with the loader's other tests).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "act/act_writer.h"
#include "base/big_fixture.h"
#include "engine/act/act.h"
#include "support/damage.h"

namespace {

using acttool::Action;
using bigtool::Bytes;

constexpr u32 kItem = 52;
constexpr u32 kTableHeader = 16;
constexpr u32 kTransition = 12;

u32 Word(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<u32>(b[at + 3]) << 24);
}

// Whether a plain action file would stop the load: counts past its end, or
// a changed key (of an animation or shape) that names a missing file.
bool Stops(const Bytes& file, const Bytes& valid) {
  if (file.empty()) return false;
  if (file.size() < 4) return true;
  u32 items = file[0];
  if (items > (file.size() - 4) / kItem) return true;
  if (file.size() == valid.size()) {
    for (u32 i = 0; i < items; ++i) {
      size_t item = 4 + i * kItem;
      for (size_t k = item; k < item + 32; ++k) {
        if (file[k] != valid[k]) return true;
      }
      for (size_t k = item + 40; k < item + 44; ++k) {
        if (file[k] != valid[k]) return true;
      }
    }
  }
  size_t at = 4 + items * kItem;
  for (u32 i = 0; i < items; ++i) {
    if (Word(file, 4 + i * kItem + 36) == 0) continue;
    if (file.size() - at < kTableHeader) return true;
    u32 count = Word(file, at + 4);
    at += kTableHeader;
    if (count > (file.size() - at) / kTransition) return true;
    at += count * kTransition;
  }
  return false;
}

class ActCorrupt : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    LOA_gb_DynamicLoading = 0;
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
      if (Stops(d.bytes, actions[f])) continue;
      builder.AddFile(key, d.bytes);
      variants.push_back({key++, ACT_LoadAction, "action " + std::to_string(f) + ": " + d.what});
    }
  }
  // A kit's damaged keys name missing actions, which stops by design: only
  // its length changes.
  Bytes kit = acttool::ActionKitFile({kValidAction, 0, acttool::kNoKey, kValidAction});
  for (size_t n = 0; n < kit.size(); ++n) {
    builder.AddFile(key, Bytes(kit.begin(), kit.begin() + static_cast<long>(n)));
    variants.push_back({key++, ACT_LoadActionKit, "kit cut to " + std::to_string(n)});
  }
  Open(builder);
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    P32<void> slot;
    LOA_AddRequest(v.key, &slot, v.loader, LOA_kMustExist);
    LOA_Resolve();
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
}

}  // namespace
