// The background world loader.
#pragma once
#include "platform/types.h"

class cLoader {
 public:
  void WaitUntilIdle();
  bool IsIdle() const;
  // Yield point of loading code: returns at once on the main thread; on the
  // background loading thread hands control back when its slice is used up.
  static void YieldToLoader(const char* label, i32 step, i32 reserved);
};

extern cLoader* WOR_gpst_Loader;
