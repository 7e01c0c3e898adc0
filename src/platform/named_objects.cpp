#include "platform/named_objects.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/clock.h"

namespace plat {
namespace {

// A folder is acceptable when it is a real directory of ours that nobody
// else may enter.
bool IsPrivateDir(const std::string& dir) {
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0077) == 0;
}

bool MakePrivateDir(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateDir(dir);
}

std::string ComputeRuntimeDir() {
  if (const char* own = std::getenv("TARVEK_RUNTIME_DIR"); own && *own) {
    return MakePrivateDir(own) ? std::string(own) : std::string();
  }
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg && IsPrivateDir(xdg)) {
    std::string dir = std::string(xdg) + "/tarvek";
    return MakePrivateDir(dir) ? dir : std::string();
  }
  std::string dir = "/tmp/tarvek-" + std::to_string(getuid());
  return MakePrivateDir(dir) ? dir : std::string();
}

// Object names may hold any character; file names get letters, digits, '_'
// and '-' as they are and everything else as %XX, so no name can leave the
// folder.
std::string ObjectPath(const std::string& dir, const char* name, const char* kind) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string file = std::string(kind) + ".";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    unsigned char c = *p;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-') {
      file += static_cast<char>(c);
    } else {
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 15];
    }
  }
  return dir + "/" + file;
}

// Serialises creation across processes, so that "nobody holds it" and "now I
// hold it" happen as one step.
class GuardLock {
 public:
  explicit GuardLock(const std::string& dir) {
    fd_ = open((dir + "/.guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) {
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~GuardLock() {
    if (fd_ >= 0) close(fd_);  // closing drops the lock
  }

 private:
  int fd_ = -1;
};

int OpenObjectFile(const std::string& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

std::string RuntimeDir() {
  // Computed again when the setting changes (tests point it at their own folders).
  static std::mutex lock;
  static std::string cachedFor, cached;
  std::lock_guard<std::mutex> g(lock);
  const char* own = std::getenv("TARVEK_RUNTIME_DIR");
  std::string key = own ? own : "";
  if (cached.empty() || key != cachedFor) {
    cached = ComputeRuntimeDir();
    cachedFor = key;
  }
  return cached;
}

bool NamedObject::Create(const char* name, const char* kind) {
  Close();
  existed_ = false;
  error_ = 0;
  std::string dir = RuntimeDir();
  if (dir.empty()) {
    error_ = EACCES;
    return false;
  }
  GuardLock guard(dir);
  int fd = OpenObjectFile(ObjectPath(dir, name, kind));
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  // Under the guard the only locks on the file are the shared locks of live
  // handles: an exclusive try tells whether any exists.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    existed_ = false;
  } else {
    existed_ = true;
  }
  if (flock(fd, LOCK_SH) != 0) {
    error_ = errno;
    close(fd);
    return false;
  }
  fd_ = fd;
  if (!OnOpened()) {
    Close();
    return false;
  }
  return true;
}

void NamedObject::Close() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

bool NamedObjectExists(const char* name, const char* kind) {
  std::string dir = RuntimeDir();
  if (dir.empty()) return false;
  GuardLock guard(dir);
  int fd = open(ObjectPath(dir, name, kind).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

bool NamedEvent::Create(const char* name, bool initialState) {
  Close();
  initialState_ = initialState;
  return NamedObject::Create(name, "event");
}

bool NamedEvent::OnOpened() {
  if (ftruncate(fd_, sizeof(u32)) != 0) {
    error_ = errno;
    return false;
  }
  void* map = mmap(nullptr, sizeof(u32), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (map == MAP_FAILED) {
    error_ = errno;
    return false;
  }
  flag_ = static_cast<volatile u32*>(map);
  // A new object starts in its initial state, whatever a dead process left;
  // still under the guard, so a process that opens it next cannot have set
  // or reset it yet.
  if (!existed_) __atomic_store_n(flag_, initialState_ ? 1u : 0u, __ATOMIC_SEQ_CST);
  return true;
}

void NamedEvent::Close() {
  if (flag_) {
    munmap(const_cast<u32*>(flag_), sizeof(u32));
    flag_ = nullptr;
  }
  NamedObject::Close();
}

void NamedEvent::Set() {
  if (flag_) __atomic_store_n(flag_, 1u, __ATOMIC_SEQ_CST);
}

void NamedEvent::Reset() {
  if (flag_) __atomic_store_n(flag_, 0u, __ATOMIC_SEQ_CST);
}

bool NamedEvent::IsSet() const {
  return flag_ && __atomic_load_n(flag_, __ATOMIC_SEQ_CST) != 0;
}

bool NamedEvent::Wait(u32 milliseconds) const {
  if (!flag_) return false;
  u64 freq = CounterFrequency();
  u64 end = CounterNow() + static_cast<u64>(milliseconds) * freq / 1000u;
  for (;;) {
    if (IsSet()) return true;
    if (CounterNow() >= end) return false;
    SleepMs(1);
  }
}

}  // namespace plat
