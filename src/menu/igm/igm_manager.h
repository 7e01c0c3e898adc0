// The in-game interface manager.
#pragma once
#include "platform/types.h"

class IGM_Manager {
 public:
  IGM_Manager();
  virtual ~IGM_Manager();
  void Update();
  void RemoveWorldItems(u32 worldKey);
};

void IGM_DestroyManager();
