// Player profiles and saved games: the profile files with their checksummed
// settings chunks, the saved-game files, the save list of the current
// profile, the profile list and the default and safe-mode profiles.
//
// Every path is Windows-style ('\' separators) and starts from the
// executable's folder; it is resolved by the platform layer when a file is
// opened.
#pragma once
#include <cstddef>

#include "platform/types.h"

class MemoryReadBuffer;
class MemoryWriteBuffer;

// Chunk ids of the profile file; a set of them is their OR.
constexpr u32 PCHD_kChunkInput = 1;
constexpr u32 PCHD_kChunkVideo = 2;
constexpr u32 PCHD_kChunkAudio = 4;
constexpr u32 PCHD_kChunkGame = 8;
constexpr u32 PCHD_kProfileHeaderSize = 26;
constexpr u32 PCHD_kChunkHeaderSize = 12;
constexpr u32 PCHD_kSaveHeaderSize = 36;
// The one size of game-state block the save list accepts.
constexpr u32 PCHD_kSaveDataSize = 36220;
constexpr u32 PCHD_kMaxNameLength = 10;
constexpr u32 PCHD_kPathSize = 260;

// The local time of a save as the original system kept it.
struct PCHD_tdst_SystemTime {
  u16 uw_Year;
  u16 uw_Month;
  u16 uw_DayOfWeek;  // 0 Sunday
  u16 uw_Day;
  u16 uw_Hour;
  u16 uw_Minute;
  u16 uw_Second;
  u16 uw_Milliseconds;
};
static_assert(sizeof(PCHD_tdst_SystemTime) == 16);

// The 36-byte header of a saved-game file (little-endian on disk).
struct PCHD_tdst_SaveHeader {
  char ac_Magic[4];  // "SAV4"
  u32 ul_Value;      // the caller's value (the save point's progress)
  u32 ul_PlayTime;   // seconds
  PCHD_tdst_SystemTime st_Time;
  u32 ul_Crc;   // of the data block
  u32 ul_Size;  // of the data block
};
static_assert(sizeof(PCHD_tdst_SaveHeader) == PCHD_kSaveHeaderSize);

struct PCHD_tdst_SaveEntry {
  PCHD_tdst_SaveHeader st_Header;
  char sz_Path[PCHD_kPathSize];
};

// A known profile: its name (at most 10 characters) and its folder.
struct PCHD_tdst_ProfileEntry {
  char16_t wsz_Name[PCHD_kMaxNameLength + 1];
  char sz_Folder[256];
};

// Profile files.
bool PCHD_SaveProfileFile(const char* path, const char16_t* name, u32 mask);
bool PCHD_WriteChunks(int file, u32 mask);
bool PCHD_LoadProfileFile(const char* path, u32 mask);
bool PCHD_ParseChunks(int file, u32 mask);

// The save list of the current profile. Entries are addressed by their
// index among the entries not forgotten.
void PCHD_BuildSaveList();
void PCHD_AddSaveFile(const char* path);
u32 PCHD_GetSaveCount();
void PCHD_GetSaveEntry(u32 index, u32* value, u32* playTime, PCHD_tdst_SystemTime* time);
bool PCHD_DeleteSave(u32 index);
void PCHD_ForgetSave(u32 index);
void PCHD_FreeSaveList();

// Saved games of the current profile. Slot -1 writes a new save file; the
// data is written behind the save header carrying the header value. 1
// written, 0 failed (the status word says why).
i32 PCHD_SaveGame(i32 slot, u32 headerValue, const u8* data, u32 size);
// Reads the data block of save slot into buffer; 1 read, 0 failed.
i32 PCHD_LoadGame(i32 slot, u8* buffer, u32 size);
// 0 no error, 1 save failed, 2 read-only file, 3 read error, 4 invalid file.
u32 PCHD_GetStatus();
// The save layer's result array (0 none, 1 success, 2 failure); entry 0 is
// the last save, entry 3 the last load.
void PCHD_ClearLastResults();
void PCHD_SetLastResult(i32 index, i32 ok);
i32 PCHD_GetLastResult(i32 index);
// The progress number the save pages show for the game in progress.
void PCHD_SetSaveInfo(i32 progress);
i32 PCHD_GetSaveInfo();

// Paths. The results live in buffers that the next call overwrites.
const char* PCHD_GetProfilesFolder();
// Null when the name cannot name a folder inside the profiles folder.
const char* PCHD_GetProfileFolder(const char16_t* name);
bool PCHD_CreateProfileFolder(const char16_t* name);
// Calls callback with "folder\name" for every file (not folder) of folder
// whose name matches pattern ('*' and '?', any letter case); -1 when none
// does, else 0.
i32 PCHD_ForEachFile(const char* folder, const char* pattern, void (*callback)(const char* path));
// The folder name of a profile name: Latin-1 bytes, at most 10. False when
// the name is empty or would leave the profiles folder (a separator, "." or
// "..").
bool PCHD_ProfileFolderName(const char16_t* name, char* out, size_t size);

// The profile list and the current profile.
void PCHD_BuildProfileList();
PCHD_tdst_ProfileEntry* PCHD_FindProfile(const char16_t* name);
bool PCHD_ProfileExists(const char16_t* name);
u32 PCHD_GetProfileCount();
// The profile at that place of the list (folder order), null past its end.
PCHD_tdst_ProfileEntry* PCHD_GetProfileEntry(u32 index);
PCHD_tdst_ProfileEntry* PCHD_GetCurrentProfile();
bool PCHD_SetCurrentProfile(const char16_t* name);

// Profile operations.
i32 PCHD_CreateNewProfile(const char16_t* name);
i32 PCHD_RecreateProfile(const char16_t* name);
i32 PCHD_EnsureProfile(const char16_t* name);
bool PCHD_SaveProfile(const char16_t* name, u8 deleteOnFailure);
bool PCHD_UpdateProfile(const char16_t* name);
bool PCHD_LoadProfile(const char16_t* name);
bool PCHD_ResolveProfile(const char16_t* name);
bool PCHD_DeleteProfile(const char16_t* name);
// Deletes Profile.DAT, Profile.DA1 and the saved games of the folder.
void PCHD_DeleteProfileFiles(const char* folder);
void PCHD_RemoveProfile(const char16_t* name);

// The default and the safe-mode profile.
void PCHD_LoadDefaultProfile();
void PCHD_LoadSafeProfile();
void PCHD_SaveDefaultProfile();
