/*
 * Serializes a light in little-endian order. LightBody picks the fields by version and speed mode,
 * and LightFile adds the header that carries the version, without which the body cannot be
 * interpreted.
 */
#include "light/light_writer.h"

#include <bit>

#include "gro/gro_writer.h"

namespace lighttool {

namespace {

void Put(Bytes& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}
void PutFloat(Bytes& out, float f) { Put(out, std::bit_cast<u32>(f)); }
void PutVector(Bytes& out, const MATH_tdst_Vector& v) {
  PutFloat(out, v.x);
  PutFloat(out, v.y);
  PutFloat(out, v.z);
}
void PutMatrix(Bytes& out, const MATH_tdst_Matrix& m) {
  const float* f = MATH_pf_Floats(&m);
  for (int i = 0; i < 16; ++i) PutFloat(out, f[i]);
  Put(out, m.lType);
}

}  // namespace

Bytes LightBody(const Light& light, bool speed) {
  Bytes out;
  const u32 v = light.version;
  Put(out, light.flags);
  Put(out, light.color);
  // The editor word changes place with the version: below 5 it follows the floats, from 6 on it
  // stands here, and version 5 stores it in both places.
  if (v >= 5 && !speed) Put(out, light.editorWord);
  PutFloat(out, light.nearDist);
  PutFloat(out, light.farDist);
  PutFloat(out, light.inner);
  PutFloat(out, light.outer);
  if (v >= 1) PutFloat(out, light.param);
  if (v < 6 && !speed) Put(out, light.editorWord);
  // The low four bits of the flags hold the kind.
  if ((light.flags & 0xF) == 3) {
    if (v >= 8) {
      // A forced count changes this number alone; the loop still writes the links that exist.
      Put(out, light.linkCount != 0xFFFFFFFFu ? light.linkCount : static_cast<u32>(light.links.size()));
      for (const Link& link : light.links) {
        Put(out, link.key);
        PutVector(out, link.position);
        if (!speed) Put(out, 0);  // editor word
      }
    }
    if (v >= 9) {
      Put(out, light.volumeCount != 0xFFFFFFFFu ? light.volumeCount : static_cast<u32>(light.volumes.size()));
      // Each volume takes 92 bytes: 24 for the corners, 64 for the matrix floats and 4 for its
      // type word.
      for (const Volume& volume : light.volumes) {
        PutVector(out, volume.min);
        PutVector(out, volume.max);
        PutMatrix(out, volume.matrix);
      }
    }
  }
  return out;
}

Bytes LightFile(const Light& light, bool speed) {
  return grotool::GraphicObjectFile(2, light.version, LightBody(light, speed));
}

}  // namespace lighttool
