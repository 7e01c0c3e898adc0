// Rows 146-151 of the model link table: dialogue sequencer 73.
#include "models/level/dialogue_sequencer_73/dialogue_sequencer_73.h"
#include "models/runtime/models.h"

namespace {

// Rows 146 to 150 have the consecutive keys 0x8A000218 to 0x8A00021C; the store routine in row 151
// has one from a different range. Procedures that take arguments have no row, so Store stands in
// for StoreState.
const MOD_tdst_LinkRow kRows[] = {
    {146, 0x8A000218u, false, MOD_Native<DialogueSequencer_73_HandleMessages>, "DialogueSequencer_73_HandleMessages"},
    {147, 0x8A000219u, false, MOD_Native<DialogueSequencer_73_RunPhases>, "DialogueSequencer_73_RunPhases"},
    {148, 0x8A00021Au, false, MOD_Native<DialogueSequencer_73_Shutdown>, "DialogueSequencer_73_Shutdown"},
    {149, 0x8A00021Bu, false, MOD_Native<DialogueSequencer_73_StartUp>, "DialogueSequencer_73_StartUp"},
    {150, 0x8A00021Cu, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {151, 0x64008E86u, false, MOD_Native<DialogueSequencer_73_Store>, "DialogueSequencer_73_Store"},
};

}  // namespace

// kRows has internal linkage, so other link files can reuse the name without a clash.
MOD_LINK_TABLE(DialogueSequencer73, kRows);
