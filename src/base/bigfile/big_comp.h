// Compressed blocks of the bigfile's stream files.
//
// A compressed stream is a chain of blocks, each {u32 decoded size D, u32
// stored word (bits 0-30 stored size S, bit 31 compressed twice), S bytes}.
// S < D: LZO1X data (twice LZO1X with bit 31); S == D: stored as it is. A
// block decodes to at most 0x20000 bytes; D = 0 ends the stream (4 bytes).
// Raw streams have no headers: 0x20000-byte pieces copied unchanged.
// Header words are little-endian and read byte by byte (no alignment).
#pragma once
#include "platform/types.h"

constexpr u32 BIGcomp_kMaxBlock = 0x20000;
constexpr u32 BIGcomp_kHeaderSize = 8;
// A stored block may carry bytes beyond its decoded size (they are skipped),
// but a whole block must fit the stream's 256 KB refill.
constexpr u32 BIGcomp_kMaxStored = 2 * BIGcomp_kMaxBlock - BIGcomp_kHeaderSize;
constexpr u32 BIGcomp_kTwiceBit = 0x80000000u;

// Set for compressed streams, clear for raw ones (chosen when a stream
// starts).
extern i32 BIG_gb_CompressedStream;

struct BIGcomp_tdst_State {
  const u8* puc_Source = nullptr;  // first byte of the next block
  u8* puc_Dest = nullptr;          // where the next decoded byte goes
  u32 ul_Decoded = 0;              // bytes produced by the last call
};

// Decodes one compressed block's data (stored word decides single or double
// LZO1X) into destination, producing at most room bytes. *decoded receives
// the bytes produced. Returns 1, or 0 when the LZO data is corrupt.
i32 BIGcomp_DecodeBlock(u32 storedWord, const u8* source, u8* destination, u32 room, u32* decoded);

// Decodes every block that lies completely before end and fits in room.
// Returns the source position behind the last consumed block; state's count
// holds the bytes produced and its source and destination are left as given.
const u8* BIGcomp_DecodeAllAvailableBlocks(BIGcomp_tdst_State* state, const u8* end, u32 room);

// Decodes n blocks (raw: n pieces). A block that is not completely before
// end, or that does not fit in room, is a decode error.
const u8* BIGcomp_DecodeBlocks(BIGcomp_tdst_State* state, u32 n, const u8* end, u32 room);

// Tests on the block at p, in the form of the current stream (compressed or
// raw). available is the number of bytes present from p on.
bool BIGcomp_BlockComplete(const u8* p, u32 available);
u32 BIGcomp_BlockStoredSize(const u8* p);
u32 BIGcomp_BlockDecodedSize(const u8* p);
bool BIGcomp_BlockFits(const u8* p, u32 room);
// Stops with "Decode error" when the header at p (available bytes present)
// is there and cannot be a block: D over 0x20000, or S over D.
void BIGcomp_CheckHeader(const u8* p, u32 available);

inline u32 BIGcomp_ReadWord(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}
