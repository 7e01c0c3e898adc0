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


// Procedures not built yet: every answer is "no", zero or "none".

void Tarvek_IsInFightMode(OBJ_tdst_GameObject* hero, i32* out) {
  *out = Answer(PLAT_PendingCall(0, "Tarvek_IsInFightMode %u", W(hero)));
}
void Tarvek_TurnToCameraSight(OBJ_tdst_GameObject* hero, i32* out, const MATH_tdst_Vector* direction) {
  const MATH_tdst_Vector& d = Or0(direction);
  *out = Answer(PLAT_PendingCall(0, "Tarvek_TurnToCameraSight %u %g %g %g", W(hero), static_cast<double>(d.x),
                                 static_cast<double>(d.y), static_cast<double>(d.z)));
}

// For a restart: the hero joins the world of object 0xBB0000DD, is detached,
// returns to plain movement, clears its state.
void Tarvek_ResetForRestart(OBJ_tdst_GameObject* hero) { PLAT_PendingCall(0, "Tarvek_ResetForRestart %u", W(hero)); }

// 1 when the hero lets the camera enter the look view: never yet.
void Tarvek_CanEnterLookView(OBJ_tdst_GameObject* hero, i32* out) {
  *out = Answer(PLAT_PendingCall(0, "Tarvek_CanEnterLookView %u", W(hero)));
}

void Tarvek_SetShown(OBJ_tdst_GameObject* hero, i32 shown) {
  PLAT_PendingCall(0, "Tarvek_SetShown %u %d", W(hero), shown);
}

// The hero's state 24 after a teleport of the timed queue's white flash.
void Tarvek_EnterState24(OBJ_tdst_GameObject* hero) { PLAT_PendingCall(0, "Tarvek_EnterState24 %u", W(hero)); }
void Tarvek_HudZoneQuery(OBJ_tdst_GameObject* hero, i32* out) {
  *out = Answer(PLAT_PendingCall(0, "Tarvek_HudZoneQuery %u", W(hero)));
}
void Tarvek_GetThreatRating(OBJ_tdst_GameObject* hero, i32* out) {
  *out = Answer(PLAT_PendingCall(0, "Tarvek_GetThreatRating %u", W(hero)));
}

void Tarvek_IsInModeKind(OBJ_tdst_GameObject* hero, i32* out, i32 kind) {
  *out = Answer(PLAT_PendingCall(0, "Tarvek_IsInModeKind %u %d", W(hero), kind));
}
