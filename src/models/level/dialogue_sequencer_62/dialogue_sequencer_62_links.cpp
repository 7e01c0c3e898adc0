// Rows 186-191 of the model link table: dialogue sequencer 62.
#include "models/level/dialogue_sequencer_62/dialogue_sequencer_62.h"
#include "models/runtime/models.h"

namespace {

// The order of the rows follows their numbers, and each name text must match the routine beside
// it. Row 189 is the shared message set-up routine, which the tables of sequencers 51 and 61 list
// as well, and Idle fills row 190 with a routine that only reports done.
const MOD_tdst_LinkRow kRows[] = {
    {186, 0x6400094Au, false, MOD_Native<DialogueSequencer_62_HandleMessages>, "DialogueSequencer_62_HandleMessages"},
    {187, 0x6400094Bu, false, MOD_Native<DialogueSequencer_62_Shutdown>, "DialogueSequencer_62_Shutdown"},
    {188, 0x6400094Cu, false, MOD_Native<DialogueSequencer_62_StartUp>, "DialogueSequencer_62_StartUp"},
    {189, 0x6400094Du, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {190, 0x64000960u, false, MOD_Native<DialogueSequencer_62_Idle>, "DialogueSequencer_62_Idle"},
    {191, 0x64008E82u, false, MOD_Native<DialogueSequencer_62_Store>, "DialogueSequencer_62_Store"},
};

}  // namespace

MOD_LINK_TABLE(DialogueSequencer62, kRows);
