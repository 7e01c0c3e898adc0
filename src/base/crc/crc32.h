// The CRC-32 (reflected polynomial 0xEDB88320, start and final value all ones).
#pragma once
#include "platform/types.h"

namespace CRC32 {
u32 Compute(const void* bytes, u32 length);
}
