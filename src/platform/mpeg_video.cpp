// libmpeg2 behind the video-texture decoder interface.
#include "platform/mpeg_video.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <mpeg2dec/mpeg2.h>
#include <mpeg2dec/mpeg2convert.h>
}

namespace plat {

struct MpegVideo {
  MpegVideoParams* params;
  mpeg2dec_t* decoder;
  // libmpeg2 parses straight from this memory, so it is refilled only when the parser asks for
  // more with STATE_BUFFER.
  u8 buffer[2048];
  // Backs pul_Pixels, so that pointer holds only until the next picture is copied or the decoder
  // is closed.
  std::vector<u32> pixels;
  bool failed;
};

namespace {

// Parser steps without a picture before the stream counts as broken: far
// more than any picture needs, so a stream of garbage cannot spin for ever.
constexpr u32 kMaxStepsPerPicture = 1u << 20;

// False when the parser has no picture to display yet, as can happen while the first frames are
// being reordered; decoding then simply goes on.
bool CopyPicture(MpegVideo* v, const mpeg2_info_t* info) {
  if (!info->display_fbuf || !info->sequence) return false;
  const u32 w = info->sequence->width, h = info->sequence->height;
  const u8* rgb = info->display_fbuf->buf[0];
  if (!w || !h || !rgb) return false;
  v->pixels.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < v->pixels.size(); ++i) {
    u32 word;
    std::memcpy(&word, rgb + i * 4, 4);
    // Forces the top byte to opaque: 0x00123456 becomes 0xFF123456.
    v->pixels[i] = word | 0xFF000000u;
  }
  v->params->ul_Width = w;
  v->params->ul_Height = h;
  v->params->pul_Pixels = v->pixels.data();
  return true;
}

}  // namespace

// The decoder keeps the params pointer and uses it on every decode, so the caller's struct must
// outlive it.
MpegVideo* MpegVideoOpen(MpegVideoParams* params) {
  if (!params || !params->Read || !params->Rewind) return nullptr;
  mpeg2dec_t* decoder = mpeg2_init();
  if (!decoder) return nullptr;
  auto* v = new MpegVideo{};
  v->params = params;
  v->decoder = decoder;
  params->ul_Width = params->ul_Height = 0;
  params->pul_Pixels = nullptr;
  return v;
}

i32 MpegVideoDecode(MpegVideo* v) {
  if (!v || v->failed) return 0;
  // Fetched once: libmpeg2 refills this same struct as parsing moves on.
  const mpeg2_info_t* info = mpeg2_info(v->decoder);
  bool pictureSinceRewind = false, rewound = false;
  for (u32 step = 0; step < kMaxStepsPerPicture; ++step) {
    switch (mpeg2_parse(v->decoder)) {
      case STATE_BUFFER: {
        u32 n = v->params->Read(v->params->p_User, v->buffer, sizeof v->buffer);
        if (n > sizeof v->buffer) n = sizeof v->buffer;
        if (n == 0) {
          // A whole pass from the start with no picture: nothing to show.
          if (rewound && !pictureSinceRewind) {
            v->failed = true;
            return 0;
          }
          v->params->Rewind(v->params->p_User);
          // The full reset drops the old sequence state, so parsing starts afresh from the
          // stream's first sequence header.
          mpeg2_reset(v->decoder, 1);
          rewound = true;
          pictureSinceRewind = false;
          continue;
        }
        mpeg2_buffer(v->decoder, v->buffer, v->buffer + n);
        break;
      }
      case STATE_SEQUENCE:
        // The RGB conversion has to be chosen at the sequence header, before libmpeg2 sets up its
        // frame buffers.
        mpeg2_convert(v->decoder, mpeg2convert_rgb32, nullptr);
        break;
      case STATE_SLICE:
      case STATE_END:
      case STATE_INVALID_END:
        if (CopyPicture(v, info)) return 1;
        break;
      default:
        break;
    }
  }
  v->failed = true;
  return 0;
}

bool MpegVideoFailed(const MpegVideo* v) { return !v || v->failed; }

void MpegVideoClose(MpegVideo* v) {
  if (!v) return;
  mpeg2_close(v->decoder);
  delete v;
}

}  // namespace plat
