// Rows 0 and 1 of the model link table: the sound-on-signal object.
#include "models/mechanisms/io_sound_on_signal/io_sound_on_signal.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {0, IOSNDSIG_C_OnMessageKey, false, MOD_Native<IO_SoundOnSignal_fn_OnMessage>, "IO_SoundOnSignal_fn_OnMessage"},
    {1, IOSNDSIG_C_ActivateKey, false, MOD_Native<AIC_InitMessages>, "Shared_ActivateMessages"},
};

}  // namespace

MOD_LINK_TABLE(SoundOnSignal, kRows);
