// The front end's local settings ("jix4pclocal.dat") and settings manager
// ("Hardware.INI").
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

// The front end's own texts (message boxes, captions, key and map names) and
// a few local settings: sections of key = value lines read once from
// "jix4pclocal.dat". Missing sections and keys read as " ".
class PCLocalSettings {
 public:
  using Section = std::map<std::string, std::string>;

  PCLocalSettings();
  virtual ~PCLocalSettings();
  // Reads "jix4pclocal.dat" from the data pack, or from the current folder
  // when no pack is open. False when the file is missing.
  bool Load();
  // Cuts the text (up to its end or a NUL) into lines for ProcessLine.
  void ProcessText(const char* text, u32 length);
  void ProcessLine(const char* line);

  const char* Get(const char* section, const char* key);
  // The value as UTF-16, at most 511 characters, in a buffer that the next
  // call overwrites.
  const char16_t* GetWide(const char* section, const char* key);
  // 0 English, 1 French, 2 German, 3 Spanish, 4 Italian.
  i32 GetLanguage();
  // 0 EMEA, 1 NA.
  i32 GetRegion();
  // The display name of a {device, key} binding; the long form unless
  // shortForm. The buffer is overwritten by the next call.
  const char* GetKeyName(u8 device, u8 key, bool shortForm);
  const char16_t* GetKeyNameWide(u8 device, u8 key, bool shortForm);
  // Creates the section when missing and sets the value.
  void Set(const char* section, const char* key, const char* value);

  // The names the engine's callers use.
  const char* GetText(const char* section, const char* key) { return Get(section, key); }
  void SetValue(const char* section, const char* key, const char* text) { Set(section, key, text); }
  // 1 when "Region" of section "General" is "NA" (any letter case).
  i32 IsRegionNA() { return GetRegion() == 1 ? 1 : 0; }

  const std::map<std::string, Section>& Sections() const { return m_Sections; }

  static constexpr u32 kLineSize = 2048;
  static constexpr u32 kWideSize = 512;
  static constexpr u32 kKeyNameSize = 256;

 private:
  std::map<std::string, Section> m_Sections;
  Section* m_pCurrentSection = nullptr;
};

// Capability bits of the "Hardware.INI" word.
constexpr u32 GSM_kCapsPixelShader11 = 0x1;
constexpr u32 GSM_kCapsVertexShader11 = 0x2;
constexpr u32 GSM_kCapsVertexShaderConst = 0x4;
constexpr u32 GSM_kCapsStreamsCount = 0x4000;
constexpr u32 GSM_kCapsPixelFog = 0x8000;
constexpr u32 GSM_kCapsPureDevice = 0x10000;
constexpr u32 GSM_kCapsZBias = 0x200000;
constexpr u32 GSM_kCapsOcclusionQueries = 0x800000;  // written by the renderer
constexpr u32 GSM_kCapsFullscreenGamma = 0x1000000;
constexpr u32 GSM_kCapsInvertFogRange = 0x4000000;
constexpr u32 GSM_kCapsForceVSFog = 0x8000000;
constexpr u32 GSM_kCapsColorDiffusion = 0x10000000;
// Bits of the render-target word.
constexpr u32 GSM_kRtR5G6B5 = 0x1;
constexpr u32 GSM_kRtShadowScaling = 0x2;
constexpr u32 GSM_kRtZEnableFix = 0x4;
constexpr u32 GSM_kVideoOptionCount = 11;

class MemoryReadBuffer;
class MemoryWriteBuffer;

// What "Hardware.INI" offers at one colour depth (index 0 for 16 bits per
// pixel, 1 for 32): full-screen resolutions in file order, and the texture,
// render-target and depth-buffer formats (D3DFORMAT values).
struct DisplayDepthCaps {
  std::vector<std::pair<u32, u32>> resolutions;
  std::vector<u32> textureFormats;
  std::vector<u32> renderTargets;
  std::vector<u32> depthBuffers;
};

// The audio record: volumes 0.0 to 1.0 of the sound categories 0 music,
// 1 voices, 2 effects; 3D audio and EAX 1 on; virtualisation 0 none,
// 1 light, 2 full.
struct GSM_tdst_AudioSettings {
  float volume[3] = {1.0f, 1.0f, 1.0f};
  u32 audio3D = 1;
  u32 eax = 1;
  u32 virtualization = 0;
};

// The game record: look and navigation 1 normal, 0 inverted; frequency
// level 0 to 3; tutorials 1 on.
struct GSM_tdst_GameSettings {
  u32 lookNormal = 1;
  u32 navigationNormal = 1;
  u32 frequencyLevel = 2;
  u32 tutorials = 1;
};

// Fields of a video-settings array (20 u32): display mode, brightness,
// levels, then the eleven option flags.
constexpr u32 GSM_kVideoWidth = 0;
constexpr u32 GSM_kVideoHeight = 1;
constexpr u32 GSM_kVideoBits = 2;
constexpr u32 GSM_kVideoFullScreen = 3;
constexpr u32 GSM_kVideoBrightness = 4;
constexpr u32 GSM_kVideoTextureFilter = 5;
constexpr u32 GSM_kVideoEffectsLevel = 6;
constexpr u32 GSM_kVideoFourthLevel = 7;
constexpr u32 GSM_kVideoShadowLevel = 8;
constexpr u32 GSM_kVideoOptions = 9;
constexpr u32 GSM_kVideoFieldCount = 20;
constexpr u16 GSM_kChunkVersion = 256;

class GameSettingsMgr {
 public:
  GameSettingsMgr();
  virtual ~GameSettingsMgr();
  // Reads "Hardware.INI" beside the executable into the capability word,
  // the hardware flags and the lists of both colour depths.
  void ReadHardwareIni();
  void ParseResolutions(const char* text);
  void ParseAdapterFormats(const char* text);
  void ParseTextureFormats(int depth, const char* text);
  void ParseRenderTargets(int depth, const char* text);
  void ParseBufferDepths(int depth, const char* text);
  void ReadHardwareFlags();
  // mode = {width, height, bits per pixel, full screen}.
  bool IsDisplayModeAvailable(const u32* mode) const;
  // Keeps an available mode, else the first available of 800 x 600 x 32,
  // 640 x 480 x 32 and 640 x 480 x 16; with none, exit code 1001.
  void FindAvailableDisplayMode(u32* mode);
  u32 GetResolutionCount(int depth) const;
  // out = {width, height, bits per pixel}.
  void GetResolution(int index, int depth, u32* out) const;
  bool IsTextureFormatSupported(u32 format) const;
  const DisplayDepthCaps& GetDepthCaps(int depth) const { return m_aDepthCaps[depth != 0 ? 1 : 0]; }

  // Defaults and snapshots; nothing here is applied.
  void ResetAll();
  void ResetVideoDefaults();  // also clears the capability word and hardware flags
  void ResetAudioDefaults();  // the record and its snapshot
  void ResetGameDefaults();   // then snapshots video and game
  void SnapshotAudio();
  bool AudioChanged() const;
  void RevertAudio();
  void SnapshotVideoAndGame();
  bool GameSettingsChanged() const;
  void RevertGameSettings();

  // Audio.
  void SetVolume(int category, float value);
  float GetVolume(int category) const;
  void Set3DAudio(u32 on);
  void SetEAX(u32 on);
  bool IsEAXAvailable() const;
  void SetVirtualization(u32 level);
  const GSM_tdst_AudioSettings& GetAudioSettings() const { return m_Audio; }

  // Game settings.
  void SetControlOption(int index, u8 normal);
  bool GetControlOption(int index) const;
  void SetFrequencyLevel(int level);
  int GetFrequencyLevel() const;
  void SetTutorials(u8 on);
  bool GetTutorials() const;
  const GSM_tdst_GameSettings& GetGameSettings() const { return m_Game; }

  // Video: 20-field arrays as GSM_kVideo*.
  const u32* GetVideoSettings() const;
  void GetDefaultVideoSettings(u32* out);
  void ValidateVideoSettings(u32* s);
  // True when the display was reset.
  bool ApplyVideoSettings(u32* s);
  void SetBrightness(u32 percent);
  bool IsOptionSupported(u32 option) const;

  i32 GetWidth() const;
  i32 GetHeight() const;
  bool IsFullScreen() const;
  u32 GetColorDepth() const;      // bits per pixel
  u32 GetGamma() const;           // percent, 0-100
  u32 GetTextureFilter() const;   // 0 point, 1 bilinear, 2 trilinear
  u32 GetShadowQuality() const;   // 0 none, 1 128 pixels, 2 256 pixels
  bool GetVideoOption(u32 option) const;  // options 0-10; false past 10
  u32 GetCaps() const;            // the "Hardware.INI" capability word
  void SetCaps(u32 caps);
  u32 GetRenderTargetCaps() const;
  // The packed settings word (base AND 0xF1F0 with the settings' bits).
  u32 GetOptionFlags(u32 base) const;

  // The profile chunks of the video (2), audio (4) and game settings (8).
  // Virtual so that a test can watch the profile layer's dispatch.
  virtual void SaveVideoData(MemoryWriteBuffer& b, bool forDefaultProfile);
  virtual void SaveAudioData(MemoryWriteBuffer& b);
  virtual void SaveGameSettingsData(MemoryWriteBuffer& b);
  virtual void LoadVideoData(MemoryReadBuffer& b);
  virtual void LoadAudioData(MemoryReadBuffer& b);
  virtual void LoadGameSettingsData(MemoryReadBuffer& b);

  // The video record, which the renderer reads; tests set it.
  i32 m_Width = 800;
  i32 m_Height = 600;
  u32 m_ColorDepth = 32;
  bool m_bFullScreen = true;
  u32 m_Gamma = 0;  // brightness in percent
  u32 m_TextureFilter = 2;
  u32 m_EffectsLevel = 2;
  u32 m_FourthLevel = 2;
  u32 m_ShadowQuality = 2;
  bool m_abVideoOptions[GSM_kVideoOptionCount] = {true, true, true, true, true, true,
                                                  true, true, true, true, true};
  u32 m_Caps = 0;
  u32 m_RenderTargetCaps = 0;  // the hardware flags
  DisplayDepthCaps m_aDepthCaps[2];

 private:
  void StoreVideoRecord(const u32* s);
  void ApplyAudio(const GSM_tdst_AudioSettings& a);
  void ApplyGameRecord();

  GSM_tdst_AudioSettings m_Audio;
  GSM_tdst_AudioSettings m_AudioSnapshot;
  u32 m_aVideoSnapshot[GSM_kVideoFieldCount] = {};
  GSM_tdst_GameSettings m_GameSnapshot;
  GSM_tdst_GameSettings m_Game;
  mutable u32 m_aVideoRecord[GSM_kVideoFieldCount] = {};  // GetVideoSettings' view
};

// The settings of the process (APP_gp_GameSettings), or defaults when none
// exists yet.
const GameSettingsMgr& GSM_Get();
