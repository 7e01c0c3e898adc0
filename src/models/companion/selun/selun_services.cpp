// The companion's small procedures that other models call: setters of her
// state, bit helpers, the fitting of an action item to a time, her props on
// bone channels, her answers (busy, walk action, reference point, action
// rating, hero in sight), and her banter and comment lines with the hero.
#include <cmath>
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"
#include "models/camera/camera/camera.h"

using namespace SelunVar;
using namespace selun;

namespace {

// Upper bound for the layer weight that Selun_FitItemTime writes.
constexpr float kMaxLayerWeight = 255.0f;
// Compared squared in Selun_UpdateBanter, so the distance test needs no square root.
constexpr float kNearDistance = 8.0f;
// Seconds without being near after which the banter starts again from state 0.
constexpr float kApartLimit = 30.0f;
constexpr i32 kCollisionWithActor = 1024;

u32 W(const OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }

// A line of the bank said by the object (the call log sees it).
void Play(OBJ_tdst_GameObject* who, i32 bank, i32 line, float delay) {
  MOD_SayLine(who, bank, line, 0, delay);
}

// Hides and deactivates the bone's object together, so a hidden prop does not go on running. Any
// non-zero show brings it back, and a channel with no object is skipped.
void ShowBone(OBJ_tdst_GameObject* object, i32 channel, i32 show) {
  OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(object, channel);
  if (!bone) return;
  AI_EvalFunc_OBJHide_C(bone, show ? 0 : 1);
  AI_EvalFunc_OBJDeactivate_C(bone, show ? 0 : 1);
}

// The banter's lines: hers turn her head first; the hero's answer is line 2.
// Lines play only when the voice queue was empty at the start of the step.
struct Banter {
  OBJ_tdst_GameObject* companion;
  OBJ_tdst_GameObject* hero;
  i32 topic;
  // Taken once when the Banter is built. Two lines asked for in the same step therefore both go
  // out, although the first one may already have filled the queue. When it is false the lines are
  // dropped, not postponed.
  bool quiet;
  void Say(i32 line, float delay) const {
    if (!quiet) return;
    Selun_fn_TurnHeadForLine(companion, 1.0f);
    Play(companion, topic, line, delay);
  }
  void Hero(i32 line, float delay) const {
    if (quiet && hero) Play(hero, topic, line, delay);
  }
  void Answer() const { Hero(2, 0.1f); }
  void EndView() const {
    if (OBJ_tdst_GameObject* view = MOD_Object(References().view)) CAM_Main_EndSequence(view);
  }
};

bool TopicIn(i32 topic, i32 a, i32 b) { return topic == a || topic == b; }

}  // namespace

// The value lands in mi_CanDodge. Like the other setters here, it does nothing when the object has
// no variables.
void Selun_SetLevelFollow(OBJ_tdst_GameObject* companion, i32 value) {
  MOD_LogCall("Selun_SetLevelFollow %u %d", W(companion), value);
  MOD_ProcFrame frame(companion);
  if (u8* v = Vars(frame)) SetInt(v, mi_CanDodge, value);
}

void Selun_SetCombatEnabled(OBJ_tdst_GameObject* companion, i32 value) {
  MOD_LogCall("Selun_SetCombatEnabled %u %d", W(companion), value);
  MOD_ProcFrame frame(companion);
  if (u8* v = Vars(frame)) SetInt(v, mi_CombatEnabled, value);
}

// The number stored here does two jobs: it is the bank that her lines and the hero's are played
// from, and the topic by which Selun_UpdateBanter chooses who speaks.
void Selun_SetChatTopic(OBJ_tdst_GameObject* companion, i32 value) {
  MOD_LogCall("Selun_SetChatTopic %u %d", W(companion), value);
  MOD_ProcFrame frame(companion);
  if (u8* v = Vars(frame)) SetInt(v, mi_VoiceBank, value);
}

void Selun_SetCompanionFlag(OBJ_tdst_GameObject* companion, i32 value) {
  MOD_LogCall("Selun_SetCompanionFlag %u %d", W(companion), value);
  MOD_ProcFrame frame(companion);
  if (u8* v = Vars(frame)) SetInt(v, b_CompanionFlag, value);
}

// Scales the weight of layer 0 by item length over wanted time. With a weight of 100, an item of 2
// seconds and 1 second to fit it into, the weight becomes 200. It reads the current action and
// item, so the action must be set before the call, as Selun_StartOrientStep does.
void Selun_FitItemTime(OBJ_tdst_GameObject* object, float seconds) {
  MOD_ProcFrame frame(object);
  // No time to fit the item into: the weight stays.
  if (!(seconds > 0.0f)) return;
  const float item = AI_EvalFunc_ACTGetItemDuration_C(object, AI_EvalFunc_ACTGetAction_C(object),
                                                      AI_EvalFunc_ACTGetActionItem_C(object));
  float weight = AI_EvalFunc_ANIGetLayerWeight_C(object, 0) * item / seconds;
  // Written as a negated test so that a NaN also ends at the maximum.
  if (!(weight <= kMaxLayerWeight)) weight = kMaxLayerWeight;
  AI_EvalFunc_ANISetLayerWeight_C(object, 0, weight);
}

// Bit numbers wrap at 32, so the shift stays defined: bit 33 means bit 1. Value 5 with bit 1
// switched on gives 7. The result goes to out only, and the second parameter is ignored.
void Selun_SetBit(OBJ_tdst_GameObject* object, i32, i32* out, i32 value, i32 bit, i32 on) {
  MOD_ProcFrame frame(object);
  const u32 mask = 1u << (static_cast<u32>(bit) & 31u);
  *out = static_cast<i32>(on ? static_cast<u32>(value) | mask : static_cast<u32>(value) & ~mask);
}

// Yields the masked bit, not 0 or 1: bit 3 of 12 gives 8, and bit 31 gives a negative number.
// Callers should test for non-zero.
void Selun_TestBit(OBJ_tdst_GameObject* object, i32, i32* out, i32 value, i32 bit) {
  MOD_ProcFrame frame(object);
  *out = static_cast<i32>(static_cast<u32>(value) & (1u << (static_cast<u32>(bit) & 31u)));
}

// Action 4 while mf_AlertTime is above zero, otherwise 3, also when she has no variables.
// Selun_Bhv_Climb sets that time to 1 on each call.
void Selun_GetWalkAction(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  const u8* v = Vars(frame);
  *out = v && Float(v, mf_AlertTime) > 0.0f ? 4 : 3;
}

// The distance test comes first and, without testSight, decides alone. With it, a ray runs from
// height above the hero's position to 0.75 above hers, and she is in sight only if she is the
// first thing hit; a ray that hits nothing counts as not seen.
void Selun_IsHeroInSight(OBJ_tdst_GameObject* companion, i32* out, float range, i32 testSight, float height) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
  if (!hero || !companion) return;
  const V from = PositionOf(hero);
  const V to = PositionOf(companion);
  const V d = Sub(from, to);
  if (d.x * d.x + d.y * d.y + d.z * d.z > range * range) return;
  if (!testSight) {
    *out = 1;
    return;
  }
  const V origin{from.x, from.y, from.z + height};
  const V ray = Sub(V{to.x, to.y, to.z + 0.75f}, origin);
  OBJ_tdst_GameObject* hit =
      AI_EvalFunc_COLRayCast_C(MOD_Object(References().view), &origin, &ray, -1, 0, 0, 1);
  *out = hit && hit == companion ? 1 : 0;
}

void Selun_ShowBone10Object(OBJ_tdst_GameObject* object, i32 show) {
  MOD_ProcFrame frame(object);
  ShowBone(object, 10, show);
}

void Selun_ShowBoneObjects(OBJ_tdst_GameObject* object, i32 show) {
  MOD_ProcFrame frame(object);
  for (i32 channel : {7, 2, 9}) ShowBone(object, channel, show);
}

// A life value of 5 is never busy. Otherwise she is busy while mf_LifeTimer holds anything but -1,
// its idle mark, or while track 2 runs the busy function.
void Selun_IsBusy(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  const u8* v = Vars(frame);
  if (!v || Int(v, mi_Life) == 5) return;
  AI_tdst_Function* busy = References().busy;
  *out = Float(v, mf_LifeTimer) != -1.0f || (busy && AI_EvalFunc_AITrackIs_C(2, busy)) ? 1 : 0;
}

// With no linked object or no variables, PositionOf is handed null, so this relies on it accepting
// that.
void Selun_GetRefPoint(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out) {
  MOD_ProcFrame frame(companion);
  const u8* v = Vars(frame);
  *out = PositionOf(v ? Obj(v, mo_LinkedObject) : nullptr);
}

void Selun_IsInPosture4(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  const u8* v = Vars(frame);
  *out = v && Int(v, mi_State) == 4 ? 1 : 0;
}

// Clears the combat target only if it is this very object; a different target is kept.
void Selun_ForgetLinkedActor(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (v && Obj(v, mo_CombatTarget) == MOD_Object(W(object))) SetObj(v, mo_CombatTarget, nullptr);
}

// Zero outside state 5. Within it, actions 71 to 73 rate 110 and all others 50.
void Selun_GetActionRating(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  const u8* v = Vars(frame);
  if (!v || Int(v, mi_State) != 5) return;
  const i32 action = AI_EvalFunc_ACTGetAction_C(companion);
  *out = action >= 71 && action <= 73 ? 110 : 50;
}

// Drops the object from both places that may hold it, each of which checks for a match on its own.
void Selun_ForgetObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object) {
  MOD_LogCall("Selun_ForgetObject %u %u", W(companion), W(object));
  MOD_ProcFrame frame(companion);
  Selun_ForgetTarget(companion, object);
  Selun_ForgetLinkedActor(companion, object);
}

void Selun_UpdateBanter(OBJ_tdst_GameObject* companion) {
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  if (!v) return;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
  bool near = false;
  if (OBJ_tdst_GameObject* view = MOD_Object(References().view); view && hero) {
    i32 inView = 0;
    CAM_Main_IsActorCentered(view, &inView);
    const V d = Sub(PositionOf(hero), PositionOf(companion));
    near = inView && d.x * d.x + d.y * d.y + d.z * d.z < kNearDistance * kNearDistance;
  }
  // Each timer counts only an unbroken stretch, since the other is zeroed on every step. Looking
  // away for a single step starts the near time again.
  if (near) {
    SetFloat(v, f_NearTime, Float(v, f_NearTime) + dt);
    SetFloat(v, f_ApartTime, 0.0f);
  } else {
    SetFloat(v, f_ApartTime, Float(v, f_ApartTime) + dt);
    SetFloat(v, f_NearTime, 0.0f);
  }
  const i32 topic = Int(v, mi_VoiceBank);
  const Banter b{companion, hero, topic, AI_EvalFunc_SNDVoiceQueueEmpty_C() != 0};
  const float nearTime = Float(v, f_NearTime);
  switch (Int(v, i_ChatState)) {
    case 0:
      if (nearTime > 5.0f) {
        b.Say(1, 0.1f);
        if (TopicIn(topic, 5, 6)) b.Hero(0, 1.0f);
        // Restarted so that the 8 seconds of state 1 count from the opening line and not from the
        // first approach.
        SetFloat(v, f_NearTime, 0.0f);
        SetInt(v, i_ChatState, 1);
      }
      break;
    case 1:
      // b_WasNear still holds the previous step's value here, so this catches the moment of
      // leaving. It must be written only at the end of the function.
      if (Int(v, b_WasNear) && !near) {
        if (TopicIn(topic, 1, 2)) b.Hero(0, 1.0f);
        SetFloat(v, f_NearTime, 0.0f);
        SetInt(v, i_ChatState, 2);
      } else if (nearTime > 8.0f) {
        if (TopicIn(topic, 1, 2) || TopicIn(topic, 3, 4)) {
          b.Say(3, 0.1f);
          b.Answer();
          if (TopicIn(topic, 1, 2)) b.EndView();
        } else if (TopicIn(topic, 5, 6)) {
          b.Answer();
          b.Say(3, 0.1f);
        }
        SetInt(v, i_ChatState, 3);
      }
      break;
    case 2:
      if (nearTime > 1.5f) {
        if (TopicIn(topic, 1, 2) || TopicIn(topic, 3, 4)) {
          b.Say(3, TopicIn(topic, 1, 2) ? 0.1f : 1.0f);
          b.Answer();
          b.EndView();
        } else if (TopicIn(topic, 5, 6)) {
          b.Answer();
          b.Say(3, 0.1f);
        }
        SetInt(v, i_ChatState, 3);
      }
      break;
    default:
      break;
  }
  if (Float(v, f_ApartTime) > kApartLimit) SetInt(v, i_ChatState, 0);
  SetInt(v, b_WasNear, near ? 1 : 0);
}

// Contact and bad footing come first: either one makes her step aside and skips banter and
// greeting for this step.
void Selun_UpdateNearHero(OBJ_tdst_GameObject* companion) {
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
  if (!v || !hero) return;
  float ignored = 0.0f;
  if (AI_EvalFunc_COLHasReport_C(companion, kCollisionWithActor) &&
      AI_EvalFunc_COLGetReportOther_C(companion, kCollisionWithActor) == hero) {
    Selun_fn_StandOff(companion, &ignored);
    return;
  }
  const V d = Sub(PositionOf(hero), PositionOf(companion));
  const float e = std::sqrt(d.x * d.x + d.y * d.y);
  // Close in plan but well above or below her: a hero 1 unit away and 2 units up triggers it, one
  // at her own height does not.
  if (e < 1.5f && (d.z > 1.75f || d.z < -0.5f)) {
    Selun_fn_StandOff(companion, &ignored);
    return;
  }
  Selun_UpdateBanter(companion);
  // The greeting needs an armed remark, less than 3 seconds since arming, and at least 5 seconds
  // since the last greeting.
  if (Float(v, mf_RemarkArmed) == 0.0f || AI_EvalFunc_TIMEElapsed_C(Float(v, mf_RemarkArmTime), 3.0f) ||
      !AI_EvalFunc_TIMEElapsed_C(Float(v, mf_LastGreetTime), 5.0f))
    return;
  i32 inSight = 0;
  Selun_IsHeroInSight(companion, &inSight, 5.0f, 1, 1.5f);
  // The remark stays armed here, so later calls can try again until the 3 seconds run out.
  if (!inSight) return;
  if (AI_EvalFunc_SNDVoiceQueueEmpty_C()) {
    Selun_fn_TurnHeadForLine(companion, 3.0f);
    Play(companion, Int(v, mi_VoiceBank), 7, 1.0f);
  }
  SetFloat(v, mf_RemarkArmed, 0.0f);
  SetFloat(v, mf_LastGreetTime, AI_EvalFunc_TIMEGet_C());
}
