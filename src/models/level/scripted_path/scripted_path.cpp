// The scripted path model: its variables, saved state, the procedures other
// models call and the small track functions (set-up, listening, restoring).
#include "models/level/scripted_path/scripted_path.h"

#include "ai/interp/ai.h"
#include "models/runtime/call_log.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_eve.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/level/scripted_path/scripted_path_refs.h"

namespace {

using K = MOD_VarKind;
using V = IO_ScriptedPath_tdst_Vars;

// Playing and listening use separate tracks, so putting the play routine on track 2 does not
// replace the listener on track 0.
constexpr i32 kPlayTrack = 2;
constexpr i32 kListenTrack = 0;
// Init passes this in the first mask and Start in the second, so starting the path undoes what
// set-up did to the flag.
constexpr u32 kTypeFlagPaused = 0x4000u;
constexpr u32 kIdentityCollision = 0x100u;
constexpr i32 kFactInteger = 0x20;
// Top bit of the action argument, combined with the action number by OR; Restore uses it for skip
// modes other than 0 and 1.
constexpr i32 kForce = static_cast<i32>(0x80000000u);

#define IO_SP_ONE(at, kind, name) {at, K::kind, K::kind, {}, name}
// An array takes one word more than its elements: ten integers at offset 8 fill 44 bytes, so the
// next variable is at 52, and four at 96 lead to 116.
#define IO_SP_ARRAY(at, element, n, name) {at, K::Array1, K::element, {n, 0}, name}
// Must agree with IO_ScriptedPath_tdst_Vars offset by offset. The words at 220 and 376 to 383 have
// no entry because the struct keeps them as unused space.
const MOD_tdst_VarLayout kLayout[] = {
    IO_SP_ONE(0, Int, "mi_Requested"),
    IO_SP_ONE(4, Int, "mi_Skipped"),
    IO_SP_ARRAY(8, Int, 10, "ai_SlotSetByScript"),
    IO_SP_ARRAY(52, Int, 10, "ai_RestoreAction1"),
    IO_SP_ARRAY(96, Int, 4, "ai_SwitchHiddenAtEnd"),
    IO_SP_ONE(116, Int, "mi_FadeAtStart"),
    IO_SP_ONE(120, Float, "mf_MusicSyncTime"),
    IO_SP_ONE(124, Float, "mf_TimeFactorTouched"),
    IO_SP_ARRAY(128, Object, 10, "ao_StartPlacements"),
    IO_SP_ARRAY(172, Int, 10, "ai_SendOffAtEnd"),
    IO_SP_ONE(216, Object, "mo_HeroWeapon"),
    IO_SP_ARRAY(224, Int, 10, "ai_LastKitAction"),
    IO_SP_ONE(268, Int, "mi_FadeColour"),
    IO_SP_ARRAY(272, Object, 2, "ao_LightsOn"),
    IO_SP_ONE(284, Int, "mi_DriveCamera"),
    IO_SP_ONE(288, Int, "mi_ListenerValue"),
    IO_SP_ONE(292, Int, "mi_AutoStart"),
    IO_SP_ONE(296, Object, "mo_MutedObject"),
    IO_SP_ONE(300, Int, "mi_HeroValueAtStart"),
    IO_SP_ONE(304, Int, "mi_StartMode"),
    IO_SP_ONE(308, Int, "mi_CompanionValueAtStart"),
    IO_SP_ARRAY(312, Object, 5, "ao_LightsOff"),
    IO_SP_ONE(336, Int, "mi_Disabled"),
    IO_SP_ONE(340, Int, "mi_DisplayFloatSet"),
    IO_SP_ONE(344, Int, "mi_BroadcastValue"),
    IO_SP_ONE(348, Int, "mi_SaveInPlayCounts"),
    IO_SP_ONE(352, Int, "mi_CameraFlag"),
    IO_SP_ARRAY(356, Object, 3, "ao_EndListeners"),
    IO_SP_ONE(372, Int, "mi_HeroKeepsAction"),
    IO_SP_ARRAY(384, Object, 10, "ao_ActionKits"),
    IO_SP_ARRAY(428, Int, 10, "ai_FirstKitAction"),
    IO_SP_ARRAY(472, Int, 10, "ai_VisibleAtEnd"),
    IO_SP_ARRAY(516, Int, 4, "ai_SwitchHiddenAtInit"),
    IO_SP_ARRAY(536, Int, 10, "ai_SavedActions"),
    IO_SP_ARRAY(580, Object, 10, "ao_Actors"),
    IO_SP_ONE(624, Int, "mi_SkipMode"),
    IO_SP_ONE(628, Int, "mi_CameraParam"),
    IO_SP_ARRAY(632, Object, 10, "ao_EndPlacements"),
    IO_SP_ARRAY(676, Int, 10, "ai_ActiveAtEnd"),
    IO_SP_ONE(720, Int, "mk_owner"),
    IO_SP_ONE(724, Int, "mi_StateBits"),
    IO_SP_ONE(728, Int, "mi_Playing"),
    IO_SP_ONE(732, Int, "mi_HeroValueAtEnd"),
    IO_SP_ARRAY(736, Int, 10, "ai_Action2AtEnd"),
    IO_SP_ARRAY(780, Int, 3, "ai_EndListenerIds"),
    IO_SP_ONE(796, Int, "mi_HeroWeaponKind"),
    IO_SP_ONE(800, Int, "mi_CameraHandBack"),
    IO_SP_ONE(804, Int, "mi_SkipAllowed"),
    IO_SP_ONE(808, Float, "mf_SkipLock"),
    IO_SP_ONE(812, Int, "mi_Finished"),
    IO_SP_ONE(816, Object, "mo_NotifyObject"),
    IO_SP_ARRAY(820, Object, 4, "ao_SwitchObjects"),
    IO_SP_ONE(840, Object, "mo_AmbientReference"),
    IO_SP_ONE(844, Int, "mi_CompanionValueAtEnd"),
    IO_SP_ONE(848, Int, "mi_HeroValueAtEnd2"),
};
#undef IO_SP_ONE
#undef IO_SP_ARRAY

// One set of references serves all paths. Fetch it through IO_ScriptedPath_Refs, which refreshes
// it first; direct use could read codes that were not resolved yet.
IO_ScriptedPath_tdst_Refs g_refs;

// The actor slot i with its code resolved (null for an empty slot).
OBJ_tdst_GameObject* Actor(V* v, i32 i) { return v->ao_Actors[i].Get(); }

}  // namespace

const MOD_tdst_Model IO_gst_ScriptedPathModel = {"IO_ScriptedPath", kLayout,
                                                 static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

void IO_ScriptedPath_tdst_Refs::Resolve() {
  if (!stamp.MustResolve()) return;
  // Objects are kept as codes, and a user such as Start turns the code into a pointer with
  // MOD_Object at the moment of use.
  cameraManager = MOD_ResolveObject(0xB60024EDu);
  camera = MOD_ResolveObject(0xCC000403u);
  hero = MOD_ResolveObject(0xCC000431u);
  gameState = MOD_ResolveObject(0xCC00008Eu);
  global = MOD_ResolveObject(0x4E000254u);
  rewind = MOD_ResolveObject(0x0A000411u);
  hub = MOD_ResolveObject(0xB60024A9u);
  play = MOD_ResolveFunction(IO_SCRIPTEDPATH_C_KeyPlay);
  listen = MOD_ResolveFunction(IO_SCRIPTEDPATH_C_KeyListen);
  onRemove = MOD_ResolveFunction(IO_SCRIPTEDPATH_C_KeyOnRemove);
  skipSound = MOD_ResolveSound(IO_SCRIPTEDPATH_C_SkipSound);
}

IO_ScriptedPath_tdst_Refs& IO_ScriptedPath_Refs() {
  g_refs.Resolve();
  return g_refs;
}

i32 IO_ScriptedPath_GameState(u32 at) {
  // Starts at 0 so that the answer is defined even when the read stores nothing.
  i32 value = 0;
  MOD_ReadOtherVar(IO_ScriptedPath_Refs().gameState, at, &value, 4);
  return value;
}

// Shows or hides a switch object with its collision.
void IO_ScriptedPath_ShowSwitch(OBJ_tdst_GameObject* o, i32 hidden) {
  AI_EvalFunc_OBJHide_C(o, hidden ? 1 : 0);
  // Collision flags are touched only on objects that carry this identity flag. Hiding passes all
  // bits in the clear mask and showing passes all bits in the set mask, so an earlier partial mask
  // is not brought back.
  if (AI_EvalFunc_OBJTestIdentityFlags_C(o, kIdentityCollision)) {
    if (hidden)
      AI_EvalFunc_COLSetCobFlags_C(o, 0, -1);
    else
      AI_EvalFunc_COLSetCobFlags_C(o, -1, 0);
  }
}

// ---------------------------------------------------------------------------
// Procedures.

void IO_ScriptedPath_Start(OBJ_tdst_GameObject* path, OBJ_tdst_GameObject* notify) {
  MOD_LogCall("IO_ScriptedPath_Start %u %u", plat::PtrToWord(path), plat::PtrToWord(notify));
  // The track call at the end names no object, so it depends on this frame having made the path
  // the current one, whichever model called.
  MOD_ProcFrame frame(path);
  V* v = IO_ScriptedPath_Vars(frame.Instance());
  if (!v || v->mi_Disabled != 0) return;
  IO_ScriptedPath_tdst_Refs& r = IO_ScriptedPath_Refs();
  // A null notify keeps the object from an earlier call; the start messages handled in Listen rely
  // on this, as they pass null.
  if (notify) v->mo_NotifyObject.Set(notify);
  v->mi_Requested = 1;
  CAM_Manager_StartScriptedCamera(MOD_Object(r.cameraManager), frame.Object());
  // Both values belong to a single run and are cleared before the play routine goes on its track.
  v->mf_MusicSyncTime = 0.0f;
  v->mf_TimeFactorTouched = 0.0f;
  AI_EvalFunc_OBJSetTypeFlags_C(frame.Object(), 0, kTypeFlagPaused);
  AI_EvalFunc_AITrackChange_C(kPlayTrack, r.play);
}

void IO_ScriptedPath_Disable(OBJ_tdst_GameObject* path) {
  MOD_ProcFrame frame(path);
  // Blocks later calls to Start but does not stop a path that is already playing. ResetToStart
  // leaves the flag set.
  if (V* v = IO_ScriptedPath_Vars(frame.Instance())) v->mi_Disabled = 1;
}

void IO_ScriptedPath_SetActor(OBJ_tdst_GameObject* path, OBJ_tdst_GameObject* actor, i32 index) {
  MOD_ProcFrame frame(path);
  V* v = IO_ScriptedPath_Vars(frame.Instance());
  if (!v) return;
  if (index < 0 || index >= IO_SCRIPTEDPATH_C_NbActors) {
    AIC_ReportError("AI Error: Invalid Index used for the Scripted Path", frame.Object());
    return;
  }
  v->ao_Actors[index].Set(actor);
  // The slot is marked even when actor is null, so the mark records the call and not that the slot
  // is filled.
  v->ai_SlotSetByScript[index] = 1;
}

void IO_ScriptedPath_IsActor(OBJ_tdst_GameObject* path, i32* out, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(path);
  V* v = IO_ScriptedPath_Vars(frame.Instance());
  *out = 0;
  OBJ_tdst_GameObject* wanted = MOD_Object(plat::PtrToWord(object));
  // Empty slots read as null, so without this test a null object would match the first empty slot
  // and the answer would be 1.
  if (!v || !wanted) return;
  for (i32 i = 0; i < IO_SCRIPTEDPATH_C_NbActors; ++i)
    if (Actor(v, i) == wanted) {
      *out = 1;
      return;
    }
}

void IO_ScriptedPath_GetActorStartPosition(OBJ_tdst_GameObject* path, MATH_tdst_Vector* out, i32 index) {
  MOD_ProcFrame frame(path);
  V* v = IO_ScriptedPath_Vars(frame.Instance());
  *out = {0.0f, 0.0f, 0.0f};
  if (!v) return;
  // Without a placement the answer stays at the zero vector, which a caller cannot tell from a
  // placement at the origin.
  if (OBJ_tdst_GameObject* placement = v->ao_StartPlacements[index].Get()) AI_EvalFunc_OBJGetPosition_C(placement, out);
}

void IO_ScriptedPath_IsPlaying(OBJ_tdst_GameObject* path, i32* out) {
  MOD_ProcFrame frame(path);
  const V* v = IO_ScriptedPath_Vars(frame.Instance());
  *out = v ? v->mi_Playing : 0;
}

void IO_ScriptedPath_IsStartPending(OBJ_tdst_GameObject* path, i32* out) {
  MOD_ProcFrame frame(path);
  // After ResetToStart this gives 1 unless the path is disabled, since that leaves finished at 0
  // and requested at 1.
  const V* v = IO_ScriptedPath_Vars(frame.Instance());
  *out = v && v->mi_Disabled == 0 && v->mi_Finished != 1 && v->mi_Requested != 0 ? 1 : 0;
}

void IO_ScriptedPath_GetCameraParam(OBJ_tdst_GameObject* path, i32* out) {
  MOD_ProcFrame frame(path);
  const V* v = IO_ScriptedPath_Vars(frame.Instance());
  *out = v ? v->mi_CameraParam : 0;
}

void IO_ScriptedPath_AddEndListener(OBJ_tdst_GameObject* path, i32* out, OBJ_tdst_GameObject* listener) {
  MOD_ProcFrame frame(path);
  V* v = IO_ScriptedPath_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  // Slot 2 of the array is not handed out here. There is no check for duplicates, so the same
  // listener added twice takes both slots.
  for (i32 i = 0; i < 2; ++i)
    if (!v->ao_EndListeners[i].Get()) {
      v->ao_EndListeners[i].Set(listener);
      *out = 1;
      return;
    }
}

void IO_ScriptedPath_IsFinished(OBJ_tdst_GameObject* path, i32* out) {
  MOD_ProcFrame frame(path);
  const V* v = IO_ScriptedPath_Vars(frame.Instance());
  *out = v ? v->mi_Finished : 0;
}

void IO_ScriptedPath_ResetToStart(OBJ_tdst_GameObject* path) {
  MOD_ProcFrame frame(path);
  V* v = IO_ScriptedPath_Vars(frame.Instance());
  if (!v) return;
  v->mi_Finished = 0;
  v->mi_Playing = 0;
  v->mi_Requested = 1;
  // The value 0x41 holds the toggle bit but not the played, requested or confirmed bits, so the
  // next SaveState has no old confirmation to carry over.
  v->mi_StateBits = IO_SCRIPTEDPATH_C_ResetStateBits;
  OBJ_tdst_GameObject* object = frame.Object();
  AI_EvalFunc_EVEResetAllTracks_C(object);
  OBJ_RestoreInitialPosition(object);
  MATH_tdst_Vector at{0.0f, 0.0f, 0.0f};
  // Read after the object has been moved back, so that the detection zones follow it to the
  // restored position.
  AI_EvalFunc_OBJGetPosition_C(object, &at);
  AI_EvalFunc_COLSetZDEMatrixPos_C(object, &at);
}

void IO_ScriptedPath_SaveState(OBJ_tdst_GameObject* path, i32 saveRequest) {
  MOD_ProcFrame frame(path);
  V* v = IO_ScriptedPath_Vars(frame.Instance());
  if (!v) return;
  if (v->mk_owner == -1) {
    AIC_ReportError("Scripted Path: The Owner's Key is not set. The cinematic will act as if it was the first time",
                    frame.Object());
    return;
  }
  const u32 key = static_cast<u32>(v->mk_owner);
  // FACTSetInteger below takes no key and writes to the current record, so the owner's record has
  // to be found or attached first.
  if (!AI_EvalFunc_FACTFind_C(key)) AI_EvalFunc_FACTAttach_C(key);
  i32 bits = 0;
  // A finished path counts as played. One still playing counts only if mi_SaveInPlayCounts is set
  // and the caller passed a save request.
  if (v->mi_Finished != 0 || (v->mi_SaveInPlayCounts != 0 && v->mi_Playing != 0 && saveRequest != 0)) {
    bits = IO_SCRIPTEDPATH_C_BitPlayed;
    // The toggle is the inverse of its last value, so repeated saves of a finished path alternate:
    // from 0 the low bits go to 3, then 2, then 3 again.
    if (!(v->mi_StateBits & IO_SCRIPTEDPATH_C_BitToggle)) bits |= IO_SCRIPTEDPATH_C_BitToggle;
    // Confirmation needs a save request, or a finished path with mi_SaveInPlayCounts set whose
    // play routine has left track 2. A finished, requested path saved on request from state 0 ends
    // with 0x207.
    if (saveRequest != 0 || (v->mi_Finished != 0 && v->mi_SaveInPlayCounts != 0 &&
                             !AI_EvalFunc_AITrackIs_C(kPlayTrack, IO_ScriptedPath_Refs().play)))
      bits |= IO_SCRIPTEDPATH_C_BitConfirmed;
  }
  if (v->mi_Requested != 0) bits |= IO_SCRIPTEDPATH_C_BitRequested;
  // Once confirmed, a path stays confirmed through later saves, even if this call would not have
  // confirmed it by itself.
  if (v->mi_StateBits & IO_SCRIPTEDPATH_C_BitConfirmed) bits |= IO_SCRIPTEDPATH_C_BitConfirmed;
  v->mi_StateBits = bits;
  AI_EvalFunc_FACTSetInteger_C(bits);
}

void IO_ScriptedPath_LoadState(OBJ_tdst_GameObject* path) {
  MOD_ProcFrame frame(path);
  V* v = IO_ScriptedPath_Vars(frame.Instance());
  if (!v) return;
  if (v->mk_owner == -1) {
    AIC_ReportError("Scripted Path: The owner key is not set for this object", frame.Object());
    return;
  }
  // With no record or no integer in it, the path keeps the values it had, such as those from Init.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(v->mk_owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  const i32 b = AI_EvalFunc_FACTGetInteger_C();
  // Only the bits below are read; the flags keep the values 0 and 1.
  const i32 played = (b & IO_SCRIPTEDPATH_C_BitPlayed) ? 1 : 0;
  const i32 confirmed = (b & IO_SCRIPTEDPATH_C_BitConfirmed) ? 1 : 0;
  v->mi_StateBits = 0;
  v->mi_Finished = 0;
  // The mode picks which saved bit means finished: played for modes 0 and 1, confirmed for the
  // rest. Skipping is off in 0 and 2, on in 1 and 4, and in 3 depends on played. Saved bits of 3
  // in mode 3 therefore give a path that is not finished but may be skipped.
  switch (v->mi_SkipMode) {
    case 0:
      v->mi_SkipAllowed = 0;
      v->mi_Finished = played;
      break;
    case 1:
      v->mi_SkipAllowed = 1;
      v->mi_Finished = played;
      break;
    case 2:
      v->mi_SkipAllowed = 0;
      v->mi_Finished = confirmed;
      break;
    case 3:
      v->mi_SkipAllowed = played;
      v->mi_Finished = confirmed;
      break;
    case 4:
      v->mi_SkipAllowed = 1;
      v->mi_Finished = confirmed;
      break;
    // Any other mode leaves mi_SkipAllowed as it was, which is 0 after Init.
    default:
      v->mi_Finished = confirmed;
      break;
  }
  v->mi_Requested = (b & IO_SCRIPTEDPATH_C_BitRequested) ? 1 : 0;
  if (v->mi_Finished != 0) IO_ScriptedPath_ApplyEndState(frame.Object());
  // Stored last, so ApplyEndState runs with the state bits at 0; Restore reads the saved value
  // from here afterwards.
  v->mi_StateBits = b;
}

// ---------------------------------------------------------------------------
// Table routines.

int IO_ScriptedPath_fn_Idle() {
  AI_EvalFunc_AITrackStop_C(kPlayTrack);
  return MOD_C_Done;
}

int IO_ScriptedPath_fn_Init() {
  OBJ_tdst_GameObject* path = AI_gpst_CurrentGameObject;
  V* v = IO_ScriptedPath_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  IO_ScriptedPath_tdst_Refs& r = IO_ScriptedPath_Refs();
  AI_EvalFunc_MSGActivate_C(path);
  AI_EvalFunc_OBJSetTypeFlags_C(path, kTypeFlagPaused, 0);
  v->mi_Playing = 0;
  v->mi_Finished = 0;
  v->mi_SkipAllowed = 0;
  for (i32 i = 0; i < IO_SCRIPTEDPATH_C_NbSwitches; ++i)
    if (OBJ_tdst_GameObject* o = v->ao_SwitchObjects[i].Get()) IO_ScriptedPath_ShowSwitch(o, v->ai_SwitchHiddenAtInit[i]);
  // The same modes allow skipping in LoadState. Setting it here as well covers a path that has no
  // saved record.
  if (v->mi_SkipMode == 1 || v->mi_SkipMode == 4) v->mi_SkipAllowed = 1;
  if (v->mk_owner == -1 || v->mk_owner != ReturnMinusOne(path)) AIC_ReportError("IO_ScriptedPath_fn_Init", path);
  // Ends set-up by putting the listener on track 0; the result of the switch is what Init has to
  // return.
  return MOD_SwitchTrack(kListenTrack, r.listen);
}

int IO_ScriptedPath_fn_Listen() {
  OBJ_tdst_GameObject* path = AI_gpst_CurrentGameObject;
  V* v = IO_ScriptedPath_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // In start mode 3 the input does not call Start directly: the path sends itself message 110,
  // which the handler below treats as a start.
  if (v->mi_StartMode == 3 && AI_EvalFunc_INOIsCode_C(32) == 1) AI_EvalFunc_MSGSendId_C(path, 110, 0);
  // Ids 110, 111 and 104 start the path whatever their type, while id 2 needs type 206 to start
  // and 207 to disable. Id 7 with type 1 saves with saveRequest 1, unlike OnRemove and Save, which
  // pass 0.
  MOD_ForEachMessage(path, [&](const AI_tdst_Message& m) {
    if (m.i_Id == 110 || m.i_Id == 111 || m.i_Id == 104 || (m.i_Id == 2 && m.i_Type == 206))
      IO_ScriptedPath_Start(path, nullptr);
    else if (m.i_Id == 2 && m.i_Type == 207)
      IO_ScriptedPath_Disable(path);
    else if (m.i_Id == 7 && m.i_Type == 1)
      IO_ScriptedPath_SaveState(path, 1);
  });
  return MOD_C_Done;
}

int IO_ScriptedPath_fn_Restore() {
  OBJ_tdst_GameObject* path = AI_gpst_CurrentGameObject;
  V* v = IO_ScriptedPath_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  IO_ScriptedPath_tdst_Refs& r = IO_ScriptedPath_Refs();
  // Has to come first, because the actor loop and the automatic start both decide by the state
  // bits it loads.
  IO_ScriptedPath_LoadState(path);
  for (i32 i = 0; i < IO_SCRIPTEDPATH_C_NbActors; ++i) {
    OBJ_tdst_GameObject* actor = Actor(v, i);
    if (!actor) continue;
    // Outside modes 0 and 1 the confirmed bit decides. A confirmed path forces action 2 on flagged
    // actors and does not fall back to action 1 for the others; an unconfirmed one forces action 1
    // where ai_RestoreAction1 is set.
    if (v->mi_SkipMode != 0 && v->mi_SkipMode != 1) {
      if (v->mi_StateBits & IO_SCRIPTEDPATH_C_BitConfirmed) {
        if (v->ai_Action2AtEnd[i]) AI_EvalFunc_ACTSetAction_C(actor, kForce | 2);
      } else if (v->ai_RestoreAction1[i]) {
        AI_EvalFunc_ACTSetAction_C(actor, kForce | 1);
      }
    } else if ((v->mi_StateBits & IO_SCRIPTEDPATH_C_BitPlayed) && v->ai_Action2AtEnd[i]) {
      // In modes 0 and 1 the played bit is enough, and action 2 is set without the top bit.
      AI_EvalFunc_ACTSetAction_C(actor, 2);
    }
  }
  if (v->mi_AutoStart) {
    if (v->mi_StartMode != 0) {
      // A start mode other than 0 overrides the loaded request: mode 2 gives 1, and modes such as
      // 1 or 3 give 0. Mode 0 asks for a start only while the path has not been played.
      v->mi_Requested = v->mi_StartMode == 2 ? 1 : 0;
    } else if (!(v->mi_StateBits & IO_SCRIPTEDPATH_C_BitPlayed)) {
      v->mi_Requested = 1;
      CAM_Manager_StartScriptedCamera(MOD_Object(r.cameraManager), path);
    }
  }
  AI_EvalFunc_AIReflexAdd_C(path, path, 6, r.onRemove);
  return MOD_C_Done;
}

int IO_ScriptedPath_fn_OnRemove() {
  OBJ_tdst_GameObject* path = AI_gpst_CurrentGameObject;
  V* v = IO_ScriptedPath_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Saving comes before Abort because SaveState checks whether the play routine is still on track
  // 2, and Abort stops that track.
  IO_ScriptedPath_SaveState(path, 0);
  if (v->mi_Playing) IO_ScriptedPath_Abort(path);
  return MOD_C_Done;
}

int IO_ScriptedPath_fn_Save() {
  // With saveRequest 0 a path that is still playing and not finished is not recorded as played,
  // even if mi_SaveInPlayCounts is set.
  IO_ScriptedPath_SaveState(AI_gpst_CurrentGameObject, 0);
  return MOD_C_Done;
}
