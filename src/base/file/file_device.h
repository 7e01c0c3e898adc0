// File devices, open files and block requests.
//
// A device opens the files below its virtual root and runs their block reads
// and writes on a worker thread. Blocks live in the process-wide DiskCache.
#pragma once
#include <atomic>
#include <mutex>
#include <vector>

#include "base/file/counted.h"
#include "base/file/file_path.h"
#include "platform/types.h"

namespace zor {

class File;
class FileRequest;
struct DiskCacheBlock;

// Open flags.
constexpr u32 kOpenRead = 0x01;            // else write
constexpr u32 kOpenCreateFolders = 0x02;   // create missing folders and retry
constexpr u32 kOpenCreateAlways = 0x20;    // write: create or truncate
constexpr u32 kOpenExisting = 0x40;        // read: the file must exist
constexpr u32 kOpenAlways = 0x80;          // open, creating when missing
constexpr u32 kOpenTruncateExisting = 0x100;
constexpr u32 kOpenAppend = 0x200;         // start at the end

class FileDevice : public CountedObject {
 public:
  ~FileDevice() override = default;
  virtual void QueueRequest(FileRequest* request) = 0;
  virtual void CancelRequest(FileRequest* request) = 0;
  virtual File* Open(const FilePath& path, u32 flags) = 0;
  virtual void DeleteFile(const FilePath& path) = 0;
  virtual bool FileExists(const FilePath& path) = 0;
  virtual bool DirectoryExists(const FilePath& path) = 0;
  virtual void CreateDirectory(const FilePath& path) = 0;
  virtual void RemoveDirectory(const FilePath& path) = 0;
  virtual bool IsBusy(i32 which) = 0;
  virtual u32 BlockSize() const = 0;
  // Called by a file that closes: requests still queued for it fail without
  // touching it, and one that runs is waited for.
  virtual void ForgetFile(File*) {}
};

using FileRequestCallback = void (*)(void* argument, FileRequest* request);

// Request states.
constexpr u32 kRequestDone = 0;
constexpr u32 kRequestCancelled = 1;
constexpr u32 kRequestPending = 2;
constexpr u32 kRequestRunning = 3;
constexpr u32 kRequestFailed = 4;  // no cache block, or the device failed

class FileRequest {
 public:
  FileRequest(File* file, u32 count);
  // Waits while the request runs, then releases its block references.
  virtual ~FileRequest();
  FileRequest(const FileRequest&) = delete;
  FileRequest& operator=(const FileRequest&) = delete;

  // True as soon as the request is done, cancelled or failed; 0 waits
  // without limit, otherwise false once that many milliseconds have passed.
  bool Wait(u32 milliseconds);
  void ClearCallback();
  void SetCallback(FileRequestCallback function, void* argument);
  // The callback of a request that no other thread can see yet (before it
  // is queued): set without the callback's lock, which would otherwise be
  // taken once inside the stream manager's lock (Pump) and once outside it
  // (the worker's completion, which then takes the manager's lock).
  void InitCallback(FileRequestCallback function, void* argument) {
    callback_ = function;
    argument_ = argument;
  }
  void InvokeCallback();
  virtual void Execute() = 0;

  u32 State() const { return state_.load(); }
  void SetState(u32 s) { state_.store(s); }
  File* GetFile() const { return file_; }
  // The file closed before the request ran: it fails when it runs.
  void DetachFile() { file_ = nullptr; }
  u32 Count() const { return count_; }
  // Blocks of a finished request in increasing index order. A slot is null
  // once its reference was given back through ReleaseBlockAt.
  u32 BlockCount() const { return static_cast<u32>(blocks_.size()); }
  DiskCacheBlock* BlockAt(u32 i) const { return blocks_[i]; }
  void ReleaseBlockAt(u32 i);
  // Gives back every block reference the request still holds.
  void ReleaseBlocks();
  // Set when the request ran into a cache or device failure; read by the
  // callback, which also runs for a failed request.
  bool HasFailed() const { return failed_.load(); }
  // Marks a request given back while it runs: its callback is not invoked.
  void MarkRetired() { retired_.store(true); }
  bool IsRetired() const { return retired_.load(); }

 protected:
  // Finish and Fail settle the blocks under the request's lock; Conclude
  // then runs the callback and publishes the state, without that lock.
  void Finish();
  void Fail();
  void Conclude();
  void AppendBlock(DiskCacheBlock* block);

  std::recursive_mutex lock_;
  // Guards the callback alone, and is held while it runs: once ClearCallback
  // returns, the callback is not running and will not run.
  std::recursive_mutex callbackLock_;
  std::vector<DiskCacheBlock*> blocks_;
  bool sorted_ = true;
  std::atomic<u32> state_{kRequestPending};
  std::atomic<bool> failed_{false};
  std::atomic<bool> retired_{false};
  u32 count_;
  File* file_;
  FileRequestCallback callback_ = nullptr;
  void* argument_ = nullptr;
};

class FileReadRequest : public FileRequest {
 public:
  FileReadRequest(File* file, u32 first, u32 count) : FileRequest(file, count), first_(first) {}
  void Execute() override;
  u32 First() const { return first_; }

 private:
  void ReadBlocks();
  u32 first_;
};

class FileWriteRequest : public FileRequest {
 public:
  // Takes over the given block references.
  FileWriteRequest(File* file, DiskCacheBlock** blocks, u32 count);
  void Execute() override;

 private:
  void WriteBlocks();
};

class File {
 public:
  File(FileDevice* device, int handle) : device_(device), handle_(handle) {}
  // Lets the device finish with the file (ForgetFile), closes the handle,
  // then drops the file's blocks from the cache. A file kind derived from
  // this one calls ForgetFile in its own destructor first, while its
  // transfers can still run.
  virtual ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  virtual FileReadRequest* ReadBlocks(u32 first, u32 count);
  virtual FileReadRequest* ReadBlocksWithCallback(u32 first, u32 count, FileRequestCallback function,
                                                  void* argument);
  virtual FileWriteRequest* WriteBlocks(DiskCacheBlock** blocks, u32 count);
  virtual u64 GetSize();
  virtual void SetSize(u64 size);

  // Native transfers used by the device's worker: the bytes moved, -1 on an
  // error. They keep the cached file position.
  virtual i64 ReadAt(u64 position, void* buffer, u32 size);
  virtual i64 WriteAt(u64 position, const void* buffer, u32 size);

  FileDevice* Device() const { return device_.get(); }
  int Handle() const { return handle_; }
  u64 Position() const { return position_; }

 protected:
  friend class Win32FileDevice;
  bool SeekTo(u64 position);

  Ref<FileDevice> device_;
  int handle_;
  u64 position_ = 0;
};

}  // namespace zor
