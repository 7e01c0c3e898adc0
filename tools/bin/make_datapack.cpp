// make_datapack [--pair] BASE NAME=FILE...: writes the PC data pack BASE.BF
// (or BASE.FAT and BASE.BIG with --pair) holding each FILE under NAME.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datapack/datapack_writer.h"

int main(int argc, char** argv) {
  int i = 1;
  bool single = true;
  if (i < argc && std::strcmp(argv[i], "--pair") == 0) {
    single = false;
    ++i;
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: %s [--pair] BASE NAME=FILE...\n", argv[0]);
    return 2;
  }
  std::string base = argv[i++];
  std::vector<tools::PackEntry> entries;
  if (int code = tools::ReadEntryArguments("make_datapack", argc, argv, i, 256, &entries)) return code;
  if (!tools::WriteDataPack(base, entries, single)) {
    std::fprintf(stderr, "make_datapack: cannot write %s\n", base.c_str());
    return 1;
  }
  return 0;
}
