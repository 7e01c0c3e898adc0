// libFuzzer target: a collision-object record (with its adjacency block,
// cell table and line events) read, used and freed.
#include "support/col_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  colfuzz::RunCob(data, size);
  return 0;
}
