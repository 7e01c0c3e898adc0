// What the camera's behaviour files share: the objects and functions they
// resolve by key (one table, refreshed when a world loads) and the small
// vector helpers their steps are written with.
#pragma once
#include <cmath>
#include <cstddef>

#include "ai/library/ai_obj.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_zone/camera_zone.h"
#include "models/runtime/models.h"

namespace camshared {

using V = MATH_tdst_Vector;
using Z = CAM_Zone_tdst_Vars;

constexpr V kNull{0.0f, 0.0f, 0.0f};
constexpr V kUp{0.0f, 0.0f, 1.0f};
// Trajectory distances turn into a horizontal radius of this plus the
// distance.
constexpr float kBaseDistance = 8.0f;
// A stick axis is at rest strictly within this of 0.
constexpr float kStickRest = 0.3f;

// Offsets of the hero's variables the camera reads.
constexpr u32 kHeroVar72At = 72, kHeroStateAt = 1204, kHeroModeAt = 1208, kHeroVar1364At = 1364;

struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 hero = 0, gameState = 0, global = 0, manager = 0, enemyList = 0, interface = 0;
  AI_tdst_Function *zoneArbitration = nullptr, *shot = nullptr, *combat = nullptr, *zoneStandard = nullptr,
                   *freeCamera = nullptr, *event = nullptr, *endLook = nullptr, *scriptedHold = nullptr,
                   *freeDebug = nullptr, *followNoZone = nullptr, *cutToZone = nullptr;
  AI_tdst_Model *heroModel = nullptr, *zoneModel = nullptr;
  void Resolve();
};
// The shared table, resolved again after a world load.
Refs& R();

inline V Add(V a, V b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V Sub(V a, V b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V Scale(V a, float s) { return V{a.x * s, a.y * s, a.z * s}; }
inline V Flat(V a) { return V{a.x, a.y, 0.0f}; }
inline float Length(V a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
inline float LengthXY(V a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline bool IsNull(V a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
inline bool Same(V a, V b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline V Normalised(V a) {
  const float n = Length(a);
  return n > 0.0f && std::isfinite(n) ? Scale(a, 1.0f / n) : kNull;
}
inline V Lerp(V a, V b, float t) { return V{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }
inline bool AtRest(float axis) { return std::fabs(axis) < kStickRest; }
inline bool AtRest(V stick) { return AtRest(stick.x) && AtRest(stick.y); }

V PositionOf(OBJ_tdst_GameObject* o);
// The point seen through view 0 (x = y = z = 2^31 when it does not project).
V Projected(V point);
// The object's local axis in world space.
V LocalAxis(OBJ_tdst_GameObject* o, V axis);
// The cached ray test of the ray slot: true when the ray is blocked.
bool CachedBlocked(OBJ_tdst_GameObject* camera, i32 slot, V from, V dir, i32 filter);
V SightOf(OBJ_tdst_GameObject* o);
// The vector turned about the vertical.
V TurnAboutUp(V v, float angle);
float RealDt(OBJ_tdst_GameObject* camera);
float ZShift(OBJ_tdst_GameObject* camera, i32 source);
i32 IntOf(u32 object, u32 at);
// A stick of the Global object for a pad; a pad outside the two gives a
// still stick.
V Stick(u32 at, i32 pad);
i32 RequestedState();
bool RunsOnTrack2(AI_tdst_Function* f);
// The hero's variables: mode, action state and the others the camera tests.
inline i32 HeroInt(u32 at) { return IntOf(R().hero, at); }
i32 HeroAction();

template <class T>
T ZoneVar(OBJ_tdst_GameObject* zone, u32 at) {
  T value{};
  if (zone) MOD_ReadOtherVar(plat::PtrToWord(zone), at, &value, sizeof(T));
  return value;
}
// A float flag of a zone counts as set when it rounds to a non-zero integer.
inline bool ZoneFlag(OBJ_tdst_GameObject* zone, u32 at) {
  const float f = ZoneVar<float>(zone, at);
  return std::isfinite(f) && std::nearbyint(f) != 0.0f;
}

}  // namespace camshared
