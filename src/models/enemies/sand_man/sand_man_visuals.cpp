// The soldier's body visuals: the six hit flashes and the teleport glow on
// the pelvis object's overlay modifiers, the second-stance glows, the bone
// sway, the sand disintegration envelope, the weapon fades, the bones that
// share or hide graphics, and the re-activation routine.
#include <cmath>
#include <initializer_list>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

// Resolved to an object in DieAsSand, whose variable at kHeroSandObject names the object the sand
// goes to.
constexpr u32 kHeroKey = 0xcc000431u;
constexpr u32 kHeroSandObject = 3648;  // the hero's object that draws the sand of a dying soldier
// The shape table is flat: kNbShapes rows of kNbShapeChannels entries, so HideShapeChannels finds
// row r at entry 4 * r.
constexpr i32 kNbSlots = 6, kNbWeapons = 3, kNbExtraChannels = 25, kNbShapes = 6, kNbShapeChannels = 4;
// A word of a_WoundSlots holds a state in its low three bits and the mark in bit 4. State changes
// carry the bits of kKeptBits over, so 0x12 is a marked slot in state 2 and becomes 0x13 in state
// 3.
constexpr i32 kMarked = 0x10, kKeptBits = 0x70;
// Modifier numbers on the pelvis. The six hit slots take 2 to 7 (slot + 2), so these start right
// after them; a seventh slot would run into the teleport glow.
constexpr i32 kTeleportGlow = 8, kStanceGlowA = 9, kStanceGlowB = 10;
constexpr i32 kType23 = 23, kType9 = 9;
constexpr char kNoPelvis[] = "Graphic object (Pelvis) is invalid";
constexpr char kNoChannel[] = "AI Error: The Shape doed not owned the channel wanted";

float Now() { return AI_EvalFunc_TIMEGet_C(); }
void LogCall(const char* name, OBJ_tdst_GameObject* soldier) { MOD_LogCall("%s %u", name, plat::PtrToWord(soldier)); }

// The frame must be declared before the soldier view: members are built in declaration order, and
// s takes its variables from the finished frame. s.v can be null, which is why the entry points
// test it before they touch a variable.
struct Proc {
  MOD_ProcFrame frame;
  Soldier s;
  explicit Proc(OBJ_tdst_GameObject* soldier) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {}
};

OBJ_tdst_GameObject* Pelvis(const Soldier& s) { return s.Obj(o_Pelvis); }
// Array elements start 4 bytes past the array's offset and take 4 bytes each, so weapon 2 lies at
// a_Weapons + 12. The index is not checked here.
OBJ_tdst_GameObject* Weapon(const Soldier& s, i32 i) { return s.Obj(a_Weapons + 4 + 4 * static_cast<u32>(i)); }
float FloatAt(const Soldier& s, u32 array, i32 i) { return s.FloatAt(array, i); }
void SetFloatAt(const Soldier& s, u32 array, i32 i, float x) { s.SetFloat(array + 4 + 4 * static_cast<u32>(i), x); }

// The engine call takes an "inactive" flag, so the sense is turned round here: on gives 0.
void Active(OBJ_tdst_GameObject* o, i32 n, bool on) { AI_EvalFunc_OBJSetModifierInactive_C(o, kType23, n, on ? 0 : 1); }
void Param(OBJ_tdst_GameObject* o, i32 id, i32 p, float x) { AI_EvalFunc_MDFType23SetParam_C(o, id, p, x); }

// ---------------------------------------------------------------------------
// Hit flashes.

bool Free(const Soldier& s, i32 k) { return (s.IntAt(a_WoundSlots, k) & kMarked) == 0; }
// The slot a hit of this kind marks: the preferred one when free, else the
// first free of the others; -1 for none.
i32 ChooseSlot(const Soldier& s, i32 kind) {
  // others has room for four slots but n tells how many count. The closing 0 in the three-slot
  // rows is filler, not slot 0.
  struct Choice {
    i32 first;
    i32 others[4];
    i32 n;
  };
  Choice c{};
  switch (kind) {
    case 1: c = {4, {0, 1, 2, 3}, 4}; break;
    case 2: c = {5, {0, 1, 2, 3}, 4}; break;
    case 3:
    case 4:
    // With slot 0 already marked, these kinds try 1, then 4, then 5. They give up with -1 rather
    // than take 2 or 3.
    case 5: c = {0, {1, 4, 5, 0}, 3}; break;
    case 6: c = {2, {3, 4, 5, 0}, 3}; break;
    // An unknown kind marks nothing, but MarkWound still restarts the flashes.
    default: return -1;
  }
  if (Free(s, c.first)) return c.first;
  for (i32 i = 0; i < c.n; ++i)
    if (Free(s, c.others[i])) return c.others[i];
  return -1;
}

// The state is ORed in without a mask, so it has to fit the low three bits; a larger value would
// spill into the mark. Bits outside kKeptBits are dropped.
void SetSlotState(const Soldier& s, i32 k, i32 state) {
  s.SetAt(a_WoundSlots, k, (s.IntAt(a_WoundSlots, k) & kKeptBits) | state);
}

void MarkWound(const Soldier& s, i32 kind) {
  // The pending flag comes from SandMan_fn_ArmWound and is cleared at the end, so one arming gives
  // at most one mark however often this is called.
  if (!s.Int(b_HasWounds) || !s.Int(b_WoundPending)) return;
  const i32 k = ChooseSlot(s, kind);
  if (k >= 0) {
    // The layer has the same number as the slot's modifier in UpdateWounds, slot + 2. Slot 4, for
    // example, uses layer 6 and modifier 6.
    AI_EvalFunc_GEOSetLayerActive_C(Pelvis(s), k + 2, 0, 1);
    s.SetAt(a_WoundSlots, k, s.IntAt(a_WoundSlots, k) | kMarked);
  }
  // The six slots go back to state 1 whether or not a new mark was found, so a hit flashes them
  // together. The marks survive, and marked slots flash stronger.
  for (i32 i = 0; i < kNbSlots; ++i) SetSlotState(s, i, 1);
  s.SetInt(b_WoundPending, 0);
}

void UpdateWounds(const Soldier& s) {
  // Per slot the states run 1 start, 2 rise, 3 fall, 4 switch off, 5 finished; 0 and 5 do nothing.
  // Progress is worked out from the clock and the slot's stored time, so this has to be called
  // repeatedly while a flash runs.
  if (!s.Int(b_HasWounds)) return;
  OBJ_tdst_GameObject* pelvis = Pelvis(s);
  if (!pelvis) sandman::Report(kNoPelvis);
  // One reading serves the six slots, so slots started together stay in step.
  const float now = Now();
  for (i32 k = 0; k < kNbSlots; ++k) {
    const i32 d = k + 2;
    const bool marked = (s.IntAt(a_WoundSlots, k) & kMarked) != 0;
    // Targets for parameters 10 and 0. A marked slot reaches 0.6 and 2.5, an unmarked one 0.3 and
    // 2.0.
    const float glow = marked ? 0.6f : 0.3f, peak = marked ? 2.5f : 2.0f;
    i32 state = s.IntAt(a_WoundSlots, k) & 7;
    const i32 before = state;
    // A finished phase sets go, so the next one writes its parameters in the same call. Without
    // the loop a slot would spend an extra call between phases.
    for (bool go = true; go;) {
      go = false;
      switch (state) {
        case 1:
          Active(pelvis, d, true);
          SetFloatAt(s, a_WoundSlotTimes, k, now);
          state = 2;
          go = true;
          break;
        case 2: {
          // The clamp yields exactly 1.0, which is what makes the equality test below a reliable
          // end of the rise.
          float g = (now - FloatAt(s, a_WoundSlotTimes, k)) / 0.3f;
          if (g > 1.0f) g = 1.0f;
          // Parameter 10 climbs twice as fast as parameter 0 and is full at half the rise. At g =
          // 0.25 an unmarked slot gets 0.3 * 0.5 = 0.15 and 2.0 * 0.25 = 0.5.
          const float twice = 2.0f * g;
          Param(pelvis, d, 10, glow * (twice < 1.0f ? twice : 1.0f));
          Param(pelvis, d, 0, peak * g);
          if (g == 1.0f) {
            SetFloatAt(s, a_WoundSlotTimes, k, now);
            state = 3;
            go = true;
          }
          break;
        }
        case 3: {
          // The factor starts at 0.75 and is 0 after 0.5625 on the clock. For a marked slot
          // parameter 0 starts at 1.875, and 0.3 later it is 2.5 * 0.35 = 0.875. Parameter 10
          // holds its level meanwhile.
          float l = 0.75f - (now - FloatAt(s, a_WoundSlotTimes, k)) / 0.75f;
          if (l < 0.0f) l = 0.0f;
          Param(pelvis, d, 10, glow);
          Param(pelvis, d, 0, peak * l);
          if (l == 0.0f) {
            SetFloatAt(s, a_WoundSlotTimes, k, now);
            state = 4;
            go = true;
          }
          break;
        }
        // go stays false, so the loop ends here. State 5 then keeps the slot quiet until MarkWound
        // restarts it or SandMan_fn_ResetWoundSlots takes it to 0.
        case 4:
          Active(pelvis, d, false);
          Param(pelvis, d, 0, 0.0f);
          Param(pelvis, d, 10, 0.0f);
          state = 5;
          break;
        default: break;
      }
    }
    // Written through SetSlotState so that the mark outlives the flash: a marked slot ends as
    // 0x15.
    if (state != before) SetSlotState(s, k, state);
  }
}

void StopWounds(const Soldier& s) {
  if (!s.Int(b_HasWounds)) return;
  OBJ_tdst_GameObject* pelvis = Pelvis(s);
  if (!pelvis) sandman::Report(kNoPelvis);
  for (i32 k = 0; k < kNbSlots; ++k) {
    const i32 w = s.IntAt(a_WoundSlots, k);
    // The whole word is compared, not just the state. A finished slot that still has its mark,
    // 0x15, is therefore not skipped and loses the mark.
    if (w == 0 || w == 5) continue;
    // Writing the plain 5 frees the slot for ChooseSlot and keeps UpdateWounds from touching it
    // again.
    s.SetAt(a_WoundSlots, k, 5);
    Param(pelvis, k + 2, 0, 0.0f);
    Param(pelvis, k + 2, 10, 0.0f);
  }
}

// ---------------------------------------------------------------------------
// Teleport glow.

void PlaceMark(const Soldier& s, OBJ_tdst_GameObject* pelvis) {
  OBJ_tdst_GameObject* mark = s.Obj(o_TeleportMark);
  if (!mark) return;
  // Without a pelvis the mark is placed relative to the world origin.
  V p{0.0f, 0.0f, 0.0f};
  if (pelvis) AI_EvalFunc_OBJGetPosition_C(pelvis, &p);
  const V sight = s.Vec(v_Sight);
  // Five sight lengths ahead of the pelvis: a pelvis at (10, 0, 1) with sight (0, 1, 0) puts the
  // mark at (10, 5, 1).
  const V at{p.x + 5.0f * sight.x, p.y + 5.0f * sight.y, p.z + 5.0f * sight.z};
  AI_EvalFunc_OBJSetPosition_C(mark, &at);
}

void UpdateTeleportFx(const Soldier& s) {
  // States 1 to 3 switch the glow on and hold it, 4 to 6 fade it out, and 7 is rest. Nothing here
  // leads from 3 to 4: the hold lasts until i_TeleportFxState is changed from elsewhere.
  if (!s.Int(b_HasTeleportFx)) return;
  OBJ_tdst_GameObject* pelvis = Pelvis(s);
  if (!pelvis) sandman::Report(kNoPelvis);
  const float now = Now();
  i32 state = s.Int(i_TeleportFxState);
  for (bool go = true; go;) {
    go = false;
    switch (state) {
      case 1:
        Active(pelvis, kTeleportGlow, true);
        s.SetFloat(f_TeleportFxTime, now);
        Param(pelvis, kTeleportGlow, 10, 0.0f);
        PlaceMark(s, pelvis);
        state = 2;
        go = true;
        break;
      case 2:
        Param(pelvis, kTeleportGlow, 0, 5.0f);
        Param(pelvis, kTeleportGlow, 10, 0.5f);
        // The two parameters are already at their held values; the rise time only decides when
        // state 3 begins. With a rise of 0 the first pass divides 0 by 0, the comparison fails,
        // and state 3 has to wait for a call with a later clock.
        if ((now - s.Float(f_TeleportFxTime)) / s.Float(f_TeleportFxRise) >= 1.0f) {
          s.SetFloat(f_TeleportFxTime, now);
          state = 3;
          go = true;
        }
        break;
      case 3:
        Param(pelvis, kTeleportGlow, 10, 0.5f);
        Param(pelvis, kTeleportGlow, 0, 5.0f);
        // The stored time follows the clock during the hold, so it does not keep the moment the
        // hold began.
        s.SetFloat(f_TeleportFxTime, now);
        break;
      case 4:
        s.SetFloat(f_TeleportFxTime, now);
        // Switched on again so that a fade can start straight from state 4, without states 1 to 3
        // before it.
        Active(pelvis, kTeleportGlow, true);
        PlaceMark(s, pelvis);
        Param(pelvis, kTeleportGlow, 10, 1.0f);
        state = 5;
        go = true;
        break;
      case 5: {
        float e = 1.0f - (now - s.Float(f_TeleportFxTime)) / s.Float(f_TeleportFxFade);
        // Written as a negated test so that a NaN also becomes 0. A fade time of 0 gives 0 / 0 on
        // the first pass and so ends the glow at once.
        if (!(e > 0.0f)) e = 0.0f;
        Param(pelvis, kTeleportGlow, 0, 5.0f * e);
        // Parameter 10 stays at the 1.0 set in state 4 until the last fifth of the fade, then
        // falls without a jump, as 5 * 0.2 is 1. At e = 0.1 both parameters are 0.5.
        if (e < 0.2f) Param(pelvis, kTeleportGlow, 10, 5.0f * e);
        if (e == 0.0f) {
          s.SetFloat(f_TeleportFxTime, now);
          state = 6;
          go = true;
        }
        break;
      }
      case 6:
        Param(pelvis, kTeleportGlow, 10, 0.0f);
        Active(pelvis, kTeleportGlow, false);
        // State 7 has no case, so later calls change nothing on the pelvis.
        // SandMan_fn_StopTeleportFx goes to the same state directly.
        state = 7;
        break;
      default: break;
    }
  }
  s.SetInt(i_TeleportFxState, state);
}

// ---------------------------------------------------------------------------
// Sway.

void UpdateSway(const Soldier& s) {
  // The sway belongs to the second stance. Outside it the stored offset and speed are left as they
  // are, and the movement resumes from there.
  if (!s.Int(b_TwoStances) || !s.Int(b_SecondActionSet)) return;
  OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(s.o, 64);
  if (!bone) return;
  const float speed = s.Float(f_SwaySpeed);
  float offset = s.Float(f_SwayOffset);
  // The step grows with the frame time but is held to 0.22 either way, so a long frame cannot
  // throw the bone across its range.
  float step = speed * 1000.0f * AI_EvalFunc_TIMEGetDt_C();
  if (step > 0.22f) step = 0.22f;
  if (step < -0.22f) step = -0.22f;
  // Shortens a step that would pass the limit so that it lands on it: offset 0.2 with step 0.1
  // leaves 0.05. As a step is at most 0.22, this can only happen when moving outwards, which is
  // why the absolute offset is enough.
  if (std::fabs(step + offset) > 0.25f) step = (speed < 0.0f ? -1.0f : 1.0f) * (0.25f - std::fabs(offset));
  offset += step;
  if (offset > 0.25f) offset = 0.25f;
  if (offset < -0.25f) offset = -0.25f;
  s.SetFloat(f_SwayOffset, offset);
  // The move uses the whole running offset, not just this call's step.
  V move{offset, 0.0f, 0.0f};
  AI_EvalFunc_OBJMoveLocal_C(bone, &move);
  // Reaching a limit turns the speed round for the next call. The clamps above give exactly 0.25
  // or -0.25, so the comparison does not miss the end.
  if (offset <= -0.25f || offset >= 0.25f) s.SetFloat(f_SwaySpeed, -speed);
}

// ---------------------------------------------------------------------------
// Disintegration.

void Envelope(const Soldier& s, OBJ_tdst_GameObject* shape, float total, bool min0) {
  if (!s.Int(b_HasDisintegration)) return;
  if (!shape) sandman::Report("AI Error: Invalid Bone");
  const float in = s.Float(f_DisintegrationIn), out = s.Float(f_DisintegrationOut);
  // What the fade in and fade out leave of the total is the hold. With in 1 and out 2, a total of
  // 10.2 holds for 7.2; a total of 2 gives -1, which becomes 0 only when min0 is set.
  float hold = total - (out + in);
  if (min0 && hold < 0.0f) hold = 0.0f;
  AI_EvalFunc_MDFType28SetParam_C(shape, 0, 2, in);
  AI_EvalFunc_MDFType28SetParam_C(shape, 0, 3, hold);
  AI_EvalFunc_MDFType28SetParam_C(shape, 0, 4, out);
}

void StartDisintegration(const Soldier& s, OBJ_tdst_GameObject* shape) {
  const i32 first = s.Int(i_SkinModifierFirst), last = s.Int(i_SkinModifierLast);
  // The range comes from data: no object holds more modifiers than this, so
  // a wider range switches nothing more (and ends).
  constexpr i64 kMostModifiers = 4096;
  // An inverted range switches off nothing. The counter is 64 bits wide so that a last value at
  // the top of the 32-bit range cannot make it overflow.
  if (s.Int(b_HasWounds) && first <= last && AI_EvalFunc_OBJTestIdentityFlags_C(shape, 0x2000))
    for (i64 i = first; i <= last && i - first < kMostModifiers; ++i) Active(shape, static_cast<i32>(i), false);
  if (!s.Int(b_HasDisintegration)) return;
  // Has to follow the loop above: a range that includes 0 would otherwise switch this modifier off
  // again.
  Active(shape, 0, true);
  const struct {
    i32 p;
    float x;
  } params[] = {{0, 0.5f}, {1, 10.0f}, {7, 1.8f}, {8, 2.7f}};
  for (const auto& p : params) AI_EvalFunc_MDFType28SetParam_C(shape, 0, p.p, p.x);
  // The one parameter that differs from start to start; those in the tables around it are fixed.
  AI_EvalFunc_MDFType28SetParam_C(shape, 0, 9, AI_EvalFunc_MATHRandFloat_C(0.0f, 2.0f));
  const struct {
    i32 p;
    float x;
  } more[] = {{6, 3.0f}, {5, 7.0f}, {10, 0.3f}, {11, 2.5f}};
  for (const auto& p : more) AI_EvalFunc_MDFType28SetParam_C(shape, 0, p.p, p.x);
  AI_EvalFunc_MDFType28SetFlag_C(shape, 0, 0, 1);
  // When fade in and fade out together exceed 10.2, the hold is 0 and the fades keep their full
  // length.
  Envelope(s, shape, 10.2f, true);
  AI_EvalFunc_GEOSetLayerActive_C(shape, 1, 0, 1);
}

void DimWeapons(const Soldier& s) {
  if (!s.Int(b_WeaponFx)) return;
  for (i32 i = 0; i < kNbWeapons; ++i) {
    OBJ_tdst_GameObject* w = Weapon(s, i);
    if (!w) continue;
    AI_EvalFunc_GEOSetLayerLevel_C(w, 0, 0, 255);
    AI_EvalFunc_MDFType9Enable_C(w, 0, 0);
    // The fade time is not stamped. If the last stamp is at least 0.2 old, the next
    // UpdateWeaponFade that gets past its flags takes the weapon straight to kind 0.
    s.SetAt(a_WeaponFadeKinds, i, 2);
  }
}

void DieAsSand(const Soldier& s, bool towardsHero) {
  // These conditions guard the sand effect alone. The weapons are dimmed and both life values
  // cleared in either case.
  if (s.Float(f_Disintegrate) > 0.0f && s.Int(b_HasDisintegration)) {
    OBJ_tdst_GameObject* pelvis = Pelvis(s);
    if (towardsHero) {
      AI_EvalFunc_MDFType28Trigger_C(pelvis, 0, 0);
      // The variable holds an object as a word, so it goes through MOD_Object before the modifier
      // gets it. On this path the target follows the trigger.
      const i32 word = sandman::ReadOtherInt(MOD_ResolveObject(kHeroKey), kHeroSandObject);
      AI_EvalFunc_MDFType28SetObject_C(pelvis, 0, 0, MOD_Object(static_cast<u32>(word)));
    } else {
      // Without a target, flag 2 takes its place and is set before the trigger, the reverse of the
      // order above.
      AI_EvalFunc_MDFType28SetFlag_C(pelvis, 0, 2, 1);
      AI_EvalFunc_MDFType28Trigger_C(pelvis, 0, 0);
    }
  }
  DimWeapons(s);
  s.SetInt(i_Life, 0);
  s.SetInt(i_LifeReserve, 0);
}

// ---------------------------------------------------------------------------
// Weapon fades.

void SetWeaponFade(const Soldier& s, i32 i, i32 kind) {
  // Kind 1 fades the layer byte down, kind 2 fades it up and then ends the effect, and 0 is rest.
  // The weapon entry is passed on untested; SandMan_fn_SetWeaponGlow checks it before calling.
  if (!s.Int(b_WeaponFx) || !s.Int(b_Hurtable)) return;
  if (i < 0 || i >= kNbWeapons) return;  // an unknown weapon channel gives -1
  const i32 old = s.IntAt(a_WeaponFadeKinds, i);
  OBJ_tdst_GameObject* w = Weapon(s, i);
  const float now = Now();
  // Asking again for the running kind restarts its 0.2 period but leaves the layer and the
  // modifier alone.
  if (kind == old) {
    SetFloatAt(s, a_WeaponFadeTimes, i, now);
  } else if (kind == 1) {
    AI_EvalFunc_MDFType9Enable_C(w, 0, 1);
    AI_EvalFunc_GEOSetLayerLevel_C(w, 0, 0, 0);
    SetFloatAt(s, a_WeaponFadeTimes, i, now);
  } else if (kind == 2) {
    // From rest there is nothing to fade, so neither level nor time is touched. Kind 2 is stored
    // all the same, and UpdateWeaponFade returns it to 0 once the old stamp is 0.2 past.
    if (old != 0) {
      AI_EvalFunc_GEOSetLayerLevel_C(w, 0, 0, 255);
      SetFloatAt(s, a_WeaponFadeTimes, i, now);
    }
  } else {
    SetFloatAt(s, a_WeaponFadeTimes, i, now);
  }
  s.SetAt(a_WeaponFadeKinds, i, kind);
}

void UpdateWeaponFade(const Soldier& s) {
  // b_WeaponFxStill freezes the fades: no byte is written and no kind changes while it is set.
  if (!s.Int(b_WeaponFx) || s.Int(b_WeaponFxStill)) return;
  const float now = Now();
  for (i32 i = 0; i < kNbWeapons; ++i) {
    OBJ_tdst_GameObject* w = Weapon(s, i);
    if (!w) continue;
    const float t = now - FloatAt(s, a_WeaponFadeTimes, i);
    const i32 kind = s.IntAt(a_WeaponFadeKinds, i);
    if (t < 0.2f) {
      float c = t / 0.2f;
      // A stamp later than the clock gives a negative time, which counts as the start of the fade.
      if (c < 0.0f) c = 0.0f;
      if (c > 1.0f) c = 1.0f;
      // Halfway, at 0.1, both kinds write 64: kind 1 on its way from 128 to 0, kind 2 from 0 to
      // 128.
      if (kind == 1) AI_EvalFunc_GEOSetLayerByte_C(w, 0, 0, static_cast<i32>(128.0f - 128.0f * c));
      if (kind == 2) AI_EvalFunc_GEOSetLayerByte_C(w, 0, 0, static_cast<i32>(128.0f * c));
    } else if (kind == 2) {
      s.SetAt(a_WeaponFadeKinds, i, 0);
      AI_EvalFunc_MDFType9Enable_C(w, 0, 0);
    }
  }
}

// ---------------------------------------------------------------------------
// Channel bones.

void ShareChannelGraphics(const Soldier& s, OBJ_tdst_GameObject* shape, OBJ_tdst_GameObject* source) {
  // Done once, before the loop, so that the source already has its duplicated material when the
  // bones take over its graphic.
  if (source) AI_EvalFunc_OBJDuplicateMaterial_C(source);
  for (i32 i = 0; i < kNbExtraChannels; ++i) {
    const i32 channel = s.IntAt(a_ExtraChannels, i);
    // Zero or less marks an unused entry and is passed over silently. A positive channel without a
    // bone is reported, and the remaining entries are still handled.
    if (channel <= 0) continue;
    OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(shape, channel);
    if (!bone) {
      sandman::Report(kNoChannel);
      continue;
    }
    AI_VisualShareGraphic(bone, source);
  }
}

void HideShapeChannels(const Soldier& s, i32 shape, OBJ_tdst_GameObject* source) {
  // Below 0 is as far outside the table as above 5.
  if (shape < 0 || shape >= kNbShapes) {
    sandman::Report("AI Error: Invalid Shape Selection");
    return;
  }
  if (!source) {
    sandman::Report("AI Error: Invalid Source Object");
    return;
  }
  for (i32 i = 0; i < kNbShapeChannels; ++i) {
    // The entries of this table start 8 bytes past its offset, not 4 as in the other arrays. Shape
    // 2, entry 1 is flat entry 9, at a_ShapeChannels + 44.
    const i32 channel = s.Int(a_ShapeChannels + 8 + 4 * static_cast<u32>(i + kNbShapeChannels * shape));
    if (channel <= 0) continue;
    // Here source is the object whose bones are hidden; in ShareChannelGraphics it is the one that
    // supplies the graphic.
    OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(source, channel);
    if (!bone) {
      sandman::Report(kNoChannel);
      continue;
    }
    AI_EvalFunc_OBJHide_C(bone, 1);
  }
}

void Reactivate(const Soldier& s) {
  AI_EvalFunc_MSGActivate_C(s.o);
  AI_EvalFunc_DYNActivate_C(s.o);
  AI_EvalFunc_AISetPriority_C(s.o, 128);
  AI_EvalFunc_COLZDESetTag_C(s.o, 3, 16);
  // Both objects depend on this lookup: without a bone on channel 1 the soldier's own status flags
  // are not changed either.
  if (OBJ_tdst_GameObject* bone = AI_EvalFunc_ANIGetBoneByChannel_C(s.o, 1)) {
    for (OBJ_tdst_GameObject* o : {bone, s.o}) {
      AI_EvalFunc_OBJSetStatusFlags_C(o, 0, 0x8000000u);
      AI_EvalFunc_OBJSetStatusFlags_C(o, 0, 0x10000000u);
    }
  }
  if (s.Int(b_Type9Off)) AI_EvalFunc_MDFType9Enable_C(s.o, -1, 0);
}

}  // namespace

// ---------------------------------------------------------------------------

void SandMan_fn_ArmWound(OBJ_tdst_GameObject* soldier) {
  // The entry points below follow one pattern: log the call, open the variable frame, and do
  // nothing more when the soldier has no variables. The call is thus logged even when it has no
  // effect.
  LogCall("SandMan_fn_ArmWound", soldier);
  Proc p(soldier);
  if (p.s.v) p.s.SetInt(b_WoundPending, 1);
}
void SandMan_fn_MarkWound(OBJ_tdst_GameObject* soldier, i32 kind) {
  MOD_LogCall("SandMan_fn_MarkWound %u %d", plat::PtrToWord(soldier), kind);
  Proc p(soldier);
  if (p.s.v) MarkWound(p.s, kind);
}
void SandMan_fn_UpdateWounds(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_UpdateWounds", soldier);
  Proc p(soldier);
  if (p.s.v) UpdateWounds(p.s);
}
void SandMan_fn_StopWounds(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_StopWounds", soldier);
  Proc p(soldier);
  if (p.s.v) StopWounds(p.s);
}
void SandMan_fn_ResetWoundSlots(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_ResetWoundSlots", soldier);
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v || !s.Int(b_HasWounds)) return;
  // Only finished slots go back to 0; a running flash is left to end. The mark stays, so 0x15
  // becomes 0x10 and ChooseSlot still sees the slot as taken.
  for (i32 k = 0; k < kNbSlots; ++k)
    if ((s.IntAt(a_WoundSlots, k) & 7) == 5) SetSlotState(s, k, 0);
}
void SandMan_fn_UpdateTeleportFx(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_UpdateTeleportFx", soldier);
  Proc p(soldier);
  if (p.s.v) UpdateTeleportFx(p.s);
}
void SandMan_fn_StopTeleportFx(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_StopTeleportFx", soldier);
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v) return;
  // A missing pelvis skips the modifier calls, but the state still goes to 7, so UpdateTeleportFx
  // does not carry on with a stopped glow.
  if (OBJ_tdst_GameObject* pelvis = Pelvis(s)) {
    Param(pelvis, kTeleportGlow, 10, 0.0f);
    Active(pelvis, kTeleportGlow, false);
  }
  s.SetInt(i_TeleportFxState, 7);
}
void SandMan_fn_ShowStanceFx(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_ShowStanceFx", soldier);
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v || !s.Int(b_TwoStances)) return;
  // Follows the current stance, so the same call also switches the glows off after a change back
  // to the first one.
  const bool on = s.Int(b_SecondActionSet) != 0;
  Active(Pelvis(s), kStanceGlowA, on);
  Active(Pelvis(s), kStanceGlowB, on);
}
void SandMan_fn_HideStanceFx(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_HideStanceFx", soldier);
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v || !s.Int(b_TwoStances)) return;
  Active(Pelvis(s), kStanceGlowA, false);
  Active(Pelvis(s), kStanceGlowB, false);
}
void SandMan_fn_UpdateSway(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_UpdateSway", soldier);
  Proc p(soldier);
  if (p.s.v) UpdateSway(p.s);
}
void SandMan_fn_SetDisintegrationEnvelope(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape, float seconds) {
  MOD_LogCall("SandMan_fn_SetDisintegrationEnvelope %u %u %.9g", plat::PtrToWord(soldier), plat::PtrToWord(shape),
              seconds);
  Proc p(soldier);
  // The hold may go negative here; the Min0 variant below cuts it at 0.
  if (p.s.v) Envelope(p.s, shape, seconds, false);
}
void SandMan_fn_SetDisintegrationEnvelopeMin0(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape,
                                              float seconds) {
  MOD_LogCall("SandMan_fn_SetDisintegrationEnvelopeMin0 %u %u %.9g", plat::PtrToWord(soldier),
              plat::PtrToWord(shape), seconds);
  Proc p(soldier);
  if (p.s.v) Envelope(p.s, shape, seconds, true);
}
void SandMan_fn_FadeOutDisintegrationNow(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape) {
  MOD_LogCall("SandMan_fn_FadeOutDisintegrationNow %u %u", plat::PtrToWord(soldier), plat::PtrToWord(shape));
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v || !s.Int(b_HasDisintegration)) return;
  if (!shape) sandman::Report("AI Error: Invalid Bone");
  // With fade in and hold at 0, only the fade out is left of the envelope.
  AI_EvalFunc_MDFType28SetParam_C(shape, 0, 2, 0.0f);
  AI_EvalFunc_MDFType28SetParam_C(shape, 0, 3, 0.0f);
  AI_EvalFunc_MDFType28SetParam_C(shape, 0, 4, s.Float(f_DisintegrationOut));
}
void SandMan_fn_StartDisintegration(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape) {
  MOD_LogCall("SandMan_fn_StartDisintegration %u %u", plat::PtrToWord(soldier), plat::PtrToWord(shape));
  Proc p(soldier);
  if (p.s.v) StartDisintegration(p.s, shape);
}
void SandMan_fn_DieAsSand(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_DieAsSand %u", plat::PtrToWord(soldier));
  Proc p(soldier);
  if (p.s.v) DieAsSand(p.s, false);
}
void SandMan_fn_DieAsSandTowardsHero(OBJ_tdst_GameObject* soldier) {
  MOD_LogCall("SandMan_fn_DieAsSandTowardsHero %u", plat::PtrToWord(soldier));
  Proc p(soldier);
  if (p.s.v) DieAsSand(p.s, true);
}
void SandMan_fn_DimWeapons(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_DimWeapons", soldier);
  Proc p(soldier);
  if (p.s.v) DimWeapons(p.s);
}
void SandMan_fn_SetWeaponFade(OBJ_tdst_GameObject* soldier, i32 weapon, i32 kind) {
  MOD_LogCall("SandMan_fn_SetWeaponFade %u %d %d", plat::PtrToWord(soldier), weapon, kind);
  Proc p(soldier);
  if (p.s.v) SetWeaponFade(p.s, weapon, kind);
}
void SandMan_fn_UpdateWeaponFade(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_UpdateWeaponFade", soldier);
  Proc p(soldier);
  if (p.s.v) UpdateWeaponFade(p.s);
}
void SandMan_fn_ShareChannelGraphics(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* shape,
                                     OBJ_tdst_GameObject* source) {
  MOD_LogCall("SandMan_fn_ShareChannelGraphics %u %u %u", plat::PtrToWord(soldier), plat::PtrToWord(shape),
              plat::PtrToWord(source));
  Proc p(soldier);
  if (p.s.v) ShareChannelGraphics(p.s, shape, source);
}
void SandMan_fn_HideShapeChannels(OBJ_tdst_GameObject* soldier, i32 shape, OBJ_tdst_GameObject* source) {
  MOD_LogCall("SandMan_fn_HideShapeChannels %u %d %u", plat::PtrToWord(soldier), shape, plat::PtrToWord(source));
  Proc p(soldier);
  if (p.s.v) HideShapeChannels(p.s, shape, source);
}

// Reactivate is a template argument, so it must keep the signature that RunOnSoldier calls: one
// Soldier reference.
int SandMan_bhv_Reactivate() { return sandman::RunOnSoldier<Reactivate>(); }
