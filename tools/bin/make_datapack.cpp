// make_datapack [--pair] BASE NAME=FILE...: writes the PC data pack BASE.BF
// (or BASE.FAT and BASE.BIG with --pair) holding each FILE under NAME.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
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
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0 || eq >= 256) {
      std::fprintf(stderr, "make_datapack: expected NAME=FILE (name below 256 characters): %s\n", argv[i]);
      return 2;
    }
    std::ifstream in(arg.substr(eq + 1), std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "make_datapack: cannot read %s\n", arg.substr(eq + 1).c_str());
      return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    entries.push_back({arg.substr(0, eq), ss.str()});
  }
  if (!tools::WriteDataPack(base, entries, single)) {
    std::fprintf(stderr, "make_datapack: cannot write %s\n", base.c_str());
    return 1;
  }
  return 0;
}
