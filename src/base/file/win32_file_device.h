// The file device over the operating system's files, with a worker thread
// that runs block requests in arrival order.
#pragma once
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "base/file/file_device.h"

namespace zor {

// Error codes of the file layer (the values the engine's messages use).
constexpr u32 kSysErrorFileNotFound = 2;
constexpr u32 kSysErrorPathNotFound = 3;
constexpr u32 kSysErrorTooManyOpenFiles = 4;
constexpr u32 kSysErrorAccessDenied = 5;
constexpr u32 kSysErrorNotReady = 21;
constexpr u32 kSysErrorDiskFull = 39;
constexpr u32 kSysErrorFileExists = 80;
constexpr u32 kSysErrorInvalidParameter = 87;
constexpr u32 kSysErrorAlreadyExists = 183;

// The system error code of an errno value met on the native path.
u32 SystemErrorFromErrno(int err, const char* nativePath);
// Throws the exception of the error table for a system error code.
[[noreturn]] void ThrowFileError(u32 systemError, const FilePath& path);

// Drives seen by the file manager: bit i stands for the letter a + i. The one
// file system of this machine is drive c:, whose root is "/".
u32 LogicalDriveMask();
// Native name of a resolved device path ("c:/games/x.bin" -> "/games/x.bin",
// matched case-insensitively against the disk).
std::string NativePath(const char* resolved);

class Win32FileDevice : public FileDevice {
 public:
  Win32FileDevice();
  ~Win32FileDevice() override;

  void QueueRequest(FileRequest* request) override;
  void CancelRequest(FileRequest* request) override;
  File* Open(const FilePath& path, u32 flags) override;
  void DeleteFile(const FilePath& path) override;
  bool FileExists(const FilePath& path) override;
  bool DirectoryExists(const FilePath& path) override;
  void CreateDirectory(const FilePath& path) override;
  void RemoveDirectory(const FilePath& path) override;
  bool IsBusy(i32) override { return false; }
  u32 BlockSize() const override { return blockSize_; }
  void ForgetFile(File* file) override;

  u32 PendingCount();
  u32 RetiredCount();

 protected:
  // Builds the open-file object for a native handle (a test device returns
  // its own kind of file here).
  virtual File* MakeFile(int handle);

 private:
  void Worker();
  FileRequest* TakeNext();
  void CreateFolders(const FilePath& path);

  // The lock and the wake-up signal, held apart so that a forked copy of the
  // process can leave them untouched (its worker does not exist).
  struct Sync {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable ran;  // the running request has finished
  };

  u32 blockSize_;
  Sync* sync_;
  bool work_ = false;
  bool quit_ = false;
  std::list<FileRequest*> pending_;
  std::list<FileRequest*> retired_;
  FileRequest* running_ = nullptr;
  std::thread worker_;
  int ownerPid_;  // the process whose worker this is
};

}  // namespace zor
