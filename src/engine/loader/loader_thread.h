// The background loader's co-operative yield point.
//
// Loading and releasing code calls YieldToLoader between its steps; on the
// main thread it returns at once, on the background loading thread it hands
// control back to the main thread when the loader's time slice is used up.
#pragma once
#include "platform/types.h"

class cLoader {
 public:
  static void YieldToLoader(const char* label, i32 step, i32 reserved);
};
