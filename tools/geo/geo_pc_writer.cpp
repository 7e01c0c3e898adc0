/*
 * Builds PC geometry blocks in memory, in either byte order. The block writers append through a
 * small helper that refers to the result vector, so swapped words and raw byte copies land in one
 * sequence. Some data keeps a fixed order whatever the caller asks for: indices and the second
 * stream's count and stride are stored low byte first, and vertex bytes are copied untouched.
 * Overrides change only the stored count or size word, which lets a block disagree with its
 * contents.
 */
#include "geo/geo_pc_writer.h"

#include <bit>
#include <cstring>

namespace geotool {

namespace {

struct Out {
  Bytes& b;
  bool big;
  void U32(u32 v) {
    // For 0x11223344 the big-endian shifts 24, 16, 8, 0 give 11 22 33 44; the little-endian ones
    // run the other way.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (big ? 24 - 8 * i : 8 * i)));
  }
  void U16(u16 v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<u8>(v >> (big ? 8 - 8 * i : 8 * i)));
  }
  void Raw(u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
  }
};

}  // namespace

Bytes BoneTableBlock(const std::vector<Bone>& bones, u16 firstWord, bool bigEndian, int countOverride) {
  Bytes b;
  Out o{b, bigEndian};
  o.U16(firstWord);
  // An override replaces only this word; the loop still writes every bone in the list.
  o.U16(static_cast<u16>(countOverride >= 0 ? countOverride : static_cast<int>(bones.size())));
  for (const Bone& bone : bones) {
    o.U16(bone.number);
    o.U16(static_cast<u16>(bone.entries.size()));
    for (float f : bone.matrix) o.U32(std::bit_cast<u32>(f));
    o.U32(bone.matrixType);
    for (u32 e : bone.entries) o.U32(e);
  }
  return b;
}

Bytes PCVertexBlockBytes(const PCVertexBlock& pc, bool bigEndian) {
  Bytes b;
  Out o{b, bigEndian};
  if (pc.elementTable) {
    o.U32(static_cast<u32>(pc.elements.size()));
    for (const PCElement& e : pc.elements) {
      o.U32(e.materialId);
      o.U32(e.triangles);
    }
  }
  if (pc.noVertices) {
    o.U32(0);
  } else {
    // The size counts count, stride and vertices but not the kind word: 64 vertex bytes give 72,
    // though 76 bytes follow.
    const u32 size = pc.sizeOverride >= 0 ? static_cast<u32>(pc.sizeOverride)
                                          : 8 + static_cast<u32>(pc.vertices.size());
    o.U32(size);
    o.U32(pc.kind);
    o.U32(pc.count);
    o.U32(pc.stride);
    b.insert(b.end(), pc.vertices.begin(), pc.vertices.end());
  }
  o.U32(pc.indexFlag ? 1 : 0);
  // No index count is stored; a reader has to get it elsewhere, for instance from the element
  // table's triangle counts.
  if (pc.indexFlag)
    for (u16 i : pc.indices) {
      b.push_back(static_cast<u8>(i));
      b.push_back(static_cast<u8>(i >> 8));
    }
  return b;
}

Bytes SecondStreamBlock(bool present, u32 count, u32 stride, const Bytes& vertices, bool bigEndian,
                        int sizeOverride) {
  Bytes b;
  Out o{b, bigEndian};
  o.U32(present ? 1 : 0);
  if (!present) return b;
  const u32 size = sizeOverride >= 0 ? static_cast<u32>(sizeOverride) : 8 + static_cast<u32>(vertices.size());
  o.U32(size);
  // A zero size ends the block at once, without count, stride or vertices; PCVertexBlockBytes does
  // this only for noVertices, not for a size override of 0.
  if (size == 0) return b;
  o.Raw(count);
  o.Raw(stride);
  b.insert(b.end(), vertices.begin(), vertices.end());
  return b;
}

Bytes PlainVertices(const std::vector<float>& positions, const std::vector<float>& normals,
                    const std::vector<float>& uvs) {
  Bytes b;
  const size_t n = positions.size() / 3;
  for (size_t i = 0; i < n; ++i) {
    // Tested per vertex, so short lists are allowed: vertices past their end get the normal (0, 0,
    // 1) and texture coordinates (0, 0). An incomplete last position is dropped by the division
    // above.
    float v[8] = {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2],
                  normals.size() > 3 * i + 2 ? normals[3 * i] : 0.0f,
                  normals.size() > 3 * i + 2 ? normals[3 * i + 1] : 0.0f,
                  normals.size() > 3 * i + 2 ? normals[3 * i + 2] : 1.0f,
                  uvs.size() > 2 * i + 1 ? uvs[2 * i] : 0.0f, uvs.size() > 2 * i + 1 ? uvs[2 * i + 1] : 0.0f};
    const size_t at = b.size();
    b.resize(at + sizeof v);
    std::memcpy(b.data() + at, v, sizeof v);
  }
  return b;
}

}  // namespace geotool
