// The player's settings word and the conversions the interface model and the
// boot model share. Bits: 0-1 camera insert level, 2 and 3 two game options,
// 4-7 language, 8 input mask word 1, 9 set when the last option is off,
// 12-15 progress bits, 16-19 / 20-23 / 24-27 the volume levels (0..9) of
// sound categories 2, 1 and 0.
#pragma once
#include "platform/types.h"

struct AI_tdst_TextRef;

// The category volume of a level: -96 below 1, 0 above 8, 20 log10(L / 9)
// between, in float.
float MENUS_VolumeOfLevel(i32 level);
// The level of a category volume, nearest (ties to even), within 0..9.
i32 MENUS_LevelOfVolume(float volume);
// Sets the category's volume from the level; 1 when the level is 0..9.
i32 MENUS_SetCategoryLevel(i32 category, i32 level);
i32 MENUS_CategoryLevel(i32 category);
// Categories 0, 1, 2 from bits 24-27, 20-23, 16-19.
void MENUS_ApplyWordVolumes(u32 word);
// String registers 0..6 from the texts at the reference and the six after
// it; a text the bank does not give is "".
void MENUS_SetStringRegisters(const AI_tdst_TextRef* first);
// The language of bits 4-7 with its string registers; "Language not valid"
// and nothing changed when it is not below the language count.
bool MENUS_ApplyWordLanguage(u32 word, const AI_tdst_TextRef* registers);
