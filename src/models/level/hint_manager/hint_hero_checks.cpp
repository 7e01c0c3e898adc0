// The hint manager's own hints: the hero's charges and power, the camera's
// view modes, an enemy targeting the hero and the timed hints that follow
// the hero's progress.
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_time.h"
#include "models/managers/global/global.h"
#include "models/level/hint_manager/hint_manager.h"
#include "models/level/hint_manager/hint_refs.h"

using namespace hintmgr;

namespace {

constexpr u32 kPowerVoice = 0xF00B0002u;
constexpr u32 kCameraViewMode = 68;
// Bit of the global game state that records that the power voice has been started, so that it is
// started once.
constexpr i32 kVoiceBit = 18;

// Short forms for reading the manager's variables and making requests. The variables pointer is
// borrowed and must not be null; the routine below tests it before building this. The methods are
// const yet write through it.
struct Checks {
  OBJ_tdst_GameObject* self;
  u8* v;

  i32 I(u32 at) const { return MOD_GetInt(v, at); }
  void Set(u32 at, i32 value) const { MOD_SetInt(v, at, value); }
  bool May(i32 index) const {
    i32 ok = 0;
    Hint_Manager_CanRequest(self, &ok, index);
    return ok == 1;
  }
  // The text is copied out of the variable buffer into a proper reference.
  // Hint_Manager_RequestHint asks again whether the hint may be requested, so a request that has
  // lost its place is dropped there.
  void Request(i32 index, u32 text) const {
    AI_tdst_TextRef t;
    std::memcpy(&t, v + text, sizeof(t));
    Hint_Manager_RequestHint(self, index, &t);
  }
  // One timer serves all the timed hints here, so starting it for one hint also moves the window
  // that the others measure.
  void StartTimer() const { MOD_SetFloat(v, kHeroHintTimer, AI_EvalFunc_TIMEGet_C()); }
  bool Within(float seconds) const { return AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(v, kHeroHintTimer), seconds) == 0; }
  i32 Ask(void (*test)(OBJ_tdst_GameObject*, i32*)) const {
    i32 out = 0;
    test(self, &out);
    return out;
  }
  // A hint shown for `seconds` from the first run its flag is clear.
  void Timed(i32 index, u32 started, i32 mark, float seconds, u32 text) const {
    // The mark must not be 0, or the timer would start afresh on each run and the window would
    // never close. Hint 16 uses 3, the others 1.
    if (I(started) == 0) {
      StartTimer();
      Set(started, mark);
    }
    if (Within(seconds)) Request(index, text);
  }
};

}  // namespace

int Hint_Manager_fn_CheckHeroHints() {
  u8* v = Hint_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Checks c{AI_gpst_CurrentGameObject, v};
  const HintRefs_tdst& r = HintRefs();

  // Order matters between equal priorities, since a request must be strictly higher to replace
  // another. With the initial values hint 6 (20) replaces hint 0 (9), but hint 8 (20) can't then
  // replace hint 6.
  if (c.May(0)) {
    const i32 kind = c.Ask(Hint_GetHeroBehaviour7Kind);
    if (kind == 1 || kind == 2) c.Request(0, kHint0Text);
  }
  if (c.May(6) && c.Ask(Hint_IsHeroAction1091) == 1) c.Request(6, kHint6Text);
  if (c.May(8) || c.May(9)) {
    i32 mode = 0;
    // A camera that can't be read counts as mode 0, which requests neither hint.
    if (!MOD_ReadOtherVar(r.camera, kCameraViewMode, &mode, 4)) mode = 0;
    if (mode == 1 && c.May(8))
      c.Request(8, kHint8Text);
    else if (mode == 2 && c.May(9))
      c.Request(9, kHint9Text);
  }
  const i32 power = c.Ask(Hint_GetHeroPowerCount);
  // Asked before hint 18 is requested: afterwards the answer would be no, as a hint does not
  // outrank itself.
  const bool may18 = c.May(18);
  if (may18 && power == 2) c.Timed(18, kHint18Started, 1, 8.0f, kHint18Text);
  if (may18 && c.I(kHint18Started) && !c.Within(8.0f)) {
    OBJ_tdst_GameObject* global = MOD_Object(r.global);
    i32 said = 0;
    Global_GetGameStateBit(global, &said, kVoiceBit);
    if (said == 0) {
      Hint_PlayVoiceSound(c.self, kPowerVoice, 0.1f);
      Global_SetGameStateBit(global, kVoiceBit, 1);
    }
  }
  if (c.May(25) && power == 4) c.Timed(25, kHint25Started, 1, 8.0f, kHint25Text);
  const i32 full = c.Ask(Hint_AreHeroResourcesFull);
  if (c.May(16) && full == 1) c.Timed(16, kHint16Started, 3, 8.0f, kHint16Text);
  const i32 chargeMax = c.Ask(Hint_GetHeroChargeMax);
  // Waits until the count of hint 16 is used up. The charge maximum is stored so that hint 7 can
  // wait for it to grow: stored at 3, it needs at least 4.
  if (c.May(17) && Hint_Count(16) == 0 && full == 1 && Hint_HeroInt(hinthero::kBehaviour) == 10) {
    c.Request(17, kHint17Text);
    c.Set(kHint17Done, 1);
    c.Set(kHint7Stage, 1);
    c.Set(kChargeMaxAtHint17, chargeMax);
  }
  if (c.May(7) && full == 0 && c.I(kHint17Done) && chargeMax > c.I(kChargeMaxAtHint17)) {
    if (c.I(kHint7Stage) == 1) {
      c.StartTimer();
      c.Set(kHint7Stage, 2);
    }
    if (c.Within(10.0f)) c.Request(7, kHint7Text);
  }
  const bool stage7 = Hint_Count(7) == 1;
  if (c.May(84) && stage7) {
    // Shown while the flag is up; once the flag drops after a showing, the done mark keeps hint 84
    // from coming back.
    if (c.Ask(Hint_GetActorFlag688) != 0 && c.I(kHint84Done) == 0) {
      c.Set(kHint84Shown, 1);
      c.Request(84, kHint84Text);
    }
    if (c.Ask(Hint_GetActorFlag688) == 0 && c.I(kHint84Shown)) c.Set(kHint84Done, 1);
  }
  if (c.May(85) && stage7 && c.Ask(Hint_GetActorFlag688) == 0 && c.I(kHint84Shown) && c.I(kHint85Done) == 0) {
    if (c.I(kHint85Started) == 0) {
      c.StartTimer();
      c.Set(kHint85Started, 1);
    }
    // Hint 85 leaves three seconds free after its start and is then requested up to the eleventh,
    // eight seconds in all.
    if (!c.Within(3.0f) && c.Within(11.0f)) c.Request(85, kHint85Text);
    if (!c.Within(11.0f)) c.Set(kHint85Done, 1);
  }
  const i32 progress = c.Ask(Hint_GetHeroVar2220);
  if (c.May(23) && stage7 && chargeMax == 4 && progress == 1) c.Timed(23, kHint23Started, 1, 8.0f, kHint23Text);
  if (c.May(24) && stage7 && chargeMax == 5 && progress == 0) c.Timed(24, kHint24Started, 1, 8.0f, kHint24Text);
  if (c.May(15)) {
    // Armed by a power of 2 or more, so the drop below 2 starts the timer once; staying low does
    // not restart it.
    if (power > 1) c.Set(kHint15Armed, 1);
    if (Hint_Count(14) == 0 && Hint_Count(17) != 0 && power < 2) {
      if (c.I(kHint15Armed)) {
        c.Set(kHint15Armed, 0);
        c.StartTimer();
      }
      if (c.Within(8.0f)) c.Request(15, kHint15Text);
    }
  }
  if (c.May(26) && c.Ask(Hint_IsActorTargetingHero) == 1) c.Request(26, kHint26Text);
  return MOD_C_Done;
}
