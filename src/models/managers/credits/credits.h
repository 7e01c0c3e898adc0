// The credits: the object of the credits world freezes the game world,
// scrolls 16 lines of its text visual upwards (two lines a second, the top
// and bottom four fading), plays its sound, lets the player skip, and asks
// for the main-menu world list when the last string has passed.
#pragma once
#include "models/runtime/models.h"
#include "platform/types.h"

constexpr u32 CREDITS_C_Init = 0x0b00a855u;     // row 441
constexpr u32 CREDITS_C_Start = 0x0b00a856u;    // row 442
constexpr u32 CREDITS_C_Advance = 0x0b00a863u;  // row 443
constexpr u32 CREDITS_C_Scroll = 0x0b00a865u;   // row 444

namespace credits {
constexpr u32 kLineTime = 0, kLine = 4, kSkip = 8, kCredits = 12;
constexpr i32 kLines = 16;
constexpr u32 kHeadingColour = 0xff22587eu, kLineColour = 0xff5f7078u;
}  // namespace credits

extern const MOD_tdst_Model CREDITS_gst_Model;

int Credits_fn_Init();     // row 441
int Credits_fn_Start();    // row 442
int Credits_fn_Advance();  // row 443
int Credits_fn_Scroll();   // row 444
