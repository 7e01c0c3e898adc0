// The Global object's per-frame function: the service steps, the tables of
// both pads (sticks, settled samples, press and release times), the input
// swallowed while the game asks for it, the debug combinations, the map
// message, the world re-initialisation and the end-of-game flash and fades.
#include <cmath>

#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/global/global.h"
#include "models/managers/global/global_refs.h"
#include "models/managers/actor_list/actor_list_queries.h"

namespace {

using V = MATH_tdst_Vector;

constexpr i32 kMapMessage = 2, kMapMessageType = 206;
constexpr float kSettle = 0.05f;       // seconds a left-stick change takes to settle
constexpr float kMoved = 0.001f;       // distance from the sample that starts a change
constexpr float kInputBlock = 0.4f;    // seconds input stays reset after the block time
constexpr i32 kComboHold1 = 11, kComboHold2 = 7;
constexpr u32 kHeroDebugTime = 3356;   // int of the hero
constexpr i32 kScreen = 21;            // the renderer's full-screen effect
constexpr i32 kFadeType = 25, kBlackFade = 13, kWhiteFade = 14;
constexpr i32 kFadeColour = 25100, kFadeIn = 25000, kFadeHold = 25001, kFadeOut = 25002;
constexpr i32 kBlack = static_cast<i32>(0xff000000u), kWhite = static_cast<i32>(0xffffffffu);

float Length(const V& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
V Negated(const V& v) { return {-v.x, -v.y, -v.z}; }

void Screen(i32 parameter, float value) { AI_EvalFunc_GFXSetScreenEffect_C(kScreen, 1, parameter, value); }

// A screen fade with a fixed id; its parameters when it could be made.
void Fade(OBJ_tdst_GameObject* object, i32 fixedId, i32 colour, float in, float out, float hold, i32* id = nullptr) {
  const i32 made = AI_EvalFunc_GFXCreateWithId_C(object, kFadeType, fixedId);
  // A failed creation hands back -1 too, so Flash finds no effect id on the next frame and tries
  // again.
  if (id) *id = made;
  if (made == -1) return;
  AI_EvalFunc_GFXSetInt_C(object, made, kFadeColour, colour);
  AI_EvalFunc_GFXSetFloat_C(object, made, kFadeIn, in);
  AI_EvalFunc_GFXSetFloat_C(object, made, kFadeOut, out);
  AI_EvalFunc_GFXSetFloat_C(object, made, kFadeHold, hold);
}

// A button just released still counts, so the frame in which it is let go is not yet a quiet one.
bool PadZeroActive(i32 button) {
  return AI_EvalFunc_INOButtonJustPressed_C(0, button) || AI_EvalFunc_INOButtonJustReleased_C(0, button) ||
         AI_EvalFunc_INOButton_C(0, button);
}

// Clears mi_WaitRelease only in a frame where no pad-0 button is pressed, held or just released.
// At the first active button the flag stays set and the test runs again next frame.
void WaitForRelease(Global_tdst_Vars* v) {
  for (i32 b = 0; b < GLOBAL_C_Buttons; ++b)
    if (PadZeroActive(b)) {
      AI_EvalFunc_INOReadKey_C(-1);
      return;
    }
  v->mi_WaitRelease = 0;
}

// Keeps two views of the stick: the current value, cut to length 1, and a settled sample. Moving
// more than kMoved from the sample starts a change; once kSettle has passed, the stick's value at
// that moment becomes the sample, wherever it moved in between.
void LeftStick(Global_tdst_Vars* v, i32 pad, float now) {
  // Last frame's values are saved before the new reading replaces them.
  v->mv_PrevStick[pad] = v->mv_Stick[pad];
  v->mf_PrevStickNorm[pad] = v->mf_StickNorm[pad];
  V s;
  AI_EvalFunc_INOGetStick_C(pad, &s);
  s = Negated(s);
  float norm = Length(s);
  // A reading of (0.9, 1.2, 0) has length 1.5 and becomes (0.6, 0.8, 0) with norm 1; shorter ones
  // keep their length.
  if (norm > 1.0f) {
    s = {s.x / norm, s.y / norm, s.z / norm};
    norm = 1.0f;
  }
  v->mv_Stick[pad] = s;
  v->mf_StickNorm[pad] = norm;

  // Taken before the flag can be set below, so a change that starts in this frame does not settle
  // in it as well.
  const bool wasChanging = v->mi_StickChanging[pad] != 0;
  const V& sample = v->mv_StickSample[pad];
  const V d{s.x - sample.x, s.y - sample.y, s.z - sample.z};
  if (!wasChanging && Length(d) > kMoved) {
    v->mi_StickChanging[pad] = 1;
    v->mf_StickChangeTime[pad] = now;
  }
  if (wasChanging && AI_EvalFunc_TIMEElapsed_C(v->mf_StickChangeTime[pad], kSettle)) {
    v->mi_StickChanging[pad] = 0;
    // The old sample has to be copied before the next lines overwrite it.
    v->mv_StickSampleOld[pad] = v->mv_StickSample[pad];
    v->mf_StickSampleOldNorm[pad] = v->mf_StickSampleNorm[pad];
    v->mv_StickSample[pad] = s;
    v->mf_StickSampleNorm[pad] = norm;
  }
}

// Only the press and release edges write a time; a held or idle button keeps its last two stamps.
void Buttons(Global_tdst_Vars* v, i32 pad, float now) {
  for (i32 b = 0; b < GLOBAL_C_Buttons; ++b) {
    if (AI_EvalFunc_INOButtonJustPressed_C(pad, b)) v->mf_ButtonPressTime(b, pad) = now;
    if (AI_EvalFunc_INOButtonJustReleased_C(pad, b)) v->mf_ButtonReleaseTime(b, pad) = now;
  }
}

// Unlike LeftStick, this neither limits the length to 1 nor keeps a settled sample.
void RightStick(Global_tdst_Vars* v, i32 pad) {
  v->mv_PrevStick2[pad] = v->mv_Stick2[pad];
  v->mf_PrevStick2Norm[pad] = v->mf_Stick2Norm[pad];
  V s;
  AI_EvalFunc_INOGetStick2_C(pad, &s);
  s = Negated(s);
  v->mv_Stick2[pad] = s;
  v->mf_Stick2Norm[pad] = Length(s);
}

// Needs the debug flag of the game state and buttons 11 and 7 held on the same pad. A fresh press
// of button 0, 2 or 3 then toggles bit 0x08, 0x20 or 0x10 of mi_DebugMask.
void DebugCombinations(Global_tdst_Vars* v, i32 pad, float now) {
  const Global_tdst_Refs& r = Global_Refs();
  i32 enabled = 0;
  MOD_ReadOtherVar(r.gameState, GLOBAL_C_GsDebugEnabled, &enabled, 4);
  if (!enabled || !AI_EvalFunc_INOButton_C(pad, kComboHold1) || !AI_EvalFunc_INOButton_C(pad, kComboHold2)) return;
  if (AI_EvalFunc_INOButtonJustPressed_C(pad, 0)) v->mi_DebugMask ^= 0x08;
  if (AI_EvalFunc_INOButtonJustPressed_C(pad, 2)) v->mi_DebugMask ^= 0x20;
  if (AI_EvalFunc_INOButtonJustPressed_C(pad, 3)) {
    i32 allowed = 0;
    ActorList_GetFastSpawn(MOD_Object(r.actorManager), &allowed);
    // Left before the toggle, so the mask and the hero's time stay as they were.
    if (!allowed) return;
    v->mi_DebugMask ^= 0x10;
    // Turning the bit on gives the hero a time some 500 million seconds ahead; turning it off
    // gives one ten seconds back, so now = 100 stores 90.
    const i32 stamp = MOD_FloatToInt((v->mi_DebugMask & 0x10) ? now + 500000000.0f : now - 10.0f);
    MOD_WriteOtherVar(r.hero, kHeroDebugTime, &stamp, 4);
  }
}

// The white flash of an end action, then the action itself.
void Flash(OBJ_tdst_GameObject* object, Global_tdst_Vars* v, float now) {
  // First phase, counted in frames: a countdown of 4 sends 3, 2 and 1 to parameter 7. Reaching 1
  // restarts mf_FlashTime, from which the timed phase below is measured.
  if (v->mi_FlashCountdown > 1) {
    --v->mi_FlashCountdown;
    Screen(7, static_cast<float>(v->mi_FlashCountdown));
    if (v->mi_FlashCountdown == 1) {
      Screen(5, 0.0f);
      Screen(0, 0.0f);
      v->mf_FlashTime = now;
      AI_EvalFunc_GFXDestroy_C(object, kWhiteFade);
      v->mi_FlashEffectId = -1;
    }
    return;
  }
  // Timed phase: a ramp in the first second, the white fade in the next, nothing new from 2.0 to
  // 2.4 s, then the end action.
  const float t = now - v->mf_FlashTime;
  if (!AI_EvalFunc_TIMEElapsed_C(v->mf_FlashTime, 1.0f)) {
    Screen(5, t * 255.0f);
  } else if (!AI_EvalFunc_TIMEElapsed_C(v->mf_FlashTime, 2.0f)) {
    if (v->mi_FlashEffectId == -1) Fade(object, kWhiteFade, kWhite, 1.0f, 0.0f, 100000.0f, &v->mi_FlashEffectId);
    i32 level = MOD_FloatToInt((t - 1.0f) * 255.0f);
    // Keeps the level within 2 to 255: t = 1.0 would give 0 and is raised to 2.
    if (level > 255) level = 255;
    if (level <= 1) level = 2;
    Screen(7, static_cast<float>(level));
  } else if (AI_EvalFunc_TIMEElapsed_C(v->mf_FlashTime, 2.4f)) {
    Screen(5, 128.0f);
    Screen(7, 4.0f);
    Screen(0, 1.0f);
    // Cleared before the action runs: the caller then stops calling Flash, and BlackFade, which
    // follows in the same frame, can start the fade of action 2.
    v->mf_FlashTime = -1.0f;
    Global_RunEndAction(object);
  }
}

// Finishes actions 2 and 3. Action 3 arrives with its start time set by Global_RunEndAction;
// action 2 gets its fade here once the flash is over. After half a second action 3 sets mi_EndDone
// and action 2 changes the map.
void BlackFade(OBJ_tdst_GameObject* object, Global_tdst_Vars* v, float now) {
  if (v->mf_EndFadeTime >= 0.0f) {
    if (!AI_EvalFunc_TIMEElapsed_C(v->mf_EndFadeTime, 0.5f)) return;
    // Addressed by the fixed id, since the id returned at creation is not kept.
    AI_EvalFunc_GFXSetInt_C(object, kBlackFade, kFadeColour, kBlack);
    v->mf_EndFadeTime = -1.0f;
    if (v->mi_EndAction == 3) v->mi_EndDone = 1;
    if (v->mi_EndAction == 2) Global_ChangeMapTo(object, v->mi_EndActionMap);
    v->mi_EndAction = -1;
  } else if (v->mi_EndAction == 2 && v->mf_FlashTime < 0.0f) {
    v->mf_EndFadeTime = now;
    Fade(object, kBlackFade, kBlack, 0.5f, 0.0f, 100000.0f);
  }
}

}  // namespace

// The order matters: map messages come before the reinitialisation test, which can end the frame
// early, and the input resets follow the pad loop, because a reset placed before it would be
// followed by fresh readings.
int Global_fn_UpdateInput() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  Global_tdst_Vars* v = Global_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Global_tdst_Refs& r = Global_Refs();
  if (v->mi_Trace) MOD_Report("Global_fn_UpdateInput");

  Global_UpdateStageEdge(object);
  Global_UpdateHeroHold(object);
  Global_UpdateFactoryStore(object);
  Global_UpdateFactoryReset(object);
  v->mi_FrameReset = 0;

  if (v->mi_WaitRelease) WaitForRelease(v);

  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    if (m.i_Id != kMapMessage || m.i_Type != kMapMessageType) return;
    // The map goes in as current and requested alike, so a later restart with the same target is
    // done in place.
    MOD_WriteOtherVar(r.gameState, GLOBAL_C_GsCurrentMap, &m.i_Value, 4);
    MOD_WriteOtherVar(r.gameState, GLOBAL_C_GsRequestedMap, &m.i_Value, 4);
  });

  i32 reinit = 0;
  MOD_ReadOtherVar(r.gameState, GLOBAL_C_GsReinitRequest, &reinit, 4);
  if (reinit) {
    const i32 zero = 0;
    // Cleared before the reinitialisation, or the request would be served again on the next frame.
    MOD_WriteOtherVar(r.gameState, GLOBAL_C_GsReinitRequest, &zero, 4);
    AI_EvalFunc_WORReinit_C();
    return 3;
  }

  const float now = AI_EvalFunc_TIMEGet_C();
  for (i32 pad = 0; pad < GLOBAL_C_Pads; ++pad) {
    LeftStick(v, pad, now);
    Buttons(v, pad, now);
    RightStick(v, pad);
    DebugCombinations(v, pad, now);
  }

  // The -1 that BlackFade leaves behind also passes this test, so input stays reset after an
  // action has finished.
  if (v->mi_EndAction != 0) {
    Global_ResetInput(object);
    if (v->mf_FlashTime >= 0.0f) Flash(object, v, now);
    BlackFade(object, v, now);
  }

  // Zero means no block. A block time of 12.0 keeps input reset until 12.4 has passed, including
  // the frame that ends it.
  if (v->mf_InputBlockTime != 0.0f) {
    Global_ResetInput(object);
    if (AI_EvalFunc_TIMEElapsed_C(v->mf_InputBlockTime, kInputBlock)) v->mf_InputBlockTime = 0.0f;
  }

  if (v->mi_Trace) MOD_Report("Global_fn_UpdateInput end");
  return MOD_C_Done;
}
