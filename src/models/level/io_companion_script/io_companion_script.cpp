/*
 * Runs a level object that keeps a set of saved flags, reacts to messages and plays sounds as a
 * spawner runs out of enemies. Init stores the hero and the companion and loads the flags, which
 * Exit, Save and a save message store again. A hub message is turned into a bit number; OnFlagBit
 * acts on it first and the bit is set afterwards, with bit 0 letting the companion follow the hero
 * again. The spawner routine works apart from the flags and remembers in its own variable which
 * sound is due.
 */
#include "models/level/io_companion_script/io_companion_script.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_world.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/companion/selun/selun.h"
#include "models/managers/spawner/spawner.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

constexpr i32 kSwitchId = 2, kHubType = 352, kSaveId = 7, kSaveType = 1;
constexpr u32 kGlobalKey = 0x4E000254u;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 6> kLayout = {{
    {IOCOMPSCR_C_Flags, K::Int, K::Int, {}, "mi_Flags"},
    {IOCOMPSCR_C_SoundPlayed, K::Int, K::Int, {}, "mi_SoundPlayed"},
    {IOCOMPSCR_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    {IOCOMPSCR_C_Hero, K::Object, K::Object, {}, "mo_Hero"},
    {IOCOMPSCR_C_SpawnerKey, K::Int, K::Int, {}, "mk_SpawnerKey"},
    {IOCOMPSCR_C_Companion, K::Object, K::Object, {}, "mo_Companion"},
}};

// Only the flags are saved; the sound mark and the object references are not. LoadFlags and
// SaveFlags pass the slot count as a plain 1, so a new slot needs a change in both.
constexpr MOD_tdst_SavedSlot kSlots[] = {{IOCOMPSCR_C_Flags, MOD_SlotKind::Int}};

struct Refs {
  u32 global = 0, hub = 0, lastEnemy = 0, noEnemy = 0;
};
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.global = MOD_ResolveObject(kGlobalKey);
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.lastEnemy = MOD_ResolveSound(IOCOMPSCR_C_LastEnemySound);
    s_refs.noEnemy = MOD_ResolveSound(IOCOMPSCR_C_NoEnemySound);
  }
  return s_refs;
}

void Play(OBJ_tdst_GameObject* object, u32 sound) {
  MOD_LogCall("AI_EvalFunc_SNDPlay_C %u %d %u", plat::PtrToWord(object), IOCOMPSCR_C_SoundMode, sound);
  AI_EvalFunc_SNDPlay_C(object, IOCOMPSCR_C_SoundMode, sound);
}

// Takes the companion from actor slot 1. The message routine repeats this before handling
// messages, so that a release acts on the actor now in the slot.
void SetCompanion(u8* v) {
  MOD_SetObjectWord(v, IOCOMPSCR_C_Companion, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(1)));
}

}  // namespace

const MOD_tdst_Model IOCOMPSCR_gst_Model = {"IO_CompanionScript", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_CompanionScript_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOCOMPSCR_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_CompanionScript_fn_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const Refs& r = Resolved();
  Global_SetFlags(MOD_Object(r.global), 1, 0);
  const i32 level = IOCOMPSCR_C_Level;
  Global_SetGameStateInt(IOCOMPSCR_C_GsLevelNumber, level);
  if (u8* v = IO_CompanionScript_Vars(AI_gpst_CurrentInstance)) {
    MOD_SetObjectWord(v, IOCOMPSCR_C_Hero, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(0)));
    SetCompanion(v);
  }
  // The object joins the hub's listeners only when this game state value is nonzero, and Exit
  // makes the same test before removing it.
  if (Global_GameStateInt(IOCOMPSCR_C_GsHubListeners)) IO_ListenerHub_AddListener(MOD_Object(r.hub), object);
  // Loading brings the flags back without calling OnFlagBit, so the effects of bits set earlier
  // are not run again here.
  IO_CompanionScript_LoadFlags(object);
  return MOD_C_Done;
}

int IO_CompanionScript_fn_Exit() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  if (Global_GameStateInt(IOCOMPSCR_C_GsHubListeners)) IO_ListenerHub_RemoveListener(MOD_Object(Resolved().hub), object);
  IO_CompanionScript_SaveFlags(object);
  return MOD_C_Done;
}

int IO_CompanionScript_fn_Save() {
  IO_CompanionScript_SaveFlags(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int IO_CompanionScript_fn_SpawnerSounds() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_CompanionScript_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 key = MOD_GetInt(v, IOCOMPSCR_C_SpawnerKey);
  // A key of -1 stands for no spawner and is sorted out before the lookup.
  if (key == -1) return MOD_C_Done;
  OBJ_tdst_GameObject* spawner = AI_EvalFunc_WORKeyToObject_C(static_cast<u32>(key));
  if (!spawner) return MOD_C_Done;
  i32 alive = 0;
  Spawner_GetRemaining(spawner, &alive);
  const i32 played = MOD_GetInt(v, IOCOMPSCR_C_SoundPlayed);
  // With one enemy left the first sound plays and sets the mark; with none left the second plays
  // and clears it. The mark keeps both from repeating. A fall from 2 straight to 0 finds the mark
  // at 0 and plays nothing.
  if (alive == 1) {
    if (played == 0) {
      Play(object, Resolved().lastEnemy);
      MOD_SetInt(v, IOCOMPSCR_C_SoundPlayed, 1);
    }
  } else if (alive == 0) {
    if (played == 1) {
      Play(object, Resolved().noEnemy);
      MOD_SetInt(v, IOCOMPSCR_C_SoundPlayed, 0);
    }
  } else {
    i32 health = 0;
    Tarvek_fn_iGetHealth(MOD_Object(MOD_GetObjectWord(v, IOCOMPSCR_C_Hero)), &health);
    // The hero's health is looked at only while the remaining number is neither 0 nor 1. At health
    // 0 the track ends.
    if (health == 0) AI_EvalFunc_AITrackCurEnd_C();
  }
  return MOD_C_Done;
}

int IO_CompanionScript_fn_OnMessage() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_CompanionScript_Vars(AI_gpst_CurrentInstance);
  // Without variables the routine hands over to AIC_DrainMessages instead of handling the messages
  // itself.
  if (!v) return AIC_DrainMessages();
  SetCompanion(v);
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    // The range test keeps the bit between 0 and IOCOMPSCR_C_NbBits - 1; a value of
    // IOCOMPSCR_C_Base + 3 gives bit 3. There is no test for a bit that is already set, so a
    // repeated message runs OnFlagBit again.
    if (msg.i_Id == kSwitchId && msg.i_Type == kHubType && msg.i_Value >= IOCOMPSCR_C_Base &&
        msg.i_Value < IOCOMPSCR_C_Base + IOCOMPSCR_C_NbBits) {
      const i32 bit = msg.i_Value - IOCOMPSCR_C_Base;
      IO_CompanionScript_OnFlagBit(object, bit);
      AIC_SetFlagBit(object, bit, 1);
    } else if (msg.i_Id == kSaveId && msg.i_Type == kSaveType) {
      IO_CompanionScript_SaveFlags(object);
    }
  });
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_CompanionScript_OnFlagBit(OBJ_tdst_GameObject* object, i32 bit) {
  if (bit == 0) LevelObject_ReleaseCompanion(object);
}

// The variables come from the frame opened for the given object. The owner value is the key of the
// saved state and has to be the same here as in SaveFlags.
void IO_CompanionScript_LoadFlags(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = IO_CompanionScript_Vars(frame.Instance());
  if (v) MOD_RestoreState(v, MOD_GetInt(v, IOCOMPSCR_C_Owner), kSlots, 1);
}

void IO_CompanionScript_SaveFlags(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = IO_CompanionScript_Vars(frame.Instance());
  if (v) MOD_StoreState(v, MOD_GetInt(v, IOCOMPSCR_C_Owner), kSlots, 1);
}

void LevelObject_ReleaseCompanion(OBJ_tdst_GameObject* object) {
  u32 word = 0;
  // A failed read and an empty companion both leave without doing anything, so the calls below get
  // a nonzero reference.
  if (!MOD_ReadOtherVar(plat::PtrToWord(object), IOCOMPSCR_C_Companion, &word, 4) || !word) return;
  OBJ_tdst_GameObject* companion = MOD_Object(word);
  Selun_ReleaseInteraction(companion, nullptr);
  Selun_SetCombatEnabled(companion, 1);
  Selun_FollowHero(companion);
}
