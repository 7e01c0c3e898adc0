// The front end's menu manager.
#pragma once
#include "platform/types.h"

class PCMenuManager {
 public:
  PCMenuManager();
  virtual ~PCMenuManager();
  void Init();
  void ReleasePendingPackages();
  // The pause menu holds the game.
  bool HoldsGame() const;
  bool IsMessageBoxShown() const;
  const char* GetShownBoxName() const;
  bool HasPendingRelease() const;
};
