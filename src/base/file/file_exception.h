// File errors, thrown by value: the message, the path it concerns, the kind
// of error and the system's error code.
#pragma once
#include "base/file/file_path.h"
#include "base/system/exception.h"
#include "platform/types.h"

namespace zor {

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
  kFileErrorUnknown = 9,
};

class FileException : public Exception {
 public:
  // The text is message followed by " - Virtual Path: " and the virtual path.
  FileException(const char* message, const FilePath& path, u32 kind, u32 systemError);
  FileException(const FileException& o);
  FileException& operator=(const FileException& o);
  ~FileException();

  const FilePath& GetPath() const { return path_; }
  u32 GetKind() const { return kind_; }
  u32 GetSystemError() const { return systemError_; }

 private:
  FilePath path_;
  u32 kind_;
  u32 systemError_;
};

class FileNotFoundException : public FileException {
 public:
  using FileException::FileException;
};

class FileExistsException : public FileException {
 public:
  using FileException::FileException;
};

}  // namespace zor
