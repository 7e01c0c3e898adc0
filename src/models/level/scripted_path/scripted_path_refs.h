// The keys the scripted path model resolves, cached per world load.
#pragma once
#include "models/runtime/models.h"

struct IO_ScriptedPath_tdst_Refs {
  MOD_tdst_ProcStamp stamp;
  u32 cameraManager = 0, camera = 0, hero = 0, gameState = 0, global = 0, rewind = 0, hub = 0;
  AI_tdst_Function* play = nullptr;
  AI_tdst_Function* listen = nullptr;
  AI_tdst_Function* onRemove = nullptr;
  u32 skipSound = 0;
  void Resolve();
};

IO_ScriptedPath_tdst_Refs& IO_ScriptedPath_Refs();

// The game-state object's int at a byte position (0 when it has none).
i32 IO_ScriptedPath_GameState(u32 at);

struct OBJ_tdst_GameObject;
// Shows or hides a switch object, its collision flags all set or all cleared.
void IO_ScriptedPath_ShowSwitch(OBJ_tdst_GameObject* object, i32 hidden);
