// Rows 7-14 of the model link table: the tutorial hint manager.
#include "models/level/hint_manager/hint_manager.h"
#include "models/runtime/models.h"

namespace {
// Binds the tutorial hint manager's link keys, declared in hint_manager.h, to the native routines
// that run for them. A row joins a row number, a key, a routine wrapped by MOD_Native and that
// routine's name as text, so these must be changed together. MOD_LINK_TABLE then registers the
// rows under HintManager.
const MOD_tdst_LinkRow kRows[] = {
    {7, HINTMGR_C_Drain, false, MOD_Native<Shared_DrainMessages>, "Shared_DrainMessages"},
    {8, HINTMGR_C_InitPriorities, false, MOD_Native<Hint_Manager_fn_InitPriorities>, "Hint_Manager_fn_InitPriorities"},
    {9, HINTMGR_C_InitDisplay, false, MOD_Native<Hint_Manager_fn_InitDisplay>, "Hint_Manager_fn_InitDisplay"},
    {10, HINTMGR_C_Update, false, MOD_Native<Hint_Manager_fn_Update>, "Hint_Manager_fn_Update"},
    {11, HINTMGR_C_CheckHeroHints, false, MOD_Native<Hint_Manager_fn_CheckHeroHints>, "Hint_Manager_fn_CheckHeroHints"},
    {12, HINTMGR_C_ClearBasicHints, false, MOD_Native<Hint_Manager_fn_ClearBasicHints>,
     "Hint_Manager_fn_ClearBasicHints"},
    {13, HINTMGR_C_FadeIn, false, MOD_Native<Hint_Manager_fn_FadeIn>, "Hint_Manager_fn_FadeIn"},
    {14, HINTMGR_C_FadeOut, false, MOD_Native<Hint_Manager_fn_FadeOut>, "Hint_Manager_fn_FadeOut"},
};
}  // namespace
MOD_LINK_TABLE(HintManager, kRows);
