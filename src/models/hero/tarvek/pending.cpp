// Table routines not built yet: each ends its frame normally and does nothing.
#include "models/hero/tarvek/tarvek.h"

#include "base/math/math.h"
#include "models/runtime/models.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"


// Hero procedures not built yet: each reports its call (object words as
// numbers, floats exactly) and gives the neutral answer, or the pending-call
// listener's.
namespace {
[[maybe_unused]] u32 W(const void* p) { return plat::PtrToWord(p); }
[[maybe_unused]] i32 Answer(double a) { return static_cast<i32>(a); }
constexpr MATH_tdst_Vector kNoVector{0, 0, 0};
[[maybe_unused]] const MATH_tdst_Vector& Or0(const MATH_tdst_Vector* v) { return v ? *v : kNoVector; }
}  // namespace


// For a restart: the hero joins the world of object 0xBB0000DD, is detached,
// returns to plain movement, clears its state.
void Tarvek_ResetForRestart(OBJ_tdst_GameObject* hero) { PLAT_PendingCall(0, "Tarvek_ResetForRestart %u", W(hero)); }
