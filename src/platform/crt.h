// The original C runtime's behaviour that the engine depends on.
#pragma once
#include <cstdarg>

#include "platform/types.h"

namespace plat {

// The original runtime's pseudo-random generator: one state per thread,
// seeded with 1 at thread start; values 0..32767.
constexpr i32 kRandMax = 32767;
i32 Rand();
void SRand(u32 seed);
// The seed a game takes from the wall clock (seconds since 1970). Test seam
// of the end-to-end runs: TARVEK_TEST_RANDOM_SEED=N gives N instead, so that
// two runs draw the same numbers.
u32 ClockSeed();

// Latin-1 lower case (A-Z and 0xC0-0xDE except 0xD7).
unsigned char ToLowerLatin1(unsigned char c);
int StrICmp(const char* a, const char* b);
int StrNICmp(const char* a, const char* b, size_t n);

// Bounded printf-style formatting into a fixed buffer. The rule for every
// fixed buffer of the engine: a text longer than size - 1 characters is cut
// after size - 1 characters and always terminated. Returns the number of
// characters stored (never more than size - 1); size 0 stores nothing.
size_t FormatV(char* buf, size_t size, const char* fmt, va_list args);
size_t Format(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Copies at most size - 1 characters and terminates (size > 0).
size_t CopyString(char* dst, size_t size, const char* src);

}  // namespace plat
