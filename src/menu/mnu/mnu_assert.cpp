/*
 * Passes each report to the installed hook, or to the run log when there is none.
 */
#include "menu/mnu/mnu_assert.h"

#include "base/log/log.h"

namespace {

void DefaultHook(const char* expression, const char* module, i32 line) {
  LOG_Printf("[Assert] %s(%d) - %s\n", module, line, expression);
}

// Null stands for DefaultHook, so a returned null can be handed back to restore it.
MNU_tdpfn_AssertHook g_hook = nullptr;

}  // namespace

MNU_tdpfn_AssertHook MNU_SetAssertHook(MNU_tdpfn_AssertHook hook) {
  MNU_tdpfn_AssertHook old = g_hook;
  g_hook = hook;
  return old;
}

void MNU_ReportAssert(const char* expression, const char* module, i32 line) {
  (g_hook != nullptr ? g_hook : DefaultHook)(expression, module, line);
}
