// The input manager and the per-frame input of the game.
//
// InputManagerPC owns the keyboard, the mouse and the attached controllers,
// the table that binds each of the 46 game actions (three slots each) to a
// device channel, the known gamepad models of "gamepads.dat" and the capture
// mode through which the options menu learns a new binding. The INO
// functions turn the bound channels into what the engine and the scripts
// read every frame: a 16-bit button mask with its previous frame, two sticks
// and a few control words.
#pragma once
#include <memory>
#include <vector>

#include "base/input/input_device.h"
#include "platform/types.h"

namespace plat {
struct Window;
}
class MemoryReadBuffer;
class MemoryWriteBuffer;

constexpr u32 INO_kActionCount = 46;
constexpr u32 INO_kSlotCount = 3;
constexpr u8 INO_kNoDevice = 255;
constexpr u8 INO_kKeyboard = 0;
constexpr u8 INO_kMouse = 1;
constexpr u8 INO_kFirstJoystick = 2;
constexpr u16 INO_kDataVersion = 256;

// One known gamepad model ("gamepads.dat" record, 31 bytes).
struct INO_tdst_GamepadModel {
  u16 uw_VendorId;
  u16 uw_ProductId;
  float f_Scale;        // axis scale of channels 32-35
  u8 auc_Defaults[23];  // default channel per action slot, 255 = none
};
constexpr u32 INO_kGamepadRecordSize = 31;

class InputManagerPC {
 public:
  InputManagerPC();
  ~InputManagerPC();
  InputManagerPC(const InputManagerPC&) = delete;
  InputManagerPC& operator=(const InputManagerPC&) = delete;

  bool Init(plat::Window* window);
  void Shutdown();  // destroys the devices
  void Poll();
  // The display size for the mouse device (after every device creation and
  // reset).
  void SetDisplaySize(u32 width, u32 height);
  void Reset(u8 bKeep);

  // Capture of a new binding.
  void StartCapture();
  // 1 when not capturing; else 0 while nothing was captured, or the result
  // (1 Escape, 2 Backspace, 3 a channel) with its device and channel.
  int GetCapture(u8* device, u8* channel);

  // Menu support.
  void SetTextMode(u8 on);
  u8 IsTextMode();
  // A key released in text mode; shift: Shift was held at that key event.
  void OnCharKey(u32 virtualKey, bool shift);
  void CenterMenuCursor();

  // Mouse look.
  float GetMouseX();
  float GetMouseY();
  float GetMouseSpeed() { return m_fSensitivity + 1.0f; }

  // Gamepad models.
  u8 FindJoystick(u16 vendor, u16 product);
  const INO_tdst_GamepadModel* FindKnownGamepad(u8* device);
  float GetGamepadScale(u16 vendor, u16 product);

  // Bindings.
  void SetDefaults();
  void LoadData(MemoryReadBuffer& stream);
  void SaveData(MemoryWriteBuffer& stream);
  void SetBinding(u8 slot, u8 action, u8 device, u8 channel);
  bool GetBinding(u8 slot, u8 action, u8* device, u8* channel);
  bool FindBinding(u8 device, u8 channel, u8* action, u8* slot);
  void ClearChannel(u8 device, u8 channel);
  void ClearBinding(u8 slot, u8 action);
  bool GetOppositeAction(u8 action, u8* out);
  bool GetOppositeChannel(u8 device, u8 channel, u8* out);
  void SaveState();
  void RestoreState();
  bool HasChanged();
  float GetSensitivity() { return m_fSensitivity; }
  void SetSensitivity(float sensitivity);
  // The options menu's name for the same setter.
  void SetMouseSensitivity(float sensitivity) { SetSensitivity(sensitivity); }
  float GetActionValue(u8 action);

  // State read by the devices and the INO functions.
  bool IsInitialised() const { return m_bInitialised != 0; }
  bool IsCapturing() const { return m_bCapturing != 0; }
  bool IsWalkKey(u8 code) const;
  void SetWalkState(u8 state) { m_ucWalkState = state; }
  float GetMoveScale() const { return m_fMoveScale; }
  PCDevice* GetDevice(u8 device);
  PCDeviceKeyboard* GetKeyboard() { return m_pKeyboard.get(); }
  PCDeviceMouse* GetMouse() { return m_pMouse.get(); }
  u32 GetJoystickCount() const { return u32(m_Joysticks.size()); }
  const std::vector<INO_tdst_GamepadModel>& GetGamepads() const { return m_Gamepads; }

 private:
  void ReadGamepads();
  u8 AllowedSlots();
  void ApplyDefaultBinding(u8 action, u8 slot, u8 device, u8 channel);
  void ClearTable();

  plat::Window* m_hWnd = nullptr;
  plat::InputBackend* m_pDirectInput = nullptr;
  u8 m_bInitialised = 0;
  float m_fSensitivity = 0.44f;
  float m_fMoveScale = 1.0f;
  std::unique_ptr<PCDeviceKeyboard> m_pKeyboard;
  std::unique_ptr<PCDeviceMouse> m_pMouse;
  std::vector<std::unique_ptr<PCDeviceJoystick>> m_Joysticks;
  // [action][slot] = {device, channel}
  u8 m_pBindings[INO_kActionCount][INO_kSlotCount][2];
  u8 m_pSavedBindings[INO_kActionCount][INO_kSlotCount][2];
  float m_fSavedSensitivity = 0.44f;
  std::vector<INO_tdst_GamepadModel> m_Gamepads;
  u8 m_bCapturing = 0;
  u8 m_ucCaptureDevice = 0;
  u8 m_ucCaptureChannel = 0;
  i32 m_iCaptureResult = 0;
  u8 m_ucWalkState = 0;  // 1 walk key pressed, 2 released this frame
};

// The single input manager of the process.
void INO_ConstructManager();
InputManagerPC* INO_GetManager();

struct MATH_tdst_Vector;

extern u32 INO_gul_Buttons;
extern u32 INO_gul_PrevButtons;
extern u32 INO_gul_EnableMask;
extern u32 INO_gul_ScriptWord1;
extern u32 INO_gul_ScriptWord2;
extern i32 INO_gi_MessageFlag;
extern u8 INO_gb_PausePressRequest;
extern i32 INO_gi_QuietFrames;

void INO_Init(plat::Window* window);
void INO_Close();
void INO_Update();
int INO_IsButtonDown(int player, u32 button);
int INO_IsButtonPressed(int player, u32 button);
int INO_IsButtonReleased(int player, u32 button);
void INO_GetStick(int player, MATH_tdst_Vector* out, int stick);
void INO_RequestPausePress();
void INO_Flush();
int INO_GetMask1();
void INO_SetMask1(int value);
void INO_SetMask2(int value);
void INO_SetMessageFlag(int value);

// The text for a button letter of an on-screen prompt; valid until the
// next call.
const char* INO_GetPromptKeyText(u8 letter);
