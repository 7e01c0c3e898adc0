/*
 * Builds text and binary files in memory and returns their bytes as strings. The text side turns
 * sections into lines, and the two demo functions feed it fixed tables. The binary side appends
 * little-endian numbers through Put16 and Put32; ProfileFile and SaveFile take size and checksum
 * from the data unless the caller sets them, so a header can be made to disagree with its data.
 */
#include "frontend/frontend_writer.h"

namespace fetool {

std::string LocalSettingsText(const std::vector<LocalSection>& sections, const std::string& eol) {
  std::string out;
  for (const LocalSection& s : sections) {
    out += "[" + s.name + "]" + eol;
    // Nothing is escaped and repeated keys are all kept in order; a value containing eol would
    // split into two lines.
    for (const auto& [key, value] : s.values) out += key + "=" + value + eol;
  }
  return out;
}

std::string DemoLocalSettings() {
  return "; Local texts of the demo game\r\n" +
         LocalSettingsText({{"General", {{"Language", "English"}, {"Region", "EMEA"}}},
                            {"P_MainMenu", {{"Version", "Demo 1.0"}}},
                            {"Messages", {{"SafeMode", "The last run crashed. Start in safe mode?"}}},
                            {"Keys", {{"IOD_0_57", "Space"}, {"IOD_1_0", "LMB"}}},
                            {"KeysLong", {{"IOD_0_57", "Space bar"}, {"IOD_1_0", "Left mouse button"}}}});
}

std::string DemoHardwareIni() {
  // Resolutions is a flat run of width, height, depth triples. Each name in AdapterFormats has a
  // section of the same name below, so rename both together.
  return IniText({{"VIDEO",
                   {{"Resolutions", "800,600,16,800,600,32,1024,768,16,1024,768,32"},
                    {"AdapterFormats", "D3DFMT_R5G6B5,D3DFMT_X8R8G8B8"}}},
                  {"D3DFMT_R5G6B5",
                   {{"TextureFormats", "D3DFMT_R5G6B5,D3DFMT_A1R5G5B5,D3DFMT_DXT1,D3DFMT_DXT3,D3DFMT_DXT5"},
                    {"RenderTargets", "D3DFMT_R5G6B5"},
                    {"BufferDepths", "D3DFMT_D16"}}},
                  {"D3DFMT_X8R8G8B8",
                   {{"TextureFormats", "D3DFMT_A8R8G8B8,D3DFMT_X8R8G8B8,D3DFMT_R5G6B5,D3DFMT_DXT1,D3DFMT_DXT3,D3DFMT_DXT5"},
                    {"RenderTargets", "D3DFMT_A8R8G8B8,D3DFMT_R5G6B5"},
                    {"BufferDepths", "D3DFMT_D24S8,D3DFMT_D16"}}},
                  {"CAPS",
                   {{"NonPow2Textures", "1"}, {"StreamsCount", "8"}, {"PixelFog", "1"}, {"FogRange", "1"},
                    {"VertexFog", "1"}, {"CanStretchRect", "1"}, {"MaxVertexShaderConst", "256"},
                    {"AllowDisableVSync", "1"}}}});
}

namespace {

void Put16(std::string& out, u32 v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, u32 v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

u32 Crc(const std::string& bytes) {
  u32 c = 0xFFFFFFFFu;
  // Reading unsigned bytes stops values from 0x80 up being sign-extended into the register's upper
  // bits. Empty input returns 0xFFFFFFFF.
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ ((c & 1) ? 0xEDB88320u : 0);
  }
  return c;
}

std::string ProfileFile(const std::u16string& name, const std::vector<ProfileChunk>& chunks) {
  std::string out = "JIX4";
  // Eleven units go out and the last is 0: twelve characters are cut to ten, and "AB" is followed
  // by nine zeros.
  for (size_t i = 0; i < 11; ++i) Put16(out, i < name.size() && i < 10 ? name[i] : 0);
  for (const ProfileChunk& c : chunks) {
    Put32(out, c.id);
    Put32(out, c.setSize ? c.size : static_cast<u32>(c.data.size()));
    Put32(out, c.setCrc ? c.crc : Crc(c.data));
    out += c.data;
  }
  return out;
}

std::string SaveFile(const SaveGame& save) {
  // A short magic is padded, so "AB" becomes 41 42 00 00. The CRC precedes the size below, the
  // reverse of a profile chunk.
  std::string out = save.magic.substr(0, 4);
  out.resize(4, '\0');
  Put32(out, save.value);
  Put32(out, save.playTime);
  for (u16 t : save.time) Put16(out, t);
  Put32(out, save.setCrc ? save.crc : Crc(save.data));
  Put32(out, save.setSize ? save.size : static_cast<u32>(save.data.size()));
  return out + save.data;
}

}  // namespace fetool
