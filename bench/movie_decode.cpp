// Movie playback: a 640 x 480 MPEG-4 clip decoded, converted to BGRA and
// copied into a texture-sized buffer frame by frame through the movie
// layer, against ffmpeg decoding the same clip to nothing (its own -benchmark
// time). Counters: frames a second of each and the ratio (goal: at least
// 0.7 of ffmpeg's rate).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/video/movie.h"
#include "video/movie_writer.h"

namespace {

constexpr u32 kFrames = 150;

const std::string& Clip() {
  static const std::string path = [] {
    char p[] = "/tmp/bench-movie-XXXXXX";
    const int fd = mkstemp(p);
    if (fd >= 0) close(fd);
    std::string error;
    videotool::WriteMovie(p, {640, 480, kFrames, 25, 0x3060A0, {}}, &error);
    return std::string(p);
  }();
  return path;
}

// ffmpeg's own decode time of the clip in seconds (its "rtime"), or 0.
double FfmpegSeconds() {
  const std::string cmd = "ffmpeg -nostdin -hide_banner -benchmark -i '" + Clip() + "' -f null - 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  char line[512];
  double rtime = 0;
  while (std::fgets(line, sizeof line, p)) {
    const char* at = std::strstr(line, "rtime=");
    if (at) rtime = std::atof(at + 6);
  }
  pclose(p);
  return rtime;
}

void BM_MovieDecode(benchmark::State& state) {
  const std::string& path = Clip();
  std::vector<u8> texture(1024 * 512 * 4);
  double ours = 0;
  u32 frames = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    plat::Movie* m = plat::MovieOpen(path.c_str(), 0);
    if (!m) {
      state.SkipWithError("the clip does not open");
      return;
    }
    for (u32 i = 0; i < m->Frames; ++i) {
      plat::MovieDoFrame(m);
      plat::MovieCopyToBuffer(m, texture.data(), 1024 * 4, m->Height, 0, 0, 0x80000005);
      plat::MovieNextFrame(m);
    }
    frames += m->Frames;
    plat::MovieClose(m);
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double ffmpeg = FfmpegSeconds();
  const double oursFps = ours > 0 ? frames / ours : 0;
  const double ffmpegFps = ffmpeg > 0 ? kFrames / ffmpeg : 0;
  state.counters["ours_fps"] = oursFps;
  state.counters["ffmpeg_fps"] = ffmpegFps;
  state.counters["ratio"] = ffmpegFps > 0 ? oursFps / ffmpegFps : 0;
}
BENCHMARK(BM_MovieDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
