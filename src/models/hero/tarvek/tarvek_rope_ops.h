// The rope a hero holds, seen through the AI library's rope functions: the
// type-20 modifier that the segment object's rope belongs to. An object
// without a rope answers 0 and ignores every request.
#pragma once
#include "ai/library/ai_mdf.h"
#include "base/math/math.h"

struct OBJ_tdst_GameObject;

namespace tarvek_rope {

using V = MATH_tdst_Vector;

inline void SetGrabDirection(OBJ_tdst_GameObject* o, const V& d) { AI_EvalFunc_MDFRopeGrab_C(o, &d); }
inline void StartFreeSwing(OBJ_tdst_GameObject* o) { AI_EvalFunc_MDFRopeStartSwing_C(o); }
inline void ReleaseAll(OBJ_tdst_GameObject* o) { AI_EvalFunc_MDFRopeRelease_C(o); }
inline i32 GrabState(OBJ_tdst_GameObject* o) { return AI_EvalFunc_MDFRopeGetAttachState_C(o); }
inline OBJ_tdst_GameObject* GrabObject(OBJ_tdst_GameObject* o) { return AI_EvalFunc_MDFRopeGetAttached_C(o); }
inline bool IsSettled(OBJ_tdst_GameObject* o, float d) { return AI_EvalFunc_MDFRopePivotWithin_C(o, d) != 0; }
inline void AddImpulse(OBJ_tdst_GameObject* o, const V& impulse) { AI_EvalFunc_MDFRopeAddOffset_C(o, &impulse); }
inline void StartSwing(OBJ_tdst_GameObject* o, i32 direction, float a, float b, float c) {
  AI_EvalFunc_MDFRopeSetSwing_C(o, direction, a, b, c);
}
inline float SwingAngle(OBJ_tdst_GameObject* o) { return AI_EvalFunc_MDFRopeGetMaxAngle_C(o); }
inline float SwingRate(OBJ_tdst_GameObject* o) { return AI_EvalFunc_MDFRopeGetSwingSpeed_C(o); }
inline void HoldPoint(OBJ_tdst_GameObject* o, i32 on) { AI_EvalFunc_MDFRopeHoldPivot_C(o, on); }
// Flag 16: the rope turns by itself; the hero may not jump, leave or push.
inline bool Turning(OBJ_tdst_GameObject* o) { return AI_EvalFunc_MDFRopeTestFlag10_C(o) != 0; }
inline float Size(OBJ_tdst_GameObject* o) { return AI_EvalFunc_MDFRopeGetLength_C(o); }
inline float SwingAmount(OBJ_tdst_GameObject* o) { return AI_EvalFunc_MDFRopeGetAmplitude_C(o); }
inline void SetSwingScale(OBJ_tdst_GameObject* o, float s) { AI_EvalFunc_MDFRopeSetPullFactor_C(o, s); }
inline float TurnSpeed(OBJ_tdst_GameObject* o) { return AI_EvalFunc_MDFRopeGetPullSpeed_C(o); }
inline void Push(OBJ_tdst_GameObject* o, const V& d, float a, float b) { AI_EvalFunc_MDFRopePush_C(o, &d, a, b); }
inline float SwingBlend(OBJ_tdst_GameObject* o) { return AI_EvalFunc_MDFRopeGetSwingRatio_C(o); }

}  // namespace tarvek_rope
