// Least form until the data pack lands: the data file must be there.
#include <string>

#include "base/app/app.h"
#include "base/datapack/pc_pack_file.h"
#include "platform/path.h"

PCPackFile::PCPackFile(const char* name, u8) {
  if (!plat::FileExists(std::string(name) + ".BF")) APP_SetErrorCode(300);
}
PCPackFile::~PCPackFile() {}
