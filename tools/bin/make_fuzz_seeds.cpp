// Writes the seed corpora of the fuzz targets: small bigfiles with every
// kind of entry and stream, chains of compressed blocks, and shape files.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "ai/ai_writer.h"
#include "ani/ani_writer.h"
#include "bigfile/big_writer.h"
#include "demo/demo_tree.h"
#include "sound/sndtoc_writer.h"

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
  ::mkdir((dir + "/shape").c_str(), 0755);
  ::mkdir((dir + "/menu_xml").c_str(), 0755);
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
  ::mkdir((dir + "/ai").c_str(), 0755);
  const std::vector<bigtool::Bytes> seeds = aitool::FuzzSeeds();
  for (size_t i = 0; i < seeds.size(); ++i) ok = ok && Save(dir + "/ai/seed" + std::to_string(i), seeds[i]);
  ok = ok && Save(dir + "/shape/seed0", anitool::ShapeFile({{0, 1, 0xFF}, {1, 2, 0}, {63, 3, 0xFD}}));
  ok = ok && Save(dir + "/shape/seed1", anitool::ShapeFile({{70, 1, 1}, {2, 2, 0xFE}}, 70));
  // Profile files and SNDTOC blocks of the sound engine.
  ::mkdir((dir + "/ini").c_str(), 0755);
  ::mkdir((dir + "/sndtoc").c_str(), 0755);
  ok = ok && Save(dir + "/ini/seed0",
                  Text("; options\r\n[Options]\r\nSUPERVISATER_ON_OFF=ON\r\n[Sound Manager Options]\r\n"
                       "NB_AUDIBLE_VOICES = \"20\"\r\n"));
  ok = ok && Save(dir + "/ini/seed1", Text("[Renderer DS3D Options]\nDS3D_CACHE_SIZE=None\n[ a ]\nk=v"));
  ok = ok && Save(dir + "/sndtoc/seed0", Text(tools::BuildSndToc({{"a", true}, {"gamesnd.sp0", false}})));
  ok = ok && Save(dir + "/sndtoc/seed1", Text(tools::BuildSndToc({})));
  // Menu documents: nesting, texts with entities and CDATA, skipped
  // constructs, and a small package.
  const char* docs[] = {
      "<?xml version=\"1.0\"?>\n<!DOCTYPE PACKAGE>\n<!-- menus -->\n<PACKAGE>\n"
      "  <NAME>Common</NAME>\n  <VERSION>4.01</VERSION>\n  <PAGESIZE>640 480</PAGESIZE>\n"
      "  <MATERIALS><M><NAME>Back</NAME><STAGE><BLENDOP>1</BLENDOP><FILE>back.tga</FILE>"
      "<REGION>0 0 64 32</REGION></STAGE></M></MATERIALS>\n"
      "  <CHILDREN><PAGE><NAME>Main</NAME><FRAMERATE>25</FRAMERATE><CURRENTFRAME>0</CURRENTFRAME>"
      "<CHILDREN><TEXT><NAME>Title</NAME><KEYFRAMES><K><IDX>0</IDX><INTERPOLATION>Linear</INTERPOLATION>"
      "<COLOR>255 255 255 255</COLOR></K></KEYFRAMES><STRING>x &amp; y</STRING></TEXT></CHILDREN>"
      "</PAGE></CHILDREN>\n</PACKAGE>\n",
      "<A>  <![CDATA[a<b]]>  <B/><C> t &lt; </C><?pi x?></A>",
      "<R><A><B><C><D>deep</D></C></B></A><E attr=\"v\">e</E></R>",
  };
  for (size_t i = 0; i < sizeof(docs) / sizeof(docs[0]); ++i) {
    ok = ok && Save(dir + "/menu_xml/seed" + std::to_string(i), Text(docs[i]));
  }
  // Whole worlds: the demo tree's bigfile, with and without its list load.
  ::mkdir((dir + "/world").c_str(), 0755);
  ok = ok && Save(dir + "/world/seed0", tools::DemoBigfile(true));
  ok = ok && Save(dir + "/world/seed1", tools::DemoBigfile(false));
  return ok ? 0 : 1;
}
