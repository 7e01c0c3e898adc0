/*
 * Copies bytes between memory and windows borrowed from a source. Reads and writes end in
 * Transfer, which borrows a window when none is held, copies what fits, moves the position and
 * releases the window once it is used up. A partly used window stays held between calls.
 */
#include "base/stream/stream.h"

#include <cstring>

namespace zor {

bool StreamBase::Borrow() {
  if (!m_Window) {
    m_Source->GetWindow(m_Position, &m_Window, &m_Current, &m_End);
    if (m_Window && m_Current == m_End) {
      // A source with nothing more to lend: give the empty window back.
      m_Source->ReleaseWindow(m_Window);
      m_Window = nullptr;
    }
  }
  return m_Window != nullptr;
}

void StreamBase::Release() {
  m_Source->ReleaseWindow(m_Window);
  m_Window = nullptr;
  m_Current = m_End = nullptr;
}

u32 StreamBase::Transfer(u8* memory, u32 n, bool toMemory) {
  u32 done = 0;
  while (done < n) {
    if (!Borrow()) break;  // the source ran dry: the transfer ends short
    u32 available = static_cast<u32>(m_End - m_Current);
    // With 10 bytes wanted and 4 left in the window, this pass copies 4 and the next takes up to 6
    // from a new window.
    u32 chunk = n - done < available ? n - done : available;
    if (toMemory) {
      std::memcpy(memory + done, m_Current, chunk);
    } else {
      std::memcpy(m_Current, memory + done, chunk);
    }
    m_Current += chunk;
    m_Position += chunk;
    done += chunk;
    if (m_Current == m_End) Release();
  }
  return done;
}

void StreamReader::ReadByte(u8* out) { Transfer(out, 1, true); }

u32 StreamReader::ReadBytes(u8* out, u32 n) { return Transfer(out, n, true); }

void StreamReader::ReadElement(void* out, u32 size) {
  Transfer(static_cast<u8*>(out), size, true);
}

u32 StreamReader::ReadArray8(u8* out, u32 count, u32 stride) {
  if (stride == 1) return ReadBytes(out, count);
  for (u32 i = 0; i < count; ++i) ReadByte(out + static_cast<size_t>(i) * stride);
  return count;
}

u32 StreamReader::ReadArray(void* out, u32 count, u32 stride, u32 size) {
  auto* bytes = static_cast<u8*>(out);
  // Elements without gaps are read as one run, and the division drops a partial one: 10 bytes of
  // 4-byte values count as 2.
  if (stride == size) return ReadBytes(bytes, count * size) / size;
  for (u32 i = 0; i < count; ++i) ReadElement(bytes + static_cast<size_t>(i) * stride, size);
  return count;
}

u32 StreamWriter::WriteBytes(const u8* data, u32 n) {
  return Transfer(const_cast<u8*>(data), n, false);
}

void StreamWriter::Flush() {
  // A window still held here is only partly used, since Transfer releases a full one, so the
  // source is told where writing stopped.
  if (m_Window && m_Source->m_Enabled) {
    m_Source->ReleaseWindowAt(m_Window, m_Current);
    m_Window = nullptr;
    m_Current = m_End = nullptr;
  }
}

}  // namespace zor
