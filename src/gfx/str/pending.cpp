// Least form until the text visuals land: empty registers.
#include "gfx/str/str.h"

char STR_gac_Registers[STR_kRegisterCount][STR_kRegisterSize] = {};
void STR_Init() {}
void STR_Close() {}

// The font table starts empty; font textures append their records.
STR_tdst_Font* STR_gast_Font = nullptr;
i32 STR_gl_NumberOfFonts = 0;

void STR_ClearKeyList() {}
