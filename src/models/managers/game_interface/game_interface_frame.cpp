// The display's table routines: its creation, the per-frame update while
// active, the watch on the world's display value, the update while switched
// off and the half-second wait after a switch-on.
#include <initializer_list>

#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"
#include "effects/gfx/gfx_screen_set.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/managers/game_interface/game_interface_refs.h"
#include "models/hero/tarvek/tarvek.h"

using namespace gim;

namespace {

// Drives the display through its table routines. Creation builds the effects, waits and hands over
// to the per-frame update, which compares the hero's live counters with the mirrored ones, plays
// cues and extends the showing, then calls Sync and GIM_UpdateOpacity. That order matters, since
// Sync erases the differences. The watch switches the display off and on by the world's display
// value; while off only the opacity runs, and after switching on a short wait leads back to the
// update.
constexpr i32 kCreatedSlot = 4;

i32 HeroInt(u32 at) {
  i32 value = 0;
  MOD_ReadOtherVar(GIM_Refs().hero, at, &value, 4);
  return value;
}

void ShowFor(GimView& v, float seconds) {
  v.F(kShowStart) = AI_EvalFunc_TIMEGet_C();
  v.F(kShowDuration) = seconds;
}

using Maker = void (*)(OBJ_tdst_GameObject*, i32, i32, u32, float, float, float, float, i32, i32);
// Entry 0 is empty so that kinds 1 to 4 index the table directly; Make does not check the kind, so
// a caller must pass one of these.
constexpr Maker kMakers[5] = {nullptr, GFX_CreateQuadElement1, GFX_CreateQuadElement2, GFX_CreateQuadElement3,
                              GFX_CreateQuadElement4};

void Make(OBJ_tdst_GameObject* self, i32 set, i32 slot, i32 kind, u32 flags, float x, float y, float w, float h,
          i32 main, i32 second) {
  kMakers[kind](self, set, slot, flags, x, y, w, h, main, second);
}

// The element set with its elements, and the backdrop.
void BuildDisplay(OBJ_tdst_GameObject* self, GimView& v) {
  const i32 set = AI_EvalFunc_GFXCreateWithId_C(self, 24, kElementSetId);
  v.I(kElementSet) = set;
  Make(self, set, kGauge, 3, 0, 0.0453336f, 0.062f, 0.0533336f, 0.066667f, 3, -1);
  GFX_ElementSetBytes(self, set, kGauge, 255, 255, 4);
  Make(self, set, kLifeBar, 1, 1, 0.0f, 0.0f, 0.1066672f, 0.066667f, 0, 1);
  GFX_ElementSetBytes(self, set, kLifeBar, 30, 255, 2);
  Make(self, set, kGaugeFrame, 4, 16, 0.005f, 0.075f, 0.0533336f, 0.066667f, 5, -1);
  Make(self, set, kPowerMeter, 4, 16, 0.005f, 0.185417f, 0.0533336f, 0.04375f, 9, -1);
  GFX_ElementSetParams4(self, set, kPowerMeter, 0.34375f, 0.0f, 1.0f, 1.0f);
  for (i32 i = 0; i < kMaxSegments; ++i) {
    // The columns must match kSlotX and kSlotStep, with which Sync places the half tank and the
    // tank in progress; column 9 lies at 0.535417.
    const float x = 0.141667f + 0.04375f * static_cast<float>(i);
    Make(self, set, kSegmentFrame0 + i, 4, 16, 0.005f, x, 0.0533336f, 0.04375f, 6, -1);
    Make(self, set, kSegmentFill0 + i, 4, 16, 0.005f, x, 0.0533336f, 0.04375f, 255, 7);
  }
  // This position and the half tank's are only starting values, as Sync sets the rectangle again
  // each time before it shows either one.
  Make(self, set, kTankInProgress, 2, 0, 0.0533336f, 0.185417f, 0.0175f, 0.04375f, 10, -1);
  Make(self, set, kHalfTank, 2, 0, 0.0533336f, 0.185417f, 0.0175f, 0.04375f, 26, -1);
  GFX_ElementSetBytes(self, set, kHalfTank, 255, 255, 27);
  for (i32 i = 0; i < kMaxTanks; ++i) {
    const float x = 0.141667f + 0.04375f * static_cast<float>(i);
    Make(self, set, kTank0 + i, 2, 0, 0.0533336f, x, 0.0175f, 0.04375f, 10, 26);
    GFX_ElementSetBytes(self, set, kTank0 + i, 32, 255, 27);
  }
  AI_EvalFunc_GFXSetFloat_C(self, set, 24000, 1.4f);
  // The set starts fully transparent; GIM_UpdateOpacity writes this same value from then on.
  AI_EvalFunc_GFXSetFloat_C(self, set, 24001, 0.0f);
  const MATH_tdst_Vector at{0.015625f, 0.02083f, 80.0f};
  AI_EvalFunc_GFXSetVector_C(self, set, 24200, &at);
  AI_EvalFunc_GFXSetFlag_C(self, set, 8, 1);

  const i32 backdrop = AI_EvalFunc_GFXCreateWithId_C(self, 23, kBackdropId);
  v.I(kBackdropEffect) = backdrop;
  AI_EvalFunc_GFXSetInt_C(self, backdrop, 23100, 28);
  AI_EvalFunc_GFXSetInt_C(self, backdrop, 23101, 29);
  AI_EvalFunc_GFXSetFloat_C(self, backdrop, 23000, 0.875f);
  AI_EvalFunc_GFXSetFloat_C(self, backdrop, 23001, 0.075f);
  AI_EvalFunc_GFXSetFloat_C(self, backdrop, 23002, 0.05f);
  AI_EvalFunc_GFXSetFloat_C(self, backdrop, 23003, 0.266667f);
  AI_EvalFunc_GFXSetFloat_C(self, backdrop, 23005, 0.0f);
  AI_EvalFunc_GFXSetFlag_C(self, backdrop, 0, 0);
}

}  // namespace

int GameInterfaceManager_fn_Create() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  GimView v(GameInterfaceManager_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  i32* slot = AI_gpi_CurrentNodeSlot;
  // The node's slot remembers that the display exists, so the entry after the wait moves on to the
  // update instead of building a second one.
  if (slot && *slot == kCreatedSlot) {
    AI_EvalFunc_AITrackCurChange_C(GIM_Refs().update);
    return MOD_C_Done;
  }
  AIC_InitMessages();
  BuildDisplay(self, v);
  GameInterfaceManager_Sync(self, 1);
  GIM_UpdateOpacity(self);
  AI_EvalFunc_GFXSetFlag_C(self, v.I(kElementSet), 0, 0);
  // Set after the opacity pass, which would turn 2 into 0 if it found the display visible. The
  // update later answers state 2 with a fade-in.
  v.I(kDisplayState) = 2;
  if (slot) *slot = kCreatedSlot;
  AI_EvalFunc_TIMEWait_C(2.0f);
  return MOD_C_Keep;
}

int GameInterfaceManager_fn_Update() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  GimView v(GameInterfaceManager_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  // Stored before anything else because Sync uses it as its step size.
  v.F(kDt) = AI_EvalFunc_TIMEGetDt_C();
  // The flag gathers this frame's reasons to keep the display up; the mirror still holds the last
  // synced life here.
  bool flag = HeroInt(kHeroLife) != v.I(kLife);
  GIM_Heartbeat(self, v, &flag);
  // The second life value.
  const i32 lifeB = HeroInt(kHeroLifeB);
  // Only a rise has a cue; a fall just counts as a change.
  if (lifeB > v.I(kLifeB)) GameInterfaceManager_PlayFeedback(self, 0);
  if (lifeB != v.I(kLifeB)) flag = true;
  i32 query = 0;
  Tarvek_fn_bCheckFacingMechanism(MOD_Object(GIM_Refs().hero), &query);
  // Renewed on every frame the query holds, so the showing ends two seconds after it last did.
  if (query) ShowFor(v, 2.0f);
  // The hero's HUD flag: the show animations replayed, or every element
  // hidden.
  const i32 shown = HeroInt(kHeroShown);
  const i32 set = v.I(kElementSet);
  if (shown != v.I(kShown)) {
    if (shown) {
      GFX_ElementStartTimer(self, set, kGauge);
      GFX_ElementStartTimer(self, set, kGaugeFrame);
      for (i32 i = 0; i < kMaxSegments; ++i) {
        GFX_ElementStartTimer(self, set, kSegmentFrame0 + i);
        GFX_ElementStartTimer(self, set, kSegmentFill0 + i);
      }
      for (i32 i = 0; i < kMaxTanks; ++i) GFX_ElementStartTimer(self, set, kTank0 + i);
    } else {
      // The two loops leave out the life bar's slot, which stays visible without the hero's flag.
      for (i32 slot : {kGauge, kGaugeFrame, kPowerMeter, kTankInProgress, kHalfTank})
        GFX_ElementSetFlags(self, set, slot, 0, GFX_C_Element_Visible);
      for (i32 slot = kSegmentFrame0; slot < kTank0 + kMaxTanks; ++slot)
        GFX_ElementSetFlags(self, set, slot, 0, GFX_C_Element_Visible);
    }
    flag = true;
  }
  if (shown) {
    const struct {
      u32 hero, mirror;
      i32 cue;
    } counters[] = {{kHeroSegments, kSegments, 2}, {kHeroLit, kLitSegments, 4}, {kHeroPower, kPower, 1},
                    {kHeroCapacity, kTanks, 6},   {kHeroSand, kSandHalves, 8},  {kHeroProgress, kTankProgress, 5}};
    for (const auto& c : counters) {
      // The mirror holds whole tanks, so the capacity is halved first; a raw 8 against a mirrored
      // 4 would play the cue on every frame.
      const i32 now = c.hero == kHeroCapacity ? HeroInt(c.hero) / 2 : HeroInt(c.hero);
      if (now > v.I(c.mirror)) GameInterfaceManager_PlayFeedback(self, c.cue);
      if (now != v.I(c.mirror)) flag = true;
    }
    const i32 mode = v.I(kGaugeMode);
    const float value = GIM_GaugeValue(mode);
    const float ratio = GFX_ElementGetRatio(self, set, kGauge);
    if (value != ratio) {
      // A rise of the recorded ratio restarts the gauge, then begins a fade-in if the display has
      // not been seen yet, or else a short showing. Other changes to a value above 0 count as
      // activity.
      if (mode == 0 && value > ratio) {
        GFX_ElementStartTimer(self, set, kGauge);
        if (v.F(kFadeInStart) < 0.0f && v.I(kDisplayState) == 2)
          v.F(kFadeInStart) = AI_EvalFunc_TIMEGet_C();
        else if (v.F(kFadeInStart) < 0.0f)
          ShowFor(v, 2.0f);
      } else if (value != 0.0f) {
        flag = true;
      }
    }
  }
  i32 flag108 = HeroInt(kHeroFlag108);
  // The mirrored flag is still the last frame's, so this catches the moment it drops and keeps the
  // display for 5 more seconds.
  if (flag108 == 0 && v.I(kShowOnHeroFlag)) ShowFor(v, 5.0f);
  // The companion's gauge.
  i32 companionLevel = 0;
  GIM_Companion(&companionLevel);
  // Sync copies the new level, so this branch runs once per change. Setting kChanged gives full
  // opacity now and lets the next quiet frame start the 10 second showing.
  if (companionLevel != v.I(kCompanionLevel)) {
    v.I(kChanged) = 1;
    GameInterfaceManager_Sync(self, 0);
    GIM_UpdateOpacity(self);
    return MOD_C_Done;
  }
  // Tested before kChanged is overwritten: the showing starts on the first frame without a change
  // after one that had some.
  if (!flag && v.I(kChanged)) ShowFor(v, 10.0f);
  v.I(kChanged) = flag ? 1 : 0;
  GameInterfaceManager_Sync(self, 0);
  GIM_UpdateOpacity(self);
  return MOD_C_Done;
}

int GameInterfaceManager_fn_Watch() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  GimView v(GameInterfaceManager_Vars(AI_gpst_CurrentInstance));
  AIC_DrainMessages();
  if (!v) return MOD_C_Done;
  const float display = AI_EvalFunc_WORGetDisplayFloat_C();
  // State 1 remembers that this routine did the switching off, so it adds just one to the nesting
  // count and later takes just one away.
  if (display > 0.0f && v.I(kDisplayState) != 1) {
    v.I(kDisplayState) = 1;
    GameInterfaceManager_Deactivate(self);
  } else if (display <= 0.0f && v.I(kDisplayState) == 1) {
    v.I(kDisplayState) = 2;
    v.F(kShowStart) = -1.0f;
    GameInterfaceManager_Activate(self);
  }
  return MOD_C_Done;
}

int GameInterfaceManager_fn_UpdateOff() {
  // With a switch-off pending this holds the opacity at 0; the counters are not mirrored
  // meanwhile.
  GIM_UpdateOpacity(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int GameInterfaceManager_fn_WaitOn() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  GimView v(GameInterfaceManager_Vars(AI_gpst_CurrentInstance));
  if (!v) return MOD_C_Done;
  // The time is taken on the first run after Activate has set it to -1.
  if (v.F(kWaitStart) < 0.0f) v.F(kWaitStart) = AI_EvalFunc_TIMEGet_C();
  if (AI_EvalFunc_TIMEElapsed_C(v.F(kWaitStart), 0.5f)) {
    // The counters may have changed while the display was off. The instant copy takes them over
    // without stepping, and the update then finds no old differences to play cues for.
    GameInterfaceManager_Sync(self, 1);
    AI_EvalFunc_AITrackChange_C(2, GIM_Refs().update);
  }
  return MOD_C_Done;
}
