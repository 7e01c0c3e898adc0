#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/file/disk_cache.h"
#include "base/file/file_device.h"
#include "base/file/file_memory.h"
#include "base/system/clock.h"
#include "platform/clock.h"

namespace zor {

// ---------------------------------------------------------------- requests

FileRequest::FileRequest(File* file, u32 count) : count_(count), file_(file) { blocks_.reserve(count); }

FileRequest::~FileRequest() {
  while (state_.load() == kRequestRunning) plat::SleepMs(1);
  std::lock_guard<std::recursive_mutex> g(lock_);
  for (DiskCacheBlock* b : blocks_) DiskCache::GetInstance()->ReleaseBlock(b);
  blocks_.clear();
}

bool FileRequest::Wait(u32 milliseconds) {
  u64 start = Clock::ReadCounter();
  u64 limit = milliseconds ? static_cast<u64>(milliseconds) * Clock::GetInstance()->GetTicksPerMillisecond() : 0;
  for (;;) {
    u32 s = state_.load();
    if (s == kRequestDone || s == kRequestCancelled || s == kRequestFailed) return true;
    if (milliseconds != 0 && Clock::ReadCounter() - start >= limit) return false;
    plat::SleepMs(1);
  }
}

void FileRequest::ClearCallback() {
  std::lock_guard<std::recursive_mutex> g(callbackLock_);
  callback_ = nullptr;
  argument_ = nullptr;
}

void FileRequest::SetCallback(FileRequestCallback function, void* argument) {
  std::lock_guard<std::recursive_mutex> g(callbackLock_);
  callback_ = function;
  argument_ = argument;
}

void FileRequest::InvokeCallback() {
  std::lock_guard<std::recursive_mutex> g(callbackLock_);
  if (callback_) callback_(argument_, this);
}

void FileRequest::ReleaseBlockAt(u32 i) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (i < blocks_.size() && blocks_[i]) {
    DiskCache::GetInstance()->ReleaseBlock(blocks_[i]);
    blocks_[i] = nullptr;
  }
}

void FileRequest::ReleaseBlocks() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  for (DiskCacheBlock*& b : blocks_) {
    DiskCache::GetInstance()->ReleaseBlock(b);
    b = nullptr;
  }
}

void FileRequest::AppendBlock(DiskCacheBlock* block) {
  if (!blocks_.empty() && blocks_.back() && block->index < blocks_.back()->index) sorted_ = false;
  blocks_.push_back(block);
}

void FileRequest::Finish() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!sorted_) {
    std::stable_sort(blocks_.begin(), blocks_.end(),
                     [](DiskCacheBlock* a, DiskCacheBlock* b) { return a && (!b || a->index < b->index); });
    sorted_ = true;
  }
}

void FileRequest::Fail() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  for (DiskCacheBlock* b : blocks_) DiskCache::GetInstance()->ReleaseBlock(b);
  blocks_.clear();
  failed_.store(true);
}

// Called by Execute once it has let go of the request's lock. The callback
// takes its owner's locks (the stream manager's), and the owner gives blocks
// back through the request's lock while it holds them: calling out with the
// request's lock held would take the two in both orders. Nobody else touches
// the blocks before the state below says the request is over, so the
// callback reads them safely without the lock.
void FileRequest::Conclude() {
  // The owner of the callback learns of a failure through it as well, so
  // that nothing waits for bytes that will never come.
  if (!retired_.load()) InvokeCallback();
  state_.store(failed_.load() ? kRequestFailed : kRequestDone);
}

void FileReadRequest::Execute() {
  state_.store(kRequestRunning);
  ReadBlocks();
  Conclude();
}

void FileReadRequest::ReadBlocks() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!file_) {
    Fail();
    return;
  }
  DiskCache* cache = DiskCache::GetInstance();
  const u32 blockSize = file_->Device()->BlockSize();
  for (u32 i = 0; i < count_; ++i) {
    const u32 index = first_ + i;
    bool cached = false;
    DiskCacheBlock* block = cache->Acquire(file_, index, &cached);
    if (block && !cached) {
      i64 n = file_->ReadAt(static_cast<u64>(index) * blockSize, block->data, blockSize);
      if (n < 0) {
        // A device error: the block holds nothing valid and must not be
        // found by a later lookup.
        cache->Forget(block);
        cache->ReleaseBlock(block);
        Fail();
        return;
      }
      block->validBytes = static_cast<u32>(n);
    }
    if (!block) {
      Fail();
      return;
    }
    AppendBlock(block);
    if (block->validBytes != blockSize) break;  // end of the file
  }
  Finish();
}

FileWriteRequest::FileWriteRequest(File* file, DiskCacheBlock** blocks, u32 count) : FileRequest(file, count) {
  for (u32 i = 0; i < count; ++i) AppendBlock(blocks[i]);
}

void FileWriteRequest::Execute() {
  state_.store(kRequestRunning);
  WriteBlocks();
  Conclude();
}

void FileWriteRequest::WriteBlocks() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!file_) {
    Fail();
    return;
  }
  const u32 blockSize = file_->Device()->BlockSize();
  bool failed = false;
  for (DiskCacheBlock*& b : blocks_) {
    if (!b) continue;
    if (file_->WriteAt(static_cast<u64>(b->index) * blockSize, b->data, b->validBytes) !=
        static_cast<i64>(b->validBytes))
      failed = true;
    DiskCache::GetInstance()->ReleaseBlock(b);
    b = nullptr;
  }
  blocks_.clear();  // every reference is given back
  if (failed) {
    Fail();
    return;
  }
  Finish();
}

// ---------------------------------------------------------------- files

File::~File() {
  device_->ForgetFile(this);
  if (handle_ >= 0) close(handle_);
  handle_ = -1;
  DiskCache::GetInstance()->Purge(this);
}

FileReadRequest* File::ReadBlocks(u32 first, u32 count) {
  auto* r = new FileReadRequest(this, first, count);
  device_->QueueRequest(r);
  return r;
}

FileReadRequest* File::ReadBlocksWithCallback(u32 first, u32 count, FileRequestCallback function, void* argument) {
  auto* r = new FileReadRequest(this, first, count);
  r->InitCallback(function, argument);
  device_->QueueRequest(r);
  return r;
}

FileWriteRequest* File::WriteBlocks(DiskCacheBlock** blocks, u32 count) {
  auto* r = new FileWriteRequest(this, blocks, count);
  device_->QueueRequest(r);
  return r;
}

u64 File::GetSize() {
  struct stat st;
  if (fstat(handle_, &st) != 0) return 0;
  return static_cast<u64>(st.st_size);
}

void File::SetSize(u64 size) {
  if (!SeekTo(size)) return;
  if (ftruncate(handle_, static_cast<off_t>(size)) != 0) return;
}

bool File::SeekTo(u64 position) {
  if (position_ == position) return true;
  if (lseek(handle_, static_cast<off_t>(position), SEEK_SET) < 0) return false;
  position_ = position;
  return true;
}

i64 File::ReadAt(u64 position, void* buffer, u32 size) {
  if (!SeekTo(position)) return -1;
  u32 done = 0;
  while (done < size) {
    ssize_t n = read(handle_, static_cast<u8*>(buffer) + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The position is unknown after a failed read.
      position_ = ~u64{0};
      return -1;
    }
    if (n == 0) break;
    done += static_cast<u32>(n);
    position_ += static_cast<u64>(n);
  }
  return done;
}

i64 File::WriteAt(u64 position, const void* buffer, u32 size) {
  if (!SeekTo(position)) return -1;
  u32 done = 0;
  while (done < size) {
    ssize_t n = write(handle_, static_cast<const u8*>(buffer) + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      position_ = ~u64{0};
      return -1;
    }
    done += static_cast<u32>(n);
    position_ += static_cast<u64>(n);
  }
  return done;
}

}  // namespace zor
