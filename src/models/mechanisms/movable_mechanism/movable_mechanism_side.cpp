// The side of the mechanism on which its watched object stands.
#include "ai/library/ai_obj.h"
#include "base/math/math.h"
#include "models/mechanisms/movable_mechanism/movable_mechanism.h"

// Decides on which side of the plane through the mechanism, square to its sight, the watched
// object stands, and sets exactly one of the two side flags.
void Movable_Mechanism_CheckSide(OBJ_tdst_GameObject* mechanism) {
  MOD_ProcFrame frame(mechanism);
  u8* v = Movable_Mechanism_Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* watched = MOD_Object(MOD_GetObjectWord(v, MOVMECH_C_Watched));
  if (!watched) {
    AIC_ReportError("", mechanism);
    return;
  }
  // This case is only reported; the measuring goes on and sets one flag.
  if (MOD_GetInt(v, MOVMECH_C_FrontSide) == 0 && MOD_GetInt(v, MOVMECH_C_BehindSide) == 0)
    AIC_ReportError("", mechanism);
  MATH_tdst_Vector here, there, sight;
  AI_EvalFunc_OBJGetPosition_C(mechanism, &here);
  AI_EvalFunc_OBJGetPosition_C(watched, &there);
  AI_EvalFunc_OBJGetSight_C(mechanism, &sight);
  MATH_tdst_Vector d;
  MATH_SubVector(&d, &there, &here);
  // A zero product, an object exactly on the plane, counts as front.
  const bool front = MATH_DotProduct(&d, &sight) >= 0.0f;
  MOD_SetInt(v, MOVMECH_C_FrontSide, front ? 1 : 0);
  MOD_SetInt(v, MOVMECH_C_BehindSide, front ? 0 : 1);
}
