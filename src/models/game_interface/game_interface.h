// The game interface manager and its menu screen: the procedures other
// models call on them.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

void GameInterfaceManager_PlayFeedback(OBJ_tdst_GameObject* manager, i32 kind);
void GameInterfaceManager_SetStateWord(OBJ_tdst_GameObject* manager, i32 value);
// The source of the display's gauge.
void GameInterfaceManager_SetGaugeMode(OBJ_tdst_GameObject* manager, i32 mode);
void GameInterfaceManager_UpdateHeroGauges(OBJ_tdst_GameObject* manager, i32 value);
// The interface's nesting switch: every switch-off matched by a switch-on.
void GameInterfaceManager_Deactivate(OBJ_tdst_GameObject* manager);
void GameInterfaceManager_Activate(OBJ_tdst_GameObject* manager);
// out = target when it lies within step of current, else current moved by
// step toward it.
void GameInterfaceManager_StepToward(OBJ_tdst_GameObject* manager, float* out, float current, float target,
                                     float step);
// The interface copies the hero's counters and redraws its gauges.
void GameInterfaceManager_Refresh(OBJ_tdst_GameObject* manager, i32 value);
// Starts the interface's timer with the length unless it runs.
void GameInterfaceManager_StartTimer(OBJ_tdst_GameObject* manager, float seconds);
