// Least form until the input devices land: no device, no input.
#include "base/input/input.h"

u32 INO_gul_EnableMask = 0;

void InputManagerPC::OnCharKey(u32) {}
u8 InputManagerPC::IsTextMode() { return 0; }
void InputManagerPC::Reset(u8) {}

namespace {
InputManagerPC* g_manager = nullptr;
}

void INO_ConstructManager() {
  static InputManagerPC manager;
  g_manager = &manager;
}
InputManagerPC* INO_GetManager() { return g_manager; }

void INO_Init(plat::Window*) { INO_gul_EnableMask = 0xFFFFFFFFu; }
void INO_Close() {}
void INO_Update() {}
void INO_Flush() {}
