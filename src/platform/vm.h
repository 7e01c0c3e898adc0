// Virtual memory below 4 GB.
//
// Engine records keep addresses in 4-byte words, so every page the engine
// allocates comes from one region reserved low in the address space at the
// first call. Inside it, address ranges are reserved in 64 KB granules and
// committed, decommitted and released in 4 KB pages.
#pragma once
#include "platform/types.h"

namespace plat {

constexpr u32 kVmPageSize = 4096;
constexpr u32 kVmGranularity = 65536;

// Lowest and one-past-highest address of the engine region (valid after the
// first reservation, or after VmRegionInit()).
void VmRegionInit();
uintptr_t VmRegionBegin();
uintptr_t VmRegionEnd();
bool VmInRegion(const void* p);

// Reserves size bytes (rounded up to the granularity) of address space,
// inaccessible until committed. Returns null when the region has no range
// that large left; the caller decides whether that is fatal.
void* VmReserve(size_t size);
// Makes [p, p+size) readable and writable, zero-filled on first commit.
// The range must lie inside one reservation. Returns false on failure.
bool VmCommit(void* p, size_t size);
// Returns the pages' memory to the system; the range stays reserved.
bool VmDecommit(void* p, size_t size);
// Gives back a whole reservation made by VmReserve (p is its base).
bool VmRelease(void* p);

// Reserve and commit in one call; stops the process with a message when the
// region is exhausted.
void* VmAllocOrDie(size_t size);

// Bytes currently reserved and committed through this layer.
size_t VmReservedBytes();
size_t VmCommittedBytes();

// Released reservations are kept mapped in a small cache so that the next
// reservation of that size costs no system call: its pages that were
// committed before are zeroed when committed again, so committed memory
// still reads as zeros. The oldest ranges go back to the system first, and
// the cache never holds more than these bounds.
constexpr size_t kVmReleaseCacheBytes = size_t(64) << 20;
constexpr size_t kVmReleaseCacheRanges = 128;
size_t VmReleaseCacheBytes();
size_t VmReleaseCacheRanges();

// Strict mode keeps no cache: released pages become inaccessible at once, so
// a use after release faults. It is on in sanitizer and debug builds; the
// environment variable TARVEK_VM_STRICT (1 or 0) decides when set. Turning
// it on gives the cached ranges back to the system.
bool VmStrict();
void VmSetStrict(bool strict);

}  // namespace plat
