// The base library's file manager.
#pragma once

namespace zor {

class FileManager {
 public:
  static FileManager* GetInstance();
  bool FileExists(const char* path);
};

}  // namespace zor
