// Least form until the bigfile reader lands: opening only checks that the
// file is there.
#include "base/bigfile/bigfile.h"
#include "base/log/log.h"
#include "platform/path.h"

void BIG_SetLinkVariant(i32) {}
void BIG_Open(const char* path) {
  if (!plat::FileExists(path)) ERR_AssertFailed(0, __FILE__, __LINE__, "", "fopen error", path, 0);
}
void BIG_Close() {}
void BIG_InitStreaming() {}
void BIG_FreeTmpBuffers() {}
u32 BIG_FirstWorldKey() { return 0xFFFFFFFFu; }
