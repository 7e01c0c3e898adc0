// The hero action overlay: lends the running object's actions to the hero
// and takes them back.
#pragma once
#include "platform/types.h"

constexpr u32 HEROOVERLAY_C_KeyLend = 0x7B00142Eu, HEROOVERLAY_C_KeyTakeBack = 0x7B00142Fu;

int HeroActionOverlay_Lend();
int HeroActionOverlay_TakeBack();
