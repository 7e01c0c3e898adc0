/*
 * Answers path questions for other objects, from variables read by byte position. The mode word
 * splits the work: outside combat mode the init routine fetches the object's waypoint network,
 * which the next-node and link queries then read; in combat mode it only enforces a minimum
 * radius. The combat search turns the object's sight direction round its position and sends each
 * candidate through the grid walk, which cuts it back to the last free sample. Init has to run
 * before the network queries, because they use the network word it stores.
 */
#include "models/managers/navigation/navigation.h"

#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_way.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"

namespace {

using Vec = MATH_tdst_Vector;
using K = MOD_VarKind;

const MOD_tdst_VarLayout kLayout[] = {
    {NAVIGATION_C_Network, K::Int, K::Int, {}, "p_Network"},
    {NAVIGATION_C_Radius, K::Float, K::Float, {}, "f_Radius"},
    {NAVIGATION_C_IndexedOnly, K::Int, K::Int, {}, "b_IndexedOnly"},
    {NAVIGATION_C_NavMode, K::Int, K::Int, {}, "i_NavMode"},
    {NAVIGATION_C_Debug, K::Int, K::Int, {}, "b_Debug"},
};

constexpr i32 kPriority = 64;
constexpr u32 kMessageBoxFlag = 0x8000u, kParkedFlag = 0x4000u;
constexpr float kMinRadius = 8.0f;
constexpr i32 kChooseByIndex = 6, kChooseRandom = 1;
constexpr i32 kLinkUsable = 0x1, kLinkGoesOn = 0x4;
constexpr float kFirstSample = 1.5f, kSampleStep = 0.75f;
// The pair mask blocks a cell only when both of its bits are set; 0x20 blocks by itself.
constexpr i32 kCellBlocked = 0x20, kCellClosedPair = 0x18;
constexpr float kMinTargetDistance = 2.5f, kFarEnough = 4.0f;
// Turns are counted in full circles, so a step of 0.05 is 18 degrees and twenty candidates make
// one circle.
constexpr float kStartTurns = 20.0f, kTurnStep = 0.05f;
constexpr i32 kImprovements = 3;
constexpr float kFullTurn = 6.2831855f;

WOR_tdst_Network* NetworkOf(const u8* v) {
  return plat::WordToPtr<WOR_tdst_Network>(MOD_GetObjectWord(v, NAVIGATION_C_Network));
}

Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Add(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Scale(const Vec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Length(const Vec& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Ground outside the grid counts as blocked, which also keeps the cell query to points inside it.
// A cell value of 0x08 is free, 0x18 and 0x20 are not.
bool Blocked(OBJ_tdst_GameObject* nav, const Vec& p) {
  if (!AI_EvalFunc_GRIDIsInGrid_C(nav, &p)) return true;
  const i32 cell = AI_EvalFunc_GRIDGetCellValue_C(nav, &p);
  return (cell & kCellBlocked) || (cell & kCellClosedPair) == kCellClosedPair;
}

}  // namespace

const MOD_tdst_Model NAVIGATION_gst_Model = {"Navigation", kLayout,
                                             static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* Navigation_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(NAVIGATION_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int Navigation_Init() {
  OBJ_tdst_GameObject* nav = AI_gpst_CurrentGameObject;
  AI_EvalFunc_AISetPriority_C(nav, kPriority);
  AI_EvalFunc_OBJSetIdentityFlags_C(nav, 0, kMessageBoxFlag);
  u8* v = Navigation_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (MOD_GetInt(v, NAVIGATION_C_NavMode) != NAVIGATION_C_CombatMode) {
    MOD_SetObjectWord(v, NAVIGATION_C_Network, plat::PtrToWord(AI_EvalFunc_TABGetObjectNetwork_C(nav)));
  } else if (!(MOD_GetFloat(v, NAVIGATION_C_Radius) >= kMinRadius)) {
    MOD_SetFloat(v, NAVIGATION_C_Radius, kMinRadius);
  }
  return MOD_C_Done;
}

int Navigation_Park() {
  AI_EvalFunc_OBJSetTypeFlags_C(AI_gpst_CurrentGameObject, kParkedFlag, 0);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void Navigation_GetNextNode(OBJ_tdst_GameObject* nav, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* from) {
  MOD_LogCall("Navigation_GetNextNode %u %u", plat::PtrToWord(nav), plat::PtrToWord(from));
  MOD_ProcFrame frame(nav);
  *out = from;
  const u8* v = Navigation_Vars(frame.Instance());
  // From here on an early return leaves the caller with the node it came from.
  if (!v) return;
  if (MOD_GetInt(v, NAVIGATION_C_NavMode) == NAVIGATION_C_CombatMode) {
    AIC_ReportError("AI Error: Invalid Navigation query");
    return;
  }
  if (!from) AIC_ReportError("AI Error: There should not be a NULL node");
  WOR_tdst_Network* network = NetworkOf(v);
  OBJ_tdst_GameObject* self = frame.Object();
  // The indexed choice is tried first. Its link flags decide below whether it is taken, whether
  // the caller stays put, or whether a random choice replaces it.
  OBJ_tdst_GameObject* next = AI_EvalFunc_TABNetworkChooseNext_C(self, network, from, kChooseByIndex, 0);
  if (MOD_GetInt(v, NAVIGATION_C_IndexedOnly)) {
    *out = next;
    if (next) AIC_ReportError("AI Error: Network Navigation hit a snag. Should loop", self);
    return;
  }
  // Flags stay 0 when either end is missing, which leads to the random choice.
  const i32 flags = from && next ? AI_EvalFunc_TABGetLinkFlags_C(network, from, next) : 0;
  // A usable link without the goes-on bit answers `from` itself: flags 0x5 move on to the next
  // node, 0x1 holds the caller where it is, 0x4 falls through to the random choice.
  if (flags & kLinkUsable) {
    if (flags & kLinkGoesOn) {
      *out = next;
      if (!next) AIC_ReportError("AI Error: Network Navigation hit a snag. The Network Should loop");
    } else {
      *out = from;
    }
    return;
  }
  *out = AI_EvalFunc_TABNetworkChooseNext_C(self, network, from, kChooseRandom, 0);
  // When `from` has no random successor, the choice is repeated with no starting node.
  if (!*out) *out = AI_EvalFunc_TABNetworkChooseNext_C(self, network, nullptr, kChooseRandom, 0);
}

void Navigation_GetLinkFlags(OBJ_tdst_GameObject* nav, i32* out, OBJ_tdst_GameObject* from,
                             OBJ_tdst_GameObject* to) {
  MOD_ProcFrame frame(nav);
  *out = 0;
  const u8* v = Navigation_Vars(frame.Instance());
  if (!v || MOD_GetInt(v, NAVIGATION_C_NavMode) != NAVIGATION_C_NetworkMode) return;
  WOR_tdst_Network* network = NetworkOf(v);
  OBJ_tdst_GameObject* a = MOD_Object(plat::PtrToWord(from));
  OBJ_tdst_GameObject* b = MOD_Object(plat::PtrToWord(to));
  // The link is tested before its flags are read, so a pair with no link answers 0.
  if (a && b && AI_EvalFunc_TABHasLink_C(network, a, b)) *out = AI_EvalFunc_TABGetLinkFlags_C(network, a, b);
}

void Navigation_WalkGrid(OBJ_tdst_GameObject* nav, MATH_tdst_Vector* out, const MATH_tdst_Vector* from,
                         MATH_tdst_Vector* to) {
  MOD_ProcFrame frame(nav);
  const Vec start = *from;
  *out = start;
  const u8* v = Navigation_Vars(frame.Instance());
  // The caller's `to` is changed in place, so that the walk has a direction and a length above
  // zero to divide by.
  if (start.x == to->x && start.y == to->y && start.z == to->z) *to = Add(*to, Vec{5.0f, 5.0f, 0.0f});
  const Vec end = *to;
  const float d = Length(Sub(start, end));
  // A distance that is not a number leaves the answer at the start.
  if (!std::isfinite(d)) return;
  // Samples lie at 1.5, 2.25 and so on, strictly short of the end: for a distance of 3 only those
  // two are tested, and a distance of 1.5 or less answers the start.
  for (float t = kFirstSample; t < d; t += kSampleStep) {
    Vec p;
    AI_EvalFunc_MATHVecLerp_C(&start, &end, t / d, &p);
    // Stopping at the first blocked sample keeps the answer on the near side of an obstacle, even
    // if the ground is free again behind it.
    if (Blocked(frame.Object(), p)) break;
    *out = p;
    if (v && MOD_GetInt(v, NAVIGATION_C_Debug)) MOD_Report(p.x, p.y, p.z);
  }
}

void Navigation_FindCombatPoint(OBJ_tdst_GameObject* nav, MATH_tdst_Vector* out, const MATH_tdst_Vector* target) {
  MOD_ProcFrame frame(nav);
  OBJ_tdst_GameObject* self = frame.Object();
  const u8* v = Navigation_Vars(frame.Instance());
  Vec centre{0.0f, 0.0f, 0.0f}, sight{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetPosition_C(self, &centre);
  AI_EvalFunc_OBJGetSight_C(self, &sight);
  AI_EvalFunc_MATHVecNormalizeXY_C(&sight);
  *out = centre;
  // Without variables the radius is 0: the candidate then equals the centre, and the walk moves it
  // by (5, 5, 0).
  const float radius = v ? MOD_GetFloat(v, NAVIGATION_C_Radius) : 0.0f;
  const Vec t = *target;
  float best = 0.0f;
  bool found = false;
  i32 k = 0;
  AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
  // The random start within the first circle varies which direction is tried first; the limit of
  // 20 bounds the search to at most 400 or so walks.
  for (float turn = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f); turn < kStartTurns; turn += kTurnStep) {
    const float angle = AI_EvalFunc_MATHFModulo_C(turn, 1.0f) * kFullTurn;
    Vec axis{0.0f, 0.0f, 1.0f}, turned;
    AI_EvalFunc_MATHVecRotate_C(&sight, &axis, angle, &turned);
    Vec candidate = Add(centre, Scale(turned, radius));
    Vec p;
    Navigation_WalkGrid(self, &p, &centre, &candidate);
    const float e = Length(Sub(t, p));
    // Distance is measured from the target to the point actually reached, not to the candidate.
    // Only a point farther away than the best so far replaces it.
    if (e >= kMinTargetDistance && e > best) {
      best = e;
      *out = p;
      found = true;
      // The search ends at once at a distance of 4 or more, otherwise at the fourth improvement: k
      // is 0, 1 and 2 at the first three and reaches 3 for the fourth.
      if (k == kImprovements || e >= kFarEnough) break;
      ++k;
    }
  }
  if (found) return;
  // With no acceptable point, the answer is 2.5 from the centre in the target's horizontal
  // direction. The grid is not consulted for it.
  Vec flat = Sub(t, centre);
  flat.z = 0.0f;
  if (flat.x != 0.0f || flat.y != 0.0f) {
    AI_EvalFunc_MATHVecSetNorm_C(&flat, kMinTargetDistance);
    // Catches a target position that is not finite, which then gets the small fixed offset below.
    if (std::isfinite(flat.x) && std::isfinite(flat.y)) {
      *out = Add(centre, flat);
      return;
    }
  }
  AIC_ReportError("AI Error: Combat Navigation AI - Is Bad");
  *out = Add(centre, Vec{0.1f, 0.1f, 0.0f});
}

// ---------------------------------------------------------------------------
// A node's kind: its mode word (0 for an object without the node's
// variables).

void NetworkNode_GetKind(OBJ_tdst_GameObject* node, i32* out) {
  MOD_LogCall("NetworkNode_GetKind %u", plat::PtrToWord(node));
  *out = 0;
  if (const u8* v = Navigation_Vars(AIC_GetObjectInstance(plat::PtrToWord(node))))
    *out = MOD_GetInt(v, NAVIGATION_C_NavMode);
}
