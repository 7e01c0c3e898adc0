/*
 * Plays one sound at the start and then repeats another, using two tracks. Init clears the timing
 * and puts the message routine on track 0, which starts and stops the repeat routine on track 4.
 * The routines share the instance's variables, and FindHero has to fill o_Hero before a sound is
 * due, as Init leaves it alone. The repeat routine does not wait; it compares the game time with
 * f_LastPlay on each run.
 */
#include "models/level/sound_repeat_trigger/sound_repeat_trigger.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

// Offsets and kinds must match SoundRepeatTrigger_tdst_Vars field by field.
const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_RepeatSound"},
    {4, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_Running"},
    {8, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_LastPlay"},
    {12, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {16, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_StartSound"},
};

constexpr u32 kHeroKey = 0xcc000431u;

void Play(OBJ_tdst_GameObject* on, i32 event) {
  MOD_LogCall("AI_EvalFunc_SNDPlay_C %u 1 %d", plat::PtrToWord(on), event);
  AI_EvalFunc_SNDPlay_C(on, 1, static_cast<u32>(event));
}

// The hero's stop flag (its int at byte 908).
bool HeroHolds(u32 hero) {
  OBJ_tdst_GameObject* o = MOD_Object(hero);
  AI_tdst_Instance* instance = o && o->pst_Behaviour ? o->pst_Behaviour->pst_AIInstance.get() : nullptr;
  const Tarvek_tdst_Vars* v = Tarvek_Vars(instance);
  // A missing hero, behaviour or instance counts as not holding, so the repeats go on.
  return v && v->i_MoveSpeed != 0;
}

}  // namespace

const MOD_tdst_Model SOUNDREPEATTRIGGER_gst_Model = {"SoundRepeatTrigger", kLayout,
                                                     static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int SoundRepeatTrigger_Init() {
  static AI_tdst_Function* s_messages = nullptr;
  if (MOD_RoutineMustResolve()) s_messages = MOD_ResolveFunction(SOUNDREPEATTRIGGER_C_MessagesKey);
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  SoundRepeatTrigger_tdst_Vars* v = SoundRepeatTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  v->b_Running = 0;
  v->f_LastPlay = 0.0f;
  AI_EvalFunc_AITrackChange_C(0, s_messages);
  AI_EvalFunc_MSGActivate_C(self);
  return MOD_C_Done;
}

int SoundRepeatTrigger_Messages() {
  static AI_tdst_Function* s_repeat = nullptr;
  if (MOD_RoutineMustResolve()) s_repeat = MOD_ResolveFunction(SOUNDREPEATTRIGGER_C_RepeatKey);
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  SoundRepeatTrigger_tdst_Vars* v = SoundRepeatTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    // Two message forms mean start and two mean stop. A start while already running neither
    // replays the start sound nor restarts the track.
    if (m.i_Id == 110 || (m.i_Id == 2 && m.i_Type == 206)) {
      if (!v->b_Running) {
        Play(v->o_Hero.Get(), v->i_StartSound);
        AI_EvalFunc_AITrackChange_C(4, s_repeat);
      }
      v->b_Running = 1;
    } else if (m.i_Id == 111 || (m.i_Id == 2 && m.i_Type == 207)) {
      v->b_Running = 0;
      AI_EvalFunc_AITrackStop_C(4);
    }
  });
  return MOD_C_Done;
}

int SoundRepeatTrigger_FindHero() {
  SoundRepeatTrigger_tdst_Vars* v = SoundRepeatTrigger_Vars(AI_gpst_CurrentInstance);
  if (v) v->o_Hero.ul_Word = AIC_ResolveSpecialActor(1);
  return MOD_C_Done;
}

int SoundRepeatTrigger_Repeat() {
  static u32 s_hero = 0;
  if (MOD_RoutineMustResolve()) s_hero = MOD_ResolveObject(kHeroKey);
  SoundRepeatTrigger_tdst_Vars* v = SoundRepeatTrigger_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (HeroHolds(s_hero)) {
    // Back to "not timed", so a full period has to pass after the hold before the next sound.
    v->f_LastPlay = 0.0f;
    return MOD_C_Done;
  }
  const float now = AI_EvalFunc_TIMEGet_C();
  // The first run only stores the time. The comparison is strict: with 12.0 stored, 17.0 is still
  // silent, and 17.1 plays and becomes the new start.
  if (v->f_LastPlay != 0.0f) {
    if (!(v->f_LastPlay + SOUNDREPEATTRIGGER_C_Period < now)) return MOD_C_Done;
    Play(v->o_Hero.Get(), v->i_RepeatSound);
  }
  v->f_LastPlay = now;
  return MOD_C_Done;
}
