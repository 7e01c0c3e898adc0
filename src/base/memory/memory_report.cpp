#include "base/memory/memory_report.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/crt.h"
#include "platform/debug_output.h"

// Until the error manager is there, reports go to the debugger output and
// take the answer a user-less box gives (fatal: No, warning: Ignore).
namespace mem {

namespace {
i32 g_nextCategory = 3;
}

i32 ReportFatal(i32 category, const char* file, u32 line, const char* fmt, ...) {
  (void)category;
  char message[2048];
  va_list args;
  va_start(args, fmt);
  plat::FormatV(message, sizeof message, fmt, args);
  va_end(args);
  char text[2048];
  plat::Format(text, sizeof text,
               "\nFatal Error\n\nMessage: %s\n\nFilename: %s\nLineNo: %u\n\nDo you want to debug ?\n",
               message, file, line);
  plat::DebugOutput(text);
  return 64;
}

i32 ReportWarning(i32 category, i32* doNotShow, const char* file, u32 line, const char* fmt, ...) {
  (void)category;
  (void)doNotShow;
  char message[2048];
  va_list args;
  va_start(args, fmt);
  plat::FormatV(message, sizeof message, fmt, args);
  va_end(args);
  char text[2048];
  plat::Format(text, sizeof text, "%s\n\nFilename: %s\nLineNo: %u\n\nPress 'Retry' to debug\n",
               message, file, line);
  plat::DebugOutput(text);
  return 4;
}

i32 RegisterCategory(i32, const char*) { return g_nextCategory++; }
void AddCategoryOption(i32, const char*) {}
i32 BaseCategory() { return 2; }

void BreakIntoDebugger() {
  // Only when a tracer is attached; otherwise the trap would end the process.
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return;
  char line[256];
  bool traced = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      traced = std::atoi(line + 10) != 0;
      break;
    }
  }
  std::fclose(f);
  if (traced) std::raise(SIGTRAP);
}

void EndProcess() {
  std::fflush(nullptr);
  std::_Exit(-1);
}

}  // namespace mem
