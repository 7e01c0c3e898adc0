// Rows 192-197 of the model link table: dialogue sequencer 12.
#include "models/level/dialogue_sequencer_12/dialogue_sequencer_12.h"
#include "models/runtime/models.h"

namespace {

// Rows go by number, not by key: the keys of 192 to 195 run on, while 196 and 197 have keys from
// elsewhere. RunPhases, row 196, is what makes the armed phases speak, so it belongs here as much
// as the message handler.
const MOD_tdst_LinkRow kRows[] = {
    {192, 0x6400092Eu, false, MOD_Native<DialogueSequencer_12_HandleMessages>, "DialogueSequencer_12_HandleMessages"},
    {193, 0x6400092Fu, false, MOD_Native<DialogueSequencer_12_Shutdown>, "DialogueSequencer_12_Shutdown"},
    {194, 0x64000930u, false, MOD_Native<DialogueSequencer_12_StartUp>, "DialogueSequencer_12_StartUp"},
    {195, 0x64000931u, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {196, 0x8A000C37u, false, MOD_Native<DialogueSequencer_12_RunPhases>, "DialogueSequencer_12_RunPhases"},
    {197, 0x64008E6Eu, false, MOD_Native<DialogueSequencer_12_Store>, "DialogueSequencer_12_Store"},
};

}  // namespace

// Offers the table under sequencer 12's name.
MOD_LINK_TABLE(DialogueSequencer12, kRows);
