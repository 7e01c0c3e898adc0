// The game interface manager and its menu screen: the procedures other
// models call on them.
#pragma once
#include "platform/types.h"

struct OBJ_tdst_GameObject;

void GameInterfaceManager_PlayFeedback(OBJ_tdst_GameObject* manager, i32 kind);
void GameInterfaceManager_SetStateWord(OBJ_tdst_GameObject* manager, i32 value);
void GameInterfaceManager_UpdateHeroGauges(OBJ_tdst_GameObject* manager, i32 value);
void InterfaceMenu_Open(OBJ_tdst_GameObject* menu);
