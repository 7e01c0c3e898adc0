#include "models/mechanisms/io_breakable/io_breakable.h"

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/level/timed_queue/timed_queue.h"

namespace {

constexpr u32 kHeroKey = 0xCC000431u, kQueueKey = 0x320031FAu;
constexpr u32 kSmallSound = 0xF006001Eu, kLargeSound = 0xF006001Du;
constexpr u32 kHandleMessages = 0x0800146Au, kVanish = 0x3300015Fu;
constexpr i32 kFactInteger = 0x20;
constexpr u32 kTypeFlag = 0x4000;
// Custom bit of the objects the time recorder keeps.
constexpr i32 kRecorded = 0x1000;
constexpr i32 kDynBroken = 0x40000;
constexpr float kVanishDelay = 3.0f;
// The hero within 3 of the obstacle feels the break.
constexpr float kNearSq = 9.0f;

const MOD_tdst_VarLayout kLayout[] = {
    {IOBREAK_C_BreakTime, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_BreakTime"},
    {IOBREAK_C_BreakParamA, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_BreakParamA"},
    {IOBREAK_C_BreakParamB, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_BreakParamB"},
    {IOBREAK_C_SizeClass, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_SizeClass"},
    {IOBREAK_C_BreakParamC, MOD_VarKind::Float, MOD_VarKind::Float, {}, "mf_BreakParamC"},
    {IOBREAK_C_CellBlocked, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_CellBlocked"},
    {IOBREAK_C_Owner, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mk_owner"},
    {IOBREAK_C_BreakSound, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_BreakSound"},
};

struct Refs {
  u32 hub = 0, hero = 0, queue = 0;
  u32 smallSound = 0, largeSound = 0;
  AI_tdst_Function* handleMessages = nullptr;
  AI_tdst_Function* vanish = nullptr;
};
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.queue = MOD_ResolveObject(kQueueKey);
    s_refs.smallSound = MOD_ResolveSound(kSmallSound);
    s_refs.largeSound = MOD_ResolveSound(kLargeSound);
    s_refs.handleMessages = MOD_ResolveFunction(kHandleMessages);
    s_refs.vanish = MOD_ResolveFunction(kVanish);
  }
  return s_refs;
}

OBJ_tdst_GameObject* Hub() { return MOD_Object(Resolved().hub); }
bool Broken(const u8* v) { return MOD_GetFloat(v, IOBREAK_C_BreakTime) != 0.0f; }

MATH_tdst_Vector PositionOf(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// The hero's squared distance to the object is below 9.
bool HeroNear(OBJ_tdst_GameObject* object) {
  OBJ_tdst_GameObject* hero = MOD_Object(Resolved().hero);
  if (!hero) return false;
  const MATH_tdst_Vector a = PositionOf(hero), b = PositionOf(object);
  MATH_tdst_Vector d;
  MATH_SubVector(&d, &a, &b);
  return MATH_SqrNormVector(&d) < kNearSq;
}

void AddQueueEntry(float duration, float value) {
  TimedQueue_AddEntry(MOD_Object(Resolved().queue), 1, duration, value, value);
}

// The break modifier, the sound and the vanishing on track 2.
void BreakEffects(OBJ_tdst_GameObject* object, const u8* v) {
  AI_EvalFunc_MDFType28Trigger_C(object, 0, 0);
  AI_EvalFunc_SNDPlay_C(object, 2, static_cast<u32>(MOD_GetInt(v, IOBREAK_C_BreakSound)));
  AI_EvalFunc_AITrackChange_C(2, Resolved().vanish);
}

// A hit (with the queue entry of 0.15 s when the hero is near) or a break
// message (without one).
void BreakFromMessage(OBJ_tdst_GameObject* object, const u8* v, bool hit) {
  IO_Breakable_fn_SetBroken(object);
  IO_Breakable_fn_FreeGridCell(object);
  if (hit && HeroNear(object)) AddQueueEntry(0.15f, 150.0f);
  BreakEffects(object, v);
}

}  // namespace

const MOD_tdst_Model IOBREAK_gst_Model = {"IO_Breakable", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* IO_Breakable_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOBREAK_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_Breakable_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_Breakable_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  AI_EvalFunc_OBJSetTypeFlags_C(object, kTypeFlag, 0);
  const i32 size = MOD_GetInt(v, IOBREAK_C_SizeClass);
  static const float kParamB[4] = {10.0f, 50.0f, 200.0f, 1000.0f};
  u32 sound = refs.smallSound;
  if (size >= 0 && size <= 11) {
    if (size >= 4 && size <= 7) sound = refs.largeSound;
    MOD_SetFloat(v, IOBREAK_C_BreakParamA, 4.0f);
    MOD_SetFloat(v, IOBREAK_C_BreakParamB, kParamB[size % 4]);
    MOD_SetFloat(v, IOBREAK_C_BreakParamC, 20.0f);
  } else {
    AIC_ReportError("IO_Breakable : invalid size class", object);
  }
  MOD_SetInt(v, IOBREAK_C_BreakSound, static_cast<i32>(sound));
  AI_EvalFunc_AISetPriority_C(object, 64);
  AI_EvalFunc_MSGActivate_C(object);
  AI_EvalFunc_OBJSetUserFlags_C(object, 3, 0);
  AI_EvalFunc_COLSetZDEFlags_C(object, 64, 0);
  if (MOD_GetInt(v, IOBREAK_C_Owner) == -1) AIC_ReportError("IO_Breakable : the owner's key is not set", object);
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(object, kRecorded))
    AIC_ReportError("IO_Breakable : the object is not recorded", object);
  IO_Breakable_fn_RestoreState(object);
  if (!Broken(v)) {
    const MATH_tdst_Vector p = PositionOf(object);
    if (AI_EvalFunc_GRIDGetGridCount_C() != 0 && AI_EvalFunc_GRIDIsInGrid_C(object, &p))
      IO_Breakable_fn_BlockGridCell(object);
    IO_ListenerHub_RegisterObject(Hub(), IOBREAK_C_HubType, object);
  }
  AI_EvalFunc_AITrackChange_C(0, refs.handleMessages);
  return MOD_C_Done;
}

int IO_Breakable_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_Breakable_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    switch (m.i_Id) {
      case 1: {
        const u32 type = static_cast<u32>(m.i_Type);
        if (!Broken(v) && AI_BitsExtract(type, 0, 4) == 4 && AI_BitsExtract(type, 4, 4) == 1)
          BreakFromMessage(object, v, true);
        break;
      }
      case 110:
        if (!Broken(v)) BreakFromMessage(object, v, false);
        break;
      case 7:
        if (m.i_Type == 1) IO_Breakable_fn_SaveState(object);
        break;
      default: break;
    }
  });
  return MOD_C_Done;
}

int IO_Breakable_SyncState() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_Breakable_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const bool blocked = MOD_GetInt(v, IOBREAK_C_CellBlocked) != 0;
  if (Broken(v) && blocked) {
    AI_EvalFunc_DYNSetFlags_C(object, kDynBroken, 0);
    AI_EvalFunc_COLSetZDEActivation_C(object, 0, -1);
    AI_EvalFunc_COLSetCobFlags_C(object, 0, 255);
    AI_EvalFunc_OBJHide_C(object, 1);
    AI_EvalFunc_OBJSetVisualFlags_C(object, 0, 8);
    IO_Breakable_fn_FreeGridCell(object);
  } else if (!Broken(v) && !blocked) {
    AI_EvalFunc_DYNSetFlags_C(object, 0, kDynBroken);
    AI_EvalFunc_COLSetZDEActivation_C(object, -1, 0);
    AI_EvalFunc_COLSetCobFlags_C(object, 255, 0);
    AI_EvalFunc_OBJHide_C(object, 0);
    AI_EvalFunc_OBJSetVisualFlags_C(object, 8, 0);
    IO_Breakable_fn_BlockGridCell(object);
    IO_ListenerHub_RegisterObject(Hub(), IOBREAK_C_HubType, object);
  }
  return MOD_C_Done;
}

int IO_Breakable_Vanish() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_Breakable_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(v, IOBREAK_C_BreakTime), kVanishDelay)) {
    IO_Breakable_fn_SetBroken(object);
    AI_EvalFunc_OBJHide_C(object, 1);
    IO_Breakable_fn_FreeGridCell(object);
    AI_EvalFunc_AITrackCurEnd_C();
  }
  return MOD_C_Done;
}

int IO_Breakable_Leave() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_Breakable_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  IO_Breakable_fn_SaveState(object);
  if (!Broken(v)) {
    if (IO_ListenerHub_IsEnabled()) IO_ListenerHub_UnregisterObject(Hub(), IOBREAK_C_HubType, object);
    IO_Breakable_fn_FreeGridCell(object);
  }
  return MOD_C_Done;
}

int IO_Breakable_Save() {
  IO_Breakable_fn_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_Breakable_fn_Break(OBJ_tdst_GameObject* object) {
  MOD_LogCall("IO_Breakable_fn_Break %u", plat::PtrToWord(object));
  MOD_ProcFrame frame(object);
  u8* v = IO_Breakable_Vars(frame.Instance());
  if (!v || Broken(v)) return;
  AI_EvalFunc_OBJSetTypeFlags_C(object, 0, kTypeFlag);
  IO_Breakable_fn_SetBroken(object);
  IO_Breakable_fn_FreeGridCell(object);
  if (HeroNear(object)) AddQueueEntry(0.125f, 140.0f);
  BreakEffects(object, v);
}

void IO_Breakable_fn_IsBroken(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  const u8* v = IO_Breakable_Vars(frame.Instance());
  *out = v && Broken(v) ? 1 : 0;
}

void IO_Breakable_fn_SetBroken(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = IO_Breakable_Vars(frame.Instance());
  if (!v) return;
  IO_ListenerHub_UnregisterObject(Hub(), IOBREAK_C_HubType, object);
  AI_EvalFunc_DYNSetFlags_C(object, kDynBroken, 0);
  MOD_SetFloat(v, IOBREAK_C_BreakTime, AI_EvalFunc_TIMEGet_C());
  AI_EvalFunc_COLSetZDEActivation_C(object, 0, -1);
  AI_EvalFunc_COLSetCobFlags_C(object, 0, 255);
}

void IO_Breakable_fn_BlockGridCell(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = IO_Breakable_Vars(frame.Instance());
  if (!v || MOD_GetInt(v, IOBREAK_C_CellBlocked) != 0 || AI_EvalFunc_GRIDGetGridCount_C() == 0) return;
  const MATH_tdst_Vector p = PositionOf(object);
  AI_EvalFunc_GRIDSetCellValue_C(object, &p, IOBREAK_C_CellValue);
  MOD_SetInt(v, IOBREAK_C_CellBlocked, 1);
}

void IO_Breakable_fn_FreeGridCell(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = IO_Breakable_Vars(frame.Instance());
  if (!v || MOD_GetInt(v, IOBREAK_C_CellBlocked) == 0 || AI_EvalFunc_GRIDGetGridCount_C() == 0) return;
  const MATH_tdst_Vector p = PositionOf(object);
  AI_EvalFunc_GRIDSetEditMode_C(1);
  AI_EvalFunc_GRIDSetCellValue_C(object, &p, 0);
  AI_EvalFunc_GRIDSetEditMode_C(0);
  MOD_SetInt(v, IOBREAK_C_CellBlocked, 0);
}

void IO_Breakable_fn_SaveState(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  const u8* v = IO_Breakable_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOBREAK_C_Owner);
  if (owner == -1) return;
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  AI_EvalFunc_FACTSetInteger_C(Broken(v) ? 1 : 0);
}

void IO_Breakable_fn_RestoreState(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  const u8* v = IO_Breakable_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOBREAK_C_Owner);
  if (owner == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) return;
  if (!AI_EvalFunc_FACTHas_C(kFactInteger) || AI_EvalFunc_FACTGetInteger_C() == 0) return;
  IO_Breakable_fn_SetBroken(object);
  AI_EvalFunc_OBJHide_C(object, 1);
}
