// The time-recorder controller: the procedures other models call on it.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

void VCR_Control_RaiseAvailableTime(OBJ_tdst_GameObject* controller, float seconds);
void TimeRewind_Start(OBJ_tdst_GameObject* controller, float duration, i32 a, i32 b, i32* out);
// 1 when the controller is ready for a dead actor to be destroyed.
void VCR_Control_IsReady(OBJ_tdst_GameObject* controller, i32* out);
// Ends the hero's time effects and sets the rewind time available.
void VCR_Control_SetAvailableTime(OBJ_tdst_GameObject* controller, float seconds);
