// libFuzzer target: a stored modifier chain (an options byte first) read
// onto an object, run through every pass, copied, freed and read again.
#include "support/mdf_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  mdffuzz::RunChain(data, size);
  return 0;
}
