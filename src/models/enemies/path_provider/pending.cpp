// Procedures not built yet: the neutral answer; the calls are reported to
// the pending-call listener, which may answer.
#include "models/enemies/path_provider/path_provider.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

// Gives placeholder results for the path provider's queries and reports each call by name, with
// its objects turned into words. The touch query writes whatever PLAT_PendingCall answers, while
// the two point queries drop that answer and write (0, 0, 0). All three write through out without
// testing it.
void PathProvider_fn_IsApproachTouching(OBJ_tdst_GameObject* provider, i32* out) {
  *out = static_cast<i32>(PLAT_PendingCall(0, "PathProvider_fn_IsApproachTouching %u", plat::PtrToWord(provider)));
}

#include "base/math/math.h"
void PathProvider_fn_GetAttackPoint(OBJ_tdst_GameObject* provider, MATH_tdst_Vector* out, OBJ_tdst_GameObject* actor) {
  PLAT_PendingCall(0, "PathProvider_fn_GetAttackPoint %u %u", plat::PtrToWord(provider), plat::PtrToWord(actor));
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}
void PathProvider_fn_GetHoverPoint(OBJ_tdst_GameObject* provider, MATH_tdst_Vector* out, OBJ_tdst_GameObject* actor) {
  PLAT_PendingCall(0, "PathProvider_fn_GetHoverPoint %u %u", plat::PtrToWord(provider), plat::PtrToWord(actor));
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}
