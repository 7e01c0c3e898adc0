// The three kinds of input device: keyboard, mouse and game controller.
//
// Each reads its backend device once per frame (Update) and answers the
// value of a channel in [0, 1]: a key, a mouse button or wheel direction, or
// a controller button, half axis or hat direction.
#pragma once
#include <memory>

#include "platform/input.h"
#include "platform/types.h"

class InputManagerPC;

class PCDevice {
 public:
  PCDevice(InputManagerPC* manager, plat::InputBackend* input)
      : m_pManager(manager), m_pDirectInput(input) {}
  // Gives the device back (unacquired) to the backend.
  virtual ~PCDevice();
  PCDevice(const PCDevice&) = delete;
  PCDevice& operator=(const PCDevice&) = delete;

  // Reads the device; in capture mode reports the first channel activated
  // (*pFound = 1).
  virtual void Update(u8 bCapture, u8* pChannel, u8* pFound) = 0;
  virtual void Reset(u8 bKeep) = 0;
  virtual float GetValue(u8 channel) = 0;
  virtual u32 GetChannelCount() = 0;
  virtual bool GetOppositeChannel(u8 channel, u8* pOut) = 0;

  plat::InputDevice* Device() { return m_pDevice.get(); }

 protected:
  // Creates and prepares the backend device up to its cooperative level;
  // logs the failing step under the class name and returns false.
  bool Create(const char* className, plat::InputDeviceKind kind, u32 instance, void* window);
  // Polls; a lost or unacquired device is acquired again. False (after a
  // reset without keep) when the device cannot be read this frame.
  bool PollOrReacquire();

  InputManagerPC* m_pManager;
  plat::InputBackend* m_pDirectInput;
  std::unique_ptr<plat::InputDevice> m_pDevice;
};

class PCDeviceKeyboard : public PCDevice {
 public:
  using PCDevice::PCDevice;
  bool Init(void* window);
  void Update(u8 bCapture, u8* pChannel, u8* pFound) override;
  void Reset(u8 bKeep) override;
  float GetValue(u8 channel) override { return (m_aucKeys[channel] & 0x80) ? 1.0f : 0.0f; }
  u32 GetChannelCount() override { return 256; }
  bool GetOppositeChannel(u8, u8*) override { return false; }

  void SetTextMode(u8 on);
  u8 IsTextMode() const { return m_bTextMode; }
  bool IsKeyDown(u8 code) const { return (m_aucKeys[code] & 0x80) != 0; }

 private:
  u8 m_bTextMode = 0;
  u8 m_aucKeys[256] = {};
};

class PCDeviceMouse : public PCDevice {
 public:
  using PCDevice::PCDevice;
  bool Init(void* window);
  void Update(u8 bCapture, u8* pChannel, u8* pFound) override;
  void Reset(u8 bKeep) override;
  float GetValue(u8 channel) override;
  u32 GetChannelCount() override { return 10; }
  bool GetOppositeChannel(u8 channel, u8* pOut) override;

  u32 ButtonCount() { return m_pDevice ? m_pDevice->GetButtonCount() : 0; }
  i32 DeltaX() const { return m_lDeltaX; }
  i32 DeltaY() const { return m_lDeltaY; }
  i32 DeltaZ() const { return m_lDeltaZ; }
  // The menu cursor, kept inside 0..640 x 0..480.
  void SetCursor(i32 x, i32 y);
  u32 PackedCursor() const;
  // The display's size in pixels, as the renderer last gave it (0 x 0
  // before any device).
  void SetDisplaySize(u32 width, u32 height) {
    m_ulDisplayWidth = width;
    m_ulDisplayHeight = height;
  }
  u32 DisplayWidth() const { return m_ulDisplayWidth; }
  u32 DisplayHeight() const { return m_ulDisplayHeight; }

 private:
  i32 m_lDeltaX = 0, m_lDeltaY = 0, m_lDeltaZ = 0;
  u8 m_aucButtons[8] = {};
  float m_afLastClick[2] = {0.0f, 0.0f};  // 0 = no press to pair with
  u32 m_ulMotion = 0;
  float m_fCursorX = 320.0f, m_fCursorY = 240.0f;
  u32 m_ulDisplayWidth = 0, m_ulDisplayHeight = 0;
};

class PCDeviceJoystick : public PCDevice {
 public:
  using PCDevice::PCDevice;
  bool Init(void* window, u32 instance);
  void Update(u8 bCapture, u8* pChannel, u8* pFound) override;
  void Reset(u8 bKeep) override;
  float GetValue(u8 channel) override;
  u32 GetChannelCount() override { return 52; }
  bool GetOppositeChannel(u8 channel, u8* pOut) override;
  // Applies the 16-bit range to every axis object of the device.
  void SetRange();

  float m_fScale = 1.0f;
  u16 m_uwVendorId = 0;
  u16 m_uwProductId = 0;

  // Test access to the state of this frame.
  const plat::JoyState& State() const { return m_State; }

 private:
  plat::JoyState m_State;
  plat::JoyState m_PrevState;
};
