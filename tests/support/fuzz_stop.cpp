#include "support/fuzz_stop.h"

#include <cstdlib>

#if defined(TARVEK_ASAN)
// Whether p is a live block of the sanitizer's heap.
extern "C" int __sanitizer_get_ownership(const volatile void* p);
#endif

namespace fuzzstop {

StopCatcher::StopCatcher() {
  old_ = plat::SetMessageBoxHook([](const char* text, const char*, u32) -> i32 {
#if defined(TARVEK_ASAN)
    // The stop's text buffer, taken from the heap, would be left behind by
    // the throw.
    if (__sanitizer_get_ownership(text)) std::free(const_cast<char*>(text));
#else
    (void)text;
#endif
    throw Stopped();
  });
}

StopCatcher::~StopCatcher() { plat::SetMessageBoxHook(old_); }

}  // namespace fuzzstop
