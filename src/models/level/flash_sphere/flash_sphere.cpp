// The flash sphere around the hero.
#include "models/level/flash_sphere/flash_sphere.h"

#include <cmath>

#include "ai/library/ai_color.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"

namespace {

using K = MOD_VarKind;
constexpr MOD_tdst_VarLayout kLayout[] = {
    {0, K::Float, K::Float, {}, "f_Clock"},     {4, K::Float, K::Float, {}, "f_Param5"},
    {8, K::Float, K::Float, {}, "f_Progress"},  {12, K::Int, K::Int, {}, "i_Alpha"},
    {16, K::Int, K::Int, {}, "b_Trigger"},      {20, K::Float, K::Float, {}, "f_StartTime"},
    {24, K::Float, K::Float, {}, "f_Param7"},   {28, K::Float, K::Float, {}, "f_Scale"},
    {32, K::Float, K::Float, {}, "f_Param6"},
};

constexpr u32 kHeroKey = 0xCC000431u;
constexpr i32 kDistortion = 17, kBloom = 18;
// kParked is the small scale and height of a resting sphere; kHalf is the length in seconds of
// each half of the flash.
constexpr float kParked = 0.001f, kHalf = 0.5f;
constexpr i32 kStartAlpha = 150;

struct Refs {
  u32 hero = 0;
  AI_tdst_Function* animate = nullptr;
  AI_tdst_Function* wait = nullptr;
};
// Shared by both routines, and looked up again only when the stamp asks for it.
Refs& R() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.animate = MOD_ResolveFunction(FLASHSPHERE_C_KeyAnimate);
    s_refs.wait = MOD_ResolveFunction(FLASHSPHERE_C_KeyWait);
  }
  return s_refs;
}

void Scale(OBJ_tdst_GameObject* o, float s) {
  const MATH_tdst_Vector v{s, s, s};
  OBJ_SetScale(o, &v);
}

void Colour(OBJ_tdst_GameObject* o, i32 alpha) {
  AI_EvalFunc_GEOSetColor1_C(o, static_cast<i32>(AI_EvalFunc_COLORMake_C(alpha, alpha, alpha, alpha)), 0);
}

// Only parameters 5 to 7 change during the flash; 0 to 4 are set once in FlashSphere_WaitTrigger.
void DistortionParams(const FlashSphere_tdst_Vars* v) {
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 5, v->f_Param5);
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 6, v->f_Param6);
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 7, v->f_Param7);
}

}  // namespace

const MOD_tdst_Model FLASHSPHERE_gst_Model = {"FlashSphere", kLayout,
                                              static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int FlashSphere_WaitTrigger() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  FlashSphere_tdst_Vars* v = FlashSphere_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& r = R();
  if (v->b_Trigger == 0) return MOD_C_Done;
  v->f_Scale = kParked;
  v->i_Alpha = kStartAlpha;
  // Both times take the same reading, so the elapsed time in FlashSphere_Animate starts from 0 and
  // grows by frame times alone.
  v->f_StartTime = v->f_Clock = AI_EvalFunc_TIMEGet_C();
  AI_EvalFunc_GFXSetScreenEffect_C(kBloom, 1, 0, 0.75f);
  AI_EvalFunc_GFXSetScreenEffect_C(kBloom, 1, 1, 1.08f);
  AI_EvalFunc_GFXSetScreenEffect_C(kBloom, 1, 2, 1.0f);
  AI_EvalFunc_GFXSetScreenEffect_C(kBloom, 1, 3, 245.0f);
  v->f_Param5 = 1.0f;
  v->f_Param6 = 0.5f;
  v->f_Param7 = kParked;
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 0, 10.0f);
  for (i32 p = 1; p <= 4; ++p) AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, p, 0.0f);
  DistortionParams(v);
  Scale(o, kParked);
  MATH_tdst_Vector at{0.0f, 0.0f, 0.0f};
  // The hero's position is read once, so the sphere stays where the flash began even if the hero
  // moves on.
  AI_EvalFunc_OBJGetPosition_C(MOD_Object(r.hero), &at);
  at.z += kParked;
  AI_EvalFunc_OBJSetPosition_C(o, &at);
  Colour(o, kStartAlpha);
  return MOD_SwitchCurrentTrack(r.animate);
}

int FlashSphere_Animate() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  FlashSphere_tdst_Vars* v = FlashSphere_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& r = R();
  // Cleared on each turn of the flash, so a trigger set while one is running is dropped and does
  // not start a second.
  v->b_Trigger = 0;
  v->f_Clock += AI_EvalFunc_TIMEGetDt_C();
  const float e = v->f_Clock - v->f_StartTime;
  // The square root makes growth fast at first: at e = 0.125 the progress is already 0.5, the
  // scale 4.0005 and parameter 7 0.5005.
  if (e <= kHalf) {
    v->f_Progress = std::sqrt(e / kHalf);
    v->f_Scale = v->f_Progress * 7.999f + 0.001f;
    v->f_Param5 = 1.0f;
    v->f_Param6 = 0.5f;
    v->f_Param7 = v->f_Progress * 0.999f + 0.001f;
  } else {
    // Scale goes on from 8 to 12 and parameter 5 falls from 1 to 0.001 on the same easing, while
    // alpha falls in a straight line: e = 0.625 gives progress 0.5, scale 10 and 112.5 cut to an
    // integer.
    v->f_Progress = std::sqrt((e - kHalf) / kHalf);
    v->f_Scale = v->f_Progress * 4.0f + 8.0f;
    v->i_Alpha = MOD_FloatToInt(150.0f - (e - kHalf) * 150.0f / kHalf);
    Colour(o, v->i_Alpha);
    v->f_Param5 = 1.0f - 0.999f * v->f_Progress;
    v->f_Param6 = 0.5f;
    v->f_Param7 = 1.0f;
  }
  Scale(o, v->f_Scale);
  DistortionParams(v);
  if (!(e > 1.0f)) return MOD_C_Done;
  Scale(o, kParked);
  const MATH_tdst_Vector parked{0.0f, 0.0f, kParked};
  AI_EvalFunc_OBJSetPosition_C(o, &parked);
  // Has to follow DistortionParams above, whose calls pass 1 where these pass 0 to switch the
  // effects off.
  AI_EvalFunc_GFXSetScreenEffect_C(kBloom, 0, 0, 0.0f);
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 0, 0, 0.0f);
  return MOD_SwitchCurrentTrack(r.wait);
}
