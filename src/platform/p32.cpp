/*
 * Stops the process, naming the address, when PtrToWord meets a pointer above 0xFFFFFFFF.
 */
#include "platform/p32.h"

#include "platform/fatal.h"

namespace plat {

void PointerWordOverflow(const void* p) {
  FatalStop("address %p does not fit in a 4-byte pointer word "
            "(engine records must come from the engine allocators or be static)", p);
}

}  // namespace plat
