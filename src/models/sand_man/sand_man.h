// The sand soldier (model SandMan): its table routines, the procedures of
// its frame (death, unregistering) and the procedures other models call on
// a soldier. Every procedure takes the soldier first and runs inside a
// procedure frame on it.
#pragma once
#include "models/models.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

// Table routines (act on the current object and instance; answer 1000 or a
// result of the AI pass).
int SandMan_bhv_Init();             // the first routine of track 1
int SandMan_bhv_MessageLoop();      // track 1 for the rest of the soldier's life
int SandMan_bhv_Register();         // joins the managers, starts the first action
int SandMan_bhv_Dead();             // track 2 after death: waits, then destroys the soldier
int SandMan_bhv_DeadVisibility();   // physics, collision and visibility by life state

// The soldier's death: at once (its world goes) or played.
void SandMan_fn_Die(OBJ_tdst_GameObject* soldier, i32 atOnce);
// The soldier leaves its owner, the grid, the layout, the actor list and the
// actor registry.
void SandMan_fn_Unregister(OBJ_tdst_GameObject* soldier, i32 atOnce);

// The order message of the requested kind (id 2048), or the cleared message
// when the kind is refused.
void SandMan_fn_BuildOwnOrder(OBJ_tdst_GameObject* actor, i32 requestedKind, AI_tdst_Message* out);
// The reaction action when hurt, -1 when none applies.
void SandMan_fn_ChooseHurtAction(OBJ_tdst_GameObject* actor, i32* out);
// The next action.
void SandMan_fn_GetBestAction(OBJ_tdst_GameObject* actor, i32* out);

// Reaction codes: the hurt ones (23, 24, 27, 28) and the locked ones (25, 46,
// 84, 96, 122).
void ActorModels_IsHurtReactionCode(OBJ_tdst_GameObject* actor, i32 code, i32* out);
void ActorModels_IsLockedReactionCode(OBJ_tdst_GameObject* actor, i32 code, i32* out);

// Procedures of the soldier that later work builds (pending.cpp): the
// least forms record their calls and answer the neutral value.
void SandMan_fn_ReadSurroundings(OBJ_tdst_GameObject* soldier);
void SandMan_fn_SetTarget(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* target);
void SandMan_fn_MarkCell(OBJ_tdst_GameObject* soldier);
void SandMan_fn_ReleaseCell(OBJ_tdst_GameObject* soldier);
void SandMan_fn_RegisterActions(OBJ_tdst_GameObject* soldier);
// The push-back reaction: the soldier pushed along the direction.
void SandMan_fn_PushBack(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* direction, float a, float b);
void SandMan_fn_SetAttackChance(OBJ_tdst_GameObject* soldier);
void SandMan_fn_SetBlockChance(OBJ_tdst_GameObject* soldier);
void SandMan_fn_ShareChannelGraphics(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape,
                                     OBJ_tdst_GameObject* source);
void SandMan_fn_InitBuriedDuration(OBJ_tdst_GameObject* soldier);
void SandMan_fn_OnHurt(OBJ_tdst_GameObject* soldier, i32* out, const AI_tdst_Message* message);
void SandMan_fn_ClearHitList(OBJ_tdst_GameObject* soldier);
void SandMan_fn_UpdateWeaponActivation(OBJ_tdst_GameObject* soldier);
void SandMan_fn_DeactivateWeapons(OBJ_tdst_GameObject* soldier);
void SandMan_fn_GetWeaponIndex(OBJ_tdst_GameObject* soldier, i32* out, i32 channel);
void SandMan_fn_SetWeaponFade(OBJ_tdst_GameObject* soldier, i32 weapon, i32 kind);
void SandMan_fn_OnZoneEnter(OBJ_tdst_GameObject* soldier, i32 zoneKey);
void SandMan_fn_OnZoneLeave(OBJ_tdst_GameObject* soldier, i32 zoneKey);
void SandMan_fn_OnSpawn(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message);
void SandMan_fn_SetTurnTime(OBJ_tdst_GameObject* soldier, float seconds);
void SandMan_fn_OnGotoOrder(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message);
void SandMan_fn_CheckStopMessage(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message);
void SandMan_fn_SetFreezeOrder(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* message);
void SandMan_fn_Freeze(OBJ_tdst_GameObject* soldier);
void SandMan_fn_FreezeNow(OBJ_tdst_GameObject* soldier);
void SandMan_fn_IsNotFrozen(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_Unfreeze(OBJ_tdst_GameObject* soldier);
void SandMan_fn_EnterCombatMode(OBJ_tdst_GameObject* soldier);
void SandMan_fn_QueueOrder(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* order);
void SandMan_fn_PickOrder(OBJ_tdst_GameObject* soldier, i32 keep, i32 byKind);
void SandMan_fn_HasStoredOrder(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_StartDisintegration(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape);
void SandMan_fn_ShowStanceFx(OBJ_tdst_GameObject* soldier);
void SandMan_fn_IsWaitingOnLink(OBJ_tdst_GameObject* soldier, i32* out);
void SandMan_fn_SetAction(OBJ_tdst_GameObject* soldier, i32 action);
void SandMan_fn_ReleaseOwnerSlot(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* owner);
void SandMan_fn_HideWeapons(OBJ_tdst_GameObject* soldier, i32 destroy);
void SandMan_fn_DestroyEffects(OBJ_tdst_GameObject* soldier, i32 ignored);
void SandMan_fn_ResetTimeScale(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StopTeleportFx(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StopScreenPulse(OBJ_tdst_GameObject* soldier);
void SandMan_fn_EndMound(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StopSliceBeam(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StopWounds(OBJ_tdst_GameObject* soldier);
