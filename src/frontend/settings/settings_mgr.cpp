// The settings manager: the audio, video and game records, their defaults,
// snapshots and profile chunks, and applying them to the sound engine, the
// renderer and the scripts.
#include <cmath>
#include <cstring>

#include "app/app.h"
#include "base/log/log.h"
#include "frontend/menu/pc_menu.h"
#include "frontend/profile/memory_buffer.h"
#include "frontend/settings/settings.h"
#include "gfx/pcrender/pc_offscreen_target.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "sound/sndi/sndi.h"
#include "sound/tool/snd_xdtool.h"

namespace {

// Holds the audio, video and game records, and passes changes on to the sound engine, the renderer
// and the menu scripts. Video settings travel as an array of 20 u32 that is validated against the
// capability word and then copied into the fields, so that word must be filled before validation.
// Audio and game setters act at once, and a snapshot lets the user's changes be detected and
// undone. Profile chunks are a version word followed by the fields in a fixed order, low byte
// first; loading one ends by applying or storing its record.
constexpr u32 kVideoDefaults[GSM_kVideoFieldCount] = {800, 600, 32, 1, 0, 2, 2, 2, 2, 1,
                                                      1,   1,   1,  1, 1, 1, 1, 1, 1, 1};

// Options 0 to 6 for special-effects levels 0, 1 and 2.
constexpr u8 kEffectsOptions[3][7] = {
    {0, 1, 0, 0, 0, 0, 0},
    {1, 1, 0, 1, 0, 1, 0},
    {1, 1, 1, 1, 1, 1, 1},
};

// Asked anew at each use, so the setters can store a value while sound is off and skip the engine
// call.
bool SoundRuns() { return SNDI_gb_SoundOn && SNDI_gb_SoundDisabled != 1; }

// Null when there is no renderer or it has no device; the video code tests this before touching
// the display.
gpu::Device* RendererDevice() {
  PCRender* renderer = PCRender_GetRenderer();
  return renderer ? renderer->GetDevice() : nullptr;
}

// Shifting out the bytes fixes the order whatever the host's own: version 256 is written as 00 01.
void PutU16(MemoryWriteBuffer& b, u16 v) {
  const u8 bytes[2] = {static_cast<u8>(v), static_cast<u8>(v >> 8)};
  b.Write(bytes, 2);
}
void PutU32(MemoryWriteBuffer& b, u32 v) {
  const u8 bytes[4] = {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16),
                       static_cast<u8>(v >> 24)};
  b.Write(bytes, 4);
}
// Copies the bit pattern without converting the number: 1.0 is 0x3F800000 and is written as 00 00
// 80 3F.
void PutF32(MemoryWriteBuffer& b, float f) {
  u32 v;
  std::memcpy(&v, &f, 4);
  PutU32(b, v);
}
// On a short read the target keeps its old value; GetU32 and GetF32 keep to the same rule.
bool GetU16(MemoryReadBuffer& b, u16* v) {
  u8 bytes[2];
  if (!b.Read(bytes, 2)) return false;
  *v = static_cast<u16>(bytes[0] | (bytes[1] << 8));
  return true;
}
bool GetU32(MemoryReadBuffer& b, u32* v) {
  u8 bytes[4];
  if (!b.Read(bytes, 4)) return false;
  *v = static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) | (static_cast<u32>(bytes[2]) << 16) |
       (static_cast<u32>(bytes[3]) << 24);
  return true;
}
bool GetF32(MemoryReadBuffer& b, float* f) {
  u32 v;
  if (!GetU32(b, &v)) return false;
  std::memcpy(f, &v, 4);
  return true;
}

// Reads the version word; false (with the line logged) when the chunk is
// short or of another version.
bool ReadVersion(MemoryReadBuffer& b, const char* who) {
  u16 version = 0;
  if (!GetU16(b, &version)) {
    LOG_Printf("[Error] GameSettingsMgr::%s() - Error while loading the profile\n", who);
    return false;
  }
  // Only the exact version is accepted, since the fields that follow carry no tags or lengths of
  // their own.
  if (version != GSM_kChunkVersion) {
    LOG_Printf("[Error] GameSettingsMgr::%s() - Unknown version\n", who);
    return false;
  }
  return true;
}

}  // namespace

GameSettingsMgr::GameSettingsMgr() {
  m_Game = GSM_tdst_GameSettings();
  m_GameSnapshot = GSM_tdst_GameSettings();
  // Only fills fields and calls neither sound, menu nor renderer, so a manager can be built before
  // those exist.
  ResetAll();
}
GameSettingsMgr::~GameSettingsMgr() {}

// --- Defaults and snapshots --------------------------------------------------

void GameSettingsMgr::ResetAll() {
  ResetVideoDefaults();
  ResetAudioDefaults();
  // Comes after the video reset because it snapshots the video fields as well as the game record.
  ResetGameDefaults();
  m_Caps = 0;
}

// A caller that must keep the two hardware words saves them first, as LoadVideoData does.
void GameSettingsMgr::ResetVideoDefaults() {
  StoreVideoRecord(kVideoDefaults);
  m_Caps = 0;
  m_RenderTargetCaps = 0;
}

// Changes the record alone; the sound engine hears of it when RevertAudio or a setter runs.
void GameSettingsMgr::ResetAudioDefaults() {
  m_Audio = GSM_tdst_AudioSettings();
  m_AudioSnapshot = m_Audio;
}

void GameSettingsMgr::ResetGameDefaults() {
  m_Game = GSM_tdst_GameSettings();
  SnapshotVideoAndGame();
}

void GameSettingsMgr::SnapshotAudio() { m_AudioSnapshot = m_Audio; }

bool GameSettingsMgr::AudioChanged() const {
  for (int i = 0; i < 3; ++i) {
    // Exact comparison is enough, because the snapshot is a plain copy of the same floats.
    if (m_Audio.volume[i] != m_AudioSnapshot.volume[i]) return true;
  }
  return m_Audio.audio3D != m_AudioSnapshot.audio3D || m_Audio.eax != m_AudioSnapshot.eax ||
         m_Audio.virtualization != m_AudioSnapshot.virtualization;
}

void GameSettingsMgr::RevertAudio() {
  const GSM_tdst_AudioSettings snapshot = m_AudioSnapshot;
  ApplyAudio(snapshot);
  // Applying may clamp a volume or refuse EAX. Taking the snapshot again makes it match what is in
  // force, so AudioChanged does not report such a correction as an edit.
  SnapshotAudio();
}

void GameSettingsMgr::ApplyAudio(const GSM_tdst_AudioSettings& a) {
  for (int i = 0; i < 3; ++i) SetVolume(i, a.volume[i]);
  // Must be set before SetEAX below, which grants EAX only while 3D audio is on.
  m_Audio.audio3D = a.audio3D;
  if (SoundRuns()) {
    if (!m_Audio.audio3D) {
      m_Audio.eax = 0;
      SND_fn_bEnableEAXTool(0);
    }
    SND_fn_vSetForceSoftwareTool(m_Audio.audio3D ? 0 : 1);
  }
  SetEAX(a.eax);
  SetVirtualization(a.virtualization);
}

void GameSettingsMgr::SnapshotVideoAndGame() {
  std::memcpy(m_aVideoSnapshot, GetVideoSettings(), sizeof m_aVideoSnapshot);
  m_GameSnapshot = m_Game;
}

bool GameSettingsMgr::GameSettingsChanged() const {
  return m_Game.lookNormal != m_GameSnapshot.lookNormal ||
         m_Game.navigationNormal != m_GameSnapshot.navigationNormal ||
         m_Game.frequencyLevel != m_GameSnapshot.frequencyLevel || m_Game.tutorials != m_GameSnapshot.tutorials;
}

// Restores the game record only; the video fields stay, and their snapshot is renewed from the
// current values.
void GameSettingsMgr::RevertGameSettings() {
  m_Game = m_GameSnapshot;
  ApplyGameRecord();
  // Follows ApplyGameRecord so that the snapshot holds the values as normalised there.
  SnapshotVideoAndGame();
}

// --- Audio --------------------------------------------------------------------

void GameSettingsMgr::SetVolume(int category, float value) {
  if (category < 0 || category > 2) return;
  float db;
  // Written as a negated test so that a NaN, which fails every comparison, also ends up as
  // silence.
  if (!(value > 0.0f)) {
    value = 0.0f;
    db = -96.0f;
  } else if (value > 1.0f) {
    value = 1.0f;
    db = 0.0f;
  } else {
    // The factor is 10 to the power 4.8, worth 96 dB, so the sum equals 20 * log10(value): 1.0
    // gives 0 dB and 0.5 about -6 dB. A value of 0.00001 would give -100 and is raised to the
    // floor of -96.
    db = static_cast<float>(20.0 * std::log10(static_cast<double>(value) * 63095.734375) - 96.0);
    if (db < -96.0f) db = -96.0f;
    if (db > 0.0f) db = 0.0f;
  }
  // Stored even when sound is not running, so the choice can still be saved to the profile.
  m_Audio.volume[category] = value;
  if (SoundRuns()) SNDI_SetCategoryVolume(category, db);
}

float GameSettingsMgr::GetVolume(int category) const {
  return category >= 0 && category <= 2 ? m_Audio.volume[category] : 0.0f;
}

void GameSettingsMgr::Set3DAudio(u32 on) {
  m_Audio.audio3D = on;
  if (!SoundRuns()) return;
  if (!on) {
    // EAX depends on 3D audio and goes off with it; switching 3D audio on again does not bring EAX
    // back by itself.
    m_Audio.eax = 0;
    SND_fn_bEnableEAXTool(0);
  }
  SND_fn_vSetForceSoftwareTool(on ? 0 : 1);
}

void GameSettingsMgr::SetEAX(u32 on) {
  if (!SoundRuns()) return;
  // A request is granted only on compatible hardware with 3D audio on. The stored flag is the
  // outcome, not the request.
  m_Audio.eax = (SND_fn_bIsEAXCompatibleTool() && m_Audio.audio3D && on) ? 1 : 0;
  SND_fn_bEnableEAXTool(static_cast<u8>(m_Audio.eax));
}

bool GameSettingsMgr::IsEAXAvailable() const {
  return SoundRuns() && SND_fn_bIsEAXCompatibleTool() && m_Audio.audio3D;
}

void GameSettingsMgr::SetVirtualization(u32 level) {
  if (level > 2) return;
  m_Audio.virtualization = level;
  // The tool counts the other way: level 0 sends 2, level 1 sends 1 and level 2 sends 0. A level
  // above 2 was turned away before, leaving the old one in force.
  SND_fn_vSet3DAlgorithmTool(static_cast<i32>(2 - level));
}

// --- Game settings -------------------------------------------------------------

void GameSettingsMgr::SetControlOption(int index, u8 normal) {
  const u32 value = normal ? 1 : 0;
  if (index == 0) {
    m_Game.lookNormal = value;
    PCMenu_SendFirstOption(value ? 0 : 1);
  } else if (index == 1) {
    m_Game.navigationNormal = value;
    PCMenu_SendSecondOption(value ? 0 : 1);
  }
}

bool GameSettingsMgr::GetControlOption(int index) const {
  if (index == 0) return m_Game.lookNormal != 0;
  if (index == 1) return m_Game.navigationNormal != 0;
  return false;
}

void GameSettingsMgr::SetFrequencyLevel(int level) {
  // A level above 3 goes back to the default 2 instead of being clamped to 3.
  if (level > 3) level = 2;
  m_Game.frequencyLevel = static_cast<u32>(level);
  PCMenu_SendOptionLevel(level);
}

int GameSettingsMgr::GetFrequencyLevel() const { return static_cast<int>(m_Game.frequencyLevel); }

void GameSettingsMgr::SetTutorials(u8 on) {
  // Sent as it is, unlike the control options, whose sense is flipped.
  PCMenu_SendLastOption(on);
  m_Game.tutorials = on;
}

bool GameSettingsMgr::GetTutorials() const { return m_Game.tutorials != 0; }

// Brings the record into range and sends all four values to the scripts. A loaded record can hold
// any u32: a look value of 7 becomes 1 and a frequency level of 9 becomes 2.
void GameSettingsMgr::ApplyGameRecord() {
  m_Game.lookNormal = m_Game.lookNormal ? 1 : 0;
  PCMenu_SendFirstOption(m_Game.lookNormal ? 0 : 1);
  m_Game.navigationNormal = m_Game.navigationNormal ? 1 : 0;
  PCMenu_SendSecondOption(m_Game.navigationNormal ? 0 : 1);
  if (m_Game.frequencyLevel > 3) m_Game.frequencyLevel = 2;
  PCMenu_SendOptionLevel(static_cast<int>(m_Game.frequencyLevel));
  m_Game.tutorials = m_Game.tutorials ? 1 : 0;
  PCMenu_SendLastOption(static_cast<u8>(m_Game.tutorials));
}

// Packs the settings into one word: frequency level in bits 0-1, inverted look in bit 2, inverted
// navigation in bit 3, tutorials off in bit 9, then four bits each for effects (16), voices (20)
// and music (24). The mask first clears these places in base. With the default records and base 0
// the result is 0x0FFF0002.
u32 GameSettingsMgr::GetOptionFlags(u32 base) const {
  u32 flags = (base & 0xF1F0u) | (m_Game.frequencyLevel & 3u);
  if (!m_Game.lookNormal) flags |= 4;
  if (!m_Game.navigationNormal) flags |= 8;
  if (!m_Game.tutorials) flags |= 0x200;
  // Truncates to a step from 0 to 15, so 0.5 gives 7; the mask keeps a volume out of its
  // neighbour's bits.
  const auto level = [](float v) { return static_cast<u32>(static_cast<i64>(v * 15.0f)) & 15u; };
  flags |= level(m_Audio.volume[0]) << 24;
  flags |= level(m_Audio.volume[1]) << 20;
  flags |= level(m_Audio.volume[2]) << 16;
  return flags;
}

// --- Video ----------------------------------------------------------------------

void GameSettingsMgr::StoreVideoRecord(const u32* s) {
  m_Width = static_cast<i32>(s[GSM_kVideoWidth]);
  m_Height = static_cast<i32>(s[GSM_kVideoHeight]);
  m_ColorDepth = s[GSM_kVideoBits];
  m_bFullScreen = s[GSM_kVideoFullScreen] != 0;
  m_Gamma = s[GSM_kVideoBrightness];
  m_TextureFilter = s[GSM_kVideoTextureFilter];
  m_EffectsLevel = s[GSM_kVideoEffectsLevel];
  m_FourthLevel = s[GSM_kVideoFourthLevel];
  m_ShadowQuality = s[GSM_kVideoShadowLevel];
  for (u32 i = 0; i < GSM_kVideoOptionCount; ++i) m_abVideoOptions[i] = s[GSM_kVideoOptions + i] != 0;
}

// Rebuilds the array from the fields at each call and returns the same member array, so a caller
// copies it to keep the values. The array is mutable, which lets a const method fill it.
const u32* GameSettingsMgr::GetVideoSettings() const {
  u32* r = m_aVideoRecord;
  r[GSM_kVideoWidth] = static_cast<u32>(m_Width);
  r[GSM_kVideoHeight] = static_cast<u32>(m_Height);
  r[GSM_kVideoBits] = m_ColorDepth;
  r[GSM_kVideoFullScreen] = m_bFullScreen ? 1 : 0;
  r[GSM_kVideoBrightness] = m_Gamma;
  r[GSM_kVideoTextureFilter] = m_TextureFilter;
  r[GSM_kVideoEffectsLevel] = m_EffectsLevel;
  r[GSM_kVideoFourthLevel] = m_FourthLevel;
  r[GSM_kVideoShadowLevel] = m_ShadowQuality;
  for (u32 i = 0; i < GSM_kVideoOptionCount; ++i) r[GSM_kVideoOptions + i] = m_abVideoOptions[i] ? 1 : 0;
  return r;
}

void GameSettingsMgr::GetDefaultVideoSettings(u32* out) {
  std::memcpy(out, kVideoDefaults, sizeof kVideoDefaults);
  // The default table has this option on, but the defaults offered to a caller have it off.
  // Validation afterwards drops whatever the hardware lacks.
  out[GSM_kVideoOptions + 9] = 0;
  ValidateVideoSettings(out);
}

bool GameSettingsMgr::IsOptionSupported(u32 option) const {
  switch (option) {
    case 2: return (m_Caps & GSM_kCapsColorDiffusion) != 0;
    case 6: return (m_Caps & GSM_kCapsOcclusionQueries) != 0;
    // Needs pixel and vertex shaders together; one of the two bits is not enough.
    case 7: return (m_Caps & (GSM_kCapsPixelShader11 | GSM_kCapsVertexShader11)) ==
                   (GSM_kCapsPixelShader11 | GSM_kCapsVertexShader11);
    case 8: return (m_Caps & GSM_kCapsPixelFog) != 0;
    case 9: return (m_Caps & 0x2000000u) != 0;
    // Options 0, 1, 3, 4, 5 and 10 need no capability bit; anything past 10 is unsupported.
    default: return option < GSM_kVideoOptionCount;
  }
}

// Corrects the array in place. The display mode is settled first because it may change the colour
// depth, which the last test reads.
void GameSettingsMgr::ValidateVideoSettings(u32* s) {
  FindAvailableDisplayMode(s);
  const u32 level = s[GSM_kVideoEffectsLevel];
  // Levels 0 to 2 overwrite options 0 to 6 from the table: level 1 asks for 0, 1, 3 and 5. A
  // higher level keeps the flags as given, and options 7 to 10 are the caller's at every level.
  if (level <= 2) {
    for (u32 i = 0; i < 7; ++i) s[GSM_kVideoOptions + i] = kEffectsOptions[level][i];
  }
  for (u32 i = 0; i < GSM_kVideoOptionCount; ++i) {
    u32& flag = s[GSM_kVideoOptions + i];
    flag = (flag != 0 && IsOptionSupported(i)) ? 1 : 0;
  }
  // Option 2 is available at 32 bits per pixel only, even when the capability bit is set.
  if (s[GSM_kVideoBits] != 32) s[GSM_kVideoOptions + 2] = 0;
}

void GameSettingsMgr::SetBrightness(u32 percent) {
  // The renderer takes a fraction, so 50 percent is sent as 0.5. The record's own brightness is
  // left to the caller.
  if (RendererDevice()) PCRender_GetRenderer()->SetGamma(static_cast<float>(percent) / 100.0f);
}

// Corrects s in place, then acts only on what differs from the current record, so unchanged
// options cost no resource rebuild. The display mode is left to the end, after shadows and
// options.
bool GameSettingsMgr::ApplyVideoSettings(u32* s) {
  if (!RendererDevice()) return true;
  ValidateVideoSettings(s);
  SetBrightness(s[GSM_kVideoBrightness]);
  m_Gamma = s[GSM_kVideoBrightness];

  // Kept because the field is overwritten before the comparison. Going from level 1 to 2 releases
  // the old textures and makes new ones; going to 0 only releases.
  const u32 oldShadow = m_ShadowQuality;
  m_TextureFilter = s[GSM_kVideoTextureFilter];
  m_EffectsLevel = s[GSM_kVideoEffectsLevel];
  m_FourthLevel = s[GSM_kVideoFourthLevel];
  m_ShadowQuality = s[GSM_kVideoShadowLevel];
  if (m_ShadowQuality != oldShadow) {
    if (oldShadow != 0) PCTextureMgr::Get().ReleaseShadowTextures();
    if (m_ShadowQuality != 0) {
      // Making them leaves the last shadow texture as the render target
      // with its viewport: the frame goes back to the screen.
      PCTextureMgr::Get().CreateShadowTextures();
      PCRender_GetRenderer()->RestoreRenderTarget();
      PCRender_GetRenderer()->SetViewport(nullptr, false);
    }
  }

  bool reset = false;
  for (u32 i = 0; i < GSM_kVideoOptionCount; ++i) {
    const bool on = s[GSM_kVideoOptions + i] != 0 && IsOptionSupported(i);
    if (on != m_abVideoOptions[i]) {
      m_abVideoOptions[i] = on;
      // Option 7 owns the offscreen target, which is made or released on the spot; a change of
      // option 9 instead asks for a display reset below.
      if (i == 7) {
        if (on) PCOffscreenTarget::Get().Create();
        else PCOffscreenTarget::Get().Release();
      } else if (i == 9) {
        reset = true;
      }
    }
  }

  const bool modeDiffers = s[GSM_kVideoWidth] != static_cast<u32>(m_Width) ||
                           s[GSM_kVideoHeight] != static_cast<u32>(m_Height) ||
                           s[GSM_kVideoBits] != m_ColorDepth || (s[GSM_kVideoFullScreen] != 0) != m_bFullScreen;
  // A reset asked for by option 9 goes ahead even when the mode is the same.
  if ((modeDiffers && IsDisplayModeAvailable(s)) || reset) {
    // The fields are set before ApplyDisplaySettings because the renderer reads its mode from this
    // record.
    m_Width = static_cast<i32>(s[GSM_kVideoWidth]);
    m_Height = static_cast<i32>(s[GSM_kVideoHeight]);
    m_ColorDepth = s[GSM_kVideoBits];
    m_bFullScreen = s[GSM_kVideoFullScreen] != 0;
    PCRender_GetRenderer()->ApplyDisplaySettings();
    return true;
  }
  return false;
}

i32 GameSettingsMgr::GetWidth() const { return m_Width; }
i32 GameSettingsMgr::GetHeight() const { return m_Height; }
bool GameSettingsMgr::IsFullScreen() const { return m_bFullScreen; }
u32 GameSettingsMgr::GetColorDepth() const { return m_ColorDepth; }
u32 GameSettingsMgr::GetGamma() const { return m_Gamma; }
u32 GameSettingsMgr::GetTextureFilter() const { return m_TextureFilter; }
u32 GameSettingsMgr::GetShadowQuality() const { return m_ShadowQuality; }
bool GameSettingsMgr::GetVideoOption(u32 option) const {
  return option < GSM_kVideoOptionCount && m_abVideoOptions[option];
}
u32 GameSettingsMgr::GetCaps() const { return m_Caps; }
void GameSettingsMgr::SetCaps(u32 caps) { m_Caps = caps; }
u32 GameSettingsMgr::GetRenderTargetCaps() const { return m_RenderTargetCaps; }

// --- Chunks ---------------------------------------------------------------------

void GameSettingsMgr::SaveVideoData(MemoryWriteBuffer& b, bool forDefaultProfile) {
  const u32* r = GetVideoSettings();
  PutU16(b, GSM_kChunkVersion);
  for (u32 i = 0; i < GSM_kVideoFieldCount; ++i) {
    // Writes 82 bytes with the version. For a default profile option 9 is saved as off, while the
    // record in memory keeps its value.
    PutU32(b, (forDefaultProfile && i == GSM_kVideoOptions + 9) ? 0 : r[i]);
  }
}

// The order is the format: LoadAudioData reads the same six values back by position, 26 bytes with
// the version.
void GameSettingsMgr::SaveAudioData(MemoryWriteBuffer& b) {
  PutU16(b, GSM_kChunkVersion);
  for (float v : m_Audio.volume) PutF32(b, v);
  PutU32(b, m_Audio.audio3D);
  PutU32(b, m_Audio.eax);
  PutU32(b, m_Audio.virtualization);
}

void GameSettingsMgr::SaveGameSettingsData(MemoryWriteBuffer& b) {
  PutU16(b, GSM_kChunkVersion);
  PutU32(b, m_Game.lookNormal);
  PutU32(b, m_Game.navigationNormal);
  PutU32(b, m_Game.frequencyLevel);
  PutU32(b, m_Game.tutorials);
}

void GameSettingsMgr::LoadAudioData(MemoryReadBuffer& b) {
  bool ok = ReadVersion(b, "LoadAudioData");
  if (ok) {
    ok = GetF32(b, &m_Audio.volume[0]) && GetF32(b, &m_Audio.volume[1]) && GetF32(b, &m_Audio.volume[2]) &&
         GetU32(b, &m_Audio.audio3D) && GetU32(b, &m_Audio.eax) && GetU32(b, &m_Audio.virtualization);
    if (!ok) LOG_Printf("[Error] GameSettingsMgr::LoadAudioData() - Error while loading the profile\n");
  }
  // The fields are read straight into the record, so a failure midway leaves old and new values
  // mixed; the defaults replace them all.
  if (!ok) ResetAudioDefaults();
  // Making the loaded record the snapshot lets RevertAudio send it through the setters, which
  // clamp it and pass it to the sound engine.
  SnapshotAudio();
  RevertAudio();
}

void GameSettingsMgr::LoadGameSettingsData(MemoryReadBuffer& b) {
  bool ok = ReadVersion(b, "LoadGameSettingsData");
  if (ok) {
    ok = GetU32(b, &m_Game.lookNormal) && GetU32(b, &m_Game.navigationNormal) &&
         GetU32(b, &m_Game.frequencyLevel) && GetU32(b, &m_Game.tutorials);
    if (!ok) LOG_Printf("[Error] GameSettingsMgr::LoadGameSettingsData() - Error while loading the profile\n");
  }
  if (!ok) {
    // Drops whatever part of the record was read before the failure.
    m_Game = GSM_tdst_GameSettings();
    SnapshotVideoAndGame();
  }
  // Runs after success and failure alike, so the scripts match the record and odd values from the
  // profile are normalised.
  ApplyGameRecord();
}

void GameSettingsMgr::LoadVideoData(MemoryReadBuffer& b) {
  // Unread fields keep the defaults, so a failed read goes on with them.
  u32 s[GSM_kVideoFieldCount];
  std::memcpy(s, kVideoDefaults, sizeof s);
  bool ok = ReadVersion(b, "LoadVideoData");
  if (ok) {
    u8 mode[16];
    // Width, height, bits and full screen come as one 16-byte block, so they are taken together or
    // not at all.
    ok = b.Read(mode, sizeof mode);
    if (ok) {
      for (u32 i = 0; i < 4; ++i) {
        s[i] = static_cast<u32>(mode[4 * i]) | (static_cast<u32>(mode[4 * i + 1]) << 8) |
               (static_cast<u32>(mode[4 * i + 2]) << 16) | (static_cast<u32>(mode[4 * i + 3]) << 24);
      }
      for (u32 i = 4; ok && i < GSM_kVideoFieldCount; ++i) ok = GetU32(b, &s[i]);
    }
    if (!ok) LOG_Printf("[Error] GameSettingsMgr::LoadVideoData() - Error while loading the profile\n");
  }
  if (!ok) {
    // The capability word and hardware flags come from "Hardware.INI" once
    // at start-up; a damaged profile does not take them away.
    const u32 caps = m_Caps, flags = m_RenderTargetCaps;
    ResetVideoDefaults();
    m_Caps = caps;
    m_RenderTargetCaps = flags;
    // Discards fields read before the failure, so no half-loaded mix goes on.
    std::memcpy(s, kVideoDefaults, sizeof s);
  }
  // With a device the settings take effect now. Without one only the display mode is matched to
  // the hardware, and the record is stored for the renderer to read.
  if (RendererDevice()) {
    ApplyVideoSettings(s);
  } else {
    FindAvailableDisplayMode(s);
    StoreVideoRecord(s);
  }
}

const GameSettingsMgr& GSM_Get() {
  // Built on the first call. The pointer is tested at each call, so callers move to the real
  // manager once it exists; a reference kept from before still shows the defaults.
  static const GameSettingsMgr defaults;
  return APP_gp_GameSettings ? *APP_gp_GameSettings : defaults;
}
