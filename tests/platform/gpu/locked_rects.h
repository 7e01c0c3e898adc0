// Locked rectangles of textures, checked the same way on every device: a
// rectangle starts at its own corner (in whole blocks for the block
// formats), with the level's pitch, or is refused.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/gpu/device.h"

namespace gputest {

struct LockedRectCase {
  u32 format;
  gpu::Rect rect;
  gpu::Result result;
  size_t rows, bytes;  // from the level's start: whole rows, then bytes
};

inline void ExpectLockedRects(gpu::Device* device, const std::vector<LockedRectCase>& cases) {
  for (const LockedRectCase& c : cases) {
    SCOPED_TRACE(c.format);
    gpu::Texture* t = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, c.format, gpu::kPoolSystemMem, &t), gpu::kOk);
    gpu::LockedRect whole{}, part{};
    ASSERT_EQ(t->LockRect(0, &whole, nullptr, 0), gpu::kOk);
    t->UnlockRect(0);
    EXPECT_EQ(t->LockRect(0, &part, &c.rect, 0), c.result);
    if (c.result == gpu::kOk) {
      EXPECT_EQ(static_cast<u8*>(part.bits) - static_cast<u8*>(whole.bits),
                static_cast<ptrdiff_t>(c.rows * whole.pitch + c.bytes));
      EXPECT_EQ(part.pitch, whole.pitch);
      t->UnlockRect(0);
    }
    t->Release();
  }
}

}  // namespace gputest
