// Rows 152-157 of the model link table: dialogue sequencer 11.
#include "models/level/dialogue_sequencer_11/dialogue_sequencer_11.h"
#include "models/runtime/models.h"

namespace {

// The numbers 152 to 157 follow the rows, and the key belongs to its row rather than following
// from the number: 157 has a key from another range than 152 to 156. The text must name the same
// routine as the template argument.
const MOD_tdst_LinkRow kRows[] = {
    {152, 0x8A000137u, false, MOD_Native<DialogueSequencer_11_HandleMessages>, "DialogueSequencer_11_HandleMessages"},
    {153, 0x8A000138u, false, MOD_Native<DialogueSequencer_11_RunPhases>, "DialogueSequencer_11_RunPhases"},
    {154, 0x8A000139u, false, MOD_Native<DialogueSequencer_11_Shutdown>, "DialogueSequencer_11_Shutdown"},
    {155, 0x8A00013Au, false, MOD_Native<DialogueSequencer_11_StartUp>, "DialogueSequencer_11_StartUp"},
    {156, 0x8A00013Bu, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {157, 0x64008E73u, false, MOD_Native<DialogueSequencer_11_Store>, "DialogueSequencer_11_Store"},
};

}  // namespace

// Registers these rows for sequencer 11 alone.
MOD_LINK_TABLE(DialogueSequencer11, kRows);
