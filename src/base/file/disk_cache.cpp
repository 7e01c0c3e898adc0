/*
 * Hands out fixed-size blocks cut from one buffer, keyed by file address and block index. Lookup
 * and Acquire add a reference that the caller returns through ReleaseBlock, and Acquire gives a
 * new key only to a block without references. lru_ runs from least to most recently used; index_
 * holds just the blocks that have a key.
 */
#include "base/file/disk_cache.h"

#include "base/file/file_memory.h"
#include "base/system/singleton.h"

namespace zor {

DiskCache* DiskCache::GetInstance() { return Singleton<DiskCache, DefaultAllocatorStorage>::GetInstance(); }

DiskCache::~DiskCache() { DropAll(); }

// References are not checked: block pointers handed out earlier dangle afterwards, so their
// holders must be finished first.
void DiskCache::DropAll() {
  index_.clear();
  nodes_.clear();
  lru_.clear();
  blocks_.clear();
  if (buffer_) FileMemFree(buffer_);
  buffer_ = nullptr;
}

void DiskCache::Configure(u32 total, u32 blockSize) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  DropAll();
  total_ = total;
  blockSize_ = blockSize;
  if (total == 0 || blockSize == 0) return;
  u32 count = total / blockSize;
  buffer_ = static_cast<u8*>(FileMemAlloc(static_cast<size_t>(count) * blockSize + 64));
  // Rounds up to a multiple of 64, at most 63 bytes, which the extra 64 cover: 0x1010 becomes
  // 0x1040. Later blocks stay aligned only if blockSize is a multiple of 64.
  uintptr_t base = (reinterpret_cast<uintptr_t>(buffer_) + 63) & ~uintptr_t{63};
  for (u32 i = 0; i < count; ++i) {
    DiskCacheBlock& b = blocks_.emplace_back();
    b.data = reinterpret_cast<u8*>(base) + static_cast<size_t>(i) * blockSize;
    nodes_[&b] = lru_.insert(lru_.end(), &b);
  }
}

void DiskCache::Touch(Entry& e) {
  lru_.splice(lru_.end(), lru_, e.node);
  e.block->references++;
}

DiskCacheBlock* DiskCache::Lookup(const File* file, u32 index) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  auto it = index_.find({reinterpret_cast<uintptr_t>(file), index});
  if (it == index_.end()) return nullptr;
  Touch(it->second);
  return it->second.block;
}

DiskCacheBlock* DiskCache::Acquire(const File* file, u32 index, bool* cached) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  Key key{reinterpret_cast<uintptr_t>(file), index};
  auto it = index_.find(key);
  if (cached) *cached = it != index_.end();
  if (it != index_.end()) {
    Touch(it->second);
    return it->second.block;
  }
  for (auto node = lru_.begin(); node != lru_.end(); ++node) {
    DiskCacheBlock* b = *node;
    if (b->references != 0) continue;
    // The index entry of the block's old key, when it has one, moves to the
    // new key: no entry is freed and made again for every block read.
    auto entry = b->file ? index_.extract({reinterpret_cast<uintptr_t>(b->file), b->index})
                         : decltype(index_)::node_type{};
    b->file = file;
    b->index = index;
    b->validBytes = 0;
    // splice keeps the iterator valid, so node can go into the entry below.
    lru_.splice(lru_.end(), lru_, node);
    if (entry) {
      entry.key() = key;
      entry.mapped() = Entry{b, node};
      index_.insert(std::move(entry));
    } else {
      index_.emplace(key, Entry{b, node});
    }
    b->references = 1;
    return b;
  }
  return nullptr;
}

void DiskCache::ReleaseBlock(DiskCacheBlock* block) {
  if (!block) return;
  std::lock_guard<std::recursive_mutex> g(lock_);
  // The block keeps its key at zero references, so a later Lookup can still find it until Acquire
  // reuses it.
  if (block->references) block->references--;
}

void DiskCache::Purge(const File* file) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  // Keys sort by file first, so the file's blocks are neighbours starting at index 0 or above.
  auto it = index_.lower_bound({reinterpret_cast<uintptr_t>(file), 0});
  while (it != index_.end() && it->first.first == reinterpret_cast<uintptr_t>(file)) {
    // A null file tells Acquire that there is no old entry to extract. References stay as they
    // are, so holders still release.
    it->second.block->file = nullptr;
    it = index_.erase(it);
  }
}

void DiskCache::Forget(DiskCacheBlock* block) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!block->file) return;
  auto it = index_.find({reinterpret_cast<uintptr_t>(block->file), block->index});
  // Erases the entry only if it still belongs to this block.
  if (it != index_.end() && it->second.block == block) index_.erase(it);
  block->file = nullptr;
  block->validBytes = 0;
}

u32 DiskCache::ReferencedBlocks() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  u32 n = 0;
  for (auto& b : blocks_) n += b.references != 0;
  return n;
}

}  // namespace zor
