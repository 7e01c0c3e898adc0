// The soldier's procedures of its fighting rhythm, its combat orders, its
// time scale and the slow motion of the hero's fast-forward. Every
// procedure takes the soldier first and runs inside a procedure frame on it.
#pragma once
#include "models/runtime/models.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

// One tick of the attack or block accumulator; the next block tick due now.
void SandMan_fn_AddAttackChance(OBJ_tdst_GameObject* soldier);
void SandMan_fn_AddBlockChance(OBJ_tdst_GameObject* soldier);
void SandMan_fn_RewindBlockTimer(OBJ_tdst_GameObject* soldier);
// The hit-sequence word after a hit or a combination start of the kind.
void SandMan_fn_AdvanceHitSequence(OBJ_tdst_GameObject* soldier, i32 kind);

// Combat orders: a queued slot overwritten by the order (out 1), the
// transition of the order's kind started, the current order's transition
// put back on track 2, and whether an order is pending.
void SandMan_fn_ReplaceQueuedOrder(OBJ_tdst_GameObject* soldier, i32* out, const AI_tdst_Message* order);
void SandMan_fn_ApplyOrderTransition(OBJ_tdst_GameObject* soldier, const AI_tdst_Message* order);
void SandMan_fn_RestartTransition(OBJ_tdst_GameObject* soldier);
void SandMan_fn_IsOrderPending(OBJ_tdst_GameObject* soldier, i32* out);

// The time-scale stack (at most six timed transitions of the soldier's
// speed) and the hero's fast-forward.
void SandMan_fn_ClearTimeScales(OBJ_tdst_GameObject* soldier);
void SandMan_fn_GetTimeScaleRemaining(OBJ_tdst_GameObject* soldier, float* out);
void SandMan_fn_SetFastForwardDelay(OBJ_tdst_GameObject* soldier, const MATH_tdst_Vector* point);
void SandMan_fn_FastForwardOff(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StartFastForward(OBJ_tdst_GameObject* soldier);
void SandMan_fn_StopFastForward(OBJ_tdst_GameObject* soldier);
// Track 3 of action 44: the soldier fights on with half its life.
int SandMan_bhv_EndAction44();

// The disintegration envelope of the pelvis, and the wound slots reset.
void SandMan_fn_SetDisintegrationEnvelope(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* pelvis, float total);
void SandMan_fn_FadeOutDisintegrationNow(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* pelvis);
void SandMan_fn_ResetWoundSlots(OBJ_tdst_GameObject* soldier);
