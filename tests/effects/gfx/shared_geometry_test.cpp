// The shared drawing object of the graphic effects: made on first use, its
// arrays grown only when a request passes their capacity, freed whole.
#include <gtest/gtest.h>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"

namespace shared_geometry_test {

namespace {

class SharedGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    GRO_GeometryRegister();
  }
  // The shared object lives in globals that outlast a test, so it is freed here to let the next
  // one start with nothing prepared.
  void TearDown() override { GFX_FreeSharedGeometry(); }
  static GRO_tdst_Geometry* Geo() { return GFX_gpst_SharedGeometry; }
  // The element is looked up afresh on each call, because growing the element array may move it.
  static GRO_tdst_Element& Element(u32 i) { return Geo()->dst_Element.get()[i]; }
};

TEST_F(SharedGeometry, FirstPreparationMakesTheObjectWithItsCounts) {
  // The arguments are points, UVs, elements, triangles of element 0, and whether colours are
  // wanted. With no points, nothing at all is made.
  GFX_PrepareSharedGeometry(0, 4, 1, 2, 1);
  EXPECT_EQ(GFX_gpst_SharedObject, nullptr);
  EXPECT_EQ(GFX_gpul_SharedColors, nullptr);
  GFX_PrepareSharedGeometry(6, 5, 2, 3, 1);
  ASSERT_NE(GFX_gpst_SharedObject, nullptr);
  ASSERT_NE(Geo(), nullptr);
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(GFX_gpst_SharedObject);
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(visual->pst_GraphicObject.get(), &Geo()->st_Header);
  EXPECT_EQ(Geo()->st_Header.l_RefCount, 1);
  EXPECT_EQ(GFX_gpst_SharedObject->ul_IdentityFlags & 0x5000u, 0x5000u);
  EXPECT_EQ(Geo()->l_NbPoints, 6);
  EXPECT_NE(Geo()->dst_Normal.get(), nullptr);
  EXPECT_EQ(Geo()->l_NbUVs, 5);
  EXPECT_EQ(Geo()->l_NbElements, 2);
  EXPECT_EQ(Element(0).l_NbTriangles, 3);
  // The array has one slot more than its triangles; the slot after the last, index 3 here, carries
  // the end mark.
  EXPECT_EQ(Element(0).dst_Triangle.get()[3].ul_Flags, GRO_Cul_Triangle_EndMark);
  // Preparation gives triangles to element 0 only. The others stay without an array until
  // GFX_SetElementTriangles is called for them.
  EXPECT_EQ(Element(1).dst_Triangle.get(), nullptr);
  // The colours: the shared block, its count word first.
  EXPECT_EQ(Geo()->pul_Colors.get(), GFX_gpul_SharedColors);
  EXPECT_EQ(GFX_gpul_SharedColors[0], 6u);
  EXPECT_EQ(GFX_gul_MaxColors, 6u);
  EXPECT_EQ(GFX_gul_MaxPoints, 6u);
  EXPECT_EQ(GFX_gul_MaxUVs, 5u);
  EXPECT_EQ(GFX_gul_MaxElements, 2u);
  EXPECT_EQ(GFX_gaul_MaxTriangles[0], 3u);
}

TEST_F(SharedGeometry, ArraysGrowOnlyPastTheirCapacity) {
  // This variant leaves out the element count and prepares a single element.
  GFX_PrepareSharedGeometry1(8, 8, 4, 1);
  GRO_tdst_Geometry* g = Geo();
  const MATH_tdst_Vector* points = g->dst_Point.get();
  const GRO_tdst_Triangle* triangles = Element(0).dst_Triangle.get();
  // Word 0 is the count, so this is the colour of point 0, used below to see whether growth keeps
  // the contents.
  GFX_gpul_SharedColors[1] = 0x11223344u;
  // Smaller: the counts follow, nothing is allocated, no colours asked.
  GFX_PrepareSharedGeometry1(4, 2, 1, 0);
  EXPECT_EQ(Geo(), g);
  EXPECT_EQ(g->l_NbPoints, 4);
  EXPECT_EQ(g->l_NbUVs, 2);
  EXPECT_EQ(Element(0).l_NbTriangles, 1);
  EXPECT_EQ(g->dst_Point.get(), points);
  EXPECT_EQ(Element(0).dst_Triangle.get(), triangles);
  // Without colours the geometry only loses its pointer; the shared block itself stays and is
  // attached again by the next request that wants it.
  EXPECT_EQ(g->pul_Colors.get(), nullptr);
  // Larger: new arrays of the new size; the colour block keeps its colours.
  GFX_PrepareSharedGeometry(20, 12, 3, 9, 1);
  EXPECT_EQ(g->l_NbPoints, 20);
  EXPECT_EQ(GFX_gul_MaxPoints, 20u);
  EXPECT_EQ(GFX_gul_MaxUVs, 12u);
  EXPECT_EQ(GFX_gaul_MaxTriangles[0], 9u);
  EXPECT_EQ(Element(0).dst_Triangle.get()[9].ul_Flags, GRO_Cul_Triangle_EndMark);
  EXPECT_EQ(g->l_NbElements, 3);
  EXPECT_EQ(GFX_gpul_SharedColors[0], 20u);
  EXPECT_EQ(GFX_gpul_SharedColors[1], 0x11223344u);
  EXPECT_EQ(g->pul_Colors.get(), GFX_gpul_SharedColors);
  // Every point, UV and triangle of the counts can be written.
  for (i32 i = 0; i < g->l_NbPoints; ++i) g->dst_Point.get()[i] = {1.0f, 2.0f, 3.0f};
  for (i32 i = 0; i < g->l_NbUVs; ++i) g->dst_UV.get()[i][0] = 0.5f;
  // Colour i sits at word 1 + i, so 20 colours need 21 words and the last write goes to word 20.
  for (u32 i = 0; i < 20; ++i) GFX_gpul_SharedColors[1 + i] = i;
}

TEST_F(SharedGeometry, ElementTrianglesFirstAllocatedThenGrownKeepingThem) {
  GFX_PrepareSharedGeometry(4, 4, 3, 2, 0);
  // Valid indices are 0 to 2, so 3 is the first one refused.
  GFX_SetElementTriangles(3, 5);  // past the element count: nothing
  EXPECT_EQ(GFX_gaul_MaxTriangles[3], 0u);
  GFX_SetElementTriangles(2, 2);
  ASSERT_NE(Element(2).dst_Triangle.get(), nullptr);
  EXPECT_EQ(Element(2).l_NbTriangles, 2);
  // A marker in the last triangle of the old array shows whether growing from 2 to 6 copies all of
  // it.
  Element(2).dst_Triangle.get()[1].auw_Index[0] = 77;
  GFX_SetElementTriangles(2, 6);
  EXPECT_EQ(Element(2).l_NbTriangles, 6);
  EXPECT_EQ(Element(2).dst_Triangle.get()[1].auw_Index[0], 77);
  EXPECT_EQ(Element(2).dst_Triangle.get()[6].ul_Flags, GRO_Cul_Triangle_EndMark);
  EXPECT_EQ(GFX_gaul_MaxTriangles[2], 6u);
  const GRO_tdst_Triangle* kept = Element(2).dst_Triangle.get();
  // Asking for fewer lowers the count but keeps the array, so pointers to it stay valid.
  GFX_SetElementTriangles(2, 3);
  EXPECT_EQ(Element(2).l_NbTriangles, 3);
  EXPECT_EQ(Element(2).dst_Triangle.get(), kept);
  // Fewer elements, then more again: the prepared elements are still there.
  GFX_PrepareSharedGeometry(4, 4, 1, 2, 0);
  EXPECT_EQ(Geo()->l_NbElements, 1);
  // Element 2 is now beyond the count of 1, so the call is ignored and its 3 triangles remain.
  GFX_SetElementTriangles(2, 1);
  EXPECT_EQ(Element(2).l_NbTriangles, 3);
  // Going from 3 to 5 elements passes the element capacity. The old records must carry over with
  // their triangle arrays, while the new ones start empty.
  GFX_PrepareSharedGeometry(4, 4, 5, 2, 0);
  EXPECT_EQ(Element(2).dst_Triangle.get(), kept);
  EXPECT_EQ(Element(4).dst_Triangle.get(), nullptr);
  // The capacity table has 64 entries: more elements are not made.
  GFX_PrepareSharedGeometry(4, 4, 65, 2, 0);
  EXPECT_EQ(Geo()->l_NbElements, 64);
}

TEST_F(SharedGeometry, FreedWholeAndMadeAgain) {
  // Preparation also makes the shared object the current one of the display data, so the test
  // brings its own to see that freeing clears the pointer.
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  GDI_tdst_DisplayData* saved = GDI_gpst_CurrentDisplayData;
  GDI_gpst_CurrentDisplayData = dd;
  GFX_PrepareSharedGeometry(16, 16, 4, 8, 1);
  for (u32 i = 1; i < 4; ++i) GFX_SetElementTriangles(i, 4 + i);
  EXPECT_EQ(dd->pst_CurrentObject, GFX_gpst_SharedObject);
  // The count drops to 1 while four elements still own triangles. A free that followed only the
  // count would leave three arrays behind.
  GFX_PrepareSharedGeometry(4, 4, 1, 2, 1);  // elements 1-3 are freed with the geometry
  GFX_FreeSharedGeometry();
  EXPECT_EQ(GFX_gpst_SharedObject, nullptr);
  EXPECT_EQ(GFX_gpst_SharedGeometry, nullptr);
  EXPECT_EQ(GFX_gpul_SharedColors, nullptr);
  EXPECT_EQ(GFX_gul_MaxColors, 0u);
  EXPECT_EQ(dd->pst_CurrentObject, nullptr);
  GFX_FreeSharedGeometry();  // twice: nothing
  GFX_PrepareSharedGeometry1(4, 4, 2, 1);
  ASSERT_NE(Geo(), nullptr);
  EXPECT_EQ(Geo()->l_NbPoints, 4);
  EXPECT_EQ(Geo()->l_NbElements, 1);
  EXPECT_EQ(Element(0).l_NbTriangles, 2);
  // The capacity is 4 and not the earlier 16, so freeing has reset it. A stale value would make
  // preparation skip an allocation it needs.
  EXPECT_EQ(GFX_gul_MaxPoints, 4u);
  EXPECT_EQ(GFX_gaul_MaxTriangles[1], 0u);
  // Freed while the test's display data is still current, because freeing clears a pointer in it;
  // only then is it replaced and destroyed. The second free in TearDown finds nothing to do.
  GFX_FreeSharedGeometry();
  GDI_gpst_CurrentDisplayData = saved;
  GDI_DestroyDisplayData(dd);
}

}  // namespace

}  // namespace shared_geometry_test
