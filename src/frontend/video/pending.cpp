// Least form until video playback lands: no video ever plays.
#include "frontend/video/video.h"

i32 VIDEO_gb_Active = 0;

void PCVideoPlayer::SetFolder(const char*) {}
void PCVideoPlayer::OpenStartVideos() {}
void PCVideoPlayer::Stop() {}
bool PCVideoPlayer::IsBusy() const { return false; }
i32 PCVideoPlayer::TakeResult() { return 0; }
void PCVideoPlayer::StopLoadingMovie() {}
void VIDEO_SetLoadingMovie(i32) {}

PCVideoPlayer* VIDEO_GetPlayer() {
  static PCVideoPlayer player;
  return &player;
}
void VIDEO_OnAppActivate() {}
void VIDEO_OnAppDeactivate() {}
void VIDEO_Update() {}
