// The hero's saved progress read back from his factory data, and the
// periodic hierarchy diagnostic of his control track.
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_obj.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {
// Restores the hero's counters from his factory record and, separately, reports now and then what
// he is attached to. Field cuts width bits out of a word, starting at bit shift. The reads by
// index name no record, so the find has to come before them, and when it fails the variables stay
// as they are.
i32 Field(u32 word, i32 shift, i32 width) { return static_cast<i32>(AI_BitsExtract(word, shift, width)); }
}  // namespace

void Tarvek_RestoreProgress(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v || v->i_OwnerKey == -1) return;
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(v->i_OwnerKey))) return;
  v->i_Health = AI_EvalFunc_FACTGetIntAt_C(0);
  v->i_MaxHealth = AI_EvalFunc_FACTGetIntAt_C(1);
  // One word holds seven values side by side. With 0x1A, the low three bits give 2 and the next
  // four give 3. Bits 26 to 28 are not read.
  const u32 packed = static_cast<u32>(AI_EvalFunc_FACTGetIntAt_C(2));
  v->i_CodeEffect3Flag = Field(packed, 0, 3);
  v->i_RewindTanks = Field(packed, 3, 4);
  v->i_RewindTankMax = Field(packed, 7, 4);
  v->i_PowerGauge = Field(packed, 11, 5);
  v->i_PowerGaugeMax = Field(packed, 16, 5);
  v->i_PowerUnitCount = Field(packed, 21, 5);
  v->i_WeaponIndex = Field(packed, 29, 2);
  v->i_IdleRow = Field(static_cast<u32>(AI_EvalFunc_FACTGetIntAt_C(3)), 0, 4);
}

void Tarvek_HierarchyDiagnostic(OBJ_tdst_GameObject* hero) {
  MOD_ProcFrame frame(hero);
  Tarvek_tdst_Vars* v = Tarvek_Vars(frame.Instance());
  if (!v) return;
  v->i_DebugFrameCount += 1;
  // The count rises on each call, even without tracing, but only every tenth call can report.
  if (v->i_DebugFrameCount % 10 != 0 || !v->b_DebugTrace) return;
  if (OBJ_tdst_GameObject* father = AI_EvalFunc_OBJGetFather_C(frame.Object()))
    AIC_ReportError("Hierarchy is set to :", father);
  else
    AIC_ReportError("Hierarchy is set to :");
  if (static_cast<u32>(AI_EvalFunc_DYNGetFlags_C(frame.Object())) & 0x40000000u) AIC_ReportError("Sticking is set");
}
