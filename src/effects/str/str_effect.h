// Letter effects of text visuals: effects that move, colour or fade ranges
// of a text's letters while it is displayed.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// A new effect of the kind on the letters [from, from + count) of sub-string
// string; its id, or -1 without a text visual or when the text's effects are
// at capacity.
i32 STR_AddLetterEffect(OBJ_tdst_GameObject* object, i32 kind, i32 string, i32 from, i32 count);
// Removes the effect (a negative id: all of them).
void STR_RemoveLetterEffect(OBJ_tdst_GameObject* object, i32 id);
void STR_SetLetterEffectParam(OBJ_tdst_GameObject* object, i32 id, i32 param, i32 value);
void STR_SetLetterEffectParamF(OBJ_tdst_GameObject* object, i32 id, i32 param, float value);
