/*
 * Serves blocks from chunks, which are runs of pages taken from the page manager. Each chunk
 * starts with a header holding its own free-span manager, and each block has a 16-byte header
 * before the address handed out. Chunks sit in one of two trees, available_ or full_, keyed by
 * their largest free span, and every allocation or free must bring that key and the choice of tree
 * up to date. The public entry points take lock_ and leave the work to the Locked methods.
 */
#include "base/memory/packed_allocator.h"

#include <cstring>

#include "base/memory/page_manager.h"
#include "base/memory/poison.h"
#include "base/system/error_manager.h"

namespace {
constexpr const char kPackedFile[] = "Extern/Base/common/src/base/memory/packedallocator.cpp";
i32 g_noPageWarningOff = 0;
using mem::Tree32;
}  // namespace

PackedAllocator::PackedAllocator(const char* name, u32 threshold) : threshold_(threshold) {
  std::memset(static_cast<void*>(&stats_), 0, sizeof stats_);
  Tree32::Init(&available_);
  Tree32::Init(&full_);
  PageManager::GetInstance();
  // The base constructor has already registered the "Memory" category, so its id can serve as the
  // parent here.
  category_ = zor::ErrorManager::GetInstance()->RegisterCategory(MEM_gi_MemoryCategory, name);
}

PackedAllocator::~PackedAllocator() {
  DumpStatistics(kDumpAllocations, nullptr, nullptr, nullptr, nullptr);
  Reset();
}

PackedAllocatorPage* PackedAllocator::ChunkOf(const void* block) {
  // The chunk header lies at the start of the page run, so any address inside the run leads back
  // to it.
  return reinterpret_cast<PackedAllocatorPage*>(PageManager::GetInstance()->RunStart(block));
}

void* PackedAllocator::Malloc(u32 size) {
  zor::CriticalSectionLock g(lock_);
  return MallocLocked(size);
}

void* PackedAllocator::MallocLocked(u32 size) {
  u32 len = BlockLength(size);
  if (len == 0) return nullptr;
  PackedAllocatorPage* chunk = nullptr;
  mem::TreeNode32* biggest = Tree32::Rightmost(&available_);
  if (biggest && biggest->key >= len) {
    mem::TreeNode32* n = Tree32::LowerBound(&available_, len);
    if (n) chunk = PackedAllocatorPage::FromNode(n);
  }
  // The page count is len plus 128 bytes rounded up to whole pages: 8064 gives (8191 >> 12) + 1 =
  // 2, and 8080 gives (8207 >> 12) + 1 = 3. The chunk header must fit in those 128 bytes, or the
  // new chunk could not hold the block.
  if (!chunk) {
    // Counted in 64 bits: near 4 GB the page count must not wrap to a small
    // chunk (the page manager refuses what cannot be had).
    u64 wanted = len <= 4096 - PackedAllocatorPage::kHeaderSize
                     ? kMinChunkPages
                     : ((static_cast<u64>(len) + 127) >> 12) + 1;
    if (wanted < kMinChunkPages) wanted = kMinChunkPages;
    u32 pages = static_cast<u32>(wanted);
    chunk = reinterpret_cast<PackedAllocatorPage*>(PageManager::GetInstance()->AllocatePages(this, pages));
    if (!chunk) {
      zor::ReportWarning(MEM_gi_MemoryCategory, &g_noPageWarningOff, kPackedFile, 121,
                         "PackedAllocator::Malloc(): Unable to find a suitable page for allocation! Size: %u. Returning NULL.",
                         size);
      return nullptr;
    }
    chunk->magic = PackedAllocatorPage::kMagicStart;
    chunk->magicEnd = PackedAllocatorPage::kMagicEnd;
    chunk->pages = pages;
    chunk->liveBlocks = 0;
    u32 span = pages * 4096 - PackedAllocatorPage::kHeaderSize;
    chunk->spans.Initialise(1);
    chunk->spans.FreeSpan(chunk->Data(), span);
    chunk->largestFree = span;
    Tree32::Insert(&available_, &chunk->node, span);
    stats_.AddPages(pages);
  }
  // May enlarge len when the rest could not hold a 40-byte span record: 96 bytes cut from a span
  // of 128 would leave 32, so the block gets all 128 and 112 are usable. The header must therefore
  // be filled in from len after this call.
  u8* at = chunk->spans.AllocateSpan(&len);
  auto* h = reinterpret_cast<PackedBlockHeader*>(at);
  h->magic = PackedBlockHeader::kMagic;
  h->usable = len - 16;
  chunk->liveBlocks += 1;
  stats_.AddBlock(len - 16, len - 16);
  u32 w = chunk->spans.LargestSpan();
  if (IsFull(chunk, w)) {
    Tree32::Remove(&available_, &chunk->node);
    Tree32::Insert(&full_, &chunk->node, w);
    chunk->largestFree = w;
    stats_.AddFull(chunk->pages);
  } else if (w != chunk->node.key) {
    // An allocation can only lower the key, so only the previous node matters. With keys 200, 500
    // and 900, 900 may become 600 in place, but for 300 the node must be taken out and inserted
    // again.
    mem::TreeNode32* prev = Tree32::Prev(&chunk->node);
    if (prev && prev->key > w) {
      Tree32::Remove(&available_, &chunk->node);
      Tree32::Insert(&available_, &chunk->node, w);
    } else {
      chunk->node.key = w;
    }
    chunk->largestFree = w;
  }
  return at + 16;
}

void PackedAllocator::Free(void* block) {
  zor::CriticalSectionLock g(lock_);
  FreeLocked(block);
}

void PackedAllocator::FreeLocked(void* block) {
  if (!block) return;
  PackedAllocatorPage* chunk = ChunkOf(block);
  auto* h = reinterpret_cast<PackedBlockHeader*>(static_cast<u8*>(block) - 16);
  // Only a block in use carries the magic word: a second free, or an address
  // that is not a block, would otherwise corrupt the chunk's free spans.
  // (A block freed already may lie in poisoned free space.)
  if (reinterpret_cast<u8*>(h) < chunk->Data() || mem::PeekRecord(h).magic != PackedBlockHeader::kMagic) {
    zor::ReportFatal(MEM_gi_MemoryCategory, kPackedFile, __LINE__,
                     "Freeing %p, which is not a block in use", block);
  }
  // Clearing the word exposes a second free even when the block merges into the span before it and
  // no new record overwrites this header. The length must also be read before FreeSpan may write
  // over it.
  h->magic = 0;
  u32 usable = h->usable;
  stats_.RemoveBlock(usable, usable);
  // The node's key is still the one that chose its tree, so this tells which tree holds the chunk.
  bool wasFull = IsFull(chunk, chunk->node.key);
  chunk->spans.FreeSpan(reinterpret_cast<u8*>(h), usable + 16);
  chunk->liveBlocks -= 1;
  u32 w = chunk->spans.LargestSpan();
  bool isFull = IsFull(chunk, w);
  if (chunk->liveBlocks > 0) {
    if (w != chunk->node.key) {
      // A free can only raise the key, so only the next node matters; the key is rewritten in
      // place if it stays in order and the chunk keeps its tree.
      mem::TreeNode32* next = Tree32::Next(&chunk->node);
      if ((!next || w <= next->key) && (!wasFull || isFull)) {
        chunk->node.key = w;
      } else if (!wasFull) {
        Tree32::Remove(&available_, &chunk->node);
        Tree32::Insert(&available_, &chunk->node, w);
      } else {
        Tree32::Remove(&full_, &chunk->node);
        if (isFull) {
          Tree32::Insert(&full_, &chunk->node, w);
        } else {
          stats_.curFullPages -= chunk->pages;
          Tree32::Insert(&available_, &chunk->node, w);
        }
      }
      chunk->largestFree = w;
    }
  } else {
    // The last block is gone, so the chunk goes back to the page manager. Its tree node lies
    // inside the chunk and must be unlinked before the pages are given up.
    if (wasFull) {
      Tree32::Remove(&full_, &chunk->node);
      stats_.curFullPages -= chunk->pages;
    } else {
      Tree32::Remove(&available_, &chunk->node);
    }
    stats_.curPages -= chunk->pages;
    PageManager::GetInstance()->FreePages(this, reinterpret_cast<u8*>(chunk), chunk->pages);
  }
}

void* PackedAllocator::Realloc(void* block, u32 size) {
  zor::CriticalSectionLock g(lock_);
  return ReallocLocked(block, size);
}

void* PackedAllocator::ReallocLocked(void* block, u32 size) {
  if (!block) return MallocLocked(size);
  u32 u = UsableSize(block);
  // Rounded in 64 bits so that a size such as 0xFFFFFFF8 becomes 0x100000000 and is refused,
  // rather than wrapping to 0.
  u64 r = (static_cast<u64>(size) + 15) & ~u64(15);
  // Moves the block when it must grow or would use less than half its space. With 256 usable
  // bytes, size 100 rounds to 112 and moves, while 120 rounds to 128 and stays. If a shrinking
  // move finds no memory, the old block is kept.
  if (u < r || (r > 47 && r < u / 2)) {
    void* moved = r > 0xFFFFFFFFu ? nullptr : MallocLocked(static_cast<u32>(r));
    if (!moved) return u >= r ? block : nullptr;
    std::memcpy(moved, block, u < r ? u : static_cast<u32>(r));
    FreeLocked(block);
    return moved;
  }
  stats_.ChangeRequested(size - u);
  return block;
}

void* PackedAllocator::ReallocTo(Allocator* target, void* block, u32 size) {
  // The target allocates before lock_ is taken, so this method does not nest the two allocators'
  // locks. On failure the old block is left untouched.
  void* moved = target->Malloc(size);
  if (!moved) return nullptr;
  u32 u = UsableSize(block);
  std::memcpy(moved, block, u < size ? u : size);
  Free(block);
  return moved;
}

void* PackedAllocator::ReallocToDbg(Allocator* target, void* block, u32 size, const char*, const char*, u32) {
  return ReallocTo(target, block, size);
}

void* PackedAllocator::MallocDbg(u32 size, const char*, const char*, u32) {
  zor::CriticalSectionLock g(lock_);
  return MallocLocked(size);
}

void* PackedAllocator::ReallocDbg(void* block, u32 size, const char*, const char*, u32) {
  zor::CriticalSectionLock g(lock_);
  // Ends up in Realloc, which enters lock_ a second time, so the lock has to be re-entrant.
  return ReallocOrThrow(this, block, size);
}

void PackedAllocator::FreeDbg(void* block, const char*, u32) {
  zor::CriticalSectionLock g(lock_);
  FreeLocked(block);
}

void PackedAllocator::Reset() {
  zor::CriticalSectionLock g(lock_);
  stats_.ZeroCurrent();
  PageManager* pm = PageManager::GetInstance();
  for (auto* tree : {&available_, &full_}) {
    while (mem::TreeNode32* n = Tree32::Leftmost(tree)) {
      // Unlinked first, because the node lies in the pages about to be released. Chunks go back
      // even with live blocks in them, so every pointer into them becomes invalid.
      Tree32::Remove(tree, n);
      PackedAllocatorPage* c = PackedAllocatorPage::FromNode(n);
      pm->FreePages(this, reinterpret_cast<u8*>(c), c->pages);
    }
  }
}
