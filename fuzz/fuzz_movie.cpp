// libFuzzer target: a movie file of any bytes opened through the movie layer
// and played for its first frames (decoded, converted and copied out, its
// sound fed to a loopback device), within time and memory bounds.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_device.h"
#include "platform/video/movie.h"

namespace {

double g_now = 0;
double Now() { return g_now; }

std::string TempPath() {
  static const std::string path = [] {
    char p[] = "/tmp/fuzz-movie-XXXXXX";
    const int fd = mkstemp(p);
    if (fd >= 0) close(fd);
    return std::string(p);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static std::unique_ptr<plat::SndDevice> device = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    i32 r = 0;
    return plat::OpenAlLoopbackDevice(44100, &r);
  }();
  plat::MovieSetSoundDevice(device.get());
  plat::MovieSetClock(Now);
  const std::string path = TempPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const u32 track = size ? data[0] % 4 : 0;
  plat::MovieSetSoundTrack(1, &track);
  plat::Movie* m = plat::MovieOpen(path.c_str(), 0x4000);
  if (!m) return 0;
  if (m->Width < 1 || m->Width > plat::kMovieMaxSide || m->Height < 1 || m->Height > plat::kMovieMaxSide)
    __builtin_trap();
  std::vector<u8> out(static_cast<size_t>(m->Width) * m->Height * 4);
  std::vector<i16> sound(512 * 2);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int i = 0; i < 8 && std::chrono::steady_clock::now() < end; ++i) {
    g_now += 0.05;
    plat::MovieWait(m);
    plat::MovieDoFrame(m);
    plat::MovieCopyToBuffer(m, out.data(), m->Width * 4, m->Height, 0, 0, 0x80000005);
    plat::MovieNextFrame(m);
    if (device) plat::OpenAlRenderLoopback(device.get(), sound.data(), 512);
  }
  plat::MovieClose(m);
  return 0;
}
