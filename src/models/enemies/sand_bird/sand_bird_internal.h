// What the bird's frame and behaviour files share: the variables of the bird
// a routine or procedure runs on, the references resolved by key, and small
// vector helpers.
#pragma once
#include <cmath>

#include "base/math/math.h"
#include "models/runtime/model_vectors.h"
#include "models/enemies/sand_bird/sand_bird.h"

struct WOR_tdst_Network;

namespace sandbird {

using V = MATH_tdst_Vector;

struct Refs {
  u32 hero, actorList, registry, recorder, hitEffectA, hitEffectB, repulseEffect;
  AI_tdst_Model *self, *spawner;
};
const Refs& References();
AI_tdst_Function* FunctionOf(u32 key);

u8* VarsOf(AI_tdst_Instance* instance);

// One bird: its object and variables.
struct Bird : MOD_tdst_ObjectVars {
  WOR_tdst_Network* Network() const;
  void SetNetwork(WOR_tdst_Network* n) const;
  void SetState(i32 state, i32 code) const;
  u32 HitEntry(i32 i) const { return a_HitEntry(i); }
  static u32 a_HitEntry(i32 i) { return SandBirdVar::a_HitObjects + 4 + 4 * static_cast<u32>(i); }
};

// The bird of the current object (o null when its variables do not bind).
Bird Current();

// A procedure on a bird: the frame, and the bird seen through it.
struct Proc {
  MOD_ProcFrame frame;
  Bird b;
  explicit Proc(OBJ_tdst_GameObject* bird) : frame(bird), b{bird, VarsOf(frame.Instance())} {
    if (!b.v) b.o = nullptr;
  }
  bool ok() const { return b.o != nullptr; }
};

OBJ_tdst_GameObject* Hero();
// The hero's behaviour number (0 without a hero).
i32 HeroBehaviour();
// The shared vector helpers: sums, lengths, the finite guard, positions.
using namespace modvec;
// The object's sight; (0, 1, 0) for no object.
inline V SightOf(OBJ_tdst_GameObject* o) { return modvec::SightOf(o, V{0.0f, 1.0f, 0.0f}); }

inline float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// The object moved onto the ground under it: a ray from 1 unit above,
// `length` down; true when it hit (the object then stands on the point
// raised by `raise`).
bool SnapToGround(OBJ_tdst_GameObject* o, float length, float raise = 0.0f);

// The game time.
float Now();

}  // namespace sandbird
