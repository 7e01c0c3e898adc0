// Rows 108-116 of the model link table: the choice point.
#include "models/mechanisms/io_choice_point/io_choice_point.h"
#include "models/runtime/models.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {

// The routine is passed as a template argument, so it must be a function known when the table is
// built, and its name text comes from the same token, which keeps the two in step.
#define ROW(row, key, fn) {row, key, false, MOD_Native<fn>, #fn}
// Row 109 is the one row without a routine of the choice point's own: it takes the shared
// activation routine.
const MOD_tdst_LinkRow kRows[] = {
    ROW(108, IOCHOICE_C_OnDial, IO_ChoicePoint_fn_OnDial),
    ROW(109, IOCHOICE_C_Activate, Shared_ActivateMessages),
    ROW(110, IOCHOICE_C_Start, IO_ChoicePoint_fn_Start),
    ROW(111, IOCHOICE_C_Wait, IO_ChoicePoint_fn_Wait),
    ROW(112, IOCHOICE_C_AfterYes, IO_ChoicePoint_fn_AfterYes),
    ROW(113, IOCHOICE_C_AfterNo, IO_ChoicePoint_fn_AfterNo),
    ROW(114, IOCHOICE_C_AwaitAnswer, IO_ChoicePoint_fn_AwaitAnswer),
    ROW(115, IOCHOICE_C_AwaitObject, IO_ChoicePoint_fn_AwaitObject),
    ROW(116, IOCHOICE_C_InfoBox, IO_ChoicePoint_fn_InfoBox),
};
#undef ROW

}  // namespace

MOD_LINK_TABLE(ChoicePoint, kRows);
