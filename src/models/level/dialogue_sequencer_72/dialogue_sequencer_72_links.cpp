// Rows 177-181 of the model link table: dialogue sequencer 72.
#include "models/level/dialogue_sequencer_72/dialogue_sequencer_72.h"
#include "models/runtime/models.h"

namespace {

// Each row ties a row number and a 32-bit key to a native routine and repeats the routine's name
// as text, so a rename has to change both. The keys are not consecutive: 0x64000980 is skipped
// between rows 177 and 178.
const MOD_tdst_LinkRow kRows[] = {
    {177, 0x6400097Fu, false, MOD_Native<DialogueSequencer_72_HandleMessages>, "DialogueSequencer_72_HandleMessages"},
    {178, 0x64000981u, false, MOD_Native<DialogueSequencer_72_Shutdown>, "DialogueSequencer_72_Shutdown"},
    {179, 0x64000982u, false, MOD_Native<DialogueSequencer_72_StartUp>, "DialogueSequencer_72_StartUp"},
    {180, 0x64000983u, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {181, 0x64008E84u, false, MOD_Native<DialogueSequencer_72_Store>, "DialogueSequencer_72_Store"},
};

}  // namespace

MOD_LINK_TABLE(DialogueSequencer72, kRows);
