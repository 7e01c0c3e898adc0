// Questions the hero, enemy and camera models ask the combat hub: its live
// actors, the quiet frames, per-target stamps, the engaged actor, the fast
// spawning switch and whether a teleport attack on the hero may start.
// Every procedure takes the hub first.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// The hero object, by key.
constexpr u32 ACTORLIST_C_HeroObjectKey = 0xcc000431u;

void ActorList_GetLiveActors(OBJ_tdst_GameObject* manager, i32* out);
// 1 when neither the frame signal nor the eighth-frame count is set.
void ActorList_IsQuietFrame(OBJ_tdst_GameObject* manager, i32* out);
// Stores the value as "any target attacked" when the target is a layout
// target; out is always 0.
void ActorList_SetAnyTargetAttacked(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* target, i32 value);
// Stamps the layout target's shuffle time when it lies within 10 of the
// position.
void ActorList_StampTargetNear(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target,
                               const MATH_tdst_Vector* position);
// Whether the actor may open a teleport attack on the target (only ever on
// the main actor).
void ActorList_MayTeleportAttack(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* target,
                                 OBJ_tdst_GameObject* actor);
// 1 while fast spawning is on and the hero object is within 15 of the
// position.
void ActorList_IsHeroNear(OBJ_tdst_GameObject* manager, i32* out, const MATH_tdst_Vector* position);
// The object's int at byte 688 (the hub's fast spawning switch).
void ActorList_GetFastSpawn(OBJ_tdst_GameObject* object, i32* out);
void ActorList_GetEngagedActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out);
// 1 when the engagement is on and the engaged actor is the main actor.
void ActorList_IsEngagedWithHero(OBJ_tdst_GameObject* manager, i32* out);
// The same question under the name the soldiers and the hints ask it by.
inline void ActorModels_IsTargetingHero(OBJ_tdst_GameObject* manager, i32* out) {
  ActorList_IsEngagedWithHero(manager, out);
}
