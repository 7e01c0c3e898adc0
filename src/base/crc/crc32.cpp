/*
 * Computes the checksum one byte at a time from a 256-entry table built at compile time, so it is
 * usable even during static initialisation.
 */
#include "base/crc/crc32.h"

namespace {

struct Table {
  u32 v[256];
  constexpr Table() : v() {
    for (u32 i = 0; i < 256; ++i) {
      u32 c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      v[i] = c;
    }
  }
};
constexpr Table kTable;

}  // namespace

u32 CRC32::Compute(const void* bytes, u32 length) {
  const u8* p = static_cast<const u8*>(bytes);
  u32 c = 0xFFFFFFFFu;
  for (u32 i = 0; i < length; ++i) c = kTable.v[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c;  // no final inversion
}
