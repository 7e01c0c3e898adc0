// Movies on libavformat, libavcodec and libswscale. One movie is used by one
// thread at a time; the sound goes into a streamed ring of the sound device,
// which plays on the device's own thread.
#include "platform/video/movie.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sound_device.h"

#include "platform/video/av_library.h"

namespace plat {

namespace {

std::atomic<SndDevice*> g_device{nullptr};
std::atomic<u32> g_track{0};
std::atomic<double (*)()> g_clock{nullptr};

// The movie libraries; loaded by the first open, so every playback that
// exists has them.
const av::Api& Av() { return *av::Load(); }

double PlatformSeconds() {
  return static_cast<double>(CounterNow()) / static_cast<double>(CounterFrequency());
}

double Now() {
  double (*clock)() = g_clock.load();
  return clock ? clock() : PlatformSeconds();
}

// Sound is kept this far ahead of what plays.
constexpr double kSoundLead = 0.25;
// The ring holds one second.
constexpr double kRingSeconds = 1.0;
// A movie that fell this far behind its clock starts counting again from
// the frame it shows (a stalled caller gets no burst of frames).
constexpr double kMaxLag = 0.5;
// Opening gives up after this long on a file that never ends its headers.
constexpr double kOpenSeconds = 10.0;

struct PacketQueue {
  std::deque<AVPacket*> packets;
  ~PacketQueue() { Clear(); }
  void Clear() {
    for (AVPacket* p : packets) Av().av_packet_free(&p);
    packets.clear();
  }
};

struct Codec {
  AVCodecContext* context = nullptr;
  int stream = -1;
  bool flushed = false;  // the end was sent
  ~Codec() { Av().avcodec_free_context(&context); }
};

bool OpenCodec(AVFormatContext* format, int stream, Codec* codec) {
  const AVCodecParameters* par = format->streams[stream]->codecpar;
  const AVCodec* decoder = Av().avcodec_find_decoder(par->codec_id);
  if (!decoder) return false;
  codec->context = Av().avcodec_alloc_context3(decoder);
  if (!codec->context || Av().avcodec_parameters_to_context(codec->context, par) < 0) return false;
  codec->context->thread_count = 0;  // as many as the machine has
  if (Av().avcodec_open2(codec->context, decoder, nullptr) < 0) return false;
  codec->stream = stream;
  return true;
}

// One sample of any of libavcodec's sample formats, from -1 to 1.
float SampleAt(const AVFrame* f, int channel, int index) {
  const auto fmt = static_cast<AVSampleFormat>(f->format);
  const int channels = f->ch_layout.nb_channels;
  const bool planar = Av().av_sample_fmt_is_planar(fmt);
  const int plane = planar ? channel : 0;
  const int at = planar ? index : index * channels + channel;
  const u8* data = f->extended_data[plane];
  switch (Av().av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_U8: return (static_cast<float>(data[at]) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16: {
      i16 v;
      std::memcpy(&v, data + 2 * at, 2);
      return static_cast<float>(v) / 32768.0f;
    }
    case AV_SAMPLE_FMT_S32: {
      i32 v;
      std::memcpy(&v, data + 4 * at, 4);
      return static_cast<float>(v) / 2147483648.0f;
    }
    case AV_SAMPLE_FMT_S64: {
      int64_t v;
      std::memcpy(&v, data + 8 * at, 8);
      return static_cast<float>(static_cast<double>(v) / 9223372036854775808.0);
    }
    case AV_SAMPLE_FMT_FLT: {
      float v;
      std::memcpy(&v, data + 4 * at, 4);
      return v;
    }
    case AV_SAMPLE_FMT_DBL: {
      double v;
      std::memcpy(&v, data + 8 * at, 8);
      return static_cast<float>(v);
    }
    default: return 0.0f;
  }
}

i16 ToS16(float v) {
  if (!(v == v)) return 0;
  v = std::clamp(v, -1.0f, 1.0f);
  return static_cast<i16>(std::lrint(v * 32767.0f));
}

int InterruptOpen(void* deadline) { return PlatformSeconds() > *static_cast<double*>(deadline) ? 1 : 0; }

}  // namespace

struct MoviePlayback {
  std::string path;
  AVFormatContext* format = nullptr;
  double openDeadline = 0;
  Codec video;
  Codec audio;
  PacketQueue videoPackets;
  PacketQueue audioPackets;
  bool endOfFile = false;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  std::vector<u8> picture;  // the decoded frame, BGRA, Width x 4 bytes a row
  bool hasPicture = false;
  bool rewind = false;      // the next decode starts the movie again

  // Frames shown before the current pass (loops).
  u64 framesBefore = 0;
  // Platform clock: the time frame 1 of the first pass was due.
  double clockStart = 0;
  bool clockStarted = false;

  // Sound.
  SndDevice* device = nullptr;
  std::unique_ptr<SndBuffer> ring;
  u32 ringBytes = 0;
  u32 writeOffset = 0;
  u64 written = 0;     // bytes written into the ring
  u32 rate = 0;
  bool soundDone = false;  // the track ended and everything written played
  double soundBase = 0;     // movie time of the ring's first byte
  double soundEndTime = 0;
  std::vector<i16> pending;  // converted samples not written yet (stereo)
  std::vector<i32> volumes;  // per sound track
  i32 track = -1;            // index among the sound tracks
  std::vector<int> tracks;   // the streams of the sound tracks
  u32 chosen = 0;            // the track to play
  bool soundTried = false;

  ~MoviePlayback() {
    if (ring) ring->Stop();
    Av().sws_freeContext(scaler);
    Av().av_frame_free(&frame);
    Av().av_packet_free(&packet);
    videoPackets.Clear();
    audioPackets.Clear();
    Av().avformat_close_input(&format);
  }

  // The next packet of a stream, reading the file on; null at its end.
  AVPacket* NextPacket(int stream) {
    PacketQueue& mine = stream == video.stream ? videoPackets : audioPackets;
    PacketQueue& other = stream == video.stream ? audioPackets : videoPackets;
    const int otherStream = stream == video.stream ? audio.stream : video.stream;
    while (mine.packets.empty() && !endOfFile) {
      if (Av().av_read_frame(format, packet) < 0) {
        endOfFile = true;
        break;
      }
      if (packet->stream_index == stream) {
        mine.packets.push_back(Av().av_packet_clone(packet));
      } else if (packet->stream_index == otherStream && otherStream >= 0) {
        other.packets.push_back(Av().av_packet_clone(packet));
      }
      Av().av_packet_unref(packet);
    }
    if (mine.packets.empty()) return nullptr;
    AVPacket* p = mine.packets.front();
    mine.packets.pop_front();
    return p;
  }

  // The next decoded frame of a codec into frame; false at its end.
  bool Receive(Codec* codec) {
    for (;;) {
      const int r = Av().avcodec_receive_frame(codec->context, frame);
      if (r == 0) return true;
      if (r != AVERROR(EAGAIN)) return false;
      if (codec->flushed) return false;
      AVPacket* p = NextPacket(codec->stream);
      if (!p) {
        Av().avcodec_send_packet(codec->context, nullptr);
        codec->flushed = true;
        continue;
      }
      const int s = Av().avcodec_send_packet(codec->context, p);
      Av().av_packet_free(&p);
      if (s < 0 && s != AVERROR(EAGAIN) && s != AVERROR_INVALIDDATA) return false;
    }
  }

  // Opens the file as a local file only: a name is never taken for a
  // network address or another protocol, and nothing the file names is
  // fetched from elsewhere. Frees the context on failure.
  bool OpenInput(AVFormatContext** context) {
    AVDictionary* options = nullptr;
    Av().av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path;
    const int r = Av().avformat_open_input(context, url.c_str(), nullptr, &options);
    Av().av_dict_free(&options);
    return r >= 0;
  }

  // The file again from its start: a seek, or where the file cannot seek,
  // a new open.
  bool Rewind() {
    const int64_t start = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
    if (Av().avformat_seek_file(format, -1, INT64_MIN, start, start, 0) >= 0) return true;
    AVFormatContext* again = Av().avformat_alloc_context();
    if (!again) return false;
    openDeadline = PlatformSeconds() + kOpenSeconds;
    again->interrupt_callback = {InterruptOpen, &openDeadline};
    if (!OpenInput(&again)) return false;
    again->interrupt_callback = {nullptr, nullptr};
    if (again->nb_streams != format->nb_streams) {
      Av().avformat_close_input(&again);
      return false;
    }
    for (unsigned i = 0; i < again->nb_streams; ++i) again->streams[i]->discard = format->streams[i]->discard;
    Av().avformat_close_input(&format);
    format = again;
    return true;
  }

  void Restart() {
    videoPackets.Clear();
    audioPackets.Clear();
    endOfFile = !Rewind();
    Av().avcodec_flush_buffers(video.context);
    video.flushed = false;
    if (audio.context) {
      Av().avcodec_flush_buffers(audio.context);
      audio.flushed = false;
      pending.clear();
      if (soundDone) {
        // The sound of the next pass starts where the clock is.
        soundBase = ClockSeconds();
        soundDone = false;
        written = 0;
        ring->Play(0, 0, DSBPLAY_LOOPING);
        u32 write = 0;
        ring->GetCurrentPosition(nullptr, &write);
        writeOffset = write;
      }
    }
  }

  // Played seconds of sound (the ring's play cursor against what we wrote).
  double SoundSeconds() {
    u32 play = 0;
    ring->GetCurrentPosition(&play, nullptr);
    const u32 ahead = (writeOffset + ringBytes - play) % ringBytes;
    const i64 played = static_cast<i64>(written) - static_cast<i64>(ahead);
    return soundBase + (played > 0 ? static_cast<double>(played) / (4.0 * rate) : 0.0);
  }

  bool SoundClock() const { return ring && !soundDone; }

  double ClockSeconds() {
    if (SoundClock()) return SoundSeconds();
    if (!clockStarted || soundEndTime > 0) {
      clockStart = Now() - soundEndTime;
      clockStarted = true;
      soundEndTime = 0;
    }
    return Now() - clockStart;
  }

  void ApplyVolume() {
    if (!ring || track < 0) return;
    const i32 v = volumes[static_cast<size_t>(track)];
    const double gain = static_cast<double>(std::clamp(v, 0, kMovieFullVolume)) / kMovieFullVolume;
    const i32 hundredths = gain <= 0.0 ? DSBVOLUME_MIN : static_cast<i32>(std::lrint(2000.0 * std::log10(gain)));
    ring->SetVolume(std::clamp(hundredths, DSBVOLUME_MIN, DSBVOLUME_MAX));
  }

  // Decodes sound into pending until it holds at least frames frames.
  void DecodeSound(size_t frames) {
    while (pending.size() / 2 < frames) {
      if (!Receive(&audio)) {
        // The track ended: a looping movie's sound goes on with its next
        // pass, which the picture starts.
        return;
      }
      const int channels = frame->ch_layout.nb_channels;
      if (channels <= 0) continue;
      for (int i = 0; i < frame->nb_samples; ++i) {
        const float l = SampleAt(frame, 0, i);
        const float r = channels > 1 ? SampleAt(frame, 1, i) : l;
        pending.push_back(ToS16(l));
        pending.push_back(ToS16(r));
      }
    }
  }

  void WriteRing(const i16* samples, u32 bytes) {
    void *p1 = nullptr, *p2 = nullptr;
    u32 b1 = 0, b2 = 0;
    if (ring->Lock(writeOffset, bytes, &p1, &b1, &p2, &b2, 0) != DS_OK) return;
    std::memcpy(p1, samples, b1);
    if (p2) std::memcpy(p2, reinterpret_cast<const u8*>(samples) + b1, b2);
    ring->Unlock(p1, b1, p2, b2);
    writeOffset = (writeOffset + bytes) % ringBytes;
    written += bytes;
  }

  // Keeps the ring kSoundLead ahead of what plays.
  void FeedSound() {
    if (!SoundClock()) return;
    const double played = SoundSeconds();
    const double queued = soundBase + static_cast<double>(written) / (4.0 * rate);
    double want = played + kSoundLead - queued;
    if (want <= 0) return;
    const size_t frames = static_cast<size_t>(want * rate) + 1;
    DecodeSound(frames);
    const size_t n = std::min(frames, pending.size() / 2);
    if (n == 0) {
      if (audio.flushed && queued - played <= 0.0) {
        // Everything played: the picture goes on by the clock from here.
        soundDone = true;
        soundEndTime = queued;
        ring->Stop();
      }
      return;
    }
    WriteRing(pending.data(), static_cast<u32>(n * 4));
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n * 2));
  }

  // The sound starts with the first wait or decode, on the device set then
  // (a movie may be opened in advance, before the device is known).
  void EnsureSound() {
    if (soundTried) return;
    soundTried = true;
    if (StartSound(g_device.load(), chosen, tracks)) return;
    ring.reset();
    if (audio.context) Av().avcodec_free_context(&audio.context);
    audio.stream = -1;
    for (int t : tracks) format->streams[t]->discard = AVDISCARD_ALL;
    audioPackets.Clear();
  }

  bool StartSound(SndDevice* dev, u32 chosen, const std::vector<int>& tracks) {
    if (!dev || chosen >= tracks.size()) return false;
    if (!OpenCodec(format, tracks[chosen], &audio)) return false;
    const int r = audio.context->sample_rate;
    if (r < 1000 || r > 192000) return false;
    rate = static_cast<u32>(r);
    ringBytes = static_cast<u32>(kRingSeconds * rate) * 4;
    SndWaveFormat wf{WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
    SndBufferDesc desc{sizeof(SndBufferDesc), DSBCAPS_STREAMRING | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2,
                       ringBytes, 0, &wf, 0};
    if (dev->CreateSoundBuffer(desc, &ring) != DS_OK || !ring) {
      ring.reset();
      return false;
    }
    device = dev;
    track = static_cast<i32>(chosen);
    ring->Play(0, 0, DSBPLAY_LOOPING);
    u32 write = 0;
    ring->GetCurrentPosition(nullptr, &write);
    writeOffset = write;
    ApplyVolume();
    return true;
  }
};

void MovieSetSoundDevice(SndDevice* device) { g_device = device; }
void MovieSetSoundTrack(u32 count, const u32* tracks) {
  if (count > 0 && tracks) g_track = tracks[0];
}
void MovieSetClock(double (*now)()) { g_clock = now; }

Movie* MovieOpen(const char* path, u32 flags) {
  if (!path || !*path) return nullptr;
  if (!av::Load()) return nullptr;
  static const bool quiet = (Av().av_log_set_level(AV_LOG_QUIET), true);
  (void)quiet;
  auto pb = std::make_unique<MoviePlayback>();
  pb->path = path;
  pb->format = Av().avformat_alloc_context();
  if (!pb->format) return nullptr;
  pb->openDeadline = PlatformSeconds() + kOpenSeconds;
  pb->format->interrupt_callback = {InterruptOpen, &pb->openDeadline};
  if (!pb->OpenInput(&pb->format)) return nullptr;
  if (Av().avformat_find_stream_info(pb->format, nullptr) < 0) return nullptr;
  pb->format->interrupt_callback = {nullptr, nullptr};

  const int videoStream = Av().av_find_best_stream(pb->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (videoStream < 0) return nullptr;
  const AVCodecParameters* par = pb->format->streams[videoStream]->codecpar;
  if (par->width < 1 || par->height < 1 || par->width > static_cast<int>(kMovieMaxSide) ||
      par->height > static_cast<int>(kMovieMaxSide))
    return nullptr;
  if (!OpenCodec(pb->format, videoStream, &pb->video)) return nullptr;
  if (pb->video.context->width != par->width || pb->video.context->height != par->height) return nullptr;

  std::vector<int> tracks;
  for (unsigned i = 0; i < pb->format->nb_streams; ++i) {
    AVStream* s = pb->format->streams[i];
    if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
      tracks.push_back(static_cast<int>(i));
    else if (static_cast<int>(i) != videoStream)
      s->discard = AVDISCARD_ALL;
  }

  pb->frame = Av().av_frame_alloc();
  pb->packet = Av().av_packet_alloc();
  if (!pb->frame || !pb->packet) return nullptr;
  const u64 bytes = static_cast<u64>(par->width) * static_cast<u64>(par->height) * 4;
  pb->picture.assign(bytes, 0);

  AVStream* vs = pb->format->streams[videoStream];
  AVRational fr = vs->avg_frame_rate.num > 0 && vs->avg_frame_rate.den > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  double rate = fr.num > 0 && fr.den > 0 ? av_q2d(fr) : 25.0;
  if (!(rate >= 1.0 && rate <= 1000.0)) rate = 25.0;
  u64 frames = vs->nb_frames > 0 ? static_cast<u64>(vs->nb_frames) : 0;
  if (frames == 0) {
    double seconds = 0;
    if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0)
      seconds = static_cast<double>(vs->duration) * av_q2d(vs->time_base);
    else if (pb->format->duration > 0)
      seconds = static_cast<double>(pb->format->duration) / AV_TIME_BASE;
    frames = static_cast<u64>(std::lrint(seconds * rate));
  }
  // An unknown length is found at the end of the first pass.
  if (frames == 0 || frames > 0x7FFFFFFF) frames = 0x7FFFFFFF;

  auto* movie = new Movie{};
  movie->Width = static_cast<u32>(par->width);
  movie->Height = static_cast<u32>(par->height);
  movie->Frames = static_cast<u32>(frames);
  movie->FrameNum = 1;
  movie->LastFrame = 0;
  movie->NumTracks = static_cast<u32>(tracks.size());
  movie->FrameRate = rate;
  pb->volumes.assign(tracks.size(), kMovieFullVolume);
  pb->tracks = tracks;
  pb->chosen = (flags & kMovieOpenSoundTrack) ? g_track.load() : 0;
  movie->SoundTrack = pb->chosen < tracks.size() ? static_cast<i32>(pb->chosen) : -1;
  for (size_t t = 0; t < tracks.size(); ++t)
    if (t != pb->chosen) pb->format->streams[tracks[t]]->discard = AVDISCARD_ALL;
  movie->playback = pb.release();
  return movie;
}

void MovieClose(Movie* movie) {
  if (!movie) return;
  delete movie->playback;
  delete movie;
}

void MovieSetVolume(Movie* movie, u32 track, i32 volume) {
  if (!movie || track >= movie->playback->volumes.size()) return;
  movie->playback->volumes[track] = std::clamp(volume, 0, kMovieFullVolume);
  movie->playback->ApplyVolume();
}

i32 MovieGetVolume(const Movie* movie, u32 track) {
  if (!movie || track >= movie->playback->volumes.size()) return 0;
  return movie->playback->volumes[track];
}

i32 MovieWait(Movie* movie) {
  if (!movie) return 0;
  MoviePlayback* pb = movie->playback;
  pb->EnsureSound();
  pb->FeedSound();
  const double due = static_cast<double>(pb->framesBefore + movie->FrameNum - 1) / movie->FrameRate;
  double now = pb->ClockSeconds();
  if (!pb->SoundClock() && now - due > kMaxLag) {
    pb->clockStart += now - due;
    now = due;
  }
  return now < due ? 1 : 0;
}

i32 MovieDoFrame(Movie* movie) {
  if (!movie) return 1;
  MoviePlayback* pb = movie->playback;
  pb->EnsureSound();
  if (pb->rewind) {
    pb->Restart();
    pb->rewind = false;
  }
  if (!pb->Receive(&pb->video)) {
    // Fewer frames than the file said: the movie ends at the last one (at
    // once when none could be decoded).
    movie->Frames = movie->LastFrame;
    return 1;
  }
  AVFrame* f = pb->frame;
  if (f->width != static_cast<int>(movie->Width) || f->height != static_cast<int>(movie->Height)) {
    // A frame of another size is not shown (the texture was made for the first).
    Av().av_frame_unref(f);
    movie->LastFrame = movie->FrameNum;
    return 0;
  }
  pb->scaler = Av().sws_getCachedContext(pb->scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                    f->width, f->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
  if (pb->scaler) {
    u8* dst[4] = {pb->picture.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(movie->Width * 4), 0, 0, 0};
    Av().sws_scale(pb->scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
    pb->hasPicture = true;
  }
  Av().av_frame_unref(f);
  movie->LastFrame = movie->FrameNum;
  pb->FeedSound();
  return 0;
}

i32 MovieCopyToBuffer(Movie* movie, void* dest, u32 pitch, u32 height, u32 x, u32 y, u32 flags) {
  if (!movie || !dest) return 1;
  if ((flags & kMovieCopyFormatMask) != kMovieCopyBgra32) return 1;
  const MoviePlayback* pb = movie->playback;
  const u32 rows = std::min(height, movie->Height);
  const u64 rowBytes = static_cast<u64>(movie->Width) * 4;
  if (static_cast<u64>(x) * 4 + rowBytes > pitch) return 1;
  auto* out = static_cast<u8*>(dest);
  for (u32 r = 0; r < rows; ++r)
    std::memcpy(out + (static_cast<u64>(y) + r) * pitch + static_cast<u64>(x) * 4, pb->picture.data() + r * rowBytes,
                rowBytes);
  return 0;
}

void MovieNextFrame(Movie* movie) {
  if (!movie) return;
  if (movie->FrameNum >= movie->Frames) {
    movie->playback->framesBefore += movie->Frames;
    movie->FrameNum = 1;
    movie->playback->rewind = true;
    return;
  }
  ++movie->FrameNum;
}

bool MovieHasSound(Movie* movie) {
  if (!movie) return false;
  movie->playback->EnsureSound();
  return movie->playback->ring != nullptr;
}

}  // namespace plat
