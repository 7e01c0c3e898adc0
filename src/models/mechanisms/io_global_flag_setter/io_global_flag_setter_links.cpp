// Rows 80, 81 and 83 of the model link table: the global flag setters.
#include "models/mechanisms/io_global_flag_setter/io_global_flag_setter.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {80, IOGLOBFLAG_C_DrainKey, false, MOD_Native<AIC_DrainMessages>, "Shared_DrainMessages"},
    {81, IOGLOBFLAG_C_SetKey, false, MOD_Native<IO_GlobalFlagSetter_fn_Set>, "IO_GlobalFlagSetter_fn_Set"},
    {83, IOGLOBFLAG_C_Set2Key, false, MOD_Native<IO_GlobalFlagSetter2_fn_Set>, "IO_GlobalFlagSetter2_fn_Set"},
};

}  // namespace

MOD_LINK_TABLE(GlobalFlagSetter, kRows);
