// The modifier core: chains read from object data, duplication, lookup,
// and the passes that run the type table's operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/lod/lod.h"
#include "mdf/mdf_writer.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_types.h"

namespace mdf_core_test {

using mdftool::Bytes;
using mdftool::Record;

// What the recording operations saw, in order.
std::vector<std::string> g_calls;

std::string Tag(const char* what, MDF_tdst_Modifier* m, void* argument) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%u:%p", what, static_cast<unsigned>(m->ul_Flags & 0xFF), argument);
  return buffer;
}
void RecApply(MDF_tdst_Modifier* m, void* a) { g_calls.push_back(Tag("A", m, a)); }
void RecUnapply(MDF_tdst_Modifier* m, void* a) { g_calls.push_back(Tag("U", m, a)); }
void RecReinit(MDF_tdst_Modifier* m) { g_calls.push_back(Tag("R", m, nullptr)); }
void RecList(MDF_tdst_Modifier* m, u8* used) { used[m->ul_Flags & 0xFF] = 1; }

class MdfCore : public ::testing::Test {
 protected:
  void SetUp() override {
    MDF_InitTypes();
    LOA_gb_BigEndianData = 0;
    g_calls.clear();
  }
  void TearDown() override {
    for (auto& [id, row] : saved_) MDF_gast_Types[id] = row;
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    LOA_gb_BigEndianData = 0;
    GDI_gpst_CurrentDisplayData = nullptr;
  }

  OBJ_tdst_GameObject* Object(u32 identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
    OBJ_EnsureBehaviourParts(o);
    objects_.push_back(o);
    return o;
  }
  MDF_tdst_Modifier* First(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Modifiers.get(); }
  std::vector<MDF_tdst_Modifier*> List(OBJ_tdst_GameObject* o) {
    std::vector<MDF_tdst_Modifier*> v;
    for (MDF_tdst_Modifier* m = First(o); m; m = m->pst_Next.get()) v.push_back(m);
    return v;
  }
  // Reads the bytes as a chain into the object's list; *bad tells whether
  // the cursor came back bad.
  u32 Read(OBJ_tdst_GameObject* o, Bytes bytes, bool* bad = nullptr, i32 bChain = 1) {
    buffer_ = static_cast<u8*>(MEM_AllocZeroed(static_cast<u32>(bytes.size()) + 1));
    std::memcpy(buffer_, bytes.data(), bytes.size());
    LOA_tdst_Cursor c{buffer_, buffer_ + bytes.size(), false};
    const u32 used = MDF_LoadModifierChain(&o->pst_Behaviour->pst_Modifiers, &c, bChain, o);
    if (bad) *bad = c.b_Bad;
    MEM_Free(buffer_);
    return used;
  }
  // Puts recording operations on a row for the test; the row comes back
  // after it. Null slots stay null where the row has none.
  void Record(u32 id, bool unapply = true) {
    saved_.push_back({id, MDF_gast_Types[id]});
    MDF_tdst_Type& row = MDF_gast_Types[id];
    row.pfn_Apply = RecApply;
    row.pfn_Unapply = unapply ? RecUnapply : nullptr;
    row.pfn_Reinit = RecReinit;
    row.pfn_ListTextures = RecList;
  }
  // A modifier of the type appended to the object's list, with a number in
  // the low flag byte that the recorders print.
  MDF_tdst_Modifier* Add(OBJ_tdst_GameObject* o, u32 type, u32 flags) {
    MDF_tdst_Modifier* m = MDF_CreateModifier(o, type, nullptr);
    m->ul_Flags = flags;
    P32<MDF_tdst_Modifier>* slot = &o->pst_Behaviour->pst_Modifiers;
    MDF_tdst_Modifier* prev = nullptr;
    while (*slot) {
      prev = slot->get();
      slot = &slot->get()->pst_Next;
    }
    *slot = m;
    m->pst_Prev = prev;
    return m;
  }

  std::vector<OBJ_tdst_GameObject*> objects_;
  std::vector<std::pair<u32, MDF_tdst_Type>> saved_;
  u8* buffer_ = nullptr;
};

std::string P(const void* p) {
  char b[32];
  std::snprintf(b, sizeof b, "%p", p);
  return b;
}

// ---------------------------------------------------------------------------
// The type table.

// Every row carries its own id, and the operations the core calls without
// a test are there; the rows whose Unapply is null are 21 and 36 only.
TEST_F(MdfCore, EveryRowHasItsIdAndItsFourOperations) {
  for (u32 id = 0; id < MDF_C_NbTypes; ++id) {
    const MDF_tdst_Type& row = MDF_gast_Types[id];
    EXPECT_EQ(row.ul_Id, id);
    EXPECT_NE(row.pfn_Create, nullptr) << id;
    EXPECT_NE(row.pfn_Destroy, nullptr) << id;
    EXPECT_NE(row.pfn_Apply, nullptr) << id;
    EXPECT_NE(row.pfn_Load, nullptr) << id;
    EXPECT_EQ(row.pfn_Unapply == nullptr, id == 21 || id == 36) << id;
  }
}

// A list made by hand that closes on itself: the walks stop.
TEST_F(MdfCore, AListThatClosesOnItselfEndsTheWalks) {
  Record(3);
  OBJ_tdst_GameObject* o = Object();
  MDF_tdst_Modifier* a = Add(o, 3, 1);
  MDF_tdst_Modifier* b = Add(o, 3, 2);
  b->pst_Next = a;
  MDF_ReinitObjectModifiers(o);
  EXPECT_EQ(g_calls.size(), static_cast<size_t>(MDF_C_MaxListWalk));
  b->pst_Next = nullptr;
}

// ---------------------------------------------------------------------------
// Loading.

TEST_F(MdfCore, AChainLoadsInOrderWithOnlyTheInactiveBitOfItsFlags) {
  OBJ_tdst_GameObject* o = Object();
  const Bytes knee = mdftool::KneeData(1, 2, 3.0f, 4.0f, 5, 0x10 | 0x40 | 0x20);
  const Bytes chain = mdftool::WriteClosedChain(
      {{3, 0x02000000u | 0x1234u, knee}, {25, 0x01000000u, mdftool::ReachData(7, 0.5f)}, {3, 0, knee}});
  bool bad = true;
  // The end word is not counted: the object reader steps over it itself.
  EXPECT_EQ(Read(o, chain, &bad), chain.size() - 4);
  EXPECT_FALSE(bad);
  const std::vector<MDF_tdst_Modifier*> l = List(o);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(MDF_GetTypeId(l[0]), 3);
  EXPECT_EQ(MDF_GetTypeId(l[1]), 25);
  EXPECT_EQ(l[0]->ul_Flags, MDF_C_Flag_DisplayTime | MDF_C_Flag_Inactive);
  EXPECT_EQ(l[1]->ul_Flags, MDF_C_Flag_DisplayTime);
  EXPECT_EQ(l[2]->ul_Flags, MDF_C_Flag_DisplayTime);
  EXPECT_EQ(l[0]->pst_Prev.get(), nullptr);
  EXPECT_EQ(l[2]->pst_Prev.get(), l[1]);
  for (MDF_tdst_Modifier* m : l) EXPECT_EQ(m->pst_Owner.get(), o);
  auto* k = static_cast<MDF_tdst_IKKnee*>(l[0]->p_Data.get());
  EXPECT_EQ(k->pst_Root.word(), 1u);  // group indices stay indices
  EXPECT_EQ(k->pst_End.word(), 2u);
  EXPECT_EQ(k->pst_Other.word(), 5u);
  EXPECT_FLOAT_EQ(k->f_Length1, 3.0f);
  EXPECT_FLOAT_EQ(k->f_Length2, 4.0f);
  EXPECT_EQ(k->ul_Flags, 0x30u);  // the measured bit is dropped
  auto* r = static_cast<MDF_tdst_IKChain*>(l[1]->p_Data.get());
  EXPECT_EQ(r->ul_Extra, 7u);
  EXPECT_FLOAT_EQ(r->f_Reach, 0.5f);
  EXPECT_EQ(r->pst_End.get(), nullptr);
}

// Written by hand from the record table: a reach chain (type 25) alone,
// big-endian, then the end word and a word of whatever follows.
TEST_F(MdfCore, AHandWrittenBigEndianRecord) {
  OBJ_tdst_GameObject* o = Object();
  const Bytes chain = {0, 0, 0, 25,           0x02, 0, 0, 0,  // type, inactive
                       9, 9, 9, 9,            9, 9, 9, 9,     // not read
                       0, 0, 0, 5,            0x3F, 0x40, 0, 0,  // extra 5, reach 0.75
                       0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
  LOA_gb_BigEndianData = 1;
  bool bad = true;
  EXPECT_EQ(Read(o, chain, &bad), 24u);
  EXPECT_FALSE(bad);
  ASSERT_EQ(List(o).size(), 1u);
  EXPECT_EQ(First(o)->ul_Flags, MDF_C_Flag_Inactive | MDF_C_Flag_DisplayTime);
  auto* r = static_cast<MDF_tdst_IKChain*>(First(o)->p_Data.get());
  EXPECT_EQ(r->ul_Extra, 5u);
  EXPECT_FLOAT_EQ(r->f_Reach, 0.75f);
}

// Chains the reader refuses: the modifiers read before the fault are
// destroyed with it, and an error line names the object and the type.
TEST_F(MdfCore, BadChains) {
  const Bytes reach = mdftool::ReachData(0, 1.0f);
  Bytes truncated = mdftool::WriteChain({{25, 0, reach}, {25, 0, reach}});
  truncated.resize(truncated.size() - 3);
  const Bytes noEnd = mdftool::WriteChain({{25, 0, reach}});
  struct Case {
    const char* name;
    Bytes bytes;
    size_t modifiers;
    bool bad;
  } cases[] = {
      {"only the end word", mdftool::WriteClosedChain({}), 0, false},
      {"type past the table", mdftool::WriteClosedChain({{25, 0, reach}, {37, 0, {}}}), 0, true},
      {"type whose data cannot be read yet", mdftool::WriteClosedChain({{25, 0, reach}, {17, 0, {}}}), 0, true},
      {"data cut short", truncated, 0, true},
      {"no end word after the record", noEnd, 0, true},
      {"a record header cut short", Bytes{25, 0, 0}, 0, true},
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Object();
    bool bad = false;
    const u32 used = Read(o, c.bytes, &bad);
    EXPECT_EQ(bad, c.bad) << c.name;
    EXPECT_EQ(List(o).size(), c.modifiers) << c.name;
    EXPECT_LE(used, c.bytes.size()) << c.name;
  }
}

// A refused chain frees its records during the load: the references they
// asked the loader for (a knee's bones) must not be written into them later.
TEST_F(MdfCore, ARefusedChainsReferencesLandNowhere) {
  const Bytes knee = mdftool::KneeData(0x11000001u, 0x11000002u, 1.0f, 1.0f, 0xFFFFFFFFu, 0);
  OBJ_tdst_GameObject* o = Object();
  const i32 before = LOA_gi_WriteRequest;
  bool bad = false;
  Read(o, mdftool::WriteClosedChain({{3, 0, knee}, {37, 0, {}}}), &bad);
  EXPECT_TRUE(bad);
  EXPECT_TRUE(List(o).empty());
  ASSERT_NE(LOA_gi_WriteRequest, before) << "the knee asked for its bones";
  for (i32 i = before; i != LOA_gi_WriteRequest; i = (i + 1) % LOA_kRequestRing)
    EXPECT_EQ(LOA_gast_Requests[i].ppv_Out, nullptr) << i;
  LOA_gi_ReadRequest = LOA_gi_WriteRequest;
}

TEST_F(MdfCore, OneRecordWithoutTheChainFlag) {
  OBJ_tdst_GameObject* o = Object();
  const Bytes chain = mdftool::WriteClosedChain({{25, 0, mdftool::ReachData(0, 1)}, {25, 0, mdftool::ReachData(0, 1)}});
  EXPECT_EQ(Read(o, chain, nullptr, 0), 24u);
  EXPECT_EQ(List(o).size(), 1u);
}

// ---------------------------------------------------------------------------
// Duplication and lookup.

TEST_F(MdfCore, DuplicationReplacesTheListWithCopiesOfTypeAndData) {
  OBJ_tdst_GameObject* source = Object();
  const Bytes chain = mdftool::WriteClosedChain(
      {{25, MDF_C_Flag_Inactive, mdftool::ReachData(3, 0.25f)}, {3, 0, mdftool::KneeData(4, 5, 6, 7, 8, 0x10)}});
  Read(source, chain);
  OBJ_tdst_GameObject* target = Object();
  Add(target, 3, 0);
  MDF_DuplicateModifiers(target, First(source));
  const std::vector<MDF_tdst_Modifier*> l = List(target);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(MDF_GetTypeId(l[0]), 25);
  EXPECT_EQ(MDF_GetTypeId(l[1]), 3);
  EXPECT_EQ(l[1]->pst_Prev.get(), l[0]);
  EXPECT_EQ(l[0]->pst_Owner.get(), target);
  // Flags are not copied: only what Create sets.
  EXPECT_EQ(l[0]->ul_Flags, MDF_C_Flag_DisplayTime);
  // Every copy owns a copy of the data.
  EXPECT_NE(l[0]->p_Data.get(), First(source)->p_Data.get());
  EXPECT_FLOAT_EQ(static_cast<MDF_tdst_IKChain*>(l[0]->p_Data.get())->f_Reach, 0.25f);
  EXPECT_FLOAT_EQ(static_cast<MDF_tdst_IKKnee*>(l[1]->p_Data.get())->f_Length2, 7.0f);
  // A null source empties the list.
  MDF_DuplicateModifiers(target, nullptr);
  EXPECT_EQ(First(target), nullptr);
  // No behaviour part: nothing happens.
  OBJ_tdst_GameObject* bare = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  MDF_DuplicateModifiers(bare, First(source));
  EXPECT_EQ(bare->pst_Behaviour.get(), nullptr);
  OBJ_GameObject_Remove(bare, 0);
}

TEST_F(MdfCore, LookupByRankCountsOnlyTheAskedType) {
  OBJ_tdst_GameObject* o = Object();
  MDF_tdst_Modifier* a = Add(o, 3, 0);
  Add(o, 25, 0);
  MDF_tdst_Modifier* b = Add(o, 3, 0);
  Add(o, 25, 0);
  MDF_tdst_Modifier* c = Add(o, 3, 0);
  EXPECT_EQ(MDF_FindModifier(o, 3, true, 0), a);
  EXPECT_EQ(MDF_FindModifier(o, 3, true, 1), b);
  EXPECT_EQ(MDF_FindModifier(o, 3, true, 2), c);
  EXPECT_EQ(MDF_FindModifier(o, 3, true, 3), nullptr);
  EXPECT_EQ(MDF_FindModifier(o, 7, true, 0), nullptr);
  OBJ_tdst_GameObject* bare = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  EXPECT_EQ(MDF_FindModifier(bare, 3, true, 0), nullptr);
  OBJ_GameObject_Remove(bare, 0);
}

TEST_F(MdfCore, LookupByDataIdIsForTypeTwentyThreeOnly) {
  OBJ_tdst_GameObject* o = Object();
  MDF_tdst_Modifier* m[2] = {Add(o, 23, 0), Add(o, 23, 0)};
  static_cast<MDF_tdst_Overlay*>(m[0]->p_Data.get())->ul_DataId = 11;
  static_cast<MDF_tdst_Overlay*>(m[1]->p_Data.get())->ul_DataId = 12;
  EXPECT_EQ(MDF_FindModifier(o, 23, false, 12), m[1]);
  EXPECT_EQ(MDF_FindModifier(o, 23, false, 11), m[0]);
  EXPECT_EQ(MDF_FindModifier(o, 23, false, 13), nullptr);
  Add(o, 3, 0);
  EXPECT_EXIT(MDF_FindModifier(o, 3, false, 0), ::testing::ExitedWithCode(255),
              "Modifier Type is Not Implemented for multiple instance");
}

TEST_F(MdfCore, UnlinkingTheFirstAndAMiddleModifier) {
  OBJ_tdst_GameObject* o = Object();
  MDF_tdst_Modifier* a = Add(o, 3, 0);
  MDF_tdst_Modifier* b = Add(o, 3, 0);
  MDF_tdst_Modifier* c = Add(o, 3, 0);
  MDF_UnlinkModifier(o, b);
  EXPECT_EQ(a->pst_Next.get(), c);
  EXPECT_EQ(c->pst_Prev.get(), a);
  EXPECT_EQ(b->pst_Next.get(), c);  // keeps its own links
  MDF_UnlinkModifier(o, a);
  EXPECT_EQ(First(o), c);
  EXPECT_EQ(c->pst_Prev.get(), nullptr);
  MDF_Modifier_Delete(a);
  MDF_Modifier_Delete(b);
}

// ---------------------------------------------------------------------------
// Passes.

// Geometry-time passes: modifiers without pass flags (inactive ones have
// one), head first in both directions, with the visual's graphic object.
TEST_F(MdfCore, GeometryPassesRunModifiersWithoutPassFlagsHeadFirst) {
  Record(3);
  Record(21, false);  // no Unapply: skipped there
  OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                  OBJ_C_IdentityFlag_Visu);
  GRO_tdst_Object* graphic = static_cast<GRO_tdst_Object*>(MEM_AllocZeroed(sizeof(GRO_tdst_Object)));
  OBJ_pst_GetVisual(o)->pst_GraphicObject = graphic;
  Add(o, 3, 1);
  Add(o, 3, 2 | MDF_C_Flag_DisplayTime);
  Add(o, 21, 3);
  Add(o, 3, 4 | MDF_C_Flag_Inactive);
  Add(o, 3, 5);
  MDF_ApplyGeometryModifiers(o);
  MDF_UnapplyGeometryModifiers(o);
  const std::string g = P(graphic);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A1:" + g, "A3:" + g, "A5:" + g, "U1:" + g, "U5:" + g}));
  OBJ_pst_GetVisual(o)->pst_GraphicObject = nullptr;
  MEM_Free(graphic);
}

// A visual whose graphic object is a level-of-detail switch (graphic
// type 8): the geometry passes hand over the object it wraps, the display
// passes the switch itself.
TEST_F(MdfCore, GeometryPassesGiveTheWrappedObjectOfALevelSwitch) {
  GRO_InitTypeTable();
  Record(3);
  OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                  OBJ_C_IdentityFlag_Visu);
  auto* level = static_cast<GRO_tdst_Object*>(MEM_AllocZeroed(sizeof(GRO_tdst_Object)));
  auto* lod = static_cast<GRO_tdst_LODObject*>(MEM_AllocZeroed(sizeof(GRO_tdst_LODObject)));
  lod->st_Header.pst_Type = &GRO_gast_TypeTable[GRO_Cl_LODSwitch];
  lod->apst_Level[0] = level;
  OBJ_pst_GetVisual(o)->pst_GraphicObject = &lod->st_Header;
  Add(o, 3, 1);
  Add(o, 3, 2 | MDF_C_Flag_DisplayTime);
  MDF_ApplyGeometryModifiers(o);
  MDF_UnapplyGeometryModifiers(o);
  MDF_ApplyFlaggedModifiers(o, MDF_C_Flag_DisplayTime);
  MDF_UnapplyDisplayModifiers(o);
  const std::string w = P(level), l = P(lod);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A1:" + w, "U1:" + w, "A2:" + l, "U2:" + w}));
  OBJ_pst_GetVisual(o)->pst_GraphicObject = nullptr;
  MEM_Free(lod);
  MEM_Free(level);
}

// Display-time passes: the mask's active modifiers, the current object set
// for each; the Unapply of every active display-time modifier.
TEST_F(MdfCore, DisplayPassesSetTheCurrentObject) {
  Record(3);
  auto* dd = static_cast<GDI_tdst_DisplayData*>(MEM_AllocZeroed(sizeof(GDI_tdst_DisplayData)));
  GDI_gpst_CurrentDisplayData = dd;
  OBJ_tdst_GameObject* o = Object();
  Add(o, 3, 1 | MDF_C_Flag_DisplayTime);
  Add(o, 3, 2 | MDF_C_Flag_WorldPass);
  Add(o, 3, 3 | MDF_C_Flag_DisplayTime | MDF_C_Flag_Inactive);
  Add(o, 3, 4);
  Add(o, 3, 5 | MDF_C_Flag_DisplayTime | MDF_C_Flag_ObjectDeactivated);  // not tested by the passes
  MDF_ApplyFlaggedModifiers(o, 0x9000000);
  EXPECT_EQ(dd->pst_CurrentObject, o);
  MDF_UnapplyDisplayModifiers(o);
  // No body part: the argument is null.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A1:(nil)", "A2:(nil)", "A5:(nil)", "U1:(nil)", "U5:(nil)"}));
  GDI_gpst_CurrentDisplayData = nullptr;
  MEM_Free(dd);
}

// Frame passes over a table of objects: empty and free slots are passed
// over, the owner is the argument, a null Unapply is skipped.
TEST_F(MdfCore, FramePassesWalkTheTableWithTheObjectAsArgument) {
  Record(3);
  Record(36, false);
  OBJ_tdst_GameObject* a = Object();
  OBJ_tdst_GameObject* b = Object();
  Add(a, 3, 1 | MDF_C_Flag_FrameStartEnd);
  Add(a, 3, 2);
  Add(a, 36, 3 | MDF_C_Flag_FrameStartEnd);
  Add(b, 3, 4 | MDF_C_Flag_FrameStartEnd | MDF_C_Flag_Inactive);
  Add(b, 3, 5 | MDF_C_Flag_FrameStartEnd);
  TAB_tdst_Table table{};
  TAB_KeyTable_Create(&table, 8, 0.1f);
  TAB_KeyTable_Add(&table, plat::PtrToWord(a), 0);
  TAB_KeyTable_Add(&table, 0x11, 0);  // a slot marked free
  TAB_KeyTable_Add(&table, plat::PtrToWord(b), 0);
  b->ul_StatusFlags |= 0x4;  // not tested by the frame passes
  MDF_ApplyFrameStartModifiers(&table);
  MDF_UnapplyFrameEndModifiers(&table);
  const std::string pa = P(a), pb = P(b);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A1:" + pa, "A3:" + pa, "A5:" + pb, "U1:" + pa, "U5:" + pb}));
  TAB_Table_Destroy(&table);
}

TEST_F(MdfCore, TheWorldPassSkipsObjectsWithStatusFour) {
  Record(3);
  auto* world = static_cast<WOR_tdst_World*>(MEM_AllocZeroed(sizeof(WOR_tdst_World)));
  TAB_KeyTable_Create(&world->st_WorldModifierObjects, 4, 0.1f);
  OBJ_tdst_GameObject* a = Object();
  OBJ_tdst_GameObject* b = Object();
  Add(a, 3, 1 | MDF_C_Flag_WorldPass);
  Add(a, 3, 2 | MDF_C_Flag_DisplayTime);
  Add(b, 3, 3 | MDF_C_Flag_WorldPass);
  b->ul_StatusFlags |= 0x4;
  TAB_KeyTable_Add(&world->st_WorldModifierObjects, plat::PtrToWord(a), 0);
  TAB_KeyTable_Add(&world->st_WorldModifierObjects, plat::PtrToWord(b), 0);
  MDF_ApplyWorldModifiers(world);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A1:(nil)"}));
  TAB_Table_Destroy(&world->st_WorldModifierObjects);
  MEM_Free(world);
}

// Reinit and the texture listing reach every modifier that has the
// operation, inactive ones included; the skeleton group reaches them too.
TEST_F(MdfCore, ReinitTexturesAndTheSkeletonGroupReachInactiveModifiers) {
  Record(3);
  OBJ_tdst_GameObject* o = Object();
  Add(o, 3, 1 | MDF_C_Flag_Inactive);
  Add(o, 25, 2);  // no Reinit, no listing
  Add(o, 3, 3);
  MDF_ReinitObjectModifiers(o);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R1:(nil)", "R3:(nil)"}));
  u8 used[8] = {};
  MDF_ListModifierTextures(First(o), used);
  EXPECT_EQ(used[1] + used[2] + used[3], 2);
  EXPECT_EQ(used[2], 0);
  g_calls.clear();
  GRP_tdst_Group* group = GRP_Create();
  MDF_SetSkeletonGroup(o, group);
  for (MDF_tdst_Modifier* m : List(o)) EXPECT_EQ(MDF_GetModifierGroup(m), group);
  EXPECT_EQ(g_calls.size(), 2u);
  MDF_SetSkeletonGroup(o, nullptr);
  GRP_FreeGroupTable(group);
}

TEST_F(MdfCore, TheGroupOfAModifierFallsBackOnItsOwners) {
  OBJ_tdst_GameObject* o = Object();
  MDF_tdst_Modifier* m = Add(o, 3, 0);
  EXPECT_EQ(MDF_GetModifierGroup(m), nullptr);
  GRP_tdst_Group* own = GRP_Create();
  GRP_tdst_Group* owners = GRP_Create();
  o->pst_Behaviour->pst_Group = owners;
  EXPECT_EQ(MDF_GetModifierGroup(m), owners);
  m->pst_Group = own;
  EXPECT_EQ(MDF_GetModifierGroup(m), own);
  o->pst_Behaviour->pst_Group = nullptr;
  GRP_FreeGroupTable(own);
  GRP_FreeGroupTable(owners);
}

// Deactivation marks the modifiers of the object and, with bones, of its
// skeleton's bones.
TEST_F(MdfCore, DeactivationReachesTheBones) {
  OBJ_tdst_GameObject* o =
      Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Anims);
  OBJ_tdst_GameObject* bone = Object();
  GRP_tdst_Group* skeleton = GRP_Create();
  GRP_AddObject(skeleton, bone);
  OBJ_pst_GetAnim(o)->pst_Skeleton = skeleton;
  // Other flag bits (1 and 2 here) stay as they are.
  MDF_tdst_Modifier* mine = Add(o, 3, 1);
  MDF_tdst_Modifier* boneOne = Add(bone, 3, 2);
  MDF_SetObjectDeactivated(o, 0);
  EXPECT_EQ(mine->ul_Flags, 1u | MDF_C_Flag_ObjectDeactivated);
  EXPECT_EQ(boneOne->ul_Flags, 2u);
  MDF_SetObjectDeactivated(o, 1);
  EXPECT_EQ(boneOne->ul_Flags, 2u | MDF_C_Flag_ObjectDeactivated);
  // Clearing without the bones leaves theirs.
  MDF_ClearObjectDeactivated(o, 0);
  EXPECT_EQ(mine->ul_Flags, 1u);
  EXPECT_EQ(boneOne->ul_Flags, 2u | MDF_C_Flag_ObjectDeactivated);
  MDF_SetObjectDeactivated(o, 0);
  MDF_ClearObjectDeactivated(o, 1);
  EXPECT_EQ(mine->ul_Flags, 1u);
  EXPECT_EQ(boneOne->ul_Flags, 2u);
  OBJ_pst_GetAnim(o)->pst_Skeleton = nullptr;
  GRP_FreeGroupTable(skeleton);
}

// ---------------------------------------------------------------------------
// Shared helpers.

TEST_F(MdfCore, NoiseIsZeroAtWholeNumbersAndTheZeroVectorStaysZero) {
  MATH_InitModule();
  for (float x : {-3.0f, 0.0f, 1.0f, 17.0f, 250.0f}) EXPECT_EQ(MATH_PerlinNoise1D(&MATH_gst_PerlinNoise, x), 0.0f) << x;
  bool moved = false;
  for (float x = 0.05f; x < 3.0f; x += 0.1f) moved |= MATH_PerlinNoise1D(&MATH_gst_PerlinNoise, x) != 0.0f;
  EXPECT_TRUE(moved);
  // Positions of no number or past the integers' range give 0.
  for (float x : {std::nanf(""), INFINITY, -INFINITY, 3e9f, -3e9f}) {
    EXPECT_EQ(MATH_PerlinNoise1D(&MATH_gst_PerlinNoise, x), 0.0f) << x;
    EXPECT_EQ(MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, std::array<float, 2>{x, 0.5f}.data()), 0.0f) << x;
    EXPECT_EQ(MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, std::array<float, 2>{0.5f, x}.data()), 0.0f) << x;
  }
  MATH_tdst_Vector out{9, 9, 9};
  const MATH_tdst_Vector zero{0.0f, -0.0f, 0.0f};
  MATH_NormalizeVectorOrZero(&out, &zero);
  EXPECT_EQ(std::bit_cast<u32>(out.y), 0u);
  EXPECT_EQ(out.x + out.z, 0.0f);
  const MATH_tdst_Vector v{0, 3, 4};
  MATH_NormalizeVectorOrZero(&out, &v);
  EXPECT_NEAR(out.z, 0.8f, 1e-6f);
}

// The 2-D noise: 0 on the lattice, the same every 256 units along each
// axis, and not flat in between.
TEST_F(MdfCore, TwoDimensionalNoiseIsZeroOnTheLatticeAndRepeats) {
  MATH_InitModule();
  for (float x : {-7.0f, 0.0f, 3.0f, 255.0f})
    for (float y : {-1.0f, 0.0f, 12.0f})
      EXPECT_EQ(MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, std::array<float, 2>{x, y}.data()), 0.0f) << x << "," << y;
  bool moved = false;
  for (float x = 0.15f; x < 4.0f; x += 0.37f) {
    for (float y = 0.3f; y < 3.0f; y += 0.61f) {
      const float here[2] = {x, y}, right[2] = {x + 256.0f, y}, up[2] = {x, y + 256.0f};
      const float n = MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, here);
      EXPECT_NEAR(MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, right), n, 1e-3f);
      EXPECT_NEAR(MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, up), n, 1e-3f);
      EXPECT_LE(std::fabs(n), 1.5f);
      moved |= n != 0.0f;
    }
  }
  EXPECT_TRUE(moved);
}

// The field is continuous across the lattice lines in both directions.
TEST_F(MdfCore, TwoDimensionalNoiseIsContinuousAcrossCells) {
  MATH_InitModule();
  float jump = 0;
  for (float k : {1.0f, 2.0f, 7.0f, 100.0f}) {
    for (float t = 0.05f; t < 4.0f; t += 0.13f) {
      const float xa[2] = {k - 0.01f, t}, xb[2] = {k + 0.01f, t};
      const float ya[2] = {t, k - 0.01f}, yb[2] = {t, k + 0.01f};
      jump = std::max(jump, std::fabs(MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, xa) -
                                      MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, xb)));
      jump = std::max(jump, std::fabs(MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, ya) -
                                      MATH_PerlinNoise2D(&MATH_gst_PerlinNoise, yb)));
    }
  }
  EXPECT_LT(jump, 0.1f);
}

// The shared Destroy frees the data and leaves the pointer: the next block
// of that size is the freed one.
TEST_F(MdfCore, FreeDataFreesTheBlockAndLeavesThePointer) {
  OBJ_tdst_GameObject* o = Object();
  MDF_tdst_Modifier* m = MDF_CreateModifier(o, 3, nullptr);
  void* data = m->p_Data.get();
  ASSERT_NE(data, nullptr);
  MDF_FreeData(m);
  EXPECT_EQ(m->p_Data.get(), data);
  void* again = MEM_AllocZeroed(sizeof(MDF_tdst_IKKnee));
  EXPECT_EQ(again, data);
  MEM_Free(again);
  m->p_Data = nullptr;
  MDF_FreeData(m);  // null: nothing
  MDF_Modifier_Delete(m);
}

}  // namespace mdf_core_test
