/*
 * Answers with a raw 4-byte read at offset 28, zeroing the result again if that fails.
 */
#include "models/enemies/vizier/vizier_queries.h"

#include "models/runtime/models.h"

namespace {

constexpr u32 kInteractionState = 28;

}  // namespace

void Vizier_fn_GetInteractionState(OBJ_tdst_GameObject* vizier, i32* out) {
  *out = 0;
  if (!MOD_ReadOtherVar(plat::PtrToWord(vizier), kInteractionState, out, 4)) *out = 0;
}
