// The engine-side menu system.
#pragma once
#include "menu/mnu/mnu_page_stack.h"
#include "platform/types.h"

class MNU_CMenuSystemVexa {
 public:
  MNU_CMenuSystemVexa();
  virtual ~MNU_CMenuSystemVexa();
  void Shutdown();
  MNU_CPageStack* GetPageStack();
  // Number of menu pages shown.
  u32 GetShownPageCount();
  // The input-lock byte: set while the menus hold the game's input.
  u8 IsInputLocked();

 private:
  MNU_CPageStack m_PageStack{true, true};
};
