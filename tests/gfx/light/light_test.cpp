// Lights: the type-2 row, reading light files of every version, the light
// list, the strongest-light pick and the fading light cache.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/bigfile/big_stream.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/light/light.h"
#include "light/light_writer.h"

namespace light_test {

namespace {

using lighttool::Bytes;

// Fixture that reads light files through the type table and checks each test for leaks. `SetUp`
// notes how many loader handles are in use; `Load` keeps one reference on each light it makes;
// `TearDown` drops those references and expects the same number of handles again. A test that
// creates a light itself must add a reference and push it to `loaded_`, or nothing here releases
// it.
class Lights : public ::testing::Test {
 protected:
  void SetUp() override {
    // The light row goes into a table that is already set up. `Load` and the tests reach the light
    // functions through that row, so both calls come before anything else.
    GRO_InitTypeTable();
    LIGHT_Register();
    // The test files hold little-endian words: the bytes 40 80 FF 00 are read as 0x00FF8040.
    LOA_gb_BigEndianData = 0;
    handlesBefore_ = LOA_HandlesInUse();
  }
  void TearDown() override {
    // Releasing comes before the count, because a live light with links still holds one handle for
    // each of them.
    for (GRO_tdst_Object* o : loaded_) GRO_Release(o);
    EXPECT_EQ(LOA_HandlesInUse(), handlesBefore_);
  }
  // Reads a whole light file as the graphic-object loader does.
  LIGHT_tdst_Light* Load(const Bytes& file) {
    // The reader takes a writable `u8*`, which the const argument cannot give, so it works on this
    // copy. The next `Load` overwrites it.
    data_ = file;
    // `CreateFromData` is given no length. The size goes through this global, which must be set
    // before the header is read and must match the bytes, above all for the cut files.
    GRO_gul_LoadedFileLength = static_cast<u32>(data_.size());
    GRO_tdst_Object header;
    u32 version = 0;
    // `GRO_ReadHeader` returns the number of bytes it used, so the cursor starts at the type's own
    // fields. It also fills in the type and the version needed by the next call.
    u8* cursor = data_.data() + GRO_ReadHeader(&header, data_.data(), &version);
    GRO_tdst_Object* o = header.pst_Type->CreateFromData(&header, &cursor, nullptr, version);
    // A refused file gives null: there is nothing to release later, and where the cursor stopped
    // does not matter.
    if (o) {
      GRO_AddRef(o);
      loaded_.push_back(o);
      // Catches a reader that skips or adds a field at the end, which the value checks in the
      // tests could miss.
      EXPECT_EQ(cursor, data_.data() + data_.size()) << "the whole file is read";
    }
    return reinterpret_cast<LIGHT_tdst_Light*>(o);
  }
  Bytes data_;
  std::vector<GRO_tdst_Object*> loaded_;
  i32 handlesBefore_ = 0;
};

TEST_F(Lights, TheRowCreatesDefaultLights) {
  EXPECT_TRUE(COLOR_gb_ScaleTableBuilt);
  EXPECT_EQ(COLOR_gauc_ScaleTable[200], 200);
  // A light made without a file shows the defaults. They matter to the loader too: a version 0
  // file has no parameter, and its light keeps the 1.0 checked below.
  GRO_tdst_Object* o = GRO_CreateEmpty(GRO_Cl_Light);
  ASSERT_EQ(GRO_GetTypeOf(o), GRO_Cl_Light);
  GRO_AddRef(o);
  loaded_.push_back(o);
  auto* light = reinterpret_cast<LIGHT_tdst_Light*>(o);
  EXPECT_EQ(light->ul_Flags, 0x200100u);
  EXPECT_EQ(light->ul_Color, 0xFFFFFFu);
  EXPECT_EQ(light->f_Near, 2.0f);
  EXPECT_EQ(light->f_Far, 5.0f);
  EXPECT_EQ(light->f_Inner, 0.1f);
  EXPECT_EQ(light->f_Outer, 0.2f);
  EXPECT_EQ(light->f_Param, 1.0f);
  EXPECT_EQ(LIGHT_GetKind(o), 0u);
  EXPECT_EQ(LIGHT_GetFar(o), 5.0f);
  EXPECT_EQ(GRO_gast_TypeTable[GRO_Cl_Light].Duplicate(o), nullptr);

  // An object of another type must be turned away by the light functions: the kind is all ones,
  // which differs from the 0 of a default light, and the release returns 0.
  GRO_tdst_Object other;
  GRO_Init(&other, GRO_Cl_Geometry);
  EXPECT_EQ(LIGHT_GetKind(&other), 0xFFFFFFFFu);
  EXPECT_EQ(LIGHT_Release(&other), 0);  // type 2 only
}

// One file and what it must become. The cases fill the fields by position, so their order matters.
// `farDist` is both written and expected, as no upgrade changes it.
struct UpgradeCase {
  u32 version, flags, color;
  float nearDist, farDist;
  u32 expectedFlags, expectedColor;
  float expectedNear, expectedParam;
};

// Up to version 3 each colour channel is halved: FF, 80, 40 become 7F, 40, 20. Near 4.5 with far 5
// leaves a range of 0.5, below 1.0, so a point light's near drops to 0.75 * 5 = 3.75. With 3.5 and
// 4 it drops to 0.75 * 4 = 3.0. The flags change in versions 0 to 2 and are kept from version 3
// on.
TEST_F(Lights, FileUpgradesByVersion) {
  const UpgradeCase cases[] = {
      {2, 0x9, 0x00FF8040, 1, 5, 0x109, 0x007F4020, 1, 3},
      {1, 0x9, 0x00FF8040, 1, 5, 0x200101, 0x007F4020, 1, 3},
      {0, 0x80209, 0x00FF8040, 1, 5, 0x200101, 0x007F4020, 1, 1},  // no parameter before version 1
      {3, 0x80209, 0x00FF8040, 1, 5, 0x80209, 0x007F4020, 1, 3},
      {4, 0x80209, 0x00FF8040, 1, 5, 0x80209, 0x00FF8040, 1, 3},
      {9, 0x200, 0x00FF8040, 4.5f, 5, 0x200, 0x00FF8040, 3.75f, 3},  // point: near at most 0.75 far
      {9, 0x202, 0x00FF8040, 4.5f, 5, 0x202, 0x00FF8040, 4.5f, 3},   // spot: kept
      {9, 0x200, 0x00FF8040, 3.0f, 5, 0x200, 0x00FF8040, 3.0f, 3},   // range of 1.0 or more: kept
      {9, 0x200, 0x00FF8040, 3.5f, 4, 0x200, 0x00FF8040, 3.0f, 3},
  };
  for (const UpgradeCase& c : cases) {
    lighttool::Light l;
    l.version = c.version;
    l.flags = c.flags;
    l.color = c.color;
    l.nearDist = c.nearDist;
    l.farDist = c.farDist;
    // Differs from the default of 1.0, so the version 0 case can tell a parameter that was not
    // read from one that was.
    l.param = 3.0f;
    LIGHT_tdst_Light* light = Load(lighttool::LightFile(l));
    ASSERT_NE(light, nullptr) << c.version;
    EXPECT_EQ(light->ul_Flags, c.expectedFlags) << "version " << c.version;
    EXPECT_EQ(light->ul_Color, c.expectedColor) << "version " << c.version;
    EXPECT_EQ(light->f_Near, c.expectedNear) << "version " << c.version;
    EXPECT_EQ(light->f_Far, c.farDist);
    EXPECT_EQ(light->f_Param, c.expectedParam) << "version " << c.version;
  }
}

// Every version in both layouts: the speed-mode stream leaves out each
// editor word (the link table's included), and the fields after them read
// the same.
TEST_F(Lights, EveryVersionReadsInBothLayouts) {
  // The members copy the globals when `restore` is declared, so it must stand before the loop that
  // changes them. A failed ASSERT returns from the test at once, and the destructor still runs
  // then.
  struct Restore {  // the loader's modes, whatever way the test ends
    u8 dynamic = LOA_gb_DynamicLoading;
    i32 speedMode = LOA_gi_SpeedMode;
    ~Restore() {
      LOA_gb_DynamicLoading = dynamic;
      LOA_gi_SpeedMode = speedMode;
    }
  } restore;
  for (u32 version = 0; version <= 9; ++version) {
    for (bool speed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "version " << version << (speed ? ", speed mode" : ", plain"));
      // Both globals and the `speed` argument of `LightFile` must agree. Otherwise the reader
      // would be one word off after the first editor word.
      LOA_gb_DynamicLoading = speed ? 1 : 0;
      LOA_gi_SpeedMode = speed ? LOA_kSpeedModeOn : 0;
      lighttool::Light l;
      l.version = version;
      l.flags = 0x200102;  // spot
      // A value unlike any of the floats below: if an editor word were taken for a field, the
      // comparison would fail.
      l.editorWord = 0xEEEEEEEEu;
      l.nearDist = 1.0f;
      l.farDist = 10.0f;
      l.inner = 0.5f;
      l.outer = 0.25f;
      l.param = 2.0f;
      LIGHT_tdst_Light* spot = Load(lighttool::LightFile(l, speed));
      ASSERT_NE(spot, nullptr);
      EXPECT_EQ(spot->f_Near, 1.0f);
      EXPECT_EQ(spot->f_Far, 10.0f);
      EXPECT_EQ(spot->f_Inner, 0.5f);
      EXPECT_EQ(spot->f_Outer, 0.25f);
      EXPECT_EQ(spot->f_Param, version >= 1 ? 2.0f : 1.0f);  // 1.0: a new light's
      // A fog link and its tables.
      l.flags = 0x200103;
      // The tables are set for every version, yet `Load` expects the cursor at the end of the
      // file. A version that reads no tables must therefore have none written.
      l.links = {{0xFFFFFFFFu, MATH_tdst_Vector{1, 2, 3}}, {0xFFFFFFFFu, MATH_tdst_Vector{4, 5, 6}}};
      l.volumes = {{MATH_tdst_Vector{0, 0, 0}, MATH_tdst_Vector{1, 1, 1}, MATH_tdst_Matrix{}}};
      LIGHT_tdst_Light* light = Load(lighttool::LightFile(l, speed));
      ASSERT_NE(light, nullptr);
      EXPECT_EQ(light->f_Far, 10.0f);
      // Before version 7 a fog light gets 1.0 whatever the file says. The spot above keeps its 0.5
      // in the same versions, so the rule depends on the kind.
      EXPECT_EQ(light->f_Inner, version < 7 ? 1.0f : 0.5f);
      // Links are read from version 8 and volumes from version 9, so version 8 checks the first
      // table without the second.
      if (version >= 8) {
        const LIGHT_tdst_LinkTable* links = LIGHT_GetLinks(light);
        ASSERT_NE(links, nullptr);
        ASSERT_EQ(links->ul_Count, 2u);
        EXPECT_EQ(links->ast_Position[1].z, 6.0f);
      }
      if (version >= 9) {
        const LIGHT_tdst_MatrixTable* m = LIGHT_GetMatrices(light);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ul_Count, 1u);
        EXPECT_EQ(m->ast_Entry[0].st_Max.y, 1.0f);
      }
    }
  }
}

// The bytes are spelled out here so that a mistake shared by the file writer and the reader cannot
// hide. Version 5 is past the colour halving, so the colour comes back unchanged, and it still has
// the second editor word at the end.
TEST_F(Lights, HandWrittenVersion5SpotFile) {
  const u8 file[] = {
      0x02, 0, 0, 0, 0x05, 0, 0, 0,              // type 2, version 5
      0x02, 0x02, 0x10, 0x00,                    // flags 0x100202
      0x40, 0x80, 0xFF, 0x00,                    // colour 0x00FF8040
      0xEE, 0xEE, 0xEE, 0xEE,                    // editor word
      0x00, 0x00, 0x80, 0x3F,                    // near 1.0
      0x00, 0x00, 0x20, 0x41,                    // far 10.0
      0x00, 0x00, 0x00, 0x3F,                    // inner 0.5
      0x00, 0x00, 0x80, 0x3F,                    // outer 1.0
      0x00, 0x00, 0x00, 0x40,                    // parameter 2.0
      0xEE, 0xEE, 0xEE, 0xEE,                    // editor word (before version 6)
  };
  LIGHT_tdst_Light* light = Load(Bytes(file, file + sizeof(file)));
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->ul_Flags, 0x100202u);
  EXPECT_EQ(light->ul_Color, 0x00FF8040u);
  EXPECT_EQ(light->f_Near, 1.0f);
  EXPECT_EQ(light->f_Far, 10.0f);
  EXPECT_EQ(light->f_Inner, 0.5f);
  EXPECT_EQ(light->f_Outer, 1.0f);
  EXPECT_EQ(light->f_Param, 2.0f);
}

TEST_F(Lights, FogLinkTables) {
  lighttool::Light l;
  l.flags = 0x200003;
  l.inner = 0.25f;
  l.links = {{0x1234, {1, 2, 3}}, {0x5678, {4, 5, 6}}};
  lighttool::Volume v{};
  v.min = {-1, -2, -3};
  v.max = {1, 2, 3};
  // The identity must be set before the translation, or it would overwrite `T`, whose y of 8 is
  // checked below.
  MATH_SetIdentityMatrix(&v.matrix);
  v.matrix.T = {7, 8, 9};
  l.volumes = {v};
  LIGHT_tdst_Light* light = Load(lighttool::LightFile(l));
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->f_Inner, 0.25f);
  LIGHT_tdst_LinkTable* links = LIGHT_GetLinks(light);
  ASSERT_NE(links, nullptr);
  ASSERT_EQ(links->ul_Count, 2u);
  EXPECT_EQ(LOA_GetHandleKey(links->apst_Handle[0]), 0x1234u);
  EXPECT_EQ(LOA_GetHandleKey(links->apst_Handle[1]), 0x5678u);
  EXPECT_EQ(links->ast_Position[1].z, 6.0f);
  LIGHT_tdst_MatrixTable* matrices = LIGHT_GetMatrices(light);
  ASSERT_NE(matrices, nullptr);
  ASSERT_EQ(matrices->ul_Count, 1u);
  EXPECT_EQ(matrices->ast_Entry[0].st_Min.y, -2.0f);
  EXPECT_EQ(matrices->ast_Entry[0].st_Max.z, 3.0f);
  EXPECT_EQ(matrices->ast_Matrix[0].T.y, 8.0f);
  // One handle for each of the two links; the volume adds none.
  EXPECT_EQ(LOA_HandlesInUse(), handlesBefore_ + 2);

  // Version 8: links only; version 6: no tables and inner 1.0.
  l.version = 8;
  // The first light stays in `loaded_` with its handles until `TearDown`; only the local pointer
  // moves on.
  light = Load(lighttool::LightFile(l));
  ASSERT_NE(light, nullptr);
  EXPECT_NE(LIGHT_GetLinks(light), nullptr);
  EXPECT_EQ(LIGHT_GetMatrices(light), nullptr);
  l.version = 6;
  light = Load(lighttool::LightFile(l));
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->f_Inner, 1.0f);
  EXPECT_EQ(LIGHT_GetLinks(light), nullptr);
  EXPECT_EQ(LIGHT_GetMatrices(light), nullptr);
}

TEST_F(Lights, BadFilesGiveNoLightAndLeakNoHandle) {
  lighttool::Light l;
  l.flags = 3;
  l.links = {{0x1234, {1, 2, 3}}};
  l.linkCount = 9;  // more than 8
  EXPECT_EQ(Load(lighttool::LightFile(l)), nullptr);
  // With the link count no longer 9, the volume count of 9 is the one bad value in this file.
  l.linkCount = 0xFFFFFFFFu;
  l.volumeCount = 9;
  EXPECT_EQ(Load(lighttool::LightFile(l)), nullptr);
  l.volumeCount = 0xFFFFFFFFu;
  lighttool::Volume v{};
  MATH_SetIdentityMatrix(&v.matrix);
  l.volumes = {v};
  Bytes file = lighttool::LightFile(l);
  // The cuts below are byte offsets into this exact layout. If the size changes, they fall in
  // other fields and must be chosen again.
  ASSERT_EQ(file.size(), 160u);
  // In the header fields (38: the outer angle read, whose word a fog link
  // later uses for its table), in the link entry, in the volume count, in
  // the volume.
  for (size_t cut : {size_t{10}, size_t{30}, size_t{38}, size_t{50}, size_t{66}, file.size() - 4, file.size() - 70}) {
    EXPECT_EQ(Load(Bytes(file.begin(), file.begin() + static_cast<long>(cut))), nullptr) << cut;
  }
  // No light was loaded, so the count must already be back. The later cuts come after the link's
  // key 0x1234 has been passed, so a handle made for it must be given back on failure.
  EXPECT_EQ(LOA_HandlesInUse(), handlesBefore_);
}

TEST_F(Lights, PreRenderShowsLightsOnlyWithDisplayFlag2) {
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  GDI_gpst_CurrentDisplayData = dd;
  // Starts non-null, so the null expected below proves that the call wrote it.
  GRO_tdst_Object* out = &GRO_gst_StaticObject;
  EXPECT_EQ(LIGHT_PreRender(nullptr, &out), 0);
  EXPECT_EQ(out, nullptr);
  dd->ul_DisplayFlags = 2;
  EXPECT_EQ(LIGHT_PreRender(nullptr, &out), 2);
  GDI_DestroyDisplayData(dd);
}

// Game objects held through 4-byte words: static.
OBJ_tdst_GameObject g_objects[5];
OBJ_tdst_BehaviourParts g_behaviour;

// The kind sits in the low bits of the light's flags: 0x205 is kind 5. The object must carry the
// identity flag and a light of that kind; a null object, another kind or an empty light pointer
// gives null.
TEST_F(Lights, LightObjectOfAKind) {
  GRO_tdst_Object* o = GRO_CreateEmpty(GRO_Cl_Light);
  GRO_AddRef(o);
  loaded_.push_back(o);
  reinterpret_cast<LIGHT_tdst_Light*>(o)->ul_Flags = 0x205;
  OBJ_tdst_GameObject* object = &g_objects[0];
  *object = OBJ_tdst_GameObject{};
  // The statics are shared by the tests of this file, so both are reset before use.
  g_behaviour = OBJ_tdst_BehaviourParts{};
  g_behaviour.pst_Light = o;
  object->pst_Behaviour = &g_behaviour;
  EXPECT_EQ(LIGHT_GetLightObject(object, 5), nullptr);  // no light part
  object->ul_IdentityFlags = OBJ_C_IdentityFlag_Lights;
  EXPECT_EQ(LIGHT_GetLightObject(object, 5), object);
  EXPECT_EQ(LIGHT_GetLightObject(object, 3), nullptr);
  EXPECT_EQ(LIGHT_GetLightObject(nullptr, 5), nullptr);
  g_behaviour.pst_Light = nullptr;
  EXPECT_EQ(LIGHT_GetLightObject(object, 5), nullptr);
}

TEST(LightList, AddsUntilFull) {
  LIGHT_tdst_LightList list;
  LIGHT_ListInit(&list, 2);
  EXPECT_EQ(list.l_Max, 2);
  EXPECT_EQ(list.l_Current, 0);
  LIGHT_ListAdd(&list, &g_objects[0]);
  LIGHT_ListAdd(&list, &g_objects[1]);
  LIGHT_ListAdd(&list, &g_objects[2]);  // full: ignored
  ASSERT_EQ(list.l_Current, 2);
  EXPECT_EQ(list.dpst_Light[0], &g_objects[0]);
  EXPECT_EQ(list.dpst_Light[1], &g_objects[1]);
  // Clearing empties the list but keeps its room, so the next add lands in slot 0. Freeing,
  // further down, drops the array and the maximum as well.
  LIGHT_ListClear(&list);
  EXPECT_EQ(list.l_Current, 0);
  LIGHT_ListAdd(&list, &g_objects[2]);
  EXPECT_EQ(list.dpst_Light[0], &g_objects[2]);
  LIGHT_ListFree(&list);
  EXPECT_EQ(list.dpst_Light, nullptr);
  EXPECT_EQ(list.l_Max, 0);
  EXPECT_EQ(list.l_Current, 0);
}

TEST(LightList, TheDisplayDataHoldsOneHundred) {
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  EXPECT_EQ(dd->st_LightList.l_Max, 100);
  // The same object is added each time: duplicates are not filtered, and the 101st add is dropped.
  for (int i = 0; i < 101; ++i) LIGHT_ListAdd(&dd->st_LightList, &g_objects[0]);
  EXPECT_EQ(dd->st_LightList.l_Current, 100);
  GDI_DestroyDisplayData(dd);
}

// Weights 0.5, 2.0, 0.5, 1.0 give the order 1, 3, 0. The picker sets each chosen entry of the
// input array to null, so callers lose those pointers and entry 2 is what remains.
TEST(LightPick, StrongestThreeInOrder) {
  OBJ_tdst_GameObject* lights[4] = {&g_objects[0], &g_objects[1], &g_objects[2], &g_objects[3]};
  float weights[4] = {0.5f, 2.0f, 0.5f, 1.0f};
  OBJ_tdst_GameObject* out[3] = {};
  float outWeights[3] = {};
  i32 count = -1;
  LIGHT_PickStrongest(lights, weights, 4, out, outWeights, &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(out[0], &g_objects[1]);
  EXPECT_EQ(out[1], &g_objects[3]);
  EXPECT_EQ(out[2], &g_objects[0]);  // ties: the first found
  EXPECT_EQ(outWeights[1], 1.0f);
  EXPECT_EQ(lights[2], &g_objects[2]);  // the one left
  EXPECT_EQ(lights[0], nullptr);

  // Null lights are skipped; a weight must exceed -1.
  OBJ_tdst_GameObject* few[3] = {nullptr, &g_objects[1], &g_objects[2]};
  // The null light has the highest weight and is still passed over; -1.0 does not exceed the limit
  // and -0.5 does, which leaves one pick.
  float fewWeights[3] = {5.0f, -1.0f, -0.5f};
  LIGHT_PickStrongest(few, fewWeights, 3, out, outWeights, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(out[0], &g_objects[2]);
}

// Fixture for a cache filled by hand. Each entry owns a loader handle, so the number of handles
// above the starting count tells how many entries were really released.
class LightCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // `LIGHT_CacheFree` is what gives the cache up in `TearDown`, so the block comes from the
    // engine's allocator and not from `new`.
    cache_ = static_cast<LIGHT_tdst_Cache*>(
        Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(LIGHT_tdst_Cache)));
    // `Add` relies on a count of zero to start at slot 0.
    std::memset(static_cast<void*>(cache_), 0, sizeof(LIGHT_tdst_Cache));
    handlesBefore_ = LOA_HandlesInUse();
  }
  void TearDown() override {
    LIGHT_CacheFree(cache_);
    EXPECT_EQ(LOA_HandlesInUse(), handlesBefore_);
  }
  // Fills one slot across the parallel arrays. There is no check for room, so a test must add no
  // more than the arrays hold. Distinct keys let a test see which entry survived.
  void Add(OBJ_tdst_GameObject* light, u8 state, float weight, u32 key) {
    const u16 i = cache_->uw_Count++;
    cache_->apst_Light[i] = light;
    cache_->apst_Handle[i] = LOA_HandleFromKey(key);
    cache_->auc_State[i] = state;
    cache_->af_Weight[i] = weight;
  }
  LIGHT_tdst_Cache* cache_ = nullptr;
  i32 handlesBefore_ = 0;
};

// Each step adds 0.05: after 19 steps the weight is about 0.95 and still fading in, and the 20th
// brings it to 1.0 and makes it steady.
TEST_F(LightCache, ANewLightIsSteadyAfterTwentySteps) {
  Add(&g_objects[0], LIGHT_Cuc_FadingIn, 0.0f, 0x100);
  float frame[3] = {1.0f, 1.0f, 1.0f};
  for (int step = 1; step < 20; ++step) {
    LIGHT_CacheFade(cache_, frame);
    ASSERT_EQ(cache_->auc_State[0], LIGHT_Cuc_FadingIn) << step;
    ASSERT_LT(cache_->af_Weight[0], 1.0f);
  }
  LIGHT_CacheFade(cache_, frame);
  EXPECT_EQ(cache_->auc_State[0], LIGHT_Cuc_Steady);
  EXPECT_EQ(cache_->af_Weight[0], 1.0f);
  EXPECT_EQ(cache_->uw_Count, 1);
}

TEST_F(LightCache, AFadingLightIsRemovedWhenItsWeightReachesZero) {
  Add(&g_objects[0], LIGHT_Cuc_FadingOut, 0.1f, 0x100);
  Add(&g_objects[1], LIGHT_Cuc_Steady, 0.3f, 0x200);
  float frame[3] = {1.0f, 1.0f, 1.0f};
  LIGHT_CacheFade(cache_, frame);
  ASSERT_EQ(cache_->uw_Count, 2);
  // 0.1 less one step of 0.05, which floats do not hold exactly, hence the tolerant comparison.
  EXPECT_FLOAT_EQ(cache_->af_Weight[0], 0.05f);
  EXPECT_EQ(cache_->af_Weight[1], 1.0f);  // steady: 1.0
  // Two different weights, so that the check of `frame[0]` below shows which one is there after
  // the removal.
  frame[0] = 0.25f;
  frame[1] = 0.75f;
  LIGHT_CacheFade(cache_, frame);
  // The first reached 0 or below: the last entry moved into its slot.
  ASSERT_EQ(cache_->uw_Count, 1);
  EXPECT_EQ(cache_->apst_Light[0].get(), &g_objects[1]);
  EXPECT_EQ(LOA_GetHandleKey(cache_->apst_Handle[0]), 0x200u);
  EXPECT_EQ(cache_->auc_State[0], LIGHT_Cuc_Steady);
  // The frame weights are moved together with the cache entries, so slot 0 now has the 0.75 of the
  // light that took it. The caller's array is changed by the call.
  EXPECT_EQ(frame[0], 0.75f);
  EXPECT_EQ(LOA_HandlesInUse(), handlesBefore_ + 1);
}

// The null entry goes first and entry 2 fills slot 0, bringing its frame weight 0.5. Entry 1 then
// goes for its weight of 0, so one of three is left. A removed entry gives back its handle even
// when its light is null.
TEST_F(LightCache, LightsGoneOrUnlitThisFrameAreRemoved) {
  Add(nullptr, LIGHT_Cuc_Steady, 1.0f, 0x100);
  Add(&g_objects[1], LIGHT_Cuc_Steady, 1.0f, 0x200);
  Add(&g_objects[2], LIGHT_Cuc_Steady, 1.0f, 0x300);
  float frame[3] = {1.0f, 0.0f, 0.5f};
  LIGHT_CacheFade(cache_, frame);
  // Entry 0 (null) takes entry 2, which stays; entry 1 (weight 0 this frame) goes.
  ASSERT_EQ(cache_->uw_Count, 1);
  EXPECT_EQ(cache_->apst_Light[0].get(), &g_objects[2]);
  EXPECT_EQ(LOA_HandlesInUse(), handlesBefore_ + 1);
}

}  // namespace

}  // namespace light_test
