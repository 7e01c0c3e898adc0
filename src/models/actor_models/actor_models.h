// The actor-model dispatcher and its actor list and groups: the procedures
// other models call on them.
#pragma once
#include "platform/types.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

void ActorList_AddActor(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor, i32 type, i32* out);
void ActorGroup_GetCount(OBJ_tdst_GameObject* group, i32* out);
void ManagerModel_SetOwnerAndFlag(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* owner, i32 value);
// The actor's interaction answer.
void ActorModels_DoInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, i32* out);
// Whether the hero's interaction of a kind with the target goes ahead.
void ActorModels_HeroInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* target,
                                 i32 kind, i32* out);
// The actor's interaction kind (3 for actors the hero never engages).
void ActorModels_GetInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, i32* out);
// Tells the actor list that the hero is dying.
void ActorList_SetHeroDying(OBJ_tdst_GameObject* list);
// The dispatcher's busy word (0 when free).
void ActorModels_GetBusyFlag(OBJ_tdst_GameObject* manager, i32* out);
// Hands a hurt message to the actor: 0 not delivered, 1 delivered, 2..4 the
// actor did not take the blow.
void ActorModels_SendHurt(OBJ_tdst_GameObject* dispatcher, OBJ_tdst_GameObject* actor, const AI_tdst_Message* message,
                          i32* out);
// Switches the actor models' fast-forward state on or off.
void ActorModels_SetFastForward(OBJ_tdst_GameObject* manager, i32 on);
// Whether the actor accepts becoming the hero's target (kind: the actor type).
void ActorModels_StartInteraction(OBJ_tdst_GameObject* manager, i32 kind, OBJ_tdst_GameObject* actor, i32* out);
