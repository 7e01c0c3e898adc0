// make_demo_tree DIR [--pad VVVV:PPPP]: writes the demo data tree into DIR;
// --pad names player 0's pad (USB vendor and product, hexadecimal), which
// the data pack's gamepad table then binds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/demo_tree.h"

namespace {

bool ParseHex16(const std::string& s, u16* out) {
  if (s.empty() || s.size() > 4) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 16);
  if (*end != '\0') return false;
  *out = static_cast<u16>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[2]) == "--pad") {
    const std::string ids = argv[3];
    const size_t colon = ids.find(':');
    u16 vendor = 0, product = 0;
    if (colon == std::string::npos || !ParseHex16(ids.substr(0, colon), &vendor) ||
        !ParseHex16(ids.substr(colon + 1), &product)) {
      std::fprintf(stderr, "make_demo_tree: --pad wants VVVV:PPPP in hexadecimal\n");
      return 2;
    }
    tools::SetDemoPad(vendor, product);
  } else if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR [--pad VVVV:PPPP]\n", argv[0]);
    return 2;
  }
  // The tree that the game is run on starts with the front end.
  tools::SetDemoFrontEnd(true);
  // Its first room has the passages into the other worlds.
  tools::SetDemoPassages(true);
  std::string error;
  if (!tools::WriteDemoTree(argv[1], &error)) {
    std::fprintf(stderr, "make_demo_tree: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
