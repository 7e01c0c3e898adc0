// Rows 206-211 of the model link table: dialogue sequencer 25.
#include "models/level/dialogue_sequencer_25/dialogue_sequencer_25.h"
#include "models/runtime/models.h"

namespace {

// Each row ties a row number and a 32-bit key to a native routine and its name. Row 210 points to
// a shared message set-up routine. The keys do not simply follow the row numbers: 211 jumps from
// 0x6400074C to 0x64008E72.
const MOD_tdst_LinkRow kRows[] = {
    {206, 0x64000748u, false, MOD_Native<DialogueSequencer_25_HandleMessages>, "DialogueSequencer_25_HandleMessages"},
    {207, 0x64000749u, false, MOD_Native<DialogueSequencer_25_RunPhases>, "DialogueSequencer_25_RunPhases"},
    {208, 0x6400074Au, false, MOD_Native<DialogueSequencer_25_Shutdown>, "DialogueSequencer_25_Shutdown"},
    {209, 0x6400074Bu, false, MOD_Native<DialogueSequencer_25_StartUp>, "DialogueSequencer_25_StartUp"},
    {210, 0x6400074Cu, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {211, 0x64008E72u, false, MOD_Native<DialogueSequencer_25_Store>, "DialogueSequencer_25_Store"},
};

}  // namespace

MOD_LINK_TABLE(DialogueSequencer25, kRows);
