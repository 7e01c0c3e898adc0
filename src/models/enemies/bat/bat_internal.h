// What the bat's frame and flight files share: the variables of the bat a
// routine or procedure runs on, the references resolved by key, and small
// vector helpers.
#pragma once
#include <cmath>

#include "models/enemies/bat/bat.h"
#include "models/runtime/model_vectors.h"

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

// The shared vector helpers: sums, lengths, the finite guard, positions.
using namespace modvec;

// A new state of the track: state and code.
void SetState(const Bat& b, i32 state, i32 code);

}  // namespace bat
