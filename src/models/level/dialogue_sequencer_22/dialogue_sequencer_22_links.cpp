// Rows 218-223 of the model link table: dialogue sequencer 22.
#include "models/level/dialogue_sequencer_22/dialogue_sequencer_22.h"
#include "models/runtime/models.h"

namespace {

// Binds six rows, 218 to 223, each with its own model key, to native routines: the shared message
// set-up first, then sequencer 22's start-up, shutdown, handler, phase and store routines. The
// macro at the end takes the whole array under the name DialogueSequencer22.
const MOD_tdst_LinkRow kRows[] = {
    {218, 0x640005EBu, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {219, 0x640005ECu, false, MOD_Native<DialogueSequencer_22_StartUp>, "DialogueSequencer_22_StartUp"},
    {220, 0x640005EDu, false, MOD_Native<DialogueSequencer_22_Shutdown>, "DialogueSequencer_22_Shutdown"},
    {221, 0x640005F5u, false, MOD_Native<DialogueSequencer_22_HandleMessages>, "DialogueSequencer_22_HandleMessages"},
    {222, 0x640005F6u, false, MOD_Native<DialogueSequencer_22_RunPhases>, "DialogueSequencer_22_RunPhases"},
    {223, 0x64008E71u, false, MOD_Native<DialogueSequencer_22_Store>, "DialogueSequencer_22_Store"},
};

}  // namespace

MOD_LINK_TABLE(DialogueSequencer22, kRows);
