// The tool manager: the one object behind the tool entry points. It owns
// the renderer and the top of the audio graph (mixer, output node), and
// sends every played resource to a hardware voice behind its voice limiter
// or to a software voice of the graph.
#pragma once
#include "platform/types.h"
#include "sound/graph/graph_voice.h"
#include "sound/graph/mixer.h"
#include "sound/graph/pitch.h"
#include "sound/snd/snd_sndpar.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_toolres.h"
#include "sound/tool/snd_voice_limiter.h"

// What the game gives the tool layer at start.
struct SND_tdst_ToolInitParams {
  void* hModule;
  void* hWnd;
  const char* szSoftDirectory;
};

// A played sound: hardware (an entry of the manager's limiter) or software
// (a player, an attack-loop voice or a graph voice on the mixer).
struct SndToolVoice {
  i32 l_SourceKind;  // 0 player, 1 attack-loop voice, 2 graph voice
  i32 b_Software;
  SndHandle h_Entry;  // hardware: the limiter entry, -1 none
  i32 b_Created;      // software: the object exists
  i32 b_Paused;
  TPlayer* p_Object;
  i32 l_InputId;      // in the mixer, -1 none
  SndToolVoice* p_Next;
  SndToolVoice* p_Previous;
  void* p_List;
};

struct SndManager {
  SndVoiceLimiter st_Limiter;
  SndVoiceDriverOps st_Ops;
  i32 l_OutputId;
  TMixer* p_Mixer;
  TPitch* p_Output;
  u32 ul_Rate;
  TFormat st_Format;
  SndToolVoice* p_First;
  SndToolVoice* p_Last;
  u32 ul_Count;
};

extern SndManager* g_pSndManager;

i32 SndManager_Create(SndManager** out, const TFormat* format, const SND_tdst_ToolInitParams* init);
void SndManager_Destroy(SndManager** manager);
SndHandle SndManager_Play(SND_tdst_ToolRes* resource, const SND_tdst_SndPar* params, i32 priority);
i32 SndManager_SetParams(SndHandle voice, const SND_tdst_SndPar* params);
i32 SndManager_IsPlaying(SndHandle voice);
void SndManager_Stop(SndHandle voice);
void SndManager_Pause(SndHandle voice);
void SndManager_Resume(SndHandle voice);
SndReal SndManager_GetPosition(SndHandle voice);
SndHandle SndManager_PlayThemePart(SND_tdst_ToolRes* part, SND_tdst_ToolRes* next,
                                   const SND_tdst_SndPar* params, i32 priority, u32 user);
i32 SndManager_SetThemePartParams(SndHandle voice, const SND_tdst_SndPar* params);
SndReal SndManager_GetSoftwarePosition(SndHandle voice);
i32 SndManager_QueueNextResource(SndHandle voice, SND_tdst_ToolRes* resource);
void SndManager_PauseSoftware(SndHandle voice);
void SndManager_ResumeSoftware(SndHandle voice);
void SndManager_StopThemePart(SndHandle voice);
void SndManager_Update();
i32 SndManager_ApplyProjectVoiceLimits();
i32 SndManager_SetOutputMode(i32 mode);
i32 SndManager_GetOutputMode();
i32 SndManager_GetPrivateParameterMode();
void SndManager_SetTrackChainFade(SndReal target, SndReal duration, i32 curve, i32 track, u32 key);
void SndManager_SetTrackFade(SndReal target, SndReal duration, i32 curve, u32 track, u32 key);
// Back to a fresh run (the once-only warning given again): tests.
void SndManager_ResetRun();

// Runs the deferred-call queue (called by the renderer's timer after it
// left the tool lock; takes the engine lock).
void SndManager_RunDeferredCalls();

// The deferred-call queue: calls wait here until the renderer's timer runs
// them outside the mixing work.
using SndDeferredFn = void (*)(u32 argument);
void SndManager_PostDeferredCall(SndDeferredFn fn, u32 argument);
// Removes every queued call with that argument.
void SndManager_CancelDeferredCalls(u32 argument);
u32 SndManager_DeferredCallCount();

SndToolVoice* SND_fn_pstToolVoice(SndHandle handle);
