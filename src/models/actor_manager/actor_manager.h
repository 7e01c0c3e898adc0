// The actor manager model: the procedures other models call on it.
#pragma once
#include "platform/types.h"

struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

void Actor_Manager_AddActor(OBJ_tdst_GameObject* manager, i32 type, OBJ_tdst_GameObject* actor);
void Actor_Manager_fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject* manager, i32 context,
                                                  OBJ_tdst_GameObject* attacker, i32 reserved,
                                                  const MATH_tdst_Vector* direction, float angle, float distance,
                                                  i32 count, OBJ_tdst_GameObject** out);
void Actor_Manager_QueryForActor(OBJ_tdst_GameObject* manager, i32 kind, OBJ_tdst_GameObject* object, float distance,
                                 OBJ_tdst_GameObject** out);
// Pushes the actors around the point away from it (the hero passes 1.3,
// 0.1, 100, -3, 3).
void Actor_Manager_fn_Repulse_At(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                 const MATH_tdst_Vector* point, float radius, float a, float b, float c, float d);
// Takes the actor out of the group.
void Actor_Manager_RemoveActor(OBJ_tdst_GameObject* manager, i32 group, OBJ_tdst_GameObject* actor);
// Adds the actor to the group unless it is there already.
void Actor_Manager_AddToGroup(OBJ_tdst_GameObject* manager, i32 group, OBJ_tdst_GameObject* actor);
// The manager's variable at byte 688 (a debug combination of the Global
// object needs it set).
void Actor_Manager_GetFlag688(OBJ_tdst_GameObject* manager, i32* out);
// The manager's slow-motion flag: 1 while a slow motion runs.
void Actor_Manager_IsSlowMotion(OBJ_tdst_GameObject* manager, i32* out);
// Bit n of the manager's flag word: set or cleared; out = the bit.
void Actor_Manager_SetFlag(OBJ_tdst_GameObject* manager, i32 bit, i32 on);
void Actor_Manager_TestFlag(OBJ_tdst_GameObject* manager, i32* out, i32 bit);
