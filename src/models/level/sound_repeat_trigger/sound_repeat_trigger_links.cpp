// Rows 182-185 of the model link table: the sound repeat trigger.
#include "models/runtime/models.h"
#include "models/level/sound_repeat_trigger/sound_repeat_trigger.h"

namespace {

// The third row pairs SOUNDREPEATTRIGGER_C_HeroKey with FindHero, the one key not named after its
// routine. The strings repeat the function names and have to be changed along with them.
const MOD_tdst_LinkRow kRows[] = {
    {182, SOUNDREPEATTRIGGER_C_MessagesKey, false, MOD_Native<SoundRepeatTrigger_Messages>,
     "SoundRepeatTrigger_Messages"},
    {183, SOUNDREPEATTRIGGER_C_InitKey, false, MOD_Native<SoundRepeatTrigger_Init>, "SoundRepeatTrigger_Init"},
    {184, SOUNDREPEATTRIGGER_C_HeroKey, false, MOD_Native<SoundRepeatTrigger_FindHero>,
     "SoundRepeatTrigger_FindHero"},
    {185, SOUNDREPEATTRIGGER_C_RepeatKey, false, MOD_Native<SoundRepeatTrigger_Repeat>, "SoundRepeatTrigger_Repeat"},
};

}  // namespace

// The anonymous kRows is visible only here, so its registration belongs in this file.
MOD_LINK_TABLE(SoundRepeatTrigger, kRows);
