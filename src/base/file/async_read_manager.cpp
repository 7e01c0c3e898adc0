#include "base/file/async_read_manager.h"

#include <algorithm>
#include <cstring>

#include "base/file/disk_cache.h"

namespace zor {

namespace {
AsyncReadManager* g_manager = nullptr;
}

AsyncReadManager* AsyncReadManager::Get() { return g_manager; }

AsyncReadManager* AsyncReadManager::Create(FileDevice* device) {
  if (!g_manager) g_manager = new AsyncReadManager(device);
  return g_manager;
}

void AsyncReadManager::Destroy() {
  delete g_manager;
  g_manager = nullptr;
}

AsyncReadManager::AsyncReadManager(FileDevice* device)
    : device_(device),
      totalBudget_(DiskCache::GetInstance()->TotalSize()),
      freeBudget_(totalBudget_),
      blockSize_(device->BlockSize()),
      perStreamLimit_(blockSize_ ? static_cast<u32>(static_cast<u64>(totalBudget_) * 3 / (u64{blockSize_} * 4)) : 0) {}

AsyncReadManager::~AsyncReadManager() {
  std::lock_guard<AdaptiveLock> g(lock_);
  while (!streams_.empty()) StopLocked(streams_.front());
}

bool AsyncReadManager::Active(AsyncReadStream* s) const {
  return std::find(streams_.begin(), streams_.end(), s) != streams_.end();
}

void AsyncReadManager::StartStream(AsyncReadStream* s, u32 position, u32 length) {
  std::lock_guard<AdaptiveLock> g(lock_);
  if (s->end_ != 0 || Active(s)) StopLocked(s);
  s->failed_ = false;
  u64 end = static_cast<u64>(position) + length;
  u64 size = s->file_->GetSize();
  if (size < end) end = size;
  if (end <= position) return;  // nothing to read: the stream stays inactive
  s->nextBlock_ = position / blockSize_;
  s->end_ = static_cast<u32>(end);
  s->consumedBlocks_ = 0;
  s->offset_ = position % blockSize_;
  // What the stream really holds: a stream that runs past the file's end is
  // complete at the end of the file.
  s->remaining_ = static_cast<u32>(end - position);
  s->ready_ = -static_cast<i32>(s->offset_);
  s->inFlight_ = 0;
  streams_.push_back(s);
}

void AsyncReadManager::Pump() {
  std::lock_guard<AdaptiveLock> g(lock_);
  if (device_->IsBusy(0)) {
    if (busyCallback_) busyCallback_();
    return;
  }
  pressure_ = std::min(static_cast<float>(streams_.size()), 2.0f);
  for (AsyncReadStream* s : streams_) {
    if (!s->paused_) ReadAhead(s);
  }
}

void AsyncReadManager::ReadAhead(AsyncReadStream* s) {
  if (s->failed_) return;
  u32 blocks = 1;
  if (s->budget_ == 0) {
    // No budget: one block at a time.
    if (static_cast<i64>(s->ready_) + s->inFlight_ > 0) return;
  } else {
    float fill = static_cast<float>(static_cast<i64>(s->ready_) + s->inFlight_) / static_cast<float>(s->budget_);
    if (fill >= 1.0f) return;
    float want = (pressure_ - fill) * static_cast<float>(s->budget_);
    u32 bytes = want >= 4294967040.0f ? 0xFFFFFFFFu : static_cast<u32>(want);
    bytes = std::min(bytes, s->remaining_);
    blocks = std::max(bytes / blockSize_, 1u);
  }
  if (streams_.size() > 1) {
    u32 inList = static_cast<u32>(s->requests_.size());
    blocks = inList >= perStreamLimit_ ? 0 : std::min(blocks, perStreamLimit_ - inList);
  }
  for (u32 i = 0; i < blocks; ++i) {
    if (static_cast<u64>(s->nextBlock_) * blockSize_ >= s->end_) break;
    if (freeBudget_ < blockSize_) break;
    freeBudget_ -= blockSize_;
    FileRequest* r = s->file_->ReadBlocksWithCallback(s->nextBlock_, 1, &AsyncReadManager::Completion, this);
    if (!r) {
      freeBudget_ += blockSize_;
      break;
    }
    s->requests_.push_back(r);
    s->nextBlock_++;
    s->inFlight_ += blockSize_;
  }
}

// Runs on the device's worker, after the request's blocks are settled and
// without the request's lock: the manager's lock is taken first everywhere
// (a stop gives blocks back through the request's lock while holding it).
void AsyncReadManager::Completion(void* argument, FileRequest* request) {
  auto* m = static_cast<AsyncReadManager*>(argument);
  std::lock_guard<AdaptiveLock> g(m->lock_);
  // The stream that still waits for this request; a stream stopped (or
  // destroyed) while the block was read no longer counts it.
  AsyncReadStream* s = nullptr;
  for (AsyncReadStream* candidate : m->streams_) {
    if (std::find(candidate->requests_.begin(), candidate->requests_.end(), request) != candidate->requests_.end()) {
      s = candidate;
      break;
    }
  }
  if (!s) return;
  s->inFlight_ -= std::min(s->inFlight_, m->blockSize_);
  if (request->HasFailed() || request->BlockCount() == 0) {
    s->failed_ = true;
    return;
  }
  DiskCacheBlock* b = request->BlockAt(0);
  u64 start = static_cast<u64>(b->index) * m->blockSize_;
  u64 stop = std::min<u64>(start + b->validBytes, s->end_);
  if (stop > start) s->ready_ += static_cast<i32>(stop - start);
}

u32 AsyncReadManager::Read(AsyncReadStream* s, u32 maximum, u8* destination) {
  std::unique_lock<AdaptiveLock> g(lock_);
  u32 sum = 0;
  if (!Active(s)) return 0;
  while (!s->requests_.empty()) {
    FileRequest* r = s->requests_.front();
    u32 state = r->State();
    if (state == kRequestFailed || r->HasFailed()) {
      s->failed_ = true;
      return sum;
    }
    if (state != kRequestDone) break;
    for (u32 i = s->consumedBlocks_; i < r->BlockCount(); ++i) {
      DiskCacheBlock* b = r->BlockAt(i);
      if (!b) continue;
      if (sum >= maximum) {
        s->consumedBlocks_ = i;
        return sum;
      }
      u32 available = b->validBytes > s->offset_ ? b->validBytes - s->offset_ : 0;
      available = std::min(available, s->remaining_);
      u32 take = std::min(available, maximum - sum);
      if (take) {
        // The block stays referenced until it is used up, and the stream's
        // reader alone hands it out: the copy needs no lock, and the worker
        // can post the next completion meanwhile.
        const u8* from = b->data + s->offset_;
        const u32 generation = s->generation_;
        g.unlock();
        std::memcpy(destination + sum, from, take);
        g.lock();
        // Stopped by another thread meanwhile: what was copied may not be
        // the stream's any more.
        if (s->generation_ != generation) return sum;
      }
      s->remaining_ -= take;
      s->ready_ -= static_cast<i32>(take);
      sum += take;
      if (s->remaining_ == 0) {
        StopLocked(s);
        return sum;
      }
      if (take < available) {
        s->offset_ += take;
        s->consumedBlocks_ = i;
        return sum;
      }
      // The block is used up.
      bool shortBlock = b->validBytes < blockSize_;
      r->ReleaseBlockAt(i);
      freeBudget_ += blockSize_;
      s->offset_ = 0;
      if (shortBlock) {
        // The file ended before the stream did (it shrank after the start):
        // nothing more will come.
        s->failed_ = true;
        s->requests_.pop_front();
        r->GetFile()->Device()->CancelRequest(r);
        s->consumedBlocks_ = 0;
        return sum;
      }
    }
    s->requests_.pop_front();
    r->GetFile()->Device()->CancelRequest(r);
    s->consumedBlocks_ = 0;
  }
  return sum;
}

void AsyncReadManager::StopLocked(AsyncReadStream* s) {
  ++s->generation_;
  for (FileRequest* r : s->requests_) {
    freeBudget_ += blockSize_;
    r->GetFile()->Device()->CancelRequest(r);
  }
  s->requests_.clear();
  streams_.remove(s);
  s->ready_ = 0;
  s->inFlight_ = 0;
  s->nextBlock_ = 0;
  s->end_ = 0;
  s->remaining_ = 0;
  s->consumedBlocks_ = 0;
  s->offset_ = 0;
}

void AsyncReadManager::StopStream(AsyncReadStream* s) {
  std::lock_guard<AdaptiveLock> g(lock_);
  StopLocked(s);
}

void AsyncReadManager::SetStreamEnd(AsyncReadStream* s, u64 end) {
  std::lock_guard<AdaptiveLock> g(lock_);
  if (!Active(s) || end >= s->end_) return;
  const u64 handedOut = static_cast<u64>(s->end_) - s->remaining_;
  if (end <= handedOut) {
    StopLocked(s);
    return;
  }
  s->remaining_ = static_cast<u32>(end - handedOut);
  s->end_ = static_cast<u32>(end);
  // Bytes past the new end that completed blocks counted are not the
  // stream's.
  if (s->ready_ > static_cast<i64>(s->remaining_)) s->ready_ = static_cast<i32>(s->remaining_);
}

bool AsyncReadManager::IsReady(AsyncReadStream* s, u32 n) {
  std::lock_guard<AdaptiveLock> g(lock_);
  return s->ready_ >= static_cast<i64>(n);
}

bool AsyncReadManager::IsComplete(AsyncReadStream* s) {
  std::lock_guard<AdaptiveLock> g(lock_);
  if (s->failed_) return true;
  return static_cast<u64>(s->nextBlock_) * blockSize_ >= s->end_ && s->inFlight_ == 0;
}

}  // namespace zor
