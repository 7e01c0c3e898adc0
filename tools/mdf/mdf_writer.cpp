#include "mdf/mdf_writer.h"

#include <bit>

namespace mdftool {

namespace {

void U32(Bytes& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}
void F32(Bytes& out, float f) { U32(out, std::bit_cast<u32>(f)); }

}  // namespace

Bytes WriteChain(const std::vector<Record>& records) {
  Bytes out;
  for (const Record& r : records) {
    U32(out, r.type);
    U32(out, r.flags);
    out.insert(out.end(), r.data.begin(), r.data.end());
  }
  return out;
}

Bytes WriteClosedChain(const std::vector<Record>& records) {
  Bytes out = WriteChain(records);
  U32(out, kEnd);
  return out;
}

Bytes KneeData(u32 root, u32 end, float length1, float length2, u32 other, u32 flags) {
  Bytes out;
  U32(out, 0);
  U32(out, root);
  U32(out, end);
  F32(out, length1);
  F32(out, length2);
  U32(out, other);
  U32(out, flags);
  return out;
}

Bytes ReachData(u32 extra, float reach) {
  Bytes out;
  U32(out, 0);
  U32(out, 0);
  U32(out, extra);
  F32(out, reach);
  return out;
}

Bytes VertexAttachData(u32 targetKey, const std::vector<VertexLink>& links, bool bStream) {
  Bytes out;
  if (!bStream) U32(out, 0);
  U32(out, targetKey);
  U32(out, static_cast<u32>(links.size()));
  for (const VertexLink& l : links) {
    U32(out, l.vertex);
    U32(out, l.targetVertex);
  }
  return out;
}

Bytes MirrorData(u32 flags, float plane, bool bStream) {
  Bytes out;
  if (!bStream) U32(out, 0);
  U32(out, flags);
  F32(out, plane);
  return out;
}

Bytes MorphData(const Morph& morph, bool bStream) {
  Bytes out;
  auto name = [&](const char* text) {
    if (bStream) return;
    char b[64] = {};
    for (int i = 0; i < 63 && text[i]; ++i) b[i] = text[i];
    out.insert(out.end(), b, b + 64);
  };
  U32(out, morph.mode);
  U32(out, morph.param4);
  U32(out, morph.nbVertices);
  U32(out, static_cast<u32>(morph.targets.size()));
  U32(out, static_cast<u32>(morph.channels.size()));
  if (morph.mode == 2 || morph.mode == 3) {
    F32(out, morph.cyclePeriod);
    F32(out, morph.fadeWidth);
  }
  if (morph.mode == 3)
    for (float f : morph.noise) F32(out, f);
  for (const MorphTarget& t : morph.targets) {
    U32(out, static_cast<u32>(t.vertices.size()));
    name("target");
    for (u32 v : t.vertices) U32(out, v);
    for (size_t i = 0; i < 3 * t.vertices.size(); ++i) F32(out, i < t.offsets.size() ? t.offsets[i] : 0.0f);
  }
  for (const MorphChannel& c : morph.channels) {
    U32(out, static_cast<u32>(c.targets.size()));
    F32(out, c.weight);
    F32(out, c.position);
    name("channel");
    for (i32 t : c.targets) U32(out, static_cast<u32>(t));
  }
  return out;
}

}  // namespace mdftool
