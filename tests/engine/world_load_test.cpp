/*
 * Loads world files from bigfiles built by each test and checks what WOR_World_Load leaves behind:
 * the world's fields, its object tables, its networks and the loader's address table. A load into
 * no world gives a world of its own, while a load into a container merges objects and networks
 * into that one and returns it. Further tests skip the file and drive steps on a container
 * directly: activation, views, key resolution and the clearing of references. The bigfile has to
 * be open before objects are registered, and objects registered before the load, since the address
 * table goes by bigfile position. Worlds and objects handed to the fixture are released in its
 * TearDown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include "base/big_fixture.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "base/loader/loa_read.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gao/gao_writer.h"
#include "world/world_writer.h"

namespace world_load_test {

namespace {

using bigtool::BigFileBuilder;
using worldtool::KeyList;
using worldtool::WowFile;

// The keys only have to differ from one another. They name entries of the bigfile, and the
// loader's address table is searched by the position that BIG_KeyToPos gives for them.
constexpr u32 kWorldKey = 0x3D000001;
constexpr u32 kListKey = 0x3D000002;
constexpr u32 kFilterKey = 0x3D000003;
constexpr u32 kNetListKey = 0x3D000004;
constexpr u32 kNetKey = 0x3D000005;
constexpr u32 kTextKey = 0x3D000006;
constexpr u32 kObjKeyA = 0x3D000010;
constexpr u32 kObjKeyB = 0x3D000011;
constexpr u32 kGridGroupKey = 0x3D000012;

bigtool::Bytes ToBig(const worldtool::Bytes& b) { return bigtool::Bytes(b.begin(), b.end()); }

// Owns what the tests hand to it: worlds through Keep or Container, objects through Object or
// Registered. A test that frees a world itself must not also Keep it, or TearDown would free it a
// second time.
class WorldLoad : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    // These globals outlive a test, so they are reset before anything is loaded; otherwise a world
    // of an earlier test could still be taken for the current or the container world.
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
  }
  void TearDown() override {
    // The objects are the test's: closing the worlds must leave them (with
    // background loading on, closing a world removes its objects).
    LOA_gb_DynamicLoading = 0;
    // Worlds go before objects, because their tables still point to the objects while they are
    // being freed. The flush comes last, once the removals have queued whatever they defer, and
    // before the base fixture shuts down.
    for (WOR_tdst_World* w : worlds_) WOR_FreeWorld(w);
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    WOR_FlushDeferredDeletions(1);
    WOR_gpst_CurrentWorld = nullptr;
    BigTest::TearDown();
  }

  // A bigfile holding the world file, its object list (objects A and B),
  // and the files named in extra.
  void OpenWorld(const WowFile& w, BigFileBuilder b = {}) {
    // The object entries hold plain text, not object data, so a test that looks at objects
    // registers its own under these keys first. The world loads even without them, as the size
    // threshold test shows. The zero between the two keys gives the list an entry that must be
    // skipped.
    b.AddFile(kWorldKey, ToBig(worldtool::Wow(w)));
    b.AddFile(kListKey, ToBig(KeyList({kObjKeyA, 0, kObjKeyB})));
    b.AddFile(kObjKeyA, bigtest::Text("object A"));
    b.AddFile(kObjKeyB, bigtest::Text("object B"));
    Open(b);
  }
  // The object count is the header's own number and is set to match the two real keys of the list,
  // not its three entries. Tests change single fields of the returned copy.
  static WowFile Basic() {
    WowFile w;
    w.objectCount = 2;
    w.name = "Forest";
    w.objectListKey = kListKey;
    return w;
  }
  // An object already loaded under its key: the object list takes it from
  // the loader's address table.
  OBJ_tdst_GameObject* Registered(u32 key, u32 identity) {
    // Needs an open bigfile, since the key is turned into a position in it. The object comes from
    // Object, so the fixture removes it.
    OBJ_tdst_GameObject* o = Object(identity);
    LOA_AddAddress(BIG_KeyToPos(key), o);
    return o;
  }
  OBJ_tdst_GameObject* Object(u32 identity) {
    objects_.push_back(OBJ_GameObject_Create(identity));
    return objects_.back();
  }
  // Passes null through without storing it, so a load can be wrapped directly and its result
  // checked afterwards. Hand over a given world only once: each stored pointer is freed in
  // TearDown.
  WOR_tdst_World* Keep(WOR_tdst_World* w) {
    if (w) worlds_.push_back(w);
    return w;
  }
  // Already kept here, so the pointer that a load into this world returns, which is the same one,
  // must not be kept again.
  WOR_tdst_World* Container() {
    WOR_tdst_World* c = Keep(WOR_World_New());
    WOR_World_Init(c, 10, true);
    return c;
  }
  // The tables are keyed by the object's address as a word. A table that was never allocated has a
  // null base and counts as not holding the object, so it is not searched.
  static bool InTable(TAB_tdst_Table* t, OBJ_tdst_GameObject* o) {
    return t->pul_Base && TAB_KeyTable_Find(t, plat::PtrToWord(o)) != nullptr;
  }

  std::vector<WOR_tdst_World*> worlds_;
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(WorldLoad, WorldFileFieldsAndObjectsLoadIntoItself) {
  WowFile w = Basic();
  w.fieldOfView = 0.75f;
  w.worldWord = 0xABCD;
  w.sizeThreshold = 40;
  w.matrix[12] = 5.0f;  // a translation with a type word that says "identity": not valid
  OpenWorld(w);
  OBJ_tdst_GameObject* a = Registered(kObjKeyA, OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  OBJ_tdst_GameObject* b = Registered(kObjKeyB, OBJ_C_IdentityFlag_BaseObject);

  WOR_tdst_World* world = Keep(WOR_World_Load(kWorldKey, nullptr, false));
  ASSERT_NE(world, nullptr);
  EXPECT_STREQ(world->sz_Name, "Forest");
  EXPECT_EQ(world->ul_Key, kWorldKey);
  // This is the header's count; the number of objects really in the world is checked separately
  // below through WOR_World_ObjectCount.
  EXPECT_EQ(world->ul_NbObjects, 2u);
  EXPECT_EQ(world->ul_WorldWord, 0xABCDu);
  EXPECT_EQ(world->l_SizeThreshold, 40);
  EXPECT_FLOAT_EQ(world->dst_View[0].f_FieldOfView, 0.75f);
  // The translation of 5 in the file is dropped with the rest of the matrix, because its type word
  // does not allow for one.
  EXPECT_EQ(world->st_Matrix.T.x, 0.0f);
  EXPECT_EQ(world->ul_TextKey, 0xFFFFFFFFu);
  EXPECT_EQ(world->pst_SoundFilter.get(), nullptr);
  EXPECT_EQ(world->pst_Networks.get(), nullptr);
  // The list's zero key is skipped; both objects are in the world and ready.
  EXPECT_EQ(WOR_World_ObjectCount(world), 2u);
  EXPECT_EQ(WOR_World_GetObject(world, 0), a);
  EXPECT_EQ(WOR_World_GetObject(world, 1), b);
  for (OBJ_tdst_GameObject* o : {a, b}) {
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Ready);
    EXPECT_TRUE(o->uc_Kind & 0x04);
  }
  // A light world has no active table: nothing else changed.
  EXPECT_EQ(world->st_ActiveObjects.pul_Base.get(), nullptr);
  // Loading the key again gives the loaded world without a second load.
  EXPECT_EQ(WOR_World_Load(kWorldKey, nullptr, false), world);
  // All ones stands for no key here: the call returns null, whereas a required key that the
  // bigfile lacks stops the process.
  EXPECT_EQ(WOR_World_Load(0xFFFFFFFFu, nullptr, false), nullptr);
}

TEST_F(WorldLoad, WithBothGridKeysTheSecondIsRequested) {
  // Grid key A names no file of the bigfile: requesting it (must exist)
  // stops the load. Key B names a grid group file that lists no grid.
  AI_gb_CompiledFunctions = 0;
  WowFile w = Basic();
  // Both keys are set, and only B can be requested without a stop, so the way the load ends tells
  // which one was asked for.
  w.gridKeyA = 0x7777;
  w.gridKeyB = kGridGroupKey;
  BigFileBuilder withGroup;
  withGroup.AddFile(kGridGroupKey, bigtool::Bytes(8, 0));
  OpenWorld(w, withGroup);
  Registered(kObjKeyA, OBJ_C_IdentityFlag_BaseObject);
  Registered(kObjKeyB, OBJ_C_IdentityFlag_BaseObject);
  // The load runs in a child process, so nothing it creates reaches this one and no world has to
  // be kept. Code 0 is reached only when WOR_World_Load returns; a stop would end the child with
  // 255 instead.
  EXPECT_EXIT(
      {
        WOR_World_Load(kWorldKey, nullptr, false);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // B of 0 or -1: A is requested.
  BIG_Close();
  // BIG_Close was called directly, not through the fixture, so the fixture's flag is brought into
  // line by hand before the next Open.
  opened_ = false;
  w.gridKeyB = 0;
  OpenWorld(w);
  // The stop prints the key in hexadecimal, so the 0x7777 of grid key A appears as 7777 in the
  // message.
  EXPECT_EXIT(WOR_World_Load(kWorldKey, nullptr, false), ::testing::ExitedWithCode(255),
              "Key does not exists \\(7777\\)");
}

// The accepted header is the tag 0x776F772E, whose bytes in file order spell ".wow", with version
// 3. The cases try the versions on either side of 3 under the right tag, then the right version
// under a tag whose first byte is 0x21 instead of 0x2E.
TEST_F(WorldLoad, BadHeadersLoadNothing) {
  struct Case {
    u32 tag, version;
  } cases[] = {{0x776F772Eu, 2}, {0x776F772Eu, 4}, {0x776F7721u, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    WowFile w = Basic();
    w.tag = c.tag;
    w.version = c.version;
    OpenWorld(w);
    EXPECT_EQ(WOR_World_Load(kWorldKey, nullptr, false), nullptr);
    BIG_Close();
    opened_ = false;
    // Every case uses the same world key, and a key that is already loaded is answered from the
    // loader's tables. Starting them again makes the next case read its own file.
    LOA_InitTables();
  }
}

TEST_F(WorldLoad, TruncatedWorldFileLoadsNothing) {
  WowFile w = Basic();
  worldtool::Bytes bytes = worldtool::Wow(w);
  // Cutting three bytes ends the file inside its last four-byte field, not between two fields, so
  // a field that is only partly there must fail the load as well.
  bytes.resize(bytes.size() - 3);
  BigFileBuilder b;
  b.AddFile(kWorldKey, ToBig(bytes));
  Open(b);
  EXPECT_EQ(WOR_World_Load(kWorldKey, nullptr, false), nullptr);
}

// Values from 0 to 255 are kept. Those outside are not clamped to the nearest bound: 256 becomes
// 0, not 255, and -1 becomes 0 too.
TEST_F(WorldLoad, SizeThresholdOutsideAByteReadsZero) {
  struct Case {
    i32 in, out;
  } cases[] = {{-1, 0}, {0, 0}, {255, 255}, {256, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    WowFile w = Basic();
    w.sizeThreshold = c.in;
    OpenWorld(w);
    WOR_tdst_World* world = WOR_World_Load(kWorldKey, nullptr, false);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->l_SizeThreshold, c.out);
    // Freed inside the loop and not kept for TearDown, because the bigfile it came from closes and
    // the loader's tables start again before the next case.
    WOR_FreeWorld(world);
    BIG_Close();
    opened_ = false;
    LOA_InitTables();
  }
}

// The header names the text key in both rounds; only the entry in the bigfile comes and goes.
// Without the entry the world gets 0xFFFFFFFF, the value for no text, and the load still succeeds.
TEST_F(WorldLoad, TextKeyCountsOnlyWhenTheBigfileHoldsIt) {
  for (bool present : {false, true}) {
    WowFile w = Basic();
    w.textKey = kTextKey;
    BigFileBuilder b;
    if (present) b.AddFile(kTextKey, bigtest::Text("bank"));
    OpenWorld(w, b);
    WOR_tdst_World* world = WOR_World_Load(kWorldKey, nullptr, false);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->ul_TextKey, present ? kTextKey : 0xFFFFFFFFu);
    // The global follows the world just loaded in both rounds, so a world without text also
    // replaces the text key that was current before it.
    EXPECT_EQ(WOR_gul_CurrentTextKey, world->ul_TextKey);
    WOR_FreeWorld(world);
    BIG_Close();
    opened_ = false;
    LOA_InitTables();
  }
}

// A world file written by hand from the field table (plain layout).
TEST_F(WorldLoad, HandWrittenWorldFile) {
  // The last field starts at 224 and takes four bytes, which makes 228. Bytes that are not written
  // below stay zero.
  std::vector<u8> f(228, 0);
  // Writes a word with its low byte first, whatever the host's byte order: put(160, 12) sets byte
  // 160 to 12 and bytes 161 to 163 to 0.
  auto put = [&](size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<u8>(v >> (8 * i));
  };
  std::memcpy(&f[0], ".wow", 4);
  put(4, 3);
  put(8, 1);
  // Copies the nine characters without a terminator; the zero bytes already in the buffer end the
  // string.
  std::memcpy(&f[16], "Hand made", 9);
  put(76, 0);  // no sound filter
  // Identity matrix with a valid type word (0).
  const u32 one = 0x3F800000u;
  // The matrix is sixteen floats from offset 80, so its diagonal elements 0, 5, 10 and 15 lie 0,
  // 20, 40 and 60 bytes in. The floats end at 144, where the type word is left at zero; the field
  // of view follows at 148.
  put(80, one);
  put(80 + 20, one);
  put(80 + 40, one);
  put(80 + 60, one);
  put(148, 0x40000000u);  // field of view 2.0
  put(152, 7);
  put(160, 12);
  put(208, 0xFFFFFFFFu);
  put(212, 0);
  put(216, kListKey);
  put(220, 0);
  put(224, 0);
  BigFileBuilder b;
  b.AddFile(kWorldKey, bigtool::Bytes(f.begin(), f.end()));
  // The list entry exists but holds no keys, so the world loads with no objects.
  b.AddFile(kListKey, ToBig(KeyList({})));
  Open(b);
  WOR_tdst_World* world = Keep(WOR_World_Load(kWorldKey, nullptr, false));
  ASSERT_NE(world, nullptr);
  EXPECT_STREQ(world->sz_Name, "Hand made");
  EXPECT_FLOAT_EQ(world->dst_View[0].f_FieldOfView, 2.0f);
  EXPECT_EQ(world->ul_WorldWord, 7u);
  EXPECT_EQ(world->l_SizeThreshold, 12);
  EXPECT_EQ(world->st_Matrix.I.x, 1.0f);
  EXPECT_EQ(world->st_Matrix.K.z, 1.0f);
  EXPECT_EQ(WOR_World_ObjectCount(world), 0u);
}

TEST_F(WorldLoad, SoundFilterAndNetworks) {
  WowFile w = Basic();
  w.soundFilterKey = kFilterKey;
  w.networkListKey = kNetListKey;
  BigFileBuilder b;
  b.AddFile(kFilterKey, ToBig(KeyList({0x10, 0x20, 0x30})));
  // The leading zero key is skipped, so a list of two entries gives a network count of 1 and the
  // real network lands at index 0.
  b.AddFile(kNetListKey, ToBig(KeyList({0, kNetKey})));
  // The network file names its root by object key. Object A is registered under that key before
  // the load, so the root becomes a pointer to it.
  b.AddFile(kNetKey, ToBig(worldtool::Network(kObjKeyA, 0x11)));
  OpenWorld(w, b);
  OBJ_tdst_GameObject* a = Registered(kObjKeyA, OBJ_C_IdentityFlag_BaseObject);
  Registered(kObjKeyB, OBJ_C_IdentityFlag_BaseObject);
  WOR_tdst_World* world = Keep(WOR_World_Load(kWorldKey, nullptr, false));
  ASSERT_NE(world, nullptr);
  WOR_tdst_IdList* filter = world->pst_SoundFilter.get();
  ASSERT_NE(filter, nullptr);
  ASSERT_EQ(filter->ul_Count, 3u);
  EXPECT_EQ(filter->pul_Keys[2], 0x30u);
  for (u32 k : {0x10u, 0x20u, 0x30u}) EXPECT_TRUE(WOR_IdList_Contains(filter, k));
  // The absent keys lie below the first, between two, and just past the last key of the filter, so
  // a search ending in a gap or at either end is covered.
  for (u32 k : {0x0u, 0x15u, 0x31u}) EXPECT_FALSE(WOR_IdList_Contains(filter, k));
  WOR_tdst_NetworkList* nets = world->pst_Networks.get();
  ASSERT_NE(nets, nullptr);
  ASSERT_EQ(nets->ul_Count, 1u);
  WOR_tdst_Network* n = nets->ppst_Networks[0].get();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->pst_Root.get(), a);
  EXPECT_EQ(n->ul_Flags, 0x11u);
}

TEST_F(WorldLoad, AFreedWorldsNetworksAreLoadedAgainByTheNextWorld) {
  WowFile w = Basic();
  w.networkListKey = kNetListKey;
  BigFileBuilder b;
  b.AddFile(kNetListKey, ToBig(KeyList({0, kNetKey})));
  b.AddFile(kNetKey, ToBig(worldtool::Network(kObjKeyA, 0x11)));
  OpenWorld(w, b);
  Registered(kObjKeyA, OBJ_C_IdentityFlag_BaseObject);
  Registered(kObjKeyB, OBJ_C_IdentityFlag_BaseObject);
  // Freeing the first world must leave the registered objects alone, because the second load takes
  // them from the address table again.
  LOA_gb_DynamicLoading = 0;
  WOR_tdst_World* first = WOR_World_Load(kWorldKey, nullptr, false);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->pst_Networks.get(), nullptr);
  // Freed by hand in the middle of the test, so this world is not passed to Keep.
  WOR_FreeWorld(first);
  // Both the list and the network have to be forgotten by the loader. If either address stayed,
  // the next load would be given a pointer to memory that was freed with the first world.
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kNetListKey)), LOA_NoAddress());
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kNetKey)), LOA_NoAddress());
  WOR_tdst_World* second = Keep(WOR_World_Load(kWorldKey, nullptr, false));
  ASSERT_NE(second, nullptr);
  WOR_tdst_NetworkList* nets = second->pst_Networks.get();
  ASSERT_NE(nets, nullptr);
  ASSERT_EQ(nets->ul_Count, 1u);
  EXPECT_EQ(nets->ppst_Networks[0]->ul_Flags, 0x11u);
}

TEST_F(WorldLoad, MergeIntoTheContainer) {
  WowFile w = Basic();
  w.worldWord = 99;
  w.sizeThreshold = 3;
  w.networkListKey = kNetListKey;
  BigFileBuilder b;
  b.AddFile(kNetListKey, ToBig(KeyList({kNetKey})));
  // The all-ones root key gives a network without a root object.
  b.AddFile(kNetKey, ToBig(worldtool::Network(0xFFFFFFFFu, 0)));
  OpenWorld(w, b);
  const u32 kAI = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI;
  // Only this object has the AI identity and only the other one has a visual, so the AI table and
  // the display list each end up with exactly one entry and show which object was activated.
  OBJ_tdst_GameObject* shared = Registered(kObjKeyA, kAI);
  OBJ_tdst_GameObject* fresh = Registered(kObjKeyB, OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);

  WOR_tdst_World* container = Container();
  // The container already holds one object of the world, active, and a network.
  WOR_AddObject(container, shared, 0);
  // The list, its pointer array and the network are built by hand from the default allocator and
  // handed to the container; the test does not free them.
  auto* list = static_cast<WOR_tdst_NetworkList*>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(WOR_tdst_NetworkList)));
  auto* own = static_cast<WOR_tdst_Network*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(WOR_tdst_Network)));
  *own = WOR_tdst_Network{nullptr, 0};
  // Four bytes hold a single P32 entry, as these pointers are stored in 32 bits.
  list->ppst_Networks = static_cast<P32<WOR_tdst_Network>*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 4));
  list->ppst_Networks[0] = own;
  list->ul_Count = 1;
  container->pst_Networks = list;

  WOR_tdst_World* result = WOR_World_Load(kWorldKey, container, false);
  EXPECT_EQ(result, container);
  EXPECT_STREQ(container->sz_Name, "Forest");
  EXPECT_EQ(container->ul_WorldWord, 99u);
  EXPECT_EQ(container->l_SizeThreshold, 3);
  // Both objects are in the container once; the shared one was not activated again.
  EXPECT_EQ(WOR_World_ObjectCount(container), 2u);
  EXPECT_TRUE(InTable(&container->st_ActiveObjects, fresh));
  EXPECT_TRUE(InTable(&container->st_ActiveObjects, shared));
  EXPECT_EQ(container->st_ActiveObjects.l_NbUsed, 2);
  EXPECT_EQ(container->st_AIObjects.l_NbUsed, 1);
  EXPECT_TRUE(fresh->ul_StatusFlags & OBJ_C_StatusFlag_InDisplayList);
  EXPECT_EQ(container->st_DisplayList.l_Count, 1);
  // The mark serves only while the merge runs. Neither the object that was already there nor the
  // one that came in may still carry it afterwards.
  for (OBJ_tdst_GameObject* o : {shared, fresh}) EXPECT_EQ(o->uc_Marks & OBJ_C_Mark_Merging, 0);
  // Networks: the container's are flagged, the world's appended after them.
  ASSERT_EQ(container->pst_Networks->ul_Count, 2u);
  EXPECT_EQ(container->pst_Networks->ppst_Networks[0].get(), own);
  // The container's own network began with flags of 0, so bit 0x4 can only come from the merge. It
  // tells the networks that were there before from those just appended.
  EXPECT_EQ(own->ul_Flags & 0x4, 0x4u);
  EXPECT_EQ(container->pst_Networks->ppst_Networks[1]->ul_Flags & 0x4, 0u);
  // The world's list was merged and freed: the loader no longer gives it
  // for its key.
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kNetListKey)), LOA_NoAddress());
  // The world's key now designates the container.
  EXPECT_EQ(WOR_World_Load(kWorldKey, nullptr, false), container);
}

// Activation gives a geometry's draw mask bit 0x10000 again when its
// material asks for it (bit 7 of the material's flags; for a multi-material,
// of a sub-material an element uses), unless the mask has 0x200.
TEST_F(WorldLoad, ActivationTakesDrawBitFromTheMaterial) {
  // The material and geometry types are registered before the test creates any graphic object of
  // those kinds.
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  GRO_GeometryRegister();
  struct Case {
    const char* what;
    bool multi;
    u32 flags0, flags1;  // the single material's, or sub-materials 0 and 1
    u32 mask, expected;
  };
  // Activation first drops bits 0x80000000 and 0x10000 from the mask, then may give 0x10000 back.
  // 0x80010001 becomes 0x1, and 0x10001 when the material has 0x80; flags of 0x40 leave it at 0x1.
  // 0x10201 becomes 0x201 and stays there, because 0x200 keeps the bit from returning.
  const Case cases[] = {
      {"single with bit 7", false, 0x80, 0, 0x80010001u, 0x10001u},
      {"single without", false, 0x40, 0, 0x80010001u, 0x1u},
      {"single with bit 7, mask 0x200", false, 0x80, 0, 0x10201u, 0x201u},
      {"multi, the element's sub-material", true, 0, 0x80, 0x1u, 0x10001u},
      {"multi, a sub-material no element uses", true, 0x80, 0, 0x10001u, 0x1u},
  };
  WOR_tdst_World* w = Container();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
    ASSERT_NE(v, nullptr);
    GRO_tdst_Geometry* g = GRO_GeometryCreate(0, 0, 1, 0);
    // The only element uses sub-material 1. In the multi-material cases flags1 therefore decides
    // the result, and 0x80 on sub-material 0 has no effect.
    g->dst_Element.get()[0].l_MaterialId = 1;
    v->pst_GraphicObject = &g->st_Header;
    if (c.multi) {
      GRO_tdst_MultiMaterial* m = GRO_MultiMaterialCreate();
      GRO_MultiMaterialSetCount(m, 2);
      for (i32 i = 0; i < 2; ++i) {
        GRO_tdst_SingleMaterial* sub = GRO_SingleMaterialCreate();
        sub->ul_MatFlags = i ? c.flags1 : c.flags0;
        m->dpst_SubMaterial.get()[i] = sub;
      }
      v->pst_Material = &m->st_Header;
    } else {
      GRO_tdst_SingleMaterial* m = GRO_SingleMaterialCreate();
      m->ul_MatFlags = c.flags0;
      v->pst_Material = &m->st_Header;
    }
    v->ul_DrawMask = c.mask;
    // Called directly on a fresh object in each case, without a world file, so the change of the
    // mask comes from activation alone.
    WOR_ActivateLoadedObject(w, o, false);
    EXPECT_EQ(v->ul_DrawMask, c.expected);
  }
}

TEST_F(WorldLoad, ViewsAreReusedWhenFree) {
  WOR_tdst_World* w = Container();
  ASSERT_EQ(w->ul_NbViews, 1u);
  EXPECT_EQ(w->dst_View[0].f_FieldOfView, 1.0f);
  // A new view is in use, so the display pass draws it, over the whole screen.
  EXPECT_EQ(w->dst_View[0].uc_ViewFlags, WOR_C_ViewFlag_Used);
  EXPECT_EQ(w->dst_View[0].f_ViewportX, 0.0f);
  EXPECT_EQ(w->dst_View[0].f_ViewportY, 0.0f);
  EXPECT_EQ(w->dst_View[0].f_ViewportW, 1.0f);
  EXPECT_EQ(w->dst_View[0].f_ViewportH, 1.0f);
  EXPECT_EQ(w->dst_View[0].pfn_Callback, &WOR_DefaultViewCallback);
  WOR_SetViewport(&w->dst_View[0], 0.25f, 0.5f, 0.75f, 1.0f);
  EXPECT_EQ(w->dst_View[0].f_ViewportX, 0.25f);
  EXPECT_EQ(w->dst_View[0].f_ViewportY, 0.5f);
  EXPECT_EQ(w->dst_View[0].f_ViewportW, 0.75f);
  EXPECT_EQ(w->dst_View[0].f_ViewportH, 1.0f);
  // A value other than the starting 1.0 is set so that the next check can tell that the added view
  // takes its field of view from the existing one, not from the default.
  w->dst_View[0].f_FieldOfView = 0.5f;
  EXPECT_EQ(WOR_View_Add(w), 1u);
  EXPECT_EQ(w->dst_View[1].f_FieldOfView, 0.5f);
  // A view without a callback counts as free. The next add returns index 1 again, with its
  // callback set anew, and the count stays at 2 instead of growing to 3.
  w->dst_View[1].pfn_Callback = nullptr;
  EXPECT_EQ(WOR_View_Add(w), 1u);
  EXPECT_EQ(w->ul_NbViews, 2u);
  // The default callback puts the followed object's matrix into the camera;
  // without one the camera stays where it is.
  w->dst_View[1].st_CameraMatrix.T.y = 2.0f;
  w->dst_View[1].pfn_Callback(&w->dst_View[1]);
  EXPECT_EQ(w->dst_View[1].st_CameraMatrix.T.y, 2.0f);
  OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject);
  o->pst_Matrix->T.y = 4.0f;
  w->dst_View[1].pst_Follow = o;
  w->dst_View[1].pfn_Callback(&w->dst_View[1]);
  EXPECT_EQ(w->dst_View[1].st_CameraMatrix.T.y, 4.0f);
}

// In speed mode the world and its object list are the next records of the
// world's stream, without the fields that streams leave out.
TEST_F(WorldLoad, SpeedModeRecordsLeaveOutTheReservedFields) {
  // Plain text is stored under the world's own key, so the load can only succeed by reading the
  // stream. The records have to stand in the order in which the load asks for them: the world,
  // then its object list.
  WowFile w = Basic();
  w.worldWord = 5;
  w.sizeThreshold = 17;
  w.fieldOfView = 0.5f;
  BigFileBuilder b;
  b.AddFile(kObjKeyA, bigtest::Text("object A"));
  b.AddFile(kObjKeyB, bigtest::Text("object B"));
  b.AddFile(kWorldKey, bigtest::Text("plain world"));
  // The world's files, then its texture section: here only the end mark,
  // which the texture upload of the load reads up to.
  std::vector<bigtool::StreamRecord> records = {{kWorldKey, ToBig(worldtool::Wow(w, true))},
                                                {kListKey, ToBig(KeyList({kObjKeyB, kObjKeyA}, true))},
                                                {0, bigtool::Bytes{0xDE, 0xC0, 0xF7, 0x0F}}};
  b.AddFile(bigtool::StreamKeyFor(kWorldKey, false),
            bigtool::CompressedStreamFile(bigtool::StreamRecords(records), bigtool::BlockMode::kBest));
  Open(b);
  OBJ_tdst_GameObject* a = Registered(kObjKeyA, OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* bObj = Registered(kObjKeyB, OBJ_C_IdentityFlag_BaseObject);
  // Speed mode has to begin before the load. It is ended before the first check on the result,
  // because a failed ASSERT leaves the test at once and would otherwise leave the mode switched
  // on.
  LOA_BeginSpeedMode(kWorldKey, 0);
  ASSERT_TRUE(LOA_IsSpeedMode());
  WOR_tdst_World* world = Keep(WOR_World_Load(kWorldKey, nullptr, false));
  LOA_EndSpeedMode();
  ASSERT_NE(world, nullptr);
  EXPECT_STREQ(world->sz_Name, "Forest");
  EXPECT_EQ(world->ul_WorldWord, 5u);
  EXPECT_EQ(world->l_SizeThreshold, 17);
  EXPECT_FLOAT_EQ(world->dst_View[0].f_FieldOfView, 0.5f);
  ASSERT_EQ(WOR_World_ObjectCount(world), 2u);
  // The stream's list names B before A, and the world keeps that order.
  EXPECT_EQ(WOR_World_GetObject(world, 0), bObj);
  EXPECT_EQ(WOR_World_GetObject(world, 1), a);
}

TEST_F(WorldLoad, ObjectKeysOfExtraRecordsBecomeAddresses) {
  BigFileBuilder b;
  b.AddFile(kObjKeyA, bigtest::Text("object A"));
  b.AddFile(kObjKeyB, bigtest::Text("object B"));
  Open(b);
  OBJ_tdst_GameObject* target = Registered(kObjKeyA, OBJ_C_IdentityFlag_BaseObject);
  constexpr u32 kExtra = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                         OBJ_C_IdentityFlag_ExtraData;
  OBJ_tdst_GameObject* holder = Object(kExtra);
  // Differs from the holder only in the generated flag, which makes the pass leave its keys as
  // they are.
  OBJ_tdst_GameObject* generated = Object(kExtra | OBJ_C_IdentityFlag_Generated);
  for (OBJ_tdst_GameObject* o : {holder, generated}) {
    auto* extra = static_cast<OBJ_tdst_ExtraData*>(
        Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(OBJ_tdst_ExtraData)));
    // Clears the whole record, so the tail words that are not set below hold no key.
    std::memset(extra, 0, sizeof(*extra));
    // A loaded key, a key of the bigfile not loaded, and a key nowhere.
    extra->aul_Tail[0] = kObjKeyA;
    extra->aul_Tail[1] = kObjKeyB;
    extra->aul_Tail[2] = 0x7777;
    o->pst_Behaviour->pst_ExtraData = extra;
  }
  WOR_tdst_World* w = Container();
  WOR_AddToAllObjects(w, holder);
  WOR_AddToAllObjects(w, generated);
  WOR_ResolveObjectKeys(w);
  // Only the key with a loaded object is replaced, by the object's address as a word. The other
  // two keep their key values: the pass neither loads the missing object nor stops on an unknown
  // key.
  EXPECT_EQ(holder->pst_Behaviour->pst_ExtraData->aul_Tail[0], plat::PtrToWord(target));
  EXPECT_EQ(holder->pst_Behaviour->pst_ExtraData->aul_Tail[1], kObjKeyB);
  EXPECT_EQ(holder->pst_Behaviour->pst_ExtraData->aul_Tail[2], 0x7777u);
  // Bit 0x02 records that this object's keys have been resolved. A later pass skips it, which
  // matters because the words may by then hold addresses that must not be read as keys.
  EXPECT_TRUE(holder->uc_Kind & 0x02);
  EXPECT_EQ(generated->pst_Behaviour->pst_ExtraData->aul_Tail[0], kObjKeyA);
  // Done once: a second pass leaves the addresses alone.
  holder->pst_Behaviour->pst_ExtraData->aul_Tail[3] = kObjKeyA;
  WOR_ResolveObjectKeys(w);
  EXPECT_EQ(holder->pst_Behaviour->pst_ExtraData->aul_Tail[3], kObjKeyA);
}

TEST_F(WorldLoad, TemporaryVisualReferencesAreCleared) {
  OBJ_tdst_GameObject* a = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  OBJ_tdst_GameObject* other = Object(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(a);
  ASSERT_NE(v, nullptr);
  v->pst_RefObject1 = other;
  v->pst_RefObject2 = other;
  // Bit 0x20 marks the second link alone as temporary. The first has no 0x10 mark, so it must
  // survive the clearing.
  v->uc_VisualFlags = 0x20;
  WOR_tdst_World* w = Container();
  WOR_AddToAllObjects(w, a);
  WOR_ClearTemporaryRefs(w);
  EXPECT_EQ(v->pst_RefObject1.get(), other);
  EXPECT_EQ(v->pst_RefObject2.get(), nullptr);
}

// A world-list load first clears the links scripts set (0x10: the first
// link, 0x20: the second) on the visuals and animation parts of the
// world's objects, with their marks; links from the data stay.
TEST_F(WorldLoad, ScriptSetVisualLinksAreClearedWithTheirMarks) {
  OBJ_tdst_GameObject* a = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  OBJ_tdst_GameObject* b = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims);
  OBJ_tdst_GameObject* other = Object(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(a);
  ANI_tdst_Anim* anim = OBJ_pst_GetAnim(b);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(anim, nullptr);
  struct Case {
    u8 flags;
    // Whether each link is expected to survive the clearing.
    bool first, second;
  };
  WOR_tdst_World* w = Container();
  WOR_AddToAllObjects(w, a);
  WOR_AddToAllObjects(w, b);
  // The cases cover no mark, each mark alone, both together and other bits only. With 0x35 both
  // links go and the flags become 0x05; with 0x48 neither mark is set, so links and flags stay as
  // they were.
  for (const Case& c : {Case{0x00, true, true}, Case{0x10, false, true}, Case{0x20, true, false},
                        Case{0x30 | 0x05, false, false}, Case{0x48, true, true}}) {
    SCOPED_TRACE(c.flags);
    // Set again for every case, since the case before may have cleared them.
    v->pst_RefObject1 = v->pst_RefObject2 = anim->pst_RefObject1 = anim->pst_RefObject2 = other;
    v->uc_VisualFlags = anim->uc_DisplayFlags = c.flags;
    WOR_ClearVisualLinks(w);
    // The visual and the animation part carry the same flags, so one set of expectations is
    // checked against both.
    for (auto [link1, link2, flags] : {std::tuple{v->pst_RefObject1.get(), v->pst_RefObject2.get(), v->uc_VisualFlags},
                                       std::tuple{anim->pst_RefObject1.get(), anim->pst_RefObject2.get(),
                                                  anim->uc_DisplayFlags}}) {
      EXPECT_EQ(link1, c.first ? other : nullptr);
      EXPECT_EQ(link2, c.second ? other : nullptr);
      EXPECT_EQ(flags, c.flags & ~0x30);
    }
  }
  // A null world has to be accepted without any effect, for a call made when there is no current
  // world.
  WOR_ClearVisualLinks(nullptr);
  // The last case leaves the links in place, so they are cleared by hand before TearDown removes
  // the objects they join.
  v->pst_RefObject1 = v->pst_RefObject2 = anim->pst_RefObject1 = anim->pst_RefObject2 = nullptr;
}

TEST_F(WorldLoad, TemporaryAnimationReferencesAreClearedAndItsHandleReleased) {
  OBJ_tdst_GameObject* a = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims);
  OBJ_tdst_GameObject* other = Object(OBJ_C_IdentityFlag_BaseObject);
  ANI_tdst_Anim* anim = OBJ_pst_GetAnim(a);
  ASSERT_NE(anim, nullptr);
  anim->pst_RefObject1 = other;
  anim->pst_RefObject2 = other;
  // The mirror of the visual's case: 0x10 marks the first link, so that one goes and the second
  // stays.
  anim->uc_DisplayFlags = 0x10;
  // Handles may already be in use elsewhere, so the count is compared with this starting value and
  // not with zero. It must rise by one with the new handle and come back once the references are
  // cleared.
  const i32 handles = LOA_HandlesInUse();
  anim->h_Handle = LOA_HandleFromAddress(other);
  ASSERT_EQ(LOA_HandlesInUse(), handles + 1);
  WOR_tdst_World* w = Container();
  WOR_AddToAllObjects(w, a);
  WOR_ClearTemporaryRefs(w);
  EXPECT_EQ(anim->pst_RefObject1.get(), nullptr);
  EXPECT_EQ(anim->pst_RefObject2.get(), other);
  EXPECT_EQ(anim->h_Handle.get(), nullptr);
  EXPECT_EQ(LOA_HandlesInUse(), handles);
}

// Objects of the list load through the object-file loader; a child's father
// is marked as a father when the child is activated in the container.
TEST_F(WorldLoad, ObjectFilesLoadAndActivateInTheContainer) {
  gaotool::Gao father;
  father.identity = OBJ_C_IdentityFlag_BaseObject;
  father.name = "father";
  father.matrix = gaotool::Matrix::Translation(1, 2, 3);
  gaotool::Gao child;
  child.identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy;
  child.name = "child";
  child.fatherKey = kObjKeyA;
  BigFileBuilder b;
  b.AddFile(kWorldKey, ToBig(worldtool::Wow(Basic())));
  // The child stands before its father in the list, so its father key names an object that the
  // list has not reached yet. The link must still end at the same object that the list then adds.
  b.AddFile(kListKey, ToBig(KeyList({kObjKeyB, kObjKeyA})));
  b.AddFile(kObjKeyA, gaotool::WriteGao(father));
  b.AddFile(kObjKeyB, gaotool::WriteGao(child));
  Open(b);
  WOR_tdst_World* container = Container();
  ASSERT_EQ(WOR_World_Load(kWorldKey, container, false), container);
  ASSERT_EQ(WOR_World_ObjectCount(container), 2u);
  OBJ_tdst_GameObject* c = WOR_World_GetObject(container, 0);
  OBJ_tdst_GameObject* f = WOR_World_GetObject(container, 1);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(f, nullptr);
  // These objects were made by the loader, not by Object, so they are handed to the fixture here.
  // TearDown turns background loading off, and freeing the container then leaves them to be
  // removed one by one.
  objects_.push_back(c);
  objects_.push_back(f);
  EXPECT_EQ(OBJ_pst_GetHierarchy(c)->pst_Father.get(), f);
  EXPECT_EQ(f->pst_Matrix->T.z, 3.0f);
  EXPECT_TRUE(f->ul_StatusFlags & OBJ_C_StatusFlag_Father);
  EXPECT_TRUE(InTable(&container->st_HierarchyObjects, c));
  for (OBJ_tdst_GameObject* o : {c, f}) {
    EXPECT_TRUE(InTable(&container->st_ActiveObjects, o));
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Ready);
  }
}

}  // namespace

}  // namespace world_load_test
