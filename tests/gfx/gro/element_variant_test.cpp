// Graphic-object types 12 and 13: their files, rows, drawing a geometry with
// the variant's own elements, and the texture census of type 13.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/big_fixture.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/element_variant.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"
#include "gro/particle_writer.h"

namespace element_variant_test {

namespace {

using grotool::Bytes;

// The table is reset first because that puts every row back to its defaults; a type registered
// earlier would be lost.
void RegisterRows() {
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  GRO_GeometryRegister();
  GRO_ElementVariantRegister();
}

// ---------------------------------------------------------------------------
// Files.

class VariantFile : public bigtest::BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    RegisterRows();
    TEX_InitList();
  }
  void TearDown() override {
    // A global that the stream cases switch on; the next test must start with it off.
    LOA_gi_SpeedMode = 0;
    TEX_CloseList();
    BigTest::TearDown();
  }
  // Does in memory what a load from a big file would do: takes the version from the second word,
  // publishes the file length, steps over the 8-byte header and calls the reader of the row. The
  // file must hold at least those 8 bytes, and only the low byte of the type word picks the row.
  GRO_tdst_Object* Load(const Bytes& file) {
    u32 version;
    std::memcpy(&version, file.data() + 4, 4);
    // The length counts the header too. The readers get no other bound, so a stale value here
    // would break the truncation tests.
    GRO_gul_LoadedFileLength = static_cast<u32>(file.size());
    Bytes copy = file;
    u8* cursor = copy.data() + 8;
    GRO_tdst_Object header;
    // The header says 12 even when a type 13 file is read, so the 13 expected of a texture pair
    // object must come from its own reader.
    GRO_Init(&header, 12);
    GRO_tdst_Object* o = GRO_gast_TypeTable[file[0]].CreateFromData(&header, &cursor, nullptr, version);
    return o;
  }
};

TEST_F(VariantFile, ElementsOfBothVersionsAndForms) {
  const std::vector<grotool::VariantElement> elements = {
      {3, {{{0, 1, 2}, {3, 4, 5}, 0x77}, {{2, 1, 0}, {0, 0, 0}, 0}}},
      {1, {{{5, 6, 7}, {1, 1, 1}, 9}}},
  };
  struct Case {
    u32 version;
    bool stream;
  };
  // Version 0 carries no material number, so its elements come out with 0; the stream form is read
  // only with speed mode on.
  for (const Case c : {Case{1, false}, Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.version * 10 + c.stream);
    LOA_gi_SpeedMode = c.stream ? LOA_kSpeedModeOn : 0;
    auto* v = reinterpret_cast<GRO_tdst_ElementVariant*>(
        Load(grotool::ElementVariantFile(0xABC, 0, elements, c.version, c.stream)));
    // Switched off before the first assertion, so a failure cannot leave the mode on.
    LOA_gi_SpeedMode = 0;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(GRO_GetTypeOf(&v->st_Header), 12);
    EXPECT_EQ(v->ul_Flags, 0xABCu);
    EXPECT_EQ(v->pst_Geometry.get(), nullptr);  // key 0: none
    ASSERT_EQ(v->l_NbElements, 2);
    const GRO_tdst_Element* e = v->dst_Element.get();
    EXPECT_EQ(e[0].l_MaterialId, c.version ? 3 : 0);
    ASSERT_EQ(e[0].l_NbTriangles, 2);
    EXPECT_EQ(e[0].dst_Triangle.get()[0].auw_UV[2], 5);
    EXPECT_EQ(e[0].dst_Triangle.get()[0].ul_Flags, 0x77u);
    // Element 0 has two triangles, so index 2 is the extra record behind them whose flags word
    // marks the end of the list.
    EXPECT_EQ(e[0].dst_Triangle.get()[2].ul_Flags, GRO_Cul_Triangle_EndMark);
    EXPECT_EQ(e[1].dst_Triangle.get()[0].auw_Index[2], 7);
    // A freshly loaded object has no holder yet; one is set by hand so that the release ends at 0
    // and frees it.
    v->st_Header.l_RefCount = 1;
    EXPECT_EQ(GRO_Release(&v->st_Header), 0);
  }
}

TEST_F(VariantFile, ByHandAndTruncated) {
  // Version 1: flags 5, key 0, one element of material 2 with one triangle
  // (0, 1, 2 / 0, 0, 0, word 0) and its padding.
  const Bytes byHand = {12, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,
                        1,  0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto* v = reinterpret_cast<GRO_tdst_ElementVariant*>(Load(byHand));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->dst_Element.get()[0].l_MaterialId, 2);
  EXPECT_EQ(v->dst_Element.get()[0].dst_Triangle.get()[0].auw_Index[2], 2);
  v->st_Header.l_RefCount = 1;
  GRO_Release(&v->st_Header);
  // Starts at 8 because Load itself reads the version word. The last cut, 47 of 48 bytes, lacks
  // just one byte of padding and must still be refused.
  for (size_t cut = 8; cut < byHand.size(); ++cut) {
    const Bytes part(byHand.begin(), byHand.begin() + static_cast<long>(cut));
    EXPECT_EQ(Load(part), nullptr) << cut;
  }
  // Counts far beyond the data are refused before anything is allocated.
  Bytes huge = byHand;
  // Bytes 16 to 19 are the element count, which becomes 0x00FFFFFF, or 16777215.
  huge[16] = huge[17] = huge[18] = 0xFF;
  EXPECT_EQ(Load(huge), nullptr);
  huge = byHand;
  // Bytes 24 to 27 are the triangle count of the only element; the element count is valid again,
  // so this check is reached on its own.
  huge[24] = huge[25] = huge[26] = 0xFF;
  EXPECT_EQ(Load(huge), nullptr);
}

TEST_F(VariantFile, TexturePairParameters) {
  grotool::TexturePairFile f;
  f.a = 7;
  f.d = {1, 2, 3, 4};
  f.e = {5, 6, 7, 8};
  f.b = {9, 9, 9, 9, 9, 10};
  f.g2 = 3.0f;
  f.f = 11;
  f.texture1 = 0x7001;
  f.i = 12;
  auto* p = reinterpret_cast<GRO_tdst_TexturePairParams*>(Load(grotool::TexturePairFileBytes(f, 1)));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GRO_GetTypeOf(&p->st_Header), 13);
  EXPECT_EQ(p->ul_A, 7u);
  EXPECT_EQ(p->aul_E[3], 8u);
  EXPECT_EQ(p->al_B[5], 10);
  EXPECT_EQ(p->f_G2, 3.0f);
  EXPECT_EQ(p->ul_F, 11u);
  EXPECT_EQ(p->ul_I, 12u);
  EXPECT_EQ(p->w_Texture1, TEX_FindTextureByKey(0x7001)->w_Index);
  EXPECT_EQ(p->w_Texture2, -1);
  // One byte for each texture index, set to 1 for a texture in use.
  u8 used[500] = {};
  GRO_gast_TypeTable[13].ListTextures(&p->st_Header, used, nullptr);
  EXPECT_EQ(used[p->w_Texture1], 1);
  MEM_Free(p);

  // Version 0: only D and F; the rest keeps the defaults.
  p = reinterpret_cast<GRO_tdst_TexturePairParams*>(Load(grotool::TexturePairFileBytes(f, 0)));
  // The same values went into the writer as before, so a 7 in ul_A or a 3.0 in f_G2 would mean the
  // reader took fields that version 0 does not have.
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->aul_D[2], 3u);
  EXPECT_EQ(p->ul_F, 11u);
  EXPECT_EQ(p->ul_A, 0u);
  EXPECT_EQ(p->al_B[0], 1);
  EXPECT_EQ(p->f_G1, 0.5f);
  EXPECT_EQ(p->f_G2, 1.0f);
  EXPECT_EQ(p->f_G3, 0.5f);
  EXPECT_EQ(p->w_Texture1, -1);
  EXPECT_EQ(p->w_Texture2, -1);
  MEM_Free(p);
  EXPECT_EQ(Load(grotool::GraphicObjectFile(13, 0, {1, 2, 3})), nullptr);
}

// ---------------------------------------------------------------------------
// Drawing.

std::vector<const void*> g_elements;
// Keeps the element's address only, which is enough to tell the variant's elements from the
// geometry's. The list is global because a driver entry is a plain function pointer with no room
// for a context.
i32 RecordElement(const void* e, const MATH_tdst_Vector*, const void*, u32) {
  g_elements.push_back(e);
  return 0;
}

class VariantDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRows();
    GDI_DisplayListsInit();
    g_elements.clear();
    dd_ = GDI_CreateDisplayData();
    dd_->st_Driver.SetDrawMode = [](i16, u32, u32) {};
    dd_->st_Driver.DrawElement = RecordElement;
    dd_->st_Driver.Request = [](u32, uintptr_t) -> u32 { return 0; };
    dd_->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) { return 0; };
    // Contains flag 8, without which the variant's PreRender refuses to draw.
    dd_->ul_CurrentDrawMask = 0x9;
    dd_->ul_DefaultDrawMask = 0xFFFFFFFFu;
    GDI_gpst_CurrentDisplayData = dd_;
    GDI_InitMatrixStack(&dd_->st_MatrixStack, nullptr);
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(object_->pst_Matrix.get());
    visual_ = OBJ_pst_GetVisual(object_);
    visual_->ul_DrawMask = 0xFFFFFFFFu;
    geo_ = GRO_GeometryCreate(3, 3, 1, 0);
    // The allocation takes nothing but the element, so the triangle count has to be set before it.
    geo_->dst_Element.get()[0].l_NbTriangles = 1;
    GRO_ElementAllocTriangles(&geo_->dst_Element.get()[0]);
    variant_ = static_cast<GRO_tdst_ElementVariant*>(MEM_AllocZeroed(sizeof(GRO_tdst_ElementVariant)));
    GRO_Init(&variant_->st_Header, 12);
    // Plain assignment takes no reference, here and for the visual below; TearDown therefore sets
    // the counts itself.
    variant_->pst_Geometry = &geo_->st_Header;
    visual_->pst_GraphicObject = &variant_->st_Header;
  }
  void TearDown() override {
    // Detached first, so that removing the object cannot release the variant, which is still
    // needed below.
    visual_->pst_GraphicObject = nullptr;
    OBJ_GameObject_Remove(object_, 0);
    variant_->st_Header.l_RefCount = 1;
    GRO_Release(&variant_->st_Header);
    geo_->st_Header.l_RefCount = 1;
    GRO_Release(&geo_->st_Header);
    GDI_DestroyDisplayData(dd_);
    GDI_gpst_CurrentDisplayData = nullptr;
  }
  // Gives the variant n elements of one triangle each, at 20 bytes an element: two of them take
  // 40. Call it once per test, as it replaces the pointer without freeing an earlier block.
  void GiveElements(i32 n) {
    variant_->dst_Element = static_cast<GRO_tdst_Element*>(MEM_AllocZeroed(static_cast<u32>(n) * 20));
    variant_->l_NbElements = n;
    for (i32 i = 0; i < n; ++i) {
      variant_->dst_Element.get()[i].l_NbTriangles = 1;
      GRO_ElementAllocTriangles(&variant_->dst_Element.get()[i]);
    }
  }
  GDI_tdst_DisplayData* dd_ = nullptr;
  OBJ_tdst_GameObject* object_ = nullptr;
  OBJ_tdst_Visual* visual_ = nullptr;
  GRO_tdst_Geometry* geo_ = nullptr;
  GRO_tdst_ElementVariant* variant_ = nullptr;
};

TEST_F(VariantDraw, DrawsOnlyInPassesWithFlag8) {
  // Starts out non-null, so the first round shows that the call clears it.
  GRO_tdst_Object* out = &geo_->st_Header;
  for (u32 mask : {0x8u, 0x9u, 0x1u, 0x0u}) {
    dd_->ul_CurrentDrawMask = mask;
    EXPECT_EQ(GRO_ElementVariantPreRender(visual_, &out), (mask & 8) ? 1 : 0) << mask;
    EXPECT_EQ(out, nullptr);
  }
  // Type 13 always answers yes and draws nothing.
  EXPECT_EQ(GRO_gast_TypeTable[13].PreRender(visual_, &out), 1);
}

TEST_F(VariantDraw, TheGeometryIsDrawnWithTheVariantsElementsThenPutBack) {
  GiveElements(2);
  GRO_tdst_Element* own = geo_->dst_Element;
  GRO_ElementVariantRender(object_);
  // The geometry has one element of its own, so two calls can only come from the variant's list.
  ASSERT_EQ(g_elements.size(), 2u);
  EXPECT_EQ(g_elements[0], &variant_->dst_Element.get()[0]);
  EXPECT_EQ(g_elements[1], &variant_->dst_Element.get()[1]);
  // Drawing borrows the geometry by swapping its element list; the pointer, the count, the
  // visual's object and the type row must all be as before, or the next draw and the release would
  // work on the wrong list.
  EXPECT_EQ(geo_->dst_Element.get(), own);
  EXPECT_EQ(geo_->l_NbElements, 1);
  EXPECT_EQ(visual_->pst_GraphicObject.get(), &variant_->st_Header);
  EXPECT_EQ(GRO_gast_TypeTable[GRO_Cl_Geometry].l_Type, GRO_Cl_Geometry);
}

TEST_F(VariantDraw, NoElementsDrawNothingAndChangeNothing) {
  // The variant was allocated zeroed and GiveElements was not called, so its count is 0 and its
  // list null.
  GRO_ElementVariantRender(object_);
  EXPECT_TRUE(g_elements.empty());
  EXPECT_EQ(geo_->l_NbElements, 1);
  // Through the object renderer too.
  GRO_RenderObjectVisual(object_);
  EXPECT_TRUE(g_elements.empty());
}

}  // namespace

}  // namespace element_variant_test
