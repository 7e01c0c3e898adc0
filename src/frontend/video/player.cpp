// The loading-movie player: the logo and outro movies the first time, the
// looped loading movie every later time, played on a thread of its own
// while the main thread loads; the cinematic named for after a load is
// opened meanwhile and handed to the movie module.
#include <cstdio>

#include "engine/loading/loader_thread.h"
#include "frontend/video/video.h"
#include "platform/clock.h"
#include "platform/msg_thread.h"
#include "platform/path.h"
#include "platform/window.h"
#include "platform/video/movie.h"

namespace {

PCVideoPlayer* g_player = nullptr;

constexpr u32 kOpenPreload = 0x6000;
constexpr u32 kOpenPlain = 0x4000;
// The decoders need more stack than the movie thread was once given.
constexpr u32 kThreadStack = 1u << 20;
// The movie thread waits at most this long for the loader to finish its
// load before it ends (the main thread waits for the movie thread).
constexpr u32 kLoaderWaitMs = 5000;

u32 ThreadProc(plat::MsgThread*, void* arg) {
  static_cast<PCVideoPlayer*>(arg)->ThreadMain();
  return 0;
}

// Plays the current movie to its end; a close request ends it at once
// (a movie held by a lost focus would otherwise keep the game from closing).
void PlayToEnd() {
  PCVideoPlayer* p = VIDEO_GetPlayer();
  while (VIDEO_gst_State.playing && !plat::CloseRequestPending()) {
    if (p->running) VIDEO_Update();
    plat::SleepMs(1);
  }
  if (VIDEO_gst_State.playing) VIDEO_Stop();
}

plat::Movie* OpenInFolder(const char* name, u32 flags) {
  char path[128];
  VIDEO_MoviePath(name, path, sizeof path);
  return plat::MovieOpen(plat::ResolvePath(path).c_str(), flags);
}

}  // namespace

PCVideoPlayer* VIDEO_GetPlayer() {
  if (!g_player) g_player = new PCVideoPlayer;
  return g_player;
}

void VIDEO_DestroyPlayer() {
  if (!g_player) return;
  g_player->StopLoadingMovie();
  for (plat::Movie* m : {g_player->logoMovie, g_player->outroMovie, g_player->preparedMovie})
    if (m && m != VIDEO_gst_State.movie) plat::MovieClose(m);
  delete g_player;
  g_player = nullptr;
}

void PCVideoPlayer::SetFolder(const char* folder) {
  std::snprintf(folder_, sizeof folder_, "%s", folder ? folder : "");
}

plat::Movie* PCVideoPlayer::OpenMovie(const char* name, u8 preload) {
  return OpenInFolder(name, preload ? kOpenPreload : kOpenPlain);
}

void PCVideoPlayer::OpenLogoMovies() {
  logoMovie = OpenMovie("doraroz.int", 1);
  outroMovie = OpenMovie("jix_out.int", 1);
}

void PCVideoPlayer::SetMovie(i32 kind, i32 number) {
  moviePending = 1;
  const char* format = kind == 0 ? VIDEO_kVisionName : kind == 2 ? VIDEO_kInterstitialName : VIDEO_kCinematicName;
  std::snprintf(pendingName, sizeof pendingName, format, number);
}

void PCVideoPlayer::OpenPendingMovie() {
  preparedMovie = moviePending ? OpenInFolder(pendingName, kOpenPlain) : nullptr;
}

plat::Movie* PCVideoPlayer::TakePreparedMovie() {
  plat::Movie* m = preparedMovie;
  preparedMovie = nullptr;
  return m;
}

void PCVideoPlayer::StartLoadingMovie() {
  // Asked again while its thread plays (a map request waits several frames
  // for its turn): it goes on as it is. Replacing the thread would wait for
  // one that was never told to stop.
  if (thread) return;
  running = 1;
  if (firstTime) {
    VIDEO_SetPreparedMovie(logoMovie);
    logoMovie = nullptr;  // the movie module owns it now
    VIDEO_SuppressClear();
    VIDEO_PlayFile("doraroz.int", 0, 0);
    firstTime = 0;
    logoSequence = 1;
    // The logo opens here, so that the game's sounds are paused on the main
    // thread as it starts.
    if (running) VIDEO_Update();
  } else {
    loadingMovie = 1;
    firstTime = 0;
    VIDEO_SetPreparedMovie(OpenMovie("loading.int", 1));
    VIDEO_PlayFile("loading.int", 0, 1);
    if (running) VIDEO_Update();
    OpenPendingMovie();
  }
  stop = 0;
  delete thread;
  thread = new plat::MsgThread;
  if (!thread->Start(kThreadStack, ThreadProc, this)) {
    delete thread;
    thread = nullptr;
  }
}

void PCVideoPlayer::ThreadMain() {
  VIDEO_MarkMovieThread();
  // 1. The frame loop.
  while (!stop) {
    if (running) VIDEO_Update();
    plat::SleepMs(loadingMovie ? 20 : 1);
  }
  // 2. A cinematic follows the load: the loader finishes what it is doing
  // first, without loading ahead.
  if (moviePending && WOR_gpst_Loader) {
    WOR_gpst_Loader->b_Background = 0;
    for (u32 waited = 0; !WOR_gpst_Loader->IsIdle() && waited < kLoaderWaitMs; ++waited) plat::SleepMs(1);
  }
  // 3.
  if (loadingMovie) return;
  // 4. The logo plays to its end, then the outro.
  VIDEO_SetLooping(0);
  PlayToEnd();
  logoSequence = 0;
  VIDEO_SetPreparedMovie(outroMovie);
  outroMovie = nullptr;
  VIDEO_SuppressClear();
  VIDEO_PlayFile("jix_out.int", 0, 0);
  if (running) VIDEO_Update();
  PlayToEnd();
  running = 0;
}

void PCVideoPlayer::StopLoadingMovie() {
  if (!running) return;
  stop = 1;
  if (loadingMovie) {
    if (thread) thread->Join();
    delete thread;
    thread = nullptr;
    // The sound calls the movie thread asked for come first.
    VIDEO_ServeSoundRequests();
    VIDEO_Stop();
    if (running) VIDEO_Update();
  } else {
    if (thread) thread->Join();
    delete thread;
    thread = nullptr;
    loadingMovie = 1;
    VIDEO_ServeSoundRequests();
  }
  running = 0;
}
