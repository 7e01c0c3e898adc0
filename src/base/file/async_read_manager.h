// Read-ahead streams: requests for the next blocks of every open stream are
// kept in flight within a shared budget, and the bytes of completed blocks
// are handed out in order.
#pragma once
#include <atomic>
#include <list>
#include <mutex>

#include "base/file/adaptive_lock.h"
#include "base/file/file_device.h"
#include "platform/types.h"

namespace zor {

class AsyncReadStream {
 public:
  AsyncReadStream(File* file, u32 budget) : file_(file), budget_(budget) {}
  // Callers stop the stream first.
  ~AsyncReadStream() = default;

  File* GetFile() const { return file_; }
  i32 Ready() const { return ready_; }
  u32 InFlight() const { return inFlight_; }
  u32 Remaining() const { return remaining_; }
  u32 End() const { return end_; }
  u32 NextBlock() const { return nextBlock_; }
  u32 Budget() const { return budget_; }
  u32 RequestCount() const { return static_cast<u32>(requests_.size()); }
  // True once a read for the stream failed (a device error, no cache block,
  // or the file ended before the stream): it delivers nothing more.
  bool Failed() const { return failed_; }

 private:
  friend class AsyncReadManager;
  i32 ready_ = 0;
  u32 inFlight_ = 0;
  File* file_;
  u32 budget_;
  u32 nextBlock_ = 0;
  u32 end_ = 0;
  u32 remaining_ = 0;
  u32 consumedBlocks_ = 0;
  u32 offset_ = 0;
  u8 paused_ = 0;
  // Written by the device's worker; the stream's reader may look without
  // the manager's lock.
  std::atomic<bool> failed_{false};
  u32 generation_ = 0;  // counts the stops, so that a reader can tell it was stopped
  std::list<FileRequest*> requests_;
};

class AsyncReadManager {
 public:
  using BusyCallback = void (*)();

  explicit AsyncReadManager(FileDevice* device);
  ~AsyncReadManager();
  AsyncReadManager(const AsyncReadManager&) = delete;
  AsyncReadManager& operator=(const AsyncReadManager&) = delete;

  // The process's stream manager (null until created).
  static AsyncReadManager* Get();
  static AsyncReadManager* Create(FileDevice* device);
  static void Destroy();

  void StartStream(AsyncReadStream* stream, u32 position, u32 length);
  void Pump();
  u32 Read(AsyncReadStream* stream, u32 maximum, u8* destination);
  void StopStream(AsyncReadStream* stream);
  // Moves the end of an active stream closer (never further): once the
  // stream's reader has taken the byte before it, the stream stops and gives
  // back its blocks. An end at or before what was already handed out stops
  // the stream at once.
  void SetStreamEnd(AsyncReadStream* stream, u64 end);
  bool IsReady(AsyncReadStream* stream, u32 n);
  bool IsComplete(AsyncReadStream* stream);

  void SetBusyCallback(BusyCallback callback) { busyCallback_ = callback; }
  FileDevice* Device() const { return device_; }
  u32 FreeBudget() const { return freeBudget_; }
  u32 TotalBudget() const { return totalBudget_; }
  u32 BlockSize() const { return blockSize_; }
  u32 StreamLimit() const { return perStreamLimit_; }
  u32 StreamCount() const { return static_cast<u32>(streams_.size()); }

 private:
  static void Completion(void* argument, FileRequest* request);
  void ReadAhead(AsyncReadStream* s);
  void StopLocked(AsyncReadStream* s);
  bool Active(AsyncReadStream* s) const;

  std::list<AsyncReadStream*> streams_;
  FileDevice* device_;
  u32 totalBudget_;
  u32 freeBudget_;
  u32 blockSize_;
  float pressure_ = 0.0f;
  u32 perStreamLimit_;
  BusyCallback busyCallback_ = nullptr;
  AdaptiveLock lock_;
};

}  // namespace zor
