// Rows 212-217 of the model link table: dialogue sequencer 24.
#include "models/level/dialogue_sequencer_24/dialogue_sequencer_24.h"
#include "models/runtime/models.h"

namespace {

// Each row ties a link number and key to a parameterless routine wrapped by MOD_Native. The text
// repeats the routine's name, so a rename has to change both. Row 216 uses the shared
// AIC_InitMessagesPriority100 instead of a routine of sequencer 24.
const MOD_tdst_LinkRow kRows[] = {
    {212, 0x640007F2u, false, MOD_Native<DialogueSequencer_24_HandleMessages>, "DialogueSequencer_24_HandleMessages"},
    {213, 0x640007F3u, false, MOD_Native<DialogueSequencer_24_RunPhases>, "DialogueSequencer_24_RunPhases"},
    {214, 0x640007F4u, false, MOD_Native<DialogueSequencer_24_Shutdown>, "DialogueSequencer_24_Shutdown"},
    {215, 0x640007F5u, false, MOD_Native<DialogueSequencer_24_StartUp>, "DialogueSequencer_24_StartUp"},
    {216, 0x640007F6u, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {217, 0x64008E67u, false, MOD_Native<DialogueSequencer_24_Store>, "DialogueSequencer_24_Store"},
};

}  // namespace

MOD_LINK_TABLE(DialogueSequencer24, kRows);
