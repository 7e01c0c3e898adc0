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
