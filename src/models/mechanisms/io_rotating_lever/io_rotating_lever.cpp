/*
 * Keeps the state of a lever that turns about the vertical axis in one block of script variables,
 * reached by byte position. Set-up turns the limits into radians, restores the saved angle and
 * flags, and orients the object from them. After that the message routine turns, blocks or saves
 * the lever, while the procedures tell a caller where to hold it, how far it turns this frame and
 * whether it may. The flag word links these paths: limit and blocked bits set in one place decide
 * the answers given in another. Removal takes the lever off the hub and then saves it.
 */
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/mechanisms/io_target_list/io_target_list.h"
#include "models/runtime/model_reports.h"

namespace {

constexpr u32 kOnRemove = 0x0A000698u;
// The same event number is used to add the reflex and to take it off, so the two calls must keep
// agreeing on it.
constexpr i32 kRemovalEvent = 6;
// Bits that ask a factory record whether it holds an integer (the flags) or a position (the angle
// and the auxiliary value).
constexpr i32 kFactInteger = 0x20, kFactPosition = 0x08;
constexpr float kHoldDistance = 1.2f, kOtherHoldDistance = 1.0f;
// Turning rates in radians per unit of frame time; GetTurnStep multiplies them by the frame's
// duration, so the speed does not depend on the frame rate.
constexpr float kSlowRate = 0.5f, kRate = 0.75f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};
constexpr const char* kNoOwner =
    "The Owner's Key is not set. The object will not be where it is currently, but will be replace to it's original "
    "position";

// 36 single or array rows, plus one row for each of the ten ListA entries. A row added to or
// dropped from MakeLayout needs the 36 changed with it.
constexpr i32 kNbLayout = 36 + IOLEVER_C_NbList;
// Builds the variable table at compile time. Scalar rows repeat their kind as the element kind and
// have no dimensions; array rows carry the target list's element count.
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kNbLayout> out{};
  i32 n = 0;
  auto one = [&](u32 at, MOD_VarKind kind, const char* name) { out[n++] = {at, kind, kind, {}, name}; };
  auto list = [&](u32 at, MOD_VarKind element, const char* name) {
    out[n++] = {at, MOD_VarKind::Array1, element, {IOTARGET_C_NbTargets, 0, 0}, name};
  };
  one(IOLEVER_C_LimitA, MOD_VarKind::Float, "mf_LimitA");
  one(IOLEVER_C_Left, MOD_VarKind::Float, "mf_Left");
  one(IOLEVER_C_LimitB, MOD_VarKind::Float, "mf_LimitB");
  one(IOLEVER_C_SavedAux, MOD_VarKind::Float, "mf_SavedAux");
  one(IOLEVER_C_Flags, MOD_VarKind::Int, "mi_Flags");
  one(IOLEVER_C_Angle, MOD_VarKind::Float, "mf_Angle");
  list(IOTARGET_C_Delays, MOD_VarKind::Float, "af_TargetDelays");
  one(IOLEVER_C_SoundLeaveUpper, MOD_VarKind::Sound, "mi_SoundLeaveUpper");
  one(IOLEVER_C_SoundReachLower, MOD_VarKind::Sound, "mi_SoundReachLower");
  one(IOLEVER_C_RegisterAtHub, MOD_VarKind::Int, "mi_RegisterAtHub");
  one(IOLEVER_C_SoundReachUpper, MOD_VarKind::Sound, "mi_SoundReachUpper");
  one(IOLEVER_C_SoundStop, MOD_VarKind::Sound, "mi_SoundStop");
  one(IOLEVER_C_HubKey, MOD_VarKind::Int, "mi_HubKey");
  one(IOTARGET_C_SendMessages, MOD_VarKind::Int, "mi_SendMessages");
  one(IOLEVER_C_CountB, MOD_VarKind::Int, "mi_CountB");
  one(IOLEVER_C_LeverType, MOD_VarKind::Int, "mi_LeverType");
  one(IOLEVER_C_NotifyUse, MOD_VarKind::Int, "mi_NotifyUse");
  one(IOLEVER_C_BaseSight, MOD_VarKind::Vector, "mv_BaseSight");
  list(IOTARGET_C_ActionsState0, MOD_VarKind::Int, "ai_ActionsState0");
  one(IOLEVER_C_SoundMode, MOD_VarKind::Int, "mi_SoundMode");
  one(IOLEVER_C_SoundLeaveLower, MOD_VarKind::Sound, "mi_SoundLeaveLower");
  one(IOLEVER_C_RateFactor, MOD_VarKind::Float, "mf_RateFactor");
  list(IOTARGET_C_ActionsState2, MOD_VarKind::Int, "ai_ActionsState2");
  one(IOLEVER_C_Owner, MOD_VarKind::Int, "mk_owner");
  // ListA is ten separate object variables at 240, 244 and so on up to 276, with no header word,
  // unlike the target array at 288, whose elements start at 292.
  for (i32 i = 0; i < IOLEVER_C_NbList; ++i) one(IOLEVER_C_ListA + 4 * static_cast<u32>(i), MOD_VarKind::Object, "ao_ListA");
  one(IOLEVER_C_FreeTurn, MOD_VarKind::Int, "mi_FreeTurn");
  one(IOLEVER_C_BlockingLimit, MOD_VarKind::Int, "mi_BlockingLimit");
  list(IOTARGET_C_Targets, MOD_VarKind::Object, "ao_SwitchTargets");
  one(IOLEVER_C_UseStart, MOD_VarKind::Float, "mf_UseStart");
  one(IOLEVER_C_TurnKind, MOD_VarKind::Int, "mi_TurnKind");
  one(IOLEVER_C_CountA, MOD_VarKind::Int, "mi_CountA");
  one(IOLEVER_C_SoundForward, MOD_VarKind::Sound, "mi_SoundForward");
  one(IOLEVER_C_SoundBackward, MOD_VarKind::Sound, "mi_SoundBackward");
  list(IOTARGET_C_ActionsState1, MOD_VarKind::Int, "ai_ActionsState1");
  one(IOTARGET_C_SwitchEnabled, MOD_VarKind::Int, "mi_SwitchEnabled");
  one(IOLEVER_C_UseDelay, MOD_VarKind::Float, "mf_UseDelay");
  one(IOTARGET_C_OffKey, MOD_VarKind::Int, "mi_OffKey");
  // The table is a constexpr value, so reaching this throw stops the build: a wrong row count
  // cannot get as far as running code.
  if (n != kNbLayout) throw "layout rows miscounted";
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kNbLayout> kLayout = MakeLayout();

struct Refs {
  u32 hub = 0;
  AI_tdst_Function* onRemove = nullptr;
};
// Looks the hub and the removal function up again only when the stamp asks for it, and otherwise
// answers from the static copy. The hub is kept as a word, which Hub() turns into a pointer at
// each use.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.onRemove = MOD_ResolveFunction(kOnRemove);
  }
  return s_refs;
}

OBJ_tdst_GameObject* Hub() { return MOD_Object(Resolved().hub); }

i32 Flags(const u8* v) { return MOD_GetInt(v, IOLEVER_C_Flags); }
// Changes one bit and leaves the others of the shared flag word as they were.
void SetFlag(u8* v, i32 bit, bool on) { MOD_SetInt(v, IOLEVER_C_Flags, on ? Flags(v) | bit : Flags(v) & ~bit); }

// Leading non-empty entries of an object table of ten.
i32 LeadingEntries(const u8* v, u32 table) {
  // Counting stops at the first empty entry, so a table holding X, Y, empty, Z counts as 2 and Z
  // is left out.
  i32 n = 0;
  while (n < IOLEVER_C_NbList && MOD_GetObjectWord(v, table + 4 * static_cast<u32>(n)) != 0) ++n;
  return n;
}

MATH_tdst_Vector SightOf(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector s{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}

}  // namespace

const MOD_tdst_Model IOLEVER_gst_Model = {"IO_RotatingLever", kLayout.data(), kNbLayout};

u8* IO_RotatingLever_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOLEVER_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_RotatingLever_fn_Init() {
  OBJ_tdst_GameObject* lever = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(lever);
  u8* v = IO_RotatingLever_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  // The checks below only report bad data; set-up carries on with the values as they are.
  float a = MOD_GetFloat(v, IOLEVER_C_LimitA), b = MOD_GetFloat(v, IOLEVER_C_LimitB);
  if (a < 0.0f) AIC_ReportError("IO_RotatingLever : limit A is below 0", lever);
  if (b > 0.0f) AIC_ReportError("IO_RotatingLever : limit B is above 0", lever);
  // An owner of -1 passes here without a report because LoadState, called further down, reports
  // it.
  if (MOD_GetInt(v, IOLEVER_C_Owner) != -1 && !MOD_IsOwnKey(lever, MOD_GetInt(v, IOLEVER_C_Owner)))
    AIC_ReportError("IO_RotatingLever : the owner's key is not the object's key", lever);
  if (MOD_GetInt(v, IOLEVER_C_FreeTurn) == 0 && a <= 0.0f && b >= 0.0f)
    AIC_ReportError("IO_RotatingLever : the lever cannot turn", lever);
  // The limits are converted in place, 90 degrees becoming about 1.5708, so everything after
  // set-up reads and writes them in radians, the unit of the angle they are compared with.
  a *= IOLEVER_C_DegToRad;
  b *= IOLEVER_C_DegToRad;
  MOD_SetFloat(v, IOLEVER_C_LimitA, a);
  MOD_SetFloat(v, IOLEVER_C_LimitB, b);
  // The sight is taken before the lever is oriented: it is the zero direction from which the saved
  // angle is applied below.
  const MATH_tdst_Vector base = SightOf(lever);
  MOD_SetVector(v, IOLEVER_C_BaseSight, &base);
  // The entries found are added to the count already in the data, so a count of 0 with three
  // leading entries becomes 3. CountB shares its position with the target list's count.
  MOD_SetInt(v, IOLEVER_C_CountA, MOD_GetInt(v, IOLEVER_C_CountA) + LeadingEntries(v, IOLEVER_C_ListA));
  MOD_SetInt(v, IOLEVER_C_CountB, MOD_GetInt(v, IOLEVER_C_CountB) + LeadingEntries(v, IOLEVER_C_ListB));
  IO_RotatingLever_LoadState(lever);
  a = MOD_GetFloat(v, IOLEVER_C_LimitA);
  b = MOD_GetFloat(v, IOLEVER_C_LimitB);
  const float angle = MOD_GetFloat(v, IOLEVER_C_Angle);
  // With both limits at 0, an angle of 0 would equal each of them and mark the lever as stopped on
  // both sides, so the bits are set only when there is room to turn. Bits restored by LoadState
  // are not cleared here.
  if (a > 0.0f || b < 0.0f) {
    if (angle == a) SetFlag(v, IOLEVER_C_FlagAtLimitA, true);
    if (angle == b) SetFlag(v, IOLEVER_C_FlagAtLimitB, true);
  }
  // The orientation is rebuilt from the base sight and the whole angle, not added to the current
  // pose. The angle is negated for the rotation about the up axis.
  MATH_tdst_Vector axis = kUp, sight;
  AI_EvalFunc_MATHVecRotate_C(&base, &axis, -angle, &sight);
  AI_EvalFunc_OBJOrientBySight_C(lever, &sight, &kUp);
  AI_EvalFunc_AIReflexAdd_C(lever, lever, kRemovalEvent, refs.onRemove);
  return MOD_C_Done;
}

int IO_RotatingLever_fn_Messages() {
  OBJ_tdst_GameObject* lever = AI_gpst_CurrentGameObject;
  u8* v = IO_RotatingLever_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  const Refs& refs = Resolved();
  int result = MOD_C_Done;
  MOD_ForEachMessage(lever, [&](const AI_tdst_Message& m) {
    // Once a message has produced a result to pass on, the remaining ones are still visited but
    // have no effect.
    if (result != MOD_C_Done) return;
    switch (m.i_Id) {
      case 213: {
        float angle = 0.0f;
        // Type 3 carries the angle itself. Type 1 carries a ratio between the limits, 0 giving
        // limit B and 1 limit A: with limits of 1.5 and -0.5, a ratio of 0.25 gives -0.5 + 2.0 *
        // 0.25 = 0. An unknown type is reported and leaves the angle at 0.
        if (m.i_Type == 3) {
          angle = m.f_Float1;
        } else if (m.i_Type == 1) {
          const float a = MOD_GetFloat(v, IOLEVER_C_LimitA), b = MOD_GetFloat(v, IOLEVER_C_LimitB);
          angle = b + (a - b) * m.f_Float1;
        } else {
          AIC_ReportError("IO_RotatingLever : unknown turn message type", lever);
        }
        float out = 0.0f;
        IO_RotatingLever_Rotate(lever, &out, angle, 0);
        break;
      }
      case 110: SetFlag(v, IOLEVER_C_FlagBlocked, false); break;
      case 111: SetFlag(v, IOLEVER_C_FlagBlocked, true); break;
      case 7:
        if (m.i_Type == 1) {
          IO_RotatingLever_SaveState(lever);
        } else if (m.i_Type == 5) {
          AIC_ReportError("IO_RotatingLever : removed", lever);
          // The reflex is taken off before its function is executed directly, and a result that
          // must be passed on becomes the result of this routine.
          AI_EvalFunc_AIReflexRemove_C(lever, lever, kRemovalEvent, refs.onRemove);
          const u32 r = AI_EvalFunc_AIExecute_C(refs.onRemove);
          if (MOD_PassOn(r)) result = static_cast<int>(r);
        }
        break;
      default: break;
    }
  });
  return result;
}

int IO_RotatingLever_fn_Register() {
  OBJ_tdst_GameObject* lever = AI_gpst_CurrentGameObject;
  const u8* v = IO_RotatingLever_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Only the hub entry depends on these conditions; the removal reflex below is added in either
  // case.
  if (MOD_GetInt(v, IOLEVER_C_RegisterAtHub) && IO_ListenerHub_IsEnabled()) {
    IO_ListenerHub_RegisterObject(Hub(), IOLEVER_C_HubType, lever);
    IO_ListenerHub_SetKey(Hub(), lever, MOD_GetInt(v, IOLEVER_C_HubKey));
  }
  AI_EvalFunc_AIReflexAdd_C(lever, lever, kRemovalEvent, Resolved().onRemove);
  return MOD_C_Done;
}

int IO_RotatingLever_fn_OnRemove() {
  OBJ_tdst_GameObject* lever = AI_gpst_CurrentGameObject;
  const u8* v = IO_RotatingLever_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (IO_ListenerHub_IsEnabled()) {
    // Unregistering follows the same variable as registering, whereas the key is removed whenever
    // the hub is enabled. The state is saved even when it is not.
    if (MOD_GetInt(v, IOLEVER_C_RegisterAtHub)) IO_ListenerHub_UnregisterObject(Hub(), IOLEVER_C_HubType, lever);
    IO_ListenerHub_RemoveKey(Hub(), lever);
  }
  IO_RotatingLever_SaveState(lever);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_RotatingLever_LoadState(OBJ_tdst_GameObject* lever) {
  MOD_ProcFrame frame(lever);
  u8* v = IO_RotatingLever_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOLEVER_C_Owner);
  if (owner == -1) {
    AIC_ReportError(kNoOwner, lever);
    return;
  }
  // Finding the record selects it for the calls below, which take no key. Without a record the
  // angle and flags from the data stay in force.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) return;
  if (AI_EvalFunc_FACTHas_C(kFactInteger)) MOD_SetInt(v, IOLEVER_C_Flags, AI_EvalFunc_FACTGetInteger_C());
  if (AI_EvalFunc_FACTHas_C(kFactPosition)) {
    // The position is only a carrier: x holds the angle and y the auxiliary value, in the same
    // order as SaveState writes them.
    MATH_tdst_Vector saved;
    AI_EvalFunc_FACTGetPosition_C(&saved);
    MOD_SetFloat(v, IOLEVER_C_Angle, saved.x);
    MOD_SetFloat(v, IOLEVER_C_SavedAux, saved.y);
  }
}

void IO_RotatingLever_SaveState(OBJ_tdst_GameObject* lever) {
  MOD_LogCall("IO_RotatingLever_SaveState %u", plat::PtrToWord(lever));
  MOD_ProcFrame frame(lever);
  const u8* v = IO_RotatingLever_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOLEVER_C_Owner);
  if (owner == -1) {
    AIC_ReportError(kNoOwner, lever);
    return;
  }
  // The record is created on the first save, before the writes that need one. Only the flags,
  // angle and auxiliary value are stored; the limits are not.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  AI_EvalFunc_FACTSetInteger_C(Flags(v));
  const MATH_tdst_Vector saved{MOD_GetFloat(v, IOLEVER_C_Angle), MOD_GetFloat(v, IOLEVER_C_SavedAux), 0.0f};
  AI_EvalFunc_FACTSetPosition_C(&saved);
}

void IO_RotatingLever_GetHoldDistance(OBJ_tdst_GameObject* lever, float* out) {
  MOD_ProcFrame frame(lever);
  const u8* v = IO_RotatingLever_Vars(frame.Instance());
  // Unbound variables count as type -1, so they take the same path as an invalid type: a report
  // and the distance 1.0.
  const i32 type = v ? MOD_GetInt(v, IOLEVER_C_LeverType) : -1;
  if (type >= 0 && type <= 2) {
    *out = kHoldDistance;
    return;
  }
  AIC_ReportError("Invalid lever type", lever);
  *out = kOtherHoldDistance;
}

void IO_RotatingLever_SetAngleLimits(OBJ_tdst_GameObject* lever, float a, float b) {
  MOD_LogCall("IO_RotatingLever_SetAngleLimits %u %.9g %.9g", plat::PtrToWord(lever), a, b);
  MOD_ProcFrame frame(lever);
  u8* v = IO_RotatingLever_Vars(frame.Instance());
  if (!v) return;
  // Arguments are radians measured from the current angle, and b counts downwards. At angle 0.5, a
  // of 0.3 sets limit A to 0.8 and b of 0.2 sets limit B to 0.3; a of -1 sets limit A to 0.5 and
  // marks it as reached.
  const float angle = MOD_GetFloat(v, IOLEVER_C_Angle);
  SetFlag(v, IOLEVER_C_FlagAtLimitA, a < 0.0f);
  MOD_SetFloat(v, IOLEVER_C_LimitA, a < 0.0f ? angle : (a == 0.0f ? 0.0f : angle + a));
  SetFlag(v, IOLEVER_C_FlagAtLimitB, b < 0.0f);
  MOD_SetFloat(v, IOLEVER_C_LimitB, b < 0.0f ? angle : (b == 0.0f ? 0.0f : angle - b));
}

void IO_RotatingLever_PlaceActor(OBJ_tdst_GameObject* lever, OBJ_tdst_GameObject* actor, float along, float across) {
  MOD_LogCall("IO_RotatingLever_PlaceActor %u %u %g %g", plat::PtrToWord(lever), plat::PtrToWord(actor), along,
              across);
  MOD_ProcFrame frame(lever);
  if (!lever || !actor) return;
  MATH_tdst_Vector p, a;
  AI_EvalFunc_OBJGetPosition_C(lever, &p);
  AI_EvalFunc_OBJGetPosition_C(actor, &a);
  // The lever's point is moved to the actor's height, so with a level sight the actor is shifted
  // only horizontally.
  p.z = a.z;
  const MATH_tdst_Vector s = SightOf(lever);
  MATH_tdst_Vector ahead, x;
  MATH_AddVector(&ahead, &p, &s);
  AI_EvalFunc_MATHProjectOnLine_C(&a, &p, &ahead, &x);
  MATH_tdst_Vector u, w;
  // u runs from the lever towards the actor's projection and w from the actor to the line, so the
  // actor keeps the side and the end where it already stands. With the lever at the origin looking
  // along x, an actor at (3, 2), along 1.2 and across 1, u is (1.2, 0) and w is (0, -1): it lands
  // at (1.2, 1) and looks along w, towards the line.
  MATH_SubVector(&u, &x, &p);
  AI_EvalFunc_MATHVecSetNorm_C(&u, along);
  MATH_SubVector(&w, &x, &a);
  AI_EvalFunc_MATHVecSetNorm_C(&w, across);
  MATH_tdst_Vector to;
  MATH_AddVector(&to, &p, &u);
  MATH_SubVector(&to, &to, &w);
  AI_EvalFunc_OBJSetPosition_C(actor, &to);
  AI_EvalFunc_OBJOrientBySight_C(actor, &w, &kUp);
}

void IO_RotatingLever_SetBlocked(OBJ_tdst_GameObject* lever, i32 blocked) {
  MOD_LogCall("IO_RotatingLever_SetBlocked %u %d", plat::PtrToWord(lever), blocked);
  MOD_ProcFrame frame(lever);
  // Sets the same bit as messages 110 and 111; GetTurnStep and CanTurn read it.
  if (u8* v = IO_RotatingLever_Vars(frame.Instance())) SetFlag(v, IOLEVER_C_FlagBlocked, blocked != 0);
}

void IO_RotatingLever_GetTurnStep(OBJ_tdst_GameObject* lever, float* out, OBJ_tdst_GameObject* actor, float,
                                  i32 direction) {
  MOD_ProcFrame frame(lever);
  const u8* v = IO_RotatingLever_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* who = MOD_Object(plat::PtrToWord(actor));
  if (!who) AIC_ReportError("IO_RotatingLever : Invalid Actor", lever);
  // Without an actor there is no side to turn from: no step.
  if ((Flags(v) & IOLEVER_C_FlagBlocked) || !who) {
    *out = 0.0f;
    return;
  }
  const MATH_tdst_Vector leverSight = SightOf(lever), actorSight = SightOf(who);
  // The sign tells which way the actor faces relative to the lever, so the same push turns it the
  // opposite way from the other side. With a frame time of 0.04 the normal step is 0.03: a
  // positive side with direction 1 gives -0.03, any other direction gives 0.03.
  const float side = AI_EvalFunc_MATHVecAngleSigned_C(&leverSight, &actorSight, &kUp);
  float step = AI_EvalFunc_TIMEGetDt_C() * (MOD_GetInt(v, IOLEVER_C_TurnKind) == 1 ? kSlowRate : kRate);
  if ((side > 0.0f && direction == 1) || (side <= 0.0f && direction != 1)) step = -step;
  *out = step;
}

void IO_RotatingLever_CanTurn(OBJ_tdst_GameObject* lever, i32* out, const MATH_tdst_Vector* direction) {
  MOD_ProcFrame frame(lever);
  const u8* v = IO_RotatingLever_Vars(frame.Instance());
  if (!v) return;
  const i32 flags = Flags(v);
  if (flags & IOLEVER_C_FlagBlocked) {
    *out = 0;
    return;
  }
  const MATH_tdst_Vector sight = SightOf(lever);
  // At limit A a positive angle is refused and at limit B a negative one, so the lever can still
  // be turned back from a limit. An angle of exactly 0 is allowed even there.
  const float a = AI_EvalFunc_MATHVecAngleSigned_C(direction, &sight, &kUp);
  *out = ((flags & IOLEVER_C_FlagAtLimitA) && a > 0.0f) || ((flags & IOLEVER_C_FlagAtLimitB) && a < 0.0f) ? 0 : 1;
}

void IO_RotatingLever_IsFlag4Set(OBJ_tdst_GameObject* lever, i32* out) {
  MOD_ProcFrame frame(lever);
  // The answer is the masked bit, 4 or 0, so callers should test for non-zero and not compare with
  // 1.
  if (const u8* v = IO_RotatingLever_Vars(frame.Instance())) *out = Flags(v) & IOLEVER_C_FlagModel;
}
