// Text visuals: the string registers inserted into texts by the code \d.
#pragma once

constexpr unsigned STR_kRegisterCount = 8;
constexpr unsigned STR_kRegisterSize = 32;  // 31 characters and a terminator
extern char STR_gac_Registers[STR_kRegisterCount][STR_kRegisterSize];
