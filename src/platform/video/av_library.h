// The movie libraries (libavformat, libavcodec, libswscale, libavutil) are
// opened the first time a movie is, not when the program starts: most runs
// and every program that never plays a movie skip loading them and the
// hundred-odd libraries they pull in.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace plat::av {

// Every entry point the movie player and the tools' movie writer call.
#define PLAT_AV_FUNCTIONS(X)                                                                   \
  X(avutil, av_dict_free) X(avutil, av_dict_set) X(avutil, av_frame_alloc)                     \
  X(avutil, av_frame_free) X(avutil, av_frame_unref) X(avutil, av_get_packed_sample_fmt)       \
  X(avutil, av_log_set_level) X(avutil, av_sample_fmt_is_planar)                               \
  X(avcodec, av_packet_alloc) X(avcodec, av_packet_clone) X(avcodec, av_packet_free)           \
  X(avcodec, av_packet_unref) X(avcodec, avcodec_alloc_context3)                               \
  X(avcodec, avcodec_find_decoder) X(avcodec, avcodec_flush_buffers)                           \
  X(avcodec, avcodec_free_context) X(avcodec, avcodec_open2)                                   \
  X(avcodec, avcodec_parameters_to_context) X(avcodec, avcodec_receive_frame)                  \
  X(avcodec, avcodec_send_packet) X(avformat, av_find_best_stream) X(avformat, av_read_frame)  \
  X(avformat, avformat_alloc_context) X(avformat, avformat_close_input)                        \
  X(avformat, avformat_find_stream_info) X(avformat, avformat_open_input)                      \
  X(avformat, avformat_seek_file) X(swscale, sws_freeContext) X(swscale, sws_getCachedContext) \
  X(swscale, sws_scale)                                                                        \
  /* The movie writer of the tools. */                                                         \
  X(avutil, av_channel_layout_default) X(avutil, av_frame_get_buffer)                          \
  X(avutil, av_frame_make_writable) X(avcodec, av_packet_rescale_ts)                           \
  X(avcodec, avcodec_find_encoder) X(avcodec, avcodec_parameters_from_context)                 \
  X(avcodec, avcodec_receive_packet) X(avcodec, avcodec_send_frame)                            \
  X(avformat, av_interleaved_write_frame) X(avformat, av_write_trailer)                        \
  X(avformat, avformat_alloc_output_context2) X(avformat, avformat_free_context)               \
  X(avformat, avformat_new_stream) X(avformat, avformat_write_header) X(avformat, avio_closep) \
  X(avformat, avio_open)

struct Api {
#define PLAT_AV_MEMBER(lib, name) decltype(&::name) name;
  PLAT_AV_FUNCTIONS(PLAT_AV_MEMBER)
#undef PLAT_AV_MEMBER
};

// The loaded entry points, or null when a library or one of its entry
// points is missing (the reason is printed once to the error stream).
// Thread-safe; the libraries stay loaded until the program ends.
const Api* Load();

}  // namespace plat::av
