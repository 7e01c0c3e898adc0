// The default allocator against the C runtime's malloc/free and mimalloc, on mixed small
// blocks (8 to 256 bytes) and large blocks (4 KB to 1 MB): batches that are
// taken and then all given back, a steady live set of small blocks, and a
// world's worth of mixed sizes loaded, freed and loaded again. The
// batches empty every page, so the page manager gives its regions back to
// the system and commits them again each time. After the runs,
// the ratios default / malloc and default / mimalloc of each workload are
// printed from CPU time (below 1: the default allocator is faster). For the
// steady state they are also printed against the page-list floor below.
#include <benchmark/benchmark.h>

#include <sys/mman.h>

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

// The least work the small-block pages themselves ask for, as a floor for
// the steady state: each size class hands out the first free block of the
// first page on its list of pages with a free block; a page that fills up
// moves to the end of the class's list of full pages, a page that gets a
// block back while full moves to the end of the first list, and an empty
// page is given back. Pages are 4 KB with a 32-byte header at their start
// and blocks after it, and a run of consecutive free blocks is one record,
// as in the pool. Left out: the lock, the statistics, the owner lookup and
// the checks of a block handed back.
class PageListFloor {
 public:
  static void* Alloc(u32 n) { return Get().Take(n); }
  static void Release(void* p) { Get().Give(p); }

 private:
  static constexpr u32 kPages = 4096;
  static constexpr u32 kHeader = 32;
  struct Run {
    u32 next;  // offset of the next run in the arena, 0 at the end
    u32 count;
  };
  struct Page {
    u32 magic;
    u32 prev, next;  // page index + 1, 0 for none
    u32 freeList;    // offset of the first run, 0 when full
    u32 blockSize, used, perPage, magicEnd;
  };
  static_assert(sizeof(Page) == kHeader);
  struct List {
    u32 head = 0, tail = 0;
  };
  struct Class {
    List partial, full;
  };

  PageListFloor() {
    arena_ = static_cast<u8*>(mmap(nullptr, size_t{kPages} << 12, PROT_READ | PROT_WRITE,
                                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (arena_ == MAP_FAILED) std::abort();
    for (u32 i = kPages; i > 0; --i) spare_.push_back(i);
  }
  static PageListFloor& Get() {
    static PageListFloor floor;
    return floor;
  }

  Page* P(u32 link) { return reinterpret_cast<Page*>(arena_ + (size_t{link - 1} << 12)); }
  Run* R(u32 offset) { return reinterpret_cast<Run*>(arena_ + offset); }
  u32 LinkOf(const void* p) { return static_cast<u32>((static_cast<const u8*>(p) - arena_) >> 12) + 1; }

  void Append(List& l, u32 link) {
    Page* p = P(link);
    p->next = 0;
    p->prev = l.tail;
    if (l.tail) P(l.tail)->next = link;
    else l.head = link;
    l.tail = link;
  }
  void Unlink(List& l, u32 link) {
    Page* p = P(link);
    if (p->prev) P(p->prev)->next = p->next;
    else l.head = p->next;
    if (p->next) P(p->next)->prev = p->prev;
    else l.tail = p->prev;
    p->prev = p->next = 0;
  }

  void* Take(u32 n) {
    u32 ci = (((n + 15) & ~15u) - 1) >> 4;
    Class& c = classes_[ci];
    u32 link = c.partial.head;
    if (!link) {
      if (spare_.empty()) std::abort();
      link = spare_.back();
      spare_.pop_back();
      Page* fresh = P(link);
      fresh->blockSize = 16 * (ci + 1);
      fresh->used = 0;
      fresh->perPage = (4096 - kHeader) / fresh->blockSize;
      u32 first = ((link - 1) << 12) + kHeader;
      *R(first) = {0, fresh->perPage};
      fresh->freeList = first;
      Append(c.partial, link);
    }
    Page* page = P(link);
    u32 at = page->freeList;
    Run* run = R(at);
    page->used += 1;
    if (u32 left = run->count - 1) {
      *R(at + page->blockSize) = {run->next, left};
      page->freeList = at + page->blockSize;
    } else {
      page->freeList = run->next;
    }
    if (!page->freeList) {
      Unlink(c.partial, link);
      Append(c.full, link);
    }
    return run;
  }

  void Give(void* block) {
    u32 link = LinkOf(block);
    Page* page = P(link);
    Class& c = classes_[(page->blockSize - 1) >> 4];
    bool wasFull = !page->freeList;
    auto at = static_cast<u32>(static_cast<u8*>(block) - arena_);
    *R(at) = {page->freeList, 1};
    page->freeList = at;
    page->used -= 1;
    if (wasFull) {
      Unlink(c.full, link);
      Append(c.partial, link);
    } else if (page->used == 0) {
      Unlink(c.partial, link);
      spare_.push_back(link);
    }
  }

  u8* arena_;
  Class classes_[16];
  std::vector<u32> spare_;
};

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
BENCHMARK(BM_SmallSteady<PageListFloor>)->Name("BM_SmallSteadyFloor");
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
    double d = time("Default"), m = time("Malloc"), mi = time("Mimalloc"), f = time("Floor");
    if (d <= 0) continue;
    std::printf("%s blocks: default allocator / malloc time ratio = %s", kind,
                m > 0 ? std::to_string(d / m).c_str() : "-");
    std::printf(", default allocator / mimalloc = %s", mi > 0 ? std::to_string(d / mi).c_str() : "-");
    if (f > 0 && m > 0)
      std::printf(", default allocator / page-list floor = %s, page-list floor / malloc = %s", std::to_string(d / f).c_str(),
                  std::to_string(f / m).c_str());
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
