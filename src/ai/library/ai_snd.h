// Sound for scripts: plays on objects by category, play ids, volumes,
// pauses, the listener, music slots and spoken lines of voice banks.
#pragma once
#include "platform/types.h"

// Forward declarations are enough, as both types appear here just as pointers; this keeps the
// interpreter and object headers out.
struct AI_tdst_Node;
struct OBJ_tdst_GameObject;

// 1 when the sound interface is usable.
i32 AI_SNDIsOn();

// Returns the play id, or -1 while sound is off.
i32 AI_EvalFunc_SNDPlay_C(OBJ_tdst_GameObject* object, i32 category, u32 event);
// As SNDPlay, but passes the force flag on to the sound interface.
i32 AI_EvalFunc_SNDPlayForced_C(OBJ_tdst_GameObject* object, i32 category, u32 event);
// For category 1 the id is also handed to the menu as its sound handle.
i32 AI_EvalFunc_SNDPlayMenuSound_C(OBJ_tdst_GameObject* object, i32 category, u32 event);
float AI_EvalFunc_SNDGetCategoryVolume_C(i32 category);
void AI_EvalFunc_SNDSetCategoryVolume_C(i32 category, float volume);
void AI_EvalFunc_SNDListenerSetObject_C(OBJ_tdst_GameObject* object);
void AI_EvalFunc_SNDListenerSetOrientation_C(OBJ_tdst_GameObject* object);
// Returns -1 while sound is off, as SNDMusicPlay does.
i32 AI_EvalFunc_SNDMusicSetTrack_C(i32 slot, u32 event);
i32 AI_EvalFunc_SNDMusicPlay_C(i32 slot);
void AI_EvalFunc_SNDMusicStop_C(i32 slot);
void AI_EvalFunc_SNDFadeMasterVolume_C(float target, float duration);
void AI_EvalFunc_SNDStopAll_C(float fade, i32 flag);
// lines must hold count entries; the script handler passes null only together with a count of 0.
void AI_EvalFunc_SNDVoiceAddBank_C(OBJ_tdst_GameObject* object, i32 bank, i32 count, const u32* lines);
void AI_EvalFunc_SNDVoiceRemoveBank_C(i32 bank);
void AI_EvalFunc_SNDPlayVoice_C(OBJ_tdst_GameObject* object, i32 bank, i32 line, i32 mode, float delay);
void AI_EvalFunc_SNDVoicePlayEvent_C(OBJ_tdst_GameObject* object, u32 event, i32 mode, float delay);
// 1 when empty, and also while sound is off.
i32 AI_EvalFunc_SNDVoiceQueueEmpty_C();
void AI_EvalFunc_SNDVoiceSkip_C();
// Slots 0 to 6, or 7 when no slot's music is playing.
i32 AI_EvalFunc_SNDMusicGetCurrentSlot_C();
// Meant to be called again as the music advances: each call stores one reading of the one-shot's
// play time.
void AI_EvalFunc_SNDMusicSyncClock_C();
void AI_EvalFunc_SNDMusicSyncReset_C();
// Negative (-1) when sound is on but no one-shot is playing.
float AI_EvalFunc_SNDMusicGetOneShotTime_C();

// The one list of handler names. Each entry is passed to the macro X, so one list can produce
// declarations or other code per handler; a name without a matching definition fails at link time
// once it is used.
#define AI_SND_HANDLERS(X)                                                                             \
  X(SNDPlay) X(SNDIsOutputMode1) X(SNDSetOutputMode1) X(SNDPauseAll) X(SNDResumeAll)                  \
  X(SNDGetCategoryVolume) X(SNDSetCategoryVolume) X(SNDGetObjectVolume) X(SNDSetObjectVolume)         \
  X(SNDGetTypeVolume) X(SNDSetTypeVolume) X(SNDSetDopplerFactor) X(SNDSetToolParam) X(SNDSetSubMap)  \
  X(SNDStopCategory) X(SNDGetCategoryEvent) X(SNDMuteObject) X(SNDPlayForced) X(SNDPauseCategory)    \
  X(SNDResumeCategory) X(SNDPauseAllButCategory) X(SNDResumeAllButCategory) X(SNDPauseObject)        \
  X(SNDResumeObject) X(SNDPlayGetId) X(SNDIsPlaying) X(SNDStop) X(SNDListenerSetObject)               \
  X(SNDListenerSetBetween) X(SNDListenerSetOrientation) X(SNDSetSoundParam) X(SNDMusicPlay)          \
  X(SNDMusicSetTrack) X(SNDFadeMasterVolume) X(SNDMusicPlayEvent) X(SNDStopAll)                      \
  X(SNDStopCategoryFade) X(SNDRefreshSoundVolumes) X(SNDVoiceAddBank) X(SNDVoiceRemoveBank)          \
  X(SNDPlayVoice) X(SNDVoiceQueueEmpty) X(SNDVoiceLoadBank) X(SNDVoiceUnloadBank)                    \
  X(SNDVoiceLoadOnlyBank) X(SNDVoiceIsBankReady) X(SNDVoiceSkip) X(SNDMusicStop)                     \
  X(SNDVoicePlayEvent) X(SNDVoiceStopCurrent) X(SNDMusicGetCurrentSlot) X(SNDMusicSyncClock)         \
  X(SNDMusicSyncReset) X(SNDMusicGetOneShotTime)

// Turns each listed name into a prototype with the signature shared by the handlers, then is
// undefined again.
#define AI_SND_DECLARE(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node);
AI_SND_HANDLERS(AI_SND_DECLARE)
#undef AI_SND_DECLARE
