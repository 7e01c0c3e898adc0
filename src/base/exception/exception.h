// Exceptions of the base library, thrown by value.
#pragma once
#include "base/file/file_path.h"
#include "platform/types.h"

namespace zor {

// Keeps the message in an array inside the object, so a pointer from Text() is valid only while
// that exception lives. File errors add the path, the kind and the system's error number, and a
// handler can select by derived class or by Kind().
class Exception {
 public:
  static constexpr u32 kTextSize = 4096;
  explicit Exception(const char* message);
  const char* Text() const { return text_; }

 protected:
  char text_[kTextSize];
};

class MemoryException : public Exception {
 public:
  using Exception::Exception;
};

// The kinds of file errors.
enum FileErrorKind : u32 {
  kFileErrorExists = 0,
  kFileErrorNotFound = 1,
  kFileErrorPathNotFound = 2,
  kFileErrorVirtualPathNotFound = 3,  // raised while creating a folder
  kFileErrorTooManyOpen = 4,
  kFileErrorAccessDenied = 5,
  kFileErrorDiskFull = 6,
  kFileErrorNotReady = 7,
  // 8 is unassigned, so the values are not contiguous.
  kFileErrorUnknown = 9,
};

class FileException : public Exception {
 public:
  FileException(const char* message, const FilePath& path, u32 kind, u32 systemError);
  FileException(const FileException& o);
  ~FileException();
  FileException& operator=(const FileException& o);

  const FilePath& Path() const { return path_; }
  u32 Kind() const { return kind_; }
  u32 SystemError() const { return systemError_; }

 private:
  FilePath path_;
  u32 kind_;
  u32 systemError_;
};

// The class does not fix the kind: the inherited constructor still takes it, so the throwing code
// supplies one that matches.
class FileNotFoundException : public FileException {
 public:
  using FileException::FileException;
};

class FileExistsException : public FileException {
 public:
  using FileException::FileException;
};

}  // namespace zor
