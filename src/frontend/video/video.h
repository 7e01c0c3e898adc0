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
};

extern i32 VIDEO_gb_Active;

PCVideoPlayer* VIDEO_GetPlayer();
// The loading movie shown by the next world-list load.
void VIDEO_SetLoadingMovie(i32 movie);
void VIDEO_OnAppActivate();
void VIDEO_OnAppDeactivate();
void VIDEO_Update();
