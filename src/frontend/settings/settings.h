// The front end's local settings ("jix4pclocal.dat") and settings manager
// ("Hardware.INI").
#pragma once
#include "platform/types.h"

class PCLocalSettings {
 public:
  PCLocalSettings();
  virtual ~PCLocalSettings();
  bool Load();
  const char* GetText(const char* section, const char* key);
  // Stores the text under the key of the section (both created when missing).
  void SetValue(const char* section, const char* key, const char* text);
  // The display name of a {device, key} binding; the long form unless
  // shortForm.
  const char* GetKeyName(u8 device, u8 key, bool shortForm);
  // 1 when "Region" of section "General" is "NA" (any letter case).
  i32 IsRegionNA();
};

class GameSettingsMgr {
 public:
  GameSettingsMgr();
  virtual ~GameSettingsMgr();
  void ReadHardwareIni();
  i32 GetWidth() const;
  i32 GetHeight() const;
  bool IsFullScreen() const;
};
