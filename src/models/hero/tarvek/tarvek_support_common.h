// What the hero's acrobatics on supports share (walls, beams, columns,
// poles and ropes): the frame's ends, swept collision, falls, the hang
// reached through one orient step, and small geometry.
#pragma once
#include <cmath>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_grab_common.h"
#include "models/hero/tarvek/tarvek_hang_common.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace tarvek_support {

using namespace tarvek_hang;

constexpr i32 kSwept = static_cast<i32>(0x40000000u);
constexpr i32 kForced = static_cast<i32>(0x80000000u);
constexpr i32 kNoTransition = -2;

inline float Now() { return AI_EvalFunc_TIMEGet_C(); }
inline float Dt() { return AI_EvalFunc_TIMEGetDt_C(); }

// The frame ends and the track starts again from the routine's entry.
inline int Restart() { return MOD_Return(); }
// The frame ends with the node slot left as it is.
inline int Done() { return MOD_C_Done; }
// The current track's function changes; the frame ends.
inline int SwitchTo(AI_tdst_Function* next) { return MOD_SwitchCurrentTrack(next); }

inline void SweptOn(OBJ_tdst_GameObject* hero) { AI_EvalFunc_DYNSetFlags_C(hero, kSwept, 0); }
inline void SweptOff(OBJ_tdst_GameObject* hero) { AI_EvalFunc_DYNSetFlags_C(hero, 0, kSwept); }

// A fall without a jump: with no transition, or through one.
inline void Fall(OBJ_tdst_GameObject* hero, i32 action, i32 flags = 0, i32 transition = kNoTransition,
                 i32 transitionFlags = 0, i32 blend = 0) {
  Tarvek_fn_TransitionToFall(hero, action, 0, 0, transition, transitionFlags, blend, flags);
}

inline V Flat(const V& a) { return V{a.x, a.y, 0.0f}; }
// a made unit; a itself when it has no length.
inline V Unit(const V& a) {
  const float l = Length(a);
  return l > 0.0f ? Mul(a, 1.0f / l) : a;
}
inline V FlatUnit(const V& a) { return Unit(Flat(a)); }
inline float Sign(float a) { return a < 0.0f ? -1.0f : 1.0f; }
inline float SignedAngle(const V& from, const V& to, const V& axis) {
  return AI_EvalFunc_MATHVecAngleSigned_C(&from, &to, &axis);
}
inline V Rotate(const V& a, const V& axis, float angle) {
  V ax = axis, out;
  AI_EvalFunc_MATHVecRotate_C(&a, &ax, angle, &out);
  return out;
}
inline bool Finite(const V& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// A segment entry of list 0 whose ends, direction and radius (read from
// data) are all numbers; any other is never held or walked.
inline bool FiniteSegment(i32 e) {
  return tarvek_grab::Entry{0, e}.Finite() && std::isfinite(AI_EvalFunc_COLDetectGetRadius_C(0, e));
}
inline float Clamp(float a, float lo, float hi) { return a < lo ? lo : (a > hi ? hi : a); }
// The hero's X axis (its side).
inline V SideAxis(OBJ_tdst_GameObject* hero) {
  V x;
  AI_EvalFunc_OBJGetHorizontal_C(hero, &x);
  return x;
}
inline V Banking(OBJ_tdst_GameObject* o) {
  V b;
  AI_EvalFunc_OBJGetBanking_C(o, &b);
  return b;
}
inline void Orient(OBJ_tdst_GameObject* o, const V& sight, const V& up) { AI_EvalFunc_OBJOrientBySight_C(o, &sight, &up); }
inline i32 Action(OBJ_tdst_GameObject* hero) { return AI_EvalFunc_ACTGetAction_C(hero); }
inline void Play(OBJ_tdst_GameObject* hero, i32 action) { AI_EvalFunc_ACTSetAction_C(hero, action); }
// A table routine of the hero: its object and variables (nothing without
// them), the references resolved once per world load, then the frame.
template <void (*Resolve)(), int (*Frame)(OBJ_tdst_GameObject*, Tarvek_tdst_Vars*)>
int RunRoutine() {
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v) return MOD_C_Done;
  if (MOD_RoutineMustResolve()) Resolve();
  return Frame(hero, v);
}

// A strike from a support when one waits or button 2 came within 0.2 s:
// the combo state cleared, the strike played again even when it plays, the
// reaction shown. True when it struck.
inline bool Strike(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, i32 (*choose)(OBJ_tdst_GameObject*)) {
  if (!v->b_SwordAttackPending && !PressedWithin(hero, v, 2, 0.2f)) return false;
  v->b_SwordAttackPending = 0;
  Tarvek_ClearAttackQueue(hero);
  v->i_ComboCount = 0;
  AI_EvalFunc_ACTSetAction_C(hero, choose(hero) | kForced);
  Tarvek_fn_PlayReaction(hero, 1, 0.5f);
  return true;
}

// Back from the strikes to holding the support (button 1 within 0.2 s or
// button 0 within 0.1 s): the sword put away, the hold action and the
// secondary action of the return played. True when it went back.
inline bool BackFromStrikes(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, i32 hold, i32 secondary) {
  if (!PressedWithin(hero, v, 1, 0.2f) && !PressedWithin(hero, v, 0, 0.1f)) return false;
  Tarvek_SetWeaponZonesActive(hero, 0, 0);
  v->b_SwordAttackPending = 0;
  v->b_SwordDrawn = 0;
  AI_EvalFunc_ACTSetAction_C(hero, hold);
  AI_EvalFunc_ANIPlaySecondaryAction_C(hero, secondary);
  return true;
}

inline void PlayThrough(OBJ_tdst_GameObject* hero, i32 action, i32 transition, i32 flags, i32 blend) {
  AI_EvalFunc_ACTSetActionWithTransition_C(hero, action, static_cast<u16>(transition), static_cast<u8>(flags),
                                           static_cast<u8>(blend));
}
}  // namespace tarvek_support
