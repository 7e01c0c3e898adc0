// The sound repeat trigger: told to start, it plays a sound event on the
// hero and then repeats a second one every 5 s until told to stop; while
// the hero's stop flag is raised the repeats pause.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct SoundRepeatTrigger_tdst_Vars {
  i32 i_RepeatSound;      // +0 editor id of the event repeated every 5 s
  i32 b_Running;          // +4 1 while started
  float f_LastPlay;       // +8 game time of the last repeat (0: not timed yet)
  MOD_tdst_ObjRef o_Hero;  // +12 the object the sounds play on
  i32 i_StartSound;       // +16 editor id of the event played at the start
};
static_assert(sizeof(SoundRepeatTrigger_tdst_Vars) == 20);

extern const MOD_tdst_Model SOUNDREPEATTRIGGER_gst_Model;
inline SoundRepeatTrigger_tdst_Vars* SoundRepeatTrigger_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<SoundRepeatTrigger_tdst_Vars>(SOUNDREPEATTRIGGER_gst_Model, instance);
}

constexpr u32 SOUNDREPEATTRIGGER_C_MessagesKey = 0x7000049du;
constexpr u32 SOUNDREPEATTRIGGER_C_InitKey = 0x700004a0u;
constexpr u32 SOUNDREPEATTRIGGER_C_HeroKey = 0x700004a8u;
constexpr u32 SOUNDREPEATTRIGGER_C_RepeatKey = 0x700004a6u;
constexpr float SOUNDREPEATTRIGGER_C_Period = 5.0f;

int SoundRepeatTrigger_Messages();
int SoundRepeatTrigger_Init();
int SoundRepeatTrigger_FindHero();
int SoundRepeatTrigger_Repeat();
