/*
 * Opens files as close-on-exec descriptors, which the caller must close, and moves whole blocks
 * through them. The read and write loops carry on after a partial transfer or an interrupting
 * signal, so a short count means end of file.
 */
#include "frontend/profile/pchd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/path.h"

namespace pchd {

int OpenForRead(const char* path) {
  const std::string real = plat::ResolvePath(path);
  struct stat st;
  // POSIX lets a directory be opened read-only, so the type is checked first.
  if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return open(real.c_str(), O_RDONLY | O_CLOEXEC);
}

int CreateForWrite(const char* path) {
  const std::string real = plat::ResolvePath(path);
  struct stat st;
  // Looks at the mode bits because a privileged process could open such a file regardless. A
  // missing file fails stat and is created below.
  if (stat(real.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    errno = EACCES;
    return -1;
  }
  return open(real.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

i64 ReadAll(int file, void* destination, u32 length) {
  u8* p = static_cast<u8*>(destination);
  u32 done = 0;
  while (done < length) {
    const ssize_t n = read(file, p + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<u32>(n);
  }
  return done;
}

bool WriteAll(int file, const void* source, u32 length) {
  const u8* p = static_cast<const u8*>(source);
  u32 done = 0;
  while (done < length) {
    const ssize_t n = write(file, p + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<u32>(n);
  }
  return true;
}

}  // namespace pchd
