// Bounded reader of a graphics file body (geometry, materials). A read past
// the end yields zeros and marks the reader bad for good; fields are swapped
// when the data is big-endian. Editor words are present in plain bigfile
// files and absent from speed-mode streams.
#pragma once
#include <bit>
#include <cstring>

#include "base/loader/loa_read.h"
#include "platform/types.h"

struct GRO_tdst_BodyReader {
  u8* p;
  u8* end;
  bool speed = false;
  bool ok = true;

  bool Need(u64 bytes) {
    if (!ok || static_cast<u64>(end - p) < bytes) ok = false;
    return ok;
  }
  u32 U32() {
    if (!Need(4)) return 0;
    u32 v;
    std::memcpy(&v, p, 4);
    p += 4;
    return LOA_gb_BigEndianData ? __builtin_bswap32(v) : v;
  }
  u16 U16() {
    if (!Need(2)) return 0;
    u16 v;
    std::memcpy(&v, p, 2);
    p += 2;
    return LOA_gb_BigEndianData ? __builtin_bswap16(v) : v;
  }
  float F32() { return std::bit_cast<float>(U32()); }
  void Skip(u64 bytes) {
    if (Need(bytes)) p += bytes;
  }
  void Editor(u64 words = 1) {
    if (!speed) Skip(words * 4);
  }
  // Room for count records of size bytes each (a count read from the file).
  bool Room(u64 count, u64 size) { return Need(count * size); }
};
