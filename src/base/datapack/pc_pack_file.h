// The PC data pack ("JIXData.BF").
#pragma once
#include "platform/types.h"

class PCPackFile {
 public:
  PCPackFile(const char* name, u8 singleFile);
  virtual ~PCPackFile();
};
