// Writers of the PC blocks of geometries and visuals: bone tables, PC
// vertex blocks (inline in streams or as their own bigfile entries) and
// second-stream blocks.
#pragma once
#include <array>
#include <vector>

#include "geo/geo_writer.h"

namespace geotool {

struct Bone {
  u16 number = 0;
  std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  u32 matrixType = 0;
  std::vector<u32> entries;
};
// First word, bone count (as given, or the number of bones), then the bone
// records in file order (the reader fills its array from the last slot).
Bytes BoneTableBlock(const std::vector<Bone>& bones, u16 firstWord = 0, bool bigEndian = false,
                     int countOverride = -1);

struct PCElement {
  u32 materialId = 0;
  u32 triangles = 0;
};
struct PCVertexBlock {
  std::vector<PCElement> elements;  // the element table (stream mode, withElements)
  bool elementTable = false;
  u32 kind = 0;
  u32 count = 0;
  u32 stride = 0;
  Bytes vertices;          // written as given (count x stride bytes normally)
  int sizeOverride = -1;   // the block size S; -1: 8 + the vertex bytes
  bool noVertices = false; // S = 0
  bool indexFlag = true;
  std::vector<u16> indices;  // all elements' indices in order, stored as they are
};
Bytes PCVertexBlockBytes(const PCVertexBlock& b, bool bigEndian = false);

// Present flag, size, count and stride (never swapped) and the vertices.
Bytes SecondStreamBlock(bool present, u32 count, u32 stride, const Bytes& vertices, bool bigEndian = false,
                        int sizeOverride = -1);

// count vertices of the plain PC layout with a colour stream (position,
// normal, texture coordinates: 32 bytes).
Bytes PlainVertices(const std::vector<float>& positions, const std::vector<float>& normals,
                    const std::vector<float>& uvs);

}  // namespace geotool
