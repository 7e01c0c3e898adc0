// Exceptions of the base library, thrown by value and caught by reference.
// They carry only their text; there are no virtual operations.
#pragma once
#include "platform/types.h"

namespace zor {

class Exception {
 public:
  static constexpr size_t kTextSize = 4096;

  // Keeps at most kTextSize - 1 characters of message (NULL: empty).
  explicit Exception(const char* message);

  const char* GetText() const { return text_; }

 protected:
  char text_[kTextSize];
};

// Memory could not be had; the text is "There is not enough memory!".
class MemoryException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace zor
