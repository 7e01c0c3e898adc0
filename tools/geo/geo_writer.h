// Writer of geometry files (graphic-object type 1) of every version, in the
// plain bigfile form (with editor words) or the speed-mode stream form.
#pragma once
#include <vector>

#include "platform/types.h"

namespace geotool {

using Bytes = std::vector<u8>;

struct Triangle {
  u16 points[3];
  u16 uvs[3];
  u32 flags = 0;
};

struct Element {
  u32 materialId = 0;
  std::vector<Triangle> triangles;
  // Strips (written when Geometry::strips is set): pairs {point, uv}.
  u32 stripWord = 0;
  std::vector<std::vector<std::pair<u16, u16>>> strips;
  bool compactStrips = true;  // count words with the top bit: no editor words
};

struct Sprite {
  u32 param1 = 0, param2 = 0, materialId = 0;
  std::vector<std::pair<u16, u16>> pairs;
};

struct Geometry {
  u32 version = 7;
  u32 flags = 0;  // version 4 and later
  std::vector<float> points;   // x, y, z per point
  std::vector<float> normals;  // empty: none
  u32 colorCount = 0;          // written colour count C
  bool colorsPresent = false;  // version 3 and later
  std::vector<u32> colors;     // min(points, C) are written
  std::vector<float> uvs;      // u, v per pair
  std::vector<Element> elements;
  bool strips = false;
  std::vector<Sprite> sprites;  // written in file order
  u32 spriteCountOverride = 0;  // non-zero: this count word instead
  u32 extraFlags = 0;           // version 7 and later
  u32 bufferKey = 0;            // version 7, plain files only
  Bytes boneTable;              // written after the skin marker when not empty
  Bytes pcBlock;                // speed mode, extra flag 4: the inline PC vertex block
};

// The data after the 8-byte graphic-object header.
Bytes GeometryBody(const Geometry& g, bool speedMode = false, bool bigEndian = false);
// The whole file: header (type 1, version) and body.
Bytes GeometryFile(const Geometry& g, bool speedMode = false, bool bigEndian = false);

}  // namespace geotool
