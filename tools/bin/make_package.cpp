// make_package BASE NAME=FILE...: writes the package pair BASE.BIG and
// BASE.FAT holding each FILE under NAME (stored lower-case with '/').
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "packfiles/package_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s BASE NAME=FILE...\n", argv[0]);
    return 2;
  }
  std::vector<tools::PackEntry> files;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::fprintf(stderr, "make_package: expected NAME=FILE: %s\n", argv[i]);
      return 2;
    }
    std::ifstream in(arg.substr(eq + 1), std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "make_package: cannot read %s\n", arg.substr(eq + 1).c_str());
      return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    files.push_back({arg.substr(0, eq), ss.str()});
  }
  if (!tools::WritePackage(argv[1], files)) {
    std::fprintf(stderr, "make_package: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
