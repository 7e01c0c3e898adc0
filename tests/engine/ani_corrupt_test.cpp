// Skeletons and shapes from damaged copies of valid files: each animated
// object built from them plays a few frames, is freed, and is built again
// from the same keys, never reading past a file or walking a loop for ever.
//
// A damaged key names a file the bigfile does not hold; a missing key that
// must exist stops the load by design: such stops are caught.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/geo/geo_pc.h"
#include "gfx/tex/tex.h"
#include "ani/ani_writer.h"
#include "base/big_fixture.h"
#include "base/clock/engine_clock.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gao/gao_writer.h"
#include "support/damage.h"

namespace ani_corrupt_test {

namespace {

using bigtool::Bytes;

class AniCorrupt : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    AI_gb_CompiledFunctions = 0;
    world_ = WOR_World_New();
    WOR_World_Init(world_, 16, true);
    WOR_gpst_CurrentWorld = world_;
    WOR_gpst_ContainerWorld = world_;
    TEX_InitList();  // second-pass keys take texture slots, as in the game
  }
  void TearDown() override {
    WOR_FreeWorld(world_);
    WOR_FlushDeferredDeletions(1);
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    TEX_CloseList();
    GRO_gpst_SecondPassTextures = nullptr;  // held by objects a stop left behind
    BigTest::TearDown();
  }

  // Builds an animated object from the keys, plays it, frees it. Returns
  // the stop's text, or "".
  std::string Life(u32 shapeKey, u32 skeletonKey, bool* built) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
    std::string stop = test::RunCatchingStops([&] { ANI_InitFromKeys(0xFFFFFFFFu, shapeKey, skeletonKey, o, world_); });
    if (!stop.empty()) {
      LOA_gi_ReadRequest = LOA_gi_WriteRequest = 0;
      OBJ_gpst_LoadingObject = nullptr;
      Forget();
      return stop;
    }
    OBJ_pst_GetAnim(o)->uc_Flags |= ANI_C_Flag_Initialised;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_InDisplayList;
    *built = ANI_pst_GetSkeleton(o) != nullptr;
    for (int i = 0; i < 3; ++i) {
      ENG_gf_FrameTime = 1.0f / 60.0f;
      ANI_UpdateObject(o);
      ANI_UpdateSkeleton(o);
      ANI_GetBoneByChannel(o, static_cast<u8>(i));
    }
    OBJ_GameObject_Remove(o, 0);
    return "";
  }
  // After a stop the loader's tables hold what the stopped load left: the
  // next load starts from the files again. A load that went through keeps
  // them, so the next one takes the same keys from the tables, fathers
  // outside the skeleton included.
  void Forget() {
    LOA_CloseTables();
    LOA_InitTables();
  }

  WOR_tdst_World* world_ = nullptr;
};

TEST_F(AniCorrupt, DamagedSkeletonsAndShapesLiveAndDie) {
  const anitool::RigKeys k = anitool::DemoRigKeys();
  std::vector<std::pair<u32, Bytes>> rig = anitool::RigFiles(k);
  bigtool::BigFileBuilder b;
  for (auto& [key, bytes] : rig) b.AddFile(key, bytes);
  auto file = [&](u32 key) {
    for (auto& [fk, bytes] : rig)
      if (fk == key) return bytes;
    return Bytes{};
  };

  struct Variant {
    u32 shape, skeleton;
    std::string what;
  };
  std::vector<Variant> variants;
  u32 key = 0x5A000000u;
  // Shapes.
  for (test::Damaged& d : test::DamagedCopies(file(k.shape), 0x5A1u, 16, 32)) {
    b.AddFile(key, d.bytes);
    variants.push_back({key++, k.skeleton, "shape: " + d.what});
  }
  // Skeleton groups, their object tables and the bones they list.
  for (test::Damaged& d : test::DamagedCopies(file(k.skeleton), 0x5A2u, 16, 16)) {
    b.AddFile(key, d.bytes);
    variants.push_back({k.shape, key++, "group: " + d.what});
  }
  for (test::Damaged& d : test::DamagedCopies(file(k.table), 0x5A3u, 24, 24)) {
    b.AddFile(key, d.bytes);
    b.AddFile(key + 1, gaotool::WriteGroup(key, 0));
    variants.push_back({k.shape, key + 1, "table: " + d.what});
    key += 2;
  }
  for (test::Damaged& d : test::DamagedCopies(file(k.bones[1]), 0x5A4u, 32, 48)) {
    b.AddFile(key, d.bytes);
    b.AddFile(key + 1, gaotool::WriteObjectTable({k.bones[0], key, k.bones[2]}));
    b.AddFile(key + 2, gaotool::WriteGroup(key + 1, 0));
    variants.push_back({k.shape, key + 2, "bone: " + d.what});
    key += 3;
  }
  Open(b);
  size_t built = 0, stops = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    if (getenv("DAMAGE_TRACE")) fprintf(stderr, "variant %s\n", v.what.c_str());
    bool skeleton = false;
    std::string stop = Life(v.shape, v.skeleton, &skeleton);
    if (stop.empty()) {
      built += skeleton;
      // The same keys again, after everything was freed.
      stop = Life(v.shape, v.skeleton, &skeleton);
      EXPECT_EQ(stop, "");
      continue;
    }
    ++stops;
    EXPECT_TRUE(stop.find("Key does not exists") != std::string::npos ||
                stop.find("gao file format is newer") != std::string::npos || stop.find("too short") != std::string::npos)
        << stop;
  }
  EXPECT_GT(built, variants.size() / 3) << stops << " stops of " << variants.size();
}

}  // namespace

}  // namespace ani_corrupt_test
