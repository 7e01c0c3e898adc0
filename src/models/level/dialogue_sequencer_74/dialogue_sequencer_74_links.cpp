// Rows 123-128 of the model link table: dialogue sequencer 74.
#include "models/level/dialogue_sequencer_74/dialogue_sequencer_74.h"
#include "models/runtime/models.h"

namespace {

// The order differs from the table of sequencer 73: the shared AIC routine comes before StartUp
// here, at row 126, so rows cannot be copied over by position. Only the store routine has a key
// outside 0x8A000256 to 0x8A00025A.
const MOD_tdst_LinkRow kRows[] = {
    {123, 0x8A000256u, false, MOD_Native<DialogueSequencer_74_HandleMessages>, "DialogueSequencer_74_HandleMessages"},
    {124, 0x8A000257u, false, MOD_Native<DialogueSequencer_74_RunPhases>, "DialogueSequencer_74_RunPhases"},
    {125, 0x8A000258u, false, MOD_Native<DialogueSequencer_74_Shutdown>, "DialogueSequencer_74_Shutdown"},
    {126, 0x8A000259u, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {127, 0x8A00025Au, false, MOD_Native<DialogueSequencer_74_StartUp>, "DialogueSequencer_74_StartUp"},
    {128, 0x64008E88u, false, MOD_Native<DialogueSequencer_74_Store>, "DialogueSequencer_74_Store"},
};

}  // namespace

MOD_LINK_TABLE(DialogueSequencer74, kRows);
