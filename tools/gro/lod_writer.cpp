/*
 * Encodes the bodies of two object types and hands each to GraphicObjectFile with the same byte
 * order flag, so that header words and body words agree.
 */
#include "gro/lod_writer.h"

namespace grotool {

namespace {

void Put(Bytes& out, u32 v, bool bigEndian) {
  for (int i = 0; i < 4; ++i) {
    const int shift = bigEndian ? 24 - 8 * i : 8 * i;
    out.push_back(static_cast<u8>(v >> shift));
  }
}

}  // namespace

Bytes DataObjectFile(const std::array<u32, 4>& words, u32 version, bool bigEndian) {
  Bytes body;
  for (u32 w : words) Put(body, w, bigEndian);
  return GraphicObjectFile(6, version, body, bigEndian);
}

Bytes LODSwitchFile(const LODFile& lod, bool speedMode, u32 version, bool bigEndian) {
  Bytes body;
  // The count does not follow lod.keys: the loop below writes as many keys as the vector holds.
  body.push_back(lod.count);
  if (!speedMode) body.push_back(lod.editorByte);
  body.insert(body.end(), lod.thresholds.begin(), lod.thresholds.end());
  for (u32 key : lod.keys) Put(body, key, bigEndian);
  return GraphicObjectFile(8, version, body, bigEndian);
}

}  // namespace grotool
