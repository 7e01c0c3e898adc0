// Rows 293-295 of the model link table: the fade-out that destroys its object.
#include "models/level/fade_and_destroy/fade_and_destroy.h"
#include "models/runtime/models.h"

namespace {

const MOD_tdst_LinkRow kRows[] = {
    {293, 0x330008b1u, false, MOD_Native<FadeAndDestroy_Start>, "FadeAndDestroy_Start"},
    {294, 0x330008b3u, false, MOD_Native<FadeAndDestroy_FadeIn>, "FadeAndDestroy_FadeIn"},
    {295, 0x330008b7u, false, MOD_Native<FadeAndDestroy_FadeOut>, "FadeAndDestroy_FadeOut"},
};

}  // namespace

MOD_LINK_TABLE(FadeAndDestroy, kRows);
