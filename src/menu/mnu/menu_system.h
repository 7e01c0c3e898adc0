// The engine-side menu system.
#pragma once
#include "platform/types.h"

// Keyboard input of a page: a virtual-key code or a character.
struct MNU_tdst_KeyEvent {
  u32 ul_VirtualKey;
  u32 ul_Char;
};
// A mouse button (1 left, 2 right, 0 other) at a packed position (x in the
// low 16 bits, y in the high 16 bits).
struct MNU_tdst_MouseButtonEvent {
  u32 ul_Button;
  u32 ul_Position;
};
// Cursor movement with the held buttons (1 left, 2 right).
struct MNU_tdst_MouseMoveEvent {
  u32 ul_Buttons;
  u32 ul_Position;
};

class MNU_CPageStack {
 public:
  void Update(float frameTime);
  void OnKeyDown(const MNU_tdst_KeyEvent& event);
  void OnKeyUp(const MNU_tdst_KeyEvent& event);
  void OnMouseDown(const MNU_tdst_MouseButtonEvent& event);
  void OnMouseUp(const MNU_tdst_MouseButtonEvent& event);
  void OnMouseDoubleClick(const MNU_tdst_MouseButtonEvent& event);
  void OnMouseMove(const MNU_tdst_MouseMoveEvent& event);
  void SetMousePosition(u32 position);
};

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
  MNU_CPageStack m_PageStack;
};
