// A text stream to the debugger. Text gathers in a 1023-character window;
// the window goes to the debugger when it is full and at every flush.
#pragma once
#include "base/stream/stream.h"
#include "base/system/singleton.h"
#include "platform/types.h"

namespace zor {

// Lends one buffer as the window; a released window is terminated where the
// writing stopped and passed to the debugger, followed by a 1 ms sleep.
class DebuggerSink : public StreamSource {
 public:
  static constexpr u32 kWindowSize = 1023;

  void GetWindow(u32 position, StreamWindow* handle, u8** begin, u8** end) override;
  void ReleaseWindowAt(StreamWindow handle, u8* stop) override;
  void ReleaseWindow(StreamWindow handle) override;

 private:
  u8 buffer_[kWindowSize + 1];
};

class DebuggerStream : public StreamWriter {
 public:
  static constexpr const char kSingletonName[] = "zor::DebuggerStream";
  static DebuggerStream* GetInstance() { return Singleton<DebuggerStream>::GetInstance(); }

 private:
  friend class Singleton<DebuggerStream>;
  DebuggerStream() : StreamWriter(&sink_) {}
  // The pending window reaches the debugger before the sink goes away.
  ~DebuggerStream() override { Flush(); }

  DebuggerSink sink_;
};

// Formats at most 2047 characters and writes them to the stream.
void StreamPrintf(StreamWriter* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace zor
