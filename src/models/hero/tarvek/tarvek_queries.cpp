// What other models ask the hero (move ratings, readiness, availability,
// head and camera focus points), the contacts the hero makes on the objects
// it touches, the sounds of a pushed or pulled object, and the fit of an
// action's frequency to a time.
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/camera/camera/camera.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/mechanisms/io_box/io_box.h"
#include "models/mechanisms/io_power_source/io_power_source.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "sound/sndi/sndi.h"

namespace {

// Every function the models call opens a MOD_ProcFrame for the hero, directly or through Answer,
// and those that need the hero's variables bind them from that frame's instance. A query writes
// zero through its out pointer when the variables do not bind. Ratings come from kRatings, with
// RatingByAction as the fallback of the by-action query. The contact functions collect objects
// through Touched, check the count, then act on those with the wanted model. The two sound
// functions share i_PushPullSound, and Tarvek_fn_SetCameraFocusPoint stores the point that two
// getters return.
constexpr u32 kCameraObject = 0xcc000403u;
constexpr u32 kHeroObject = 0xcc000431u;
constexpr u32 kPushedModel = 0xb6002471u;
constexpr u32 kHitModel = 0x0800146eu;
constexpr u32 kMechanismManager = 0xb60024a9u;
constexpr u32 kGameStateObject = 0xcc00008eu;

// Marks a table entry that has no fixed rating; it must stay distinct from the real ratings, which
// are zero or more.
constexpr i32 kByAction = -1;
constexpr i32 kSoundOnObject = 2;
// Stored in i_PushPullSound in place of a playing sound's handle.
constexpr i32 kSoundStopped = -2;

// The rating of the hero's current move by sub-state: the plain rating and
// the one of the rating by action (kByAction: decided by the action).
struct RatingRow {
  i32 subState, rating, ratingByAction;
};
// A sub-state that is not listed rates 0 in the plain query but still goes through RatingByAction
// in the other one. 1128 rates 110 plainly and 50 by action; 1132 rates 0 and 50. Keep each
// sub-state to one row, since the search stops at the first match.
constexpr RatingRow kRatings[] = {
    {1101, 50, 50},   {1136, 50, 50},   {1808, 50, 50},   {1126, 50, kByAction}, {1128, 110, 50},
    {1129, 110, 50},  {1132, 0, 50},    {1103, 70, 70},   {1107, 70, 70},        {1120, 70, 70},
    {1106, 0, kByAction}, {1110, 110, 110}, {1111, 110, 110}, {1112, 0, 110},    {1131, 0, 110},
    {1124, 190, 190}, {1125, 190, kByAction}, {1140, 156, 156}, {1143, 211, kByAction},
    {1144, 211, kByAction}, {1145, 211, kByAction}, {1603, 211, kByAction}, {1803, 220, 220},
    {1804, 220, 220}, {1805, 220, 220}, {1807, 220, 220}, {1806, 230, 230},
};

const RatingRow* RatingOf(i32 subState) {
  for (const RatingRow& r : kRatings)
    if (r.subState == subState) return &r;
  return nullptr;
}

// The order of the tests matters: action 523 rates 131, but with secondary action 99 or 100 it has
// already returned 50.
i32 RatingByAction(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v) {
  const i32 action = v->i_CurrentAction;
  if (action == 481 || action == 482 || action == 524) return 50;
  const i32 secondary = AI_EvalFunc_ANIGetSecondaryAction_C(hero);
  if (secondary == 99 || secondary == 100) return 50;
  return action == 523 ? 131 : 0;
}

// The distinct other objects of the hero's collision reports passing the
// mask, at most N.
template <i32 N>
struct Touched {
  // The first word goes in as the capacity N and the object words follow it, hence the extra
  // element.
  u32 words[1 + N];
  i32 count;
  Touched(OBJ_tdst_GameObject* hero, i32 mask) {
    words[0] = N;
    count = AI_EvalFunc_COLListReportObjects_C(hero, reinterpret_cast<u8*>(words), N, mask);
  }
  // Does not check the index, so callers must keep i below count.
  OBJ_tdst_GameObject* operator[](i32 i) const { return plat::WordToPtr<OBJ_tdst_GameObject>(words[1 + i]); }
};

bool IsNonZero(const MATH_tdst_Vector& v) { return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f; }

// A query answered from the hero's variables alone; 0 when they do not bind.
template <class F>
void Answer(OBJ_tdst_GameObject* hero, i32* out, F&& answer) {
  // The frame is a local, so it is still open while the answer runs.
  MOD_ProcFrame frame(hero);
  const Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = v ? answer(*v) : 0;
}

}  // namespace

// Kind 5 matches any queued command, other kinds just their own number. With command 3 queued,
// kinds 3 and 5 answer 1 and kind 2 answers 0; with none queued, kind 0 answers 1. Disabled input
// makes every kind answer 0.
void Tarvek_IsInModeKind(OBJ_tdst_GameObject* hero, i32* out, i32 kind) {
  Answer(hero, out, [kind](const Tarvek_tdst_Vars& v) {
    if (!v.b_InputEnabled) return 0;
    return (kind == 5 ? v.i_QueuedCommand != 0 : v.i_QueuedCommand == kind) ? 1 : 0;
  });
}

// The zero vector also stands for a cleared focus point, so the caller cannot tell that case from
// variables that did not bind.
void Tarvek_GetSpecialPoint(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(hero);
  const Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = v ? v->v_CameraFocusPoint : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

void Tarvek_GetActionRating(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  // Behaviour 9 overrides the table, whatever the sub-state. The by-action query has no such case.
  if (v->i_Behaviour == 9) {
    *out = 20;
    return;
  }
  const RatingRow* r = RatingOf(v->i_SubState);
  *out = r ? r->rating : 0;
}

void Tarvek_GetActionRatingByAction(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  // A missing row and a kByAction entry both end in RatingByAction. Sub-state 1125 during action
  // 523 thus gives 131 here, while the plain query gives 190.
  const RatingRow* r = RatingOf(v->i_SubState);
  *out = r && r->ratingByAction != kByAction ? r->ratingByAction : RatingByAction(hero, v);
}

void Tarvek_fn_bIsReadyToFight(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  // Behaviour 3 or 10 and a drawn sword are both required before the animation is looked at.
  if (!v || (v->i_Behaviour != 3 && v->i_Behaviour != 10) || !v->b_SwordDrawn) return;
  // Even then, main action 243 or secondary action 437 or 438 makes the hero not ready.
  const i32 secondary = AI_EvalFunc_ANIGetSecondaryAction_C(hero);
  *out = AI_EvalFunc_ACTGetAction_C(hero) != 243 && secondary != 437 && secondary != 438 ? 1 : 0;
}

// Decided by exclusion: behaviour 4 and actions 523 and 524 answer 0, everything else 1.
void Tarvek_fn_bIsGroundedAndFree(OBJ_tdst_GameObject* hero, i32* out) {
  Answer(hero, out, [](const Tarvek_tdst_Vars& v) {
    return v.i_Behaviour != 4 && v.i_CurrentAction != 523 && v.i_CurrentAction != 524 ? 1 : 0;
  });
}

// Variables that do not bind give 0, which reads the same as being in action 89.
void Tarvek_fn_bIsNotInAction89(OBJ_tdst_GameObject* hero, i32* out) {
  Answer(hero, out, [](const Tarvek_tdst_Vars& v) { return v.i_CurrentAction != 89 ? 1 : 0; });
}

void Tarvek_fn_bIsFreeForInteraction(OBJ_tdst_GameObject* hero, i32* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v || !v->b_InputEnabled) return;
  // Asks the library for the running action instead of reading i_CurrentAction, which the
  // neighbouring queries use.
  const i32 action = AI_EvalFunc_ACTGetAction_C(hero);
  // The three healing actions come from the hero's variables, so the list follows whatever actions
  // are set there.
  for (i32 busy : {382, 383, v->i_HealStartAction, v->i_HealLoopAction, v->i_HealEndAction})
    if (action == busy) return;
  // Behaviour and sub-state are tested separately; one match in either list is enough to refuse.
  for (i32 behaviour : {4, 5, 18, 19, 21})
    if (v->i_Behaviour == behaviour) return;
  for (i32 subState : {1033, 1074, 1101})
    if (v->i_SubState == subState) return;
  *out = 1;
}

void Tarvek_fn_bIsInteractionDone(OBJ_tdst_GameObject* hero, i32* out) {
  Answer(hero, out, [](const Tarvek_tdst_Vars& v) { return v.b_InteractionDone; });
}

// The state is the b_Dead flag as stored, so a hero whose variables do not bind counts as not
// dead.
void Tarvek_fn_iGetTrapState(OBJ_tdst_GameObject* hero, i32* out) {
  Answer(hero, out, [](const Tarvek_tdst_Vars& v) { return v.b_Dead; });
}

void Tarvek_fn_vGetHeadPosition(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  // Unbound variables and an unset head object both leave the zero vector in place.
  OBJ_tdst_GameObject* head = v ? v->o_HeadPoint.Get() : nullptr;
  if (head) AI_EvalFunc_OBJGetPosition_C(head, out);
}

void Tarvek_fn_bCheckFacingMechanism(OBJ_tdst_GameObject* hero, i32* out) {
  static MOD_tdst_ProcStamp stamp;
  static u32 manager = 0;
  // The id is kept between calls and looked up again when the stamp asks for it; MOD_Object turns
  // it into an object at the point of use.
  if (stamp.MustResolve()) manager = MOD_ResolveObject(kMechanismManager);
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  // Being on this surface answers 1 at once, without a search for a mechanism.
  if (v->b_OnSurface53) {
    *out = 1;
    return;
  }
  MATH_tdst_Vector position, sight;
  AI_EvalFunc_OBJGetPosition_C(hero, &position);
  AI_EvalFunc_OBJGetSight_C(hero, &sight);
  OBJ_tdst_GameObject* found = nullptr;
  // The last two arguments bound the height relative to the hero: at z 10 they are 9.5 and 12.
  IO_ListenerHub_FindNearestObject(MOD_Object(manager), &found, 38, 12, &position, &sight, 3.0f, 0.0f,
                                   position.z - 0.5f, position.z + 2.0f);
  if (!found) return;
  float state = 0.0f;
  // The kind comes back as a float. Starting from 0 keeps the answer at 0 if the call writes
  // nothing.
  IO_PowerSource_GetKind(found, &state);
  *out = state == 1.0f ? 1 : 0;
}

void Tarvek_fn_SetCameraFocusPoint(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point) {
  static MOD_tdst_ProcStamp stamp;
  static u32 camera = 0;
  if (stamp.MustResolve()) camera = MOD_ResolveObject(kCameraObject);
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  // The zero vector means no focus point: passing it sets camera mode 0 and clears the stored
  // point, any other vector sets mode 1. Without bound variables neither changes, so the mode and
  // the point stay in step.
  CAM_Main_SetMode(MOD_Object(camera), IsNonZero(*point) ? 1 : 0);
  v->v_CameraFocusPoint = *point;
}

void Tarvek_fn_vGetCameraFocusPoint(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = v ? v->v_CameraFocusPoint : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

void Tarvek_fn_bPushTouchedObjects(OBJ_tdst_GameObject* hero, i32 mask, i32* out) {
  static MOD_tdst_ProcStamp stamp;
  static AI_tdst_Model* pushed = nullptr;
  if (stamp.MustResolve()) pushed = MOD_ResolveModel(kPushedModel);
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  *out = 0;
  if (!v) return;
  const Touched<5> touched(hero, mask);
  // Two contacts push at once; a single one counts only while the hero walks to a target or once 2
  // seconds have passed since f_AirStartTime. The count is taken before the model test, so one
  // pushable object and one other object are enough.
  const bool alone = touched.count >= 1 && (v->b_WalkToTarget || AI_EvalFunc_TIMEElapsed_C(v->f_AirStartTime, 2.0f));
  if (touched.count < 2 && !alone) return;
  MATH_tdst_Vector from;
  AI_EvalFunc_OBJGetPosition_C(hero, &from);
  for (i32 i = 0; i < touched.count; ++i) {
    OBJ_tdst_GameObject* o = touched[i];
    if (!AI_EvalFunc_AIHasModel_C(o, pushed)) continue;
    MATH_tdst_Vector direction;
    AI_EvalFunc_OBJGetPosition_C(o, &direction);
    MATH_SubEqualVector(&direction, &from);
    // Flattened before the length is set, so that a height difference does not shorten the
    // horizontal push. An object 3 and 4 units away along x and y gets (0.06, 0.08, 0).
    direction.z = 0.0f;
    AI_EvalFunc_MATHVecSetNorm_C(&direction, 0.1f);
    IO_Box_fn_StartPush(o, &direction);
    *out = 1;
  }
}

void Tarvek_fn_bHitTouchedObjects(OBJ_tdst_GameObject* hero, i32 mask, i32 needTwo, i32* out) {
  static MOD_tdst_ProcStamp stamp;
  static AI_tdst_Model* hit = nullptr;
  static u32 sender = 0;
  if (stamp.MustResolve()) {
    hit = MOD_ResolveModel(kHitModel);
    sender = MOD_ResolveObject(kHeroObject);
  }
  // No hero variables are needed here, so there is no bind test.
  MOD_ProcFrame frame(hero);
  *out = 0;
  const Touched<10> touched(hero, mask);
  // As with pushing, contacts of every model count towards the threshold; the model decides only
  // who gets the message.
  if (touched.count < (needTwo ? 2 : 1)) return;
  for (i32 i = 0; i < touched.count; ++i) {
    OBJ_tdst_GameObject* o = touched[i];
    if (!AI_EvalFunc_AIHasModel_C(o, hit)) continue;
    AI_tdst_Message m = MOD_NewMessage();
    // The sender is the object resolved from kHeroObject, not the hero parameter.
    m.pst_Sender = MOD_Object(sender);
    m.f_Float1 = 1000.0f;
    m.i_Type = 788;
    m.i_Id = 1;
    AI_EvalFunc_MSGSend_C(o, &m);
    *out = 1;
  }
}

void Tarvek_fn_NotifySpecialActor(OBJ_tdst_GameObject* hero, i32 value, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(hero);
  // With actor slot 1 empty there is nobody to tell and the call does nothing.
  OBJ_tdst_GameObject* special = AI_EvalFunc_AIGetActorSlot_C(1);
  if (!special) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = AI_gpst_CurrentGameObject;
  m.pst_Object = object;
  // The caller's value travels as the message type, while the id stays 2.
  m.i_Type = value;
  m.i_Id = 2;
  AI_EvalFunc_MSGSend_C(special, &m);
}

void Tarvek_fn_UpdateInteractionLoopSound(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // Meant to be called repeatedly: while the loop sound plays it returns here, so neither the
  // start sound nor the loop is started a second time.
  if (!v || v->i_PushPullType != 1 || SNDI_IsPlaying(v->i_PushPullSound)) return;
  OBJ_tdst_GameObject* held = v->o_InteractionObject.Get();
  if (!held) return;
  i32 start = 0, loop = 0;
  IO_Box_fn_GetPushStartSound(held, &start);
  // A sound id of 0 means the held object has none for this phase.
  if (start) AI_EvalFunc_SNDPlay_C(hero, kSoundOnObject, static_cast<u32>(start));
  IO_Box_fn_GetPushLoopSound(held, &loop);
  // Only the loop's handle is kept, because the playing test above depends on it.
  if (loop) v->i_PushPullSound = AI_EvalFunc_SNDPlay_C(hero, kSoundOnObject, static_cast<u32>(loop));
}

void Tarvek_fn_PlayInteractionEndSound(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || v->i_PushPullType != 1) return;
  OBJ_tdst_GameObject* held = v->o_InteractionObject.Get();
  if (!held) return;
  i32 end = 0;
  IO_Box_fn_GetPushStopSound(held, &end);
  if (end) AI_EvalFunc_SNDPlay_C(hero, kSoundOnObject, static_cast<u32>(end));
  // Reached even if the object has no stop sound, so the old loop handle does not linger.
  v->i_PushPullSound = kSoundStopped;
}

void Tarvek_fn_FitAnimFrequencyToTime(OBJ_tdst_GameObject* hero, i32 layer, float seconds) {
  MOD_ProcFrame frame(hero);
  constexpr float kMaxFrequency = 255.0f;
  // The length of the action item now playing, which is to be fitted into the given seconds.
  const float item =
      AI_EvalFunc_ACTGetItemDuration_C(hero, AI_EvalFunc_ACTGetAction_C(hero), AI_EvalFunc_ACTGetActionItem_C(hero));
  // No time left to fit (a division by zero or a negative frequency): the
  // fastest playback, reported like a frequency that came out too high.
  float f = seconds > 0.0f ? AI_EvalFunc_ANIGetLayerWeight_C(hero, layer) * item / seconds : kMaxFrequency + 1.0f;
  // An item of 2 seconds fitted into 0.5 at a present value of 1 gives 4; fitted into 0.001 it
  // gives 2000 and is cut to 255.
  if (f > kMaxFrequency) {
    MOD_Report(
        "Frequency was too high !!! clamped to 255. Possibly because used in orient behaviour and distance was "
        "near 0");
    f = kMaxFrequency;
  }
  // Written back to the layer it was read from, so the result scales the layer's present value
  // instead of replacing it outright.
  AI_EvalFunc_ANISetLayerWeight_C(hero, layer, f);
}

void Tarvek_fn_TraceGameState(OBJ_tdst_GameObject* hero) {
  static MOD_tdst_ProcStamp stamp;
  static u32 gameState = 0;
  if (stamp.MustResolve()) gameState = MOD_ResolveObject(kGameStateObject);
  MOD_ProcFrame frame(hero);
  MOD_Report("Tarvek->fn_TraceGameState", gameState);
  MOD_Report("Tarvek->fn_TraceGameState", gameState);
  MOD_Report("Tarvek->fn_TraceGameState", gameState);
}
