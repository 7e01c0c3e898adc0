/*
 * Throws projectiles from a small stock that it makes once and then reuses. Init starts the work
 * on two tracks: track 0 reads messages and only sets flags, while track 2 runs the throwing
 * procedure, which acts on those flags. A projectile's reference moves from the pool list to the
 * flying list when thrown and back once it is done, and both lists live in the instance's
 * variables. The removal procedure empties both lists, whether called by a reflex or by a message.
 * A throw ends with a launch message that tells the projectile how to fly.
 */
#include "models/mechanisms/io_object_thrower/io_object_thrower.h"

#include <array>
#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/enemies/projectile/projectile.h"

namespace {

// These keys must match the rows in io_object_thrower_links.cpp, since MOD_FunctionOfKey finds the
// procedures by them.
constexpr u32 kMessages = 0x32002BC2u, kOnRemove = 0x32002BC7u, kThrow = 0x32002BCBu;
constexpr i32 kOnId = 110, kOffId = 111, kEndId = 104, kClearId = 7, kSwitchId = 2;
constexpr i32 kRemovedEvent = 6, kRemoveType = 5;
constexpr float kStartJitter = 1.5f, kLaunchSpeed = 10.0f, kLaunchHeight = 4.5f;
// The spot's four ranges beside the origin, each from its near to its far
// corner.
constexpr MATH_tdst_Vector kSpots[4][2] = {{{-1.0f, 2.0f, 0.0f}, {-1.5f, 3.0f, 0.0f}},
                                           {{1.0f, 2.0f, 0.0f}, {1.5f, 3.0f, 0.0f}},
                                           {{-1.0f, -1.0f, 0.0f}, {-1.5f, -2.0f, 0.0f}},
                                           {{1.0f, -1.0f, 0.0f}, {1.5f, -2.0f, 0.0f}}};

using K = MOD_VarKind;
// Byte offsets into the instance's variables. Each list takes five consecutive words, which Slot
// relies on; offsets without a row, such as 40, are not used here.
constexpr std::array<MOD_tdst_VarLayout, 24> kLayout = {{
    {IOTHROW_C_Pool, K::Object, K::Object, {}, "ao_Pool"},
    {IOTHROW_C_Pool + 4, K::Object, K::Object, {}, "ao_Pool1"},
    {IOTHROW_C_Pool + 8, K::Object, K::Object, {}, "ao_Pool2"},
    {IOTHROW_C_Pool + 12, K::Object, K::Object, {}, "ao_Pool3"},
    {IOTHROW_C_Pool + 16, K::Object, K::Object, {}, "ao_Pool4"},
    {IOTHROW_C_Created, K::Int, K::Int, {}, "mi_Created"},
    {IOTHROW_C_Running, K::Int, K::Int, {}, "mi_Running"},
    {IOTHROW_C_LastThrow, K::Float, K::Float, {}, "mf_LastThrow"},
    {IOTHROW_C_StopRequest, K::Int, K::Int, {}, "mi_StopRequest"},
    {IOTHROW_C_Flying, K::Object, K::Object, {}, "ao_Flying"},
    {IOTHROW_C_Flying + 4, K::Object, K::Object, {}, "ao_Flying1"},
    {IOTHROW_C_Flying + 8, K::Object, K::Object, {}, "ao_Flying2"},
    {IOTHROW_C_Flying + 12, K::Object, K::Object, {}, "ao_Flying3"},
    {IOTHROW_C_Flying + 16, K::Object, K::Object, {}, "ao_Flying4"},
    {IOTHROW_C_Stopped, K::Int, K::Int, {}, "mi_Stopped"},
    {IOTHROW_C_Rate, K::Float, K::Float, {}, "mf_Rate"},
    {IOTHROW_C_Target, K::Object, K::Object, {}, "mo_Target"},
    {IOTHROW_C_StartOn, K::Int, K::Int, {}, "mi_StartOn"},
    {IOTHROW_C_Origin, K::Object, K::Object, {}, "mo_Origin"},
    {IOTHROW_C_Distance, K::Float, K::Float, {}, "mf_Distance"},
    {IOTHROW_C_Template, K::Object, K::Object, {}, "mo_Template"},
    {IOTHROW_C_LaunchA, K::Float, K::Float, {}, "mf_LaunchA"},
    {IOTHROW_C_Spread, K::Float, K::Float, {}, "mf_Spread"},
    {IOTHROW_C_LaunchB, K::Float, K::Float, {}, "mf_LaunchB"},
}};

// An object reference takes 4 bytes: slot 2 of the flying list is at 44 + 8 = 52.
u32 Slot(u32 list, i32 k) { return list + 4 * static_cast<u32>(k); }
OBJ_tdst_GameObject* Obj(const u8* v, u32 at) { return MOD_Object(MOD_GetObjectWord(v, at)); }
void SetObj(u8* v, u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(v, at, plat::PtrToWord(o)); }
// The first empty slot of a list of five (-1 when full).
i32 FreeSlot(const u8* v, u32 list) {
  for (i32 k = 0; k < IOTHROW_C_NbProjectiles; ++k)
    if (!MOD_GetObjectWord(v, Slot(list, k))) return k;
  return -1;
}
// A null object gives the zero vector.
MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// The last throw time decides when the first throw is due: one interval (1 / rate) after it. It is
// set before track 2 starts, so the throwing procedure does not measure from an old time.
void StartThrowing(u8* v, float lastThrow) {
  MOD_SetInt(v, IOTHROW_C_Running, 1);
  MOD_SetFloat(v, IOTHROW_C_LastThrow, lastThrow);
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<kThrow>());
}

// Detaches and destroys every projectile of the list; the result of the
// first destruction that does not finish normally.
u32 DestroyAll(OBJ_tdst_GameObject* thrower, u8* v, u32 list) {
  for (i32 k = 0; k < IOTHROW_C_NbProjectiles; ++k) {
    OBJ_tdst_GameObject* p = Obj(v, Slot(list, k));
    if (!p) continue;
    // The slot is emptied before the destruction, so it never refers to a destroyed object. If the
    // loop leaves early, the slots not yet reached keep their projectiles and a later call goes on
    // with them.
    MOD_SetObjectWord(v, Slot(list, k), 0);
    AI_EvalFunc_OBJDetachFather_C(p);
    const u32 result = AI_EvalFunc_OBJDestroy_C(p);
    if (result != static_cast<u32>(MOD_C_Done)) return result;
  }
  (void)thrower;
  return MOD_C_Done;
}

}  // namespace

const MOD_tdst_Model IOTHROW_gst_Model = {"IO_ObjectThrower", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_ObjectThrower_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOTHROW_gst_Model, instance); }

int IO_ObjectThrower_fn_Init() {
  OBJ_tdst_GameObject* thrower = AI_gpst_CurrentGameObject;
  u8* v = IO_ObjectThrower_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (!MOD_GetObjectWord(v, IOTHROW_C_Origin)) MOD_SetObjectWord(v, IOTHROW_C_Origin, 1);  // the main actor
  // Starting by itself, the thrower pretends its last throw was up to 1.5 seconds ago. At a rate
  // of 0.5 (one throw every 2 seconds) the first one then comes 0.5 to 2 seconds after this.
  if (MOD_GetInt(v, IOTHROW_C_StartOn))
    StartThrowing(v, AI_EvalFunc_TIMEGet_C() - AI_EvalFunc_MATHRandFloat_C(0.0f, kStartJitter));
  // The projectiles are separate objects, so the reflex has them destroyed when the thrower gets
  // the removal event.
  AI_EvalFunc_AIReflexAdd_C(thrower, thrower, kRemovedEvent, MOD_FunctionOfKey<kOnRemove>());
  AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<kMessages>());
  return MOD_C_Done;
}

int IO_ObjectThrower_fn_MessagesOn() {
  AI_EvalFunc_MSGActivate_C(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int IO_ObjectThrower_fn_Messages() {
  OBJ_tdst_GameObject* thrower = AI_gpst_CurrentGameObject;
  u8* v = IO_ObjectThrower_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  u32 result = MOD_C_Done;
  bool clear = false;
  MOD_ForEachMessage(thrower, [&](const AI_tdst_Message& m) {
    // Once a removal has not finished normally, the messages left are skipped and that result is
    // returned.
    if (result != static_cast<u32>(MOD_C_Done)) return;
    const bool running = MOD_GetInt(v, IOTHROW_C_Running) != 0;
    switch (m.i_Id) {
      case kOnId:
        // Ignored while running and after an end message. The time is taken without jitter, so the
        // first throw comes a full interval later.
        if (!running && !MOD_GetInt(v, IOTHROW_C_Stopped)) StartThrowing(v, AI_EvalFunc_TIMEGet_C());
        break;
      case kOffId:
        // Only a request: the throwing procedure stops itself on its next run. Until then Running
        // stays 1, and an on message has no effect.
        if (running) MOD_SetInt(v, IOTHROW_C_StopRequest, 1);
        break;
      case kEndId:
        if (running) MOD_SetInt(v, IOTHROW_C_StopRequest, 1);
        // Nothing here clears this flag, so an end message is final, while an off message allows a
        // new start.
        MOD_SetInt(v, IOTHROW_C_Stopped, 1);
        break;
      case kClearId:
        if (m.i_Type == 2 || m.i_Type == 3) {
          // Only noted here, and done after the loop, so the messages are not cleared while they
          // are being walked.
          clear = true;
        } else if (m.i_Type == kRemoveType) {
          // Type 5 runs the removal at once. The reflex is taken off only when the removal has
          // finished, as there is then nothing left for it to destroy.
          result = AI_EvalFunc_AIExecute_C(MOD_FunctionOfKey<kOnRemove>());
          if (result == static_cast<u32>(MOD_C_Done))
            AI_EvalFunc_AIReflexRemove_C(thrower, thrower, kRemovedEvent, MOD_FunctionOfKey<kOnRemove>());
        }
        break;
      default: break;
    }
  });
  if (clear) AI_EvalFunc_MSGClearAll_C(thrower);
  return static_cast<int>(result);
}

int IO_ObjectThrower_fn_OnRemove() {
  OBJ_tdst_GameObject* thrower = AI_gpst_CurrentGameObject;
  u8* v = IO_ObjectThrower_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Both lists must be emptied, since a projectile is in one or the other. The pool waits until
  // the flying list finishes normally.
  const u32 result = DestroyAll(thrower, v, IOTHROW_C_Flying);
  if (result != static_cast<u32>(MOD_C_Done)) return static_cast<int>(result);
  return static_cast<int>(DestroyAll(thrower, v, IOTHROW_C_Pool));
}

int IO_ObjectThrower_fn_Throw() {
  OBJ_tdst_GameObject* thrower = AI_gpst_CurrentGameObject;
  u8* v = IO_ObjectThrower_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Checked first, so nothing is thrown on the run that stops. The request is cleared too, or the
  // next start would stop at once. Projectiles in flight stay in their list until throwing starts
  // again.
  if (MOD_GetInt(v, IOTHROW_C_StopRequest)) {
    MOD_SetInt(v, IOTHROW_C_StopRequest, 0);
    MOD_SetInt(v, IOTHROW_C_Running, 0);
    AI_EvalFunc_AITrackStop_C(2);
    return MOD_C_Done;
  }
  // Projectiles that have hit come back to the pool.
  for (i32 k = 0; k < IOTHROW_C_NbProjectiles; ++k) {
    OBJ_tdst_GameObject* p = Obj(v, Slot(IOTHROW_C_Flying, k));
    if (!p) continue;
    // Preset to the answer that leaves the projectile in the flying list, so only a written 0
    // brings it back.
    i32 ready = 1;
    Projectile_fn_IsIdle(p, &ready);
    if (ready) continue;
    Projectile_fn_Reset(p);
    const i32 free = FreeSlot(v, IOTHROW_C_Pool);
    // With the pool full, the projectile keeps its flying slot and is looked at again on the next
    // run.
    if (free < 0) {
      AIC_ReportError("IO_ObjectThrower : no free slot in the pool", thrower);
      continue;
    }
    SetObj(v, Slot(IOTHROW_C_Pool, free), p);
    MOD_SetObjectWord(v, Slot(IOTHROW_C_Flying, k), 0);
  }
  // A rate of 0 or below, or none at all, throws nothing.
  const float rate = MOD_GetFloat(v, IOTHROW_C_Rate);
  // The negated test also turns away NaN, and an infinite rate would make the interval 0 and throw
  // on each run. Projectiles are taken back before this, so that goes on at any rate.
  if (!(rate > 0.0f) || !std::isfinite(rate)) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  // At a rate of 2 the interval is 0.5: after a throw at 10.0, a run at 10.4 leaves and one at
  // 10.5 throws.
  if (!(now - MOD_GetFloat(v, IOTHROW_C_LastThrow) >= 1.0f / rate)) return MOD_C_Done;
  // Set before a projectile is found, so a turn with an empty pool is used up and waits a full
  // interval again. Taking the current time, not last + interval, means late runs are not made up
  // for by quick throws.
  MOD_SetFloat(v, IOTHROW_C_LastThrow, now);

  OBJ_tdst_GameObject* origin = Obj(v, IOTHROW_C_Origin);
  OBJ_tdst_GameObject* projectile = nullptr;
  // The first due throw makes all five copies at once and throws the last one made. Created counts
  // copies and is never lowered, so no more than five are made; if copying breaks off, the next
  // due throw makes the rest.
  if (MOD_GetInt(v, IOTHROW_C_Created) < IOTHROW_C_NbProjectiles) {
    OBJ_tdst_GameObject* source = Obj(v, IOTHROW_C_Template);
    if (!source) AIC_ReportError("IO_ObjectThrower : no template", thrower);
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    while (source && MOD_GetInt(v, IOTHROW_C_Created) < IOTHROW_C_NbProjectiles) {
      const i32 free = FreeSlot(v, IOTHROW_C_Pool);
      if (free < 0) break;
      OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(source, &zero, origin ? origin : thrower);
      if (!copy) break;
      AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
      SetObj(v, Slot(IOTHROW_C_Pool, free), copy);
      MOD_SetInt(v, IOTHROW_C_Created, MOD_GetInt(v, IOTHROW_C_Created) + 1);
      projectile = copy;
    }
  } else {
    // The first filled slot is taken. With all five in flight there is none, and this turn throws
    // nothing.
    for (i32 k = 0; k < IOTHROW_C_NbProjectiles && !projectile; ++k) projectile = Obj(v, Slot(IOTHROW_C_Pool, k));
  }
  if (!projectile || !origin) return MOD_C_Done;

  // The start point: beside the origin, in one of the four ranges.
  const i32 spot = AI_EvalFunc_MATHRandInt_C(0, 4);
  // One fraction serves all axes, so the point lies on the line between the two corners. Spot 0
  // with f 0.5 and spread 2 gives x (-1 - 0.25) * 2 = -2.5 and y (2 + 0.5) * 2 = 5, added to the
  // origin's position along the world axes.
  const float f = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
  const MATH_tdst_Vector& a = kSpots[spot][0];
  const MATH_tdst_Vector& b = kSpots[spot][1];
  const float spread = MOD_GetFloat(v, IOTHROW_C_Spread);
  const MATH_tdst_Vector from = Position(origin);
  const MATH_tdst_Vector start{from.x + (a.x + f * (b.x - a.x)) * spread, from.y + (a.y + f * (b.y - a.y)) * spread,
                               from.z + (a.z + f * (b.z - a.z)) * spread};
  // The direction: toward the target, else against the origin's sight.
  OBJ_tdst_GameObject* target = Obj(v, IOTHROW_C_Target);
  MATH_tdst_Vector d{};
  if (target) {
    const MATH_tdst_Vector to = Position(target);
    // Measured from the origin, not from the start point beside it.
    d = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A target exactly at the origin has length 0; the test avoids the division and leaves the
    // direction zero.
    if (n > 0.0f) d = {d.x / n, d.y / n, d.z / n};
  } else {
    MATH_tdst_Vector s{};
    AI_EvalFunc_OBJGetSight_C(origin, &s);
    d = {-s.x, -s.y, -s.z};
  }
  const float distance = MOD_GetFloat(v, IOTHROW_C_Distance);
  // The projectile is placed ahead of the start point and 1 higher: start (-2.5, 5, 0), direction
  // (0, 1, 0) and distance 3 give (-2.5, 8, 1). With a target, its height replaces the computed
  // one.
  MATH_tdst_Vector at{start.x + d.x * distance, start.y + d.y * distance, start.z + 1.0f + d.z * distance};
  if (target) at.z = Position(target).z;
  if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) AI_EvalFunc_OBJSetPosition_C(projectile, &at);
  // The sight is set against the flight direction, the same convention by which the origin's sight
  // was reversed above.
  const MATH_tdst_Vector back{-d.x, -d.y, -d.z};
  const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_OBJSetSightAndBanking_C(projectile, &back, &up);
  // Taken out of the pool before it enters the flying list, so it is never in both and cannot be
  // picked again in flight. With five projectiles at most, each in one slot, the flying list has
  // room.
  for (i32 k = 0; k < IOTHROW_C_NbProjectiles; ++k)
    if (Obj(v, Slot(IOTHROW_C_Pool, k)) == projectile) MOD_SetObjectWord(v, Slot(IOTHROW_C_Pool, k), 0);
  const i32 free = FreeSlot(v, IOTHROW_C_Flying);
  if (free >= 0) SetObj(v, Slot(IOTHROW_C_Flying, free), projectile);
  IO_ObjectThrower_SendLaunch(thrower, projectile, kLaunchSpeed, kLaunchHeight, &start);
  return MOD_C_Done;
}

void IO_ObjectThrower_SendLaunch(OBJ_tdst_GameObject* thrower, OBJ_tdst_GameObject* projectile, float a, float b,
                                 const MATH_tdst_Vector* start) {
  MOD_LogCall("IO_ObjectThrower_SendLaunch %u %u", plat::PtrToWord(thrower), plat::PtrToWord(projectile));
  // The variables are read from the thrower's own instance through this frame, not from whichever
  // instance is current at the call.
  MOD_ProcFrame frame(thrower);
  const u8* v = IO_ObjectThrower_Vars(frame.Instance());
  if (!v || !projectile) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kSwitchId;
  m.i_Type = IOTHROW_C_LaunchType;
  m.i_Value = IOTHROW_C_LaunchValue;
  m.pst_Sender = thrower;
  m.st_Vector1 = {MOD_GetFloat(v, IOTHROW_C_LaunchA), MOD_GetFloat(v, IOTHROW_C_LaunchB), 0.0f};
  // The start point, not the place the projectile was moved to. The pointer is read without a
  // test, so it must not be null.
  m.st_Vector2 = *start;
  m.f_Float1 = a;
  m.f_Float2 = b;
  AI_EvalFunc_MSGSend_C(projectile, &m);
}
