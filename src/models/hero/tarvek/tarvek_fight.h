// What the hero's fight procedures share: the side of an actor relative to
// the hero's facing, the stick angle the attacks search along, the
// dispatcher's interaction answers, and the references they all resolve.
#pragma once
#include "base/math/math.h"
#include "models/hero/tarvek/tarvek_hero.h"

struct AI_tdst_Function;
struct AI_tdst_Model;
struct OBJ_tdst_GameObject;

namespace tarvek {

// An action started again even while it plays; the hero's interactions
// asking whether a target accepts the retrieve strike and whether it is frozen.
constexpr i32 kForceRestart = static_cast<i32>(0x80000000u);
constexpr i32 kRetrieveRequest = 4, kFrozenStatus = 6;

// Sides of an actor, in the column order of the attack tables.
enum FightSide : i32 { kSideFront = 0, kSideBack = 1, kSidePositive = 2, kSideNegative = 3 };

// The side of an actor seen at the signed angle a (radians, about +Z) from
// the hero's sight: front below a quarter turn, the positive and negative
// sides up to three quarters (their near limits included), the back beyond.
FightSide SideOf(float a);
// The turn side the damage table and the recoils read: 0 front, 1 negative
// side, 2 positive side or back.
i32 TurnSideOf(FightSide side);
// The angle from the target direction back to the hero's facing: 0, pi/2,
// -pi/2 or pi.
float TurnAngleOf(FightSide side);

// References of the fight procedures, resolved once per world load.
struct FightRefs {
  MOD_tdst_ProcStamp stamp;
  u32 actorManager = 0, dispatcher = 0, registry = 0;
  AI_tdst_Function *walling = nullptr, *drain = nullptr, *wallMove = nullptr, *stance = nullptr,
                   *powerState = nullptr;
  AI_tdst_Model* comboModel = nullptr;
};
const FightRefs& Fight();

// The stick angle the attacks search along: the last gesture's when one of
// any kind happened within 0.3 s, else the stick's when it is pushed beyond
// the dead zone; false with neither.
bool AttackStickAngle(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, float* angle);
// The hero's sight turned about +Z by -angle.
MATH_tdst_Vector SightTurnedBy(OBJ_tdst_GameObject* hero, float angle);
// The horizontal unit direction from the hero to the object (the sight when
// it lies straight above or below), and the signed angle from the sight to it.
MATH_tdst_Vector FlatDirectionTo(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object);
float SignedAngleTo(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object);
float FlatDistance(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b);

// The dispatcher's interaction answer for the actor, and the hero's
// interaction of a kind (4 retrieve, 6 frozen status) with it.
i32 InteractionOf(OBJ_tdst_GameObject* actor);
bool HeroInteraction(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* actor, i32 kind);

// Turns the hero to face the direction (up +Z).
void Face(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& direction);

// Launches the hero toward a goal level with him so that he reaches it in
// the given time under his gravity (the ballistic speed whose apex lies
// g t^2 / 8 above the start); a goal that is not a number changes nothing.
void LeapTo(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& goal, float seconds);

}  // namespace tarvek
