// The actor-model dispatcher and its actor list and groups: the procedures
// other models call on them.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

void ActorList_AddActor(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor, i32 type, i32* out);
void ActorGroup_GetCount(OBJ_tdst_GameObject* group, i32* out);
void ManagerModel_SetOwnerAndFlag(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* owner, i32 value);
// The actor's interaction state through its model (0 for an actor absent,
// not active in its world, or of a model without one).
void ActorModels_DoInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, i32* out);
// Whether the target's model takes the hero's interaction of the kind (0:
// refused, and for every target absent, inactive or of the hero's model).
void ActorModels_HeroInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* target,
                                 i32 kind, i32* out);
// The actor's interaction kind (3 for actors the hero never engages).
void ActorModels_GetInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, i32* out);
// The dispatcher's busy word (0 when free).
void ActorModels_GetBusyFlag(OBJ_tdst_GameObject* manager, i32* out);
// An actor's stored grid cell blocked (value 32) or given back its saved
// value; the actor as its reference word (codes 1 and 2 stand for the actor
// slots).
void ActorModels_BlockGridCell(u32 actor);
void ActorModels_RestoreGridCell(u32 actor);
// A point inside an area node's radius at least 2.5 from the position,
// (0, 0, 0) when none is found.
void ActorModels_FindPointInNodeRadius(OBJ_tdst_GameObject* node, const MATH_tdst_Vector* position,
                                       MATH_tdst_Vector* out);
// The nearest object suitable for the actor within the range (null none).
void ActorModels_FindNearestSlotObject(OBJ_tdst_GameObject* layout, OBJ_tdst_GameObject* actor, i32 range, i32 mode,
                                       OBJ_tdst_GameObject** out);

// The enemy models' order and reaction procedures (on the actor itself; the
// answers are action words, -1 for none, unless said otherwise).
void ActorModels_GetOrderKind(OBJ_tdst_GameObject* actor, i32 requested, i32* out);  // 0: refused
void ActorModels_BuildAttackOrder(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target, AI_tdst_Message* out);
void ActorModels_GetReactionAction(OBJ_tdst_GameObject* actor, i32 code, i32* out);
void ActorModels_HasReserve(OBJ_tdst_GameObject* actor, i32* out);
void ActorModels_IsHurtThresholdReached(OBJ_tdst_GameObject* actor, i32* out);
void ActorModels_ChooseFrontBackHurt(OBJ_tdst_GameObject* actor, i32* out);
// Switches the actor models' fast-forward state on or off.
void ActorModels_SetFastForward(OBJ_tdst_GameObject* manager, i32 on);
// 1 when the actor's interaction state differs from the value (0 for an
// actor without AI or of a model that never starts one).
void ActorModels_StartInteraction(OBJ_tdst_GameObject* manager, i32 value, OBJ_tdst_GameObject* actor, i32* out);
// The actor's life by its model (0 for none).
void ActorModels_GetLife(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* actor);

// The spawner's bookkeeping of its actors: one forgotten (taken off its
// list), one gone (its slot given back), and whether it is busy or ready.
void Spawner_ForgetActor(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor);
// The next node of the network the node belongs to (0 none, and for a node
// of no network).
void Network_GetNextNode(OBJ_tdst_GameObject* node, OBJ_tdst_GameObject** out);

// Questions about any actor, answered through the actor's own model (the
// object only serves the context switch; codes 1 and 2 stand for the
// actors). An actor of no known model is reported where the model asks.
// The interaction flag of an enemy of the first model.
void ActorModels_GetInteractionFlag(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor);
// The life of the actor's main body.
void ActorModels_GetMainLife(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor);
// The object a level mechanism is linked to (null for none).
void ActorModels_GetLinkedObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* actor);
// The point others aim at on the actor ((0, 0, 0) for none).
void ActorModels_GetAimPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, OBJ_tdst_GameObject* actor);
// Hands the message to an actor active in its world: 1 delivered, else the
// model's own answer or 0.
void ActorModels_DeliverMessage(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor,
                                const AI_tdst_Message* message);
// The rating of what the actor is doing.
void ActorModels_GetActionFromHero(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor);

// The actor models' own answering procedures (on the actor itself).
void FirstEnemy_HandleMessage(OBJ_tdst_GameObject* enemy, const AI_tdst_Message* message, i32* out);
// The interaction answers of the third enemy and the two vizier models: the state the hero reads, and whether the model takes the
// hero's interaction of the kind (0 refuses).
void ThirdEnemy_GetActionState(OBJ_tdst_GameObject* enemy, i32* out);
void ThirdEnemy_HeroInteraction(OBJ_tdst_GameObject* enemy, i32* out, i32 kind);
void Vizier_fni_Action_ActionInterraction(OBJ_tdst_GameObject* vizier, i32* out, i32 kind);
void Vizier_Boss_GetActionState(OBJ_tdst_GameObject* boss, i32* out);
void Vizier_Boss_fni_Action_ActionInterraction(OBJ_tdst_GameObject* boss, i32* out, i32 kind);
void Vizier_HandleMessage(OBJ_tdst_GameObject* vizier, const AI_tdst_Message* message, i32* out);
void Vizier_Boss_HandleMessage(OBJ_tdst_GameObject* boss, const AI_tdst_Message* message, i32* out);
// The enemy models' answers to the combat hub: fighting (the second model),
// wave leading and readiness, the wave strike and its end.
void SecondEnemy_IsFighting(OBJ_tdst_GameObject* enemy, i32* out);
void FirstEnemy_IsWaveLeader(OBJ_tdst_GameObject* enemy, i32* out);
void FirstEnemy_IsWaveReady(OBJ_tdst_GameObject* enemy, i32* out);
void FirstEnemy_PrepareStrike(OBJ_tdst_GameObject* enemy);
void FirstEnemy_Strike(OBJ_tdst_GameObject* enemy, i32 flag);
void FirstEnemy_IsStrikeGoingOn(OBJ_tdst_GameObject* enemy, i32* out);
void FirstEnemy_CanWaveGoOn(OBJ_tdst_GameObject* enemy, i32* out);
void FirstEnemy_EndWave(OBJ_tdst_GameObject* enemy);
