// Writes the seed corpora of the fuzz targets: small bigfiles with every
// kind of entry and stream, chains of compressed blocks, and shape files.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "ai/ai_writer.h"
#include "ani/ani_writer.h"
#include "bigfile/big_writer.h"
#include "datapack/datapack_writer.h"
#include "demo/demo_tree.h"
#include "geo/geo_pc_writer.h"
#include "mat/mat_writer.h"
#include "packfiles/package_writer.h"
#include "sound/adpcm_writer.h"
#include "sound/ima_writer.h"
#include "video/movie_writer.h"
#include "sound/multitrack_writer.h"
#include "sound/sndtoc_writer.h"
#include "fuzz/snd_seeds.h"
#include "grid/grid_writer.h"
#include "col/col_writer.h"
#include "fuzz/gfx_seeds.h"
#include "fuzz/mdf_seeds.h"
#include "fuzz/models_seeds.h"
#include "fuzz/res_seeds.h"
#include "frontend/frontend_writer.h"
#include "frontend/profile/profile.h"
#include "gro/particle_writer.h"
#include "menu/demo_menu.h"
#include "menu/frontend_menus.h"
#include "menu/tvf_writer.h"
#include "tex/tex_writer.h"

namespace {

// The file is closed even after a short write, because fclose stands before ok in the last test.
// Its result counts too, as buffered bytes may fail to reach the disk only then. Empty data gives
// an empty file and succeeds.
bool Save(const std::string& path, const bigtool::Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

// Copies by the string's own length, so zero bytes held in the string are kept.
bigtool::Bytes Text(const std::string& s) { return bigtool::Bytes(s.begin(), s.end()); }

// Repeatable filler: each run of 16 bytes shares a base that grows by seed, and a 0 to 4 cycle is
// added on top, cut to 8 bits. With seed 3, byte 33 is 2 * 3 + 3 = 9.
bigtool::Bytes Some(size_t n, u32 seed) {
  bigtool::Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<u8>((i / 16) * seed + (i % 5));
  return b;
}

}  // namespace

// Results of mkdir are ignored, so folders that already exist do no harm and a folder that could
// not be made shows up when a file in it cannot be opened. Just one level is created at a time, so
// the parent of DIR must exist. Every write is chained through ok: after the first failure no
// later file is written, and the exit code is 1.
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
  ::mkdir((dir + "/grid").c_str(), 0755);
  ::mkdir((dir + "/col").c_str(), 0755);
  const bigtool::BlockMode modes[] = {bigtool::BlockMode::kStored, bigtool::BlockMode::kSingle,
                                      bigtool::BlockMode::kDouble};
  bool ok = true;
  // Each pass uses another block mode and another table split, with 2, 3 or 4 entries per FAT
  // descriptor, for both the bigfile and the bare block chain.
  for (int m = 0; m < 3; ++m) {
    bigtool::BigFileBuilder b;
    b.SetEntriesPerFat(2 + m);
    b.AddFile(0x10, Text("ten"));
    b.AddFreeEntry();
    // Five variants: the first and last lead to the file 0x10 added above, the three between hold
    // 0.
    b.AddLink(0x12, {0x10, 0, 0, 0, 0x10});
    // Reuses key 0x10, which the file entry has as well, so one key occurs in both kinds of
    // record.
    b.AddKeyValue(0x10, 0x20);
    std::vector<bigtool::StreamRecord> records = {{0x3A000001u, Some(700, 3)},
                                                  {0x3A000002u, Some(90, 7)}};
    // The entry's key is derived from the first record's key instead of being chosen freely like
    // 0x10 and 0x12, so the two must change together.
    b.AddFile(bigtool::StreamKeyFor(0x3A000001u, false),
              bigtool::CompressedStreamFile(bigtool::StreamRecords(records), modes[m], 256));
    ok = ok && Save(dir + "/bigfile/seed" + std::to_string(m), b.Build());
    bigtool::Bytes blocks = {0};
    bigtool::Bytes chain = bigtool::EncodeBlocks(Some(3000, 5 + m), modes[m], 1000);
    blocks.insert(blocks.end(), chain.begin(), chain.end());
    ok = ok && Save(dir + "/blocks/seed" + std::to_string(m), blocks);
  }
  // The same value selects the byte order in DemoGrid and becomes the first byte of the input, so
  // the flag and the data agree.
  for (u8 be = 0; be < 2; ++be) {
    const gridtool::GridFiles g = gridtool::DemoGrid(1, 2, be);
    // The grid harness's input: flags, u16 length and group file, u16
    // length and grid file, cell data.
    bigtool::Bytes in = {be};
    for (const bigtool::Bytes* part : {&g.group, &g.grid}) {
      // The length goes low byte first whatever the value of be: 300 is written as 0x2C, 0x01.
      // Just 16 bits are kept, so a part must stay below 65536 bytes.
      in.push_back(static_cast<u8>(part->size()));
      in.push_back(static_cast<u8>(part->size() >> 8));
      in.insert(in.end(), part->begin(), part->end());
    }
    // The cells come last and need no length, as they run to the end of the input.
    in.insert(in.end(), g.cells.begin(), g.cells.end());
    ok = ok && Save(dir + "/grid/seed" + std::to_string(be), in);
  }
  ::mkdir((dir + "/ai").c_str(), 0755);
  // The seed makers used from here on return complete inputs, so they are saved unchanged and the
  // number of files follows the size of the list.
  const std::vector<bigtool::Bytes> seeds = aitool::FuzzSeeds();
  for (size_t i = 0; i < seeds.size(); ++i) ok = ok && Save(dir + "/ai/seed" + std::to_string(i), seeds[i]);
  ::mkdir((dir + "/models").c_str(), 0755);
  const std::vector<std::vector<u8>> heroSeeds = modelseeds::HeroVarsSeeds();
  for (size_t i = 0; i < heroSeeds.size(); ++i)
    ok = ok && Save(dir + "/models/seed" + std::to_string(i), heroSeeds[i]);
  ::mkdir((dir + "/layout").c_str(), 0755);
  const std::vector<std::vector<u8>> layoutSeeds = modelseeds::LayoutVarsSeeds();
  for (size_t i = 0; i < layoutSeeds.size(); ++i)
    ok = ok && Save(dir + "/layout/seed" + std::to_string(i), layoutSeeds[i]);
  ok = ok && Save(dir + "/shape/seed0", anitool::ShapeFile({{0, 1, 0xFF}, {1, 2, 0}, {63, 3, 0xFD}}));
  ok = ok && Save(dir + "/shape/seed1", anitool::ShapeFile({{70, 1, 1}, {2, 2, 0xFE}}, 70));
  // Material files (first byte: bit 0 big-endian, bit 1 stream mode) and
  // stream geometries with bone tables and PC vertex blocks.
  ::mkdir((dir + "/material").c_str(), 0755);
  ::mkdir((dir + "/pc_geometry").c_str(), 0755);
  // The mode byte has to match the arguments that the file behind it was built with, since the
  // byte is what tells the reader how to take the data.
  auto withMode = [](u8 mode, const bigtool::Bytes& b) {
    bigtool::Bytes out{mode};
    out.insert(out.end(), b.begin(), b.end());
    return out;
  };
  {
    mattool::SingleMaterial m;
    m.layers = {{0x80, 0x39000, 0x3F800000, 0x3F800000, 0x10000, 0x77}, {1, 0x2000, 0, 0, 0, 0x78}};
    for (u8 mode = 0; mode < 4; ++mode) {
      // Bit 1 gives the stream form and bit 0, passed to the writer below, the byte order. The
      // version moves along from 3 to 6, so mode 3 is a big-endian stream file of version 6.
      m.stream = mode & 2;
      m.version = 3 + mode;
      ok = ok && Save(dir + "/material/seed" + std::to_string(mode), withMode(mode, mattool::SingleMaterialFile(m, mode & 1)));
    }
    // Mode 0 again, with 0xFFFFFFFF placed between two ordinary values of the list.
    ok = ok && Save(dir + "/material/seed4", withMode(0, mattool::MultiMaterialFile(3, {1, 0xFFFFFFFF, 2})));
  }
  {
    geotool::Geometry g;
    g.points = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    g.uvs = {0, 0, 1, 0, 1, 1};
    geotool::Element e;
    // One triangle whose indices 0 to 2 stay inside both lists: nine floats make three points, and
    // six make three texture coordinate pairs.
    e.triangles = {{{0, 1, 2}, {0, 1, 2}, 0}};
    g.elements = {e};
    g.extraFlags = 4;
    geotool::Bone bone;
    bone.entries = {0x3F800000};
    geotool::PCVertexBlock pc;
    pc.elementTable = true;
    pc.elements = {{0, 1}};
    pc.kind = 3;
    // Must agree with the three points that PlainVertices receives below; the block's indices name
    // the same triangle as the element.
    pc.count = 3;
    pc.stride = 32;
    pc.vertices = geotool::PlainVertices(g.points, {}, g.uvs);
    pc.indices = {0, 1, 2};
    for (u8 mode = 0; mode < 2; ++mode) {
      // Both blocks are stored as finished bytes, so they are built again for each byte order,
      // with the same flag that GeometryFile gets. The first byte is 0x40 for the little-endian
      // file and 0x41 for the big-endian one.
      g.boneTable = geotool::BoneTableBlock({bone, bone}, 0, mode & 1);
      g.pcBlock = geotool::PCVertexBlockBytes(pc, mode & 1);
      ok = ok && Save(dir + "/pc_geometry/seed" + std::to_string(mode),
                      withMode(static_cast<u8>(mode | 0x40), geotool::GeometryFile(g, true, mode & 1)));
    }
    ok = ok && Save(dir + "/pc_geometry/seed2", withMode(0, geotool::SecondStreamBlock(true, 2, 4, bigtool::Bytes(8, 7))));
  }
  // Profile files and SNDTOC blocks of the sound engine.
  ::mkdir((dir + "/ini").c_str(), 0755);
  ::mkdir((dir + "/sndtoc").c_str(), 0755);
  ok = ok && Save(dir + "/ini/seed0",
                  Text("; options\r\n[Options]\r\nSUPERVISATER_ON_OFF=ON\r\n[Sound Manager Options]\r\n"
                       "NB_AUDIBLE_VOICES = \"20\"\r\n"));
  // The counterpart to the regular text of seed0: bare newlines, blanks inside a section name and
  // a last line without a line end.
  ok = ok && Save(dir + "/ini/seed1", Text("[Renderer DS3D Options]\nDS3D_CACHE_SIZE=None\n[ a ]\nk=v"));
  ok = ok && Save(dir + "/sndtoc/seed0", Text(tools::BuildSndToc({{"a", true}, {"gamesnd.sp0", false}})));
  // A table with no entries at all.
  ok = ok && Save(dir + "/sndtoc/seed1", Text(tools::BuildSndToc({})));
  // Local settings texts of the front end.
  ::mkdir((dir + "/local_settings").c_str(), 0755);
  ok = ok && Save(dir + "/local_settings/seed0", Text(fetool::DemoLocalSettings()));
  // Gathers irregular lines: lone carriage returns, text behind a section name, a second equals
  // sign, an empty key, an empty section name and a key that occurs twice, first with 40
  // characters and then with nothing.
  ok = ok && Save(dir + "/local_settings/seed1",
                  Text("k=v\r[ A ] x\n;c\r\na = b = c\n=x\n[]\n[Keys]\nIOD_0_1=" + std::string(40, 'n') + "\rIOD_0_1=\n"));
  // Profile files (first byte: chunk mask in the high bits) and saved games
  // (first byte odd).
  ::mkdir((dir + "/profile_files").c_str(), 0755);
  // The mask 0xF0 shifted down by four is 15, which is 1, 2, 4 and 8 together, so chunk 16 lies
  // outside it. The first chunk's data needs its explicit length of 18, because it starts with a
  // zero byte and would otherwise come out empty.
  ok = ok && Save(dir + "/profile_files/seed0",
                  Text("\xF0" + fetool::ProfileFile(u"Seed", {{1, std::string("\x00\x01\x01\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x39"
                                                                            "\x00\x00\x80\x3F", 18)},
                                                                  {2, std::string(82, '\1')},
                                                                  {4, std::string(26, '\0')},
                                                                  {8, std::string(18, '\1')},
                                                                  {16, "unknown"}})));
  // Here the mask 0x60 stands for 2 and 4, the two chunks present. The name is empty, chunk 4 has
  // no data and comes before chunk 2.
  ok = ok && Save(dir + "/profile_files/seed1", Text("\x60" + fetool::ProfileFile(u"", {{4, ""}, {2, "ab", true, 7}})));
  {
    fetool::SaveGame game;
    game.value = 9;
    // One save has data of exactly the expected size; the next reuses the same game with five
    // bytes instead.
    game.data = std::string(PCHD_kSaveDataSize, '\x33');
    ok = ok && Save(dir + "/profile_files/seed2", Text("\x03" + fetool::SaveFile(game)));
    game.data = "short";
    ok = ok && Save(dir + "/profile_files/seed3", Text("\x01" + fetool::SaveFile(game)));
  }
  {
    // Single settings chunks (first byte 2, 6, 10, 14: video, audio, game,
    // video again), each a good one of version 256.
    auto word = [](u32 v) {
      std::string w;
      // Low byte first: 640 is 0x280 and becomes 0x80, 0x02, 0, 0.
      for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xFF);
      return w;
    };
    // The length is needed because the first byte is zero; without it the string would be empty.
    // Read low byte first, the two bytes are 0x0100, or 256.
    const std::string version("\x00\x01", 2);
    std::string video = version;
    for (u32 v : {640u, 480u, 16u, 1u, 50u, 1u, 1u, 2u, 1u}) video += word(v);
    // Nine words above and eleven here, after the two version bytes, make 2 + 20 * 4 = 82 bytes,
    // the length that seed0 gives its chunk 2. In the same way audio comes to 26 bytes and game to
    // 18, the lengths of chunks 4 and 8 there.
    for (int i = 0; i < 11; ++i) video += word(1);
    std::string audio = version + word(0x3F000000) + word(0x3F800000) + word(0) + word(1) + word(0) + word(2);
    const std::string game = version + word(0) + word(1) + word(7) + word(1);
    ok = ok && Save(dir + "/profile_files/seed4", Text("\x02" + video));
    ok = ok && Save(dir + "/profile_files/seed5", Text("\x06" + audio));
    ok = ok && Save(dir + "/profile_files/seed6", Text("\x0A" + game));
    // Keeps 40 of the 82 bytes, so the data breaks off two bytes into the tenth word.
    ok = ok && Save(dir + "/profile_files/seed7", Text("\x0E" + video.substr(0, 40)));
  }
  // "Hardware.INI" files (first byte odd) and value texts (first byte even).
  ::mkdir((dir + "/hardware_ini").c_str(), 0755);
  ok = ok && Save(dir + "/hardware_ini/seed0", Text("\x01" + fetool::DemoHardwareIni()));
  ok = ok && Save(dir + "/hardware_ini/seed1", Text("\x00" "800,600,16,x,1024,768,32, 1440,900,32,"));
  // The literal is split after the escape because a hexadecimal escape takes in every hex digit
  // that follows, and the D and 3 of the text would become part of it.
  ok = ok && Save(dir + "/hardware_ini/seed2", Text("\x02" "D3DFMT_P8 D3DFMT_DXT5 D3DFMT_D24X8 D3DFMT_R5G6B5"));
  // Sound projects, banks and maps files.
  const std::pair<const char*, std::vector<std::string>> soundSeeds[] = {
      {"sndproject", sndseeds::ProjectSeeds()}, {"sndbank", sndseeds::BankSeeds()}, {"sndmaps", sndseeds::MapsSeeds()}};
  // The name serves as the folder, which is made before its files are written.
  for (const auto& [name, seeds] : soundSeeds) {
    ::mkdir((dir + "/" + name).c_str(), 0755);
    for (size_t i = 0; i < seeds.size(); ++i) ok = ok && Save(dir + "/" + name + "/seed" + std::to_string(i), Text(seeds[i]));
  }
  // Modifier chains: an options byte, then the chain.
  ::mkdir((dir + "/mdf").c_str(), 0755);
  {
    const std::vector<std::vector<u8>> chains = mdfseeds::ChainSeeds();
    for (size_t i = 0; i < chains.size(); ++i) ok = ok && Save(dir + "/mdf/seed" + std::to_string(i), chains[i]);
  }
  // Graphic effects: an options byte, then script calls.
  ::mkdir((dir + "/gfx").c_str(), 0755);
  {
    const std::vector<std::vector<u8>> calls = gfxseeds::EffectSeeds();
    for (size_t i = 0; i < calls.size(); ++i) ok = ok && Save(dir + "/gfx/seed" + std::to_string(i), calls[i]);
  }
  // IMA-ADPCM streams: a first byte choosing mono or stereo, a second the
  // block size, then the stream.
  ::mkdir((dir + "/ima").c_str(), 0755);
  // The stream is encoded with the same channel count as the tone. The first byte is ch - 1, so
  // mono gives 0; it is built as a one-character string because a zero byte in a plain literal
  // would end it. The second byte is 0x28, a block size of 40.
  for (u32 ch = 1; ch <= 2; ++ch) {
    std::string stream = tools::EncodeImaStream(tools::Tone(440, 22050, 301, ch, 9000), ch);
    ok = ok && Save(dir + "/ima/seed" + std::to_string(ch), Text(std::string(1, static_cast<char>(ch - 1)) + "\x28" + stream));
  }
  // Multichannel ADPCM streams (channel choice, block size and seek bytes
  // first) and MultiTracks of three tracks (three request sizes and the
  // largest request first).
  ::mkdir((dir + "/adpcm").c_str(), 0755);
  ::mkdir((dir + "/multitrack").c_str(), 0755);
  // The seed's first byte is the index into this table and not the channel count, so six channels
  // are stored as 3. Reordering the table changes what existing bytes select.
  const u32 adpcmChannels[4] = {1, 2, 4, 6};
  for (u32 i = 0; i < 4; ++i) {
    tools::AdpcmOptions o;
    o.channels = adpcmChannels[i];
    // Just the stereo stream uses joint coding, and it has 6 bits where the others have 4.
    o.bits = i == 1 ? 6 : 4;
    o.joint = i == 1;
    o.codesPerBlock = 96;
    o.r = 2;
    std::string stream = tools::EncodeAdpcmStream(tools::Tone(1000, 22050, 200, o.channels, 8000), o);
    ok = ok && Save(dir + "/adpcm/seed" + std::to_string(i), Text(std::string(1, static_cast<char>(i)) + "\x20\x05" + stream));
  }
  {
    tools::AdpcmOptions o;
    o.codesPerBlock = 64;
    std::string a = tools::EncodeAdpcmStream(tools::Tone(500, 22050, 300, 1, 8000), o);
    // Prefixes and tracks belong together by position. The first track is a real stream cut into
    // prefix and body; the others are filler with an empty and a three-byte prefix.
    std::vector<std::string> prefixes = {tools::AdpcmPrefix(a), "", "pre"};
    // Neither 700 nor 90 is a multiple of the 64 set for a chunk below, so both filler tracks
    // leave a remainder.
    std::vector<std::string> tracks = {tools::AdpcmBody(a), std::string(700, 'x'), std::string(90, 'y')};
    tools::MultiTrackOptions mo;
    mo.trackBytesPerChunk = 64;
    ok = ok && Save(dir + "/multitrack/seed0", Text(std::string("\x10\x08\x02\x01") + tools::BuildMultiTrack(prefixes, tracks, mo)));
  }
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
  // The count comes from the array itself, so a document added to docs is written without a change
  // here.
  for (size_t i = 0; i < sizeof(docs) / sizeof(docs[0]); ++i) {
    ok = ok && Save(dir + "/menu_xml/seed" + std::to_string(i), Text(docs[i]));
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
  // The two triangles share the edge between vertices 1 and 2. In its second triple each names the
  // other by number, and the remaining places hold 0xFFFF.
  e.triangles = {{{0, 1, 2}, {0xFFFF, 1, 0xFFFF}}, {{1, 3, 2}, {0, 0xFFFF, 0xFFFF}}};
  mesh.elements = {e};
  // The single cell reaches from (0, 0, -1) to (4, 4, 1), which takes in all four vertices, and
  // lists triangles 0 and 1 of element 0.
  mesh.tree = {{{4, 4, 1}, {0, 0, -1}, {{0, {0, 1}}}}};
  ok = ok && Save(dir + "/col/mesh", coltool::WriteCob(mesh));
  // Event-track lists, textures, game objects and materials loaded through
  // the loader, with the files they name.
  struct Resource {
    const char* folder;
    // Keeps names apart in a shared folder: material already holds seed0 to seed4 from above, so
    // its files here start with "files" and do not overwrite them.
    const char* prefix;
    std::vector<resseeds::Seed> seeds;
  };
  const Resource resources[] = {{"eve", "seed", resseeds::EventTrackSeeds()},
                                {"tex", "seed", resseeds::TextureSeeds()},
                                {"gao", "seed", resseeds::ObjectSeeds()},
                                {"material", "files", resseeds::MaterialSeeds()}};
  for (const Resource& r : resources) {
    ::mkdir((dir + "/" + r.folder).c_str(), 0755);
    for (size_t i = 0; i < r.seeds.size(); ++i)
      ok = ok && Save(dir + "/" + r.folder + "/" + r.prefix + std::to_string(i), resseeds::Join(r.seeds[i]));
  }

  // Graphics files (first byte: 0 particle generator, 1 type 12 or 13,
  // 2 texture file).
  ::mkdir((dir + "/gfx_files").c_str(), 0755);
  // The tag tells the reader which kind of file follows, so it must fit the writer whose bytes are
  // passed in.
  auto tagged = [](u8 tag, const bigtool::Bytes& b) {
    bigtool::Bytes out{tag};
    out.insert(out.end(), b.begin(), b.end());
    return out;
  };
  for (u32 v : {9u, 12u, 16u, 20u, 23u}) {
    grotool::ParticleGeneratorFile g;
    g.version = v;
    // Versions below 21 keep a header version of 3; of those listed, just 23 is written into the
    // header as itself.
    g.headerVersion = v < 21 ? 3 : v;
    // The highest flag bit is set for version 23 alone; the other three are common to all
    // versions.
    g.flags = 0x40 | 0x1000 | 0x400 | (v == 23 ? 0x2000000u : 0u);
    g.shape = static_cast<u8>(v % 11);
    // The versions give remainders 4, 2, 1, 0 and 3, so the five files between them cover each
    // speed mode from 0 to 4. Changing the list of versions can lose one.
    g.speedMode = static_cast<u8>(v % 5);
    g.rate = 30.0f;
    // Gives every parameter its own value, from 0.1 up to 3.1.
    for (int i = 0; i < 31; ++i) g.params[i] = 0.1f * static_cast<float>(i + 1);
    g.gridX = g.gridY = 2;
    g.motion = 3;
    g.motion5 = 1.0f;
    ok = ok && Save(dir + "/gfx_files/particles" + std::to_string(v), tagged(0, grotool::ParticleGeneratorFileBytes(g)));
  }
  ok = ok && Save(dir + "/gfx_files/variant",
                  tagged(1, grotool::ElementVariantFile(1, 0, {{2, {{{0, 1, 2}, {0, 1, 2}, 0}}}})));
  ok = ok && Save(dir + "/gfx_files/pair", tagged(1, grotool::TexturePairFileBytes({}, 1)));
  textool::Trailer proc;
  // Both procedural textures share this trailer; water and fire differ in the fourth argument of
  // ProceduralData, 1 against 2.
  proc.type = 5;
  ok = ok && Save(dir + "/gfx_files/water",
                  tagged(2, textool::TextureFile(textool::ProceduralData(0, 16, 16, 1, {}), proc)));
  ok = ok && Save(dir + "/gfx_files/fire",
                  tagged(2, textool::TextureFile(textool::ProceduralData(0, 16, 16, 2, {}), proc)));
  textool::Trailer anim;
  anim.type = 9;
  ok = ok && Save(dir + "/gfx_files/animated",
                  tagged(2, textool::TextureFile(textool::AnimatedData(3, {{0x100, 5}, {0x101, 7}}), anim)));

  // Movies: a picture-only clip and one with two sound tracks.
  ::mkdir((dir + "/movie").c_str(), 0755);
  {
    // WriteMovie writes its file itself and reports through this string, which is not printed; a
    // failure shows in the exit code.
    std::string error;
    ok = ok && videotool::WriteMovie(dir + "/movie/plain", {32, 16, 3, 25, 0x336699, {}}, &error);
    ok = ok && videotool::WriteMovie(dir + "/movie/tracks", {16, 16, 2, 10, 0x993366, {440, 660}}, &error);
  }

  // Image files held in memory: TGA stored, run-length and colour-mapped,
  // BMP of 24 and 8 bits.
  ::mkdir((dir + "/tex_image").c_str(), 0755);
  {
    // The pixel data matches the header: 4 by 2 pixels at 32 bits are 32 bytes.
    bigtool::Bytes tga = textool::TgaData(2, 4, 2, 32, Some(32, 11));
    // Byte 17 is the last of the 18-byte TGA header, the image descriptor. 0x28 sets bit 5, for
    // rows stored from the top, and 8 alpha bits in the low part.
    tga[17] = 0x28;
    ok = ok && Save(dir + "/tex_image/tga", tga);
    // Two packets fill the 4 by 2 picture. 0x83 has the run bit set and repeats one colour (0x83 &
    // 0x7F) + 1 = 4 times; 0x03 announces 4 literal pixels, which are the 12 bytes after it.
    ok = ok && Save(dir + "/tex_image/tga_rle",
                    textool::TgaData(10, 4, 2, 24, {0x83, 1, 2, 3, 0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Four one-byte indices pick from a map of two 16-bit colours, stored low byte first as 0x801F
    // and 0x03E0.
    ok = ok && Save(dir + "/tex_image/tga_mapped",
                    textool::TgaData(1, 2, 2, 8, {0, 1, 1, 0}, 2, 16, {0x1F, 0x80, 0xE0, 0x03}));
    // A row of three 24-bit pixels is 9 bytes and is padded to 12, so two rows need the 24 bytes
    // given. The negative height means that the rows run from the top down.
    ok = ok && Save(dir + "/tex_image/bmp24", textool::BmpFile(3, -2, 24, Some(24, 12)));
    // Four one-byte pixels already fill a multiple of four, so the rows need no padding and 8
    // bytes are enough.
    ok = ok && Save(dir + "/tex_image/bmp8", textool::BmpFile(4, 2, 8, Some(8, 13), {0x102030, 0x405060}));
  }

  // The PC data pack in both forms and a sound package: an options byte (data
  // pack only: bit 0 the single-file form), then the single file, or a u32
  // table length, the table and the data.
  {
    auto framed = [](const std::string& table, const std::string& rest) {
      std::string out;
      // The length in front tells the reader where the table ends; the data after it runs to the
      // end of the input.
      tools::PutU32(out, static_cast<u32>(table.size()));
      return out + table + rest;
    };
    // Includes a name with a folder and an entry without data. Both forms are built from this one
    // list, so they hold the same files.
    const std::vector<tools::PackEntry> pack = {
        {"jix4pclocal.dat", "local settings"}, {"Menus/Main.xml", "<menu/>"}, {"empty.bin", ""}};
    ::mkdir((dir + "/datapack").c_str(), 0755);
    ok = ok && Save(dir + "/datapack/single", Text(std::string(1, '\x01') + tools::BuildDataPack(pack)));
    // The zero options byte is made with a count, as a literal holding just a zero would add
    // nothing.
    ok = ok && Save(dir + "/datapack/pair",
                    Text(std::string(1, '\0') + framed(tools::PackTable(pack), tools::PackData(pack))));
    const tools::Package package =
        tools::BuildPackage({{"banks/main.bnk", std::string(5000, 'b')}, {"music/theme.wav", "RIFF...."}});
    ::mkdir((dir + "/package").c_str(), 0755);
    // No options byte here: the input starts directly with the table length.
    ok = ok && Save(dir + "/package/seed0", Text(framed(package.fat, package.big)));
  }

  // Menu packages read by the load visitor, and pixmap fonts.
  {
    ::mkdir((dir + "/menu_package").c_str(), 0755);
    // A copy of the demo package that is then extended; the demo seed below is written from a
    // fresh one.
    menutool::PackageDesc slider = menutool::DemoMenuPackage();
    menutool::ElementDesc s{"SLIDER", "Volume", {{}}, {}, {}, {}};
    // Header, footer and handle all link to the same button of the demo package, while the surface
    // link leaves the element name empty.
    s.fields = {{"RANGEMIN", "0", {}}, {"RANGEMAX", "10", {}}, {"MARGIN", "2", {}}, {"ORIENTATION", "Vertical", {}},
                menutool::LinkNode("HEADERLINK", {"Demo", "Button"}), menutool::LinkNode("FOOTERLINK", {"Demo", "Button"}),
                menutool::LinkNode("HANDLELINK", {"Demo", "Button"}), menutool::LinkNode("SURFACELINK", {"Demo", ""})};
    // keys[0] exists because the initializer above gives the slider one empty key. Of its two
    // actions, one has a link as target and the other an empty one.
    s.keys[0].actions = {{"GotoFrame", menutool::LinkDesc{"Demo", "P_Demo"}, 3}, {"Stop", {}, 0}};
    // Relies on the demo package having at least two templates.
    slider.templates[1].elements.push_back(s);
    slider.substitutes = {{"External", "Arial", 12, 1, "Demo"}};
    ok = ok && Save(dir + "/menu_package/demo", Text(menutool::WritePackage(menutool::DemoMenuPackage())));
    ok = ok && Save(dir + "/menu_package/slider", Text(menutool::WritePackage(slider)));
    // The front end's own packages: their pages get the front end's handlers.
    const menutool::FrontEndMenus frontEnd = menutool::FrontEndMenuDescs();
    // The count is fixed at three, so it must follow the number of packages that FrontEndMenuDescs
    // provides.
    for (i32 i = 0; i < 3; ++i) {
      ok = ok && Save(dir + "/menu_package/frontend" + std::to_string(i),
                      Text(menutool::WritePackage(frontEnd.packages[i])));
    }
    ::mkdir((dir + "/tvf").c_str(), 0755);
    ok = ok && Save(dir + "/tvf/demo", Text(menutool::WriteTvf(menutool::DemoFont("Demo"))));
  }

  // Whole worlds: the demo tree's bigfile, with and without its list load.
  ::mkdir((dir + "/world").c_str(), 0755);
  ok = ok && Save(dir + "/world/seed0", tools::DemoBigfile(true));
  ok = ok && Save(dir + "/world/seed1", tools::DemoBigfile(false));
  return ok ? 0 : 1;
}
