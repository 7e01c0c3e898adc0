// Bounding volumes: box, sphere and cylinder forms, their conversions, the
// merge of two boxes and the computation of a volume from the object.
#include <bit>
#include <cmath>
#include <cstring>

#include "base/log/log.h"
#include "engine/obj/obj.h"

void OBJ_BV_Copy(OBJ_tdst_GameObject* source, OBJ_tdst_GameObject* target) {
  u32 size = (source->ul_IdentityFlags & OBJ_C_IdentityFlag_GeoBV) ? OBJ_C_BVLongSize : OBJ_C_BVShortSize;
  std::memcpy(target->pst_BV.get(), source->pst_BV.get(), size);
}
