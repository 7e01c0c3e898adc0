// libFuzzer target: a grid group file, a grid file and its cell data loaded,
// registered, decoded, used and released.
#include "support/grid_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  gridfuzz::RunGrid(data, size);
  return 0;
}
