// Text visuals: the string registers inserted into texts by the code \d.
#pragma once

constexpr unsigned STR_kRegisterCount = 8;
constexpr unsigned STR_kRegisterSize = 32;  // 31 characters and a terminator
extern char STR_gac_Registers[STR_kRegisterCount][STR_kRegisterSize];

// Text visuals module: registers graphic-object type 10; the close frees
// what the module keeps.
void STR_Init();
void STR_Close();

// Font records: one per font texture (or per material of a font without a
// font texture), with one texture rectangle per character code 32-255.
#include "platform/p32.h"
#include "platform/types.h"

struct STR_tdst_FontRow {
  float f_U0;  // left u
  float f_U1;  // right u
  float f_V0;  // top v
  float f_V1;  // bottom v
};
constexpr unsigned STR_kFontRows = 224;  // codes 32-255
struct STR_tdst_Font {
  u32 ul_TextureKey;
  u32 ul_SecondKey;  // a palettized texture that uses the font texture as index texture
  P32<void> p_Material;
  STR_tdst_FontRow ast_Row[STR_kFontRows];
  u16 uw_TexWidth;
  u16 uw_TexHeight;
};
static_assert(sizeof(STR_tdst_Font) == 3600);

// The global font table, grown one record at a time.
extern STR_tdst_Font* STR_gast_Font;
extern i32 STR_gl_NumberOfFonts;

// Empties the text visuals' key list.
void STR_ClearKeyList();
