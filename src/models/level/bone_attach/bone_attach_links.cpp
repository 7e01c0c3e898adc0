// Row 272 of the model link table: the bone attacher.
#include "models/level/bone_attach/bone_attach.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {272, 0x3200e5aau, false, MOD_Native<BoneAttach_Init>, "BoneAttach_Init"},
};

}  // namespace

MOD_LINK_TABLE(BoneAttach, kRows);
