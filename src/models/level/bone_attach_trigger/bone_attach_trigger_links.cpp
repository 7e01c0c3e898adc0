// Rows 231-232 of the model link table: the bone attach trigger.
#include "models/level/bone_attach_trigger/bone_attach_trigger.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {231, BONEATTACHTRIGGER_C_MessagesKey, false, MOD_Native<Bone_Attach_Trigger_Messages>,
     "Bone_Attach_Trigger_Messages"},
    {232, BONEATTACHTRIGGER_C_InitKey, false, MOD_Native<Bone_Attach_Trigger_Init>, "Bone_Attach_Trigger_Init"},
};

}  // namespace

MOD_LINK_TABLE(BoneAttachTrigger, kRows);
