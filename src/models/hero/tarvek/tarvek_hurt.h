// What the hurt, melee and death procedures share: the sound plays on the
// hero, the hit mark on the body, the damage taken from the life points and
// the new fall start.
#pragma once
#include "base/math/math.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

namespace tarvek_hurt {

constexpr i32 kForceRestart = static_cast<i32>(0x80000000u);
constexpr i32 kNoAction = -2;
constexpr i32 kSoundOnObject = 2;
constexpr i32 kSweptCollision = 0x40000000;

inline i32 WithoutForce(i32 action) { return action & ~kForceRestart; }
inline bool KnockDown(i32 g) { return g == 417 || g == 418 || g == 419; }

void Play(OBJ_tdst_GameObject* hero, u32 event, i32 forced = 0);

// One element of the hit-mark generator (key 0x33000baa) at the position,
// with three axes (null axes: zero vectors), linked to the object.
void HitMark(const MATH_tdst_Vector& at, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b,
             const MATH_tdst_Vector& c, OBJ_tdst_GameObject* linked);
// The body's position raised by 0.4.
MATH_tdst_Vector MarkPoint(const Tarvek_tdst_Vars* v);

// Life points minus the damage, not below 0, rounded to the nearest
// (ties to even); kept while b_NoHealthLoss is set.
void LoseLife(Tarvek_tdst_Vars* v, float damage);
// The controller feedback of a hit (mode 2, 0.2 s, 60, 40).
void HitFeedback();
// The hero's position becomes the start of the current fall.
void NewFallStart(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v);

// The end of the time effects at a death: time factor and scale 1.0, the
// effect words cleared, the menu delay counted from now as the recorded
// time left (ratio x 10), and the recorder stopped.
void StopTimeAtDeath(Tarvek_tdst_Vars* v);

}  // namespace tarvek_hurt
