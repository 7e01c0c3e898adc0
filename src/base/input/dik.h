// The engine's key codes (keyboard channels), as profiles store them.
#pragma once
#include "platform/types.h"

// A code is both the index into the keyboard's key state and the channel byte of a saved binding,
// so renumbering one would change what existing profiles mean.
constexpr u8 DIK_ESCAPE = 0x01;
// The codes from 1 to 9 are consecutive, and MenuKey relies on it to compute the digit; 0 follows
// 9.
constexpr u8 DIK_1 = 0x02;
constexpr u8 DIK_9 = 0x0A;
constexpr u8 DIK_0 = 0x0B;
constexpr u8 DIK_BACK = 0x0E;
constexpr u8 DIK_Q = 0x10;
constexpr u8 DIK_W = 0x11;
constexpr u8 DIK_E = 0x12;
constexpr u8 DIK_R = 0x13;
constexpr u8 DIK_RETURN = 0x1C;
constexpr u8 DIK_A = 0x1E;
constexpr u8 DIK_S = 0x1F;
constexpr u8 DIK_D = 0x20;
constexpr u8 DIK_F = 0x21;
constexpr u8 DIK_LSHIFT = 0x2A;
constexpr u8 DIK_X = 0x2D;
constexpr u8 DIK_C = 0x2E;
constexpr u8 DIK_RSHIFT = 0x36;
constexpr u8 DIK_SPACE = 0x39;
constexpr u8 DIK_NUMPAD1 = 0x4F;
constexpr u8 DIK_NUMPAD0 = 0x52;
constexpr u8 DIK_DECIMAL = 0x53;
constexpr u8 DIK_RCONTROL = 0x9D;
constexpr u8 DIK_SYSRQ = 0xB7;  // Print Screen
constexpr u8 DIK_HOME = 0xC7;
constexpr u8 DIK_UP = 0xC8;
constexpr u8 DIK_LEFT = 0xCB;
constexpr u8 DIK_RIGHT = 0xCD;
constexpr u8 DIK_END = 0xCF;
constexpr u8 DIK_DOWN = 0xD0;
constexpr u8 DIK_DELETE = 0xD3;
