// Rows 158-162 of the model link table: dialogue sequencer 14.
#include "models/level/dialogue_sequencer_14/dialogue_sequencer_14.h"
#include "models/runtime/models.h"

namespace {

// Row 161 takes the shared AIC_InitMessagesPriority100 and not a routine of this sequencer.
// Number, key, function and name of a row belong together, so change them as one.
const MOD_tdst_LinkRow kRows[] = {
    {158, 0x64000B25u, false, MOD_Native<DialogueSequencer_14_HandleMessages>, "DialogueSequencer_14_HandleMessages"},
    {159, 0x64000B26u, false, MOD_Native<DialogueSequencer_14_Shutdown>, "DialogueSequencer_14_Shutdown"},
    {160, 0x64000B27u, false, MOD_Native<DialogueSequencer_14_StartUp>, "DialogueSequencer_14_StartUp"},
    {161, 0x64000B28u, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {162, 0x64008E89u, false, MOD_Native<DialogueSequencer_14_Store>, "DialogueSequencer_14_Store"},
};

}  // namespace

// The name given here must match the table declared in the header.
MOD_LINK_TABLE(DialogueSequencer14, kRows);
