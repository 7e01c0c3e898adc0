// The renderer's tool buffer: each tick the software mix is rendered in
// 1,024-byte blocks into a mix ring with the tool buffer's offsets and
// copied ahead of the device's write cursor, keeping a lead that follows
// the cursor's jitter.
#pragma once
#include <memory>

#include "platform/sound_device.h"
#include "platform/types.h"

class TNode;

constexpr u32 RD_C_ToolBlock = 1024;

struct RDToolBuffer {
  u32 m_ulSize = 0;             // B
  u32 m_ulWritePos = 0;
  u32 m_ulLastWriteCursor = 0;
  i32 m_lLead = 0;
  u32 m_ulAdvance = 0;
  u32 m_ulTicksSinceGrowth = 0;
  float m_fAverageAdvance = 0;
  float m_fAverageDeviation = 0;
  bool m_bAveraged = false;     // the averages hold a first value
  bool m_bWritten = false;      // data was written since Init
  u32 m_ulLatency = 0;
  std::unique_ptr<u8[]> m_pMixRing;
  u32 m_ulMixPos = 0;
  u32 m_ulBytesPerFrame = 4;
  u32 m_ulBytesPerSecond = 176400;

  // Sizes the ring (B bytes) and clears the positions.
  void Init(u32 size, u32 bytesPerFrame, u32 bytesPerSecond);
  // One tick: moves the mix from the input node into the tool buffer.
  void Update(plat::SndBuffer* toolBuffer, TNode* input);
  // Renders one block at the mix position.
  void RenderBlock(TNode* input);
};
