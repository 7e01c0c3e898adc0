// Point containment in an axis-aligned box, bounds included.
#include "base/math/math.h"
#include "collision/col/col.h"

i32 COL_PointInBox(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, const MATH_tdst_Vector* point) {
  return point->x >= min->x && point->x <= max->x && point->y >= min->y && point->y <= max->y && point->z >= min->z &&
         point->z <= max->z;
}
