// Reads of bigfile entries, plain and in speed mode.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/bigfile/big_comp.h"
#include "base/bigfile/big_stream.h"
#include "base/bigfile/big_streambuf.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loa_memory.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "engine/eng/eng.h"
#include "engine/loading/loader_thread.h"
#include "platform/crt.h"

i32 LOA_gi_SpeedMode = 0;
// Capacity of the decode buffer for the current stream; LOA_BeginSpeedMode resets it to 0 and sets
// it only when the stream is found.
i32 BIG_gi_ReadSize = 0;
// Bytes of the current stream that have not yet been fetched into staging; at 0 an incomplete
// block can no longer be completed.
u32 BIG_si_BinFileSize = 0;
u8 LOA_gb_StreamStarted = 0;

namespace {

// Links are followed at most this deep; a deeper chain (a link loop) reads
// as a link to no entry.
constexpr u32 kMaxLinkDepth = 16;

[[noreturn]] void Stop(const char* message) {
  ERR_AssertFailed(0, __FILE__, __LINE__, "", message, nullptr, 1);
}

[[noreturn]] void StopFormatted(const char* fmt, u32 value) {
  char text[256];
  plat::Format(text, sizeof text, fmt, value);
  Stop(text);
}

// Temporary read buffer: only grows, freed when the game quits.
u8* g_tmp = nullptr;
u32 g_tmpSize = 0;

// Stream state of the streaming path.
struct StreamState {
  // The bytes from readOffset to decodedEnd are decoded but not yet handed out. In staging, cursor
  // marks the next block to decode and stagingFill counts from stagingStart. The fields from
  // position on are set when speed mode begins and outlive the buffers' contents.
  u8* decode = nullptr;  // null until the first stream read
  u32 readOffset = 0;
  u32 decodedEnd = 0;
  u8* stagingBase = nullptr;
  u8* stagingStart = nullptr;  // null: none
  u32 stagingFill = 0;
  const u8* cursor = nullptr;
  u32 position = 0;
  u32 sizeOverride = BIG_kNone;
  u32 lastKey = 0;
};
StreamState g_stream;
alignas(16) u8 g_decodeBuffer[BIG_kDecodeBufferSize];
alignas(16) u8 g_stagingBuffer[BIG_kStagingSize];

// State of the synchronous path (BIG_fread in speed mode): its own buffers,
// allocated once and kept.
struct SyncState {
  // Cleared whenever speed mode begins or ends, so the next read sets up its offsets again while
  // reusing both buffers.
  bool started = false;
  u8* decode = nullptr;
  u8* staging = nullptr;
  u32 decodedEnd = 0;
  u32 readOffset = 0;
  u32 stagingFill = 0;
  u32 cursor = 0;     // offset in staging of the next block
  u64 streamEnd = 0;  // file offset where the stream ends
  u64 nextFetch = 0;  // file offset of the first byte not yet in staging
};
SyncState g_sync;

bool SpeedModeOn() { return LOA_gb_DynamicLoading && LOA_gi_SpeedMode == LOA_kSpeedModeOn; }

void Yield(const char* label, i32 step) {
  if (LOA_gb_DynamicLoading) cLoader::YieldToLoader(label, step, 0);
}

void SeekOrStop(u32 position) {
  if (BIG_fseek(BIG_gst.h_CLibFileHandle, static_cast<i32>(position), SEEK_SET) != 0) {
    Stop("fseek error");
  }
}

// Unbuffered read of the bigfile's descriptor at the current position.
bool RawRead(void* buffer, u32 size) {
  int fd = fileno(BIG_gst.h_CLibFileHandle);
  u8* p = static_cast<u8*>(buffer);
  // One read may return less than asked, for example 60 of 100 bytes, so the loop asks for the
  // other 40. End of file counts as failure.
  while (size) {
    ssize_t got = ::read(fd, p, size);
    if (got <= 0) return false;
    p += got;
    size -= static_cast<u32>(got);
  }
  return true;
}

// Reads up to size bytes at a file offset; returns the count.
u32 RawReadAt(u64 offset, void* buffer, u32 size) {
  // pread leaves the descriptor's position alone, so the synchronous path does not depend on seeks
  // and does not disturb them.
  ssize_t got = ::pread(fileno(BIG_gst.h_CLibFileHandle), buffer, size, static_cast<off_t>(offset));
  return got > 0 ? static_cast<u32>(got) : 0;
}

// An entry of this length at position must lie inside the file; a longer
// one is a short read.
void CheckEntry(u32 position, u32 length) {
  // The 4 is the length word in front of the data. The sum is made in 64 bits so that a huge
  // length cannot wrap past the test.
  if (static_cast<u64>(position) + 4 + length > BIG_gst.ull_FileSize) {
    Stop("Error while reading file");
  }
}

u32 ReadLengthWord(u32 position) {
  SeekOrStop(position);
  u8 word[4];
  if (!BIG_fread(word, 4, BIG_gst.h_CLibFileHandle)) Stop("Error while reading file");
  return BIGcomp_ReadWord(word);
}

// Returns the shared temporary buffer, not a copy: the next read through it overwrites the result.
// A link is followed by calling itself with the target's position, and outLength then ends up with
// the target's length.
u8* ReadFileDepth(u32 position, u32* outLength, i32 follow, u32 depth) {
  SeekOrStop(position);
  u8* buffer = BIG_GetTmpBuffer(4);
  if (!BIG_fread(buffer, 4, BIG_gst.h_CLibFileHandle)) Stop("Error while reading file");
  u32 word = BIGcomp_ReadWord(buffer);
  bool link = (word & BIG_kLinkBit) != 0;
  u32 length = word & ~BIG_kLinkBit;
  if (outLength) *outLength = length;
  // In speed mode the bytes come from the stream, so position says nothing about where they end.
  if (!SpeedModeOn()) CheckEntry(position, length);
  // May move the buffer, which is fine because the length word has already been decoded. The extra
  // byte holds the terminating zero.
  buffer = BIG_GetTmpBuffer(length + 1);
  if (length && !BIG_fread(buffer, length, BIG_gst.h_CLibFileHandle)) {
    Stop("Error while reading file");
  }
  buffer[length] = 0;
  if (link && follow) {
    // The key is taken out before the recursive call reuses the same buffer for the target.
    u32 p = depth < kMaxLinkDepth ? BIG_KeyToPos(BIG_LinkKey(buffer, length)) : BIG_kNone;
    if (p != BIG_kNone) return ReadFileDepth(p, outLength, 1, depth + 1);
    // A link that leads nowhere reports length 0, although the buffer still holds the link's own
    // data.
    if (outLength) *outLength = 0;
  }
  return buffer;
}

// Like ReadFileDepth, but into fresh memory that passes to the caller. An empty entry gives null
// with length 0, and a chain that is too deep stops the program instead of reading as empty.
u8* ReadFileAllocDepth(u32 position, u32* outLength, i32 follow, u32 depth) {
  u32 word = ReadLengthWord(position);
  u32 length = word & ~BIG_kLinkBit;
  if (outLength) *outLength = length;
  if (!SpeedModeOn()) CheckEntry(position, length);
  u8* data = nullptr;
  if (length) {
    data = static_cast<u8*>(LOA_MemTryAlloc(length + 1));
    if (!data) Stop("Not enough memory");
    if (!BIG_fread(data, length, BIG_gst.h_CLibFileHandle)) Stop("Error while reading file");
    data[length] = 0;
  }
  if ((word & BIG_kLinkBit) && follow) {
    // The key must be read before the link's data is freed.
    u32 key = BIG_LinkKey(data, length);
    LOA_MemFree(data);
    if (depth >= kMaxLinkDepth) Stop("fseek error");
    return ReadFileAllocDepth(BIG_KeyToPos(key), outLength, 1, depth + 1);
  }
  return data;
}

// Decodes every available block at the stream's decode cursor into the
// decode buffer behind the decoded bytes.
void DecodeAvailable() {
  BIGcomp_tdst_State st;
  st.puc_Source = g_stream.cursor;
  st.puc_Dest = g_stream.decode + g_stream.decodedEnd;
  // The room passed is what remains behind the decoded bytes, so unread data is not overwritten.
  // The cursor stays on the first block that was incomplete or did not fit.
  g_stream.cursor =
      BIGcomp_DecodeAllAvailableBlocks(&st, g_stream.stagingStart + g_stream.stagingFill,
                                       static_cast<u32>(BIG_gi_ReadSize) - g_stream.decodedEnd);
  g_stream.decodedEnd += st.ul_Decoded;
}

void SubtractFetched(u32 n) {
  // Stops at 0 instead of wrapping, which would make a finished stream look almost endless.
  BIG_si_BinFileSize = BIG_si_BinFileSize > n ? BIG_si_BinFileSize - n : 0;
}

// The first stream read after the start: fetches the first chunk behind the
// length word and decodes what it holds.
void FirstStreamRead() {
  g_stream.decode = g_decodeBuffer;
  g_stream.stagingBase = g_stream.stagingStart = g_stagingBuffer;
  // Waits only for the 4 bytes of the length word but takes up to a whole chunk if it is there.
  u32 got = GetDataFromStreamingBuffer(4, g_stagingBuffer, BIG_kStreamFirstChunk);
  // The size counts from the stream's position and so includes this word: a size of 100 means 96
  // bytes of blocks.
  BIG_si_BinFileSize = BIGcomp_ReadWord(g_stagingBuffer);
  if (g_stream.sizeOverride != BIG_kNone) BIG_si_BinFileSize = g_stream.sizeOverride;
  // The stream cannot deliver more than the file holds behind its position.
  if (static_cast<u64>(g_stream.position) + BIG_si_BinFileSize > BIG_gst.ull_FileSize) {
    Stop("Error while reading file");
  }
  BIG_StreamBuf_SetEnd(static_cast<u64>(g_stream.position) + BIG_si_BinFileSize);
  u32 first = std::min(BIG_si_BinFileSize, BIG_kStreamFirstChunk);
  g_stream.stagingFill = first;
  SubtractFetched(first);
  // Tops up to what the first chunk must hold. If the first fetch brought 4 bytes of a 100-byte
  // stream, the other 96 are waited for here.
  if (got < first) GetDataFromStreamingBuffer(first - got, g_stagingBuffer + got, first - got);
  g_stream.cursor = g_stagingBuffer + std::min<u32>(4, first);
  g_stream.decodedEnd = 0;
  g_stream.readOffset = 0;
  Yield("BIG_SpeedMode_freadStream", 0);
  DecodeAvailable();
  Yield("BIG_SpeedMode_freadStream", 1);
}

// Synchronous path: fills the staging buffer behind the unread bytes.
void SyncRefill() {
  // With 1000 bytes in staging and the cursor at 900, the last 100 move to the front and new data
  // is read behind them. The ranges can overlap, hence memmove.
  u32 t = g_sync.stagingFill - g_sync.cursor;
  std::memmove(g_sync.staging, g_sync.staging + g_sync.cursor, t);
  g_sync.cursor = 0;
  g_sync.stagingFill = t;
  // nextFetch advances by at most this difference, so it does not pass streamEnd and the
  // subtraction does not wrap.
  u64 left = g_sync.streamEnd - g_sync.nextFetch;
  u32 n = static_cast<u32>(std::min<u64>(left, BIG_kStreamRefill - t));
  u32 got = n ? RawReadAt(g_sync.nextFetch, g_sync.staging + t, n) : 0;
  if (got != n) Stop("Error while reading file");
  g_sync.nextFetch += n;
  g_sync.stagingFill = t + n;
}

// Decodes the next block of the synchronous path into its decode buffer.
void SyncDecodeNext() {
  u32 avail = g_sync.stagingFill - g_sync.cursor;
  BIGcomp_CheckHeader(g_sync.staging + g_sync.cursor, avail);
  // One refill is enough: a valid block fits a full refill, so a block still incomplete after it
  // means that the stream has ended.
  if (!BIGcomp_BlockComplete(g_sync.staging + g_sync.cursor, avail)) {
    SyncRefill();
    avail = g_sync.stagingFill;
    BIGcomp_CheckHeader(g_sync.staging, avail);
    if (!BIGcomp_BlockComplete(g_sync.staging, avail)) {
      StopFormatted(
          "\nReached End Of Stream. Looks like a key[%08x] was not "
          "found in the stream.\n",
          LOA_GetCurrentKey());
    }
  }
  BIGcomp_tdst_State st;
  st.puc_Source = g_sync.staging + g_sync.cursor;
  // Writes from the start of the decode buffer, so this may be called only when all its bytes have
  // been handed out.
  st.puc_Dest = g_sync.decode;
  const u8* end =
      BIGcomp_DecodeBlocks(&st, 1, g_sync.staging + g_sync.stagingFill, BIG_kDecodeBufferSize);
  g_sync.cursor = static_cast<u32>(end - g_sync.staging);
  g_sync.decodedEnd = st.ul_Decoded;
  g_sync.readOffset = 0;
  if (st.ul_Decoded == 0 && BIG_gb_CompressedStream) {
    // The end mark: nothing follows it.
    StopFormatted(
        "\nReached End Of Stream. Looks like a key[%08x] was not "
        "found in the stream.\n",
        LOA_GetCurrentKey());
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Plain reads

i32 BIG_fseek(FILE* file, i32 offset, int origin) {
  if (!file) return -1;
  // Reads go to the descriptor unbuffered, so the seek does too (the
  // buffered seek may read ahead and leave the descriptor elsewhere).
  return ::lseek(fileno(file), offset, origin) < 0 ? -1 : 0;
}

i32 BIG_fread(void* buffer, u32 size, FILE* file) {
  // In speed mode the file and its seek position are ignored: the caller gets the next bytes of
  // the stream, so reads must follow the order in which the stream was laid out.
  if (SpeedModeOn()) return BIG_SpeedMode_freadSync(buffer, size);
  if (!file || file != BIG_gst.h_CLibFileHandle) return 0;
  return RawRead(buffer, size) ? 1 : 0;
}

void BIG_ReadAt(u32 position, void* buffer, u32 length) {
  if (length == 0) return;
  SeekOrStop(position);
  if (!BIG_fread(buffer, length, BIG_gst.h_CLibFileHandle)) Stop("Error while reading file");
}

u32 BIG_GetFileLength(u32 position) {
  // The word comes from the stream here and position is not used.
  if (SpeedModeOn()) return BIGcomp_ReadWord(LOA_FetchBuffer(4)) & ~BIG_kLinkBit;
  return ReadLengthWord(position) & ~BIG_kLinkBit;
}

u8* BIG_ReadFileAlloc(u32 position, u32* outLength, i32 followLinks) {
  return ReadFileAllocDepth(position, outLength, followLinks, 0);
}

u8* BIG_ReadFile(u32 position, u32* outLength, i32 followLinks) {
  if (SpeedModeOn()) {
    u32 length = 0;
    u8* data = LOA_FetchFile(&length);
    if (outLength) *outLength = length;
    return data;
  }
  return ReadFileDepth(position, outLength, followLinks, 0);
}

u8* BIG_GetTmpBuffer(u32 size) {
  // The null test matters for a first request of size 0, which would otherwise return null.
  // Growing may move the buffer, so pointers from earlier calls must not be kept across a larger
  // request.
  if (size <= g_tmpSize && g_tmp) return g_tmp;
  g_tmp = static_cast<u8*>(LOA_MemRealloc(g_tmp, size));
  g_tmpSize = size;
  return g_tmp;
}

void BIG_FreeTmpBuffers() {
  // Does nothing until the game is quitting, so callers may call it earlier and the buffer is
  // kept.
  if (!ENG_gb_Quit) return;
  LOA_MemFree(g_tmp);
  g_tmp = nullptr;
  g_tmpSize = 0;
}

// ---------------------------------------------------------------------------
// Speed mode

u32 LOA_StreamKeyBits(u32 key) { return ((key >> 8) & 0x000F0000u) | (key & 0x0000FFFFu); }

u32 BIG_LastStreamKey() { return g_stream.lastKey; }
u32 BIG_StreamPosition() { return g_stream.position; }

// Turns a key into a stream key, resets both read paths and, if the key table knows that stream,
// starts fetching it. When the stream is not found, speed mode stays off and reads go to the file
// as usual.
void LOA_BeginSpeedMode(u32 key, i32 flag) {
  if (!LOA_gb_DynamicLoading) return;
  u32 top = key >> 24;
  // Before any stream has been chosen these requests are ignored, leaving the state as it was.
  if (g_stream.lastKey == 0 && (key == 0xFF800000u || key == 0xFF400000u || top == 0xFE)) return;
  u32 streamKey;
  if (key == 0xFF400000u) {
    // Reuses the low 20 bits of the previous stream key: after 0xFF131234 this gives 0xFF431234.
    // This is the one kind of stream read as raw pieces.
    streamKey = 0xFF400000u | (g_stream.lastKey & 0x000FFFFFu);
    BIG_gb_CompressedStream = 0;
  } else if (key == 0xFF800000u) {
    streamKey = 0xFF800000u | (g_stream.lastKey & 0x000FFFFFu);
    BIG_gb_CompressedStream = 1;
  } else if (top == 0xFE || top == 0xFD) {
    streamKey = key;
    BIG_gb_CompressedStream = 1;
  } else {
    // Key 0x03001234 gives 0xFF031234, or 0xFF131234 with the flag set.
    streamKey = 0xFF000000u | LOA_StreamKeyBits(key) | (flag ? 0x00100000u : 0);
    BIG_gb_CompressedStream = 1;
  }
  g_stream.lastKey = streamKey;
  // A null decode pointer makes the next stream read go through FirstStreamRead.
  g_stream.decode = nullptr;
  g_stream.readOffset = 0;
  g_stream.decodedEnd = 0;
  g_stream.stagingStart = nullptr;
  BIG_gi_ReadSize = 0;
  LOA_gi_SpeedMode = 0;
  g_sync.started = false;
  u32 p = LOA_SortedArray_Search(streamKey, &BIG_gst.st_KeyTable);
  if (p == BIG_kNone) return;
  g_stream.position = p;
  LOA_gi_SpeedMode = LOA_kSpeedModeOn;
  BIG_gi_ReadSize = static_cast<i32>(BIG_kDecodeBufferSize);
  g_stream.readOffset = 0;
  // Gives a size that replaces the stream's own length word, or BIG_kNone to use that word.
  g_stream.sizeOverride = LOA_SortedArray_Search(streamKey, &BIG_gst_KeyValues);
  BIG_StreamBuf_Start(p, g_stream.sizeOverride);
  BIG_StreamBuf_Pump();
  LOA_gb_StreamStarted = 1;
}

void LOA_EndSpeedMode() {
  if (!LOA_gb_DynamicLoading) return;
  if (g_stream.decode && LOA_gi_SpeedMode == LOA_kSpeedModeOn) {
    g_stream.decode = nullptr;
    g_stream.stagingStart = nullptr;
    BIG_StreamBuf_Stop();
  }
  LOA_gi_SpeedMode = 0;
  g_sync.started = false;
}

// Blocks until at least minimum bytes have arrived and never takes more than maximum. A minimum of
// 0 returns at once without reading.
u32 GetDataFromStreamingBuffer(u32 minimum, void* destination, u32 maximum) {
  u32 count = 0;
  u8* dst = static_cast<u8*>(destination);
  while (count < minimum) {
    Yield("GetDataFromStreamingBuffer", 0);
    u32 got = BIG_StreamBuf_Read(dst + count, maximum - count);
    // Pumped after each read so that the space just emptied can be filled again while this loop
    // waits.
    BIG_StreamBuf_Pump();
    count += got;
    // A stream that has nothing more to give would be waited for in vain.
    if (!got && count < minimum && BIG_StreamBuf_Exhausted()) Stop("Error while reading file");
  }
  return count;
}

// Hands out a pointer into the decode buffer instead of copying. It holds only until a later call,
// which may move or overwrite those bytes.
i32 BIG_SpeedMode_freadStream(u8** out, u32 size) {
  if (!g_stream.decode) FirstStreamRead();
  StreamState& s = g_stream;
  if (static_cast<u64>(s.readOffset) + size <= s.decodedEnd) {
    *out = s.decode + s.readOffset;
    s.readOffset += size;
    return 1;
  }
  // Suppose 100 decoded bytes are left and 300 are wanted: the 100 move to the front, blocks are
  // decoded behind them until at least 300 are there, and the caller gets one unbroken range from
  // the start.
  u32 tail = s.decodedEnd - s.readOffset;
  std::memmove(s.decode, s.decode + s.readOffset, tail);
  s.decodedEnd = tail;
  s.readOffset = 0;
  // The result must lie in the buffer in one piece, so a larger request could not be met by
  // decoding more.
  if (size > static_cast<u32>(BIG_gi_ReadSize)) {
    StopFormatted(
        "Decompression Buffer not big enough. Need %d bytes to go "
        "through decompression.",
        size);
  }
  while (s.decodedEnd < size) {
    u32 avail = static_cast<u32>(s.stagingStart + s.stagingFill - s.cursor);
    BIGcomp_CheckHeader(s.cursor, avail);
    if (!BIGcomp_BlockComplete(s.cursor, avail)) {
      // Nothing is left to fetch, so the incomplete block cannot be completed.
      if (BIG_si_BinFileSize == 0) {
        StopFormatted(
            "\nReached End Of Stream. Looks like a key[%08x] was not "
            "found in the stream.\n",
            LOA_GetCurrentKey());
      }
      u32 t = avail;
      std::memmove(s.stagingBase, s.cursor, t);
      u32 n = std::min(BIG_si_BinFileSize, BIG_kStreamRefill - t);
      // Minimum and maximum are equal, so the whole refill is waited for.
      GetDataFromStreamingBuffer(n, s.stagingBase + t, n);
      SubtractFetched(n);
      s.stagingStart = s.stagingBase;
      s.cursor = s.stagingBase;
      s.stagingFill = t + n;
      avail = s.stagingFill;
      BIGcomp_CheckHeader(s.cursor, avail);
    }
    if (avail >= 4) {
      u32 d = BIGcomp_BlockDecodedSize(s.cursor);
      // DecodeAvailable leaves a block that does not fit without complaint, so without this test
      // the loop would spin forever on it.
      if (d > static_cast<u32>(BIG_gi_ReadSize) - s.decodedEnd) {
        StopFormatted("Read Buffer not big enough. Need %d bytes..", d + s.decodedEnd);
      }
    }
    Yield("BIG_SpeedMode_freadStream", 2);
    DecodeAvailable();
  }
  *out = s.decode;
  s.readOffset = size;
  return 1;
}

// Copies into the caller's buffer, so unlike the stream path a request may be larger than the
// decode buffer and span several blocks.
i32 BIG_SpeedMode_freadSync(void* buffer, u32 size) {
  SyncState& s = g_sync;
  if (!s.started) {
    if (!s.decode) s.decode = static_cast<u8*>(LOA_MemAlloc(BIG_kDecodeBufferSize));
    if (!s.staging) s.staging = static_cast<u8*>(LOA_MemAlloc(BIG_kStagingSize));
    u8 word[4];
    if (RawReadAt(g_stream.position, word, 4) != 4) Stop("Error while reading file");
    u32 size32 = BIGcomp_ReadWord(word);
    if (g_stream.sizeOverride != BIG_kNone) size32 = g_stream.sizeOverride;
    // A size that runs past the end of the file is cut to it, where FirstStreamRead stops with an
    // error.
    s.streamEnd = std::min<u64>(static_cast<u64>(g_stream.position) + size32, BIG_gst.ull_FileSize);
    // Skips the length word, or less if the stream is shorter than 4 bytes.
    s.nextFetch = static_cast<u64>(g_stream.position) + std::min<u32>(4, size32);
    s.stagingFill = 0;
    s.cursor = 0;
    s.decodedEnd = 0;
    s.readOffset = 0;
    s.started = true;
    SyncRefill();
    SyncDecodeNext();
  }
  u8* dst = static_cast<u8*>(buffer);
  while (size) {
    if (s.readOffset == s.decodedEnd) SyncDecodeNext();
    // With 100 decoded bytes left and 300 wanted, this pass copies 100 and the next one decodes
    // another block for the remaining 200.
    u32 n = std::min(size, s.decodedEnd - s.readOffset);
    std::memcpy(dst, s.decode + s.readOffset, n);
    s.readOffset += n;
    dst += n;
    size -= n;
  }
  return 1;
}
