// make_demo_tree DIR: writes the demo data tree into DIR.
#include <cstdio>
#include <string>

#include "demo/demo_tree.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!tools::WriteDemoTree(argv[1], &error)) {
    std::fprintf(stderr, "make_demo_tree: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
