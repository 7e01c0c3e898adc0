// libFuzzer target: a whole world list loaded from a fuzzed bigfile, run
// for some frames, freed and loaded again.
#include "support/engine_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  enginefuzz::RunWorld(data, size);
  return 0;
}
