// The world's sort-and-sweep broad phase: pair bits, insertion, sorting with
// its tolerance, overlap lists and removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "collision/col/broad_phase.h"
#include "collision/col/col.h"
#include "collision/col/col_query.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "platform/crt.h"

namespace broad_phase_test {

namespace {

constexpr u32 kBase = OBJ_C_IdentityFlag_BaseObject;

class BroadPhase : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = WOR_World_New();
    WOR_World_Init(world_, 8, true);
    WOR_gpst_CurrentWorld = world_;
    bp_ = world_->pst_BroadPhase;
  }
  void TearDown() override {
    WOR_FreeWorld(world_);
    WOR_gpst_CurrentWorld = nullptr;
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
  }
  // A box object at a position, half sizes h; active ones keep an overlap list.
  OBJ_tdst_GameObject* Box(MATH_tdst_Vector at, MATH_tdst_Vector h, bool active = true) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(kBase);
    objects_.push_back(o);
    o->pst_Matrix->T = at;
    o->pst_BV->st_Min = {-h.x, -h.y, -h.z};
    o->pst_BV->st_Max = {h.x, h.y, h.z};
    o->ul_StatusFlags |= COL_C_StatusInBroadPhase;
    if (active) {
      COL_CreateDetectionList(o);
      o->ul_StatusFlags |= COL_C_StatusCollidesActively;
    }
    return o;
  }
  OBJ_tdst_GameObject* Ball(MATH_tdst_Vector at, float r) {
    OBJ_tdst_GameObject* o = Box(at, {1, 1, 1});
    MATH_tdst_Vector centre{0, 0, 0}, unit{1, 1, 1};
    OBJ_BV_MakeSphere(o->pst_BV.get(), &centre, r, &unit);
    return o;
  }
  OBJ_tdst_GameObject* Enter(OBJ_tdst_GameObject* o) {
    COL_BroadPhaseAddObject(o, bp_);
    return o;
  }
  static std::set<OBJ_tdst_GameObject*> Listed(OBJ_tdst_GameObject* o) {
    std::set<OBJ_tdst_GameObject*> s;
    COL_tdst_OverlapList* l = o->pst_Behaviour->pst_Collision->pst_OverlapList;
    for (u32 i = 0; i < l->ul_Count; ++i) s.insert(l->dpst_Objects[i].get());
    return s;
  }
  static u32 Count(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Collision->pst_OverlapList->ul_Count; }
  u32 Bit(u32 axis, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
    const u32 k = COL_PairBitLookup(static_cast<u32>(a->w_BroadPhaseSlot), static_cast<u32>(b->w_BroadPhaseSlot));
    return COL_PairBitTest(bp_->apst_Axis[axis]->aul_PairBits, k >> 5, k & 31);
  }

  WOR_tdst_World* world_ = nullptr;
  COL_tdst_BroadPhase* bp_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST(BroadPhaseBits, PairBitNumbersAndAccess) {
  struct Case {
    u32 a, b, bit;
  } cases[] = {{0, 1, 0}, {1, 0, 0}, {0, 1023, 1022}, {1, 2, 1023}, {1022, 1023, 523775}};
  for (const Case& c : cases) EXPECT_EQ(COL_PairBitLookup(c.a, c.b), c.bit) << c.a << "," << c.b;
  u32 bits[2] = {0, 0};
  EXPECT_EQ(COL_PairBitExchange(bits, 1, 31, 1), 0u);
  EXPECT_EQ(bits[1], 0x80000000u);
  EXPECT_EQ(COL_PairBitExchange(bits, 1, 31, 0), 1u);
  EXPECT_EQ(bits[1], 0u);
  COL_PairBitWrite(bits, 0, 3, 1);
  EXPECT_EQ(COL_PairBitTest(bits, 0, 3), 1u);
  EXPECT_EQ(COL_PairBitTest(bits, 0, 2), 0u);
}

TEST_F(BroadPhase, InsertionTakesTheLowestSlotAndClearsItsPairs) {
  OBJ_tdst_GameObject* box = OBJ_GameObject_Create(kBase);
  objects_.push_back(box);
  box->pst_Matrix->T = {10, 20, 30};
  MATH_tdst_Vector mn{-1, -2, -3}, mx{1, 2, 3};
  for (COL_tdst_BroadPhaseAxis* axis : bp_->apst_Axis) axis->aul_PairBits[0] = 0xFFFFFFFFu;
  COL_BroadPhaseInsertBox(bp_, box, &mn, &mx);
  EXPECT_EQ(bp_->uw_NbEndPoints, 2);
  EXPECT_EQ(box->w_BroadPhaseSlot, 0);
  EXPECT_EQ(bp_->apst_Slots[0], box);
  for (COL_tdst_BroadPhaseAxis* axis : bp_->apst_Axis) EXPECT_EQ(axis->aul_PairBits[0], 0u);
  const COL_tdst_EndPoint& lo = bp_->apst_Axis[1]->dst_EndPoints[0];
  const COL_tdst_EndPoint& hi = bp_->apst_Axis[1]->dst_EndPoints[1];
  EXPECT_EQ(lo.uc_Flags, 0x11);
  EXPECT_EQ(hi.uc_Flags, 0x12);
  EXPECT_FLOAT_EQ(lo.f_Value, 18.0f);
  EXPECT_FLOAT_EQ(hi.f_Value, 22.0f);
  EXPECT_EQ(lo.p_Source, &mn.y);

  OBJ_tdst_GameObject* ball = OBJ_GameObject_Create(kBase);
  objects_.push_back(ball);
  ball->pst_Matrix->T = {0, 5, 0};
  MATH_tdst_Vector centre{0, 0, 0}, unit{1, 1, 1};
  OBJ_BV_MakeSphere(ball->pst_BV.get(), &centre, 2.0f, &unit);
  COL_BroadPhaseAddObject(ball, bp_);
  EXPECT_EQ(ball->w_BroadPhaseSlot, 1);
  EXPECT_EQ(bp_->apst_Axis[1]->dst_EndPoints[2].uc_Flags, 0x09);
  EXPECT_FLOAT_EQ(bp_->apst_Axis[1]->dst_EndPoints[2].f_Value, 3.0f);
  EXPECT_FLOAT_EQ(bp_->apst_Axis[1]->dst_EndPoints[3].f_Value, 7.0f);
  // Entering an object that has a slot does nothing.
  COL_BroadPhaseAddObject(ball, bp_);
  EXPECT_EQ(bp_->uw_NbEndPoints, 4);

  world_->b_BroadPhaseDirty = 0;
  COL_BroadPhaseReset(world_);
  EXPECT_EQ(bp_->uw_NbEndPoints, 0);
  EXPECT_EQ(bp_->apst_Slots[0], nullptr);
  EXPECT_EQ(world_->b_BroadPhaseDirty, 1u);
}

TEST_F(BroadPhase, AFullBroadPhaseLeavesTheObjectOut) {
  for (int i = 0; i < 512; ++i) Enter(Box({static_cast<float>(3 * i), 0, 0}, {1, 1, 1}, false));
  EXPECT_EQ(bp_->uw_NbEndPoints, 1024);
  OBJ_tdst_GameObject* late = Box({-10, 0, 0}, {1, 1, 1}, false);
  Enter(late);
  EXPECT_EQ(late->w_BroadPhaseSlot, -1);
  EXPECT_EQ(bp_->uw_NbEndPoints, 1024);
  // Through the update of flagged objects, too.
  OBJ_tdst_GameObject* flagged = Box({-20, 0, 0}, {1, 1, 1}, false);
  TAB_KeyTable_Add(&world_->st_ActiveObjects, plat::PtrToWord(flagged), 0);
  COL_BroadPhaseUpdate(bp_, &world_->st_ActiveObjects);
  EXPECT_EQ(flagged->w_BroadPhaseSlot, -1);
  // Room again after a removal: the freed slot is reused.
  const i16 freed = objects_[7]->w_BroadPhaseSlot;
  COL_BroadPhaseRemoveObject(nullptr, world_);  // no object: nothing leaves
  EXPECT_EQ(bp_->uw_NbEndPoints, 1024);
  COL_BroadPhaseRemoveObject(objects_[7], world_);
  COL_BroadPhaseUpdate(bp_, &world_->st_ActiveObjects);
  EXPECT_EQ(flagged->w_BroadPhaseSlot, freed);
  EXPECT_EQ(bp_->uw_NbEndPoints, 1024);
}

TEST_F(BroadPhase, EndsWithinTheToleranceKeepTheirOrder) {
  // A on x [0, 1]; B starts at x 2 and moves so that its minimum passes A's
  // maximum by less, then by more, than the tolerance.
  OBJ_tdst_GameObject* a = Enter(Box({0.5f, 0, 0}, {0.5f, 1, 1}));
  OBJ_tdst_GameObject* b = Enter(Box({2.5f, 0, 0}, {0.5f, 1, 1}));
  COL_BroadPhaseSort(bp_, 0);
  EXPECT_EQ(Bit(0, a, b), 0u);
  EXPECT_EQ(Bit(1, a, b), 1u);
  EXPECT_EQ(Bit(2, a, b), 1u);
  b->pst_Matrix->T.x = 1.4995f;  // minimum 0.9995
  COL_BroadPhaseSort(bp_, 0);
  EXPECT_EQ(Bit(0, a, b), 0u);
  EXPECT_EQ(Count(a), 0u);
  EXPECT_EQ(bp_->apst_Axis[0]->dst_EndPoints[1].pst_Object, a);  // A's maximum still before B's minimum
  b->pst_Matrix->T.x = 1.498f;  // minimum 0.998
  COL_BroadPhaseSort(bp_, 0);
  EXPECT_EQ(Bit(0, a, b), 1u);
  EXPECT_EQ(Listed(a), std::set<OBJ_tdst_GameObject*>{b});
  EXPECT_EQ(Listed(b), std::set<OBJ_tdst_GameObject*>{a});
  // Moving apart again removes the pair.
  b->pst_Matrix->T.x = 5.0f;
  COL_BroadPhaseSort(bp_, 0);
  EXPECT_EQ(Bit(0, a, b), 0u);
  EXPECT_EQ(Count(a), 0u);
  EXPECT_EQ(Count(b), 0u);
}

TEST_F(BroadPhase, SortModesChooseTheAxes) {
  OBJ_tdst_GameObject* a = Enter(Box({0, 0, 0}, {1, 1, 1}));
  OBJ_tdst_GameObject* b = Enter(Box({0, 0, 5}, {1, 1, 1}));   // apart in z only
  OBJ_tdst_GameObject* c = Enter(Box({10, 0, 5}, {1, 1, 1}));  // apart in x and z
  COL_BroadPhaseSort(bp_, 0);
  EXPECT_EQ(Count(a), 0u);
  // Mode 2 refreshes z alone: b and c come down onto a, but only b overlaps
  // it in x and y; c's new x position is not seen.
  b->pst_Matrix->T.z = 0.5f;
  c->pst_Matrix->T = {0, 0, 0.5f};
  COL_BroadPhaseSort(bp_, 2);
  EXPECT_EQ(Listed(a), std::set<OBJ_tdst_GameObject*>{b});
  EXPECT_EQ(Bit(2, a, c), 1u);
  EXPECT_EQ(Bit(0, a, c), 0u);
  // Mode 1 then sorts x and y and completes the pair.
  COL_BroadPhaseSort(bp_, 1);
  EXPECT_EQ(Listed(a), (std::set<OBJ_tdst_GameObject*>{b, c}));
}

TEST_F(BroadPhase, AnObjectBeyondAllOthersHasNoBitOnThatAxis) {
  std::vector<OBJ_tdst_GameObject*> near;
  for (int i = 0; i < 4; ++i) near.push_back(Enter(Box({static_cast<float>(i), 0, 0}, {1, 1, 1})));
  COL_BroadPhaseSort(bp_, 0);
  OBJ_tdst_GameObject* far = Enter(Box({100, 0, 0}, {1, 1, 1}));
  COL_BroadPhaseSort(bp_, 0);
  for (OBJ_tdst_GameObject* o : near) {
    EXPECT_EQ(Bit(0, far, o), 0u);
    EXPECT_EQ(Listed(o).count(far), 0u);
  }
  EXPECT_EQ(Count(far), 0u);
}

TEST_F(BroadPhase, RemovalLeavesNoTraceOfTheObject) {
  for (bool removedActive : {true, false}) {
    SCOPED_TRACE(removedActive);
    OBJ_tdst_GameObject* gone = Enter(Box({0, 0, 0}, {2, 2, 2}, removedActive));
    std::vector<OBJ_tdst_GameObject*> others;
    for (int i = 0; i < 3; ++i) others.push_back(Enter(Box({0.5f * static_cast<float>(i), 0, 0}, {1, 1, 1})));
    OBJ_tdst_GameObject* apart = Enter(Box({50, 0, 0}, {1, 1, 1}));
    COL_BroadPhaseSort(bp_, 0);
    for (OBJ_tdst_GameObject* o : others) ASSERT_EQ(Listed(o).count(gone), 1u);
    std::vector<i16> slots;
    for (OBJ_tdst_GameObject* o : others) slots.push_back(o->w_BroadPhaseSlot);
    const i16 goneSlot = gone->w_BroadPhaseSlot;
    const u16 before = bp_->uw_NbEndPoints;
    COL_BroadPhaseRemoveObject(gone, world_);
    EXPECT_EQ(gone->w_BroadPhaseSlot, -1);
    EXPECT_EQ(bp_->apst_Slots[goneSlot], nullptr);
    EXPECT_EQ(bp_->uw_NbEndPoints, before - 2);
    for (size_t i = 0; i < others.size(); ++i) {
      EXPECT_EQ(Listed(others[i]).count(gone), 0u);
      EXPECT_EQ(Count(others[i]), 2u);  // the two other overlapping boxes remain
      const u32 k = COL_PairBitLookup(static_cast<u32>(goneSlot), static_cast<u32>(slots[i]));
      for (COL_tdst_BroadPhaseAxis* axis : bp_->apst_Axis)
        EXPECT_EQ(COL_PairBitTest(axis->aul_PairBits, k >> 5, k & 31), 0u);
    }
    // The lists stay sorted and hold no end point of the removed object.
    for (u32 axis = 0; axis < 3; ++axis) {
      const COL_tdst_EndPoint* e = bp_->apst_Axis[axis]->dst_EndPoints;
      for (u32 i = 0; i < bp_->uw_NbEndPoints; ++i) {
        EXPECT_NE(e[i].pst_Object, gone);
        if (i) {
          EXPECT_LE(e[i - 1].f_Value, e[i].f_Value + COL_C_SortTolerance);
        }
      }
    }
    for (OBJ_tdst_GameObject* o : others) COL_BroadPhaseRemoveObject(o, world_);
    COL_BroadPhaseRemoveObject(apart, world_);
    EXPECT_EQ(bp_->uw_NbEndPoints, 0);
  }
}

// Frame after frame a world of its own (not the container) makes generated
// objects, its flagged list enters them, and its reset frees them: the
// broad phase and the flagged list let go of every one, so the next update
// reads no freed object and nothing piles up.
TEST_F(BroadPhase, GeneratedObjectsFreedByTheWorldLeaveItAndItsFlaggedList) {
  ASSERT_NE(WOR_gpst_ContainerWorld, world_);
  OBJ_tdst_GameObject* stays = Box({0, 0, 0}, {5, 5, 5});
  WOR_AddObject(world_, stays, 0);
  auto live = [](TAB_tdst_Table* t) {
    int n = 0;
    for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(t); e < TAB_pst_KeyNext(t); ++e) n += TAB_IsEmptyEntry(e->ul_Key) ? 0 : 1;
    return n;
  };
  constexpr int kFrames = 40, kPerFrame = 6;
  for (int frame = 0; frame < kFrames; ++frame) {
    SCOPED_TRACE(frame);
    for (int i = 0; i < kPerFrame; ++i) {
      OBJ_tdst_GameObject* o = OBJ_GameObject_Create(kBase | OBJ_C_IdentityFlag_Generated);
      o->pst_Matrix->T = {static_cast<float>(i), 0, 0};
      o->pst_BV->st_Min = {-1, -1, -1};
      o->pst_BV->st_Max = {1, 1, 1};
      o->ul_StatusFlags |= COL_C_StatusInBroadPhase;
      WOR_AddObject(world_, o, 0);
    }
    COL_BroadPhaseUpdate(bp_, &world_->st_ActiveObjects);
    COL_BroadPhaseSort(bp_, 0);
    ASSERT_EQ(bp_->uw_NbEndPoints, 2 * (kPerFrame + 1));
    ASSERT_EQ(Count(stays), static_cast<u32>(kPerFrame));
    WOR_RemoveGeneratedObjects(world_);
    EXPECT_EQ(live(&world_->st_AllObjects), 1);
    EXPECT_EQ(live(&world_->st_ActiveObjects), 1);
    EXPECT_EQ(bp_->uw_NbEndPoints, 2);
    EXPECT_EQ(Count(stays), 0u);
    EXPECT_EQ(std::count_if(std::begin(bp_->apst_Slots), std::end(bp_->apst_Slots), [](auto* o) { return o; }), 1);
    COL_BroadPhaseUpdate(bp_, &world_->st_ActiveObjects);
    COL_BroadPhaseSort(bp_, 0);
    EXPECT_EQ(bp_->uw_NbEndPoints, 2);
  }
}

TEST_F(BroadPhase, AnOverlapListGrowsPastItsFirstRoom) {
  OBJ_tdst_GameObject* hub = Enter(Box({0, 0, 0}, {50, 50, 50}));
  std::vector<OBJ_tdst_GameObject*> small;
  for (int i = 0; i < 103; ++i) small.push_back(Enter(Box({static_cast<float>(i % 20), 0, 0}, {0.1f, 0.1f, 0.1f}, false)));
  COL_BroadPhaseSort(bp_, 0);
  ASSERT_EQ(Count(hub), 103u);
  std::set<OBJ_tdst_GameObject*> all(small.begin(), small.end());
  EXPECT_EQ(Listed(hub), all);
  COL_BroadPhaseRemoveObject(small[50], world_);
  EXPECT_EQ(Count(hub), 102u);
  EXPECT_EQ(Listed(hub).count(small[50]), 0u);
}

// Boxes and spheres moved by small random steps: after every full sort each
// overlap list is the set of objects overlapping on all three axes, for every
// pair whose ends are clear of the tolerance.
// Between two objects of the broad phase, one of them detecting, the
// volume query answers from the pair bits of the three axes.
TEST_F(BroadPhase, TheVolumeQueryReadsEachPairsOwnBits) {
  // Slots 0 to 3 along x: 0 meets 2 (pair bit 1) and 3 (bit 2), not 1 (bit 0).
  OBJ_tdst_GameObject* o[] = {Enter(Box({0, 0, 0}, {3, 1, 1})), Enter(Box({-10, 0, 0}, {1, 1, 1})),
                              Enter(Box({2, 0, 0}, {1, 1, 1})), Enter(Box({-2.5f, 0, 0}, {1, 1, 1}))};
  for (OBJ_tdst_GameObject* x : o)
    x->ul_StatusFlags |= OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_HasCobs | OBJ_C_StatusFlag_Detection;
  COL_BroadPhaseSort(bp_, 0);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(o[i]->w_BroadPhaseSlot, i);
  const bool meet[4][4] = {{false, false, true, true}, {false, false, false, false}, {true, false, false, false},
                           {true, false, false, false}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (i == j) continue;
      EXPECT_EQ(COL_BVIntersectOriented(o[i], o[j], 0, 0, 1), meet[i][j] ? 1 : 0) << i << ", " << j;
      EXPECT_EQ(COL_BVIntersectOriented(o[i], o[j], 0, 0, 0), meet[i][j] ? 1 : 0) << i << ", " << j;
    }
  // The bits decide: with a pair's bit cleared on one axis the pair no
  // longer meets.
  const u32 k = COL_PairBitLookup(0, 2);
  COL_PairBitWrite(bp_->apst_Axis[1]->aul_PairBits, k >> 5, k & 31, 0);
  EXPECT_EQ(COL_BVIntersectOriented(o[0], o[2], 0, 0, 1), 0);
  EXPECT_EQ(COL_BVIntersectOriented(o[0], o[3], 0, 0, 1), 1);
}

TEST_F(BroadPhase, RandomMotionMatchesBruteForce) {
  plat::SRand(7);
  auto rnd = [](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(plat::Rand()) / 32767.0f; };
  std::vector<OBJ_tdst_GameObject*> objs;
  for (int i = 0; i < 60; ++i) {
    MATH_tdst_Vector at{rnd(0, 30), rnd(0, 30), rnd(0, 30)};
    objs.push_back(Enter(i % 3 ? Box(at, {rnd(0.5f, 3), rnd(0.5f, 3), rnd(0.5f, 3)}) : Ball(at, rnd(0.5f, 3))));
  }
  auto bounds = [](OBJ_tdst_GameObject* o, MATH_tdst_Vector* mn, MATH_tdst_Vector* mx) {
    const MATH_tdst_Vector& t = o->pst_Matrix->T;
    const OBJ_tdst_BV* bv = o->pst_BV.get();
    if (OBJ_BV_GetType(bv) == OBJ_C_BV_AABBox) {
      MATH_AddVector(mn, &t, &bv->st_Min);
      MATH_AddVector(mx, &t, &bv->st_Max);
    } else {
      const float r = bv->st_Max.x;
      MATH_tdst_Vector c;
      MATH_AddVector(&c, &t, &bv->st_Min);
      *mn = {c.x - r, c.y - r, c.z - r};
      *mx = {c.x + r, c.y + r, c.z + r};
    }
  };
  int checked = 0;
  for (int frame = 0; frame < 150; ++frame) {
    for (OBJ_tdst_GameObject* o : objs) {
      MATH_tdst_Vector& t = o->pst_Matrix->T;
      t = {t.x + rnd(-0.3f, 0.3f), t.y + rnd(-0.3f, 0.3f), t.z + rnd(-0.3f, 0.3f)};
    }
    COL_BroadPhaseSort(bp_, 0);
    for (size_t i = 0; i < objs.size(); ++i) {
      std::set<OBJ_tdst_GameObject*> listed = Listed(objs[i]);
      for (size_t j = 0; j < objs.size(); ++j) {
        if (i == j) continue;
        MATH_tdst_Vector a0, a1, b0, b1;
        bounds(objs[i], &a0, &a1);
        bounds(objs[j], &b0, &b1);
        bool overlap = true, clear = true;
        for (int k = 0; k < 3; ++k) {
          const float amin = (&a0.x)[k], amax = (&a1.x)[k], bmin = (&b0.x)[k], bmax = (&b1.x)[k];
          if (std::abs(amin - bmax) < 0.01f || std::abs(bmin - amax) < 0.01f) clear = false;
          if (amin > bmax || bmin > amax) overlap = false;
        }
        if (!clear) continue;
        ++checked;
        ASSERT_EQ(listed.count(objs[j]) == 1, overlap) << "frame " << frame << " pair " << i << "," << j;
      }
    }
  }
  EXPECT_GT(checked, 100000);
}

}  // namespace

}  // namespace broad_phase_test
