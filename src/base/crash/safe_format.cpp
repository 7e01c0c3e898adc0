/*
 * Formats text into a caller's buffer using only the stack and the arguments. SafeFormatV scans
 * the format once, reads flags, width and length for each conversion, and sends every character
 * through Out, which enforces the buffer limit. SafeFormat only wraps the argument list.
 */
#include "base/crash/safe_format.h"

#include <cstdint>

namespace crash {
namespace {

struct Out {
  char* buf;
  size_t size;
  size_t n = 0;
  void Put(char c) {
    // One byte stays free for the terminator; characters past the limit are dropped, and n counts
    // only those stored.
    if (n + 1 < size) buf[n++] = c;
  }
};

void PutField(Out& out, const char* text, size_t length, int width, bool left, char pad) {
  // The width is a minimum: longer text is never cut.
  size_t fill = width > 0 && static_cast<size_t>(width) > length ? width - length : 0;
  if (!left) {
    for (size_t i = 0; i < fill; ++i) out.Put(pad);
  }
  for (size_t i = 0; i < length; ++i) out.Put(text[i]);
  if (left) {
    for (size_t i = 0; i < fill; ++i) out.Put(' ');
  }
}

}  // namespace

size_t SafeFormatV(char* buf, size_t size, const char* fmt, va_list args) {
  if (size == 0) return 0;
  Out out{buf, size};
  for (const char* p = fmt ? fmt : ""; *p; ++p) {
    if (*p != '%') {
      out.Put(*p);
      continue;
    }
    ++p;
    bool left = false;
    char pad = ' ';
    for (;; ++p) {
      if (*p == '-') left = true;
      else if (*p == '0') pad = '0';
      else break;
    }
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    int longs = 0;
    while (*p == 'l' || *p == 'z') {
      // Any nonzero count selects a 64-bit argument, so l, ll and z read alike.
      longs += *p == 'z' ? 2 : 1;
      ++p;
    }
    char digits[32];
    size_t nd = 0;
    auto emitUnsigned = [&](uint64_t v, unsigned base, bool upper, bool negative) {
      const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
      char rev[24];
      size_t r = 0;
      do {
        rev[r++] = set[v % base];
        v /= base;
      } while (v);
      if (negative) {
        // With zero padding the sign must come before the zeros: "%05d" of -42 writes '-' and then
        // "0042" in the remaining width of 4. With spaces it belongs to the digits, giving "
        // -42".
        if (pad == '0' && !left) {
          out.Put('-');
          width = width > 0 ? width - 1 : 0;
        } else {
          digits[nd++] = '-';
        }
      }
      while (r) digits[nd++] = rev[--r];
      PutField(out, digits, nd, width, left, left ? ' ' : pad);
    };
    switch (*p) {
      case 'd':
      case 'i': {
        int64_t v = longs >= 1 ? va_arg(args, long long) : va_arg(args, int);
        // Negating as unsigned also handles the smallest int64_t, whose positive value does not
        // fit the signed type.
        uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        emitUnsigned(mag, 10, false, v < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        uint64_t v = longs >= 1 ? va_arg(args, unsigned long long) : va_arg(args, unsigned int);
        emitUnsigned(v, *p == 'u' ? 10 : 16, *p == 'X', false);
        break;
      }
      case 'p': {
        uint64_t v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        out.Put('0');
        out.Put('x');
        emitUnsigned(v, 16, false, false);
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        if (!s) s = "(null)";
        size_t len = 0;
        while (s[len]) ++len;
        PutField(out, s, len, width, left, ' ');
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        PutField(out, &c, 1, width, left, ' ');
        break;
      }
      case '%':
        out.Put('%');
        break;
      case 0:
        // Steps back so that the loop's increment lands on the terminator and not beyond it.
        --p;  // a lone '%' at the end
        break;
      // An unknown conversion is copied as it stands and takes no argument.
      default:
        out.Put('%');
        out.Put(*p);
        break;
    }
  }
  buf[out.n] = 0;
  return out.n;
}

size_t SafeFormat(char* buf, size_t size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  size_t n = SafeFormatV(buf, size, fmt, args);
  va_end(args);
  return n;
}

}  // namespace crash
