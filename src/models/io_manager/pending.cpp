// Interactive-object manager procedures not built yet: neutral answers; the
// calls are reported to the pending-call listener.
#include "models/io_manager/io_manager.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

void IoManager_FindObjectInFront(OBJ_tdst_GameObject* manager, i32 flags, i32 kind, const MATH_tdst_Vector* position,
                                 const MATH_tdst_Vector* sight, float range, float minRange, float lowest,
                                 float highest, OBJ_tdst_GameObject** out) {
  const double found = PLAT_PendingCall(0, "IoManager_FindObjectInFront %p %d %d %g %g %g %g %g %g %g %g %g %g", static_cast<void*>(manager),
                   flags, kind, position->x, position->y, position->z, sight->x, sight->y, sight->z, range, minRange,
                   lowest, highest);
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(found));
}

// No push/pull object, no type, the zero grab position and direction.
void IoManager_FindPushPullObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, float range,
                                  OBJ_tdst_GameObject** out) {
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(PLAT_PendingCall(
      0, "IoManager_FindPushPullObject %u %u %g", plat::PtrToWord(manager), plat::PtrToWord(actor), range)));
}
void IoManager_GetObjectType(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* object, i32* out) {
  *out = static_cast<i32>(
      PLAT_PendingCall(0, "IoManager_GetObjectType %u %u", plat::PtrToWord(manager), plat::PtrToWord(object)));
}
void IoManager_GetGrabPosition(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out) {
  PLAT_PendingCall(0, "IoManager_GetGrabPosition %u", plat::PtrToWord(manager));
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}
void IoManager_GetGrabDirection(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out) {
  PLAT_PendingCall(0, "IoManager_GetGrabDirection %u", plat::PtrToWord(manager));
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}
void Registry_HitAlongSegment(OBJ_tdst_GameObject* registry, const MATH_tdst_Vector* start,
                              const MATH_tdst_Vector* end) {
  PLAT_PendingCall(0, "Registry_HitAlongSegment %p %.9g %.9g %.9g %.9g %.9g %.9g", static_cast<void*>(registry),
                   start->x, start->y, start->z, end->x, end->y, end->z);
}
// No object, unless the pending-call listener answers one's word.
void Registry_FindNearest(OBJ_tdst_GameObject* registry, i32 kind, i32 flags, const MATH_tdst_Vector* position,
                          const MATH_tdst_Vector* direction, float maxDistance, float minCosine, float minHeight,
                          float maxHeight, OBJ_tdst_GameObject** out) {
  *out = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(PLAT_PendingCall(
      0, "Registry_FindNearest %u %d %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g", plat::PtrToWord(registry),
      kind, flags, position->x, position->y, position->z, direction->x, direction->y, direction->z, maxDistance,
      minCosine, minHeight, maxHeight)));
}

// 0, unless the pending-call listener answers 1.
void IO_HeroInAction382Or383(OBJ_tdst_GameObject* object, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "IO_HeroInAction382Or383 %u", plat::PtrToWord(object)));
}
