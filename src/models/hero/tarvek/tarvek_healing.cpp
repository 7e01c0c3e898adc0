// Healing: the start at a healing spot (ground of surface 53, or a healing
// source segment in front of the hero), which places and turns the hero
// with one orient step, and the healing behaviour that repeats its loop
// action while the button is held and health is short, then ends.
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/mechanisms/io_power_source/io_power_source.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_math.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

using tarvek::Add;
using tarvek::Dot;
using tarvek::Scale;
using tarvek::Sub;
using V = MATH_tdst_Vector;

constexpr i32 kReportGround = 64;
constexpr i32 kSegment = 1;
constexpr u32 kHealingSource = 0x200000u;
constexpr i32 kStart = 206, kEnd = 207, kHealId = 2;
constexpr V kUp{0, 0, 1};

struct Refs {
  MOD_tdst_ProcStamp stamp;
  AI_tdst_Function* healing = nullptr;
  u32 cameraManager = 0, effect = 0;
  const Refs& Get() {
    if (stamp.MustResolve()) {
      healing = MOD_ResolveFunction(0x057ccc10u);
      cameraManager = MOD_ResolveObject(0xcc000403u);
      effect = MOD_ResolveObject(0x2e005825u);
    }
    return *this;
  }
};
Refs g_Refs;

void SetActions(Tarvek_tdst_Vars* v, i32 start) {
  v->i_HealStartAction = start;
  v->i_HealLoopAction = start + 1;
  v->i_HealEndAction = start + 2;
}

// One orient step to the point with the sight, then the healing behaviour.
void OrientAndHeal(OBJ_tdst_GameObject* hero, Tarvek_tdst_Vars* v, const Refs& r, const V& at, const V& sight,
                   float time) {
  Tarvek_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
  Tarvek_fn_TransitionToBhv_OrientToObject(hero, 0, &at, &sight, &kUp, time, v->i_HealStartAction, 0, r.healing, -2);
  Tarvek_fn_StartBhv_OrientToObject(hero, 0, 0);
}

// The healing source segment of the box in front of the hero: the nearest,
// of two within 0.01 the one faced more; -1 when none.
i32 FindSource(OBJ_tdst_GameObject* hero, const V& pos, const V& sight) {
  const V from{-0.6f, -1.0f, 0.1f}, to{0.6f, 0.0f, 1.5f};
  AI_EvalFunc_COLDetectBox_C(hero, 0, &from, &to);
  i32 best = -1;
  float bestDistance = 10000.0f, bestFacing = -2.0f;
  const i32 count = AI_EvalFunc_COLDetectGetCount_C(0);
  for (i32 e = 0; e < count; ++e) {
    if (AI_EvalFunc_COLDetectGetType_C(0, e) != kSegment ||
        static_cast<u32>(AI_EvalFunc_COLDetectGetFlags_C(0, e)) != kHealingSource)
      continue;
    V nearest, dir;
    AI_EvalFunc_COLDetectGetNearestPointTo_C(0, e, &pos, &nearest);
    AI_EvalFunc_COLDetectGetDirection_C(0, e, &dir);
    const V d = Sub(nearest, pos);
    const float distance = std::sqrt(Dot(d, d));
    // The cosine of the angle between the reversed direction and the sight:
    // the larger, the more directly the hero faces the source.
    const V back = Scale(dir, -1.0f);
    const float facing = AI_EvalFunc_MATHVecCosAngle_C(&back, &sight);
    if (std::fabs(distance - bestDistance) <= 0.01f ? facing > bestFacing : distance < bestDistance) {
      best = e;
      bestDistance = distance;
      bestFacing = facing;
    }
  }
  return best;
}

}  // namespace

void Tarvek_TryStartHealing(OBJ_tdst_GameObject* hero, i32* out) {
  const Refs& r = g_Refs.Get();
  MOD_ProcFrame frame(hero);
  *out = 0;
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  V pos, sight;
  AI_EvalFunc_OBJGetPosition_C(hero, &pos);
  AI_EvalFunc_OBJGetSight_C(hero, &sight);

  if (AI_EvalFunc_COLFindReportBySurfaceId_C(hero, kReportGround, 53) != -1) {
    SetActions(v, 378);
    v->b_HealWithoutSource = 1;
    Tarvek_fn_SheatheWithAction(hero, 437);
    V dir = sight;
    if (tarvek::CobNear(hero, Add(Add(pos, Scale(sight, 0.4f)), kUp), 0.4f)) dir = Scale(sight, -1.0f);
    OrientAndHeal(hero, v, r, pos, dir, 0.4f);
    AI_EvalFunc_MSGSendFull_C(MOD_Object(r.cameraManager), kHealId, hero, nullptr, &dir, &pos, 0.0f, 0.0f, kStart, 0);
    *out = 1;
    return;
  }

  const i32 e = FindSource(hero, pos, sight);
  if (e < 0) return;
  OBJ_tdst_GameObject* source = AI_EvalFunc_COLDetectGetObject_C(0, e);
  v->o_InteractionObject.Set(source);
  float kind = 0.0f, left = 0.0f;
  IO_PowerSource_GetKind(source, &kind);
  IO_PowerSource_GetAmount(source, &left);
  v->b_HealWithoutSource = MOD_FloatToInt(kind);
  if (v->b_HealWithoutSource == 0 && left == 0.0f) {
    v->o_InteractionObject.ul_Word = 0;  // an empty source
    return;
  }
  V a, b, dir, point;
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 0, &a);
  AI_EvalFunc_COLDetectGetSegmentEnd_C(0, e, 1, &b);
  AI_EvalFunc_COLDetectGetDirection_C(0, e, &dir);
  AI_EvalFunc_MATHSegmentClosestPointMargin_C(&pos, &a, &b, 0.5f, &point);
  point = Add(point, Scale(dir, 0.5f));
  SetActions(v, 375);
  AI_EvalFunc_MSGSendId_C(source, kHealId, kStart);
  Tarvek_fn_SheatheWithAction(hero, 437);
  OrientAndHeal(hero, v, r, point, Scale(dir, -1.0f), 0.2f);
  *out = 1;
}

int Tarvek_Healing() {
  const Refs& r = g_Refs.Get();
  OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
  Tarvek_tdst_Vars* v = Tarvek_Vars(AI_gpst_CurrentInstance);
  if (!hero || !v || !AI_EvalFunc_ACTIsActionFinished_C(hero)) return MOD_C_Done;
  const i32 flags = AI_EvalFunc_ACTGetItemFlags_C(hero);
  bool end = false;
  if ((flags & 1) || (!(flags & 3) && (flags & 4))) {
    i32 empty = 0, down = 0;
    Tarvek_fn_bTakeHealthFromObject(hero, &empty);
    Tarvek_fn_iIsButtonDown(hero, v->i_PadIndex, 5, &down);
    if (!empty && v->i_Health < v->i_MaxHealth && down) {
      AI_EvalFunc_ACTSetAction_C(hero, v->i_HealLoopAction);
    } else {
      end = true;
    }
  } else if (flags & 2) {
    end = true;
  } else if (flags & 8) {
    if (OBJ_tdst_GameObject* source = v->o_InteractionObject.Get()) AI_EvalFunc_MSGSendId_C(source, kHealId, kEnd);
    v->o_InteractionObject.ul_Word = 0;
    Tarvek_fn_TransitionToMovement(hero, 0, -2, 0, 0);
  }
  if (end) {
    if (OBJ_tdst_GameObject* effect = MOD_Object(r.effect)) AI_EvalFunc_GROSetFlags_C(effect, 0x40000, 0);
    AI_EvalFunc_ACTSetAction_C(hero, v->i_HealEndAction);
    AI_EvalFunc_MSGSendId_C(MOD_Object(r.cameraManager), kHealId, kEnd);
  }
  return MOD_C_Done;
}
