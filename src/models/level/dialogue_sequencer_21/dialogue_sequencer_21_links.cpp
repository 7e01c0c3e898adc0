// Rows 200-205 of the model link table: dialogue sequencer 21.
#include "models/level/dialogue_sequencer_21/dialogue_sequencer_21.h"
#include "models/runtime/models.h"

namespace {

// Row 204 takes the shared AIC_InitMessagesPriority100 and not a routine of this sequencer.
// Number, key, function and name of a row belong together and must be changed as one.
const MOD_tdst_LinkRow kRows[] = {
    {200, 0x64000882u, false, MOD_Native<DialogueSequencer_21_HandleMessages>, "DialogueSequencer_21_HandleMessages"},
    {201, 0x64000883u, false, MOD_Native<DialogueSequencer_21_RunPhases>, "DialogueSequencer_21_RunPhases"},
    {202, 0x64000884u, false, MOD_Native<DialogueSequencer_21_Shutdown>, "DialogueSequencer_21_Shutdown"},
    {203, 0x64000885u, false, MOD_Native<DialogueSequencer_21_StartUp>, "DialogueSequencer_21_StartUp"},
    {204, 0x64000886u, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {205, 0x64008E78u, false, MOD_Native<DialogueSequencer_21_Store>, "DialogueSequencer_21_Store"},
};

}  // namespace

// The rows are private to this source, and this line is what publishes them under the sequencer's
// name.
MOD_LINK_TABLE(DialogueSequencer21, kRows);
