// Rows 224-227 of the model link table: the light cross.
#include "models/level/light_cross_sequence/light_cross_sequence.h"
#include "models/runtime/models.h"

namespace {

// Each row ties a function key to its native routine. The sequence puts its message and step
// routines on tracks by these same keys, so both uses must keep the same constants.
const MOD_tdst_LinkRow kRows[] = {
    {224, LIGHTCROSS_C_MessagesKey, false, MOD_Native<Light_Cross_Sequence_Messages>,
     "Light_Cross_Sequence_Messages"},
    {225, LIGHTCROSS_C_InitKey, false, MOD_Native<Light_Cross_Sequence_Init>, "Light_Cross_Sequence_Init"},
    {226, LIGHTCROSS_C_StartKey, false, MOD_Native<Light_Cross_Sequence_Start>, "Light_Cross_Sequence_Start"},
    {227, LIGHTCROSS_C_StepKey, false, MOD_Native<Light_Cross_Sequence_Step>, "Light_Cross_Sequence_Step"},
};

}  // namespace

MOD_LINK_TABLE(LightCrossSequence, kRows);
