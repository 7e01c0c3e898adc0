// Procedures other procedures and models call on the hero: the entry into
// the dying behaviour, forgetting an actor that leaves the game, and the
// next post of a waypoint network for the combat layout.
#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_way.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/models.h"
#include "models/managers/navigation/navigation.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "platform/p32.h"

namespace {

constexpr u32 kDispatcher = 0x08002717u;
constexpr u32 kDeathFunction = 0xbb000017u;
constexpr i32 kDying = 21;
constexpr i32 kDyingSubState = 2102;
constexpr i32 kWallingAttack = 16;
constexpr i32 kNoTransition = -2;
constexpr i32 kDeathNote = 331;

// Holds the object word of the dispatcher and the death function. Tarvek_StartDeath calls Resolve
// before it reads either, and the stamp decides when they are looked up again.
struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 dispatcher = 0;
  AI_tdst_Function* death = nullptr;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    dispatcher = MOD_ResolveObject(kDispatcher);
    death = MOD_ResolveFunction(kDeathFunction);
  }
};
Refs g_refs;

}  // namespace

// Does its work in one pass: effects, combat and weapons are shut down first, then the behaviour,
// action, health and menu timer are written, and the death function goes on track 2 last.
void Tarvek_StartDeath(OBJ_tdst_GameObject* hero, i32 action, i32 transition, i32 transitionFlags,
                       i32 transitionFrames, float value, i32 force) {
  g_refs.Resolve();
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  // A hero already in behaviour 21 is left as he is, so a second call does not restart the action
  // or the menu timer. A nonzero force passes this test.
  if (!v || (!force && v->i_Behaviour == kDying)) return;
  Tarvek_ResetTimeEffects(hero, 0);
  ActorList_RequestHeroCombatEnd(MOD_Object(g_refs.dispatcher));
  Tarvek_fn_SetExpression(hero, 8, 0, 1.0f);
  Tarvek_fn_PlayReaction(hero, 4, 1.0f);
  Tarvek_fn_SetWeaponActivation(hero, -1, 0);
  Tarvek_fn_SetWeaponModifierActivation(hero, -1, 0);
  Tarvek_fn_StartFootPlacementBlend(hero, 0, 5.0f, 0.0f);
  v->i_Behaviour = kDying;
  v->i_SubState = kDyingSubState;
  // The value -2 sets the action plainly. Any other transition is cut to 16 bits, and its flags
  // and frames to 8, so 256 frames would arrive as 0.
  if (transition == kNoTransition)
    AI_EvalFunc_ACTSetAction_C(hero, action);
  else
    AI_EvalFunc_ACTSetActionWithTransition_C(hero, action, static_cast<u16>(transition),
                                              static_cast<u8>(transitionFlags), static_cast<u8>(transitionFrames));
  v->i_Health = 0;
  v->b_NoHealthLoss = 0;
  v->f_DeathMenuDelay = value;
  v->f_DeathMenuTime = AI_EvalFunc_TIMEGet_C();
  AI_EvalFunc_SNDVoiceSkip_C();
  Tarvek_fn_NotifySpecialActor(hero, kDeathNote, nullptr);
  AI_EvalFunc_AITrackChange_C(2, g_refs.death);
}

// Clears the fight target only when it is the actor given; another target stays. In behaviour 16
// the function returns before the comparison.
void Tarvek_OnActorRemoved(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || v->i_Behaviour == kWallingAttack) return;
  if (MOD_Object(plat::PtrToWord(actor)) == v->o_FightTarget.Get()) v->o_FightTarget.ul_Word = 0;
}

// Goes from the node to its network, from there to the root, and asks the navigation for the node
// after this one. The output is set to null first, so each early return leaves null.
void Tarvek_GetNetworkPost(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* node,
                           const MATH_tdst_Vector* /*actorPosition*/, OBJ_tdst_GameObject** out) {
  MOD_ProcFrame frame(object);
  *out = nullptr;
  // A null actor is only reported and the search goes on, because nothing below uses the actor.
  if (!actor) MOD_Report("Invalid Actor");
  if (!node) {
    MOD_Report("Invalid Actor");
    return;
  }
  WOR_tdst_Network* network = AI_EvalFunc_TABGetObjectNetwork_C(node);
  if (!network) {
    MOD_Report(node, "AI Error: Invalid Network. Check if the WP is part of a Network, or has it AI");
    return;
  }
  OBJ_tdst_GameObject* root = AI_EvalFunc_TABNetworkGetFirst_C(network);
  if (!root) {
    MOD_Report("AI Error: Invalid Network Root");
    return;
  }
  Navigation_GetNextNode(root, out, node);
  if (!*out) MOD_Report("AI Error: Invalid NEW post object");
}
