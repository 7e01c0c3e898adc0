// Least forms until the letter effects land: no effect is ever added.
#include "effects/str/str_effect.h"

i32 STR_AddLetterEffect(OBJ_tdst_GameObject*, i32, i32, i32, i32) { return -1; }
void STR_RemoveLetterEffect(OBJ_tdst_GameObject*, i32) {}
void STR_SetLetterEffectParam(OBJ_tdst_GameObject*, i32, i32, i32) {}
void STR_SetLetterEffectParamF(OBJ_tdst_GameObject*, i32, i32, float) {}
