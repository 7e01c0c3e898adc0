// The soldier's per-frame update: what it knows of itself and its target,
// the frame's bookkeeping procedures, the turn, and its reactions to
// touching walls, other soldiers and fighters.
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

// Brings one soldier up to date each frame, in stages that stop early when the rest does not
// apply. Position checks, the standstill check and the effect procedures run first, even for a
// dead soldier; a locked scene, a long fall or undrawn weapons then end the frame. The remaining
// part clears the last hurt, turns the soldier, reacts to its contact report and measures the
// target. Later stages rely on earlier ones through the shared variables, so their order matters.
constexpr u32 kSoldierModelKey = 0x0800146eu;
constexpr i32 kMarkedCell = 32;
constexpr i32 kGroundReport = 64, kContactReport = 128;
// Both are seconds: standing still for the first drops the current path, going without ground for
// the second kills.
constexpr float kStillLimit = 20.0f, kFallOut = 10.0f;
constexpr V kZero{0.0f, 0.0f, 0.0f};

float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
bool Same(const V& a, const V& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
float Length(const V& a) { return std::sqrt(Dot(a, a)); }
float Now() { return AI_EvalFunc_TIMEGet_C(); }

AI_tdst_Model* SoldierModel() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Model* s_model = nullptr;
  // The model is looked up again only when the stamp asks for it; the result is shared by all
  // soldiers.
  if (s_stamp.MustResolve()) s_model = MOD_ResolveModel(kSoldierModelKey);
  return s_model;
}

bool MessageWaits(OBJ_tdst_GameObject* o, i32 id, i32 type) {
  const AI_tdst_MessageBox* box = AI_MessageBoxOf(o);
  if (!box) return false;
  const i32 n = box->i_Count < 0 ? 0 : box->i_Count > AI_C_BoxSlots ? AI_C_BoxSlots : box->i_Count;
  for (i32 i = 0; i < n; ++i)
    if (box->ast_Messages[i].i_Id == id && box->ast_Messages[i].i_Type == type) return true;
  return false;
}

// The push away from the contact point, a little along the own sight.
void PushAway(const Soldier& s, float seconds, float speed) {
  V d = Sub(s.Vec(v_Position), s.Vec(v_PushPoint));
  V n = kZero;
  AI_EvalFunc_MATHVecNormalize_C(&d, &n);
  const V sight = s.Vec(v_Sight);
  // The sight term outweighs the unit vector away from the contact. With sight (1, 0, 0), a
  // contact at the side giving (0, 1, 0) yields (2.5, 1, 0), and one straight ahead giving (-1, 0,
  // 0) yields (1.5, 0, 0). The result is not of unit length.
  const V dir{n.x + 2.5f * sight.x, n.y + 2.5f * sight.y, n.z + 2.5f * sight.z};
  SandMan_fn_StartPush(s.o, &dir, seconds, speed);
}

void Contacts(const Soldier& s) {
  OBJ_tdst_GameObject* o = s.o;
  if (!AI_EvalFunc_COLHasReport_C(o, kContactReport) || s.Int(b_DodgeMove) != 0) return;
  OBJ_tdst_GameObject* w = AI_EvalFunc_COLGetReportOther_C(o, kContactReport);
  if (!w) return;
  V point = kZero, normal = kZero;
  AI_EvalFunc_COLGetReportPoint_C(o, kContactReport, &point);
  AI_EvalFunc_COLGetReportNormal_C(o, kContactReport, &normal);
  const i32 user = AI_EvalFunc_OBJGetUserFlags_C(w);
  // An object with neither of the two low user flags counts as a wall: the contact is only
  // recorded and causes no push.
  if (!(user & 0x3)) {
    s.SetFloat(f_LastWallTime, Now());
    s.SetVec(v_WallPoint, point);
    s.SetVec(v_WallNormal, normal);
    return;
  }
  s.SetVec(v_WallPoint, kZero);
  s.SetVec(v_WallNormal, kZero);
  s.SetInt(b_DodgeMove, 0);
  // Touching the target causes no push, just the flag that Update cleared right before this call.
  if (w == s.Obj(o_Target)) {
    s.SetInt(b_StopOnBlock, 1);
    return;
  }
  if (SoldierModel() && AI_EvalFunc_AIHasModel_C(w, SoldierModel())) {
    // The start time changes only with a new pusher, so repeated contact with the same soldier
    // keeps the time of its first touch.
    if (s.Obj(o_LastPusher) != w) {
      s.SetInt(o_LastPusher, static_cast<i32>(plat::PtrToWord(w)));
      s.SetFloat(f_PushStartTime, Now());
    }
    s.SetVec(v_PushNormal, normal);
    s.SetVec(v_PushPoint, point);
    PushAway(s, 0.2f, 15.0f);
    return;
  }
  s.SetVec(v_PushNormal, normal);
  s.SetVec(v_PushPoint, point);
  if (user & 0x2) {
    i32 rating = 0;
    ActorModels_GetActionFromHero(sandman::References().actorList, &rating, w);
    if (rating == 8192) return;
    V at = kZero, wSight = kZero;
    AI_EvalFunc_OBJGetPosition_C(w, &at);
    AI_EvalFunc_OBJGetSight_C(w, &wSight);
    const V sight = s.Vec(v_Sight);
    // a is negative when the other one stands ahead; b compares the two sights. The limits are the
    // cosines of 115 and 45 degrees. Someone ahead and facing the soldier pushes it, someone ahead
    // but turned further away only stamps f_FaceContactTime, and someone behind pushes if looking
    // within 45 degrees of the same way.
    const float a = Dot(Sub(s.Vec(v_Position), at), sight), b = Dot(wSight, sight);
    if (a < 0.0f && b < -0.422618f)
      PushAway(s, 0.2f, 10.0f);
    else if (a < 0.0f)
      s.SetFloat(f_FaceContactTime, Now());
    else if (b > 0.707107f)
      PushAway(s, 0.2f, 10.0f);
    return;
  }
  // Reached with user flag 0x1 but not 0x2: a shorter and much weaker push.
  PushAway(s, 0.15f, 1.0f);
}

void TargetGeometry(const Soldier& s) {
  OBJ_tdst_GameObject* o = s.o;
  const bool every = s.Int(b_CheckEveryFrame) != 0;
  // Setting the same target again refreshes v_TargetPos. The target is read anew afterwards
  // because the call may have changed it.
  SandMan_fn_SetTarget(o, s.Obj(o_Target));
  OBJ_tdst_GameObject* target = s.Obj(o_Target);
  if (!target) return;
  SandMan_fn_UpdateDodge(o);
  V speed = kZero;
  AI_EvalFunc_DYNGetSpeed_C(target, &speed);
  if (every || AI_EvalFunc_AIEvery11Frames_C(o)) SandMan_fn_SmoothSpeed(o, &speed);
  const V here = s.Vec(v_Position), there = s.Vec(v_TargetPos);
  // The own point is lifted to the target's height, which leaves the horizontal distance: from (0,
  // 0, 0) to (3, 4, 2) it is 5, with a height difference of 2.
  s.SetFloat(f_TargetDistXY, Length(Sub(V{here.x, here.y, there.z}, there)));
  s.SetFloat(f_TargetHeightDiff, std::fabs(there.z - here.z));
  s.SetFloat(f_TargetSpeed, Length(speed));
  if (every || AI_EvalFunc_AIEvery5Frames_C(o)) {
    const V to = s.Vec(v_ToTarget);
    SandMan_fn_SmoothMoveDir(o, &to);
  }
  if ((every || AI_EvalFunc_AIEvery2Frames_C(o)) && s.Int(i_SpecialState) == 0 &&
      !AI_EvalFunc_ACTTestNextItemFlags_C(o, 4))
    SandMan_fn_UpdateLayoutPlacement(o);
  V d = Sub(s.Vec(v_TargetPos), s.Vec(v_LayoutSlotPos));
  AI_EvalFunc_MATHVecNormalizeXY_C(&d);
  const V t = s.Vec(v_ToTargetDir);
  // The cosine nears 1 when the slot and the soldier see the target in the same direction; the z
  // of the cross product below tells on which side the soldier is off.
  s.SetFloat(f_SlotCos, Dot(d, t));
  s.SetVec(v_SlotCross, V{d.y * t.z - d.z * t.y, d.z * t.x - d.x * t.z, d.x * t.y - d.y * t.x});
}

void Update(const Soldier& s) {
  OBJ_tdst_GameObject* o = s.o;
  SandMan_fn_PushOutOfBlockedCell(o);
  SandMan_fn_CheckAllowedZone(o);
  V at = kZero;
  AI_EvalFunc_OBJGetPosition_C(o, &at);
  // v_Position still holds the last frame's value here, so this must stay ahead of
  // SandMan_fn_ReadSurroundings. On a marked cell the older position is kept.
  if (AI_EvalFunc_GRIDGetGridCount_C() <= 0 || AI_EvalFunc_GRIDGetCellValue_C(o, &at) != kMarkedCell)
    s.SetVec(v_LastFreePos, s.Vec(v_Position));
  SandMan_fn_ReadSurroundings(o);
  const i32 cls = s.Int(i_BehaviorClass);
  const bool dead = s.Int(i_Life) == 0;
  // Moving, either of these two behaviour classes, death and a locked scene restart the standstill
  // clock. Otherwise 20 seconds without movement in special state 0 drop the path and the move
  // order, freeing a stuck soldier.
  if (!Same(s.Vec(v_LastFreePos), s.Vec(v_Position)) || cls == 8192 || cls == 4096 || dead || sandman::SceneLocked()) {
    s.SetFloat(f_LastMoveTime, Now());
  } else if (s.Int(i_SpecialState) == 0 && AI_EvalFunc_TIMEElapsed_C(s.Float(f_LastMoveTime), kStillLimit)) {
    s.SetInt(i_PathIndex, -1);
    s.SetInt(b_DodgeMove, 0);
    s.SetFloat(f_LastMoveTime, Now());
    SandMan_fn_CancelGoto(o);
  }
  SandMan_fn_UpdateMoveFlags(o);
  SandMan_fn_UpdateTeleportRequest(o);
  AI_EvalFunc_DYNSetFlags_C(o, 0x800000, 0);
  SandMan_fn_UpdateFastForwardDelay(o);
  SandMan_fn_UpdateTimeScale(o);
  SandMan_fn_UpdateTeleportFx(o);
  SandMan_fn_UpdateScreenPulse(o);
  SandMan_fn_UpdateMound(o);
  SandMan_fn_UpdateSliceBeam(o);
  SandMan_fn_UpdateWeaponFade(o);
  SandMan_fn_UpdatePush(o);
  SandMan_fn_UpdateWounds(o);
  SandMan_fn_UpdateAnimFrequency(o);
  if (dead) return;
  if (sandman::SceneLocked()) {
    // The air time needs the old f_LandTime, so it comes first: landed at 12.0 and now at 12.5
    // gives 0.5. Stamping the landing then keeps a long scene from counting towards the fall
    // limit.
    s.SetFloat(f_AirTime, Now() - s.Float(f_LandTime));
    s.SetFloat(f_LandTime, Now());
    return;
  }
  if (!AI_EvalFunc_COLHasReport_C(o, kGroundReport) && AI_EvalFunc_TIMEElapsed_C(s.Float(f_LandTime), kFallOut)) {
    SandMan_fn_FallDeath(o);
    return;
  }
  if (!s.Int(b_WeaponsDrawn)) return;
  const bool every = s.Int(b_CheckEveryFrame) != 0;
  s.SetFloat(f_AnimSpeedFactor, 1.0f);
  SandMan_fn_ClearHurt(o);
  SandMan_fn_CheckGotoReached(o);
  if (AI_EvalFunc_AIEvery5Frames_C(o)) {
    SandMan_fn_UpdateBlockWish(o);
    SandMan_fn_UpdateAttackWish(o);
  }
  // Turns with the limits left by the previous frame, since SandMan_fn_UpdateTurnSpeeds runs after
  // it.
  SandMan_fn_UpdateTurning(o);
  SandMan_fn_UpdateStance(o, 1, 2);
  SandMan_fn_UpdateTurnSpeeds(o, AI_EvalFunc_ACTTestItemFlags_C(o, 1));
  SandMan_fn_CheckHitSequenceTimeout(o);
  SandMan_fn_UpdateCellMark(o);
  if (MessageWaits(o, 2, 557)) SandMan_fn_ClearTarget(o, nullptr);
  if (every || AI_EvalFunc_AIEvery5Frames_C(o)) SandMan_fn_ScanAllies(o);
  s.SetInt(b_StopOnBlock, 0);
  Contacts(s);
  if (s.Word(o_Target)) TargetGeometry(s);
  // Cleared after one complete pass, so setting it makes the spread-out checks run together once.
  // The early returns above leave it set for a later frame.
  s.SetInt(b_CheckEveryFrame, 0);
}

}  // namespace

int SandMan_bhv_Update() {
  OBJ_tdst_GameObject* soldier = AI_gpst_CurrentGameObject;
  MOD_ProcFrame frame(soldier);
  const Soldier s{soldier, sandman::SoldierVars(frame)};
  if (s.v) Update(s);
  return MOD_C_Done;
}
