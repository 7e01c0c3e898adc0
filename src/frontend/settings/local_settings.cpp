// "jix4pclocal.dat": sections of key = value lines.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "base/datapack/pc_pack_file.h"
#include "base/log/log.h"
#include "frontend/settings/settings.h"
#include "platform/crt.h"
#include "platform/path.h"

namespace {

// Parses sections of key = value text into nested string maps and answers lookups in them. Load
// fetches the bytes from the data pack or from disk, ProcessText cuts them into lines, and
// ProcessLine files each pair under the section that the last header selected. The language,
// region, wide and key-name getters go through Get. Wide texts and key names are returned in
// buffers shared by the whole process, so a caller copies a result it wants to keep.
constexpr const char* kFileName = "jix4pclocal.dat";
// A blank instead of null lets callers use the result untested; empty values are stored as the
// same blank.
constexpr const char* kMissing = " ";

char16_t g_wide[PCLocalSettings::kWideSize];
char g_keyName[PCLocalSettings::kKeyNameSize];
char16_t g_keyNameWide[PCLocalSettings::kWideSize];

// Blanks (the character 32 only) off both ends.
std::string Trim(const char* begin, const char* end) {
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  return std::string(begin, end);
}

// Bytes as Latin-1 code points, at most size - 1 of them, terminated.
void Widen(const char* text, char16_t* out, u32 size) {
  u32 n = 0;
  // The unsigned cast keeps byte 0xE9 at 0x00E9, where a signed char would widen to 0xFFE9.
  for (; text[n] != 0 && n + 1 < size; ++n) out[n] = static_cast<unsigned char>(text[n]);
  out[n] = 0;
}

}  // namespace

PCLocalSettings::PCLocalSettings() = default;
PCLocalSettings::~PCLocalSettings() = default;

bool PCLocalSettings::Load() {
  std::vector<char> text;
  // An open pack is the sole source: a file absent from it fails without a look on disk.
  if (PCPackFile* pack = APP_GetDataPack()) {
    PCPackFileData* file = pack->ReadFile(kFileName);
    if (file == nullptr) return false;
    text.assign(file->data, file->data + file->size);
    file->Release();
  } else {
    FILE* f = std::fopen(plat::ResolvePath(kFileName).c_str(), "rb");
    if (f == nullptr) return false;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.insert(text.end(), chunk, chunk + n);
    std::fclose(f);
  }
  ProcessText(text.data(), static_cast<u32>(text.size()));
  // The section pointer matters only while parsing; cleared, it makes later key lines wait for a
  // new header.
  m_pCurrentSection = nullptr;
  LOG_Printf("Version: %s\n", Get("P_MainMenu", "Version"));
  return true;
}

void PCLocalSettings::ProcessText(const char* text, u32 length) {
  // The text ends at its first NUL as a terminated string would.
  const char* end = static_cast<const char*>(std::memchr(text, 0, length));
  if (end == nullptr) end = text + length;
  char line[kLineSize];
  const char* p = text;
  while (p < end) {
    const char* stop = p;
    while (stop < end && *stop != '\n' && *stop != '\r') ++stop;
    // A longer line keeps what fits in the line buffer.
    const size_t n = std::min<size_t>(static_cast<size_t>(stop - p), kLineSize - 1);
    // ProcessLine needs a terminated string, hence the copy. Of a 3000-character line the first
    // 2047 are kept and the rest is skipped.
    std::memcpy(line, p, n);
    line[n] = 0;
    ProcessLine(line);
    p = stop;
    // For CR LF the LF then yields an empty line, which ProcessLine ignores.
    if (p < end) ++p;  // one LF or CR
  }
}

void PCLocalSettings::ProcessLine(const char* line) {
  if (line[0] == ';') return;
  const char* open = std::strchr(line, '[');
  const char* close = std::strrchr(line, ']');
  if (open != nullptr && close != nullptr && close > open + 1) {
    // A repeated header reopens its section. Map nodes stay put, so the pointer survives later
    // insertions.
    m_pCurrentSection = &m_Sections[Trim(open + 1, close)];
    return;
  }
  if (m_pCurrentSection == nullptr) return;
  // The first '=' splits the line, so "A = b=c" gives key "A" and value "b=c".
  const char* equals = std::strchr(line, '=');
  if (equals == nullptr) return;
  std::string key = Trim(line, equals);
  if (key.empty()) return;
  std::string value = Trim(equals + 1, equals + std::strlen(equals));
  if (value.empty()) value = " ";
  // The first insertion wins here, which exposes a duplicate; the later value then replaces it.
  auto [it, added] = m_pCurrentSection->try_emplace(key, value);
  if (!added) {
    LOG_Printf("[Warning] PCLocalSettings::ProcessLine() - Key '%s' is already defined\n", key.c_str());
    it->second = value;
  }
}

// Uses find so that a lookup adds no entry. The pointer leads into the map and holds until that
// key's value changes.
const char* PCLocalSettings::Get(const char* section, const char* key) {
  auto s = m_Sections.find(section);
  if (s == m_Sections.end()) return kMissing;
  auto k = s->second.find(key);
  return k == s->second.end() ? kMissing : k->second.c_str();
}

const char16_t* PCLocalSettings::GetWide(const char* section, const char* key) {
  Widen(Get(section, key), g_wide, kWideSize);
  return g_wide;
}

i32 PCLocalSettings::GetLanguage() {
  static const char* const kLanguages[] = {"English", "French", "German", "Spanish", "Italian"};
  const char* value = Get("General", "Language");
  for (i32 i = 0; i < 5; ++i) {
    if (plat::StrICmp(value, kLanguages[i]) == 0) return i;
  }
  return 0;
}

i32 PCLocalSettings::GetRegion() {
  const char* value = Get("General", "Region");
  if (plat::StrICmp(value, "EMEA") == 0) return 0;
  if (plat::StrICmp(value, "NA") == 0) return 1;
  return 0;
}

const char* PCLocalSettings::GetKeyName(u8 device, u8 key, bool shortForm) {
  if (device == 255) {
    plat::CopyString(g_keyName, sizeof g_keyName, kMissing);
    return g_keyName;
  }
  char name[32];
  // Devices from 3 up share the names of device 2: device 5, key 30 looks up "IOD_2_30".
  plat::Format(name, sizeof name, "IOD_%u_%u", static_cast<u32>(device >= 3 ? 2 : device), static_cast<u32>(key));
  // A longer name keeps what fits in the buffer.
  plat::CopyString(g_keyName, sizeof g_keyName, Get(shortForm ? "Keys" : "KeysLong", name));
  // Limits long forms to 15 characters: a 20-character name keeps 13 and gains two dots.
  if (!shortForm && std::strlen(g_keyName) > 15) plat::CopyString(g_keyName + 13, 3, "..");
  return g_keyName;
}

const char16_t* PCLocalSettings::GetKeyNameWide(u8 device, u8 key, bool shortForm) {
  Widen(GetKeyName(device, key, shortForm), g_keyNameWide, kWideSize);
  return g_keyNameWide;
}

void PCLocalSettings::Set(const char* section, const char* key, const char* value) {
  std::string& stored = m_Sections[section][key];
  stored = value != nullptr && value[0] != 0 ? value : " ";
}
