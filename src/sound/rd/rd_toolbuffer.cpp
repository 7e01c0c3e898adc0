#include "sound/rd/rd_toolbuffer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/debug_output.h"
#include "sound/graph/node.h"
#include "sound/rd/ds_buffer.h"

using namespace plat;

void RDToolBuffer::Init(u32 size, u32 bytesPerFrame, u32 bytesPerSecond) {
  m_ulSize = size;
  m_ulBytesPerFrame = bytesPerFrame ? bytesPerFrame : 1;
  m_ulBytesPerSecond = bytesPerSecond;
  m_ulWritePos = m_ulMixPos = m_ulLastWriteCursor = 0;
  m_lLead = 0;
  m_ulAdvance = m_ulTicksSinceGrowth = m_ulLatency = 0;
  m_bAveraged = false;  // the first tick sets the averages
  m_bWritten = false;
  m_pMixRing.reset(new u8[size ? size : 1]());
}

void RDToolBuffer::RenderBlock(TNode* input) {
  u8* target = m_pMixRing.get() + m_ulMixPos;
  const u32 frames = RD_C_ToolBlock / m_ulBytesPerFrame;
  TBuffer buffer{frames, target};
  u32 written = 0;
  const i32 r = input ? input->GetData(&buffer, &written, nullptr) : GD_ENDED;
  if (r == GD_PAUSED || r == GD_ENDED || r == GD_LAST || r == GD_STARVED) {
    const u32 kept = written < frames ? written * m_ulBytesPerFrame : RD_C_ToolBlock;
    std::memset(target + kept, 0, RD_C_ToolBlock - kept);
  }
  m_ulMixPos = (m_ulMixPos + RD_C_ToolBlock) % m_ulSize;
}

void RDToolBuffer::Update(SndBuffer* toolBuffer, TNode* input) {
  const u32 B = m_ulSize;
  u32 play = 0, cursor = 0;
  if (!toolBuffer || !DSCheckResult(toolBuffer->GetCurrentPosition(&play, &cursor),
                                    "m_lpDSSecondBuff8->GetCurrentPosition(&dwPlayPos, &dwWritePos)"))
    return;
  i64 gap = static_cast<i64>(cursor) - play;
  if (gap < 0) gap += B;
  if (cursor == m_ulLastWriteCursor) return;

  i64 advance = static_cast<i64>(cursor) - m_ulLastWriteCursor;
  if (advance < 0) advance += B;
  m_ulAdvance = static_cast<u32>(advance);
  if (!m_bAveraged) {
    m_fAverageAdvance = static_cast<float>(advance);
    m_fAverageDeviation =
        static_cast<float>(std::abs(advance - static_cast<i64>(m_fAverageAdvance)));
    m_bAveraged = true;
  } else {
    m_fAverageAdvance = static_cast<float>(advance) * 0.02f + m_fAverageAdvance * 0.98f;
    const float deviation =
        static_cast<float>(std::abs(advance - static_cast<i64>(m_fAverageAdvance)));
    m_fAverageDeviation = deviation * 0.02f + m_fAverageDeviation * 0.98f;
  }
  ++m_ulTicksSinceGrowth;

  // The writer has fallen behind when the cursor passed the write position
  // since the last tick: the write position lies after the last write
  // cursor and at or before the new one, counted round the ring. A cursor
  // that crossed the ring's end past the write position is a lag too: taken
  // for none, the renderer would think itself almost a ring ahead and write
  // nothing, and a ring that stops once it has played what it was given
  // never brings its cursor round again.
  const u32 toWrite = (m_ulWritePos + B - m_ulLastWriteCursor) % B;
  const u32 toCursor = static_cast<u32>(advance);
  const bool lag = (toWrite > 0 && toWrite <= toCursor) || m_ulWritePos == cursor;
  m_ulLastWriteCursor = cursor;

  const float estimate = m_fAverageAdvance * 3 + m_fAverageDeviation * 5;
  if (static_cast<float>(m_lLead) < estimate) m_lLead = static_cast<i32>(estimate);
  if (m_lLead < advance) {
    m_lLead = static_cast<i32>(advance);
    m_ulTicksSinceGrowth = 0;
  }
  const i32 least = static_cast<i32>(m_ulBytesPerSecond * 0.075);
  if (m_lLead < least) m_lLead = least;
  if (m_lLead > B - gap) m_lLead = static_cast<i32>(B - gap);
  if (m_ulTicksSinceGrowth > 1000) {
    if (static_cast<float>(m_lLead) > estimate) m_lLead = static_cast<i32>(estimate);
    m_ulTicksSinceGrowth = 0;
  }

  i64 ahead;
  // Before anything was written the write position means nothing: the data
  // starts at the cursor from the first tick on, as after a lag.
  const bool first = !m_bWritten;
  if (lag || first) {
    if (!first) {
      char text[128];
      std::snprintf(text, sizeof text, "Lag in RDSound3D tool buffer Driver:%d, Renderer:%d\n",
                    static_cast<i32>(advance), m_lLead);
      DebugOutput(text);
    }
    m_ulWritePos = m_ulMixPos = (cursor - cursor % RD_C_ToolBlock) % B;
    if (!first) m_ulLastWriteCursor = m_ulWritePos;
    ahead = 0;
  } else {
    ahead = static_cast<i64>(m_ulWritePos) - cursor;
    if (ahead < 0) ahead += B;
  }

  const i64 needed = m_lLead - ahead;
  if (needed < 0) return;
  i64 blocks = needed / RD_C_ToolBlock;
  if (blocks < 1) blocks = 1;
  const i64 room = static_cast<i64>(B) - ahead - gap;
  if (blocks * RD_C_ToolBlock > room) blocks = room / RD_C_ToolBlock;
  if (blocks <= 0) return;

  const u32 start = m_ulWritePos;
  for (i64 i = 0; i < blocks; ++i) RenderBlock(input);

  const u32 bytes = static_cast<u32>(blocks * RD_C_ToolBlock);
  void* p1 = nullptr;
  void* p2 = nullptr;
  u32 n1 = 0, n2 = 0;
  i32 r = toolBuffer->Lock(start, bytes, &p1, &n1, &p2, &n2, 0);
  if (r == DSERR_BUFFERLOST) {
    toolBuffer->Restore();
    r = toolBuffer->Lock(start, bytes, &p1, &n1, &p2, &n2, 0);
  }
  if (!DSCheckResult(r, "m_lpDSSecondBuff8->Lock(m_dwWritePos, dwBytes, &lpvPtr1, &dwBytes1, "
                        "&lpvPtr2, &dwBytes2, 0)"))
    return;
  std::memcpy(p1, m_pMixRing.get() + start, n1);
  if (n2) std::memcpy(p2, m_pMixRing.get(), n2);
  m_ulWritePos = (start + bytes) % B;
  m_bWritten = true;
  i64 latency = static_cast<i64>(m_ulMixPos) - play;
  if (latency < 0) latency += B;
  m_ulLatency = static_cast<u32>(latency);
  DSCheckResult(toolBuffer->Unlock(p1, n1, p2, n2),
                "m_lpDSSecondBuff8->Unlock(lpvPtr1, dwBytes1, lpvPtr2, dwBytes2)");
}
