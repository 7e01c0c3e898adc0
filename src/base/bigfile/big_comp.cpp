/*
 * Walks chains of compressed blocks in memory and unpacks them into a caller's buffer. Small tests
 * let a reader ask whether the block at its cursor is whole, how large it is and whether it fits,
 * before one of two decoders consumes it. The lenient decoder stops quietly at a block it cannot
 * take yet, the strict one treats that as an error. Both report the byte count in the state and
 * return the new source position, so the caller advances its own cursors. The global stream flag
 * must match the data before any of these calls.
 */
#include "base/bigfile/big_comp.h"

#include <lzo/lzo1x.h>

#include <cstring>

#include "base/loader/loa_memory.h"
#include "base/log/log.h"
#include "engine/loading/loader_thread.h"

i32 BIG_gb_CompressedStream = 1;

namespace {

[[noreturn]] void DecodeError() {
  ERR_AssertFailed(0, __FILE__, __LINE__, "", "Decode error", nullptr, 1);
}

// S above D is accepted here, because a stored block may carry extra bytes; only the two upper
// limits are tested.
bool HeaderInvalid(u32 d, u32 s) { return d > BIGcomp_kMaxBlock || s > BIGcomp_kMaxStored; }

// One LZO1X decompression bounded by room; false on an LZO error. Data that
// ends before its input does (bytes left unread behind the end marker) is
// decoded all the same: the block's length check judges it.
bool Lzo(const u8* src, u32 srcLen, u8* dst, u32 room, u32* produced) {
  // In and out value: it goes in as the room at dst and comes back as the bytes written.
  lzo_uint out = room;
  int r = lzo1x_decompress_safe(src, srcLen, dst, &out, nullptr);
  *produced = static_cast<u32>(out);
  return r == LZO_E_OK || r == LZO_E_INPUT_NOT_CONSUMED;
}

// Decodes or copies the data of a block whose header has been read. A
// stored block gives its decoded size; stored bytes beyond it are skipped.
void DecodeOne(u32 d, u32 word, const u8* p, u8* q) {
  // With D = 10 and S = 12 the data is stored: 10 bytes are copied and the caller steps over all
  // 12. With S = 7 it is LZO data that must yield exactly 10 bytes.
  u32 s = word & ~BIGcomp_kTwiceBit;
  if (s < d) {
    u32 produced = 0;
    if (!BIGcomp_DecodeBlock(word, p, q, d, &produced) || produced != d) DecodeError();
  } else {
    std::memcpy(q, p, d);
  }
}

}  // namespace

i32 BIGcomp_DecodeBlock(u32 storedWord, const u8* source, u8* destination, u32 room, u32* decoded) {
  *decoded = 0;
  if (!(storedWord & BIGcomp_kTwiceBit)) return Lzo(source, storedWord, destination, room, decoded);
  // The first pass of a twice-compressed block unpacks into this temporary buffer, so the
  // intermediate form is limited to 0x20000 bytes too. It is freed whether or not a pass fails.
  u8* middle = static_cast<u8*>(LOA_MemAlloc(BIGcomp_kMaxBlock));
  u32 m = 0;
  bool ok = Lzo(source, storedWord & ~BIGcomp_kTwiceBit, middle, BIGcomp_kMaxBlock, &m) &&
            Lzo(middle, m, destination, room, decoded);
  LOA_MemFree(middle);
  return ok ? 1 : 0;
}

void BIGcomp_CheckHeader(const u8* p, u32 available) {
  // A header that is only partly present is not judged; the caller checks again after fetching
  // more.
  if (!BIG_gb_CompressedStream || available < BIGcomp_kHeaderSize) return;
  u32 d = BIGcomp_ReadWord(p);
  if (d == 0) return;
  if (HeaderInvalid(d, BIGcomp_ReadWord(p + 4) & ~BIGcomp_kTwiceBit)) DecodeError();
}

bool BIGcomp_BlockComplete(const u8* p, u32 available) {
  if (!BIG_gb_CompressedStream) return available >= BIGcomp_kMaxBlock;
  if (available < 4) return false;
  if (BIGcomp_ReadWord(p) == 0) return true;  // the end mark is 4 bytes
  if (available < BIGcomp_kHeaderSize) return false;
  u64 need = static_cast<u64>(BIGcomp_ReadWord(p + 4) & ~BIGcomp_kTwiceBit) + BIGcomp_kHeaderSize;
  return available >= need;
}

// For a compressed stream all 8 header bytes must be present, so this is not for an end mark at
// the very end of the data.
u32 BIGcomp_BlockStoredSize(const u8* p) {
  if (!BIG_gb_CompressedStream) return BIGcomp_kMaxBlock;
  return (BIGcomp_ReadWord(p + 4) & ~BIGcomp_kTwiceBit) + BIGcomp_kHeaderSize;
}

u32 BIGcomp_BlockDecodedSize(const u8* p) {
  if (!BIG_gb_CompressedStream) return BIGcomp_kMaxBlock;
  return BIGcomp_ReadWord(p) & ~BIGcomp_kTwiceBit;
}

bool BIGcomp_BlockFits(const u8* p, u32 room) {
  if (!BIG_gb_CompressedStream) return room >= BIGcomp_kMaxBlock;
  return room >= BIGcomp_BlockDecodedSize(p);
}

const u8* BIGcomp_DecodeAllAvailableBlocks(BIGcomp_tdst_State* state, const u8* end, u32 room) {
  if (!BIG_gb_CompressedStream) {
    ERR_AssertFailed(0, __FILE__, __LINE__, "", "Code not done yet!!!!", nullptr, 1);
  }
  u32 count = 0;
  const u8* p = state->puc_Source;
  u8* q = state->puc_Dest;
  while (p < end) {
    u32 available = static_cast<u32>(end - p);
    if (available < 4) break;
    u32 d = BIGcomp_ReadWord(p);
    if (d == 0) {  // end of the stream: consume the mark
      p += 4;
      break;
    }
    if (available < BIGcomp_kHeaderSize) break;
    u32 word = BIGcomp_ReadWord(p + 4);
    u32 s = word & ~BIGcomp_kTwiceBit;
    if (HeaderInvalid(d, s)) DecodeError();
    // The sum cannot wrap, since HeaderInvalid has already limited S to 0x40000 - 8.
    if (available < s + BIGcomp_kHeaderSize) break;
    // Not an error: p stays on this block, so a later call with more room can decode it.
    if (d > room) break;
    DecodeOne(d, word, p + BIGcomp_kHeaderSize, q);
    p += BIGcomp_kHeaderSize + s;
    count += d;
    q += d;
    room -= d;
    cLoader::YieldToLoader("BIGcomp_DecodeAllAvailableBlocks", 0, 0);
  }
  state->ul_Decoded = count;
  return p;
}

const u8* BIGcomp_DecodeBlocks(BIGcomp_tdst_State* state, u32 n, const u8* end, u32 room) {
  const u8* p = state->puc_Source;
  u8* q = state->puc_Dest;
  u32 count = 0;
  if (!BIG_gb_CompressedStream) {
    // The product needs 64 bits: 0x8000 pieces of 0x20000 bytes make 2^32, which would wrap to 0
    // in 32 bits and pass the test below.
    u64 bytes = static_cast<u64>(n) * BIGcomp_kMaxBlock;
    if (bytes > static_cast<u64>(end - p) || bytes > room) DecodeError();
    std::memcpy(q, p, bytes);
    state->ul_Decoded = static_cast<u32>(bytes);
    return p + bytes;
  }
  for (u32 i = 0; i < n; ++i) {
    if (end - p < 4) DecodeError();
    u32 d = BIGcomp_ReadWord(p);
    p += 4;
    // An end mark before the nth block is no error; ul_Decoded then simply covers fewer blocks.
    if (d == 0) break;
    if (end - p < 4) DecodeError();
    u32 word = BIGcomp_ReadWord(p);
    p += 4;
    u32 s = word & ~BIGcomp_kTwiceBit;
    if (HeaderInvalid(d, s) || static_cast<u64>(end - p) < s || d > room) DecodeError();
    DecodeOne(d, word, p, q);
    count += d;
    q += d;
    room -= d;
    p += s;
  }
  state->ul_Decoded = count;
  return p;
}
