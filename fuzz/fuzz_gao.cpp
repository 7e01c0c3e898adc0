// libFuzzer target: a game object file (and the files it names) loaded, looked
// at, removed and loaded again.
#include "support/res_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  resfuzz::RunObjects(data, size);
  return 0;
}
