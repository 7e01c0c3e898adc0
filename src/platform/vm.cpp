#include "platform/vm.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/fatal.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARVEK_VM_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVEK_VM_POISON 1
#endif
#endif
#ifdef TARVEK_VM_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace plat {
namespace {

// The engine's allocators poison the free parts of their pages in sanitizer
// builds; pages given back to the system hold nothing, and whoever maps or
// commits them next starts with them open.
void OpenPages([[maybe_unused]] uintptr_t at, [[maybe_unused]] size_t size) {
#ifdef TARVEK_VM_POISON
  if (size) ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(at), size);
#endif
}

// Where the region goes. Non-PIE code sits at 4 MB and the kernel starts the
// program break at a random place up to 1 GB above it, so the region begins
// above that. Under AddressSanitizer everything must stay under 2 GB (its
// shadow memory starts at 0x7fff8000).
constexpr uintptr_t kRegionBase = 0x48000000u;
#ifdef TARVEK_ASAN
constexpr uintptr_t kRegionSize = 0x37FF0000u;  // ends at 0x7fff0000
#else
constexpr uintptr_t kRegionSize = 0xA8000000u;  // ends at 0xf0000000
#endif

// What the system holds for each page of a reservation.
enum PageState : unsigned char {
  kPageNone = 0,       // inaccessible; reads as zeros once made accessible
  kPageCommitted = 1,  // committed
  kPageStale = 2,      // readable-writable from an earlier commit, not committed now
};

struct Reservation {
  size_t size = 0;
  std::vector<unsigned char> pages;  // PageState of each page
};

// A released reservation kept mapped for reuse.
struct CachedRange {
  uintptr_t base = 0;
  size_t size = 0;
  std::vector<unsigned char> pages;  // kPageNone or kPageStale
  unsigned long long age = 0;        // larger is newer
};

bool StrictByDefault() {
  if (const char* v = std::getenv("TARVEK_VM_STRICT"); v && *v) return std::strcmp(v, "0") != 0;
#if defined(TARVEK_ASAN) || !defined(NDEBUG)
  return true;
#else
  return false;
#endif
}

struct Region {
  std::mutex lock;
  uintptr_t begin = 0;
  uintptr_t end = 0;
  std::map<uintptr_t, size_t> freeRanges;   // base -> size, coalesced
  std::map<uintptr_t, Reservation> reserved;  // base -> reservation
  size_t reservedBytes = 0;
  size_t committedBytes = 0;
  bool strict = StrictByDefault();
  std::vector<CachedRange> cache;
  size_t cachedBytes = 0;
  unsigned long long nextAge = 0;
};

Region& TheRegion() {
  static Region* region = new Region;  // never destroyed: used at exit too
  return *region;
}

void InitLocked(Region& r) {
  if (r.begin) return;
  void* want = reinterpret_cast<void*>(kRegionBase);
  void* got = mmap(want, kRegionSize, PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  if (got == MAP_FAILED || got != want) {
    int err = errno;
    if (got != MAP_FAILED) munmap(got, kRegionSize);
    FatalStop("cannot reserve the engine memory region at %#lx (%#lx bytes): %s",
              static_cast<unsigned long>(kRegionBase), static_cast<unsigned long>(kRegionSize),
              got == MAP_FAILED ? std::strerror(err) : "address taken");
  }
  r.begin = kRegionBase;
  r.end = kRegionBase + kRegionSize;
  r.freeRanges[r.begin] = kRegionSize;
}

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// The whole pages that a commit or decommit of [p, p+size) covers, inside
// the one reservation that holds them.
struct PageSpan {
  Reservation* reservation;
  uintptr_t first;     // address of the first page
  size_t firstIndex;   // its index in the reservation
  size_t count;        // pages
};

bool FindPages(Region& r, const void* p, size_t size, PageSpan* span) {
  if (size == 0) return false;
  auto a = reinterpret_cast<uintptr_t>(p);
  uintptr_t first = a & ~uintptr_t(kVmPageSize - 1);
  if (a + size < a) return false;
  size_t len = RoundUp(a + size - first, kVmPageSize);
  auto it = r.reserved.upper_bound(first);
  if (it == r.reserved.begin()) return false;
  --it;
  if (first < it->first || first + len > it->first + it->second.size || first + len < first) return false;
  *span = {&it->second, first, (first - it->first) / kVmPageSize, len / kVmPageSize};
  return true;
}

// Runs of stale pages up to this long are zeroed by writing. In longer
// ones only the pages in memory are written: the others were never touched
// since they became accessible and read as zeros already, or were swapped
// out and are dropped.
constexpr size_t kZeroByWritePages = 16;

bool ZeroStale(uintptr_t first, size_t count) {
  if (count <= kZeroByWritePages) {
    std::memset(reinterpret_cast<void*>(first), 0, count * kVmPageSize);
    return true;
  }
  constexpr size_t kChunk = 512;
  unsigned char resident[kChunk];
  for (size_t done = 0; done < count;) {
    size_t n = std::min(kChunk, count - done);
    uintptr_t at = first + done * kVmPageSize;
    if (mincore(reinterpret_cast<void*>(at), n * kVmPageSize, resident) != 0) {
      if (madvise(reinterpret_cast<void*>(at), n * kVmPageSize, MADV_DONTNEED) != 0) return false;
    } else {
      for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        bool in = resident[i] & 1;
        while (j < n && static_cast<bool>(resident[j] & 1) == in) ++j;
        void* run = reinterpret_cast<void*>(at + i * kVmPageSize);
        if (in) std::memset(run, 0, (j - i) * kVmPageSize);
        else if (madvise(run, (j - i) * kVmPageSize, MADV_DONTNEED) != 0) return false;
        i = j;
      }
    }
    done += n;
  }
  return true;
}

// Calls run(state, firstIndex, count) for each run of equal states in
// pages[from, from+count).
template <class F>
bool ForEachRun(const std::vector<unsigned char>& pages, size_t from, size_t count, F&& run) {
  size_t i = from, stop = from + count;
  while (i < stop) {
    size_t j = i + 1;
    while (j < stop && pages[j] == pages[i]) ++j;
    if (!run(pages[i], i, j - i)) return false;
    i = j;
  }
  return true;
}

// Returns [base, base+size) to the free ranges, merged with its neighbours.
void AddFree(Region& r, uintptr_t a, size_t size) {
  auto next = r.freeRanges.lower_bound(a);
  if (next != r.freeRanges.end() && next->first == a + size) {
    size += next->second;
    next = r.freeRanges.erase(next);
  }
  if (next != r.freeRanges.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == a) {
      prev->second += size;
      return;
    }
  }
  r.freeRanges[a] = size;
}

// Gives a range back to the system: its pages are dropped and become
// inaccessible, and its addresses free.
void GiveBack(Region& r, uintptr_t base, size_t size, const std::vector<unsigned char>& pages) {
  bool mapped = false;
  for (unsigned char s : pages) mapped |= s != kPageNone;
  if (mapped)
    mmap(reinterpret_cast<void*>(base), size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1,
         0);
  AddFree(r, base, size);
}

void DropFromCache(Region& r, size_t i) {
  r.cachedBytes -= r.cache[i].size;
  r.cache[i] = std::move(r.cache.back());
  r.cache.pop_back();
}

void EvictOldest(Region& r) {
  size_t oldest = 0;
  for (size_t i = 1; i < r.cache.size(); ++i)
    if (r.cache[i].age < r.cache[oldest].age) oldest = i;
  GiveBack(r, r.cache[oldest].base, r.cache[oldest].size, r.cache[oldest].pages);
  DropFromCache(r, oldest);
}

void FlushCache(Region& r) {
  while (!r.cache.empty()) EvictOldest(r);
}

// Keeps a released reservation mapped in the cache, joined with cached
// neighbours (so that a world's worth of regions takes few ranges), the
// oldest ranges given back while the cache is over its bounds.
void CacheRange(Region& r, uintptr_t base, Reservation&& res) {
  for (unsigned char& s : res.pages)
    if (s == kPageCommitted) s = kPageStale;
  CachedRange range{base, res.size, std::move(res.pages), r.nextAge++};
  for (size_t i = 0; i < r.cache.size();) {
    CachedRange& c = r.cache[i];
    bool before = c.base + c.size == range.base, after = range.base + range.size == c.base;
    if ((!before && !after) || range.size + c.size > kVmReleaseCacheBytes) {
      ++i;
      continue;
    }
    if (before) {
      c.pages.insert(c.pages.end(), range.pages.begin(), range.pages.end());
      range.pages = std::move(c.pages);
      range.base = c.base;
    } else {
      range.pages.insert(range.pages.end(), c.pages.begin(), c.pages.end());
    }
    range.size += c.size;
    DropFromCache(r, i);
    i = 0;  // the joined range may meet another neighbour
  }
  if (range.size > kVmReleaseCacheBytes) {
    GiveBack(r, range.base, range.size, range.pages);
    return;
  }
  while (!r.cache.empty() &&
         (r.cache.size() + 1 > kVmReleaseCacheRanges || r.cachedBytes + range.size > kVmReleaseCacheBytes))
    EvictOldest(r);
  r.cachedBytes += range.size;
  r.cache.push_back(std::move(range));
}

// Takes size bytes from the smallest cached range that holds them (the
// newest among equals); what is left of a larger range stays cached.
bool ReserveFromCache(Region& r, size_t size, uintptr_t* base) {
  size_t best = r.cache.size();
  for (size_t i = 0; i < r.cache.size(); ++i) {
    const CachedRange& c = r.cache[i];
    if (c.size < size) continue;
    if (best == r.cache.size() || c.size < r.cache[best].size ||
        (c.size == r.cache[best].size && c.age > r.cache[best].age))
      best = i;
  }
  if (best == r.cache.size()) return false;
  CachedRange& c = r.cache[best];
  *base = c.base;
  Reservation& res = r.reserved[c.base];
  res.size = size;
  size_t pages = size / kVmPageSize;
  if (c.size == size) {
    res.pages = std::move(c.pages);
    r.cache[best] = std::move(r.cache.back());
    r.cache.pop_back();
  } else {
    res.pages.assign(c.pages.begin(), c.pages.begin() + static_cast<std::ptrdiff_t>(pages));
    c.pages.erase(c.pages.begin(), c.pages.begin() + static_cast<std::ptrdiff_t>(pages));
    c.base += size;
    c.size -= size;
  }
  r.cachedBytes -= size;
  return true;
}

}  // namespace

void VmRegionInit() {
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  InitLocked(r);
}

namespace {
// The region is taken before anything else runs: the program break grows
// upward from its random start, and a large heap built before the first
// engine allocation (a test making big files in memory) could otherwise
// reach the region's base first. Once the region is held, the break stops
// below it and the C library takes its memory elsewhere.
__attribute__((constructor(101))) void ReserveRegionAtStart() { VmRegionInit(); }
}  // namespace

uintptr_t VmRegionBegin() { VmRegionInit(); return TheRegion().begin; }
uintptr_t VmRegionEnd() { VmRegionInit(); return TheRegion().end; }

bool VmInRegion(const void* p) {
  auto a = reinterpret_cast<uintptr_t>(p);
  Region& r = TheRegion();
  return r.begin && a >= r.begin && a < r.end;
}

namespace {

bool ReserveFromFreeRanges(Region& r, size_t size, uintptr_t* base) {
  for (auto it = r.freeRanges.begin(); it != r.freeRanges.end(); ++it) {
    if (it->second < size) continue;
    *base = it->first;
    size_t rest = it->second - size;
    r.freeRanges.erase(it);
    if (rest) r.freeRanges[*base + size] = rest;
    Reservation& res = r.reserved[*base];
    res.size = size;
    res.pages.assign(size / kVmPageSize, kPageNone);
    return true;
  }
  return false;
}

}  // namespace

void* VmReserve(size_t size) {
  if (size == 0) return nullptr;
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  InitLocked(r);
  size = RoundUp(size, kVmGranularity);
  if (size == 0) return nullptr;
  uintptr_t base = 0;
  bool found = ReserveFromCache(r, size, &base) || ReserveFromFreeRanges(r, size, &base);
  if (!found && !r.cache.empty()) {
    // The cached ranges may be what stands in the way.
    FlushCache(r);
    found = ReserveFromFreeRanges(r, size, &base);
  }
  if (!found) return nullptr;
  r.reservedBytes += size;
  return reinterpret_cast<void*>(base);
}

bool VmCommit(void* p, size_t size) {
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  PageSpan span;
  if (!FindPages(r, p, size, &span)) return false;
  std::vector<unsigned char>& pages = span.reservation->pages;
  // Inaccessible pages are made accessible (the system gives them zeroed),
  // stale ones zeroed; pages committed already keep their contents and are
  // counted once.
  size_t added = 0;
  bool ok = ForEachRun(pages, span.firstIndex, span.count, [&](unsigned char state, size_t from, size_t n) {
    uintptr_t at = span.first + (from - span.firstIndex) * kVmPageSize;
    if (state == kPageNone && mprotect(reinterpret_cast<void*>(at), n * kVmPageSize, PROT_READ | PROT_WRITE) != 0)
      return false;
    if (state == kPageStale && !ZeroStale(at, n)) return false;
    if (state != kPageCommitted) {
      std::fill_n(pages.begin() + static_cast<std::ptrdiff_t>(from), n, kPageCommitted);
      added += n;
    }
    return true;
  });
  r.committedBytes += added * kVmPageSize;
  return ok;
}

bool VmDecommit(void* p, size_t size) {
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  PageSpan span;
  if (!FindPages(r, p, size, &span)) return false;
  // Replacing the mapping drops the pages and makes them inaccessible again.
  void* m = mmap(reinterpret_cast<void*>(span.first), span.count * kVmPageSize, PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
  if (m == MAP_FAILED) return false;
  OpenPages(span.first, span.count * kVmPageSize);
  size_t dropped = 0;
  for (size_t i = span.firstIndex; i < span.firstIndex + span.count; ++i) {
    dropped += span.reservation->pages[i] == kPageCommitted;
    span.reservation->pages[i] = kPageNone;
  }
  r.committedBytes -= dropped * kVmPageSize;
  return true;
}

bool VmRelease(void* p) {
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  auto a = reinterpret_cast<uintptr_t>(p);
  auto it = r.reserved.find(a);
  if (it == r.reserved.end()) return false;
  Reservation res = std::move(it->second);
  r.reserved.erase(it);
  OpenPages(a, res.size);
  size_t committedPages = 0;
  for (unsigned char s : res.pages) committedPages += s == kPageCommitted;
  r.reservedBytes -= res.size;
  r.committedBytes -= committedPages * kVmPageSize;
  if (r.strict)
    GiveBack(r, a, res.size, res.pages);
  else
    CacheRange(r, a, std::move(res));
  return true;
}

void* VmAllocOrDie(size_t size) {
  void* p = VmReserve(size);
  if (!p) {
    FatalStop("the engine memory region is exhausted (%zu bytes asked, %zu reserved of %zu)",
              size, VmReservedBytes(), static_cast<size_t>(kRegionSize));
  }
  if (!VmCommit(p, size)) FatalStop("cannot commit %zu bytes of engine memory", size);
  return p;
}

namespace {

template <class F>
auto ReadLocked(F&& read) {
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  return read(r);
}

}  // namespace

size_t VmReservedBytes() { return ReadLocked([](Region& r) { return r.reservedBytes; }); }
size_t VmCommittedBytes() { return ReadLocked([](Region& r) { return r.committedBytes; }); }
size_t VmReleaseCacheBytes() { return ReadLocked([](Region& r) { return r.cachedBytes; }); }
size_t VmReleaseCacheRanges() { return ReadLocked([](Region& r) { return r.cache.size(); }); }
bool VmStrict() { return ReadLocked([](Region& r) { return r.strict; }); }

void VmSetStrict(bool strict) {
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  r.strict = strict;
  if (strict) FlushCache(r);
}

}  // namespace plat
