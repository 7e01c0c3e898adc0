/*
 * Spreads requests over two other allocators and builds the engine allocators of types 0, 1 and 2.
 * New blocks are routed by size, while frees and reallocations start from the owner of the block's
 * page, since a block may have ended up in the larger entry when the smaller one had no room.
 * Whole-allocator operations are passed to both entries in turn.
 */
#include "base/memory/hybrid_allocator.h"

#include "base/memory/packed_allocator.h"
#include "base/memory/page_manager.h"
#include "base/memory/pool_allocator.h"
#include "base/memory/system_allocator.h"

HybridAllocator::HybridAllocator(Allocator* small, bool smallOwned, Allocator* big, bool bigOwned) {
  PageManager::GetInstance();
  entries_[0] = {small, small->GetMaxAllocSize(), static_cast<u8>(smallOwned)};
  entries_[1] = {big, big->GetMaxAllocSize(), static_cast<u8>(bigOwned)};
  // NULL when small is some other kind of allocator; Malloc then goes through the entry's virtual
  // call.
  pool_ = dynamic_cast<PoolAllocator*>(small);
}

HybridAllocator::~HybridAllocator() {
  for (Entry& e : entries_) {
    if (e.owned) delete e.allocator;
  }
}

void* HybridAllocator::Malloc(u32 size) {
  int i = Route(size);
  if (i == 0 && pool_) return pool_->Malloc(size);
  return i < 0 ? nullptr : entries_[i].allocator->Malloc(size);
}

void* HybridAllocator::MallocDbg(u32 size, const char*, const char*, u32) { return Malloc(size); }

void HybridAllocator::Free(void* block) {
  if (block) FindOwner(block)->Free(block);
}

void HybridAllocator::FreeDbg(void* block, const char*, u32) { Free(block); }

// Tries the entry that fits the new size, then the entries after it. With a pool limit of 256,
// size 250 rounds to 256 and tries entry 0, then 1; size 257 rounds to 272 and tries entry 1
// alone. When Route gives -1 the loop starts at entry 0.
void* HybridAllocator::ReallocCommon(void* block, u32 size, u32) {
  if (!block) return Malloc(size);
  Allocator* owner = FindOwner(block);
  int target = Route(size);
  void* result = nullptr;
  if (target >= 0) {
    Allocator* t = entries_[target].allocator;
    result = t == owner ? owner->Realloc(block, size) : owner->ReallocTo(t, block, size);
    if (result) return result;
  }
  for (int i = target + 1; i < 2; ++i) {
    result = owner->ReallocTo(entries_[i].allocator, block, size);
    if (result) break;
  }
  return result;
}

void* HybridAllocator::Realloc(void* block, u32 size) { return ReallocCommon(block, size, 181); }

void* HybridAllocator::ReallocDbg(void* block, u32 size, const char*, const char*, u32 line) {
  return ReallocCommon(block, size, line);
}

// Also empties entries that are not owned, so blocks taken directly from those allocators are lost
// too.
void HybridAllocator::Reset() {
  for (Entry& e : entries_) e.allocator->Reset();
}

void HybridAllocator::DumpStatistics(u32 flags, u32* first, u32* last, zor::StreamWriter* stream,
                                     const char* title) {
  if (flags & 0x60) return;
  for (Entry& e : entries_) e.allocator->DumpStatistics(flags, first, last, stream, title);
}

bool HybridAllocator::Validate() {
  return entries_[0].allocator->Validate() && entries_[1].allocator->Validate();
}

bool HybridAllocator::ValidatePointer(void* block) { return FindOwner(block)->ValidatePointer(block); }

u32 HybridAllocator::GetMaxAllocSize() {
  return entries_[0].maxSize > entries_[1].maxSize ? entries_[0].maxSize : entries_[1].maxSize;
}

void HybridAllocator::PushTag(const char* tag) {
  for (Entry& e : entries_) e.allocator->PushTag(tag);
}

void HybridAllocator::PopTag() {
  for (Entry& e : entries_) e.allocator->PopTag();
}

// Entry 0 is locked before entry 1; other code that holds both must keep this order, or two
// threads could block each other.
void HybridAllocator::Lock() {
  for (Entry& e : entries_) e.allocator->Lock();
}

void HybridAllocator::Unlock() {
  for (Entry& e : entries_) e.allocator->Unlock();
}

namespace mem {

Allocator* BuildEngineAllocator(i32 type) {
  switch (type) {
    case Allocator::kTypePool: return new PoolAllocator;
    case Allocator::kTypePacked: return new PackedAllocator("BigAlloc", 256);
    // Both parts are passed as not owned: they stay in the type cache and have their own exit
    // handlers, so deleting them here would destroy them twice.
    case Allocator::kTypeHybrid: {
      Allocator* small = MEM_GetAllocator(Allocator::kTypePool);
      Allocator* big = MEM_GetAllocator(Allocator::kTypePacked);
      return new HybridAllocator(small, false, big, false);
    }
    default: return nullptr;
  }
}

}  // namespace mem
