// The hero's control track: debug keys and codes, the ground surface, the
// message loop, the two time powers on the power button, the stick read
// into the variables every behaviour uses, and the debug flight entry.
#include <algorithm>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/managers/menus/menus.h"
#include "models/hero/tarvek/tarvek_control.h"
#include "models/hero/tarvek/tarvek_hero.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "models/managers/vcr_manager/vcr_manager.h"

using namespace tarvek;

namespace {

// Runs once a frame for the hero: keys and ground first, then the message function, whose result
// can end the frame early. After that the time scale moves one step, the power button is read by
// the routine for the current effect kind, the stick is turned into hero variables, and debug
// flight is tried last. The steps talk through the hero's variables: i_TimeEffectKind picks the
// power routine, f_TimeEffectScale drives the game's time factor, and b_TimeEffectFlag carries a
// press from one frame to the next.
constexpr i32 kPowerButton = 4;
// Splits one button between two powers. Released within 0.3 s of the press it asks for slow
// motion; still down after that it asks for a rewind, so a single press cannot do both.
constexpr float kHoldForRewind = 0.3f;
constexpr float kDeadZone = 0.25f;
constexpr i32 kEffectType = 26;
constexpr i32 kEffectState = 26100;
constexpr i32 kEffectKind = 26101;

// Filled by Resolve and shared by the functions below, so it must be set before any of them run.
// The recorder handle serves both the rewind start and the available-time calls.
struct ControlRefs {
  u32 menu, recorder, interface, powerOwner;
  AI_tdst_Function *processMessages, *debugFly;
  u32 soundRewind, soundSlowEnd, soundSlowStart, soundSlowLoop;
};
ControlRefs g_refs;

void Resolve() {
  g_refs.menu = MOD_ResolveObject(0x0e0001f6u);
  g_refs.processMessages = MOD_ResolveFunction(0xbb000020u);
  g_refs.debugFly = MOD_ResolveFunction(0xbb000021u);
  g_refs.recorder = MOD_ResolveObject(0x0a000411u);
  g_refs.interface = MOD_ResolveObject(0x0e00027fu);
  g_refs.powerOwner = MOD_ResolveObject(0x08002717u);
  g_refs.soundRewind = MOD_ResolveSound(0xf00f0011u);
  g_refs.soundSlowEnd = MOD_ResolveSound(0xf00e0009u);
  g_refs.soundSlowStart = MOD_ResolveSound(0xf0030005u);
  g_refs.soundSlowLoop = MOD_ResolveSound(0xf00e0008u);
}

// Reads four bytes at offset 1032 of another object's variables. With no such object the flag
// stays 0, which the caller takes as permission.
i32 PowerOwnerFlag() {
  i32 flag = 0;
  if (g_refs.powerOwner) MOD_ReadOtherVar(g_refs.powerOwner, 1032, &flag, 4);
  return flag;
}

// Four world ids switch both powers off, and nothing is shown to the player in that case.
bool WorldAllowsPowers() {
  const u32 world = static_cast<u32>(GameStateInt(296));
  return world != 0x0f005364u && world != 0x0f005363u && world != 0x0b0044c9u && world != 0x0e00016cu;
}

// The refusal of a power: a time effect that shows the kind refused.
void ShowRefusal(OBJ_tdst_GameObject* hero, i32 kind) {
  const i32 id = AI_EvalFunc_GFXCreate_C(hero, kEffectType);
  AI_EvalFunc_GFXSetInt_C(hero, id, kEffectState, 5);
  AI_EvalFunc_GFXSetInt_C(hero, id, kEffectKind, kind);
}

bool StartRewind() {
  i32 started = 0;
  // The manager reports success through the last argument. Tanks are charged only on true, so a
  // start that is turned down costs nothing.
  VCR_Manager_StartRewind(Obj(g_refs.recorder), 0.0f, 1, 0, &started);
  return started != 0;
}

// The power button is down and was pressed at least the hold time ago.
bool HeldForRewind(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v) {
  return Down(hero, v, kPowerButton) && !PressedWithin(hero, v, kPowerButton, kHoldForRewind);
}

// Moves the time scale by real seconds, since game dt shrinks with the factor: a dt of 0.008 at
// factor 0.4 is 0.02 real seconds, a step of 0.04. Kind 1 falls to 0.4, kind 0 climbs back to 1.0,
// each in about 0.3 s.
void TimeFactor(Tarvek_tdst_Vars* v) {
  // At exactly 1.0 nothing runs, not even the factor call, so code that puts the scale back to 1.0
  // at once must set the factor itself.
  if (!(v->f_TimeEffectScale < 1.0f)) return;
  const float factor = AI_EvalFunc_TIMEGetFactor_C();
  const float real = factor > 0.0f ? AI_EvalFunc_TIMEGetDt_C() / factor : 0.0f;
  if (v->i_TimeEffectKind == 0) {
    v->f_TimeEffectScale += 2.0f * real;
  } else {
    v->f_TimeEffectScale -= 2.0f * real;
    // The cap equals the limit tested in PowersInSlowMotion, so the timer does reach it and ends
    // the effect after 10 real seconds.
    v->f_SlowMotionTime = std::min(v->f_SlowMotionTime + real, 10.0f);
  }
  v->f_TimeEffectScale = AI_EvalFunc_MATHClamp_C(v->f_TimeEffectScale, 0.4f, 1.0f);
  AI_EvalFunc_TIMESetFactor_C(v->f_TimeEffectScale);
}

void PowersWhileNormal(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  if (!v->b_TimePowersEnabled || PowerOwnerFlag() != 0 || !WorldAllowsPowers()) return;
  // These are the death track's lying and waiting sub-states; while the hero lies there, that
  // track reads the same button for its own rewind.
  if (v->i_SubState == 2103 || v->i_SubState == 2104) return;
  if (AI_EvalFunc_VCRIsRewinding_C() || !(AI_EvalFunc_VCRGetRecordedRatio_C() > 0.01f)) return;
  const bool subStateOk = v->i_SubState != 1107 && v->i_SubState != 1103;
  if (subStateOk && v->i_Behaviour != 23 && v->i_Behaviour != 1) {
    // The flag arms on the press itself, so a button already held when the powers become available
    // does not start a rewind.
    if (Pressed(hero, v, kPowerButton)) v->b_TimeEffectFlag = 1;
    if (v->b_TimeEffectFlag && HeldForRewind(hero, v)) {
      // Cleared before the outcome is known, so one long press gives one refusal or one attempt,
      // not one on every held frame.
      v->b_TimeEffectFlag = 0;
      if (v->i_RewindTanks <= 0) {
        ShowRefusal(hero, 0);
      } else if (StartRewind()) {
        v->i_RewindTanks -= 1;
        GameInterfaceManager_PlayFeedback(Obj(g_refs.interface), 3);
        v->i_TimeEffectKind = 0;
        v->f_TimeEffectScale = 1.0f;
        AI_EvalFunc_SNDPlayForced_C(hero, 2, g_refs.soundRewind);
      }
    }
  }
  // Behaviour 21 bars slow motion here but not the rewind above.
  if (subStateOk && v->i_Behaviour != 21 && v->i_Behaviour != 23 && v->i_Behaviour != 1 &&
      Released(hero, v, kPowerButton) && PressedWithin(hero, v, kPowerButton, kHoldForRewind)) {
    if (v->i_PowerGauge < 2) {
      ShowRefusal(hero, 1);
      return;
    }
    v->b_TimeEffectFlag = 0;
    v->i_PowerGauge -= 2;
    v->f_TimeEffectStart = AI_EvalFunc_TIMEGet_C();
    v->i_TimeEffectKind = 1;
    // Must start below 1.0, or TimeFactor would return early and time would never slow.
    v->f_TimeEffectScale = 0.99f;
    v->f_SlowMotionTime = 0.0f;
    GameInterfaceManager_SetGaugeMode(Obj(g_refs.interface), 1);
    ActorList_SetEngagement(Obj(g_refs.powerOwner), hero, 1);
    AI_EvalFunc_SNDPlay_C(hero, 2, g_refs.soundSlowStart);
    AI_EvalFunc_SNDPlay_C(hero, 2, g_refs.soundSlowLoop);
    AI_EvalFunc_SNDFadeMasterVolume_C(0.75f, 0.5f);
    // The id is kept so that the end of slow motion can move this same effect to state 2.
    v->i_TimeEffectGfx = AI_EvalFunc_GFXCreate_C(hero, kEffectType);
    AI_EvalFunc_GFXSetInt_C(hero, v->i_TimeEffectGfx, kEffectState, 1);
    AI_EvalFunc_GFXSetInt_C(hero, v->i_TimeEffectGfx, kEffectKind, 1);
  }
}

// Returns true when a rewind started (the hold-landing test waits a frame).
bool PowersInSlowMotion(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  if (Pressed(hero, v, kPowerButton)) v->b_TimeEffectFlag = 1;
  // StartRewind stands last because it acts: it is called only when a tank, an armed press and the
  // full hold are all there. If it fails the flag stays set, so the attempt repeats while the
  // button is held.
  if (v->i_RewindTanks > 0 && v->b_TimeEffectFlag && HeldForRewind(hero, v) && StartRewind()) {
    // The press is used up: without this the next frame would start a second rewind.
    v->b_TimeEffectFlag = 0;
    v->i_RewindTanks -= 1;
    OBJ_tdst_GameObject* interface = Obj(g_refs.interface);
    GameInterfaceManager_PlayFeedback(interface, 3);
    GameInterfaceManager_SetGaugeMode(interface, 0);
    ActorList_SetEngagement(Obj(g_refs.powerOwner), hero, 0);
    v->i_TimeEffectKind = 0;
    v->f_TimeEffectScale = 1.0f;
    // Full speed returns at once here, without the climb, because TimeFactor does nothing at a
    // scale of 1.0.
    AI_EvalFunc_TIMESetFactor_C(1.0f);
    AI_EvalFunc_SNDFadeMasterVolume_C(1.0f, 0.0f);
    AI_EvalFunc_SNDPlayForced_C(hero, 2, g_refs.soundRewind);
    AI_EvalFunc_SNDPlayForced_C(hero, 2, g_refs.soundSlowEnd);
    AI_EvalFunc_GFXSetInt_C(hero, v->i_TimeEffectGfx, kEffectState, 2);
    return true;
  }
  if (v->f_SlowMotionTime >= 10.0f || Released(hero, v, kPowerButton)) {
    // The scale is left below 1.0 on purpose of the kind change: TimeFactor now raises it step by
    // step to normal speed.
    v->i_TimeEffectKind = 0;
    v->b_TimeEffectFlag = 0;
    GameInterfaceManager_SetGaugeMode(Obj(g_refs.interface), 0);
    ActorList_SetEngagement(Obj(g_refs.powerOwner), hero, 0);
    AI_EvalFunc_SNDFadeMasterVolume_C(1.0f, 0.5f);
    AI_EvalFunc_SNDPlay_C(hero, 2, g_refs.soundSlowEnd);
    VCR_Control_RaiseAvailableTime(Obj(g_refs.recorder), 0.65f);
    // -1 means no effect is held, so an effect is not ended through a stale id.
    if (v->i_TimeEffectGfx != -1) {
      AI_EvalFunc_GFXSetInt_C(hero, v->i_TimeEffectGfx, kEffectState, 2);
      v->i_TimeEffectGfx = -1;
    }
  }
  return false;
}

// Zeroing both commands makes the first direction after input returns count as a new one.
void ClearStick(Tarvek_tdst_Vars* v) {
  v->v_StickInput = V(0.0f, 0.0f, 0.0f);
  v->v_MoveStickInput = V(0.0f, 0.0f, 0.0f);
  v->f_StickRatio = v->f_MoveStickRatio = 0.0f;
  v->f_StickAngle = v->f_MoveStickAngle = 0.0f;
  v->f_StickWorldAngle = 0.0f;
  v->i_QueuedCommand = v->i_LastCommand = 0;
}

// Flight entry; returns true when the behaviour track was switched.
bool DebugFlightEntry(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v) {
  // Game state 216 also gates the menu key. Behaviour 1 is the flight itself, so the entry cannot
  // run again while flying.
  if (!GameStateInt(216) || !v->b_ActionsEnabled || v->i_Behaviour == 1 || !Pressed(hero, v, 10)) return false;
  const MATH_tdst_Vector zero = V(0.0f, 0.0f, 0.0f);
  Tarvek_fn_SetCameraFocusPoint(hero, &zero);
  Tarvek_SetupZde(hero, 0);
  Tarvek_fn_SnapSword(hero, 0, 3);
  Tarvek_SetWeaponZonesActive(hero, -1, 0);
  Tarvek_SetWeaponTrailsEnabled(hero, -1, 0);
  Tarvek_fn_ResetZdeCentres(hero);
  Tarvek_fn_StartFootPlacementBlend(hero, 0, -1.0f, 0.0f);
  Tarvek_fn_StartHandPlacementBlend(hero, 0, -1.0f);
  AI_EvalFunc_OBJDetachFather_C(hero);
  AI_EvalFunc_COLSetZDEActivation_C(hero, 0, -1);
  AI_EvalFunc_COLSetCobFlags_C(hero, 0, -1);
  AI_EvalFunc_DYNSetFlags_C(hero, 0, 0x40000000);
  // The maximum is raised before health is filled from it, so holding button 0 gives the full 250
  // straight away.
  if (Down(hero, v, 0)) v->i_MaxHealth = 250;
  v->i_Health = v->i_MaxHealth;
  if (v->b_TimePowersEnabled) {
    // Same order for the tanks: with button 1 held the maximum is 10, so the tanks become 10 and
    // the gauge 20.
    if (Down(hero, v, 1)) v->i_RewindTankMax = 10;
    v->i_RewindTanks = v->i_RewindTankMax;
    v->i_PowerGauge = v->i_PowerGaugeMax = 2 * v->i_RewindTankMax;
    v->i_PowerUnitCount = 0;
  }
  v->i_DebugFlyMark = 0;
  v->o_InteractionObject.ul_Word = 0;
  GameInterfaceManager_Sync(Obj(g_refs.interface), 1);
  // Scale and factor are reset together; the scale alone would leave a slowed game slow.
  v->f_TimeEffectScale = 1.0f;
  AI_EvalFunc_TIMESetFactor_C(1.0f);
  v->i_Behaviour = 1;
  v->i_SubState = 1050;
  v->b_DebugFlyStarted = 1;
  if (!AI_EvalFunc_VCRIsRecording_C()) {
    VCR_Control_RaiseAvailableTime(Obj(g_refs.recorder), 0.25f);
    AI_EvalFunc_VCRStartRecording_C();
  }
  AI_EvalFunc_ACTSetAction_C(hero, 21);
  AI_EvalFunc_AITrackChange_C(2, g_refs.debugFly);
  return true;
}

}  // namespace

void Tarvek_ReadStick(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const MATH_tdst_Vector& pad) {
  if (!v->b_InputEnabled) {
    ClearStick(v);
    return;
  }
  const float now = AI_EvalFunc_TIMEGet_C();
  MATH_tdst_Vector stick = V(-pad.x, -pad.y, -pad.z);
  float ratio = MATH_NormVector(&stick);
  // Keeps diagonals within the unit circle: a length of 1.2 is scaled back to 1 with its direction
  // unchanged.
  if (ratio > 1.0f) {
    stick = Scale(stick, 1.0f / ratio);
    ratio = 1.0f;
  }
  v->v_StickInput = stick;
  v->f_StickRatio = ratio;

  // A stick being pushed further is taken at once. A steady or falling one eases from the previous
  // smoothed value by 20 * dt, which is 0.4 of the way at a dt of 0.02.
  if (ratio > v->f_PrevStickRatio) {
    v->v_AuxInput = stick;
    v->f_AuxInputValue = ratio;
  } else {
    const float t = 20.0f * AI_EvalFunc_TIMEGetDt_C();
    if (ratio > v->af_MoveSpeedThresholds[2])
      AI_EvalFunc_MATHVecSlerp_C(&v->v_PrevAuxInput, &stick, t, &v->v_AuxInput);
    else
      AI_EvalFunc_MATHVecLerp_C(&v->v_PrevAuxInput, &stick, t, &v->v_AuxInput);
    // Measured again because blending changes the vector's length.
    v->f_AuxInputValue = MATH_NormVector(&v->v_AuxInput);
  }
  v->v_MoveStickInput = v->v_AuxInput;
  v->f_MoveStickRatio = v->f_AuxInputValue;
  Tarvek_fn_fGetStickAngle(hero, 0, &v->f_StickAngle);
  Tarvek_fn_fGetStickAngle(hero, 1, &v->f_MoveStickAngle);

  if (ratio <= kDeadZone) {
    // Stamped only on the frame the stick drops into the dead zone, not while it rests there.
    if (v->f_PrevStickRatio > kDeadZone) v->f_LastInputResetTime = now;
    v->i_QueuedCommand = v->i_LastCommand = 0;
    return;
  }
  const i32 queued = Tarvek_DirectionClass(v->f_StickAngle);
  // An event is a change to another nonzero direction class. Holding one direction adds none, and
  // class 0 leaves the last one standing.
  if (queued != 0 && queued != v->i_QueuedCommand) {
    // The older time must be shifted before the new one is written, or both slots would hold now.
    v->af_InputEventTimes[1] = v->af_InputEventTimes[0];
    v->af_InputEventTimes[0] = now;
    v->i_PrevInputEvent = v->i_LastInputEvent;
    v->i_LastInputEvent = v->i_QueuedCommand = queued;
    v->f_InputEventAngle = v->f_StickAngle;
  }
  const MATH_tdst_Vector screenForward = V(0.0f, -1.0f, 0.0f);
  v->f_StickWorldAngle = AI_EvalFunc_MATHVecAngleSigned_C(&v->v_StickInput, &screenForward, &MATH_gst_BaseVectorK);
  const i32 command = Tarvek_DirectionClass(v->f_StickWorldAngle);
  // Tracked apart from the event above: this class comes from the angle against a fixed forward,
  // so either can change without the other.
  if (command != 0 && command != v->i_LastCommand) {
    v->i_LastCommand = command;
    v->f_LastCommandTime = now;
  }
}

int Tarvek_Control() {
  if (MOD_RoutineMustResolve()) Resolve();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();

  Tarvek_HierarchyDiagnostic(hero);
  i32 applied = 0;
  Tarvek_CheckDebugKeys(hero, &applied);
  Tarvek_CheckButtonCodes(hero);
  if (GameStateInt(216) && AI_EvalFunc_INOButtonJustPressed_C(v->i_PadIndex, 8))
    InterfaceMenu_Open(Obj(g_refs.menu));

  // Only the flag is cleared each frame; the time keeps the last contact with surface 53.
  v->b_OnSurface53 = 0;
  if (AI_EvalFunc_COLHasReport_C(hero, 0x40) && AI_EvalFunc_COLGetReportSurfaceId_C(hero, 0x40) == 53) {
    v->b_OnSurface53 = 1;
    v->f_Surface53Time = now;
  }

  MATH_tdst_Vector position;
  AI_EvalFunc_OBJGetPosition_C(hero, &position);
  if (AI_EvalFunc_MATHVecEqualTol_C(&position, &v->v_FrameStartPos, 0.01f))
    v->i_StillFrameCount += 1;
  else
    v->i_StillFrameCount = 0;
  v->i_FootprintFlags = 0;

  const u32 messages = AI_EvalFunc_AIExecute_C(g_refs.processMessages);
  // A result to be passed on ends the frame here, before the powers, the stick and debug flight.
  if (MOD_PassOn(messages)) return static_cast<int>(messages);

  TimeFactor(v);
  bool rewound = false;
  if (v->i_TimeEffectKind == 0)
    PowersWhileNormal(hero, v);
  else
    rewound = PowersInSlowMotion(hero, v);

  // On a frame that started a rewind from slow motion, b_HoldLanding keeps its earlier value.
  if (!rewound) {
    v->b_HoldLanding = 0;
    if (AI_EvalFunc_ACTTestNextItemFlags_C(hero, 0x800)) {
      i32 hit = 0;
      Tarvek_fn_bHitTouchedObjects(hero, 0xc0, 0, &hit);
      v->b_HoldLanding = hit;
    }
  }

  // With input disabled the pad stays zero and Tarvek_ReadStick clears the stick variables.
  MATH_tdst_Vector pad = V(0.0f, 0.0f, 0.0f);
  if (v->b_InputEnabled) AI_EvalFunc_INOGetStick_C(v->i_PadIndex, &pad);
  Tarvek_ReadStick(hero, v, pad);

  AI_EvalFunc_DYNSetFlags_C(hero, 0x800000, 0);

  if (DebugFlightEntry(hero, v)) return MOD_Return();
  return MOD_C_Done;
}
