// The hint conditions: small questions about the hero's behaviour, action,
// resources and fights, asked by the hint manager, the hint zones and some
// level objects.
#include <array>
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/level/hint_manager/hint_manager.h"
#include "models/level/hint_manager/hint_refs.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/managers/actor_list/actor_list_queries.h"

using namespace hintmgr;

namespace {

// Behaviour and action come from the hero's own variables and read as 0 when the hero can't be
// read, so tests against non-zero numbers then fail.
i32 Behaviour() { return Hint_HeroInt(hinthero::kBehaviour); }
i32 Action() { return Hint_HeroInt(hinthero::kAction); }
bool In(i32 behaviour, i32 action) { return Behaviour() == behaviour && Action() == action; }
// The action the engine library reports for the hero, a different number from Action(). Without a
// hero it is -1, which matches none of the actions tested below.
i32 AnimAction() {
  OBJ_tdst_GameObject* hero = Hint_Hero();
  return hero ? AI_EvalFunc_ACTGetAction_C(hero) : -1;
}

}  // namespace

void Hint_IsHeroAction1042(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = In(4, 1042) ? 1 : 0;
}

// Action 1052 gives kind 1 and 1056 gives kind 2; another action, or another behaviour, gives 0.
void Hint_GetHeroBehaviour5Kind(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = 0;
  if (Behaviour() != 5) return;
  const i32 a = Action();
  *out = a == 1052 ? 1 : a == 1056 ? 2 : 0;
}

void Hint_IsHeroAction1091(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = In(9, 1091) ? 1 : 0;
}
void Hint_IsHeroAction1092(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = In(9, 1092) ? 1 : 0;
}
void Hint_IsHeroAction1093(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = In(9, 1093) ? 1 : 0;
}
// Only the action is compared here; unlike the tests for 1091 to 1093, the behaviour plays no
// part.
void Hint_IsHeroAction1501(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = Action() == 1501 ? 1 : 0;
}
void Hint_IsHeroAction1601To1603(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  const i32 a = Action();
  *out = Behaviour() == 16 && a >= 1601 && a <= 1603 ? 1 : 0;
}
void Hint_IsHeroAction1803To1806(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  const i32 a = Action();
  *out = Behaviour() == 18 && a >= 1803 && a <= 1806 ? 1 : 0;
}
void Hint_IsHeroAction2501(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = In(25, 2501) ? 1 : 0;
}
void Hint_IsHeroBehaviour8(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = Behaviour() == 8 ? 1 : 0;
}
void Hint_IsHeroAnimAction42(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = AnimAction() == 42 ? 1 : 0;
}
void Hint_IsHeroInAction382Or383(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  const i32 a = AnimAction();
  *out = a == 382 || a == 383 ? 1 : 0;
}

// Answers 0 outside behaviour 7 and during action 1071. Otherwise the mode test comes first: a
// mode of 1 gives 3 whatever the flag says, and only without it does the flag choose between 2
// (set) and 1 (clear). Hint 0 is requested for kinds 1 and 2 and not for 3.
void Hint_GetHeroBehaviour7Kind(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = 0;
  if (Behaviour() != 7 || Action() == 1071) return;
  i32 mode = 0;
  Tarvek_IsInModeKind(Hint_Hero(), &mode, 2);
  if (mode == 1)
    *out = 3;
  else
    *out = Hint_HeroInt(hinthero::kFlag1136) != 0 ? 2 : 1;
}

// Answers 0 only for a health strictly between nothing and the maximum. With a maximum of 100, a
// health of 40 gives 0, while 0 and 100 both give 1.
void Hint_IsHeroHealthNotPartial(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  const i32 health = Hint_HeroInt(hinthero::kHealth);
  *out = health > 0 && health < Hint_HeroInt(hinthero::kHealthMax) ? 0 : 1;
}

void Hint_GetHeroVar2220(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = Hint_HeroInt(hinthero::kProgress);
}
void Hint_GetHeroPowerCount(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = Hint_HeroInt(hinthero::kPower);
}
void Hint_GetHeroChargeMax(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = Hint_HeroInt(hinthero::kChargeMax);
}
void Hint_GetHeroChargeCount(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = Hint_HeroInt(hinthero::kCharges);
}
// Full means that the charges equal their maximum and the power is exactly twice that maximum:
// with a maximum of 4, charges of 4 and a power of 8. A power of 7 or 9 gives 0.
void Hint_AreHeroResourcesFull(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  const i32 max = Hint_HeroInt(hinthero::kChargeMax);
  *out = Hint_HeroInt(hinthero::kCharges) == max && Hint_HeroInt(hinthero::kPower) == 2 * max ? 1 : 0;
}

void Hint_IsBreakableAhead(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  *out = 0;
  OBJ_tdst_GameObject* hero = Hint_Hero();
  if (!hero) return;
  MATH_tdst_Vector at{}, sight{};
  AI_EvalFunc_OBJGetPosition_C(hero, &at);
  AI_EvalFunc_OBJGetSight_C(hero, &sight);
  OBJ_tdst_GameObject* found = nullptr;
  // The last two values bound the height, from 0.3 below to 0.7 above the hero's position: at a
  // height of 10 that is 9.7 to 10.7. The pointer starts as null, so an untouched result counts as
  // nothing found.
  IO_ListenerHub_FindNearestObject(MOD_Object(HintRefs().hub), &found, 38, IOHUB_C_TypeBreakable, &at, &sight, 3.0f,
                                   0.0f, at.z - 0.3f, at.z + 0.7f);
  *out = found ? 1 : 0;
}

void Hint_IsActorTargetingHero(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  // The output is handed on without being set first, so a caller should start it at a known value,
  // as the hero checks do with 0.
  ActorList_IsEngagedWithHero(MOD_Object(HintRefs().actorList), out);
}

void Hint_GetActorFlag688(OBJ_tdst_GameObject* object, i32* out) {
  MOD_ProcFrame frame(object);
  ActorList_GetFastSpawn(MOD_Object(HintRefs().actorList), out);
}

// This question can change state: when the hero's variable is 0, a combat-seen mark of 1 is put
// back to 0. Hint_IsHeroInCombat is what sets that mark.
void Hint_IsCombatHintEnabled(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  u8* v = Hint_Manager_Vars(frame.Instance());
  if (Hint_HeroInt(hinthero::kCombatHints) != 0) {
    *out = 1;
    return;
  }
  *out = 0;
  if (v && MOD_GetInt(v, kCombatSeen) == 1) MOD_SetInt(v, kCombatSeen, 0);
}

void Hint_IsHeroInCombat(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  *out = 0;
  u8* v = Hint_Manager_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* actors = MOD_Object(HintRefs().actorList);
  // A cache of -1 means not yet decided since the manager's last update, which puts it back to -1
  // at its end. Once it holds 0 or 1, later calls in the same frame don't ask the actor list
  // again.
  if (MOD_GetInt(v, kCombatCache) == -1) {
    i32 engaged = 0;
    ActorList_HasAttackedTarget(actors, &engaged, MOD_Object(1));
    if (engaged == 0) {
      MOD_SetInt(v, kCombatCache, 0);
    } else if (engaged == 1) {
      i32 flag = 0;
      Actor_Manager_GetFlag300(actors, &flag);
      if (flag != 0) {
        // The cache is cleared by each full update, while the seen mark stays until
        // Hint_IsCombatHintEnabled takes it back.
        MOD_SetInt(v, kCombatCache, 1);
        MOD_SetInt(v, kCombatSeen, 1);
      }
    }
  }
  if (MOD_GetInt(v, kCombatCache) == 1) {
    // The previous frame was not in combat, so a new fight begins and both counts and both "now"
    // marks start from 0.
    if (MOD_GetInt(v, kCombatPrev) != 1) {
      for (u32 at : {kHeroHitCount, kHeroStrikeCount, kHeroHitNow, kHeroStrikeNow}) MOD_SetInt(v, at, 0);
    }
    const i32 hit = Hint_HeroInt(hinthero::kHitting) > 0 ? 1 : 0;
    // Counts beginnings, not frames: hit values of 1, 1, 0, 1 over four frames raise the count to
    // 2. A second call in the same frame of a running fight finds the mark already set and adds
    // nothing.
    if (hit == 1 && MOD_GetInt(v, kHeroHitNow) == 0) MOD_SetInt(v, kHeroHitCount, MOD_GetInt(v, kHeroHitCount) + 1);
    MOD_SetInt(v, kHeroHitNow, hit);
    const i32 a = Action();
    // Actions 1120 and 1121 share one mark, so going straight from one to the other counts as a
    // single strike.
    const i32 strike = a == 1120 || a == 1121 ? 1 : 0;
    if (strike == 1 && MOD_GetInt(v, kHeroStrikeNow) == 0)
      MOD_SetInt(v, kHeroStrikeCount, MOD_GetInt(v, kHeroStrikeCount) + 1);
    MOD_SetInt(v, kHeroStrikeNow, strike);
  }
  *out = MOD_GetInt(v, kCombatCache);
}

void Hint_Manager_IsTeachTime(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  *out = 0;
  u8* v = Hint_Manager_Vars(frame.Instance());
  if (!v) return;
  // Kept for the frame like the combat answer, with -1 as not yet asked, so that repeated
  // questions agree and the tests behind them run once.
  if (MOD_GetInt(v, kTeachNowCache) == -1) {
    i32 fight = 0, enabled = 0;
    Hint_IsHeroInCombat(manager, &fight);
    // Asked only after the combat test has given something other than 0, because the question
    // itself may clear the combat-seen mark.
    if (fight != 0) Hint_IsCombatHintEnabled(manager, &enabled);
    MOD_SetInt(v, kTeachNowCache, fight != 0 && enabled == 1 ? 1 : 0);
  }
  *out = MOD_GetInt(v, kTeachNowCache);
}
