// The hub's answers to the actor models' questions.
#include "models/managers/actor_list/actor_list_queries.h"

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/runtime/models.h"

namespace {

using actorlist::Hub;
using actorlist::HubOf;

// Answers other models' questions from the hub's variable block; two of the procedures write to it
// instead. Apart from ActorList_GetFastSpawn, each opens a MOD_ProcFrame on the manager, builds a
// Hub from it and checks ok() before touching a variable, because the Hub accessors add offsets to
// a raw pointer. When the block does not bind, the answers fall back to 0 or null and the writers
// do nothing. Target objects become layout indexes through TargetIndex.
constexpr float kStampRange = 10.0f, kHeroNearRange = 15.0f, kFarFromOthers = 5.0f;
constexpr float kHeroSeenWait = 15.0f, kFirstAttackWait = 15.0f, kHeroEventWait = 10.0f, kLastAttackWindow = 15.0f;
constexpr i32 kGroundReport = 64;

const MATH_tdst_Vector& PositionOf(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o)->T; }

float Distance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) { return MATH_Distance(&a, &b); }

// The index starts at -1, so a lookup that writes nothing reads as "not a target" to callers that
// test for 0 or 1.
i32 TargetIndex(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target) {
  i32 index = -1;
  MatrixLayout_GetTargetIndex(manager, target, &index);
  return index;
}

}  // namespace

void ActorList_GetLiveActors(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  Hub h = HubOf(frame);
  *out = h.ok() ? h.I(ACTORLIST_C_LiveActors) : 0;
}

// An unbound hub answers 0, the same as a busy frame.
void ActorList_IsQuietFrame(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  Hub h = HubOf(frame);
  *out = h.ok() && h.I(ACTORLIST_C_FrameSignal) == 0 && h.I(ACTORLIST_C_FrameCount8) == 0 ? 1 : 0;
}

void ActorList_SetAnyTargetAttacked(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* target,
                                    i32 value) {
  MOD_ProcFrame frame(manager);
  *out = 0;
  Hub h = HubOf(frame);
  if (!h.ok()) return;
  const i32 t = TargetIndex(frame.Object(), target);
  // Both targets share this one flag, so a value stored for target 1 replaces the one stored for
  // target 0.
  if (t == 0 || t == 1) h.I(ACTORLIST_C_AnyTargetAttacked) = value;
}

void ActorList_StampTargetNear(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target,
                               const MATH_tdst_Vector* position) {
  MOD_ProcFrame frame(manager);
  Hub h = HubOf(frame);
  OBJ_tdst_GameObject* t = MOD_Object(plat::PtrToWord(target));
  if (!h.ok() || !t || !position) return;
  // The negated test also drops a distance that is not a number; exactly 10 is already too far.
  if (!(Distance(PositionOf(t), *position) < kStampRange)) return;
  const i32 index = TargetIndex(frame.Object(), t);
  if (index == 0 || index == 1) h.EngageTime(index) = AI_EvalFunc_TIMEGet_C();
}

void ActorList_MayTeleportAttack(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* target,
                                 OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(manager);
  *out = 0;
  Hub h = HubOf(frame);
  OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
  OBJ_tdst_GameObject* t = MOD_Object(plat::PtrToWord(target));
  // Since t is not null here, comparing it with hero also covers a missing hero.
  if (!h.ok() || !t || t != hero) return;
  if (!AI_EvalFunc_COLHasReport_C(hero, kGroundReport)) return;
  if (!AI_EvalFunc_TIMEElapsed_C(h.F(ACTORLIST_C_HeroSeenTime), kHeroSeenWait)) return;
  const i32 index = TargetIndex(frame.Object(), t);
  float nearest = 0.0f;
  MatrixLayout_GetNearestOtherDistance(frame.Object(), &nearest, index, actor);
  // Distance to the nearest other picks the timing rule. At 6 the first attack must be stamped
  // (not 0) and 15 old; at exactly 5 the code falls through, wanting the hero event at least 10
  // old and the last attack still inside its window of 15.
  if (nearest > kFarFromOthers) {
    const float first = h.F(ACTORLIST_C_FirstAttackTime);
    *out = first != 0.0f && AI_EvalFunc_TIMEElapsed_C(first, kFirstAttackWait) ? 1 : 0;
    return;
  }
  *out = AI_EvalFunc_TIMEElapsed_C(h.F(ACTORLIST_C_HeroEventTime), kHeroEventWait) &&
                 !AI_EvalFunc_TIMEElapsed_C(h.F(ACTORLIST_C_LastAttackTime), kLastAttackWindow)
             ? 1
             : 0;
  // Reached on the close-range path only, whether the answer is 1 or 0.
  AIC_ReportError("Teleport Attack");
}

void ActorList_IsHeroNear(OBJ_tdst_GameObject* manager, i32* out, const MATH_tdst_Vector* position) {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_hero = 0;
  // The resolved word is kept between calls and refreshed only when the stamp asks; MOD_Object
  // turns it into a pointer on each use.
  if (s_stamp.MustResolve()) s_hero = MOD_ResolveObject(ACTORLIST_C_HeroObjectKey);
  MOD_ProcFrame frame(manager);
  *out = 0;
  Hub h = HubOf(frame);
  if (!h.ok() || !h.I(ACTORLIST_C_FastSpawn) || !position) return;
  OBJ_tdst_GameObject* hero = MOD_Object(s_hero);
  if (hero && Distance(PositionOf(hero), *position) < kHeroNearRange) *out = 1;
}

void ActorList_GetFastSpawn(OBJ_tdst_GameObject* object, i32* out) {
  // Reads the variable from outside, without a frame; a failed read gives 0.
  i32 value = 0;
  *out = MOD_ReadOtherVar(plat::PtrToWord(object), ACTORLIST_C_FastSpawn, &value, 4) ? value : 0;
}

void ActorList_GetEngagedActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(manager);
  Hub h = HubOf(frame);
  *out = h.ok() ? MOD_Object(h.W(ACTORLIST_C_EngagedActor)) : nullptr;
}

void ActorList_IsEngagedWithHero(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  Hub h = HubOf(frame);
  // Without the hero test, a missing hero and an empty engaged actor would compare equal as nulls
  // and answer 1.
  OBJ_tdst_GameObject* hero = AI_EvalFunc_AIGetActorSlot_C(0);
  *out = h.ok() && h.I(ACTORLIST_C_Engaged) && hero && MOD_Object(h.W(ACTORLIST_C_EngagedActor)) == hero ? 1 : 0;
}
