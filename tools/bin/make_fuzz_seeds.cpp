// Writes the seed corpora of the fuzz targets: small bigfiles with every
// kind of entry and stream, and chains of compressed blocks.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "bigfile/big_writer.h"
#include "col/col_writer.h"

namespace {

bool Save(const std::string& path, const bigtool::Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

bigtool::Bytes Text(const std::string& s) { return bigtool::Bytes(s.begin(), s.end()); }

bigtool::Bytes Some(size_t n, u32 seed) {
  bigtool::Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<u8>((i / 16) * seed + (i % 5));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  ::mkdir(dir.c_str(), 0755);
  ::mkdir((dir + "/bigfile").c_str(), 0755);
  ::mkdir((dir + "/blocks").c_str(), 0755);
  ::mkdir((dir + "/col").c_str(), 0755);
  const bigtool::BlockMode modes[] = {bigtool::BlockMode::kStored, bigtool::BlockMode::kSingle,
                                      bigtool::BlockMode::kDouble};
  bool ok = true;
  for (int m = 0; m < 3; ++m) {
    bigtool::BigFileBuilder b;
    b.SetEntriesPerFat(2 + m);
    b.AddFile(0x10, Text("ten"));
    b.AddFreeEntry();
    b.AddLink(0x12, {0x10, 0, 0, 0, 0x10});
    b.AddKeyValue(0x10, 0x20);
    std::vector<bigtool::StreamRecord> records = {{0x3A000001u, Some(700, 3)},
                                                  {0x3A000002u, Some(90, 7)}};
    b.AddFile(bigtool::StreamKeyFor(0x3A000001u, false),
              bigtool::CompressedStreamFile(bigtool::StreamRecords(records), modes[m], 256));
    ok = ok && Save(dir + "/bigfile/seed" + std::to_string(m), b.Build());
    bigtool::Bytes blocks = {0};
    bigtool::Bytes chain = bigtool::EncodeBlocks(Some(3000, 5 + m), modes[m], 1000);
    blocks.insert(blocks.end(), chain.begin(), chain.end());
    ok = ok && Save(dir + "/blocks/seed" + std::to_string(m), blocks);
  }
  // Collision objects: a box with line events of both types, a mesh with its
  // adjacency block and cell table.
  coltool::Cob box;
  box.geometry = {1, 1, 1, -1, -1, -1};
  box.lineEvents = coltool::WriteLineEvents(
      {{1, 3, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.5f, false, 0}, {2, 4, {0, 1, 0}, {1, 1, 0}, {0, 1, 0}, 1, true, 7}});
  ok = ok && Save(dir + "/col/box", coltool::WriteCob(box));
  coltool::Cob mesh;
  mesh.type = 5;
  mesh.flags = 0x08;
  mesh.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}};
  mesh.faceNormals = {{0, 0, 1}, {0, 0, 1}};
  coltool::Element e;
  e.triangles = {{{0, 1, 2}, {0xFFFF, 1, 0xFFFF}}, {{1, 3, 2}, {0, 0xFFFF, 0xFFFF}}};
  mesh.elements = {e};
  mesh.tree = {{{4, 4, 1}, {0, 0, -1}, {{0, {0, 1}}}}};
  ok = ok && Save(dir + "/col/mesh", coltool::WriteCob(mesh));
  return ok ? 0 : 1;
}
