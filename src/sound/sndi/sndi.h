// The game's sound interface and the sound engine entry points the engine
// core calls every frame.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_bank.h"

extern u8 SNDI_gb_SoundOn;
extern u8 SNDI_gb_SoundDisabled;
// While 0, sounds that are not forced are not started (the time recorder
// clears it for a rewind).
extern u8 SNDI_gb_PlayAllowed;
// Set once the sound set-up has finished: sound-event keys carry editor ids.
extern u8 SNDI_gb_EditorIdHandles;
// The sound engine's handle of a sound event by editor id; 0 when none.
u32 SND_fn_hGetSoundEventHandleFromEditorId(u32 editorId);

void SNDI_Init();
void SNDI_Shutdown();
void SNDI_PauseAll();
void SNDI_ResumeAll();
void SNDI_StopAll();
void SNDI_UpdateMasterFade();
void SNDI_PrunePlayHistory();
// The end of a time-recorder rewind to an earlier game time: sounds started
// after it are stopped, every sound resumes, the voice manager drops its
// history after it and the music manager restarts its track.
void SNDI_RewindTo(i64 time);
void SND_fn_vSynchroSound();

class CMusicManager {
 public:
  static CMusicManager* GetInstance();
  void Update();
  // The slot of the current music (7: none) and its play id (-1: none).
  void GetCurrentMusic(i32* slot, i32* playId);
};

struct OBJ_tdst_GameObject;

class CVoiceManager {
 public:
  static CVoiceManager* GetInstance();
  void Update();
  // Stops the voices the object speaks (object removal).
  void StopObjectVoices(OBJ_tdst_GameObject* object);
};

struct OBJ_tdst_GameObject;
struct OBJ_tdst_SoundData;

// Plays a sound by editor id on an object; the play id, or -1.
i32 SNDI_PlayEditorEventAt(i32 category, OBJ_tdst_GameObject* object, i32 mode, u32 soundId, i32 flags);
// 1 while the sound of the play id plays.
i32 SNDI_IsPlaying(i32 playId);
// Seconds played of the sound of the play id.
float SND_fn_rGetPlayTime(i32 playId);
// Plays a sound event on an object in a category; the play id, or -1.
i32 SNDI_PlayEvent(OBJ_tdst_GameObject* object, i32 category, u32 event, i32 force);
// Frees an object's sound record and nulls the slot.
void SNDI_FreeSoundData(OBJ_tdst_SoundData** slot);

// Stops the object's sounds of a category.
void SNDI_StopObjectSounds(OBJ_tdst_GameObject* object, i32 category);
// Switches the sound language to follow the text language.
void SNDI_SetLanguage();

// Resets after a world reset.
void SNDI_ResetMusic();
void SNDI_ResetVoices();
// Fades the master volume to volume over seconds (0: at once).
void SNDI_FadeMasterVolume(float volume, float seconds);
