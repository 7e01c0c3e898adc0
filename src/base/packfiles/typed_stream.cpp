/*
 * Turns typed reads into byte reads of the matching width. The size of a kind picks the
 * StreamReader call, and the listener hears of the read before any byte moves. Apart from bools,
 * values are stored just as the reader delivers them.
 */
#include "base/packfiles/typed_stream.h"

namespace zor {

u32 TypedInputStream::ReadArray(u32 kind, void* out, u32 count, u32 stride) {
  for (u32 i = 0; i < count; ++i) Read(kind, static_cast<u8*>(out) + static_cast<size_t>(i) * stride);
  return count;
}

u32 TypedStreamReader::KindSize(u32 kind) {
  switch (kind) {
    case kTypedU8:
    case kTypedI8:
    case kTypedBool:
    case kTypedChar:
      return 1;
    case kTypedU16:
    case kTypedI16:
      return 2;
    case kTypedU32:
    case kTypedI32:
    case kTypedFloat:
      return 4;
    // The 64-bit integers and the double land here, as does any kind outside the enum.
    default:
      return 8;
  }
}

void TypedStreamReader::Read(u32 kind, void* out) {
  Report(kind, 1);
  switch (KindSize(kind)) {
    case 1:
      reader_->ReadByte(static_cast<u8*>(out));
      if (kind == kTypedBool) *static_cast<u8*>(out) = *static_cast<u8*>(out) != 0;
      break;
    case 2:
      reader_->Read16(out);
      break;
    case 4:
      reader_->Read32(out);
      break;
    default:
      reader_->Read64(out);
      break;
  }
}

u32 TypedStreamReader::ReadArray(u32 kind, void* out, u32 count, u32 stride) {
  // One report carries the whole count, where value-by-value calls of Read would send one report
  // each.
  Report(kind, count);
  u32 n;
  switch (KindSize(kind)) {
    case 1:
      n = reader_->ReadArray8(static_cast<u8*>(out), count, stride);
      if (kind == kTypedBool) {
        for (u32 i = 0; i < n; ++i) {
          u8* b = static_cast<u8*>(out) + static_cast<size_t>(i) * stride;
          *b = *b != 0;
        }
      }
      return n;
    case 2:
      return reader_->ReadArray16(out, count, stride);
    case 4:
      return reader_->ReadArray32(out, count, stride);
    default:
      return reader_->ReadArray64(out, count, stride);
  }
}

}  // namespace zor
