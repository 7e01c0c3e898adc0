// make_package BASE NAME=FILE...: writes the package pair BASE.BIG and
// BASE.FAT holding each FILE under NAME (stored lower-case with '/').
#include <cstdio>
#include <string>
#include <vector>

#include "packfiles/package_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s BASE NAME=FILE...\n", argv[0]);
    return 2;
  }
  std::vector<tools::PackEntry> files;
  if (int code = tools::ReadEntryArguments("make_package", argc, argv, 2, 0, &files)) return code;
  if (!tools::WritePackage(argv[1], files)) {
    std::fprintf(stderr, "make_package: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
