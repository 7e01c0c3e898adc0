// The two memory buffers through which profile chunks are built and parsed.
#pragma once
#include "platform/types.h"

// Growable output block: grows by the missing length plus 256 KiB.
class MemoryWriteBuffer {
 public:
  MemoryWriteBuffer() = default;
  ~MemoryWriteBuffer() { Free(); }
  MemoryWriteBuffer(const MemoryWriteBuffer&) = delete;
  MemoryWriteBuffer& operator=(const MemoryWriteBuffer&) = delete;

  void Write(const void* src, u32 length);
  void Reserve(u32 length);
  void Rewind() { m_ulUsed = 0; }
  void Free();

  const u8* Data() const { return m_pData; }
  u32 Used() const { return m_ulUsed; }

 private:
  u8* m_pData = nullptr;
  u32 m_ulUsed = 0;
  u32 m_ulCapacity = 0;
};

// Read cursor over a private copy; a read past the end fails and copies
// nothing.
class MemoryReadBuffer {
 public:
  MemoryReadBuffer() = default;
  ~MemoryReadBuffer() { Free(); }
  MemoryReadBuffer(const MemoryReadBuffer&) = delete;
  MemoryReadBuffer& operator=(const MemoryReadBuffer&) = delete;

  void SetData(const u8* src, u32 length);
  void Reserve(u32 length);
  bool Read(void* destination, u32 length);
  void Free();

  u32 Position() const { return m_ulPosition; }
  u32 Size() const { return m_ulSize; }

 private:
  u8* m_pData = nullptr;
  u32 m_ulSize = 0;
  u32 m_ulCapacity = 0;
  u32 m_ulPosition = 0;
};
