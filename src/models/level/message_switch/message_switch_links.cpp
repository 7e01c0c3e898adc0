// Rows 273-275 of the model link table: the message switch.
#include "models/level/message_switch/message_switch.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {273, MESSAGESWITCH_C_MessagesKey, false, MOD_Native<MessageSwitch_Messages>, "MessageSwitch_Messages"},
    {274, 0x32005824u, false, MOD_Native<AIC_InitMessages>, "AIC_InitMessages"},
    {275, MESSAGESWITCH_C_InitKey, false, MOD_Native<MessageSwitch_Init>, "MessageSwitch_Init"},
};

}  // namespace

MOD_LINK_TABLE(MessageSwitch, kRows);
