/*
 * Without a listener nothing is formatted; result starts as neutral, so a listener that answers
 * true without setting it still yields the neutral value.
 */
#include "platform/pending_trace.h"

#include <cstdarg>

#include "platform/crt.h"

PLAT_tdpfn_PendingListener PLAT_gpfn_PendingListener = nullptr;

double PLAT_PendingCall(double neutral, const char* format, ...) {
  if (!PLAT_gpfn_PendingListener) return neutral;
  char line[512];
  va_list args;
  va_start(args, format);
  plat::FormatV(line, sizeof(line), format, args);
  va_end(args);
  double result = neutral;
  return PLAT_gpfn_PendingListener(line, &result) ? result : neutral;
}
