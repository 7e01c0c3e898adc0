// Table routines not built yet: each ends its frame normally and does nothing.
#include "models/tarvek/tarvek.h"

#include "base/math/math.h"
#include "models/models.h"
#include "platform/p32.h"
#include "platform/pending_trace.h"

int Tarvek_WallRun() { return MOD_C_Done; }
int Tarvek_DebugFly() { return MOD_C_Done; }
int Tarvek_DebugDisplay() { return MOD_C_Done; }
int Tarvek_ClimbPoleOrRope() { return MOD_C_Done; }
int Tarvek_SwingHangOnBone() { return MOD_C_Done; }
int Tarvek_ProbeSideLanding() { return MOD_C_Done; }
int Tarvek_PowerStrike() { return MOD_C_Done; }
int Tarvek_ColumnClimb() { return MOD_C_Done; }
int Tarvek_BeamAttack() { return MOD_C_Done; }
int Tarvek_ScanForPoleOrBeam() { return MOD_C_Done; }
int Tarvek_BeamWalk() { return MOD_C_Done; }
int Tarvek_ColumnSwingAround() { return MOD_C_Done; }
int Tarvek_RopeSwing() { return MOD_C_Done; }
int Tarvek_LandOnHold() { return MOD_C_Done; }
int Tarvek_PoleOrRopeAttack() { return MOD_C_Done; }
int Tarvek_ColumnAttack() { return MOD_C_Done; }
int Tarvek_PushRotatingObject() { return MOD_C_Done; }
int Tarvek_WalkToArrived() { return MOD_C_Done; }

// Hero procedures not built yet: each reports its call (object words as
// numbers, floats exactly) and gives the neutral answer, or the pending-call
// listener's.
namespace {
[[maybe_unused]] u32 W(const void* p) { return plat::PtrToWord(p); }
[[maybe_unused]] i32 Answer(double a) { return static_cast<i32>(a); }
constexpr MATH_tdst_Vector kNoVector{0, 0, 0};
[[maybe_unused]] const MATH_tdst_Vector& Or0(const MATH_tdst_Vector* v) { return v ? *v : kNoVector; }
}  // namespace

void Tarvek_TryGrabAnyColumn(OBJ_tdst_GameObject*, i32, i32* out) { *out = 0; }
void Tarvek_HierarchyDiagnostic(OBJ_tdst_GameObject*) {}
void Tarvek_RestoreProgress(OBJ_tdst_GameObject*) {}
void Tarvek_PlayFaceReaction(OBJ_tdst_GameObject*, i32, i32, i32) {}
void Tarvek_ResetMark(OBJ_tdst_GameObject*) {}
void Tarvek_SetGauge(OBJ_tdst_GameObject*, i32) {}

// Procedures not built yet: every answer is "no", zero or "none".

