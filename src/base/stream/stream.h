// Buffered binary streams that never own a buffer.
//
// A stream borrows windows of memory from a window source, reads or fills
// them in place and hands them back; the source decides the window sizes.
#pragma once
#include "platform/types.h"

namespace zor {

using StreamWindow = void*;

class StreamSource {
 public:
  virtual ~StreamSource() = default;
  // Lends a window for the stream position; *handle identifies it.
  virtual void GetWindow(u32 position, StreamWindow* handle, u8** begin, u8** end) = 0;
  // Gives a window back before its end; stop is the first byte not used.
  virtual void ReleaseWindowAt(StreamWindow handle, u8* stop) = 0;
  // Gives a window back after all of it was used.
  virtual void ReleaseWindow(StreamWindow handle) = 0;

  u8 m_Enabled = 1;  // a writer flushes only into an enabled source
};

// What readers and writers share: the borrowed window and the position.
class StreamBase {
 public:
  explicit StreamBase(StreamSource* source) : m_Source(source) {}
  virtual ~StreamBase() = default;
  StreamBase(const StreamBase&) = delete;
  StreamBase& operator=(const StreamBase&) = delete;

  u32 Position() const { return m_Position; }
  StreamSource* Source() const { return m_Source; }

 protected:
  // Borrows a window when none is held; false when the source has no bytes.
  bool Borrow();
  void Release();
  // Moves n bytes between the stream and memory, across windows.
  u32 Transfer(u8* memory, u32 n, bool toMemory);

  StreamSource* m_Source;
  StreamWindow m_Window = nullptr;
  u8* m_Current = nullptr;
  u8* m_End = nullptr;
  u32 m_Position = 0;
};

class StreamReader : public StreamBase {
 public:
  using StreamBase::StreamBase;

  void ReadByte(u8* out);
  u32 ReadBytes(u8* out, u32 n);
  void Read16(void* out) { ReadElement(out, 2); }
  void Read32(void* out) { ReadElement(out, 4); }
  void Read64(void* out) { ReadElement(out, 8); }
  u32 ReadArray8(u8* out, u32 count, u32 stride);
  u32 ReadArray16(void* out, u32 count, u32 stride) { return ReadArray(out, count, stride, 2); }
  u32 ReadArray32(void* out, u32 count, u32 stride) { return ReadArray(out, count, stride, 4); }
  u32 ReadArray64(void* out, u32 count, u32 stride) { return ReadArray(out, count, stride, 8); }

 private:
  void ReadElement(void* out, u32 size);
  u32 ReadArray(void* out, u32 count, u32 stride, u32 size);
};

class StreamWriter : public StreamBase {
 public:
  using StreamBase::StreamBase;
  ~StreamWriter() override { Flush(); }

  u32 WriteBytes(const u8* data, u32 n);
  void Flush();
};

}  // namespace zor
