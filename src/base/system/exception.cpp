/*
 * Copies the message into the exception, so the caller's buffer may go first.
 */
#include "base/system/exception.h"

#include "platform/crt.h"

namespace zor {

Exception::Exception(const char* message) {
  plat::CopyString(text_, kTextSize, message ? message : "");
}

}  // namespace zor
