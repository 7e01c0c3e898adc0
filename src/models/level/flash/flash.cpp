// The screen flash.
#include "models/level/flash/flash.h"

#include "ai/library/ai_cam.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"

namespace {

using K = MOD_VarKind;
constexpr MOD_tdst_VarLayout kLayout[] = {
    {0, K::Float, K::Float, {}, "f_Time"},
    {4, K::Vector, K::Vector, {}, "v_Screen"},
};

// Seconds. kFallEnd is kRise + kFall (0.1 + 0.05) and kLength is kGlowRise + kGlowFall (0.3 +
// 0.2); change them together, or the curves in Flash_Update jump.
constexpr float kRise = 0.1f, kFall = 0.05f, kFallEnd = 0.15f, kGlowRise = 0.3f, kGlowFall = 0.2f, kLength = 0.5f;

void Param(i32 param, float value) { AI_EvalFunc_GFXSetScreenEffect_C(FLASH_C_ScreenEffect, 1, param, value); }

}  // namespace

const MOD_tdst_Model FLASH_gst_Model = {"Flash", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int Flash_Start() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  Flash_tdst_Vars* v = Flash_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (!AI_EvalFunc_OBJTestIdentityFlags_C(o, FLASH_C_GeneratedFlag)) {
    AI_EvalFunc_AITrackCurEnd_C();
    return MOD_C_Done;
  }
  AI_EvalFunc_GEOSetLayerLevel_C(o, 0, 0, 0);
  const MATH_tdst_Vector scale{2.0f, 2.0f, 2.0f};
  OBJ_SetScale(o, &scale);
  MATH_tdst_Vector at{}, screen{};
  AI_EvalFunc_OBJGetPosition_C(o, &at);
  AI_EvalFunc_CAMProjectPoint_C(0, &at, &screen);
  v->v_Screen = {screen.x, screen.y, screen.z};
  Param(0, 10.0f);
  Param(1, 0.0f);
  Param(2, 0.0f);
  // Parameters 3 and 4 are offsets from 0.5: a projected point at (0.5, 0.5) gives (0, 0).
  Param(3, v->v_Screen.x - 0.5f);
  Param(4, v->v_Screen.y - 0.5f);
  Param(5, 0.0f);
  Param(6, 0.3f);
  Param(7, 1.0f);
  Param(9, 255.0f);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int Flash_Update() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  Flash_tdst_Vars* v = Flash_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const float t = v->f_Time;
  // Parameter 5 dips to -0.5 at 0.1 s and is back at 0 by 0.15 s: t = 0.05 and t = 0.125 both give
  // -0.25. From then on each turn switches the effect off.
  if (t < kRise)
    Param(5, -0.5f * t / kRise);
  else if (t < kFallEnd)
    Param(5, -0.5f * (1.0f - (t - kRise) / kFall));
  else
    AI_EvalFunc_GFXSetScreenEffect_C(FLASH_C_ScreenEffect, 0, 0, 0.0f);
  // Up to 255 at 0.3 s, then down to 0 at 0.5 s: 127.5 at both 0.15 and 0.4. The clock is tested
  // after it advances, so a time past kLength never gets here to make the level negative.
  const float level = t < kGlowRise ? 255.0f * t / kGlowRise : 255.0f - 255.0f * (t - kGlowRise) / kGlowFall;
  AI_EvalFunc_GEOSetLayerLevel_C(o, 0, 0, MOD_FloatArgToInt(level));
  v->f_Time += AI_EvalFunc_TIMEGetDt_C();
  if (!(v->f_Time > kLength)) return MOD_C_Done;
  AI_EvalFunc_GEOSetLayerLevel_C(o, 0, 0, 0);
  return MOD_SwitchCurrentTrack(MOD_FunctionOfKey<FLASH_C_KeyDestroy>());
}

int Flash_Destroy() { return static_cast<int>(AI_EvalFunc_OBJDestroy_C(AI_gpst_CurrentGameObject)); }
