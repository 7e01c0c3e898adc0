// Assertion reports of the menu library. A broken precondition is reported
// with the expression text, the module and the line, and the operation then
// goes on as the library describes (or refuses where going on would write
// outside its data). The default hook writes an "[Assert]" line to the run
// log; tests install a recording hook.
#pragma once
#include "platform/types.h"

using MNU_tdpfn_AssertHook = void (*)(const char* expression, const char* module, i32 line);

// Installs a hook (null restores the default); returns the previous one.
MNU_tdpfn_AssertHook MNU_SetAssertHook(MNU_tdpfn_AssertHook hook);
// Reports one broken precondition through the hook in use.
void MNU_ReportAssert(const char* expression, const char* module, i32 line);

// Evaluates to the condition; reports `text` when it is false. Every source
// file that uses it defines `kModule`, the module name of its reports.
#define MNU_ASSERT(cond, text) \
  ((cond) ? true : (MNU_ReportAssert((text), kModule, __LINE__), false))
