// The CRC-32 of the profile and save files and of the AI variable names:
// reflected polynomial 0xEDB88320, register starting at all ones and no
// final inversion, so the value is the complement of the common CRC-32
// ("123456789" gives 0x340BC6D9, no bytes 0xFFFFFFFF).
#pragma once
#include "platform/types.h"

namespace CRC32 {
u32 Compute(const void* bytes, u32 length);
}
