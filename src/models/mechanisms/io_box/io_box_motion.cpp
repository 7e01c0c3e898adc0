// The movable box's motion on track 2: the push step, the faces it is blocked
// against, the dust it drags, and for a dynamic box the tip over a ledge, the
// fall, the landing and the upright check.
#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_box/io_box.h"
#include "models/mechanisms/io_box/io_box_refs.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/level/timed_queue/timed_queue.h"

using namespace iobox;

namespace {

constexpr float kSpeed = 2.0f, kLinger = 2.0f;
constexpr float kMovedEnough = 0.01f, kAxis = 0.707f, kAcross = 0.707107f;
constexpr i32 kUserFlagActor = 0x2;

bool IsNull(const MATH_tdst_Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
u32 FaceAt(i32 i) { return IOBOX_C_BlockingObjects + 4 + 4 * static_cast<u32>(i); }

// The face along n kept (the others cleared): the box moved away from them.
void KeepFaceOfMotion(OBJ_tdst_GameObject* box, u8* v, const MATH_tdst_Vector& n) {
  MATH_tdst_Vector s{0, 0, 0}, x{0, 0, 0}, z{0, 0, 0};
  AI_EvalFunc_OBJGetSight_C(box, &s);
  AI_EvalFunc_OBJGetHorizontal_C(box, &x);
  AI_EvalFunc_OBJGetBanking_C(box, &z);
  i32 keep;
  const float dz = MATH_DotProduct(&n, &z), ds = MATH_DotProduct(&n, &s);
  if (std::fabs(dz) >= kAxis)
    keep = dz >= 0.0f ? 4 : 5;
  else if (std::fabs(ds) >= kAxis)
    keep = ds >= 0.0f ? 0 : 1;
  else
    keep = MATH_DotProduct(&n, &x) >= 0.0f ? 2 : 3;
  for (i32 i = 0; i < IOBOX_C_NbFaces; ++i)
    if (i != keep) MOD_SetObjectWord(v, FaceAt(i), 0);
}

// The bottom of zone 0 (its centre lowered by its size), when the zone exists.
bool ZoneBottom(OBJ_tdst_GameObject* box, MATH_tdst_Vector* out) {
  if (!AI_EvalFunc_COLZDEExists_C(box, 0)) return false;
  AI_EvalFunc_COLZDEGetCenter_C(box, 0, out);
  out->z -= AI_EvalFunc_COLZDEGetSize_C(box, 0);
  return true;
}

// The move ends: dynamics off, state 0, track 2 empty.
void Rest(OBJ_tdst_GameObject* box, u8* v) {
  DynamicsOff(box);
  MOD_SetInt(v, IOBOX_C_MoveState, 0);
  AI_EvalFunc_AITrackStop_C(2);
}

}  // namespace

void IO_Box_fn_PushStep(OBJ_tdst_GameObject* box, i32* finished) {
  MOD_ProcFrame frame(box);
  u8* v = IO_Box_Vars(frame.Instance());
  if (!v) return;
  *finished = 0;
  if (MOD_GetInt(v, IOBOX_C_Pushing) == 0) return;
  const float linger = MOD_GetFloat(v, IOBOX_C_PushLinger);
  if (linger > 0.0f) {
    const float left = linger - AI_EvalFunc_TIMEGetDt_C();
    MOD_SetFloat(v, IOBOX_C_PushLinger, left);
    if (left < 0.0f) {
      MOD_SetInt(v, IOBOX_C_Pushing, 0);
      *finished = 1;
    }
    return;
  }
  const float old = MOD_GetFloat(v, IOBOX_C_PushTravelled), distance = MOD_GetFloat(v, IOBOX_C_PushDistance);
  float now = old + kSpeed * AI_EvalFunc_TIMEGetDt_C();
  if (now >= distance) {
    now = distance;
    MOD_SetFloat(v, IOBOX_C_PushLinger, kLinger);
  }
  MATH_tdst_Vector d;
  MOD_GetVector(v, IOBOX_C_PushDirection, &d);
  MATH_tdst_Vector step{d.x * (now - old), d.y * (now - old), d.z * (now - old)};
  if (AI_EvalFunc_OBJGetFather_C(box)) {
    // On a carrier the hierarchy pass rebuilds the box's place from its
    // local matrix: the step goes there too, or the box would not move.
    MATH_tdst_Vector to = PositionOf(box);
    MATH_AddEqualVector(&to, &step);
    AI_EvalFunc_OBJSetPosition_C(box, &to);
  } else {
    AI_EvalFunc_OBJMove_C(box, &step);
  }
  MOD_SetFloat(v, IOBOX_C_PushTravelled, now);
}

void IO_Box_fn_UpdateBlockedFaces(OBJ_tdst_GameObject* box) {
  MOD_ProcFrame frame(box);
  u8* v = IO_Box_Vars(frame.Instance());
  if (!v) return;
  const MATH_tdst_Vector here = PositionOf(box);
  MATH_tdst_Vector before;
  MOD_GetVector(v, IOBOX_C_PreviousPosition, &before);
  const MATH_tdst_Vector m{here.x - before.x, here.y - before.y, 0.0f};
  if (MATH_NormVector(&m) > kMovedEnough) {
    MATH_tdst_Vector n;
    MATH_NormalizeVector(&n, &m);
    KeepFaceOfMotion(box, v, n);
  }
  MATH_tdst_Vector s{0, 0, 0}, x{0, 0, 0}, z{0, 0, 0};
  AI_EvalFunc_OBJGetSight_C(box, &s);
  AI_EvalFunc_OBJGetHorizontal_C(box, &x);
  AI_EvalFunc_OBJGetBanking_C(box, &z);
  const MATH_tdst_Vector directions[IOBOX_C_NbFaces] = {s, {-s.x, -s.y, -s.z}, x, {-x.x, -x.y, -x.z},
                                                         z, {-z.x, -z.y, -z.z}};
  OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
  for (i32 i = 0; i < IOBOX_C_NbFaces; ++i) {
    OBJ_tdst_GameObject* o = AI_EvalFunc_COLGetReportAgainst_C(box, &directions[i], 0.7071f, nullptr);
    if (o && o != main) MOD_SetObjectWord(v, FaceAt(i), plat::PtrToWord(o));
  }
  // The report on a surface with flag 512 (its index selects it), else the ground report.
  i32 report = AI_EvalFunc_COLFindReportBySurface_C(box, 128, 512);
  if (report == -1) report = AI_EvalFunc_COLHasReport_C(box, 64) ? 64 : 0;
  if (report == 0) return;
  OBJ_tdst_GameObject* o = AI_EvalFunc_COLGetReportOther_C(box, report);
  if (!o || AI_EvalFunc_COLZDEGetSize_C(o, 2) >= 1.0f) return;
  AI_tdst_Message msg = MOD_NewMessage();
  msg.pst_Sender = box;
  msg.i_Id = 1;
  msg.i_Type = 20;
  AI_EvalFunc_MSGSend_C(o, &msg);
  for (i32 i = 0; i < IOBOX_C_NbFaces; ++i)
    if (MOD_GetObjectWord(v, FaceAt(i)) == plat::PtrToWord(o)) MOD_SetObjectWord(v, FaceAt(i), 0);
}

void IO_Box_fn_UpdateDragEffect(OBJ_tdst_GameObject* box) {
  MOD_ProcFrame frame(box);
  u8* v = IO_Box_Vars(frame.Instance());
  if (!v) return;
  const Refs& refs = Resolved();
  if (!AI_EvalFunc_COLHasReport_C(box, 64)) {
    EffectsOff(v);
    return;
  }
  const i32 surface = AI_EvalFunc_COLGetReportSurfaceFlags_C(box, 64);
  MATH_tdst_Vector p{0.0f, 0.0f, 0.0f};
  if (MOD_GetInt(v, IOBOX_C_Dynamic) == 0)
    p = PositionOf(box);
  else if (!ZoneBottom(box, &p))
    p = {0.0f, 0.0f, 0.0f};
  const MATH_tdst_Vector hero = PositionOf(MOD_Object(refs.hero));
  MATH_tdst_Vector h{hero.x - p.x, hero.y - p.y, hero.z - p.z};
  AI_EvalFunc_MATHVecNormalizeXY_C(&h);
  const MATH_tdst_Vector here = PositionOf(box);
  MATH_tdst_Vector before;
  MOD_GetVector(v, IOBOX_C_PreviousPosition, &before);
  MATH_tdst_Vector m{here.x - before.x, here.y - before.y, 0.0f};
  if (IsNull(m)) {
    EffectsOff(v);
    return;
  }
  MATH_NormalizeVector(&m, &m);
  const float a = MOD_GetFloat(v, IOBOX_C_LengthA), b = MOD_GetFloat(v, IOBOX_C_LengthB);
  const float grabbed = MOD_GetFloat(v, IOBOX_C_GrabbedLength);
  const float facing = std::fabs(MATH_DotProduct(&m, &h));
  float along = a, across = b;
  if ((facing > kAcross && grabbed == a) || (facing <= kAcross && grabbed != a)) {
    along = b;
    across = a;
  }
  p = {p.x - m.x * along / 2.0f, p.y - m.y * along / 2.0f, p.z - m.z * along / 2.0f};
  if (surface & 0x10) {
    if (OBJ_tdst_GameObject* effect = MOD_Object(MOD_GetObjectWord(v, IOBOX_C_SurfaceEffect))) {
      p.z += 0.5f;
      SwitchOn(effect);
      AI_EvalFunc_OBJSetPosition_C(effect, &p);
    }
    return;
  }
  p.z += 0.1f;
  if (OBJ_tdst_GameObject* dust = MOD_Object(refs.dust)) {
    SwitchOn(dust);
    AI_EvalFunc_GROSetParam_C(dust, 1, across * 0.4f);
    AI_EvalFunc_GROSetParam_C(dust, 2, 0.1f);
    AI_EvalFunc_OBJSetPosition_C(dust, &p);
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJOrientBySight_C(dust, &m, &up);
  }
}

int IO_Box_Move() {
  OBJ_tdst_GameObject* box = AI_gpst_CurrentGameObject;
  u8* v = IO_Box_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  DynamicsOn(box);
  i32 finished = 0;
  IO_Box_fn_PushStep(box, &finished);
  IO_Box_fn_UpdateBlockedFaces(box);
  IO_Box_fn_UpdateDragEffect(box);
  const MATH_tdst_Vector here = PositionOf(box);
  MOD_SetVector(v, IOBOX_C_PreviousPosition, &here);
  OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(box);
  if (MOD_GetInt(v, IOBOX_C_Dynamic) != 0 && Overhangs(box)) {
    if (father) EffectsOff(v);
    IO_Box_fn_ClearBlockedFaces(box);
    IO_Box_fn_NotifyTargets(box, 0);
    MOD_SetInt(v, IOBOX_C_Pushing, 0);
    MOD_SetFloat(v, IOBOX_C_PushLinger, 0.0f);
    MOD_SetInt(v, IOBOX_C_MoveState, 1);
    Tarvek_ReleaseGrabbedObject(MOD_Object(refs.hero));
    AI_EvalFunc_DYNSetPartWord_C(box, 1.0f);
    AI_EvalFunc_AITrackCurChange_C(refs.tip);
    return MOD_C_Done;
  }
  if (finished == 1 && !father) {
    Rest(box, v);
    return MOD_C_Done;
  }
  if (!father) return MOD_C_Done;
  if (MOD_GetInt(v, IOBOX_C_DetachByDistance) != 0) {
    MATH_tdst_Vector start;
    MOD_GetVector(v, IOBOX_C_StartPosition, &start);
    if (MATH_Distance(&start, &here) >= MOD_GetFloat(v, IOBOX_C_DetachDistance)) {
      AI_tdst_Message m = MOD_NewMessage();
      m.pst_Sender = father;
      m.pst_Object = box;
      m.i_Id = 2;
      m.i_Type = 202;
      AI_EvalFunc_MSGSend_C(father, &m);
      AI_EvalFunc_OBJDetachFather_C(box);
      IO_Box_fn_ClearBlockedFaces(box);
      IO_Box_fn_NotifyTargets(box, 0);
      AI_EvalFunc_AITrackStop_C(2);
    }
  }
  if (OBJ_tdst_GameObject* watched = MOD_Object(MOD_GetObjectWord(v, IOBOX_C_WatchedObject))) {
    const MATH_tdst_Vector w = PositionOf(watched);
    const float d = MATH_Distance(&here, &w), limit = MOD_GetFloat(v, IOBOX_C_WatchDistance);
    const bool beyond = MOD_GetInt(v, IOBOX_C_WatchBeyond) != 0;
    if ((!beyond && d < limit) || (beyond && d > limit)) {
      IO_Box_fn_NotifyTargets(box, 0);
      MOD_SetObjectWord(v, IOBOX_C_WatchedObject, 0);
    }
  }
  return MOD_C_Done;
}

int IO_Box_Tip() {
  OBJ_tdst_GameObject* box = AI_gpst_CurrentGameObject;
  u8* v = IO_Box_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  const i32 state = MOD_GetInt(v, IOBOX_C_MoveState);
  if (state != 1 && state != 2) AIC_ReportError("", box);
  DynamicsOn(box);
  const bool dynamic = MOD_GetInt(v, IOBOX_C_Dynamic) != 0;
  if (state == 1) {
    if (AI_EvalFunc_COLHasReport_C(box, 64)) {
      MATH_tdst_Vector speed{0, 0, 0}, turn{0, 0, 0};
      AI_EvalFunc_DYNGetSpeed_C(box, &speed);
      AI_EvalFunc_DYNGetTurn_C(box, &turn);
      if (IsNull(speed) && IsNull(turn) && !(dynamic && Overhangs(box))) {
        MOD_SetInt(v, IOBOX_C_MoveState, 0);
        AI_EvalFunc_AITrackStop_C(2);
      }
    } else {
      AI_EvalFunc_DYNSetPartWord_C(box, 0.0f);
      MOD_SetInt(v, IOBOX_C_MoveState, 2);
    }
  } else if (state == 2) {
    OBJ_tdst_GameObject* ground = AI_EvalFunc_COLGetReportOther_C(box, 64);
    if (!ground) return MOD_C_Done;
    if (dynamic && Overhangs(box)) {
      MOD_SetInt(v, IOBOX_C_MoveState, 1);
    } else if (AI_EvalFunc_OBJGetUserFlags_C(ground) & kUserFlagActor) {
      const MATH_tdst_Vector here = PositionOf(box);
      Actor_Manager_fn_Repulse_At(MOD_Object(refs.registry), MOD_Object(refs.hero), &here, 1.3f, 0.1f, 100.0f,
                                  -3.0f, 3.0f);
    } else {
      MOD_LogCall("AI_EvalFunc_DYNSettleOnGround_C %u", plat::PtrToWord(box));
      AI_EvalFunc_DYNSettleOnGround_C(box);
      SetTrack2(refs.fall);
    }
  }
  return MOD_C_Done;
}

int IO_Box_Fall() {
  OBJ_tdst_GameObject* box = AI_gpst_CurrentGameObject;
  u8* v = IO_Box_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& refs = Resolved();
  const i32 state = MOD_GetInt(v, IOBOX_C_MoveState);
  if (state != 2 && state != 3) AIC_ReportError("", box);
  if (AI_EvalFunc_OBJGetFather_C(box)) AIC_ReportError("", box);
  DynamicsOn(box);
  MOD_LogCall("AI_EvalFunc_DYNSettleOnGround_C %u", plat::PtrToWord(box));
  AI_EvalFunc_DYNSettleOnGround_C(box);
  if (!AI_EvalFunc_COLHasReport_C(box, 64)) return MOD_C_Done;
  if (state == 2) {
    MATH_tdst_Vector bottom{0, 0, 0};
    if (MOD_GetInt(v, IOBOX_C_Dynamic) != 0 && ZoneBottom(box, &bottom)) {
      if (AI_EvalFunc_COLGetReportSurfaceFlags_C(box, 64) & 0x10) {
        const MATH_tdst_Vector at{bottom.x, bottom.y, bottom.z + 0.25f};
        if (OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(MOD_Object(refs.splash), &at, box))
          TimedQueue_ScaleVectors(copy, 2.0f);
      } else {
        const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f};
        for (i32 i = 0; i < 4; ++i) {
          const float x = AI_EvalFunc_MATHRandFloat_C(-1.2f, 1.2f);
          const float y = AI_EvalFunc_MATHRandFloat_C(-1.2f, 1.2f);
          const MATH_tdst_Vector at{bottom.x + x, bottom.y + y, bottom.z};
          MOD_LogCall("Global_fn_GenerateEnvironmentParticles %u 0 1 %.9g %.9g %.9g %.9g %.9g %.9g", refs.global,
                      static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z),
                      static_cast<double>(down.x), static_cast<double>(down.y), static_cast<double>(down.z));
          Global_fn_GenerateEnvironmentParticles(MOD_Object(refs.global), 0, 1, &at, &down);
        }
      }
    }
    MOD_LogCall("AI_EvalFunc_SNDPlay_C %u 2 %u", plat::PtrToWord(box), refs.landing);
    AI_EvalFunc_SNDPlay_C(box, 2, refs.landing);
  }
  MOD_SetInt(v, IOBOX_C_MoveState, 3);
  if (AI_EvalFunc_COLIsAtRest_C(box)) Rest(box, v);
  return MOD_C_Done;
}

int IO_Box_DelayedFall() {
  OBJ_tdst_GameObject* box = AI_gpst_CurrentGameObject;
  u8* v = IO_Box_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (MOD_GetFloat(v, IOBOX_C_FallRequestTime) + MOD_GetFloat(v, IOBOX_C_FallDelay) < AI_EvalFunc_TIMEGet_C()) {
    DynamicsOn(box);
    SetTrack2(Resolved().fall);
  }
  return MOD_C_Done;
}

int IO_Box_KeepUpright() {
  OBJ_tdst_GameObject* box = AI_gpst_CurrentGameObject;
  u8* v = IO_Box_Vars(AI_gpst_CurrentInstance);
  if (!v || MOD_GetInt(v, IOBOX_C_Dynamic) == 0) return MOD_C_Done;
  MATH_tdst_Vector turn{0, 0, 0};
  AI_EvalFunc_DYNGetTurn_C(box, &turn);
  if (IsNull(turn)) AI_EvalFunc_DYNTurnUpright_C(box);
  return MOD_C_Done;
}
