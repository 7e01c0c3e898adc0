// libFuzzer target: an event-track list read, played on an object, freed and
// read again.
#include "support/res_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  resfuzz::RunEventTracks(data, size);
  return 0;
}
