// The death double: its variables, start, message loop, the death played at
// the creature's time factor, the destruction after it, the time-factor
// stack and the routine that ends its track.
#include "models/enemies/death_double/death_double.h"

#include <algorithm>

#include "ai/interp/ai.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"

using namespace DeathDoubleVar;

namespace {

using K = MOD_VarKind;

// Plays a dying creature's last action on a copy of it and then destroys the copy. Init puts the
// message reader on track 0; a hand-over message makes HandOver store its values, set the base
// factor and the action, and put the death routine on track 2. That routine steps the time-factor
// stack on each run and, once the action ends, stamps f_EndTime and gives track 2 to the delayed
// destruction. The state that links these steps lives in the variables laid out here, so a routine
// whose variables do not bind returns without acting.
const MOD_tdst_VarLayout kLayout[] = {
    {f_Arg1, K::Float, K::Float, {}, "f_Arg1"},
    {f_TimeFactor, K::Float, K::Float, {}, "f_TimeFactor"},
    {f_StartTime, K::Float, K::Float, {}, "f_StartTime"},
    {f_EndTime, K::Float, K::Float, {}, "f_EndTime"},
    {f_Arg3, K::Float, K::Float, {}, "f_Arg3"},
    {i_Frame, K::Int, K::Int, {}, "i_Frame"},
    {o_Pelvis, K::Object, K::Object, {}, "o_Pelvis"},
    {i_FactorCount, K::Int, K::Int, {}, "i_FactorCount"},
    {b_StayVisible, K::Int, K::Int, {}, "b_StayVisible"},
    {a_FactorDuration, K::Array1, K::Float, {DEATHDOUBLE_C_FactorEntries}, "a_FactorDuration"},
    {a_FactorStart, K::Array1, K::Float, {DEATHDOUBLE_C_FactorEntries}, "a_FactorStart"},
    {o_Link, K::Object, K::Object, {}, "o_Link"},
    {a_FactorTarget, K::Array1, K::Float, {DEATHDOUBLE_C_FactorEntries}, "a_FactorTarget"},
};

// The models whose creatures hand their death over, and where their time
// factor stands.
constexpr u32 kSoldierModel = 0x320007afu, kBirdModel = 0x33000908u;
constexpr u32 kSoldierTimeScale = 448, kBirdTimeFactor = 148;
constexpr i32 kPelvisChannel = 3;

// An array variable starts with a 4-byte header word, so entries begin 4 bytes in: entry 2 of
// a_FactorStart, at 60, is 60 + 4 + 8 = 72.
u32 Entry(u32 table, i32 i) { return table + 4 + 4 * static_cast<u32>(i); }

using Double = MOD_tdst_ObjectVars;

// When the variables do not bind, the object is dropped as well, so a Double never pairs an object
// with missing variables.
Double DoubleOf(OBJ_tdst_GameObject* o, AI_tdst_Instance* instance) {
  u8* v = MOD_VarsOf<u8>(DEATHDOUBLE_gst_Model, instance);
  return Double{v ? o : nullptr, v};
}
Double Current() { return DoubleOf(AI_gpst_CurrentGameObject, AI_gpst_CurrentInstance); }

// The member order matters: frame is built first, because the initialiser of d asks it for the
// instance.
struct Proc {
  MOD_ProcFrame frame;
  Double d;
  explicit Proc(OBJ_tdst_GameObject* o) : frame(o), d(DoubleOf(o, frame.Instance())) {}
};

struct Refs {
  AI_tdst_Model* soldier;
  AI_tdst_Model* bird;
};
// The looked-up models are kept in statics and looked up again when the stamp asks for it, so
// callers fetch them here on each use and do not store them.
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.soldier = MOD_ResolveModel(kSoldierModel);
    s_refs.bird = MOD_ResolveModel(kBirdModel);
  }
  return s_refs;
}

// A null object or an unresolved model counts as not running it, and neither reaches the library
// call.
bool Runs(OBJ_tdst_GameObject* o, AI_tdst_Model* model) {
  return o && model && AI_EvalFunc_AIHasModel_C(o, model);
}

// The time factor of the creature that handed its death over; false when it
// runs neither model or its variables lack the position.
bool SenderFactor(OBJ_tdst_GameObject* sender, float* out) {
  const Refs& r = References();
  u32 at;
  // The soldier is tested first, so an object with both models is read at the soldier's position.
  if (Runs(sender, r.soldier))
    at = kSoldierTimeScale;
  else if (Runs(sender, r.bird))
    at = kBirdTimeFactor;
  else
    return false;
  return MOD_ReadOtherVar(plat::PtrToWord(sender), at, out, 4);
}

// Order matters here: values are stored first, the frame is read before the action changes, and
// the track switch comes last so that the death routine finds everything in place.
void HandOver(const Double& d, const AI_tdst_Message& m) {
  const float now = AI_EvalFunc_TIMEGet_C();
  d.SetFloat(f_Arg1, m.f_Float1);
  d.SetFloat(f_TimeFactor, m.f_Float2);
  // A y of 0 stands for now; a y of 12.5 is stored as 12.5.
  d.SetFloat(f_StartTime, m.st_Vector1.y != 0.0f ? m.st_Vector1.y : now);
  if (m.st_Vector1.z != 0.0f) d.SetFloat(f_Arg3, m.st_Vector1.z);
  if (!(m.f_Float2 > 0.0f)) AI_ModelErrorReport("DeathDouble : time factor is not above 0");
  // Starts as the message's factor, so a sender that runs neither model leaves that value in use;
  // a known creature's own factor replaces it.
  float factor = m.f_Float2;
  if (!SenderFactor(m.pst_Sender.get(), &factor)) AI_ModelErrorReport("DeathDouble : sender is no known creature");
  d.SetFloat(f_TimeFactor, factor);
  AI_EvalFunc_OBJSetBaseFactor_C(d.o, factor);
  // The creature's frame goes on under the new action.
  const i32 frame = MOD_FloatToInt(AI_EvalFunc_ANIGetLayerFrame_C(d.o, 0));
  d.SetInt(i_Frame, frame);
  // The frame had to be read before this call, as the new action may bring its own frame; the next
  // call puts the old one back on layer 0.
  AI_EvalFunc_ACTSetAction_C(d.o, MOD_FloatArgToInt(m.st_Vector1.x));
  AI_EvalFunc_ANISetLayerFrame_C(d.o, 0, static_cast<float>(frame), 3);
  // The pelvis is looked up again and o_Pelvis overwritten, with null when the channel has no
  // object; then no modifier is started.
  if (d.Int(b_StayVisible)) {
    OBJ_tdst_GameObject* pelvis = AI_EvalFunc_ANIGetBoneByChannel_C(d.o, kPelvisChannel);
    d.SetObj(o_Pelvis, pelvis);
    if (pelvis) {
      AI_EvalFunc_MDFType28Trigger_C(pelvis, 0, 0);
      AI_EvalFunc_MDFType28SetParam_C(pelvis, 0, 0, 1.0f);
    }
  }
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<DEATHDOUBLE_C_KeyPlayDeath>());
}

}  // namespace

const MOD_tdst_Model DEATHDOUBLE_gst_Model = {"DeathDouble", kLayout,
                                              static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int EndCurrentTrack() {
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int DeathDouble_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  const Double d = Current();
  if (!d) return MOD_C_Done;
  AI_EvalFunc_AISetPriority_C(self, 128);
  AI_EvalFunc_MSGActivate_C(self);
  AI_EvalFunc_OBJSetBaseFactor_C(self, 1.0f);
  OBJ_tdst_GameObject* pelvis = AI_EvalFunc_ANIGetBoneByChannel_C(self, kPelvisChannel);
  d.SetObj(o_Pelvis, pelvis);
  if (pelvis)
    AI_EvalFunc_OBJDuplicateMaterial_C(pelvis);
  else
    AI_ModelErrorReport("DeathDouble : no object on bone channel 3");
  AI_EvalFunc_ACTSetAction_C(self, 0);
  AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<DEATHDOUBLE_C_KeyReadMessages>());
  return MOD_C_Done;
}

// Plays the death without a hand-over, with action 0. It uses none of the double's variables, so
// it tests just the object.
int DeathDouble_Start() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  if (!self) return MOD_C_Done;
  AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<DEATHDOUBLE_C_KeyReadMessages>());
  AI_EvalFunc_ACTSetAction_C(self, 0);
  AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<DEATHDOUBLE_C_KeyPlayDeath>());
  return MOD_C_Done;
}

int DeathDouble_ReadMessages() {
  const Double d = Current();
  if (!d) return MOD_C_Done;
  MOD_ForEachMessage(d.o, [&](const AI_tdst_Message& taken) {
    // Working on a copy keeps the values steady while the handlers call into the library.
    const AI_tdst_Message m = taken;
    if (m.i_Id != 2) return;
    if (m.i_Type == 551)
      d.SetObj(o_Link, m.pst_Object.get());
    else if (m.i_Type == DEATHDOUBLE_C_HandOver)
      HandOver(d, m);
  });
  return MOD_C_Done;
}

int DeathDouble_bhv_PlayDeath() {
  const Double d = Current();
  if (!d) return MOD_C_Done;
  // The factor is stepped before the end test, so the run that finds the action finished still
  // gets its step.
  DeathDouble_fn_UpdateTimeFactor(d.o);
  if (AI_EvalFunc_ACTIsActionFinished_C(d.o)) {
    // Stamped before the switch, because the destruction routine measures its delay from this
    // time.
    d.SetFloat(f_EndTime, AI_EvalFunc_TIMEGet_C());
    if (!d.Int(b_StayVisible)) AI_EvalFunc_OBJHide_C(d.o, 1);
    AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<DEATHDOUBLE_C_KeyDestroyLater>());
  }
  return MOD_C_Done;
}

int DeathDouble_bhv_DestroyLater() {
  const Double d = Current();
  if (!d) return MOD_C_Done;
  // The empty handler lets waiting messages pass without effect during the wait.
  MOD_ForEachMessage(d.o, [](const AI_tdst_Message&) {});
  if (AI_EvalFunc_TIMEElapsed_C(d.Float(f_EndTime), DEATHDOUBLE_C_DestroyDelay)) {
    // With an action that ended at 100, this is reached once 15 seconds have passed, at about 115.
    // A result that MOD_PassOn picks out is returned unchanged to the caller, and d is not used
    // again after the call.
    const u32 r = AI_EvalFunc_OBJDestroy_C(d.o);
    if (MOD_PassOn(r)) return static_cast<int>(r);
  }
  return MOD_C_Done;
}

void DeathDouble_fn_SetTimeFactor(OBJ_tdst_GameObject* dbl, float value) {
  MOD_LogCall("DeathDouble_fn_SetTimeFactor %u %.9g", plat::PtrToWord(dbl), static_cast<double>(value));
  Proc p(dbl);
  if (p.d) p.d.SetFloat(f_TimeFactor, value);
}

void DeathDouble_fn_UpdateTimeFactor(OBJ_tdst_GameObject* dbl) {
  Proc p(dbl);
  const Double& d = p.d;
  if (!d) return;
  // The count may come from data or another model: only the tables' entries.
  i32 count = std::clamp(d.Int(i_FactorCount), 0, DEATHDOUBLE_C_FactorEntries);
  if (count != d.Int(i_FactorCount)) d.SetInt(i_FactorCount, count);
  if (count <= 0) return;
  const float now = AI_EvalFunc_TIMEGet_C();
  // Works from the top entry down. While an entry still runs, the one below has its start moved to
  // now, so its duration counts from the moment it becomes the top. With two entries, when entry 1
  // runs out its target becomes the factor and entry 0 begins from the last refreshed start.
  for (i32 j = count - 1; j >= 0; --j) {
    if (!AI_EvalFunc_TIMEElapsed_C(d.Float(Entry(a_FactorStart, j)), d.Float(Entry(a_FactorDuration, j)))) {
      if (j > 0) d.SetFloat(Entry(a_FactorStart, j - 1), now);
      break;
    }
    count = j;
    d.SetInt(i_FactorCount, count);
    d.SetFloat(f_TimeFactor, d.Float(Entry(a_FactorTarget, j)));
    AI_EvalFunc_OBJSetBaseFactor_C(d.o, d.Float(f_TimeFactor));
  }
  if (count <= 0) return;
  const i32 top = count - 1;
  const float target = d.Float(Entry(a_FactorTarget, top));
  if (d.Float(f_TimeFactor) == target) return;
  // The blend starts from the current factor, not from a stored first value, so it closes in
  // faster than a straight line. From 1 toward 0 over 2 seconds, stepped every half second: t 0.25
  // gives 0.75, then t 0.5 gives 0.375 where a line would give 0.5.
  const float t = std::min((now - d.Float(Entry(a_FactorStart, top))) / d.Float(Entry(a_FactorDuration, top)), 1.0f);
  d.SetFloat(f_TimeFactor, AI_EvalFunc_MATHLerp_C(d.Float(f_TimeFactor), target, t));
  AI_EvalFunc_OBJSetBaseFactor_C(d.o, d.Float(f_TimeFactor));
}
