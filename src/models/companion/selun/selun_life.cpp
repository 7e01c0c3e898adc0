// The companion coming into play and leaving it: start-up (row 688) and
// removal, joining the hero, the way back to following, her death and the
// game-over wait, leaving the managers, and the three flags the saved game
// keeps for her.
#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/managers/sector_manager/sector_manager.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"

using namespace SelunVar;
using namespace selun;

namespace {

constexpr u32 kActorManagerKey = 0x080003b6u, kSectorManagerKey = 0x080003e2u;
constexpr u32 kFightersKey = 0x08002717u, kGlobalKey = 0x4e000254u;
constexpr u32 kFollowKey = 0x3300068cu, kLookKey = 0x0a000546u, kDeadKey = 0x0a00051cu;
constexpr u32 kRestoreLevel = 0x0d002504u, kNoSaveLevel = 0x0e00016cu;
constexpr u32 kRestorePlace = 0x22014463u, kRestoreObject = 0x22014464u;
constexpr u32 kDynamicsOn = 0x40000000u;
constexpr i32 kFactoryInteger = 0x20;
constexpr float kGameOverWait = 5.0f;
const V kGravity{0.0f, 0.0f, -25.0f};

u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }

OBJ_tdst_GameObject* Manager(u32 key) { return MOD_Object(MOD_ResolveObject(key)); }

void Register(OBJ_tdst_GameObject* companion) {
  if (OBJ_tdst_GameObject* actors = Manager(kActorManagerKey)) Actor_Manager_AddActor(actors, 0, companion);
  if (OBJ_tdst_GameObject* sectors = Manager(kSectorManagerKey)) Sector_Manager_AddObject(sectors, companion);
}

}  // namespace

namespace selun {

}  // namespace selun

int Selun_Init688() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  Selun_RestoreSavedState(self);
  Register(self);
  Selun_ShowBone10Object(self, 0);
  if (u8* v = Vars(frame)) SetFloat(v, mf_JoinTime, AI_EvalFunc_TIMEGet_C());
  return MOD_C_Done;
}

int Selun_Remove() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  AI_EvalFunc_AIClearActorSlot_C(1);
  Selun_Suspend(self);
  if (Global_GameStateInt(240) != static_cast<i32>(kNoSaveLevel)) Selun_StoreCheckpoint(self);
  if (const u8* v = Vars(frame))
    if (OBJ_tdst_GameObject* linked = Obj(v, mo_LinkedObject)) AI_EvalFunc_OBJDetachFather_C(linked);
  return MOD_C_Done;
}

void Selun_JoinHero(OBJ_tdst_GameObject* companion) {
  MOD_LogCall("Selun_JoinHero %u", W(companion));
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  SetInt(v, mi_Flags, static_cast<i32>(static_cast<u32>(Int(v, mi_Flags)) & ~(SELUN_C_FlagFollow | SELUN_C_FlagArrived)));
  SetObj(v, mo_Leader, nullptr);
  SetObj(v, mo_InteractionTarget, nullptr);
  SetObj(v, mo_CombatTarget, nullptr);
  SetFloat(v, mf_ArriveDistance, 0.5f);
  SetInt(v, mi_WayPoint, -1);
  SetInt(v, mi_NoPath, 0);
  SetInt(v, mi_State, SELUN_C_StateFollow);
  SetInt(v, mi_SubState, 1000);
  AI_EvalFunc_COLSetCobFlags_C(companion, 255, 0);
  AI_EvalFunc_COLSetZDEActivation_C(companion, 1, 0);
  AI_EvalFunc_DYNSetGravity_C(companion, &kGravity);
  AI_EvalFunc_DYNSetFlags_C(companion, static_cast<i32>(kDynamicsOn), 0);
  AI_EvalFunc_ACTSetAction_C(companion, 1);
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kFollowKey>());
  AI_EvalFunc_AITrackChange_C(3, MOD_FunctionOfKey<kLookKey>());
  AI_EvalFunc_OBJHide_C(companion, 0);
  Register(companion);
  SetInt(v, mi_Life, 5);
}

void Selun_ReturnToFollow(OBJ_tdst_GameObject* companion, i32 action) {
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  AI_EvalFunc_DYNSetGravity_C(companion, &kGravity);
  AI_EvalFunc_DYNSetFlags_C(companion, static_cast<i32>(kDynamicsOn), 0);
  SetInt(v, mi_MoveAction, action);
  SetInt(v, mi_State, SELUN_C_StateFollow);
  SetInt(v, mi_SubState, 1000);
  AI_EvalFunc_ACTSetAction_C(companion, action);
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kFollowKey>());
}

void Selun_Die(OBJ_tdst_GameObject* companion, i32 action) {
  MOD_LogCall("Selun_Die %u %d", W(companion), action);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v || Int(v, mi_State) == SELUN_C_StateDead) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 120;
  m.i_Type = action == -2 ? 1 : 0;
  m.pst_Sender = companion;
  AI_EvalFunc_OBJGetPosition_C(companion, &m.st_Vector1);
  AI_EvalFunc_OBJGetSight_C(companion, &m.st_Vector2);
  if (OBJ_tdst_GameObject* view = MOD_Object(References().view)) AI_EvalFunc_MSGSend_C(view, &m);
  if (Global_GameStateInt(304))
    if (OBJ_tdst_GameObject* fighters = Manager(kFightersKey)) ActorList_RemoveActor(fighters, 2, companion);
  SetFloat(v, mf_DeathTime, AI_EvalFunc_TIMEGet_C());
  SetInt(v, mi_State, SELUN_C_StateDead);
  SetInt(v, mi_DeadFlag, 0);
  if (action >= 0) AI_EvalFunc_ACTSetAction_C(companion, action);
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kDeadKey>());
  AI_EvalFunc_SNDVoiceSkip_C();
}

int Selun_Bhv_Dead() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(self);
  Selun_SetLinkedObjectAction(self, 8);
  AI_EvalFunc_SNDVoiceSkip_C();
  const u8* v = Vars(frame);
  if (v && AI_EvalFunc_TIMEElapsed_C(Float(v, mf_DeathTime), kGameOverWait)) {
    if (OBJ_tdst_GameObject* global = Manager(kGlobalKey)) Global_OpenInterfaceMenu(global);
    return AI_EvalFunc_AITrackCurEnd_C();
  }
  return MOD_C_Done;
}

void Selun_LeaveManagers(OBJ_tdst_GameObject* companion) {
  MOD_LogCall("Selun_LeaveManagers %u", W(companion));
  MOD_ProcFrame frame(companion);
  if (Global_GameStateInt(304))
    if (OBJ_tdst_GameObject* fighters = Manager(kFightersKey)) ActorList_RemoveActor(fighters, 2, companion);
  if (Global_GameStateInt(292))
    if (OBJ_tdst_GameObject* actors = Manager(kActorManagerKey)) Actor_Manager_RemoveActor(actors, 0, companion);
  if (Global_GameStateInt(260))
    if (OBJ_tdst_GameObject* sectors = Manager(kSectorManagerKey)) Sector_Manager_RemoveObject(sectors, companion);
}

void Selun_PackSaveFlags(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  const u8* v = Vars(frame);
  if (!v) return;
  if (static_cast<u32>(Int(v, mi_Flags)) & SELUN_C_FlagFollow) *out |= 1;
  if (Int(v, mi_CombatEnabled) != 0) *out |= 2;
  if (Int(v, mi_CanDodge) != 0) *out |= 4;
}

void Selun_UnpackSaveFlags(OBJ_tdst_GameObject* companion, i32 flags) {
  MOD_LogCall("Selun_UnpackSaveFlags %u %d", W(companion), flags);
  MOD_ProcFrame frame(companion);
  if (flags & 1) {
    Selun_ReleaseInteraction(companion, nullptr);
    Selun_FollowHero(companion);
  }
  Selun_SetCombatEnabled(companion, (flags >> 1) & 1);
  if (u8* v = Vars(frame)) SetInt(v, mi_CanDodge, (flags >> 2) & 1);
}

void Selun_RestoreSavedState(OBJ_tdst_GameObject* companion) {
  MOD_LogCall("Selun_RestoreSavedState %u", W(companion));
  MOD_ProcFrame frame(companion);
  const u8* v = Vars(frame);
  if (!v) return;
  if (OBJ_tdst_GameObject* hub = MOD_Object(References().hub)) {
    i32 ready = 0;
    IO_ListenerHub_ListenersReady(hub, &ready);
    if (ready) return;
  }
  if (Global_GameStateInt(0) == static_cast<i32>(kRestoreLevel)) {
    if (OBJ_tdst_GameObject* place = AI_EvalFunc_WORKeyToObject_C(kRestorePlace)) Selun_GoToPosition(companion, place);
    Selun_ReleaseInteraction(companion, nullptr);
    if (OBJ_tdst_GameObject* object = AI_EvalFunc_WORKeyToObject_C(kRestoreObject)) Selun_GoToObject(companion, object);
    Selun_UnpackSaveFlags(companion, 4);
    return;
  }
  const i32 owner = Int(v, mk_SaveOwner);
  if (owner == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactoryInteger)) return;
  V p{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_FACTGetPosition_C(&p);
  AI_EvalFunc_OBJSetPosition_C(companion, &p);
  AI_EvalFunc_COLSetZDEMatrixPos_C(companion, &p);
  // Only the three flag bits of the saved integer mean anything.
  Selun_UnpackSaveFlags(companion, AI_EvalFunc_FACTGetInteger_C() & 7);
}
