/*
 * Keeps the directories that sound files are looked for in and turns a bare file name into a full
 * path. The candidates are a master directory, an ordered list of partial directories and an
 * optional language subdirectory under each of them. A hashed table of contents, built from a data
 * block, tells whether a listed name lies in the language subdirectory. All this state is shared
 * by the functions here: the master directory must be set before partial ones are added, and the
 * table must be initialised before it is loaded.
 */
#include "sound/snd/snd_dir.h"

#include <cstring>
#include <string>

#include "base/memory/allocator.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_system.h"
#include "sound/snd/snd_thread.h"

namespace {

constexpr const char* kSourceFile = "Extern\\Koru\\engine\\common\\src\\sndfile";
constexpr i32 kPathSize = 256;
constexpr i32 kBuckets = 256;

struct PartialNode {
  char path[kPathSize];
  PartialNode* next;
  PartialNode* previous;
};

char g_szMasterDirectory[kPathSize];
char g_szSoftDirectory[kPathSize];
// Holds at most 8 characters and the terminator, without a separator; Compose adds the '/'. An
// empty string means that no language is set.
char g_szLangDirectory[9];
PartialNode* g_pPartialHead = nullptr;
PartialNode* g_pPartialTail = nullptr;
u32 g_ulPartialCount = 0;
u32 g_ulLocalisedReloads = 0;

// The entries belong to the bucket: loading the table allocates them and FreeBuckets releases
// them. An empty bucket has count 0 and a null pointer.
struct SndTocBucket {
  u32 count;
  SND_tdst_SndTocEntry* entries;
};
SndTocBucket g_SndToc[kBuckets];
bool g_bSndTocInitialised = false;
bool g_bSndTocLoaded = false;

const u8 kPearson[256] = {
    0,   61,  166, 19,  71,  94,  66,  252, 84,  238, 45,  219, 9,   3,   161, 127,
    73,  205, 25,  118, 167, 248, 171, 202, 144, 12,  225, 20,  79,  251, 22,  6,
    8,   147, 134, 169, 186, 102, 100, 10,  230, 57,  220, 141, 245, 160, 98,  241,
    62,  133, 60,  227, 99,  109, 191, 92,  101, 55,  24,  153, 177, 115, 210, 13,
    173, 68,  193, 216, 46,  195, 114, 107, 39,  135, 123, 129, 28,  214, 226, 145,
    132, 30,  91,  187, 2,   37,  29,  229, 32,  85,  165, 174, 130, 93,  206, 113,
    7,   59,  217, 106, 194, 97,  244, 188, 126, 203, 104, 192, 121, 181, 53,  90,
    34,  200, 1,   152, 209, 157, 136, 49,  143, 35,  122, 207, 117, 235, 213, 253,
    255, 5,   86,  232, 211, 75,  15,  254, 40,  164, 21,  76,  111, 116, 240, 231,
    204, 112, 182, 16,  70,  125, 81,  131, 78,  17,  146, 103, 148, 87,  58,  233,
    67,  224, 222, 221, 33,  184, 69,  168, 26,  89,  239, 249, 159, 110, 51,  11,
    52,  175, 41,  156, 74,  142, 137, 96,  201, 50,  197, 208, 247, 48,  236, 185,
    72,  176, 243, 189, 140, 23,  199, 128, 31,  212, 138, 158, 234, 47,  162, 18,
    154, 163, 190, 150, 223, 172, 64,  228, 44,  80,  54,  77,  95,  250, 82,  149,
    63,  242, 83,  215, 88,  183, 65,  179, 178, 151, 42,  218, 120, 105, 108, 170,
    27,  38,  119, 56,  139, 4,   198, 155, 124, 237, 246, 196, 43,  36,  14,  180,
};

// The engine lock for the length of a scope.
struct EngineLock {
  // The lock is taken again by the same thread when adding a partial directory calls
  // SND_fn_bIsDataDirectory, so the critical section has to allow nested entry.
  explicit EngineLock(i32 line) {
    SND_fn_vEnterCriticalSectionThreadSnd_();
    SND_fn_vMouchardThreadsnd(kSourceFile, line);
  }
  ~EngineLock() { SND_fn_vQuitCriticalSectionThreadSnd(); }
};

// Copies a directory path with '/' separators; false (and a report) when it
// lacks the final separator. An empty path is accepted.
bool NormaliseDirectory(const char* path, char* out, const char* missingSeparator) {
  // Cuts the path to 255 characters before the separator test, which therefore looks at the last
  // character kept. "Data\Snd\" becomes "Data/Snd/", while "Data/Snd" is refused. The output is
  // written even on refusal, so callers pass a scratch buffer.
  std::strncpy(out, path, kPathSize - 1);
  out[kPathSize - 1] = 0;
  for (char* p = out; *p; ++p)
    if (*p == '\\') *p = '/';
  size_t n = std::strlen(out);
  if (n > 0 && out[n - 1] != '/') {
    SND_fn_vDisplayError(SND_E_BadDirectory, missingSeparator);
    return false;
  }
  return true;
}

// directory + [language + '/'] + name into out (256 bytes); false when it
// would not fit.
bool Compose(const char* directory, const char* name, bool language, char* out) {
  // The directory must already end in '/', as none is added after it. "Data/" with language "fr"
  // and name "a.bin" gives "Data/fr/a.bin"; an empty name gives the language directory itself,
  // "Data/fr/".
  std::string s(directory, strnlen(directory, kPathSize - 1));
  if (language) {
    s += g_szLangDirectory;
    s += '/';
  }
  s += name;
  // The terminator needs a byte too, so 255 characters fit and 256 are refused, with the output
  // left untouched.
  if (s.size() >= static_cast<size_t>(kPathSize)) return false;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

// The copy has no bound of its own and relies on the path coming from Compose, which limits it to
// 255 characters.
bool PackageHolds(const char* path) {
  char copy[kPathSize];
  std::memcpy(copy, path, std::strlen(path) + 1);
  return SND_fn_bTestFileExistSnd(copy) != 0;
}

// Cuts the text to size - 1 characters and ends it, so a size of 9 keeps 8. A null buffer or a
// size of zero or less writes nothing.
void CopyOut(const char* s, char* out, i32 size) {
  if (!out || size <= 0) return;
  std::strncpy(out, s, static_cast<size_t>(size - 1));
  out[size - 1] = 0;
}

void FreeBuckets() {
  for (SndTocBucket& b : g_SndToc) {
    SND_fn_vFreeSnd(b.entries);
    // Resetting the bucket keeps a later lookup or a second release from touching entries that are
    // already freed.
    b = {0, nullptr};
  }
}

u32 ReadU32(const u8* p) { return u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24); }

}  // namespace

extern "C" {

void SND_fn_vSetMasterDirectory(const char* path) {
  EngineLock lock(__LINE__);
  if (!path) {
    SND_fn_vDisplayError(SND_E_BadDirectory, "Error in SND_fn_vSetMasterDirectory : Game send us a NULL pointer string");
    return;
  }
  char copy[kPathSize];
  if (!NormaliseDirectory(path, copy,
                          "Error in SND_fn_vSetMasterDirectory : path string must include final \\ or /."))
    return;
  // Copied only once the path has been accepted, so a refused one leaves the current master
  // directory in force.
  std::memcpy(g_szMasterDirectory, copy, kPathSize);
}

u8 SND_fn_bGetMasterDirectory(char* buffer, i32 size) {
  EngineLock lock(__LINE__);
  if (!buffer) {
    SND_fn_vDisplayError(SND_E_BadDirectory,
                         "Error in SND_fn_vGetMasterDirectory : the function receive a NULL pointer string");
    return 0;
  }
  CopyOut(g_szMasterDirectory, buffer, size);
  return 1;
}

void SND_fn_vAddPartialDirectory(const char* path) {
  EngineLock lock(__LINE__);
  if (!path) {
    SND_fn_vDisplayError(SND_E_BadDirectory,
                         "Error in SndFile:SND_fn_vAddPartialDirectory : Game send us a NULL pointer string");
    return;
  }
  if (!g_szMasterDirectory[0]) {
    SND_fn_vDisplayError(SND_E_BadDirectory,
                         "Error in SndFile:SND_fn_vAddPartialDirectory : Game has not set the Master Directory.");
    return;
  }
  char copy[kPathSize];
  if (!NormaliseDirectory(path, copy,
                          "Error in SND_fn_vAddPartialDirectory : path string must include final \\ or /."))
    return;
  // Skips a path that is already known, be it the master directory, a listed partial one or the
  // language subdirectory of either, so that it is not searched twice.
  if (SND_fn_bIsDataDirectory(copy)) return;
  auto* node = static_cast<PartialNode*>(SND_fn_pvMallocSnd(sizeof(PartialNode)));
  std::memcpy(node->path, copy, kPathSize);
  node->next = nullptr;
  // Appending at the tail keeps the list in the order of adding, which is also the order in which
  // files are searched.
  node->previous = g_pPartialTail;
  if (g_pPartialTail) g_pPartialTail->next = node;
  else g_pPartialHead = node;
  g_pPartialTail = node;
  ++g_ulPartialCount;
}

void SND_fn_vRemovePartialDirectory(const char* path) {
  EngineLock lock(__LINE__);
  if (!path) return;
  for (PartialNode* n = g_pPartialHead; n; n = n->next) {
    if (SND_fn_lStriCmp(n->path, path) != 0) continue;
    if (n->previous) n->previous->next = n->next;
    else g_pPartialHead = n->next;
    if (n->next) n->next->previous = n->previous;
    else g_pPartialTail = n->previous;
    --g_ulPartialCount;
    SND_fn_vFreeSnd(n);
    // Only the first match is removed. The loop has to end here, because its next step would read
    // the node just freed.
    return;
  }
}

u8 SND_fn_bGetOnePartialDirectory(u32 index, char* buffer, i32 size) {
  EngineLock lock(__LINE__);
  if (!buffer) {
    SND_fn_vDisplayError(SND_E_Warning, "Invalid string pointer.");
    return 0;
  }
  if (index >= g_ulPartialCount) {
    SND_fn_vDisplayError(SND_E_Warning,
                         "Partial directory element number is bigger than current number of PArtial directories.");
    return 0;
  }
  PartialNode* n = g_pPartialHead;
  for (u32 i = 0; i < index; ++i) n = n->next;
  CopyOut(n->path, buffer, size);
  return 1;
}

u32 SND_fn_ulGetNumberOfPartialDirectory() {
  EngineLock lock(__LINE__);
  // The result is one more than the length of the partial list: two partial directories give 3,
  // while the valid indexes for SND_fn_bGetOnePartialDirectory are 0 and 1.
  return g_ulPartialCount + 1;
}

// Clears the master directory as well as the list, so partial directories are refused until a
// master directory is set again. The soft and language directories stay as they are.
void SND_fn_vPurgeAllDirectories() {
  EngineLock lock(__LINE__);
  std::memset(g_szMasterDirectory, 0, sizeof g_szMasterDirectory);
  while (PartialNode* n = g_pPartialHead) {
    g_pPartialHead = n->next;
    SND_fn_vFreeSnd(n);
  }
  g_pPartialTail = nullptr;
  g_ulPartialCount = 0;
}

void SND_fn_vSetSoftDirectory(const char* path) {
  EngineLock lock(__LINE__);
  CopyOut(path ? path : "", g_szSoftDirectory, kPathSize);
}

const char* SND_fn_szGetSoftDirectory() { return g_szSoftDirectory; }

// Changes the name without requesting a reload, unlike SND_fn_vSetCurrentLanguage. Null clears the
// language.
void SND_fn_vSetCurrentLangDirectory(const char* name) { CopyOut(name ? name : "", g_szLangDirectory, 9); }

const char* SND_fn_szGetCurrentLangDirectory() { return g_szLangDirectory; }

void SND_fn_vSetCurrentLanguage(const char* name) {
  EngineLock lock(__LINE__);
  if (!name || SND_fn_lStriCmp(name, g_szLangDirectory) == 0) return;
  // Noted before the name is overwritten: the first language set from an empty state causes no
  // reload, only a change from one language to another does. The new name is in place before the
  // reload runs, so paths composed during it use the new directory.
  bool hadLanguage = g_szLangDirectory[0] != 0;
  CopyOut(name, g_szLangDirectory, 9);
  if (hadLanguage) {
    ++g_ulLocalisedReloads;
    SND_fn_vReloadLocalisedData();
  }
}

u8 SND_fn_bIsDataDirectory(const char* path) {
  EngineLock lock(__LINE__);
  if (!path) return 0;
  char composed[kPathSize];
  // Gives 1 for a match, 0 for none and -1 when the language path does not fit, which ends the
  // whole search with 0. With master "Data/" and language "fr", both "Data/" and "Data/fr/" match.
  auto matches = [&](const char* directory) -> i32 {
    if (SND_fn_lStriCmp(path, directory) == 0) return 1;
    if (!g_szLangDirectory[0]) return 0;
    if (!Compose(directory, "", true, composed)) {
      SND_fn_vDisplayError(10, "Invalid size of path.");
      return -1;
    }
    return SND_fn_lStriCmp(path, composed) == 0 ? 1 : 0;
  };
  i32 m = matches(g_szMasterDirectory);
  if (m != 0) return m > 0 ? 1 : 0;
  for (PartialNode* n = g_pPartialHead; n; n = n->next) {
    m = matches(n->path);
    if (m != 0) return m > 0 ? 1 : 0;
  }
  return 0;
}

// The key picks one of the 256 buckets. It is taken from a lower-cased copy so that the case of a
// name does not change its bucket, and a null name or a character above 127 gives -1.
i32 SND_fn_lGenerateSndTocKey(const char* name) {
  if (!name) return -1;
  char copy[37];
  SND_fn_vStrncpy(copy, name, sizeof copy);
  SND_fn_lStrLwr(copy);
  for (const char* p = copy; *p; ++p) {
    if (static_cast<unsigned char>(*p) > 127) {
      SND_fn_vDisplayError(SND_E_OpenFile,
                           SND_fn_szFormatSnd("Filename %s contains an invalid character for SNDTOC.", name));
      return -1;
    }
  }
  // The first character starts the hash at its code plus one: "A" becomes "a" and gives 98, an
  // empty name gives 1. Each further character goes through the byte table, so the key stays
  // within 0 to 255 and can index the buckets directly.
  u32 h = static_cast<u8>(copy[0]) + 1u;
  if (copy[0]) {
    for (const char* p = copy + 1; *p; ++p) h = kPearson[(h ^ static_cast<u8>(*p)) & 0xFF];
  }
  return static_cast<i32>(h);
}

void SND_fn_vResolveFileName(const char* name, char* out, i32 size) {
  // The output is emptied before the name is read, so the two must not share a buffer. A null name
  // leaves this empty string as the result.
  if (out && size > 0) out[0] = 0;
  if (!name) return;
  char path[kPathSize];
  bool found = false, composeFailed = false;
  // The first hit wins, and later attempts return at once. A path that does not fit stops the
  // search too, rather than moving on to the next directory.
  auto attempt = [&](const char* directory, bool language, bool test) {
    if (found || composeFailed) return;
    if (!Compose(directory, name, language, path)) {
      composeFailed = true;
      return;
    }
    if (!test || PackageHolds(path)) found = true;
  };
  // When the table is not loaded or the name has no key, neither branch below applies; the error
  // is reported and the name is handed back as given.
  i32 listed = SND_fn_lLookupSndToc(name);
  if (listed == SND_C_SndTocLocalised || listed == SND_C_SndTocNotLocalised) {
    bool language = listed == SND_C_SndTocLocalised;
    for (PartialNode* n = g_pPartialHead; n; n = n->next) attempt(n->path, language, true);
    // For a listed name the master directory is the last resort and is accepted without testing
    // that the file exists.
    attempt(g_szMasterDirectory, language, false);
  } else if (listed == SND_C_SndTocNotListed) {
    // For an unlisted name each candidate is tested: partial directories plain, then with the
    // language, then the master directory plain and with the language.
    bool hasLanguage = g_szLangDirectory[0] != 0;
    for (PartialNode* n = g_pPartialHead; n; n = n->next) attempt(n->path, false, true);
    if (hasLanguage)
      for (PartialNode* n = g_pPartialHead; n; n = n->next) attempt(n->path, true, true);
    attempt(g_szMasterDirectory, false, true);
    if (hasLanguage) attempt(g_szMasterDirectory, true, true);
  }
  if (!found || composeFailed) {
    SND_fn_vDisplayError(SND_E_OpenFile, SND_fn_szFormatSnd("File %s cannot be found in any DataDirectory", name));
    CopyOut(name, out, size);
    return;
  }
  CopyOut(path, out, size);
}

u8 SND_fn_bFileNameExist(const char* name) {
  if (!name) return 0;
  char path[kPathSize];
  // Tests by really opening the file and closing it again. Language subdirectories are not tried,
  // and a path too long for one directory just moves on to the next.
  auto opens = [&](const char* directory) {
    if (!Compose(directory, name, false, path)) return false;
    SndHandle h = SND_fn_hOpenFileReadSnd(path);
    if (h == SND_C_NoFile) return false;
    SND_fn_vCloseFileSnd(h);
    return true;
  };
  if (opens(g_szMasterDirectory)) return 1;
  for (PartialNode* n = g_pPartialHead; n; n = n->next)
    if (opens(n->path)) return 1;
  return 0;
}

// The name is opened as given, without a directory search, so it should already be resolved. The
// buffer must hold size bytes; a short read returns 0 but may have changed part of it.
u8 SND_fn_bLoadDataInMem(void* buffer, u32 size, const char* name, u32 offset) {
  if (!name) return 0;
  char path[kPathSize];
  CopyOut(name, path, kPathSize);
  SndHandle h = SND_fn_hOpenFileReadSnd(path);
  if (h == SND_C_NoFile) return 0;
  SND_fn_ulSeekFileSnd(h, static_cast<i32>(offset), 0);
  u32 got = SND_fn_ulReadFileSnd(h, size, buffer);
  SND_fn_vCloseFileSnd(h);
  return got == size ? 1 : 0;
}

}  // extern "C"

// Looks in the master directory alone, leaving out the table, the partial directories and the
// language. On failure the name itself is copied out, as in the full search.
void SND_fn_vResolveFileNameInMaster(const char* name, char* out, i32 size) {
  if (out && size > 0) out[0] = 0;
  if (!name) return;
  char path[kPathSize];
  if (Compose(g_szMasterDirectory, name, false, path) && PackageHolds(path)) {
    CopyOut(path, out, size);
    return;
  }
  SND_fn_vDisplayError(SND_E_OpenFile, SND_fn_szFormatSnd("File %s cannot be found in any DataDirectory", name));
  CopyOut(name, out, size);
}

void SND_fn_vInitSndToc() {
  // A repeated call changes nothing, so it cannot drop the entries of a table already loaded.
  if (g_bSndTocInitialised) return;
  for (SndTocBucket& b : g_SndToc) b = {0, nullptr};
  g_bSndTocInitialised = true;
  g_bSndTocLoaded = false;
}

u8 SND_fn_bLoadSndToc(const u8* block, u32 size) {
  if (!g_bSndTocInitialised) return 0;
  // Check the whole block first: every count against the bytes left, every
  // name terminated inside its 40 bytes.
  u64 at = 0;
  for (i32 b = 0; b < kBuckets; ++b) {
    if (!block || at + 4 > size) {
      SND_fn_vDisplayError(SND_E_ReadFile, "ERROR: Error reading, SndToc is corrupted.");
      return 0;
    }
    u64 count = ReadU32(block + at);
    at += 4;
    // The product is made in 64 bits so a huge count cannot wrap, and the subtraction cannot go
    // below zero because the check above kept the position within the size.
    if (count * sizeof(SND_tdst_SndTocEntry) > size - at) {
      SND_fn_vDisplayError(SND_E_ReadFile, "ERROR: Error reading, SndToc is corrupted.");
      return 0;
    }
    for (u64 e = 0; e < count; ++e, at += sizeof(SND_tdst_SndTocEntry)) {
      if (!std::memchr(block + at, 0, 40)) {
        SND_fn_vDisplayError(SND_E_ReadFile, "ERROR: Error reading, SndToc is corrupted.");
        return 0;
      }
    }
  }
  // The old table is released only after the whole block has passed, so a corrupt block leaves the
  // previous one in use. The second pass repeats the same walk without checks and needs the block
  // unchanged.
  FreeBuckets();
  g_bSndTocLoaded = false;
  at = 0;
  for (i32 b = 0; b < kBuckets; ++b) {
    u32 count = ReadU32(block + at);
    at += 4;
    SndTocBucket& bucket = g_SndToc[b];
    bucket.count = count;
    bucket.entries = count ? static_cast<SND_tdst_SndTocEntry*>(
                                 SND_fn_pvMallocSnd(count * static_cast<u32>(sizeof(SND_tdst_SndTocEntry))))
                           : nullptr;
    for (u32 e = 0; e < count; ++e, at += sizeof(SND_tdst_SndTocEntry)) {
      std::memcpy(bucket.entries[e].sz_Name, block + at, 40);
      bucket.entries[e].ul_Localised = ReadU32(block + at + 40);
    }
  }
  g_bSndTocLoaded = true;
  return 1;
}

// Also drops the initialised state, so SND_fn_vInitSndToc must run again before another load is
// accepted.
void SND_fn_vFreeSndToc() {
  FreeBuckets();
  g_bSndTocInitialised = false;
  g_bSndTocLoaded = false;
}

// The key only narrows the search to one bucket, since different names can share it; the name
// comparison decides. A table that is not ready is reported apart from a name that is not listed,
// and callers treat the two differently.
i32 SND_fn_lLookupSndToc(const char* name) {
  if (!g_bSndTocInitialised || !g_bSndTocLoaded) return SND_C_SndTocUnavailable;
  i32 key = SND_fn_lGenerateSndTocKey(name);
  if (key < 0) return SND_C_SndTocUnavailable;
  const SndTocBucket& b = g_SndToc[key];
  for (u32 i = 0; i < b.count; ++i)
    if (SND_fn_lStriCmp(b.entries[i].sz_Name, name) == 0)
      return b.entries[i].ul_Localised ? SND_C_SndTocLocalised : SND_C_SndTocNotLocalised;
  return SND_C_SndTocNotListed;
}

u8 SND_fn_bSndTocInitialised() { return g_bSndTocInitialised ? 1 : 0; }
u8 SND_fn_bSndTocLoaded() { return g_bSndTocLoaded ? 1 : 0; }

// Counts the changes from one language to another that requested a reload; setting the first
// language is not included.
u32 SND_fn_ulGetLocalisedReloadRequests() { return g_ulLocalisedReloads; }
