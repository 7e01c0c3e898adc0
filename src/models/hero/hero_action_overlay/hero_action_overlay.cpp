// The hero borrows the running object's actions.
#include "models/hero/hero_action_overlay/hero_action_overlay.h"

#include "ai/library/ai_act.h"
#include "models/runtime/models.h"

namespace {

constexpr u32 kHeroKey = 0xCC000431u;

u32 Hero() { return MOD_ObjectOfKey<kHeroKey>(); }

}  // namespace

int HeroActionOverlay_Lend() {
  // The hero is the receiver and the running object the lender, so this must run on the object
  // whose actions are wanted.
  AI_EvalFunc_ACTReplaceKitActions_C(MOD_Object(Hero()), AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int HeroActionOverlay_TakeBack() {
  // The actions to remove are named by the running object, so this belongs on the same object that
  // lent them.
  AI_EvalFunc_ACTRemoveKitActions_C(MOD_Object(Hero()), AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}
