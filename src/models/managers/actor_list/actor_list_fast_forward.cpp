// The hero's fast-forward switch kept by the actor list, and its end for
// the soldiers fighting in the layout around the targets.
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/enemies/sand_man/sand_man_fight.h"

namespace {

constexpr u32 kSoldierModelKey = 0x320007afu;
constexpr u32 kActiveInWorld = 0x40000u;

AI_tdst_Model* SoldierModel() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Model* s_model = nullptr;
  if (s_stamp.MustResolve()) s_model = MOD_ResolveModel(kSoldierModelKey);
  return s_model;
}

}  // namespace

void ActorList_fn_SetFastForward(OBJ_tdst_GameObject* list, i32 value) {
  MOD_LogCall("ActorList_fn_SetFastForward %u %d", plat::PtrToWord(list), value);
  MOD_ProcFrame frame(list);
  actorlist::Hub h = actorlist::HubOf(frame);
  if (!h.ok()) return;
  h.I(ACTORLIST_C_FastSpawn) = value;
  if (value != 0) return;
  for (i32 t = 0; t < MATRIXLAYOUT_C_NbTargets; ++t) {
    if (h.Target(t) == 0) continue;
    // The layout keeps one ring: it is the first occupied one when it has
    // slots in use, and a target without one is passed over.
    const i32 n = h.SlotCount(t);
    for (i32 i = 0; i < n; ++i) {
      const u32 word = h.Holder(i, t);
      if (word == 0 || word == h.Excluded()) continue;
      OBJ_tdst_GameObject* actor = actorlist::Resolve(word);
      if (!actor || !(AI_EvalFunc_OBJGetStatusFlags_C(actor) & kActiveInWorld)) continue;
      if (AI_EvalFunc_AIHasModel_C(actor, SoldierModel())) {
        SandMan_fn_FastForwardOff(actor);
      } else {
        AIC_ReportError("AI Error: Object does not supoorted the Fast Foward Turn Off", actor);
      }
    }
  }
}
