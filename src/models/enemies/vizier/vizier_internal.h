// What the vizier's files share: the references resolved once per world
// load, typed access to his variables, and the writes of his effects and
// gestures (each reported to the call log, skipped for an object that is 0).
#pragma once
#include <cmath>

#include "base/math/math.h"
#include "models/runtime/models.h"
#include "models/enemies/vizier/vizier.h"

struct OBJ_tdst_GameObject;

namespace vizier {

using Vec = MATH_tdst_Vector;

constexpr u32 kPartnerKey = 0x64001CD3u, kFinalPhaseKey = 0x66015891u, kPropAKey = 0x1A0030D1u,
              kPropBKey = 0x6C0003F6u, kPropCKey = 0x1A00262Bu, kListKey = 0x08002717u, kRegistryKey = 0x080003B6u,
              kRewindKey = 0x0A000411u;

struct Refs {
  u32 partner = 0, finalPhase = 0, propA = 0, propB = 0, propC = 0, list = 0, registry = 0, rewind = 0;
};
const Refs& Resolved();

// The vizier's variables inside a frame on him.
using Viz = MOD_tdst_ObjectVars;
// Opens no frame: the caller holds one on the vizier.
Viz Of(const MOD_ProcFrame& frame);

inline Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec Mul(Vec a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// a of length 1; zero (or not finite) gives zero.
inline Vec Normalised(Vec a) {
  const float l = Length(a);
  return l > 0.0f && std::isfinite(l) ? Mul(a, 1.0f / l) : Vec{0.0f, 0.0f, 0.0f};
}

Vec PositionOf(OBJ_tdst_GameObject* o);
Vec SightOf(OBJ_tdst_GameObject* o);
OBJ_tdst_GameObject* Bone(OBJ_tdst_GameObject* o, i32 channel);

// The gesture, the voiced line and the rewind guard of the chapters.
void Act(OBJ_tdst_GameObject* vizier, i32 action);
void Say(OBJ_tdst_GameObject* speaker, i32 line, i32 mode, float wait);
void RewindGuard(float seconds);
// The actor list's layout switch for the hero.
void HeroLayoutSwitch(const Viz& s, i32 value);

// Effect writes.
void Param(OBJ_tdst_GameObject* o, i32 parameter, float value);  // to modifiers 0 and 1
void LayerByte(OBJ_tdst_GameObject* o, i32 material, i32 layer, i32 value);
void Element(OBJ_tdst_GameObject* o, const Vec& position);
void ModifiersActive(OBJ_tdst_GameObject* o);  // type-23 modifiers 0 and 1 active
void ModifiersOff(OBJ_tdst_GameObject* o);     // every type-23 modifier inactive
void GraphicFlag(OBJ_tdst_GameObject* o, bool set);
void Sound(OBJ_tdst_GameObject* o, i32 mode, u32 event);
// The drone's layer-n bytes (its two bones and its prop's bone).
void DroneLayerBytes(const Viz& s, i32 layer, i32 value);

// Starts the mark's glow on the marked creature.
void StartDroneMark(const Viz& s);

}  // namespace vizier
