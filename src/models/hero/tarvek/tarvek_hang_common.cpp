/*
 * Finds the edge or carrier a hanging hero holds and keeps the camera, the carrier and the stick
 * reading in step with it. NearestEdge reads detection list 0, which its caller must have filled,
 * stores the edge's flags in the hero's variables and gets the hold point from OntoEdgeLine.
 * FollowCarrier needs a non-null carrier, which Carrier returns only when the model matches. The
 * small wrappers turn calls with an out-parameter into return values.
 */
#include "models/hero/tarvek/tarvek_hang_common.h"

#include "ai/interp/ai_records.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/companion/selun/selun.h"
#include "models/mechanisms/swing_pole/swing_pole.h"
#include "sound/sndi/sndi.h"

namespace tarvek_hang {

i32 JustPressed(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button) {
  i32 r = 0;
  Tarvek_fn_bIsButtonJustPressed(hero, v->i_PadIndex, button, &r);
  return r;
}

i32 Down(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button) {
  i32 r = 0;
  Tarvek_fn_iIsButtonDown(hero, v->i_PadIndex, button, &r);
  return r;
}

i32 PressedWithin(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button, float seconds) {
  i32 r = 0;
  Tarvek_fn_bWasButtonPressedWithin(hero, v->i_PadIndex, button, seconds, &r);
  return r;
}

V Position(OBJ_tdst_GameObject* o) {
  V p;
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

V Sight(OBJ_tdst_GameObject* o) {
  V s;
  AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}

void SetPosition(OBJ_tdst_GameObject* o, const V& p) { AI_EvalFunc_OBJSetPosition_C(o, &p); }

void Face(OBJ_tdst_GameObject* o, const V& sight) { AI_EvalFunc_OBJOrientBySight_C(o, &sight, &kUp); }

V HangOffsetWorld(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v) {
  V w;
  AI_EvalFunc_MATHLocalToGlobal_C(hero, &v->v_HangOffset, &w);
  return w;
}

V HangPoint(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v) {
  return Add(Position(hero), HangOffsetWorld(hero, v));
}

OBJ_tdst_GameObject* Carrier(const Tarvek_tdst_Vars* v, AI_tdst_Model* carrierModel) {
  if (!carrierModel || !v->o_InteractionObject.ul_Word) return nullptr;
  AI_tdst_Instance* instance = AIC_GetObjectInstance(v->o_InteractionObject.ul_Word);
  if (!instance || instance->pst_Model.get() != carrierModel) return nullptr;
  return v->o_InteractionObject.Get();
}

void FollowCarrier(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, OBJ_tdst_GameObject* carrier) {
  // The carrier's swing axis: its variable +24, declared as a vector.
  const u8* axisVar = MOD_CacheOtherVar(plat::PtrToWord(carrier), 24, MOD_VarKind::Vector);
  // Stays zero when the carrier has no such variable; along is then 0 and the focus falls back to
  // the carrier's position.
  V axis = kZero;
  if (axisVar) MOD_GetVector(axisVar, 0, &axis);
  const V origin = Position(carrier);
  const V hero_ = Position(hero);
  V focus = origin;
  const float along = Dot(axis, axis);
  // Dividing by the squared length lets the axis have any length: with axis (0,2,0) and the hero 3
  // along y, 6 / 4 = 1.5 and the focus moves by (0,3,0).
  if (along > 0.0f) focus = Add(origin, Mul(axis, Dot(Sub(hero_, origin), axis) / along));
  focus.z -= HangOffsetWorld(hero, v).z;
  Tarvek_fn_SetCameraFocusPoint(hero, &focus);
  const V body = Position(v->o_BodyVisual.Get());
  SwingPole_BendTowards(carrier, &body);
}

V OntoEdgeLine(OBJ_tdst_GameObject* hero, const V& point, const Edge& e) {
  V onWall;
  Selun_ComputeAvoidance(hero, &point, &e.a, &e.direction, &e.direction, &onWall);
  // With ends (0,0,2) and (4,0,2) and direction (0,-1,0), the point (1,-0.5,1.7) first becomes
  // (1,0,1.7); this normal is (0,0,-4), so the vertical step ends at (1,0,2).
  const V normal = Cross(Sub(e.b, e.a), e.direction);
  V onLine;
  Selun_ComputeAvoidance(hero, &onWall, &e.a, &normal, &kUp, &onLine);
  return onLine;
}

// On false neither out nor i_HangEdgeFlags is written, so both keep what an earlier call left.
bool NearestEdge(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const V& point, Edge* out) {
  if (AI_EvalFunc_COLDetectGetCount_C(0) == 0) return false;
  Edge e;
  e.entry = AI_EvalFunc_COLDetectFindNearest_C(0, &point, 1, static_cast<i32>(kHangKinds));
  if (e.entry < 0) return false;
  e.flags = static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e.entry));
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e.entry, 0, &e.a);
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e.entry, 1, &e.b);
  AI_EvalFunc_COLDetectGetDirection_C(0, e.entry, &e.direction);
  v->i_HangEdgeFlags = static_cast<i32>(e.flags);
  // A two-sided edge faces the hero.
  if ((e.flags & 0x4c1400u) && Dot(e.direction, Sight(hero)) > 0.0f) {
    e.direction = Neg(e.direction);
    e.reversed = true;
  }
  // The result lies on the endless line through a and b and is not clamped, so it can be beyond
  // either end.
  e.onLine = OntoEdgeLine(hero, point, e);
  SNDI_SetSoundParamValue(hero, AI_EvalFunc_COLDetectGetSegmentData_C(0, e.entry));
  *out = e;
  return true;
}

void HoldStickAngle(Tarvek_tdst_Vars* v) {
  constexpr float kPi = 3.14159265f;
  constexpr float kTenDegrees = 0.174533f;
  if (v->f_StickRatio > 0.25f) {
    // -1000 marks that no angle is held, so the first push of the stick is taken as it is.
    if (v->f_HangStickWorldAngle < -900.0f) {
      v->f_HangStickWorldAngle = v->f_StickWorldAngle;
      v->f_HangHeldStickAngle = v->f_StickAngle;
    }
    // The shift keeps the sum positive for angles from -pi up and joins the two sides of straight
    // behind: 179 and -179 degrees become 9 and 11, not 358 apart.
    const float held = AI_EvalFunc_MATHFModulo_C(v->f_HangStickWorldAngle + kPi + kTenDegrees, 2.0f * kPi);
    const float now = AI_EvalFunc_MATHFModulo_C(v->f_StickWorldAngle + kPi + kTenDegrees, 2.0f * kPi);
    if (!AI_EvalFunc_MATHEqualTol_C(held, now, kTenDegrees)) {
      // The comparison is with the held angle, not the last one read, so slow drift adds up: at 4
      // degrees a call from 0, the third call takes the new angle.
      v->f_HangStickWorldAngle = v->f_StickWorldAngle;
      v->f_HangHeldStickAngle = v->f_StickAngle;
    }
  } else {
    v->f_HangHeldStickAngle = 0.0f;
    v->f_HangStickWorldAngle = -1000.0f;
  }
}

void StoreBodyVisual(Tarvek_tdst_Vars* v) {
  if (OBJ_tdst_GameObject* body = v->o_BodyVisual.Get()) v->v_BodyVisualLastPos = Position(body);
}

}  // namespace tarvek_hang
