// Display lists: bucket keys, queueing, the pool limits, removal and the
// far-to-near flush through a fake geometry row.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"

namespace display_list_test {

namespace {

// A copy of the display state at the moment an object is drawn. The values are taken during the
// flush because the flush puts the draw mask and draw state back before it returns.
struct Drawn {
  OBJ_tdst_GameObject* object;
  i32 list;
  u32 drawMask;
  u32 drawState;
  u32 displayParam;
  float z;
};
std::vector<Drawn> g_drawn;
u32 g_setMatrixCalls = 0;

// Stands in for the geometry type's Render, so a flush appends to g_drawn in drawing order. The
// list number is the distance of the current list pointer from the start of the list array, so the
// flush must set that pointer before it draws.
void RecordRender(OBJ_tdst_GameObject* object) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  g_drawn.push_back({object, static_cast<i32>(GDI_gpst_CurrentDisplayList - GDI_gast_DisplayLists),
                     dd->ul_CurrentDrawMask, dd->ul_DrawState, dd->ul_DisplayParam, dd->pst_CurrentMatrix->T.z});
}

TEST(DisplayListBucket, KeyBitsShiftedRight18AndNegativeKeysFirst) {
  const std::pair<float, i32> cases[] = {
      {0.0f, 0},
      {1.0f, 0x3F800000 >> 18},
      {0.5f, 0x3F000000 >> 18},
      {std::numeric_limits<float>::infinity(), 8160},
      {std::numeric_limits<float>::quiet_NaN(), 0x7FC00000 >> 18},
      {-1.0f, 0},
      {-std::numeric_limits<float>::infinity(), 0},
      {-0.0f, 0},  // the sign bit alone would index past the table
  };
  for (auto [key, bucket] : cases) EXPECT_EQ(GDI_DisplayListBucket(key), bucket) << key;
}

class DisplayLists : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    // This has to follow GRO_InitTypeTable, which fills the table whose entry is replaced here.
    GRO_gast_TypeTable[GRO_Cl_Geometry].Render = RecordRender;
    GDI_DisplayListsInit();
    GDI_DisplayListsEnable();
    g_drawn.clear();
    g_setMatrixCalls = 0;
    dd_ = GDI_CreateDisplayData();
    // Counts matrix uploads apart from draws, which lets a test tell a node that was visited but
    // not drawn from one that was skipped.
    dd_->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) {
      ++g_setMatrixCalls;
      return 0;
    };
    GDI_gpst_CurrentDisplayData = dd_;
    GDI_InitMatrixStack(&dd_->st_MatrixStack, nullptr);
    GRO_Init(&geometry, GRO_Cl_Geometry);
  }
  void TearDown() override {
    GDI_DisplayListsReset();
    for (OBJ_tdst_GameObject* o : objects_) {
      // All objects share the one static geometry, so it is detached before the object is removed
      // and the removal has no graphic object to let go of.
      OBJ_pst_GetVisual(o)->pst_GraphicObject = nullptr;
      OBJ_GameObject_Remove(o, 0);
    }
    GDI_DestroyDisplayData(dd_);
    GRO_InitTypeTable();
  }

  // Creates an object that has a visual and registers it in objects_, so TearDown removes it and
  // tests never free it themselves.
  OBJ_tdst_GameObject* NewObject(u32 displayParam = 0) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    OBJ_pst_GetVisual(o)->pst_GraphicObject = &geometry;
    o->pst_Body->ul_DisplayParam = displayParam;
    objects_.push_back(o);
    return o;
  }

  // Queues the object as the object renderer does: with a matrix at depth z.
  void Queue(OBJ_tdst_GameObject* o, float z, i32 list = 0) {
    GDI_gpst_CurrentDisplayList = &GDI_gast_DisplayLists[list];
    MATH_tdst_Matrix m;
    MATH_SetIdentityMatrix(&m);
    m.T = {0.0f, 0.0f, z};
    GDI_PushMatrix(&dd_->st_MatrixStack, &m);
    // The queued bit lives in the display data, not in the object. Without clearing it here, the
    // second Queue call of a test would be turned away as already queued.
    dd_->ul_DrawState &= ~GDI_Cul_DS_Queued;
    GDI_DisplayListAddObject(dd_, o);
    // The matrix is popped right after queueing, yet the flush still draws with it, so the node
    // must hold its own copy.
    GDI_DropMatrix(&dd_->st_MatrixStack);
  }

  std::vector<OBJ_tdst_GameObject*> Order() const {
    std::vector<OBJ_tdst_GameObject*> out;
    for (const Drawn& d : g_drawn) out.push_back(d.object);
    return out;
  }

  GDI_tdst_DisplayData* dd_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
  static GRO_tdst_Object geometry;
};
GRO_tdst_Object DisplayLists::geometry;

TEST_F(DisplayLists, ResetStateAfterInit) {
  for (const GDI_tdst_DisplayList& list : GDI_gast_DisplayLists) {
    EXPECT_EQ(list.l_Lowest, 8192);
    EXPECT_EQ(list.l_Highest, 0);
  }
  EXPECT_EQ(GDI_gpst_CurrentDisplayList, &GDI_gast_DisplayLists[0]);
  EXPECT_EQ(GDI_gst_DLPool.ul_NodeCursor, 0u);
  EXPECT_EQ(GDI_gst_DLPool.ul_ItemCursor, 0u);
}

// The key is the inverse of the depth and buckets are drawn in rising order. Depth -5 goes to
// bucket 0, 50 has key 0.02 (bucket 3880), 2 has key 0.5 (4032) and 0 has key infinity (8160).
// List 7 is flushed before list 0, whatever the depths.
TEST_F(DisplayLists, FarToNearWithinAListAndListSevenFirst) {
  OBJ_tdst_GameObject* near = NewObject();
  OBJ_tdst_GameObject* far = NewObject();
  OBJ_tdst_GameObject* atEye = NewObject();
  OBJ_tdst_GameObject* behind = NewObject();
  OBJ_tdst_GameObject* inSeven = NewObject();
  Queue(near, 2.0f);
  Queue(atEye, 0.0f);     // key infinity: drawn last
  Queue(far, 50.0f);
  Queue(behind, -5.0f);   // negative key: drawn first
  Queue(inSeven, 1.0f, 7);
  GDI_DisplayListsFlushAll();
  const std::vector<OBJ_tdst_GameObject*> want{inSeven, behind, far, near, atEye};
  EXPECT_EQ(Order(), want);
  ASSERT_EQ(g_drawn.size(), 5u);
  EXPECT_EQ(g_drawn[0].list, 7);
  EXPECT_EQ(g_drawn[1].list, 0);
  EXPECT_FLOAT_EQ(g_drawn[2].z, 50.0f);  // the queued matrix over an identity base
  EXPECT_EQ(g_setMatrixCalls, 5u);
}

// Order inside a bucket is by insertion, not depth: both keys are close to 0.1 and share bucket
// 3955, so the later insert is drawn first.
TEST_F(DisplayLists, SameBucketDrawsTheLastInsertedFirst) {
  OBJ_tdst_GameObject* first = NewObject();
  OBJ_tdst_GameObject* second = NewObject();
  Queue(first, 10.0f);
  Queue(second, 10.0001f);
  ASSERT_EQ(GDI_DisplayListBucket(1.0f / 10.0f), GDI_DisplayListBucket(1.0f / 10.0001f));
  GDI_DisplayListsFlushAll();
  const std::vector<OBJ_tdst_GameObject*> want{second, first};
  EXPECT_EQ(Order(), want);
}

TEST_F(DisplayLists, NodeKeepsTheDrawFlagsAndFlushRestoresTheState) {
  OBJ_tdst_GameObject* o = NewObject(0x77);
  dd_->ul_CurrentDrawMask = 0xABCD;
  Queue(o, 4.0f);
  // Everything set from here on differs from the values at queueing time, so the checks can tell
  // what comes from the node and what from the display data at flush time.
  dd_->ul_CurrentDrawMask = 0x1111;
  dd_->ul_DrawState = 0x20;
  MATH_tdst_Matrix base;
  MATH_SetIdentityMatrix(&base);
  base.T = {9.0f, 9.0f, 9.0f};
  GDI_InitMatrixStack(&dd_->st_MatrixStack, &base);
  GDI_DisplayListsFlushAll();
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].drawMask, 0xABCDu);
  // The flush adds 0x4 and 0x10000 to the current state 0x20 while it draws; afterwards the state
  // is 0x20 again.
  EXPECT_EQ(g_drawn[0].drawState, 0x20u | 0x4u | 0x10000u);
  EXPECT_EQ(g_drawn[0].displayParam, 0x77u);
  // The base translation of 9 does not reach the drawn matrix: z is 4, not 13. The flush works
  // over an identity base and then puts the caller's base back.
  EXPECT_FLOAT_EQ(g_drawn[0].z, 4.0f);
  EXPECT_EQ(dd_->ul_CurrentDrawMask, 0x1111u);
  EXPECT_EQ(dd_->ul_DrawState, 0x20u);
  EXPECT_FLOAT_EQ(dd_->st_MatrixStack.dst_Matrix[0].T.x, 9.0f);
  EXPECT_EQ(dd_->st_MatrixStack.uw_Depth, 0u);
  // Emptied: a second flush draws nothing.
  g_drawn.clear();
  GDI_DisplayListsFlushAll();
  EXPECT_TRUE(g_drawn.empty());
}

TEST_F(DisplayLists, OnlyGeometryLikeTypesDrawFromTheLists) {
  static GRO_tdst_Object light;
  GRO_Init(&light, GRO_Cl_Light);
  // The light type gets a working Render as well, so an empty g_drawn shows that the flush filters
  // by type and not that the callback was missing.
  GRO_gast_TypeTable[GRO_Cl_Light].Render = RecordRender;
  OBJ_tdst_GameObject* o = NewObject();
  OBJ_pst_GetVisual(o)->pst_GraphicObject = &light;
  Queue(o, 3.0f);
  GDI_DisplayListsFlushAll();
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(g_setMatrixCalls, 1u);  // the matrix is still set
}

TEST_F(DisplayLists, AnObjectAlreadyQueuedIsNotQueuedAgain) {
  OBJ_tdst_GameObject* o = NewObject();
  Queue(o, 3.0f);
  EXPECT_NE(dd_->ul_DrawState & GDI_Cul_DS_Queued, 0u);
  // Called directly because Queue would clear the bit first. The node cursor staying at 1 shows
  // that the second add took nothing from the pool.
  GDI_DisplayListAddObject(dd_, o);  // bit still set
  EXPECT_EQ(GDI_gst_DLPool.ul_NodeCursor, 1u);
}

TEST_F(DisplayLists, The513thObjectOfAFrameIsNotQueued) {
  OBJ_tdst_GameObject* o = NewObject();
  // One object is enough to fill the pool, since Queue clears the queued bit each time. Depths run
  // from 1 to 513 and the last add finds all 512 places taken.
  for (int i = 0; i < 513; ++i) Queue(o, 1.0f + static_cast<float>(i));
  EXPECT_EQ(GDI_gst_DLPool.ul_ItemCursor, 512u);
  EXPECT_EQ(GDI_gst_DLPool.ul_NodeCursor, 512u);
  // The refused insert still marks the object as queued.
  EXPECT_NE(dd_->ul_DrawState & GDI_Cul_DS_Queued, 0u);
  GDI_DisplayListsFlushAll();
  EXPECT_EQ(g_drawn.size(), 512u);
}

TEST_F(DisplayLists, The513thInsertOfAFrameIsRefused) {
  // Inserts made directly, with no object put in their items: 512 succeed
  // and fill the item area; the next one is refused and takes no node.
  for (u32 i = 0; i < 512; ++i) ASSERT_NE(GDI_DisplayListInsert(1.0f + static_cast<float>(i), 1, 1), nullptr) << i;
  EXPECT_EQ(GDI_DisplayListInsert(600.0f, 1, 1), nullptr);
  EXPECT_EQ(GDI_gst_DLPool.ul_NodeCursor, 512u);
  EXPECT_EQ(GDI_gst_DLPool.ul_ItemCursor, 512u);
}

TEST_F(DisplayLists, DisabledListsRefuseEveryInsert) {
  GDI_DisplayListsDisable();
  EXPECT_EQ(GDI_gb_DisplayListsOff, 1u);
  EXPECT_EQ(GDI_DisplayListInsert(1.0f, 1, 1), nullptr);
  // Besides proving that inserts work again, this leaves the lists on when the test ends.
  GDI_DisplayListsEnable();
  EXPECT_NE(GDI_DisplayListInsert(1.0f, 1, 1), nullptr);
}

// Removal has to search every list, since the object sits in list 0 and in list 6.
TEST_F(DisplayLists, RemovingAnObjectQueuedTwiceBlanksBothNodes) {
  OBJ_tdst_GameObject* gone = NewObject();
  OBJ_tdst_GameObject* kept = NewObject();
  Queue(gone, 2.0f);
  Queue(kept, 3.0f);
  Queue(gone, 5.0f, 6);
  GDI_DisplayListRemoveObject(gone);
  GDI_DisplayListsFlushAll();
  const std::vector<OBJ_tdst_GameObject*> want{kept};
  EXPECT_EQ(Order(), want);
  // Blanked nodes are skipped before the matrix is set, unlike the light's node in the type test,
  // which still costs one matrix call.
  EXPECT_EQ(g_setMatrixCalls, 1u);
}

TEST_F(DisplayLists, ResetWithoutFlushStartsTheNextFrameEmpty) {
  OBJ_tdst_GameObject* stale = NewObject();
  OBJ_tdst_GameObject* fresh = NewObject();
  Queue(stale, 2.0f);
  GDI_DisplayListsReset();
  Queue(fresh, 8.0f);
  GDI_DisplayListsFlushAll();
  const std::vector<OBJ_tdst_GameObject*> want{fresh};
  EXPECT_EQ(Order(), want);
}

// The depth argument replaces the matrix depth. Depths 10 and 1 give keys 0.1 and 1, so the
// farther one is drawn first. Depth 0 gives key 0 here, where a matrix at depth 0 gives infinity,
// so it moves from last to first.
TEST_F(DisplayLists, AddObjectAtUsesTheGivenDepth) {
  OBJ_tdst_GameObject* a = NewObject();
  OBJ_tdst_GameObject* b = NewObject();
  OBJ_tdst_GameObject* zero = NewObject();
  GDI_DisplayListAddObjectAt(dd_, a, 10.0f);
  dd_->ul_DrawState &= ~GDI_Cul_DS_Queued;
  GDI_DisplayListAddObjectAt(dd_, zero, 0.0f);  // key 0: drawn first
  dd_->ul_DrawState &= ~GDI_Cul_DS_Queued;
  GDI_DisplayListAddObjectAt(dd_, b, 1.0f);
  GDI_DisplayListsFlushAll();
  const std::vector<OBJ_tdst_GameObject*> want{zero, a, b};
  EXPECT_EQ(Order(), want);
}

}  // namespace

}  // namespace display_list_test
