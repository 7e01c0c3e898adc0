// Writers of material files (single materials, type 5, and multi-materials,
// type 4), header included, for every version, plain files and stream mode,
// in either byte order.
#pragma once
#include <vector>

#include "gro/gro_writer.h"

namespace mattool {

using grotool::Bytes;

struct Layer {
  u16 alpha = 0;
  u32 flags = 0;
  u32 uvWordU = 0;
  u32 uvWordV = 0;
  u32 flags2 = 0;  // written from version 3 on
  u32 textureKey = 0xFFFFFFFF;
};

struct SingleMaterial {
  u32 version = 6;
  u32 color = 0xFFFFFFFF;
  u32 flags = 0;
  u32 info = 0;
  std::vector<Layer> layers;
  bool stream = false;         // no editor-only fields
  bool extraWord = true;       // the editor word after the information word (plain files)
  u32 padTo = 0;               // zero bytes appended until the file has this length
};
Bytes SingleMaterialFile(const SingleMaterial& m, bool bigEndian = false);

// A multi-material: the count as given, then the keys (-1 for an empty slot).
Bytes MultiMaterialFile(u32 count, const std::vector<u32>& keys, u32 version = 0, bool bigEndian = false);

}  // namespace mattool
