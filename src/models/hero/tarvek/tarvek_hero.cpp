/*
 * Answers small questions about the hero, such as pad state, position, stance and stick direction,
 * as plain return values. The pad tests read the pad named by i_PadIndex in the variables passed
 * in, which must not be null. GameStateInt instead reads another object, whose resolved id it
 * keeps between calls.
 */
#include "models/hero/tarvek/tarvek_hero.h"

#include "ai/library/ai_obj.h"
#include "models/hero/tarvek/tarvek.h"

namespace tarvek {

namespace {
constexpr u32 kGameState = 0xcc00008eu;
}  // namespace

MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p;
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector s;
  AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}

bool Pressed(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button) {
  i32 r = 0;
  Tarvek_fn_bIsButtonJustPressed(hero, v->i_PadIndex, button, &r);
  return r != 0;
}

bool Released(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button) {
  i32 r = 0;
  Tarvek_fn_bIsButtonJustReleased(hero, v->i_PadIndex, button, &r);
  return r != 0;
}

bool Down(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button) {
  i32 r = 0;
  Tarvek_fn_iIsButtonDown(hero, v->i_PadIndex, button, &r);
  return r != 0;
}

bool PressedWithin(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button, float seconds) {
  i32 r = 0;
  Tarvek_fn_bWasButtonPressedWithin(hero, v->i_PadIndex, button, seconds, &r);
  return r != 0;
}

i32 GameStateInt(u32 at) {
  static MOD_tdst_ProcStamp stamp;
  static u32 s_object = 0;
  if (stamp.MustResolve()) s_object = MOD_ResolveObject(kGameState);
  i32 value = 0;
  // A missing object, or a read that writes nothing, leaves value at 0.
  if (s_object) MOD_ReadOtherVar(s_object, at, &value, 4);
  return value;
}

// Surface 53 wins over a drawn sword.
i32 Stance(const Tarvek_tdst_Vars* v) {
  if (v->b_OnSurface53) return 2;
  return v->b_SwordDrawn ? 1 : 0;
}

}  // namespace tarvek

// Expects radians within -pi to pi: 0.5 gives 1, -1.0 gives 3, 1.0 gives 4 and 3.0 gives 2. The
// comparisons are strict, so an exact boundary falls through to 0.
i32 Tarvek_DirectionClass(float angle) {
  constexpr float kQuarter = 0.785398163f;
  constexpr float kThreeQuarters = 2.35619449f;
  if (angle > -kQuarter && angle < kQuarter) return 1;
  if (angle > -kThreeQuarters && angle < -kQuarter) return 3;
  if (angle > kQuarter && angle < kThreeQuarters) return 4;
  if (angle > kThreeQuarters || angle < -kThreeQuarters) return 2;
  return 0;
}
