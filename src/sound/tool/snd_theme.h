// The Theme player: Theme instances playing their part lists one part after
// another on one transition voice, with queued lists taking over at the
// next part boundary (or, synchronised, at the same place of the new list).
#pragma once
#include <vector>

#include "platform/types.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_sndpar.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_toolres.h"

struct SND_tdst_ThemeRes;

// What the player asks of a transition voice; the resource layer's by
// default (tests put their own in).
struct SND_tdst_ThemeVoiceOps {
  SndHandle (*Play)(SND_tdst_ToolRes* first, SND_tdst_ToolRes* next, const SND_tdst_SndPar* p, i32 priority,
                    u32 user);
  i32 (*SetParams)(SndHandle voice, const SND_tdst_SndPar* p);
  i32 (*QueueNext)(SndHandle voice, SND_tdst_ToolRes* next);
  void (*Stop)(SndHandle voice);
  void (*Pause)(SndHandle voice);
  void (*Resume)(SndHandle voice);
  SndReal (*Position)(SndHandle voice);
  SndReal (*Length)(SND_tdst_ToolRes* r);
  void (*TrackFade)(SndReal target, SndReal duration, i32 curve, i32 track, u32 key);
};
void SND_fn_vSetThemeVoiceOps(const SND_tdst_ThemeVoiceOps* ops);

struct TThemePartList {
  SND_tdst_ToolRes* p_Theme;
  SND_tdst_ToolRes* p_Ending;
  std::vector<SND_tdst_ToolRes*> a_Parts;
  SndReal r_Time;  // -2.0: no longer valid
  i32 b_Playing;
  u32 ul_NextIndex;
};

struct TThemeNotification {
  SND_tdst_ToolRes* p_Part;
  TThemePartList* p_List;
};

class TThemeInstance {
 public:
  i32 m_lState = 1;
  SndHandle m_hVoice = -1;
  u32 m_ulId = 0;
  SndReal m_rPendingTime = 0;
  TThemePartList* m_pCurrent = nullptr;
  TThemePartList* m_pHeard = nullptr;
  TThemePartList* m_pNext = nullptr;
  TThemePartList* m_pPrevious = nullptr;
  std::vector<TThemePartList*> m_aFinished;
  SND_tdst_ToolRes* m_pPrevElement = nullptr;
  SND_tdst_ToolRes* m_pCurElement = nullptr;
  i32 m_lCurIndex = -1;  // in the current list; -2 the ending part
  std::vector<TThemeNotification> m_aNotifications;
  i32 m_bFadeDeferred = 0, m_bFadeApplied = 0, m_bNotificationWait = 0;
  i32 m_lPriority = 0;
  i32 m_lExtra = 0;

  void SetPartList(TThemePartList* list);
  SndHandle Start(const SND_tdst_SndPar* params, i32 extra);
  void OnNearEnd();
  void OnHeard();
  SndReal GetPositionOf(TThemePartList* list);
  bool IsPlaying(TThemePartList* list);
  i32 SetParams(TThemePartList* list, const SND_tdst_SndPar* params);
  void StopPart(TThemePartList* list);
  void Pause();
  void Resume();
  bool Owns(const TThemePartList* list) const;
  bool Empty() const;
  void PerTick();
  // Moves a list to the finished lists.
  void Finish(TThemePartList* list);

 private:
  SND_tdst_ToolRes* NextElement(i32* code, i32* index);
  void PrepareFades();
  void UndoFades(TThemePartList* list);
  void FadeTracks(SND_tdst_ToolRes* part, SndReal duration);
};

// The part list a Theme gives (exposed for tests). Repeat counts come from
// the data: the list stops at this many entries.
constexpr u32 SND_C_MaxThemeListParts = 65536;
void SND_fn_vBuildThemePartList(const SND_tdst_ThemeRes* theme, std::vector<SND_tdst_ToolRes*>* out);

// The player's entries (handles are part lists).
void SND_fn_vStartThemePlayer();
void SND_fn_vStopThemePlayer();
bool SND_fn_bThemePlayerRunning();
SndHandle SND_fn_lThemeListPlay(SND_tdst_ToolRes* theme, const SND_tdst_SndPar* params, i32 extra, i32 priority);
void SND_fn_vThemeListStop(SndHandle list);
void SND_fn_vThemeListPause(SndHandle list);
void SND_fn_vThemeListResume(SndHandle list);
SndReal SND_fn_rThemeListPosition(SndHandle list);
i32 SND_fn_lThemeListIsPlaying(SndHandle list);
i32 SND_fn_lThemeListSetParams(SndHandle list, const SND_tdst_SndPar* params);
// The global callbacks of the graph voices (user = the instance).
void SND_fn_vThemeNearEnd(u32 user);
void SND_fn_vThemeEndHeard(u32 user);
// The instance of a Theme id (tests), or null.
TThemeInstance* SND_fn_pGetThemeInstance(u32 id);
