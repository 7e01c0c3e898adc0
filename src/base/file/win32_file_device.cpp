/*
 * Serves files through POSIX calls and runs block requests on one worker thread. Failures travel
 * from errno to a system error code and then to a typed exception. QueueRequest puts a request in
 * pending_, TakeNext hands it to the worker in queue order, and Execute runs with the queue lock
 * released. CancelRequest gives a request up: one still queued is marked, another goes to
 * retired_, and the worker deletes both later. The lock in sync_ guards the two queues, running_,
 * work_ and quit_.
 */
#include "base/file/win32_file_device.h"

#if defined(TARVEK_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/file/file_exception.h"
#include "base/file/disk_cache.h"
#include "platform/crt.h"
#include "platform/path.h"

namespace zor {

namespace {

bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& p) {
  size_t slash = p.find_last_of('/');
  // "a.txt" gives ".", "/a" gives "/" and "/a/b" gives "/a".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

}  // namespace

// Telling a missing file from a missing folder matters to Open, which creates folders only for
// kSysErrorPathNotFound. Without a native path ENOENT counts as a missing folder.
u32 SystemErrorFromErrno(int err, const char* nativePath) {
  switch (err) {
    case EEXIST:
      return kSysErrorFileExists;
    case ENOENT:
      // A missing file in an existing folder, or a missing folder.
      return nativePath && IsDir(ParentOf(nativePath)) ? kSysErrorFileNotFound : kSysErrorPathNotFound;
    case ENOTDIR:
      return kSysErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kSysErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kSysErrorAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return kSysErrorDiskFull;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kSysErrorNotReady;
    default:
      return kSysErrorInvalidParameter;
  }
}

// Every branch throws, so callers may rely on control not coming back. Missing files and missing
// folders share an exception type and differ in their kind.
void ThrowFileError(u32 systemError, const FilePath& path) {
  switch (systemError) {
    case kSysErrorFileExists:
    case kSysErrorAlreadyExists:
      throw FileExistsException("File already exists", path, kFileErrorExists, systemError);
    case kSysErrorFileNotFound:
      throw FileNotFoundException("File not found", path, kFileErrorNotFound, systemError);
    case kSysErrorPathNotFound:
      throw FileNotFoundException("Path not found", path, kFileErrorPathNotFound, systemError);
    case kSysErrorTooManyOpenFiles:
      throw FileException("Too many open files", path, kFileErrorTooManyOpen, systemError);
    case kSysErrorAccessDenied:
      throw FileException("Access denied", path, kFileErrorAccessDenied, systemError);
    case kSysErrorDiskFull:
      throw FileException("Disk is full", path, kFileErrorDiskFull, systemError);
    case kSysErrorNotReady:
      throw FileException("Device not ready", path, kFileErrorNotReady, systemError);
    default:
      throw FileException("Unknown error", path, kFileErrorUnknown, systemError);
  }
}

// 'c' - 'a' is 2, so the mask is 4: drive c and no other.
u32 LogicalDriveMask() { return 1u << ('c' - 'a'); }

std::string NativePath(const char* resolved) { return plat::ResolvePath(resolved); }

Win32FileDevice::Win32FileDevice()
    : blockSize_(DiskCache::GetInstance()->BlockSize()), sync_(new Sync), ownerPid_(getpid()) {
  // Started in the body, after the initializer list, because the worker uses sync_ at once.
  worker_ = std::thread([this] { Worker(); });
}

Win32FileDevice::~Win32FileDevice() {
  if (getpid() != ownerPid_) {
    // A forked copy of the process (one that ends through exit()) has no
    // worker to stop, and its requests may be frozen half-run: leave them.
    // Their memory is left on purpose (the lock and the worker's condition
    // may be held by a thread that does not exist here); the leak checker
    // is told so.
    worker_.detach();
#if defined(TARVEK_ASAN)
    __lsan_ignore_object(sync_);
    for (FileRequest* r : pending_) __lsan_ignore_object(r);
    for (FileRequest* r : retired_) __lsan_ignore_object(r);
#endif
    return;
  }
  {
    // Setting the flag under the lock keeps the worker from testing it, missing the notification
    // and then sleeping for good.
    std::lock_guard<std::mutex> g(sync_->lock);
    quit_ = true;
  }
  sync_->wake.notify_all();
  if (worker_.joinable()) {
    // The last reference may be dropped on the worker itself, and a thread cannot join itself.
    if (worker_.get_id() == std::this_thread::get_id())
      worker_.detach();
    else
      worker_.join();
  }
  // The worker has stopped using the queues, so they are emptied without the lock. Requests that
  // never ran are cancelled, not executed.
  for (FileRequest* r : pending_) {
    if (r->State() == kRequestPending) r->SetState(kRequestCancelled);
    delete r;
  }
  for (FileRequest* r : retired_) delete r;
  pending_.clear();
  retired_.clear();
  delete sync_;
}

void Win32FileDevice::QueueRequest(FileRequest* request) {
  {
    std::lock_guard<std::mutex> g(sync_->lock);
    pending_.push_back(request);
    // Set under the same lock as the push. TakeNext clears the flag under that lock once the queue
    // is empty, so a new request cannot be slept through.
    work_ = true;
  }
  sync_->wake.notify_one();
}

// The caller gives up the request and must not use it afterwards. The worker does not delete a
// finished request by itself, so completed ones have to come through here as well.
void Win32FileDevice::CancelRequest(FileRequest* request) {
  std::lock_guard<std::mutex> g(sync_->lock);
  for (FileRequest* r : pending_) {
    if (r == request) {
      // It stays in the queue; TakeNext deletes it when its turn comes.
      request->SetState(kRequestCancelled);
      return;
    }
  }
  // Conclude skips the callback of a retired request, so one cancelled early enough in its run no
  // longer calls its owner.
  request->MarkRetired();
  // A finished request gives its blocks back to the cache at once; the
  // worker deletes the request itself when it next looks for work.
  u32 s = request->State();
  if (s == kRequestDone || s == kRequestFailed) request->ReleaseBlocks();
  retired_.push_back(request);
}

void Win32FileDevice::ForgetFile(File* file) {
  if (getpid() != ownerPid_) return;  // a forked copy has no worker
  std::unique_lock<std::mutex> g(sync_->lock);
  // A request without its file fails when it runs, so nothing touches the closed handle later.
  for (FileRequest* r : pending_)
    if (r->GetFile() == file) r->DetachFile();
  // A request of the file that the worker runs now finishes first (unless
  // the file closes from inside it, on the worker itself).
  if (std::this_thread::get_id() == worker_.get_id()) return;
  // The wait lets go of the lock, so the worker can clear running_ and signal. ~File calls this
  // before closing the handle, which keeps the descriptor open during a running read or write.
  sync_->ran.wait(g, [&] { return quit_ || !running_ || running_->GetFile() != file; });
}

u32 Win32FileDevice::PendingCount() {
  std::lock_guard<std::mutex> g(sync_->lock);
  return static_cast<u32>(pending_.size());
}

u32 Win32FileDevice::RetiredCount() {
  std::lock_guard<std::mutex> g(sync_->lock);
  return static_cast<u32>(retired_.size());
}

FileRequest* Win32FileDevice::TakeNext() {
  std::lock_guard<std::mutex> g(sync_->lock);
  // Give back retired requests that have finished (done or failed).
  for (auto it = retired_.begin(); it != retired_.end();) {
    // A retired request that is still running stays listed until a later pass finds it finished.
    u32 s = (*it)->State();
    if (s == kRequestDone || s == kRequestFailed) {
      delete *it;
      it = retired_.erase(it);
    } else {
      ++it;
    }
  }
  while (!pending_.empty()) {
    FileRequest* r = pending_.front();
    pending_.pop_front();
    if (r->State() == kRequestPending) {
      // Leaving the queue, turning to running and becoming running_ happen under one lock, so
      // CancelRequest and ForgetFile see the request either as queued or as taken.
      r->SetState(kRequestRunning);
      running_ = r;
      return r;
    }
    delete r;  // cancelled while it waited
  }
  work_ = false;
  return nullptr;
}

void Win32FileDevice::Worker() {
  for (;;) {
    {
      std::unique_lock<std::mutex> g(sync_->lock);
      // The condition is tested before sleeping, so work queued before the worker got here is
      // still picked up.
      sync_->wake.wait(g, [this] { return work_ || quit_; });
      if (quit_) return;
    }
    while (FileRequest* r = TakeNext()) {
      // Runs without the queue lock, so others can queue or cancel during the transfer.
      r->Execute();
      {
        std::lock_guard<std::mutex> g(sync_->lock);
        running_ = nullptr;
      }
      // Wakes ForgetFile, which may be waiting for this request to let go of its file.
      sync_->ran.notify_all();
      std::lock_guard<std::mutex> g(sync_->lock);
      if (quit_) return;
    }
  }
}

// The File takes over the descriptor and closes it in its destructor.
File* Win32FileDevice::MakeFile(int handle) { return new File(this, handle); }

void Win32FileDevice::CreateFolders(const FilePath& path) {
  // Every folder level of the resolved path, from the shortest.
  const char* p = path.resolvedPath;
  size_t len = std::strlen(p);
  size_t lastSlash = std::string(p).find_last_of('/');
  if (lastSlash == std::string::npos) return;
  // "c:/a/b/f.txt" visits "c:/", "c:/a/" and "c:/a/b/"; the part after the last slash is left for
  // the open itself.
  for (size_t i = 1; i <= lastSlash && i < len; ++i) {
    if (p[i] != '/') continue;
    FilePath prefix;
    // Each prefix carries the full virtual path, so an error names the path the caller asked for.
    plat::CopyString(prefix.virtualPath, sizeof prefix.virtualPath, path.virtualPath);
    plat::CopyString(prefix.resolvedPath, i + 2 < sizeof prefix.resolvedPath ? i + 2 : sizeof prefix.resolvedPath, p);
    prefix.device = this;
    if (!DirectoryExists(prefix)) CreateDirectory(prefix);
  }
}

File* Win32FileDevice::Open(const FilePath& path, u32 flags) {
  int oflags;
  if (flags & kOpenRead) {
    oflags = O_RDONLY;
    // Tested first, so it wins over kOpenAlways and nothing is created.
    if (flags & kOpenExisting) {
    } else if (flags & kOpenAlways) {
      oflags |= O_CREAT;
    } else if (flags & kOpenTruncateExisting) {
      // Truncating needs write access, which a read open does not ask for.
      ThrowFileError(kSysErrorInvalidParameter, path);
    }
  } else {
    oflags = O_WRONLY | O_CREAT;
    // kOpenCreateAlways empties an existing file and kOpenAlways keeps its content. With neither,
    // O_EXCL makes an existing file an error.
    if (flags & kOpenCreateAlways) {
      oflags |= O_TRUNC;
    } else if (flags & kOpenAlways) {
    } else {
      oflags |= O_EXCL;
    }
  }
  std::string native = NativePath(path.resolvedPath);
  // O_CLOEXEC keeps the descriptor from passing to programs started through exec.
  int fd = open(native.c_str(), oflags | O_CLOEXEC, 0644);
  u32 error = 0;
  if (fd < 0) {
    error = SystemErrorFromErrno(errno, native.c_str());
  } else {
    struct stat st;
    // POSIX lets a folder be opened for reading, so success alone does not prove this is a file.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      close(fd);
      fd = -1;
      error = kSysErrorAccessDenied;  // a folder is not a file
    }
  }
  if (fd < 0) {
    if ((flags & kOpenCreateFolders) && error == kSysErrorPathNotFound) {
      CreateFolders(path);
      // The flag is cleared for the second try, so the call repeats at most once and a further
      // failure throws.
      return Open(path, flags & ~kOpenCreateFolders);
    }
    ThrowFileError(error, path);
  }
  // Advice to the kernel for the whole file (length 0 means to the end); the result does not
  // matter.
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  File* f = MakeFile(fd);
  if (flags & kOpenAppend) {
    // Sets the starting position only. O_APPEND is not used, so WriteAt still writes at the
    // position it is given.
    off_t end = lseek(fd, 0, SEEK_END);
    // Keep the cached position true to the handle's.
    if (end > 0) f->position_ = static_cast<u64>(end);
  }
  return f;
}

void Win32FileDevice::DeleteFile(const FilePath& path) {
  std::string native = NativePath(path.resolvedPath);
  // Removes the name; a File already open on it keeps its data until it is closed.
  if (unlink(native.c_str()) != 0) ThrowFileError(SystemErrorFromErrno(errno, native.c_str()), path);
}

bool Win32FileDevice::FileExists(const FilePath& path) {
  struct stat st;
  return stat(NativePath(path.resolvedPath).c_str(), &st) == 0;
}

bool Win32FileDevice::DirectoryExists(const FilePath& path) {
  const char* p = path.resolvedPath;
  size_t len = std::strlen(p);
  // A drive root is answered from the mask without touching the disk: "c:/" gives (4 >> 2) & 1 =
  // 1, "d:/" gives 0.
  if (len == 3 && p[1] == ':') {
    char letter = static_cast<char>(plat::ToLowerLatin1(static_cast<unsigned char>(p[0])));
    if (letter < 'a' || letter > 'z') return false;
    return (LogicalDriveMask() >> (letter - 'a')) & 1;
  }
  std::string s(p);
  if (!s.empty() && s.back() == '/') s.pop_back();
  if (s.empty()) return false;
  struct stat st;
  return stat(NativePath(s.c_str()).c_str(), &st) == 0;
}

void Win32FileDevice::CreateDirectory(const FilePath& path) {
  std::string native = NativePath(path.resolvedPath);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // Creates one level and throws if the folder exists, which is why CreateFolders tests with
  // DirectoryExists first.
  if (mkdir(native.c_str(), 0755) != 0) ThrowFileError(SystemErrorFromErrno(errno, native.c_str()), path);
}

void Win32FileDevice::RemoveDirectory(const FilePath& path) {
  std::string native = NativePath(path.resolvedPath);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // The folder must be empty, or the call fails and throws.
  if (rmdir(native.c_str()) != 0) ThrowFileError(SystemErrorFromErrno(errno, native.c_str()), path);
}

}  // namespace zor
