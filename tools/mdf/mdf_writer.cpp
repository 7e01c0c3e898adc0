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

}  // namespace mdftool
