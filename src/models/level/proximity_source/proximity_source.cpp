/*
 * Measures the distance from the current object to the main actor on each update and turns it into
 * pulse and strength requests for the timed-queue manager. Init writes the default bounds and
 * range, Start puts the message routine on track 0, and the update runs on track 2, either at once
 * or after a start message. The routines share the instance's variable block, whose last position
 * and last values let one update repeat the requests of an earlier one.
 */
#include "models/level/proximity_source/proximity_source.h"

#include <algorithm>
#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/level/message_switch/message_switch.h"
#include "models/level/timed_queue/timed_queue.h"

namespace {

// Reach of the source, separate from f_Range, which merely scales the strength. With f_Range at 6
// the mode 2 ratio would stay below 0.5, because Update sends nothing from 3 units on.
constexpr float kNear = 3.0f;
constexpr float kPhaseSpeed = 5.0f;

// Offsets must match the struct in the header: the vector at 8 takes 12 bytes, so the next entry
// is at 20. Offsets 32 and 56 are the unused fields.
const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_LastPulse"},
    {4, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_StrengthFar"},
    {8, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_LastHeroPos"},
    {20, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_StartMsg"},
    {24, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Phase"},
    {28, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_StopMsg"},
    {36, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_StartRunning"},
    {40, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Range"},
    {44, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_LastStrength"},
    {48, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Mode"},
    {52, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_SubMode"},
    {60, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_StrengthNear"},
};

struct Refs {
  AI_tdst_Function* messages = nullptr;
  AI_tdst_Function* update = nullptr;
  u32 manager = 0;
};
Refs& TheRefs() {
  static Refs r;
  static MOD_tdst_ProcStamp stamp;
  // The stamp decides when the codes are looked up again, so callers go through TheRefs each time
  // and do not keep their own copies.
  if (stamp.MustResolve()) {
    r.messages = MOD_ResolveFunction(PROXIMITYSOURCE_C_MessagesKey);
    r.update = MOD_ResolveFunction(PROXIMITYSOURCE_C_UpdateKey);
    r.manager = MOD_ResolveObject(TIMEDQUEUE_C_ManagerKey);
  }
  return r;
}

// The pulse strength of mode 1 as the script computes it: with the default
// range it exceeds the larger bound; the mixed strength only reaches outputs
// that do nothing.
float PulseStrength(const ProximitySource_tdst_Vars* v, float d) {
  // Taking min and max lets the two bounds be set in either order.
  const float lo = static_cast<float>(std::min(v->i_StrengthNear, v->i_StrengthFar));
  const float hi = static_cast<float>(std::max(v->i_StrengthNear, v->i_StrengthFar));
  const float dd = std::min(d, v->f_Range);
  // The division is done before the subtraction: at d 1.5 and range 3 the factor is 3 - 0.5 = 2.5,
  // which with bounds 32 and 64 and a sine of 1 gives 80.
  const float spread = std::sin(v->f_Phase) * (v->f_Range - dd / v->f_Range) * (hi - lo);
  // The absolute value folds the negative half of the sine upwards, so the result never drops
  // below lo; the 80 above becomes 32 + 80 = 112.
  return lo + std::trunc(std::fabs(spread));
}

}  // namespace

const MOD_tdst_Model PROXIMITYSOURCE_gst_Model = {"ProximitySource", kLayout,
                                                  static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int ProximitySource_Init() {
  AI_EvalFunc_MSGActivate_C(AI_gpst_CurrentGameObject);
  ProximitySource_tdst_Vars* v = ProximitySource_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // These three are overwritten at every Init; the mode, sub-mode and message signatures keep the
  // values they already had.
  v->i_StrengthNear = 32;
  v->i_StrengthFar = 64;
  v->f_Range = 3.0f;
  return MOD_C_Done;
}

int ProximitySource_Start() {
  ProximitySource_tdst_Vars* v = ProximitySource_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& r = TheRefs();
  if (v->b_StartRunning) AI_EvalFunc_AITrackChange_C(2, r.update);
  AI_EvalFunc_AITrackChange_C(0, r.messages);
  return MOD_C_Done;
}

int ProximitySource_Messages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  ProximitySource_tdst_Vars* v = ProximitySource_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& r = TheRefs();
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    // The start signature is tested first, so a message that matches both signatures counts as a
    // start.
    if (MessageSwitch_Matches(m, v->i_StartMsg)) {
      // The test keeps a repeated start message from setting the update on its track a second
      // time.
      if (!AI_EvalFunc_AITrackIs_C(2, r.update)) AI_EvalFunc_AITrackChange_C(2, r.update);
    } else if (MessageSwitch_Matches(m, v->i_StopMsg)) {
      if (AI_EvalFunc_AITrackIs_C(2, r.update)) AI_EvalFunc_AITrackStop_C(2);
    }
  });
  return MOD_C_Done;
}

int ProximitySource_Update() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  ProximitySource_tdst_Vars* v = ProximitySource_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = OBJ_gpst_MainActor;
  if (!hero) return MOD_Return();
  const Refs& r = TheRefs();
  MATH_tdst_Vector me{}, at{};
  AI_EvalFunc_OBJGetPosition_C(self, &me);
  AI_EvalFunc_OBJGetPosition_C(hero, &at);
  const float dx = at.x - me.x, dy = at.y - me.y, dz = at.z - me.z;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A distance of exactly 3 is already outside. The phase returns to zero, while the last position
  // and last values stay as they were.
  if (d >= kNear) {
    v->f_Phase = 0.0f;
  } else {
    float pulse = 0.0f, strength = 0.0f;
    const bool pulses = v->i_SubMode == 0 || v->i_SubMode == 2;
    const bool strengthens = v->i_SubMode == 1 || v->i_SubMode == 2;
    if (v->i_Mode == 1) {
      if (pulses) pulse = 1.0f;
      if (strengthens) strength = PulseStrength(v, d);
    } else if (v->i_Mode == 2) {
      const MATH_tdst_Vector last{v->v_LastHeroPos.x, v->v_LastHeroPos.y, v->v_LastHeroPos.z};
      // A hero who has not moved gets the stored requests again, taken from integer fields and so
      // without a fraction.
      if (AIC_VectorsEqual(&at, &last)) {
        pulse = static_cast<float>(v->i_LastPulse);
        strength = static_cast<float>(v->i_LastStrength);
      } else {
        if (pulses) pulse = 1.0f;
        if (strengthens) {
          // With the start-up values, a distance of 1.5 gives t = 0.5 and a strength of 48,
          // halfway from 32 to 64.
          const float t = std::min(d, v->f_Range) / v->f_Range;
          strength = AI_EvalFunc_MATHLerp_C(static_cast<float>(v->i_StrengthNear),
                                            static_cast<float>(v->i_StrengthFar), t);
        }
        v->v_LastHeroPos = {at.x, at.y, at.z};
      }
    } else if (v->i_Mode == 0) {
      AIC_ReportError("ProximitySource: mode 0", self);
    }
    OBJ_tdst_GameObject* manager = MOD_Object(r.manager);
    if (pulse != 0.0f) TimedQueue_AddIntensity(manager, 0, v->i_Mode, pulse, 0.0f);
    if (strength != 0.0f)
      TimedQueue_AddIntensity(manager, 1, v->i_Mode, strength, static_cast<float>(v->i_StrengthFar));
    // Zeros are stored too, so a sub-mode that sends no strength also repeats none.
    v->i_LastPulse = MOD_FloatToInt(pulse);
    v->i_LastStrength = MOD_FloatToInt(strength);
  }
  v->f_Phase += kPhaseSpeed * AI_EvalFunc_TIMEGetDt_C();
  return MOD_C_Done;
}
