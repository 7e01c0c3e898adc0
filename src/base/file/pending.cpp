// Least form until the file manager lands: existence through the platform.
#include "base/file/file_manager.h"
#include "platform/path.h"

namespace zor {

FileManager* FileManager::GetInstance() {
  static FileManager instance;
  return &instance;
}

bool FileManager::FileExists(const char* path) { return plat::FileExists(path); }

}  // namespace zor
