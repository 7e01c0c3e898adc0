// What the save pages share with the save confirmation page, and the texts
// of a save list row.
#pragma once
#include <string>

#include "menu/mnu/mnu_types.h"
#include "platform/types.h"

// The text bank of the save-point captions, indexed by progress value.
constexpr u32 PCMenu_kSavePointCaptions = 0x0B004F7Du;

// Question state of the save page: 0 none, 1 delete, 2 overwrite; the save
// confirmation page asks its abort question as 3.
extern i32 PCMenu_gi_SaveQuestion;

// The save-point row of a progress value: v - 1 above 1, else v.
u32 PCMenu_SavePointRow(u32 progress);
// The caption of a progress value (the text bank's string, at most 512
// characters; empty when the bank or the string is missing).
MNU_CString PCMenu_SaveCaption(u32 progress);
// The "Time" cell: the section's "SaveTime" text (its first 32 characters)
// with its integer conversions given the hours and minutes of the play time
// (PCMenu_FormatInts); any other conversion prints as text.
MNU_CString PCMenu_SaveTimeText(const char* szSection, u32 playTimeSeconds);
// The "Pct" cell: the percent of the save-point row of the progress value.
MNU_CString PCMenu_SavePercentText(u32 progress);
