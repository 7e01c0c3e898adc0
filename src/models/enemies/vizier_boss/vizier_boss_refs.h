// What the creature's files share: the references resolved once per world
// load, typed access to its variables and small vector steps.
#pragma once
#include <cmath>

#include "base/math/math.h"
#include "models/runtime/models.h"
#include "models/enemies/vizier_boss/vizier_boss.h"

struct OBJ_tdst_GameObject;

namespace vizierboss {

using Vec = MATH_tdst_Vector;

constexpr u32 kHeroKey = 0xCC000431u, kHeroModelKey = 0xCC000230u, kRegistryKey = 0x080003B6u,
              kListKey = 0x08002717u, kRewindKey = 0x0A000411u, kPropKey = 0x1A0030D1u, kWeaponKey = 0x6C0003F6u;

struct Refs {
  u32 hero = 0, registry = 0, list = 0, rewind = 0, prop = 0, weapon = 0;
  AI_tdst_Model* heroModel = nullptr;
  AI_tdst_Function* readMessages = nullptr;
  AI_tdst_Function* perceive = nullptr;
  AI_tdst_Function* decide = nullptr;
  AI_tdst_Function* setUp = nullptr;
};
const Refs& Resolved();
// The track-3 routine of a behaviour number, null for an unknown number.
AI_tdst_Function* BehaviourFunction(i32 behaviour);

// The creature's variables inside a frame on it.
struct Boss : MOD_tdst_ObjectVars {
  // Point i of a_Path (i inside 0-49).
  u32 PathAt(i32 i) const { return VizierBossVar::a_Path + 4 + 12 * static_cast<u32>(i); }
  u32 KeepAt(i32 i) const { return VizierBossVar::a_PathKeep + 4 + 4 * static_cast<u32>(i); }
};
// Opens no frame: the caller holds one on the creature.
Boss Of(const MOD_ProcFrame& frame);

inline Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec Mul(Vec a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
inline bool IsZero(Vec a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
// a scaled to the length; zero stays zero.
inline Vec Scaled(Vec a, float length) {
  const float l = Length(a);
  return l > 0.0f ? Mul(a, length / l) : Vec{0.0f, 0.0f, 0.0f};
}
inline float SqXY(Vec a, Vec b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
inline bool Finite(Vec a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

Vec PositionOf(OBJ_tdst_GameObject* o);
Vec SightOf(OBJ_tdst_GameObject* o);
float Now();
// Behaviour routine helpers: the creature sends itself "done".
void SendDone(OBJ_tdst_GameObject* boss);

}  // namespace vizierboss
