// printf-style formatting that is safe inside a signal handler: no locale,
// no allocation, no locks. Knows the flags '-' and '0', a field width, the
// length modifiers l, ll and z, and the conversions d i u x X s c p %.
#pragma once
#include <cstdarg>
#include <cstddef>

namespace crash {

// Writes at most size - 1 characters and terminates (size > 0); returns the
// number of characters stored.
size_t SafeFormatV(char* buf, size_t size, const char* fmt, va_list args);
size_t SafeFormat(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

}  // namespace crash
