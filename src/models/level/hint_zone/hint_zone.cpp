// The hint zone's frame and its simple hint functions.
#include <array>
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/level/hint_zone/hint_zone_common.h"

using namespace hintzone;

namespace {

using K = MOD_VarKind;
// Runs a hint zone from its activation message through waiting to the one hint function chosen for
// it. The message sets kActivated; Hint_Zone_fn_Wait sees it, clears the progress variables and
// switches the AI track to the function held in kHintFunction. That function requests hints
// through Zone and decides when to leave, go back to waiting or end. The kStarted and kFlag
// variables are shared storage whose meaning changes from one hint function to the next, so they
// must be reset before the switch. Functions of the same shape go through Simple.
constexpr std::array<MOD_tdst_VarLayout, 20> kLayout = {{
    {kVoiceArmed, K::Int, K::Int, {}, "mi_VoiceArmed"},
    {kVoiceLine, K::Int, K::Int, {}, "mi_VoiceLine"},
    {kStartTime3, K::Float, K::Float, {}, "mf_StartTime3"},
    {kStarted, K::Int, K::Int, {}, "mi_Started"},
    {kActivated, K::Int, K::Int, {}, "mi_Activated"},
    {kFlag20, K::Int, K::Int, {}, "mi_Flag20"},
    {kFlag28, K::Int, K::Int, {}, "mi_Flag28"},
    {kFlag32, K::Int, K::Int, {}, "mi_Flag32"},
    {kHintFunction, K::Function, K::Function, {}, "mr_HintFunction"},
    {kText, K::Int, K::Int, {}, "mk_Text"},
    {kText + 4, K::Int, K::Int, {}, "mk_Text_Index"},
    {kText2, K::Int, K::Int, {}, "mk_Text2"},
    {kText2 + 4, K::Int, K::Int, {}, "mk_Text2_Index"},
    {kText3, K::Int, K::Int, {}, "mk_Text3"},
    {kText3 + 4, K::Int, K::Int, {}, "mk_Text3_Index"},
    {kText4, K::Int, K::Int, {}, "mk_Text4"},
    {kText4 + 4, K::Int, K::Int, {}, "mk_Text4_Index"},
    {kNeedHeroInside, K::Int, K::Int, {}, "mi_NeedHeroInside"},
    {kStartTime, K::Float, K::Float, {}, "mf_StartTime"},
    {kStartTime2, K::Float, K::Float, {}, "mf_StartTime2"},
}};

constexpr u32 kCameraViewMode = 68;

// An unreadable camera variable gives 0, which Hint_Zone_fn_Hint31ByView handles like any mode
// other than 1 or 2.
i32 ViewMode() {
  i32 mode = 0;
  if (!MOD_ReadOtherVar(HintRefs().camera, kCameraViewMode, &mode, 4)) return 0;
  return mode;
}

float SightX() {
  OBJ_tdst_GameObject* hero = Zone::Hero();
  if (!hero) return 0.0f;
  MATH_tdst_Vector s{};
  AI_EvalFunc_OBJGetSight_C(hero, &s);
  return s.x;
}

// The -1 for a missing hero can't match the action 379 that Hint_Zone_fn_Hint10 looks for.
i32 HeroAnimAction() {
  OBJ_tdst_GameObject* hero = Zone::Hero();
  return hero ? AI_EvalFunc_ACTGetAction_C(hero) : -1;
}

// A function of one hint: the count clearing (-1: none), the request when
// the condition holds, then the end test.
enum class End { Leave, StayWhile, LeaveWhenNot, BackWhenNot };

// The caller works out `condition` and `stay` before the count is cleared. The clearing happens on
// each run, even when the condition fails and nothing is requested. `stay` matters only with
// End::StayWhile: Hint_Zone_fn_Hint30 passes Kind5() != 0, so a hero of kind 1 may be outside the
// volume without the zone being left.
int Simple(i32 clear, i32 hint, bool condition, End end = End::Leave, bool stay = false) {
  const Zone z = Zone::Current();
  if (!z) return MOD_C_Done;
  if (clear >= 0) Hint_SetCount(clear, 0);
  if (condition) z.Request(hint, kText);
  switch (end) {
    case End::Leave: z.LeaveWhenOutside(); break;
    case End::StayWhile:  // stay while `stay`, else leave when outside
      if (!stay) z.LeaveWhenOutside();
      break;
    case End::LeaveWhenNot:  // leave when outside, only when the condition is 0
      if (!condition) z.LeaveWhenOutside();
      break;
    case End::BackWhenNot:  // back to waiting when outside or the condition is 0
      // The request has already been made, so a hero outside the volume while the condition holds
      // still causes one last request.
      if (!condition || !z.Inside()) Zone::Wait();
      break;
  }
  return MOD_C_Done;
}

Zone Z() { return Zone::Current(); }
i32 Kind5() { return Z().Kind5(); }
i32 Kind7() { return Z().Kind7(); }
i32 Test(void (*test)(OBJ_tdst_GameObject*, i32*)) { return Z().Ask(test); }

}  // namespace

const MOD_tdst_Model HINTZONE_gst_Model = {"Hint_Zone", kLayout.data(), static_cast<i32>(kLayout.size())};

// The buffer stays owned by the instance, so callers must not free it. Null means there was no
// instance or the layout did not bind.
u8* Hint_Zone_Vars(AI_tdst_Instance* instance) {
  if (!instance || !MOD_Bind(HINTZONE_gst_Model, instance)) return nullptr;
  return instance->pc_VarsBuffer.get();
}

// ---------------------------------------------------------------------------
// The frame.

int Hint_Zone_fn_OnMessage() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = Hint_Zone_Vars(AI_gpst_CurrentInstance);
  // Without a variable buffer the messages are still walked, but an activation has nowhere to be
  // stored.
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    if (m.i_Id == HINTZONE_C_ActivateId && v) MOD_SetInt(v, kActivated, 1);
  });
  return MOD_C_Done;
}

// kActivated is only read here, not cleared. A hint function that wants a fresh message before it
// runs again has to clear it itself, as Hint_Zone_fn_Hint50 does.
int Hint_Zone_fn_Wait() {
  const Zone z = Zone::Current();
  if (!z || z.I(kActivated) == 0) return MOD_C_Done;
  if (z.I(kNeedHeroInside) != 0 && !z.Inside()) return MOD_C_Done;
  // Clearing these before the track change makes the next hint function start from the beginning.
  // kStartTime2, kStartTime3 and the voice variables keep their values.
  for (u32 at : {kStarted, kFlag20, kFlag28, kFlag32}) z.Set(at, 0);
  z.SetF(kStartTime, 0.0f);
  AI_EvalFunc_AITrackCurChange_C(plat::WordToPtr<AI_tdst_Function>(MOD_GetObjectWord(z.v, kHintFunction)));
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Simple hint functions.

int Hint_Zone_fn_Hint28Or29() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  // kStarted latches once the manager's last request reads 28, so hint 29 can't be asked for
  // before that. Later runs fall back to 28 whenever the test for 29 fails.
  if (Zone::Mgr(hintmgr::kLastRequest) == 28) z.Set(kStarted, 1);
  if (z.I(kStarted) && Zone::May(29) && z.Ask(Hint_IsHeroAnimAction42) == 1)
    z.Request(29, kText2);
  else
    z.Request(28, kText);
  z.LeaveWhenOutside();
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint30() { return Simple(-1, 30, true, End::StayWhile, Kind5() != 0); }

int Hint_Zone_fn_Hint31ByView() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  // Permission for hint 31 gates all three hints. In mode 1 or 2 a refused hint 8 or 9 leaves the
  // run without a request, with no fallback to 31.
  if (Zone::May(31)) {
    const i32 mode = ViewMode();
    if (mode == 1) {
      if (Zone::May(8)) z.Request(8, kText2);
    } else if (mode == 2) {
      if (Zone::May(9)) z.Request(9, kText3);
    } else {
      z.Request(31, kText);
    }
  }
  z.LeaveWhenOutside();
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint32() {
  return Simple(-1, 32, Zone::AskManager(Hint_IsCombatHintEnabled) == 0, End::StayWhile,
                Test(Hint_IsHeroAction1093) == 1);
}

int Hint_Zone_fn_Hint10() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  if (z.Ask(Hint_IsHeroHealthNotPartial) == 0) z.Request(10, kText);
  // kStarted lets action 379 lower the count only once per activation, for example from 3 to 2,
  // and a count of 0 stays 0. The zone then ends in the same run.
  if (HeroAnimAction() == 379 && z.I(kStarted) == 0) {
    const i32 n = Hint_Count(10);
    if (n > 0) Hint_SetCount(10, n - 1);
    z.Set(kStarted, 1);
  }
  z.LeaveWhenOutside();
  if (z.I(kStarted)) Zone::End();
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint33To35() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  if (Zone::Mgr(hintmgr::kLastRequest) == 33) z.Set(kStarted, 1);
  const i32 k = z.Kind5();
  // kFlag28 is 0 only on the first run. A hero already in kind 2 then sets kFlag32, which blocks
  // kFlag20 until kind 0 has been seen. A later move into kind 2 sets kFlag20, which arms hint 35.
  if (k == 2) {
    if (z.I(kFlag28) == 0) z.Set(kFlag32, 1);
    if (z.I(kFlag32) == 0) z.Set(kFlag20, 1);
  } else if (k == 0) {
    z.Set(kFlag32, 0);
  }
  z.Set(kFlag28, 1);
  MATH_tdst_Vector zoneAt{}, heroAt{};
  AI_EvalFunc_OBJGetPosition_C(z.self, &zoneAt);
  if (OBJ_tdst_GameObject* hero = Zone::Hero()) AI_EvalFunc_OBJGetPosition_C(hero, &heroAt);
  if (z.I(kStarted) == 0) {
    if (Zone::May(33)) z.Request(33, kText);
  } else if (k == 1 && Zone::May(34)) {
    z.Request(34, kText3);
  } else if (z.I(kFlag20) && k == 0 && zoneAt.z - 2.5f > heroAt.z && Zone::May(35)) {
    z.Set(kFlag20, 0);
    z.Request(35, kText2);
  } else if (Zone::May(33)) {
    z.Request(33, kText);
  }
  z.LeaveWhenOutside();
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint36() { return Simple(0, 36, Kind7() == 0); }
int Hint_Zone_fn_Hint37() { return Simple(0, 37, Kind7() != 0 || Test(Hint_IsHeroBehaviour8) == 1); }
// Leaving is tested only when behaviour 8 is off, so the hero can carry it out of the volume
// without stopping the hint.
int Hint_Zone_fn_Hint38() { return Simple(0, 38, Test(Hint_IsHeroBehaviour8) == 1, End::LeaveWhenNot); }
int Hint_Zone_fn_Hint39() { return Simple(0, 39, Kind7() != 0); }
int Hint_Zone_fn_Hint40() { return Simple(-1, 40, Kind7() != 0); }
int Hint_Zone_fn_Hint41() { return Simple(6, 41, Test(Hint_IsHeroAction1091) == 0); }
int Hint_Zone_fn_Hint42() { return Simple(6, 42, Test(Hint_IsHeroAction1091) == 1); }
int Hint_Zone_fn_Hint43() { return Simple(6, 43, Test(Hint_IsHeroAction1091) == 1); }
int Hint_Zone_fn_Hint44() { return Simple(-1, 44, true, End::StayWhile, Kind5() == 2); }
int Hint_Zone_fn_Hint45() { return Simple(-1, 45, Kind5() != 0); }
int Hint_Zone_fn_Hint46() { return Simple(-1, 46, true, End::StayWhile, Kind5() == 1); }

int Hint_Zone_fn_Hint50() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  z.Request(50, kText);
  // Requests repeat until the manager's last request reads 50. Clearing kActivated before going
  // back makes the waiting function hold until another activation message; the hero's position
  // plays no part.
  if (Zone::Mgr(hintmgr::kLastRequest) == 50) {
    z.Set(kActivated, 0);
    Zone::Wait();
  }
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint51() { return Simple(-1, 51, Test(Hint_IsHeroBehaviour8) == 1 || Kind7() != 0); }
int Hint_Zone_fn_Hint52() { return Simple(-1, 52, Test(Hint_IsHeroAction1091) == 1); }
int Hint_Zone_fn_Hint53() { return Simple(-1, 53, true, End::StayWhile, Kind5() == 1); }
int Hint_Zone_fn_Hint54() { return Simple(-1, 54, Kind7() == 0, End::BackWhenNot); }
int Hint_Zone_fn_Hint55() { return Simple(-1, 55, true); }

int Hint_Zone_fn_Hint74() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  z.Request(74, kText);
  const i32 action = z.Ask(Hint_IsHeroAction2501);
  // The first exit or action 2501 stamps the time, and later ones don't move it. Walking back in
  // does not cancel a pending exit. If both flags are set, both blocks run after 1.5 seconds, with
  // the End call last.
  if (!z.Inside() || action == 1) {
    if (z.I(kStarted) == 0) {
      z.SetF(kStartTime, AI_EvalFunc_TIMEGet_C());
      z.Set(kStarted, 1);
    }
    z.Set(action == 1 ? kFlag20 : kFlag28, 1);
  }
  if (z.I(kFlag28) && z.Elapsed(1.5f)) {
    Zone::Wait();
    z.Set(kFlag28, 0);
  }
  if (z.I(kFlag20) && z.Elapsed(1.5f)) {
    Zone::End();
    z.Set(kFlag20, 0);
  }
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint60() { return Simple(-1, 60, Kind7() != 0); }
int Hint_Zone_fn_Hint59() { return Simple(-1, 59, true, End::StayWhile, Kind5() != 0); }
int Hint_Zone_fn_Hint56() { return Simple(-1, 56, Kind7() == 0); }

int Hint_Zone_fn_Hint57Or58() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  if (z.Kind7() != 0) {
    // A sight x of exactly 0, also the value for a missing hero, selects hint 57.
    if (SightX() > 0.0f)
      z.Request(58, kText2);
    else
      z.Request(57, kText);
  }
  z.LeaveWhenOutside();
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint61() { return Simple(-1, 61, true, End::StayWhile, Kind5() != 0); }

int Hint_Zone_fn_Hint82() {
  // Holds until both counts reach 2: with 5 and 1 the hint is still wanted.
  const bool few = Zone::Mgr(hintmgr::kAction523Count) < 2 || Zone::Mgr(hintmgr::kAction521Count) < 2;
  return Simple(-1, 82, few && Zone::TeachTime() == 1);
}

int Hint_Zone_fn_Hint72() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  z.Request(72, kText);
  // Being outside is checked first, so action 382 or 383 ends the zone only when done inside the
  // volume.
  if (!z.Inside())
    Zone::Wait();
  else if (z.Ask(Hint_IsHeroInAction382Or383) == 1)
    Zone::End();
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint87() { return Simple(-1, 87, Kind7() != 0, End::LeaveWhenNot); }

int Hint_Zone_fn_Hint1Or47() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  // Hint 1 also needs the combat hints switched off. When it is refused for that reason or by May,
  // a breakable ahead can still bring up hint 47.
  if (Zone::May(1) && Zone::AskManager(Hint_IsCombatHintEnabled) == 0 && z.Ask(Hint_IsBreakableAhead) == 1)
    z.Request(1, kText);
  else if (Zone::May(47) && z.Ask(Hint_IsBreakableAhead) == 1)
    z.Request(47, kText2);
  z.LeaveWhenOutside();
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint86() { return Simple(-1, 86, true, End::StayWhile, Test(Hint_IsHeroAction1501) == 1); }
int Hint_Zone_fn_Hint88() { return Simple(-1, 88, Kind7() == 0, End::BackWhenNot); }
int Hint_Zone_fn_Hint90() { return Simple(-1, 90, Test(Hint_IsHeroAction1501) == 1, End::BackWhenNot); }
int Hint_Zone_fn_Hint89() { return Simple(-1, 89, Test(Hint_IsHeroAction1092) == 1, End::BackWhenNot); }

int Hint_Zone_fn_Hint57() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  if (z.Kind7() != 0 && SightX() <= 0.0f) z.Request(57, kText);
  z.LeaveWhenOutside();
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint48() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  z.Request(48, kText);
  if (!z.Inside()) Zone::End();
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint73() { return Simple(-1, 73, true, End::StayWhile, Kind5() != 2); }

// ---------------------------------------------------------------------------
// Timed hint functions: no volume test.

int Hint_Zone_fn_Hint70Timed() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  z.TimerStart();
  // The request lasts from 0.5 to 8 seconds; afterwards the function keeps running without asking
  // for anything.
  if (z.Elapsed(0.5f) && !z.Elapsed(8.0f)) z.Request(70, kText);
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint65And66Timed() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  z.TimerStart();
  // Hint 65 fills the first 8 seconds and hint 66 the next 8, then the zone ends.
  if (!z.Elapsed(8.0f))
    z.Request(65, kText);
  else if (!z.Elapsed(16.0f))
    z.Request(66, kText2);
  else
    Zone::End();
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint27Timed() {
  const Zone z = Z();
  // With no count left the function returns before the timer call, so the 7 second delay can't
  // begin until the count is positive.
  if (!z || Hint_Count(27) <= 0) return MOD_C_Done;
  z.TimerStart();
  if (z.Elapsed(7.0f) && !z.Elapsed(17.0f)) z.Request(27, kText);
  if (z.Elapsed(17.0f)) Zone::End();
  return MOD_C_Done;
}

int Hint_Zone_fn_Hint71InFight() {
  const Zone z = Z();
  if (!z) return MOD_C_Done;
  for (i32 i : {1, 2, 3, 4, 21, 22}) Hint_SetCount(i, 0);
  // The answer -1, an engagement without the flag, also counts as a fight here.
  if (Zone::AskManager(Hint_IsHeroInCombat) != 0) {
    z.Set(kFlag28, 1);
    z.TimerStart();
    if (!z.Elapsed(10.0f)) z.Request(71, kText);
    // One round lasts 25 seconds, with hint 71 requested in its first 10. Clearing kStarted lets
    // the next round be timed anew, and the third completed round, after about 75 seconds of
    // fighting, ends the zone.
    if (z.Elapsed(25.0f)) {
      z.Set(kFlag20, z.I(kFlag20) + 1);
      z.Set(kStarted, 0);
    }
  } else if (z.I(kFlag28)) {
    Zone::End();
    return MOD_C_Done;
  }
  if (z.I(kFlag20) >= 3) Zone::End();
  return MOD_C_Done;
}
