// libFuzzer target: a chain of compressed stream blocks decoded.
#include "support/big_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  bigfuzz::RunBlocks(data, size);
  return 0;
}
