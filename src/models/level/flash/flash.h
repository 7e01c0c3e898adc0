// The screen flash: a generated object that lights the screen around where
// it stands for half a second, then removes itself.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct Flash_tdst_Vars {
  float f_Time;             // +0 seconds since the flash started
  MOD_tdst_Vector v_Screen;  // +4 the object's position on the screen of view 0
};
static_assert(offsetof(Flash_tdst_Vars, v_Screen) == 4);
static_assert(sizeof(Flash_tdst_Vars) == 16);

constexpr u32 FLASH_C_KeyStart = 0x33000B93u, FLASH_C_KeyDestroy = 0x33000B9Du, FLASH_C_KeyUpdate = 0x33000B9Fu;
// Only generated objects flash.
constexpr u32 FLASH_C_GeneratedFlag = 0x20000u;
// The full-screen effect the flash drives.
constexpr i32 FLASH_C_ScreenEffect = 17;

extern const MOD_tdst_Model FLASH_gst_Model;
inline Flash_tdst_Vars* Flash_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<Flash_tdst_Vars>(FLASH_gst_Model, instance);
}

// Switches the screen effect on at the object's place on the screen; the
// track ends either way.
int Flash_Start();
// Destroys the object; the destroy's result.
int Flash_Destroy();
// Every turn: the effect and the layer level follow the clock; past 0.5 s the
// track goes on with the destroy.
int Flash_Update();
