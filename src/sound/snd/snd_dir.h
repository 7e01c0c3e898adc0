// Sound data directories (master, partial, soft and language), the
// resolution of short file names into package paths, and the SNDTOC: the
// table of contents of the sound data that says which files are localised.
#pragma once
#include "platform/types.h"

// One SNDTOC entry as stored in the project data (44 bytes).
struct SND_tdst_SndTocEntry {
  char sz_Name[40];
  u32 ul_Localised;
};
static_assert(sizeof(SND_tdst_SndTocEntry) == 44);

// Answers of the SNDTOC lookup.
enum : i32 {
  SND_C_SndTocUnavailable = 0,
  SND_C_SndTocLocalised = 1,
  SND_C_SndTocNotLocalised = 2,
  SND_C_SndTocNotListed = 3,
};

extern "C" {

void SND_fn_vSetMasterDirectory(const char* path);
u8 SND_fn_bGetMasterDirectory(char* buffer, i32 size);
void SND_fn_vAddPartialDirectory(const char* path);
void SND_fn_vRemovePartialDirectory(const char* path);
u8 SND_fn_bGetOnePartialDirectory(u32 index, char* buffer, i32 size);
u32 SND_fn_ulGetNumberOfPartialDirectory();
void SND_fn_vPurgeAllDirectories();
void SND_fn_vSetSoftDirectory(const char* path);
const char* SND_fn_szGetSoftDirectory();
void SND_fn_vSetCurrentLangDirectory(const char* name);
const char* SND_fn_szGetCurrentLangDirectory();
void SND_fn_vSetCurrentLanguage(const char* name);
u8 SND_fn_bIsDataDirectory(const char* path);
i32 SND_fn_lGenerateSndTocKey(const char* name);
void SND_fn_vResolveFileName(const char* name, char* out, i32 size);
u8 SND_fn_bFileNameExist(const char* name);
u8 SND_fn_bLoadDataInMem(void* buffer, u32 size, const char* name, u32 offset);

}  // extern "C"

// Resolution in the master directory only (the project file).
void SND_fn_vResolveFileNameInMaster(const char* name, char* out, i32 size);

// SNDTOC: initialise (engine start), load from the project's block, free
// (engine stop), look a name up.
void SND_fn_vInitSndToc();
// Copies the block's 256 buckets ({u32 count, count entries}). A block whose
// counts run past its size, or an entry whose name is not terminated,
// reports code 13 and loads nothing (answer 0).
u8 SND_fn_bLoadSndToc(const u8* block, u32 size);
void SND_fn_vFreeSndToc();
i32 SND_fn_lLookupSndToc(const char* name);
u8 SND_fn_bSndTocInitialised();
u8 SND_fn_bSndTocLoaded();

// How many times a language change asked the project to reload its
// localised data.
u32 SND_fn_ulGetLocalisedReloadRequests();
