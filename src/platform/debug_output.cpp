#include "platform/debug_output.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {
namespace {
std::mutex g_sinkLock;
DebugSink& Sink() {
  static DebugSink* sink = new DebugSink;
  return *sink;
}
}  // namespace

bool DebugOutputToTerminal() {
  const char* asked = std::getenv("TARVEK_DEBUGGER_OUTPUT");
  return asked && *asked && std::strcmp(asked, "0") != 0;
}

void DebugOutput(const char* text) {
  if (!text) return;
  DebugSink sink;
  {
    std::lock_guard<std::mutex> g(g_sinkLock);
    sink = Sink();
  }
  if (sink) {
    sink(text);
  } else if (!isatty(STDERR_FILENO) || DebugOutputToTerminal()) {
    // A debugger shows this text only when one is attached: a terminal gets
    // it only when the setting asks for it; a captured stderr (a file, a
    // pipe) keeps it.
    ssize_t r = write(STDERR_FILENO, text, std::strlen(text));
    (void)r;
  }
}

DebugSink SetDebugSink(DebugSink sink) {
  std::lock_guard<std::mutex> g(g_sinkLock);
  DebugSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

}  // namespace plat
