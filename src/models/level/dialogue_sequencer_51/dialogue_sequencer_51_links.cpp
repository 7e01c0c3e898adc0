// Rows 266-271 of the model link table: dialogue sequencer 51.
#include "models/level/dialogue_sequencer_51/dialogue_sequencer_51.h"
#include "models/runtime/models.h"

namespace {

// Each row ties a row number and a key to a routine, given to MOD_Native as a template argument,
// and repeats the routine's name as text, so a rename has to touch both.
// AIC_InitMessagesPriority100 is shared: the tables of sequencers 61 and 62 list it too, under
// other keys.
const MOD_tdst_LinkRow kRows[] = {
    {266, 0x640014B4u, false, MOD_Native<DialogueSequencer_51_HandleMessages>, "DialogueSequencer_51_HandleMessages"},
    {267, 0x640014B5u, false, MOD_Native<DialogueSequencer_51_RunPhases>, "DialogueSequencer_51_RunPhases"},
    {268, 0x640014B6u, false, MOD_Native<DialogueSequencer_51_Shutdown>, "DialogueSequencer_51_Shutdown"},
    {269, 0x640014B7u, false, MOD_Native<DialogueSequencer_51_StartUp>, "DialogueSequencer_51_StartUp"},
    {270, 0x640014B8u, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {271, 0x64008E7Eu, false, MOD_Native<DialogueSequencer_51_Store>, "DialogueSequencer_51_Store"},
};

}  // namespace

MOD_LINK_TABLE(DialogueSequencer51, kRows);
