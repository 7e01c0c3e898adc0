// The view object: the procedures other models call on it.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// Marks the view object (its variable at byte 664) when the last soldier
// an owner had pending is cut or retrieved.
void ViewObject_SetFlag664(OBJ_tdst_GameObject* view);
