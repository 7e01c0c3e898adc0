// Rows 140-145 of the model link table: dialogue sequencer 01.
#include "models/level/dialogue_sequencer_01/dialogue_sequencer_01.h"
#include "models/runtime/models.h"

namespace {

// Each row pairs a link number and key with a wrapped routine and that routine's name as text, so
// renaming a routine means changing both. Row 142 binds AIC_InitMessagesPriority100, a shared
// routine that the tables of sequencers 02, 11 and 12 bind too.
const MOD_tdst_LinkRow kRows[] = {
    {140, 0x8A0001ADu, false, MOD_Native<DialogueSequencer_01_HandleMessages>, "DialogueSequencer_01_HandleMessages"},
    {141, 0x8A0001AEu, false, MOD_Native<DialogueSequencer_01_Shutdown>, "DialogueSequencer_01_Shutdown"},
    {142, 0x8A0001AFu, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {143, 0x8A0001B0u, false, MOD_Native<DialogueSequencer_01_StartUp>, "DialogueSequencer_01_StartUp"},
    {144, 0x8A000C35u, false, MOD_Native<DialogueSequencer_01_RunPhases>, "DialogueSequencer_01_RunPhases"},
    {145, 0x64008E6Fu, false, MOD_Native<DialogueSequencer_01_Store>, "DialogueSequencer_01_Store"},
};

}  // namespace

// Stands outside the unnamed namespace, whose internal linkage lets the other link files reuse the
// name kRows.
MOD_LINK_TABLE(DialogueSequencer01, kRows);
