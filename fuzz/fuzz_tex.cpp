// libFuzzer target: a texture file (and the palettes, index textures and
// frames it names) uploaded, released and uploaded again.
#include "support/res_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  resfuzz::RunTextures(data, size);
  return 0;
}
