// The default allocator against the C runtime's malloc/free and mimalloc, on mixed small
// blocks (8 to 256 bytes) and large blocks (4 KB to 1 MB): batches that are
// taken and then all given back, a steady live set of small blocks, and a
// world's worth of mixed sizes loaded, freed and loaded again. The
// batches empty every page, so the page manager gives its regions back to
// the system and commits them again each time. After the runs,
// the ratios default / malloc and default / mimalloc of each workload are
// printed from CPU time (below 1: the default allocator is faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/memory/allocator.h"
#include "platform/crt.h"

#ifdef TARVEK_MIMALLOC_LIBRARY
#include <dlfcn.h>
#endif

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

// Batches: batch blocks taken, then all given back in a shuffled order.
template <class Alloc, class Release>
void RunBatch(benchmark::State& state, const Workload& w, int batch, Alloc alloc, Release release) {
  std::vector<void*> blocks(static_cast<size_t>(batch));
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      blocks[static_cast<size_t>(i)] = alloc(w.sizes[static_cast<size_t>(i)]);
      static_cast<char*>(blocks[static_cast<size_t>(i)])[0] = 1;
    }
    for (int i = 0; i < kBatch; ++i) {
      int k = w.freeOrder[static_cast<size_t>(i)];
      if (k < batch) release(blocks[static_cast<size_t>(k)]);
    }
  }
  state.SetItemsProcessed(state.iterations() * batch);
}

// Load-like: a world's worth of mixed sizes (mostly small records, some
// buffers of a few KB, a few large ones up to 128 KB; about 19 MB in all)
// is allocated and filled, then freed in a shuffled order, and loaded again.
constexpr int kWorldBlocks = 16384;

const Workload& World() {
  static Workload w = [] {
    plat::SRand(3);
    auto draw = [](u32 lo, u32 hi) {
      u32 r = static_cast<u32>(plat::Rand()) << 15 | static_cast<u32>(plat::Rand());
      return lo + r % (hi - lo + 1);
    };
    Workload out;
    for (int i = 0; i < kWorldBlocks; ++i) {
      u32 kind = static_cast<u32>(plat::Rand()) % 100;
      out.sizes.push_back(kind < 88 ? draw(8, 256) : kind < 99 ? draw(257, 8192) : draw(8193, 128 << 10));
      out.freeOrder.push_back(i);
    }
    for (int i = kWorldBlocks - 1; i > 0; --i)
      std::swap(out.freeOrder[static_cast<size_t>(i)],
                out.freeOrder[static_cast<size_t>((static_cast<u32>(plat::Rand()) << 15 | static_cast<u32>(plat::Rand())) % static_cast<u32>(i + 1))]);
    return out;
  }();
  return w;
}

template <class Alloc, class Release>
void RunLoad(benchmark::State& state, Alloc alloc, Release release) {
  const Workload& w = World();
  std::vector<void*> blocks(w.sizes.size());
  for (auto _ : state) {
    for (size_t i = 0; i < blocks.size(); ++i) {
      blocks[i] = alloc(w.sizes[i]);
      std::memset(blocks[i], static_cast<int>(i), w.sizes[i]);
    }
    for (int k : w.freeOrder) release(blocks[static_cast<size_t>(k)]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blocks.size()));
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

// The three allocators compared: the engine's default one, the C runtime's
// and, when built with it, mimalloc.
struct Default {
  static void* Alloc(u32 n) { return MEM_GetDefaultAllocator()->Malloc(n); }
  static void Release(void* p) { MEM_Free(p); }
};
struct Malloc {
  static void* Alloc(u32 n) { return std::malloc(n); }
  static void Release(void* p) { std::free(p); }
};
#ifdef TARVEK_MIMALLOC_LIBRARY
// Opened privately, so that malloc stays the C runtime's.
struct Mimalloc {
  using AllocFn = void* (*)(size_t);
  using FreeFn = void (*)(void*);
  static void* Library() {
    static void* lib = dlopen(TARVEK_MIMALLOC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return lib;
  }
  static AllocFn AllocFunction() {
    static auto f = reinterpret_cast<AllocFn>(Library() ? dlsym(Library(), "mi_malloc") : nullptr);
    return f;
  }
  static FreeFn FreeFunction() {
    static auto f = reinterpret_cast<FreeFn>(Library() ? dlsym(Library(), "mi_free") : nullptr);
    return f;
  }
  static bool Available() { return AllocFunction() && FreeFunction(); }
  static void* Alloc(u32 n) { return AllocFunction()(n); }
  static void Release(void* p) { FreeFunction()(p); }
};
#endif

template <class A>
bool Usable(benchmark::State& s) {
  if constexpr (requires { A::Available(); }) {
    if (!A::Available()) {
      s.SkipWithError("library not loaded");
      return false;
    }
  }
  return true;
}
template <class A>
void BM_Small(benchmark::State& s) {
  if (Usable<A>(s)) RunBatch(s, Small(), kBatch, A::Alloc, A::Release);
}
template <class A>
void BM_SmallSteady(benchmark::State& s) {
  if (Usable<A>(s)) RunSteady(s, A::Alloc, A::Release);
}
template <class A>
void BM_Large(benchmark::State& s) {
  if (Usable<A>(s)) RunBatch(s, Large(), 64, A::Alloc, A::Release);
}
template <class A>
void BM_Load(benchmark::State& s) {
  if (Usable<A>(s)) RunLoad(s, A::Alloc, A::Release);
}

BENCHMARK(BM_Small<Default>)->Name("BM_SmallDefault");
BENCHMARK(BM_Small<Malloc>)->Name("BM_SmallMalloc");
BENCHMARK(BM_SmallSteady<Default>)->Name("BM_SmallSteadyDefault");
BENCHMARK(BM_SmallSteady<Malloc>)->Name("BM_SmallSteadyMalloc");
BENCHMARK(BM_Large<Default>)->Name("BM_LargeDefault");
BENCHMARK(BM_Large<Malloc>)->Name("BM_LargeMalloc");
BENCHMARK(BM_Load<Default>)->Name("BM_LoadDefault");
BENCHMARK(BM_Load<Malloc>)->Name("BM_LoadMalloc");
#ifdef TARVEK_MIMALLOC_LIBRARY
BENCHMARK(BM_Small<Mimalloc>)->Name("BM_SmallMimalloc");
BENCHMARK(BM_SmallSteady<Mimalloc>)->Name("BM_SmallSteadyMimalloc");
BENCHMARK(BM_Large<Mimalloc>)->Name("BM_LargeMimalloc");
BENCHMARK(BM_Load<Mimalloc>)->Name("BM_LoadMimalloc");
#endif

// Keeps each run's time per iteration to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // CPU time: on a loaded machine wall time also counts the waits.
    for (const Run& r : runs)
      if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* kind : {"Small", "SmallSteady", "Large", "Load"}) {
    auto time = [&](const char* who) {
      auto it = reporter.times.find(std::string("BM_") + kind + who);
      return it == reporter.times.end() ? 0.0 : it->second;
    };
    double d = time("Default"), m = time("Malloc"), mi = time("Mimalloc");
    if (d <= 0) continue;
    std::printf("%s blocks: default allocator / malloc time ratio = %s", kind,
                m > 0 ? std::to_string(d / m).c_str() : "-");
    std::printf(", default allocator / mimalloc = %s\n", mi > 0 ? std::to_string(d / mi).c_str() : "-");
  }
  benchmark::Shutdown();
  return 0;
}
