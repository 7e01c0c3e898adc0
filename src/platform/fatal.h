// Last-resort stop for broken platform invariants (an address that does not
// fit a pointer word, an exhausted engine region). Prints and aborts.
#pragma once

namespace plat {

[[noreturn]] void FatalStop(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plat
