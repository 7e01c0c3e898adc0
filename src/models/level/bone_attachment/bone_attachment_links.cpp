// The bone attachment's row.
#include "models/level/bone_attachment/bone_attachment.h"
#include "models/runtime/models.h"

namespace {
// Ties row 306 and the spawn key to the routine that makes the copy.
const MOD_tdst_LinkRow kRows[] = {
    {306, BONEATTACHMENT_C_KeySpawn, false, MOD_Native<BoneAttachment_Spawn>, "BoneAttachment_Spawn"},
};
}  // namespace
MOD_LINK_TABLE(BoneAttachment, kRows);
