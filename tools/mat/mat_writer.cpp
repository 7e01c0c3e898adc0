/*
 * Encodes single and multi-materials through Out, which appends to a borrowed body buffer in one
 * byte order. The same order goes to GraphicObjectFile for the header.
 */
#include "mat/mat_writer.h"

namespace mattool {

namespace {

struct Out {
  Bytes& b;
  bool big;
  void U32(u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (big ? 24 - 8 * i : 8 * i)));
  }
  void U16(u16 v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<u8>(v >> (big ? 8 - 8 * i : 8 * i)));
  }
  void Zero(size_t n) { b.insert(b.end(), n, 0); }
};

}  // namespace

Bytes SingleMaterialFile(const SingleMaterial& m, bool bigEndian) {
  Bytes body;
  Out o{body, bigEndian};
  if (!m.stream) o.Zero(8);
  o.U32(m.color);
  if (!m.stream) o.Zero(8);
  o.U32(m.flags);
  // Tells only whether a layer follows. The rest is chained by each layer's first 16-bit value, so
  // three layers store 1, 1, 0.
  o.U32(m.layers.empty() ? 0 : 1);
  o.U32(m.info);
  if (!m.stream && m.extraWord) o.U32(0);
  for (size_t i = 0; i < m.layers.size(); ++i) {
    const Layer& l = m.layers[i];
    o.U16(i + 1 < m.layers.size() ? 1 : 0);
    o.U16(l.alpha);
    o.U32(l.flags);
    o.U32(l.uvWordU);
    o.U32(l.uvWordV);
    if (m.version >= 3) o.U32(l.flags2);
    o.U32(l.textureKey);
  }
  Bytes file = grotool::GraphicObjectFile(5, m.version, body, bigEndian);
  // The length includes the 8-byte header, and a file already longer is kept whole.
  if (file.size() < m.padTo) file.resize(m.padTo, 0);
  return file;
}

Bytes MultiMaterialFile(u32 count, const std::vector<u32>& keys, u32 version, bool bigEndian) {
  Bytes body;
  Out o{body, bigEndian};
  o.U32(count);
  for (u32 k : keys) o.U32(k);
  return grotool::GraphicObjectFile(4, version, body, bigEndian);
}

}  // namespace mattool
