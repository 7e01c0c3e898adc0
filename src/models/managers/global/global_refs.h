// The keys the Global model resolves, cached per world load.
#pragma once
#include "models/runtime/models.h"

struct Global_tdst_Refs {
  MOD_tdst_ProcStamp stamp;
  u32 gameState = 0, hero = 0, interfaceMenu = 0, actorManager = 0, extraWeaponHit = 0;
  // Particle objects in the order the set-up function names them.
  u32 p4f22 = 0, p4f59 = 0, p587a = 0, p5865 = 0, p104fb = 0, p10502 = 0, p584c = 0, p5831 = 0, p586f = 0,
      p4f2d = 0, p10ecf = 0, p10ecd = 0, p10eca = 0, p4f38 = 0;
  // The map change: the interface screen, the camera, the object whose
  // world the hero joins, the track function that waits and restarts.
  u32 interfaceScreen = 0, camera = 0, restartWorldOf = 0;
  AI_tdst_Function* updateInput = nullptr;
  AI_tdst_Function* mapChange = nullptr;
  void Resolve();
};

// The cache, resolved again after each world load.
Global_tdst_Refs& Global_Refs();
