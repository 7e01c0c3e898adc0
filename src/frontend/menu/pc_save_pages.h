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
// The "Time" cell: the format of the section's "SaveTime" text with the
// hours and minutes of the play time.
MNU_CString PCMenu_SaveTimeText(const char* szSection, u32 playTimeSeconds);
// The "Pct" cell: the percent of the save-point row of the progress value.
MNU_CString PCMenu_SavePercentText(u32 progress);
// A format from data with at most nArgs unsigned integer conversions: only
// its first maxChars characters are used, "%%" and the integer conversions
// (flags, width, precision, h/l, then d i u x X o) are substituted here, any
// other "%" sequence is copied as text. The format never reaches printf's
// own handling of its arguments.
std::string PCMenu_FormatIntegers(const char* szFormat, size_t maxChars, const u32* args, i32 nArgs);
