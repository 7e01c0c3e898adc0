#include "platform/debug_output.h"

#include <unistd.h>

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

void DebugOutput(const char* text) {
  if (!text) return;
  DebugSink sink;
  {
    std::lock_guard<std::mutex> g(g_sinkLock);
    sink = Sink();
  }
  if (sink) {
    sink(text);
  } else {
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
