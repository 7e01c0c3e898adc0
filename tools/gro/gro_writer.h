// Writer of graphic-object files: the 8-byte header (type number, version)
// followed by the type's own data.
#pragma once
#include <vector>

#include "platform/types.h"

namespace grotool {

using Bytes = std::vector<u8>;

// A graphic-object file; bigEndian writes the header words byte-swapped.
Bytes GraphicObjectFile(u32 type, u32 version, const Bytes& body, bool bigEndian = false);

}  // namespace grotool
