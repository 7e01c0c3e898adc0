// The traps' data: set-up by kind, reset, start, removal, the per-frame
// synchronisation, saving and restoring, the weapon attachment, the layer-0
// weight factor and the sliding part's travel.
#include "models/mechanisms/io_traps/io_traps.h"

#include <array>
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_traps/io_traps_refs.h"

namespace {

constexpr i32 kFactInteger = 0x20;
constexpr const char* kNoOwner = "IO Traps: The owner key is not set for this object";

constexpr i32 kNbLayout = 47;
// Builds the rows at compile time; one adds a single variable, list an array whose element kind
// and count go into the row. A new variable needs a row here and kNbLayout raised by one.
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  auto one = [&](u32 at, MOD_VarKind kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  auto list = [&](u32 at, MOD_VarKind element, u32 count, const char* name) {
    out[n++] = {at, MOD_VarKind::Array1, element, {count, 0, 0}, name};
  };
  using K = MOD_VarKind;
  one(IOTRAPS_C_Armed, K::Int, "mi_Armed");
  one(IOTRAPS_C_ActivationTime, K::Float, "mf_ActivationTime");
  one(IOTRAPS_C_MovingPosition, K::Vector, "mv_MovingPosition");
  list(IOTRAPS_C_HitTimes, K::Float, IOTRAPS_C_NbHitSlots, "af_HitTimes");
  list(IOTRAPS_C_HitActors, K::Object, IOTRAPS_C_NbHitSlots, "ao_HitActors");
  one(IOTRAPS_C_State, K::Int, "mi_State");
  one(IOTRAPS_C_PendingTriggers, K::Int, "mi_PendingTriggers");
  one(IOTRAPS_C_StateTime, K::Float, "mf_StateTime");
  one(IOTRAPS_C_TravelTarget, K::Float, "mf_TravelTarget");
  one(IOTRAPS_C_Travel, K::Float, "mf_Travel");
  one(IOTRAPS_C_StopRequested, K::Int, "mi_StopRequested");
  one(IOTRAPS_C_StopCount, K::Int, "mi_StopCount");
  one(IOTRAPS_C_LayerFactor, K::Float, "mf_LayerFactor");
  one(IOTRAPS_C_LayerBaseWeight, K::Float, "mf_LayerBaseWeight");
  one(IOTRAPS_C_LayerFactorTarget, K::Float, "mf_LayerFactorTarget");
  one(IOTRAPS_C_TriggerActor, K::Object, "mo_TriggerActor");
  one(IOTRAPS_C_InitialSight, K::Vector, "mv_InitialSight");
  one(IOTRAPS_C_EffectsOff, K::Int, "mi_EffectsOff");
  one(IOTRAPS_C_InitialPosition, K::Vector, "mv_InitialPosition");
  one(IOTRAPS_C_HitValue, K::Int, "mi_HitValue");
  one(IOTRAPS_C_TravelSpeed, K::Float, "mf_TravelSpeed");
  one(IOTRAPS_C_HitSide, K::Int, "mi_HitSide");
  one(IOTRAPS_C_HitType, K::Int, "mi_HitType");
  list(IOTRAPS_C_Parts, K::Object, IOTRAPS_C_NbParts, "ao_Parts");
  one(IOTRAPS_C_DebugReport, K::Int, "mi_DebugReport");
  one(IOTRAPS_C_TrapKind, K::Int, "mi_TrapKind");
  one(IOTRAPS_C_GrabVictims, K::Int, "mi_GrabVictims");
  one(IOTRAPS_C_HitMemoryTime, K::Float, "mf_HitMemoryTime");
  one(IOTRAPS_C_Effect1, K::Object, "mo_Effect1");
  one(IOTRAPS_C_EndDelay, K::Float, "mf_EndDelay");
  one(IOTRAPS_C_Effect2, K::Object, "mo_Effect2");
  one(IOTRAPS_C_EffectsOffApplied, K::Int, "mi_EffectsOffApplied");
  one(IOTRAPS_C_StartTriggered, K::Int, "mi_StartTriggered");
  one(IOTRAPS_C_PlayStartAction, K::Int, "mi_PlayStartAction");
  one(IOTRAPS_C_ActiveLayerFactor, K::Float, "mf_ActiveLayerFactor");
  one(IOTRAPS_C_Effect3, K::Object, "mo_Effect3");
  one(IOTRAPS_C_ActiveDelay, K::Float, "mf_ActiveDelay");
  one(IOTRAPS_C_StartDelay, K::Float, "mf_StartDelay");
  one(IOTRAPS_C_DirectionA, K::Int, "mi_DirectionA");
  one(IOTRAPS_C_RearmDelay, K::Float, "mf_RearmDelay");
  one(IOTRAPS_C_ArmedApplied, K::Int, "mi_ArmedApplied");
  one(IOTRAPS_C_Owner, K::Int, "mk_owner");
  one(IOTRAPS_C_FrameCount, K::Int, "mi_FrameCount");
  one(IOTRAPS_C_PlayEndAction, K::Int, "mi_PlayEndAction");
  one(IOTRAPS_C_TravelOut, K::Float, "mf_TravelOut");
  one(IOTRAPS_C_DirectionB, K::Int, "mi_DirectionB");
  one(IOTRAPS_C_ResetDelay, K::Float, "mf_ResetDelay");
  // A throw reached during constant evaluation stops the build, so fewer rows than kNbLayout
  // cannot slip through; a row too many already fails at the write past the array's end.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

}  // namespace

const MOD_tdst_Model IOTRAPS_gst_Model = {"IO_Traps", kLayout.data(), kNbLayout};

u8* IO_Traps_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOTRAPS_gst_Model, instance); }

namespace iotraps {

// One cache serves all traps. It is filled again only when the stamp asks for it, so the words and
// function pointers should be fetched through here at each use and not kept elsewhere.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.global = MOD_ResolveObject(kGlobalKey);
    s_refs.part1D1E = MOD_ResolveObject(0x32001D1Eu);
    s_refs.part1D17 = MOD_ResolveObject(0x32001D17u);
    s_refs.part1D29 = MOD_ResolveObject(0x32001D29u);
    s_refs.part1D1B = MOD_ResolveObject(0x32001D1Bu);
    s_refs.part317E = MOD_ResolveObject(0x3200317Eu);
    s_refs.part1D26 = MOD_ResolveObject(0x32001D26u);
    s_refs.effect4B5D = MOD_ResolveObject(0x87004B5Du);
    s_refs.effect4B61 = MOD_ResolveObject(0x87004B61u);
    s_refs.effect4B68 = MOD_ResolveObject(0x87004B68u);
    s_refs.effect4B6B = MOD_ResolveObject(0x87004B6Bu);
    s_refs.particle50E2 = MOD_ResolveObject(0x870050E2u);
    s_refs.particle50E4 = MOD_ResolveObject(0x870050E4u);
    s_refs.particle50EB = MOD_ResolveObject(0x870050EBu);
    s_refs.particle50E8 = MOD_ResolveObject(0x870050E8u);
    s_refs.particle4B73 = MOD_ResolveObject(0x87004B73u);
    s_refs.particle4B6D = MOD_ResolveObject(0x87004B6Du);
    s_refs.particle4B6F = MOD_ResolveObject(0x87004B6Fu);
    s_refs.particle4B71 = MOD_ResolveObject(0x87004B71u);
    s_refs.messages = MOD_ResolveFunction(IOTRAPS_C_HandleMessagesKey);
    s_refs.startPhase = MOD_ResolveFunction(IOTRAPS_C_StartPhaseKey);
    s_refs.activePhase = MOD_ResolveFunction(IOTRAPS_C_ActivePhaseKey);
    s_refs.endPhase = MOD_ResolveFunction(IOTRAPS_C_EndPhaseKey);
  }
  return s_refs;
}

// A missing object or matrix gives the origin, which a caller cannot tell from a real position
// there.
MATH_tdst_Vector PositionOf(OBJ_tdst_GameObject* o) {
  if (!o || !o->pst_Matrix) return {0.0f, 0.0f, 0.0f};
  return *OBJ_pst_GetPosition(o);
}
MATH_tdst_Vector SightOf(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector s{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}
// The flag goes in the first mask to be set and, in SwitchOn, in the second mask to be cleared.
// Both accept a null object.
void SwitchOff(OBJ_tdst_GameObject* o) {
  if (o) AI_EvalFunc_GROSetFlags_C(o, static_cast<i32>(kGraphicOff), 0);
}
void SwitchOn(OBJ_tdst_GameObject* o) {
  if (o) AI_EvalFunc_GROSetFlags_C(o, 0, static_cast<i32>(kGraphicOff));
}

}  // namespace iotraps

using namespace iotraps;

namespace {

bool KindIn(i32 kind, std::initializer_list<i32> kinds) {
  for (i32 k : kinds)
    if (k == kind) return true;
  return false;
}

// An effect object made from the template, private, child of the trap, off.
void MakeEffect(OBJ_tdst_GameObject* trap, u8* v, u32 at, u32 templateWord, i32 kind) {
  // A filled slot is left alone, so running the set-up again makes no second effect.
  if (MOD_GetObjectWord(v, at) != 0) return;
  const MATH_tdst_Vector here = PositionOf(trap);
  OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(MOD_Object(templateWord), &here, trap);
  if (copy) {
    AI_EvalFunc_GRODuplicate_C(copy);
    AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
    AI_EvalFunc_OBJSetFather_C(copy, trap);
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    // Each set is the plain axes with two exchanged: kind 5 swaps the second and third, kind 9 the
    // first and second. The position is zero, so the effect sits at the trap's own origin.
    const MATH_tdst_Vector x5{1, 0, 0}, s5{0, 0, 1}, z5{0, 1, 0};
    const MATH_tdst_Vector x9{0, 1, 0}, s9{1, 0, 0}, z9{0, 0, 1};
    if (kind == 5)
      AI_EvalFunc_OBJSetLocalMatrix_C(copy, &zero, &x5, &s5, &z5);
    else
      AI_EvalFunc_OBJSetLocalMatrix_C(copy, &zero, &x9, &s9, &z9);
    SwitchOff(copy);
  }
  MOD_SetObjectWord(v, at, plat::PtrToWord(copy));
}

// Fills one element of the parts array with a copy of the template hung on the bone of the given
// channel. A filled element is kept; when attaching fails, the part comes back null and that is
// what gets stored.
void AttachPart(OBJ_tdst_GameObject* trap, u8* v, i32 element, i32 channel, u32 templateWord) {
  const u32 at = ElementAt(IOTRAPS_C_Parts, element);
  if (MOD_GetObjectWord(v, at) != 0) return;
  OBJ_tdst_GameObject* part = nullptr;
  IO_Traps_fn_AttachWeapon(trap, &part, channel, MOD_Object(templateWord));
  MOD_SetObjectWord(v, at, plat::PtrToWord(part));
}

void SetHeroTrigger(u8* v) {
  if (MOD_GetInt(v, IOTRAPS_C_StartTriggered) != 0)
    MOD_SetObjectWord(v, IOTRAPS_C_TriggerActor, Resolved().hero);
}

}  // namespace

// ---------------------------------------------------------------------------
// Table routines

int IO_Traps_SetUpKind() {
  // Waits two calls before the real work: from a FrameCount of 0 the first raises it to 1, the
  // second to 2, and the third sets the trap up.
  OBJ_tdst_GameObject* trap = AI_gpst_CurrentGameObject;
  u8* v = IO_Traps_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 frames = MOD_GetInt(v, IOTRAPS_C_FrameCount);
  if (frames < 2) {
    MOD_SetInt(v, IOTRAPS_C_FrameCount, frames + 1);
    return MOD_C_Done;
  }
  const Refs& refs = Resolved();
  const i32 kind = MOD_GetInt(v, IOTRAPS_C_TrapKind);
  // Reports a trap whose recorder bits do not cover what its kind needs, but goes on with the
  // set-up. Kind 6, for example, is tested for 0x1000, 0x400 and 0x4000, kind 2 for 0x1000 alone.
  auto need = [&](i32 bits) {
    if (!AI_EvalFunc_VCRObjectHasCustomBits_C(trap, bits)) AIC_ReportError("", trap);
  };
  need(0x1000);
  if (KindIn(kind, {1, 3, 4, 5, 6, 8, 9, 12})) need(0x400);
  if (KindIn(kind, {3, 4, 6, 8, 9, 12})) need(0x4000);
  if (kind == 5) need(0x100);
  auto hitType = [&](i32 t) { MOD_SetInt(v, IOTRAPS_C_HitType, t); };
  switch (kind) {
    case 1:
      hitType(2);
      AI_EvalFunc_COLZDESetTag_C(trap, 2, 8);
      AI_EvalFunc_COLZDESetTag_C(trap, 3, 8);
      break;
    case 2:
      hitType(2);
      AI_EvalFunc_COLZDESetTag_C(trap, 3, 8);
      break;
    case 3:
      hitType(5);
      // Parts go to elements 0 and 2, on channels 10 and 20; element 1 is left alone by every kind
      // here.
      AttachPart(trap, v, 0, 10, refs.part1D1E);
      AttachPart(trap, v, 2, 20, refs.part1D17);
      break;
    case 4:
      hitType(8);
      AttachPart(trap, v, 0, 10, refs.part1D29);
      break;
    case 5:
      hitType(6);
      AI_EvalFunc_COLZDESetTag_C(trap, 2, 8);
      AI_EvalFunc_COLZDESetTag_C(trap, 3, 8);
      MakeEffect(trap, v, IOTRAPS_C_Effect1, refs.effect4B5D, 5);
      MakeEffect(trap, v, IOTRAPS_C_Effect2, refs.effect4B61, 5);
      MakeEffect(trap, v, IOTRAPS_C_Effect3, refs.effect4B68, 5);
      AI_EvalFunc_COLSetCobFlags_C(trap, 0, 255);
      // Despite its name this also serves kind 5, and Reset calls it for kind 8 as well.
      IO_Traps_fn_EndKind9(trap);
      break;
    case 6:
      hitType(4);
      AttachPart(trap, v, 0, 10, refs.part1D1B);
      AttachPart(trap, v, 2, 20, refs.part1D1B);
      SetHeroTrigger(v);
      break;
    case 8:
      hitType(3);
      AttachPart(trap, v, 0, 10, refs.part1D26);
      AI_EvalFunc_COLSetCobFlags_C(trap, 0, 255);
      break;
    case 9:
      hitType(11);
      AI_EvalFunc_COLZDESetTag_C(trap, 3, 8);
      MakeEffect(trap, v, IOTRAPS_C_Effect1, refs.effect4B6B, 9);
      break;
    case 12:
      hitType(4);
      AttachPart(trap, v, 0, 10, refs.part317E);
      AttachPart(trap, v, 2, 20, refs.part317E);
      SetHeroTrigger(v);
      // From here on the trap counts as kind 6. Only the part template sets 12 apart, and that has
      // been used by now, so code that reads TrapKind later needs no case for 12.
      MOD_SetInt(v, IOTRAPS_C_TrapKind, 6);
      break;
    default: AIC_ReportError("", trap); break;
  }
  // Brings the zones in line with the Armed and ArmedApplied values of 0 that Reset writes.
  // SyncFrame acts only when those two differ, so it would not put right zones left armed here.
  IO_Traps_fn_DisarmHitZones(trap);
  AI_EvalFunc_AITrackStop_C(4);
  return MOD_C_Done;
}

int IO_Traps_Reset() {
  // Puts run-time variables back to the idle state and takes the trap's present place as the
  // origin for later travel. Missing recorder bits or a missing owner key are only reported.
  OBJ_tdst_GameObject* trap = AI_gpst_CurrentGameObject;
  u8* v = IO_Traps_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  AI_EvalFunc_MSGActivate_C(trap);
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(trap, 0x1000)) AIC_ReportError("", trap);
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(trap, 0x400)) AIC_ReportError("", trap);
  if (MOD_GetInt(v, IOTRAPS_C_Owner) == -1) AIC_ReportError("", trap);
  if (KindIn(MOD_GetInt(v, IOTRAPS_C_TrapKind), {5, 8, 9})) IO_Traps_fn_EndKind9(trap);
  MOD_SetInt(v, IOTRAPS_C_State, 0);
  const MATH_tdst_Vector here = PositionOf(trap), sight = SightOf(trap);
  // ResetPosition returns here and UpdateTravel measures from here, so the trap must stand at its
  // rest place when this runs.
  MOD_SetVector(v, IOTRAPS_C_InitialPosition, &here);
  MOD_SetVector(v, IOTRAPS_C_InitialSight, &sight);
  MOD_SetObjectWord(v, IOTRAPS_C_TriggerActor, 0);
  MOD_SetInt(v, IOTRAPS_C_HitValue, 2);
  if (trap->ul_IdentityFlags & 0x400) AI_EvalFunc_COLZDESetTag_C(trap, 3, 8);
  // AttachPart skips a filled element, so the array must be empty for the set-up to attach its
  // parts.
  for (i32 i = 0; i < IOTRAPS_C_NbParts; ++i) MOD_SetObjectWord(v, ElementAt(IOTRAPS_C_Parts, i), 0);
  MOD_SetInt(v, IOTRAPS_C_Armed, 0);
  MOD_SetInt(v, IOTRAPS_C_ArmedApplied, 0);
  if (trap->ul_IdentityFlags & 0x2) AI_EvalFunc_ACTSetAction_C(trap, static_cast<i32>(0x80000000u));
  return MOD_C_Done;
}

int IO_Traps_Start() {
  OBJ_tdst_GameObject* trap = AI_gpst_CurrentGameObject;
  u8* v = IO_Traps_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // At most one of the two paths triggers the trap: RestoreState does so only while StartTriggered
  // is 0, the test below only when it is not.
  IO_Traps_fn_RestoreState(trap);
  AI_EvalFunc_AITrackChange_C(0, Resolved().messages);
  if (MOD_GetInt(v, IOTRAPS_C_StartTriggered) != 0) IO_Traps_fn_Trigger(trap, nullptr);
  return MOD_C_Done;
}

int IO_Traps_Destroy() {
  OBJ_tdst_GameObject* trap = AI_gpst_CurrentGameObject;
  u8* v = IO_Traps_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  IO_Traps_fn_SaveState(trap);
  IO_Traps_fn_ForgetHitActors(trap);
  for (u32 at : {IOTRAPS_C_Effect1, IOTRAPS_C_Effect2, IOTRAPS_C_Effect3}) {
    OBJ_tdst_GameObject* effect = MOD_Object(MOD_GetObjectWord(v, at));
    if (!effect) continue;
    const u32 r = AI_EvalFunc_OBJDestroy_C(effect);
    // An answer that MOD_PassOn picks out ends the routine at once. The slots before this one are
    // already 0, so a further call passes over them and takes up the work at this slot.
    if (MOD_PassOn(r)) return static_cast<int>(r);
    MOD_SetObjectWord(v, at, 0);
  }
  MOD_SetObjectWord(v, IOTRAPS_C_TriggerActor, 0);
  for (i32 i = 0; i < IOTRAPS_C_NbParts; ++i) {
    const u32 at = ElementAt(IOTRAPS_C_Parts, i);
    OBJ_tdst_GameObject* part = MOD_Object(MOD_GetObjectWord(v, at));
    if (!part) continue;
    // The part is the child of a bone, so it is taken off the bone before it is destroyed.
    AI_EvalFunc_OBJDetachFather_C(part);
    const u32 r = AI_EvalFunc_OBJDestroy_C(part);
    if (MOD_PassOn(r)) return static_cast<int>(r);
    MOD_SetObjectWord(v, at, 0);
  }
  return MOD_C_Done;
}

// Compares the wished values with the ones last applied and acts on the switches only when they
// differ, so other code needs only to write EffectsOff or Armed.
int IO_Traps_SyncFrame() {
  OBJ_tdst_GameObject* trap = AI_gpst_CurrentGameObject;
  u8* v = IO_Traps_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 kind = MOD_GetInt(v, IOTRAPS_C_TrapKind);
  const i32 off = MOD_GetInt(v, IOTRAPS_C_EffectsOff);
  // Worked out once, before EffectsOffApplied is written, so that all three effects of kind 5 see
  // the same change. With EffectsOff 1 and the applied value 0, this frame switches them off and
  // the next one only moves them.
  const bool changed = off != MOD_GetInt(v, IOTRAPS_C_EffectsOffApplied);
  auto follow = [&](u32 at) {
    OBJ_tdst_GameObject* effect = MOD_Object(MOD_GetObjectWord(v, at));
    if (!effect) return;
    const MATH_tdst_Vector here = PositionOf(trap);
    AI_EvalFunc_OBJSetPosition_C(effect, &here);
    if (changed) {
      if (off)
        SwitchOff(effect);
      else
        SwitchOn(effect);
    }
  };
  if (kind == 9) follow(IOTRAPS_C_Effect1);
  if (kind == 5)
    for (u32 at : {IOTRAPS_C_Effect1, IOTRAPS_C_Effect2, IOTRAPS_C_Effect3}) follow(at);
  if (changed) {
    AI_EvalFunc_OBJSetModifierInactive_C(trap, 15, -1, off != 0 ? 1 : 0);
    MOD_SetInt(v, IOTRAPS_C_EffectsOffApplied, off);
  }
  const i32 armed = MOD_GetInt(v, IOTRAPS_C_Armed);
  if (armed != MOD_GetInt(v, IOTRAPS_C_ArmedApplied)) {
    if (armed)
      IO_Traps_fn_ArmHitZones(trap);
    else
      IO_Traps_fn_DisarmHitZones(trap);
    MOD_SetInt(v, IOTRAPS_C_ArmedApplied, armed);
  }
  return MOD_C_Done;
}

int IO_Traps_Save() {
  IO_Traps_fn_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_Traps_fn_SaveState(OBJ_tdst_GameObject* trap) {
  // The frame gives the variables of the trap passed in, which need not be the object whose
  // routine is running.
  MOD_ProcFrame frame(trap);
  const u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOTRAPS_C_Owner);
  if (owner == -1) {
    AIC_ReportError(kNoOwner, trap);
    return;
  }
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  // A trap asked to stop is kept as idle: State 2 with StopRequested set is stored as 0 and not
  // started again by RestoreState, while a plain 2 is stored as it stands.
  AI_EvalFunc_FACTSetInteger_C(MOD_GetInt(v, IOTRAPS_C_StopRequested) != 0 ? 0 : MOD_GetInt(v, IOTRAPS_C_State));
}

void IO_Traps_fn_RestoreState(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  const u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOTRAPS_C_Owner);
  // The order matters: a key of -1 is never looked up, and FACTHas_C takes no key, so it needs the
  // find before it.
  if (owner == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  const i32 saved = AI_EvalFunc_FACTGetInteger_C();
  // A trap saved while running (any value but 0) starts a new cycle; the
  // value itself is not restored.
  if (MOD_GetInt(v, IOTRAPS_C_StartTriggered) == 0 && saved != 0) IO_Traps_fn_Trigger(trap, nullptr);
}

void IO_Traps_fn_AttachWeapon(OBJ_tdst_GameObject* trap, OBJ_tdst_GameObject** out, i32 channel,
                              OBJ_tdst_GameObject* weaponTemplate) {
  // Copies the template onto the bone found by channel and makes the copy the bone's child. The
  // out pointer must not be null; it is written on each path, with null when the bone or template
  // is missing or the copy fails.
  MOD_ProcFrame frame(trap);
  OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(trap, channel);
  if (!bone) {
    AIC_ReportError("Invalid WEAPON CHANNEL to attach the weapon to", trap);
    *out = nullptr;
    return;
  }
  if (!weaponTemplate) {
    AIC_ReportError("Invalid Weapon Template", trap);
    *out = nullptr;
    return;
  }
  const MATH_tdst_Vector at = PositionOf(bone);
  OBJ_tdst_GameObject* part = AI_EvalFunc_OBJDuplicate_C(weaponTemplate, &at, weaponTemplate);
  if (part) {
    AI_EvalFunc_OBJMoveToGlobalWorld_C(part);
    MATH_tdst_Vector sight = SightOf(bone), banking{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJGetBanking_C(bone, &banking);
    AI_EvalFunc_OBJSetSightAndBanking_C(part, &sight, &banking);
    AI_EvalFunc_OBJSetFather_C(part, bone);
    AI_EvalFunc_COLSetZDEActivation_C(part, 0, 8);
    AI_EvalFunc_COLZDESetTag_C(part, 3, 8);
  }
  *out = part;
}

void IO_Traps_fn_SetLayerFactorTarget(OBJ_tdst_GameObject* trap, float target) {
  // Only notes the goal; the weight itself moves in UpdateLayerFactor, a step per call.
  MOD_ProcFrame frame(trap);
  if (u8* v = IO_Traps_Vars(frame.Instance())) MOD_SetFloat(v, IOTRAPS_C_LayerFactorTarget, target);
}

void IO_Traps_fn_PlayAction(OBJ_tdst_GameObject* trap, i32 action) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  AI_EvalFunc_ACTSetAction_C(trap, action);
  // Read after the action is set and before scaling, so the base is the unscaled weight. A weight
  // of 0.8 with a factor of 0.5 is stored as 0.8 and applied as 0.4.
  const float base = AI_EvalFunc_ANIGetLayerWeight_C(trap, 0);
  MOD_SetFloat(v, IOTRAPS_C_LayerBaseWeight, base);
  AI_EvalFunc_ANISetLayerWeight_C(trap, 0, base * MOD_GetFloat(v, IOTRAPS_C_LayerFactor));
}

void IO_Traps_fn_UpdateLayerFactor(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  const float factor = MOD_GetFloat(v, IOTRAPS_C_LayerFactor), target = MOD_GetFloat(v, IOTRAPS_C_LayerFactorTarget);
  // The exact comparison works because the clamps below assign the target itself in place of a
  // value beyond it.
  if (factor == target) return;
  // Half a unit per unit of game time: a dt of 0.02 moves the factor by 0.01, so going from 0 to 1
  // takes about 100 such frames.
  const float step = 0.5f * AI_EvalFunc_TIMEGetDt_C();
  float next;
  if (AI_EvalFunc_MATHSign_C(target - factor) > 0.0f) {
    next = factor + step;
    if (next > target) next = target;
    if (next < 0.0f) next = 0.0f;
  } else {
    next = factor - step;
    if (next < target) next = target;
  }
  MOD_SetFloat(v, IOTRAPS_C_LayerFactor, next);
  // Multiplies the base kept by PlayAction, not the layer's present weight, which already holds an
  // earlier factor.
  AI_EvalFunc_ANISetLayerWeight_C(trap, 0, next * MOD_GetFloat(v, IOTRAPS_C_LayerBaseWeight));
}

void IO_Traps_fn_ResetPosition(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  MOD_SetFloat(v, IOTRAPS_C_TravelTarget, 0.0f);
  MOD_SetFloat(v, IOTRAPS_C_Travel, 0.0f);
  MATH_tdst_Vector p;
  MOD_GetVector(v, IOTRAPS_C_InitialPosition, &p);
  MOD_SetVector(v, IOTRAPS_C_MovingPosition, &p);
  // Here the object itself is moved; UpdateTravel only writes MovingPosition.
  AI_EvalFunc_OBJSetPosition_C(trap, &p);
}

// ---------------------------------------------------------------------------
// The sliding part's travel

void IO_Traps_fn_SetTravelTarget(OBJ_tdst_GameObject* trap, float target) {
  MOD_ProcFrame frame(trap);
  if (u8* v = IO_Traps_Vars(frame.Instance())) MOD_SetFloat(v, IOTRAPS_C_TravelTarget, target);
}

void IO_Traps_fn_UpdateTravel(OBJ_tdst_GameObject* trap) {
  MOD_ProcFrame frame(trap);
  u8* v = IO_Traps_Vars(frame.Instance());
  if (!v) return;
  const float travel = MOD_GetFloat(v, IOTRAPS_C_Travel), target = MOD_GetFloat(v, IOTRAPS_C_TravelTarget);
  if (travel == target) return;
  // The sign picks the direction: travel 1, target 3, speed 4 and a dt of 0.05 give 1 + 0.2 = 1.2.
  float next = travel + AI_EvalFunc_TIMEGetDt_C() * MOD_GetFloat(v, IOTRAPS_C_TravelSpeed) *
                            AI_EvalFunc_MATHSign_C(target - travel);
  if (target < travel) {
    if (next < 0.0f) next = 0.0f;
  } else if (next > target) {
    // Landing exactly on the target is what ends the movement, as the test above and IsTravelDone
    // compare for equality.
    next = target;
  }
  // A speed that is not a number (bad data) moves nothing.
  if (!std::isfinite(next)) return;
  MOD_SetFloat(v, IOTRAPS_C_Travel, next);
  // Travel runs along the trap's negative local y, so the way the trap is turned decides where the
  // part slides.
  const MATH_tdst_Vector local{0.0f, -next, 0.0f};
  MATH_tdst_Vector world{0.0f, 0.0f, 0.0f}, base;
  AI_EvalFunc_MATHLocalToGlobal_C(trap, &local, &world);
  MOD_GetVector(v, IOTRAPS_C_InitialPosition, &base);
  // Worked out from the initial position and the whole travel each time, not added to the last
  // position, so rounding errors do not pile up.
  const MATH_tdst_Vector moving{world.x + base.x, world.y + base.y, world.z + base.z};
  MOD_SetVector(v, IOTRAPS_C_MovingPosition, &moving);
}

void IO_Traps_fn_IsTravelDone(OBJ_tdst_GameObject* trap, i32* out) {
  MOD_ProcFrame frame(trap);
  const u8* v = IO_Traps_Vars(frame.Instance());
  // Without variables the answer is left untouched, so the caller should set it beforehand.
  if (!v) return;
  *out = MOD_GetFloat(v, IOTRAPS_C_Travel) == MOD_GetFloat(v, IOTRAPS_C_TravelTarget) ? 1 : 0;
}
