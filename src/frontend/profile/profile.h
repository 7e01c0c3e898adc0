// Profiles: the default and the safe-mode profile.
#pragma once
#include "platform/types.h"

void PCHD_LoadDefaultProfile();
void PCHD_LoadSafeProfile();
void PCHD_SaveDefaultProfile();

// Saved games of the current profile. Slot -1 writes a new save file; the
// data is written behind the save header carrying the header value.
i32 PCHD_SaveGame(i32 slot, u32 headerValue, const u8* data, u32 size);
// Reads the data block of save slot into buffer; 1 read, 0 failed.
i32 PCHD_LoadGame(i32 slot, u8* buffer, u32 size);
// The save layer's result array (0 none, 1 success, 2 failure).
void PCHD_SetLastResult(i32 index, i32 ok);
i32 PCHD_GetLastResult(i32 index);
// The progress number the save pages show for the game in progress.
void PCHD_SetSaveInfo(i32 progress);
