#include "platform/vm.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/fatal.h"

namespace plat {
namespace {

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

struct Reservation {
  size_t size = 0;
  std::vector<bool> committed;  // one flag per page
};

struct Region {
  std::mutex lock;
  uintptr_t begin = 0;
  uintptr_t end = 0;
  std::map<uintptr_t, size_t> freeRanges;   // base -> size, coalesced
  std::map<uintptr_t, Reservation> reserved;  // base -> reservation
  size_t reservedBytes = 0;
  size_t committedBytes = 0;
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

// Marks the span's pages committed or not; returns how many changed.
size_t MarkPages(const PageSpan& span, bool committed) {
  size_t changed = 0;
  for (size_t i = span.firstIndex; i < span.firstIndex + span.count; ++i) {
    if (span.reservation->committed[i] != committed) {
      span.reservation->committed[i] = committed;
      ++changed;
    }
  }
  return changed;
}

}  // namespace

void VmRegionInit() {
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  InitLocked(r);
}

uintptr_t VmRegionBegin() { VmRegionInit(); return TheRegion().begin; }
uintptr_t VmRegionEnd() { VmRegionInit(); return TheRegion().end; }

bool VmInRegion(const void* p) {
  auto a = reinterpret_cast<uintptr_t>(p);
  Region& r = TheRegion();
  return r.begin && a >= r.begin && a < r.end;
}

void* VmReserve(size_t size) {
  if (size == 0) return nullptr;
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  InitLocked(r);
  size = RoundUp(size, kVmGranularity);
  if (size == 0) return nullptr;
  for (auto it = r.freeRanges.begin(); it != r.freeRanges.end(); ++it) {
    if (it->second < size) continue;
    uintptr_t base = it->first;
    size_t rest = it->second - size;
    r.freeRanges.erase(it);
    if (rest) r.freeRanges[base + size] = rest;
    Reservation& res = r.reserved[base];
    res.size = size;
    res.committed.assign(size / kVmPageSize, false);
    r.reservedBytes += size;
    return reinterpret_cast<void*>(base);
  }
  return nullptr;
}

bool VmCommit(void* p, size_t size) {
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  PageSpan span;
  if (!FindPages(r, p, size, &span)) return false;
  if (mprotect(reinterpret_cast<void*>(span.first), span.count * kVmPageSize, PROT_READ | PROT_WRITE) != 0)
    return false;
  // Pages committed already keep their contents and are counted once.
  r.committedBytes += MarkPages(span, true) * kVmPageSize;
  return true;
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
  r.committedBytes -= MarkPages(span, false) * kVmPageSize;
  return true;
}

bool VmRelease(void* p) {
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  auto a = reinterpret_cast<uintptr_t>(p);
  auto it = r.reserved.find(a);
  if (it == r.reserved.end()) return false;
  size_t size = it->second.size;
  size_t committedPages = 0;
  for (bool c : it->second.committed) committedPages += c;
  mmap(p, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
  r.reserved.erase(it);
  r.reservedBytes -= size;
  r.committedBytes -= committedPages * kVmPageSize;
  // Back into the free ranges, merged with its neighbours.
  auto next = r.freeRanges.lower_bound(a);
  if (next != r.freeRanges.end() && next->first == a + size) {
    size += next->second;
    next = r.freeRanges.erase(next);
  }
  if (next != r.freeRanges.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == a) {
      prev->second += size;
      return true;
    }
  }
  r.freeRanges[a] = size;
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

size_t VmReservedBytes() {
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  return r.reservedBytes;
}

size_t VmCommittedBytes() {
  Region& r = TheRegion();
  std::lock_guard<std::mutex> g(r.lock);
  return r.committedBytes;
}

}  // namespace plat
