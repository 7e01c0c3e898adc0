#include "demo/demo_mech_parts.h"

namespace tools {

void AddDemoMechParts(DemoFileList* files, std::vector<u32>* objects) {
  (void)files;
  (void)objects;
}

}  // namespace tools
