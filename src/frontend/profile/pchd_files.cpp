// Profile files (a header and checksummed settings chunks), saved-game files
// and the save list of the current profile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "app/app.h"
#include "base/clock/engine_clock.h"
#include "base/crc/crc32.h"
#include "base/input/input.h"
#include "base/log/log.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/profile/memory_buffer.h"
#include "frontend/profile/pchd_io.h"
#include "frontend/profile/profile.h"
#include "frontend/settings/settings.h"
#include "platform/crt.h"
#include "platform/path.h"

namespace {

constexpr char kProfileMagic[4] = {'J', 'I', 'X', '4'};
constexpr char kSaveMagic[4] = {'S', 'A', 'V', '4'};
// The ids are bits of the mask as well as the tags in the file. Chunks are written in this order,
// but the reader goes by id and does not depend on it.
constexpr u32 kChunkIds[4] = {PCHD_kChunkInput, PCHD_kChunkVideo, PCHD_kChunkAudio, PCHD_kChunkGame};

// Outcome of the last save or load. 0 means no error; saving sets 1 for a failure and 2 when the
// file may not be written; loading sets 3 when the file cannot be found or read and 4 when its
// content is invalid.
u32 g_status = 0;
// Per entry: 0 is cleared, 1 is success and 2 is failure.
u32 g_lastResults[6] = {0, 1, 1, 0, 1, 1};
i32 g_saveInfo = 0;

// The save list: null slots are forgotten entries. No list while null.
using SaveList = std::vector<std::unique_ptr<PCHD_tdst_SaveEntry>>;
std::unique_ptr<SaveList> g_saveList;

// Numbers are stored byte by byte, lowest first, so the files do not depend on the byte order of
// the machine: 0x1234 becomes 34 12.
void PutU16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void PutU32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
u16 GetU16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
// Each byte is widened to u32 before the shift; a top byte of 0x80 or more would not fit a signed
// int when shifted by 24.
u32 GetU32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }

// Fixed layout of 36 bytes: magic at 0, value at 4, play time at 8, eight 16-bit time fields from
// 12 to 27, checksum at 28 and size at 32. DecodeSaveHeader reads the same offsets, so both must
// change together.
void EncodeSaveHeader(const PCHD_tdst_SaveHeader& h, u8* out) {
  std::memcpy(out, h.ac_Magic, 4);
  PutU32(out + 4, h.ul_Value);
  PutU32(out + 8, h.ul_PlayTime);
  const u16 time[8] = {h.st_Time.uw_Year,   h.st_Time.uw_Month,  h.st_Time.uw_DayOfWeek, h.st_Time.uw_Day,
                       h.st_Time.uw_Hour,   h.st_Time.uw_Minute, h.st_Time.uw_Second,    h.st_Time.uw_Milliseconds};
  for (int i = 0; i < 8; ++i) PutU16(out + 12 + 2 * i, time[i]);
  PutU32(out + 28, h.ul_Crc);
  PutU32(out + 32, h.ul_Size);
}

PCHD_tdst_SaveHeader DecodeSaveHeader(const u8* in) {
  PCHD_tdst_SaveHeader h;
  std::memcpy(h.ac_Magic, in, 4);
  h.ul_Value = GetU32(in + 4);
  h.ul_PlayTime = GetU32(in + 8);
  u16 time[8];
  for (int i = 0; i < 8; ++i) time[i] = GetU16(in + 12 + 2 * i);
  h.st_Time = {time[0], time[1], time[2], time[3], time[4], time[5], time[6], time[7]};
  h.ul_Crc = GetU32(in + 28);
  h.ul_Size = GetU32(in + 32);
  return h;
}

// Seconds and milliseconds come from one clock reading, so they belong together. tm counts years
// from 1900 and months from 0, hence the additions: a tm_mon of 0 is stored as 1.
PCHD_tdst_SystemTime LocalTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  const std::time_t seconds = ts.tv_sec;
  localtime_r(&seconds, &local);
  return {static_cast<u16>(local.tm_year + 1900), static_cast<u16>(local.tm_mon + 1),
          static_cast<u16>(local.tm_wday),        static_cast<u16>(local.tm_mday),
          static_cast<u16>(local.tm_hour),        static_cast<u16>(local.tm_min),
          static_cast<u16>(local.tm_sec),         static_cast<u16>(ts.tv_nsec / 1000000)};
}

// The index-th entry that was not forgotten, or null.
std::unique_ptr<PCHD_tdst_SaveEntry>* SaveSlot(u32 index) {
  if (!g_saveList) return nullptr;
  for (std::unique_ptr<PCHD_tdst_SaveEntry>& slot : *g_saveList) {
    if (slot == nullptr) continue;
    if (index == 0) return &slot;
    --index;
  }
  return nullptr;
}

void AddSaveFileCallback(const char* path) { PCHD_AddSaveFile(path); }

}  // namespace

// --- Profile files -----------------------------------------------------------

bool PCHD_WriteChunks(int file, u32 mask) {
  MemoryWriteBuffer buffer;
  for (u32 id : kChunkIds) {
    if (mask & id) {
      switch (id) {
        case PCHD_kChunkInput: INO_GetManager()->SaveData(buffer); break;
        case PCHD_kChunkVideo:
          if (APP_gp_GameSettings) APP_gp_GameSettings->SaveVideoData(buffer, mask == 6);
          break;
        case PCHD_kChunkAudio:
          if (APP_gp_GameSettings) APP_gp_GameSettings->SaveAudioData(buffer);
          break;
        default:
          if (APP_gp_GameSettings) APP_gp_GameSettings->SaveGameSettingsData(buffer);
          break;
      }
      u8 header[PCHD_kChunkHeaderSize];
      PutU32(header, id);
      // Without a settings object the buffer is empty and the chunk gets a size of 0, which
      // PCHD_ParseChunks skips.
      PutU32(header + 4, buffer.Used());
      PutU32(header + 8, CRC32::Compute(buffer.Data(), buffer.Used()));
      if (!pchd::WriteAll(file, header, sizeof header)) return false;
      if (!pchd::WriteAll(file, buffer.Data(), buffer.Used())) return false;
    }
    buffer.Rewind();
  }
  return true;
}

bool PCHD_SaveProfileFile(const char* path, const char16_t* name, u32 mask) {
  const int file = pchd::CreateForWrite(path);
  if (file < 0) {
    LOG_Printf("[Error] PCHD_SaveProfileFile() - Unable to create the profile file [%u]\n",
               static_cast<u32>(errno));
    return false;
  }
  // Zeroed first, so a short or null name leaves the rest of the name field as zeros.
  u8 header[PCHD_kProfileHeaderSize] = {};
  std::memcpy(header, kProfileMagic, 4);
  for (u32 i = 0; name != nullptr && i < PCHD_kMaxNameLength && name[i] != 0; ++i) PutU16(header + 4 + 2 * i, name[i]);
  // The chunks are written only if the header was; the file is closed in either case.
  bool ok = pchd::WriteAll(file, header, sizeof header) && PCHD_WriteChunks(file, mask);
  close(file);
  return ok;
}

// Expects the file to stand just behind the profile header, where PCHD_LoadProfileFile leaves it.
// Chunks are loaded as they are read, so when a later one is bad, the settings from the earlier
// ones have already been taken over.
bool PCHD_ParseChunks(int file, u32 mask) {
  struct stat st;
  if (fstat(file, &st) != 0) return false;
  const u64 fileSize = static_cast<u64>(st.st_size);
  // A file with no chunks is valid and changes nothing.
  if (fileSize <= PCHD_kProfileHeaderSize) return true;
  MemoryReadBuffer buffer;
  u64 position = PCHD_kProfileHeaderSize;
  do {
    u8 header[PCHD_kChunkHeaderSize];
    if (pchd::ReadAll(file, header, sizeof header) != i64(sizeof header)) {
      LOG_Printf("[Error] PCHD_ParseChunks() - Error while reading a chunk header\n");
      return false;
    }
    const u32 id = GetU32(header);
    const u32 size = GetU32(header + 4);
    // The position is where this chunk ends. It is kept in 64 bits, so a huge size from the file
    // cannot wrap and pass the check below.
    position += PCHD_kChunkHeaderSize + u64(size);
    // In a do-while loop, continue goes to the condition, so an empty chunk at the very end
    // finishes the loop normally.
    if (size == 0) continue;
    // A size beyond the end of the file cannot be read whole: refused before
    // anything is allocated for it.
    if (position > fileSize) {
      LOG_Printf("[Error] PCHD_ParseChunks() - Chunk is not valid\n");
      return false;
    }
    std::vector<u8> block(size);
    const i64 got = pchd::ReadAll(file, block.data(), size);
    if (got < 0) {
      LOG_Printf("[Error] PCHD_ParseChunks() - Error while reading a chunk\n");
      return false;
    }
    // The checksum covers the chunk's data only, not its id and size.
    if (static_cast<u64>(got) != size || CRC32::Compute(block.data(), size) != GetU32(header + 8)) {
      LOG_Printf("[Error] PCHD_ParseChunks() - Chunk is not valid\n");
      return false;
    }
    buffer.SetData(block.data(), size);
    // The mask is tested after reading and checking, so the file moves on to the next header, and
    // damage in a chunk that was not asked for still fails the load.
    if (!(mask & id)) continue;
    switch (id) {
      case PCHD_kChunkInput: INO_GetManager()->LoadData(buffer); break;
      case PCHD_kChunkVideo:
        if (APP_gp_GameSettings) APP_gp_GameSettings->LoadVideoData(buffer);
        break;
      case PCHD_kChunkAudio:
        if (APP_gp_GameSettings) APP_gp_GameSettings->LoadAudioData(buffer);
        break;
      case PCHD_kChunkGame:
        if (APP_gp_GameSettings) APP_gp_GameSettings->LoadGameSettingsData(buffer);
        break;
      default: break;  // unknown ids are only checked
    }
  } while (position < fileSize);
  return true;
}

bool PCHD_LoadProfileFile(const char* path, u32 mask) {
  const int file = pchd::OpenForRead(path);
  if (file < 0) {
    LOG_Printf("[Error] PCHD_LoadProfileFile() - Unable to open the profile file\n");
    return false;
  }
  u8 header[PCHD_kProfileHeaderSize];
  const i64 got = pchd::ReadAll(file, header, sizeof header);
  bool ok = false;
  if (got < 0) {
    LOG_Printf("[Error] PCHD_LoadProfileFile() - Unable to read the profile file header\n");
  } else if (got != i64(sizeof header) || std::memcmp(header, kProfileMagic, 4) != 0) {
    LOG_Printf("[Error] PCHD_LoadProfileFile() - Invalid profile file\n");
  } else if (!PCHD_ParseChunks(file, mask)) {
    LOG_Printf("[Error] PCHD_LoadProfileFile() - Error while reading the file\n");
  } else {
    ok = true;
  }
  close(file);
  return ok;
}

// --- Save list ---------------------------------------------------------------

void PCHD_BuildSaveList() {
  // An existing list is kept as it is; PCHD_FreeSaveList must come first to get a new scan of the
  // folder.
  if (g_saveList) return;
  // Created before the scan, because PCHD_AddSaveFile adds nothing while there is no list. Without
  // a current profile the list exists but is empty.
  g_saveList = std::make_unique<SaveList>();
  const PCHD_tdst_ProfileEntry* profile = PCHD_GetCurrentProfile();
  if (profile == nullptr) return;
  char pattern[32];
  // Gives "Save*.SAV", which fits the names that PCHD_SaveGame makes.
  plat::Format(pattern, sizeof pattern, "%s*%s", "Save", ".SAV");
  PCHD_ForEachFile(profile->sz_Folder, pattern, AddSaveFileCallback);
}

// Reads only the header. A file that cannot be read, has another magic or another data size is
// left out without a message. The checksum is not tested until PCHD_LoadGame.
void PCHD_AddSaveFile(const char* path) {
  if (!g_saveList) return;
  const int file = pchd::OpenForRead(path);
  if (file < 0) return;
  u8 bytes[PCHD_kSaveHeaderSize];
  const i64 got = pchd::ReadAll(file, bytes, sizeof bytes);
  close(file);
  if (got != i64(sizeof bytes)) return;
  const PCHD_tdst_SaveHeader header = DecodeSaveHeader(bytes);
  if (std::memcmp(header.ac_Magic, kSaveMagic, 4) != 0 || header.ul_Size != PCHD_kSaveDataSize) return;
  auto entry = std::make_unique<PCHD_tdst_SaveEntry>();
  entry->st_Header = header;
  plat::CopyString(entry->sz_Path, sizeof entry->sz_Path, path);
  g_saveList->push_back(std::move(entry));
}

// Counts live entries just as SaveSlot does, so the valid indexes run from 0 to this count minus
// one.
u32 PCHD_GetSaveCount() {
  u32 n = 0;
  if (g_saveList) {
    for (const auto& e : *g_saveList) n += e != nullptr ? 1 : 0;
  }
  return n;
}

// Each output may be null. For an unknown index the outputs are not written, so callers should set
// them beforehand.
void PCHD_GetSaveEntry(u32 index, u32* value, u32* playTime, PCHD_tdst_SystemTime* time) {
  auto* slot = SaveSlot(index);
  if (slot == nullptr) return;
  const PCHD_tdst_SaveHeader& h = (*slot)->st_Header;
  if (value) *value = h.ul_Value;
  if (playTime) *playTime = h.ul_PlayTime;
  if (time) *time = h.st_Time;
}

bool PCHD_DeleteSave(u32 index) {
  auto* slot = SaveSlot(index);
  if (slot == nullptr) return false;
  // The path belongs to the entry, so the file is removed before PCHD_ForgetSave destroys the
  // entry.
  std::remove(plat::ResolvePath((*slot)->sz_Path).c_str());
  PCHD_ForgetSave(index);
  return true;
}

// The slot is emptied, not erased, and the file stays. Later entries move down by one index, so
// indexes held by a caller are out of date afterwards.
void PCHD_ForgetSave(u32 index) {
  auto* slot = SaveSlot(index);
  if (slot == nullptr) return;
  slot->reset();
}

void PCHD_FreeSaveList() {
  g_saveList.reset();
}

// --- Saving and loading games -------------------------------------------------

i32 PCHD_SaveGame(i32 slot, u32 headerValue, const u8* data, u32 size) {
  g_status = 0;
  if (PCMenu_gp_Manager) PCMenu_gp_Manager->m_bSaveRequested = 0;
  char path[PCHD_kPathSize];
  if (slot != -1) {
    // Only a saved game of the list can be overwritten.
    auto* entry = slot >= 0 ? SaveSlot(static_cast<u32>(slot)) : nullptr;
    if (entry == nullptr) {
      PCHD_FreeSaveList();
      g_status = 1;
      return 0;
    }
    // Copied because the list, and the entry's path with it, is freed before the path is last
    // used.
    plat::CopyString(path, sizeof path, (*entry)->sz_Path);
  }
  const PCHD_tdst_ProfileEntry* profile = PCHD_GetCurrentProfile();
  if (profile == nullptr || !PCHD_ResolveProfile(profile->wsz_Name)) {
    PCHD_FreeSaveList();
    g_status = 1;
    return 0;
  }
  if (slot == -1) {
    // Takes the lowest number whose file cannot be opened: with Save0 and Save2 present, the new
    // file is Save1.
    for (u32 n = 0;; ++n) {
      plat::Format(path, sizeof path, "%s\\%s%u%s", profile->sz_Folder, "Save", n, ".SAV");
      const int probe = pchd::OpenForRead(path);
      if (probe < 0) break;
      close(probe);
    }
  }
  const int file = pchd::CreateForWrite(path);
  if (file < 0) {
    // errno is read before the log call, which may change it.
    const bool readOnly = errno == EACCES || errno == EROFS || errno == EPERM;
    LOG_Printf("[Error] PCHD_SaveGame() - Unable to create the file ('%s')\n", path);
    PCHD_FreeSaveList();
    g_status = readOnly ? 2 : 1;
    return 0;
  }
  PCHD_tdst_SaveHeader header;
  std::memcpy(header.ac_Magic, kSaveMagic, 4);
  header.ul_Value = headerValue;
  header.ul_PlayTime = static_cast<u32>(TIM_GetPlayTime());
  header.st_Time = LocalTime();
  header.ul_Crc = CRC32::Compute(data, size);
  // PCHD_AddSaveFile lists only files whose size here is PCHD_kSaveDataSize; a save of another
  // size would be written but not listed.
  header.ul_Size = size;
  u8 bytes[PCHD_kSaveHeaderSize];
  EncodeSaveHeader(header, bytes);
  const char* failure = nullptr;
  if (!pchd::WriteAll(file, bytes, sizeof bytes)) {
    failure = "[Error] PCHD_SaveGame() - Unable to write the file header ('%s')\n";
  } else if (!pchd::WriteAll(file, data, size)) {
    failure = "[Error] PCHD_SaveGame() - Unable to write the file data ('%s')\n";
  }
  close(file);
  PCHD_FreeSaveList();
  if (failure != nullptr) {
    // The message is used as the format string, so each one must keep exactly one '%s' for the
    // path.
    LOG_Printf(failure, path);
    // A partly written file is removed after it has been closed, so no broken save stays in the
    // folder.
    std::remove(plat::ResolvePath(path).c_str());
    g_status = 1;
    return 0;
  }
  LOG_Printf("PCHD_SaveGame() - Game saved ('%s')\n", path);
  g_status = 0;
  return 1;
}

// buffer must hold size bytes. The checksum can only be tested after reading, so the buffer may
// have been overwritten even when 0 is returned. As in PCHD_SaveGame, the save list is freed on
// every path.
i32 PCHD_LoadGame(i32 slot, u8* buffer, u32 size) {
  g_status = 0;
  if (PCMenu_gp_Manager) PCMenu_gp_Manager->m_bLoadRequested = 0;
  auto* entry = slot >= 0 ? SaveSlot(static_cast<u32>(slot)) : nullptr;
  if (entry == nullptr) {
    // No such saved game: nothing is opened.
    PCHD_FreeSaveList();
    g_status = 3;
    return 0;
  }
  char path[PCHD_kPathSize];
  plat::CopyString(path, sizeof path, (*entry)->sz_Path);
  const int file = pchd::OpenForRead(path);
  if (file < 0) {
    LOG_Printf("[Error] PCHD_LoadGame() - Unable to open '%s'\n", path);
    PCHD_FreeSaveList();
    g_status = 3;
    return 0;
  }
  u8 bytes[PCHD_kSaveHeaderSize];
  const char* failure = nullptr;
  u32 status = 0;
  if (pchd::ReadAll(file, bytes, sizeof bytes) != i64(sizeof bytes)) {
    failure = "[Error] PCHD_LoadGame() - Error while reading the file header ('%s')\n";
    status = 3;
  } else if (const PCHD_tdst_SaveHeader h = DecodeSaveHeader(bytes); std::memcmp(h.ac_Magic, kSaveMagic, 4) != 0) {
    failure = "[Error] PCHD_LoadGame() - Invalid save game file ('%s')\n";
    status = 4;
  } else if (h.ul_Size != size) {
    failure = "[Error] PCHD_LoadGame() - Invalid game data size ('%s')\n";
    status = 4;
  } else if (pchd::ReadAll(file, buffer, size) != i64(size)) {
    failure = "[Error] PCHD_LoadGame() - Error while reading the saved buffer ('%s')\n";
    status = 3;
  } else if (CRC32::Compute(buffer, size) != h.ul_Crc) {
    failure = "[Error] PCHD_LoadGame() - Invalid game data ('%s')\n";
    status = 4;
  }
  close(file);
  PCHD_FreeSaveList();
  if (failure != nullptr) {
    LOG_Printf(failure, path);
    g_status = status;
    return 0;
  }
  LOG_Printf("PCHD_LoadGame() - Game loaded ('%s')\n", path);
  return 1;
}

u32 PCHD_GetStatus() { return g_status; }

// Only entries 0 and 3 are cleared; the others keep their last result.
void PCHD_ClearLastResults() {
  g_lastResults[0] = 0;
  g_lastResults[3] = 0;
}

void PCHD_SetLastResult(i32 index, i32 ok) {
  if (index < 0 || index >= 6) return;
  // Failure is stored as 2, which keeps it apart from the 0 of a cleared entry.
  g_lastResults[index] = ok != 0 ? 1 : 2;
}

i32 PCHD_GetLastResult(i32 index) {
  // An index out of range gives 0, the same as a cleared entry.
  return index >= 0 && index < 6 ? static_cast<i32>(g_lastResults[index]) : 0;
}

void PCHD_SetSaveInfo(i32 progress) { g_saveInfo = progress; }
i32 PCHD_GetSaveInfo() { return g_saveInfo; }
