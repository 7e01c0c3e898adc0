/*
 * Encodes a test movie into a Matroska file: a plain coloured picture with a bar moving across it,
 * and one stereo sine track per requested tone. WriteMovie sets up the encoders, writes the
 * header, then makes each picture and the sound that belongs to its time. Drain passes every frame
 * through its encoder to the muxer. The libraries must be loaded before Av is used, all streams
 * must exist before the header, and the encoders must be flushed before the trailer.
 */
#include "video/movie_writer.h"

#include <cmath>
#include <memory>

#include "platform/video/av_library.h"

namespace videotool {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kSamplesPerPacket = 1024;
constexpr double kPi = 3.14159265358979323846;

// Only called once WriteMovie has loaded the libraries.
const plat::av::Api& Av() { return *plat::av::Load(); }

// Owns the encoder context only. The stream belongs to the format context and is freed with it.
struct Track {
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  ~Track() { Av().avcodec_free_context(&codec); }
};

// Returns false so that a caller can report and leave in one statement; error may be null.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Sends a frame (null: the end) and writes every packet that comes out.
bool Drain(AVFormatContext* out, Track* t, AVFrame* frame) {
  if (Av().avcodec_send_frame(t->codec, frame) < 0) return false;
  AVPacket* p = Av().av_packet_alloc();
  bool ok = true;
  for (;;) {
    const int r = Av().avcodec_receive_packet(t->codec, p);
    // EAGAIN means that the encoder wants another frame first, EOF that it is empty after the
    // flush. Both end the loop as a success.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) {
      ok = false;
      break;
    }
    // The muxer may have changed the stream's time base when the header was written, so encoder
    // ticks must be converted. At 25 frames a second, tick 10 becomes 400 in a stream counting
    // milliseconds.
    Av().av_packet_rescale_ts(p, t->codec->time_base, t->stream->time_base);
    p->stream_index = t->stream->index;
    // The call takes over the packet's data and leaves it blank, so the same packet can be filled
    // again.
    if (Av().av_interleaved_write_frame(out, p) < 0) {
      ok = false;
      break;
    }
  }
  Av().av_packet_free(&p);
  return ok;
}

}  // namespace

bool WriteMovie(const std::string& path, const MovieSpec& shape, std::string* error) {
  // YUV 4:2:0 stores colour at half size both ways, hence the even sides. The rate is used as a
  // divisor below.
  if (shape.width < 2 || shape.height < 2 || shape.width % 2 || shape.height % 2 || shape.rate == 0)
    return Fail(error, "the picture needs even sides and a frame rate");
  if (!plat::av::Load()) return Fail(error, "the movie libraries cannot be opened");
  Av().av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* out = nullptr;
  if (Av().avformat_alloc_output_context2(&out, nullptr, "matroska", path.c_str()) < 0 || !out)
    return Fail(error, "no Matroska muxer");
  // Declared before the tracks so that it is destroyed after them. It closes the file on every
  // return, including the early ones; pb is null until avio_open succeeds.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> guard(out, [](AVFormatContext* c) {
    if (c->pb) Av().avio_closep(&c->pb);
    Av().avformat_free_context(c);
  });

  Track video;
  const AVCodec* vc = Av().avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!vc) return Fail(error, "no MPEG-4 encoder");
  video.stream = Av().avformat_new_stream(out, nullptr);
  video.codec = Av().avcodec_alloc_context3(vc);
  video.codec->width = static_cast<int>(shape.width);
  video.codec->height = static_cast<int>(shape.height);
  video.codec->time_base = {1, static_cast<int>(shape.rate)};
  video.codec->framerate = {static_cast<int>(shape.rate), 1};
  video.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  video.codec->gop_size = 12;
  // Asks for a fixed quantiser of 3 rather than a bit rate; the value counts only together with
  // the QSCALE flag.
  video.codec->global_quality = FF_QP2LAMBDA * 3;
  video.codec->flags |= AV_CODEC_FLAG_QSCALE;
  // Puts the codec headers into the stream parameters instead of the packets. The flag must be set
  // before the encoder is opened.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) video.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (Av().avcodec_open2(video.codec, vc, nullptr) < 0) return Fail(error, "the picture encoder refused the settings");
  // Copied after opening, because the encoder fills in its extra data then.
  Av().avcodec_parameters_from_context(video.stream->codecpar, video.codec);
  video.stream->time_base = video.codec->time_base;
  video.stream->avg_frame_rate = video.codec->framerate;

  std::vector<std::unique_ptr<Track>> audio;
  const AVCodec* ac = Av().avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  for (size_t i = 0; i < shape.toneHz.size(); ++i) {
    if (!ac) return Fail(error, "no PCM encoder");
    auto t = std::make_unique<Track>();
    t->stream = Av().avformat_new_stream(out, nullptr);
    t->codec = Av().avcodec_alloc_context3(ac);
    t->codec->sample_rate = kSampleRate;
    t->codec->sample_fmt = AV_SAMPLE_FMT_S16;
    Av().av_channel_layout_default(&t->codec->ch_layout, 2);
    t->codec->time_base = {1, kSampleRate};
    if (Av().avcodec_open2(t->codec, ac, nullptr) < 0) return Fail(error, "the sound encoder refused the settings");
    Av().avcodec_parameters_from_context(t->stream->codecpar, t->codec);
    t->stream->time_base = t->codec->time_base;
    audio.push_back(std::move(t));
  }

  if (Av().avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail(error, "cannot write " + path);
  if (Av().avformat_write_header(out, nullptr) < 0) return Fail(error, "cannot write the header");

  AVFrame* picture = Av().av_frame_alloc();
  picture->format = AV_PIX_FMT_YUV420P;
  picture->width = video.codec->width;
  picture->height = video.codec->height;
  Av().av_frame_get_buffer(picture, 0);
  AVFrame* sound = Av().av_frame_alloc();
  sound->format = AV_SAMPLE_FMT_S16;
  Av().av_channel_layout_default(&sound->ch_layout, 2);
  sound->sample_rate = kSampleRate;
  sound->nb_samples = kSamplesPerPacket;
  Av().av_frame_get_buffer(sound, 0);

  const int r = (shape.colour >> 16) & 0xFF, g = (shape.colour >> 8) & 0xFF, b = shape.colour & 0xFF;
  // Integer BT.601 conversion to limited range, where 128 rounds the division by 256. Pure red
  // 0xFF0000 gives y 82, u 91 and v 240.
  const u8 y = static_cast<u8>(16 + (66 * r + 129 * g + 25 * b + 128) / 256);
  const u8 u = static_cast<u8>(128 + (-38 * r - 74 * g + 112 * b + 128) / 256);
  const u8 v = static_cast<u8>(128 + (112 * r - 94 * g - 18 * b + 128) / 256);
  // An eighth of the width but at least 2, so a narrow picture still has a bar.
  const u32 bar = std::max(2u, shape.width / 8);
  i64 soundAt = 0;  // samples written on each track
  bool ok = true;
  for (u32 f = 0; f < shape.frames && ok; ++f) {
    // The encoder may still hold the last picture; this gives the frame its own buffer before it
    // is overwritten.
    Av().av_frame_make_writable(picture);
    // Runs from the left edge to the right edge: width 320 and 5 frames give 0, 70, 140, 210 and
    // 280. A single frame would divide by zero, so its bar stays at 0.
    const u32 barAt = shape.frames > 1 ? (shape.width - bar) * f / (shape.frames - 1) : 0;
    for (u32 row = 0; row < shape.height; ++row)
      for (u32 x = 0; x < shape.width; ++x)
        picture->data[0][row * picture->linesize[0] + x] = (x >= barAt && x < barAt + bar) ? 235 : y;
    for (u32 row = 0; row < shape.height / 2; ++row)
      for (u32 x = 0; x < shape.width / 2; ++x) {
        // Each colour sample covers two pixels each way, so x is doubled to compare. The neutral
        // 128 with luma 235 makes the bar white.
        const bool inBar = x * 2 >= barAt && x * 2 < barAt + bar;
        picture->data[1][row * picture->linesize[1] + x] = inBar ? 128 : u;
        picture->data[2][row * picture->linesize[2] + x] = inBar ? 128 : v;
      }
    picture->pts = f;
    ok = Drain(out, &video, picture);
    // The sound of this frame's time, packet by packet, on every track.
    const i64 until = static_cast<i64>(f + 1) * kSampleRate / shape.rate;
    while (ok && soundAt < until) {
      // The first 1837 samples go out as packets of 1024 and 813.
      const int n = static_cast<int>(std::min<i64>(kSamplesPerPacket, until - soundAt));
      for (size_t t = 0; t < audio.size() && ok; ++t) {
        Av().av_frame_make_writable(sound);
        sound->nb_samples = n;
        auto* data = reinterpret_cast<i16*>(sound->data[0]);
        for (int i = 0; i < n; ++i) {
          // The phase comes from the absolute sample position, so the wave runs on without a jump
          // between packets.
          const double phase = 2.0 * kPi * shape.toneHz[t] * static_cast<double>(soundAt + i) / kSampleRate;
          const i16 value = static_cast<i16>(std::lrint(8000.0 * std::sin(phase)));
          data[2 * i] = data[2 * i + 1] = value;
        }
        sound->pts = soundAt;
        ok = Drain(out, audio[t].get(), sound);
      }
      // Moved on only after all tracks got the same stretch, which keeps them in step.
      soundAt += n;
    }
  }
  // A null frame makes the encoder give up the packets it still holds.
  ok = ok && Drain(out, &video, nullptr);
  for (size_t t = 0; t < audio.size() && ok; ++t) ok = Drain(out, audio[t].get(), nullptr);
  Av().av_frame_free(&picture);
  Av().av_frame_free(&sound);
  // Also runs after a failed encode, since the header has been written by then.
  if (Av().av_write_trailer(out) < 0) ok = false;
  return ok || Fail(error, "encoding failed");
}

}  // namespace videotool
