// Worlds read from damaged copies of valid world files and of the lists
// they name: each load gives a world or none, never reading past a file.
// A damaged key that must exist and is missing stops the load by design:
// such stops are caught and the next copy is loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/big_fixture.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "support/damage.h"
#include "world/world_writer.h"

namespace world_corrupt_test {

namespace {

using bigtool::BigFileBuilder;
using worldtool::KeyList;
using worldtool::WowFile;

constexpr u32 kObjKeyA = 0x3E000010;
constexpr u32 kObjKeyB = 0x3E000011;

// Keys far apart: a key changed in one byte does not name another copy's
// file (a file of another kind would hand back a record of another kind).
u32 Spread(u32 n) {
  u32 x = n * 0x9E3779B1u;
  x ^= x >> 15;
  return (x & 0x00FFFFFFu) | 0x3F000000u;
}

bigtool::Bytes ToBig(const worldtool::Bytes& b) { return bigtool::Bytes(b.begin(), b.end()); }

class WorldCorrupt : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    AI_gb_CompiledFunctions = 0;  // a missing key stops instead of reading as a position
    // The objects are the test's: freeing a world must leave them (with
    // background loading on, closing a world removes its objects).
    LOA_gb_DynamicLoading = 0;
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    WOR_gpst_CurrentWorld = nullptr;
    BigTest::TearDown();
  }
  std::vector<OBJ_tdst_GameObject*> objects_;
};

WowFile Basic(u32 list, u32 filter, u32 netList) {
  WowFile w;
  w.objectCount = 2;
  w.name = "Forest";
  w.objectListKey = list;
  w.soundFilterKey = filter;
  w.networkListKey = netList;
  w.sizeThreshold = 40;
  return w;
}

TEST_F(WorldCorrupt, DamagedWorldsAndListsLoadOrGiveNone) {
  enum { kWow, kList, kFilter, kNetList, kNet };
  const worldtool::Bytes valid[] = {
      worldtool::Wow(Basic(0x3E000002, 0x3E000003, 0x3E000004)),
      KeyList({kObjKeyA, 0, kObjKeyB}),
      KeyList({0x10, 0x20, 0x30}),
      KeyList({0, 0x3E000005}),
      worldtool::Network(kObjKeyA, 0x11),
  };
  const char* names[] = {"world", "object list", "sound filter", "network list", "network"};
  BigFileBuilder b;
  b.AddFile(kObjKeyA, bigtest::Text("object A"));
  b.AddFile(kObjKeyB, bigtest::Text("object B"));
  struct Variant {
    u32 world;
    std::string what;
  };
  std::vector<Variant> variants;
  // Every copy gets a world and lists of its own: a list loaded for one
  // world is not shared with the next.
  u32 key = 1;
  for (u32 f = kWow; f <= kNet; ++f) {
    for (test::Damaged& d : test::DamagedCopies(valid[f], 0x3D0u + f, 64, 96)) {
      const u32 keys[5] = {Spread(key), Spread(key + 1), Spread(key + 2), Spread(key + 3), Spread(key + 4)};
      key += 5;
      worldtool::Bytes files[5] = {
          worldtool::Wow(Basic(keys[kList], keys[kFilter], keys[kNetList])),
          valid[kList],
          valid[kFilter],
          KeyList({0, keys[kNet]}),
          valid[kNet],
      };
      // The same damage, on this copy's own keys.
      worldtool::Bytes& file = files[f];
      for (size_t i = 0; i < d.bytes.size() && i < file.size(); ++i) {
        if (d.bytes[i] != valid[f][i]) file[i] = d.bytes[i];
      }
      file.resize(d.bytes.size());
      for (u32 i = 0; i < 5; ++i) b.AddFile(keys[i], ToBig(files[i]));
      variants.push_back({keys[kWow], std::string(names[f]) + ": " + d.what});
    }
  }
  Open(b);
  for (u32 k : {kObjKeyA, kObjKeyB}) {
    objects_.push_back(OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject));
    LOA_AddAddress(BIG_KeyToPos(k), objects_.back());
  }
  size_t loaded = 0, stops = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    if (getenv("DAMAGE_TRACE")) fprintf(stderr, "variant %s\n", v.what.c_str());
    WOR_tdst_World* world = nullptr;
    std::string stop = test::RunCatchingStops([&] { world = WOR_World_Load(v.world, nullptr, false); });
    if (stop.empty()) {
      if (world) {
        WOR_FreeWorld(world);
        ++loaded;
      }
      continue;
    }
    ++stops;
    if (getenv("DAMAGE_TRACE")) fprintf(stderr, "stop: %s\n", stop.c_str());
    EXPECT_NE(stop.find("Key does not exists"), std::string::npos) << stop;
    LOA_gi_ReadRequest = LOA_gi_WriteRequest = 0;
    WOR_gpst_CurrentWorld = nullptr;
  }
  EXPECT_GT(loaded, variants.size() / 2) << stops << " stops of " << variants.size();
}

}  // namespace

}  // namespace world_corrupt_test
