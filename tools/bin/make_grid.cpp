// Writes a navigation grid's three files into a folder: "grid.grp" (the group
// file), "grid.gri" and "grid.cel" (cell data), from the demo grid; "-be"
// writes big-endian data.
#include <cstdio>
#include <cstring>
#include <string>

#include "grid/grid_writer.h"

namespace {

bool Save(const std::string& path, const bigtool::Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "-be") != 0)) {
    std::fprintf(stderr, "usage: make_grid DIR [-be]\n");
    return 2;
  }
  const bool bigEndian = argc == 3;
  const std::string dir = argv[1];
  const u32 gridKey = 0x3D000002u, cellKey = 0x3D000003u;
  gridtool::GridFiles files = gridtool::DemoGrid(gridKey, cellKey, bigEndian);
  const bool ok = Save(dir + "/grid.grp", files.group) && Save(dir + "/grid.gri", files.grid) &&
                  Save(dir + "/grid.cel", files.cells);
  if (!ok) std::fprintf(stderr, "make_grid: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
