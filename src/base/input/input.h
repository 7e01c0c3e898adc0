// The input devices and the per-frame input update.
#pragma once
#include "platform/types.h"

namespace plat {
struct Window;
}

class InputManagerPC {
 public:
  // A key released in the window (virtual key code).
  void OnCharKey(u32 virtualKey);
  // The keyboard is in menu (text) mode.
  u8 IsTextMode();
  // Forgets the state of every device.
  void Reset(u8 bKeep);
};

// The single input manager (a static object of the process).
InputManagerPC* INO_GetManager();
void INO_ConstructManager();

extern u32 INO_gul_EnableMask;

void INO_Init(plat::Window* window);
void INO_Close();
void INO_Update();
void INO_Flush();
