// Engine memory for the bigfile reader and the loader: blocks from the
// default allocator, freed through their owner. Allocation failures throw.
#pragma once
#include "platform/types.h"

void* LOA_MemAlloc(u32 size);
void* LOA_MemRealloc(void* block, u32 size);  // null block: allocates
void LOA_MemFree(void* block);                // null is ignored
// The same without throwing: null when the block cannot be had.
void* LOA_MemTryAlloc(u32 size);
