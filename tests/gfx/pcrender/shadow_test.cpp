// Projected shadows on the recording device: states, casters rendered into
// shadow textures, receivers recorded and projected onto, and the full
// tables.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/geo/geo.h"
#include "gfx/light/light_vertex.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/pcrender/post_fixture.h"

namespace shadow_test {

namespace {

// Follows a shadow through a frame: CreateShadow ties a state to a caster, RenderCaster draws the
// caster into a texture slot, AddReceiver collects objects, and ProjectShadows draws the
// receivers' elements and frees the slots. Element draws are diverted into this list, so tests can
// compare which elements were drawn and in what order, while the device's call log and constants
// show the rest. The shadow manager is a singleton, so the fixtures wipe its states before each
// test. A second fixture covers running out of states, which ends the process.
std::vector<const void*> g_drawn;
// Stands in for the driver's element drawing. It keeps the address only, which is enough to tell
// elements apart while their geometry lives.
i32 RecordElement(const void* e, const MATH_tdst_Vector*, const void*, u32) {
  g_drawn.push_back(e);
  return 0;
}

class Shadows : public test::PostPassTest {
 protected:
  void Configure() override {
    settings_->m_RenderTargetCaps = GSM_kRtR5G6B5;
    settings_->m_ShadowQuality = 1;
  }
  void SetUp() override {
    PostPassTest::SetUp();
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    GRO_GeometryRegister();
    // Set after the base SetUp, so that the driver's initialisation cannot put its own function
    // back.
    dd_->st_Driver.DrawElement = RecordElement;
    g_drawn.clear();
    // States, texture flags and receivers left by an earlier test would shift the slot numbers and
    // counts the tests expect, so all three start from zero.
    std::memset(static_cast<void*>(&mgr().m_aStates), 0, sizeof mgr().m_aStates);
    std::memset(mgr().m_abTextureInUse, 0, sizeof mgr().m_abTextureInUse);
    mgr().m_ReceiverCount = 0;
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) {
      // The state hangs off the object's behaviour, so it has to be destroyed before the object is
      // removed. Objects whose shadow a test has already destroyed are skipped.
      if (o->pst_Behaviour && o->pst_Behaviour->pst_ShadowState) mgr().DestroyShadow(o);
      OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
      GRO_Release(v->pst_GraphicObject.get());
      if (v->pst_Material) GRO_Release(v->pst_Material.get());
      // The links are cleared after the release, so that removing the object does not meet
      // pointers to released graphics.
      v->pst_GraphicObject = nullptr;
      v->pst_Material = nullptr;
      OBJ_GameObject_Remove(o, 0);
    }
    MEM_Free(&params_);
    PostPassTest::TearDown();
  }
  ShadowMgr& mgr() { return ShadowMgr::Get(); }

  // An object at `pos` with a sphere of radius r and one element per
  // material flag byte (a multi-material of those).
  OBJ_tdst_GameObject* NewObject(MATH_tdst_Vector pos, float r, std::vector<u32> flags = {0x80}) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu |
                                                   OBJ_C_IdentityFlag_ExtendedObject);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    o->pst_Matrix->T = pos;
    OBJ_tdst_BV* bv = o->pst_BV.get();
    bv->st_Min = {0, 0, 0};
    // A sphere shares the volume's fields with a box: st_Max.x holds the radius, and the marker's
    // bit pattern in st_Max.z is what identifies it as a sphere. The bits are copied unchanged,
    // not converted to a float value.
    bv->st_Max = {r, 0, std::bit_cast<float>(OBJ_C_BV_SphereMarker)};
    bv->st_BoxMin = {-r, -r, -r};
    bv->st_BoxMax = {r, r, r};
    const i32 n = static_cast<i32>(flags.size());
    GRO_tdst_Geometry* g = GRO_GeometryCreate(3, 0, n, 0);
    for (i32 i = 0; i < n; ++i) {
      GRO_tdst_Element* e = &g->dst_Element.get()[i];
      e->l_NbTriangles = 1;
      // Element i uses sub-material i, so flags[i] decides how element i is treated.
      e->l_MaterialId = i;
      GRO_ElementAllocTriangles(e);
    }
    auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(GRO_CreateEmpty(GRO_Cl_MultiMaterial));
    multi->l_NbSubMaterials = n;
    // The table holds 4-byte pointers, hence n * 4 bytes, and comes from the engine's allocator
    // like the rest of the material.
    auto* subs = static_cast<P32<GRO_tdst_SingleMaterial>*>(
        Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(n * 4)));
    for (i32 i = 0; i < n; ++i) {
      auto* s = reinterpret_cast<GRO_tdst_SingleMaterial*>(GRO_CreateEmpty(GRO_Cl_SingleMaterial));
      s->ul_MatFlags = flags[static_cast<size_t>(i)];
      subs[i] = s;
    }
    multi->dpst_SubMaterial = subs;
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
    v->pst_GraphicObject = &g->st_Header;
    v->pst_Material = &multi->st_Header;
    objects_.push_back(o);
    return o;
  }
  GRO_tdst_Geometry* Geo(OBJ_tdst_GameObject* o) {
    return reinterpret_cast<GRO_tdst_Geometry*>(OBJ_pst_GetVisual(o)->pst_GraphicObject.get());
  }
  // The driver's current points have to be those of the geometry being cast, so they are set
  // first. GRO_GeometryRender is the other way in, used by the lighting-object test.
  void Cast(OBJ_tdst_GameObject* o) {
    dd_->pst_CurrentPoints = Geo(o)->dst_Point.get();
    mgr().RenderCaster(o, Geo(o));
  }

  // The modifier's record lives in engine memory (the state keeps it in a
  // 4-byte word).
  ShadowParams& params_ = *NewParams();
  static ShadowParams* NewParams() {
    auto* p = static_cast<ShadowParams*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(ShadowParams)));
    *p = ShadowParams{};
    return p;
  }
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(Shadows, WithoutQualityNothingIsRenderedYetStatesLive) {
  settings_->m_ShadowQuality = 0;
  OBJ_tdst_GameObject* caster = NewObject({0, 0, 0}, 1.0f);
  OBJ_tdst_GameObject* receiver = NewObject({0, 0, -1}, 2.0f);
  ShadowState* s = mgr().CreateShadow(caster, &params_);
  EXPECT_EQ(caster->pst_Behaviour->pst_ShadowState.get(), s);
  Calls().clear();
  // The whole sequence is run, caster and receiver included, so the empty lists below show that
  // quality 0 stops each step by itself and not for want of input.
  Cast(caster);
  mgr().AddReceiver(receiver);
  mgr().ProjectShadows();
  EXPECT_EQ(s->drawn, 0);
  EXPECT_EQ(mgr().m_ReceiverCount, 0);
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_TRUE(Calls().empty());
  mgr().DestroyShadow(caster);
  EXPECT_EQ(caster->pst_Behaviour->pst_ShadowState.get(), nullptr);
  // The state is still readable after DestroyShadow; what goes is the object's link to it and its
  // link to the parameters.
  EXPECT_EQ(s->params.get(), nullptr);
}

TEST_F(Shadows, ACasterRendersIntoItsTextureAndProjectsOntoNearReceivers) {
  OBJ_tdst_GameObject* caster = NewObject({0, 0, 0}, 1.0f);
  // The four flag bytes cover the cases of bits 7 and 6: 0x80 and 0x81 have bit 7 alone of the
  // two, 0x00 has neither and 0xC0 has both. Elements 0 and 3 should therefore receive the shadow.
  OBJ_tdst_GameObject* near = NewObject({0, 0, -1.5f}, 1.0f, {0x80, 0x00, 0xC0, 0x81});
  // Fifty units away from a caster of radius 1, so it is recorded as a receiver but gets nothing
  // drawn.
  OBJ_tdst_GameObject* far = NewObject({50, 0, 0}, 1.0f);
  params_.ul_Color = 0xFF102030u;
  ShadowState* s = mgr().CreateShadow(caster, &params_);
  mgr().RequestClear(caster);
  Calls().clear();
  Cast(caster);
  EXPECT_EQ(s->drawn, 1);
  EXPECT_EQ(s->textureSlot, 0);
  // The clear request is used up by the first cast that follows it.
  EXPECT_EQ(s->clear, 0);
  ASSERT_EQ(g_drawn.size(), 1u);
  // Into the texture, inside its outer ring of texels, cleared black.
  EXPECT_NE(Find("SetViewport(1, 1, 126, 126, 0, 1)"), std::string::npos);
  EXPECT_NE(Find("Clear(0, 0x1, 0x00000000, 1, 0)"), std::string::npos);
  // Red and blue change places on the way to the texture factor: 10 20 30 becomes 30 20 10.
  EXPECT_EQ(PCDrawModeState::Get().m_TextureFactor, 0xFF302010u);
  EXPECT_EQ(Calls().back(), "SetRenderState(28, 0x1)");  // fog back on
  mgr().AddReceiver(near);
  mgr().AddReceiver(far);
  g_drawn.clear();
  Calls().clear();
  mgr().ProjectShadows();
  // Only the element whose material has bit 7 without bit 6.
  const GRO_tdst_Element* el = Geo(near)->dst_Element.get();
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[0], &el[0]);
  EXPECT_EQ(g_drawn[1], &el[3]);
  // Projecting ends the shadow's frame: the state is no longer drawn, its texture is free and the
  // receiver list is empty, so casters and receivers must be given again for the next one.
  EXPECT_EQ(s->drawn, 0);
  EXPECT_EQ(s->textureSlot, -1);
  EXPECT_EQ(mgr().m_abTextureInUse[0], 0);
  EXPECT_EQ(mgr().m_ReceiverCount, 0);
  EXPECT_EQ(PCDrawModeState::Get().m_Texture, static_cast<i32>(0x80000000u));
  // The caster's volume is back as it was.
  EXPECT_EQ(OBJ_BV_GetType(caster->pst_BV.get()), OBJ_C_BV_Sphere);
  EXPECT_EQ(caster->pst_BV->st_Max.x, 1.0f);
}

// A receiver's texture coordinates come from its points through the caster's
// view and projection into the shadow texture: the caster's centre lands on
// the texture's centre, (0.5, 0.5) with the scaling capability, (0.05, 0.05)
// without; a point above it lands on a row nearer the top.
TEST_F(Shadows, TheCastersCentreProjectsOntoTheCentreOfItsTexture) {
  struct Case {
    u32 caps;
    float centre;
  };
  // The capability word is the only difference between the two rows, and it moves the expected
  // centre by a factor of ten.
  const Case cases[] = {{GSM_kRtR5G6B5 | GSM_kRtShadowScaling, 0.5f}, {GSM_kRtR5G6B5, 0.05f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caps);
    settings_->m_RenderTargetCaps = c.caps;
    OBJ_tdst_GameObject* caster = NewObject({0, 0, 0}, 1.0f);
    OBJ_tdst_GameObject* receiver = NewObject({0, 0, -1.5f}, 1.0f);
    mgr().CreateShadow(caster, &params_);
    Cast(caster);
    mgr().AddReceiver(receiver);
    // Rows 12 to 15 are zeroed so that values from the previous case cannot pass for this one's.
    // If nothing were uploaded, w would be 0 and the check in the lambda would fail.
    std::memset(dev_->vsConstants[12], 0, 4 * sizeof dev_->vsConstants[12]);
    mgr().ProjectShadows();
    ASSERT_EQ(g_drawn.size(), 2u);  // the caster, then the receiver's element
    // The transform's rows are constants 12 to 15; points in the receiver's
    // own space.
    const auto project = [&](float x, float y, float z, float* u, float* v) {
      const float p[4] = {x, y, z, 1.0f};
      // Each output is the dot product of one constant row with the point, as a vertex program
      // would compute it; dividing by w then gives the texture position.
      float out[4] = {};
      for (u32 row = 0; row < 4; ++row)
        for (u32 k = 0; k < 4; ++k) out[row] += dev_->vsConstants[12 + row][k] * p[k];
      // A failed ASSERT leaves only the lambda. The outputs then stay 0, so the checks on the
      // centre fail as well.
      ASSERT_NE(out[3], 0.0f);
      *u = out[0] / out[3];
      *v = out[1] / out[3];
    };
    float u = 0, v = 0;
    // The receiver sits at z = -1.5, so its local point (0, 0, 1.5) is the world origin, where the
    // caster's centre is.
    project(0, 0, 1.5f, &u, &v);
    EXPECT_NEAR(u, c.centre, 1e-5);
    EXPECT_NEAR(v, c.centre, 1e-5);
    float ua = 0, va = 0;
    project(0, 0.25f, 1.5f, &ua, &va);
    EXPECT_NEAR(ua, c.centre, 1e-5);
    // Texture rows count downwards, so a higher point has a smaller v. The lower bound keeps it
    // inside the texture.
    EXPECT_LT(va, c.centre);
    EXPECT_GT(va, 0.0f);
    // Gives the state back before the next case makes its own caster.
    mgr().DestroyShadow(caster);
    g_drawn.clear();
  }
}

TEST_F(Shadows, ACasterNotDrawnProjectsNothing) {
  OBJ_tdst_GameObject* caster = NewObject({0, 0, 0}, 1.0f);
  OBJ_tdst_GameObject* receiver = NewObject({0, 0, -1}, 2.0f);
  ShadowState* s = mgr().CreateShadow(caster, &params_);
  mgr().AddReceiver(receiver);
  // The caster has a state but was not cast this frame, so there is no texture to project even
  // with a receiver close by.
  mgr().ProjectShadows();
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(s->textureSlot, -1);
  // A caster that casts no shadow by its status is not drawn either.
  caster->ul_StatusFlags |= 0x800000;
  Cast(caster);
  EXPECT_EQ(s->drawn, 0);
  EXPECT_EQ(s->textureSlot, -1);
}

// A geometry drawn for a lighting object (a skinned bone of a skeleton
// owner) adds its elements to that object's shadow; drawn for itself, only
// an object with a shadow of its own casts.
TEST_F(Shadows, AGeometryDrawnForALightingObjectCastsItsShadow) {
  OBJ_tdst_GameObject* owner = NewObject({0, 0, 0}, 1.0f);
  // Neither material has bit 7, the bit a receiver needs, yet both elements are cast later on:
  // that test applies to receivers and not to casters.
  OBJ_tdst_GameObject* bone = NewObject({0, 0, 0}, 1.0f, {0x00, 0x00});
  ShadowState* s = mgr().CreateShadow(owner, &params_);
  dd_->ul_CurrentDrawMask = 0x9;  // visible, textured
  GRO_GeometryRender(bone);
  EXPECT_EQ(s->drawn, 0) << "the bone has no shadow of its own";
  EXPECT_EQ(g_drawn.size(), 2u);
  g_drawn.clear();
  // This global names the object whose shadow the geometry joins. It is put back to null right
  // after the call, since it would otherwise carry over into later draws.
  LIGHT_gpst_CacheOwner = owner;
  GRO_GeometryRender(bone);
  LIGHT_gpst_CacheOwner = nullptr;
  EXPECT_EQ(s->drawn, 1);
  const GRO_tdst_Element* el = Geo(bone)->dst_Element.get();
  ASSERT_EQ(g_drawn.size(), 4u) << "two elements drawn, then both into the owner's shadow";
  EXPECT_EQ(g_drawn[2], &el[0]);
  EXPECT_EQ(g_drawn[3], &el[1]);
}

TEST_F(Shadows, CasterProjectionDepthRange) {
  struct Case {
    float r, zn, zf;
  };
  // d = 10: near = d - r raised to 0.1, far = 2r + near.
  const Case cases[] = {{9.95f, 0.1f, 20.0f}, {1.0f, 9.0f, 11.0f}, {12.0f, 0.1f, 24.1f}};
  // For r = 9.95, d - r is 0.05, so near becomes 0.1 and far 19.9 + 0.1 = 20. For r = 1 the range
  // is 9 to 11. For r = 12 the viewpoint is inside the sphere and d - r is -2, so near is again
  // 0.1 and far 24.1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    OBJ_tdst_GameObject* caster = NewObject({0, 0, 0}, c.r);
    ShadowState* s = mgr().CreateShadow(caster, &params_);
    Cast(caster);
    // The ratio is capped at 1 because r = 12 gives 1.2, for which asin has no real result. Radii
    // above 1.75 get twice the angle, and so a wider view.
    float a = std::asin(std::fmin(c.r / 10.0f, 1.0f));
    if (c.r > 1.75f) a *= 2.0f;
    const PCMatrix p = s->projection;
    EXPECT_FLOAT_EQ(p.m[0][0], 2.0f / (10.0f * a));
    // Solves the matrix for its planes: m[2][2] is 1 / (near - far) and m[3][2] is near times
    // that. With near 9 and far 11 they are -0.5 and -4.5, so zn = 9 and zf = 9 + 2 = 11.
    const float zn = p.m[3][2] / p.m[2][2];
    const float zf = zn - 1.0f / p.m[2][2];
    EXPECT_NEAR(zn, c.zn, 1e-4);
    EXPECT_NEAR(zf, c.zf, 1e-3);
    mgr().ProjectShadows();
    mgr().DestroyShadow(caster);
  }
}

TEST_F(Shadows, DestroyingACasterFreesItsTextureAtOnce) {
  OBJ_tdst_GameObject* a = NewObject({0, 0, 0}, 1.0f);
  OBJ_tdst_GameObject* b = NewObject({5, 0, 0}, 1.0f);
  mgr().CreateShadow(a, &params_);
  ShadowState* sb = mgr().CreateShadow(b, &params_);
  Cast(a);
  EXPECT_EQ(mgr().m_abTextureInUse[0], 1);
  // No ProjectShadows comes between the cast and this call, so the slot can only have been freed
  // by DestroyShadow. Caster b then gets slot 0, not slot 1.
  mgr().DestroyShadow(a);
  EXPECT_EQ(mgr().m_abTextureInUse[0], 0);
  Cast(b);
  EXPECT_EQ(sb->textureSlot, 0);
}

TEST_F(Shadows, SeventeenCastersDrawSixteenShadowsAndTheFrameGoesOn) {
  // A radius of 100 reaches all the casters, which stand at x = 0 to 16, so distance rules none of
  // them out.
  OBJ_tdst_GameObject* receiver = NewObject({0, 0, -1}, 100.0f);
  std::vector<ShadowState*> states;
  for (int i = 0; i < 17; ++i) {
    OBJ_tdst_GameObject* c = NewObject({static_cast<float>(i), 0, 0}, 0.5f);
    states.push_back(mgr().CreateShadow(c, &params_));
    Cast(c);
  }
  // Slots are handed out in casting order, from 0 to 15. The seventeenth caster finds none free,
  // keeps slot -1 and draws nothing, and the casters before it are unaffected.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(states[static_cast<size_t>(i)]->textureSlot, i);
  EXPECT_EQ(states[16]->textureSlot, -1);
  EXPECT_EQ(states[16]->drawn, 0);
  EXPECT_EQ(g_drawn.size(), 16u);
  mgr().AddReceiver(receiver);
  g_drawn.clear();
  mgr().ProjectShadows();
  // The receiver has one element, drawn once for each of the 16 shadows.
  EXPECT_EQ(g_drawn.size(), 16u);
  // The next frame starts with every texture free.
  Cast(objects_.back());
  // The receiver was created first, so the last object is the seventeenth caster. It gets slot 0
  // although it was left out before.
  EXPECT_EQ(states[16]->textureSlot, 0);
}

TEST_F(Shadows, TheReceiverTableHoldsFiveHundredTwelve) {
  OBJ_tdst_GameObject* r = NewObject({0, 0, 0}, 1.0f);
  // The same object is added each time, so the table does not look for duplicates. The 513th call
  // is dropped without an error.
  for (int i = 0; i < 513; ++i) mgr().AddReceiver(r);
  EXPECT_EQ(mgr().m_ReceiverCount, 512);
}

// Without a device: the stop runs the exit-time destructors, which must
// not meet a live recording device.
class ShadowsDeath : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The death test counts on an empty table, because states left over from another test would
    // make it stop early.
    std::memset(static_cast<void*>(&ShadowMgr::Get().m_aStates), 0, sizeof ShadowMgr::Get().m_aStates);
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) {
      // Called for every object, including the extra caster, whose state was made only in the
      // death test's child process; in this process DestroyShadow meets an object without one.
      ShadowMgr::Get().DestroyShadow(o);
      OBJ_GameObject_Remove(o, 0);
    }
    MEM_Free(params_);
    RenderTest::TearDown();
  }
  OBJ_tdst_GameObject* NewCaster() {
    objects_.push_back(OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject));
    return objects_.back();
  }
  ShadowParams* params_ =
      static_cast<ShadowParams*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(ShadowParams)));
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(ShadowsDeath, AThirtyThirdStateStops) {
  // Fills all 32 states, each with its own caster; the parameter record is shared by all of them.
  for (int i = 0; i < 32; ++i) ShadowMgr::Get().CreateShadow(NewCaster(), params_);
  OBJ_tdst_GameObject* extra = NewCaster();
  // Set before the death test so that the child process inherits it, and unset afterwards to leave
  // later tests alone.
  setenv("TARVEK_MESSAGEBOX_ANSWER", "ok", 1);
  // The call runs in a child process, which has to end with code 255. The parent's table keeps its
  // 32 states for TearDown.
  EXPECT_EXIT(ShadowMgr::Get().CreateShadow(extra, params_), ::testing::ExitedWithCode(255), "");
  unsetenv("TARVEK_MESSAGEBOX_ANSWER");
}

}  // namespace

}  // namespace shadow_test
