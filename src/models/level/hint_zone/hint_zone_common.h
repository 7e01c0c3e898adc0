// What the zone's hint functions share: the zone's variables, the hero
// inside its volume, requests to the hint manager, the timer and the
// function's ends.
#pragma once
#include <cstring>

#include "ai/interp/ai_stack.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_time.h"
#include "models/level/hint_manager/hint_manager.h"
#include "models/level/hint_manager/hint_refs.h"
#include "models/level/hint_zone/hint_zone.h"

namespace hintzone {

struct Zone {
  OBJ_tdst_GameObject* self = nullptr;
  u8* v = nullptr;

  // The zone running the current routine (v null when its variables do not
  // bind).
  static Zone Current() { return Zone{AI_gpst_CurrentGameObject, Hint_Zone_Vars(AI_gpst_CurrentInstance)}; }
  explicit operator bool() const { return v != nullptr; }

  i32 I(u32 at) const { return MOD_GetInt(v, at); }
  void Set(u32 at, i32 value) const { MOD_SetInt(v, at, value); }
  float F(u32 at) const { return MOD_GetFloat(v, at); }
  void SetF(u32 at, float value) const { MOD_SetFloat(v, at, value); }

  static OBJ_tdst_GameObject* Manager() { return MOD_Object(HintRefs().manager); }
  static OBJ_tdst_GameObject* Hero() { return Hint_Hero(); }
  // A manager variable (0 when the manager has none there) and a write.
  static i32 Mgr(u32 at) {
    i32 out = 0;
    if (!MOD_ReadOtherVar(HintRefs().manager, at, &out, 4)) return 0;
    return out;
  }
  static void SetMgr(u32 at, i32 value) { MOD_WriteOtherVar(HintRefs().manager, at, &value, 4); }

  bool Inside() const {
    OBJ_tdst_GameObject* hero = Hero();
    return hero && AI_EvalFunc_COLIsInBV_C(self, hero) == 1;
  }
  static bool May(i32 index) {
    i32 ok = 0;
    Hint_Manager_CanRequest(Manager(), &ok, index);
    return ok == 1;
  }
  // A request of the hint with the zone's text at `text`.
  void Request(i32 index, u32 text) const {
    AI_tdst_TextRef t;
    std::memcpy(&t, v + text, sizeof(t));
    Hint_Manager_RequestHint(Manager(), index, &t);
  }
  // The same with a text of the manager's variables.
  static void RequestManagerText(i32 index, u32 text) {
    AI_tdst_TextRef t{};
    MOD_ReadOtherVar(HintRefs().manager, text, &t, sizeof(t));
    Hint_Manager_RequestHint(Manager(), index, &t);
  }
  i32 Ask(void (*test)(OBJ_tdst_GameObject*, i32*)) const {
    i32 out = 0;
    test(self, &out);
    return out;
  }
  static i32 AskManager(void (*test)(OBJ_tdst_GameObject*, i32*)) {
    i32 out = 0;
    test(Manager(), &out);
    return out;
  }
  i32 Kind5() const { return Ask(Hint_GetHeroBehaviour5Kind); }
  i32 Kind7() const { return Ask(Hint_GetHeroBehaviour7Kind); }
  static i32 TeachTime() { return AskManager(Hint_Manager_IsTeachTime); }

  // Back to waiting.
  static void Wait() { AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<HINTZONE_C_Wait>()); }
  void LeaveWhenOutside() const {
    if (!Inside()) Wait();
  }
  static void End() { AI_EvalFunc_AITrackCurEnd_C(); }
  // The function's timer, started on its first run.
  void TimerStart() const {
    if (I(kStarted) != 0) return;
    SetF(kStartTime, AI_EvalFunc_TIMEGet_C());
    Set(kStarted, 1);
  }
  bool Elapsed(u32 start, float seconds) const { return AI_EvalFunc_TIMEElapsed_C(F(start), seconds) != 0; }
  bool Elapsed(float seconds) const { return Elapsed(kStartTime, seconds); }
};

}  // namespace hintzone
