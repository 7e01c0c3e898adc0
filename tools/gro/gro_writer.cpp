/*
 * Assembles a file in memory: two header words in the chosen byte order, then the body copied
 * unchanged, so callers must encode the body in that order beforehand.
 */
#include "gro/gro_writer.h"

namespace grotool {

namespace {

void Put(Bytes& out, u32 v, bool bigEndian) {
  for (int i = 0; i < 4; ++i) {
    const int shift = bigEndian ? 24 - 8 * i : 8 * i;
    out.push_back(static_cast<u8>(v >> shift));
  }
}

}  // namespace

Bytes GraphicObjectFile(u32 type, u32 version, const Bytes& body, bool bigEndian) {
  Bytes out;
  Put(out, type, bigEndian);
  Put(out, version, bigEndian);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace grotool
