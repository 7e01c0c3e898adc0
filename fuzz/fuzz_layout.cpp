// libFuzzer target: the combat layout's variables file, bound and run.
#include "support/layout_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  layoutfuzz::RunLayoutVars(data, size);
  return 0;
}
