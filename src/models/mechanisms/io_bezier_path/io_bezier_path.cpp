/*
 * Moves an object along a network of waypoints on quadratic curves, three waypoints to a curve,
 * the end of one curve being the start of the next. IO_BezierPath_Push does the work: it loads a
 * curve when the stored start and middle waypoints are the same object, shifts the curve parameter
 * by the push, then places and turns the object. Update makes such pushes itself when AutoPush is
 * set, and also handles save messages and reports points of the curve. Waypoints, positions and
 * parameter stay in the object's variables between pushes. IO_BezierPath_fn_Restart only sets
 * flags; the next push carries out the return to the start.
 */
#include "models/mechanisms/io_bezier_path/io_bezier_path.h"

#include <array>
#include <cmath>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_way.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"

namespace {

using V = MATH_tdst_Vector;

// Must stay equal to the Update key in the link table, since Init looks the routine up by it.
constexpr u32 kUpdate = 0x320028F1u;
constexpr i32 kSaveId = 7, kSaveType = 1, kRemoveType = 5, kOnId = 110, kAnswerId = 104;
// kStepBackT lies just below 1, so a step back enters the earlier curve near its end without
// counting as having finished it.
constexpr float kStepBackT = 0.989f, kDrawStep = 0.05f;

using K = MOD_VarKind;
// The array size must match the number of rows: a larger size would add empty rows that
// kLayout.size() still counts. The two notify targets take one row each, four bytes apart.
constexpr std::array<MOD_tdst_VarLayout, 21> kLayout = {{
    {IOBEZIER_C_A, K::Object, K::Object, {}, "mo_A"},
    {IOBEZIER_C_B, K::Object, K::Object, {}, "mo_B"},
    {IOBEZIER_C_Prev, K::Object, K::Object, {}, "mo_Prev"},
    {IOBEZIER_C_P2, K::Vector, K::Vector, {}, "mv_P2"},
    {IOBEZIER_C_C, K::Object, K::Object, {}, "mo_C"},
    {IOBEZIER_C_P0, K::Vector, K::Vector, {}, "mv_P0"},
    {IOBEZIER_C_Ended, K::Int, K::Int, {}, "mi_Ended"},
    {IOBEZIER_C_PrevC, K::Object, K::Object, {}, "mo_PrevC"},
    {IOBEZIER_C_PrevP0, K::Vector, K::Vector, {}, "mv_PrevP0"},
    {IOBEZIER_C_PrevP2, K::Vector, K::Vector, {}, "mv_PrevP2"},
    {IOBEZIER_C_P1, K::Vector, K::Vector, {}, "mv_P1"},
    {IOBEZIER_C_Bone2, K::Int, K::Int, {}, "mi_Bone2"},
    {IOBEZIER_C_NotifyTargets, K::Object, K::Object, {}, "ao_NotifyTargets"},
    {IOBEZIER_C_NotifyTargets + 4, K::Object, K::Object, {}, "ao_NotifyTargets"},
    {IOBEZIER_C_NotifyMode, K::Int, K::Int, {}, "mi_NotifyMode"},
    {IOBEZIER_C_AutoPush, K::Int, K::Int, {}, "mi_AutoPush"},
    {IOBEZIER_C_Restart, K::Int, K::Int, {}, "mi_Restart"},
    {IOBEZIER_C_T, K::Float, K::Float, {}, "mf_T"},
    {IOBEZIER_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    {IOBEZIER_C_Network, K::Int, K::Int, {}, "mo_Network"},
    {IOBEZIER_C_Bone1, K::Int, K::Int, {}, "mi_Bone1"},
}};

struct Refs {
  u32 hub = 0;
  AI_tdst_Function* update = nullptr;
};
// Looks both keys up only when the stamp asks for it; otherwise the stored results are returned.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.update = MOD_ResolveFunction(kUpdate);
  }
  return s_refs;
}

OBJ_tdst_GameObject* Obj(const u8* v, u32 at) { return MOD_Object(MOD_GetObjectWord(v, at)); }
void SetObj(u8* v, u32 at, const OBJ_tdst_GameObject* o) { MOD_SetObjectWord(v, at, plat::PtrToWord(o)); }
V Vec(const u8* v, u32 at) {
  V out;
  MOD_GetVector(v, at, &out);
  return out;
}
void SetVec(u8* v, u32 at, const V& x) { MOD_SetVector(v, at, &x); }
// The layout lists this variable as an int, but the word is read as an object word and turned back
// into a pointer.
WOR_tdst_Network* Network(const u8* v) {
  return plat::WordToPtr<WOR_tdst_Network>(MOD_GetObjectWord(v, IOBEZIER_C_Network));
}
V Position(OBJ_tdst_GameObject* o) {
  V p{};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
float Length(const V& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// A null start gives null, so chained calls that run past the end of the path stay null.
OBJ_tdst_GameObject* Next(OBJ_tdst_GameObject* object, const u8* v, OBJ_tdst_GameObject* from) {
  return from ? AI_EvalFunc_TABNetworkChooseNext_C(object, Network(v), from, 0, 0) : nullptr;
}

// The object's forward axis (the one opposite its sight) along the
// direction, upright.
void Orient(OBJ_tdst_GameObject* object, const V& direction) {
  const float n = Length(direction);
  // The negated comparison also catches NaN. A zero or non-finite direction leaves the facing as
  // it was instead of dividing by it.
  if (!(n > 0.0f) || !std::isfinite(n)) return;
  const V sight{-direction.x / n, -direction.y / n, -direction.z / n};
  const V up{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_OBJSetSightAndBanking_C(object, &sight, &up);
}

// Step 1 of a push: the path from its first waypoint, the object at its
// start.
void Restart(OBJ_tdst_GameObject* object, u8* v) {
  // Cleared before anything else, so a single push restarts the path and later ones carry on from
  // there.
  MOD_SetInt(v, IOBEZIER_C_Restart, 0);
  OBJ_tdst_GameObject* a = AI_EvalFunc_TABNetworkGetFirst_C(Network(v));
  OBJ_tdst_GameObject* b = Next(object, v, a);
  OBJ_tdst_GameObject* c = Next(object, v, b);
  SetObj(v, IOBEZIER_C_A, a);
  SetObj(v, IOBEZIER_C_B, b);
  SetObj(v, IOBEZIER_C_C, c);
  const V p0 = Position(a), p1 = Position(b), p2 = Position(c);
  SetVec(v, IOBEZIER_C_P0, p0);
  SetVec(v, IOBEZIER_C_P1, p1);
  SetVec(v, IOBEZIER_C_P2, p2);
  AI_EvalFunc_OBJSetPosition_C(object, &p0);
  Orient(object, {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z});
}

void Draw(OBJ_tdst_GameObject* object, const V& p0, const V& p1, const V& p2) {
  for (float t = 0.0f; t < 1.0f; t += kDrawStep) {
    V point{};
    IO_BezierPath_GetPoint(object, &point, t, &p0, &p1, &p2);
    MOD_Report(point.x, point.y, point.z);
  }
}

}  // namespace

const MOD_tdst_Model IOBEZIER_gst_Model = {"IO_BezierPath", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_BezierPath_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOBEZIER_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_BezierPath_fn_Restart() {
  AI_EvalFunc_MSGActivate_C(AI_gpst_CurrentGameObject);
  u8* v = IO_BezierPath_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Push refuses to move while Ended is set, so it is cleared along with the request to restart.
  MOD_SetInt(v, IOBEZIER_C_Ended, 0);
  MOD_SetInt(v, IOBEZIER_C_Restart, 1);
  return MOD_C_Done;
}

int IO_BezierPath_fn_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_BezierPath_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  i32 blocked = 0;
  IO_BezierPath_CheckOwnerKey(object, &blocked);
  MOD_SetInt(v, IOBEZIER_C_Ended, blocked);
  if (blocked != 0) return MOD_Return();
  // Set-up reads no waypoints; Push does that once the Restart flag is set.
  AI_EvalFunc_AITrackChange_C(0, Resolved().update);
  if (!Network(v)) AIC_ReportError("IO_BezierPath_fn_Init", object);
  IO_BezierPath_GetBones(object);
  IO_ListenerHub_RegisterObject(MOD_Object(Resolved().hub), IOBEZIER_C_HubType, object);
  return MOD_C_Done;
}

int IO_BezierPath_fn_Update() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = IO_BezierPath_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  if (MOD_GetInt(v, IOBEZIER_C_AutoPush)) {
    // The local push is as long as the time step, so the pace along the path does not depend on
    // the frame rate.
    const V local{0.0f, AI_EvalFunc_TIMEGetDt_C(), 0.0f};
    V push{};
    AI_EvalFunc_MATHLocalToGlobal_C(object, &local, &push);
    i32 moved = 0;
    IO_BezierPath_Push(object, &moved, &push);
  }
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    if (m.i_Id != kSaveId) return;
    if (m.i_Type == kSaveType)
      IO_BezierPath_SaveState(object);
    else if (m.i_Type == kRemoveType)
      AIC_ReportError("IO_BezierPath_fn_Update", object);
  });
  // The curve is reported only while all three waypoints exist, so a last curve without an end
  // waypoint is left out.
  if (Obj(v, IOBEZIER_C_C) && Obj(v, IOBEZIER_C_B) && Obj(v, IOBEZIER_C_A) && Network(v))
    Draw(object, Vec(v, IOBEZIER_C_P0), Vec(v, IOBEZIER_C_P1), Vec(v, IOBEZIER_C_P2));
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_BezierPath_GetPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out, float t, const MATH_tdst_Vector* p0,
                            const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2) {
  // At t = 0 this gives p0 and at t = 1 it gives p2; p1 only bends the curve. With x values 0, 10,
  // 10 and t = 0.5 the result is 0 + 10 - 2.5 = 7.5.
  const float a = 2.0f * t, b = t * t;
  out->x = p0->x + a * (p1->x - p0->x) + b * (p0->x - 2.0f * p1->x + p2->x);
  out->y = p0->y + a * (p1->y - p0->y) + b * (p0->y - 2.0f * p1->y + p2->y);
  out->z = p0->z + a * (p1->z - p0->z) + b * (p0->z - 2.0f * p1->z + p2->z);
}

void IO_BezierPath_Push(OBJ_tdst_GameObject* object, i32* moved, const MATH_tdst_Vector* push) {
  MOD_LogCall("IO_BezierPath_Push %u %.9g %.9g %.9g", plat::PtrToWord(object), push->x, push->y, push->z);
  *moved = 0;
  MOD_ProcFrame frame(object);
  u8* v = IO_BezierPath_Vars(frame.Instance());
  if (!v) return;
  // Runs ahead of the checks below, so even a zero or refused push puts the object back at the
  // first waypoint.
  if (MOD_GetInt(v, IOBEZIER_C_Restart)) Restart(object, v);
  const float length = Length(*push);
  // A zero push counts as accepted, even after the end of the path. It must leave here because the
  // alignment below divides by the length.
  if (push->x == 0.0f && push->y == 0.0f && push->z == 0.0f) {
    *moved = 1;
    return;
  }
  if (MOD_GetInt(v, IOBEZIER_C_Ended) || !std::isfinite(length)) return;
  V sight{};
  AI_EvalFunc_OBJGetSight_C(object, &sight);
  // The cosine between push and sight. A push 20 degrees off gives about 0.94 and passes, one 45
  // degrees off gives 0.71 and is refused; the absolute value lets pushes from behind pass too.
  const float d = (push->x * sight.x + push->y * sight.y + push->z * sight.z) / length;
  if (std::fabs(d) < IOBEZIER_C_MinAlignment) return;

  // Equal start and middle waypoints mean that no curve is loaded: the last one was finished, or a
  // step back left it. The stored end waypoint then becomes the new start, so waypoints 1, 2, 3
  // are followed by 3, 4, 5.
  if (Obj(v, IOBEZIER_C_A) == Obj(v, IOBEZIER_C_B)) {
    OBJ_tdst_GameObject* a = Obj(v, IOBEZIER_C_C);
    OBJ_tdst_GameObject* b = Next(object, v, a);
    SetObj(v, IOBEZIER_C_A, a);
    SetObj(v, IOBEZIER_C_B, b);
    // The end is noticed by the push after the one that reached the last waypoint. Ended keeps
    // later pushes from notifying again, and track 0 is the one Init gave to Update.
    if (!a || !b) {
      IO_BezierPath_NotifyEnd(object);
      MOD_SetInt(v, IOBEZIER_C_Ended, 1);
      AI_EvalFunc_AITrackStop_C(2);
      AI_EvalFunc_AITrackStop_C(0);
      return;
    }
    const V p1 = Position(b);
    OBJ_tdst_GameObject* c = Next(object, v, b);
    SetVec(v, IOBEZIER_C_P0, Vec(v, IOBEZIER_C_P2));
    SetVec(v, IOBEZIER_C_P1, p1);
    SetObj(v, IOBEZIER_C_C, c);
    // With no third waypoint the curve ends at the middle one and becomes a straight line to it.
    SetVec(v, IOBEZIER_C_P2, c ? Position(c) : p1);
  }

  // The object's forward axis is opposite its sight, so a push against the sight (d < 0) raises
  // the parameter and one along it lowers it.
  const float s = -d < 0.0f ? -1.0f : 1.0f;
  const V p0 = Vec(v, IOBEZIER_C_P0), p1 = Vec(v, IOBEZIER_C_P1), p2 = Vec(v, IOBEZIER_C_P2);
  // The straight distance between the curve's ends scales the step: a push of 0.5 over a span of
  // 10 changes the parameter by 0.05, however much the curve bends.
  const float span = Length({p2.x - p0.x, p2.y - p0.y, p2.z - p0.z});
  // A segment without length is crossed by any push.
  const float step = span > 0.0f && std::isfinite(span) ? length / span : 1.0f;
  float t = MOD_GetFloat(v, IOBEZIER_C_T) + step * s;
  // Anything beyond the end is dropped and not carried into the next curve: 0.95 + 0.2 becomes 1.
  // The negated test sends NaN to 1 as well.
  if (!(t < 1.0f)) t = 1.0f;
  MOD_SetFloat(v, IOBEZIER_C_T, t);
  // Read before the object is placed, because the facing comes from the distance moved.
  const V before = Position(object);
  V at{};
  IO_BezierPath_GetPoint(object, &at, t, &p0, &p1, &p2);
  if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) {
    AI_EvalFunc_OBJSetPosition_C(object, &at);
    // Multiplying by s turns a backward movement round, so the object keeps facing forwards while
    // it is pushed back.
    Orient(object, {(at.x - before.x) * s, (at.y - before.y) * s, (at.z - before.z) * s});
  }

  if (t >= 1.0f) {
    OBJ_tdst_GameObject* a = Obj(v, IOBEZIER_C_A);
    // The start of the finished curve is kept for a later step back. Setting A to B then marks the
    // curve as done, and the next push loads the following one.
    SetObj(v, IOBEZIER_C_Prev, a);
    SetVec(v, IOBEZIER_C_PrevP0, Position(a));
    SetObj(v, IOBEZIER_C_PrevC, Obj(v, IOBEZIER_C_C));
    SetVec(v, IOBEZIER_C_PrevP2, p2);
    SetObj(v, IOBEZIER_C_A, Obj(v, IOBEZIER_C_B));
    MOD_SetFloat(v, IOBEZIER_C_T, 0.0f);
  } else if (OBJ_tdst_GameObject* prev = Obj(v, IOBEZIER_C_Prev); d > 0.0f && prev && t < 0.0f) {
    // Three equal waypoints, with P2 at the same place, make the next push load the earlier curve
    // from prev through the same branch that loads a following one.
    SetObj(v, IOBEZIER_C_A, prev);
    SetObj(v, IOBEZIER_C_B, prev);
    SetObj(v, IOBEZIER_C_C, prev);
    SetVec(v, IOBEZIER_C_P2, Position(prev));
    WOR_tdst_Network* network = Network(v);
    if (prev == AI_EvalFunc_TABNetworkGetFirst_C(network)) {
      SetObj(v, IOBEZIER_C_Prev, nullptr);
      SetObj(v, IOBEZIER_C_PrevC, nullptr);
    } else {
      SetObj(v, IOBEZIER_C_PrevC, prev);
      // A curve spans two waypoints, so the start before this one lies two back: after stepping
      // back to waypoint 3, Prev becomes waypoint 1.
      OBJ_tdst_GameObject* back = AI_EvalFunc_TABGetPrevious_C(object, network, prev);
      SetObj(v, IOBEZIER_C_Prev, back ? AI_EvalFunc_TABGetPrevious_C(object, network, back) : nullptr);
    }
    MOD_SetFloat(v, IOBEZIER_C_T, kStepBackT);
  }
  *moved = 1;
}

// Writes 0 whatever the key is; a key of -1 is only reported.
void IO_BezierPath_CheckOwnerKey(OBJ_tdst_GameObject* object, i32* out) {
  *out = 0;
  MOD_ProcFrame frame(object);
  const u8* v = IO_BezierPath_Vars(frame.Instance());
  if (v && MOD_GetInt(v, IOBEZIER_C_Owner) == -1)
    AIC_ReportError("The owner key is not set for this object [IO_TrapezeTrigger]", object);
}

void IO_BezierPath_SaveState(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  const u8* v = IO_BezierPath_Vars(frame.Instance());
  if (v && MOD_GetInt(v, IOBEZIER_C_Owner) == -1)
    AIC_ReportError("The Direction & Current Stack Size is NOT Saved", object);
}

void IO_BezierPath_GetBones(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = IO_BezierPath_Vars(frame.Instance());
  if (!v) return;
  // Pointers are stored as words in variables that the layout lists as ints.
  MOD_SetObjectWord(v, IOBEZIER_C_Bone1, plat::PtrToWord(AI_EvalFunc_ANIGetBoneByChannel_C(object, 1)));
  MOD_SetObjectWord(v, IOBEZIER_C_Bone2, plat::PtrToWord(AI_EvalFunc_ANIGetBoneByChannel_C(object, 2)));
}

void IO_BezierPath_NotifyEnd(OBJ_tdst_GameObject* object) {
  MOD_LogCall("IO_BezierPath_NotifyEnd %u", plat::PtrToWord(object));
  MOD_ProcFrame frame(object);
  const u8* v = IO_BezierPath_Vars(frame.Instance());
  if (!v) return;
  for (i32 k = 0; k < 2; ++k) {
    OBJ_tdst_GameObject* target = Obj(v, IOBEZIER_C_NotifyTargets + 4 * static_cast<u32>(k));
    if (!target) continue;
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Object = object;
    // In this mode the message names the target as its own sender; otherwise the sender is the
    // path object. pst_Object is the path object in both cases.
    if (MOD_GetInt(v, IOBEZIER_C_NotifyMode)) {
      m.i_Id = kAnswerId;
      m.pst_Sender = target;
    } else {
      m.i_Id = kOnId;
      m.pst_Sender = object;
    }
    AI_EvalFunc_MSGSend_C(target, &m);
  }
}
