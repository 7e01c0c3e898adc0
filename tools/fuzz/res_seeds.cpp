/*
 * Assembles sets of files that refer to each other, each set carrying an options byte, and Join
 * flattens a set into one byte string. References are keys counted from kFirstKey in list order:
 * the file at index n answers to kFirstKey + n. Inserting, removing or reordering a file therefore
 * shifts the keys of those after it, and the references have to be changed to match.
 */
#include "fuzz/res_seeds.h"

#include "eve/eve_writer.h"
#include "gao/gao_writer.h"
#include "mat/mat_writer.h"
#include "mdf/mdf_writer.h"
#include "tex/tex_writer.h"

namespace resseeds {

bigtool::Bytes Join(const Seed& seed) {
  bigtool::Bytes in = {seed.options};
  // Each file is preceded by its length in four bytes, and an empty one still leaves a zero
  // length, so later files keep their index. Files of 3 and 0 bytes give 1 + 4 + 3 + 4 = 12 bytes.
  for (const bigtool::Bytes& f : seed.files) {
    bigtool::PutU32(in, static_cast<u32>(f.size()));
    in.insert(in.end(), f.begin(), f.end());
  }
  return in;
}

std::vector<Seed> EventTrackSeeds() {
  using namespace evetool;
  auto shortTrack = [](u16 flags, u16 format, std::vector<Event> events) {
    Track t;
    t.flags = flags;
    // The short header bit is added for every track built here; the cast is needed because the OR
    // yields an int.
    t.format = static_cast<u16>(format | kShortHeader);
    t.events = std::move(events);
    return t;
  };
  bigtool::Bytes curve;
  for (u32 w : {0x3F800000u, 0x40000000u, 0x40400000u, 1u, 0x40000000u}) bigtool::PutU32(curve, w);
  // The quaternions have unit length, as 0.6 squared plus 0.8 squared is 1.
  Track keys = shortTrack(0x0001, 0,
                          {PointsKey(6, 0, {MATH_tdst_Vector{1, 2, 3}}),
                           QuaternionKey(6, 0, MATH_tdst_Quaternion{0, 0, 0.6f, 0.8f}),
                           RawKey(6, 0, 24, 0x0009, curve, 24),
                           RawKey(6, 0, 10, 0x0010 | 0x0080, {0xE8, 0x03, 0x30, 0xF8, 0xB8, 0x0B}, 12)});
  Track ref = shortTrack(0x0001, 0, {RefKey(6, 0, 0, 0), Plain(6)});
  Track compact = shortTrack(0x0001, kCompact | kByteDurations,
                             {QuaternionKey(3, 0, MATH_tdst_Quaternion{0, 0, 0, 1}),
                              QuaternionKey(4, 0, MATH_tdst_Quaternion{0, 0.6f, 0, 0.8f})});
  Track calls = shortTrack(0x0001, 0, {AICall(6, 0, {{0x11, 5, 0, 2}, {0, 0, 0, 31}}), Plain(6)});
  // Built without shortTrack, so the short header bit is not added to its format.
  Track longHeader;
  longHeader.flags = 0x0001;
  longHeader.events = {MatrixKey(6, 0, MATH_tdst_Matrix{}), Plain(6)};
  List a;
  a.tracks = {keys, ref};
  List b;
  b.version = 3;
  b.tracks = {compact, calls, longHeader};
  return {{0, {BuildListTracks(a)}}, {0, {BuildListTracks(b)}}};
}

std::vector<Seed> TextureSeeds() {
  using textool::Trailer;
  auto type = [](u8 t, u8 format = 16, u16 w = 0, u16 h = 0) {
    Trailer r;
    r.type = t;
    r.format = format;
    r.width = w;
    r.height = h;
    return r;
  };
  bigtool::Bytes px(4 * 4 * 4);
  // The product is cut to a byte: index 36 gives 252 and index 37 wraps from 259 to 3.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<u8>(i * 7);
  const u32 k1 = kFirstKey + 1, k2 = kFirstKey + 2;
  // A named variable is needed because CompressedData is given the palette key by address.
  u32 pal = k2;
  // In the palettized sets k1 is the index image and k2 the palette. The compressed set that uses
  // pal has an empty second file, which keeps its palette at k2. The BMP data is 24 bytes because
  // each row of 3 pixels takes 9 bytes padded to 12, times 2 rows.
  return {
      {1, {textool::TextureFile(px, type(6, 16, 4, 4))}},
      {0, {textool::TextureFile(textool::TgaData(10, 4, 1, 32, {0x83, 1, 2, 3, 4}), type(1))}},
      {2, {textool::TextureFile(textool::PalettizedRefData(k1, k2), type(7, 64)),
           textool::TextureFile({0, 1, 2, 3}, type(6, 64, 2, 2)),
           textool::PaletteFile(std::vector<u32>(16, 0xFF112233u), 3)}},
      {1, {textool::TextureFile(textool::PalettizedRefData(k1, k2), type(7, 64)),
           textool::TextureFile({0, 1, 2, 3}, type(6, 64, 2, 2)),
           textool::PaletteFile(std::vector<u32>(256, 0x80112233u), 4)}},
      {4, {textool::TextureFile(textool::CompressedData(1, 0, 16, 16, 2, bigtool::Bytes(1024 + 256 + 256, 5)),
                                type(10))}},
      {0, {textool::TextureFile(textool::CompressedData(3, 1, 2, 2, 0, {1, 2, 3, 4}, &pal), type(10, 64)),
           bigtool::Bytes{},
           textool::PaletteFile(std::vector<u32>(256, 0x80112233u), 4)}},
      {0, {textool::TextureFile(textool::AnimatedData(30, {{k1, 2}, {k2, 3}}), type(9)),
           textool::TextureFile(px, type(6, 16, 4, 4)), textool::TextureFile(px, type(6, 16, 4, 4))}},
      {0, {textool::TextureFile(textool::ProceduralData(0, 32, 16, 1, {}), type(5))}},
      {0, {textool::TextureFile(textool::ProceduralData(1, 16, 24, 2, {}), type(5))}},
      {8, {textool::TextureFile(textool::DescriptorData(k1), type(4)),
           textool::TextureFile(textool::BmpData(3, 2, 24, bigtool::Bytes(24, 9)), type(2))}},
  };
}

std::vector<Seed> ObjectSeeds() {
  using gaotool::Gao;
  Gao full;
  full.identity = 0x1000 | 0x4000 | 0x400000 | 0x200000 | 0x1000000 | 0x2000 | 0x800000 | 0x40 | 0x40000 |
                  0x80000 | 0x10000 | 0x100;
  full.status = 0x1234;
  full.visual.drawMask = 0xFFFFFFFFu;
  full.visual.option = 0x0C;
  full.visual.colors = {0x11223344u, 0x55667788u};
  full.visual.editorCount = 1;
  full.visual.lightingKey = 0x7A5A0002u;
  full.visual.bufferKey = kFirstKey + 2;
  gaotool::VertexBlock vb;
  vb.present = true;
  vb.count = 3;
  vb.stride = 5;
  // Has to equal count times stride, 3 x 5 = 15 bytes. The block is used twice, inline in the
  // visual and as a file of its own.
  vb.data = bigtool::Bytes(15, 0xEE);
  full.visual.inlineBuffer = vb;
  full.fatherKey = kFirstKey + 1;
  full.matrixRefs = {{kFirstKey + 1, 3}, {gaotool::kNone, 0xFFFFFFFFu}};
  full.extraMatrices = {gaotool::Matrix::Translation(1, 1, 1)};
  full.groupKey = kFirstKey + 3;
  full.sound.size = 16;
  full.linksKey = kFirstKey + 5;
  full.modifierWord = 1;
  full.modifierBlock = mdftool::WriteChain(
      {{3, 0, mdftool::KneeData(kFirstKey + 1, kFirstKey + 1, 2, 3, 0, 0x20)}, {25, 0, mdftool::ReachData(0, 1)}});
  gaotool::LinkEntry e;
  e.links = {{7, kFirstKey + 1, 3, 0x1234}};
  Gao animated;
  animated.identity = 0x1000 | 0x4000 | 0x2;
  animated.visual.colors = {1, 2, 3};
  // The first bone has no visual and the second has one with default fields.
  animated.boneVisuals = {std::nullopt, gaotool::Visual{}};
  // The order fixes the keys used above: father 1, vertex buffer 2, group 3, links 5. The group in
  // turn names the object table at 4.
  std::vector<bigtool::Bytes> files = {gaotool::WriteGao(full),
                                       gaotool::WriteGao(Gao{}),
                                       gaotool::WriteVertexBufferFile(vb),
                                       gaotool::WriteGroup(kFirstKey + 4, 0x42),
                                       gaotool::WriteObjectTable({kFirstKey + 1}),
                                       gaotool::WriteNetworkLinks({e})};
  return {{0, files}, {0, {gaotool::WriteGao(animated)}}};
}

std::vector<Seed> MaterialSeeds() {
  mattool::SingleMaterial single;
  mattool::Layer layer;
  layer.flags = 0x00210000;
  layer.uvWordU = 0x40000000;
  layer.uvWordV = 0x3F800000;
  layer.textureKey = 0x52100000;
  single.layers = {layer, layer};
  const bigtool::Bytes s = mattool::SingleMaterialFile(single);
  const u32 k = kFirstKey;
  // The first file has key k, so {k, k + 1} leads back to itself and the two files of the third
  // set lead to each other; following the keys without a stop would never end. In the last set
  // both writers are passed true and the options change from 4 to 5.
  return {
      {4, {mattool::MultiMaterialFile(3, {k + 1, 0xFFFFFFFFu, k + 2}), s, s}},
      {4, {mattool::MultiMaterialFile(2, {k, k + 1}), s}},           // names itself
      {4, {mattool::MultiMaterialFile(1, {k + 1}), mattool::MultiMaterialFile(1, {k})}},  // a pair
      {5, {mattool::MultiMaterialFile(1, {k + 1}, 0, true), mattool::SingleMaterialFile(single, true)}},
  };
}

}  // namespace resseeds
