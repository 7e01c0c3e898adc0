/*
 * Connects scripts to the movie player, the save and load outcomes and the front-end clock. Most
 * functions forward to the video, menu or save code after converting a value. The two MNUVideo
 * functions check their input first and answer 0 for a refused movie without calling the player.
 * The handlers take arguments off the AI stack from last to first and push the results.
 */
#include "ai/library/ai_video.h"

#include <cstring>

#include "ai/library/ai_frame.h"
#include "ai/library/ai_sav.h"
#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/profile/profile.h"
#include "frontend/video/video.h"

using namespace ailib;

namespace {
// A bare file name inside the video folder: no separator, drive or "..".
bool BareName(const char* name) {
  // The null and empty tests come first because the searches need a valid string. "a.bik" passes,
  // while "c:a.bik" and "..\a.bik" fail; a name such as "a..b" fails too.
  return name && *name && !std::strchr(name, '\\') && !std::strchr(name, '/') && !std::strchr(name, ':') &&
         !std::strstr(name, "..");
}
}  // namespace

void AI_EvalFunc_VIDEOSetProgress_C(u32 code) { PCHD_SetSaveInfo(AI_SaveProgressNumber(code)); }
void AI_EvalFunc_VIDEOStartLoadingMovie_C() { VIDEO_GetPlayer()->StartLoadingMovie(); }
void AI_EvalFunc_VIDEOPlay_C(i32 type, i32 number) { VIDEO_GetPlayer()->SetMovie(type, number); }
// Any value other than 0 is passed on as 1.
i32 AI_EvalFunc_VIDEOSaveResult_C(i32 value) { return PCMenu_CheckSaveResult(value != 0 ? 1 : 0); }
i32 AI_EvalFunc_VIDEOLoadResult_C() { return PCMenu_CheckLoadResult(); }
// Turns microseconds into seconds: 2,500,000 gives 2.5. A float holds about seven digits, so the
// steps get coarser as the clock grows.
float AI_EvalFunc_VIDEOGetPlayTime_C() { return static_cast<float>(TIM_gll_Now) * 0.000001f; }

i32 AI_EvalFunc_MNUVideoPlayFile_C(const char* name, i32 skippable, i32 flag) {
  if (!BareName(name)) {
    // A null name is also refused by BareName, and %s must not be given a null pointer, so an
    // empty string is printed in its place.
    LOG_Printf("[Error] AI_EvalFunc_MNUVideoPlayFile_C() - the movie name '%s' is not a file of the video folder\n",
               name ? name : "");
    return 0;
  }
  return VIDEO_PlayFile(name, skippable, flag);
}

i32 AI_EvalFunc_MNUVideoPlay_C(i32 type, i32 number, i32 skippable, i32 flag) {
  // Types 0, 1 and 2 are accepted; others give 0 without a log line. The number is passed on
  // unchecked.
  if (type < 0 || type > 2) return 0;
  return VIDEO_PlayNumbered(type, number, skippable, flag);
}

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(VIDEOSetProgress) {
  AI_EvalFunc_VIDEOSetProgress_C(static_cast<u32>(AI_TakeInt()));
  return Next(node);
}

H(VIDEOStartLoadingMovie) {
  AI_EvalFunc_VIDEOStartLoadingMovie_C();
  return Next(node);
}

H(VIDEOPlay) {
  const i32 number = AI_TakeInt();
  // The number is already in a variable, so the type is the one value still taken inside the call
  // and the order is fixed.
  AI_EvalFunc_VIDEOPlay_C(AI_TakeInt(), number);
  return Next(node);
}

H(VIDEOSaveResult) {
  AI_PushInt(AI_EvalFunc_VIDEOSaveResult_C(AI_TakeInt()));
  return Next(node);
}

H(VIDEOLoadResult) {
  AI_PushInt(AI_EvalFunc_VIDEOLoadResult_C());
  return Next(node);
}

H(VIDEOGetPlayTime) {
  AI_PushFloat(AI_EvalFunc_VIDEOGetPlayTime_C());
  return Next(node);
}

H(MNUVideoPlayFile) {
  // The script order is name, skippable, flag, so the flag lies on top and the name comes off
  // last.
  const i32 flag = AI_TakeInt();
  const i32 skippable = AI_TakeInt();
  const char* name = AI_TakeString();
  AI_PushInt(AI_EvalFunc_MNUVideoPlayFile_C(name, skippable, flag));
  return Next(node);
}

H(MNUVideoPlay) {
  const i32 flag = AI_TakeInt();
  const i32 skippable = AI_TakeInt();
  const i32 number = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_MNUVideoPlay_C(AI_TakeInt(), number, skippable, flag));
  return Next(node);
}
