/*
 * Writes the text log and ends the program on fatal errors. Log lines are formatted in a local
 * buffer, then written under the mutex; while no log is open they are dropped. Debug lines go to
 * the platform's debug output and need no open log. The assertion path shows its text in a message
 * box and does not write it to the log.
 */
#include "base/log/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/crt.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/path.h"

namespace {

constexpr const char* kLogName = "JIX.LOG";
constexpr const char* kOldAssertLog = "ERRasser.log";
constexpr i32 kEngineVersion = 4386;
constexpr i32 kEngineRevision = 37;

std::mutex g_fileLock;  // guards the handle against a concurrent close
FILE* g_log = nullptr;

}  // namespace

void LOG_Open() {
  std::remove(plat::ResolvePath(kOldAssertLog).c_str());
  FILE* f = std::fopen(plat::ResolvePath(kLogName).c_str(), "w");
  {
    // The inner scope releases the mutex before LOG_Printf below takes it again; std::mutex is not
    // recursive, so holding it would deadlock.
    std::lock_guard<std::mutex> g(g_fileLock);
    if (g_log) std::fclose(g_log);
    g_log = f;
  }
  if (!f) return;
  std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char when[64];
  asctime_r(&local, when);  // "Www Mmm dd hh:mm:ss yyyy\n"
  LOG_Printf("*************************************************************************\n"
             "Engine v%d-%d  Start - %s\n",
             kEngineVersion, kEngineRevision, when);
}

i32 LOG_Printf(const char* fmt, ...) {
  char text[LOG_kLineSize];
  va_list args;
  va_start(args, fmt);
  size_t n = plat::FormatV(text, sizeof text, fmt, args);
  va_end(args);
  std::lock_guard<std::mutex> g(g_fileLock);
  if (!g_log) return 0;
  std::fwrite(text, 1, n, g_log);
  // Flushed on every call, so lines already written are not lost in the stream buffer if the
  // process dies.
  std::fflush(g_log);
  return static_cast<i32>(n);
}

void LOG_DebugPrintf(const char* fmt, ...) {
  char text[LOG_kLineSize];
  va_list args;
  va_start(args, fmt);
  plat::FormatV(text, sizeof text, fmt, args);
  va_end(args);
  plat::DebugOutput(text);
}

void LOG_Close() {
  std::lock_guard<std::mutex> g(g_fileLock);
  if (g_log) std::fclose(g_log);
  g_log = nullptr;
}

bool LOG_IsOpen() {
  std::lock_guard<std::mutex> g(g_fileLock);
  return g_log != nullptr;
}

// Message "Bad key" with extra "12" gives "Bad key (12)"; extra alone appears without parentheses,
// and two nulls give an empty string.
void ERR_BuildAssertText(char* text, u32 size, const char* message, const char* extra) {
  if (size == 0) return;
  text[0] = 0;
  size_t used = 0;
  auto append = [&](const char* s) {
    used += plat::CopyString(text + used, size - used, s);
  };
  if (message) append(message);
  if (extra) {
    if (message) append(" (");
    append(extra);
    if (message) append(")");
  }
}

const char* ERR_AssertCaption(i32 kind) {
  return kind ? "Assertion failed (Press Shift + OK For A Breakpoint);" : "Error detected";
}

// Does not return: std::exit ends the process even when show is 0. The kind affects only the
// caption, and if the allocation fails the box shows the fallback text.
void ERR_AssertFailed(i32 kind, const char* /*sourceFile*/, i32 /*line*/,
                      const char* /*expression*/, const char* message, const char* extra,
                      i32 show) {
  static char fallback[] = "XXX";
  char* text = static_cast<char*>(std::malloc(LOG_kLineSize));
  if (text) {
    ERR_BuildAssertText(text, LOG_kLineSize, message, extra);
  }
  if (show) {
    plat::ShowMessageBox(text ? text : fallback, ERR_AssertCaption(kind),
                         plat::kMbOk | plat::kMbIconError);
  }
  std::free(text);
  std::exit(-1);
}
