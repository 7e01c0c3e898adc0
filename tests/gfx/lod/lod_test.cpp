// Data objects (type 6) and level-of-detail switches (type 8): their files,
// rows, level choice, drawing through the chosen level and the counting of
// the levels.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "base/big_fixture.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/lod/lod.h"
#include "gro/lod_writer.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace lod_test {

namespace {

using grotool::Bytes;

// Row 9 is used by no type: the tests make it a fake level type.
constexpr i32 kFake = 9;

// Tests that put fake callbacks in row kFake do so after this call, so that they go into a table
// already set up.
void RegisterRows() {
  GRO_InitTypeTable();
  GRO_LODRegister();
  GRO_DataObjectRegister();
}

// ---------------------------------------------------------------------------
// Rows.

TEST(LodRows, RegistrationSetsOnlyTheTypesCallbacks) {
  RegisterRows();
  // A data object keeps the default counting and has no Render, since nothing of it is drawn; its
  // PreRender is there to refuse the draw.
  const GRO_tdst_Type& data = GRO_gast_TypeTable[GRO_Cl_DataObject];
  EXPECT_EQ(data.l_Type, GRO_Cl_DataObject);
  EXPECT_EQ(data.CreateFromData, GRO_DataObjectLoad);
  EXPECT_EQ(data.Release, GRO_DataObjectRelease);
  EXPECT_EQ(data.PreRender, GRO_DataObjectPreRender);
  EXPECT_EQ(data.Render, nullptr);
  EXPECT_EQ(data.AddRef, GRO_AddRef);
  EXPECT_EQ(data.CreateEmpty, GRO_DefaultCreate);

  // The switch has its own AddRef, Release, ListTextures and Render because each of them has to be
  // passed on to its levels.
  const GRO_tdst_Type& lod = GRO_gast_TypeTable[GRO_Cl_LODSwitch];
  EXPECT_EQ(lod.l_Type, GRO_Cl_LODSwitch);
  EXPECT_EQ(lod.CreateFromData, GRO_LODLoad);
  EXPECT_EQ(lod.Release, GRO_LODRelease);
  EXPECT_EQ(lod.AddRef, GRO_LODAddRef);
  EXPECT_EQ(lod.ListTextures, GRO_LODListTextures);
  EXPECT_EQ(lod.PreRender, GRO_LODPreRender);
  EXPECT_EQ(lod.Render, GRO_LODRender);
  EXPECT_EQ(lod.CreateEmpty, GRO_DefaultCreate);
}

TEST(LodRows, DataObjectRegistrationSetsUpTheOverlayCamera) {
  // The camera is filled with 0x5A first, so a field that registration leaves unset shows up in
  // the comparison.
  std::memset(&GDI_gst_OverlayCamera, 0x5A, sizeof(GDI_gst_OverlayCamera));
  RegisterRows();
  CAM_tdst_Camera expected;
  // Cleared as raw memory because the check is a memcmp: padding bytes count as well as fields.
  std::memset(&expected, 0, sizeof(expected));
  expected.ul_Flags = 2;
  expected.f_NearPlane = 1.0f;
  expected.f_Zoom = 1.0f;
  expected.f_IsoFactor = 80.0f;
  EXPECT_EQ(std::memcmp(&GDI_gst_OverlayCamera, &expected, sizeof(expected)), 0);
}

// ---------------------------------------------------------------------------
// Level choice.

TEST(LodSelect, FirstLevelWhoseThresholdLiesBelowTheFadeByte) {
  struct Case {
    u8 levels;
    std::array<u8, 6> thresholds;
    u8 value;
    u32 level;
  };
  // A level is taken when the value is strictly above its threshold. With 200, 100, 0 the value
  // 200 is not above 200 but is above 100, so it gives level 1. In the six-level row, 51 is above
  // 50 and gives level 4, while 11 passes no earlier threshold and ends at level 5. A count of 0
  // gives level 0.
  const Case cases[] = {
      {3, {200, 100, 0}, 255, 0}, {3, {200, 100, 0}, 201, 0}, {3, {200, 100, 0}, 200, 1},  // equal goes on
      {3, {200, 100, 0}, 150, 1}, {3, {200, 100, 0}, 100, 2}, {3, {200, 100, 0}, 50, 2},
      {3, {200, 100, 0}, 0, 2},   // the last level is the fallback
      {1, {255}, 0, 0},           {1, {0}, 255, 0},  // one level: always that one
      {0, {255, 255}, 0, 0},      {6, {250, 200, 150, 100, 50, 10}, 5, 5},
      {6, {250, 200, 150, 100, 50, 10}, 11, 5}, {6, {250, 200, 150, 100, 50, 10}, 10, 5},
      {6, {250, 200, 150, 100, 50, 10}, 51, 4},
  };
  for (const Case& c : cases) {
    GRO_tdst_LODObject lod{};
    lod.uc_NbLevels = c.levels;
    std::memcpy(lod.auc_Threshold, c.thresholds.data(), 6);
    EXPECT_EQ(GRO_LODSelectLevel(&lod, c.value), c.level) << int(c.levels) << " levels, v = " << int(c.value);
  }
}

// ---------------------------------------------------------------------------
// Files.

class LodFile : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    RegisterRows();
  }
  void TearDown() override {
    // These loader modes are global, so they are put back here for the next test even if a failed
    // ASSERT left a test early.
    LOA_gb_BigEndianData = 0;
    LOA_gi_SpeedMode = 0;
    BigTest::TearDown();
  }
  // Loads key through the loader queue, as a visual's reference does.
  GRO_tdst_Object* Request(u32 key) {
    // Cleared first, so that a load that fails cannot return the object of an earlier request.
    slot_ = nullptr;
    LOA_AddRequest(key, reinterpret_cast<P32<void>*>(&slot_), GRO_Load, LOA_kMustExist);
    // The request just queues the load; slot_ is filled while the queue is worked off. Levels that
    // a switch asks for as it loads are filled in the same run.
    LOA_Resolve();
    return slot_;
  }
  // Valid for data objects alone: the cast is unchecked, so callers make sure of the type or know
  // it from the file they built.
  static u32 Word(GRO_tdst_Object* o, int i) { return reinterpret_cast<GRO_tdst_DataObject*>(o)->aul_Data[i]; }
  // A freshly loaded object has count 0, as no one holds it yet. Setting 1 makes the release the
  // last one, which frees it.
  static void Free(GRO_tdst_Object* o) {
    o->l_RefCount = 1;
    EXPECT_EQ(GRO_Release(o), 0);
  }

  static P32<GRO_tdst_Object> slot_;
};
P32<GRO_tdst_Object> LodFile::slot_;

TEST_F(LodFile, DataObjectsReadFourWordsInEitherByteOrder) {
  // Written by hand: type 6, version 1, four words.
  const u8 byHand[] = {6, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0xFF};
  bigtool::BigFileBuilder b;
  b.AddFile(0x100, Bytes(std::begin(byHand), std::end(byHand)));
  // Written in big-endian order, so it reads correctly only while LOA_gb_BigEndianData is set, as
  // it is around its request below.
  b.AddFile(0x101, grotool::DataObjectFile({0xA, 0xB, 0xC, 0xDEADBEEF}, 0, true));
  b.AddFile(0x102, grotool::GraphicObjectFile(6, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));  // 12 bytes only
  Open(b);

  GRO_tdst_Object* o = Request(0x100);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(GRO_GetTypeOf(o), GRO_Cl_DataObject);
  EXPECT_EQ(o->l_RefCount, 0);
  // The third word checks the byte order: the bytes 44 33 22 11 in the file make 0x11223344.
  const u32 words[] = {1, 2, 0x11223344u, 0xFFFFFFFFu};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Word(o, i), words[i]);
  Free(o);

  LOA_gb_BigEndianData = 1;
  o = Request(0x101);
  LOA_gb_BigEndianData = 0;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(Word(o, 0), 0xAu);
  EXPECT_EQ(Word(o, 3), 0xDEADBEEFu);
  Free(o);

  // A truncated file gives no object.
  EXPECT_EQ(GRO_Load(BIG_KeyToPos(0x102)), nullptr);
}

TEST_F(LodFile, SwitchRequestsItsLevelsByKey) {
  // Written by hand: type 8, three levels, editor byte, six thresholds, keys.
  const u8 byHand[] = {8,    0,    0, 0, 0, 0, 0, 0, 3, 0x77, 200, 100, 0, 9, 9, 9,
                       0x01, 0x02, 0, 0, 0, 0, 0, 0, 0x03, 0x02, 0, 0};
  bigtool::BigFileBuilder b;
  // The key bytes 01 02 00 00 make 0x201 and 03 02 00 00 make 0x203. The four zero bytes between
  // them are the key of level 1, so two data files are enough for three levels.
  b.AddFile(0x100, Bytes(std::begin(byHand), std::end(byHand)));
  b.AddFile(0x201, grotool::DataObjectFile({21, 0, 0, 0}));
  b.AddFile(0x203, grotool::DataObjectFile({23, 0, 0, 0}));
  Open(b);

  GRO_tdst_Object* o = Request(0x100);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(GRO_GetTypeOf(o), GRO_Cl_LODSwitch);
  auto* lod = reinterpret_cast<GRO_tdst_LODObject*>(o);
  EXPECT_EQ(lod->uc_NbLevels, 3);
  // Starts at 0 and is not filled from the editor byte 0x77 that follows the level count in the
  // file.
  EXPECT_EQ(lod->uc_LastValue, 0);
  // All six thresholds are copied, although three levels use just the first three.
  const u8 thresholds[] = {200, 100, 0, 9, 9, 9};
  EXPECT_EQ(std::memcmp(lod->auc_Threshold, thresholds, 6), 0);
  ASSERT_NE(lod->apst_Level[0], nullptr);
  EXPECT_EQ(Word(lod->apst_Level[0], 0), 21u);
  EXPECT_EQ(lod->apst_Level[1], nullptr);  // key 0: no level
  ASSERT_NE(lod->apst_Level[2], nullptr);
  EXPECT_EQ(Word(lod->apst_Level[2], 0), 23u);
  EXPECT_EQ(lod->apst_Level[3], nullptr);
  // Loading counts nothing: the holders of the switch do, and the last
  // release of the switch frees its levels too.
  EXPECT_EQ(lod->apst_Level[0]->l_RefCount, 0);
  // One reference to the switch is one reference to each of its levels, so levels 0 and 2 go from
  // 0 to 1 with it; the empty slot 1 is skipped.
  GRO_AddRefObject(o);
  EXPECT_EQ(lod->apst_Level[0]->l_RefCount, 1);
  EXPECT_EQ(lod->apst_Level[2]->l_RefCount, 1);
  EXPECT_EQ(GRO_Release(o), 0);
  // A freed object must also leave the loader's address table, or a later request for its key
  // would be given dead memory.
  for (u32 key : {0x100u, 0x201u, 0x203u}) EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(key)), LOA_NoAddress());
}

TEST_F(LodFile, PlainSpeedAndBigEndianForms) {
  bigtool::BigFileBuilder b;
  b.AddFile(0x201, grotool::DataObjectFile({21, 0, 0, 0}));
  b.AddFile(0x202, grotool::DataObjectFile({22, 0, 0, 0}));
  Open(b);
  struct Case {
    bool speed;
    bool big;
  };
  const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    grotool::LODFile f;
    f.count = 2;
    f.thresholds = {128, 1, 2, 3, 4, 5};
    // The keys run against the order of the files, so level 0 must hold 22. That shows the level
    // order comes from the switch.
    f.keys = {0x202, 0x201};
    f.editorByte = 0xEE;
    Bytes file = grotool::LODSwitchFile(f, c.speed, 0, c.big);
    file.push_back(0xAB);  // what follows the switch stays unread

    // Both modes have to match the form the file was written in, since the reader has only these
    // globals to tell the forms apart.
    LOA_gb_BigEndianData = c.big;
    LOA_gi_SpeedMode = c.speed ? LOA_kSpeedModeOn : 0;
    // GRO_LODLoad is called directly here, without GRO_Load, so the test sets the loaded length
    // itself and reads the header itself.
    GRO_gul_LoadedFileLength = static_cast<u32>(file.size());
    GRO_tdst_Object header;
    u32 version = 0;
    // GRO_ReadHeader returns the size of the header it read, so the cursor starts at the level
    // count.
    u8* cursor = file.data() + GRO_ReadHeader(&header, file.data(), &version);
    GRO_tdst_Object* o = GRO_LODLoad(&header, &cursor, nullptr, version);
    // Both modes are reset before the queue is worked off, because the level files themselves are
    // plain little-endian ones.
    LOA_gb_BigEndianData = 0;
    LOA_gi_SpeedMode = 0;
    ASSERT_NE(o, nullptr);
    // The cursor must stop right before the extra 0xAB byte, so each form has to consume exactly
    // its own length.
    EXPECT_EQ(cursor, file.data() + file.size() - 1) << c.speed << c.big;
    // GRO_LODLoad queues its levels; the slots can be checked once the queue has run.
    LOA_Resolve();

    auto* lod = reinterpret_cast<GRO_tdst_LODObject*>(o);
    EXPECT_EQ(lod->uc_NbLevels, 2);
    EXPECT_EQ(lod->auc_Threshold[0], 128);
    EXPECT_EQ(lod->auc_Threshold[5], 5);
    ASSERT_NE(lod->apst_Level[0], nullptr);
    ASSERT_NE(lod->apst_Level[1], nullptr);
    EXPECT_EQ(Word(lod->apst_Level[0], 0), 22u) << c.speed << c.big;
    EXPECT_EQ(Word(lod->apst_Level[1], 0), 21u);
    Free(o);  // and its levels
  }
}

TEST_F(LodFile, ALevelCountAboveSixIsCutToSix) {
  bigtool::BigFileBuilder b;
  for (u32 k = 0x201; k <= 0x209; ++k) b.AddFile(k, grotool::DataObjectFile({k, 0, 0, 0}));
  grotool::LODFile f;
  // The file claims nine levels and does hold nine keys, so it is the fixed room for six
  // thresholds and six slots that sets the limit, not the file's length.
  f.count = 9;
  for (u32 k = 0x201; k <= 0x209; ++k) f.keys.push_back(k);
  const Bytes file = grotool::LODSwitchFile(f);
  b.AddFile(0x100, file);
  Open(b);

  GRO_tdst_Object* o = Request(0x100);
  ASSERT_NE(o, nullptr);
  auto* lod = reinterpret_cast<GRO_tdst_LODObject*>(o);
  EXPECT_EQ(lod->uc_NbLevels, 6);
  for (u32 i = 0; i < 6; ++i) {
    ASSERT_NE(lod->apst_Level[i], nullptr);
    EXPECT_EQ(Word(lod->apst_Level[i], 0), 0x201 + i);
  }
  // The seventh to ninth keys are not levels: nothing loaded them.
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(0x207)), LOA_NoAddress());
  Free(o);  // and its levels
}

TEST_F(LodFile, SwitchesThatNameEachOtherEndEveryWalk) {
  // 0x100 names itself; 0x110 and 0x111 name each other, beside a data
  // object.
  bigtool::BigFileBuilder b;
  b.AddFile(0x201, grotool::DataObjectFile({1, 0, 0, 0}));
  grotool::LODFile self;
  self.count = 2;
  // Level 0 is the switch's own key and level 1 is sound, to show that the bad level is dropped
  // and the good one kept.
  self.keys = {0x100, 0x201};
  b.AddFile(0x100, grotool::LODSwitchFile(self));
  grotool::LODFile first, second;
  first.count = second.count = 2;
  first.keys = {0x111, 0x201};
  second.keys = {0x110, 0x201};
  b.AddFile(0x110, grotool::LODSwitchFile(first));
  b.AddFile(0x111, grotool::LODSwitchFile(second));
  Open(b);
  test::TempDir logDir;
  std::string old = plat::GetCurrentDir();
  // The log is written to the current directory, so the test moves to a temporary one first and
  // back again after closing the log.
  ASSERT_TRUE(plat::SetCurrentDir(logDir.path()));
  LOG_Open();

  // The switch that names itself is refused that level at load.
  auto* lod = reinterpret_cast<GRO_tdst_LODObject*>(Request(0x100));
  ASSERT_NE(lod, nullptr);
  EXPECT_EQ(lod->apst_Level[0], nullptr);
  ASSERT_NE(lod->apst_Level[1], nullptr);
  // Closed before the file is read, so that the error line has been written out.
  LOG_Close();
  plat::SetCurrentDir(old);
  EXPECT_NE(test::ReadFile(logDir / "JIX.LOG")
                .find("[Error] GRO_LODLoad() - level-of-detail switch 00000100 names itself as level 0\n"),
            std::string::npos);
  Free(&lod->st_Header);  // and its data level

  // The two that name each other: each walk stops where the cycle closes.
  auto* a = reinterpret_cast<GRO_tdst_LODObject*>(Request(0x110));
  ASSERT_NE(a, nullptr);
  auto* c = reinterpret_cast<GRO_tdst_LODObject*>(a->apst_Level[0].get());
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->apst_Level[0].get(), &a->st_Header);
  GRO_tdst_Object* data = a->apst_Level[1];
  // The walk counts a, then c, and stops on meeting a again, so each switch has 1. The data object
  // is reached from both switches and gets 2.
  GRO_AddRefObject(&a->st_Header);
  EXPECT_EQ(a->st_Header.l_RefCount, 1);
  EXPECT_EQ(c->st_Header.l_RefCount, 1);
  EXPECT_EQ(data->l_RefCount, 2);  // one for each switch
  u8 used[8] = {};
  // There is no result to check: the call has to return, where an unguarded walk would go round
  // the cycle without end.
  GRO_LODListTextures(&c->st_Header, used, nullptr);
  // Released from the other switch: every object of the cycle goes once.
  EXPECT_EQ(GRO_Release(&c->st_Header), 0);
  for (u32 key : {0x110u, 0x111u, 0x201u}) EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(key)), LOA_NoAddress());
}

TEST_F(LodFile, TruncatedSwitchesGiveNoObject) {
  grotool::LODFile f;
  f.count = 3;
  f.keys = {0x201, 0x202};  // one key short
  // Eight header bytes, the count, the editor byte, six thresholds and two keys make 24 bytes,
  // while three levels need 28.
  const Bytes shortKeys = grotool::LODSwitchFile(f);
  bigtool::BigFileBuilder b;
  b.AddFile(0x100, shortKeys);
  // Twelve bytes hold the header, the count, the editor byte and the first two thresholds.
  b.AddFile(0x101, Bytes(shortKeys.begin(), shortKeys.begin() + 12));  // thresholds cut
  b.AddFile(0x102, grotool::GraphicObjectFile(8, 0, {}));
  Open(b);
  for (u32 key : {0x100u, 0x101u, 0x102u}) {
    EXPECT_EQ(GRO_Load(BIG_KeyToPos(key)), nullptr) << std::hex << key;
  }
  // Equal read and write positions mean an empty queue. In the file that is one key short, the two
  // keys that are there must not be requested before the length is found wanting, or the loader
  // would later write into slots of an object that does not exist.
  EXPECT_EQ(LOA_gi_ReadRequest, LOA_gi_WriteRequest);  // no level requested
}

// ---------------------------------------------------------------------------
// Counting, texture census, mesh lookup.

std::vector<std::pair<GRO_tdst_Object*, GRO_tdst_Object*>> g_listed;
// Notes who was asked and with which material. The reference count serves as the texture index to
// mark, so it must stay below the size of the used array, which is 8 in the test.
void FakeListTextures(GRO_tdst_Object* o, u8* used, GRO_tdst_Object* material) {
  g_listed.emplace_back(o, material);
  used[o->l_RefCount] = 1;
}

// Level objects held through 4-byte words: static.
GRO_tdst_Object g_levels[6];
// Shared by the counting, geometry and drawing tests. Each starts from MakeSwitch, so changes to
// slots, counts or types do not carry over.
GRO_tdst_LODObject g_switch;

// Fills all six slots whatever the level count, so that a test can tell whether code reads past
// uc_NbLevels. The clearing comes before GRO_Init, which would otherwise lose the header it
// writes.
void MakeSwitch(u8 levels, std::array<u8, 6> thresholds) {
  std::memset(static_cast<void*>(&g_switch), 0, sizeof(g_switch));
  GRO_Init(&g_switch.st_Header, GRO_Cl_LODSwitch);
  g_switch.uc_NbLevels = levels;
  std::memcpy(g_switch.auc_Threshold, thresholds.data(), 6);
  for (int i = 0; i < 6; ++i) {
    GRO_Init(&g_levels[i], kFake);
    g_switch.apst_Level[i] = &g_levels[i];
  }
}

TEST(LodCount, AddRefAndReleaseCountTheLevelsWithTheSwitch) {
  RegisterRows();
  // The levels are static, so the fake lowers the count and frees nothing.
  GRO_gast_TypeTable[kFake].Release = [](GRO_tdst_Object* o) { return --o->l_RefCount; };
  MakeSwitch(3, {});
  g_switch.apst_Level[1] = nullptr;
  EXPECT_EQ(GRO_AddRefObject(&g_switch.st_Header), &g_switch.st_Header);
  GRO_AddRefObject(&g_switch.st_Header);
  EXPECT_EQ(g_switch.st_Header.l_RefCount, 2);
  EXPECT_EQ(g_levels[0].l_RefCount, 2);
  EXPECT_EQ(g_levels[2].l_RefCount, 2);
  EXPECT_EQ(g_levels[3].l_RefCount, 0);  // beyond the level count
  // Two references less one leave 1. The test stops there because g_switch is static, and a count
  // of 0 would hand it to the allocator.
  EXPECT_EQ(GRO_Release(&g_switch.st_Header), 1);
  EXPECT_EQ(g_levels[0].l_RefCount, 1);
  EXPECT_EQ(g_levels[2].l_RefCount, 1);

  // Another type or a null object: nothing happens.
  EXPECT_EQ(GRO_LODRelease(&g_levels[0]), 0);
  EXPECT_EQ(GRO_LODRelease(nullptr), 0);
  EXPECT_EQ(g_levels[0].l_RefCount, 1);
  EXPECT_EQ(GRO_DataObjectRelease(&g_levels[0]), 0);
  EXPECT_EQ(g_levels[0].l_RefCount, 1);
}

TEST(LodCount, ASwitchOnTheHeapIsFreedAtZero) {
  RegisterRows();
  GRO_tdst_Object* level = GRO_CreateEmpty(0);
  // Taken from the default allocator, as the last release gives the block back and must not be
  // handed static or stack memory.
  void* block = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(GRO_tdst_LODObject));
  std::memset(block, 0, sizeof(GRO_tdst_LODObject));
  auto* lod = static_cast<GRO_tdst_LODObject*>(block);
  GRO_Init(&lod->st_Header, GRO_Cl_LODSwitch);
  lod->uc_NbLevels = 1;
  lod->apst_Level[0] = level;
  GRO_AddRefObject(&lod->st_Header);
  // The level now has one count from the switch and one from this call. Releasing the switch takes
  // away its own count alone, 2 to 1, so a level shared with another holder survives.
  GRO_AddRef(level);  // a second holder of the level
  EXPECT_EQ(level->l_RefCount, 2);
  EXPECT_EQ(GRO_Release(&lod->st_Header), 0);  // switch freed; the level lives on
  EXPECT_EQ(level->l_RefCount, 1);
  EXPECT_EQ(GRO_Release(level), 0);
}

TEST(LodCount, ListTexturesAsksEveryLevelWithTheSameMaterial) {
  RegisterRows();
  GRO_gast_TypeTable[kFake].ListTextures = FakeListTextures;
  MakeSwitch(4, {});
  for (int i = 0; i < 6; ++i) g_levels[i].l_RefCount = i;  // texture index the fake marks
  g_switch.apst_Level[2] = nullptr;
  // Of four levels, 2 is empty and 3 has no callback, while slots 4 and 5 lie beyond the count.
  // That leaves 0 and 1 to be asked, which mark used[0] and used[1].
  GRO_Init(&g_levels[3], GRO_Cl_DataObject);  // a row without ListTextures
  GRO_tdst_Object material;
  u8 used[8] = {};
  g_listed.clear();
  GRO_LODListTextures(&g_switch.st_Header, used, &material);
  ASSERT_EQ(g_listed.size(), 2u);
  EXPECT_EQ(g_listed[0].first, &g_levels[0]);
  EXPECT_EQ(g_listed[1].first, &g_levels[1]);
  EXPECT_EQ(g_listed[0].second, &material);
  const u8 expected[8] = {1, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(used, expected, 8), 0);
}

TEST(LodGeometry, MeshOfEachType) {
  RegisterRows();
  MakeSwitch(2, {});
  GRO_tdst_Object geometry, mesh12, data, light;
  GRO_Init(&geometry, GRO_Cl_Geometry);
  GRO_Init(&mesh12, 12);
  GRO_Init(&data, GRO_Cl_DataObject);
  GRO_Init(&light, GRO_Cl_Light);
  EXPECT_EQ(GRO_GetGeometryOf(&geometry), &geometry);
  EXPECT_EQ(GRO_GetGeometryOf(&mesh12), &mesh12);
  // The switch answers with its level 0, whatever that level's type: here it is the fake type,
  // which is no mesh.
  EXPECT_EQ(GRO_GetGeometryOf(&g_switch.st_Header), &g_levels[0]);
  EXPECT_EQ(GRO_GetGeometryOf(&data), nullptr);
  EXPECT_EQ(GRO_GetGeometryOf(&light), nullptr);
  EXPECT_EQ(GRO_GetGeometryOf(nullptr), nullptr);
  // Level 1 is still there, yet the answer is null: the lookup does not move on to another level.
  g_switch.apst_Level[0] = nullptr;
  EXPECT_EQ(GRO_GetGeometryOf(&g_switch.st_Header), nullptr);
}

// ---------------------------------------------------------------------------
// Drawing.

struct Drawn {
  // A record of one draw, taken while it happens. The visual gets its switch back afterwards, so
  // the swap could not be seen once the call has returned.
  OBJ_tdst_GameObject* object;
  GRO_tdst_Object* visualObject;  // the visual's graphic object while drawing
  GRO_tdst_Object* current;       // what PreRender chose
};
std::vector<Drawn> g_drawn;
u32 g_setMatrixCalls = 0;

void FakeRender(OBJ_tdst_GameObject* o) {
  g_drawn.push_back(
      {o, OBJ_pst_GetVisual(o)->pst_GraphicObject, GDI_gpst_CurrentDisplayData->pst_CurrentGraphicObject});
}

// Sets up an object whose visual holds the three-level switch with thresholds 200, 100 and 0, on
// display data that needs no real driver. The fake level type records each draw in g_drawn.
class LodDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRows();
    GRO_gast_TypeTable[kFake].Render = FakeRender;
    g_drawn.clear();
    g_setMatrixCalls = 0;
    GDI_DisplayListsInit();
    dd_ = GDI_CreateDisplayData();
    // The draw path calls the driver's matrix setter, so a small function that returns 0 takes its
    // place.
    dd_->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) {
      ++g_setMatrixCalls;
      return 0;
    };
    GDI_gpst_CurrentDisplayData = dd_;
    GDI_InitMatrixStack(&dd_->st_MatrixStack, nullptr);
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(object_->pst_Matrix.get());
    visual_ = OBJ_pst_GetVisual(object_);
    // All bits are set in both masks, because PreRender combines them and refuses the draw when
    // flag 8 is missing from either.
    visual_->ul_DrawMask = 0xFFFFFFFFu;
    dd_->ul_DefaultDrawMask = 0xFFFFFFFFu;
    MakeSwitch(3, {200, 100, 0});
    visual_->pst_GraphicObject = &g_switch.st_Header;
  }
  void TearDown() override {
    // The switch is static, so the visual lets go of it before the object is removed and its parts
    // are released.
    visual_->pst_GraphicObject = nullptr;
    OBJ_GameObject_Remove(object_, 0);
    GDI_DestroyDisplayData(dd_);
    GDI_gpst_CurrentDisplayData = nullptr;
  }

  GDI_tdst_DisplayData* dd_ = nullptr;
  OBJ_tdst_GameObject* object_ = nullptr;
  OBJ_tdst_Visual* visual_ = nullptr;
};

TEST_F(LodDraw, TheFadeByteChoosesTheLevelDrawnInTheSwitchsPlace) {
  const std::pair<u8, int> cases[] = {{255, 0}, {150, 1}, {100, 2}, {50, 2}, {0, 2}};
  for (auto [fade, level] : cases) {
    g_drawn.clear();
    object_->uc_Fade = fade;
    // PreRender picks the level and stores the fade byte in uc_LastValue; Render picks again from
    // that stored byte, puts the level into the visual for the draw and then restores the switch.
    // The checks below follow each of these steps.
    GRO_RenderObjectVisual(object_);
    ASSERT_EQ(g_drawn.size(), 1u) << int(fade);
    EXPECT_EQ(g_drawn[0].object, object_);
    EXPECT_EQ(g_drawn[0].visualObject, &g_levels[level]) << int(fade);
    EXPECT_EQ(g_drawn[0].current, &g_levels[level]);
    EXPECT_EQ(g_switch.uc_LastValue, fade);
    EXPECT_EQ(visual_->pst_GraphicObject, &g_switch.st_Header);  // put back
  }
}

TEST_F(LodDraw, PreRenderTakesTheDrawMaskAndRefusesAMissingLevel) {
  object_->uc_Fade = 150;
  // PreRender is given the visual alone, so it finds the fade byte through the display's current
  // object. 150 is not above 200 but is above 100, so the choice is level 1.
  dd_->pst_CurrentObject = object_;
  struct Case {
    u32 defaultMask;
    u32 visualMask;
    bool missing;
    i32 result;
  };
  // The result is flag 8 of the two masks combined: 0xFFFFFFF7 lacks that bit and so does
  // 0x0000FFF7, so both give 0. A missing level gives 0 although both masks are full.
  const Case cases[] = {
      {0xFFFFFFFFu, 0xFFFFFFFFu, false, 8},
      {0xFFFFFFF7u, 0xFFFFFFFFu, false, 0},  // flag 8 clear in the defaults
      {0xFFFFFFFFu, 0x0000FFF7u, false, 0},  // or in the visual
      {0xFFFFFFFFu, 0xFFFFFFFFu, true, 0},   // the chosen level is missing
  };
  for (const Case& c : cases) {
    dd_->ul_DefaultDrawMask = c.defaultMask;
    visual_->ul_DrawMask = c.visualMask;
    g_switch.apst_Level[1] = c.missing ? nullptr : &g_levels[1];
    // Preset to a level that is not the right answer, to show that out is written each time. When
    // the mask refuses the draw it still receives the chosen level, and when the level is missing
    // it receives null.
    GRO_tdst_Object* out = &g_levels[5];
    EXPECT_EQ(GRO_LODPreRender(visual_, &out), c.result);
    // The combined mask is stored in the display data even when the draw is refused.
    EXPECT_EQ(dd_->ul_CurrentDrawMask, c.defaultMask & c.visualMask);
    EXPECT_EQ(out, c.missing ? nullptr : &g_levels[1]);
  }
  // Other fade bytes still pick levels that are present.
  object_->uc_Fade = 255;
  GRO_tdst_Object* out = nullptr;
  EXPECT_EQ(GRO_LODPreRender(visual_, &out), 8);
  EXPECT_EQ(out, &g_levels[0]);
}

TEST_F(LodDraw, RenderUsesTheLastFadeByteNotTheCurrentOne) {
  g_switch.uc_LastValue = 255;
  object_->uc_Fade = 0;
  // Called directly, without PreRender, so uc_LastValue keeps its 255 and gives level 0. The
  // current fade of 0 would give level 2. Using the stored byte keeps both halves of a draw on the
  // same level.
  GRO_LODRender(object_);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].visualObject, &g_levels[0]);
  EXPECT_EQ(visual_->pst_GraphicObject, &g_switch.st_Header);
}

TEST_F(LodDraw, ASwitchDrawnAsItsOwnLevelDrawsNothing) {
  // 255 is above the first threshold of 200, so the chosen level is the switch itself. Drawing it
  // would come back to the same Render without end, so the draw is dropped and the visual keeps
  // its switch.
  g_switch.apst_Level[0] = &g_switch.st_Header;
  object_->uc_Fade = 255;
  GRO_RenderObjectVisual(object_);
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(visual_->pst_GraphicObject, &g_switch.st_Header);
}

TEST_F(LodDraw, ASingleLevelSwitchAlwaysDrawsIt) {
  // No byte is above 255, so the level is reached as the last one and not through its threshold.
  MakeSwitch(1, {255, 255, 255, 255, 255, 255});
  for (u8 fade : {0, 128, 255}) {
    g_drawn.clear();
    object_->uc_Fade = fade;
    GRO_RenderObjectVisual(object_);
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(g_drawn[0].visualObject, &g_levels[0]);
  }
}

TEST_F(LodDraw, DataObjectsAreNeverDrawn) {
  static GRO_tdst_DataObject data{};
  GRO_Init(&data.st_Header, GRO_Cl_DataObject);
  visual_->pst_GraphicObject = &data.st_Header;
  for (u32 flags : {0u, 4u}) {
    dd_->ul_DisplayFlags = flags;
    // Preset to a level, so that the null found afterwards must have been written by PreRender.
    GRO_tdst_Object* out = &g_levels[0];
    // The display flags come back unchanged, so the result can be 4 and not just 0. It is the null
    // object that stops the draw, not the return value.
    EXPECT_EQ(GRO_DataObjectPreRender(visual_, &out), static_cast<i32>(flags));
    EXPECT_EQ(out, nullptr);
    GRO_RenderObjectVisual(object_);
    EXPECT_TRUE(g_drawn.empty());
    // A refused draw must leave no matrix on the stack, or the depth would grow with each data
    // object met.
    EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, 0u);
  }
}

}  // namespace

}  // namespace lod_test
