// What the lizard's files share: references by key, the lizard a routine or
// procedure runs on, the hero's point, and small vector helpers.
#pragma once
#include <cmath>

#include "models/runtime/model_vectors.h"
#include "models/enemies/sand_komodo/sand_komodo.h"

namespace komodo {

using V = MATH_tdst_Vector;

struct Refs {
  u32 hero, registry, actorList;
};
const Refs& References();

OBJ_tdst_GameObject* Hero();
// The hero's behaviour number (0 when his variables lack it).
i32 HeroBehaviour();

// One lizard: its object and variables (null when they do not bind).
struct Lizard {
  OBJ_tdst_GameObject* o;
  SandKomodo_tdst_Vars* v;
  explicit operator bool() const { return o && v; }
  WOR_tdst_Network* Network() const { return plat::WordToPtr<WOR_tdst_Network>(v->p_Network); }
  OBJ_tdst_GameObject* Manager() const { return v->o_ColumnManager.Get(); }
  OBJ_tdst_GameObject* Node() const { return v->o_Node.Get(); }
};
Lizard Current();

// A procedure's frame on the lizard.
struct Proc {
  MOD_ProcFrame frame;
  Lizard l;
  explicit Proc(OBJ_tdst_GameObject* lizard)
      : frame(lizard), l{lizard, lizard ? SandKomodo_Vars(frame.Instance()) : nullptr} {}
};

AI_tdst_Function* FunctionOf(u32 key);

using modvec::Add;
using modvec::Length;
using modvec::Position;
using modvec::Scale;
using modvec::Sub;
// Squared distance in the horizontal plane.
inline float FlatDistance2(const V& a, const V& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The hero's point: his position raised one unit along his up axis.
V HeroPoint();
// The side of the hero's point: +1 at or above the lizard, else -1.
i32 HeroSide(const Lizard& l);

// The network node nearest to the hero that no lizard holds (0 without a
// network).
OBJ_tdst_GameObject* NodeNearHero(const Lizard& l);

// Its node freed in the manager and the network.
void FreeNode(const Lizard& l);
// Into the fall: action 31 with the transition, the body loose under
// gravity; the current track switches to the fall.
void Fall(const Lizard& l, u16 transition);

// The pending hurt: true when the lizard fell.
bool TakeHurt(const Lizard& l);
// The action with the restart bit.
constexpr i32 Restart(i32 action) { return static_cast<i32>(static_cast<u32>(action) | 0x80000000u); }

}  // namespace komodo
