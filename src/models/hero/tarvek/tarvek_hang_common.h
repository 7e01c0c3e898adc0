// What the hang behaviours share: small vector arithmetic, the pad tests as
// values, the hang reference point and the swing carrier the hero may hang
// from.
#pragma once
#include <cmath>

#include "ai/library/ai_act.h"
#include "base/math/math.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

struct AI_tdst_Model;

namespace tarvek_hang {

using V = MATH_tdst_Vector;

inline V Add(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V Sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V Mul(const V& a, float f) { return {a.x * f, a.y * f, a.z * f}; }
inline V Neg(const V& a) { return {-a.x, -a.y, -a.z}; }
inline float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V Cross(const V& a, const V& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(const V& a) { return std::sqrt(Dot(a, a)); }
inline float HorizontalLength(const V& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
constexpr V kUp{0.0f, 0.0f, 1.0f};
constexpr V kZero{0.0f, 0.0f, 0.0f};

// The playing action's current item has a flag of mask; the action has
// finished.
inline bool Item(OBJ_tdst_GameObject* hero, i32 mask) { return AI_EvalFunc_ACTTestItemFlags_C(hero, mask) != 0; }
inline bool Finished(OBJ_tdst_GameObject* hero) { return AI_EvalFunc_ACTIsActionFinished_C(hero) != 0; }

// The pad tests on the hero's pad.
i32 JustPressed(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button);
i32 Down(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button);
i32 PressedWithin(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, i32 button, float seconds);

V Position(OBJ_tdst_GameObject* o);
V Sight(OBJ_tdst_GameObject* o);
void SetPosition(OBJ_tdst_GameObject* o, const V& p);
// The hero turned to face along sight, upright.
void Face(OBJ_tdst_GameObject* o, const V& sight);
// v_HangOffset in world axes.
V HangOffsetWorld(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v);
// The hang reference point: the hero's position plus the world offset.
V HangPoint(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v);

// The object of o_InteractionObject when it runs the carrier model.
OBJ_tdst_GameObject* Carrier(const Tarvek_tdst_Vars* v, AI_tdst_Model* carrierModel);
// The camera focus on the carrier's swing axis below the hands, and the
// carrier told where the body visual is.
void FollowCarrier(OBJ_tdst_GameObject* hero, const Tarvek_tdst_Vars* v, OBJ_tdst_GameObject* carrier);

// The edge of detection list 0 nearest to the point (kind 1, the hang
// kinds), its direction turned toward the hero when it is two-sided, and
// the point carried onto its line. Fills i_HangEdgeFlags.
struct Edge {
  i32 entry = -1;
  u32 flags = 0;
  V a{}, b{}, direction{};
  V onLine{};
  bool reversed = false;
};
constexpr u32 kHangKinds = 0x4ff40f;
bool NearestEdge(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const V& point, Edge* out);
// The point moved along the edge's direction onto the wall plane through
// end A, then vertically onto the plane holding the edge line and the
// direction.
V OntoEdgeLine(OBJ_tdst_GameObject* hero, const V& point, const Edge& e);

// The stick angle held while the stick keeps its world direction within
// 10 degrees; cleared with the stick at rest.
void HoldStickAngle(Tarvek_tdst_Vars* v);

// v_BodyVisualLastPos = the body visual's position.
void StoreBodyVisual(Tarvek_tdst_Vars* v);

}  // namespace tarvek_hang
