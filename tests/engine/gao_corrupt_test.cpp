// Game objects, groups, object tables and link lists read from damaged
// copies of valid files: each load gives its record (with what it could
// read) or null, never reading past the file.
//
// A damaged key names a file the bigfile does not hold, and a missing key
// that must exist stops the load by design, as does a version above ten:
// such stops are caught and the next copy is loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/geo/geo_pc.h"
#include "gfx/tex/tex.h"
#include "base/big_fixture.h"
#include "col/col_writer.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gao/gao_writer.h"
#include "support/damage.h"

namespace gao_corrupt_test {

namespace {

using bigtool::Bytes;
using gaotool::Gao;

constexpr u32 kFather = 0x50000002u;
constexpr u32 kMember1 = 0x50000003u;
constexpr u32 kMember2 = 0x50000004u;
constexpr u32 kGroup = 0x50000011u;
constexpr u32 kTable = 0x50000012u;
constexpr u32 kLinks = 0x50000013u;
constexpr u32 kBuffer = 0x50000014u;
constexpr u32 kCobSet = 0x50000015u;

gaotool::VertexBlock Vertices() {
  gaotool::VertexBlock v;
  v.present = true;
  v.count = 3;
  v.stride = 5;
  v.data = Bytes(15, 0xEE);
  return v;
}

// An object with a visual, a father, matrix references, a behaviour part,
// a group, links and cobs.
Gao Full() {
  Gao g;
  g.identity = 0x1000 | 0x4000 | 0x400000 | 0x200000 | 0x1000000 | 0x2000 | 0x800000 | 0x40 | 0x40000 | 0x80000 |
               0x10000 | 0x8000000 | 0x100;
  g.status = 0x1234;
  g.visual.drawMask = 0xFFFFFFFFu;
  g.visual.option = 0x0C;
  g.visual.colors = {0x11223344u, 0x55667788u};
  g.visual.editorCount = 1;
  g.visual.bufferKey = kBuffer;
  g.visual.inlineBuffer = Vertices();
  g.fatherKey = kFather;
  g.matrixRefs = {{kMember1, 3}, {gaotool::kNone, 0xFFFFFFFFu}};
  g.extraMatrices = {gaotool::Matrix::Translation(1, 1, 1)};
  g.groupKey = kGroup;
  g.sound.size = 16;
  g.linksKey = kLinks;
  g.cobSetKey = kCobSet;
  return g;
}

// Without compiled AI functions a missing key stops at its request instead
// of being read as a bigfile position.
class GaoCorrupt : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    AI_gb_CompiledFunctions = 0;
    TEX_InitList();  // second-pass keys take texture slots, as in the game
  }
  void TearDown() override {
    TEX_CloseList();
    GRO_gpst_SecondPassTextures = nullptr;  // held by objects this test never frees
    BigTest::TearDown();
  }
};

TEST_F(GaoCorrupt, DamagedObjectsGroupsTablesAndLinksLoadOrGiveNull) {
  struct FileCase {
    const char* name;
    LOA_tdpfnLoader loader;
    u32 samples;
  };
  const FileCase cases[] = {
      {"full object", OBJ_LoadGaoFile, 160},
      {"plain object", OBJ_LoadGaoFile, 96},
      {"group", GRP_LoadGroup, 64},
      {"table", GRP_LoadObjectTable, 64},
      {"links", OBJ_LoadNetworkLinks, 96},
  };
  auto files = [] {
    Gao plain;
    plain.identity = 0x1000 | 0x4000;
    plain.visual.colors = {1, 2, 3};
    gaotool::LinkEntry e;
    e.links = {{7, kMember1, 3, 0x1234}, {8, kMember2, 4, 0x5678}};
    gaotool::LinkEntry empty;
    return std::vector<Bytes>{gaotool::WriteGao(Full()), gaotool::WriteGao(plain), gaotool::WriteGroup(kTable, 0x42),
                              gaotool::WriteObjectTable({kMember1, 0, kMember2}),
                              gaotool::WriteNetworkLinks({e, empty, e})};
  };
  const std::vector<Bytes> valid = files();
  gaotool::LinkEntry e;
  e.links = {{7, kMember1, 3, 0x1234}};
  bigtool::BigFileBuilder b;
  b.AddFile(kFather, gaotool::WriteGao(Gao{}));
  b.AddFile(kMember1, gaotool::WriteGao(Gao{}));
  b.AddFile(kMember2, gaotool::WriteGao(Gao{}));
  b.AddFile(kGroup, gaotool::WriteGroup(kTable, 0x42));
  b.AddFile(kTable, gaotool::WriteObjectTable({kMember1, kMember2}));
  b.AddFile(kLinks, gaotool::WriteNetworkLinks({e}));
  b.AddFile(kBuffer, gaotool::WriteVertexBufferFile(Vertices()));
  b.AddFile(kCobSet, coltool::WriteCobSet({coltool::kNone}));
  struct Variant {
    u32 key;
    LOA_tdpfnLoader loader;
    std::string what;
  };
  std::vector<Variant> variants;
  u32 key = 0x51000000u;
  for (size_t f = 0; f < std::size(cases); ++f) {
    const FileCase& c = cases[f];
    for (test::Damaged& d : test::DamagedCopies(valid[f], 0x6A0u + key, 64, c.samples)) {
      b.AddFile(key, d.bytes);
      variants.push_back({key++, c.loader, std::string(c.name) + ": " + d.what});
    }
  }
  Open(b);
  size_t loaded = 0, stops = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    if (getenv("DAMAGE_TRACE")) fprintf(stderr, "variant %s\n", v.what.c_str());
    P32<void> slot;
    std::string stop = test::RunCatchingStops([&] {
      LOA_AddRequest(v.key, &slot, v.loader, LOA_kMustExist);
      LOA_Resolve();
    });
    if (stop.empty()) {
      loaded += slot.get() != nullptr;
      continue;
    }
    ++stops;
    // Stops by design: a version above ten, a key that must exist and is
    // missing. The requests left behind are dropped.
    EXPECT_TRUE(stop.find("Key does not exists") != std::string::npos ||
                stop.find("gao file format is newer") != std::string::npos)
        << stop;
    LOA_gi_ReadRequest = LOA_gi_WriteRequest = 0;
    OBJ_gpst_LoadingObject = nullptr;
  }
  // Most damage leaves a file that still loads.
  EXPECT_GT(loaded, variants.size() / 2) << stops << " stops of " << variants.size();
  if (getenv("DAMAGE_TRACE")) fprintf(stderr, "%zu loaded, %zu stops of %zu\n", loaded, stops, variants.size());
}

}  // namespace

}  // namespace gao_corrupt_test
