// Full-screen video playback.
#pragma once
#include "platform/types.h"

class PCVideoPlayer {
 public:
  void SetFolder(const char* folder);
  void OpenStartVideos();
  void Stop();
  // True while the loading-video thread runs.
  bool IsBusy() const;
  // The result the player kept for the scripts (0 when none), cleared.
  i32 TakeResult();
  void StopLoadingMovie();
  // Plays the logo movie the first time, then the looped loading movie, on
  // the loading-movie thread.
  void StartLoadingMovie();
  // The movie the loading-movie thread plays next (type 0-2, number).
  void SetMovie(i32 type, i32 number);
};

extern i32 VIDEO_gb_Active;

PCVideoPlayer* VIDEO_GetPlayer();
// The loading movie shown by the next world-list load.
void VIDEO_SetLoadingMovie(i32 movie);
void VIDEO_OnAppActivate();
void VIDEO_OnAppDeactivate();
void VIDEO_Update();
// The renderer reset its device: the player's device objects are made again.
void VIDEO_OnDeviceReset();
// Requests a full-screen movie by file name (inside the video folder); 1.
i32 VIDEO_PlayFile(const char* name, i32 skippable, i32 flag);
// Requests a full-screen movie by numbered name; 1, or 0 for a type other
// than 0-2.
i32 VIDEO_PlayNumbered(i32 type, i32 number, i32 skippable, i32 flag);
