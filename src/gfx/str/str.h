// Text visuals: the string registers inserted into texts by the code \d.
#pragma once

constexpr unsigned STR_kRegisterCount = 8;
constexpr unsigned STR_kRegisterSize = 32;  // 31 characters and a terminator
extern char STR_gac_Registers[STR_kRegisterCount][STR_kRegisterSize];

// Text visuals module: registers graphic-object type 10; the close frees
// what the module keeps.
void STR_Init();
void STR_Close();

// Empties the text visuals' key list.
void STR_ClearKeyList();
