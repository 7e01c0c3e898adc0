// Rows 163-167 of the model link table: dialogue sequencer 81.
#include "models/level/dialogue_sequencer_81/dialogue_sequencer_81.h"
#include "models/runtime/models.h"

namespace {

// There is no row for storing. RunPhases comes last, with a key from a different range than the
// four before it, and the shared AIC routine in row 165 stands between Shutdown and StartUp.
const MOD_tdst_LinkRow kRows[] = {
    {163, 0x64000AFBu, false, MOD_Native<DialogueSequencer_81_HandleMessages>, "DialogueSequencer_81_HandleMessages"},
    {164, 0x64000AFCu, false, MOD_Native<DialogueSequencer_81_Shutdown>, "DialogueSequencer_81_Shutdown"},
    {165, 0x64000AFDu, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {166, 0x64000AFEu, false, MOD_Native<DialogueSequencer_81_StartUp>, "DialogueSequencer_81_StartUp"},
    {167, 0x8A000446u, false, MOD_Native<DialogueSequencer_81_RunPhases>, "DialogueSequencer_81_RunPhases"},
};

}  // namespace

MOD_LINK_TABLE(DialogueSequencer81, kRows);
