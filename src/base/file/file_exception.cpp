/*
 * Builds file errors whose text lives in the base class's fixed buffer: the message is stored
 * first and the virtual path appended after it.
 */
#include "base/file/file_exception.h"

#include <cstring>

#include "base/file/file_device.h"
#include "platform/crt.h"

namespace zor {

FileException::FileException(const char* message, const FilePath& path, u32 kind, u32 systemError)
    : Exception(message), path_(path), kind_(kind), systemError_(systemError) {
  // The base constructor has already filled text_, so its length marks where the suffix starts and
  // kTextSize - n is the room left.
  size_t n = std::strlen(text_);
  plat::Format(text_ + n, kTextSize - n, " - Virtual Path: %s", path_.virtualPath);
}

FileException::FileException(const FileException& o)
    : Exception(o), path_(o.path_), kind_(o.kind_), systemError_(o.systemError_) {}

FileException::~FileException() = default;

FileException& FileException::operator=(const FileException& o) {
  if (this != &o) {
    Exception::operator=(o);
    path_ = o.path_;
    kind_ = o.kind_;
    systemError_ = o.systemError_;
  }
  return *this;
}

}  // namespace zor
