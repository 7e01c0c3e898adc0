// Interim engine allocator: bump allocation from page runs of the page
// manager. Replaced by the pool, packed and hybrid allocators.
#include <cstring>

#include "base/memory/page_manager.h"
#include "base/memory/system_allocator.h"

namespace {

// Blocks are cut one after another from cur_ up to end_, each behind a 16-byte header whose first
// 4 bytes keep the requested size. Nothing is given back: Free and Reset do nothing, and a moved
// block leaves its old memory behind.
class StandInAllocator : public Allocator {
 public:
  void* Malloc(u32 size) override {
    zor::CriticalSectionLock g(lock_);
    u32 len = (size + 16 + 15) & ~15u;
    // A size near 4 GB wraps the sum: 0xFFFFFFF0 + 31 rounds down to 0, which is below size and is
    // refused.
    if (len < size) return nullptr;
    // What is left of the old run is abandoned. A len of up to 1 MB takes a 256-page run; a larger
    // one takes just its own pages.
    if (!cur_ || end_ - cur_ < static_cast<ptrdiff_t>(len)) {
      u32 pages = len > kChunk ? (len + 4095) / 4096 : kChunk / 4096;
      cur_ = PageManager::GetInstance()->AllocatePages(this, pages);
      if (!cur_) return nullptr;
      end_ = cur_ + pages * 4096;
    }
    u8* b = cur_;
    cur_ += len;
    std::memcpy(b, &size, 4);
    return b + 16;
  }
  void Free(void*) override {}
  void Reset() override {}
  void* Realloc(void* block, u32 size) override {
    if (!block) return Malloc(size);
    u32 old;
    std::memcpy(&old, static_cast<u8*>(block) - 16, 4);
    // The header keeps the first size after a shrink, so a block cut from 100 to 40 bytes can grow
    // back to 100 in place.
    if (size <= old) return block;
    void* n = Malloc(size);
    if (n) std::memcpy(n, block, old);
    return n;
  }
  void DumpStatistics(u32, u32*, u32*, zor::StreamWriter*, const char*) override {}
  bool Validate() override { return true; }
  bool ValidatePointer(void*) override { return true; }
  u32 GetMaxAllocSize() override { return 0xFFFFFFFFu; }
  i32 GetDebugCategory() override { return MEM_gi_MemoryCategory; }
  void* MallocDbg(u32 size, const char*, const char*, u32) override { return Malloc(size); }
  void* ReallocDbg(void* b, u32 size, const char*, const char*, u32) override { return Realloc(b, size); }
  void FreeDbg(void* b, const char*, u32) override { Free(b); }
  void* ReallocTo(Allocator*, void*, u32) override { return nullptr; }
  void* ReallocToDbg(Allocator*, void*, u32, const char*, const char*, u32) override { return nullptr; }

 private:
  static constexpr u32 kChunk = 1 << 20;
  zor::CriticalSection lock_;
  u8* cur_ = nullptr;
  u8* end_ = nullptr;
};

}  // namespace

namespace mem {

Allocator* BuildEngineAllocator(i32 type) {
  PageManager::GetInstance();
  (void)type;
  return new StandInAllocator;
}

}  // namespace mem
