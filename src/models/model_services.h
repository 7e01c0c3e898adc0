// Procedures of the manager, level object and camera models that the hero's
// compiled code calls: the object first, then the parameters, then the
// out-parameters.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Pushes the actors around the point away from it.
void Actor_Manager_fn_Repulse_At(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                 const MATH_tdst_Vector* point, float radius, float a, float b, float c, float d);
// Opens the game's menu screen through the interface object.
void Global_OpenInterfaceMenu(OBJ_tdst_GameObject* global);
// Resets a swing carrier's swing state (0 and 1 at rest, 2 full swing).
void SwingPole_SetMode(OBJ_tdst_GameObject* carrier, i32 mode);
// The actor's interaction answer.
void ActorModels_DoInteraction(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* actor);
// Whether the hero's interaction of a kind with the target goes ahead.
void ActorModels_HeroInteraction(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* hero,
                                 OBJ_tdst_GameObject* target, i32 kind);
// Raises a request of the camera manager.
void CAM_Manager_SetEventFlag(OBJ_tdst_GameObject* manager, i32 request);
// Adds a timed entry to the queue (mode 1 or 2).
void TimedQueue_AddEntry(OBJ_tdst_GameObject* queue, i32 mode, float duration, float value1, float value2);
