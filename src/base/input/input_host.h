// What the input devices use of the rest of the game: the menu system that
// receives key and mouse events while a page is open, the engine stopwatch,
// the renderer's screenshot, the local settings (key names, region), the
// data pack and the exit code. The default host forwards to those parts;
// tests install their own host to watch and steer these calls.
#pragma once
#include <vector>

#include "platform/types.h"

class InputHost {
 public:
  virtual ~InputHost() = default;

  // Menu system.
  virtual bool MenuExists();        // the menu system has been created
  virtual bool MenuPageOpen();      // at least one menu page is shown
  virtual bool MenuInputLocked();   // the menu system holds the input
  virtual void MenuKeyDown(u32 virtualKey, u32 character);
  virtual void MenuKeyUp(u32 virtualKey, u32 character);
  // button: 1 left, 2 right; position: x in the low 16 bits, y in the high.
  virtual void MenuMouseDown(u32 button, u32 position);
  virtual void MenuMouseUp(u32 button, u32 position);
  virtual void MenuMouseDoubleClick(u32 button, u32 position);
  // buttons: held-button mask, 1 left, 2 right.
  virtual void MenuMouseMove(u32 buttons, u32 position);
  virtual void MenuSetMousePosition(u32 position);

  // Engine.
  virtual float Seconds();          // the engine stopwatch
  virtual void SaveScreenshot();
  virtual void SetErrorCode(i32 code);

  // Local settings.
  virtual void SetLocalText(const char* section, const char* key, const char* value);
  // The long display name of a {device, code} binding.
  virtual const char* GetKeyName(u8 device, u8 code);
  virtual bool IsRegionNA();
  // A string register of the text visuals.
  virtual const char* GetStringRegister(u32 index);

  // Reads a whole file of the PC data pack; false when it is not there.
  virtual bool ReadDataFile(const char* name, std::vector<u8>* out);
};

// The host in use (the default one unless another was installed).
InputHost& INO_GetHost();
// Installs a host (null restores the default); returns the previous one.
InputHost* INO_SetHost(InputHost* host);
