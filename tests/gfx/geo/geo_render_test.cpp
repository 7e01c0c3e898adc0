// Drawing a geometry through a recording driver: element passes, deferral
// of transparent objects, sub-material choice and texture layers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"
#include "engine/world/world_display.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/light/light.h"
#include "gfx/light/light_vertex.h"
#include "gfx/mat/mat.h"
#include "gfx/tex/tex.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"

namespace geo_render_test {

namespace {

// One entry per driver call, in the order the calls arrive. Fields that a kind of call doesn't
// supply stay zero or null, so an 'E' or 'S' entry has texture 0 and an 'M' entry has no element.
struct Call {
  char kind;  // 'M' SetDrawMode, 'E' DrawElement, 'S' DrawSprites
  i32 texture;
  u32 mode;
  const void* what;
  const void* uvs;
  u32 count;
  const u32* colors;  // the work block's colour pointer at the draw
  u32 ambient = 0;     // the drawn object's ambient word at the draw
};
// Shared by the recorders and the tests. SetUp empties it, and a test that renders more than once
// clears it between renders so that its indices start at 0 again.
std::vector<Call> g_calls;

// The 16-bit texture index is widened with its sign, so "no texture" can be compared as -1.
void RecordMode(i16 texture, u32 mode, u32) { g_calls.push_back({'M', texture, mode, nullptr, nullptr, 0, nullptr}); }
// The colour pointer and the ambient word are global draw state that later draws may change, so
// they are read here, at the moment of the call, and not after the render returns.
i32 RecordElement(const void* e, const MATH_tdst_Vector*, const void* uvs, u32 count) {
  g_calls.push_back({'E', 0, 0, e, uvs, count, GRO_gst_VertexWork.pul_Colors, GRO_gst_DrawState.ul_Ambient});
  return 0;
}
i32 RecordSprites(const void* s, const MATH_tdst_Vector*) {
  g_calls.push_back({'S', 0, 0, s, nullptr, 0, GRO_gst_VertexWork.pul_Colors});
  return 0;
}
// SetUp doesn't reset this. A test that checks the fog must zero it before rendering, or a record
// from an earlier render could pass for a new one.
uintptr_t g_fog = 0;  // the last fog request's record
u32 RecordRequest(u32 id, uintptr_t argument) {
  if (id == GDI_Cul_Request_SetFog) g_fog = argument;
  return 0;
}

// Makes a layer that isn't linked yet. The block comes raw from the allocator, so the whole struct
// is assigned before single fields are set.
GRO_tdst_MaterialLayer* NewLayer(i16 texture, u32 flags = 0) {
  auto* l = static_cast<GRO_tdst_MaterialLayer*>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(GRO_tdst_MaterialLayer)));
  *l = GRO_tdst_MaterialLayer{};
  l->w_Texture = texture;
  l->ul_Flags = flags;
  // The link is deliberately not null: a layer has no valid end of chain until NewSingle
  // overwrites this word, so it must go through NewSingle before anything walks the list.
  l->pst_Next = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
  return l;
}

// Builds a single material whose layer chain has the order of the vector. The material is returned
// without a reference taken here; SetMaterial or NewMulti adds one.
GRO_tdst_SingleMaterial* NewSingle(u32 info, std::vector<GRO_tdst_MaterialLayer*> layers) {
  auto* m = reinterpret_cast<GRO_tdst_SingleMaterial*>(GRO_CreateEmpty(GRO_Cl_SingleMaterial));
  m->ul_Info = info;
  // Walks backwards and puts each layer at the head. For {A, B}, B first takes the link of the
  // empty material, then A points to B and becomes the first layer. An empty vector leaves the
  // material without layers.
  for (size_t i = layers.size(); i-- > 0;) {
    layers[i]->pst_Next = m->pst_FirstLayer;
    m->pst_FirstLayer = layers[i];
  }
  return m;
}

// Builds a multi-material that holds one reference on each sub-material. Null entries are allowed
// and stay as empty slots that still count in l_NbSubMaterials.
GRO_tdst_MultiMaterial* NewMulti(u32 info, std::vector<GRO_tdst_SingleMaterial*> subs) {
  auto* m = reinterpret_cast<GRO_tdst_MultiMaterial*>(GRO_CreateEmpty(GRO_Cl_MultiMaterial));
  m->ul_Info = info;
  m->l_NbSubMaterials = static_cast<i32>(subs.size());
  // The slots are 32-bit pointer words, hence 4 bytes each whatever the size of a native pointer.
  auto* array = static_cast<P32<GRO_tdst_SingleMaterial>*>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(subs.size() * 4)));
  for (size_t i = 0; i < subs.size(); ++i) {
    array[i] = subs[i];
    if (subs[i]) GRO_AddRef(&subs[i]->st_Header);
  }
  m->dpst_SubMaterial = array;
  return m;
}

// Gives each test one object whose visual shows a small geometry, and a display data whose driver
// only records. Tests change the material, the masks or the counts, call GRO_GeometryRender and
// then read g_calls. No material is set at the start.
class GeoRender : public ::testing::Test {
 protected:
  void SetUp() override {
    // The type table is prepared before the material and geometry rows are registered in it, and
    // both come before the first object of these types is created below.
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    GRO_GeometryRegister();
    GDI_DisplayListsInit();
    g_calls.clear();
    dd_ = GDI_CreateDisplayData();
    dd_->st_Driver.SetDrawMode = RecordMode;
    dd_->st_Driver.DrawElement = RecordElement;
    dd_->st_Driver.DrawSprites = RecordSprites;
    dd_->st_Driver.Request = RecordRequest;
    // Bit 0x8 makes objects visible and bit 0x1 allows textures. Tests drop one of them: 0x1 alone
    // hides the object, 0x8 alone gives untextured passes.
    dd_->ul_CurrentDrawMask = 0x9;  // visible, textured
    GDI_gpst_CurrentDisplayData = dd_;
    GDI_InitMatrixStack(&dd_->st_MatrixStack, nullptr);
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(object_->pst_Matrix.get());
    visual_ = OBJ_pst_GetVisual(object_);
    // Three points, three UVs, two elements and no vertex colours.
    geo_ = GRO_GeometryCreate(3, 3, 2, 0);
    for (i32 i = 0; i < 2; ++i) {
      GRO_tdst_Element* e = &geo_->dst_Element.get()[i];
      e->l_NbTriangles = 1;
      // Element i asks for sub-material i, so the texture of a recorded mode call tells which
      // sub-material was chosen.
      e->l_MaterialId = i;
      // The function gets only the element, so l_NbTriangles has to be set before this call.
      GRO_ElementAllocTriangles(e);
    }
    visual_->pst_GraphicObject = &geo_->st_Header;
    // This is the visual's own reference. TearDown gives it back through the visual, not through
    // geo_, so a test may put another geometry in its place.
    GRO_AddRef(&geo_->st_Header);
  }
  // Releases whatever the visual points to at the end of the test, which may be null for the
  // material. The links are cleared before the object is removed, so that the removal doesn't meet
  // pointers whose references are already given back.
  void TearDown() override {
    GRO_Release(visual_->pst_GraphicObject.get());
    GRO_Release(visual_->pst_Material.get());
    visual_->pst_GraphicObject = nullptr;
    visual_->pst_Material = nullptr;
    OBJ_GameObject_Remove(object_, 0);
    GDI_DestroyDisplayData(dd_);
    GDI_gpst_CurrentDisplayData = nullptr;
  }
  // Takes a reference for the visual but doesn't release the material that was there. A test that
  // sets several in a row must release the old one first.
  void SetMaterial(GRO_tdst_Object* m) {
    visual_->pst_Material = m;
    GRO_AddRef(m);
  }
  const GRO_tdst_Element* Element(i32 i) const { return &geo_->dst_Element.get()[i]; }
  // Lists the elements in draw order and leaves out mode and sprite calls. An element drawn in
  // several passes appears once for each pass.
  std::vector<const void*> Drawn() const {
    std::vector<const void*> out;
    for (const Call& c : g_calls)
      if (c.kind == 'E') out.push_back(c.what);
    return out;
  }

  GDI_tdst_DisplayData* dd_ = nullptr;
  OBJ_tdst_GameObject* object_ = nullptr;
  OBJ_tdst_Visual* visual_ = nullptr;
  GRO_tdst_Geometry* geo_ = nullptr;
};

TEST_F(GeoRender, TheRowDrawsEachElementWithItsSubMaterial) {
  EXPECT_EQ(GRO_gast_TypeTable[GRO_Cl_Geometry].Render, GRO_GeometryRender);
  GRO_tdst_Object* out = nullptr;
  // PreRender hands back the object to render through its second argument; here that is the
  // visual's geometry itself.
  EXPECT_EQ(GRO_gast_TypeTable[GRO_Cl_Geometry].PreRender(visual_, &out), 1);
  EXPECT_EQ(out, &geo_->st_Header);

  // Element 1's index 7 is past the two sub-materials: the last one draws it.
  geo_->dst_Element.get()[1].l_MaterialId = 7;
  SetMaterial(&NewMulti(0, {NewSingle(0, {NewLayer(10)}), NewSingle(0, {NewLayer(11)})})->st_Header);
  GRO_GeometryRender(object_);
  // Each of the two elements gives a mode call followed by its draw, so even indices are modes and
  // odd ones are elements.
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[0].kind, 'M');
  EXPECT_EQ(g_calls[0].texture, 10);
  EXPECT_EQ(g_calls[1].what, Element(0));
  // An untransformed layer passes the geometry's own UV array to the driver, not a copy in the
  // work block.
  EXPECT_EQ(g_calls[1].uvs, geo_->dst_UV.get());
  EXPECT_EQ(g_calls[1].count, 3u);
  EXPECT_EQ(g_calls[2].texture, 11);
  EXPECT_EQ(g_calls[3].what, Element(1));
  EXPECT_EQ(dd_->pst_CurrentGraphicObject, &geo_->st_Header);
  EXPECT_EQ(dd_->pst_CurrentPoints, geo_->dst_Point.get());
}

TEST_F(GeoRender, TransparentElementsAreDrawnInASecondPass) {
  // Sub-material 0 has 0x80 only: the object is not deferred (its visual
  // does not ask for it) and draws the opaque element first.
  SetMaterial(&NewMulti(0, {NewSingle(0x80, {NewLayer(1)}), NewSingle(0, {NewLayer(2)})})->st_Header);
  GRO_GeometryRender(object_);
  EXPECT_EQ(Drawn(), (std::vector<const void*>{Element(1), Element(0)}));
  EXPECT_FALSE(dd_->ul_DrawState & GDI_Cul_DS_Queued);

  // While the transparent pass draws (render-state 4), one pass in order.
  g_calls.clear();
  // The material is unchanged, so only this bit turns the order from 1, 0 back to 0, 1.
  dd_->ul_DrawState |= 4;
  GRO_GeometryRender(object_);
  EXPECT_EQ(Drawn(), (std::vector<const void*>{Element(0), Element(1)}));
}

TEST_F(GeoRender, TransparentObjectsAreDeferredToTheDisplayList) {
  // The info words of the two sub-materials and the two settings of the visual, with the expected
  // decision. Both elements have the same info in each row, so no row mixes opaque and
  // transparent.
  struct Case {
    u32 info0, info1, visualMask;
    u8 drawOrder;
    bool deferred;
  };
  const Case cases[] = {
      {0x40, 0x40, 0, 0, true},            // every element transparent
      {0x80, 0x80, 0, 0, false},           // 0x80 alone needs the visual's request
      {0x80, 0x80, 0x20000000, 0, true},   // ... which it makes here
      {0x40, 0x40, 0x10000000, 0, false},  // the visual never defers
      {0x40, 0x40, 0, 2, false},           // draw order bits 6
      {0x440, 0x440, 0, 0, false},         // 0x400 cancels 0x40
      {0x40, 0x40, 0, 1, true},            // off-screen pass not available: drawn as the others
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.info0 << " " << c.visualMask << " " << int(c.drawOrder));
    GRO_Release(visual_->pst_Material.get());
    SetMaterial(&NewMulti(0, {NewSingle(c.info0, {NewLayer(1)}), NewSingle(c.info1, {NewLayer(2)})})->st_Header);
    visual_->ul_DrawMask = c.visualMask;
    visual_->uc_DrawOrderFlags = c.drawOrder;
    // The lists and the draw state outlive a render. Without this reset, the queued bit of one
    // case would still be set when the next one is checked.
    GDI_DisplayListsReset();
    dd_->ul_DrawState = 0;
    g_calls.clear();
    GRO_GeometryRender(object_);
    // A deferred object must make no driver call at all now and must carry the queued bit; an
    // object that isn't deferred must do the opposite on both counts.
    EXPECT_EQ(g_calls.empty(), c.deferred);
    const bool queued = (dd_->ul_DrawState & GDI_Cul_DS_Queued) != 0;
    EXPECT_EQ(queued, c.deferred);
  }
}

TEST_F(GeoRender, HiddenObjectsDrawNothing) {
  SetMaterial(&NewSingle(0, {NewLayer(1)})->st_Header);
  dd_->ul_CurrentDrawMask = 0x1;
  GRO_GeometryRender(object_);
  EXPECT_TRUE(g_calls.empty());
}

// An object out of view still runs its modifiers; they read its points, not
// those of the object drawn before it (which may be gone by then).
TEST_F(GeoRender, HiddenObjectsGiveTheirModifiersTheirOwnPoints) {
  // The modifier types are set up before MDF_CreateModifier is asked for one below.
  MDF_InitTypes();
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu |
                                                 OBJ_C_IdentityFlag_ExtendedObject);
  ASSERT_NE(o->pst_Behaviour.get(), nullptr);
  MATH_SetIdentityMatrix(o->pst_Matrix.get());
  OBJ_pst_GetVisual(o)->pst_GraphicObject = &geo_->st_Header;
  // The geometry is now shared by two visuals, so the second one needs its own reference. The
  // release near the end of the test balances it and leaves the fixture's reference for TearDown.
  GRO_AddRef(&geo_->st_Header);
  o->pst_Behaviour->pst_Modifiers = MDF_CreateModifier(o, MDF_C_Type_DataHolder, nullptr);
  // Stands for the points of an object drawn earlier. If the hidden path skipped setting the
  // current points, the display data would still point here after the render.
  MATH_tdst_Vector stale[3] = {};
  dd_->pst_CurrentPoints = stale;
  dd_->ul_CurrentDrawMask = 0x1;
  GRO_GeometryRender(o);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(dd_->pst_CurrentPoints, geo_->dst_Point.get());
  // The modifier is deleted and its link cleared while the object still exists; the shared
  // geometry is then detached in the same way before the object is removed.
  MDF_Modifier_Delete(o->pst_Behaviour->pst_Modifiers.get());
  o->pst_Behaviour->pst_Modifiers = nullptr;
  GRO_Release(&geo_->st_Header);
  OBJ_pst_GetVisual(o)->pst_GraphicObject = nullptr;
  OBJ_GameObject_Remove(o, 0);
}

TEST_F(GeoRender, LayersHiddenSecondPassAndCombined) {
  // Layer A draws twice (second pass), B is hidden, C and D share one pass.
  GRO_tdst_MaterialLayer* a = NewLayer(1, GRO_Cul_LF_SecondPass | 0x50 | 0x3);
  GRO_tdst_MaterialLayer* b = NewLayer(2, GRO_Cul_LF_Hidden);
  GRO_tdst_MaterialLayer* c = NewLayer(3);
  GRO_tdst_MaterialLayer* d = NewLayer(4, GRO_Cul_LF_Combined);
  SetMaterial(&NewSingle(0, {a, b, c, d})->st_Header);
  // With one element, the recorded list holds nothing but the passes of its layers.
  geo_->l_NbElements = 1;
  GRO_GeometryRender(object_);
  std::vector<std::pair<char, i32>> seen;
  for (const Call& call : g_calls) seen.push_back({call.kind, call.kind == 'M' ? call.texture : 0});
  // Layer A gives two pairs of mode and draw. B gives none. C gives one pair, and D adds no call
  // of its own because it is combined into C's pass.
  EXPECT_EQ(seen, (std::vector<std::pair<char, i32>>{{'M', 1}, {'E', 0}, {'M', 1}, {'E', 0}, {'M', 3}, {'E', 0}}));
  EXPECT_EQ(g_calls[0].mode, GRO_Cul_LF_SecondPass | 0x50u | 0x3u | 0x40u);
  // The second pass drops bits 0x50 and adds 0x200: the 0x53 part of the first mode becomes 0x03,
  // and the other bits are kept.
  EXPECT_EQ(g_calls[2].mode, (g_calls[0].mode & ~0x50u) | 0x200u);
  // Puts the count back so that the geometry is released with both elements it was created with.
  geo_->l_NbElements = 2;
}

TEST_F(GeoRender, WithoutMaterialOrTexturingOnePlainPass) {
  GRO_GeometryRender(object_);  // no material: the default material
  // Still two elements with a mode and a draw each. Texture -1 and mode 7 are what a pass without
  // layers selects.
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[0].texture, -1);
  EXPECT_EQ(g_calls[0].mode, 7u);

  g_calls.clear();
  SetMaterial(&NewSingle(0, {NewLayer(5)})->st_Header);
  // The material does have texture 5, so getting -1 below shows that the mask decides and not the
  // material.
  dd_->ul_CurrentDrawMask = 0x8;  // layers are not drawn without flag 1
  GRO_GeometryRender(object_);
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[0].texture, -1);
}

TEST_F(GeoRender, SpriteElementsWithoutSpritesAreSkipped) {
  auto* sprites = static_cast<GRO_tdst_SpriteElement*>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 2 * sizeof(GRO_tdst_SpriteElement)));
  // The array is raw memory, so both entries are assigned in full. Entry 0 keeps a sprite count of
  // zero, which is what makes the render skip it.
  sprites[0] = GRO_tdst_SpriteElement{};
  sprites[1] = GRO_tdst_SpriteElement{};
  sprites[1].l_NbSprites = 1;
  sprites[1].pst_Sprites = static_cast<GRO_tdst_StripPair*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 4));
  geo_->dst_Sprite = sprites;
  geo_->l_NbSprites = 2;
  // Without surface elements, the two expected calls are the mode and the one sprite draw.
  geo_->l_NbElements = 0;
  SetMaterial(&NewSingle(0, {NewLayer(5)})->st_Header);
  GRO_GeometryRender(object_);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].kind, 'S');
  EXPECT_EQ(g_calls[1].what, &sprites[1]);
  geo_->l_NbElements = 2;
}

// ---------------------------------------------------------------------------
// Material queries.

TEST_F(GeoRender, MaterialInfoAndAlpha) {
  // Without a material the answer is a fixed default info word.
  EXPECT_EQ(GRO_MaterialGetInfo(nullptr, -1, geo_), 0x11u);
  GRO_tdst_MultiMaterial* multi =
      NewMulti(0x1234, {NewSingle(0x241, {}), NewSingle(0x0C2, {})});
  SetMaterial(&multi->st_Header);
  // Bits 0x240 come from the AND over elements, the others from the OR.
  EXPECT_EQ(GRO_MaterialGetInfo(&multi->st_Header, -1, geo_), 0x0C3u | 0x040u);
  // With sub-index -1 and no geometry there are no elements to combine, so the multi-material's
  // own word is returned.
  EXPECT_EQ(GRO_MaterialGetInfo(&multi->st_Header, -1, nullptr), 0x1234u);
  // Index 9 is past the end and is clamped to the last sub-material.
  EXPECT_EQ(GRO_MaterialGetInfo(&multi->st_Header, 9, nullptr), 0x0C2u);
  EXPECT_EQ(GRO_MaterialHasAlpha(&multi->st_Header, 0, nullptr, nullptr), 1);

  multi->ul_Info = 0x80;
  EXPECT_EQ(GRO_MaterialHasAlpha(&multi->st_Header, -1, nullptr, geo_), 1);
  multi->ul_Info = 0x1;
  // The result is 0 although the sub-materials in use carry 0x40 and 0x80. With sub-index -1 the
  // multi-material's own info word decides, even when a geometry is given.
  EXPECT_EQ(GRO_MaterialHasAlpha(&multi->st_Header, -1, nullptr, geo_), 0);

  // Layers and colours of the sub-material min(sub, count - 1).
  EXPECT_EQ(GRO_MaterialGetColors(&multi->st_Header, 2), &multi->dpst_SubMaterial.get()[1]->ul_Color);
  // Sub-material 1 exists but has no layers, so the query gives null.
  EXPECT_EQ(GRO_MaterialGetLayer(&multi->st_Header, 1, 0), nullptr);
}

TEST_F(GeoRender, ListTexturesMarksTheSubMaterialsOfTheElements) {
  geo_->dst_Element.get()[1].l_MaterialId = -3;  // outside: sub-material 0
  GRO_tdst_MultiMaterial* multi = NewMulti(0, {NewSingle(0, {NewLayer(4), NewLayer(-1), NewLayer(6)}),
                                               NewSingle(0, {NewLayer(8)}), NewSingle(0, {NewLayer(9)})});
  SetMaterial(&multi->st_Header);
  u8 used[16] = {};
  GRO_GeometryListTextures(&geo_->st_Header, used, &multi->st_Header);
  // Both elements resolve to sub-material 0, so only textures 4 and 6 are marked. Its layer with
  // texture -1 is passed over, and 8 and 9 stay clear because no element uses their sub-materials.
  for (i32 i = 0; i < 16; ++i) EXPECT_EQ(used[i], (i == 4 || i == 6) ? 1 : 0) << i;
  GRO_tdst_MultiMaterial* alone = multi;
  u8 all[16] = {};
  GRO_MaterialMarkUsedTextures(&alone->st_Header, all);
  // Marking from the material alone doesn't depend on elements, so the unused sub-materials count
  // too.
  EXPECT_EQ(all[8] + all[9], 2);
}

// ---------------------------------------------------------------------------
// Texture-coordinate transforms.

TEST(MatUV, PackedWordsScaleOffsetAndRotation) {
  EXPECT_EQ(GRO_PackedUVScale(0), 1.0f);
  EXPECT_EQ(GRO_PackedUVScale(0x08001000u), 1.0f);
  // The low bit of the top half belongs to the rotation, not the scale.
  EXPECT_EQ(GRO_PackedUVScale(0x3F810000u), 1.0f);
  EXPECT_EQ(GRO_PackedUVOffset(0x08001000u), 0.0f);
  EXPECT_EQ(GRO_PackedUVScale(0x40000000u | 0x3F00u), 2.0f);
  EXPECT_EQ(GRO_PackedUVOffset(0x40000000u | 0x3F00u), 0.5f);
  // All sixteen steps must survive a round trip, and setting them must leave the scale bits of the
  // word alone.
  for (u32 step = 0; step < 16; ++step) {
    u32 u = 0x3F800000u, v = 0x3F800000u;
    GRO_PackedUVSetRotation(&u, &v, static_cast<float>(step));
    EXPECT_EQ(GRO_PackedUVGetRotation(u, v), static_cast<float>(step));
    EXPECT_EQ(u & 0xFFFE0000u, 0x3F800000u);
  }
}

TEST(MatUV, RotationStep4TurnsByAQuarter) {
  GRO_tdst_MaterialLayer l{};
  l.ul_UVWordU = 0x3F800000u;
  l.ul_UVWordV = 0x3F800000u;
  // Scale 1, offset 0 and rotation 0 count as no transform; the rotation alone is enough to change
  // that.
  EXPECT_FALSE(GRO_LayerIsTransformed(&l));
  GRO_PackedUVSetRotation(&l.ul_UVWordU, &l.ul_UVWordV, 4.0f);
  EXPECT_TRUE(GRO_LayerIsTransformed(&l));
  float t[6];
  GRO_MaterialLayerGetUVTransform(&l, t);
  // A full turn has 16 steps, so step 4 is 90 degrees and the first four values are cos, -sin,
  // sin, cos. The cosine of a rounded quarter turn isn't exactly zero, hence the tolerance.
  EXPECT_NEAR(t[0], 0.0f, 1e-6f);
  EXPECT_NEAR(t[1], -1.0f, 1e-6f);
  EXPECT_NEAR(t[2], 1.0f, 1e-6f);
  EXPECT_NEAR(t[3], 0.0f, 1e-6f);
}

TEST(MatUV, ScrollAdvancesOncePerFrameAndWraps) {
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  GDI_gpst_CurrentDisplayData = dd;
  // The frame time is a global shared with other tests. It is fixed at 1 so that the scroll step
  // is known, and put back at the end.
  const float savedTime = ENG_gf_FrameTime;
  ENG_gf_FrameTime = 1.0f;
  GRO_tdst_MaterialLayer l{};
  l.ul_Flags = GRO_Cul_LF_ScrollU;
  l.ul_UVWordU = 0x3F800000u | 0x3F00u;  // scale 1, offset 0.5
  l.ul_UVWordV = 0x3F800000u;
  float t[6];
  // The translation moves by 0.5 a frame: 0.5, then 1.0 wrapped to 0, then 0.5 again.
  const float expected[] = {0.5f, 0.0f, 0.5f};
  for (u32 frame = 1; frame <= 3; ++frame) {
    dd->ul_FrameCounter = frame;
    GRO_MaterialLayerGetUVTransform(&l, t);
    EXPECT_FLOAT_EQ(t[4], expected[frame - 1]) << frame;
    GRO_MaterialLayerGetUVTransform(&l, t);  // same frame: no second step
    EXPECT_FLOAT_EQ(t[4], expected[frame - 1]) << frame;
  }
  // Bits 16 to 19 hold the frame of the last step. This is how a second query in the same frame is
  // recognised, for instance when several elements use one layer.
  EXPECT_EQ((l.ul_Flags2 >> 16) & 0xF, 3u);
  ENG_gf_FrameTime = savedTime;
  GDI_DestroyDisplayData(dd);
  GDI_gpst_CurrentDisplayData = nullptr;
}

}  // namespace

namespace {

TEST_F(GeoRender, DuplicateCopiesSubMaterialsAndLayers) {
  // The second slot is null on purpose: the copy must keep the slot and its count rather than
  // close the gap.
  GRO_tdst_MultiMaterial* multi = NewMulti(0x42, {NewSingle(0x7, {NewLayer(3), NewLayer(4)}), nullptr});
  SetMaterial(&multi->st_Header);
  GRO_tdst_Object* copy = GRO_MaterialDuplicate(&multi->st_Header);
  ASSERT_EQ(GRO_GetTypeOf(copy), GRO_Cl_MultiMaterial);
  auto* m = reinterpret_cast<GRO_tdst_MultiMaterial*>(copy);
  EXPECT_EQ(m->ul_Info, 0x42u);
  ASSERT_EQ(m->l_NbSubMaterials, 2);
  GRO_tdst_SingleMaterial* s = m->dpst_SubMaterial.get()[0].get();
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s, multi->dpst_SubMaterial.get()[0].get());
  EXPECT_EQ(s->ul_MatFlags & 0x100, 0x100u);
  EXPECT_EQ(s->ul_Info, 0x7u);
  ASSERT_NE(GRO_MaterialGetLayer(copy, 0, 1), nullptr);
  EXPECT_EQ(GRO_MaterialGetLayer(copy, 0, 1)->w_Texture, 4);
  // The layers are copied as well, so changing a texture in the copy doesn't touch the original.
  EXPECT_NE(GRO_MaterialGetLayer(copy, 0, 1), GRO_MaterialGetLayer(&multi->st_Header, 0, 1));
  EXPECT_EQ(GRO_MaterialGetLayer(copy, 0, 2), nullptr);
  EXPECT_EQ(m->dpst_SubMaterial.get()[1].get(), nullptr);
  // A duplicate starts without references. Adding one and releasing it brings the count to 0,
  // which is the value returned.
  GRO_AddRef(copy);
  EXPECT_EQ(GRO_Release(copy), 0);
}

}  // namespace

namespace {

TEST_F(GeoRender, LayerColourSources) {
  // A visual with its own colours and draw mask 0x40; a geometry with colours.
  auto* visualColors = static_cast<u32*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 16));
  visualColors[0] = 3;
  visual_->pul_VertexColors = visualColors;
  visual_->ul_DrawMask = 0x40;
  // Three points, no UVs, one element and three vertex colours.
  GRO_tdst_Geometry* colored = GRO_GeometryCreate(3, 0, 1, 3);
  colored->dst_Element.get()[0].l_NbTriangles = 1;
  GRO_ElementAllocTriangles(&colored->dst_Element.get()[0]);
  // Drops the visual's reference on the fixture's geometry before replacing it. From here on the
  // test uses only the new one, which TearDown releases through the visual.
  GRO_Release(visual_->pst_GraphicObject.get());
  visual_->pst_GraphicObject = &colored->st_Header;
  GRO_AddRef(&colored->st_Header);

  const struct {
    u32 source;
    const u32* expected;
  } cases[] = {
      {0, GRO_gst_VertexWork.aul_Colors},
      {3, colored->pul_Colors.get() + 1},
      // Source 7 leaves the pointer where the colour pass put it: the work
      // buffer's colour array.
      {7, GRO_gst_VertexWork.aul_Colors},
  };
  for (const auto& c : cases) {
    GRO_Release(visual_->pst_Material.get());
    // The colour source sits in the layer flags from bit 13 up, so source 3 becomes 0x6000.
    SetMaterial(&NewSingle(0x10, {NewLayer(1, c.source << 13)})->st_Header);
    g_calls.clear();
    GRO_GeometryRender(object_);
    ASSERT_EQ(g_calls.size(), 2u) << c.source;
    EXPECT_EQ(g_calls[1].colors, c.expected) << c.source;
    // The visual's own colours are published as the prelit colours for each source, whichever
    // array the layer itself selects.
    EXPECT_EQ(GRO_gst_DrawState.pul_PrelitColors, visualColors);
  }
  // The visual must let go of the array before it is freed, since the object is removed only
  // later, in TearDown.
  visual_->pul_VertexColors = nullptr;
  MEM_Free(visualColors);
}

}  // namespace


namespace {

TEST_F(GeoRender, SpecialTextureLayersLeaveTheOrdinaryDraw) {
  TEX_InitList();
  const i16 special = TEX_AddTexture(0x9000, 1);
  const i16 plain = TEX_AddTexture(0x9001, 1);
  const i16 target = TEX_AddTexture(0x9002, 1);
  ASSERT_GE(special, 0);
  TEX_tdst_Texture* row = TEX_GetTexture(special);
  row->uw_Flags |= TEX_Cuw_Descriptor;
  static TEX_tdst_Descriptor descriptor{};
  // The descriptor names a third texture, so the mode call can be told apart from one that selects
  // the special texture itself.
  descriptor.w_TextureSlot = target;
  TEX_SetTextureDescriptor(row, &descriptor);

  GRO_tdst_SingleMaterial* m = NewSingle(0, {NewLayer(special), NewLayer(plain)});
  SetMaterial(&m->st_Header);
  geo_->l_NbElements = 1;
  GRO_GeometryRender(object_);
  // The special layer goes to the sprite scatter, which selects its sprites'
  // texture; only the plain layer is drawn as a surface.
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].kind, 'M');
  EXPECT_EQ(g_calls[0].texture, target);
  EXPECT_EQ(g_calls[1].kind, 'M');
  EXPECT_EQ(g_calls[1].texture, plain);
  EXPECT_EQ(g_calls[2].kind, 'E');
  geo_->l_NbElements = 2;

  std::vector<u8> used(TEX_Cl_MaxTextures, 0);
  GRO_MaterialMarkUsedTextures(&m->st_Header, used.data());
  EXPECT_EQ(used[special], 1);
  EXPECT_EQ(used[plain], 1);
  // No layer names this texture; it is marked through the descriptor of the special one.
  EXPECT_EQ(used[target], 1);
  TEX_CloseList();
}

}  // namespace

namespace {

TEST_F(GeoRender, CoordinateSourcesOfSpecialLayers) {
  TEX_InitList();
  const i16 special = TEX_AddTexture(0x9000, 1);
  TEX_GetTexture(special)->uw_Flags |= TEX_Cuw_Descriptor;
  GRO_tdst_Element* e = &geo_->dst_Element.get()[0];
  // The layer's source number, the coordinates left by the layer before it, the pointer expected
  // afterwards and the draw-state bits expected out of 0x12.
  struct Case {
    u32 source;
    const float (*previous)[2];
    const float (*expected)[2];
    u32 stateBits;
  };
  const float(*uvs)[2] = geo_->dst_UV.get();
  const float(*work)[2] = GRO_gst_VertexWork.af_UV;
  // Sources 0, 1 and 12 give the geometry's UVs, and 1 also sets bit 0x2. Source 4 gives none.
  // Source 5 keeps the previous layer's coordinates, or falls back to the geometry's UVs when
  // there are none. Source 7 generates them in the work block and sets 0x10.
  const Case cases[] = {
      {0, nullptr, uvs, 0},    {12, nullptr, uvs, 0},  {1, nullptr, uvs, 0x2},  // 3 UVs for 3 points
      {4, uvs, nullptr, 0},    {5, work, work, 0},     {5, nullptr, uvs, 0},
      {7, nullptr, work, 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    GRO_tdst_MaterialLayer layer{};
    layer.w_Texture = special;
    layer.ul_Flags = c.source << 20;
    // The bits are cleared for each case, so those found afterwards were set by this one call.
    dd_->ul_DrawState = 0;
    GRO_gst_DrawState.pf_CurrentUVs = c.previous;
    GRO_LayerSetupUVs(geo_, e, &layer);
    EXPECT_EQ(GRO_gst_DrawState.pf_CurrentUVs, c.expected);
    EXPECT_EQ(dd_->ul_DrawState & 0x12, c.stateBits);
  }
  EXPECT_EQ(work[3][0], 1.0f);
  EXPECT_EQ(work[1][1], 1.0f);

  // A transformed layer's generated coordinates are transformed in place,
  // one per UV of the geometry (3 here): scale 2, offset 0.
  GRO_tdst_MaterialLayer scaled{};
  scaled.w_Texture = special;
  scaled.ul_Flags = 7u << 20;
  // 0x4000 in the top half is scale 2.0, and the zero low half is offset 0.
  scaled.ul_UVWordU = scaled.ul_UVWordV = 0x40000000u;
  ASSERT_TRUE(GRO_LayerIsTransformed(&scaled));
  GRO_LayerSetupUVs(geo_, e, &scaled);
  EXPECT_EQ(GRO_gst_DrawState.pf_CurrentUVs, work);
  EXPECT_EQ(work[1][0], 0.0f);
  // Generated as 1 and doubled by the scale. Entry 3 lies beyond the three UVs and keeps its
  // generated value.
  EXPECT_EQ(work[1][1], 2.0f);
  EXPECT_EQ(work[2][0], 2.0f);
  EXPECT_EQ(work[3][0], 1.0f);  // past the UV count: as generated
  EXPECT_EQ(work[3][1], 1.0f);
  // Coordinates taken from the previous layer are not transformed again.
  scaled.ul_Flags = 5u << 20;
  GRO_gst_DrawState.pf_CurrentUVs = work;
  GRO_LayerSetupUVs(geo_, e, &scaled);
  // A second transform would have turned the 2 into 4.
  EXPECT_EQ(work[1][1], 2.0f);
  TEX_CloseList();
}

}  // namespace

namespace {

// The display data's lighting object (a skeleton owner while its skinned
// bones are drawn) lights the drawn object when its light cache was
// refreshed in this frame, and its zone gives the fog; without one the
// selected fog volume does, and without a selection the display's own.
TEST_F(GeoRender, ALightingObjectLightsAndFogsTheObjectDrawnForIt) {
  LIGHT_Register();
  // Without layers each element is drawn in one plain pass, which gives the two draws expected for
  // each case.
  SetMaterial(&NewSingle(0x3, {})->st_Header);  // lit, no layers
  dd_->ul_CurrentDrawMask = 0x9 | 0x100;         // visible, textured, ambient
  dd_->ul_FrameCounter = 7;
  OBJ_tdst_GameObject* owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(owner);
  ASSERT_NE(a, nullptr);
  auto* cache = static_cast<LIGHT_tdst_Cache*>(MEM_AllocZeroed(sizeof(LIGHT_tdst_Cache)));
  cache->ul_Ambient = 0xFF203040u;
  cache->uc_Flags = LIGHT_Cuc_CacheFilled;
  a->pst_Lighting = cache;
  a->uc_LightFlags = 1;
  // The stamp equals the display's frame counter, which marks the cache as refreshed in this
  // frame. The cases below vary it.
  a->ul_SkinFrame = 7;
  // The owner's zone: a fog link standing at entry 1 of the fog volumes.
  OBJ_tdst_GameObject* zone =
      OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
  OBJ_ChangeIdentityFlags(zone, zone->ul_IdentityFlags | OBJ_C_IdentityFlag_Lights, zone->ul_IdentityFlags);
  LIGHT_tdst_Light* link = LIGHT_OfObject(zone);
  ASSERT_NE(link, nullptr);
  link->ul_Flags = LIGHT_Cul_FogLink;
  link->uc_FogIndex = 1;
  // The owner refers to its zone by handle, not by pointer.
  a->h_Handle = LOA_HandleFromAddress(zone);
  WOR_tdst_FogVolumes& fog = WOR_gst_FogVolumes;
  // The fog volumes are global, so the whole record is saved here and restored at the end for the
  // tests that follow.
  const WOR_tdst_FogVolumes savedFog = fog;
  fog.l_Count = 2;
  fog.l_Selected = 0;

  struct Case {
    OBJ_tdst_GameObject* lighting;
    u32 stamp;  // the owner's refresh frame
    i32 selected;
    u32 ambient;
    const void* fog;
  };
  // The first two rows differ only in the stamp: a stale one loses the owner's ambient but keeps
  // the fog of its zone. The last two have no owner and depend on the selection alone.
  const Case cases[] = {
      {owner, 7, 0, 0xFF203040u, &fog.ast_Fog[1]},  // lit and fogged as the owner
      {owner, 6, 0, 0, &fog.ast_Fog[1]},            // not refreshed this frame: its own lighting
      {nullptr, 7, 0, 0, &fog.ast_Fog[0]},          // the selected fog volume
      {nullptr, 7, -1, 0, &dd_->st_Fog},            // none selected: the display's fog
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    g_calls.clear();
    // Cleared so that each case has to send its own fog request.
    g_fog = 0;
    LIGHT_gpst_CacheOwner = c.lighting;
    a->ul_SkinFrame = c.stamp;
    fog.l_Selected = c.selected;
    GRO_GeometryRender(object_);
    ASSERT_EQ(Drawn().size(), 2u);
    EXPECT_EQ(g_calls.back().ambient, c.ambient);
    EXPECT_EQ(g_fog, reinterpret_cast<uintptr_t>(c.fog));
  }
  // A zone index past the entries in use gives the selected entry.
  LIGHT_gpst_CacheOwner = owner;
  fog.l_Selected = 0;
  // With two volumes in use the valid indices are 0 and 1, so 2 is the first one out of range.
  link->uc_FogIndex = 2;
  GRO_GeometryRender(object_);
  EXPECT_EQ(g_fog, reinterpret_cast<uintptr_t>(&fog.ast_Fog[0]));

  // The global owner is cleared before that object is removed, so that no later render follows a
  // pointer to it.
  LIGHT_gpst_CacheOwner = nullptr;
  fog = savedFog;
  OBJ_GameObject_Remove(owner, 0);
  OBJ_GameObject_Remove(zone, 0);
}

}  // namespace

}  // namespace geo_render_test
