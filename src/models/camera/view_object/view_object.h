// The view object: the procedures other models call on it.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Starts the view object's effect with these values when its control object
// is in mode 1.
void ViewObject_StartEffect(OBJ_tdst_GameObject* view, float a, float b, float c, i32 d, float e, float f);
// 1 when the view object shows the companion in the middle of the screen.
void ViewObject_IsCompanionInView(OBJ_tdst_GameObject* view, i32* out);
// Ends the view object's companion view (the hero gets his view back).
void ViewObject_EndCompanionView(OBJ_tdst_GameObject* view);
// Marks the view object (its variable at byte 664) when the last soldier
// an owner had pending is cut or retrieved.
void ViewObject_SetFlag664(OBJ_tdst_GameObject* view);
