// The boot sequence's rows (434-440).
#include "models/managers/boot_sequence/boot_sequence.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_BootSequenceLinks[] = {
    {434, BOOT_C_BoxPages, false, MOD_Native<BootSequence_fn_BoxPages>, "BootSequence_fn_BoxPages"},
    {435, BOOT_C_Curtain, false, MOD_Native<BootSequence_fn_Curtain>, "BootSequence_fn_Curtain"},
    {436, BOOT_C_SaveWait, false, MOD_Native<BootSequence_fn_SaveWait>, "BootSequence_fn_SaveWait"},
    {437, BOOT_C_Settings, false, MOD_Native<BootSequence_fn_Settings>, "BootSequence_fn_Settings"},
    {438, BOOT_C_Videos, false, MOD_Native<BootSequence_fn_Videos>, "BootSequence_fn_Videos"},
    {439, BOOT_C_SaveChoice, false, MOD_Native<BootSequence_fn_SaveChoice>, "BootSequence_fn_SaveChoice"},
    {440, BOOT_C_SaveRetry, false, MOD_Native<BootSequence_fn_SaveRetry>, "BootSequence_fn_SaveRetry"},
};
MOD_LINK_TABLE(BootSequence, MOD_gast_BootSequenceLinks);
