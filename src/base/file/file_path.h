// A virtual path resolved onto the device that serves it.
#pragma once
#include "base/file/counted.h"
#include "platform/types.h"

namespace zor {

class FileDevice;

struct FilePath {
  static constexpr u32 kMaxPath = 256;

  char virtualPath[kMaxPath] = {};   // the path as given, '\' turned into '/'
  char resolvedPath[kMaxPath] = {};  // the path inside the device
  Ref<FileDevice> device;            // empty while unresolved

  FilePath() = default;
  // An unresolved path carrying only its virtual form.
  explicit FilePath(const char* virtualPath);
  ~FilePath();
  FilePath(const FilePath& o);
  FilePath& operator=(const FilePath& o);

  void Clear();
};

}  // namespace zor
