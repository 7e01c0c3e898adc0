// The enemy reference check.
#include "models/enemies/enemy_ref_check/enemy_ref_check.h"

#include "ai/library/ai_control.h"
#include "models/runtime/call_log.h"

namespace {

// Reports an object together with the enemy it refers to. The one variable, at position 0, holds
// the reference: Clear sets its word to 0, and Check passes it with the current object to Test,
// which reports the pair if the reference runs the enemy model.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref"},
};

AI_tdst_Model* EnemyModel() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Model* s_model = nullptr;
  if (s_stamp.MustResolve()) s_model = MOD_ResolveModel(ENEMYREFCHECK_C_EnemyModelKey);
  return s_model;
}

}  // namespace

const MOD_tdst_Model ENEMYREFCHECK_gst_Model = {"EnemyRefCheck", kLayout,
                                                static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

i32 EnemyRefCheck_Test(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* ref) {
  MOD_LogCall("EnemyRefCheck_Test %u %u", plat::PtrToWord(object), plat::PtrToWord(ref));
  AI_tdst_Model* enemy = EnemyModel();
  // The model test comes last, so a null reference or an unresolved model ends here with 0.
  if (!ref || !enemy || !AI_EvalFunc_AIHasModel_C(ref, enemy)) return 0;
  MOD_Report(object, ref);
  return 1;
}

int EnemyRefCheck_Clear() {
  EnemyRefCheck_tdst_Vars* v = EnemyRefCheck_Vars(AI_gpst_CurrentInstance);
  if (v) v->o_Ref.ul_Word = 0;
  return MOD_C_Done;
}

int EnemyRefCheck_Check() {
  EnemyRefCheck_tdst_Vars* v = EnemyRefCheck_Vars(AI_gpst_CurrentInstance);
  if (v) EnemyRefCheck_Test(AI_gpst_CurrentGameObject, v->o_Ref.Get());
  return MOD_C_Done;
}
