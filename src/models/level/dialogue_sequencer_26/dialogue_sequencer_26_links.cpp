// Rows 135-139 of the model link table: dialogue sequencer 26.
#include "models/level/dialogue_sequencer_26/dialogue_sequencer_26.h"
#include "models/runtime/models.h"

namespace {

// Pairs each row number and key with the native routine that serves it. Four belong to this
// sequencer, while the last is the shared AIC_InitMessagesPriority100. Sequencer 31 also has a
// store row, which this one lacks because its state is never stored.
const MOD_tdst_LinkRow kRows[] = {
    {135, 0x64001452u, false, MOD_Native<DialogueSequencer_26_HandleMessages>, "DialogueSequencer_26_HandleMessages"},
    {136, 0x64001453u, false, MOD_Native<DialogueSequencer_26_RunPhases>, "DialogueSequencer_26_RunPhases"},
    {137, 0x64001454u, false, MOD_Native<DialogueSequencer_26_Shutdown>, "DialogueSequencer_26_Shutdown"},
    {138, 0x64001455u, false, MOD_Native<DialogueSequencer_26_StartUp>, "DialogueSequencer_26_StartUp"},
    {139, 0x64001456u, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
};

}  // namespace

MOD_LINK_TABLE(DialogueSequencer26, kRows);
