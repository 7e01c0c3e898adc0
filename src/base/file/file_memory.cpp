#include "base/file/file_memory.h"

#include <cstdlib>

#include "base/exception/exception.h"

namespace zor {

void* FileMemAlloc(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw MemoryException("There is not enough memory!");
  return p;
}

void FileMemFree(void* p) { std::free(p); }

}  // namespace zor
