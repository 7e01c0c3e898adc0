// Rows 3-6 of the model link table: the VCR_Control model.
#include "models/runtime/models.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {
// The key in the second column is what the installer compares. It must differ from the keys of the
// other tables, or the later row is left out.
const MOD_tdst_LinkRow kRows[] = {
    {3, VCRCTL_C_KeyOnMessage, false, MOD_Native<VCR_Control_fn_OnMessage>, "VCR_Control_fn_OnMessage"},
    {4, VCRCTL_C_KeyActivate, false, MOD_Native<Shared_ActivateMessages>, "Shared_ActivateMessages"},
    {5, VCRCTL_C_KeyRegister, false, MOD_Native<VCR_Control_fn_Register>, "VCR_Control_fn_Register"},
    {6, VCRCTL_C_KeyTeleport, false, MOD_Native<VCR_Control_fn_Teleport>, "VCR_Control_fn_Teleport"},
};
}  // namespace
// The name must match the VcrControl entry of MOD_LINK_TABLES, which refers to
// MOD_gst_VcrControlLinkTable.
MOD_LINK_TABLE(VcrControl, kRows);
