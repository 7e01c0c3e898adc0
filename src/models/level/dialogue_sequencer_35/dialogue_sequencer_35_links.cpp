// Rows 170-175 of the model link table: dialogue sequencer 35.
#include "models/level/dialogue_sequencer_35/dialogue_sequencer_35.h"
#include "models/runtime/models.h"

namespace {

// Each row pairs a link table index and a key with the native routine to run, so these three must
// stay together. Row 172 uses the shared AIC message set-up, the other five this sequencer's own
// routines.
const MOD_tdst_LinkRow kRows[] = {
    {170, 0x8A00001Cu, false, MOD_Native<DialogueSequencer_35_HandleMessages>, "DialogueSequencer_35_HandleMessages"},
    {171, 0x8A00001Du, false, MOD_Native<DialogueSequencer_35_RunPhases>, "DialogueSequencer_35_RunPhases"},
    {172, 0x8A00001Eu, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {173, 0x8A00001Fu, false, MOD_Native<DialogueSequencer_35_StartUp>, "DialogueSequencer_35_StartUp"},
    {174, 0x8A000020u, false, MOD_Native<DialogueSequencer_35_Shutdown>, "DialogueSequencer_35_Shutdown"},
    {175, 0x64008E7Cu, false, MOD_Native<DialogueSequencer_35_Store>, "DialogueSequencer_35_Store"},
};

}  // namespace

// kRows has internal linkage, so this registration must stay in the same source file.
MOD_LINK_TABLE(DialogueSequencer35, kRows);
