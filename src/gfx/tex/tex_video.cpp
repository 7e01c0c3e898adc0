// Video textures: frames of an MPEG video stored in the bigfile, decoded by
// the platform's MPEG decoder and scaled into the texture's pixels.
#include <cstring>

#include "base/bigfile/bigfile.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "gfx/tex/tex.h"
#include "platform/mpeg_video.h"

namespace {

// Streams an MPEG video out of the bigfile into the platform decoder and copies each decoded
// picture, scaled, into a texture. TEX_VideoCreate turns the key into a byte range and opens the
// decoder with two callbacks: ReadChunk hands out the next bytes and Rewind goes back to the first
// one, both through the cursor in Video. TEX_VideoUpdate decodes and scales one picture, and
// TEX_VideoFree closes the decoder before it frees the Video that the callbacks work on.
constexpr u32 kDecoderOptions = 3072;
constexpr u32 kReadChunk = 2048;

struct Video {
  u32 ul_Key;
  i32 l_Position;  // -1: the key is not in the bigfile
  u32 ul_Cursor;
  // One past the last byte: the stream is the range from ul_Start up to, but not including,
  // ul_End.
  u32 ul_End;
  u32 ul_Start;
  plat::MpegVideoParams st_Params;
  plat::MpegVideo* pst_Decoder;
  u8 b_Logged;
};

u32 ReadWord(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

u32 ReadChunk(void* user, u8* buffer, u32 max) {
  auto* v = static_cast<Video*>(user);
  if (v->l_Position == -1 || v->ul_Cursor >= v->ul_End) return 0;
  u32 n = v->ul_End - v->ul_Cursor;
  if (n > kReadChunk) n = kReadChunk;
  // The smallest limit wins: with 5000 bytes left and a max of 4096, successive calls give 2048,
  // 2048 and 904 bytes, then 0.
  if (n > max) n = max;
  BIG_ReadAt(v->ul_Cursor, buffer, n);
  v->ul_Cursor += n;
  return n;
}

void Rewind(void* user) {
  auto* v = static_cast<Video*>(user);
  v->ul_Cursor = v->ul_Start;
}

}  // namespace

void* TEX_VideoCreate(const u8* data, u32 length, u16, u16) {
  auto* v = static_cast<Video*>(MEM_AllocZeroed(sizeof(Video)));
  v->ul_Key = 0xFFFFFFFFu;
  v->l_Position = -1;
  // The data starts with its own length, then the key; on a mismatch the video keeps position -1
  // and updates return 0.
  if (data && length >= 8 && ReadWord(data) == length) {
    v->ul_Key = ReadWord(data + 4);
    // Only a key of the bigfile's own table names a range of it.
    const u32 pos = LOA_SortedArray_Search(v->ul_Key, &BIG_gst.st_KeyTable);
    const u64 size = BIG_gst.ull_FileSize;
    // The sum is done in 64 bits so that a position near the top of the 32-bit range cannot wrap
    // and pass the test.
    if (pos != BIG_kNone && static_cast<u64>(pos) + 4 <= size) {
      u8 word[4];
      BIG_ReadAt(pos, word, 4);
      const u32 bytes = ReadWord(word) & ~BIG_kLinkBit;
      // The whole payload must lie inside the file, and the position must fit the signed
      // l_Position, whose -1 is taken.
      if (static_cast<u64>(pos) + 4 + bytes <= size && pos <= 0x7FFFFFFFu) {
        v->l_Position = static_cast<i32>(pos);
        v->ul_Start = v->ul_Cursor = pos + 4;
        v->ul_End = pos + 4 + bytes;
      }
    }
  }
  if (v->l_Position != -1) {
    v->st_Params.ul_Options = kDecoderOptions;
    v->st_Params.Read = ReadChunk;
    v->st_Params.Rewind = Rewind;
    v->st_Params.p_User = v;
    v->pst_Decoder = plat::MpegVideoOpen(&v->st_Params);
  }
  return v;
}

i32 TEX_VideoUpdate(TEX_tdst_Procedural* instance) {
  auto* v = static_cast<Video*>(instance->p_KindObject);
  if (!v || v->l_Position == -1 || !v->pst_Decoder) return 0;
  if (!plat::MpegVideoDecode(v->pst_Decoder)) {
    // b_Logged limits the message to one per video, as a failed decoder may be asked again on
    // later updates.
    if (plat::MpegVideoFailed(v->pst_Decoder) && !v->b_Logged) {
      v->b_Logged = 1;
      LOG_Printf("[Error] TEX_VideoUpdate() - video %08X cannot be decoded\n", v->ul_Key);
    }
    return 0;
  }
  if (!instance->pul_Pixels) return 0;
  TEX_ScaleNearest(instance->pul_Pixels, instance->uw_Width, instance->uw_Height, v->st_Params.pul_Pixels,
                   v->st_Params.ul_Width, v->st_Params.ul_Height);
  return 1;
}

void TEX_VideoFree(TEX_tdst_Procedural* instance) {
  auto* v = static_cast<Video*>(instance->p_KindObject);
  if (!v) return;
  plat::MpegVideoClose(v->pst_Decoder);
  MEM_Free(v);
  instance->p_KindObject = nullptr;
}
