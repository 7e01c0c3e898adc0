// The game interface manager and its menu screen: the procedures other
// models call on them.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

void GameInterfaceManager_PlayFeedback(OBJ_tdst_GameObject* manager, i32 kind);
void GameInterfaceManager_SetStateWord(OBJ_tdst_GameObject* manager, i32 value);
void GameInterfaceManager_UpdateHeroGauges(OBJ_tdst_GameObject* manager, i32 value);
void InterfaceMenu_Open(OBJ_tdst_GameObject* menu);
// The interface copies the hero's counters and redraws its gauges.
void GameInterfaceManager_Refresh(OBJ_tdst_GameObject* manager, i32 value);
// Starts the interface's timer with the length unless it runs.
void GameInterfaceManager_StartTimer(OBJ_tdst_GameObject* manager, float seconds);
