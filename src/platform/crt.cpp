/*
 * Supplies a per-thread random generator, case-blind Latin-1 comparison and bounded string
 * writing. StrICmp runs through StrNICmp and Format through FormatV, so each pair follows one set
 * of rules.
 */
#include "platform/crt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace plat {
namespace {
thread_local u32 t_randState = 1;
}

i32 Rand() {
  // Unsigned arithmetic wraps modulo 2^32. From state 1 the next state is 2745024, and its upper
  // half yields 41.
  t_randState = t_randState * 214013u + 2531011u;
  return static_cast<i32>((t_randState >> 16) & 0x7FFF);
}

void SRand(u32 seed) { t_randState = seed; }

u32 ClockSeed() {
  if (const char* v = std::getenv("TARVEK_TEST_RANDOM_SEED")) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(v, &end, 10);
    // An empty value or one with trailing characters, such as "12x", falls through to the clock.
    if (end != v && *end == '\0') return static_cast<u32>(n);
  }
  return static_cast<u32>(std::time(nullptr));
}

unsigned char ToLowerLatin1(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  return c;
}

int StrNICmp(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    int ca = ToLowerLatin1(static_cast<unsigned char>(a[i]));
    int cb = ToLowerLatin1(static_cast<unsigned char>(b[i]));
    // The terminator is compared too: "ab" against "abc" gives 0 - 'c', which is negative.
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

int StrICmp(const char* a, const char* b) { return StrNICmp(a, b, static_cast<size_t>(-1)); }

size_t FormatV(char* buf, size_t size, const char* fmt, va_list args) {
  if (size == 0) return 0;
  int n = std::vsnprintf(buf, size, fmt, args);
  if (n < 0) {
    buf[0] = 0;
    return 0;
  }
  // vsnprintf reports the uncut length: 10 characters formatted into size 8 return 7.
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

size_t Format(char* buf, size_t size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  size_t n = FormatV(buf, size, fmt, args);
  va_end(args);
  return n;
}

size_t CopyString(char* dst, size_t size, const char* src) {
  if (size == 0) return 0;
  size_t n = std::strlen(src);
  if (n > size - 1) n = size - 1;
  std::memcpy(dst, src, n);
  dst[n] = 0;
  return n;
}

}  // namespace plat
