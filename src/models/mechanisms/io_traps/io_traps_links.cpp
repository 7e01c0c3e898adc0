// The traps' rows: their keys are known, their row numbers are not (row -1).
#include "models/runtime/models.h"
#include "models/mechanisms/io_traps/io_traps.h"

// Each row ties a key to a procedure wrapped by MOD_Native and to that procedure's name as text.
// Key, procedure and name must be changed together, since nothing in the table checks that they
// match.
const MOD_tdst_LinkRow MOD_gast_IoTrapsLinks[] = {
    {-1, IOTRAPS_C_HandleMessagesKey, false, MOD_Native<IO_Traps_HandleMessages>, "IO_Traps_HandleMessages"},
    {-1, IOTRAPS_C_SetUpKindKey, false, MOD_Native<IO_Traps_SetUpKind>, "IO_Traps_SetUpKind"},
    {-1, IOTRAPS_C_ActivePhaseKey, false, MOD_Native<IO_Traps_ActivePhase>, "IO_Traps_ActivePhase"},
    {-1, IOTRAPS_C_DestroyKey, false, MOD_Native<IO_Traps_Destroy>, "IO_Traps_Destroy"},
    {-1, IOTRAPS_C_ResetKey, false, MOD_Native<IO_Traps_Reset>, "IO_Traps_Reset"},
    {-1, IOTRAPS_C_StartKey, false, MOD_Native<IO_Traps_Start>, "IO_Traps_Start"},
    {-1, IOTRAPS_C_StartPhaseKey, false, MOD_Native<IO_Traps_StartPhase>, "IO_Traps_StartPhase"},
    {-1, IOTRAPS_C_EndPhaseKey, false, MOD_Native<IO_Traps_EndPhase>, "IO_Traps_EndPhase"},
    {-1, IOTRAPS_C_SyncFrameKey, false, MOD_Native<IO_Traps_SyncFrame>, "IO_Traps_SyncFrame"},
    {-1, IOTRAPS_C_SaveKey, false, MOD_Native<IO_Traps_Save>, "IO_Traps_Save"},
};
// Only a table name and the array are given; the array takes its length from its rows, so an added
// row needs no count.
MOD_LINK_TABLE(IoTraps, MOD_gast_IoTrapsLinks);
