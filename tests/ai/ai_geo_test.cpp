// Materials through the library: material selection, colours and flags, the
// texture layers and their transform, private and shared materials.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/library/ai_geo.h"
#include "ai_call_fixture.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"

namespace ai_geo_test {

using namespace aitest;

// Builds small materials in memory, hangs them on the visual of a test object and drives them
// through library functions called by id. Results are checked both through the matching read
// function and in the material's own words, which shows the packing and which neighbouring bits
// survive. Ownership runs by reference count: a new material starts at zero, a multi-material
// holds one reference on each sub-material, and With adds one for the visual. TearDown gives the
// visual's reference back, so a test releases only the references it took itself.
class AiGeo : public AiCall {
 protected:
  void SetUp() override {
    AiCall::SetUp();
    // The type table is initialised before the material types are registered, and both come before
    // a test creates its first material.
    GRO_InitTypeTable();
    GRO_MaterialRegister();
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) {
      // The identity flag is tested first, so that objects created without a visual are passed
      // over.
      OBJ_tdst_Visual* v = o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu ? OBJ_pst_GetVisual(o) : nullptr;
      if (!v) continue;
      // Whatever material the visual holds now is released, which may be a copy or a shared one
      // put there by the call under test. This must happen before the base class tears down.
      GRO_Release(v->pst_Material);
      v->pst_Material = nullptr;
    }
    AiCall::TearDown();
  }
  // A single material with the given number of layers (no textures).
  static GRO_tdst_SingleMaterial* Single(i32 layers, u32 colour = 0) {
    GRO_tdst_SingleMaterial* m = GRO_SingleMaterialCreate();
    m->ul_Color = colour;
    // The link points at the pointer to fill next, so the first layer and later ones are handled
    // alike. The list ends with the word 0xFFFFFFFF, not with null; with no layers that marker
    // goes straight into the first-layer pointer.
    P32<GRO_tdst_MaterialLayer>* link = &m->pst_FirstLayer;
    for (i32 i = 0; i < layers; ++i) {
      auto* l = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
      // Index -1 stands for no texture; the zero from the allocation would be an index.
      l->w_Texture = -1;
      *link = l;
      link = &l->pst_Next;
    }
    *link = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
    return m;
  }
  // A multi-material holding its sub-materials (one reference each).
  static GRO_tdst_MultiMaterial* Multi(std::initializer_list<GRO_tdst_SingleMaterial*> subs) {
    GRO_tdst_MultiMaterial* multi = GRO_MultiMaterialCreateEmpty();
    GRO_MultiMaterialSetCount(multi, static_cast<i32>(subs.size()));
    i32 i = 0;
    for (GRO_tdst_SingleMaterial* s : subs) {
      // Sub-materials come in with a count of zero, so this makes the multi-material their only
      // holder.
      GRO_AddRefObject(&s->st_Header);
      multi->dpst_SubMaterial.get()[i++] = s;
    }
    return multi;
  }
  // An object whose visual holds the material (one reference).
  OBJ_tdst_GameObject* With(GRO_tdst_Object* material) {
    OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    // Matches the release in TearDown; a call that replaces the visual's material has to keep this
    // count balanced.
    GRO_AddRefObject(material);
    OBJ_pst_GetVisual(o)->pst_Material = material;
    return o;
  }
  static GRO_tdst_MaterialLayer* LayerOf(GRO_tdst_SingleMaterial* m, i32 n) {
    return GRO_MaterialGetLayer(&m->st_Header, 0, n);
  }
};

TEST_F(AiGeo, MaterialArgumentSelectsASubMaterialModuloTheCount) {
  GRO_tdst_SingleMaterial* s[3] = {Single(1, 0x10), Single(1, 0x20), Single(1, 0x30)};
  OBJ_tdst_GameObject* o = With(&Multi({s[0], s[1], s[2]})->st_Header);
  EXPECT_EQ(AI_GEOGetMaterial(o, 2), &s[2]->st_Header);
  // With three sub-materials, 5 selects 5 % 3 = 2, the same one as index 2.
  EXPECT_EQ(AI_GEOGetMaterial(o, 5), &s[2]->st_Header);
  EXPECT_EQ(AI_GEOGetMaterial(o, 0), &s[0]->st_Header);
  // The setters take the colour first and the material second, while the getters take only the
  // material.
  EXPECT_EQ(Call(15003, o, {I(5)}, Val::I).i, 0x30);
  // All three colour pairs address the one colour word.
  Call(15004, o, {I(0x1234), I(2)});
  EXPECT_EQ(Call(15001, o, {I(2)}, Val::I).i, 0x1234);
  Call(15000, o, {I(0x55), I(1)});
  EXPECT_EQ(Call(15005, o, {I(1)}, Val::I).i, 0x55);
  // The writes went to sub-materials 2 and 1, so the first one must keep its colour.
  EXPECT_EQ(s[0]->ul_Color, 0x10u);
  // No visual, no material.
  EXPECT_EQ(AI_GEOGetMaterial(Object(), 0), nullptr);
  EXPECT_EQ(Call(15003, Object(), {I(0)}, Val::I).i, 0);
}

TEST_F(AiGeo, AKeyNamingNoLoadedMaterialChangesNothing) {
  GRO_tdst_SingleMaterial* m = Single(1, 0x77);
  OBJ_tdst_GameObject* o = With(&m->st_Header);
  // A value this large is treated as a key rather than an index, so it is not reduced modulo the
  // count; otherwise it would select the single material.
  const i32 key = 0x1000000;
  EXPECT_EQ(AI_GEOGetMaterial(o, key), nullptr);
  Call(15002, o, {I(1), I(key)});
  Call(15011, o, {I(key), I(-1), I(0)});
  Call(15006, o, {I(key), I(0), I(0)});
  Call(15053, o, {I(key), I(0), I(7), F(3.0f)});
  EXPECT_EQ(Call(15003, o, {I(key)}, Val::I).i, 0);
  EXPECT_EQ(Call(15012, o, {I(key)}, Val::I).i, 0);
  // The result is 0 and not the 1 that a cleared layer gives for this selector, so the layer was
  // not read at all.
  EXPECT_EQ(Call(15054, o, {I(key), I(0), I(0)}, Val::F).f, 0.0f);
  EXPECT_EQ(m->ul_Color, 0x77u);
  EXPECT_EQ(LayerOf(m, 0)->ul_Flags, 0u);
  EXPECT_EQ(LayerOf(m, 0)->ul_Flags2, 0u);
}

TEST_F(AiGeo, MaterialFlagsAndLayerWords) {
  GRO_tdst_SingleMaterial* m = Single(2);
  OBJ_tdst_GameObject* o = With(&m->st_Header);
  m->ul_MatFlags = 0x0F;
  Call(15011, o, {I(0), I(0x30), I(0x11)});
  // Material flags are set first and cleared second: 0x0F | 0x30 = 0x3F, and without 0x11 that is
  // 0x2E. The bit 0x10 is in both masks and ends up clear.
  EXPECT_EQ(Call(15012, o, {I(0)}, Val::I).i, 0x2E);

  GRO_tdst_MaterialLayer* l = LayerOf(m, 1);
  l->ul_Flags = 0x1000;
  // A last argument of 0 sets bit 0x800 and 1 clears it, while bit 0x1000 is left alone.
  Call(15006, o, {I(0), I(1), I(0)});
  EXPECT_EQ(l->ul_Flags, 0x1800u);
  Call(15006, o, {I(0), I(1), I(1)});
  EXPECT_EQ(l->ul_Flags, 0x1000u);
  Call(15013, o, {I(0), I(1), I(0), I(0)});
  EXPECT_EQ(l->ul_Flags, 0x1800u);
  // Flags: clear first, then set.
  Call(15055, o, {I(0), I(1), I(0x3), I(0x1801)});
  // The order is the reverse of the material flags. Clearing 0x1801 from 0x1800 leaves 0, and
  // setting 0x3 gives 0x3; setting first would lose bit 0 and leave 0x2.
  EXPECT_EQ(l->ul_Flags, 0x3u);

  l->uw_Level = 0x07FF;
  Call(15008, o, {I(0), I(1), I(0x4F)});
  // Only the upper five bits of the byte are stored, so 0x4F comes back as 0x48. The low 11 bits
  // of the word belong to other data and must survive the write.
  EXPECT_EQ(Call(15007, o, {I(0), I(1)}, Val::I).i, 0x48);
  EXPECT_EQ(l->uw_Level & 0x7FF, 0x7FF);

  l->ul_Flags2 = 0x00123456;
  Call(15010, o, {I(0), I(1), I(0x1AB)});
  // The value is cut to eight bits, 0x1AB to 0xAB, and kept in the top byte of the word; the lower
  // 24 bits stay.
  EXPECT_EQ(Call(15009, o, {I(0), I(1)}, Val::I).i, 0xAB);
  EXPECT_EQ(l->ul_Flags2, 0xAB123456u);
  // A layer past the list.
  Call(15008, o, {I(0), I(2), I(0xFF)});
  EXPECT_EQ(Call(15007, o, {I(0), I(2)}, Val::I).i, 0);
}

// GEOGetLayerTextureEntry: material then layer; the procedural entry of the
// layer's texture, 0 for a texture that has none.
TEST_F(AiGeo, LayerTextureEntryIsTheProceduralOfTheLayersTexture) {
  TEX_tdst_Procedural* entries = Block<TEX_tdst_Procedural>(2);
  entries[0].w_Texture = 7;
  entries[1].w_Texture = 9;
  // The procedural table is global, so it is swapped for the test's own and put back at the end.
  TEX_tdst_Procedural* saved = TEX_gdst_Procedural;
  const i32 savedCount = TEX_gl_NbProcedural;
  TEX_gdst_Procedural = entries;
  TEX_gl_NbProcedural = 2;
  GRO_tdst_SingleMaterial* s[2] = {Single(2), Single(3)};
  // Texture 5 has no entry in the table, and the entries for 7 and 9 stand in the opposite order
  // to the layers, so a layer number used as an entry index would fail.
  LayerOf(s[0], 1)->w_Texture = 5;
  LayerOf(s[1], 0)->w_Texture = 9;
  LayerOf(s[1], 1)->w_Texture = 7;
  OBJ_tdst_GameObject* o = With(&Multi({s[0], s[1]})->st_Header);
  struct Case {
    i32 material, layer;
    TEX_tdst_Procedural* expected;
  } cases[] = {
      {1, 0, &entries[1]}, {1, 1, &entries[0]}, {1, 2, nullptr}, {0, 1, nullptr},
      {0, 0, nullptr},     {3, 1, &entries[0]}, {1, 3, nullptr},
  };
  // The cases also cover the modulo, where material 3 of 2 selects 1, a layer with no texture, and
  // layer 3 of a material that has only three.
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<u32>(Call(15050, o, {I(c.material), I(c.layer)}, Val::I).i), plat::PtrToWord(c.expected))
        << c.material << " " << c.layer;
  TEX_gdst_Procedural = saved;
  TEX_gl_NbProcedural = savedCount;
}

TEST_F(AiGeo, LayerTransformWrittenAndReadBack) {
  GRO_tdst_SingleMaterial* m = Single(1);
  OBJ_tdst_GameObject* o = With(&m->st_Header);
  GRO_tdst_MaterialLayer* l = LayerOf(m, 0);
  // A cleared word reads as scale 1, offset 0.
  EXPECT_EQ(Call(15054, o, {I(0), I(0), I(0)}, Val::F).f, 1.0f);
  EXPECT_EQ(Call(15054, o, {I(0), I(0), I(4)}, Val::F).f, 0.0f);

  Call(15053, o, {I(0), I(0), I(0), F(2.0f)});
  Call(15053, o, {I(0), I(0), I(4), F(0.5f)});
  // Writing selector 4 sets this flag and writing selector 2 clears it again, so the last write
  // decides how the offset is read.
  EXPECT_EQ(l->ul_Flags & 0x40000000u, 0x40000000u);
  EXPECT_EQ(Call(15054, o, {I(0), I(0), I(0)}, Val::F).f, 2.0f);
  EXPECT_EQ(Call(15054, o, {I(0), I(0), I(4)}, Val::F).f, 0.5f);
  Call(15053, o, {I(0), I(0), I(2), F(0.25f)});
  EXPECT_EQ(l->ul_Flags & 0x40000000u, 0u);
  // The decoded offset is the packed one times the scale.
  EXPECT_EQ(Call(15054, o, {I(0), I(0), I(2)}, Val::F).f, 0.5f);
  EXPECT_EQ(Call(15054, o, {I(0), I(0), I(1)}, Val::F).f, 1.0f);
  Call(15053, o, {I(0), I(0), I(5), F(-1.0f)});
  EXPECT_EQ(l->ul_Flags & 0x80000000u, 0x80000000u);
  EXPECT_EQ(Call(15054, o, {I(0), I(0), I(5)}, Val::F).f, -1.0f);

  // Rotation in sixteenths of a turn, bits 0 and 16 of both words.
  Call(15053, o, {I(0), I(0), I(6), F(2.6875f)});  // fraction 11/16
  // Whole turns are dropped, leaving 0.6875 = 11/16.
  EXPECT_EQ(Call(15054, o, {I(0), I(0), I(6)}, Val::F).f, 11.0f / 16.0f);
  // Eleven is 1011 in binary, so of the four rotation bits only the one worth 4 is clear, and that
  // is bit 0 of the U word.
  EXPECT_EQ(l->ul_UVWordU & 0x10001u, 0x10000u);
  EXPECT_EQ(l->ul_UVWordV & 0x10001u, 0x10001u);
  // The scale shares its word with rotation bits and must not change with them.
  EXPECT_EQ(Call(15054, o, {I(0), I(0), I(0)}, Val::F).f, 2.0f);

  // A fixed frame.
  Call(15053, o, {I(0), I(0), I(7), F(12.9f)});
  // The fraction is cut off, 12.9 to 12, and bit 0x8000 marks the frame as fixed.
  EXPECT_EQ(l->ul_Flags2 & 0xFFFFu, 0x8000u | 12u);
  EXPECT_EQ(Call(15054, o, {I(0), I(0), I(7)}, Val::F).f, 12.0f);
  // Writing a rotation ends the fixed frame by clearing that bit.
  Call(15053, o, {I(0), I(0), I(6), F(0.0f)});
  EXPECT_EQ(l->ul_Flags2 & 0x8000u, 0u);
  EXPECT_EQ(Call(15054, o, {I(0), I(0), I(8)}, Val::F).f, 0.0f);
}

TEST_F(AiGeo, DuplicateCopiesEverySubMaterial) {
  GRO_tdst_SingleMaterial* s[3] = {Single(1, 1), Single(0, 2), Single(2, 3)};
  GRO_tdst_MultiMaterial* multi = Multi({s[0], s[1], s[2]});
  // The call drops the visual's reference. Without this extra one the original would be freed and
  // the comparisons below would read freed memory.
  GRO_AddRefObject(&multi->st_Header);  // the test's own reference
  OBJ_tdst_GameObject* o = With(&multi->st_Header);
  ASSERT_EQ(multi->st_Header.l_RefCount, 2);
  Call(8189, o);
  EXPECT_EQ(multi->st_Header.l_RefCount, 1);
  GRO_tdst_Object* copy = OBJ_pst_GetVisual(o)->pst_Material;
  ASSERT_EQ(GRO_GetTypeOf(copy), GRO_Cl_MultiMaterial);
  ASSERT_NE(copy, &multi->st_Header);
  auto* cm = reinterpret_cast<GRO_tdst_MultiMaterial*>(copy);
  ASSERT_EQ(cm->l_NbSubMaterials, 3);
  for (i32 i = 0; i < 3; ++i) {
    GRO_tdst_SingleMaterial* c = cm->dpst_SubMaterial.get()[i];
    ASSERT_NE(c, s[i]);
    EXPECT_EQ(c->ul_Color, s[i]->ul_Color);
    // Bit 0x100 is expected on each copied sub-material; none of the originals was given it here.
    EXPECT_EQ(c->ul_MatFlags & 0x100u, 0x100u);
  }
  // The third original has two layers, so finding layer 1 in its copy shows that the list was
  // copied past its head.
  EXPECT_NE(LayerOf(cm->dpst_SubMaterial.get()[2], 1), nullptr);
  GRO_Release(&multi->st_Header);
  // No visual: nothing.
  Call(8189, Object());
}

TEST_F(AiGeo, ShareTakesTheSourceMaterial) {
  GRO_tdst_SingleMaterial* a = Single(0, 1);
  GRO_tdst_SingleMaterial* b = Single(0, 2);
  // Once oa lets go of it, this reference alone keeps a alive, so its count can still be read.
  GRO_AddRefObject(&a->st_Header);  // the test keeps a
  OBJ_tdst_GameObject* oa = With(&a->st_Header);
  OBJ_tdst_GameObject* ob = With(&b->st_Header);
  // The object the call is applied to receives the material, and the argument is the source.
  Call(15056, oa, {O(ob)});
  EXPECT_EQ(OBJ_pst_GetVisual(oa)->pst_Material.get(), &b->st_Header);
  EXPECT_EQ(b->st_Header.l_RefCount, 2);
  EXPECT_EQ(a->st_Header.l_RefCount, 1);
  // Sharing its own material keeps it alive.
  Call(15056, ob, {O(ob)});
  // The two references are those of oa and ob; sharing with itself must neither add nor lose one.
  EXPECT_EQ(b->st_Header.l_RefCount, 2);
  EXPECT_EQ(Call(15003, ob, {I(0)}, Val::I).i, 2);
  // A source without visual: nothing.
  Call(15056, oa, {O(Object())});
  EXPECT_EQ(OBJ_pst_GetVisual(oa)->pst_Material.get(), &b->st_Header);
  GRO_Release(&a->st_Header);
}

TEST_F(AiGeo, SelectSubMaterialSetsTheGeometrysElements) {
  GRO_tdst_MultiMaterial* multi = Multi({Single(0), Single(0), Single(0)});
  OBJ_tdst_GameObject* o = With(&multi->st_Header);
  GRO_tdst_Geometry* g = GRO_GeometryCreate(3, 0, 2, 0);
  OBJ_pst_GetVisual(o)->pst_GraphicObject = &g->st_Header;
  // With three sub-materials 5 selects 2, and the id is written to both elements of the geometry.
  Call(15052, o, {I(5)});
  EXPECT_EQ(g->dst_Element.get()[0].l_MaterialId, 2);
  EXPECT_EQ(g->dst_Element.get()[1].l_MaterialId, 2);
  Call(15052, o, {I(-1)});
  EXPECT_EQ(g->dst_Element.get()[1].l_MaterialId, 2);
  // A single material: nothing.
  OBJ_tdst_GameObject* p = With(&Single(0)->st_Header);
  // The same geometry hangs on both objects, so an unwanted write through p would show in the
  // element checked next.
  OBJ_pst_GetVisual(p)->pst_GraphicObject = &g->st_Header;
  Call(15052, p, {I(1)});
  EXPECT_EQ(g->dst_Element.get()[0].l_MaterialId, 2);
  // Both visuals outlive the geometry, so their pointers are cleared before it is freed.
  OBJ_pst_GetVisual(o)->pst_GraphicObject = nullptr;
  OBJ_pst_GetVisual(p)->pst_GraphicObject = nullptr;
  GRO_GeometryFree(g);
}

}  // namespace ai_geo_test
