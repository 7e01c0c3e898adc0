// Rows 129-134 of the model link table: dialogue sequencer 61.
#include "models/level/dialogue_sequencer_61/dialogue_sequencer_61.h"
#include "models/runtime/models.h"

namespace {

// The row number, key, routine and name text belong together; the text repeats the template
// argument and must be renamed with it. Row 132 is the shared message set-up routine, not one of
// sequencer 61's own, and Store's key lies outside the run of the other five.
const MOD_tdst_LinkRow kRows[] = {
    {129, 0x8A000280u, false, MOD_Native<DialogueSequencer_61_HandleMessages>, "DialogueSequencer_61_HandleMessages"},
    {130, 0x8A000281u, false, MOD_Native<DialogueSequencer_61_RunPhases>, "DialogueSequencer_61_RunPhases"},
    {131, 0x8A000282u, false, MOD_Native<DialogueSequencer_61_Shutdown>, "DialogueSequencer_61_Shutdown"},
    {132, 0x8A000283u, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {133, 0x8A000284u, false, MOD_Native<DialogueSequencer_61_StartUp>, "DialogueSequencer_61_StartUp"},
    {134, 0x64008E80u, false, MOD_Native<DialogueSequencer_61_Store>, "DialogueSequencer_61_Store"},
};

}  // namespace

MOD_LINK_TABLE(DialogueSequencer61, kRows);
