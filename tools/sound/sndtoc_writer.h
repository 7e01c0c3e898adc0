// Writer of the SNDTOC block of a sound project: 256 buckets, each a u32
// count followed by 44-byte entries {char name[40], u32 localised}; an
// entry sits in the bucket of its name's SNDTOC key.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace tools {

struct SndTocFile {
  std::string name;  // at most 39 characters
  bool localised;
};

std::string BuildSndToc(const std::vector<SndTocFile>& files);

}  // namespace tools
