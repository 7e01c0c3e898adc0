// Procedures not built yet: no effect.
#include "models/game_interface/game_interface.h"

void GameInterfaceManager_PlayFeedback(OBJ_tdst_GameObject*, i32) {}
void GameInterfaceManager_SetStateWord(OBJ_tdst_GameObject*, i32) {}
void GameInterfaceManager_UpdateHeroGauges(OBJ_tdst_GameObject*, i32) {}
void InterfaceMenu_Open(OBJ_tdst_GameObject*) {}
