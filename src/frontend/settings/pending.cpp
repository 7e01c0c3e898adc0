// Least form until the front end's settings land: defaults only.
#include "frontend/settings/settings.h"

PCLocalSettings::PCLocalSettings() {}
PCLocalSettings::~PCLocalSettings() {}
bool PCLocalSettings::Load() { return true; }
const char* PCLocalSettings::GetText(const char*, const char*) { return " "; }
void PCLocalSettings::SetValue(const char*, const char*, const char*) {}
const char* PCLocalSettings::GetKeyName(u8, u8, bool) { return " "; }
i32 PCLocalSettings::IsRegionNA() { return 0; }

GameSettingsMgr::GameSettingsMgr() {}
GameSettingsMgr::~GameSettingsMgr() {}
void GameSettingsMgr::ReadHardwareIni() {}
i32 GameSettingsMgr::GetWidth() const { return 800; }
i32 GameSettingsMgr::GetHeight() const { return 600; }
bool GameSettingsMgr::IsFullScreen() const { return false; }
