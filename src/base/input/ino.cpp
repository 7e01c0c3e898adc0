// The per-frame input of the engine and the scripts.
#include <algorithm>

#include "base/input/input.h"
#include "base/input/input_host.h"
#include "base/log/log.h"
#include "base/math/math.h"

u32 INO_gul_Buttons = 0;
u32 INO_gul_PrevButtons = 0;
// Bits 0 to 15 let buttons through, bits 24 and 25 enable sticks 0 and 1. It stays 0, with all
// input off, until INO_Init succeeds.
u32 INO_gul_EnableMask = 0;
u32 INO_gul_ScriptWord1 = 1;
u32 INO_gul_ScriptWord2 = 1;
i32 INO_gi_MessageFlag = 0;
u8 INO_gb_PausePressRequest = 0;
// Updates still to come in which both button masks are forced to 0.
i32 INO_gi_QuietFrames = 0;

namespace {

// Action 2 is held for at least this long once pressed.
constexpr float kLatchTime = 0.5f;
bool g_latchValid = false;  // a window has been started
float g_latchStart = 0.0f;
// Action 2 was seen up during the window; the first update after the window then leaves the bit
// clear.
bool g_latchReleased = false;

InputManagerPC* g_manager = nullptr;

// {action, button bit} of the button column, action 2 aside.
constexpr u8 kButtonActions[][2] = {
    {0, 0},  {1, 1},  {3, 3},  {6, 4},  {7, 5},  {4, 6},  {5, 7},  {8, 8},
    {9, 9},  {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15},
};

}  // namespace

void INO_ConstructManager() {
  static InputManagerPC manager;
  g_manager = &manager;
}

InputManagerPC* INO_GetManager() {
  if (g_manager == nullptr) INO_ConstructManager();
  return g_manager;
}

void INO_Init(plat::Window* window) {
  InputManagerPC* manager = INO_GetManager();
  if (manager->Init(window)) {
    // Must follow a successful Init, since bindings are refused before it.
    manager->SetDefaults();
    INO_gul_EnableMask = 0xFFFFFFFFu;
    return;
  }
  manager->Shutdown();
  INO_GetHost().SetErrorCode(1000);
  ERR_AssertFailed(0, "Libraries\\Sdk\\Sources\\INOut\\INOjoystick", 2637, nullptr,
                   "Unable to initialize the input manager", nullptr, 1);
}

void INO_Close() { INO_GetManager()->Shutdown(); }

void INO_Update() {
  InputManagerPC* manager = INO_GetManager();
  manager->Poll();
  // Saved before the new mask is built; the pressed and released tests compare the two.
  INO_gul_PrevButtons = INO_gul_Buttons;
  INO_gul_Buttons = 0;
  for (const auto& b : kButtonActions) {
    if (manager->GetActionValue(b[0]) > 0.0f) INO_gul_Buttons |= 1u << b[1];
  }

  InputHost& host = INO_GetHost();
  float t = host.Seconds();
  bool action2 = manager->GetActionValue(2) > 0.0f;
  // Pressed at 10.0 and let go at 10.1, bit 2 stays set through 10.5. The next update drops it
  // even if action 2 is down again, so a new press shows an edge. Held throughout, a new window
  // starts at once and the bit never drops.
  if (g_latchValid && t - g_latchStart <= kLatchTime) {
    INO_gul_Buttons |= 1u << 2;
    if (!action2) g_latchReleased = true;
  } else if (g_latchReleased) {
    g_latchReleased = false;
  } else if (action2) {
    g_latchValid = true;
    g_latchStart = t;
    INO_gul_Buttons |= 1u << 2;
  }

  INO_gul_Buttons &= INO_gul_EnableMask;
  if (INO_gi_QuietFrames != 0) {
    INO_gul_Buttons = 0;
    INO_gul_PrevButtons = 0;
    --INO_gi_QuietFrames;
  }
  // Comes after the enable mask and the quiet frames, so neither can swallow the request. Bit 9 is
  // cleared in the previous mask to make it read as a fresh press, and the next 10 updates are
  // silent.
  if (INO_gb_PausePressRequest) {
    INO_gul_PrevButtons &= ~(1u << 9);
    INO_gul_Buttons = 1u << 9;
    INO_gb_PausePressRequest = 0;
    INO_gi_QuietFrames = 10;
  } else if (host.MenuInputLocked()) {
    INO_gul_Buttons = 0;
  }
}

int INO_IsButtonDown(int player, u32 button) {
  if (player != 0) return 0;
  // Returns the bit itself, not 1: button 9 gives 512.
  return int(INO_gul_Buttons & (1u << (button & 31)));
}

int INO_IsButtonPressed(int player, u32 button) {
  if (player != 0) return 0;
  u32 bit = 1u << (button & 31);
  return (INO_gul_Buttons & bit) && !(INO_gul_PrevButtons & bit) ? 1 : 0;
}

int INO_IsButtonReleased(int player, u32 button) {
  if (player != 0) return 0;
  u32 bit = 1u << (button & 31);
  return !(INO_gul_Buttons & bit) && (INO_gul_PrevButtons & bit) ? 1 : 0;
}

void INO_GetStick(int player, MATH_tdst_Vector* out, int stick) {
  // Zeroed first, so a refused or disabled stick reads as centred.
  out->x = out->y = out->z = 0.0f;
  if (player != 0 || stick < 0 || stick > 1) return;
  if (!(INO_gul_EnableMask & (1u << (24 + stick)))) return;
  InputManagerPC* m = INO_GetManager();
  if (stick == 0) {
    float scale = m->GetMoveScale();
    out->x = std::clamp((m->GetActionValue(38) - m->GetActionValue(37)) * scale, -1.0f, 1.0f);
    out->y = std::clamp((m->GetActionValue(39) - m->GetActionValue(40)) * scale, -1.0f, 1.0f);
  } else {
    // Mouse motion is added in here, and unlike stick 0 the sum is not clamped to 1.
    out->x = m->GetActionValue(41) - m->GetActionValue(42) - m->GetMouseX();
    out->y = m->GetActionValue(43) - m->GetActionValue(44) - m->GetMouseY();
  }
}

void INO_RequestPausePress() { INO_gb_PausePressRequest = 1; }

void INO_Flush() {
  INO_GetManager()->Reset(0);
  INO_gul_Buttons = 0;
  INO_gul_PrevButtons = 0;
}

int INO_GetMask1() { return int(INO_gul_ScriptWord1); }
void INO_SetMask1(int value) { INO_gul_ScriptWord1 = u32(value); }
void INO_SetMask2(int value) { INO_gul_ScriptWord2 = u32(value); }
void INO_SetMessageFlag(int value) { INO_gi_MessageFlag = value; }
