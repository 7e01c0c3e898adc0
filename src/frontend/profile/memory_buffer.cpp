/*
 * Gathers written bytes in a growing block and hands back stored bytes through a moving cursor.
 * Writing reserves room first and then appends. Reading starts with SetData, which copies the
 * input and sets the cursor to the start. Each object owns its block until Free.
 */
#include "frontend/profile/memory_buffer.h"

#include <cstdlib>
#include <cstring>

#include "platform/fatal.h"

namespace {

u8* Grow(u8* block, u32 size) {
  // With a null block realloc allocates a new one, as the read buffer needs.
  void* p = std::realloc(block, size);
  if (p == nullptr) plat::FatalStop("There is not enough memory!");
  return static_cast<u8*>(p);
}

}  // namespace

void MemoryWriteBuffer::Reserve(u32 length) {
  if (u64(m_ulUsed) + length <= m_ulCapacity) return;
  // Computed in 64 bits so the sum cannot wrap: 100 bytes used plus 50 more asks for 262294.
  u64 size = u64(m_ulUsed) + length + 0x40000;
  if (size > 0xFFFFFFFFu) plat::FatalStop("There is not enough memory!");
  m_pData = Grow(m_pData, u32(size));
  m_ulCapacity = u32(size);
}

void MemoryWriteBuffer::Write(const void* src, u32 length) {
  if (length == 0) return;
  Reserve(length);
  std::memcpy(m_pData + m_ulUsed, src, length);
  m_ulUsed += length;
}

void MemoryWriteBuffer::Free() {
  std::free(m_pData);
  m_pData = nullptr;
  m_ulUsed = 0;
  m_ulCapacity = 0;
}

void MemoryReadBuffer::Reserve(u32 length) {
  if (m_ulCapacity >= length) return;
  std::free(m_pData);
  m_pData = nullptr;
  m_ulCapacity = 0;
  if (length == 0) return;
  m_pData = Grow(nullptr, length);
  m_ulCapacity = length;
}

void MemoryReadBuffer::SetData(const u8* src, u32 length) {
  Reserve(length);
  if (length != 0) std::memcpy(m_pData, src, length);
  m_ulSize = length;
  m_ulPosition = 0;
}

bool MemoryReadBuffer::Read(void* destination, u32 length) {
  if (length == 0) return true;
  // The cursor never passes the size, so the subtraction cannot wrap, whereas adding length to the
  // position could.
  if (m_ulSize - m_ulPosition < length) return false;
  std::memcpy(destination, m_pData + m_ulPosition, length);
  m_ulPosition += length;
  return true;
}

void MemoryReadBuffer::Free() {
  std::free(m_pData);
  m_pData = nullptr;
  m_ulSize = 0;
  m_ulCapacity = 0;
  m_ulPosition = 0;
}
