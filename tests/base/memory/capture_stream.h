// A writer stream whose text ends up in a string.
#pragma once
#include <string>

#include "base/stream/stream.h"

class StringSink : public zor::StreamSource {
 public:
  void GetWindow(u32, zor::StreamWindow* handle, u8** begin, u8** end) override {
    *handle = buffer_;
    *begin = buffer_;
    *end = buffer_ + sizeof buffer_;
  }
  void ReleaseWindowAt(zor::StreamWindow, u8* stop) override {
    text.append(reinterpret_cast<char*>(buffer_), static_cast<size_t>(stop - buffer_));
  }
  void ReleaseWindow(zor::StreamWindow) override {
    text.append(reinterpret_cast<char*>(buffer_), sizeof buffer_);
  }
  std::string text;

 private:
  u8 buffer_[100];  // small, so that texts cross windows
};

class CaptureStream {
 public:
  CaptureStream() : writer(&sink) {}
  const std::string& Text() {
    writer.Flush();
    return sink.text;
  }
  StringSink sink;
  zor::StreamWriter writer;
};
