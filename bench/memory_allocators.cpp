// The default allocator against the C runtime's malloc/free, on mixed small
// blocks (8 to 256 bytes) and large blocks (4 KB to 1 MB): batches that are
// taken and then all given back, and a steady live set of small blocks. The
// batches empty every page, so the page manager gives its regions back to
// the system and commits them again each time. After the runs,
// the ratio default / malloc of each pair is printed (below 1: the default
// allocator is faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/memory/allocator.h"
#include "platform/crt.h"

namespace {

constexpr int kBatch = 512;

struct Workload {
  std::vector<u32> sizes;
  std::vector<int> freeOrder;  // blocks are freed in a shuffled order
};

Workload Make(u32 seed, u32 minSize, u32 maxSize) {
  plat::SRand(seed);
  Workload w;
  for (int i = 0; i < kBatch; ++i) {
    u32 span = maxSize - minSize + 1;
    u32 r = (static_cast<u32>(plat::Rand()) << 15 | static_cast<u32>(plat::Rand())) % span;
    w.sizes.push_back(minSize + r);
    w.freeOrder.push_back(i);
  }
  for (int i = kBatch - 1; i > 0; --i) std::swap(w.freeOrder[static_cast<size_t>(i)], w.freeOrder[static_cast<size_t>(plat::Rand() % (i + 1))]);
  return w;
}

const Workload& Small() {
  static Workload w = Make(1, 8, 256);
  return w;
}
const Workload& Large() {
  static Workload w = Make(2, 4096, 1 << 20);
  return w;
}

void RunDefault(benchmark::State& state, const Workload& w, int batch) {
  Allocator* def = MEM_GetDefaultAllocator();
  std::vector<void*> blocks(static_cast<size_t>(batch));
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      blocks[static_cast<size_t>(i)] = def->Malloc(w.sizes[static_cast<size_t>(i)]);
      static_cast<char*>(blocks[static_cast<size_t>(i)])[0] = 1;
    }
    for (int i = 0; i < kBatch; ++i) {
      int k = w.freeOrder[static_cast<size_t>(i)];
      if (k < batch) MEM_Free(blocks[static_cast<size_t>(k)]);
    }
  }
  state.SetItemsProcessed(state.iterations() * batch);
}

void RunMalloc(benchmark::State& state, const Workload& w, int batch) {
  std::vector<void*> blocks(static_cast<size_t>(batch));
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      blocks[static_cast<size_t>(i)] = std::malloc(w.sizes[static_cast<size_t>(i)]);
      static_cast<char*>(blocks[static_cast<size_t>(i)])[0] = 1;
    }
    for (int i = 0; i < kBatch; ++i) {
      int k = w.freeOrder[static_cast<size_t>(i)];
      if (k < batch) std::free(blocks[static_cast<size_t>(k)]);
    }
  }
  state.SetItemsProcessed(state.iterations() * batch);
}

// Steady state: a live set of small blocks that never empties; each step
// frees one block and takes another of a new size.
constexpr int kLive = 4096;

template <class Alloc, class Release>
void RunSteady(benchmark::State& state, Alloc alloc, Release release) {
  const Workload& w = Small();
  std::vector<void*> live(kLive);
  for (int i = 0; i < kLive; ++i) live[static_cast<size_t>(i)] = alloc(w.sizes[static_cast<size_t>(i % kBatch)]);
  size_t step = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i, ++step) {
      size_t slot = (step * 2654435761u) % kLive;
      release(live[slot]);
      live[slot] = alloc(w.sizes[(step + 7) % kBatch]);
      static_cast<char*>(live[slot])[0] = 1;
    }
  }
  for (void* p : live) release(p);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_SmallSteadyDefault(benchmark::State& s) {
  Allocator* def = MEM_GetDefaultAllocator();
  RunSteady(s, [def](u32 n) { return def->Malloc(n); }, [](void* p) { MEM_Free(p); });
}
void BM_SmallSteadyMalloc(benchmark::State& s) {
  RunSteady(s, [](u32 n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

void BM_SmallDefault(benchmark::State& s) { RunDefault(s, Small(), kBatch); }
void BM_SmallMalloc(benchmark::State& s) { RunMalloc(s, Small(), kBatch); }
void BM_LargeDefault(benchmark::State& s) { RunDefault(s, Large(), 64); }
void BM_LargeMalloc(benchmark::State& s) { RunMalloc(s, Large(), 64); }

BENCHMARK(BM_SmallDefault);
BENCHMARK(BM_SmallMalloc);
BENCHMARK(BM_SmallSteadyDefault);
BENCHMARK(BM_SmallSteadyMalloc);
BENCHMARK(BM_LargeDefault);
BENCHMARK(BM_LargeMalloc);

// Keeps each run's time per iteration to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* kind : {"Small", "SmallSteady", "Large"}) {
    auto d = reporter.times.find(std::string("BM_") + kind + "Default");
    auto m = reporter.times.find(std::string("BM_") + kind + "Malloc");
    if (d != reporter.times.end() && m != reporter.times.end() && m->second > 0)
      std::printf("%s blocks: default allocator / malloc time ratio = %.2f\n", kind, d->second / m->second);
  }
  benchmark::Shutdown();
  return 0;
}
