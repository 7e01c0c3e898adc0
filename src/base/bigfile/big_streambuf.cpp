#include "base/bigfile/big_streambuf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/path.h"

// Until the file manager's stream manager is linked in, the stream reads the
// bigfile directly, in pieces of at most one read-ahead block per call.
namespace {

constexpr u32 kBlock = 0x40000;

int g_fd = -1;
u64 g_fileSize = 0;
bool g_active = false;
u64 g_next = 0;
u64 g_end = 0;

}  // namespace

bool BIG_StreamBuf_Open(const char* path, u32 /*budget*/) {
  BIG_StreamBuf_Close();
  g_fd = ::open(plat::ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (g_fd < 0) return false;
  struct stat st;
  g_fileSize = ::fstat(g_fd, &st) == 0 ? static_cast<u64>(st.st_size) : 0;
  return true;
}

void BIG_StreamBuf_Close() {
  if (g_fd >= 0) ::close(g_fd);
  g_fd = -1;
  g_active = false;
}

bool BIG_StreamBuf_Exists() { return g_fd >= 0; }

void BIG_StreamBuf_Start(u32 position, u32 length) {
  g_active = g_fd >= 0;
  g_next = position;
  g_end = std::min<u64>(static_cast<u64>(position) + length, g_fileSize);
}

void BIG_StreamBuf_SetEnd(u64 end) {
  if (g_active) g_end = std::min(end, g_fileSize);
}

u32 BIG_StreamBuf_Read(void* destination, u32 maximum) {
  if (!g_active || g_next >= g_end) return 0;
  u64 want = std::min<u64>({maximum, g_end - g_next, kBlock});
  ssize_t got = ::pread(g_fd, destination, want, static_cast<off_t>(g_next));
  if (got <= 0) {
    g_active = false;  // a failing read ends the stream
    return 0;
  }
  g_next += static_cast<u64>(got);
  return static_cast<u32>(got);
}

void BIG_StreamBuf_Pump() {}

void BIG_StreamBuf_Stop() { g_active = false; }

bool BIG_StreamBuf_Exhausted() { return !g_active || g_next >= g_end; }
