// Checkpoint zones (mode 5): storing the game when the hero enters, and the
// restart at the stored checkpoint when the level starts.
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "base/log/log.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/managers/sector/sector.h"
#include "models/managers/sector_manager/sector_manager.h"
#include "models/companion/selun/selun.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {

// These keys are resolved through Resolved(); the hero's key serves the store only, since the
// restart takes the hero and the companion from the actor slots.
constexpr u32 kHeroKey = 0xcc000431u, kGlobalKey = 0x4e000254u, kRecorderKey = 0x0a000411u;
constexpr i32 kActionTrack = 4;
constexpr i32 kBusyBehaviour = 21;
constexpr i32 kMainMenuWorldList = 0x0e00016c;

// Game-state variables of the checkpoints.
constexpr u32 kGsCheckpoint = 0, kGsRestartA = 164, kGsRestartB = 168, kGsRestartValue = 172, kGsWorldList = 240,
              kGsCheckpointList = 272, kGsRunningList = 296;

struct Refs {
  u32 hero = 0, global = 0, recorder = 0, gameState = 0, manager = 0;
};
// The resolved words are cached in a static and looked up again whenever the stamp asks for it.
// Callers turn a word into an object at the point of use and keep no pointer between calls.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.global = MOD_ResolveObject(kGlobalKey);
    s_refs.recorder = MOD_ResolveObject(kRecorderKey);
    s_refs.gameState = MOD_ResolveObject(GLOBAL_C_GameStateKey);
    s_refs.manager = MOD_ResolveObject(SECTORMANAGER_C_ObjectKey);
  }
  return s_refs;
}

// The hero is busy: dead or busy behaviour, or not available.
bool HeroBusy(OBJ_tdst_GameObject* hero) {
  // Both values start at 0, so if the behaviour read writes nothing the availability query
  // decides, and if that writes nothing either the hero counts as busy.
  i32 behaviour = 0;
  MOD_ReadOtherVar(plat::PtrToWord(hero), offsetof(Tarvek_tdst_Vars, i_Behaviour), &behaviour, 4);
  if (behaviour == kBusyBehaviour) return true;
  i32 available = 0;
  Tarvek_IsAvailable(hero, &available);
  return available == 0;
}

// The zone takes the manager's checkpoint turn back after another store
// ended: registered again, the hand-shake reset, its messages dropped.
void GiveUp(OBJ_tdst_GameObject* zone, u8* v, OBJ_tdst_GameObject* manager) {
  // Only a zone that has dropped out is added again, so one that is still registered is not added
  // twice. The copy is set along with the flag to keep the two equal.
  if (MOD_GetInt(v, SECTOR_C_Registered) == 0) {
    Sector_Manager_AddZone(manager, zone);
    MOD_SetInt(v, SECTOR_C_Active, 1);
    MOD_SetInt(v, SECTOR_C_Registered, 1);
    MOD_SetInt(v, SECTOR_C_RegisteredCopy, 1);
  }
  Sector_Manager_SetSaveState(manager, 0);
  AI_EvalFunc_MSGClearAll_C(zone);
  AI_EvalFunc_AITrackStop_C(kActionTrack);
}

// Decides whether this zone is the restart point and marks the restart in the game state, so it is
// not a pure test. With checkpoint 3 stored and kGsRestartA at 0, the zone with id 3 sets both
// flags and answers true; a second zone with id 3 then finds kGsRestartA at 1 and answers false.
bool Restarts(const u8* v) {
  const i32 stored = Global_GameStateInt(kGsCheckpoint);
  const i32 restarted = Global_GameStateInt(kGsRestartA);
  if (stored == MOD_GetInt(v, SECTOR_C_CheckpointId)) {
    if (restarted != 0) return false;
    Global_SetGameStateInt(kGsRestartB, 1);
    Global_SetGameStateInt(kGsRestartA, 1);
    return true;
  }
  // A default zone steps in only while the stored checkpoint is -1 and kGsRestartA is still 0. It
  // sets just one flag: A when its world list is the running one, B otherwise.
  if (restarted != 0 || stored != -1 || MOD_GetInt(v, SECTOR_C_DefaultCheckpoint) == 0) return false;
  if (MOD_GetInt(v, SECTOR_C_WorldListKey) == Global_GameStateInt(kGsRunningList))
    Global_SetGameStateInt(kGsRestartA, 1);
  else
    Global_SetGameStateInt(kGsRestartB, 1);
  return true;
}

void PlaceHero(OBJ_tdst_GameObject* zone, const u8* v, OBJ_tdst_GameObject* hero) {
  // The spot is used without a test here, so the caller must have filled it in first.
  OBJ_tdst_GameObject* spot = MOD_Object(MOD_GetObjectWord(v, SECTOR_C_RespawnSpot));
  AI_EvalFunc_OBJCopyMatrix_C(hero, spot);
  MATH_tdst_Vector at{};
  AI_EvalFunc_OBJGetPosition_C(spot, &at);
  AI_EvalFunc_COLSetZDEMatrixPos_C(hero, &at);
  const i32 world = MOD_GetInt(v, SECTOR_C_WorldKey);
  if (world == -1)
    AI_EvalFunc_OBJJoinWorldOf_C(hero, zone);
  else
    AI_EvalFunc_OBJSetWorld_C(hero, static_cast<u32>(world));
}

void StartSounds(OBJ_tdst_GameObject* zone, const u8* v) {
  for (i32 i = 0; i < SECTOR_C_NbRestartSounds; ++i) {
    // The elements begin 4 bytes after the array's position: sound 0 is read at 436 and sound 4 at
    // 452, just below the owner key at 456. The modes have no such offset and start right at 496.
    const u32 sound = MOD_GetObjectWord(v, SECTOR_C_RestartSounds + 4 + 4 * static_cast<u32>(i));
    if (sound == 0) continue;
    const i32 mode = MOD_GetInt(v, SECTOR_C_SoundModes + 4 * static_cast<u32>(i));
    if (mode == 1 || mode == 2)
      AI_EvalFunc_SNDPlay_C(zone, mode, sound);
    else
      AI_EvalFunc_SNDMusicSetTrack_C(mode, sound);
  }
}

void PlaceCompanion(const u8* v, OBJ_tdst_GameObject* companion) {
  if (MOD_GetInt(v, SECTOR_C_CompanionOff) == 0) {
    Selun_SetCompanionFlag(companion, 1);
  } else {
    // Combat is switched off together with the flag, but the other branch does not switch it on
    // again.
    Selun_SetCompanionFlag(companion, 0);
    Selun_SetCombatEnabled(companion, 0);
  }
  i32 saved = 0;
  Selun_HasCheckpoint(companion, &saved);
  // Only an answer of exactly 1 leaves the companion where it is. Without a spot it is not moved
  // either.
  if (saved != 1) {
    if (OBJ_tdst_GameObject* spot = MOD_Object(MOD_GetObjectWord(v, SECTOR_C_CompanionSpot)))
      AI_EvalFunc_OBJCopyMatrix_C(companion, spot);
  }
  AI_EvalFunc_OBJDeactivate_C(companion, 0);
}

}  // namespace

// Runs once per turn on track 4 until it stores or gives up. With a and b both 0 it claims the
// store by setting state 1; with a at 0 and b not, it gives up; with a nonzero it carries on
// whatever b holds, which lets a waiting store resume.
bool Sector_StoreCheckpoint(OBJ_tdst_GameObject* zone) {
  MOD_LogCall("Sector_StoreCheckpoint %u", plat::PtrToWord(zone));
  MOD_ProcFrame frame(zone);
  u8* v = Sector_Vars(frame.Instance());
  if (!v) return false;
  const Refs& refs = Resolved();
  OBJ_tdst_GameObject* manager = MOD_Object(refs.manager);
  i32 a = 0, b = 0;
  Sector_Manager_GetSaveStateA(manager, &a);
  Sector_Manager_GetSaveStateB(manager, &b);
  if (a == b && a == 0) {
    Sector_Manager_SetSaveState(manager, 1);
  } else if (a != b && a == 0) {
    GiveUp(zone, v, manager);
    return false;
  }
  OBJ_tdst_GameObject* hero = MOD_Object(refs.hero);
  // This test comes before anything is written, so a busy turn changes only the manager's state
  // and the whole store is tried again later.
  if (HeroBusy(hero)) {
    Sector_Manager_SetSaveState(manager, 2);
    return true;
  }
  Tarvek_fn_SetIdleSequence(hero, MOD_GetInt(v, SECTOR_C_HeroStage));
  AI_tdst_Message store = MOD_NewMessage();
  store.pst_Sender = zone;
  store.i_Id = 7;
  store.i_Type = 1;
  AI_EvalFunc_MSGBroadcast_C(&store);
  Global_SetGameStateInt(kGsCheckpoint, MOD_GetInt(v, SECTOR_C_CheckpointId));
  Global_SetGameStateInt(kGsCheckpointList, MOD_GetInt(v, SECTOR_C_WorldListKey));
  LOG_Printf("Checkpoint %d stored (world list %08x)\n", Global_GameStateInt(kGsCheckpoint),
             static_cast<u32>(Global_GameStateInt(kGsCheckpointList)));
  if (MOD_GetInt(v, SECTOR_C_ResetFactory) != 0) AI_EvalFunc_FACTReset_C();
  Global_SetFactoryStoreDelay(MOD_Object(refs.global), 3);
  // Finishing and giving up both set the state to 0 and stop track 4. The busy path does neither,
  // which keeps the retry going.
  Sector_Manager_SetSaveState(manager, 0);
  AI_EvalFunc_AITrackStop_C(kActionTrack);
  return false;
}

void Sector_RestartAtCheckpoint(OBJ_tdst_GameObject* zone) {
  MOD_LogCall("Sector_RestartAtCheckpoint %u", plat::PtrToWord(zone));
  MOD_ProcFrame frame(zone);
  u8* v = Sector_Vars(frame.Instance());
  if (!v) return;
  const Refs& refs = Resolved();
  // Cleared before the decision, so zones that turn out not to be the restart point lose it too.
  MOD_SetInt(v, SECTOR_C_StartActive, 0);
  if (!Restarts(v)) return;
  // Must stay after Restarts, which compares against the running list. Filled in earlier, an empty
  // list would always match the zone's own and a default zone would set flag A instead of B.
  if (Global_GameStateInt(kGsRunningList) == 0) {
    Global_SetGameStateInt(kGsRunningList, MOD_GetInt(v, SECTOR_C_WorldListKey));
    Global_SetGameStateInt(kGsWorldList, MOD_GetInt(v, SECTOR_C_WorldListKey));
  }
  // For a default zone this replaces the stored -1 with its own id, so default zones with other
  // ids that start later no longer qualify.
  Global_SetGameStateInt(kGsCheckpoint, MOD_GetInt(v, SECTOR_C_CheckpointId));
  Global_SetGameStateInt(kGsCheckpointList, MOD_GetInt(v, SECTOR_C_WorldListKey));
  Global_SetGameStateInt(kGsRestartValue, MOD_GetInt(v, SECTOR_C_RestartValue));
  // The fallback is written into the variable itself because PlaceHero reads it from there, and it
  // stays set afterwards.
  if (MOD_GetObjectWord(v, SECTOR_C_RespawnSpot) == 0)
    MOD_SetObjectWord(v, SECTOR_C_RespawnSpot, plat::PtrToWord(zone));
  // A missing hero is reported but does not end the restart: sounds, fade and companion are still
  // handled, and only the steps that need him are skipped.
  OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
  if (hero) {
    PlaceHero(zone, v, hero);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJGetPosition_C(hero, &at);
    LOG_Printf("Checkpoint %d: restart at (%.2f, %.2f, %.2f)\n", Global_GameStateInt(kGsCheckpoint), at.x, at.y, at.z);
  } else
    AIC_ReportError("AI Error: No Main Actor Available", zone);
  StartSounds(zone, v);
  VCR_Control_RaiseAvailableTime(MOD_Object(refs.recorder), 3.0f);
  // The fade and the hold on the hero are left out when the running list is the main menu's. The
  // list was filled in above if it was 0, so a zone of the main menu is recognised even then.
  if (Global_GameStateInt(kGsRunningList) != kMainMenuWorldList) {
    AI_EvalFunc_GFXScreenFade_C(static_cast<i32>(0xff000000u), 0.0f, 0.5f, 0.5f);
    Global_HoldHeroFor(MOD_Object(refs.global), 0.9f);
  }
  if (hero)
    Tarvek_CopyVisualSetup(hero, MOD_Object(MOD_GetObjectWord(v, SECTOR_C_VisualSource)),
                           MOD_GetInt(v, SECTOR_C_VisualVariant));
  // An empty companion slot is accepted without a report, unlike the hero's.
  if (OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1)) PlaceCompanion(v, companion);
}
