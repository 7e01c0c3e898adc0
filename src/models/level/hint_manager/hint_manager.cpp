// The hint manager's arbitration, display and per-frame update.
#include "models/level/hint_manager/hint_manager.h"

#include <array>
#include <initializer_list>
#include <cmath>

#include "ai/interp/ai_stack.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_str.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"
#include "effects/str/str_effect.h"
#include "gfx/str/str.h"
#include "models/runtime/call_log.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/level/hint_manager/hint_refs.h"

using namespace hintmgr;

namespace {

using K = MOD_VarKind;
// Ties each variable's offset to its kind and name. A text reference takes two rows, the second
// four bytes after the first. The size is written by hand and must match the rows: too many fail
// to compile, while too few leave empty rows at the end without an error.
constexpr std::array<MOD_tdst_VarLayout, 74> kLayout = {{
    {kShowStartTime, K::Float, K::Float, {}, "mf_ShowStartTime"},
    {kHint18Started, K::Int, K::Int, {}, "mi_Hint18Started"},
    {kHint0Text, K::Int, K::Int, {}, "mk_Hint0Text"},
    {kHint0Text + 4, K::Int, K::Int, {}, "mk_Hint0Text_Index"},
    {kAction523Now, K::Int, K::Int, {}, "mi_Action523Now"},
    {kHint9Text, K::Int, K::Int, {}, "mk_Hint9Text"},
    {kHint9Text + 4, K::Int, K::Int, {}, "mk_Hint9Text_Index"},
    {kHint26Text, K::Int, K::Int, {}, "mk_Hint26Text"},
    {kHint26Text + 4, K::Int, K::Int, {}, "mk_Hint26Text_Index"},
    {kHeroHitCount, K::Int, K::Int, {}, "mi_HeroHitCount"},
    {kShownHint, K::Int, K::Int, {}, "mi_ShownHint"},
    {kHint84Text, K::Int, K::Int, {}, "mk_Hint84Text"},
    {kHint84Text + 4, K::Int, K::Int, {}, "mk_Hint84Text_Index"},
    {kHint23Text, K::Int, K::Int, {}, "mk_Hint23Text"},
    {kHint23Text + 4, K::Int, K::Int, {}, "mk_Hint23Text_Index"},
    {kPriority, K::Array1, K::Int, {HINTMGR_C_NbHints, 0, 0}, "ai_HintPriority"},
    {kHint16Started, K::Int, K::Int, {}, "mi_Hint16Started"},
    {kChargeMaxAtHint17, K::Int, K::Int, {}, "mi_ChargeMaxAtHint17"},
    {kHeroStrikeCount, K::Int, K::Int, {}, "mi_HeroStrikeCount"},
    {kHint85Text, K::Int, K::Int, {}, "mk_Hint85Text"},
    {kHint85Text + 4, K::Int, K::Int, {}, "mk_Hint85Text_Index"},
    {kClearBasicHintsOn, K::Int, K::Int, {}, "mi_ClearBasicHintsOn"},
    {kHint24Text, K::Int, K::Int, {}, "mk_Hint24Text"},
    {kHint24Text + 4, K::Int, K::Int, {}, "mk_Hint24Text_Index"},
    {kHint6Text, K::Int, K::Int, {}, "mk_Hint6Text"},
    {kHint6Text + 4, K::Int, K::Int, {}, "mk_Hint6Text_Index"},
    {kCombatSeen, K::Int, K::Int, {}, "mi_CombatSeen"},
    {kHeroHintTimer, K::Float, K::Float, {}, "mf_HeroHintTimer"},
    {kHint7Stage, K::Int, K::Int, {}, "mi_Hint7Stage"},
    {kHint85Done, K::Int, K::Int, {}, "mi_Hint85Done"},
    {kFightLessonTimed, K::Int, K::Int, {}, "mi_FightLessonTimed"},
    {kShownText, K::Int, K::Int, {}, "mk_ShownText"},
    {kShownText + 4, K::Int, K::Int, {}, "mk_ShownText_Index"},
    {kTeachNowCache, K::Int, K::Int, {}, "mi_TeachNowCache"},
    {kHeroStrikeNow, K::Int, K::Int, {}, "mi_HeroStrikeNow"},
    {kAction521Count, K::Int, K::Int, {}, "mi_Action521Count"},
    {kHint8Text, K::Int, K::Int, {}, "mk_Hint8Text"},
    {kHint8Text + 4, K::Int, K::Int, {}, "mk_Hint8Text_Index"},
    {kHint84Shown, K::Int, K::Int, {}, "mi_Hint84Shown"},
    {kRequestedHint, K::Int, K::Int, {}, "mi_RequestedHint"},
    {kHint25Text, K::Int, K::Int, {}, "mk_Hint25Text"},
    {kHint25Text + 4, K::Int, K::Int, {}, "mk_Hint25Text_Index"},
    {kHint16Text, K::Int, K::Int, {}, "mk_Hint16Text"},
    {kHint16Text + 4, K::Int, K::Int, {}, "mk_Hint16Text_Index"},
    {kCombatCache, K::Int, K::Int, {}, "mi_CombatCache"},
    {kHint24Started, K::Int, K::Int, {}, "mi_Hint24Started"},
    {kHint25Started, K::Int, K::Int, {}, "mi_Hint25Started"},
    {kHint17Done, K::Int, K::Int, {}, "mi_Hint17Done"},
    {kAction523Count, K::Int, K::Int, {}, "mi_Action523Count"},
    {kTeachNowPrev, K::Int, K::Int, {}, "mi_TeachNowPrev"},
    {kHint17Text, K::Int, K::Int, {}, "mk_Hint17Text"},
    {kHint17Text + 4, K::Int, K::Int, {}, "mk_Hint17Text_Index"},
    {kHint15Text, K::Int, K::Int, {}, "mk_Hint15Text"},
    {kHint15Text + 4, K::Int, K::Int, {}, "mk_Hint15Text_Index"},
    {kMaxShowTime, K::Float, K::Float, {}, "mf_MaxShowTime"},
    {kHint23Started, K::Int, K::Int, {}, "mi_Hint23Started"},
    {kHint85Started, K::Int, K::Int, {}, "mi_Hint85Started"},
    {kRequestedText, K::Int, K::Int, {}, "mk_RequestedText"},
    {kRequestedText + 4, K::Int, K::Int, {}, "mk_RequestedText_Index"},
    {kTextFade, K::Float, K::Float, {}, "mf_TextFade"},
    {kHint7Text, K::Int, K::Int, {}, "mk_Hint7Text"},
    {kHint7Text + 4, K::Int, K::Int, {}, "mk_Hint7Text_Index"},
    {kMinShowTime, K::Float, K::Float, {}, "mf_MinShowTime"},
    {kCombatPrev, K::Int, K::Int, {}, "mi_CombatPrev"},
    {kHeroHitNow, K::Int, K::Int, {}, "mi_HeroHitNow"},
    {kAction521Now, K::Int, K::Int, {}, "mi_Action521Now"},
    {kHint4Text, K::Int, K::Int, {}, "mk_Hint4Text"},
    {kHint4Text + 4, K::Int, K::Int, {}, "mk_Hint4Text_Index"},
    {kHint18Text, K::Int, K::Int, {}, "mk_Hint18Text"},
    {kHint18Text + 4, K::Int, K::Int, {}, "mk_Hint18Text_Index"},
    {kLastRequest, K::Int, K::Int, {}, "mi_LastRequest"},
    {kHint84Done, K::Int, K::Int, {}, "mi_Hint84Done"},
    {kHint15Armed, K::Int, K::Int, {}, "mi_Hint15Armed"},
    {kHeroChecksOn, K::Int, K::Int, {}, "mi_HeroChecksOn"},
}};

// Priorities by index; indices 75, 76 and 83 keep their initial value (-1
// here marks them).
constexpr std::array<i32, HINTMGR_C_NbHints> kPriorities = {
    9,  19, 19, 19, 25, 18, 20, 50, 20, 20, 19, 50, 50, 23, 31, 30, 41, 40, 35, 25, 30, 20, 20,
    20, 20, 35, 41, 50, 10, 11, 10, 20, 30, 10, 11, 12, 10, 9,  10, 10, 10, 10, 9,  11, 10, 11,
    10, 20, 9,  21, 10, 21, 10, 10, 10, 10, 10, 10, 10, 11, 9,  10, 18, 10, 10, 10, 10, 10, 10,
    10, 10, 20, 9,  10, 10, -1, -1, 32, 33, 25, 26, 20, 21, -1, 55, 35, 10, 10, 20, 20, 20};

constexpr u32 kShadowColour = 0xFF000000u, kTextColour = 0xFF5F7078u;
// Fade levels per second of real time: a whole fade from 0 to 1 takes about an eighth of a second.
constexpr float kFadeSpeed = 8.0f;

i32 Int(const u8* v, u32 at) { return MOD_GetInt(v, at); }
void Set(u8* v, u32 at, i32 value) { MOD_SetInt(v, at, value); }
float Float(const u8* v, u32 at) { return MOD_GetFloat(v, at); }
void SetF(u8* v, u32 at, float value) { MOD_SetFloat(v, at, value); }

// The fade step of this frame: the real frame time (the frame time without
// the time factor). A factor of 0 is reported and gives no step.
float RealDt() {
  const float factor = AI_EvalFunc_TIMEGetFactor_C();
  // Tested before the division below. With no step the fade stands still until the factor is above
  // or below 0 again.
  if (factor == 0.0f) {
    AIC_ReportError("Hint_Manager: time factor is 0");
    return 0.0f;
  }
  // A frame time of 0.01 at a factor of 0.5 gives 0.02, so slowed game time does not slow the
  // fade.
  const float dt = AI_EvalFunc_TIMEGetDt_C() / factor;
  return std::isfinite(dt) ? dt : 0.0f;
}

// Both copies of the text at the alpha.
void SetAlpha(OBJ_tdst_GameObject* self, i32 alpha) {
  // String 0 is the shadow and string 1 the text over it; they must keep the same alpha to fade as
  // one.
  AI_EvalFunc_STRSetLettersAlpha_C(self, 0, 0, -1, alpha);
  AI_EvalFunc_STRSetLettersAlpha_C(self, 1, 0, -1, alpha);
}

// The fade level moved toward the target by the frame's step, and the alpha
// it gives (nearest, ties to even; 0 below 1, at most 255).
i32 StepFade(u8* v, float target) {
  float fade = Float(v, kTextFade);
  GameInterfaceManager_StepToward(MOD_Object(HintRefs().gameInterface), &fade, fade, target, RealDt() * kFadeSpeed);
  // A level that is not a number would never reach either end, so it jumps to the target and the
  // fade can finish.
  if (!std::isfinite(fade)) fade = target;
  SetF(v, kTextFade, fade);
  float a = fade * 255.0f;
  // The ends matter because the fade routines wait for exactly 0 and 255. A level of 0.003 gives
  // 0.765 and so 0; a level of 0.999 gives 254.745, which rounds to 255. Both ends can therefore
  // be met slightly before the level itself gets there.
  if (a < 1.0f) return 0;
  if (a > 255.0f) a = 255.0f;
  return MOD_FloatToInt(a);
}

AI_tdst_TextRef TextAt(const u8* v, u32 at) {
  AI_tdst_TextRef t;
  std::memcpy(&t, v + at, sizeof(t));
  return t;
}

}  // namespace

const MOD_tdst_Model HINTMGR_gst_Model = {"Hint_Manager", kLayout.data(), static_cast<i32>(kLayout.size())};

// Returns the raw variable bytes, to be read at the offsets of the hintmgr namespace, or null
// without an instance or when the model can't be bound to it. The buffer stays the instance's, so
// callers borrow the pointer and must test it.
u8* Hint_Manager_Vars(AI_tdst_Instance* instance) {
  if (!instance || !MOD_Bind(HINTMGR_gst_Model, instance)) return nullptr;
  return instance->pc_VarsBuffer.get();
}

// Looks up all the handles together when the stamp asks for it and otherwise returns the stored
// ones. The reference is to a static that a later call may refill. Callers turn a handle into an
// object with MOD_Object at each use.
const HintRefs_tdst& HintRefs() {
  static MOD_tdst_ProcStamp s_stamp;
  static HintRefs_tdst s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.manager = MOD_ResolveObject(HINTMGR_C_ObjectKey);
    s_refs.gameState = MOD_ResolveObject(HINTMGR_C_GameStateKey);
    s_refs.hero = MOD_ResolveObject(HINTMGR_C_HeroKey);
    s_refs.camera = MOD_ResolveObject(HINTMGR_C_CameraKey);
    s_refs.global = MOD_ResolveObject(HINTMGR_C_GlobalKey);
    s_refs.gameInterface = MOD_ResolveObject(HINTMGR_C_InterfaceKey);
    s_refs.actorList = MOD_ResolveObject(HINTMGR_C_ActorListKey);
    s_refs.hub = MOD_ResolveObject(HINTMGR_C_HubKey);
  }
  return s_refs;
}

// A failed read gives 0, the same as a stored 0. For a hint count this means that the hint is
// refused, and for the text switches that the text is hidden.
i32 HintRefs_GameStateInt(u32 at) {
  i32 v = 0;
  if (!MOD_ReadOtherVar(HintRefs().gameState, at, &v, 4)) return 0;
  return v;
}
void HintRefs_SetGameStateInt(u32 at, i32 value) { MOD_WriteOtherVar(HintRefs().gameState, at, &value, 4); }

i32 Hint_Count(i32 index) {
  // An index outside the counted range also gives 0. A caller that treats 0 as used up must
  // therefore test the range first, as Hint_Manager_CanRequest does.
  if (index < 0 || index >= HINTMGR_C_NbCounted) return 0;
  const i32 n = HintRefs_GameStateInt(hintgs::Count(index));
  return n < 0 ? 0 : n;
}
// Indices outside the counted range are ignored. The value is stored as given; a negative one is
// read back as 0 by Hint_Count.
void Hint_SetCount(i32 index, i32 value) {
  if (index < 0 || index >= HINTMGR_C_NbCounted) return;
  HintRefs_SetGameStateInt(hintgs::Count(index), value);
}

void Hint_PlayVoiceSound(OBJ_tdst_GameObject* object, u32 key, float delay) {
  // The call is logged before it is made, with the key and not the resolved sound.
  MOD_LogCall("AI_EvalFunc_SNDVoicePlayEvent_C %u 0x%08X 0 %.9g", plat::PtrToWord(object), key,
              static_cast<double>(delay));
  AI_EvalFunc_SNDVoicePlayEvent_C(object, MOD_ResolveSound(key), 0, delay);
}

OBJ_tdst_GameObject* Hint_Hero() { return MOD_Object(HintRefs().hero); }
// Gives 0 when the hero or the variable can't be read, so callers can't tell that from a real 0.
i32 Hint_HeroInt(u32 at) {
  i32 v = 0;
  if (!MOD_ReadOtherVar(HintRefs().hero, at, &v, 4)) return 0;
  return v;
}

// ---------------------------------------------------------------------------
// Procedures.

void Hint_Manager_CanRequest(OBJ_tdst_GameObject* manager, i32* out, i32 index) {
  MOD_ProcFrame frame(manager);
  *out = 0;
  u8* v = Hint_Manager_Vars(frame.Instance());
  if (!v || index < 0 || index >= HINTMGR_C_NbHints) return;
  // Only counted hints can be used up. Higher indices have no count and compete by priority alone.
  if (index < HINTMGR_C_NbCounted && Hint_Count(index) == 0) return;
  // The update puts this back to -1 at its end, so the first permitted request of a frame meets no
  // rival.
  const i32 current = Int(v, kRequestedHint);
  if (current < 0 || current >= HINTMGR_C_NbHints) {
    *out = 1;
    return;
  }
  *out = Int(v, Priority(index)) > Int(v, Priority(current)) ? 1 : 0;
}

void Hint_Manager_RequestHint(OBJ_tdst_GameObject* requester, i32 index, const AI_tdst_TextRef* text) {
  MOD_LogCall("Hint_Manager_RequestHint %u %d", plat::PtrToWord(requester), index);
  i32 ok = 0;
  // Asked here even if the caller has asked already, so no caller can overwrite a request of equal
  // or higher priority.
  Hint_Manager_CanRequest(MOD_Object(HintRefs().manager), &ok, index);
  if (!ok) return;
  MOD_ProcFrame frame(requester);
  u8* v = Hint_Manager_Vars(frame.Instance());
  if (!v) return;
  // The index and its text are stored together, because Hint_Manager_ShowHint later takes both
  // over as a pair.
  Set(v, kRequestedHint, index);
  std::memcpy(v + kRequestedText, text, sizeof(AI_tdst_TextRef));
}

// Seconds a hint holds the display before another may take over: 10 for hint 23, 3 for hint 29.
// The default of -1 means no minimum, as Hint_Manager_ShowHint only heeds times above 0.
void Hint_GetMinDisplayTime(OBJ_tdst_GameObject*, float* out, i32 index) {
  switch (index) {
    case 12: case 34: case 50: *out = 5.0f; break;
    case 15: case 16: case 18: case 24: case 25: *out = 8.0f; break;
    case 23: *out = 10.0f; break;
    case 29: case 35: *out = 3.0f; break;
    default: *out = -1.0f; break;
  }
}

// Picks the hints whose letters blink; Hint_Manager_fn_FadeIn asks once the text is fully visible.
void Hint_HasLetterEffect(OBJ_tdst_GameObject*, i32* out, i32 index) {
  switch (index) {
    case 11: case 13: case 16: case 26: case 45: case 49: case 54: case 63: case 77: case 78: case 80: case 84:
      *out = 1;
      break;
    default:
      *out = 0;
      break;
  }
}

// Compares this frame's winning index, or -1 for none, with the last one handled, and starts the
// text track only when something has to change. The track fades the old text out before it brings
// in the new one.
void Hint_Manager_ShowHint(OBJ_tdst_GameObject* manager, i32 index) {
  MOD_ProcFrame frame(manager);
  u8* v = Hint_Manager_Vars(frame.Instance());
  if (!v) return;
  const float start = Float(v, kShowStartTime), minTime = Float(v, kMinShowTime);
  // Leaves before the last request is updated, so the change is still noticed on a later frame.
  // The waiting hint is not stored: it must be requested again once the minimum has passed.
  if (start > 0.0f && minTime > 0.0f && !AI_EvalFunc_TIMEElapsed_C(start, minTime)) return;
  const i32 last = Int(v, kLastRequest);
  // These five are left out of the counting below; their counts don't change when they give way.
  const bool selfCounted = last == 13 || last == 14 || last == 19 || last == 21 || last == 22;
  // A showing is charged when the hint gives way, not when it appears: a count of 3 becomes 2 as
  // another index or -1 follows. While the same hint goes on nothing is taken, and the count does
  // not fall below 0.
  if (!selfCounted && last != index && last >= 0 && last < HINTMGR_C_NbCounted) {
    const i32 n = Hint_Count(last);
    if (n > 0) Hint_SetCount(last, n - 1);
  }
  AI_tdst_Function* fadeOut = MOD_FunctionOfKey<HINTMGR_C_FadeOut>();
  // Nothing is requested. The times are cleared on each such frame, but the track is changed only
  // on the first, or the fade would be started again every frame.
  if (index == -1) {
    SetF(v, kShowStartTime, -1.0f);
    SetF(v, kMaxShowTime, -1.0f);
    SetF(v, kMinShowTime, -1.0f);
    if (last != -1) {
      Set(v, kShownHint, -1);
      AI_EvalFunc_AITrackChange_C(HINTMGR_C_TextTrack, fadeOut);
    }
  } else if (index == last) {
    // A maximum above 0 ends the display even though the hint is still being requested; 0 or less
    // sets no limit.
    const float maxTime = Float(v, kMaxShowTime);
    if (start > 0.0f && maxTime > 0.0f && AI_EvalFunc_TIMEElapsed_C(start, maxTime)) {
      Set(v, kShownHint, -1);
      AI_EvalFunc_AITrackChange_C(HINTMGR_C_TextTrack, fadeOut);
    }
  } else {
    SetF(v, kShowStartTime, AI_EvalFunc_TIMEGet_C());
    float m = -1.0f;
    Hint_GetMinDisplayTime(manager, &m, index);
    SetF(v, kMinShowTime, m);
    // If the shown index already matches the request, the text stays up without a new fade and
    // only the times start again.
    if (Int(v, kShownHint) != Int(v, kRequestedHint)) {
      Set(v, kShownHint, Int(v, kRequestedHint));
      // Copied now because the request may be replaced on later frames, while the fade-in still
      // needs this text.
      std::memmove(v + kShownText, v + kRequestedText, sizeof(AI_tdst_TextRef));
      AI_EvalFunc_AITrackChange_C(HINTMGR_C_TextTrack, fadeOut);
    }
  }
  // Written last, since the comparisons above need the previous index.
  Set(v, kLastRequest, index);
}

// ---------------------------------------------------------------------------
// Table routines.

int Shared_DrainMessages() { return AIC_DrainMessages(); }

// Copies the table into the variables that Hint_Manager_CanRequest compares. Index 74 gets 10,
// while index 75 holds -1 in the table and is passed over.
int Hint_Manager_fn_InitPriorities() {
  u8* v = Hint_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  for (i32 i = 0; i < HINTMGR_C_NbHints; ++i)
    if (kPriorities[static_cast<size_t>(i)] >= 0) Set(v, Priority(i), kPriorities[static_cast<size_t>(i)]);
  return MOD_C_Done;
}

int Hint_Manager_fn_InitDisplay() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = Hint_Manager_Vars(AI_gpst_CurrentInstance);
  // The effect must exist before its strings, positions and flags can be set. It starts with empty
  // strings, alpha 0 and its flag off; the update routine turns the flag on.
  AI_EvalFunc_GFXCreateWithId_C(self, HINTMGR_C_EffectType, HINTMGR_C_EffectId);
  // The function's first two strings are empty.
  STR_SetString(self, 0, "");
  STR_SetString(self, 1, "");
  SetAlpha(self, 0);
  // The shadow lies 0.002 from the text on both the first and the second axis, so it shows at the
  // edge of the letters.
  const MATH_tdst_Vector shadow{0.502f, 0.852f, 0.2f}, text{0.5f, 0.85f, 0.2f};
  AI_EvalFunc_STRSetStringPos_C(self, 0, &shadow);
  AI_EvalFunc_STRSetStringPos_C(self, 1, &text);
  AI_EvalFunc_STRSetStringValue_C(self, 0, 5);
  AI_EvalFunc_STRSetStringValue_C(self, 1, 5);
  AI_EvalFunc_GFXSetFlag_C(self, HINTMGR_C_EffectId, 0, 0);
  AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<HINTMGR_C_Update>());
  // Marks both frame answers as not yet asked. The display is set up even if the variables can't
  // be bound; only this step is left out.
  if (v) {
    Set(v, kCombatPrev, -1);
    Set(v, kCombatCache, -1);
    Set(v, kTeachNowPrev, -1);
    Set(v, kTeachNowCache, -1);
  }
  return MOD_C_Done;
}

// One frame of the manager: settles whether hints are allowed, lets the hero checks add their
// requests, shows the winner and then clears the frame's state. Requests that other objects made
// since the last update compete with those of the hero checks.
int Hint_Manager_fn_Update() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = Hint_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const HintRefs_tdst& r = HintRefs();
  i32 allowed = 0;
  GameInterfaceManager_AreHintsAllowed(MOD_Object(r.gameInterface), &allowed);
  if (!allowed) {
    // In the main menu map hints may still show while the display value is 0 or below. Anywhere
    // else a refusal drops the waiting request, so the call below ends what is on screen.
    if (static_cast<u32>(HintRefs_GameStateInt(hintgs::kCurrentMap)) == HINTMGR_C_MainMenuMap &&
        AI_EvalFunc_WORGetDisplayFloat_C() <= 0.0f)
      allowed = 1;
    else
      Set(v, kRequestedHint, -1);
  }
  if (allowed) {
    if (Int(v, kHeroChecksOn)) {
      const u32 result = AI_EvalFunc_AIExecute_C(MOD_FunctionOfKey<HINTMGR_C_CheckHeroHints>());
      // A result that has to be passed on leaves at once. The display and the clearing at the end
      // are then skipped, and the request and both cached answers stay for the next run.
      if (MOD_PassOn(result)) return static_cast<int>(result);
    }
    if (Int(v, kClearBasicHintsOn)) {
      const u32 result = AI_EvalFunc_AIExecute_C(MOD_FunctionOfKey<HINTMGR_C_ClearBasicHints>());
      if (MOD_PassOn(result)) return static_cast<int>(result);
    }
  }
  // Called with -1 too, because that is how a hint that nobody requests any longer is taken down.
  Hint_Manager_ShowHint(self, Int(v, kRequestedHint));
  const bool visible = HintRefs_GameStateInt(hintgs::kTextOnA) != 0 && HintRefs_GameStateInt(hintgs::kTextOnB) != 0 &&
                       allowed == 1;
  AI_EvalFunc_GFXSetFlag_C(self, HINTMGR_C_EffectId, 0, visible ? 1 : 0);
  // The cached answers move to the previous ones before they are cleared; the other way round, the
  // start of a fight could not be told from its middle.
  Set(v, kCombatPrev, Int(v, kCombatCache));
  // A request lasts one frame, so a hint stays up only while something requests it on each update.
  Set(v, kRequestedHint, -1);
  Set(v, kCombatCache, -1);
  Set(v, kTeachNowPrev, Int(v, kTeachNowCache));
  Set(v, kTeachNowCache, -1);
  return MOD_C_Done;
}

int Hint_Manager_fn_ClearBasicHints() {
  // With a count of 0 Hint_Manager_CanRequest refuses these hints; their texts and priorities are
  // untouched.
  for (i32 i : {1, 2, 3, 5}) Hint_SetCount(i, 0);
  return MOD_C_Done;
}

int Hint_Manager_fn_FadeOut() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = Hint_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Starts from the level the text has now, so a fade-in cut short turns back without a jump. If
  // the text is already gone, the alpha is 0 on the first run and the routine goes on at once.
  const i32 alpha = StepFade(v, 0.0f);
  SetAlpha(self, alpha);
  if (alpha != 0) return MOD_C_Done;
  // The alpha can be 0 while a small level is left. The level is set to exactly 0 because the
  // fade-in prepares its text only at that value.
  SetF(v, kTextFade, 0.0f);
  STR_SetString(self, 0, "");
  STR_SetString(self, 1, "");
  // Read at the end of the fade and not at its start, so a hint chosen meanwhile still comes in.
  // With -1 there is nothing to bring in and the track ends.
  if (Int(v, kShownHint) == -1)
    AI_EvalFunc_AITrackCurEnd_C();
  else
    AI_EvalFunc_AITrackCurChange_C(MOD_FunctionOfKey<HINTMGR_C_FadeIn>());
  return MOD_C_Done;
}

int Hint_Manager_fn_FadeIn() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = Hint_Manager_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (Int(v, kShownHint) == -1) AIC_ReportError("Hint_Manager_fn_FadeIn: no hint to show", self);
  // True at the start of a fade, so the strings are filled once and not on each frame; if the
  // first step is 0, the same setup is simply repeated.
  if (Float(v, kTextFade) == 0.0f) {
    const AI_tdst_TextRef ref = TextAt(v, kShownText);
    // A text whose bank is not loaded shows as an empty text.
    const char* s = AI_TextRefGetString(&ref);
    if (!s) s = "";
    STR_SetString(self, 0, s);
    STR_SetString(self, 1, s);
    AI_EvalFunc_STRSetLettersColor_C(self, 0, 0, -1, static_cast<i32>(kShadowColour));
    AI_EvalFunc_STRSetLettersColor_C(self, 1, 0, -1, static_cast<i32>(kTextColour));
    const MATH_tdst_Vector size{-1.0f, 1.0f, 0.0f};
    STR_SetLettersSize(self, 0, 0, -1, &size);
    STR_SetLettersSize(self, 1, 0, -1, &size);
    // Clears the effects left by the previous hint, which would otherwise go on with the new text.
    STR_RemoveLetterEffect(self, -1);
  }
  const i32 alpha = StepFade(v, 1.0f);
  SetAlpha(self, alpha);
  // From here the fade is over: the level is set to exactly 1 and the blink, if any, begins only
  // on fully visible text.
  if (alpha == 255) {
    SetF(v, kTextFade, 1.0f);
    i32 effect = 0;
    Hint_HasLetterEffect(self, &effect, Int(v, kShownHint));
    if (effect == 1) {
      // The effect is put on string 1 alone, so the shadow does not blink. The returned id links
      // the settings below to this effect.
      const i32 id = STR_AddLetterEffect(self, STR_LetterEffect_Blink, 1, 0, -1);
      STR_SetLetterEffectParam(self, id, 0, 1);
      STR_SetLetterEffectParam(self, id, 200, static_cast<i32>(0xFF6F787Cu));
      STR_SetLetterEffectParam(self, id, 201, static_cast<i32>(0xC04F6C74u));
      STR_SetLetterEffectParamF(self, id, 250, 0.1f);
    }
    // The text stays visible after the track ends, since nothing else here lowers its alpha;
    // Hint_Manager_ShowHint starts the track again for the next change.
    AI_EvalFunc_AITrackCurEnd_C();
  }
  return MOD_C_Done;
}
