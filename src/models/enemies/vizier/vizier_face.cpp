// Turning an object to look at a point.
#include <cmath>

#include "ai/library/ai_obj.h"
#include "models/runtime/call_log.h"
#include "models/enemies/vizier/vizier.h"
#include "platform/p32.h"

// Turns an object to look level from one point towards another, normalising the horizontal offset
// and ignoring height.
void Vizier_fn_FacePoint(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point, const MATH_tdst_Vector* from) {
  MOD_LogCall("Vizier_fn_FacePoint %u %.9g %.9g %.9g", plat::PtrToWord(object), point->x, point->y, point->z);
  if (!object) return;
  MOD_ProcFrame frame(object);
  const float x = point->x - from->x, y = point->y - from->y;
  const float length = std::sqrt(x * x + y * y);
  // Written as a negation so that NaN fails too; coinciding or vertically aligned points leave the
  // orientation unchanged.
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  const MATH_tdst_Vector sight{x / length, y / length, 0.0f}, up{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_OBJSetSightAndBanking_C(object, &sight, &up);
}
