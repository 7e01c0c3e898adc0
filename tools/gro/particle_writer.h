// Writers of particle generator files (type 11) and of the records of types
// 12 (element variant) and 13 (texture-pair parameters), header included.
#pragma once
#include <array>
#include <vector>

#include "gro/gro_writer.h"

namespace grotool {

// A particle generator as its file describes it. The writer lays out the
// fields of the given version (9 to 23; others are written as 23 would be).
struct ParticleGeneratorFile {
  u32 version = 23;        // the file's own version
  u32 headerVersion = 23;  // below 21 the own version word follows the count
  u32 particles = 32;
  u32 flags = 0x40;
  u32 flags2 = 0;
  u8 shape = 0;
  u8 speedMode = 0;
  std::array<float, 31> params{};
  float rate = 0.0f;
  u32 colorBirth = 0xFFFFFFFF, colorMain = 0xFFFFFFFF, colorMainEnd = 0xFFFFFFFF, colorDeath = 0xFFFFFFFF;
  u8 gridX = 1, gridY = 1, frameTime = 0;
  u32 shapeKey = 0, spawnOnEndKey = 0, spawnOnDeathKey = 0, spawnOnDeath2Key = 0, instanceKey = 0;
  u16 spawnOnEndCount = 0, spawnOnDeathCount = 0, spawnOnDeath2Count = 0;
  std::array<float, 8> params2{};
  i8 quadAxis1 = 0, quadAxis2 = 0;
  i32 impactSound = -1;
  u8 motion = 0;
  std::array<float, 5> motionParams{};
  float motion5 = 0.0f;
  std::array<float, 3> motionVector{};
};
Bytes ParticleGeneratorFileBytes(const ParticleGeneratorFile& g);

// Type 12: flags, geometry key and elements of triangles {3 point indices,
// 3 UV indices, word}. Version 0 has no material index; the stream form
// leaves out the 4 padding bytes after each triangle.
struct VariantTriangle {
  std::array<u16, 3> points{};
  std::array<u16, 3> uvs{};
  u32 word = 0;
};
struct VariantElement {
  u32 material = 0;
  std::vector<VariantTriangle> triangles;
};
Bytes ElementVariantFile(u32 flags, u32 geometryKey, const std::vector<VariantElement>& elements, u32 version = 1,
                         bool stream = false);

// Type 13 in its file order; version 0 writes only D and F.
struct TexturePairFile {
  u32 a = 0;
  std::array<u32, 4> d{};
  std::array<u32, 4> e{};
  u32 h = 0;
  float g2 = 1.0f;
  std::array<i32, 6> b{1, 1, 1, 1, 1, 1};
  float g1 = 0.5f, g3 = 0.5f;
  u32 f = 0;
  u32 texture1 = 0xFFFFFFFFu, texture2 = 0xFFFFFFFFu;
  u32 i = 0;
};
Bytes TexturePairFileBytes(const TexturePairFile& p, u32 version = 1);

}  // namespace grotool
