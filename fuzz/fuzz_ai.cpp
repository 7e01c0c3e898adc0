// libFuzzer target: the AI loaders over files of a small bigfile.
#include "support/ai_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  aifuzz::RunAiFiles(data, size);
  return 0;
}
