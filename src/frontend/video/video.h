// Full-screen movies: logos, cinematics, interstitial and vision sequences
// and the looped loading movie, one at a time. A request records what to
// play; VIDEO_Update opens the movie, decodes it frame by frame into a
// texture drawn as a screen quad, pauses the game's sounds and freezes its
// clock. The loading-movie player plays movies on a thread of its own while
// the main thread loads.
#pragma once
#include <atomic>

#include "platform/types.h"

namespace plat {
struct Movie;
class SndDevice;
class MsgThread;
}  // namespace plat
namespace gpu {
class Texture;
}
class PCDynVertexBuffer;

// The module's state (one movie at a time). The flags are atomics: the
// loading-movie thread and the main thread both read them.
struct VIDEO_tdst_State {
  plat::Movie* movie = nullptr;  // the open movie, or one prepared in advance
  gpu::Texture* texture = nullptr;
  plat::SndDevice* privateDevice = nullptr;  // owned; made while sound is disabled
  PCDynVertexBuffer* quad = nullptr;
  float uMax = 1.0f;
  float vMax = 1.0f;
  std::atomic<u8> noClear{0};
  std::atomic<u8> quadStale{0};
  std::atomic<u32> playing{0};
  std::atomic<u32> loadRequested{0};
  std::atomic<u32> paused{0};
  std::atomic<u32> looping{0};
  std::atomic<u32> skippable{0};
  std::atomic<u32> stopRequested{0};
  char fileName[64] = {};
  float startTime = 0.0f;  // platform clock seconds at the open or the end
};
extern VIDEO_tdst_State VIDEO_gst_State;

// Movie names of the numbered requests: kinds 0 vision, 1 cinematic,
// 2 interstitial.
constexpr const char* VIDEO_kVisionName = "Vis_%03d.int";
constexpr const char* VIDEO_kCinematicName = "Cine_%03d.int";
constexpr const char* VIDEO_kInterstitialName = "Intersti\\Inter_%02d.int";

// Requests a movie by file name inside the video folder (at most 63
// characters); a looping movie is always skippable. 1, or 0 for a name
// that is absolute or leaves the folder (nothing starts then).
i32 VIDEO_PlayFile(const char* name, u32 skippable, u32 looping);
// As VIDEO_PlayFile with the numbered name of kind 0-2; 0 for another kind.
i32 VIDEO_PlayNumbered(i32 kind, i32 number, u32 skippable, u32 looping);
// The next load uses this open movie instead of opening the file.
void VIDEO_SetPreparedMovie(plat::Movie* movie);
void VIDEO_SetLooping(u32 looping);
// The next load skips its black clear-and-present.
void VIDEO_SuppressClear();
void VIDEO_OnAppDeactivate();
void VIDEO_OnAppActivate();
// The renderer reset its device: the quad is made again.
void VIDEO_OnDeviceReset();
bool VIDEO_Load();
// Each frame while a movie plays (main thread or loading-movie thread).
void VIDEO_Update();
void VIDEO_Stop();
bool VIDEO_DecodeFrame();
// The calling thread is the movie thread: the sound calls VIDEO_Update
// makes there wait for the main thread.
void VIDEO_MarkMovieThread();
// Main thread: makes the sound calls that wait, in the order asked.
void VIDEO_ServeSoundRequests();
void VIDEO_PresentFrame();
void VIDEO_BuildQuad();
// The sound-track index a movie of several tracks plays for a text language
// (0 English, 1 French, 2 German, 3 Spanish, 4 Italian).
u32 VIDEO_TrackOfLanguage(i32 language);

// The loading-movie player.
class PCVideoPlayer {
 public:
  // The video folder every movie path starts with ("Video\").
  void SetFolder(const char* folder);
  const char* Folder() const { return folder_; }
  plat::Movie* OpenMovie(const char* name, u8 preload);
  void OpenLogoMovies();
  void SetMovie(i32 kind, i32 number);
  void OpenPendingMovie();
  plat::Movie* TakePreparedMovie();
  void StartLoadingMovie();
  void StopLoadingMovie();
  void ThreadMain();

  plat::MsgThread* thread = nullptr;  // the movie thread (1 MB of stack)
  std::atomic<u8> stop{0};
  std::atomic<u8> firstTime{1};
  std::atomic<u8> loadingMovie{0};
  std::atomic<u8> running{0};
  std::atomic<u8> logoSequence{0};
  std::atomic<u8> moviePending{0};
  char pendingName[34] = {};
  plat::Movie* logoMovie = nullptr;
  plat::Movie* outroMovie = nullptr;
  plat::Movie* preparedMovie = nullptr;

 private:
  char folder_[64] = "Video\\";
};

PCVideoPlayer* VIDEO_GetPlayer();
// Stops the player and frees it (shutdown).
void VIDEO_DestroyPlayer();
// The full path of a movie in the video folder.
void VIDEO_MoviePath(const char* name, char* out, u32 size);
