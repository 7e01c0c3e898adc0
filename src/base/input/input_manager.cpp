/*
 * Drives the keyboard, the mouse and the joysticks as one set: Init opens the backend and creates
 * them, Poll updates them in that order, and Shutdown undoes both. Poll also serves key capture,
 * which StartCapture arms and GetCapture ends once a device has reported a channel. The rest turns
 * device state into scaled mouse movement and menu events, or matches connected joysticks with the
 * gamepad models read from the data pack. Poll and the mouse getters have no effect until Init has
 * succeeded.
 */
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/input/dik.h"
#include "base/input/input.h"
#include "base/input/input_host.h"
#include "base/log/log.h"
#include "platform/window.h"

InputManagerPC::InputManagerPC() {
  ClearTable();
  std::memcpy(m_pSavedBindings, m_pBindings, sizeof m_pBindings);
}

InputManagerPC::~InputManagerPC() { Shutdown(); }

void InputManagerPC::ClearTable() { std::memset(m_pBindings, 0xFF, sizeof m_pBindings); }

bool InputManagerPC::Init(plat::Window* window) {
  // A repeated Init starts from no devices and a closed backend.
  Shutdown();
  m_hWnd = window;
  ClearTable();
  std::memcpy(m_pSavedBindings, m_pBindings, sizeof m_pBindings);
  m_fSavedSensitivity = m_fSensitivity;

  // Models outlive Shutdown, so they are read only while the list is empty; reading again would
  // append each one twice. If the file could not be read, the next Init tries again.
  if (m_Gamepads.empty()) ReadGamepads();

  m_pDirectInput = &plat::GetInputBackend();
  u32 code = m_pDirectInput->Open();
  if (code != plat::kInputOk) {
    LOG_Printf("[Error] InputManagerPC::Init() - DirectInput8Create() failed (%u)\n", code);
    m_pDirectInput = nullptr;
    return false;
  }

  m_pKeyboard = std::make_unique<PCDeviceKeyboard>(this, m_pDirectInput);
  if (!m_pKeyboard->Init(window)) {
    LOG_Printf("[Error] InputManagerPC::Init() - Keyboard initialization failed\n");
    return false;
  }
  m_pMouse = std::make_unique<PCDeviceMouse>(this, m_pDirectInput);
  if (!m_pMouse->Init(window)) {
    LOG_Printf("[Error] InputManagerPC::Init() - Mouse initialization failed\n");
    return false;
  }
  for (u32 instance : m_pDirectInput->EnumJoysticks()) {
    auto joystick = std::make_unique<PCDeviceJoystick>(this, m_pDirectInput);
    // A joystick that fails is left out without failing Init. Device numbers come from the
    // position in this list, so they stay without gaps.
    if (joystick->Init(window, instance)) m_Joysticks.push_back(std::move(joystick));
  }
  for (auto& joystick : m_Joysticks) {
    joystick->m_fScale = GetGamepadScale(joystick->m_uwVendorId, joystick->m_uwProductId);
  }
  m_bInitialised = 1;
  return true;
}

void InputManagerPC::Shutdown() {
  // Devices go before the backend is closed, since their destructors still give the backend device
  // back to it.
  m_Joysticks.clear();
  m_pMouse.reset();
  m_pKeyboard.reset();
  if (m_pDirectInput != nullptr) m_pDirectInput->Close();
  m_pDirectInput = nullptr;
  m_bInitialised = 0;
}

// "gamepads.dat": records of 31 bytes, their number rounded up: a last
// record cut short is a model too, its missing bytes read as zero.
void InputManagerPC::ReadGamepads() {
  std::vector<u8> data;
  if (!INO_GetHost().ReadDataFile("gamepads.dat", &data)) return;
  for (size_t at = 0; at < data.size(); at += INO_kGamepadRecordSize) {
    // The zeroed buffer supplies the missing bytes of a short last record. A file of 70 bytes
    // gives three models: two full ones, and one with 8 bytes, enough for its ids and scale, whose
    // defaults are all zero.
    u8 p[INO_kGamepadRecordSize] = {};
    std::memcpy(p, data.data() + at, std::min<size_t>(INO_kGamepadRecordSize, data.size() - at));
    INO_tdst_GamepadModel model;
    model.uw_VendorId = u16(p[0] | (p[1] << 8));
    model.uw_ProductId = u16(p[2] | (p[3] << 8));
    // The bytes are joined in little-endian order whatever the host's order: 00 00 80 3F gives
    // 0x3F800000, which is 1.0.
    model.f_Scale = std::bit_cast<float>(u32(p[4]) | (u32(p[5]) << 8) | (u32(p[6]) << 16) | (u32(p[7]) << 24));
    std::memcpy(model.auc_Defaults, p + 8, sizeof model.auc_Defaults);
    m_Gamepads.push_back(model);
  }
}

PCDevice* InputManagerPC::GetDevice(u8 device) {
  if (device == INO_kKeyboard) return m_pKeyboard.get();
  if (device == INO_kMouse) return m_pMouse.get();
  if (device == INO_kNoDevice) return nullptr;
  // A number below the first joystick wraps round to a huge unsigned value and fails the range
  // test, so it gives null like one past the end.
  u32 n = u32(device) - INO_kFirstJoystick;
  return n < m_Joysticks.size() ? m_Joysticks[n].get() : nullptr;
}

namespace {

// Test seam of the end-to-end runs: with TARVEK_TEST_SCREENSHOT=N the N-th
// poll takes a screenshot as the screenshot key does, and a close request
// ends the run five polls later. "N,M" takes a second screenshot at poll M
// (after N) and ends five polls after that. Polls count while the game
// clock runs; a moment written "mN" counts the polls while it stands still
// (a full-screen movie plays), so that a moment of the game is the same
// whatever the movies before it took.
struct ScreenshotMoment {
  long poll = 0;  // 0: none
  bool frozen = false;
};

// Leaves *end at the first character after the number, where the caller looks for the comma. Text
// without a number gives poll 0, which means no screenshot.
ScreenshotMoment ReadMoment(const char* text, char** end) {
  ScreenshotMoment m;
  if (*text == 'm') {
    m.frozen = true;
    ++text;
  }
  m.poll = std::strtol(text, end, 10);
  return m;
}

void TestScreenshotSeam() {
  static ScreenshotMoment first, second;
  static bool read = false;
  if (!read) {
    read = true;
    if (const char* v = std::getenv("TARVEK_TEST_SCREENSHOT")) {
      char* end = nullptr;
      first = ReadMoment(v, &end);
      if (end && *end == ',') second = ReadMoment(end + 1, &end);
    }
  }
  if (first.poll <= 0) return;
  static long running = 0, frozen = 0, after = -1;
  const bool stands = ENG_gi_PauseCount > 0;
  const long now = stands ? ++frozen : ++running;
  for (const ScreenshotMoment* m : {&first, &second})
    if (m->poll > 0 && m->frozen == stands && now == m->poll) {
      INO_GetHost().SaveScreenshot();
      // Only the last screenshot asked for starts the countdown to the close request.
      if (m == &second || second.poll <= 0) after = 0;
    }
  // The count already goes from 0 to 1 in the poll of the screenshot, so 6 is reached five polls
  // later: a shot at poll 100 closes at 105. It counts polls of either kind and matches 6 just
  // once.
  if (after >= 0 && ++after == 6) plat::PostCloseRequest();
}

}  // namespace

void InputManagerPC::Poll() {
  if (!m_bInitialised) return;
  TestScreenshotSeam();
  u8 channel = 0, found = 0;
  // Capture is offered only while no result is stored. The first device to report therefore wins
  // the frame, and its result stays until GetCapture takes it.
  m_pKeyboard->Update(m_bCapturing && m_iCaptureResult == 0, &channel, &found);
  if (found) {
    // The screenshot key is never taken as a binding; the capture stays open for another key.
    if (channel != DIK_SYSRQ) {
      m_ucCaptureDevice = INO_kKeyboard;
      m_ucCaptureChannel = channel;
      m_iCaptureResult = channel == DIK_ESCAPE ? 1 : channel == DIK_BACK ? 2 : 3;
    }
  }
  found = 0;
  m_pMouse->Update(m_bCapturing && m_iCaptureResult == 0, &channel, &found);
  if (found) {
    m_ucCaptureDevice = INO_kMouse;
    m_ucCaptureChannel = channel;
    m_iCaptureResult = 3;
  }
  for (size_t n = 0; n < m_Joysticks.size(); ++n) {
    found = 0;
    m_Joysticks[n]->Update(m_bCapturing && m_iCaptureResult == 0, &channel, &found);
    if (found) {
      m_ucCaptureDevice = u8(INO_kFirstJoystick + n);
      m_ucCaptureChannel = channel;
      m_iCaptureResult = 3;
      return;
    }
  }
  // A walk state is a request used up by one poll, while the scale it sets lasts: state 0 leaves
  // the scale as it is until another request or a Reset.
  if (m_ucWalkState == 1) m_fMoveScale = 0.4f;
  if (m_ucWalkState == 2) m_fMoveScale = 1.0f;
  m_ucWalkState = 0;

  InputHost& host = INO_GetHost();
  if (m_pKeyboard->IsKeyDown(DIK_SYSRQ)) host.SaveScreenshot();
  // Comes last, so that capture and the screenshot key have seen this frame's state before it is
  // reset.
  if (host.MenuPageOpen()) Reset(1);
}

void InputManagerPC::SetDisplaySize(u32 width, u32 height) {
  // Without a mouse the size is dropped, and a mouse made by a later Init starts again at 0 x 0.
  if (m_pMouse) m_pMouse->SetDisplaySize(width, height);
}

void InputManagerPC::Reset(u8 bKeep) {
  m_fMoveScale = 1.0f;
  m_ucWalkState = 0;
  if (m_pKeyboard) m_pKeyboard->Reset(bKeep);
  if (m_pMouse) m_pMouse->Reset(bKeep);
  for (auto& joystick : m_Joysticks) joystick->Reset(bKeep);
}

void InputManagerPC::StartCapture() {
  m_bCapturing = 1;
  m_ucCaptureDevice = 0;
  m_ucCaptureChannel = 0;
  m_iCaptureResult = 0;
}

// Returns 0 while waiting, otherwise 1 for Escape, 2 for Backspace and 3 for another channel. It
// also returns 1 when no capture runs, and then, as with 0, the outputs are not written. A result
// is handed out once, because taking it ends the capture.
int InputManagerPC::GetCapture(u8* device, u8* channel) {
  if (!m_bCapturing) return 1;
  if (m_iCaptureResult == 0) return 0;
  *device = m_ucCaptureDevice;
  *channel = m_ucCaptureChannel;
  m_bCapturing = 0;
  m_ucWalkState = 0;
  return m_iCaptureResult;
}

void InputManagerPC::SetTextMode(u8 on) {
  if (m_pKeyboard) {
    m_pKeyboard->SetTextMode(on);
  }
}

u8 InputManagerPC::IsTextMode() { return m_pKeyboard ? m_pKeyboard->IsTextMode() : 0; }

void InputManagerPC::OnCharKey(u32 virtualKey, bool shift) {
  if (!IsTextMode()) return;
  InputHost& host = INO_GetHost();
  if (!host.MenuPageOpen()) return;
  u32 vk = 0, ch = 0;
  // Exactly one of vk and ch is set: editing and movement keys travel as a key code, letters and
  // digits as a character. Space lies in the 32 to 40 range and so goes as a code. Q without shift
  // gives 81 - 65 + 97 = 113, 'q'.
  if (virtualKey == 8 || virtualKey == 13 || virtualKey == 27 || (virtualKey >= 32 && virtualKey <= 40)) {
    vk = virtualKey;
  } else if (virtualKey == 46) {
    vk = 127;
  } else if (virtualKey >= 'A' && virtualKey <= 'Z') {
    ch = shift ? virtualKey : virtualKey - 'A' + 'a';
  } else if (virtualKey >= '0' && virtualKey <= '9') {
    ch = virtualKey;
  } else {
    return;
  }
  // Press and release are sent together, so the menu needs no later release event for this key.
  host.MenuKeyDown(vk, ch);
  host.MenuKeyUp(vk, ch);
}

void InputManagerPC::CenterMenuCursor() {
  InputHost& host = INO_GetHost();
  if (!host.MenuExists() || !m_pMouse) return;
  // The device and the menu each hold a cursor position, so both are set to the middle of the 640
  // x 480 menu area.
  m_pMouse->SetCursor(320, 240);
  host.MenuSetMousePosition(m_pMouse->PackedCursor());
}

float InputManagerPC::GetMouseX() {
  if (!m_bInitialised || !m_pMouse) return 0.0f;
  // Sensitivity 0 to 1 spans a factor of 1 to 10: a movement of 50 gives 1.0 at 0 and 10.0 at 1.
  // The vertical getter spans only 1 to 2, with 20 as its unit.
  return float(m_pMouse->DeltaX()) / 50.0f * (9.0f * m_fSensitivity + 1.0f);
}

float InputManagerPC::GetMouseY() {
  if (!m_bInitialised || !m_pMouse) return 0.0f;
  return float(m_pMouse->DeltaY()) / 20.0f * (m_fSensitivity + 1.0f);
}

// Of two identical controllers the one earlier in the list is returned.
u8 InputManagerPC::FindJoystick(u16 vendor, u16 product) {
  for (size_t n = 0; n < m_Joysticks.size(); ++n) {
    if (m_Joysticks[n]->m_uwVendorId == vendor && m_Joysticks[n]->m_uwProductId == product) {
      return u8(INO_kFirstJoystick + n);
    }
  }
  return INO_kNoDevice;
}

// The order of the models decides, not that of the joysticks: the first model with a connected
// joystick wins. *device is written only on success, and the result points into m_Gamepads.
const INO_tdst_GamepadModel* InputManagerPC::FindKnownGamepad(u8* device) {
  for (const INO_tdst_GamepadModel& model : m_Gamepads) {
    u8 found = FindJoystick(model.uw_VendorId, model.uw_ProductId);
    if (found != INO_kNoDevice) {
      *device = found;
      return &model;
    }
  }
  return nullptr;
}

float InputManagerPC::GetGamepadScale(u16 vendor, u16 product) {
  for (const INO_tdst_GamepadModel& model : m_Gamepads) {
    if (model.uw_VendorId == vendor && model.uw_ProductId == product) return model.f_Scale;
  }
  return 1.0f;
}

bool InputManagerPC::IsWalkKey(u8 code) const {
  for (u32 slot = 0; slot < INO_kSlotCount; ++slot) {
    if (m_pBindings[45][slot][0] == INO_kKeyboard && m_pBindings[45][slot][1] == code) return true;
  }
  return false;
}
