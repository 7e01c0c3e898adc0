// The object thrower's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_object_thrower/io_object_thrower.h"
#include "models/runtime/models.h"

// Three of these keys, for the message, removal and throwing procedures, are repeated as constants
// in io_object_thrower.cpp, which looks the procedures up by them. A key changed here must be
// changed there too, or that lookup no longer finds its row.
const MOD_tdst_LinkRow MOD_gast_ObjectThrowerLinks[] = {
    {-1, 0x32002BC2u, false, MOD_Native<IO_ObjectThrower_fn_Messages>, "IO_ObjectThrower_fn_Messages"},
    {-1, 0x32002BC5u, false, MOD_Native<IO_ObjectThrower_fn_MessagesOn>, "IO_ObjectThrower_fn_MessagesOn"},
    {-1, 0x32002BC6u, false, MOD_Native<IO_ObjectThrower_fn_Init>, "IO_ObjectThrower_fn_Init"},
    {-1, 0x32002BC7u, false, MOD_Native<IO_ObjectThrower_fn_OnRemove>, "IO_ObjectThrower_fn_OnRemove"},
    {-1, 0x32002BCBu, false, MOD_Native<IO_ObjectThrower_fn_Throw>, "IO_ObjectThrower_fn_Throw"},
};
MOD_LINK_TABLE(ObjectThrower, MOD_gast_ObjectThrowerLinks);
