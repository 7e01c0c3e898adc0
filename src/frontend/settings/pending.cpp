// Least form until the settings manager lands: defaults only.
#include "app/app.h"
#include "frontend/profile/memory_buffer.h"
#include "frontend/settings/settings.h"
#include "platform/pending_trace.h"

// Supplies a settings manager that holds the defaults of its member initialisers. The getters hand
// out those fields, and SetCaps replaces the capability word. Saving, loading and the packed
// option word go to PLAT_PendingCall and leave the record as it was. GSM_Get gives callers the
// process's manager, or a constant default one before it exists.
GameSettingsMgr::GameSettingsMgr() {}
GameSettingsMgr::~GameSettingsMgr() {}
i32 GameSettingsMgr::GetWidth() const { return m_Width; }
i32 GameSettingsMgr::GetHeight() const { return m_Height; }
bool GameSettingsMgr::IsFullScreen() const { return m_bFullScreen; }
u32 GameSettingsMgr::GetColorDepth() const { return m_ColorDepth; }
u32 GameSettingsMgr::GetGamma() const { return m_Gamma; }
u32 GameSettingsMgr::GetTextureFilter() const { return m_TextureFilter; }
u32 GameSettingsMgr::GetShadowQuality() const { return m_ShadowQuality; }
// The range test comes first, so an option past 10 reads as false without touching the array.
bool GameSettingsMgr::GetVideoOption(u32 option) const {
  return option < GSM_kVideoOptionCount && m_abVideoOptions[option];
}
u32 GameSettingsMgr::GetCaps() const { return m_Caps; }
void GameSettingsMgr::SetCaps(u32 caps) { m_Caps = caps; }
u32 GameSettingsMgr::GetRenderTargetCaps() const { return m_RenderTargetCaps; }
u32 GameSettingsMgr::GetOptionFlags(u32 base) const {
  return static_cast<u32>(PLAT_PendingCall(0, "GameSettingsMgr::GetOptionFlags %u", base));
}

// The chunks: nothing is written; a chunk that is read is reported with its
// size.
void GameSettingsMgr::SaveVideoData(MemoryWriteBuffer&, bool forDefaultProfile) {
  PLAT_PendingCall(0, "GameSettingsMgr::SaveVideoData %d", forDefaultProfile ? 1 : 0);
}
void GameSettingsMgr::SaveAudioData(MemoryWriteBuffer&) { PLAT_PendingCall(0, "GameSettingsMgr::SaveAudioData"); }
void GameSettingsMgr::SaveGameSettingsData(MemoryWriteBuffer&) {
  PLAT_PendingCall(0, "GameSettingsMgr::SaveGameSettingsData");
}
// Only the size is taken from the buffer; its contents are not read and the video fields keep
// their values.
void GameSettingsMgr::LoadVideoData(MemoryReadBuffer& b) {
  PLAT_PendingCall(0, "GameSettingsMgr::LoadVideoData %u", b.Size());
}
void GameSettingsMgr::LoadAudioData(MemoryReadBuffer& b) {
  PLAT_PendingCall(0, "GameSettingsMgr::LoadAudioData %u", b.Size());
}
void GameSettingsMgr::LoadGameSettingsData(MemoryReadBuffer& b) {
  PLAT_PendingCall(0, "GameSettingsMgr::LoadGameSettingsData %u", b.Size());
}

const GameSettingsMgr& GSM_Get() {
  // Built on the first call and shared by later ones.
  static const GameSettingsMgr defaults;
  return APP_gp_GameSettings ? *APP_gp_GameSettings : defaults;
}
