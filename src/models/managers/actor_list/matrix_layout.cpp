/*
 * Keeps and queries the slots placed around up to two targets: who holds them, how many are free,
 * and which grid cell each target stands in. Apart from the two closing queries, the functions
 * open a frame on the owner, fetch its variable block and go through Vars, so state is shared
 * through the owner and a missing block ends the call. Targets arrive as objects or as index 0 or
 * 1, and TargetIndex turns the first into the second. UpdateTargetCell has to run before
 * GetTargetState and IsTargetClosed can reflect where a target now stands.
 */
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/matrix_layout_vars.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/runtime/call_log.h"
#include "models/hero/tarvek/tarvek.h"

using matrixlayout::Resolve;
using matrixlayout::Vars;

namespace {

using V = MATH_tdst_Vector;
constexpr u32 kActiveInWorld = 0x40000u;
constexpr u32 kCellModel = 0x320007afu;
constexpr float kNear = 4.0f;
// kOutside and kKeep are the same bit, so a target recorded as outside the grid also counts as
// having left no mark that needs clearing.
constexpr i32 kTargetMark = 8, kOutside = 32, kKeep = 0x20;

constexpr u32 A1(u32 n) { return n; }
// Per-slot arrays are declared 2 by 1 by 5 (targets, layouts, slots) but the slot points 2 by 4,
// so the two kinds do not share one slot bound.
const MOD_tdst_VarLayout kLayout[] = {
    {MATRIXLAYOUT_C_TargetCellCentre, MOD_VarKind::Array1, MOD_VarKind::Vector, {A1(2)}, "av_TargetCellCentre"},
    {MATRIXLAYOUT_C_TargetCellValue, MOD_VarKind::Array1, MOD_VarKind::Int, {A1(2)}, "ai_TargetCellValue"},
    {MATRIXLAYOUT_C_SlotDirection, MOD_VarKind::Array3, MOD_VarKind::Vector, {2, 1, 5}, "av_LayoutSlotDirection"},
    {MATRIXLAYOUT_C_ExcludedActor, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_LayoutExcludedActor"},
    {MATRIXLAYOUT_C_Actors, MOD_VarKind::Array1, MOD_VarKind::Object, {A1(20)}, "ao_LayoutActors"},
    {MATRIXLAYOUT_C_Targets, MOD_VarKind::Array1, MOD_VarKind::Object, {A1(2)}, "ao_LayoutTargets"},
    {MATRIXLAYOUT_C_SlotCount, MOD_VarKind::Array2, MOD_VarKind::Int, {2, 1}, "ai_LayoutSlotCount"},
    {MATRIXLAYOUT_C_SlotActor, MOD_VarKind::Array3, MOD_VarKind::Object, {2, 1, 5}, "ao_LayoutSlotActor"},
    {MATRIXLAYOUT_C_OuterDistance, MOD_VarKind::Array2, MOD_VarKind::Float, {2, 1}, "af_LayoutOuterDistance"},
    {MATRIXLAYOUT_C_SlotUse, MOD_VarKind::Array3, MOD_VarKind::Int, {2, 1, 5}, "ai_LayoutSlotUse"},
    {MATRIXLAYOUT_C_SlotValue, MOD_VarKind::Array3, MOD_VarKind::Float, {2, 1, 5}, "af_LayoutSlotValue"},
    {MATRIXLAYOUT_C_SlotState, MOD_VarKind::Array3, MOD_VarKind::Int, {2, 1, 5}, "ai_LayoutSlotState"},
    {MATRIXLAYOUT_C_SlotDistance, MOD_VarKind::Array2, MOD_VarKind::Float, {2, 1}, "af_LayoutSlotDistance"},
    {MATRIXLAYOUT_C_EngageTime, MOD_VarKind::Array1, MOD_VarKind::Float, {A1(2)}, "a_EngageTime"},
    {MATRIXLAYOUT_C_SlotTime, MOD_VarKind::Array3, MOD_VarKind::Float, {2, 1, 5}, "a_SlotTime"},
    {MATRIXLAYOUT_C_BaseDepth, MOD_VarKind::Array1, MOD_VarKind::Float, {A1(1)}, "a_BaseDepth"},
    {MATRIXLAYOUT_C_SlotPoint, MOD_VarKind::Array2, MOD_VarKind::Object, {2, 4}, "a_SlotPoint"},
    {MATRIXLAYOUT_C_Phase, MOD_VarKind::Array2, MOD_VarKind::Float, {2, 1}, "a_Phase"},
    {MATRIXLAYOUT_C_RayHit, MOD_VarKind::Array3, MOD_VarKind::Int, {2, 5, 2}, "a_RayHit"},
    {MATRIXLAYOUT_C_ChosenSlotPos, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_ChosenSlotPos"},
    {MATRIXLAYOUT_C_LayoutDebug, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_LayoutDebug"},
    {MATRIXLAYOUT_C_SlotsPerLayout, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_SlotCount"},
    {MATRIXLAYOUT_C_ChosenSlotPos2, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_ChosenSlotPos2"},
    {MATRIXLAYOUT_C_ChosenSlot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ChosenSlot"},
    {MATRIXLAYOUT_C_NextSlot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_NextSlot"},
    {MATRIXLAYOUT_C_SlotFraction, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_SlotFraction"},
    {MATRIXLAYOUT_C_TurnRate, MOD_VarKind::Array2, MOD_VarKind::Float, {2, 1}, "a_TurnRate"},
    {MATRIXLAYOUT_C_RadialOffset, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_RadialOffset"},
    {MATRIXLAYOUT_C_ChosenLayout, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_ChosenLayout"},
    {MATRIXLAYOUT_C_SlotAngleOffset, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_SlotAngleOffset"},
    {MATRIXLAYOUT_C_RayNormal, MOD_VarKind::Array3, MOD_VarKind::Vector, {2, 5, 2}, "a_RayNormal"},
    {MATRIXLAYOUT_C_BaseRadius, MOD_VarKind::Array1, MOD_VarKind::Float, {A1(1)}, "a_BaseRadius"},
    {MATRIXLAYOUT_C_RayPoint, MOD_VarKind::Array3, MOD_VarKind::Vector, {2, 5, 2}, "a_RayPoint"},
    {MATRIXLAYOUT_C_RayTurn, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_RayTurn"},
};

// The result has no starting value, so callers pass an object they have already resolved and found
// non-null.
V PositionOf(OBJ_tdst_GameObject* o) {
  V p;
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// The exact comparison works because UpdateTargetCell forgets a cell by assigning literal zeros to
// its centre.
bool IsNull(const V& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
// With a unit direction, as BuildLayout stores, k is a plain distance: from (1, 2, 0) along (0, 1,
// 0) with k = 3 gives (1, 5, 0).
V Along(const V& from, const V& d, float k) { return V{from.x + k * d.x, from.y + k * d.y, from.z + k * d.z}; }

// The index of the (resolved) target among the two stored targets, the
// words compared as stored; -1 when null or not there.
i32 TargetIndex(Vars& v, OBJ_tdst_GameObject* target) {
  OBJ_tdst_GameObject* t = Resolve(target);
  // Without this exit a null target would compare equal to an empty entry and be given that
  // entry's index.
  if (!t) return -1;
  const u32 word = plat::PtrToWord(t);
  for (i32 i = 0; i < MATRIXLAYOUT_C_NbTargets; ++i)
    if (v.Target(i) == word) return i;
  return -1;
}

}  // namespace

const MOD_tdst_Model MATRIXLAYOUT_gst_Model = {"MatrixLayout", kLayout,
                                               static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Frees whatever the actor holds around both targets. It scans the full slot arrays rather than
// the current slot count, so a slot beyond a layout that has shrunk is released too. The slot's
// time is left alone, since TakeSlot stamps it again for the next holder.
void MatrixLayout_RemoveActor(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(owner);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  OBJ_tdst_GameObject* a = Resolve(actor);
  // A null actor would match every free slot and reset the owner's targets
  // for nothing: it only reports.
  if (!a) {
    MOD_Report("Invalid Actor");
    return;
  }
  Vars v(base);
  bool cleared = false;
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t) {
    for (i32 s = 0; s < MATRIXLAYOUT_C_NbSlots; ++s) {
      if (Resolve(v.Holder(s, t)) != a) continue;
      v.Holder(s, t) = 0;
      v.Use(s, t) = 0;
      v.State(s, t) = 0;
      v.Value(s, t) = 0.0f;
      cleared = true;
    }
  }
  // The wave is reset once after both loops, and not at all when the actor held nothing.
  if (cleared) ActorList_ResetWave(owner);
}

// The answer is -1 until a match is found, so callers test for a negative index before using it.
void MatrixLayout_GetTargetIndex(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* target, i32* out) {
  MOD_ProcFrame frame(owner);
  *out = -1;
  if (u8* base = matrixlayout::OwnerVars(frame)) {
    Vars v(base);
    *out = TargetIndex(v, target);
  }
}

// Counts slot holders within kNear of the target, height included. An actor that holds a slot but
// has not yet come close does not count, which is what CanEngage relies on.
void MatrixLayout_CountActorsNearTarget(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* target, i32* out) {
  MOD_ProcFrame frame(owner);
  *out = 0;
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  Vars v(base);
  const i32 t = TargetIndex(v, target);
  if (t < 0) return;
  const V at = PositionOf(Resolve(target));
  for (i32 s = 0; s < v.SlotCount(t); ++s) {
    const u32 word = v.Holder(s, t);
    // BuildLayout closes a slot by making the excluded actor its holder, so that word does not
    // stand for somebody near the target.
    if (word == 0 || word == v.Excluded()) continue;
    OBJ_tdst_GameObject* holder = Resolve(word);
    if (!holder) continue;
    const V p = PositionOf(holder);
    const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
    // The limit is inclusive: an offset of (2, 2, 2) is about 3.46 long and counts, while (4, 0,
    // 1) is about 4.12 and does not.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= kNear) ++*out;
  }
}

void MatrixLayout_ShowSlots(OBJ_tdst_GameObject* owner, i32 targetIndex, i32 layoutIndex, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(owner);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base || targetIndex < 0 || targetIndex >= MATRIXLAYOUT_C_NbTargets || layoutIndex != 0) return;
  Vars v(base);
  OBJ_tdst_GameObject* target = Resolve(v.Target(targetIndex));
  if (!target) return;
  const V at = PositionOf(target);
  // The output is overwritten on each pass, so the caller is left with the last slot's position,
  // or with its old value if there are no slots.
  for (i32 s = 0; s < v.SlotCount(targetIndex); ++s) {
    *out = Along(at, v.Direction(s, targetIndex), v.SlotDistance(targetIndex));
    MOD_Report(out, 0);  // the slot drawn in display mode 0
  }
}

// Draws one slot and returns nothing. The slot is checked against the array size, not against the
// number of slots now in the layout, and a mode other than 0 or 1 draws nothing.
void MatrixLayout_GetSlotPosition(OBJ_tdst_GameObject* owner, i32 targetIndex, i32 layoutIndex, i32 slot, u32 colour,
                                  i32 mode) {
  MOD_ProcFrame frame(owner);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base || targetIndex < 0 || targetIndex >= MATRIXLAYOUT_C_NbTargets || layoutIndex != 0 || slot < 0 ||
      slot >= MATRIXLAYOUT_C_NbSlots)
    return;
  Vars v(base);
  OBJ_tdst_GameObject* target = Resolve(v.Target(targetIndex));
  if (!target) return;
  const V at = PositionOf(target);
  const V& d = v.Direction(slot, targetIndex);
  const V p = Along(at, d, v.SlotDistance(targetIndex));
  // Mode 0 draws the segment out to the layout's outer distance, mode 1 a
  // marker half way out.
  if (mode == 0) {
    // Both ends are measured from the target, not from each other: with a slot distance of 2 and a
    // depth of 6 the segment runs from 2 to 6 along the direction.
    const V outer = Along(at, d, v.Depth(targetIndex));
    MOD_Report(&p, &outer, colour);
  } else if (mode == 1) {
    const V half = Along(at, d, 0.5f * v.Depth(targetIndex));
    MOD_Report(&p, &half, 0.1f, colour);
  }
}

// Each holder gets its own copy, so nothing the send does to the struct can reach the next holder
// or the caller's message. The excluded actor is not filtered out here, unlike in the counting
// functions.
void MatrixLayout_SendToSlotActors(OBJ_tdst_GameObject* owner, i32 targetIndex, const AI_tdst_Message* message) {
  MOD_ProcFrame frame(owner);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base || targetIndex < 0 || targetIndex >= MATRIXLAYOUT_C_NbTargets) return;
  Vars v(base);
  for (i32 s = 0; s < v.SlotCount(targetIndex); ++s) {
    if (OBJ_tdst_GameObject* holder = Resolve(v.Holder(s, targetIndex))) {
      AI_tdst_Message copy = *message;
      AI_EvalFunc_MSGSend_C(holder, &copy);
    }
  }
}

// A slot is free for the actor if its holder no longer resolves or is the actor itself. With four
// slots held by the actor, by another actor, by nobody and by a live excluded actor, the answer is
// 2.
void MatrixLayout_CountFreeSlotsForActor(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* target,
                                         OBJ_tdst_GameObject* actor, i32* out) {
  MOD_ProcFrame frame(owner);
  *out = 0;
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  Vars v(base);
  const i32 t = TargetIndex(v, target);
  if (t < 0) return;
  OBJ_tdst_GameObject* a = Resolve(actor);
  for (i32 s = 0; s < v.SlotCount(t); ++s) {
    OBJ_tdst_GameObject* holder = Resolve(v.Holder(s, t));
    if (!holder || holder == a) ++*out;
  }
}

// Marks or releases the grid cells of listed actors that carry the cell model; a type other than 1
// does nothing.
void MatrixLayout_SetActorCellsBlocked(OBJ_tdst_GameObject* owner, i32 type, i32 block) {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Model* s_model = nullptr;
  MOD_ProcFrame frame(owner);
  // The model pointer is static and shared by all owners, so it is looked up again whenever the
  // stamp asks for it instead of on each call.
  if (s_stamp.MustResolve()) s_model = MOD_ResolveModel(kCellModel);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base || type != 1) return;
  Vars v(base);
  for (i32 i = 0; i < MATRIXLAYOUT_C_NbActors; ++i) {
    const u32 word = v.Actor(i);
    OBJ_tdst_GameObject* actor = word ? Resolve(word) : nullptr;
    // The model test keeps the SandMan functions away from actors of another kind, and an
    // unresolved model skips everyone.
    if (!actor || !s_model || !AI_EvalFunc_AIHasModel_C(actor, s_model)) continue;
    if (block)
      SandMan_fn_MarkCell(actor);
    else
      SandMan_fn_ReleaseCell(actor);
  }
}

// Adds one to the use count of the first slot the actor holds around the target, then stops.
// RemoveActor sets that count back to zero.
void MatrixLayout_CountSlotUse(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* target) {
  MOD_ProcFrame frame(owner);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  Vars v(base);
  const i32 t = TargetIndex(v, target);
  if (t < 0) return;
  const u32 word = plat::PtrToWord(Resolve(actor));
  for (i32 s = 0; s < MATRIXLAYOUT_C_NbSlots; ++s) {
    if (v.Holder(s, t) != word) continue;
    ++v.Use(s, t);
    return;
  }
}

// Moves the target's mark from the cell it left to the cell it entered, and remembers the cell's
// centre and value for the other queries. A target that is not active in the world keeps its last
// record.
void MatrixLayout_UpdateTargetCell(OBJ_tdst_GameObject* owner, i32 targetIndex) {
  MOD_ProcFrame frame(owner);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base || targetIndex < 0 || targetIndex >= MATRIXLAYOUT_C_NbTargets) return;
  Vars v(base);
  OBJ_tdst_GameObject* target = Resolve(v.Target(targetIndex));
  if (!target || !(target->ul_StatusFlags & kActiveInWorld)) return;
  const V at = PositionOf(target);
  V& centre = v.CellCentre(targetIndex);
  i32& value = v.CellValue(targetIndex);
  // With no grid there is no cell to write to, so the record is simply dropped. A centre of zero
  // means it was dropped already.
  if (AI_EvalFunc_GRIDGetGridCount_C() == 0) {
    if (!IsNull(centre)) {
      value = kOutside;
      centre = V{0, 0, 0};
    }
    return;
  }
  if (AI_EvalFunc_GRIDIsInGrid_C(owner, &at)) {
    // The old value must be saved before the next line replaces it, because it decides whether the
    // previous cell may be cleared.
    const i32 old = value;
    // This reads the cell before the mark goes in. On entering a cell of value 0 the record is
    // therefore 0 while the cell becomes 8, and a later call in the same cell reads what the grid
    // holds by then.
    value = AI_EvalFunc_GRIDGetCellValue_C(owner, &at);
    V cell;
    AI_EvalFunc_GRIDGetCellCenter_C(owner, &at, &cell);
    if (cell.x != centre.x || cell.y != centre.y || cell.z != centre.z) {
      // A cell with the keep bit was never marked, so clearing it would destroy its own value.
      // After a spell outside, the record is 32, which has that bit, so the zeroed centre is not
      // written to either.
      if (!(old & kKeep)) AI_EvalFunc_GRIDSetCellValue_C(owner, &centre, 0);
      if (!(value & kKeep)) AI_EvalFunc_GRIDSetCellValue_C(owner, &cell, kTargetMark);
      centre = cell;
    }
    return;
  }
  if (!IsNull(centre)) {
    if (!(value & kKeep)) AI_EvalFunc_GRIDSetCellValue_C(owner, &centre, 0);
    value = kOutside;
    centre = V{0, 0, 0};
  }
}

// Sends the value to the actors in the owner's list, whether or not they hold a slot. The mode is
// checked first, so an unsupported one reaches nobody.
void MatrixLayout_NotifyActors(OBJ_tdst_GameObject* owner, i32 value, i32 mode, i32 typeMask) {
  MOD_ProcFrame frame(owner);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  if (mode != 1) {
    MOD_Report("AI Error: Notification NOT supported");
    return;
  }
  Vars v(base);
  for (i32 i = 0; i < MATRIXLAYOUT_C_NbActors; ++i)
    if (OBJ_tdst_GameObject* actor = Resolve(v.Actor(i))) AI_EvalFunc_MSGSendIdValue_C(actor, 2, typeMask, value);
}

// Sets the state of the first slot the actor holds around the target. A null actor matches no
// slot, so free slots stay untouched.
void MatrixLayout_SetSlotFlag(OBJ_tdst_GameObject* owner, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* target,
                              i32 flag) {
  MOD_LogCall("MatrixLayout_SetSlotFlag %u %u %u %d", plat::PtrToWord(owner), plat::PtrToWord(actor),
              plat::PtrToWord(target), flag);
  MOD_ProcFrame frame(owner);
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base || !Resolve(target)) return;
  Vars v(base);
  const i32 t = TargetIndex(v, target);
  if (t < 0) return;
  OBJ_tdst_GameObject* a = Resolve(actor);
  for (i32 s = 0; s < MATRIXLAYOUT_C_NbSlots; ++s) {
    if (!a || Resolve(v.Holder(s, t)) != a) continue;
    v.State(s, t) = flag;
    // The value doubles as a time stamp: the moment a non-zero flag was set, or 0 once the flag is
    // cleared.
    v.Value(s, t) = flag != 0 ? AI_EvalFunc_TIMEGet_C() : 0.0f;
    return;
  }
}

// Counts the other actors with slots around the target, leaving out free slots, closed ones and
// the actor itself: holders of self, A, B and the excluded actor give 2. Words are compared as
// stored, so a holder is not checked for still being resolvable.
void MatrixLayout_CountSlotActors(OBJ_tdst_GameObject* owner, i32* out, OBJ_tdst_GameObject* target,
                                  OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(owner);
  *out = 0;
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  Vars v(base);
  const i32 t = TargetIndex(v, target);
  if (t < 0) return;
  const u32 self = plat::PtrToWord(actor);
  for (i32 s = 0; s < v.SlotCount(t); ++s) {
    const u32 word = v.Holder(s, t);
    if (word != 0 && word != v.Excluded() && word != self) ++*out;
  }
}

// Gives the cell value recorded by the last UpdateTargetCell. An answer of 0 can mean an unknown
// target as well as a cell whose value is 0.
void MatrixLayout_GetTargetState(OBJ_tdst_GameObject* owner, i32* out, OBJ_tdst_GameObject* target) {
  MOD_ProcFrame frame(owner);
  *out = 0;
  u8* base = matrixlayout::OwnerVars(frame);
  if (!base) return;
  Vars v(base);
  const i32 t = TargetIndex(v, target);
  if (t >= 0) *out = v.CellValue(t);
}

// Closed means that bits 8 and 16 are both set, or that the value is exactly 16. So 16, 24 and 56
// are closed, while 8 and 48 are not. BuildLayout applies the same test, and the two must stay in
// step.
void MatrixLayout_IsTargetClosed(OBJ_tdst_GameObject* owner, i32* out, OBJ_tdst_GameObject* target) {
  i32 cell = 0;
  MatrixLayout_GetTargetState(owner, &cell, target);
  *out = ((cell & 0x18) == 0x18 || cell == 16) ? 1 : 0;
}

// Answers 0 whatever the owner or target.
void MatrixLayout_IsTargetLocked(OBJ_tdst_GameObject*, i32* out, OBJ_tdst_GameObject*) { *out = 0; }
