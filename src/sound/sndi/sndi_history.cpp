// The game's extra pitch fade (bends the pitch of the Extra events of every
// sound type) and the history of recent effect sounds that lets a rewind of
// time stop the sounds that had not started yet at the rewound moment.
#include "base/clock/engine_clock.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"

namespace {

struct PitchFade {
  float progress = 1.0f;
  float start = 1.0f;
  float target = 1.0f;
  float duration = 0.0f;
};
PitchFade g_pitch;

struct HistoryEntry {
  u32 playId;
  i64 start;
};
HistoryEntry g_history[SNDI_C_PlayHistorySize];
u32 g_read = 0;
u32 g_write = 0;

u32 Next(u32 i) { return (i + 1) % SNDI_C_PlayHistorySize; }
u32 Prev(u32 i) { return (i + SNDI_C_PlayHistorySize - 1) % SNDI_C_PlayHistorySize; }

}  // namespace

float SNDI_GetExtraPitch() {
  if (g_pitch.progress >= 1.0f) return g_pitch.target;
  return g_pitch.start + g_pitch.progress * (g_pitch.target - g_pitch.start);
}

void SNDI_FadeExtraPitch(float target, float seconds) {
  g_pitch.start = SNDI_GetExtraPitch();
  g_pitch.target = target;
  g_pitch.duration = seconds;
  g_pitch.progress = 0.0f;
  if (seconds <= 0.0f) {
    g_pitch.progress = 1.0f;
    g_pitch.duration = 0.0f;
  }
}

void SNDI_UpdateExtraPitchFade() {
  if (g_pitch.duration <= 0.0f) return;
  g_pitch.progress += ENG_gf_FrameTime / g_pitch.duration;
  if (g_pitch.progress >= 1.0f) {
    g_pitch.progress = 1.0f;
    g_pitch.duration = 0.0f;
  }
}

void SNDI_RecordPlay(SND_tdst_Event* event, i32 playId) {
  SND_tdst_EventInfo info{};
  info.ul_Request = SND_C_InfoClass;
  SND_fn_vGetEventInfo(event, &info);
  // Stop and stop-all events start nothing to take back.
  if (info.l_Class == 3 || info.l_Class == 4) return;
  if (Next(g_write) == g_read) return;  // full
  g_history[g_write] = {static_cast<u32>(playId), ENG_gll_TimeMicro};
  g_write = Next(g_write);
}

void SNDI_StopPlaysAfterNow() {
  const i64 now = ENG_gll_TimeMicro;
  while (g_write != g_read) {
    const u32 newest = Prev(g_write);
    if (g_history[newest].start <= now) return;
    SND_fn_vStopSoundAtOnce(static_cast<i32>(g_history[newest].playId));
    g_write = newest;
  }
  g_read = g_write = 0;
}

void SNDI_PrunePlayHistory() {
  const i64 now = ENG_gll_TimeMicro;
  while (g_read != g_write) {
    if (g_history[g_read].start >= now - 9000000) return;
    g_read = Next(g_read);
  }
  g_read = g_write = 0;
}

u32 SNDI_PlayHistoryCount() { return (g_write + SNDI_C_PlayHistorySize - g_read) % SNDI_C_PlayHistorySize; }

// The end of a time-recorder rewind: the clock already shows the rewound
// moment.
void SNDI_RewindTo(i64) {
  SNDI_StopPlaysAfterNow();
  SND_fn_vResumeAllSounds();
  CVoiceManager::GetInstance()->OnRewind();
  CMusicManager::GetInstance()->EnsureSlot0();
}
