/*
 * Spawns two objects from templates, drives the scale and layer level of the first through key
 * frames, and later destroys both along with itself. InitKeys has to fill the key tables before
 * Animate reads them. Spawn stores the two objects, zeroes the clock and switches its track to
 * Animate, which goes on to DestroyLater once the size and level curves have both ended. ScaleKeys
 * resizes a given flash and has to come after InitKeys, which overwrites the keys. Everything kept
 * between turns is in the model's vars.
 */
#include "models/level/flash_effect/flash_effect.h"

#include <initializer_list>

#include "ai/library/ai_control.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"

namespace {

constexpr u32 kAnimatedTemplateKey = 0x2e004efcu;
constexpr u32 kSecondTemplateKey = 0x2e004efdu;
constexpr u32 kAnimateKey = 0x33000d4fu;
constexpr u32 kDestroyLaterKey = 0x33000d46u;
constexpr float kLinger = 16.0f;

// Offsets must match FlashEffect_tdst_Vars. The level keys are a plain table, so they take three
// single rows at 36, 40 and 44, while an Array1 has its elements 4 bytes after its own offset.
const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_LevelKey"},
    {4, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_SizeKey"},
    {8, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_SizeDone"},
    {12, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_EndTime"},
    {16, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_LevelDone"},
    {20, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Clock"},
    {24, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Second"},
    {28, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Animated"},
    {36, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_LevelKey0"},
    {40, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_LevelKey1"},
    {44, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_LevelKey2"},
    {56, MOD_VarKind::Array1, MOD_VarKind::Vector, {5}, "av_SizeKeys"},
    {120, MOD_VarKind::Array1, MOD_VarKind::Float, {5}, "af_SizeTimes"},
    {144, MOD_VarKind::Array1, MOD_VarKind::Float, {3}, "af_LevelTimes"},
};

struct Refs {
  u32 animatedTemplate = 0, secondTemplate = 0;
  AI_tdst_Function* animate = nullptr;
  AI_tdst_Function* destroyLater = nullptr;
};
// One shared set of references for Spawn and Animate, looked up again only when the stamp asks for
// it.
Refs& TheRefs() {
  static Refs r;
  static MOD_tdst_ProcStamp stamp;
  if (stamp.MustResolve()) {
    r.animatedTemplate = MOD_ResolveObject(kAnimatedTemplateKey);
    r.secondTemplate = MOD_ResolveObject(kSecondTemplateKey);
    r.animate = MOD_ResolveFunction(kAnimateKey);
    r.destroyLater = MOD_ResolveFunction(kDestroyLaterKey);
  }
  return r;
}

// A copy of the template at the position in the running object's world,
// moved to the global world.
OBJ_tdst_GameObject* SpawnCopy(u32 templateWord, OBJ_tdst_GameObject* self, const MATH_tdst_Vector* at) {
  OBJ_tdst_GameObject* t = MOD_Object(templateWord);
  // Without a template the result is null; Spawn stores that and carries on, and Animate tests for
  // it before each use of the object.
  if (!t) return nullptr;
  OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(t, at, self);
  if (copy) AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
  return copy;
}

}  // namespace

const MOD_tdst_Model FLASHEFFECT_gst_Model = {"FlashEffect", kLayout,
                                              static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

void FlashEffect_ScaleKeys(OBJ_tdst_GameObject* flash, float factor) {
  MOD_LogCall("FlashEffect_ScaleKeys %u %.9g", plat::PtrToWord(flash), factor);
  if (!flash) return;
  // The vars are those of the flash passed in, not of the object whose routine makes the call.
  MOD_ProcFrame frame(flash);
  FlashEffect_tdst_Vars* v = FlashEffect_Vars(frame.Instance());
  if (!v) return;
  // The stored keys themselves change, so calls multiply: 2 and then 0.5 gives the first sizes
  // back.
  for (i32 i = 0; i < 5; ++i) {
    MOD_tdst_Vector& k = v->av_SizeKeys[i];
    k.x *= factor;
    k.y *= factor;
    k.z *= factor;
  }
}

int FlashEffect_InitKeys() {
  FlashEffect_tdst_Vars* v = FlashEffect_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // x and y grow through all five keys, while z peaks at 5.0 on the third and then flattens to
  // 0.1.
  const MOD_tdst_Vector sizes[5] = {
      {0.336f, 0.336f, 0.336f}, {2.11f, 2.11f, 3.0f}, {3.5f, 3.5f, 5.0f}, {4.43f, 4.43f, 2.5f}, {5.0f, 5.0f, 0.1f}};
  const float sizeTimes[5] = {0.0f, 0.1f, 0.4f, 0.65f, 0.9f};
  for (i32 i = 0; i < 5; ++i) {
    v->av_SizeKeys[i] = sizes[i];
    v->af_SizeTimes[i] = sizeTimes[i];
  }
  // The level holds 255 until 0.73 s and drops to 0 at 1.0 s.
  const i32 levels[3] = {255, 255, 0};
  const float levelTimes[3] = {0.0f, 0.73f, 1.0f};
  for (i32 i = 0; i < 3; ++i) {
    v->ai_LevelKeys[i] = levels[i];
    v->af_LevelTimes[i] = levelTimes[i];
  }
  return MOD_C_Done;
}

int FlashEffect_Spawn() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  FlashEffect_tdst_Vars* v = FlashEffect_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& r = TheRefs();
  MATH_tdst_Vector at{};
  AI_EvalFunc_OBJGetPosition_C(self, &at);
  OBJ_tdst_GameObject* animated = SpawnCopy(r.animatedTemplate, self, &at);
  if (animated) {
    // Comes before the first level change, so that the fade works on the copy's own material.
    AI_EvalFunc_OBJDuplicateMaterial_C(animated);
    AI_EvalFunc_GEOSetLayerLevel_C(animated, 0, 0, 0);
  }
  v->o_Animated.Set(animated);
  v->o_Second.Set(SpawnCopy(r.secondTemplate, self, &at));
  // Only the clock is reset here; the key indices and done flags keep their values, and Animate
  // needs them at 0 to play from the first key.
  v->f_Clock = 0.0f;
  return MOD_SwitchCurrentTrack(r.animate);
}

int FlashEffect_Animate() {
  FlashEffect_tdst_Vars* v = FlashEffect_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* animated = v->o_Animated.Get();
  const float clock = v->f_Clock += AI_EvalFunc_TIMEGetDt_C();
  if (!v->b_SizeDone) {
    // The index moves on by at most one key a turn, so after a long frame it catches up over the
    // following turns.
    if (v->i_SizeKey >= 0 && v->i_SizeKey < 4 && clock > v->af_SizeTimes[v->i_SizeKey + 1]) ++v->i_SizeKey;
    if (clock <= v->af_SizeTimes[4]) {
      // Clamped to 0..3 so that i + 1 stays inside the five keys.
      const i32 i = v->i_SizeKey < 0 ? 0 : (v->i_SizeKey > 3 ? 3 : v->i_SizeKey);
      const float t0 = v->af_SizeTimes[i], t1 = v->af_SizeTimes[i + 1];
      const MOD_tdst_Vector a = v->av_SizeKeys[i], b = v->av_SizeKeys[i + 1];
      const MATH_tdst_Vector va{a.x, a.y, a.z}, vb{b.x, b.y, b.z};
      MATH_tdst_Vector scale{};
      // Clock 0.25 lies halfway between the keys at 0.1 and 0.4, so x is 2.805, midway from 2.11
      // to 3.5. Equal key times would divide by zero; the factor 1 takes the later key instead.
      AI_EvalFunc_MATHVecLerp_C(&va, &vb, t1 != t0 ? (clock - t0) / (t1 - t0) : 1.0f, &scale);
      if (animated) OBJ_SetScale(animated, &scale);
    } else {
      v->b_SizeDone = 1;
    }
  }
  if (!v->b_LevelDone) {
    // Same scheme as the sizes with three keys: at 0.865 s the factor is 0.5 and the level 127.5.
    if (v->i_LevelKey >= 0 && v->i_LevelKey < 2 && clock > v->af_LevelTimes[v->i_LevelKey + 1]) ++v->i_LevelKey;
    if (clock <= v->af_LevelTimes[2]) {
      const i32 i = v->i_LevelKey < 0 ? 0 : (v->i_LevelKey > 1 ? 1 : v->i_LevelKey);
      const float t0 = v->af_LevelTimes[i], t1 = v->af_LevelTimes[i + 1];
      const float a = static_cast<float>(v->ai_LevelKeys[i]), b = static_cast<float>(v->ai_LevelKeys[i + 1]);
      const float level = AI_EvalFunc_MATHLerp_C(a, b, t1 != t0 ? (clock - t0) / (t1 - t0) : 1.0f);
      if (animated) AI_EvalFunc_GEOSetLayerLevel_C(animated, 0, 0, MOD_FloatToInt(level));
    } else {
      v->b_LevelDone = 1;
    }
  }
  // Both curves must end; with the times from InitKeys the sizes finish at 0.9 s and the level at
  // 1.0 s.
  if (!v->b_SizeDone || !v->b_LevelDone) return MOD_C_Done;
  if (animated) {
    AI_EvalFunc_GEOSetLayerLevel_C(animated, 0, 0, 0);
    AI_EvalFunc_GEOSetLayerActive_C(animated, 0, 0, 0);
  }
  v->f_EndTime = AI_EvalFunc_TIMEGet_C();
  return MOD_SwitchCurrentTrack(TheRefs().destroyLater);
}

int FlashEffect_DestroyLater() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  FlashEffect_tdst_Vars* v = FlashEffect_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (!AI_EvalFunc_TIMEElapsed_C(v->f_EndTime, kLinger)) return MOD_C_Done;
  // The references are read before the first destroy, and self goes last. A result to pass on
  // leaves the loop at once, so the objects after it are not destroyed by this call.
  for (OBJ_tdst_GameObject* o : {v->o_Animated.Get(), v->o_Second.Get(), self}) {
    const u32 result = AI_EvalFunc_OBJDestroy_C(o);
    if (MOD_PassOn(result)) return static_cast<int>(result);
  }
  return MOD_C_Done;
}
