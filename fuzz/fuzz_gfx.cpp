// libFuzzer target: graphic effects of every type made through the script
// library's effect functions from the input, drawn for some frames on the
// recording device, their owner leaving the game part way.
#include "support/gfx_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  gfxfuzz::RunEffects(data, size);
  return 0;
}
