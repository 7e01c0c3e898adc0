// Rows 117-122 of the model link table: dialogue sequencer 31.
#include "models/level/dialogue_sequencer_31/dialogue_sequencer_31.h"
#include "models/runtime/models.h"

namespace {

// Pairs each row number and key with the native routine that serves it. The keys cannot be
// computed from the rows: 117 to 121 run from 0x640016E5 to 0x640016E9, but row 122, the store
// routine, has 0x64008E7A.
const MOD_tdst_LinkRow kRows[] = {
    {117, 0x640016E5u, false, MOD_Native<DialogueSequencer_31_HandleMessages>, "DialogueSequencer_31_HandleMessages"},
    {118, 0x640016E6u, false, MOD_Native<DialogueSequencer_31_RunPhases>, "DialogueSequencer_31_RunPhases"},
    {119, 0x640016E7u, false, MOD_Native<DialogueSequencer_31_Shutdown>, "DialogueSequencer_31_Shutdown"},
    {120, 0x640016E8u, false, MOD_Native<DialogueSequencer_31_StartUp>, "DialogueSequencer_31_StartUp"},
    {121, 0x640016E9u, false, MOD_Native<AIC_InitMessagesPriority100>, "AIC_InitMessagesPriority100"},
    {122, 0x64008E7Au, false, MOD_Native<DialogueSequencer_31_Store>, "DialogueSequencer_31_Store"},
};

}  // namespace

MOD_LINK_TABLE(DialogueSequencer31, kRows);
