/*
 * Formats a call report as one line for the pending-call listener, discards its answer, and
 * returns at once without a listener.
 */
#include "models/runtime/call_log.h"

#include <cstdarg>

#include "platform/crt.h"
#include "platform/pending_trace.h"

void MOD_LogCall(const char* format, ...) {
  if (!PLAT_gpfn_PendingListener) return;
  char line[512];
  va_list args;
  va_start(args, format);
  plat::FormatV(line, sizeof(line), format, args);
  va_end(args);
  double ignored = 0.0;
  PLAT_gpfn_PendingListener(line, &ignored);
}
