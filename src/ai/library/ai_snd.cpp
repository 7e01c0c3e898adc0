#include "ai/library/ai_snd.h"

#include <cstring>

#include "ai/interp/ai.h"
#include "ai/library/ai_frame.h"
#include "base/clock/engine_clock.h"
#include "base/tab/table.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "frontend/menu/pc_menu.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "sound/sndi/sndi.h"

using namespace ailib;

namespace {

// Doubles as the answer for no current music and as the upper bound of the valid slots, which run
// from 0 to 6.
constexpr i32 kNoSlot = 7;
// The modifier type id that SNDRefreshSoundVolumes looks for.
constexpr u32 kSoundVolumeModifier = 15;
// The most modifiers walked on one object.
constexpr i32 kMaxModifiers = 4096;

// A sound event argument: its 32-bit value, 0 while sound is off.
u32 TakeEvent() {
  // Taken before the test, so that the argument leaves the stack even when its value is dropped.
  const u32 event = TakeWord();
  return AI_SNDIsOn() ? event : 0u;
}

// Pushes with the Bool row instead of the integer one, so the script sees the result typed as a
// boolean. The row is looked up from the type id on each push.
void PushBool(i32 value) {
  const u32 w = static_cast<u32>(value);
  AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_Bool]));
}

// Shared by the three play routines, which differ in the force value and in what they do with the
// id. With sound off the answer is -1, the same value this file treats as no play id.
i32 PlayEvent(OBJ_tdst_GameObject* object, i32 category, u32 event, i32 force) {
  if (!AI_SNDIsOn()) return -1;
  return SNDI_PlayEvent(object, category, event, force);
}

// The world of entry index of the world table, or null.
WOR_tdst_World* WorldOfTable(i32 index) {
  // A table without storage and a negative index are refused here, before any pointer is formed
  // from them.
  if (!WOR_gst_WorldTable.pul_Base || index < 0) return nullptr;
  TAB_tdst_KeyElem* base = TAB_pst_KeyBase(&WOR_gst_WorldTable);
  TAB_tdst_KeyElem* next = TAB_pst_KeyNext(&WOR_gst_WorldTable);
  // The difference of the two pointers is the number of entries in use: with 3 entries, index 2
  // passes and index 3 gives null.
  if (index >= next - base) return nullptr;
  const u32 key = base[index].ul_Key;
  // An entry in range may still be an emptied one, so the key is tested before it is turned back
  // into a pointer.
  return TAB_IsEmptyEntry(key) ? nullptr : plat::WordToPtr<WOR_tdst_World>(key);
}

}  // namespace

// Both flags are read on each call, so a change takes effect at the next sound call. Only the
// value 1 in SNDI_gb_SoundDisabled switches sound off; another non-zero value does not.
i32 AI_SNDIsOn() { return SNDI_gb_SoundOn && SNDI_gb_SoundDisabled != 1 ? 1 : 0; }

i32 AI_EvalFunc_SNDPlay_C(OBJ_tdst_GameObject* object, i32 category, u32 event) {
  return PlayEvent(object, category, event, 0);
}

i32 AI_EvalFunc_SNDPlayForced_C(OBJ_tdst_GameObject* object, i32 category, u32 event) {
  return PlayEvent(object, category, event, 1);
}

i32 AI_EvalFunc_SNDPlayMenuSound_C(OBJ_tdst_GameObject* object, i32 category, u32 event) {
  const i32 id = PlayEvent(object, category, event, 0);
  // Sound is tested again because PlayEvent answers -1 while it is off, and that would replace the
  // handle the menu already holds. Categories other than 1 leave the handle alone.
  if (AI_SNDIsOn() && category == 1) PCMenu_SetSoundHandle(id);
  return id;
}

// A 0 can mean either sound off or a volume of zero; the caller cannot tell them apart.
float AI_EvalFunc_SNDGetCategoryVolume_C(i32 category) {
  return AI_SNDIsOn() ? SNDI_GetCategoryVolume(category) : 0.0f;
}

void AI_EvalFunc_SNDSetCategoryVolume_C(i32 category, float volume) {
  if (AI_SNDIsOn()) SNDI_SetCategoryVolume(category, volume);
}

void AI_EvalFunc_SNDListenerSetObject_C(OBJ_tdst_GameObject* object) {
  if (AI_SNDIsOn()) CSoundListener::GetInstance()->SetObject(object);
}

void AI_EvalFunc_SNDListenerSetOrientation_C(OBJ_tdst_GameObject* object) {
  if (AI_SNDIsOn()) CSoundListener::GetInstance()->SetOrientationObject(object);
}

i32 AI_EvalFunc_SNDMusicSetTrack_C(i32 slot, u32 event) {
  return AI_SNDIsOn() ? CMusicManager::GetInstance()->SetTrack(slot, event) : -1;
}

i32 AI_EvalFunc_SNDMusicPlay_C(i32 slot) { return AI_SNDIsOn() ? CMusicManager::GetInstance()->Play(slot) : -1; }

void AI_EvalFunc_SNDMusicStop_C(i32 slot) {
  if (AI_SNDIsOn()) CMusicManager::GetInstance()->Stop(slot);
}

void AI_EvalFunc_SNDFadeMasterVolume_C(float target, float duration) { SNDI_FadeExtraPitch(target, duration); }

void AI_EvalFunc_SNDStopAll_C(float fade, i32 flag) {
  if (AI_SNDIsOn()) SNDI_StopAllSounds(fade, flag);
}

void AI_EvalFunc_SNDVoiceAddBank_C(OBJ_tdst_GameObject* object, i32 bank, i32 count, const u32* lines) {
  if (AI_SNDIsOn()) CVoiceManager::GetInstance()->AddBank(object, bank, count, lines, 1);
}

void AI_EvalFunc_SNDVoiceRemoveBank_C(i32 bank) {
  if (AI_SNDIsOn()) CVoiceManager::GetInstance()->RemoveBank(bank);
}

void AI_EvalFunc_SNDPlayVoice_C(OBJ_tdst_GameObject* object, i32 bank, i32 line, i32 mode, float delay) {
  if (AI_SNDIsOn()) CVoiceManager::GetInstance()->PlayVoice(object, bank, line, mode, delay);
}

void AI_EvalFunc_SNDVoicePlayEvent_C(OBJ_tdst_GameObject* object, u32 event, i32 mode, float delay) {
  if (AI_SNDIsOn()) CVoiceManager::GetInstance()->QueueLine(object, event, mode, delay);
}

// Reports an empty queue while sound is off, so a script that waits for the spoken lines to end is
// not held up.
i32 AI_EvalFunc_SNDVoiceQueueEmpty_C() { return AI_SNDIsOn() ? CVoiceManager::GetInstance()->IsQueueEmpty() : 1; }

void AI_EvalFunc_SNDVoiceSkip_C() {
  if (AI_SNDIsOn()) CVoiceManager::GetInstance()->Skip(1);
}

i32 AI_EvalFunc_SNDMusicGetCurrentSlot_C() {
  if (!AI_SNDIsOn()) return kNoSlot;
  // The start values already mean no music, so outputs left untouched by the manager end in
  // kNoSlot below.
  i32 slot = kNoSlot, id = -1;
  CMusicManager::GetInstance()->GetCurrentMusic(&slot, &id);
  // The slot must lie in 0 to 6 and its play id must still be playing; a slot whose music has
  // ended therefore counts as none.
  if (slot < 0 || slot >= kNoSlot || id == -1 || !SNDI_IsPlaying(id)) return kNoSlot;
  return slot;
}

namespace {
// The play id of the one-shot music while it plays, else -1.
i32 PlayingOneShot() {
  // The manager's id alone is not enough, since it may name a sound that has ended; both callers
  // rely on -1 covering that case too.
  const i32 id = CMusicManager::GetInstance()->GetOneShotPlayId();
  return id != -1 && SNDI_IsPlaying(id) ? id : -1;
}
}  // namespace

// With sound off the clock value stays as it was. With sound on and no one-shot playing it becomes
// -1, which keeps that case apart from a music at time 0.
void AI_EvalFunc_SNDMusicSyncClock_C() {
  if (!AI_SNDIsOn()) return;
  const i32 id = PlayingOneShot();
  TIM_gf_SyncTime = id != -1 ? SND_fn_rGetPlayTime(id) : -1.0f;
}

// Clears the current and the previous time together, so that no old value is left to compare with.
// It works with sound off as well.
void AI_EvalFunc_SNDMusicSyncReset_C() {
  TIM_gf_SyncTime = 0.0f;
  TIM_gf_SyncPrevious = 0.0f;
}

// Three kinds of answer: 0 with sound off, -1 with sound on but no one-shot playing, otherwise the
// play time.
float AI_EvalFunc_SNDMusicGetOneShotTime_C() {
  if (!AI_SNDIsOn()) return 0.0f;
  const i32 id = PlayingOneShot();
  return id != -1 ? SND_fn_rGetPlayTime(id) : -1.0f;
}

// The handlers are declared through AI_SND_HANDLERS in the header, so a handler added here needs
// its name in that list.
#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(SNDPlay) {
  const u32 event = TakeEvent();
  const i32 category = AI_TakeInt();
  // The play id is dropped here; a script that needs it calls SNDPlayGetId.
  AI_EvalFunc_SNDPlay_C(TakeApplied(), category, event);
  return Next(node);
}

H(SNDPlayForced) {
  const u32 event = TakeEvent();
  const i32 category = AI_TakeInt();
  AI_EvalFunc_SNDPlayForced_C(TakeApplied(), category, event);
  return Next(node);
}

H(SNDPlayGetId) {
  const u32 event = TakeEvent();
  const i32 category = AI_TakeInt();
  // Uses the menu routine, so a category 1 sound started here also becomes the menu's sound
  // handle.
  AI_PushInt(AI_EvalFunc_SNDPlayMenuSound_C(TakeApplied(), category, event));
  return Next(node);
}

H(SNDIsOutputMode1) {
  // Answers 1 while sound is off, without asking the sound interface.
  AI_PushInt(AI_SNDIsOn() ? SNDI_IsOutputMode1() : 1);
  return Next(node);
}

H(SNDSetOutputMode1) {
  // Taken just to clear it from the stack; its value has no effect on the mode set.
  AI_TakeInt();
  if (AI_SNDIsOn()) SNDI_SetOutputMode1();
  return Next(node);
}

H(SNDPauseAll) {
  if (AI_SNDIsOn()) SNDI_PauseAll();
  return Next(node);
}

H(SNDResumeAll) {
  if (AI_SNDIsOn()) SNDI_ResumeAll();
  return Next(node);
}

H(SNDGetCategoryVolume) {
  AI_PushFloat(AI_EvalFunc_SNDGetCategoryVolume_C(AI_TakeInt()));
  return Next(node);
}

H(SNDSetCategoryVolume) {
  // Held in a local because C++ does not fix the order in which call arguments are evaluated; two
  // takes inside one call could swap volume and category.
  const float volume = AI_TakeFloat();
  AI_EvalFunc_SNDSetCategoryVolume_C(AI_TakeInt(), volume);
  return Next(node);
}

H(SNDGetObjectVolume) {
  const i32 category = AI_TakeInt();
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_PushFloat(AI_SNDIsOn() ? SNDI_GetObjectVolume(o, category) : 0.0f);
  return Next(node);
}

H(SNDSetObjectVolume) {
  const float volume = AI_TakeFloat();
  const i32 category = AI_TakeInt();
  OBJ_tdst_GameObject* o = TakeApplied();
  if (AI_SNDIsOn()) SNDI_SetObjectVolume(o, category, volume);
  return Next(node);
}

H(SNDMuteObject) {
  const i32 category = AI_TakeInt();
  OBJ_tdst_GameObject* o = TakeApplied();
  // Muting is a volume of 0 for this object and category. The former volume is not kept here, so a
  // script that wants it back must read it beforehand.
  if (AI_SNDIsOn()) SNDI_SetObjectVolume(o, category, 0.0f);
  return Next(node);
}

H(SNDGetTypeVolume) {
  const i32 category = AI_TakeInt();
  AI_PushFloat(AI_SNDIsOn() ? SNDI_GetTypeVolume(category) : 0.0f);
  return Next(node);
}

H(SNDSetTypeVolume) {
  const float volume = AI_TakeFloat();
  const i32 category = AI_TakeInt();
  if (AI_SNDIsOn()) SNDI_SetTypeVolume(category, volume);
  return Next(node);
}

H(SNDFadeMasterVolume) {
  // The duration is on top of the stack, so it has to be taken before the target.
  const float duration = AI_TakeFloat();
  AI_EvalFunc_SNDFadeMasterVolume_C(AI_TakeFloat(), duration);
  return Next(node);
}

H(SNDSetDopplerFactor) {
  const float factor = AI_TakeFloat();
  if (AI_SNDIsOn()) SNDI_SetDopplerFactor(factor);
  return Next(node);
}

H(SNDSetToolParam) {
  // The index is the script's last argument but also the last parameter of the call, while the two
  // values come off the stack in reverse.
  const i32 index = AI_TakeInt();
  const float value2 = AI_TakeFloat();
  const float value = AI_TakeFloat();
  if (AI_SNDIsOn()) SNDI_SetChannelValue(value, value2, index);
  return Next(node);
}

H(SNDSetSubMap) {
  const i32 subMap = AI_TakeInt();
  PushBool(AI_SNDIsOn() ? SNDI_SetSubMap(subMap) : 0);
  return Next(node);
}

// Makes a handler for a call whose sole argument is a category. The category is taken outside the
// test, so the stack is the same with sound on or off.
#define CATEGORY_CALL(name, call)  \
  H(name) {                        \
    const i32 category = AI_TakeInt(); \
    if (AI_SNDIsOn()) call(category);  \
    return Next(node);             \
  }
CATEGORY_CALL(SNDStopCategory, SNDI_StopCategory)
CATEGORY_CALL(SNDPauseCategory, SNDI_PauseCategory)
CATEGORY_CALL(SNDResumeCategory, SNDI_ResumeCategory)
CATEGORY_CALL(SNDPauseAllButCategory, SNDI_PauseAllButCategory)
CATEGORY_CALL(SNDResumeAllButCategory, SNDI_ResumeAllButCategory)
#undef CATEGORY_CALL

H(SNDPauseObject) {
  const i32 category = AI_TakeInt();
  OBJ_tdst_GameObject* o = TakeApplied();
  if (AI_SNDIsOn()) SNDI_PauseObjectSounds(o, category);
  return Next(node);
}

H(SNDResumeObject) {
  const i32 category = AI_TakeInt();
  OBJ_tdst_GameObject* o = TakeApplied();
  if (AI_SNDIsOn()) SNDI_ResumeObjectSounds(o, category);
  return Next(node);
}

H(SNDStopCategoryFade) {
  // The two topmost arguments are discarded unread; the category lies beneath them.
  AI_PopEntry();
  AI_PopEntry();
  const i32 category = AI_TakeInt();
  if (AI_SNDIsOn()) SNDI_StopCategoryAndFade(category);
  return Next(node);
}

H(SNDStopAll) {
  const i32 flag = AI_TakeInt();
  AI_EvalFunc_SNDStopAll_C(AI_TakeFloat(), flag);
  return Next(node);
}

H(SNDGetCategoryEvent) {
  const i32 category = AI_TakeInt();
  AI_PushInt(AI_SNDIsOn() ? SNDI_GetCategoryEvent(category) : -1);
  return Next(node);
}

H(SNDIsPlaying) {
  const i32 id = AI_TakeInt();
  AI_PushInt(AI_SNDIsOn() ? SNDI_IsPlaying(id) : 0);
  return Next(node);
}

H(SNDStop) {
  const float fade = AI_TakeFloat();
  const i32 id = AI_TakeInt();
  if (AI_SNDIsOn()) SNDI_Stop(id, fade);
  return Next(node);
}

H(SNDSetSoundParam) {
  const i32 value = AI_TakeInt();
  SNDI_SetSoundParamValue(TakeObject(), value);
  return Next(node);
}

H(SNDListenerSetObject) {
  AI_EvalFunc_SNDListenerSetObject_C(TakeObject());
  return Next(node);
}

H(SNDListenerSetBetween) {
  const float ratio = AI_TakeFloat();
  // The second object comes off first; swapping these two lines would turn the ratio round between
  // the objects.
  OBJ_tdst_GameObject* o2 = TakeObject();
  OBJ_tdst_GameObject* o1 = TakeObject();
  if (AI_SNDIsOn()) CSoundListener::GetInstance()->SetObjects(o1, o2, ratio);
  return Next(node);
}

H(SNDListenerSetOrientation) {
  AI_EvalFunc_SNDListenerSetOrientation_C(TakeObject());
  return Next(node);
}

H(SNDMusicSetTrack) {
  const u32 event = TakeEvent();
  const i32 slot = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_SNDMusicSetTrack_C(slot, event));
  return Next(node);
}

H(SNDMusicPlay) {
  AI_PushInt(AI_EvalFunc_SNDMusicPlay_C(AI_TakeInt()));
  return Next(node);
}

H(SNDMusicStop) {
  AI_EvalFunc_SNDMusicStop_C(AI_TakeInt());
  return Next(node);
}

H(SNDMusicPlayEvent) {
  const u32 event = TakeEvent();
  // Has no slot, unlike SNDMusicPlay; -1 stands for no play id while sound is off.
  AI_PushInt(AI_SNDIsOn() ? CMusicManager::GetInstance()->PlayUntracked(event) : -1);
  return Next(node);
}

H(SNDMusicGetCurrentSlot) {
  AI_PushInt(AI_EvalFunc_SNDMusicGetCurrentSlot_C());
  return Next(node);
}

H(SNDMusicSyncClock) {
  AI_EvalFunc_SNDMusicSyncClock_C();
  return Next(node);
}

H(SNDMusicSyncReset) {
  AI_EvalFunc_SNDMusicSyncReset_C();
  return Next(node);
}

H(SNDMusicGetOneShotTime) {
  AI_PushFloat(AI_EvalFunc_SNDMusicGetOneShotTime_C());
  return Next(node);
}

// The world index is checked against the world table; objects of the active
// table with a behaviour part have their sound trigger volumes refreshed.
H(SNDRefreshSoundVolumes) {
  WOR_tdst_World* world = WorldOfTable(AI_TakeInt());
  // The index is already off the stack here, so a bad one just ends the call without effect.
  if (!world) return Next(node);
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(&world->st_ActiveObjects, [](OBJ_tdst_GameObject* o) {
    // The behaviour part is looked at only when the identity flags announce an extended object,
    // and it may still be null.
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !o->pst_Behaviour) return;
    MDF_tdst_Modifier* m = o->pst_Behaviour->pst_Modifiers;
    // The count bounds the walk: a list linked back into itself ends after 4096 steps instead of
    // hanging.
    for (i32 n = 0; m && n < kMaxModifiers; ++n, m = m->pst_Next) {
      if (m->pst_Type && m->pst_Type->ul_Id == kSoundVolumeModifier) MDF_SoundVolume_Reset(m);
    }
  });
  return Next(node);
}

// At most the table's own dimension word of lines are read, whatever count
// the script passes.
H(SNDVoiceAddBank) {
  // The reference points at a 32-bit dimension followed by the lines, 32 bits each.
  u8* table = TakeRef();
  i32 count = AI_TakeInt();
  const i32 bank = AI_TakeInt();
  OBJ_tdst_GameObject* o = TakeApplied();
  i32 dimension = 0;
  if (table) std::memcpy(&dimension, table, 4);
  // With a dimension of 10, a count of 25 becomes 10 and a count of -1 becomes 0. Without a table
  // the dimension stays 0, so the null passed below goes with a count of 0.
  if (count > dimension) count = dimension;
  if (count < 0) count = 0;
  AI_EvalFunc_SNDVoiceAddBank_C(o, bank, count, table ? reinterpret_cast<const u32*>(table + 4) : nullptr);
  return Next(node);
}

H(SNDVoiceRemoveBank) {
  AI_EvalFunc_SNDVoiceRemoveBank_C(AI_TakeInt());
  return Next(node);
}

// Same pattern as CATEGORY_CALL, for voice manager methods that take a bank.
#define BANK_CALL(name, method)                                   \
  H(name) {                                                       \
    const i32 bank = AI_TakeInt();                                \
    if (AI_SNDIsOn()) CVoiceManager::GetInstance()->method(bank); \
    return Next(node);                                            \
  }
BANK_CALL(SNDVoiceLoadBank, LoadBank)
BANK_CALL(SNDVoiceUnloadBank, UnloadBank)
BANK_CALL(SNDVoiceLoadOnlyBank, SwitchToBank)
#undef BANK_CALL

H(SNDVoiceIsBankReady) {
  const i32 bank = AI_TakeInt();
  // With sound off a bank is reported as not ready, so a 0 does not prove that a load is still
  // under way.
  AI_PushInt(AI_SNDIsOn() ? CVoiceManager::GetInstance()->IsBankReady(bank) : 0);
  return Next(node);
}

H(SNDPlayVoice) {
  // Taken from the end: the script writes bank, line, mode, delay.
  const float delay = AI_TakeFloat();
  const i32 mode = AI_TakeInt();
  const i32 line = AI_TakeInt();
  const i32 bank = AI_TakeInt();
  AI_EvalFunc_SNDPlayVoice_C(TakeApplied(), bank, line, mode, delay);
  return Next(node);
}

H(SNDVoicePlayEvent) {
  const float delay = AI_TakeFloat();
  const i32 mode = AI_TakeInt();
  const u32 event = TakeEvent();
  AI_EvalFunc_SNDVoicePlayEvent_C(TakeApplied(), event, mode, delay);
  return Next(node);
}

H(SNDVoiceQueueEmpty) {
  AI_PushInt(AI_EvalFunc_SNDVoiceQueueEmpty_C());
  return Next(node);
}

H(SNDVoiceSkip) {
  AI_EvalFunc_SNDVoiceSkip_C();
  return Next(node);
}

H(SNDVoiceStopCurrent) {
  if (AI_SNDIsOn()) CVoiceManager::GetInstance()->StopCurrent(1);
  return Next(node);
}
