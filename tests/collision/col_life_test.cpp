// Activation and duplication of an object's loaded collision parts.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "base/big_fixture.h"
#include "base/memory/allocator.h"
#include "col/col_writer.h"
#include "collision/col/col_res.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace col_life_test {

namespace {

using coltool::kNone;

constexpr u32 kMat = 0x42000001u;
constexpr u32 kCob = 0x42000002u;
constexpr u32 kSet = 0x42000003u;
constexpr u32 kHoleSet = 0x42000004u;
constexpr u32 kList = 0x42000005u;
constexpr u32 kZones = 0x42000006u;
constexpr u32 kZones2 = 0x42000007u;

// The tests watch these bits go when their part is missing: 0x100 belongs to the cob set, 0x200
// and 0x400 together (0x600) to the zone set. 0x2000 stays set through a reset even when the other
// three are cleared.
constexpr u32 kIdentity = 0x2000 | 0x100 | 0x200 | 0x400;

// The upper z of each box equals the zone's index, so the three zones differ in content as well as
// in position.
coltool::ZoneList ThreeZones() {
  coltool::ZoneList l;
  for (u8 i = 0; i < 3; ++i)
    l.zones.push_back({{i, 1, 0, 0}, "Z", coltool::ZoneBox({-1, -1, -1}, {1, 1, static_cast<float>(i)})});
  return l;
}

// Bit 1 of the private mask makes slot 1 index the set's own zones, while slots 0 and 2 index the
// shared list. With privateIndex 0 the slots stand for list zone 2, own zone 0 and list zone 0.
// There is one private zone, so 17 is out of range.
coltool::ZoneSet WithPrivate(u8 privateIndex) {
  coltool::ZoneSet s;
  s.listKey = kList;
  s.zones = 3;
  s.shared = 2;
  s.privates = 1;
  s.index = {2, privateIndex, 0};
  s.privateZones = {{{9, 2, 0, 0}, "P", coltool::ZoneSphere({1, 2, 3}, 7)}};
  s.privateMask = 0x2;
  // This value comes back as the zone set's activation mask, 5.
  s.first = 5;
  return s;
}

// Builds a big file with good and deliberately broken cob and zone sets, and hands out objects
// whose parts are loaded but not yet activated. Each test can therefore alter the loaded data
// before it calls COL_ActivateCollision.
class ColLifeTest : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    coltool::Cob box;
    box.materialKey = kMat;
    box.geometry = {0, 0, 0, 1, 1, 1};
    bigtool::BigFileBuilder b;
    b.AddFile(kMat, coltool::WriteGameMaterialTable({{1}}));
    b.AddFile(kCob, coltool::WriteCob(box));
    b.AddFile(kSet, coltool::WriteSingleCobSet(kCob));
    b.AddFile(kHoleSet, coltool::WriteCobSet({kCob, kNone}));
    b.AddFile(kList, coltool::WriteZoneList(ThreeZones()));
    b.AddFile(kZones, coltool::WriteZoneSet(WithPrivate(0)));
    b.AddFile(kZones2, coltool::WriteZoneSet(WithPrivate(17)));
    Open(b);
  }
  void TearDown() override {
    // Objects are removed before the base fixture is torn down, while everything it set up still
    // exists.
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    BigTest::TearDown();
  }
  // Passing kNone for a set leaves that part unloaded, yet the object still carries all the bits
  // of kIdentity. Tests that need the flags to match the parts clear them by hand.
  OBJ_tdst_GameObject* Object(u32 cobSet, u32 zoneSet) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(kIdentity);
    objects_.push_back(o);
    MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(o);
    m->T = {4, 5, 6};
    COL_tdst_CollisionParts* parts = o->pst_Behaviour->pst_Collision;
    // The loader gets the address of the pointer inside the collision parts, so the pointer is
    // filled in place once LOA_Resolve has run.
    if (cobSet != kNone) LOA_AddRequest(cobSet, reinterpret_cast<P32<void>*>(&parts->pst_Cobs), COL_LoadCobSet, 1);
    if (zoneSet != kNone) LOA_AddRequest(zoneSet, reinterpret_cast<P32<void>*>(&parts->pst_Zones), COL_LoadZoneSet, 1);
    LOA_Resolve();
    return o;
  }
  static COL_tdst_CollisionParts* Parts(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Collision; }
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(ColLifeTest, ActivationCountsCobAndMaterialReferences) {
  OBJ_tdst_GameObject* a = Object(kSet, kNone);
  OBJ_tdst_GameObject* b = Object(kNone, kNone);
  COL_ActivateCollision(a);
  COL_tdst_Cob* cob = Parts(a)->pst_Cobs->dpst_Cobs[0];
  ASSERT_NE(cob, nullptr);
  EXPECT_EQ(cob->uw_Refs, 1);
  EXPECT_EQ(cob->pst_Surfaces->ul_Refs, 1u);
  // A second object with the same cob: the table is counted once per cob.
  COL_DuplicateCobSet(b, a);
  EXPECT_EQ(cob->uw_Refs, 2);
  EXPECT_EQ(Parts(b)->pst_Cobs->dpst_Cobs[0].get(), cob);
  EXPECT_EQ(Parts(b)->pst_Cobs->uc_ActivityMask, 255);
  EXPECT_EQ(cob->pst_Surfaces->ul_Refs, 1u);
  EXPECT_TRUE(a->ul_IdentityFlags & 0x100);
  // No zone set: the zone identities go.
  EXPECT_EQ(a->ul_IdentityFlags & 0x600, 0u);
}

// The set lists one good cob and one kNone. A single hole is enough to lose the whole set: the
// flag and the object's pointer go, and the loader no longer has an address for the set's
// position.
TEST_F(ColLifeTest, ANullCobDropsTheSet) {
  OBJ_tdst_GameObject* o = Object(kHoleSet, kNone);
  COL_ActivateCollision(o);
  EXPECT_EQ(o->ul_IdentityFlags & 0x100, 0u);
  EXPECT_EQ(Parts(o)->pst_Cobs.get(), nullptr);
  EXPECT_EQ(LOA_PosToAddress(BIG_KeyToPos(kHoleSet)), LOA_NoAddress());
}

TEST_F(ColLifeTest, ZoneIndicesBecomePointers) {
  OBJ_tdst_GameObject* o = Object(kNone, kZones);
  // There is no cob set here, so the cob flag is taken off and activation has only zones to deal
  // with.
  o->ul_IdentityFlags &= ~0x100u;
  COL_ActivateCollision(o);
  COL_tdst_ZoneSet* set = Parts(o)->pst_Zones;
  COL_tdst_ZoneModel* list = set->pst_Model;
  EXPECT_EQ(o->ul_IdentityFlags & 0x600, 0x600u);
  EXPECT_EQ(list->uw_Refs, 1);
  // The reference matrix carries the object's own position, (4, 5, 6), at activation.
  EXPECT_EQ(set->pst_RefMatrix->T.y, 5.0f);
  EXPECT_EQ(plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[0]), &list->dst_Zones[2]);
  EXPECT_EQ(plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[1]), &set->dst_Own[0]);
  EXPECT_EQ(plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[2]), &list->dst_Zones[0]);

  // The copy has its own private zone (sphere geometry duplicated) at the
  // same position, the shared zones and one more list reference.
  OBJ_tdst_GameObject* c = Object(kNone, kNone);
  COL_DuplicateZoneSet(c, o);
  COL_tdst_ZoneSet* dup = Parts(c)->pst_Zones;
  ASSERT_NE(dup, nullptr);
  EXPECT_NE(dup, set);
  EXPECT_EQ(dup->pst_Model.get(), list);
  EXPECT_EQ(list->uw_Refs, 2);
  EXPECT_EQ(dup->uw_ActivationMask, 5);
  EXPECT_EQ(dup->uw_OwnMask, 0x2);
  EXPECT_NE(dup->dst_Own[0].p_Geometry.get(), set->dst_Own[0].p_Geometry.get());
  // The geometry holds the centre in words 0 to 2 and the radius in word 3, stored as an integer
  // and not as a float.
  EXPECT_EQ(static_cast<u32*>(dup->dst_Own[0].p_Geometry.get())[3], 7u);
  // Copying the slot words unchanged would leave this one pointing into the source's private
  // zones; it has to be redirected to the copy's own zone.
  EXPECT_EQ(plat::WordToPtr<COL_tdst_Zone>(dup->p_Slots[1]), &dup->dst_Own[0]);
  EXPECT_EQ(plat::WordToPtr<COL_tdst_Zone>(dup->p_Slots[0]), &list->dst_Zones[2]);
  // Object c also stands at (4, 5, 6), so a y of 0 shows that duplication takes the position of
  // neither object.
  EXPECT_EQ(dup->pst_RefMatrix->T.y, 0.0f);
}

TEST_F(ColLifeTest, BadIndexOrMissingListDropsTheZones) {
  OBJ_tdst_GameObject* o = Object(kNone, kZones2);  // index 17
  o->ul_IdentityFlags &= ~0x100u;
  COL_ActivateCollision(o);
  EXPECT_EQ(o->ul_IdentityFlags & 0x600, 0u);
  // The zone set stays attached to the object. Only the flags are lost, and the list is left with
  // no reference counted.
  EXPECT_EQ(Parts(o)->pst_Zones->pst_Model->uw_Refs, 0);

  OBJ_tdst_GameObject* n = Object(kNone, kNone);
  n->ul_IdentityFlags &= ~0x100u;
  COL_ActivateCollision(n);
  EXPECT_EQ(n->ul_IdentityFlags & 0x600, 0u);
}

// A set whose zone count differs from its list's takes the list whole.
TEST_F(ColLifeTest, CountMismatchTakesTheWholeList) {
  OBJ_tdst_GameObject* o = Object(kNone, kZones);
  o->ul_IdentityFlags &= ~0x100u;
  COL_tdst_ZoneSet* set = Parts(o)->pst_Zones;
  // The file gives 3 zones, matching the list. The change must come between loading and
  // activation, where the counts are compared.
  set->uc_NbZones = 2;
  COL_ActivateCollision(o);
  EXPECT_EQ(set->uc_NbZones, 3);
  EXPECT_EQ(set->uc_NbModelSlots, 3);
  // The file's slot order 2, own 0, 0 is given up: slot i now points at list zone i, and the
  // private zone no longer counts.
  EXPECT_EQ(set->uc_NbOwn, 0);
  EXPECT_EQ(set->uw_OwnMask, 0);
  for (u32 i = 0; i < 3; ++i)
    EXPECT_EQ(plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[i]), &set->pst_Model->dst_Zones[i]);
  EXPECT_EQ(o->ul_IdentityFlags & 0x600, 0x600u);
}

TEST_F(ColLifeTest, DetectionListAndEmptyCobSet) {
  // Starts with no identity flags, so the behaviour and the 0x2000 bit checked below must be there
  // once the detection list is created.
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0);
  objects_.push_back(o);
  COL_CreateDetectionList(o);
  ASSERT_NE(o->pst_Behaviour.get(), nullptr);
  EXPECT_TRUE(o->ul_IdentityFlags & 0x2000);
  COL_tdst_OverlapList* d = Parts(o)->pst_OverlapList;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ul_Count, 0u);
  // Byte 399 is the last of 100 four-byte pointers, so this checks that the array is zeroed to its
  // end.
  EXPECT_EQ(reinterpret_cast<u8*>(d->dpst_Objects.get())[399], 0);
  COL_tdst_CobSet* s = COL_CreateCobSet(o);
  EXPECT_EQ(s->uc_NbCobs, 0);
  EXPECT_EQ(s->uc_ActivityMask, 255);
  EXPECT_EQ(s->dpst_Cobs.get(), nullptr);
  COL_FreeDetectionList(Parts(o));
  EXPECT_EQ(Parts(o)->pst_OverlapList.get(), nullptr);
}

// A mesh cob whose vertices were moved, with its saved copy.
COL_tdst_Cob* MovedMesh() {
  auto* mesh = static_cast<COL_tdst_CobMesh*>(MEM_AllocZeroed(sizeof(COL_tdst_CobMesh)));
  mesh->ul_NbVertices = 2;
  mesh->dst_Vertices = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(2 * sizeof(MATH_tdst_Vector)));
  mesh->dst_SavedVertices = static_cast<MATH_tdst_Vector*>(MEM_AllocZeroed(2 * sizeof(MATH_tdst_Vector)));
  // Every saved component differs from the moved one, so a vertex that is not restored shows up.
  mesh->dst_SavedVertices[0] = {1, 2, 3};
  mesh->dst_SavedVertices[1] = {4, 5, 6};
  mesh->dst_Vertices[0] = {9, 9, 9};
  mesh->dst_Vertices[1] = {8, 8, 8};
  auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
  cob->uc_Type = COL_C_CobMesh;
  // The one reference stands for the cob set the caller puts this cob into.
  cob->uw_Refs = 1;
  cob->p_Shape = mesh;
  return cob;
}

TEST_F(ColLifeTest, ResetPutsTheCollisionStateBack) {
  OBJ_tdst_GameObject* o = Object(kNone, kZones);
  COL_ActivateCollision(o);
  COL_tdst_CollisionParts* parts = Parts(o);
  COL_tdst_CobSet* cobs = COL_CreateCobSet(o);
  cobs->uc_NbCobs = 1;
  cobs->uc_ActivityMask = 0;
  // Room for one entry: a P32 takes four bytes.
  cobs->dpst_Cobs = static_cast<P32<COL_tdst_Cob>*>(MEM_AllocZeroed(4));
  cobs->dpst_Cobs[0] = MovedMesh();
  COL_CreateDetectionList(o);
  parts->pst_OverlapList->ul_Count = 3;
  // Reset empties the overlap list only while this status bit is set; the end of the test clears
  // it to show the other case.
  o->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
  COL_tdst_ZoneSet* zones = parts->pst_Zones;
  ASSERT_NE(zones, nullptr);
  zones->uw_ActivationMask = 1;
  zones->uw_CrossingBits = 7;
  zones->uw_CollisionFlags = 3;
  // Moved after activation, so the reference matrix still holds (4, 5, 6) until the reset takes it
  // again.
  OBJ_pst_GetAbsoluteMatrix(o)->T = {1, 1, 1};
  o->w_BroadPhaseSlot = 12;
  // The reset has to work with no current world and still give up the broad phase slot.
  WOR_gpst_CurrentWorld = nullptr;

  COL_ResetCollision(o);
  EXPECT_EQ(o->w_BroadPhaseSlot, -1);
  EXPECT_EQ(parts->pst_OverlapList->ul_Count, 0u);
  // Every bit is set again; the 5 read from the file does not come back.
  EXPECT_EQ(zones->uw_ActivationMask, 0xFFFF);
  EXPECT_EQ(zones->uw_CrossingBits, 0);
  EXPECT_EQ(zones->uw_CollisionFlags, 3);  // the collision pass's marks stay
  EXPECT_EQ(zones->pst_RefMatrix->T.x, 1.0f);
  EXPECT_EQ(cobs->uc_ActivityMask, 255);
  auto* mesh = static_cast<COL_tdst_CobMesh*>(cobs->dpst_Cobs[0]->p_Shape.get());
  EXPECT_EQ(mesh->dst_Vertices[0].x, 1.0f);
  EXPECT_EQ(mesh->dst_Vertices[1].z, 6.0f);
  // All the parts exist this time, so no identity flag may be lost.
  EXPECT_EQ(o->ul_IdentityFlags & kIdentity, kIdentity);

  // An object that no longer detects keeps its overlap list as it is.
  o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Detection;
  parts->pst_OverlapList->ul_Count = 3;
  COL_ResetCollision(o);
  EXPECT_EQ(parts->pst_OverlapList->ul_Count, 3u);
}

TEST_F(ColLifeTest, ResetDropsFlagsWhosePartsAreMissing) {
  // The flags claim cobs and zones that were never loaded, which the reset must notice.
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(kIdentity);
  objects_.push_back(o);
  COL_ResetCollision(o);
  EXPECT_EQ(o->ul_IdentityFlags & 0x700, 0u);
  EXPECT_TRUE(o->ul_IdentityFlags & 0x2000);
  // A null object must be accepted and ignored.
  COL_ResetCollision(nullptr);
}

}  // namespace

}  // namespace col_life_test
