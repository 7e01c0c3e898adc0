#include "base/memory/free_span.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/crt.h"
#include "platform/vm.h"

namespace free_span_test {

namespace {

using mem::FreeSpanManager;
using mem::Tree32;
using mem::TreeNode32;

// Nodes must live in low memory: their links are 4-byte words.
template <class T>
T* LowArray(size_t n) {
  return static_cast<T*>(plat::VmAllocOrDie(n * sizeof(T)));
}

TEST(Tree, RandomInsertRemoveStaysBalancedAndOrdered) {
  constexpr int kNodes = 2000;
  TreeNode32* nodes = LowArray<TreeNode32>(kNodes);
  mem::TreeHeader<TreeNode32> h;
  Tree32::Init(&h);
  plat::SRand(7);
  std::vector<int> in;
  for (int i = 0; i < kNodes; ++i) {
    Tree32::Insert(&h, &nodes[i], static_cast<u32>(plat::Rand() % 300));  // many equal keys
    in.push_back(i);
    if (i % 97 == 0) {
      ASSERT_GE(Tree32::Check(&h), 0) << i;
    }
  }
  ASSERT_GE(Tree32::Check(&h), 0);
  EXPECT_LE(Tree32::Check(&h), 16);  // AVL bound for 2000 nodes
  // In-order walk is sorted.
  u32 last = 0, n = 0;
  for (TreeNode32* x = Tree32::Leftmost(&h); x; x = Tree32::Next(x), ++n) {
    EXPECT_LE(last, x->key);
    last = x->key;
  }
  EXPECT_EQ(n, static_cast<u32>(kNodes));
  // Remove in random order, including the cached ends.
  while (!in.empty()) {
    size_t k = static_cast<size_t>(plat::Rand()) % in.size();
    if (in.size() % 5 == 0) k = 0;
    Tree32::Remove(&h, &nodes[in[k]]);
    in.erase(in.begin() + static_cast<long>(k));
    if (in.size() % 53 == 0) {
      ASSERT_GE(Tree32::Check(&h), 0) << in.size();
    }
  }
  EXPECT_TRUE(Tree32::Empty(&h));
  EXPECT_EQ(h.count, 0u);
  EXPECT_EQ(Tree32::Leftmost(&h), nullptr);
  EXPECT_EQ(Tree32::Rightmost(&h), nullptr);
}

TEST(Tree, LowerBoundTakesTheFirstOfEqualKeysAndEndsUpdate) {
  TreeNode32* nodes = LowArray<TreeNode32>(6);
  mem::TreeHeader<TreeNode32> h;
  Tree32::Init(&h);
  u32 keys[] = {10, 20, 20, 30, 20, 5};
  for (int i = 0; i < 6; ++i) Tree32::Insert(&h, &nodes[i], keys[i]);
  // The last 20 inserted goes left of the others, so it comes first.
  EXPECT_EQ(Tree32::LowerBound(&h, 11), &nodes[4]);
  EXPECT_EQ(Tree32::LowerBound(&h, 20), &nodes[4]);
  EXPECT_EQ(Tree32::LowerBound(&h, 31), nullptr);
  EXPECT_EQ(Tree32::Leftmost(&h), &nodes[5]);
  EXPECT_EQ(Tree32::Rightmost(&h), &nodes[3]);
  Tree32::Remove(&h, &nodes[5]);
  Tree32::Remove(&h, &nodes[3]);
  EXPECT_EQ(Tree32::Leftmost(&h), &nodes[0]);
  EXPECT_EQ(Tree32::Rightmost(&h)->key, 20u);
  EXPECT_GE(Tree32::Check(&h), 0);
}

class FreeSpans : public testing::Test {
 protected:
  void SetUp() override {
    arena_ = static_cast<u8*>(plat::VmAllocOrDie(kSize));
    m_.Initialise(1);
  }
  std::vector<std::pair<u8*, u32>> Spans() {
    std::vector<std::pair<u8*, u32>> out;
    for (TreeNode32* n = Tree32::Leftmost(&m_.byAddress); n; n = Tree32::Next(n)) {
      auto* s = FreeSpanManager::FromAddressNode(n);
      out.emplace_back(FreeSpanManager::Address(s), FreeSpanManager::Length(s));
    }
    return out;
  }
  static constexpr u32 kSize = 1 << 16;
  u8* arena_ = nullptr;
  FreeSpanManager m_;
};

TEST_F(FreeSpans, ThreeAdjacentRunsMergeWhateverTheOrder) {
  const int orders[][3] = {{0, 2, 1}, {1, 0, 2}, {2, 1, 0}, {0, 1, 2}};
  for (const auto& order : orders) {
    m_.Initialise(1);
    for (int i : order) m_.FreeSpan(arena_ + 100 * i, 100);
    auto spans = Spans();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].first, arena_);
    EXPECT_EQ(spans[0].second, 300u);
    EXPECT_EQ(m_.LargestSpan(), 300u);
    EXPECT_EQ(m_.byLength.count, 1u);
  }
}

TEST_F(FreeSpans, BestFitAndSmallRemainders) {
  m_.FreeSpan(arena_, 200);
  m_.FreeSpan(arena_ + 1000, 100);
  m_.FreeSpan(arena_ + 2000, 100);
  m_.FreeSpan(arena_ + 3000, 500);
  EXPECT_EQ(m_.LargestSpan(), 500u);
  // Two spans of 100 fit best: the first one in tree order among them (the
  // later one, since equal lengths go left). 20 bytes would be left: too few.
  u32 len = 80;
  EXPECT_EQ(m_.AllocateSpan(&len), arena_ + 2000);
  EXPECT_EQ(len, 100u);
  len = 160;
  EXPECT_EQ(m_.AllocateSpan(&len), arena_);
  EXPECT_EQ(len, 160u);
  EXPECT_EQ(Spans().front(), std::make_pair(arena_ + 160, 40u));
}

TEST_F(FreeSpans, RemainderRules) {
  struct Case {
    u32 unit, span, ask, got, spansLeft;
  } cases[] = {
      {1, 100, 64, 100, 0},   // 36 bytes left: whole span
      {1, 100, 60, 60, 1},    // 40 bytes left: kept
      {1, 100, 100, 100, 0},
      {4096, 4, 3, 3, 1},     // one page left is always kept
  };
  for (const auto& c : cases) {
    m_.Initialise(c.unit);
    m_.FreeSpan(arena_, c.span);
    u32 len = c.ask;
    EXPECT_EQ(m_.AllocateSpan(&len), arena_);
    EXPECT_EQ(len, c.got) << c.unit << " " << c.span << " " << c.ask;
    EXPECT_EQ(m_.SpanCount(), c.spansLeft);
    if (c.spansLeft) {
      EXPECT_EQ(m_.LargestSpan(), c.span - c.ask);
    }
  }
}

TEST_F(FreeSpans, RandomFreeAndTakeKeepsTheMapExact) {
  // Model: a byte map of free units.
  constexpr u32 kUnits = 4096;
  std::vector<char> freeMap(kUnits, 0);
  m_.Initialise(16);
  struct Block { u32 at, len; };
  std::vector<Block> used;
  m_.FreeSpan(arena_, kUnits);
  std::fill(freeMap.begin(), freeMap.end(), 1);
  plat::SRand(3);
  for (int step = 0; step < 3000; ++step) {
    if (used.empty() || plat::Rand() % 3 != 0) {
      u32 len = 1 + static_cast<u32>(plat::Rand() % 40);
      if (m_.LargestSpan() < len) continue;
      u8* p = m_.AllocateSpan(&len);
      u32 at = static_cast<u32>((p - arena_) / 16);
      for (u32 i = at; i < at + len; ++i) {
        ASSERT_EQ(freeMap[i], 1);
      }
      std::fill(freeMap.begin() + at, freeMap.begin() + at + len, 0);
      used.push_back({at, len});
    } else {
      size_t k = static_cast<size_t>(plat::Rand()) % used.size();
      m_.FreeSpan(arena_ + used[k].at * 16, used[k].len);
      std::fill(freeMap.begin() + used[k].at, freeMap.begin() + used[k].at + used[k].len, 1);
      used.erase(used.begin() + static_cast<long>(k));
    }
    ASSERT_GE(Tree32::Check(&m_.byAddress), 0);
    ASSERT_GE(Tree32::Check(&m_.byLength), 0);
  }
  // Every free span is maximal and matches the map.
  auto spans = Spans();
  u32 freeUnits = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    u32 at = static_cast<u32>((spans[i].first - arena_) / 16);
    for (u32 j = at; j < at + spans[i].second; ++j) EXPECT_EQ(freeMap[j], 1);
    if (at + spans[i].second < kUnits) {
      EXPECT_EQ(freeMap[at + spans[i].second], 0);
    }
    if (at > 0) {
      EXPECT_EQ(freeMap[at - 1], 0);
    }
    freeUnits += spans[i].second;
  }
  EXPECT_EQ(freeUnits, static_cast<u32>(std::count(freeMap.begin(), freeMap.end(), 1)));
}

// Taking a span by its plain steps: both of its nodes leave their trees and
// the rest is given back as a new span.
u8* TakeByPlainSteps(FreeSpanManager& m, u32* length) {
  TreeNode32* node = Tree32::LowerBound(&m.byLength, *length);
  mem::FreeSpan* span = FreeSpanManager::FromLengthNode(node);
  u8* start = FreeSpanManager::Address(span);
  u32 have = FreeSpanManager::Length(span);
  Tree32::Remove(&m.byLength, &span->lengthNode);
  Tree32::Remove(&m.byAddress, &span->addressNode);
  if (static_cast<u64>(have - *length) * m.unit < mem::kMinSpanBytes) *length = have;
  else m.FreeSpan(start + static_cast<size_t>(*length) * m.unit, have - *length);
  return start;
}

std::vector<std::pair<u32, u32>> Layout(FreeSpanManager& m, const u8* base) {
  std::vector<std::pair<u32, u32>> out;
  for (TreeNode32* n = Tree32::Leftmost(&m.byLength); n; n = Tree32::Next(n)) {
    auto* s = FreeSpanManager::FromLengthNode(n);
    out.emplace_back(static_cast<u32>(FreeSpanManager::Address(s) - base), FreeSpanManager::Length(s));
  }
  return out;
}

// The same frees and takes on two arenas, one taken by AllocateSpan and one
// by the plain steps, hand out the same offsets and leave the same spans in
// the same length order (which decides the next best fit among equals).
TEST_F(FreeSpans, TakingASpanMatchesThePlainSteps) {
  for (u32 unit : {1u, 16u}) {
    u8* other = static_cast<u8*>(plat::VmAllocOrDie(kSize));
    FreeSpanManager plain;
    m_.Initialise(unit);
    plain.Initialise(unit);
    const u32 units = kSize / unit;
    m_.FreeSpan(arena_, units);
    plain.FreeSpan(other, units);
    struct Block { u32 at, len; };
    std::vector<Block> used;
    plat::SRand(11);
    for (int step = 0; step < 4000; ++step) {
      if (used.empty() || plat::Rand() % 3 != 0) {
        // Byte runs keep their records on 4-byte boundaries, as the packed
        // allocator's do; short takes leave rests whose record overlaps the
        // taken span's.
        u32 len = unit == 1 ? 4 * (1 + static_cast<u32>(plat::Rand()) % 75) : 1 + static_cast<u32>(plat::Rand()) % 40;
        if (m_.LargestSpan() < len) continue;
        u32 lenPlain = len;
        u8* p = m_.AllocateSpan(&len);
        u8* q = TakeByPlainSteps(plain, &lenPlain);
        ASSERT_EQ(p - arena_, q - other) << "unit " << unit << " step " << step;
        ASSERT_EQ(len, lenPlain);
        // A run too short for a span record is never given back: only the
        // taking of it is compared.
        if (static_cast<u64>(len) * unit >= sizeof(mem::FreeSpan)) used.push_back({static_cast<u32>(p - arena_), len});
      } else {
        size_t k = static_cast<size_t>(plat::Rand()) % used.size();
        m_.FreeSpan(arena_ + used[k].at, used[k].len);
        plain.FreeSpan(other + used[k].at, used[k].len);
        used.erase(used.begin() + static_cast<long>(k));
      }
      ASSERT_EQ(Layout(m_, arena_), Layout(plain, other)) << "unit " << unit << " step " << step;
      ASSERT_GE(Tree32::Check(&m_.byAddress), 0);
      ASSERT_GE(Tree32::Check(&m_.byLength), 0);
    }
    plat::VmRelease(other);
  }
}

}  // namespace

}  // namespace free_span_test
