// The movable box: set-up, messages, the services the hero and the hub ask,
// saving, the end of a move and the grid upkeep.
#include "models/mechanisms/io_box/io_box.h"

#include <array>
#include <cmath>

#include "ai/library/ai_bv.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_box/io_box_refs.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"

namespace {

constexpr i32 kFactPosition = 0x08;
// The one bit that hides an object: SwitchOff passes it as the flags to set, SwitchOn as the flags
// to clear.
constexpr u32 kGraphicOff = 0x40000;
constexpr i32 kZoneBits = 19;
// The first is the distance given to one push; the second is how far a contact length may differ
// from a stored length and still match it.
constexpr float kPushStep = 0.3f, kStepDistanceTolerance = 0.01f;
constexpr float kGridStep = 0.95f;
constexpr const char* kNoOwner = "IO Box: Object has no mk_owner to use to save it's data";
constexpr const char* kBadLength =
    "Bad event object length. It does not match the one entered in mf_EventObject_Length_A or "
    "mf_EventObject_Length_B.";

// Must equal the number of one() and list() calls below; adding a variable means changing both.
constexpr i32 kNbLayout = 33;
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  // A scalar row repeats its kind as the element kind and has no dimensions; list() below makes
  // rows for object arrays with one dimension.
  auto one = [&](u32 at, MOD_VarKind kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  auto list = [&](u32 at, u32 count, const char* name) {
    out[n++] = {at, MOD_VarKind::Array1, MOD_VarKind::Object, {count, 0, 0}, name};
  };
  one(IOBOX_C_GrabbedLength, MOD_VarKind::Float, "mf_GrabbedLength");
  one(IOBOX_C_WatchedObject, MOD_VarKind::Object, "mo_WatchedObject");
  one(IOBOX_C_MoveState, MOD_VarKind::Int, "mi_MoveState");
  list(IOBOX_C_BlockingObjects, IOBOX_C_NbFaces, "ao_BlockingObjects");
  one(IOBOX_C_FallRequestTime, MOD_VarKind::Float, "mf_FallRequestTime");
  one(IOBOX_C_PreviousPosition, MOD_VarKind::Vector, "mv_PreviousPosition");
  one(IOBOX_C_LengthA, MOD_VarKind::Float, "mf_EventObject_Length_A");
  one(IOBOX_C_LengthB, MOD_VarKind::Float, "mf_EventObject_Length_B");
  one(IOBOX_C_PushDistance, MOD_VarKind::Float, "mf_PushDistance");
  one(IOBOX_C_PushStopSound, MOD_VarKind::Int, "mi_PushStopSound");
  one(IOBOX_C_Key, MOD_VarKind::Int, "mi_Key");
  one(IOBOX_C_PushStartSound, MOD_VarKind::Int, "mi_PushStartSound");
  one(IOBOX_C_DetachByDistance, MOD_VarKind::Int, "mi_DetachByDistance");
  one(IOBOX_C_DetachDistance, MOD_VarKind::Float, "mf_DetachDistance");
  one(IOBOX_C_GridShape, MOD_VarKind::Int, "mi_GridShape");
  one(IOBOX_C_PushLinger, MOD_VarKind::Float, "mf_PushLinger");
  one(IOBOX_C_BlockGrid, MOD_VarKind::Int, "mi_BlockGrid");
  one(IOBOX_C_Dynamic, MOD_VarKind::Int, "mi_Dynamic");
  one(IOBOX_C_GridPosition, MOD_VarKind::Vector, "mv_GridPosition");
  one(IOBOX_C_PushDirection, MOD_VarKind::Vector, "mv_PushDirection");
  one(IOBOX_C_SurfaceEffect, MOD_VarKind::Object, "mo_SurfaceEffect");
  list(IOBOX_C_Targets, IOBOX_C_NbTargets, "ao_Targets");
  one(IOBOX_C_Owner, MOD_VarKind::Int, "mk_owner");
  one(IOBOX_C_Pushing, MOD_VarKind::Int, "mi_Pushing");
  one(IOBOX_C_WatchBeyond, MOD_VarKind::Int, "mi_WatchBeyond");
  one(IOBOX_C_StartPosition, MOD_VarKind::Vector, "mv_StartPosition");
  one(IOBOX_C_FallDelay, MOD_VarKind::Float, "mf_FallDelay");
  one(IOBOX_C_PushTravelled, MOD_VarKind::Float, "mf_PushTravelled");
  one(IOBOX_C_WatchDistance, MOD_VarKind::Float, "mf_WatchDistance");
  one(IOBOX_C_GridMin, MOD_VarKind::Vector, "mv_GridMin");
  one(IOBOX_C_PushLoopSound, MOD_VarKind::Int, "mi_PushLoopSound");
  one(IOBOX_C_GridMax, MOD_VarKind::Vector, "mv_GridMax");
  one(IOBOX_C_GridValue, MOD_VarKind::Int, "mi_GridValue");
  // The table is built at compile time, where reaching a throw is a build error, so a wrong
  // kNbLayout cannot reach a running program.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

// Compares exactly, without tolerance. The grid code uses a null corner to mean that no rectangle
// has been recorded.
bool IsNull(const MATH_tdst_Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

const MOD_tdst_Model IOBOX_gst_Model = {"IO_Box", kLayout.data(), kNbLayout};

// Hands out the variables as raw bytes; fields are reached through the IOBOX_C_ offsets and the
// MOD_Get and MOD_Set helpers. Callers test the result for null before using it.
u8* IO_Box_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOBOX_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Shared helpers of the box's files

namespace iobox {

// A single cache shared by the boxes, filled again when the stamp asks for it. It holds object and
// function references by key, not anything belonging to one box.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.dust = MOD_ResolveObject(IOBOX_C_DustKey);
    s_refs.surfaceTemplate = MOD_ResolveObject(IOBOX_C_SurfaceTemplateKey);
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.global = MOD_ResolveObject(kGlobalKey);
    s_refs.registry = MOD_ResolveObject(kRegistryKey);
    s_refs.splash = MOD_ResolveObject(IOBOX_C_SplashKey);
    s_refs.landing = MOD_ResolveSound(IOBOX_C_LandingSound);
    s_refs.init = MOD_ResolveFunction(IOBOX_C_InitKey);
    s_refs.messages = MOD_ResolveFunction(IOBOX_C_MessagesKey);
    s_refs.fall = MOD_ResolveFunction(IOBOX_C_FallKey);
    s_refs.move = MOD_ResolveFunction(IOBOX_C_MoveKey);
    s_refs.tip = MOD_ResolveFunction(IOBOX_C_TipKey);
    s_refs.delayedFall = MOD_ResolveFunction(IOBOX_C_DelayedFallKey);
    s_refs.scripted = MOD_ResolveFunction(IOBOX_C_ScriptedKey);
  }
  return s_refs;
}

// Gives the origin for a null object or one without a matrix, so a caller cannot tell those cases
// from an object really standing at the origin.
MATH_tdst_Vector PositionOf(OBJ_tdst_GameObject* o) {
  if (!o || !o->pst_Matrix) return {0.0f, 0.0f, 0.0f};
  return *OBJ_pst_GetPosition(o);
}

void SwitchOff(OBJ_tdst_GameObject* o) {
  if (o) AI_EvalFunc_GROSetFlags_C(o, static_cast<i32>(kGraphicOff), 0);
}
void SwitchOn(OBJ_tdst_GameObject* o) {
  if (o) AI_EvalFunc_GROSetFlags_C(o, 0, static_cast<i32>(kGraphicOff));
}
// The dust object is found by a fixed key and shared, while the surface effect belongs to this
// box; either may be missing, as SwitchOff ignores null.
void EffectsOff(const u8* v) {
  SwitchOff(MOD_Object(Resolved().dust));
  SwitchOff(MOD_Object(MOD_GetObjectWord(v, IOBOX_C_SurfaceEffect)));
}

// Dynamics and collision zones are switched together here and in DynamicsOn; use this pair rather
// than the single calls so the two stay in step.
void DynamicsOff(OBJ_tdst_GameObject* box) {
  AI_EvalFunc_DYNDeactivate_C(box);
  AI_EvalFunc_COLSetZDEActivation_C(box, 0, kZoneBits);
}
void DynamicsOn(OBJ_tdst_GameObject* box) {
  AI_EvalFunc_DYNActivate_C(box);
  AI_EvalFunc_COLSetZDEActivation_C(box, -1, 0);
}

bool Overhangs(OBJ_tdst_GameObject* box) {
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  // Dividing by the frame time keeps the amount per frame constant: at 0.02 s the limits are 4 and
  // 85, at 0.04 s they are 2 and 42.5.
  const float push = 0.08f / dt, turn = 1.7f / dt;
  MOD_LogCall("AI_EvalFunc_COLOverhangs_C %u %.9g %.9g", plat::PtrToWord(box), static_cast<double>(push),
              static_cast<double>(turn));
  return AI_EvalFunc_COLOverhangs_C(box, push, turn) == 1;
}

// Track 2 holds what the box is doing now (move, tip, fall, scripted), so setting one replaces the
// other; the message routine runs apart from it on track 0.
void SetTrack2(AI_tdst_Function* f) { AI_EvalFunc_AITrackChange_C(2, f); }

}  // namespace iobox

using namespace iobox;

// ---------------------------------------------------------------------------
// Table routines

int IO_Box_Init() {
  OBJ_tdst_GameObject* box = AI_gpst_CurrentGameObject;
  u8* v = IO_Box_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  AI_EvalFunc_MSGActivate_C(box);
  AI_EvalFunc_DYNDeactivate_C(box);
  MOD_SetInt(v, IOBOX_C_MoveState, 0);
  IO_Box_fn_ClearBlockedFaces(box);
  const bool dynamic = MOD_GetInt(v, IOBOX_C_Dynamic) != 0;
  if (dynamic) {
    AI_EvalFunc_DYNSetFlags_C(box, 0x30004, 0);
    AI_EvalFunc_DYNSetForcesFlags_C(box, 2, 0);
  } else {
    AI_EvalFunc_DYNSetFlags_C(box, 0x20004, 0);
  }
  // These checks only report; the set-up carries on whatever they find.
  for (i32 bits : {0x1000, 0x100, 0x4000})
    if (!AI_EvalFunc_VCRObjectHasCustomBits_C(box, bits)) AIC_ReportError("", box);
  if (dynamic)
    for (i32 bits : {0x2000, 0x200})
      if (!AI_EvalFunc_VCRObjectHasCustomBits_C(box, bits)) AIC_ReportError("", box);
  // An owner of -1 means there is nowhere to keep the position, so saving and restoring do nothing
  // for this box.
  if (MOD_GetInt(v, IOBOX_C_Owner) == -1) AIC_ReportError("", box);
  AI_EvalFunc_DYNSetMass_C(box, 1.0f);
  AI_EvalFunc_DYNSetPartWord_C(box, 0.0f);
  const MATH_tdst_Vector gravity{0.0f, 0.0f, -25.0f};
  AI_EvalFunc_DYNSetGravity_C(box, &gravity);
  DynamicsOff(box);
  AI_EvalFunc_OBJSetUserFlags_C(box, 0x80, 0);
  const MATH_tdst_Vector here = PositionOf(box);
  // The template is copied only while the field is empty. An effect that is already set is kept,
  // so running the set-up again through message 107 does not pile up copies.
  if (MOD_GetObjectWord(v, IOBOX_C_SurfaceEffect) == 0) {
    OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(MOD_Object(refs.surfaceTemplate), &here, box);
    if (copy) AI_EvalFunc_GRODuplicate_C(copy);
    MOD_SetObjectWord(v, IOBOX_C_SurfaceEffect, plat::PtrToWord(copy));
  }
  if (OBJ_tdst_GameObject* effect = MOD_Object(MOD_GetObjectWord(v, IOBOX_C_SurfaceEffect))) {
    AI_EvalFunc_OBJMoveToGlobalWorld_C(effect);
    SwitchOff(effect);
  }
  // Has to come before the start position is read below, so that the start and previous positions
  // are those of the restored box and not of its original place.
  IO_Box_fn_RestorePosition(box);
  AI_EvalFunc_OBJSetTypeFlags_C(box, 0x4000, 0);
  const MATH_tdst_Vector start = PositionOf(box);
  MOD_SetVector(v, IOBOX_C_StartPosition, &start);
  MOD_SetVector(v, IOBOX_C_PreviousPosition, &start);
  AI_EvalFunc_COLZDESetTag_C(box, 2, 64);
  AI_EvalFunc_COLSetZDEFlags_C(box, 0x3C00, 0);
  if (MOD_GetFloat(v, IOBOX_C_LengthA) < 1.0f) AIC_ReportError("", box);
  if (MOD_GetFloat(v, IOBOX_C_LengthB) < 1.0f) AIC_ReportError("", box);
  // Registration and key go in under the same test that IO_Box_Destroy uses to take them out.
  if (IO_ListenerHub_IsEnabled()) {
    OBJ_tdst_GameObject* hub = MOD_Object(refs.hub);
    IO_ListenerHub_RegisterObject(hub, IOBOX_C_HubType, box);
    IO_ListenerHub_SetKey(hub, box, MOD_GetInt(v, IOBOX_C_Key));
  }
  // Null corners tell IO_Box_fn_UpdateGridBlock that no rectangle is on the grid yet, so its first
  // pass has nothing to take off.
  const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
  MOD_SetVector(v, IOBOX_C_GridMin, &zero);
  MOD_SetVector(v, IOBOX_C_GridMax, &zero);
  MOD_SetVector(v, IOBOX_C_GridPosition, &zero);
  // Started last, so messages are handled only once the variables, effect and hub entry are in
  // place.
  AI_EvalFunc_AITrackChange_C(0, refs.messages);
  return MOD_C_Done;
}

namespace {

void FallRequest(OBJ_tdst_GameObject* box, u8* v) {
  // Boxes that are not dynamic ignore fall requests altogether.
  if (MOD_GetInt(v, IOBOX_C_Dynamic) == 0) return;
  const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
  // Turn and speed are cleared first so that the box is set upright and begins its fall without
  // leftover motion.
  AI_EvalFunc_DYNSetTurn_C(box, &zero);
  AI_EvalFunc_DYNSetSpeed_C(box, &zero);
  MOD_LogCall("AI_EvalFunc_DYNTurnUpright_C %u", plat::PtrToWord(box));
  AI_EvalFunc_DYNTurnUpright_C(box);
  // State 2 marks the fall. While it is not 0, StartPush and Settle return early and IsSettled
  // answers 0.
  MOD_SetInt(v, IOBOX_C_MoveState, 2);
  IO_Box_fn_ClearBlockedFaces(box);
  // With a positive delay the box is held still, and the request time is stored before the delayed
  // fall routine takes over; at zero or below it starts falling at once.
  if (MOD_GetFloat(v, IOBOX_C_FallDelay) > 0.0f) {
    DynamicsOff(box);
    MOD_SetFloat(v, IOBOX_C_FallRequestTime, AI_EvalFunc_TIMEGet_C());
    SetTrack2(Resolved().delayedFall);
  } else {
    DynamicsOn(box);
    SetTrack2(Resolved().fall);
  }
}

void SwitchOffForGood(OBJ_tdst_GameObject* box) {
  // After this the box no longer handles messages, because track 0 is stopped along with track 2.
  // The position is saved at the end as the place where the box stays.
  IO_ListenerHub_UnregisterObject(MOD_Object(Resolved().hub), IOBOX_C_HubType, box);
  AI_EvalFunc_OBJSetIdentityFlags_C(box, 0, 0x8000);
  AI_EvalFunc_AITrackStop_C(2);
  AI_EvalFunc_AITrackStop_C(0);
  IO_Box_fn_SavePosition(box);
}

}  // namespace

int IO_Box_HandleMessages() {
  OBJ_tdst_GameObject* box = AI_gpst_CurrentGameObject;
  u8* v = IO_Box_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  // Done on each run, before the messages and even when there are none, so the grid follows a
  // moving box.
  IO_Box_fn_UpdateGridBlock(box);
  const Refs& refs = Resolved();
  bool off = false;
  MOD_ForEachMessage(box, [&](const AI_tdst_Message& m) {
    if (off) return;  // switched off: the rest are dropped
    switch (m.i_Id) {
      // Message 7 saves only when its type is 1; other types are ignored.
      case 7:
        if (m.i_Type == 1) IO_Box_fn_SavePosition(box);
        break;
      case 103: IO_Box_fn_Settle(box); break;
      case 105: SetTrack2(refs.scripted); break;
      case 106: FallRequest(box, v); break;
      case 107: SetTrack2(refs.init); break;
      case 109:
      case 111:
        SwitchOffForGood(box);
        off = true;
        break;
      // Clears the state and the push flag before starting the move routine, just as
      // IO_Box_fn_GetEventObjectLength does, so the move does not begin as a push.
      case 213:
        MOD_SetInt(v, IOBOX_C_MoveState, 0);
        MOD_SetInt(v, IOBOX_C_Pushing, 0);
        SetTrack2(refs.move);
        break;
      default: break;
    }
  });
  return MOD_C_Done;
}

int IO_Box_Destroy() {
  OBJ_tdst_GameObject* box = AI_gpst_CurrentGameObject;
  u8* v = IO_Box_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (IO_ListenerHub_IsEnabled()) {
    OBJ_tdst_GameObject* hub = MOD_Object(Resolved().hub);
    IO_ListenerHub_UnregisterObject(hub, IOBOX_C_HubType, box);
    IO_ListenerHub_RemoveKey(hub, box);
  }
  if (OBJ_tdst_GameObject* effect = MOD_Object(MOD_GetObjectWord(v, IOBOX_C_SurfaceEffect))) {
    const u32 r = AI_EvalFunc_OBJDestroy_C(effect);
    // A result that has to be passed on ends the routine here, with the effect's word still set
    // and the position not yet saved.
    if (MOD_PassOn(r)) return static_cast<int>(r);
    MOD_SetObjectWord(v, IOBOX_C_SurfaceEffect, 0);
  }
  IO_Box_fn_SavePosition(box);
  return MOD_C_Done;
}

int IO_Box_Save() {
  IO_Box_fn_SavePosition(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Services

namespace {

// Reads one integer variable at a fixed offset for the sound getters below. If the box has no
// variables, *out is left as it was, so callers should give it a value first.
template <u32 At>
void GetInt(OBJ_tdst_GameObject* box, i32* out) {
  MOD_ProcFrame frame(box);
  if (const u8* v = IO_Box_Vars(frame.Instance())) *out = MOD_GetInt(v, At);
}

}  // namespace

void IO_Box_fn_GetPushStartSound(OBJ_tdst_GameObject* box, i32* out) { GetInt<IOBOX_C_PushStartSound>(box, out); }
void IO_Box_fn_GetPushLoopSound(OBJ_tdst_GameObject* box, i32* out) { GetInt<IOBOX_C_PushLoopSound>(box, out); }
void IO_Box_fn_GetPushStopSound(OBJ_tdst_GameObject* box, i32* out) { GetInt<IOBOX_C_PushStopSound>(box, out); }

void IO_Box_fn_IsDirectionFree(OBJ_tdst_GameObject* box, i32* out, const MATH_tdst_Vector* direction) {
  MOD_ProcFrame frame(box);
  const u8* v = IO_Box_Vars(frame.Instance());
  if (!v) return;
  MATH_tdst_Vector s{0, 0, 0}, x{0, 0, 0}, z{0, 0, 0};
  AI_EvalFunc_OBJGetSight_C(box, &s);
  AI_EvalFunc_OBJGetHorizontal_C(box, &x);
  AI_EvalFunc_OBJGetBanking_C(box, &z);
  // Faces are numbered 0 and 1 along plus and minus sight, 2 and 3 along horizontal, 4 and 5 along
  // banking. The index picks the slot in the blocking objects, past the array's leading count
  // word, and an empty slot means free.
  i32 face;
  const float dz = MATH_DotProduct(direction, &z);
  // 0.707 is about the cosine of 45 degrees, so the direction should have unit length. Banking is
  // tried first, then sight, and horizontal takes what is left. For an upright box, a direction of
  // (0, 0, -1) gives dz = -1 and so face 5.
  if (std::fabs(dz) >= 0.707f) {
    face = dz >= 0.0f ? 4 : 5;
  } else {
    const float ds = MATH_DotProduct(direction, &s);
    if (std::fabs(ds) >= 0.707f)
      face = ds >= 0.0f ? 0 : 1;
    else
      face = MATH_DotProduct(direction, &x) >= 0.0f ? 2 : 3;
  }
  *out = MOD_GetObjectWord(v, IOBOX_C_BlockingObjects + 4 + 4 * static_cast<u32>(face)) == 0 ? 1 : 0;
}

void IO_Box_fn_StartPush(OBJ_tdst_GameObject* box, const MATH_tdst_Vector* direction) {
  MOD_ProcFrame frame(box);
  u8* v = IO_Box_Vars(frame.Instance());
  // A push is refused while the box tips or falls. A push itself leaves the state at 0, so a new
  // one may restart a push under way, with its travelled distance back at zero.
  if (!v || MOD_GetInt(v, IOBOX_C_MoveState) != 0) return;
  MOD_SetInt(v, IOBOX_C_Pushing, 1);
  MOD_SetFloat(v, IOBOX_C_PushTravelled, 0.0f);
  MOD_SetFloat(v, IOBOX_C_PushDistance, kPushStep);
  // Works on a copy, since the caller's vector is const, and stores unit length so that the
  // direction carries no distance; that is kept apart in mf_PushDistance.
  MATH_tdst_Vector d = *direction;
  MATH_NormalizeVector(&d, &d);
  MOD_SetVector(v, IOBOX_C_PushDirection, &d);
  MOD_SetFloat(v, IOBOX_C_PushLinger, 0.0f);
  MOD_SetInt(v, IOBOX_C_MoveState, 0);
  SetTrack2(Resolved().move);
}

void IO_Box_fn_GetOtherLength(OBJ_tdst_GameObject* box, float* out, float length) {
  MOD_ProcFrame frame(box);
  const u8* v = IO_Box_Vars(frame.Instance());
  if (!v) return;
  // With A = 2 and B = 3, a length of 3 gives 2, and 2 gives 3; a length matching neither also
  // gives B. The comparison is exact, so pass a value from IO_Box_fn_GetEventObjectLength, which
  // hands out the stored lengths themselves.
  const float b = MOD_GetFloat(v, IOBOX_C_LengthB);
  *out = b == length ? MOD_GetFloat(v, IOBOX_C_LengthA) : b;
}

void IO_Box_fn_GetEventObjectLength(OBJ_tdst_GameObject* box, float* out) {
  MOD_ProcFrame frame(box);
  u8* v = IO_Box_Vars(frame.Instance());
  if (!v) return;
  // More than a getter: it ends a push, resets the state and starts the move routine before
  // measuring anything.
  MOD_SetInt(v, IOBOX_C_MoveState, 0);
  MOD_SetInt(v, IOBOX_C_Pushing, 0);
  SetTrack2(Resolved().move);
  float c = 0.0f;
  IO_ListenerHub_GetContactLength(MOD_Object(Resolved().hub), &c);
  const float a = MOD_GetFloat(v, IOBOX_C_LengthA), b = MOD_GetFloat(v, IOBOX_C_LengthB);
  // The measured contact is replaced by the stored length it matches: with A = 2, a contact of
  // 2.005 records exactly 2. A is tried first. If neither matches, the error is reported and the
  // caller gets the length recorded earlier.
  if (AI_EvalFunc_MATHEqualTol_C(c, a, kStepDistanceTolerance))
    MOD_SetFloat(v, IOBOX_C_GrabbedLength, a);
  else if (AI_EvalFunc_MATHEqualTol_C(c, b, kStepDistanceTolerance))
    MOD_SetFloat(v, IOBOX_C_GrabbedLength, b);
  else
    AIC_ReportError(kBadLength, box);
  *out = MOD_GetFloat(v, IOBOX_C_GrabbedLength);
}

void IO_Box_fn_IsSettled(OBJ_tdst_GameObject* box, i32* out) {
  MOD_ProcFrame frame(box);
  const u8* v = IO_Box_Vars(frame.Instance());
  // Boxes that are not dynamic count as settled. A dynamic one does so only in state 0, which
  // includes being pushed.
  if (!v) return;
  *out = MOD_GetInt(v, IOBOX_C_Dynamic) != 0 && MOD_GetInt(v, IOBOX_C_MoveState) != 0 ? 0 : 1;
}

void IO_Box_fn_ClearBlockedFaces(OBJ_tdst_GameObject* box) {
  MOD_ProcFrame frame(box);
  u8* v = IO_Box_Vars(frame.Instance());
  if (!v) return;
  // The offset of 4 skips the array's count word, which must stay intact.
  for (i32 i = 0; i < IOBOX_C_NbFaces; ++i) MOD_SetObjectWord(v, IOBOX_C_BlockingObjects + 4 + 4 * static_cast<u32>(i), 0);
}

void IO_Box_fn_NotifyTargets(OBJ_tdst_GameObject* box, i32 error) {
  MOD_ProcFrame frame(box);
  const u8* v = IO_Box_Vars(frame.Instance());
  if (!v) return;
  // A nonzero error only adds a report; the targets and listeners are still told.
  if (error != 0) AIC_ReportError("Error", box);
  for (i32 i = 0; i < IOBOX_C_NbTargets; ++i) {
    const u32 word = MOD_GetObjectWord(v, IOBOX_C_Targets + 4 + 4 * static_cast<u32>(i));
    if (OBJ_tdst_GameObject* target = MOD_Object(word)) AI_EvalFunc_MSGSendId_C(target, 2, 206);
  }
  // Besides the direct targets, the hub's listeners get a message carrying the box's key, the same
  // one the set-up gave to the hub.
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = box;
  m.i_Id = 2;
  m.i_Type = 352;
  m.i_Value = MOD_GetInt(v, IOBOX_C_Key);
  IO_ListenerHub_SendToListeners(MOD_Object(Resolved().hub), &m);
}

void IO_Box_fn_SetGridCellsInRect(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* min,
                                  const MATH_tdst_Vector* max, i32 value) {
  // The whole rectangle is tested at the object's own height; the z of min and max is not used.
  const float z = PositionOf(object).z;
  // A rectangle from data is walked over at most this many steps a side.
  constexpr i32 kMostGridSteps = 1 << 12;
  i32 xs = 0;
  // The upper bound is left out, so from 0 to 2 the samples fall at 0, 0.95 and 1.9, and a
  // rectangle with equal corners touches no cell. The step count also ends the loop where x is too
  // large for the step to change it.
  for (float x = min->x; x < max->x && xs < kMostGridSteps; x += kGridStep, ++xs) {
    i32 ys = 0;
    for (float y = min->y; y < max->y && ys < kMostGridSteps; y += kGridStep, ++ys) {
      const MATH_tdst_Vector p{x, y, z};
      // The grid test comes first so that points outside are never read, and cells that already
      // hold the value are not written again.
      if (AI_EvalFunc_GRIDIsInGrid_C(object, &p) && AI_EvalFunc_GRIDGetCellValue_C(object, &p) != value)
        AI_EvalFunc_GRIDSetCellValue_C(object, &p, value);
    }
  }
}

void IO_Box_fn_SavePosition(OBJ_tdst_GameObject* box) {
  MOD_ProcFrame frame(box);
  const u8* v = IO_Box_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOBOX_C_Owner);
  if (owner == -1) return;
  // FACTSetPosition takes no owner, so the owner's fact has to be found or attached before it is
  // called.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  MATH_tdst_Vector p = PositionOf(box);
  // A dynamic box may be tilted at this moment, so its upright position is saved in place of the
  // current one.
  if (MOD_GetInt(v, IOBOX_C_Dynamic) != 0) AI_EvalFunc_COLGetUprightPosition_C(box, &p);
  AI_EvalFunc_FACTSetPosition_C(&p);
}

void IO_Box_fn_RestorePosition(OBJ_tdst_GameObject* box) {
  MOD_ProcFrame frame(box);
  const u8* v = IO_Box_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOBOX_C_Owner);
  if (owner == -1) {
    AIC_ReportError(kNoOwner, box);
    return;
  }
  // With nothing saved yet, the box stays where it was placed.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactPosition)) return;
  MATH_tdst_Vector p{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_FACTGetPosition_C(&p);
  // A saved position that is not finite is dropped before it can reach the object or its collision
  // zones.
  if (!MATH_IsFiniteVector(&p)) return;
  AI_EvalFunc_OBJSetPosition_C(box, &p);
  // The zones' matrix is given the position too, so collision does not stay behind at the old
  // place.
  AI_EvalFunc_COLSetZDEMatrixPos_C(box, &p);
}

void IO_Box_fn_Settle(OBJ_tdst_GameObject* box) {
  MOD_ProcFrame frame(box);
  u8* v = IO_Box_Vars(frame.Instance());
  // Only a box in state 0 can settle; one that is tipping or falling is left to its own routine.
  if (!v || MOD_GetInt(v, IOBOX_C_MoveState) != 0) return;
  const bool dynamic = MOD_GetInt(v, IOBOX_C_Dynamic) != 0;
  // An overhanging dynamic box goes over into tipping: the targets are told, the push ends, state
  // 1 blocks new pushes and the tip routine takes track 2. It returns before the dynamics could be
  // switched off.
  if (dynamic && Overhangs(box)) {
    IO_Box_fn_NotifyTargets(box, 0);
    MOD_SetInt(v, IOBOX_C_Pushing, 0);
    MOD_SetFloat(v, IOBOX_C_PushLinger, 0.0f);
    MOD_SetInt(v, IOBOX_C_MoveState, 1);
    AI_EvalFunc_DYNSetPartWord_C(box, 1.0f);
    SetTrack2(Resolved().tip);
    return;
  }
  AI_EvalFunc_AITrackStop_C(2);
  EffectsOff(v);
  if (dynamic) {
    MATH_tdst_Vector turn{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNGetTurn_C(box, &turn);
    // A dynamic box that is still turning keeps its dynamics and blocked faces; both are dropped
    // only when the turn is exactly zero.
    if (IsNull(turn)) {
      DynamicsOff(box);
      IO_Box_fn_ClearBlockedFaces(box);
    }
  } else {
    DynamicsOff(box);
  }
}

void IO_Box_fn_UpdateGridBlock(OBJ_tdst_GameObject* box) {
  MOD_ProcFrame frame(box);
  u8* v = IO_Box_Vars(frame.Instance());
  if (!v || MOD_GetInt(v, IOBOX_C_BlockGrid) == 0 || AI_EvalFunc_GRIDGetGridCount_C() < 1) return;
  const MATH_tdst_Vector here = PositionOf(box);
  MATH_tdst_Vector last, min, max;
  MOD_GetVector(v, IOBOX_C_GridPosition, &last);
  MOD_GetVector(v, IOBOX_C_GridMin, &min);
  MOD_GetVector(v, IOBOX_C_GridMax, &max);
  const i32 value = MOD_GetInt(v, IOBOX_C_GridValue);
  // Both corners must be non-null before the old rectangle is used.
  const bool corners = !IsNull(min) && !IsNull(max);
  // A box that has not moved only has its value written again, on the runs AIEvery11Frames picks,
  // which restores cells something else has changed.
  if (AIC_VectorsEqual(&here, &last)) {
    if (value != 0 && AI_EvalFunc_AIEvery11Frames_C(box) == 1 && corners)
      IO_Box_fn_SetGridCellsInRect(box, &min, &max, value);
    return;
  }
  // Takes the box's share off the old cells before min and max are overwritten. With a value of 5,
  // the old cells lose 5 here and the new ones gain 5 at the end, so mi_GridValue must stay the
  // same in between.
  if (corners) AI_EvalFunc_GRIDAddValueInRect_C(box, &min, &max, -value);
  switch (MOD_GetInt(v, IOBOX_C_GridShape)) {
    case 0:
    case 1:
    // Shapes 0 to 2 share one rule: the bounding volume's corners are offsets from the box, so a
    // low of -1 and a high of 1 at x = 10 cover 9 to 11.
    case 2: {
      MATH_tdst_Vector lo{0, 0, 0}, hi{0, 0, 0};
      AI_EvalFunc_COLGetBVMin_C(box, &lo);
      AI_EvalFunc_COLGetBVMax_C(box, &hi);
      min = {here.x + lo.x, here.y + lo.y, here.z + lo.z};
      max = {here.x + hi.x, here.y + hi.y, here.z + hi.z};
      break;
    }
    // A fixed square 1.5 units wide around the box, whatever the size of its bounding volume.
    case 3:
      min = {here.x - 0.75f, here.y - 0.75f, here.z};
      max = {here.x + 0.75f, here.y + 0.75f, here.z};
      break;
    // Other shapes keep the rectangle read above, so the value goes back onto the same cells.
    default: break;
  }
  // The next move subtracts from exactly this rectangle, so what is stored must be what the last
  // call adds to.
  MOD_SetVector(v, IOBOX_C_GridMin, &min);
  MOD_SetVector(v, IOBOX_C_GridMax, &max);
  MOD_SetVector(v, IOBOX_C_GridPosition, &here);
  AI_EvalFunc_GRIDAddValueInRect_C(box, &min, &max, value);
}
