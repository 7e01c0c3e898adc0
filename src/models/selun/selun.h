// The companion model's services the hero calls.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// p moved along direction onto the plane through planePoint with normal.
void Selun_ComputeAvoidance(OBJ_tdst_GameObject* companion, const MATH_tdst_Vector* p,
                            const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal,
                            const MATH_tdst_Vector* direction, MATH_tdst_Vector* out);
// The companion's answer to a fatal trap that took the hero.
void Selun_OnHeroFatalTrap(OBJ_tdst_GameObject* companion);
// The companion drops every reference it keeps to the object.
void Selun_ForgetObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
// Orders of the level objects: the current interaction ended, put at a
// place object, walk to an object, follow the hero, the switch at byte 120.
void Selun_ReleaseInteraction(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
void Selun_GoToPosition(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* place);
void Selun_GoToObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target);
void Selun_FollowHero(OBJ_tdst_GameObject* companion);
void Selun_SetVar120(OBJ_tdst_GameObject* companion, i32 value);
// More orders of the level objects: interact with an object, the switch at
// byte 1604, the danger timer on or off (returns on); the companion's mode.
void Selun_ProcessInteraction(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
void Selun_SetVar1604(OBJ_tdst_GameObject* companion, i32 value);
i32 Selun_SetTimerActive(OBJ_tdst_GameObject* companion, i32 on);
void Selun_GetVar124(OBJ_tdst_GameObject* companion, i32* out);
// The companion forgets an actor the combat hub removed.
void Selun_OnActorRemoved(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* actor);
