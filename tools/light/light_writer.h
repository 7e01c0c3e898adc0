// Writer of light files (graphic-object type 2): the 8-byte header, then the
// light's fields as the header's version stores them.
#pragma once
#include <vector>

#include "base/math/math.h"
#include "platform/types.h"

namespace lighttool {

using Bytes = std::vector<u8>;

struct Link {
  u32 key;
  MATH_tdst_Vector position;
};

struct Volume {
  MATH_tdst_Vector min, max;
  MATH_tdst_Matrix matrix;
};

struct Light {
  u32 version = 9;
  u32 flags = 0x200100;
  u32 color = 0xFFFFFF;
  u32 editorWord = 0;  // versions 5 and later (and the word of versions below 6)
  float nearDist = 2.0f, farDist = 5.0f, inner = 0.1f, outer = 0.2f;
  float param = 1.0f;  // versions 1 and later
  // Kind 3 only: links from version 8, volumes from version 9. The counts
  // are written as given (tests use oversized ones).
  std::vector<Link> links;
  std::vector<Volume> volumes;
  u32 linkCount = 0xFFFFFFFFu;    // written count when not 0xFFFFFFFF
  u32 volumeCount = 0xFFFFFFFFu;  // written count when not 0xFFFFFFFF
};

// The body after the header; speed: the speed-mode stream form, without
// the editor words.
Bytes LightBody(const Light& light, bool speed = false);
// The whole file.
Bytes LightFile(const Light& light, bool speed = false);

}  // namespace lighttool
