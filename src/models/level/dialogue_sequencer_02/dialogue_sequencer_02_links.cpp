// Rows 261-265 of the model link table: dialogue sequencer 02.
#include "models/level/dialogue_sequencer_02/dialogue_sequencer_02.h"
#include "models/runtime/models.h"

namespace {

// The numbers run on without a gap from 261 to 265. This table has no RunPhases row, because
// sequencer 02 speaks straight from its message and keeps no timed phases.
const MOD_tdst_LinkRow kRows[] = {
    {261, 0x8A0003F5u, false, MOD_Native<DialogueSequencer_02_HandleMessages>, "DialogueSequencer_02_HandleMessages"},
    {262, 0x8A0003F6u, false, MOD_Native<DialogueSequencer_02_Shutdown>, "DialogueSequencer_02_Shutdown"},
    {263, 0x8A0003F7u, false, MOD_Native<DialogueSequencer_02_StartUp>, "DialogueSequencer_02_StartUp"},
    {264, 0x8A0003F8u, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {265, 0x64008E70u, false, MOD_Native<DialogueSequencer_02_Store>, "DialogueSequencer_02_Store"},
};

}  // namespace

// Passes the rows on under a name of their own, distinct from the other sequencers' tables.
MOD_LINK_TABLE(DialogueSequencer02, kRows);
