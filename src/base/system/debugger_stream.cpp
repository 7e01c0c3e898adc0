/*
 * Collects written text in one buffer and sends it to the debugger as a terminated string when the
 * window is released. StreamPrintf formats into a local buffer first and then writes the result to
 * the stream.
 */
#include "base/system/debugger_stream.h"

#include <cstdarg>
#include <cstring>

#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/debug_output.h"

namespace zor {

void DebuggerSink::GetWindow(u32, StreamWindow* handle, u8** begin, u8** end) {
  *handle = buffer_;
  *begin = buffer_;
  *end = buffer_ + kWindowSize;
}

void DebuggerSink::ReleaseWindowAt(StreamWindow, u8* stop) {
  // The buffer is one byte longer than the window, so the terminator fits even after 1023
  // characters.
  if (stop < buffer_ || stop > buffer_ + kWindowSize) stop = buffer_ + kWindowSize;
  *stop = 0;
  plat::DebugOutput(reinterpret_cast<const char*>(buffer_));
  plat::SleepMs(1);
}

void DebuggerSink::ReleaseWindow(StreamWindow handle) { ReleaseWindowAt(handle, buffer_ + kWindowSize); }

void StreamPrintf(StreamWriter* stream, const char* format, ...) {
  if (!stream) return;
  char text[2048];
  va_list args;
  va_start(args, format);
  size_t n = plat::FormatV(text, sizeof(text), format ? format : "", args);
  va_end(args);
  stream->WriteBytes(reinterpret_cast<const u8*>(text), static_cast<u32>(n));
}

}  // namespace zor
