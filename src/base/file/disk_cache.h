// The process-wide block cache that every file device reads into.
#pragma once
#include <list>
#include <map>
#include <mutex>
#include <utility>

#include "platform/types.h"

namespace zor {

class File;

struct DiskCacheBlock {
  const File* file = nullptr;  // first half of the key; null while unused
  u32 index = 0;               // second half of the key
  u8* data = nullptr;          // 64-byte aligned, block size bytes
  u32 references = 0;
  u32 validBytes = 0;          // bytes read into the block
};

class DiskCache {
 public:
  static constexpr u32 kDefaultTotal = 4u << 20;
  static constexpr u32 kDefaultBlockSize = 256u << 10;

  static constexpr const char kSingletonName[] = "zor::DiskCache";
  // The process-wide cache, created on first use.
  static DiskCache* GetInstance();

  DiskCache() = default;
  ~DiskCache();
  DiskCache(const DiskCache&) = delete;
  DiskCache& operator=(const DiskCache&) = delete;

  // Drops every block and builds total / blockSize new ones (none when either
  // is 0).
  void Configure(u32 total, u32 blockSize);
  u32 BlockSize() const { return blockSize_; }
  u32 TotalSize() const { return total_; }
  u32 BlockCount() const { return static_cast<u32>(blocks_.size()); }

  // The cached block of (file, index) with one more reference, or null.
  DiskCacheBlock* Lookup(const File* file, u32 index);
  // The cached block of the key, or the least recently used free block given
  // that key (its contents are for the caller to fill); null when every block
  // is referenced. *cached, when asked for, tells the first case from the
  // second.
  DiskCacheBlock* Acquire(const File* file, u32 index, bool* cached = nullptr);
  void ReleaseBlock(DiskCacheBlock* block);
  // Forgets every block of the file (the blocks stay for reuse).
  void Purge(const File* file);
  // Forgets one block whose contents could not be read.
  void Forget(DiskCacheBlock* block);

  u32 ReferencedBlocks();

 private:
  using Key = std::pair<uintptr_t, u32>;
  using Lru = std::list<DiskCacheBlock*>;
  struct Entry {
    DiskCacheBlock* block;
    Lru::iterator node;
  };

  void Touch(Entry& e);
  void DropAll();

  std::recursive_mutex lock_;
  Lru lru_;
  std::map<Key, Entry> index_;
  std::map<DiskCacheBlock*, Lru::iterator> nodes_;
  std::list<DiskCacheBlock> blocks_;
  u8* buffer_ = nullptr;
  u32 total_ = 0;
  u32 blockSize_ = 0;
};

}  // namespace zor
