// The stored forms' writer of words in one byte order, shared by the
// modifier writers.
#pragma once
#include <bit>
#include <cstddef>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace mdftool {

using bigtool::Bytes;

struct ByteOut {
  Bytes& out;
  bool big;
  void U32(u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (big ? 24 - 8 * i : 8 * i)));
  }
  void F32(float f) { U32(std::bit_cast<u32>(f)); }
  void U8(u8 v) { out.push_back(v); }
  void Zeros(size_t n) { out.insert(out.end(), n, 0); }
  void Vec(const float (&v)[3]) {
    for (float f : v) F32(f);
  }
};

}  // namespace mdftool
