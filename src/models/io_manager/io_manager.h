// The interactive-object manager model: the procedures other models call.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// A registered object of the kind in front of the position, within the range
// and the height band; null when none.
void IoManager_FindObjectInFront(OBJ_tdst_GameObject* manager, i32 flags, i32 kind, const MATH_tdst_Vector* position,
                                 const MATH_tdst_Vector* sight, float range, float minRange, float lowest,
                                 float highest, OBJ_tdst_GameObject** out);
// The push/pull object registered with the manager in front of the actor
// within the range (null when none); the search keeps the grab position and
// direction for the two questions below.
void IoManager_FindPushPullObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, float range,
                                  OBJ_tdst_GameObject** out);
// The type under which the manager registers the object (0 when it does not).
void IoManager_GetObjectType(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object, i32* out);
void IoManager_GetGrabPosition(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out);
void IoManager_GetGrabDirection(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out);
// Hits every registered breakable object near the segment.
void Registry_HitAlongSegment(OBJ_tdst_GameObject* registry, const MATH_tdst_Vector* start,
                              const MATH_tdst_Vector* end);
// The nearest registered object of the kind to the position among those the
// filter flags keep (2 height between the two heights, 4 distance at most
// the maximum, 8 direction cosine at least the minimum); null when none.
void Registry_FindNearest(OBJ_tdst_GameObject* registry, i32 kind, i32 flags, const MATH_tdst_Vector* position,
                          const MATH_tdst_Vector* direction, float maxDistance, float minCosine, float minHeight,
                          float maxHeight, OBJ_tdst_GameObject** out);
// Asked of the level mechanism's object: 1 while the hero's current action
// is 382 or 383, else 0.
void IO_HeroInAction382Or383(OBJ_tdst_GameObject* object, i32* out);
