/*
 * Formats a message into a fixed buffer, cutting it after 1023 characters, prints it to stderr and
 * aborts.
 */
#include "platform/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/crt.h"

namespace plat {

void FatalStop(const char* fmt, ...) {
  char text[1024];
  va_list args;
  va_start(args, fmt);
  FormatV(text, sizeof text, fmt, args);
  va_end(args);
  std::fprintf(stderr, "Fatal: %s\n", text);
  std::fflush(stderr);
  std::abort();
}

}  // namespace plat
