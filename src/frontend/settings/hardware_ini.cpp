// "Hardware.INI": the graphics capabilities that the renderer does not probe,
// and the display-mode queries built on them.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/app.h"
#include "base/log/log.h"
#include "frontend/settings/settings.h"
#include "gfx/pcrender/pc_render.h"
#include "platform/crt.h"
#include "platform/ini.h"

namespace {

constexpr u32 kValueSize = 2048;
constexpr u32 kFmtA8R8G8B8 = 21;
constexpr u32 kFmtR5G6B5 = 23;
constexpr u32 kFmtP8 = 41;

struct FormatName {
  const char* name;
  u32 value;
};

// Puts the first character in the lowest byte, as Direct3D codes its compressed formats: 'D', 'X',
// 'T', '1' gives 0x31545844.
constexpr u32 FourCC(char a, char b, char c, char d) {
  return u32(u8(a)) | (u32(u8(b)) << 8) | (u32(u8(c)) << 16) | (u32(u8(d)) << 24);
}

constexpr FormatName kTextureFormats[] = {
    {"D3DFMT_A8R8G8B8", 21}, {"D3DFMT_X8R8G8B8", 22}, {"D3DFMT_R5G6B5", 23},
    {"D3DFMT_A1R5G5B5", 25}, {"D3DFMT_X1R5G5B5", 24}, {"D3DFMT_P8", 41},
    {"D3DFMT_DXT1", FourCC('D', 'X', 'T', '1')}, {"D3DFMT_DXT3", FourCC('D', 'X', 'T', '3')},
    {"D3DFMT_DXT5", FourCC('D', 'X', 'T', '5')},
};
constexpr FormatName kRenderTargets[] = {{"D3DFMT_A8R8G8B8", 21}, {"D3DFMT_R5G6B5", 23}};
constexpr FormatName kBufferDepths[] = {
    {"D3DFMT_D16", 80}, {"D3DFMT_D24X8", 77}, {"D3DFMT_D24S8", 75}, {"D3DFMT_D32", 71}};

// The full-screen sizes the game offers.
constexpr u32 kSizes[][2] = {{800, 600}, {1024, 768}, {1280, 960}, {1440, 900}, {1600, 1200}, {2048, 1536}};

std::string IniPath() {
  char path[512];
  plat::Format(path, sizeof path, "%s\\%s", APP_GetCurrentDirectory(), "Hardware.INI");
  return path;
}

// The key's value read as an integer the way the system's profile functions
// do (blanks, a sign, decimal digits); fallback when the key is missing.
i32 IniInt(const char* section, const char* key, i32 fallback, const std::string& file) {
  // Passed as the default so that a missing key can be told from an empty one: the missing key
  // gives fallback, while a value without digits gives 0.
  static const char kMissing[] = "\x01";
  char value[64];
  plat::IniGetString(section, key, kMissing, value, sizeof value, file.c_str());
  if (std::strcmp(value, kMissing) == 0) return fallback;
  const char* p = value;
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  u32 n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) n = n * 10 + u32(*p - '0');
  // The sum is kept unsigned so that long numbers wrap without signed overflow; "-5" becomes 0u -
  // 5, which converts to -5.
  return static_cast<i32>(negative ? 0u - n : n);
}

// "%u": blanks skipped, a sign, decimal digits (wrapping). False, with out
// unchanged, when no digit is there.
bool ReadUnsigned(const char* p, u32* out) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  u32 n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) n = n * 10 + u32(*p - '0');
  *out = negative ? 0u - n : n;
  return true;
}

// Searches the text for each known name instead of splitting it, so separators do not matter and
// unknown names are ignored. Values are appended in table order, and what out already holds is
// kept.
void AddNamed(std::vector<u32>& out, const FormatName* names, size_t count, const char* text) {
  for (size_t i = 0; i < count; ++i) {
    if (std::strstr(text, names[i].name) != nullptr) out.push_back(names[i].value);
  }
}

bool Contains(const std::vector<u32>& list, u32 value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void SetBit(u32& word, u32 bit, bool on) { word = on ? word | (1u << bit) : word & ~(1u << bit); }

}  // namespace

// The order of steps matters. Resolutions are read first, the adapter formats then empty the
// depths the adapter lacks, and the format lists are read for depths that still have a resolution.
// The P8 capability and ReadHardwareFlags use those lists, so they come later. Depth index 0
// stands for 16 bits and 1 for 32.
void GameSettingsMgr::ReadHardwareIni() {
  const std::string file = IniPath();
  char value[kValueSize];
  plat::IniGetString("VIDEO", "Resolutions", "", value, sizeof value, file.c_str());
  ParseResolutions(value);
  plat::IniGetString("VIDEO", "AdapterFormats", "", value, sizeof value, file.c_str());
  ParseAdapterFormats(value);
  for (int depth = 0; depth < 2; ++depth) {
    if (m_aDepthCaps[depth].resolutions.empty()) continue;
    const char* section = depth == 0 ? "D3DFMT_R5G6B5" : "D3DFMT_X8R8G8B8";
    plat::IniGetString(section, "TextureFormats", "", value, sizeof value, file.c_str());
    ParseTextureFormats(depth, value);
    plat::IniGetString(section, "RenderTargets", "", value, sizeof value, file.c_str());
    ParseRenderTargets(depth, value);
    plat::IniGetString(section, "BufferDepths", "", value, sizeof value, file.c_str());
    ParseBufferDepths(depth, value);
  }
  // Takes the lowest bit of the value, so 1 and 3 switch the capability on while 0, 2 and a
  // missing key switch it off.
  const auto flag = [&](const char* key, u32 bit) { SetBit(m_Caps, bit, IniInt("CAPS", key, 0, file) & 1); };
  flag("NonPow2Textures", 11);
  // This key holds a count, not a switch; a missing key counts as one stream, which leaves the bit
  // off.
  SetBit(m_Caps, 14, IniInt("CAPS", "StreamsCount", 1, file) >= 2);
  flag("PureDevice", 16);
  flag("WFog", 17);
  flag("ZFog", 18);
  flag("PixelFog", 15);
  flag("FogRange", 19);
  flag("VertexFog", 20);
  flag("ZBias", 21);
  flag("SquareOnlyTextures", 22);
  flag("CanStretchRect", 13);
  flag("AlphaPalette", 12);
  // Needs the texture lists filled above, and looks in the one that m_ColorDepth selects.
  SetBit(m_Caps, 9, IsTextureFormatSupported(kFmtP8));
  // The result goes into the six bits 3 to 8 of m_Caps, hence the limit of 63. A value of 96 gives
  // (96 - 42) / 3 = 18, while 256 gives 71 and is cut to 63.
  i32 count = (IniInt("CAPS", "MaxVertexShaderConst", 0, file) - 42) / 3;
  if (count > 63) count = 63;
  m_Caps = (m_Caps & ~(0x3Fu << 3)) | ((static_cast<u32>(count) & 0x3F) << 3);
  flag("FullscreenGamma", 24);
  flag("AllowDisableVSync", 25);
  flag("ColorDiffusion", 28);
  flag("ForceVSFog", 27);
  flag("InvertFogRange", 26);
  // Bits 0, 1, 2 and 10 are set whatever the file says.
  m_Caps |= 0x407;
  ReadHardwareFlags();
}

// Reads a flat comma-separated list of width, height and bits. "800,600,16,1024,768,32" adds
// 800x600 to the 16-bit list and 1024x768 to the 32-bit list.
void GameSettingsMgr::ParseResolutions(const char* text) {
  // A number that cannot be read keeps the one read at its place before.
  u32 width = 0, height = 0, bits = 0;
  const char* p = text;
  while (*p != 0) {
    ReadUnsigned(p, &width);
    const char* comma = std::strchr(p, ',');
    // A group cut off before its third number is dropped, and the groups before it are kept.
    if (comma == nullptr) break;
    p = comma + 1;
    ReadUnsigned(p, &height);
    comma = std::strchr(p, ',');
    if (comma == nullptr) break;
    p = comma + 1;
    ReadUnsigned(p, &bits);
    // Sizes outside kSizes are passed over, so "640,480,32" adds nothing; nor does a depth other
    // than 16 or 32.
    for (const auto& size : kSizes) {
      if (size[0] != width || size[1] != height) continue;
      if (bits == 16) m_aDepthCaps[0].resolutions.emplace_back(width, height);
      if (bits == 32) m_aDepthCaps[1].resolutions.emplace_back(width, height);
    }
    comma = std::strchr(p, ',');
    // A comma at the very end closes the list instead of starting another group.
    if (comma == nullptr || comma[1] == 0) break;
    p = comma + 1;
  }
}

// Emptying a depth's resolutions is what marks it as absent: ReadHardwareIni then skips its
// section, and full-screen modes of that depth are refused.
void GameSettingsMgr::ParseAdapterFormats(const char* text) {
  if (std::strstr(text, "D3DFMT_R5G6B5") == nullptr) m_aDepthCaps[0].resolutions.clear();
  if (std::strstr(text, "D3DFMT_X8R8G8B8") == nullptr) m_aDepthCaps[1].resolutions.clear();
}

void GameSettingsMgr::ParseTextureFormats(int depth, const char* text) {
  AddNamed(m_aDepthCaps[depth != 0].textureFormats, kTextureFormats, std::size(kTextureFormats), text);
}

void GameSettingsMgr::ParseRenderTargets(int depth, const char* text) {
  AddNamed(m_aDepthCaps[depth != 0].renderTargets, kRenderTargets, std::size(kRenderTargets), text);
}

void GameSettingsMgr::ParseBufferDepths(int depth, const char* text) {
  AddNamed(m_aDepthCaps[depth != 0].depthBuffers, kBufferDepths, std::size(kBufferDepths), text);
}

// Rebuilds m_RenderTargetCaps from zero for the renderer's current back buffer format. R5G6B5 uses
// the 16-bit lists and A8R8G8B8 the 32-bit ones; with another format the word stays zero, the two
// INI switches included.
void GameSettingsMgr::ReadHardwareFlags() {
  m_RenderTargetCaps = 0;
  const u32 format = PCRender_GetRenderer()->m_PresentParams.backBufferFormat;
  if (format != kFmtR5G6B5 && format != kFmtA8R8G8B8) return;
  const DisplayDepthCaps& caps = m_aDepthCaps[format == kFmtR5G6B5 ? 0 : 1];
  const std::string file = IniPath();
  if (Contains(caps.renderTargets, kFmtR5G6B5)) m_RenderTargetCaps |= GSM_kRtR5G6B5;
  if (IniInt("CAPS", "ShadowScaling", 0, file) & 1) m_RenderTargetCaps |= GSM_kRtShadowScaling;
  if (IniInt("CAPS", "ZEnableFix", 0, file) & 1) m_RenderTargetCaps |= GSM_kRtZEnableFix;
}

// mode holds width, height, bits per pixel and a fourth value. When that value is 0, any size
// passes at 16 or 32 bits; otherwise the exact size must be in the list for that depth.
bool GameSettingsMgr::IsDisplayModeAvailable(const u32* mode) const {
  if (mode[2] != 16 && mode[2] != 32) return false;
  if (mode[3] == 0) return true;
  const auto& list = m_aDepthCaps[mode[2] == 16 ? 0 : 1].resolutions;
  return std::find(list.begin(), list.end(), std::make_pair(mode[0], mode[1])) != list.end();
}

// Leaves an available mode alone; otherwise it overwrites the first three values with each
// fallback in turn until one passes. mode[3] is kept, so with 0 there the first fallback, 800x600
// at 32 bits, is taken at once.
void GameSettingsMgr::FindAvailableDisplayMode(u32* mode) {
  if (IsDisplayModeAvailable(mode)) return;
  static const u32 kFallbacks[][3] = {{800, 600, 32}, {640, 480, 32}, {640, 480, 16}};
  for (const auto& f : kFallbacks) {
    mode[0] = f[0];
    mode[1] = f[1];
    mode[2] = f[2];
    if (IsDisplayModeAvailable(mode)) return;
  }
  // Reached when no fallback passed; mode then still holds the last one tried, 640x480 at 16 bits.
  APP_SetErrorCode(1001);
  LOG_Printf("[Fatal] GameSettingsMgr::FindAvailableDisplayMode() - Unable to find a display mode\n");
}

u32 GameSettingsMgr::GetResolutionCount(int depth) const {
  return depth == 0 || depth == 1 ? static_cast<u32>(m_aDepthCaps[depth].resolutions.size()) : 0;
}

void GameSettingsMgr::GetResolution(int index, int depth, u32* out) const {
  // On a bad depth or index, out is left unchanged, so the caller should not count on it being
  // filled. The sign is tested before the cast, which would turn -1 into a huge number.
  if ((depth != 0 && depth != 1) || index < 0 || static_cast<u32>(index) >= GetResolutionCount(depth)) return;
  const auto& r = m_aDepthCaps[depth].resolutions[static_cast<size_t>(index)];
  out[0] = r.first;
  out[1] = r.second;
  out[2] = depth == 0 ? 16 : 32;
}

bool GameSettingsMgr::IsTextureFormatSupported(u32 format) const {
  // Any colour depth other than 16 is looked up in the 32-bit list.
  return Contains(m_aDepthCaps[m_ColorDepth == 16 ? 0 : 1].textureFormats, format);
}
