// Writers of data-object (type 6) and level-of-detail switch (type 8) files,
// header included.
#pragma once
#include <array>
#include <vector>

#include "gro/gro_writer.h"

namespace grotool {

// A data object: the four words.
Bytes DataObjectFile(const std::array<u32, 4>& words, u32 version = 0, bool bigEndian = false);

// A level-of-detail switch. The count byte is written as given (the reader
// cuts it to six); keys holds the level keys written after the six
// thresholds. speedMode leaves out the editor byte.
struct LODFile {
  u8 count = 0;
  std::array<u8, 6> thresholds{};
  std::vector<u32> keys;
  u8 editorByte = 0;
};
Bytes LODSwitchFile(const LODFile& lod, bool speedMode = false, u32 version = 0, bool bigEndian = false);

}  // namespace grotool
