// The scripted path's playback: the play track that starts the scene,
// follows the music, lets the player skip and ends it; taking and giving
// back the actors; the abort; the end state of a scene played before.
#include "ai/interp/ai.h"
#include "models/runtime/call_log.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_color.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_eve.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/level/scripted_path/scripted_path.h"
#include "models/level/scripted_path/scripted_path_refs.h"
#include "models/companion/selun/selun.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/mechanisms/vcr_control/vcr_control.h"
#include "sound/sndi/sndi.h"

namespace {

using V = IO_ScriptedPath_tdst_Vars;

constexpr i32 kPlayTrack = 2;
// The top bit, or'ed onto an action number: kForce | 0 is action 0 with the bit set. The cast is
// needed because the unsigned value lies outside the positive range of i32.
constexpr i32 kForce = static_cast<i32>(0x80000000u);
constexpr u32 kTypeFlagPaused = 0x4000u;
constexpr u32 kIdentityDynamics = 4u, kIdentityOwnAction = 0x20000u;
constexpr u32 kGsDebugEnabled = 216, kGsCameraManagerFlag = 224;
// The offsets from here down to kNotifiedType are byte positions in the variables of other models.
// They must follow those models' layouts, since the compiler cannot check them.
constexpr u32 kHeroStartValue = 4540, kHeroEndValue = 4424, kHeroEndValue2 = 2288;
constexpr u32 kCompanionStartValue = 1936, kCompanionEndValue = 1928, kCompanionLinkedObject = 1860;
constexpr u32 kCameraSight = 168, kCameraBanking = 152;
constexpr u32 kNotifiedType = 56;
constexpr i32 kLightBit = 21;
constexpr float kDisplayFloat = 0.13964f;
constexpr i32 kOneShotMusic = 6;

// Empty slots give null here, and the loops over the actors skip them.
OBJ_tdst_GameObject* Actor(V* v, i32 i) { return v->ao_Actors[i].Get(); }
OBJ_tdst_GameObject* Main() { return AI_EvalFunc_AIGetActorSlot_C(0); }
OBJ_tdst_GameObject* Companion() { return AI_EvalFunc_AIGetActorSlot_C(1); }

// Writes four bytes at a byte position in another object's variables; the overload below takes the
// object itself and converts it to its word.
void WriteInt(u32 object, u32 at, i32 value) { MOD_WriteOtherVar(object, at, &value, 4); }
void WriteInt(OBJ_tdst_GameObject* object, u32 at, i32 value) { WriteInt(plat::PtrToWord(object), at, value); }

MATH_tdst_Vector PositionOf(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
MATH_tdst_Vector SightOf(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector s{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}

// The actor takes the placement's matrix and zone position.
void TakePlacement(OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* placement) {
  // The matrix copy alone is not relied on for the zone: its position is set separately from the
  // placement's.
  const MATH_tdst_Vector at = PositionOf(placement);
  AI_EvalFunc_OBJCopyMatrix_C(actor, placement);
  AI_EvalFunc_COLSetZDEMatrixPos_C(actor, &at);
}

// The companion is moved through its own model with a position and a sight instead of a matrix
// copy, and is then put into the placement's world. Callers must pick this or TakePlacement by
// comparing the actor with the companion.
void PlaceCompanion(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* placement) {
  const MATH_tdst_Vector at = PositionOf(placement), sight = SightOf(placement);
  Selun_PlaceAt(companion, &at, &sight);
  AI_EvalFunc_OBJJoinWorldOf_C(companion, placement);
}

// Hides or shows according to the flag, but for activity it works one way: a zero flag deactivates
// the actor, a set flag leaves it as it is.
void EndVisibility(V* v, i32 i, OBJ_tdst_GameObject* actor) {
  AI_EvalFunc_OBJHide_C(actor, v->ai_VisibleAtEnd[i] ? 0 : 1);
  if (!v->ai_ActiveAtEnd[i]) AI_EvalFunc_OBJDeactivate_C(actor, 1);
}

// The two groups run opposite to each other: the five "off" lights lose the flag during play and
// get it at the end, the two "on" lights the reverse. The states are fixed values; what a light
// had before the scene is not remembered.
void Lights(V* v, bool playing) {
  for (i32 i = 0; i < 5; ++i)
    if (OBJ_tdst_GameObject* o = v->ao_LightsOff[i].Get()) AI_EvalFunc_LIGHTSetFlag_C(o, kLightBit, playing ? 0 : 1);
  for (i32 i = 0; i < 2; ++i)
    if (OBJ_tdst_GameObject* o = v->ao_LightsOn[i].Get()) AI_EvalFunc_LIGHTSetFlag_C(o, kLightBit, playing ? 1 : 0);
}

// Shared by the normal end and by ApplyEndState, so a scene that has just ended and one played
// earlier leave the switches alike.
void Switches(V* v) {
  for (i32 i = 0; i < IO_SCRIPTEDPATH_C_NbSwitches; ++i)
    if (OBJ_tdst_GameObject* o = v->ao_SwitchObjects[i].Get()) IO_ScriptedPath_ShowSwitch(o, v->ai_SwitchHiddenAtEnd[i]);
}

// Type 2 announces the start and type 3 the end. The timed queue's request handler takes either,
// under id 7, as an order to clear.
void Broadcast(OBJ_tdst_GameObject* path, i32 type, i32 value) {
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = path;
  m.i_Id = 7;
  m.i_Type = type;
  m.i_Value = value;
  AI_EvalFunc_MSGBroadcast_C(&m);
}

// The end value packs two flags: bit 0 for a non-zero broadcast value, bit 1 for a hero who keeps
// his action. Both set gives 3. The start broadcast sends the raw value instead.
void EndBroadcast(OBJ_tdst_GameObject* path, V* v) {
  Broadcast(path, 3, (v->mi_BroadcastValue ? 1 : 0) | (v->mi_HeroKeepsAction ? 2 : 0));
}

void NormalTime() {
  AI_EvalFunc_TIMESetFactor_C(1.0f);
  AI_EvalFunc_SNDMusicSyncReset_C();
}

// The music is followed from here on: normal time, the mark taken.
void FollowMusic(V* v) {
  // Setting the mark to -1 makes later ticks come straight back here while the music time is not
  // negative, so the slow-down test is not run again until a negative music time stores a new
  // mark.
  AI_EvalFunc_TIMESetFactor_C(1.0f);
  AI_EvalFunc_SNDMusicSyncClock_C();
  v->mf_MusicSyncTime = -1.0f;
  v->mf_TimeFactorTouched = 1.0f;
}

// Runs once, on the first tick of a pending scene. The camera is placed on the path, the tracks
// are started and the actors taken before the start is broadcast, so receivers find the scene
// already set up.
void StartSequence(OBJ_tdst_GameObject* path, V* v, IO_ScriptedPath_tdst_Refs& r) {
  OBJ_tdst_GameObject* camera = MOD_Object(r.camera);
  if (v->mi_FadeAtStart) AI_EvalFunc_GFXScreenFade_C(v->mi_FadeColour, 0.0f, 1.0f, 0.0f);
  CAM_Main_SetTimeFactor(camera, 1.0f, 1);
  if (camera) {
    const MATH_tdst_Vector at = PositionOf(path), sight = SightOf(path);
    MATH_tdst_Vector banking{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJGetBanking_C(path, &banking);
    AI_EvalFunc_OBJSetPosition_C(camera, &at);
    AI_EvalFunc_COLSetZDEMatrixPos_C(camera, &at);
    AI_EvalFunc_OBJOrientBySight_C(camera, &sight, &banking);
    // The camera becomes the path's child after it has been given the path's position and
    // orientation, so it starts exactly on the path.
    AI_EvalFunc_OBJSetFather_C(camera, path);
  }
  AI_EvalFunc_GFXResetScreenEffects_C();
  AI_EvalFunc_EVEStartAllTracks_C(path);
  IO_ScriptedPath_TakeActors(path);
  // From the next tick on, this flag sends Play past its start branch, even if the start is still
  // reported as pending.
  v->mi_Playing = 1;
  Global_IncSequenceCount(MOD_Object(r.global));
  Broadcast(path, 2, v->mi_BroadcastValue);
  // Records whether this scene changed the display float. It is changed only when it was 0, and
  // the end and the abort put 0 back only when this flag is set, so another owner's value
  // survives.
  v->mi_DisplayFloatSet = 0;
  if (AI_EvalFunc_WORGetDisplayFloat_C() == 0.0f) {
    v->mi_DisplayFloatSet = 1;
    CAM_Main_SetDisplayFloat(camera, kDisplayFloat);
  }
  // Skip input is ignored for the first second of counted time; at 0.04 s a tick that is about 25
  // ticks.
  v->mf_SkipLock = 1.0f;
  VCR_Control_RaiseAvailableTime(MOD_Object(r.rewind), 1.0f);
}

// Undoes the start and then tells the others. The actors are released before the messages go out,
// so receivers see them in their end placements and visibility.
int EndSequence(OBJ_tdst_GameObject* path, V* v, IO_ScriptedPath_tdst_Refs& r) {
  OBJ_tdst_GameObject* camera = MOD_Object(r.camera);
  OBJ_tdst_GameObject* global = MOD_Object(r.global);
  CAM_Main_SetTimeFactor(camera, 1.0f, 1);
  IO_ScriptedPath_ReleaseActors(path);
  AI_EvalFunc_GFXResetScreenEffects_C();
  // This must follow the release, which forces the saved actions back; done earlier, action 2
  // would be overwritten for actors with a kit.
  for (i32 i = 0; i < IO_SCRIPTEDPATH_C_NbActors; ++i)
    if (OBJ_tdst_GameObject* actor = Actor(v, i); actor && v->ai_Action2AtEnd[i]) AI_EvalFunc_ACTSetAction_C(actor, 2);
  Switches(v);
  Global_DecSequenceCount(global);
  EndBroadcast(path, v);
  if (v->mi_DisplayFloatSet) CAM_Main_SetDisplayFloat(camera, 0.0f);
  if (OBJ_tdst_GameObject* notified = v->mo_NotifyObject.Get()) {
    // The message type is not fixed here but read from the receiver's own variables. The value
    // tells the receiver whether the scene was skipped.
    i32 type = 0;
    MOD_ReadOtherVar(plat::PtrToWord(notified), kNotifiedType, &type, 4);
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = path;
    m.i_Id = 2;
    m.i_Type = type;
    m.i_Value = v->mi_Skipped;
    AI_EvalFunc_MSGSend_C(notified, &m);
  }
  // Listeners and ids are paired by index, and an empty slot is passed over without shifting the
  // others.
  for (i32 k = 0; k < 3; ++k)
    if (OBJ_tdst_GameObject* listener = v->ao_EndListeners[k].Get())
      AI_EvalFunc_MSGSendIdValue_C(listener, v->ai_EndListenerIds[k], 0, 0);
  Global_ResetInput(global);
  // -1 means there is no value to send; 0 is a real value and does go to the hub's listeners.
  if (v->mi_ListenerValue != -1) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = path;
    m.i_Id = 2;
    m.i_Type = 352;
    m.i_Value = v->mi_ListenerValue;
    IO_ListenerHub_SendToListeners(MOD_Object(r.hub), &m);
  }
  Global_ResetInput(global);
  VCR_Control_RaiseAvailableTime(MOD_Object(r.rewind), 1.0f);
  IO_ScriptedPath_SaveState(path, 0);
  // In mode 3 the skip opens once the scene has reached its end, so a later showing can be
  // skipped.
  if (v->mi_SkipMode == 3) v->mi_SkipAllowed = 1;
  AI_EvalFunc_FACTStore_C();
  // This is the track that runs Play, so it is stopped after the rest of the end work has been
  // done.
  AI_EvalFunc_AITrackStop_C(kPlayTrack);
  return MOD_C_Done;
}

}  // namespace

// One tick of the scene. The first tick only starts it; later ticks adjust the time factor to the
// music, drive the camera, test for the end and, in the tick that finds it, run EndSequence.
int IO_ScriptedPath_fn_Play() {
  OBJ_tdst_GameObject* path = AI_gpst_CurrentGameObject;
  V* v = IO_ScriptedPath_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  IO_ScriptedPath_tdst_Refs& r = IO_ScriptedPath_Refs();
  i32 pending = 0;
  IO_ScriptedPath_IsStartPending(path, &pending);
  if (v->mi_Playing == 0 && pending == 1) {
    StartSequence(path, v, r);
    return MOD_C_Done;
  }
  // Following the music.
  const float music = AI_EvalFunc_SNDMusicGetOneShotTime_C();
  const float trackTime = AI_EvalFunc_EVEGetTime_C(path);
  // While the music time is negative the mark keeps up with the track, so it ends as the track
  // time at which the music began. If mark plus music time is not beyond the track time, the scene
  // is ahead and slows to 0.9. With mark 10.0, music 0.5 and track 10.6, 10.5 is behind, so it
  // slows; 1.1 s later music 1.6 gives 11.6 against about 11.59, and FollowMusic takes over.
  if (music < 0.0f) {
    v->mf_MusicSyncTime = trackTime;
    if (v->mf_TimeFactorTouched == 1.0f) NormalTime();
  } else if (v->mf_MusicSyncTime < 0.0f) {
    FollowMusic(v);
  } else if (music == 0.0f || music + v->mf_MusicSyncTime <= trackTime) {
    AI_EvalFunc_TIMESetFactor_C(0.9f);
    v->mf_TimeFactorTouched = 1.0f;
  } else {
    FollowMusic(v);
  }
  // The path's sight and banking are copied into the camera's variables on each tick, twelve bytes
  // for each vector of three floats.
  if (v->mi_DriveCamera) {
    const MATH_tdst_Vector sight = SightOf(path);
    MATH_tdst_Vector banking{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJGetBanking_C(path, &banking);
    MOD_WriteOtherVar(r.camera, kCameraSight, &sight, 12);
    MOD_WriteOtherVar(r.camera, kCameraBanking, &banking, 12);
  }
  // The end test.
  if (AI_EvalFunc_EVEAllTracksStopped_C(path)) {
    // The tracks running out is tested first, so a button pressed in that same tick does not count
    // as a skip.
    v->mi_Playing = 0;
    v->mi_Finished = 1;
  } else if (v->mf_SkipLock > 0.0f) {
    // The lock is clamped to 0, and the buttons are tested in the branch after this one. The tick
    // that uses up the lock therefore still ignores them, and the next one reads them.
    v->mf_SkipLock -= AI_EvalFunc_TIMEGetDt_C();
    if (v->mf_SkipLock < 0.0f) v->mf_SkipLock = 0.0f;
  } else if ((v->mi_SkipAllowed && AI_EvalFunc_INOButtonJustPressed_C(0, 0)) ||
             (IO_ScriptedPath_GameState(kGsDebugEnabled) && AI_EvalFunc_INOButton_C(0, 0) &&
              AI_EvalFunc_INOButton_C(0, 2))) {
    // Reached by a fresh press of button 0 when skipping is allowed, or with the debug state by
    // holding buttons 0 and 2, whatever mi_SkipAllowed says. Music and tracks are still running
    // here and have to be stopped by hand; the natural end has no need of that.
    AI_EvalFunc_GFXScreenFade_C(0xFFFFFF, 0.0f, 0.2f, 0.3f);
    AI_EvalFunc_SNDMusicStop_C(kOneShotMusic);
    MOD_LogCall("AI_EvalFunc_SNDPlay_C %u 2 %u", plat::PtrToWord(path), r.skipSound);
    AI_EvalFunc_SNDPlay_C(path, 2, r.skipSound);
    AI_EvalFunc_EVEStopAllTracks_C(path);
    v->mi_Skipped = 1;
    v->mi_Playing = 0;
    v->mi_Finished = 1;
  }
  // Both ways of ending meet here, so a skipped scene gets the same release, messages and saved
  // state as one that ran out.
  if (v->mi_Finished == 0) return MOD_C_Done;
  return EndSequence(path, v, r);
}

// Puts the actors into the scene: kit actions, start placement, forced action, visibility and
// ambient link. ReleaseActors is the counterpart, and what is saved or changed here has to be
// undone there.
void IO_ScriptedPath_TakeActors(OBJ_tdst_GameObject* path) {
  MOD_LogCall("IO_ScriptedPath_TakeActors %u", plat::PtrToWord(path));
  MOD_ProcFrame frame(path);
  V* v = IO_ScriptedPath_Vars(frame.Instance());
  if (!v) return;
  IO_ScriptedPath_tdst_Refs& r = IO_ScriptedPath_Refs();
  WriteInt(r.hero, kHeroStartValue, v->mi_HeroValueAtStart);
  OBJ_tdst_GameObject* companion = Companion();
  if (companion) WriteInt(companion, kCompanionStartValue, v->mi_CompanionValueAtStart);
  if (OBJ_tdst_GameObject* muted = v->mo_MutedObject.Get()) SNDI_SetObjectVolume(muted, 2, -96.0f);
  // These stay null without an ambient reference or when the reference has no link, and the loop
  // then leaves the actors' links alone.
  OBJ_tdst_GameObject* link = nullptr;
  OBJ_tdst_GameObject* link2 = nullptr;
  if (OBJ_tdst_GameObject* ambient = v->mo_AmbientReference.Get()) {
    link = AI_EvalFunc_OBJGetVisualLink_C(ambient);
    link2 = AI_EvalFunc_OBJGetVisualLink2_C(ambient);
    if (!link) AIC_ReportError("Object used for ambient reference doesn't have an ambient", ambient);
  }
  OBJ_tdst_GameObject* main = Main();
  for (i32 i = 0; i < IO_SCRIPTEDPATH_C_NbActors; ++i) {
    OBJ_tdst_GameObject* actor = Actor(v, i);
    if (!actor) continue;
    if (OBJ_tdst_GameObject* kit = v->ao_ActionKits[i].Get()) {
      if (AI_EvalFunc_ACTHasActionKit_C(kit) != 1) AIC_ReportError("Invalid ActionKit for cinematic use", kit);
      // The action is saved before the kit's actions are copied in. It is saved only for actors
      // with a kit, the same condition under which the release reads it back.
      v->ai_SavedActions[i] = AI_EvalFunc_ACTGetAction_C(actor);
      const i32 first = v->ai_FirstKitAction[i];
      // A last action of 0 stands for a single one: first 12 with last 0 copies 12 to 12, first 12
      // with last 15 copies 12 to 15.
      const i32 last = v->ai_LastKitAction[i] ? v->ai_LastKitAction[i] : first;
      AI_EvalFunc_ACTCopyActions_C(actor, kit, first, last);
    }
    if (OBJ_tdst_GameObject* placement = v->ao_StartPlacements[i].Get()) {
      if (actor == main) AI_EvalFunc_ANIStopSecondaryAction_C(actor);
      if (actor == companion) {
        PlaceCompanion(actor, placement);
      } else {
        TakePlacement(actor, placement);
        // An actor with dynamics would carry its old speed onto the placement, so the speed is set
        // to zero after the move.
        if (AI_EvalFunc_OBJTestIdentityFlags_C(actor, kIdentityDynamics)) {
          const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
          AI_EvalFunc_DYNSetSpeed_C(actor, &still);
        }
      }
    }
    // This comes after the kit copy, so action 0 is the kit's where the copied range covers it.
    // Actors with the own-action flag keep what they are doing.
    if (!AI_EvalFunc_OBJTestIdentityFlags_C(actor, kIdentityOwnAction)) AI_EvalFunc_ACTSetAction_C(actor, kForce | 0);
    // Each actor is shown and activated for the scene, whatever its state was; EndVisibility
    // decides how it is left.
    AI_EvalFunc_OBJHide_C(actor, 0);
    AI_EvalFunc_OBJDeactivate_C(actor, 0);
    AI_EvalFunc_MSGSendId_C(actor, 7, 8);
    if (link) {
      AI_EvalFunc_OBJSetVisualLink_C(actor, link);
      AI_EvalFunc_OBJSetVisualLink2_C(actor, link2);
    }
  }
  Lights(v, true);
}

// Gives the actors back with their own actions, end placements and end visibility, and undoes the
// muting, lights and ambient links.
void IO_ScriptedPath_ReleaseActors(OBJ_tdst_GameObject* path) {
  MOD_LogCall("IO_ScriptedPath_ReleaseActors %u", plat::PtrToWord(path));
  MOD_ProcFrame frame(path);
  V* v = IO_ScriptedPath_Vars(frame.Instance());
  if (!v) return;
  IO_ScriptedPath_tdst_Refs& r = IO_ScriptedPath_Refs();
  // The scene may end while slowed to 0.9, so the time factor is reset here too.
  NormalTime();
  WriteInt(r.hero, kHeroEndValue, v->mi_HeroValueAtEnd);
  OBJ_tdst_GameObject* companion = Companion();
  if (companion) WriteInt(companion, kCompanionEndValue, v->mi_CompanionValueAtEnd);
  if (OBJ_tdst_GameObject* weapon = v->mo_HeroWeapon.Get())
    Tarvek_EquipWeapon(MOD_Object(r.hero), weapon, v->mi_HeroWeaponKind);
  AI_EvalFunc_GFXSetScreenEffect_C(4, 0, 0, 0.0f);
  if (OBJ_tdst_GameObject* muted = v->mo_MutedObject.Get()) SNDI_SetObjectVolume(muted, 2, 0.0f);
  // Kept ahead of the loop, because EndVisibility deactivates actors and a reactivation after it
  // could wake them again.
  AI_EvalFunc_WORReactivateObjects_C(0, -1);
  OBJ_tdst_GameObject* main = Main();
  OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  bool hadCompanion = false;
  for (i32 i = 0; i < IO_SCRIPTEDPATH_C_NbActors; ++i) {
    OBJ_tdst_GameObject* actor = Actor(v, i);
    if (!actor) continue;
    if (actor == companion) hadCompanion = true;
    // The main actor may keep the kit's actions and its current one. For the others the initial
    // action table comes back first, since the saved number was taken from that table and not from
    // the kit.
    if (!(actor == main && v->mi_HeroKeepsAction) && v->ao_ActionKits[i].Get()) {
      AI_EvalFunc_ACTRestoreInitActions_C(actor);
      AI_EvalFunc_ACTSetAction_C(actor, kForce | v->ai_SavedActions[i]);
    }
    if (OBJ_tdst_GameObject* placement = v->ao_EndPlacements[i].Get()) {
      if (actor == companion)
        PlaceCompanion(actor, placement);
      else
        TakePlacement(actor, placement);
    }
    EndVisibility(v, i, actor);
    // The links are set to null and not to what the actors had before the scene.
    if (v->mo_AmbientReference.Get()) {
      AI_EvalFunc_OBJSetVisualLink_C(actor, nullptr);
      AI_EvalFunc_OBJSetVisualLink2_C(actor, nullptr);
    }
    if (actor == hero) WriteInt(hero, kHeroEndValue2, v->mi_HeroValueAtEnd2);
    if (v->ai_SendOffAtEnd[i]) AI_EvalFunc_MSGSendId_C(actor, 111, 0);
  }
  // Only when the companion took part is the object named in its variables forced to action 0. The
  // word starts at 0 so that a failed read names no object.
  if (hadCompanion && companion) {
    u32 linked = 0;
    MOD_ReadOtherVar(plat::PtrToWord(companion), kCompanionLinkedObject, &linked, 4);
    if (OBJ_tdst_GameObject* o = MOD_Object(linked)) AI_EvalFunc_ACTSetAction_C(o, kForce | 0);
  }
  Lights(v, false);
}

// Stops a running scene without EndSequence: it does not itself call the release or save the
// state, but it resets time, tracks and display float and sends the end broadcast, so listeners to
// the start still get their end.
void IO_ScriptedPath_Abort(OBJ_tdst_GameObject* path) {
  MOD_LogCall("IO_ScriptedPath_Abort %u", plat::PtrToWord(path));
  MOD_ProcFrame frame(path);
  V* v = IO_ScriptedPath_Vars(frame.Instance());
  if (!v) return;
  IO_ScriptedPath_tdst_Refs& r = IO_ScriptedPath_Refs();
  NormalTime();
  if (IO_ScriptedPath_GameState(kGsCameraManagerFlag)) {
    v->mi_Skipped = 1;
    CAM_Manager_EndScriptedCamera(MOD_Object(r.cameraManager));
  }
  AI_EvalFunc_EVEResetAllTracks_C(frame.Object());
  EndBroadcast(frame.Object(), v);
  if (v->mi_DisplayFloatSet) CAM_Main_SetDisplayFloat(MOD_Object(r.camera), 0.0f);
  AI_EvalFunc_AITrackStop_C(kPlayTrack);
  AI_EvalFunc_OBJSetTypeFlags_C(frame.Object(), kTypeFlagPaused, 0);
}

// Rebuilds how the scene leaves the level without playing it: placements, visibility and switches,
// with no actions or messages.
void IO_ScriptedPath_ApplyEndState(OBJ_tdst_GameObject* path) {
  MOD_ProcFrame frame(path);
  V* v = IO_ScriptedPath_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* main = Main();
  OBJ_tdst_GameObject* companion = Companion();
  for (i32 i = 0; i < IO_SCRIPTEDPATH_C_NbActors; ++i) {
    OBJ_tdst_GameObject* actor = Actor(v, i);
    if (!actor) continue;
    OBJ_tdst_GameObject* placement = v->ao_EndPlacements[i].Get();
    // Main actor and companion stay where they are, since they may have moved on since the scene
    // was played; their end visibility is still applied below.
    if (placement && actor != companion && actor != main) TakePlacement(actor, placement);
    EndVisibility(v, i, actor);
  }
  Switches(v);
}
