// The message relay's rows, the shared message-box set-up and the row that
// keeps nothing: their keys are known, their row numbers are not (row -1).
#include "models/mechanisms/io_message_relay/io_message_relay.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_MessageRelayLinks[] = {
    {-1, IORELAY_C_KeyMessages, false, MOD_Native<IO_MessageRelay_fn_Messages>, "IO_MessageRelay_fn_Messages"},
    {-1, IORELAY_C_KeyInit, false, MOD_Native<AIC_InitMessages>, "IO_MessageRelay_fn_Init"},
    {-1, IORELAY_C_KeyNoEffect, false, MOD_Native<IO_NoEffect_fn_Run>, "IO_NoEffect_fn_Run"},
};
MOD_LINK_TABLE(MessageRelay, MOD_gast_MessageRelayLinks);
