// Least form until the text visuals land: empty registers.
#include "gfx/str/str.h"

char STR_gac_Registers[STR_kRegisterCount][STR_kRegisterSize] = {};
void STR_Init() {}
void STR_Close() {}
void STR_ClearKeyList() {}
