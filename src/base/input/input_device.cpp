/*
 * Turns keyboard, mouse and controller data into numbered channels that the binding table can
 * refer to, with values from 0 to 1. Each device is created through the shared Create, then
 * configured and acquired by its own Init. An Update first goes through PollOrReacquire, then
 * refreshes the stored state that GetValue reads. Keyboard and mouse replay buffered events and
 * also forward them to an open menu, while controllers compare two state snapshots. In capture
 * mode Update instead reports the first suitable channel through pChannel and pFound, which it
 * leaves alone when there is none.
 */
#include "base/input/input_device.h"

#include <algorithm>
#include <cstdlib>

#include "base/input/dik.h"
#include "base/input/input.h"
#include "base/input/input_host.h"
#include "base/log/log.h"
#include "platform/crt.h"

namespace {

// Used both as the device's buffer size and as the size of the event arrays, so one GetEvents call
// has room for a full buffer.
constexpr u32 kBufferSize = 256;
constexpr float kDoubleClickTime = 0.4f;

// The character or virtual key that the menu receives for a key code; false
// for keys the menu does not get.
bool MenuKey(u8 code, u32* virtualKey, u32* character) {
  *virtualKey = 0;
  *character = 0;
  // Digits arrive as a character with virtual key 0, the other keys the other way round. Code 0x04
  // gives '1' + 2, which is '3'.
  if (code >= DIK_1 && code <= DIK_9) {
    *character = u32('1' + (code - DIK_1));
    return true;
  }
  switch (code) {
    case DIK_ESCAPE: *virtualKey = 27; return true;
    case DIK_BACK: *virtualKey = 8; return true;
    case DIK_RETURN: *virtualKey = 13; return true;
    case DIK_SPACE: *virtualKey = 32; return true;
    case DIK_HOME: *virtualKey = 36; return true;
    case DIK_UP: *virtualKey = 38; return true;
    case DIK_LEFT: *virtualKey = 37; return true;
    case DIK_RIGHT: *virtualKey = 39; return true;
    case DIK_END: *virtualKey = 35; return true;
    case DIK_DOWN: *virtualKey = 40; return true;
    case DIK_DELETE: *virtualKey = 127; return true;
    default: return false;
  }
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

PCDevice::~PCDevice() {
  // Gives the device up before the member that holds it is destroyed.
  if (m_pDevice) m_pDevice->Unacquire();
}

// Each step needs the one before it. When a step after creation fails, m_pDevice stays set, so
// callers must go by the result and not by the pointer.
bool PCDevice::Create(const char* className, plat::InputDeviceKind kind, u32 instance, void* window) {
  m_pDevice.reset();
  u32 code = m_pDirectInput->CreateDevice(kind, instance, &m_pDevice);
  if (code != plat::kInputOk) {
    LOG_Printf("[Error] %s::Init() - CreateDevice() failed [%u]\n", className, code);
    m_pDevice.reset();
    return false;
  }
  code = m_pDevice->SetDataFormat();
  if (code != plat::kInputOk) {
    LOG_Printf("[Error] %s::Init() - SetDataFormat() failed [%u]\n", className, code);
    return false;
  }
  code = m_pDevice->SetCooperativeLevel(window, plat::kInputExclusive | plat::kInputForeground);
  if (code != plat::kInputOk) {
    LOG_Printf("[Error] %s::Init() - SetCooperativeLevel() failed [%u]\n", className, code);
    return false;
  }
  return true;
}

bool PCDevice::PollOrReacquire() {
  if (!m_pDevice) return false;
  u32 code = m_pDevice->Poll();
  // Exclusive foreground access can be lost while another window is in front, so one new Acquire
  // is tried before giving up.
  if (code == plat::kInputErrInputLost || code == plat::kInputErrNotAcquired) {
    m_pDevice->Acquire();
    code = m_pDevice->Poll();
  }
  if (code != plat::kInputOk) {
    // Without fresh data the old state is dropped, otherwise a key held at that moment would stay
    // down.
    Reset(0);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- keyboard

bool PCDeviceKeyboard::Init(void* window) {
  if (!Create("PCDeviceKeyboard", plat::InputDeviceKind::kKeyboard, 0, window)) return false;
  u32 code = m_pDevice->SetBufferSize(kBufferSize);
  if (code != plat::kInputOk) {
    LOG_Printf("[Error] PCDeviceKeyboard::Init() - SetProperty() failed [%u]\n", code);
    return false;
  }
  m_pDevice->Acquire();
  // The names of the keys in the current layout, for the options menu and
  // the on-screen prompts.
  InputHost& host = INO_GetHost();
  for (u32 key = 0; key < 256; ++key) {
    char name[512];
    if (!m_pDevice->GetKeyName(key, name, sizeof name)) continue;
    char id[32];
    // The text id carries the key code: space, 0x39, becomes IOD_0_57.
    plat::Format(id, sizeof id, "IOD_0_%u", key);
    host.SetLocalText("Keys", id, name);
    host.SetLocalText("KeysLong", id, name);
  }
  Reset(0);
  return true;
}

void PCDeviceKeyboard::SetTextMode(u8 on) {
  m_bTextMode = on;
  if (!m_pDevice) return;
  // Releases the device while text is typed; Update returns at once in this mode, so it does not
  // try to get the device back.
  if (on) {
    m_pDevice->Unacquire();
  } else {
    m_pDevice->Acquire();
  }
}

// Replays the buffered events in order, so a press and release within one frame both reach the
// menu even though the key ends up as not held.
void PCDeviceKeyboard::Update(u8 bCapture, u8* pChannel, u8* pFound) {
  if (m_bTextMode) return;
  if (!PollOrReacquire()) return;
  InputHost& host = INO_GetHost();
  bool menu = host.MenuPageOpen();
  plat::InputEvent events[kBufferSize];
  u32 count = kBufferSize;
  if (m_pDevice->GetEvents(events, &count) != plat::kInputOk) return;
  for (u32 i = 0; i < count; ++i) {
    u8 key = u8(events[i].element);
    u32 vk, ch;
    // Bit 0x80 of the event data means the key went down.
    if (events[i].data & 0x80) {
      m_aucKeys[key] |= 0x80;
      if (menu && !bCapture && MenuKey(key, &vk, &ch)) host.MenuKeyDown(vk, ch);
      if (m_pManager->IsWalkKey(key)) m_pManager->SetWalkState(1);
    } else {
      m_aucKeys[key] = 0;
      // A key is captured on its release, so it already reads as up when reported; the rest of
      // this batch is dropped.
      if (bCapture) {
        *pChannel = key;
        *pFound = 1;
        return;
      }
      if (menu && MenuKey(key, &vk, &ch)) host.MenuKeyUp(vk, ch);
      if (m_pManager->IsWalkKey(key)) m_pManager->SetWalkState(2);
    }
  }
}

void PCDeviceKeyboard::Reset(u8) { std::fill(std::begin(m_aucKeys), std::end(m_aucKeys), u8(0)); }

// ------------------------------------------------------------------- mouse

bool PCDeviceMouse::Init(void* window) {
  if (!Create("PCDeviceMouse", plat::InputDeviceKind::kMouse, 0, window)) return false;
  u32 code = m_pDevice->SetBufferSize(kBufferSize);
  if (code != plat::kInputOk) {
    LOG_Printf("[Error] PCDeviceMouse::Init() - SetProperty() failed [%u]\n", code);
    return false;
  }
  m_pDevice->Acquire();
  InputHost& host = INO_GetHost();
  if (host.MenuExists()) {
    // The menu cursor lives in a fixed 640 x 480 space, whatever the display size; this is its
    // centre.
    SetCursor(320, 240);
    host.MenuSetMousePosition(PackedCursor());
  }
  Reset(0);
  return true;
}

void PCDeviceMouse::SetCursor(i32 x, i32 y) {
  m_fCursorX = float(std::clamp(x, 0, 640));
  m_fCursorY = float(std::clamp(y, 0, 480));
}

// x goes in the low 16 bits and y in the high ones: 320, 240 gives 0x00F00140.
u32 PCDeviceMouse::PackedCursor() const {
  return (u32(i32(m_fCursorX)) & 0xFFFF) | ((u32(i32(m_fCursorY)) & 0xFFFF) << 16);
}

void PCDeviceMouse::Update(u8 bCapture, u8* pChannel, u8* pFound) {
  if (!PollOrReacquire()) return;
  // The deltas cover one update only, so a mouse at rest reads 0 and a wheel step lasts a single
  // update.
  m_lDeltaX = m_lDeltaY = m_lDeltaZ = 0;
  InputHost& host = INO_GetHost();
  bool menu = host.MenuPageOpen() && !bCapture;
  plat::InputEvent events[kBufferSize];
  u32 count = kBufferSize;
  if (m_pDevice->GetEvents(events, &count) != plat::kInputOk) return;
  for (u32 i = 0; i < count; ++i) {
    u32 element = events[i].element;
    i32 value = i32(events[i].data);
    if (element == plat::kMouseElemX || element == plat::kMouseElemY) {
      // Only the menu cursor is scaled by the speed, the deltas stay raw: at sensitivity 0.44, 10
      // counts move it by 14.4.
      float move = float(value) * m_pManager->GetMouseSpeed();
      if (element == plat::kMouseElemX) {
        m_lDeltaX += value;
        if (menu) m_fCursorX = std::clamp(m_fCursorX + move, 0.0f, 640.0f);
      } else {
        m_lDeltaY += value;
        if (menu) m_fCursorY = std::clamp(m_fCursorY + move, 0.0f, 480.0f);
      }
      if (menu) {
        // Bit 0 stands for button 0 and bit 1 for button 1, as held at this point of the event
        // sequence.
        u32 held = ((m_aucButtons[0] & 0x80) ? 1u : 0u) | ((m_aucButtons[1] & 0x80) ? 2u : 0u);
        host.MenuMouseMove(held, PackedCursor());
      }
    } else if (element == plat::kMouseElemZ) {
      m_lDeltaZ += value;
      if (bCapture && m_lDeltaZ != 0) {
        *pChannel = m_lDeltaZ < 0 ? 9 : 8;
        *pFound = 1;
        return;
      }
    } else if (element >= plat::kMouseElemButton0 && element < plat::kMouseElemButton0 + 8) {
      u32 button = element - plat::kMouseElemButton0;
      bool down = (events[i].data & 0x80) != 0;
      m_aucButtons[button] = down ? 0x80 : 0;
      if (bCapture) {
        // Buttons are captured when they go down, unlike keys.
        if (down) {
          *pChannel = u8(button);
          *pFound = 1;
          return;
        }
      } else if (menu && button < 2) {
        u32 which = button + 1;
        if (!down) {
          host.MenuMouseUp(which, PackedCursor());
        } else {
          float now = host.Seconds();
          float last = m_afLastClick[button];
          // 0 means no earlier click. Presses at 10.0 and 10.3 make a double click, and the time
          // is then cleared so that a third press counts as a single one.
          if (last != 0.0f && now - last <= kDoubleClickTime) {
            host.MenuMouseDoubleClick(which, PackedCursor());
            m_afLastClick[button] = 0.0f;
          } else {
            host.MenuMouseDown(which, PackedCursor());
            m_afLastClick[button] = now;
          }
        }
        m_ulMotion = 0;
      }
    }
  }
  // Motion adds up across updates until the next menu click of button 0 or 1 resets it. More than
  // 5 counts forget the earlier clicks, so a double click needs a nearly still mouse.
  m_ulMotion += u32(std::abs(m_lDeltaX)) + u32(std::abs(m_lDeltaY));
  if (m_ulMotion > 5) m_afLastClick[0] = m_afLastClick[1] = 0.0f;
}

void PCDeviceMouse::Reset(u8 bKeep) {
  m_lDeltaX = m_lDeltaY = m_lDeltaZ = 0;
  std::fill(std::begin(m_aucButtons), std::end(m_aucButtons), u8(0));
  // With bKeep set, the click times and motion survive, so a double click can span the reset.
  if (!bKeep) {
    m_ulMotion = 0;
    m_afLastClick[0] = m_afLastClick[1] = 0.0f;
  }
}

// Channels 0 to 7 are buttons, 8 is the wheel turning to positive values and 9 to negative ones.
float PCDeviceMouse::GetValue(u8 channel) {
  if (channel < 8) return (m_aucButtons[channel] & 0x80) ? 1.0f : 0.0f;
  if (channel == 8) return m_lDeltaZ > 0 ? 1.0f : 0.0f;
  if (channel == 9) return m_lDeltaZ < 0 ? 1.0f : 0.0f;
  return 0.0f;
}

bool PCDeviceMouse::GetOppositeChannel(u8 channel, u8* pOut) {
  if (channel == 8 || channel == 9) {
    *pOut = channel == 8 ? 9 : 8;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- joystick

bool PCDeviceJoystick::Init(void* window, u32 instance) {
  if (!Create("PCDeviceJoystick", plat::InputDeviceKind::kJoystick, instance, window)) return false;
  // The dead zone makes a resting axis read exactly 0, which capture relies on when it looks for
  // an axis leaving 0.
  u32 code = m_pDevice->SetDeadZone(2500);
  if (code != plat::kInputOk) {
    LOG_Printf("[Error] PCDeviceJoystick::Init() - SetProperty() failed [%u]\n", code);
    return false;
  }
  u32 ids = 0;
  code = m_pDevice->GetVendorProduct(&ids);
  if (code != plat::kInputOk) {
    LOG_Printf("[Error] PCDeviceJoystick::Init() - GetProperty() failed [%u]\n", code);
    return false;
  }
  // The low half holds the vendor id and the high half the product id.
  m_uwVendorId = u16(ids & 0xFFFF);
  m_uwProductId = u16(ids >> 16);
  SetRange();
  m_pDevice->Acquire();
  Reset(0);
  return true;
}

void PCDeviceJoystick::SetRange() {
  for (u32 axis : m_pDevice->GetAxes()) {
    // The range matches the divisor 32768 in GetValue. A failure is logged and does not stop Init.
    u32 code = m_pDevice->SetAxisRange(axis, -32768, 32768);
    if (code != plat::kInputOk) {
      LOG_Printf("[Error] PCDeviceJoystick::SetRange() - SetProperty() failed [%u]\n", code);
    }
  }
}

void PCDeviceJoystick::Update(u8 bCapture, u8* pChannel, u8* pFound) {
  // Kept before polling, so capture can tell a new press from a button already held.
  m_PrevState = m_State;
  if (!PollOrReacquire()) return;
  if (m_pDevice->GetState(&m_State) != plat::kInputOk) {
    Reset(0);
    return;
  }
  if (!bCapture) return;
  for (u8 b = 0; b < 32; ++b) {
    if ((m_State.buttons[b] & 0x80) && !(m_PrevState.buttons[b] & 0x80)) {
      *pChannel = b;
      *pFound = 1;
      return;
    }
  }
  const i32 now[8] = {m_State.x, m_State.y, m_State.z, m_State.rx, m_State.ry, m_State.rz,
                      m_State.sliders[0], m_State.sliders[1]};
  const i32 before[8] = {m_PrevState.x, m_PrevState.y, m_PrevState.z, m_PrevState.rx,
                         m_PrevState.ry, m_PrevState.rz, m_PrevState.sliders[0],
                         m_PrevState.sliders[1]};
  for (u8 a = 0; a < 8; ++a) {
    // Each axis has two channels, the even one for negative and the odd one for positive: y moving
    // up from 0 to a positive value gives 32 + 2 + 1 = 35.
    if (before[a] == 0 && now[a] != 0) {
      *pChannel = u8(32 + 2 * a + (now[a] > 0 ? 1 : 0));
      *pFound = 1;
      return;
    }
  }
  // The hat must have been centred (0xFFFF) before, and only the four exact directions count; a
  // diagonal such as 4500 captures nothing.
  if ((m_PrevState.pov[0] & 0xFFFF) == 0xFFFF) {
    u8 channel = 0;
    switch (m_State.pov[0]) {
      case 0: channel = 48; break;
      case 9000: channel = 51; break;
      case 18000: channel = 49; break;
      case 27000: channel = 50; break;
      default: break;
    }
    if (channel != 0) {
      *pChannel = channel;
      *pFound = 1;
    }
  }
}

void PCDeviceJoystick::Reset(u8) {
  m_State = plat::JoyState();
  m_PrevState = plat::JoyState();
}

// Channels 0 to 31 are buttons, 32 to 35 the x and y axes with the model's scale, 36 to 47 the
// other six axes unscaled, and 48 to 51 the hat.
float PCDeviceJoystick::GetValue(u8 channel) {
  if (channel < 32) return (m_State.buttons[channel] & 0x80) ? 1.0f : 0.0f;
  if (channel < 36) {
    float v = float(channel < 34 ? m_State.x : m_State.y) / 32768.0f * m_fScale;
    // Each half of an axis is its own channel: x at -16384 with scale 1 gives 0.5 on channel 32
    // and 0 on 33.
    return Clamp01((channel & 1) ? v : -v);
  }
  if (channel < 48) {
    const i32 axes[6] = {m_State.z, m_State.rx, m_State.ry, m_State.rz, m_State.sliders[0],
                         m_State.sliders[1]};
    // Channel 41 picks index (41 - 36) / 2 = 2, the ry axis, in its positive half.
    float v = float(axes[(channel - 36) / 2]) / 32768.0f;
    return Clamp01((channel & 1) ? v : -v);
  }
  if (channel < 52) {
    u32 pov = m_State.pov[0];
    if ((pov & 0xFFFF) == 0xFFFF) return 0.0f;
    bool on = false;
    switch (channel) {
      // Angles are in hundredths of a degree. The four sectors overlap, so a diagonal holds two
      // channels: 4500 sets both 48 and 51. This sector wraps past 0, hence the "or".
      case 48: on = pov > 30500 || pov < 5500; break;
      case 49: on = pov > 12500 && pov < 23500; break;
      case 50: on = pov > 21500 && pov < 32500; break;
      default: on = pov > 3500 && pov < 14500; break;
    }
    return on ? 1.0f : 0.0f;
  }
  return 0.0f;
}

bool PCDeviceJoystick::GetOppositeChannel(u8 channel, u8* pOut) {
  // Opposites differ in the lowest bit only, for axes as well as the hat: 32 and 33, 48 and 49, 50
  // and 51. New channels must keep this pairing.
  if (channel >= 32 && channel < 52) {
    *pOut = channel ^ 1;
    return true;
  }
  return false;
}
