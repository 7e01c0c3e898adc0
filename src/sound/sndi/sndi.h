// The game's sound interface and the sound engine entry points the engine
// core calls every frame.
#pragma once
#include <vector>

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

// Start-up and shutdown of the game's sound (engine start, microphone,
// volume variables, sound types, language, project "gamesnd", managers).
void SNDI_Init();
void SNDI_Shutdown();
// The three volume variables and the four sound types with their callbacks.
void SNDI_CreateTypes();
// The sound language of a text language index.
const char* SNDI_LanguageOfText(i32 textLanguage);
// The current value of the game's extra pitch fade (the x of the pitch
// extra that every sound type reports).
float SNDI_GetExtraPitch();
void SNDI_PauseAll();
void SNDI_ResumeAll();
// Resumes every paused sound rising from silence over seconds along the
// fade curve (0 seconds: a plain resume), as SNDI_ResumeAll does.
void SNDI_ResumeAllFaded(float seconds, i32 curve);
void SNDI_StopAll();
// The extra pitch fade: fades the pitch extra to target over seconds (0 or
// less: at once), and its once-a-frame step by the frame time.
void SNDI_UpdateExtraPitchFade();
// The history of recent effect sounds: a ring of 500 entries {play id,
// start time in microseconds} that holds at most 499.
constexpr u32 SNDI_C_PlayHistorySize = 500;
struct SND_tdst_Event;
// Records a play of the event (not for stop and stop-all events; dropped
// when the ring is full).
void SNDI_RecordPlay(SND_tdst_Event* event, i32 playId);
// Stops and drops, from the newest, the recorded plays that start after
// the current time (a rewind begins).
void SNDI_StopPlaysAfterNow();
// Drops the recorded plays older than 9 seconds (once a frame).
void SNDI_PrunePlayHistory();
// The number of recorded plays.
u32 SNDI_PlayHistoryCount();
// The end of a time-recorder rewind to an earlier game time: sounds started
// after it are stopped, every sound resumes, the voice manager drops its
// history after it and the music manager restarts its track.
void SNDI_RewindTo(i64 time);
void SND_fn_vSynchroSound();

struct OBJ_tdst_GameObject;

class CMusicManager {
 public:
  static CMusicManager* GetInstance();
  static void Create();
  static void Destroy();
  // World reset: no music, no slot events, flags cleared.
  void Reset();
  void Update();
  // Restarts the stored music of the current slot when another one plays.
  void Refresh();
  // The slot of the current music (7: none) and its play id (-1: none).
  void GetCurrentMusic(i32* slot, i32* playId);
  // The play id of the one-shot music of slot 6 (-1: none set).
  i32 GetOneShotPlayId();
  // Stores the event in a slot 0-6; the play id, or -1.
  i32 SetTrack(i32 slot, u32 event);
  // The event stored in a slot 0-6 (0: none, or a slot outside).
  u32 GetTrack(i32 slot) const { return slot < 0 || slot > 6 ? 0u : slots_[slot]; }
  // Switches to the event of a slot; the play id, or -1.
  i32 Play(i32 slot);
  // Stops the music of a slot (1.0 s fade).
  void Stop(i32 slot);
  // Plays an event over the music; the play id, or -1.
  i32 PlayUntracked(u32 event);
  // After a rewind: slot 0's music starts again (forced) when it stopped.
  void EnsureSlot0();
  // How many of the one-shot, current, previous and older musics play.
  i32 CountPlaying() const;
  // 1 while a voice line plays (the voice manager sets and clears it).
  void SetVoiceMark(u32 mark);

 private:
  struct Triple {
    i32 slot = 7;
    u32 event = 0;
    i32 playId = -1;
    bool Plays() const;
  };
  void PushCurrent(i32 slot, u32 event, i32 playId);
  void StopOlder();
  void FadeOutAndPush(i32 slot, u32 event);
  i32 StartAndPush(i32 slot, u32 event);
  // ended: the current slot's music (3 or 4) has just ended.
  void BackToSlot0(bool ended = false);
  void ServeInterrupting(i32 slot, bool fadeForVoice);

  u32 voiceMark_ = 0;
  u32 restart_ = 0;
  u32 block_ = 0;
  Triple current_, previous_, older_, oneShot_;
  i32 pending_ = 7;
  u32 slots_[7] = {};
};

struct OBJ_tdst_GameObject;

class CVoiceManager {
 public:
  static CVoiceManager* GetInstance();
  static void Create();
  static void Destroy();
  // World reset: every bank dropped, the ring emptied, not paused.
  void Reset();
  void Update();
  // While paused, the queue of lines does not advance.
  void SetPaused(i32 paused);
  i32 IsPaused() const { return paused_ ? 1 : 0; }
  // Removes the lines the object speaks (object removal).
  void RemoveObjectLines(OBJ_tdst_GameObject* object);
  // A bank of line count lines spoken by the object; the table is copied.
  // The new bank count (a 20th bank is refused: count + 1, no change).
  u32 AddBank(OBJ_tdst_GameObject* object, i32 bank, i32 lineCount, const u32* lines, i32 resident);
  void RemoveBank(i32 bank);
  void LoadBank(i32 bank);
  void UnloadBank(i32 bank);
  // Queues the unload of every other loaded bank and the load of this one.
  void SwitchToBank(i32 bank);
  // The lines of a declared bank (null: no such bank).
  const std::vector<u32>* GetBankLines(i32 bank);
  // 1 when the bank exists, resident or loaded.
  i32 IsBankReady(i32 bank);
  // Queues line index of a bank (mode 0-3, delay in seconds).
  void PlayVoice(OBJ_tdst_GameObject* object, i32 bank, i32 line, i32 mode, float delay);
  // Queues a line of an event: 0 append, 1 put first, 2 stop and replace,
  // 3 replace the pending lines.
  void QueueLine(OBJ_tdst_GameObject* object, u32 event, i32 mode, float delay);
  // Drops the queued lines and, unless it plays, the current one (a playing
  // line is stopped when stop is set); the line state before.
  i32 Skip(i32 stop);
  // A current line that plays is stopped (when stop is set) so that the
  // update moves on; the line state before.
  i32 StopCurrent(i32 stop);
  // 1 when no line is current or queued.
  i32 IsQueueEmpty();
  // 0 idle, 1 playing, 2 ready, 3 waiting, 4 finished.
  i32 GetLineState();
  // After the clock was set back: lines queued later are removed, a line
  // heard under 80 % starts again, the ones heard are passed over.
  void OnRewind();

 private:
  static constexpr u32 kMaxBanks = 19;
  static constexpr u32 kRing = 10;
  struct Bank {
    OBJ_tdst_GameObject* owner = nullptr;
    i32 number = 0;
    std::vector<u32> lines;
    i32 state = 0;
    SND_tdst_BankSet* set = nullptr;
  };
  struct Line {
    OBJ_tdst_GameObject* object = nullptr;
    u32 event = 0;
    i32 playId = -1;
    float start = 0.0f;
    float delay = 0.0f;
    float queued = 0.0f;
  };
  Bank* FindBank(i32 number);
  Line& At(u32 position);
  Line& Current();
  Line* AllocLine();
  void StartCurrent();
  void RemoveAt(u32 position);

  u32 paused_ = 0;
  u32 bankCount_ = 0;
  Bank banks_[kMaxBanks + 1];
  // The ring from the oldest kept line: kept (played) lines, then the
  // current line and the pending ones (live).
  u32 oldest_ = 0;
  u32 kept_ = 0;
  u32 live_ = 0;
  Line ring_[kRing];
};

// The listener of 3D sounds: at an object, or between two objects by a
// blend factor, oriented like an object.
class CSoundListener {
 public:
  static CSoundListener* GetInstance();
  static void Create();
  static void Destroy();
  // What the game's microphone reads: position, speed, up and front.
  void GetPosition(float out[3]);
  void GetSpeed(float out[3]);
  void GetUp(float out[3]);
  void GetFront(float out[3]);
  void SetObject(OBJ_tdst_GameObject* object);
  // Blend 1.0 puts the listener at object A, 0.0 at object B.
  void SetObjects(OBJ_tdst_GameObject* objectA, OBJ_tdst_GameObject* objectB, float blend);
  void SetOrientationObject(OBJ_tdst_GameObject* object);
  // An object about to be freed: the listener lets go of it (it stays on
  // the other object of a pair; without an orientation object it faces the
  // default way).
  void ForgetObject(OBJ_tdst_GameObject* object);

 private:
  OBJ_tdst_GameObject* object_ = nullptr;
  OBJ_tdst_GameObject* second_ = nullptr;
  OBJ_tdst_GameObject* orientation_ = nullptr;
  float blend_ = 0.0f;
};

struct OBJ_tdst_GameObject;
struct OBJ_tdst_SoundData;

// Plays a sound by editor id on an object at one of its positions (item);
// the play id, or -1.
i32 SNDI_PlayEditorEventAt(OBJ_tdst_GameObject* object, i32 item, i32 category, u32 event, i32 forced);
// Plays a sound by editor id on an object (null: on none); the play id, or -1.
i32 SNDI_PlayEditorEvent(OBJ_tdst_GameObject* object, i32 category, u32 editorId, i32 forced);
// The engine event of an event argument: an editor id once the sound data
// is loaded, an engine event handle before; null when none.
SND_tdst_Event* SNDI_EventOf(u32 event);
SND_tdst_Event* SNDI_EventOfEditorId(u32 editorId);
// The length in seconds of an event (0.0 when unknown).
float SNDI_GetEventDuration(u32 event);
// 1 when the event's resource is streamed (property bit 0 or 1).
i32 SNDI_IsEventStreamed(u32 event);
// The class of an event (-1 when unknown).
i32 SNDI_EventClass(u32 event);
// 1 while the sound of the play id plays.
i32 SNDI_IsPlaying(i32 playId);
// Seconds played of the sound of the play id.
float SND_fn_rGetPlayTime(i32 playId);
// Plays a sound event on an object in a category; the play id, or -1.
i32 SNDI_PlayEvent(OBJ_tdst_GameObject* object, i32 category, u32 event, i32 force);
// Plays a sound event on an object at one of its positions (item; -1: the
// object itself); category 0, or no object, plays on no object and is not
// recorded. The play id, or -1 (sound off, unknown event, or not forced
// while plays are not allowed).
i32 SNDI_PlayEventAt(OBJ_tdst_GameObject* object, i32 item, i32 category, u32 event, i32 forced);
// Frees an object's sound record and nulls the slot.
void SNDI_FreeSoundParam(OBJ_tdst_SoundData** slot);

// The sound types of the categories (-1 before start-up): 0 music, 1
// voices, any other value effects.
extern i32 SNDI_gl_TypeMusic;
extern i32 SNDI_gl_TypeVoice;
extern i32 SNDI_gl_TypeEffects;
// The second music-like type (created and kept, no category plays on it).
extern i32 SNDI_gl_TypeMusic2;
// The volume variables: music, voices, and the one of effects and the
// second music-like type (null before start-up).
struct SND_tdst_VolumeVariable;
extern SND_tdst_VolumeVariable* SNDI_gp_VolumeMusic;
extern SND_tdst_VolumeVariable* SNDI_gp_VolumeVoice;
extern SND_tdst_VolumeVariable* SNDI_gp_VolumeEffects;
// The game's microphone (-1 before start-up).
extern i32 SNDI_gh_Micro;
i32 SNDI_TypeOfCategory(i32 category);
// The volume variable of a category.
SND_tdst_VolumeVariable* SNDI_VolumeOfCategory(i32 category);

// The translation of an object's global matrix ((0, 0, 0) without an
// object or a matrix).
void SNDI_ObjectPosition(OBJ_tdst_GameObject* object, float out[3]);
// The speed of an object with dynamics (inverse mass times momentum);
// (0, 0, 0) without dynamics.
void SNDI_ObjectSpeed(OBJ_tdst_GameObject* object, float out[3]);
// Stops the object's sounds of a category at once (object removal).
void SNDI_StopObjectSounds(OBJ_tdst_GameObject* object, i32 category);
// Switches the sound language to follow the text language.
void SNDI_SetLanguage();

// Resets after a world reset.
void SNDI_ResetMusic();
void SNDI_ResetVoices();
// Fades the extra pitch to volume over seconds (0 or less: at once).
void SNDI_FadeExtraPitch(float volume, float seconds);

// Categories: 0 music, 1 voices, any other value effects (7: all, for the
// type volume).
void SNDI_PauseCategory(i32 category);
void SNDI_ResumeCategory(i32 category);
void SNDI_PauseAllButCategory(i32 category);
void SNDI_ResumeAllButCategory(i32 category);
void SNDI_PauseObjectSounds(OBJ_tdst_GameObject* object, i32 category);
void SNDI_ResumeObjectSounds(OBJ_tdst_GameObject* object, i32 category);
float SNDI_GetCategoryVolume(i32 category);
void SNDI_SetCategoryVolume(i32 category, float volume);
float SNDI_GetObjectVolume(OBJ_tdst_GameObject* object, i32 category);
void SNDI_SetObjectVolume(OBJ_tdst_GameObject* object, i32 category, float volume);
// The object's volume in the type back to 0 dB, which drops its entry.
void SNDI_ResetObjectVolume(OBJ_tdst_GameObject* object, i32 category);
float SNDI_GetTypeVolume(i32 category);
void SNDI_SetTypeVolume(i32 category, float volume);
void SNDI_SetDopplerFactor(float factor);
// Fades track index of the multitracks of channel 0 to value over value2
// seconds (the value is kept as the track's channel value).
void SNDI_SetChannelValue(float value, float value2, i32 index);
// 1 when the sound maps now use the sub-map.
i32 SNDI_SetSubMap(i32 subMap);
void SNDI_StopCategory(i32 category);
void SNDI_StopCategoryAndFade(i32 category);
// SNDI_StopCategory with two arguments that are passed along and not used.
void SNDI_StopCategoryEx(i32 category, i32 a, i32 b);
void SNDI_StopAllSounds(float fade, i32 flag);
// The editor id of the category's current event, or -1.
i32 SNDI_GetCategoryEvent(i32 category);
void SNDI_Stop(i32 playId, float fade);
void SNDI_SetSoundParamValue(OBJ_tdst_GameObject* object, i32 value);
// 1 when the sound tool's output mode is 1 (also with no tool).
i32 SNDI_IsOutputMode1();
void SNDI_SetOutputMode1();
