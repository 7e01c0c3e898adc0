// The actor-model dispatcher and its actor list and groups: the procedures
// other models call on them.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

void ActorList_AddActor(OBJ_tdst_GameObject* list, OBJ_tdst_GameObject* actor, i32 type, i32* out);
// The actor's interaction state through its model (0 for an actor absent,
// not active in its world, or of a model without one).
void ActorModels_DoInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, i32* out);
// Whether the target's model takes the hero's interaction of the kind (0:
// refused, and for every target absent, inactive or of the hero's model).
void ActorModels_HeroInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* target,
                                 i32 kind, i32* out);
// The actor's interaction kind (3 for actors the hero never engages).
void ActorModels_GetInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, i32* out);
// A point inside an area node's radius at least 2.5 from the position,
// (0, 0, 0) when none is found.
void ActorModels_FindPointInNodeRadius(OBJ_tdst_GameObject* node, const MATH_tdst_Vector* position,
                                       MATH_tdst_Vector* out);
// 1 when the actor's interaction state differs from the value (0 for an
// actor without AI or of a model that never starts one).
void ActorModels_StartInteraction(OBJ_tdst_GameObject* manager, i32 value, OBJ_tdst_GameObject* actor, i32* out);
// The actor's life by its model (0 for none).
void ActorModels_GetLife(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* actor);

// The spawner's bookkeeping of its actors: one forgotten (taken off its
// list), one gone (its slot given back), and whether it is busy or ready.
void Spawner_ForgetActor(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor);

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
// The fighter responsible for an attacker: a projectile's thrower; null
// (reported) for an attacker of any other model.
void ActorModels_GetAttackOwner(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* attacker);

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

