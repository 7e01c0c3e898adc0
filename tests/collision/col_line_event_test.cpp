// Line events: their file record, the detection lists filled from them, and
// their re-orientation.
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <vector>

#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "col/col_writer.h"
#include "collision/col/col_line_event.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace col_line_event_test {

namespace {

using V = MATH_tdst_Vector;

static_assert(std::has_virtual_destructor_v<COL_CLineEvent>);

::testing::AssertionResult Near(const V& a, const V& b, float tol = 1e-5f) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// Two events by hand, little-endian: a plain one with a 44-byte body and an
// orientable one whose first word announces a data word (48 bytes).
const std::vector<u8> kTwoEvents = {
    0x02, 0x00, 0x00, 0x00,                          // count 2
    0x01, 0x00, 0x00, 0x00,                          // type 1
    0x05, 0x00, 0x00, 0x00,                          // flags 5, no data word
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,  // A (1, 2, 3)
    0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0xC0, 0x40,  // B (4, 5, 6)
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,  // direction (0, 0, 1)
    0x00, 0x00, 0x00, 0x3F,                          // radius 0.5
    0x02, 0x00, 0x00, 0x00,                          // type 2
    0x07, 0x00, 0x00, 0x80,                          // flags 7, data word follows
    0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // A (-1, 0, 0)
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,  // B (0, 0, 2)
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // direction (1, 0, 0)
    0x00, 0x00, 0x00, 0x40,                          // radius 2
    0x78, 0x56, 0x34, 0x12,                          // data
};

std::vector<u8> Swapped(std::vector<u8> bytes) {
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) std::swap(bytes[i], bytes[i + 3]), std::swap(bytes[i + 1], bytes[i + 2]);
  return bytes;
}

void FreeList(COL_tdst_LineEventList* list) {
  COL_FreeLineEvents(list);
  MEM_Free(list);
}

TEST(ColLineEvents, ReadBothTypesInBothByteOrders) {
  const std::vector<coltool::LineEvent> written = {
      {1, 5, {1, 2, 3}, {4, 5, 6}, {0, 0, 1}, 0.5f, false, 0},
      {2, 7, {-1, 0, 0}, {0, 0, 2}, {1, 0, 0}, 2.0f, true, 0x12345678},
  };
  for (int bigEndian = 0; bigEndian < 2; ++bigEndian) {
    std::vector<u8> bytes = bigEndian ? Swapped(kTwoEvents) : kTwoEvents;
    EXPECT_EQ(coltool::WriteLineEvents(written, bigEndian), bytes);
    LOA_gb_BigEndianData = bigEndian;
    P32<COL_tdst_LineEventList> list;
    EXPECT_EQ(COL_ReadLineEvents(&list, bytes.data(), bytes.data() + bytes.size()), 104u);
    LOA_gb_BigEndianData = 0;
    ASSERT_NE(list.get(), nullptr);
    ASSERT_EQ(list->ul_Count, 2u);
    COL_CLineEvent* a = list->dpst_Events[0];
    COL_CLineEvent* b = list->dpst_Events[1];
    EXPECT_EQ(a->GetType(), 1);
    EXPECT_EQ(a->GetFlags(), 5u);
    EXPECT_TRUE(Near(a->st_A, {1, 2, 3}));
    EXPECT_TRUE(Near(a->st_B, {4, 5, 6}));
    EXPECT_EQ(a->f_Radius, 0.5f);
    EXPECT_EQ(a->ul_Data, 0u);
    EXPECT_EQ(b->GetType(), 2);
    EXPECT_EQ(b->GetKind(), 1);
    EXPECT_EQ(b->GetFlags(), 7u);
    EXPECT_EQ(b->ul_Data, 0x12345678u);
    EXPECT_TRUE(Near(*b->GetDirectionRef(), {1, 0, 0}));
    auto* o = static_cast<COL_COrientableLineEvent*>(b);
    EXPECT_TRUE(Near(*o->GetSavedEndPointRef(1), {0, 0, 2}));
    // Moved, then reset to the segment read.
    const V d{1, 1, 1};
    o->Translate(&d, &d);
    EXPECT_TRUE(Near(o->st_A, {0, 1, 1}));
    COL_ResetLineEvents(list);
    EXPECT_TRUE(Near(o->st_A, {-1, 0, 0}));
    FreeList(list);
  }
}

TEST(ColLineEvents, ShortAndUnknownRecords) {
  P32<COL_tdst_LineEventList> list;
  const u8 empty[] = {0, 0, 0, 0, 0xEE};
  EXPECT_EQ(COL_ReadLineEvents(&list, const_cast<u8*>(empty), const_cast<u8*>(empty) + 5), 4u);
  EXPECT_EQ(list.get(), nullptr);

  // A body or a count past the data: more than the bytes left.
  std::vector<u8> bytes = kTwoEvents;
  EXPECT_GT(COL_ReadLineEvents(&list, bytes.data(), bytes.data() + bytes.size() - 1), bytes.size() - 1);
  EXPECT_EQ(list.get(), nullptr);
  bytes[0] = 3;
  EXPECT_GT(COL_ReadLineEvents(&list, bytes.data(), bytes.data() + bytes.size()), bytes.size());
  EXPECT_EQ(list.get(), nullptr);
  bytes[0] = 0xFF;
  bytes[3] = 0xFF;
  EXPECT_GT(COL_ReadLineEvents(&list, bytes.data(), bytes.data() + bytes.size()), bytes.size());

  // An unknown type drops the list and uses up the data.
  bytes = kTwoEvents;
  bytes[52] = 3;
  EXPECT_EQ(COL_ReadLineEvents(&list, bytes.data(), bytes.data() + bytes.size()), bytes.size());
  EXPECT_EQ(list.get(), nullptr);
}

TEST(ColLineEvents, SegmentOperations) {
  COL_CLineEvent* e = COL_NewLineEvent(1);
  e->st_A = {0, 0, 0};
  e->st_B = {4, 0, 0};
  COL_CLineEvent* f = COL_NewLineEvent(2);
  f->st_A = {4.05f, 0, 0};
  f->st_B = {6, 0, 0};
  EXPECT_EQ(COL_NewLineEvent(3), nullptr);
  const V p{-3, 4, 0}, q{2, 1, 0};
  EXPECT_FLOAT_EQ(e->DistanceToPoint(&p), 5.0f);  // clamped to the end A
  EXPECT_FLOAT_EQ(e->DistanceToPoint(&q), 1.0f);
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  const V scale{2, 2, 2};
  MATH_SetScale(&m, &scale);
  const V r{6, 1, 0};
  EXPECT_FLOAT_EQ(e->DistanceToPointThrough(&r, &m), 1.0f);  // the segment becomes 0-8
  V c;
  e->GetCentre(&c);
  EXPECT_TRUE(Near(c, {2, 0, 0}));
  EXPECT_EQ(e->SharesEndPoint(f), 1);
  EXPECT_EQ(e->Equals(f), 0);
  COL_DeleteLineEvent(e);
  COL_DeleteLineEvent(f);  // through the base
}

// ---------------------------------------------------------------------------
// Detection lists.

class ColDetect : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    world_ = static_cast<WOR_tdst_World*>(MEM_AllocZeroed(sizeof(WOR_tdst_World)));
    TAB_KeyTable_Create(&world_->st_CobObjects, 8, 1.0f);
    saved_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = world_;
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = saved_;
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
    TAB_Table_Destroy(&world_->st_CobObjects);
    MEM_Free(world_);
  }
  struct Seg {
    V a, b;
    u32 flags = 1;
    u32 type = 1;
  };
  // An object at the position whose one cob carries the segments.
  OBJ_tdst_GameObject* Object(const V& position, const std::vector<Seg>& segments) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0x2000 | 0x100);
    objects_.push_back(o);
    OBJ_pst_GetAbsoluteMatrix(o)->T = position;
    OBJ_pst_GetAbsoluteMatrix(o)->lType |= MATH_Ci_Translation;
    o->pst_BV->st_Min = {-20, -20, -20};
    o->pst_BV->st_Max = {20, 20, 20};
    COL_CreateCobSet(o);
    COL_CreateCob(o, 0, nullptr, nullptr);
    COL_tdst_Cob* cob = o->pst_Behaviour->pst_Collision->pst_Cobs->dpst_Cobs[0];
    auto* list = static_cast<COL_tdst_LineEventList*>(MEM_AllocZeroed(sizeof(COL_tdst_LineEventList)));
    list->dpst_Events = static_cast<P32<COL_CLineEvent>*>(MEM_AllocZeroed(static_cast<u32>(segments.size() * 4)));
    for (const Seg& s : segments) {
      COL_CLineEvent* e = COL_NewLineEvent(s.type);
      e->st_A = s.a;
      e->st_B = s.b;
      e->ul_Flags = s.flags;
      e->f_Radius = 0.25f;
      if (s.type == 2) {
        auto* oe = static_cast<COL_COrientableLineEvent*>(e);
        oe->st_SavedA = s.a;
        oe->st_SavedB = s.b;
        oe->st_SavedDirection = oe->st_Direction;
      }
      list->dpst_Events[list->ul_Count++] = e;
    }
    cob->pst_LineEvents = list;
    TAB_KeyTable_Add(&world_->st_CobObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
    return o;
  }
  COL_tdst_DetectionList* List(i32 n) { return COL_GetDetectionList(world_, n); }

  WOR_tdst_World* world_ = nullptr;
  WOR_tdst_World* saved_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(ColDetect, SphereMeetsSegmentsStrictly) {
  OBJ_tdst_GameObject* o = Object({10, 0, 0}, {{{0, 0, 0}, {4, 0, 0}}});
  COL_tdst_DetectSphere near{{12, 0.99f, 0}, 1.0f}, touching{{12, 1.0f, 0}, 1.0f};
  EXPECT_EQ(COL_DetectSphere(1, nullptr, &near), 1);
  ASSERT_EQ(List(1)->GetCount(), 1u);
  EXPECT_EQ(List(1)->GetObject(0), o);
  EXPECT_EQ(List(1)->GetKind(0), 1);
  EXPECT_EQ(COL_DetectSphere(1, nullptr, &touching), 0);
  EXPECT_EQ(List(1)->GetCount(), 0u);
  EXPECT_EQ(List(1)->ul_Kind, COL_C_DetectKindSphere);

  // The local form: the centre through the owner's matrix.
  COL_tdst_DetectSphere local{{2, 0.5f, 0}, 1.0f};
  EXPECT_EQ(COL_DetectSphereLocal(0, o, &local), 1);
  EXPECT_EQ(List(0)->pst_Owner, o);
  EXPECT_TRUE(Near(List(0)->st_Sphere.st_Center, {12, 0.5f, 0}));
  V nearest;
  EXPECT_EQ(List(0)->GetNearestPoint(0, &nearest), 1);
  EXPECT_TRUE(Near(nearest, {12, 0, 0}));

  // Only lists 0 and 1; a cob out of the activity mask is not searched.
  EXPECT_EQ(COL_DetectSphere(2, nullptr, &near), 0);
  EXPECT_EQ(COL_DetectSphere(-1, nullptr, &near), 0);
  EXPECT_EQ(COL_GetDetectionList(world_, 2), nullptr);
  o->pst_Behaviour->pst_Collision->pst_Cobs->uc_ActivityMask = 0xFE;
  EXPECT_EQ(COL_DetectSphere(0, nullptr, &near), 0);
  o->pst_Behaviour->pst_Collision->pst_Cobs->uc_ActivityMask = 0xFF;
  // The bounding volume comes first: a box around the position only.
  o->pst_BV->st_Min = {0, 0, 0};
  o->pst_BV->st_Max = {0.5f, 0.5f, 0.5f};
  EXPECT_EQ(COL_DetectSphere(0, nullptr, &near), 0);
  o->pst_BV->st_Max = {2, 2, 2};
  EXPECT_EQ(COL_DetectSphere(0, nullptr, &near), 1);

  // An owner scaled by 2 doubles the local sphere: 0.6 reaches a segment
  // 0.5 away.
  OBJ_tdst_GameObject* scaled = Object({50, 0, 0}, {{{0, 0, 0}, {4, 0, 0}}});
  const V two{2, 2, 2};
  MATH_SetScale(OBJ_pst_GetAbsoluteMatrix(scaled), &two);
  const COL_tdst_DetectSphere small{{1, 0.25f, 0}, 0.3f};
  EXPECT_EQ(COL_DetectSphereLocal(0, scaled, &small), 1);
  EXPECT_TRUE(Near(List(0)->st_Sphere.st_Center, {52, 0.5f, 0}));
  EXPECT_FLOAT_EQ(List(0)->st_Sphere.f_Radius, 0.6f);
  ASSERT_EQ(List(0)->GetCount(), 1u);
  EXPECT_EQ(List(0)->GetObject(0), scaled);
}

TEST_F(ColDetect, AnEleventhHitIsDropped) {
  std::vector<Seg> segments;
  for (int i = 0; i < 11; ++i) segments.push_back({{0, 0, 0.01f * i}, {1, 0, 0.01f * i}});
  Object({0, 0, 0}, segments);
  COL_tdst_DetectSphere sphere{{0.5f, 0, 0}, 1.0f};
  EXPECT_EQ(COL_DetectSphere(0, nullptr, &sphere), 1);
  EXPECT_EQ(List(0)->GetCount(), 10u);
  EXPECT_TRUE(Near(List(0)->ast_Entries[9].pst_Volume->st_A, {0, 0, 0.09f}));
}

TEST_F(ColDetect, BoxAndParallelogramFills) {
  OBJ_tdst_GameObject* o = Object({0, 0, 5}, {{{-1, 0, 0}, {1, 0, 0}}, {{5, 0, 0}, {6, 0, 0}}});
  const COL_tdst_OrientedBox box{{0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.5f, 0.5f, 0.5f};
  EXPECT_EQ(COL_DetectBox(0, nullptr, &box), 1);
  EXPECT_EQ(List(0)->GetCount(), 1u);
  EXPECT_EQ(List(0)->ul_Kind, COL_C_DetectKindBox);
  // The local box of the owner: corners in its frame.
  const V a{4.5f, -0.5f, -0.5f}, b{5.5f, 0.5f, 0.5f};
  EXPECT_EQ(COL_DetectBoxLocal(0, o, &a, &b), 1);
  ASSERT_EQ(List(0)->GetCount(), 1u);
  EXPECT_TRUE(Near(List(0)->ast_Entries[0].pst_Volume->st_A, {5, 0, 0}));

  // A face across the first segment; the second does not reach it.
  const COL_tdst_Parallelogram face{{0, -1, 4}, {1, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  EXPECT_EQ(COL_DetectParallelogram(1, nullptr, &face), 1);
  EXPECT_EQ(List(1)->GetCount(), 1u);
  V out{7, 7, 7};
  EXPECT_EQ(List(1)->GetNearestPoint(0, &out), 1);  // a face list leaves out as it is
  EXPECT_TRUE(Near(out, {7, 7, 7}));
  // The local face: origin through the matrix, normal -X, U = -width Y, V = height Z.
  const V point{0, 1, -1};
  EXPECT_EQ(COL_DetectParallelogramLocal(1, o, &point, 2, 2), 1);
  EXPECT_TRUE(Near(List(1)->st_Parallelogram.st_U, {0, -2, 0}));
  EXPECT_TRUE(Near(List(1)->st_Parallelogram.st_Normal, {-1, 0, 0}));
}

// At a fork the follower that runs most along the direction is taken,
// whichever comes first in the list.
TEST_F(ColDetect, AtAForkTheFollowerMostAlongTheDirectionIsTaken) {
  const Seg first{{0, 0, 0}, {1, 0, 0}}, straight{{1, 0, 0}, {2, 0, 0}}, aside{{1, 0, 0}, {1.7f, 0.7f, 0}},
      back{{1, 0, 0}, {1.2f, -0.9f, 0}};
  const std::vector<Seg> orders[] = {{first, straight, aside, back}, {first, aside, back, straight},
                                     {first, back, straight, aside}};
  for (const auto& segments : orders) {
    OBJ_tdst_GameObject* o = Object({0, 0, 0}, segments);
    COL_tdst_DetectSphere sphere{{1, 0, 0}, 5.0f};
    ASSERT_EQ(COL_DetectSphere(0, o, &sphere), 1);
    COL_tdst_DetectionList* l = List(0);
    ASSERT_EQ(l->GetCount(), 4u);
    const V along{1, 0, 0}, up{0, 1, 0};
    const i32 straightAt = segments[1].b.x == 2 ? 1 : segments[2].b.x == 2 ? 2 : 3;
    const i32 asideAt = segments[1].b.y > 0 ? 1 : segments[2].b.y > 0 ? 2 : 3;
    EXPECT_EQ(l->FindChainedAlong(0, 1, 0, &along, 0), straightAt);
    EXPECT_EQ(l->FindChainedAlong(0, 1, 0, &up, 0), asideAt);
    TAB_KeyTable_Remove(&world_->st_CobObjects, plat::PtrToWord(o));
  }
}

// A segment chains after another (end 0) when one of its ends lies at the
// other's finish, before it (end 1) when one lies at its start; the entry is
// marked reversed when its ends run the other way.
TEST_F(ColDetect, ChainsAtEitherEndInEitherDirection) {
  const Seg base{{0, 0, 0}, {1, 0, 0}};
  struct Case {
    const char* name;
    Seg other;
    i32 whichEnd;
    u32 reversed;
  } cases[] = {
      {"after, same way", {{1.05f, 0, 0}, {2, 0, 0}}, 0, 0},
      {"after, turned round", {{2, 0, 0}, {1.05f, 0, 0}}, 0, 1},
      {"before, same way", {{-1, 0, 0}, {-0.05f, 0, 0}}, 1, 0},
      {"before, turned round", {{-0.05f, 0, 0}, {-1, 0, 0}}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* o = Object({0, 0, 0}, {base, c.other});
    COL_tdst_DetectSphere sphere{{0.5f, 0, 0}, 5.0f};
    ASSERT_EQ(COL_DetectSphere(0, o, &sphere), 1);
    COL_tdst_DetectionList* l = List(0);
    ASSERT_EQ(l->GetCount(), 2u);
    // Marked the opposite way first, so the mark is seen to be set.
    l->ast_Entries[1].ul_Flags = (l->ast_Entries[1].ul_Flags & ~COL_C_DetectReversed) | (c.reversed ^ 1);
    EXPECT_EQ(l->FindChained(0, 1, 0, c.whichEnd), 1);
    EXPECT_EQ(l->ast_Entries[1].ul_Flags & COL_C_DetectReversed, c.reversed);
    EXPECT_EQ(l->FindChained(0, 1, 0, 1 - c.whichEnd), -1);  // the other end of the base meets nothing
    TAB_KeyTable_Remove(&world_->st_CobObjects, plat::PtrToWord(o));
  }
}

TEST_F(ColDetect, QueriesOnEntries) {
  OBJ_tdst_GameObject* o =
      Object({0, 0, 0}, {{{0, 0, 0}, {1, 0, 0}, 0x1}, {{1.05f, 0, 0}, {2, 0, 0}, 0x2}, {{3, 0, 0}, {2.05f, 0, 0}, 0x4}});
  COL_tdst_DetectSphere sphere{{1.5f, 0, 0}, 5.0f};
  ASSERT_EQ(COL_DetectSphere(0, o, &sphere), 1);
  COL_tdst_DetectionList* l = List(0);
  ASSERT_EQ(l->GetCount(), 3u);

  // Entries at or above the count answer 0, null or -1.
  V out{};
  EXPECT_EQ(l->GetObject(3), nullptr);
  EXPECT_EQ(l->GetKind(3), 0);
  EXPECT_EQ(l->GetFlags(-1), 0u);
  EXPECT_EQ(l->GetSegmentEnd(3, 0, &out), 0);
  EXPECT_EQ(l->GetRadius(7), 0.0f);
  EXPECT_EQ(l->FindChained(3, 1, 0, 0), -1);

  // Nearest: every segment entry with kind 0 and flags 0; the flags filter.
  const V p{2.9f, 0.5f, 0};
  EXPECT_EQ(l->FindNearest(&p, 0, 0), 2);
  EXPECT_EQ(l->FindNearest(&p, 0, 0x1), 0);
  EXPECT_EQ(l->FindNearest(&p, 1, 0x3), 1);
  EXPECT_EQ(l->FindNearest(&p, 2, 0), -1);
  EXPECT_EQ(l->FindNearest(&p, 0, 0x8), -1);

  // Head to tail: one direction; tail to tail: the second turns round.
  l->ChainAfter(1, 0);
  EXPECT_EQ(l->ast_Entries[1].ul_Flags & 1, 0u);
  l->ChainAfter(2, 1);
  EXPECT_EQ(l->ast_Entries[2].ul_Flags & 1, 1u);
  V v0, v1, v2;
  l->GetSegmentVector(0, &v0);
  l->GetSegmentVector(1, &v1);
  l->GetSegmentVector(2, &v2);
  EXPECT_GT(MATH_DotProduct(&v0, &v1), 0.0f);
  EXPECT_GT(MATH_DotProduct(&v1, &v2), 0.0f);
  V s, e;
  l->GetSegmentEnds(2, &s, &e);
  EXPECT_TRUE(Near(s, {2.05f, 0, 0}));
  EXPECT_TRUE(Near(e, {3, 0, 0}));

  // Chains: the follower of entry 0 is entry 1, its predecessor none.
  l->ast_Entries[1].ul_Flags = 1;
  EXPECT_EQ(l->FindChained(0, 1, 0, 0), 1);
  EXPECT_EQ(l->ast_Entries[1].ul_Flags & 1, 0u);
  EXPECT_EQ(l->FindChained(0, 1, 0, 1), -1);
  EXPECT_EQ(l->FindChained(0, 0, 0, 0), -1);  // the kind must be 1
  EXPECT_EQ(l->FindChained(1, 1, 0, 1), 0);
  const V along{1, 0, 0};
  EXPECT_EQ(l->FindChainedAlong(1, 1, 0, &along, 0), 2);

  l->OrientAlong(0, &along);
  EXPECT_EQ(l->ast_Entries[0].ul_Flags & 1, 0u);
  const V back{-1, 0, 0};
  l->OrientAlong(0, &back);
  EXPECT_EQ(l->ast_Entries[0].ul_Flags & 1, 1u);

  // Sphere crossings, the farther one first, up to the capacity.
  i32 entries[4] = {-1, -1, -1, -1};
  V points[4];
  COL_tdst_DetectSphereQuery query{{1.5f, 0, 0}, 1, 0, entries, points, 4};
  EXPECT_EQ(l->IntersectSphere(1.0f, &query), 2);
  EXPECT_EQ(entries[0], 0);
  EXPECT_TRUE(Near(points[0], {0.5f, 0, 0}));  // entry 0 runs B to A now
  EXPECT_EQ(entries[1], 2);
  EXPECT_TRUE(Near(points[1], {2.5f, 0, 0}));
  query.l_Capacity = 1;
  EXPECT_EQ(l->IntersectSphere(1.0f, &query), 1);
  const V away{5, 0, 0};
  EXPECT_EQ(l->IntersectSphereLocal(&away, 0.2f, 1, 0, entries, points, 4), 0);
  EXPECT_EQ(l->IntersectSphereLocal(&query.st_Center, 0.2f, 1, 0x2, entries, points, 4), 2);

  EXPECT_FLOAT_EQ(l->GetRadius(0), 0.25f);
  EXPECT_EQ(l->GetData(0), 0u);
  l->GetDirection(0, &out);
  EXPECT_TRUE(Near(out, {0, 0, 1}));
}

TEST_F(ColDetect, ReorientingABlock) {
  OBJ_tdst_GameObject* o = Object({0, 0, 0}, {{{1, 0, 0}, {1, 0, 1}, 1, 2}, {{7, 7, 7}, {8, 8, 8}, 1, 1}});
  COL_tdst_LineEventList* list = COL_GetLineEventList(o);
  ASSERT_NE(list, nullptr);
  COL_CLineEvent* turned = list->dpst_Events[0];
  COL_CLineEvent* plain = list->dpst_Events[1];

  // X pointing straight up: +90 degrees about the global Y axis through the
  // pivot, (x, y, z) - p -> (z, y, -x) + p.
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  m.I = {0, 0, 1};
  m.J = {0, 1, 0};
  m.K = {-1, 0, 0};
  const V pivot{0, 0, 5};
  COL_OrientLineEvents(o, &m, &pivot);
  EXPECT_TRUE(Near(turned->st_A, {-5, 0, 4}));
  EXPECT_TRUE(Near(turned->st_B, {-4, 0, 4}));
  EXPECT_TRUE(Near(turned->st_Direction, {1, 0, 0}));
  EXPECT_TRUE(Near(plain->st_A, {7, 7, 7}));  // only orientable events turn

  // Upside down: 180 degrees about X; upright: the saved segment again.
  m.I = {1, 0, 0};
  m.J = {0, -1, 0};
  m.K = {0, 0, -1};
  COL_OrientLineEvents(o, &m, &pivot);
  EXPECT_TRUE(Near(turned->st_A, {1, 0, 10}));
  MATH_SetIdentityMatrix(&m);
  COL_OrientLineEvents(o, &m, &pivot);
  EXPECT_TRUE(Near(turned->st_A, {1, 0, 0}));
  EXPECT_TRUE(Near(turned->st_B, {1, 0, 1}));
  EXPECT_TRUE(Near(turned->st_Direction, {0, 0, 1}));
}

}  // namespace

}  // namespace col_line_event_test
