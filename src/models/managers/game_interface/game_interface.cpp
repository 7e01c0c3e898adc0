// The game interface manager: its variables, the switch, the cues, the
// mirroring of the hero's counters and the display's opacity.
#include "models/managers/game_interface/game_interface.h"

#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "effects/gfx/gfx_screen_set.h"
#include "models/runtime/call_log.h"
#include "models/managers/game_interface/game_interface_refs.h"
#include "models/companion/selun/selun.h"
#include "models/hero/tarvek/tarvek.h"
#include "platform/p32.h"
#include "sound/sndi/sndi.h"
#include "models/runtime/model_reports.h"

using namespace gim;

namespace {

using K = MOD_VarKind;

// Mirrors the hero's counters into the manager's own variables and draws them as screen elements,
// with sounds, a low-life heartbeat and one overall opacity. Sync does the copying and drawing,
// while PlayFeedback compares the hero's live values with the mirror and so has to run before Sync
// overwrites it. Deactivate and Activate share a nesting count and swap the function on track 2.
// GIM_UpdateOpacity reads that count and the show timers and turns them into the opacity of both
// effects. Object references come from GIM_Refs, and variables are reached through a GimView that
// may be empty.
constexpr MOD_tdst_VarLayout Int(u32 at, const char* name) { return {at, K::Int, K::Int, {}, name}; }
constexpr MOD_tdst_VarLayout Flt(u32 at, const char* name) { return {at, K::Float, K::Float, {}, name}; }

const MOD_tdst_VarLayout kLayout[] = {
    Int(kBackdropEffect, "i_BackdropEffect"), Int(kOffCount, "i_OffCount"),
    Int(kLife, "i_Life"),                     Int(kGaugeMode, "i_GaugeMode"),
    Int(kLifeB, "i_LifeB"),                   Int(kTankProgress, "i_TankProgress"),
    Flt(kFadeInTime, "f_FadeInTime"),         Int(kLitSegments, "i_LitSegments"),
    Int(kDisplayState, "i_DisplayState"),     Int(kShown, "b_Shown"),
    Int(kSegments, "i_Segments"),             Flt(kWaitStart, "f_WaitStart"),
    Int(kHeartbeat, "h_Heartbeat"),           Flt(kShowDuration, "f_ShowDuration"),
    Int(kSandHalves, "i_SandHalves"),         Flt(kShowStart, "f_ShowStart"),
    Int(kTanks, "i_Tanks"),                   Flt(kFadeOutTime, "f_FadeOutTime"),
    Flt(kHeartbeatTime, "f_HeartbeatTime"),   Int(kPower, "i_Power"),
    Int(kChanged, "b_Changed"),               Flt(kFadeInStart, "f_FadeInStart"),
    Flt(kBlinkTime, "f_BlinkTime"),           {kCompanion, K::Object, K::Object, {}, "o_Companion"},
    Flt(kDt, "f_Dt"),                         Int(kCompanionLevel, "i_CompanionLevel"),
    Int(kElementSet, "i_ElementSet"),         Int(kShowOnHeroFlag, "b_ShowOnHeroFlag"),
};

constexpr i32 kTrackDisplay = 2;
constexpr i32 kSetOpacity = 24001, kBackdropOpacity = 23005, kCompanionGauge = 23004;
constexpr u32 kVisible = GFX_C_Element_Visible, kLookA = GFX_C_Element_FlashLookA, kLookB = GFX_C_Element_FlashLookB,
              kGaugeModeFlag = 0x1000;
constexpr float kSlotX = 0.141667f, kSlotStep = 0.04375f;
constexpr u32 kGameStateOption = 188;

u32 W(const void* p) { return plat::PtrToWord(p); }

// The result starts at 0, so a read that fills nothing counts as a counter of zero.
i32 HeroInt(u32 at) {
  i32 value = 0;
  MOD_ReadOtherVar(GIM_Refs().hero, at, &value, 4);
  return value;
}
float HeroFloat(u32 at) {
  float value = 0.0f;
  MOD_ReadOtherVar(GIM_Refs().hero, at, &value, 4);
  return value;
}

// Element helpers on the display's element set.
struct Elements {
  OBJ_tdst_GameObject* manager;
  i32 set;
  void Restart(i32 slot) const { GFX_ElementStartTimer(manager, set, slot); }
  // Passes the mask twice to switch bits on and 0 with the mask to switch them off, so one call
  // serves both directions.
  void Flags(i32 slot, u32 mask, bool on) const { GFX_ElementSetFlags(manager, set, slot, on ? mask : 0, mask); }
  void Show(i32 slot, bool on) const { Flags(slot, kVisible, on); }
  float Ratio(i32 slot) const { return GFX_ElementGetRatio(manager, set, slot); }
  void SetRatio(i32 slot, float r) const { GFX_ElementSetRatio(manager, set, slot, r); }
  float Value(i32 slot) const { return GFX_ElementGetValue(manager, set, slot); }
  void SetValue(i32 slot, float r) const { GFX_ElementSetValue(manager, set, slot, r); }
};

// Takes the set's handle from the variables, so the display must have been built before its
// elements are used.
Elements Set(OBJ_tdst_GameObject* manager, GimView& v) { return {manager, v.I(kElementSet)}; }

float Step(OBJ_tdst_GameObject* manager, float current, float target, float step) {
  float out = target;
  GameInterfaceManager_StepToward(manager, &out, current, target, step);
  return out;
}

// A timed showing of the display.
void ShowFor(GimView& v, float seconds) {
  // A new call replaces a running showing, even a longer one: 2 seconds requested during a 10
  // second showing leaves 2 seconds from now.
  v.F(kShowStart) = AI_EvalFunc_TIMEGet_C();
  v.F(kShowDuration) = seconds;
}

// The life bar's ratio: a life above 0 and below 4 is drawn as 4.
float LifeRatio(i32 life) { return static_cast<float>(life > 0 && life < 4 ? 4 : life) / 100.0f; }

// The game option that hides the display while it is 0.
i32 DisplayOption() {
  // Starting from 0 means that a read that fills nothing hides the display.
  i32 value = 0;
  MOD_ReadOtherVar(GIM_Refs().gameState, kGameStateOption, &value, 4);
  return value;
}

void EndHeartbeat(OBJ_tdst_GameObject* manager, GimView& v) {
  // -1 stands for no heartbeat playing. The test and the reset below make the closing sound play
  // once per heartbeat, however often this is called.
  if (v.I(kHeartbeat) == -1) return;
  AI_EvalFunc_SNDPlay_C(manager, 2, GIM_Refs().heartbeatEnd);
  v.I(kHeartbeat) = -1;
}

// Walks down from the new count minus one to the old count, both included. A rise from 3 to 5
// restarts slots 4 and 3; an unchanged or fallen count gives an empty range. A flag of 0 leaves
// the looks alone.
void RestartRange(const Elements& e, i32 base, i32 from, i32 downTo, u32 flag, bool set) {
  for (i32 i = from; i >= downTo; --i) {
    // The slot groups lie next to each other, so an index past its group would hit another
    // element: segment frame 10 would be slot 14, the first segment fill. The tank limit also fits
    // the segments, as both are 10.
    if (i < 0 || i >= kMaxTanks) continue;
    e.Restart(base + i);
    if (flag) e.Flags(base + i, flag, set);
  }
}

}  // namespace

const MOD_tdst_Model GIM_gst_Model = {"GameInterfaceManager", kLayout,
                                      static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* GameInterfaceManager_Vars(AI_tdst_Instance* instance) {
  if (!instance || !MOD_Bind(GIM_gst_Model, instance)) return nullptr;
  return instance->pc_VarsBuffer.get();
}

// The pointer stays null when the instance is missing or does not bind, which is why the
// procedures test the view before they touch a variable.
GimView::GimView(const MOD_ProcFrame& frame) : p_(GameInterfaceManager_Vars(frame.Instance())) {}

void GIM_tdst_Refs::Resolve() {
  // The lookups below run only when the stamp asks for them; otherwise the references found
  // earlier stay in use.
  if (!stamp.MustResolve()) return;
  hero = MOD_ResolveObject(0xcc000431u);
  gameState = MOD_ResolveObject(0xcc00008eu);
  update = MOD_ResolveFunction(GIM_C_Update);
  updateOff = MOD_ResolveFunction(GIM_C_UpdateOff);
  waitOn = MOD_ResolveFunction(GIM_C_WaitOn);
  heartbeat = MOD_ResolveSound(kHeartbeatSound);
  heartbeatEnd = MOD_ResolveSound(kHeartbeatEnd);
  lifeBCue = MOD_ResolveSound(kLifeBCue);
  litCue = MOD_ResolveSound(kLitCue);
  sandCue = MOD_ResolveSound(kSandCue);
  sandFullCue = MOD_ResolveSound(kSandFullCue);
}

GIM_tdst_Refs& GIM_Refs() {
  static GIM_tdst_Refs s_refs;
  // Resolving on each access lets the stamp renew the shared references before the caller reads
  // them.
  s_refs.Resolve();
  return s_refs;
}

OBJ_tdst_GameObject* GIM_Companion(i32* level) {
  *level = 0;
  // Null comes back with level 0 when there is no companion or it does not report busy as 1. A
  // companion in mode 4 is still returned, but with level 0, so callers must not take level 0 to
  // mean that none is there.
  OBJ_tdst_GameObject* companion = MOD_Object(2);
  if (!companion) return nullptr;
  i32 busy = 0;
  Selun_IsBusy(companion, &busy);
  if (busy != 1) return nullptr;
  i32 mode = 0;
  MOD_ReadOtherVar(W(companion), 168, &mode, 4);
  if (mode != 4) {
    i32 var124 = 0;
    Selun_GetLife(companion, &var124);
    *level = var124 + 1;
  }
  return companion;
}

// The gauge's value by its source.
float GIM_GaugeValue(i32 mode) {
  // Mode 0 and unknown modes fall to the default, the recorded ratio; only mode 3 is clamped here.
  switch (mode) {
    case 1:
    case 2: return HeroFloat(kHeroGaugeFloat) * 0.1f;
    case 3:
      // The gauge fills over fifteen seconds from the stored start: after 6 seconds it gives 6 /
      // 15 = 0.4, and from 15 on it stays at 1.
      return AI_EvalFunc_MATHClamp_C(
          (AI_EvalFunc_TIMEGet_C() - static_cast<float>(HeroInt(kHeroGaugeTime))) / 15.0f, 0.0f, 1.0f);
    default: return AI_EvalFunc_VCRGetRecordedRatio_C();
  }
}

// ---------------------------------------------------------------------------
// The switch.

void GameInterfaceManager_Deactivate(OBJ_tdst_GameObject* manager) {
  MOD_LogCall("GameInterfaceManager_Deactivate %u", W(manager));
  MOD_ProcFrame frame(manager);
  GimView v(frame);
  if (!v) return;
  AIC_Trace("GameInterfaceManager - Deactivated");
  // Only the outermost switch-off does the work; nested ones just raise the count. After two
  // switch-offs the count is 2, and the first switch-on leaves the display off.
  if (v.I(kOffCount) == 0) {
    // The count is still 0 here, so this pass does not yet see the switch-off. The hiding comes
    // from the passes that the track's new function makes once the count is raised.
    GIM_UpdateOpacity(manager);
    AI_EvalFunc_GFXSetFlag_C(manager, 111, 0, 0);
    // Negative times make GIM_Heartbeat start a fresh warning at once if life is still low when
    // the display returns.
    v.F(kHeartbeatTime) = -1.0f;
    v.F(kBlinkTime) = -1.0f;
    EndHeartbeat(manager, v);
    AI_EvalFunc_AITrackChange_C(kTrackDisplay, GIM_Refs().updateOff);
  }
  v.I(kOffCount) += 1;
}

void GameInterfaceManager_Activate(OBJ_tdst_GameObject* manager) {
  MOD_LogCall("GameInterfaceManager_Activate %u", W(manager));
  MOD_ProcFrame frame(manager);
  GimView v(frame);
  if (!v) return;
  AIC_Trace("GameInterfaceManager - Activated");
  v.I(kOffCount) -= 1;
  // A surplus switch-on is reported and the count put back to 0. Left at -1, the next Deactivate
  // would skip its work and merely bring the count to 0, with the display still running.
  if (v.I(kOffCount) < 0) {
    AIC_ReportError("WARNING: GameInterfaceManager - Activated once too much");
    v.I(kOffCount) = 0;
  }
  if (v.I(kOffCount) == 0) {
    AI_EvalFunc_AITrackChange_C(kTrackDisplay, GIM_Refs().waitOn);
    // A negative start tells the wait function to take the time on its first run, so an earlier
    // wait's start is not reused.
    v.F(kWaitStart) = -1.0f;
  }
}

void GameInterfaceManager_IsActive(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  GimView v(frame);
  *out = 0;
  // Without variables the answer stays 0. Otherwise the wait is recognised by the function on
  // track 2, so the answer turns to 1 as soon as that function hands the track to the update.
  if (!v) return;
  *out = v.I(kOffCount) == 0 && !AI_EvalFunc_AITrackIs_C(kTrackDisplay, GIM_Refs().waitOn) ? 1 : 0;
}

void GameInterfaceManager_AreHintsAllowed(OBJ_tdst_GameObject* manager, i32* out) {
  GameInterfaceManager_IsActive(manager, out);
}

void GameInterfaceManager_SetGaugeMode(OBJ_tdst_GameObject* manager, i32 mode) {
  MOD_LogCall("GameInterfaceManager_SetGaugeMode %u %d", W(manager), mode);
  MOD_ProcFrame frame(manager);
  GimView v(frame);
  // Only stores the source; the next Sync that draws the counters reads it and sets the gauge.
  if (v) v.I(kGaugeMode) = mode;
}

void GameInterfaceManager_FadeIn(OBJ_tdst_GameObject* manager, float seconds) {
  MOD_LogCall("GameInterfaceManager_FadeIn %u %.9g", W(manager), static_cast<double>(seconds));
  MOD_ProcFrame frame(manager);
  GimView v(frame);
  // A start of 0 or more marks a running fade, which keeps its own start and length.
  // GIM_UpdateOpacity resets the start to -1 when the fade ends, and only then is a new one
  // accepted.
  if (!v || v.F(kFadeInStart) >= 0.0f) return;
  v.F(kFadeInStart) = AI_EvalFunc_TIMEGet_C();
  v.F(kFadeInTime) = seconds;
}

void GameInterfaceManager_StepToward(OBJ_tdst_GameObject* manager, float* out, float current, float target,
                                     float step) {
  MOD_ProcFrame frame(manager);
  // Landing on the target within one step prevents overshoot and swinging around it: 0.95 toward 1
  // with a step of 0.1 gives 1, not 1.05.
  if (std::fabs(target - current) <= step)
    *out = target;
  else
    *out = target > current ? current + step : current - step;
}

// ---------------------------------------------------------------------------
// The cues.

void GameInterfaceManager_PlayFeedback(OBJ_tdst_GameObject* manager, i32 kind) {
  MOD_LogCall("GameInterfaceManager_PlayFeedback %u %d", W(manager), kind);
  MOD_ProcFrame frame(manager);
  GimView v(frame);
  if (!v) return;
  GIM_tdst_Refs& r = GIM_Refs();
  const Elements e = Set(manager, v);
  // The ranges below run from the hero's live value down to the mirrored old one. After a Sync
  // both are equal and nothing would restart.
  switch (kind) {
    case 0: AI_EvalFunc_SNDPlay_C(manager, 2, r.lifeBCue); break;
    case 1: e.Restart(kPowerMeter); break;
    // With 5 segments on the hero and 3 mirrored, frames 4 and 3 restart, the two that are new.
    case 2: RestartRange(e, kSegmentFrame0, HeroInt(kHeroSegments) - 1, v.I(kSegments), 0, false); break;
    case 4:
      AI_EvalFunc_SNDPlay_C(manager, 2, r.litCue);
      RestartRange(e, kSegmentFrame0, HeroInt(kHeroLit) - 1, v.I(kLitSegments), 0, false);
      break;
    case 5: e.Restart(kTankInProgress); break;
    // Capacity is divided by two to get whole tanks, as in Sync: a capacity of 8 is 4 tanks, so
    // with 3 mirrored only tank 3 restarts and gets the look.
    case 6: RestartRange(e, kTank0, HeroInt(kHeroCapacity) / 2 - 1, v.I(kTanks), kLookA, true); break;
    case 8: {
      const i32 halves = HeroInt(kHeroSand);
      AI_EvalFunc_SNDPlay_C(manager, 2, halves < 2 * HeroInt(kHeroCapacity) ? r.sandCue : r.sandFullCue);
      // Sand counts in halves, and a tank restarts only when it becomes full. A rise from 4 to 7
      // restarts tank 2 and clears the look that a new tank was given.
      RestartRange(e, kTank0, halves / 2 - 1, v.I(kSandHalves) / 2, kLookA, false);
      // An odd count has a half left over. Going from 4 to 5 restarts the marker; going from 5 to
      // 6 completes a tank instead.
      if (v.I(kSandHalves) < halves && (halves & 1)) e.Restart(kHalfTank);
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Mirroring the hero's counters.

void GameInterfaceManager_Sync(OBJ_tdst_GameObject* manager, i32 instant) {
  MOD_LogCall("GameInterfaceManager_Sync %u %d", W(manager), instant);
  MOD_ProcFrame frame(manager);
  GimView v(frame);
  if (!v) return;
  const Elements e = Set(manager, v);
  const float dt = v.F(kDt);
  // The old lives are saved before the mirror is overwritten, because the bar's flashes depend on
  // the direction of the change.
  const i32 oldLife = v.I(kLife), oldLifeB = v.I(kLifeB);
  v.I(kLife) = HeroInt(kHeroLife);
  v.I(kLifeB) = HeroInt(kHeroLifeB);
  v.I(kSegments) = HeroInt(kHeroSegments);
  v.I(kLitSegments) = HeroInt(kHeroLit);
  v.I(kPower) = HeroInt(kHeroPower);
  v.I(kSandHalves) = HeroInt(kHeroSand);
  // The integer halving must match the one in the per-frame comparison, or that comparison would
  // find a change on every frame.
  v.I(kTanks) = HeroInt(kHeroCapacity) / 2;
  v.I(kTankProgress) = HeroInt(kHeroProgress);
  v.I(kShowOnHeroFlag) = HeroInt(kHeroFlag108);
  v.I(kShown) = HeroInt(kHeroShown);
  i32 level = 0;
  OBJ_tdst_GameObject* companion = GIM_Companion(&level);
  v.I(kCompanion) = static_cast<i32>(W(companion));
  v.I(kCompanionLevel) = level;
  // Switches the backdrop off when there is no companion; the gauge part below switches it on
  // again when there is one.
  if (!companion) AI_EvalFunc_GFXSetFlag_C(manager, v.I(kBackdropEffect), 0, 0);

  // The life bar.
  const float ratio = LifeRatio(v.I(kLife)), value = static_cast<float>(v.I(kLifeB)) / 100.0f;
  // The instant form jumps to the values without restarting the bar or touching its looks, so a
  // first drawing does not flash.
  if (instant) {
    e.SetRatio(kLifeBar, ratio);
    e.SetValue(kLifeBar, value);
  } else {
    const float oldRatio = LifeRatio(oldLife), oldValue = static_cast<float>(oldLifeB) / 100.0f;
    // Drawn ratios are compared, not lives: a drop from 3 to 2 is 0.04 both times and gives no
    // flash. A rise sets kLookB and a fall clears it.
    if (ratio != oldRatio) {
      e.Restart(kLifeBar);
      e.Flags(kLifeBar, kLookB, ratio > oldRatio);
    }
    // An unchanged second life value leaves kLookA as it is, so a look set by the heartbeat
    // survives this step.
    if (value > oldValue) {
      e.Restart(kLifeBar);
      e.Flags(kLifeBar, kLookA, true);
    } else if (value < oldValue) {
      e.Flags(kLifeBar, kLookA, false);
    }
    // The bar moves by at most dt per call: at 0.02, a fall from 1.0 to 0.5 takes 25 calls.
    e.SetRatio(kLifeBar, Step(manager, e.Ratio(kLifeBar), ratio, dt));
    e.SetValue(kLifeBar, Step(manager, e.Value(kLifeBar), value, dt));
  }

  // The companion's gauge on the backdrop.
  if (companion) {
    // Six levels fill the gauge, so level 3 gives 0.5. Since the level is the companion's life
    // plus one, a life of 5 shows it full.
    const float target = static_cast<float>(level) / 6.0f;
    const float current = AI_EvalFunc_GFXGetFloat_C(manager, v.I(kBackdropEffect), kCompanionGauge);
    AI_EvalFunc_GFXSetFloat_C(manager, v.I(kBackdropEffect), kCompanionGauge,
                              instant ? target : Step(manager, current, target, dt));
    AI_EvalFunc_GFXSetFlag_C(manager, v.I(kBackdropEffect), 0, 1);
  }

  // Without the hero's display flag the counters' elements hide; the life
  // bar is not one of them and keeps its state.
  if (!v.I(kShown)) {
    // The mirror has already been copied by now, so the counters stay current while hidden; only
    // their drawing is skipped.
    for (i32 slot = 0; slot < kTank0 + kMaxTanks; ++slot)
      if (slot != kLifeBar) e.Show(slot, false);
    return;
  }
  // Fills move three times as fast as the life bar: at a dt of 0.02 the step is 0.06, and an empty
  // one is full after 17 calls.
  const float fillStep = 3.0f * dt;
  // The gauge.
  e.SetRatio(kGauge, GIM_GaugeValue(v.I(kGaugeMode)));
  e.Flags(kGauge, kGaugeModeFlag, v.I(kGaugeMode) != 0);
  e.Show(kGauge, true);
  e.Show(kGaugeFrame, true);
  // The life segments: frames and fills, the top ones lit.
  const i32 segments = v.I(kSegments), lit = v.I(kLitSegments);
  for (i32 i = 0; i < kMaxSegments; ++i) {
    const bool on = i < segments;
    e.Show(kSegmentFrame0 + i, on);
    e.Show(kSegmentFill0 + i, on);
    if (!on) continue;
    // These are the values for a middle segment; the first and last get their own spans. A lone
    // segment is both first and last, and the test on 0 wins.
    float u0 = 0.34375f, u1 = 0.671875f;
    if (i == 0) {
      u0 = 0.015625f;
      u1 = 0.34375f;
    } else if (i == segments - 1) {
      u0 = 0.671875f;
      u1 = 1.0f;
    }
    GFX_ElementSetParams4(manager, e.set, kSegmentFrame0 + i, u0, 0.0f, u1, 1.0f);
    GFX_ElementSetParams4(manager, e.set, kSegmentFill0 + i, u0, 0.0f, u1, 1.0f);
    // Lit segments are counted from the top: with 5 segments and 2 lit, indexes 3 and 4 fill. A
    // lit count above the segment count fills them all.
    const float target = i >= segments - lit ? 1.0f : 0.0f;
    e.SetRatio(kSegmentFill0 + i, instant ? target : Step(manager, e.Ratio(kSegmentFill0 + i), target, fillStep));
  }
  // The power meter: its ratio grows with the level.
  if (v.I(kPower) < 1) {
    e.Show(kPowerMeter, false);
  } else {
    e.Show(kPowerMeter, true);
    // Level 1 gives 2 / 9 and level 8 gives a full meter; level 0 does not come here because the
    // element is hidden.
    e.SetRatio(kPowerMeter, static_cast<float>(v.I(kPower) + 1) / 9.0f);
  }
  // The sand tanks, the half-tank marker and the tank in progress.
  const i32 halves = v.I(kSandHalves), tanks = v.I(kTanks);
  for (i32 i = 0; i < kMaxTanks; ++i) {
    // Only whole tanks fill: 7 halves fill tanks 0 to 2, and the half marker stands for the rest.
    const float target = i < halves / 2 ? 1.0f : 0.0f;
    e.SetRatio(kTank0 + i, instant ? target : Step(manager, e.Ratio(kTank0 + i), target, fillStep));
    e.Show(kTank0 + i, i < tanks);
  }
  if (halves & 1) {
    // The marker takes the column after the last full tank: 7 halves put it in column 3, at
    // 0.141667 + 3 * 0.04375 = 0.272917.
    GFX_ElementSetRect(manager, e.set, kHalfTank, 0.0533336f, kSlotX + kSlotStep * static_cast<float>(halves / 2),
                       0.0175f, 0.04375f, 26, -1);
    e.SetRatio(kHalfTank, 1.0f);
    e.SetValue(kHalfTank, 8.0f);
    e.Show(kHalfTank, true);
  } else {
    e.Show(kHalfTank, false);
  }
  // The tank in progress is drawn in the column after the last owned one, and with 10 tanks there
  // is no column left.
  if (v.I(kTankProgress) >= 1 && tanks <= 9) {
    GFX_ElementSetRect(manager, e.set, kTankInProgress, 0.0533336f, kSlotX + kSlotStep * static_cast<float>(tanks),
                       0.0175f, 0.04375f, 10, -1);
    e.SetValue(kTankInProgress, static_cast<float>(v.I(kTankProgress)));
    e.Show(kTankInProgress, true);
  } else {
    e.Show(kTankInProgress, false);
  }
}

// ---------------------------------------------------------------------------
// The display's opacity.

void GIM_UpdateOpacity(OBJ_tdst_GameObject* manager) {
  MOD_ProcFrame frame(manager);
  GimView v(frame);
  if (!v) return;
  const float now = AI_EvalFunc_TIMEGet_C();
  float e = 0.0f;
  if (v.F(kFadeInStart) >= 0.0f) {
    const float elapsed = now - v.F(kFadeInStart);
    // Testing the length first also ends a fade of zero length at once and keeps the division
    // below from dividing by zero.
    if (v.F(kFadeInTime) <= 0.0f || elapsed >= v.F(kFadeInTime)) {
      v.F(kFadeInStart) = -1.0f;
      e = 1.0f;
      // The fade hands over to a timed showing; without one the opacity would fall back to 0 on
      // the next call.
      if (v.F(kShowStart) < 0.0f) ShowFor(v, 2.0f);
    } else {
      e = elapsed / v.F(kFadeInTime);
    }
  }
  i32 active = 0;
  GameInterfaceManager_IsActive(manager, &active);
  // This case outranks the others and drops the timed showing, so it does not resume when the
  // reason to hide ends. A fade-in's start is kept.
  if (v.I(kDisplayState) == 1 || !active || DisplayOption() == 0) {
    v.F(kShowStart) = -1.0f;
    e = 0.0f;
  } else if (v.I(kShowOnHeroFlag) || v.I(kChanged)) {
    // A lasting reason replaces the timed showing; the per-frame update starts a new one when the
    // reason ends.
    v.F(kShowStart) = -1.0f;
    e = 1.0f;
  } else if (v.F(kShowStart) >= 0.0f && v.F(kShowDuration) > 0.0f) {
    // Negative until the showing's time is up, then the time spent fading: 2.5 seconds into a 2
    // second showing with a fade-out of 1, past is 0.5 and the opacity 0.5.
    const float past = now - v.F(kShowStart) - v.F(kShowDuration);
    const float fadeOut = v.F(kFadeOutTime);
    if (past <= 0.0f) {
      e = 1.0f;
    } else if (fadeOut > 0.0f && past < fadeOut) {
      e = 1.0f - past / fadeOut;
    } else {
      v.F(kShowStart) = -1.0f;
      e = 0.0f;
    }
  }
  AI_EvalFunc_GFXSetFloat_C(manager, v.I(kElementSet), kSetOpacity, e);
  AI_EvalFunc_GFXSetFloat_C(manager, v.I(kBackdropEffect), kBackdropOpacity, e);
  if (e > 0.0f) {
    AI_EvalFunc_GFXSetFlag_C(manager, v.I(kElementSet), 0, 1);
    // State 2 marks a display not yet seen since it was built or allowed again; the first visible
    // pass ends it.
    if (v.I(kDisplayState) == 2) v.I(kDisplayState) = 0;
  } else {
    AI_EvalFunc_GFXSetFlag_C(manager, v.I(kElementSet), 0, 0);
  }
}

// ---------------------------------------------------------------------------
// The per-frame update's parts.

void GIM_Heartbeat(OBJ_tdst_GameObject* manager, GimView& v, bool* flag) {
  GIM_tdst_Refs& r = GIM_Refs();
  const i32 life = HeroInt(kHeroLife);
  if (AI_EvalFunc_VCRIsRewinding_C()) {
    // Rewinding cuts the heartbeat with a short fade instead of its closing sound, and clears the
    // timers so that the warning starts afresh afterwards.
    v.F(kHeartbeatTime) = v.F(kBlinkTime) = -1.0f;
    if (v.I(kHeartbeat) != -1) {
      SNDI_Stop(v.I(kHeartbeat), 0.2f);
      v.I(kHeartbeat) = -1;
    }
    return;
  }
  // The warning covers lives 1 to 24. Leaving that band, by healing or by death, ends the sound
  // and leaves the caller's flag as it was.
  if (life > 24 || life < 1) {
    v.F(kHeartbeatTime) = v.F(kBlinkTime) = -1.0f;
    EndHeartbeat(manager, v);
    return;
  }
  const Elements e = Set(manager, v);
  const float now = AI_EvalFunc_TIMEGet_C();
  // The first pass at low life starts the warning at once because the time is negative; after that
  // it repeats every 30 seconds.
  if (v.F(kHeartbeatTime) < 0.0f || AI_EvalFunc_TIMEElapsed_C(v.F(kHeartbeatTime), 30.0f)) {
    v.F(kHeartbeatTime) = v.F(kBlinkTime) = now;
    e.Restart(kLifeBar);
    e.Flags(kLifeBar, kLookA, true);
    v.I(kHeartbeat) = AI_EvalFunc_SNDPlayMenuSound_C(manager, 2, r.heartbeat);
  }
  // The sound ends 3 seconds into each 30 second round, while the bar goes on blinking every 0.75
  // seconds on its own timer.
  if (AI_EvalFunc_TIMEElapsed_C(v.F(kHeartbeatTime), 3.0f)) EndHeartbeat(manager, v);
  if (AI_EvalFunc_TIMEElapsed_C(v.F(kBlinkTime), 0.75f)) {
    v.F(kBlinkTime) = now;
    e.Restart(kLifeBar);
    e.Flags(kLifeBar, kLookA, true);
  }
  *flag = true;
}
