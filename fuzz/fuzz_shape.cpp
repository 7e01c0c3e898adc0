// libFuzzer target: a shape file read, every entry looked up, freed.
#include "base/memory/allocator.h"
#include "engine/ani/shape.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  ANI_tdst_Shape* s = ANI_ParseShape(data, static_cast<u32>(size < 0xFFFFFFFFu ? size : 0xFFFFFFFFu));
  if (!s) return 0;
  u32 sum = 0;
  for (u32 i = 0; i < ANI_kShapeEntries; ++i) sum += s->auc_Channel[i] + static_cast<u8>(s->auc_Visual[i]);
  if (s->uw_NbEntries > ANI_kShapeEntries || sum == 0xFFFFFFFFu) __builtin_trap();
  MEM_Free(s);
  return 0;
}
