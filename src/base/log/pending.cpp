// Least forms of the run log entry points used before the run log lands.
#include <cstdarg>
#include <cstdlib>
#include <string>

#include "base/log/log.h"
#include "platform/crt.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"

// The buffer lives on the stack, so concurrent callers do not share it.
void LOG_DebugPrintf(const char* fmt, ...) {
  char text[LOG_kLineSize];
  va_list args;
  va_start(args, fmt);
  plat::FormatV(text, sizeof text, fmt, args);
  va_end(args);
  plat::DebugOutput(text);
}

// Answers 0, as the header promises for a closed log; the arguments are never formatted.
i32 LOG_Printf(const char*, ...) { return 0; }

void ERR_AssertFailed(i32 kind, const char*, i32, const char*, const char* message,
                      const char* extra, i32 show) {
  std::string text = message ? message : "";
  // "Bad index" with extra "7" gives "Bad index (7)". Without a message the extra text stands
  // alone, with no brackets.
  if (extra) text += message ? std::string(" (") + extra + ")" : std::string(extra);
  if (show) {
    plat::ShowMessageBox(text.c_str(), kind ? "Assertion failed" : "Error detected",
                         plat::kMbOk | plat::kMbIconError);
  } else {
    plat::DebugOutput((text + "\n").c_str());
  }
  std::exit(-1);
}
