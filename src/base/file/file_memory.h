// Memory of the file layer's records and buffers.
#pragma once
#include <cstddef>
#include <new>
#include <utility>

namespace zor {

// Throws zor::MemoryException ("There is not enough memory!") on failure.
void* FileMemAlloc(size_t size);
void FileMemFree(void* p);

}  // namespace zor
