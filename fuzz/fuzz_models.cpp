// libFuzzer target: the hero model's variables file, bound and run.
#include "support/models_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  modfuzz::RunHeroVars(data, size);
  return 0;
}
