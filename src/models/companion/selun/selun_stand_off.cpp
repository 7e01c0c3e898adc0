// Her small reactions to the hero: stepping aside when he stands on her or
// right under her, turning her head to him before a line, and the ledge
// check of her path following.
#include <cmath>
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun/selun_access.h"
#include "models/runtime/call_log.h"
#include "platform/p32.h"

using namespace SelunVar;
using namespace selun;

namespace {

// A step aside is one unit long; the ray that finds it free reaches half a
// unit beyond, at her waist.
constexpr float kStep = 1.0f, kClearance = 1.5f, kWaist = 1.0f;
// Heads stand 1.5 above the feet.
constexpr float kHeadHeight = 1.5f;
// The ledge check: a point one unit ahead, ground searched two units down.
constexpr float kLedgeAhead = 1.0f, kLedgeDepth = 2.0f;

bool FreeRay(OBJ_tdst_GameObject* companion, const V& origin, const V& ray) {
  return AI_EvalFunc_COLRayCast_C(companion, &origin, &ray, -1, 0, 0, 1) == nullptr;
}

// The horizontal unit vector of d, or the null vector.
V Flat(const V& d) {
  const float n = std::sqrt(d.x * d.x + d.y * d.y);
  return n > 0.0f ? V{d.x / n, d.y / n, 0.0f} : V{0.0f, 0.0f, 0.0f};
}

V Turned(const V& d, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return V{d.x * c - d.y * s, d.x * s + d.y * c, 0.0f};
}

}  // namespace

void Selun_fn_StandOff(OBJ_tdst_GameObject* companion, float* out) {
  MOD_ProcFrame frame(companion);
  *out = 0.0f;
  u8* v = Vars(frame);
  OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
  if (!v || !hero) return;
  const i32 action = AI_EvalFunc_ACTGetAction_C(companion);
  if (action == 2 || action == 89 || action == 95 || Int(v, mi_State) == 4) return;
  const V at = PositionOf(companion);
  // Away from the hero; straight above or below her, back from her sight.
  V away = Flat(Sub(at, PositionOf(hero)));
  if (away.x == 0.0f && away.y == 0.0f) {
    V sight;
    AI_EvalFunc_OBJGetSight_C(companion, &sight);
    away = Flat(V{-sight.x, -sight.y, 0.0f});
  }
  if (away.x == 0.0f && away.y == 0.0f) away = V{1.0f, 0.0f, 0.0f};
  const float quarter = 1.5707964f;
  for (float angle : {0.0f, quarter * 0.5f, -quarter * 0.5f, quarter, -quarter}) {
    const V d = Turned(away, angle);
    const V origin{at.x, at.y, at.z + kWaist};
    const V ray{d.x * kClearance, d.y * kClearance, 0.0f};
    if (!FreeRay(companion, origin, ray)) continue;
    const V to{at.x + d.x * kStep, at.y + d.y * kStep, at.z};
    AI_EvalFunc_OBJSetPosition_C(companion, &to);
    *out = kStep;
    return;
  }
}

void Selun_fn_TurnHeadForLine(OBJ_tdst_GameObject* companion, float value) {
  MOD_LogCall("Selun_fn_TurnHeadForLine %u %.9g", plat::PtrToWord(companion), value);
  MOD_ProcFrame frame(companion);
  u8* v = Vars(frame);
  OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
  if (!v || !hero) return;
  OBJ_tdst_GameObject* head = Obj(v, mo_LookObject);
  V from = PositionOf(companion);
  if (head)
    from = PositionOf(head);
  else
    from.z += kHeadHeight;
  V to = PositionOf(hero);
  to.z += kHeadHeight;
  const V d = Sub(to, from);
  const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(n > 0.0f)) return;
  const V look{d.x / n, d.y / n, d.z / n};
  MOD_SetVector(v, mv_LookTarget, &look);
  // The look holds at full weight for `value` seconds of any action other
  // than her idle (her look behaviour lets the weight run down).
  SetFloat(v, mf_LookWeight, value);
}

void Selun_fn_DetectEdge(OBJ_tdst_GameObject* companion, i32* out) {
  MOD_ProcFrame frame(companion);
  *out = 0;
  if (!Vars(frame)) return;
  const V at = PositionOf(companion);
  V sight;
  AI_EvalFunc_OBJGetSight_C(companion, &sight);
  const V ahead = Flat(sight);
  const V origin{at.x + ahead.x * kLedgeAhead, at.y + ahead.y * kLedgeAhead, at.z + kWaist};
  const V down{0.0f, 0.0f, -(kWaist + kLedgeDepth)};
  *out = FreeRay(companion, origin, down) ? 1 : 0;
}
