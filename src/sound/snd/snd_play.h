// Playing sound events: the list of playing sounds and their play ids, the
// launch of an event of each kind, the sound parameters computed from the
// game's callbacks, the per-frame step, pausing and resuming, stopping and
// the queries on playing sounds and events.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_event.h"
#include "sound/snd/snd_real.h"
#include "sound/snd/snd_sndpar.h"
#include "sound/snd/snd_thread.h"
#include "sound/tool/snd_compound.h"
#include "sound/tool/snd_toolres.h"

enum : i32 {
  SND_C_NodeResource = 1,
  SND_C_NodeSwitch = 2,
  SND_C_NodeStopNGo = 3,
};

// Most playing sounds listed at once; one more is refused with code 21.
constexpr u32 SND_C_MaxPlayingSounds = 65;
// Deepest nesting of launches (a Switch or StopNGo chain leading back to
// itself); deeper fails the launch with code 22.
constexpr i32 SND_C_MaxLaunchDepth = 16;

constexpr i32 SND_E_ReEntrance = 3;
constexpr i32 SND_E_TooManyEvents = 21;
constexpr i32 SND_E_InvalidEventKind = 22;
constexpr i32 SND_E_InvalidDynamicParams = 29;

// A fade driven by an engine timer (-2: none); times in 16.16 seconds.
struct SND_tdst_TimedFade {
  SndHandle h_Timer;
  SndReal r_Duration;
  SndReal r_Offset;
  i32 l_Curve;
};

struct SND_tdst_PlayingSound;

// A play id a StopNGo sound waits for.
struct SND_tdst_WaitId {
  i32 l_PlayId;
  SND_tdst_WaitId* p_Next;
  SND_tdst_WaitId* p_Prev;
  SND_tdst_PlayingSound* p_Owner;
};

struct SND_tdst_PlayingSound {
  i32 b_Alive;
  i32 b_Stopped;  // left to end by itself; pause and resume skip it
  SND_tdst_Event* p_Event;
  i32 l_Item;
  i32 l_Object;
  i32 l_Type;
  i32 l_PlayId;
  i32 l_Node;
  i32 l_Group;                      // resource: group (-1); Switch: current value (-2 before the first)
  SND_tdst_WaitId* p_Wait;          // StopNGo: waited play ids
  SndHandle h_Voice;                // resource: resource voice (-1)
  SND_tdst_PlayingSound* p_Child;   // Switch and StopNGo: current child
  SndReal r_Pitch;
  SND_tdst_ToolRes* p_Resource;
  SND_tdst_TimedFade st_FadeIn;
  i32 b_FadeInPaused;
  SND_tdst_TimedFade st_FadeOut;
  SND_tdst_PlayingSound* p_Next;
  SND_tdst_PlayingSound* p_Prev;
  void* p_List;
  i32 b_StateRead;
  i32 l_ResumeMode;  // 1: fading in after a resume
  SND_tdst_TimedFade st_Resume;
  i32 l_PauseCount;
  i32 b_ResumePending;
  i32 b_Freeing;  // set while the sound is being freed
};

// What SND_fn_vGetEventInfo fills; the request bits say what is asked.
enum : u32 {
  SND_C_InfoClass = 1u << 0,
  SND_C_InfoLoopState = 1u << 1,
  SND_C_InfoLooping = 1u << 2,
  SND_C_InfoProperties = 1u << 3,
};
struct SND_tdst_EventInfo {
  u32 ul_Request;
  i32 l_Class;
  i32 l_LoopState;
  i32 l_Looping;
  u32 ul_Properties;
};

constexpr u32 SND_C_UnknownProperties = 0x4C4B400;

extern "C" {

// Playing.
i32 SND_fn_lPlayEventOnObject(i32 object, i32 type, SND_tdst_Event* event, i32 reserved);
i32 SND_fn_lPlayEventOnObjectEx(i32 item, i32 object, i32 type, SND_tdst_Event* event, i32 reserved);
// The general form: a fade-in time above 0 (seconds) and its curve replace
// the event's own.
i32 SND_fn_lPlayEvent(i32 item, i32 object, i32 type, SND_tdst_Event* event, float fadeInTime, i32 fadeInCurve);
u8 SND_fn_bGetSoundEventNameFromEditorId(i32 a, i32 b, i32 c);
u8 SND_fn_ulGetListOfSoundEventNameInGroup(i32 a, i32 b, i32 c);
// 1 with the four values (-1.0 disabled) when the event carries a static
// roll-off.
u8 SND_fn_bGetRollOffStaticParameter(SND_tdst_Event* event, float out[4]);

// Stopping.
void SND_fn_vStopSound(i32 playId, float fadeTime, i32 curve);
void SND_fn_vStopSoundAtOnce(i32 playId);
void SND_fn_vStopAllSounds(float fadeTime, i32 curve);
void SND_fn_vStopAll();
void SND_fn_vStopType(i32 type, float fadeTime, i32 curve);

// Queries.
u8 SND_fn_bIsPlaying(i32 playId);
float SND_fn_rGetEventDuration(SND_tdst_Event* event);
void SND_fn_vGetEventInfo(SND_tdst_Event* event, SND_tdst_EventInfo* info);
SND_tdst_Event* SND_fn_pGetLastEventOfType(i32 type);
u32 SND_fn_ulGetEventEditorId(const SND_tdst_Event* event);

// Pausing and resuming.
void SND_fn_vPauseAllSounds();
void SND_fn_vResumeAllSounds();
void SND_fn_vResumeAllSoundsWithFade(float fadeTime, i32 curve);
void SND_fn_vPauseType(i32 type);
void SND_fn_vResumeType(i32 type);
void SND_fn_vPauseAllButType(i32 type);
void SND_fn_vResumeAllButType(i32 type);
void SND_fn_vPauseObjectSounds(i32 object, i32 type);
void SND_fn_vResumeObjectSounds(i32 object, i32 type);

}  // extern "C"

// The per-frame step and the play position (declared for the game in
// sndi.h too).
void SND_fn_vSynchroSound();
float SND_fn_rGetPlayTime(i32 playId);

// Stops the object's sounds of a type at once and drops its volume entry
// (object removal).
void SND_fn_vStopObjectSounds(i32 object, i32 type);

// ---- shared by the playing, stopping and per-frame modules ----

// The playing list.
SND_tdst_PlayingSound* SND_fn_pFirstPlayingSound();
u32 SND_fn_ulPlayingSoundCount();
SND_tdst_PlayingSound* SND_fn_pFindPlayingSound(i32 playId);
// The next play id from the counter (skips -1 and 0).
i32 SND_fn_lNewPlayIdSnd();
// Tests set the counter.
void SND_fn_vSetNextPlayIdSnd(i32 id);

// Launches an event: true on success, *out the sound created (or null).
bool SND_fn_bLaunchEventSnd(i32 item, i32 object, i32 type, SND_tdst_Event* event, SndReal fadeTime, i32 fadeCurve,
                            const SND_tdst_SndPar* preset, SND_tdst_PlayingSound** out);
// The event a Switch chooses for a state value, or null.
SND_tdst_Event* SND_fn_pChooseSwitchEventSnd(const SND_tdst_Event* event, i32 value);
// The sound parameters of (item, object, type) from the callbacks.
void SND_fn_vComputeSndParSnd(i32 item, i32 object, i32 type, SND_tdst_SndPar* out);
// The event's own changes to the parameters of a resource sound.
void SND_fn_vModifySndParSnd(SND_tdst_PlayingSound* sound, SND_tdst_SndPar* params);
// Follows Switch and StopNGo children down to a resource sound (null: none).
SND_tdst_PlayingSound* SND_fn_pLeafSoundSnd(SND_tdst_PlayingSound* sound);
// The MultiLayer block handed with every play and update.
SND_tdst_MultiLayerBlock* SND_fn_pLayerBlockSnd();
// Volume plus a change, clamped at -96 dB.
SndReal SND_fn_rAddVolumeSnd(SndReal volume, SndReal change);
// A 16.16 time or -1.0 (raw): the project default of the pair.
void SND_fn_vResolveTimeSnd(SndReal* time, i32* curve, i32 timeSetting, i32 curveSetting);

// Frees a sound with its children, its voice and its timers, and unlinks
// it when listed.
void SND_fn_vFreePlayingSoundSnd(SND_tdst_PlayingSound* sound);
// The stop procedure of one sound (duration 16.16 seconds).
void SND_fn_vStopOneSoundSnd(SND_tdst_PlayingSound* sound, SndReal duration, i32 curve);
// Stops of the Stop and StopAll events and of object removal.
void SND_fn_vStopObjectTypeSnd(i32 object, i32 type, SndReal duration, i32 curve);
void SND_fn_vStopObjectTypeEventSnd(i32 object, i32 type, const SND_tdst_Event* event, SndReal duration, i32 curve);
// Pause and resume of a sound's voice down its chain.
void SND_fn_vPauseChainSnd(SND_tdst_PlayingSound* sound);
void SND_fn_vResumeChainSnd(SND_tdst_PlayingSound* sound);

// Walks over the playing list that survive sounds freed on the way: the
// cursor's next and current follow the list as sounds leave it.
struct SND_tdst_PlayCursor {
  SND_tdst_PlayingSound* p_Current;
  SND_tdst_PlayingSound* p_Next;
  SND_tdst_PlayCursor* p_Outer;
};
void SND_fn_vPushCursorSnd(SND_tdst_PlayCursor* cursor);
void SND_fn_vPopCursorSnd(SND_tdst_PlayCursor* cursor);
// Whether the innermost cursor's current sound has left the list.
bool SND_fn_bCurrentGoneSnd();
template <class F>
void SND_fn_vForEachPlayingSnd(F f) {
  SND_tdst_PlayCursor c{nullptr, SND_fn_pFirstPlayingSound(), nullptr};
  SND_fn_vPushCursorSnd(&c);
  while (SND_tdst_PlayingSound* s = c.p_Next) {
    c.p_Current = s;
    c.p_Next = s->p_Next;
    f(s);
  }
  SND_fn_vPopCursorSnd(&c);
}

// Tests watch the parameters handed to the resource layer (first: the
// play, else an update).
using SND_tdpfn_SndParObserver = void (*)(const SND_tdst_PlayingSound* sound, const SND_tdst_SndPar* params,
                                          i32 first);
void SND_fn_vSetSndParObserver(SND_tdpfn_SndParObserver observer);
void SND_fn_vObserveSndParSnd(const SND_tdst_PlayingSound* sound, const SND_tdst_SndPar* params, i32 first);
