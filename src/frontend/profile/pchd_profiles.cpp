// Player profiles: the "Profiles" folder beside the executable, one folder
// per profile, the profile list, the current profile, and the default and
// safe-mode profiles.
//
// Folder operations use whole paths; the process's current directory is
// never changed.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/log/log.h"
#include "frontend/profile/pchd_io.h"
#include "frontend/profile/profile.h"
#include "platform/crt.h"
#include "platform/path.h"

namespace {

// Has every bit set, so it takes in each chunk id without listing them.
constexpr u32 kAllChunks = 0xFFFFFFFFu;

// Owned here, so nothing is left behind at exit.
std::vector<std::unique_ptr<PCHD_tdst_ProfileEntry>> g_profiles;
// Points into g_profiles without owning. The entries sit behind unique_ptr, so growth of the
// vector does not move them and this pointer stays valid until its entry is erased.
PCHD_tdst_ProfileEntry* g_current = nullptr;
char g_profilesFolder[256];
char g_profileFolder[256];

// Folds case for Latin-1 characters alone; anything from 0x100 up is returned unchanged and so
// must match exactly.
char16_t LowerWide(char16_t c) {
  return c < 0x100 ? static_cast<char16_t>(plat::ToLowerLatin1(static_cast<unsigned char>(c))) : c;
}

// Compares before testing for the end, so a name that is a prefix of the other differs at its
// terminator, and the loop never runs past the shorter one.
bool SameName(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    if (LowerWide(*a) != LowerWide(*b)) return false;
    if (*a == 0) return true;
  }
}

bool IsEmpty(const char16_t* name) { return name == nullptr || name[0] == 0; }

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(plat::ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CanOpen(const std::string& path) {
  const int file = pchd::OpenForRead(path.c_str());
  if (file < 0) return false;
  close(file);
  return true;
}

void DeleteFile(const std::string& path) { std::remove(plat::ResolvePath(path).c_str()); }

void DeleteFileCallback(const char* path) { DeleteFile(path); }

// Names of a folder's entries in the order of a case-insensitive sort, as
// the original file system listed them.
std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(plat::ResolvePath(folder).c_str());
  // A folder that cannot be opened gives an empty list, the same as one without entries.
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int c = plat::StrICmp(a.c_str(), b.c_str());
    // Names that differ just by case fall back to byte order, which keeps the listing the same
    // whatever order readdir returns.
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

// '*' any run of characters, '?' one character, letters in any case.
bool Matches(const char* pattern, const char* name) {
  // Recursive match of the whole name, not of a part. "Save*.SAV" matches "save12.sav": the
  // letters match in either case, '*' takes "12", and both strings then end together.
  if (*pattern == 0) return *name == 0;
  if (*pattern == '*') {
    // Tries the rest of the pattern at each position, starting with an empty run and ending at the
    // terminator, so a trailing '*' also matches nothing.
    for (const char* n = name;; ++n) {
      if (Matches(pattern + 1, n)) return true;
      if (*n == 0) return false;
    }
  }
  if (*name == 0) return false;
  if (*pattern != '?' && plat::ToLowerLatin1(static_cast<unsigned char>(*pattern)) !=
                             plat::ToLowerLatin1(static_cast<unsigned char>(*name)))
    return false;
  return Matches(pattern + 1, name + 1);
}

void RemoveEntry(PCHD_tdst_ProfileEntry* entry) {
  // The current profile never points at a freed entry.
  if (g_current == entry) g_current = nullptr;
  // Erasing destroys the entry, so pointers to it that callers got from PCHD_FindProfile or
  // PCHD_GetProfileEntry are dead afterwards.
  std::erase_if(g_profiles, [entry](const auto& e) { return e.get() == entry; });
}

std::string InProfiles(const char* file) { return std::string(PCHD_GetProfilesFolder()) + "\\" + file; }

}  // namespace

// --- Paths -------------------------------------------------------------------

bool PCHD_ProfileFolderName(const char16_t* name, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = 0;
  if (IsEmpty(name)) return false;
  size_t n = 0;
  // Stops after ten characters or when just the terminator still fits; a longer name is cut, not
  // refused.
  for (; name[n] != 0 && n < PCHD_kMaxNameLength && n + 1 < size; ++n) {
    const char16_t c = name[n];
    // A separator would lead out of the profiles folder.
    if (c == u'/' || c == u'\\') return false;
    // Characters outside Latin-1 have no single-byte form: 0x141 becomes '_', while 0xE9 is kept
    // as the byte 0xE9.
    out[n] = c < 0x100 ? static_cast<char>(c) : '_';
  }
  out[n] = 0;
  return std::strcmp(out, ".") != 0 && std::strcmp(out, "..") != 0;
}

const char* PCHD_GetProfilesFolder() {
  plat::Format(g_profilesFolder, sizeof g_profilesFolder, "%s\\Profiles", APP_GetCurrentDirectory());
  return g_profilesFolder;
}

const char* PCHD_GetProfileFolder(const char16_t* name) {
  char folder[PCHD_kMaxNameLength + 1];
  if (!PCHD_ProfileFolderName(name, folder, sizeof folder)) return nullptr;
  // The nested call fills its own buffer, g_profilesFolder, so it does not disturb the one being
  // written here.
  plat::Format(g_profileFolder, sizeof g_profileFolder, "%s\\%s", PCHD_GetProfilesFolder(), folder);
  return g_profileFolder;
}

bool PCHD_CreateProfileFolder(const char16_t* name) {
  const char* folder = PCHD_GetProfileFolder(name);
  if (folder == nullptr) return false;
  // Both paths are copied out of the shared buffers, so later path calls cannot change them
  // midway.
  const std::string profileFolder = folder;
  const std::string profiles = PCHD_GetProfilesFolder();
  // mkdir makes one level at a time, so the parent has to come first. The mkdir results are not
  // needed: the directory test at the end decides success, including when the folder was already
  // there.
  if (!IsDirectory(profiles)) mkdir(plat::ResolvePath(profiles).c_str(), 0755);
  if (!IsDirectory(profileFolder)) mkdir(plat::ResolvePath(profileFolder).c_str(), 0755);
  return IsDirectory(profileFolder);
}

i32 PCHD_ForEachFile(const char* folder, const char* pattern, void (*callback)(const char* path)) {
  i32 result = -1;
  // The listing is complete and the folder closed before the first callback runs, so a callback
  // may delete files, as DeleteFileCallback does.
  for (const std::string& name : ListFolder(folder)) {
    if (!Matches(pattern, name.c_str())) continue;
    char path[PCHD_kPathSize];
    plat::Format(path, sizeof path, "%s\\%s", folder, name.c_str());
    struct stat st;
    if (stat(plat::ResolvePath(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    // Set after the type check, so a folder whose name matches does not count as a find.
    result = 0;
    callback(path);
  }
  return result;
}

// --- The list and the current profile ----------------------------------------

void PCHD_BuildProfileList() {
  // Cleared first because the next line destroys the entries it may point to. A rebuild therefore
  // leaves no current profile, and the caller has to set it again.
  g_current = nullptr;
  g_profiles.clear();
  const std::string profiles = PCHD_GetProfilesFolder();
  for (const std::string& dir : ListFolder(profiles)) {
    // "." and "..", and names that a path would read as separators, are no
    // profile folders.
    if (dir == "." || dir == ".." || dir.find('\\') != std::string::npos) continue;
    const std::string folder = profiles + "\\" + dir;
    if (!IsDirectory(folder)) continue;
    char16_t name[PCHD_kMaxNameLength + 1] = {};
    // Going through unsigned char keeps bytes above 0x7F in Latin-1: 0xE9 becomes U+00E9 rather
    // than a sign-extended U+FFE9. The zeroed array has one element more than is copied, so the
    // name stays terminated.
    for (size_t i = 0; i < dir.size() && i < PCHD_kMaxNameLength; ++i) name[i] = static_cast<unsigned char>(dir[i]);
    // Folders whose first ten characters are equal apart from case give the same name; the first
    // in sort order is kept, since lookups by name could not reach a second.
    if (PCHD_FindProfile(name) != nullptr) continue;
    // Profile.DA1 on its own is enough, because PCHD_SaveProfile may have stopped between deleting
    // the old file and renaming the new one.
    if (!CanOpen(folder + "\\Profile.DAT") && !CanOpen(folder + "\\Profile.DA1")) continue;
    // The path must fit sz_Folder with its terminator, so at most 255 characters; a cut path would
    // name another folder.
    if (folder.size() >= sizeof(PCHD_tdst_ProfileEntry::sz_Folder)) continue;
    auto entry = std::make_unique<PCHD_tdst_ProfileEntry>();
    std::memcpy(entry->wsz_Name, name, sizeof name);
    plat::CopyString(entry->sz_Folder, sizeof entry->sz_Folder, folder.c_str());
    g_profiles.push_back(std::move(entry));
  }
}

PCHD_tdst_ProfileEntry* PCHD_FindProfile(const char16_t* name) {
  if (name == nullptr) return nullptr;
  for (const auto& e : g_profiles) {
    if (SameName(e->wsz_Name, name)) return e.get();
  }
  return nullptr;
}

bool PCHD_ProfileExists(const char16_t* name) { return PCHD_FindProfile(name) != nullptr; }
u32 PCHD_GetProfileCount() { return static_cast<u32>(g_profiles.size()); }
PCHD_tdst_ProfileEntry* PCHD_GetProfileEntry(u32 index) {
  return index < g_profiles.size() ? g_profiles[index].get() : nullptr;
}
PCHD_tdst_ProfileEntry* PCHD_GetCurrentProfile() { return g_current; }

bool PCHD_SetCurrentProfile(const char16_t* name) {
  // A null or empty name deselects, and that succeeds even when nothing was selected.
  if (IsEmpty(name)) {
    g_current = nullptr;
    return true;
  }
  // Switching takes two calls: deselect with an empty name, then select. While a profile is
  // current, any other name is refused, even its own.
  if (g_current != nullptr) return false;
  PCHD_tdst_ProfileEntry* entry = PCHD_FindProfile(name);
  if (entry == nullptr) return false;
  g_current = entry;
  return true;
}

// --- Profile operations ----------------------------------------------------------

i32 PCHD_CreateNewProfile(const char16_t* name) {
  // Returns 0 on success, 4 when the folder cannot be made and 5 when the first save fails. It
  // does not look for an entry of the same name; PCHD_RecreateProfile removes that one beforehand.
  // A null or empty name ends here, so name can be read below.
  if (!PCHD_CreateProfileFolder(name)) {
    LOG_Printf("[Error] PCHD_CreateNewProfile() - Path creation failed\n");
    return 4;
  }
  g_profiles.push_back(std::make_unique<PCHD_tdst_ProfileEntry>());
  PCHD_tdst_ProfileEntry* entry = g_profiles.back().get();
  // make_unique zeroed the entry, so the name is terminated even when all ten characters are used.
  for (u32 i = 0; i < PCHD_kMaxNameLength && name[i] != 0; ++i) entry->wsz_Name[i] = name[i];
  plat::CopyString(entry->sz_Folder, sizeof entry->sz_Folder, PCHD_GetProfileFolder(name));
  // The entry must already be in the list, because PCHD_SaveProfile looks it up by name. The 1
  // makes a failed save delete the profile's files, and the entry is then taken out below.
  if (PCHD_SaveProfile(entry->wsz_Name, 1)) return 0;
  RemoveEntry(entry);
  return 5;
}

i32 PCHD_RecreateProfile(const char16_t* name) {
  if (PCHD_tdst_ProfileEntry* entry = PCHD_FindProfile(name)) {
    // Files go before the entry, since PCHD_DeleteProfile finds the folder through it. If this was
    // the current profile, RemoveEntry leaves none current.
    PCHD_DeleteProfile(name);
    RemoveEntry(entry);
  }
  if (IsEmpty(name)) return 2;
  return PCHD_CreateNewProfile(name);
}

// Returns 1 when the profile is already listed; otherwise the result of recreating it: 0 created,
// 2 empty name, 4 or 5 failed.
i32 PCHD_EnsureProfile(const char16_t* name) {
  if (PCHD_FindProfile(name) != nullptr) return 1;
  return PCHD_RecreateProfile(name);
}

bool PCHD_SaveProfile(const char16_t* name, u8 deleteOnFailure) {
  PCHD_tdst_ProfileEntry* entry = PCHD_FindProfile(name);
  if (entry == nullptr) {
    LOG_Printf("[Error] PCHD_SaveProfile() - Unable to find the profile in the profile entries\n");
    return false;
  }
  if (!PCHD_CreateProfileFolder(name)) {
    LOG_Printf("[Error] PCHD_SaveProfile() - Unable to create the profile directory\n");
    return false;
  }
  const std::string folder = entry->sz_Folder;
  const std::string temporary = folder + "\\Profile.DA1";
  const std::string final = folder + "\\Profile.DAT";
  // The new contents go to Profile.DA1 and the old Profile.DAT is deleted after that write
  // succeeded, so a failed write leaves the previous save in place unless deleteOnFailure is set.
  if (PCHD_SaveProfileFile(temporary.c_str(), entry->wsz_Name, kAllChunks)) {
    DeleteFile(final);
    std::rename(plat::ResolvePath(temporary).c_str(), plat::ResolvePath(final).c_str());
    return true;
  }
  // Removes the files and, if empty, the folder, but the list entry stays for the caller to drop.
  if (deleteOnFailure) PCHD_DeleteProfile(name);
  LOG_Printf("[Error] PCHD_SaveProfile() - Unable to write the profile file\n");
  return false;
}

bool PCHD_UpdateProfile(const char16_t* name) { return PCHD_SaveProfile(name, 0); }

bool PCHD_LoadProfile(const char16_t* name) {
  PCHD_tdst_ProfileEntry* entry = PCHD_FindProfile(name);
  if (entry == nullptr) {
    LOG_Printf("[Error] PCHD_LoadProfile() - Unable to find the profile in the profile entries\n");
    return false;
  }
  // A complete Profile.DA1 is a save whose rename did not happen.
  std::string path = std::string(entry->sz_Folder) + "\\Profile.DA1";
  if (!CanOpen(path)) path = std::string(entry->sz_Folder) + "\\Profile.DAT";
  // In safe mode the mask is every bit but the video one, 0xFFFFFFFD, so the profile's video
  // settings are not requested; PCHD_LoadSafeProfile asks for just that chunk.
  if (!PCHD_LoadProfileFile(path.c_str(), APP_IsSafeMode() ? ~PCHD_kChunkVideo : kAllChunks)) {
    LOG_Printf("[Error] PCHD_LoadProfile() - PCHD_LoadProfileFile() failed\n");
    return false;
  }
  return true;
}

bool PCHD_ResolveProfile(const char16_t* name) {
  PCHD_tdst_ProfileEntry* entry = PCHD_FindProfile(name);
  if (entry == nullptr) {
    LOG_Printf("[Error] PCHD_ResolveProfile() - Unable to find the profile in the profile entries\n");
    return false;
  }
  // An openable Profile.DAT is enough and its contents are not checked. Without one, the profile
  // is saved to produce it.
  if (CanOpen(std::string(entry->sz_Folder) + "\\Profile.DAT")) return true;
  return PCHD_CreateProfileFolder(name) && PCHD_SaveProfile(name, 0);
}

bool PCHD_DeleteProfile(const char16_t* name) {
  PCHD_tdst_ProfileEntry* entry = PCHD_FindProfile(name);
  if (entry == nullptr) {
    LOG_Printf("[Warning] PCHD_DeleteProfile() - Profile was not found\n");
    return false;
  }
  // Works on the disk alone: the entry remains listed, and current if it was, until RemoveEntry
  // runs.
  PCHD_DeleteProfileFiles(entry->sz_Folder);
  // Fails, leaving the folder, when other files remain in it.
  rmdir(plat::ResolvePath(entry->sz_Folder).c_str());
  return true;
}

void PCHD_DeleteProfileFiles(const char* folder) {
  DeleteFile(std::string(folder) + "\\Profile.DAT");
  DeleteFile(std::string(folder) + "\\Profile.DA1");
  char pattern[32];
  // Gives "Save*.SAV", which Matches compares in any letter case.
  plat::Format(pattern, sizeof pattern, "%s*%s", "Save", ".SAV");
  PCHD_ForEachFile(folder, pattern, DeleteFileCallback);
}

void PCHD_RemoveProfile(const char16_t* name) {
  // Has to come first, because the entry holds the folder path that the deletion needs.
  PCHD_DeleteProfile(name);
  if (PCHD_tdst_ProfileEntry* entry = PCHD_FindProfile(name)) RemoveEntry(entry);
}

// --- Default and safe-mode profiles ---------------------------------------------

void PCHD_LoadDefaultProfile() {
  const std::string path = InProfiles("DefaultProfile.DAT");
  // Asks for audio alone (4) in safe mode, otherwise video and audio (2 | 4 = 6).
  if (!PCHD_LoadProfileFile(path.c_str(), APP_IsSafeMode() ? PCHD_kChunkAudio : PCHD_kChunkVideo | PCHD_kChunkAudio)) {
    LOG_Printf("[Error] Error while loading the default profile\n");
    // A default file that is missing or fails to load is written anew, with both chunks even in
    // safe mode.
    PCHD_SaveDefaultProfile();
  }
}

void PCHD_LoadSafeProfile() {
  const std::string path = InProfiles("SafeProfile.DAT");
  if (!PCHD_LoadProfileFile(path.c_str(), PCHD_kChunkVideo)) {
    // Unlike the default profile, a failed load here is logged and no file is written in its
    // place.
    LOG_Printf("[Error] Error while loading the safe mode profile\n");
  }
}

void PCHD_SaveDefaultProfile() {
  const std::string path = InProfiles("DefaultProfile.DAT");
  if (!PCHD_SaveProfileFile(path.c_str(), u"Default", PCHD_kChunkVideo | PCHD_kChunkAudio)) {
    LOG_Printf("[Error] Error while writing the default profile\n");
  }
}
