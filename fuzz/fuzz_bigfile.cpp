// libFuzzer target: a bigfile opened with BIG_Open and every key read.
#include "support/big_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  bigfuzz::RunBigfile(data, size);
  return 0;
}
