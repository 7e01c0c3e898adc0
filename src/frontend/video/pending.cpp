// Least form until video playback lands: no video ever plays.
#include "frontend/video/video.h"

#include "platform/pending_trace.h"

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
void VIDEO_OnDeviceReset() {}
void PCVideoPlayer::StartLoadingMovie() { PLAT_PendingCall(0, "PCVideoPlayer::StartLoadingMovie"); }
void PCVideoPlayer::SetMovie(i32 type, i32 number) { PLAT_PendingCall(0, "PCVideoPlayer::SetMovie %d %d", type, number); }
i32 VIDEO_PlayFile(const char* name, i32 skippable, i32 flag) {
  return static_cast<i32>(PLAT_PendingCall(1, "VIDEO_PlayFile %s %d %d", name ? name : "(null)", skippable, flag));
}
i32 VIDEO_PlayNumbered(i32 type, i32 number, i32 skippable, i32 flag) {
  const i32 neutral = type >= 0 && type <= 2 ? 1 : 0;
  return static_cast<i32>(PLAT_PendingCall(neutral, "VIDEO_PlayNumbered %d %d %d %d", type, number, skippable, flag));
}
