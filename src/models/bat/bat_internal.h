// What the bat's frame and flight files share: the variables of the bat a
// routine or procedure runs on, the references resolved by key, and small
// vector helpers.
#pragma once
#include <cmath>

#include "models/bat/bat.h"

struct WOR_tdst_Network;

namespace bat {

using V = MATH_tdst_Vector;

struct Refs {
  u32 hero, view, actorList, registry;
};
const Refs& References();

// The bat's variables seen through its layout (null when they do not bind).
u8* VarsOf(AI_tdst_Instance* instance);

// One bat: its object and variables.
struct Bat : MOD_tdst_ObjectVars {
  WOR_tdst_Network* Network() const;
  void SetNetwork(WOR_tdst_Network* n) const;
};

// The bat of the current object (o null when its variables do not bind).
Bat Current();

V Position(OBJ_tdst_GameObject* o);
inline V Add(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V Scale(const V& a, float s) { return V{a.x * s, a.y * s, a.z * s}; }
inline float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(const V& a) { return std::sqrt(Dot(a, a)); }
inline bool IsNull(const V& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }
// The vector set to the length (unchanged when null).
V WithLength(const V& a, float length);
// The vector shortened to the length when longer.
V Shortened(const V& a, float length);
V Normalised(const V& a);
// A finite vector, or (0, 0, 0) in its place.
V Finite(const V& a);

// A new state of the track: state and code.
void SetState(const Bat& b, i32 state, i32 code);

}  // namespace bat
