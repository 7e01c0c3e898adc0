// The MPEG-1/MPEG-2 video decoder of video textures. It reads its stream
// through the caller's read callback (at most 2048 bytes a call; 0 at the end)
// and starts the stream again through the rewind callback, so a video plays
// in a loop. Pictures come out as 32-bit 0xAARRGGBB words, opaque.
#pragma once
#include "platform/types.h"

namespace plat {

struct MpegVideoParams {
  u32 ul_Options;  // passed through unchanged
  u32 (*Read)(void* user, u8* buffer, u32 max);
  void (*Rewind)(void* user);
  void* p_User;
  // Filled by the decoder: the last picture.
  u32 ul_Width;
  u32 ul_Height;
  const u32* pul_Pixels;
};

struct MpegVideo;

MpegVideo* MpegVideoOpen(MpegVideoParams* params);
// Decodes up to the next picture: 1 when the parameters hold a new one; 0
// when none came (a stream that yields no picture from start to end, or that
// is not MPEG video, gives 0 for ever after).
i32 MpegVideoDecode(MpegVideo* video);
// Whether the decoder has given up on the stream.
bool MpegVideoFailed(const MpegVideo* video);
void MpegVideoClose(MpegVideo* video);

}  // namespace plat
