/*
 * Lays out three record types in little-endian order and wraps each through GraphicObjectFile,
 * whose default byte order matches the local helpers. The stored data has no field tags, so the
 * order of the calls is the format, and the version decides which fields are present.
 */
#include "gro/particle_writer.h"

#include <cstring>

namespace grotool {
namespace {

void U32(Bytes& b, u32 v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
}
void U16(Bytes& b, u16 v) {
  b.push_back(static_cast<u8>(v));
  b.push_back(static_cast<u8>(v >> 8));
}
// Copies the bits instead of converting the value: 1.0f goes out as 00 00 80 3F.
void F32(Bytes& b, float f) {
  u32 v;
  std::memcpy(&v, &f, 4);
  U32(b, v);
}

}  // namespace

Bytes ParticleGeneratorFileBytes(const ParticleGeneratorFile& g) {
  const u32 V = g.version;
  Bytes b;
  U32(b, g.particles);
  // V selects the layout below even when the word itself is not stored.
  if (g.headerVersion < 21) U32(b, V);
  const auto& p = g.params;
  // Both ends are inclusive, so params(0, 3) writes four floats.
  auto params = [&](int from, int to) {
    for (int i = from; i <= to; ++i) F32(b, p[i]);
  };
  if (V <= 11) {
    if (V == 9) {
      // Version 9 keeps only the low 16 bits: 0x12345 is stored as 0x2345.
      U16(b, static_cast<u16>(g.flags));
    } else {
      U32(b, g.flags);
    }
    b.push_back(g.shape);
    b.push_back(g.speedMode);
    params(0, 3);
    F32(b, g.rate);
    params(4, 16);
    F32(b, p[17]);
    params(19, 21);
    F32(b, p[22]);
    // p[18] comes after p[22], out of index order; the newer layout does the same.
    F32(b, p[18]);
    if (V <= 10) {
      // A single color is stored here, and the other three are dropped.
      U32(b, g.colorMain);
    } else {
      for (u32 c : {g.colorBirth, g.colorMain, g.colorMainEnd, g.colorDeath}) U32(b, c);
    }
    params(23, 30);
    U32(b, g.shapeKey);
  } else {
    U32(b, g.flags);
    if (V >= 20) U32(b, g.flags2);
    b.push_back(g.shape);
    b.push_back(g.speedMode);
    params(0, 3);
    F32(b, g.rate);
    params(4, 17);
    params(19, 21);
    F32(b, p[22]);
    F32(b, p[18]);
    for (u32 c : {g.colorBirth, g.colorMain, g.colorMainEnd, g.colorDeath}) U32(b, c);
    params(23, 30);
    b.push_back(g.gridX);
    b.push_back(g.gridY);
    b.push_back(g.frameTime);
    U32(b, g.shapeKey);
    U32(b, g.spawnOnEndKey);
    U16(b, g.spawnOnEndCount);
    U32(b, g.spawnOnDeathKey);
    U16(b, g.spawnOnDeathCount);
    if (V >= 16) {
      U32(b, g.spawnOnDeath2Key);
      U16(b, g.spawnOnDeath2Count);
    }
    if (V >= 14) U32(b, g.instanceKey);
    if (V >= 15)
      for (float f : g.params2) F32(b, f);
    if (V >= 17) {
      b.push_back(static_cast<u8>(g.quadAxis1));
      b.push_back(static_cast<u8>(g.quadAxis2));
    }
  }
  if (V >= 18) U32(b, static_cast<u32>(g.impactSound));
  if (V >= 19) U32(b, 0);
  if (V >= 22) {
    b.push_back(g.motion);
    for (float f : g.motionParams) F32(b, f);
    // Sits between the two arrays, so version 23 moves the vector four bytes further on than
    // version 22.
    if (V >= 23) F32(b, g.motion5);
    for (float f : g.motionVector) F32(b, f);
  }
  return GraphicObjectFile(11, g.headerVersion, b);
}

Bytes ElementVariantFile(u32 flags, u32 geometryKey, const std::vector<VariantElement>& elements, u32 version,
                         bool stream) {
  Bytes b;
  U32(b, flags);
  U32(b, geometryKey);
  U32(b, static_cast<u32>(elements.size()));
  for (const VariantElement& e : elements) {
    if (version != 0) U32(b, e.material);
    U32(b, static_cast<u32>(e.triangles.size()));
    // A triangle takes 12 bytes of indices and a 4-byte word: 16 bytes in the stream form, 20 with
    // the padding.
    for (const VariantTriangle& t : e.triangles) {
      for (u16 v : t.points) U16(b, v);
      for (u16 v : t.uvs) U16(b, v);
      U32(b, t.word);
      if (!stream) U32(b, 0);
    }
  }
  return GraphicObjectFile(12, version, b);
}

Bytes TexturePairFileBytes(const TexturePairFile& p, u32 version) {
  Bytes b;
  // Without the version 1 fields the body is five words, 20 bytes.
  const bool v1 = version >= 1;
  if (v1) U32(b, p.a);
  for (u32 d : p.d) U32(b, d);
  if (v1) {
    for (u32 e : p.e) U32(b, e);
    U32(b, p.h);
    F32(b, p.g2);
    for (i32 v : p.b) U32(b, static_cast<u32>(v));
    F32(b, p.g1);
    F32(b, p.g3);
  }
  U32(b, p.f);
  if (v1) {
    U32(b, p.texture1);
    U32(b, p.texture2);
    U32(b, p.i);
  }
  return GraphicObjectFile(13, version, b);
}

}  // namespace grotool
