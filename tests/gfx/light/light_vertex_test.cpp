// Vertex lighting: eligibility and the strongest-light pick, the fading
// dynamic cache, the static set that turns dynamic, the ambient colour from
// a provider with its blend, and the CPU lighting of a geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/loader/loa_read.h"
#include "base/math/math.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/light/light.h"
#include "gfx/light/light_vertex.h"
#include "gfx/mat/mat.h"

namespace light_vertex_test {

namespace {

// Shared fixture for the lighting tests. It makes dd_ the current display data, and the light
// list, the camera and the global light flags start afresh for each test. Objects made through
// Object or Light are removed in TearDown; caches made through NewCache must be given back with
// FreeCaches before the test ends, or the handle count will not match.
class LightPass : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    LIGHT_Register();
    GRO_MaterialRegister();
    GRO_GeometryRegister();
    dd_ = GDI_tdst_DisplayData{};
    LIGHT_ListInit(&dd_.st_LightList, LIGHT_Cul_DisplayListCapacity);
    MATH_SetIdentityMatrix(&dd_.st_Camera.st_Matrix);
    GDI_gpst_CurrentDisplayData = &dd_;
    // These are process-wide globals, so they are cleared here: a cache owner or a blending flag
    // left by an earlier test would change what this one computes.
    LIGHT_gpst_CacheOwner = nullptr;
    LIGHT_gb_LocalAmbient = LIGHT_gb_Blending = 0;
    OBJ_gpst_MainActor = OBJ_gpst_SpecialActor = nullptr;
    // The baseline is taken before the test makes any object or cache, so TearDown compares like
    // with like.
    handles_ = LOA_HandlesInUse();
  }
  void TearDown() override {
    // Newest first, so an object goes before those made earlier that it may refer to: in
    // LightAmbient the actor goes before its father, and the father before its light.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) OBJ_GameObject_Remove(*it, 0);
    LIGHT_ListFree(&dd_.st_LightList);
    GDI_gpst_CurrentDisplayData = nullptr;
    EXPECT_EQ(LOA_HandlesInUse(), handles_) << "every cached light's handle is given back";
  }

  // Every object gets a box from -1 to 1 on each axis around its position. The distances in the
  // tests rest on this: the near side of the box is 1 unit from the centre and half its diagonal
  // is the square root of 3, about 1.73.
  OBJ_tdst_GameObject* Object(u32 identity, MATH_tdst_Vector at = {0, 0, 0}) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity | OBJ_C_IdentityFlag_BaseObject);
    objects_.push_back(o);
    o->pst_Matrix->T = at;
    MATH_InitVector(&o->pst_BV->st_Min, -1, -1, -1);
    MATH_InitVector(&o->pst_BV->st_Max, 1, 1, 1);
    return o;
  }
  // A light object in the display's list.
  OBJ_tdst_GameObject* Light(u32 kind, u32 color, MATH_tdst_Vector at = {0, 0, 0}, u32 group = 0,
                             bool listed = true) {
    OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_ExtendedObject, at);
    // The light part is added by a change of identity flags on a finished object, and
    // LIGHT_OfObject has a light to return from then on. The last argument is the set of flags
    // held before the change.
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Lights, o->ul_IdentityFlags);
    LIGHT_tdst_Light* l = LIGHT_OfObject(o);
    EXPECT_NE(l, nullptr);
    // The group number sits in the top byte of the flags word, so group 2 is stored as 0x02000000
    // beside the kind bits.
    l->ul_Flags = kind | LIGHT_Cul_Lighting | (group << 24);
    l->ul_Color = color;
    // With near 2 and far 5, a point light's selection weight is full up to 2 units and falls in a
    // straight line over the next 3, so a light at 3.5 units has half its weight.
    l->f_Near = 2.0f;
    l->f_Far = 5.0f;
    if (listed) LIGHT_ListAdd(&dd_.st_LightList, o);
    return o;
  }
  // A triangle in the z = 0 plane facing +z, with its normals.
  static GRO_tdst_Geometry* FacingTriangle() {
    GRO_tdst_Geometry* g = GRO_GeometryCreate(3, 0, 1, 0);
    MATH_tdst_Vector* p = g->dst_Point.get();
    p[0] = {0, 0, 0};
    p[1] = {1, 0, 0};
    p[2] = {0, 1, 0};
    GRO_tdst_Element* e = g->dst_Element.get();
    // The count goes in first, because GRO_ElementAllocTriangles is given nothing but the element
    // to size its array from.
    e->l_NbTriangles = 1;
    GRO_ElementAllocTriangles(e);
    e->dst_Triangle.get()[0] = {{0, 1, 2}, {0, 0, 0}, 0};
    // The winding 0, 1, 2 decides the side the face looks to: the edge (1,0,0) crossed with the
    // edge (0,1,0) gives (0,0,1).
    GRO_ComputeNormals(g, p);
    return g;
  }
  // The pointer is good until the next NewCache or FreeCaches call, since the vector may move its
  // elements when it grows.
  LIGHT_tdst_Cache* NewCache() {
    caches_.emplace_back();
    return &caches_.back();
  }
  // Each used slot of a cache holds one loader handle, so one release is made per slot up to
  // uw_Count. Clearing the vector alone would not give the handles back.
  void FreeCaches() {
    for (LIGHT_tdst_Cache& c : caches_)
      for (i32 i = 0; i < c.uw_Count; ++i) LOA_ReleaseHandle(c.apst_Handle[i]);
    caches_.clear();
  }

  GDI_tdst_DisplayData dd_{};
  std::vector<OBJ_tdst_GameObject*> objects_;
  std::vector<LIGHT_tdst_Cache> caches_;
  i32 handles_ = 0;
};

TEST_F(LightPass, EligibilityAndTheStrongestThree) {
  OBJ_tdst_GameObject* o = Object(0);
  struct Case {
    u32 kind;
    MATH_tdst_Vector at;
    u32 group;
    u32 mask;
    bool lit;
  };
  // The mask has one bit per group: group 2 is bit 0x04, so mask 0x04 shuts it out and mask 0x08
  // does not. For point lights the distance runs to the nearest side of the box: 5.5 - 1 = 4.5 is
  // within far 5, and 6.5 - 1 = 5.5 is not. The unlit kind passes at 100 units, so distance does
  // not count for it.
  const Case cases[] = {
      {LIGHT_Cul_Directional, {0, 0, 0}, 2, 0x04, false},   // its group is excluded
      {LIGHT_Cul_Directional, {0, 0, 0}, 9, 0xFF, true},    // groups 8 and above never are
      {LIGHT_Cul_Directional, {0, 0, 0}, 2, 0x08, true},
      {LIGHT_Cul_Point, {5.5f, 0, 0}, 0, 0, true},          // box side at 1, far 5
      {LIGHT_Cul_Point, {6.5f, 0, 0}, 0, 0, false},
      {LIGHT_Cul_Unlit, {100, 0, 0}, 0, 0, true},
  };
  for (const Case& c : cases) {
    // Kept out of the list, so that the selection further down sees just the four lights added
    // there.
    OBJ_tdst_GameObject* lo = Light(c.kind, 0xFFFFFF, c.at, c.group, false);
    EXPECT_EQ(LIGHT_IsObjectLit(o, lo, LIGHT_OfObject(lo), c.mask), c.lit) << c.kind << " " << c.group;
  }

  // Four lights of equal weight: the first three in list order.
  std::vector<OBJ_tdst_GameObject*> four;
  for (int i = 0; i < 4; ++i) four.push_back(Light(LIGHT_Cul_Directional, 0x101010));
  LIGHT_tdst_ObjectLights chosen{};
  LIGHT_SelectStaticLights(&dd_.st_LightList, o, &chosen);
  // Three is the limit even with four eligible lights. As the weights tie, a later light must not
  // push out an earlier one, or the choice would depend on more than list order.
  ASSERT_EQ(chosen.l_Count, 3);
  EXPECT_EQ(chosen.dpst_Light[0], four[0]);
  EXPECT_EQ(chosen.dpst_Light[1], four[1]);
  EXPECT_EQ(chosen.dpst_Light[2], four[2]);
}

TEST_F(LightPass, PointWeightsFallOffBetweenNearAndFar) {
  OBJ_tdst_GameObject* o = Object(0);
  // The colour is the same for all three, so the weights differ by distance alone. Its strongest
  // channel, 255, is the full weight.
  OBJ_tdst_GameObject* lights[] = {Light(LIGHT_Cul_Point, 0x0000FF, {1.0f, 0, 0}),
                                   Light(LIGHT_Cul_Point, 0x0000FF, {3.5f, 0, 0}),
                                   Light(LIGHT_Cul_Point, 0x0000FF, {5.5f, 0, 0})};
  OBJ_tdst_GameObject* candidates[LIGHT_Cl_MaxCandidates];
  float weights[LIGHT_Cl_MaxCandidates];
  i32 n = 0;
  LIGHT_CollectCandidates(&dd_.st_LightList, o, candidates, weights, &n, 0, nullptr, 0.0f);
  // The light at 5.5 is still a candidate although its weight is 0: eligibility measures to the
  // box side (4.5), while the weight measures to the object's centre (5.5).
  ASSERT_EQ(n, 3);
  EXPECT_EQ(candidates[0], lights[0]);
  EXPECT_FLOAT_EQ(weights[0], 255.0f);
  // (5 - 3.5) / (5 - 2) = 0.5 of the full weight.
  EXPECT_FLOAT_EQ(weights[1], 255.0f * 0.5f);
  EXPECT_FLOAT_EQ(weights[2], 0.0f) << "past the far distance";
  // An allowance brings the far light in.
  MATH_tdst_Vector origin{0, 0, 0};
  // The allowance is taken off the distance: 5.5 - 1.5 = 4, which gives (5 - 4) / 3 of 255, or 85.
  // The call has to fill the arrays from index 0 again, although n still holds 3 from the call
  // before, since weights[2] is what is checked.
  LIGHT_CollectCandidates(&dd_.st_LightList, o, candidates, weights, &n, 0, &origin, 1.5f);
  EXPECT_FLOAT_EQ(weights[2], 255.0f * (5.0f - 4.0f) / (5.0f - 2.0f));
}

TEST_F(LightPass, NewLightsFadeInAndLeavingLightsFadeOut) {
  OBJ_tdst_GameObject* o = Object(0);
  OBJ_tdst_GameObject* a = Light(LIGHT_Cul_Directional, 0x808080);
  LIGHT_tdst_Cache* cache = NewCache();
  MATH_tdst_Vector ref{0, 0, 0};
  // An empty cache has nothing to fade from, so its first light goes in at weight 1 instead of
  // growing from 0.
  LIGHT_UpdateDynamicCache(&dd_.st_LightList, o, cache, 0, &ref, 0.0f);
  ASSERT_EQ(cache->uw_Count, 1);
  EXPECT_EQ(cache->auc_State[0], LIGHT_Cuc_Steady) << "the first fill is at full strength";
  EXPECT_EQ(cache->af_Weight[0], 1.0f);

  OBJ_tdst_GameObject* b = Light(LIGHT_Cul_Directional, 0x404040);
  LIGHT_UpdateDynamicCache(&dd_.st_LightList, o, cache, 0, &ref, 0.0f);
  ASSERT_EQ(cache->uw_Count, 2);
  EXPECT_EQ(cache->apst_Light[1].get(), b);
  EXPECT_EQ(cache->auc_State[1], LIGHT_Cuc_FadingIn);
  // The update that finds the light just enters it at weight 0; the steps of 0.05 begin with the
  // next update, which is why the loop below counts 20 and not 21.
  EXPECT_EQ(cache->af_Weight[1], 0.0f);
  int updates = 0;
  // The bound of 100 ends the loop if the light never becomes steady, so a fault shows as a failed
  // count and not as a hang.
  while (cache->auc_State[1] != LIGHT_Cuc_Steady && updates < 100) {
    LIGHT_UpdateDynamicCache(&dd_.st_LightList, o, cache, 0, &ref, 0.0f);
    ++updates;
  }
  EXPECT_EQ(updates, 20) << "0.05 per update";
  // Compared exactly: repeated steps of 0.05 are rounded in float, so the end value has to be set
  // to 1 and not left as the sum.
  EXPECT_EQ(cache->af_Weight[1], 1.0f);

  // The first light leaves the list: it fades out, then its slot is freed.
  dd_.st_LightList.dpst_Light[0] = b;
  // The list is edited by hand: b moves to the first entry and the count drops to 1. The object of
  // a stays alive, so the cache can go on naming it while it fades.
  dd_.st_LightList.l_Current = 1;
  updates = 0;
  while (cache->uw_Count == 2 && updates < 100) {
    LIGHT_UpdateDynamicCache(&dd_.st_LightList, o, cache, 0, &ref, 0.0f);
    ++updates;
    if (cache->uw_Count == 2) {
      EXPECT_EQ(cache->apst_Light[0].get(), a);
      EXPECT_EQ(cache->auc_State[0], LIGHT_Cuc_FadingOut);
    }
  }
  // A range, as 1 less twenty rounded steps of 0.05 may land just above or below 0 and shift the
  // end by one update.
  EXPECT_GE(updates, 19);
  EXPECT_LE(updates, 21);
  // When the slot of a is freed, b moves down from slot 1 to slot 0, so the used slots stay packed
  // from the start.
  EXPECT_EQ(cache->apst_Light[0].get(), b);
  FreeCaches();
}

TEST_F(LightPass, LightingDoesNotDependOnWhereTheObjectStands) {
  // The same object and point light, near the origin and far from it: the
  // reference point is the box centre and the allowance half its diagonal.
  for (float x : {0.0f, 1000.0f}) {
    OBJ_tdst_GameObject* o = Object(0, {x, 0, 0});
    // Empties the list without removing the light of the first round, so each round sees one
    // light, 7 units from its object.
    dd_.st_LightList.l_Current = 0;
    Light(LIGHT_Cul_Point, 0xFFFFFF, {x + 7.0f, 0, 0});
    LIGHT_tdst_Cache* cache = NewCache();
    MATH_tdst_Vector ref;
    float allowance = 0.0f;
    LIGHT_CacheReference(o, &ref, &allowance);
    EXPECT_FLOAT_EQ(ref.x, x);
    EXPECT_FLOAT_EQ(allowance, std::sqrt(12.0f) * 0.5f);
    LIGHT_UpdateDynamicCache(&dd_.st_LightList, o, cache, 0, &ref, allowance);
    // Half the diagonal is about 1.73, so 7 - 1.73 = 5.27 is still beyond far 5 and no slot is
    // used. A reference that was not moved along with the object would give another distance in
    // the round at 1000.
    EXPECT_EQ(cache->uw_Count, 0) << x << ": 7 - 1.73 is past the far distance";
  }
  FreeCaches();
}

TEST_F(LightPass, StaticSetTurnsDynamicForGoodAfterAMove) {
  Light(LIGHT_Cul_Directional, 0x808080);
  OBJ_tdst_GameObject* o = Object(OBJ_C_IdentityFlag_Anims);
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
  ASSERT_NE(a, nullptr);
  OBJ_tdst_GameObject* reference = nullptr;
  // The first update creates the cache and hangs it on the anim part, so pst_Lighting can be read
  // after this call. It belongs to the object, and FreeCaches does not deal with it.
  LIGHT_UpdateObjectCache(o, &reference);
  auto* cache = static_cast<LIGHT_tdst_Cache*>(a->pst_Lighting.get());
  ASSERT_NE(cache, nullptr);
  // Masking with both bits tests that one is set and the other clear, while other cache flags are
  // ignored.
  EXPECT_EQ(cache->uc_Flags & (LIGHT_Cuc_CacheStatic | LIGHT_Cuc_CacheDynamic), LIGHT_Cuc_CacheStatic);
  EXPECT_EQ(cache->uw_Count, 1);
  EXPECT_EQ(cache->ul_Ambient, 0xFF000000u) << "no link table: ambient 0";

  o->pst_Matrix->T = {9.0f, 0, 0};
  LIGHT_UpdateObjectCache(o, &reference);
  EXPECT_TRUE(cache->uc_Flags & LIGHT_Cuc_CacheStatic) << "9 units: still the static set";
  // 9 units kept the static set and 11 gives it up, so the limit lies between these two distances
  // from where the set was made.
  o->pst_Matrix->T = {11.0f, 0, 0};
  LIGHT_UpdateObjectCache(o, &reference);
  EXPECT_EQ(cache->uc_Flags & (LIGHT_Cuc_CacheStatic | LIGHT_Cuc_CacheDynamic), LIGHT_Cuc_CacheDynamic);
  // The light already in the set stays steady through the change; starting it as a new dynamic
  // light would make it drop to 0 and fade in again.
  EXPECT_EQ(cache->auc_State[0], LIGHT_Cuc_Steady);
  // Back where the set was made, the distance is 0 again, yet the change must not be undone.
  o->pst_Matrix->T = {0, 0, 0};
  LIGHT_UpdateObjectCache(o, &reference);
  EXPECT_EQ(cache->uc_Flags & LIGHT_Cuc_CacheStatic, 0) << "dynamic for good";

  // An always-dynamic object never takes a static set.
  OBJ_tdst_GameObject* actor = Object(OBJ_C_IdentityFlag_Anims);
  actor->uc_UserFlags = 1;
  LIGHT_UpdateObjectCache(actor, &reference);
  auto* actorCache = static_cast<LIGHT_tdst_Cache*>(OBJ_pst_GetAnim(actor)->pst_Lighting.get());
  EXPECT_EQ(actorCache->uc_Flags & (LIGHT_Cuc_CacheStatic | LIGHT_Cuc_CacheDynamic), LIGHT_Cuc_CacheDynamic);
}

// Adds what an ambient colour needs: a world with a link table, and an actor whose father is the
// provider. The provider's first reference is a light whose colour is the ambient. That light is
// not in the display's list, so it cannot count as an ordinary light too.
class LightAmbient : public LightPass {
 protected:
  void SetUp() override {
    LightPass::SetUp();
    world_ = WOR_World_New();
    WOR_World_Init(world_, 8, false);
    // Static, because the world keeps its address after SetUp returns. The tests share this one
    // table, so a test that fills it must empty it again.
    static WOR_tdst_NetworkList links{};
    world_->pst_Networks = &links;  // a world with a link table
    dd_.pst_World = world_;
    // A provider (the father of an actor) whose first link is a light.
    ambientLight_ = Light(LIGHT_Cul_Directional, 0x00000000, {0, 0, 0}, 0, false);
    provider_ = Object(OBJ_C_IdentityFlag_Visu);
    OBJ_pst_GetVisual(provider_)->pst_RefObject1 = ambientLight_;
    actor_ = Object(OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Hierarchy);
    actor_->uc_UserFlags = 1;
    OBJ_pst_GetHierarchy(actor_)->pst_Father = provider_;
  }
  void TearDown() override {
    // The table is not the world's to free, so it is taken off before WOR_FreeWorld. The objects
    // go in between, through the base TearDown, while the world still exists.
    world_->pst_Networks = nullptr;
    dd_.pst_World = nullptr;
    LightPass::TearDown();
    WOR_FreeWorld(world_);
  }
  // Runs one ambient update for the actor. The link block and visual flags passed in keep the
  // state between calls, so successive calls act like successive frames and a blend can be
  // followed step by step.
  u32 Compute() {
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(actor_);
    OBJ_tdst_GameObject* owner = nullptr;
    OBJ_tdst_GameObject* provider = nullptr;
    const u32 c = LIGHT_ComputeAmbient(actor_, &v->st_LinkBlock, &v->uc_VisualFlags, nullptr, 0, &owner, &provider);
    EXPECT_EQ(owner, actor_);
    EXPECT_EQ(provider, provider_);
    return c;
  }
  void SetColor(u32 c) { LIGHT_OfObject(ambientLight_)->ul_Color = c; }

  WOR_tdst_World* world_ = nullptr;
  OBJ_tdst_GameObject* ambientLight_ = nullptr;
  OBJ_tdst_GameObject* provider_ = nullptr;
  OBJ_tdst_GameObject* actor_ = nullptr;
};

TEST_F(LightAmbient, AChangedProviderColourBlendsOverTwoUnitsOfMovement) {
  SetColor(0x00204060);
  EXPECT_EQ(Compute(), 0x00204060u) << "the refresh request of a new visual takes the colour at once";
  EXPECT_EQ(OBJ_pst_GetVisual(actor_)->uc_VisualFlags & LIGHT_Cuc_LinkRefresh, 0);
  // A changed colour starts a blend, but its progress is measured in movement and not in calls, so
  // a call without a move returns the old colour.
  SetColor(0x00A0C0E0);
  EXPECT_EQ(Compute(), 0x00204060u) << "no move: the old colour";
  EXPECT_TRUE(LIGHT_gb_Blending);
  actor_->pst_Matrix->T = {1.0f, 0, 0};
  // 1 unit out of 2 gives factor 0.5. Channel by channel, midway from 0x20, 0x40, 0x60 to 0xA0,
  // 0xC0, 0xE0 lies 0x60, 0x80, 0xA0.
  EXPECT_EQ(Compute(), COLOR_Blend(0x00204060, 0x00A0C0E0, 0.5f)) << "halfway";
  EXPECT_FLOAT_EQ(LIGHT_gf_BlendFactor, 0.5f);
  actor_->pst_Matrix->T = {2.0f, 0, 0};
  EXPECT_EQ(Compute(), 0x00A0C0E0u);
  EXPECT_FALSE(LIGHT_gb_Blending);
  EXPECT_EQ(OBJ_pst_GetVisual(actor_)->uc_VisualFlags & LIGHT_Cuc_LinkBlending, 0);

  // A refresh request takes a new colour at once.
  SetColor(0x00111111);
  OBJ_pst_GetVisual(actor_)->uc_VisualFlags |= LIGHT_Cuc_LinkRefresh;
  EXPECT_EQ(Compute(), 0x00111111u);
}

// An object that is no actor and has no father finds its provider through
// the world's link table: its link in a network whose flags hold 64, else
// 128; networks flagged 0x80040000, or 0x3000 (without 0x2000 wanted), are
// passed over.
TEST_F(LightAmbient, TheProviderIsTheObjectLinkedThroughTheWorldsNetworks) {
  SetColor(0x00204060);
  OBJ_tdst_GameObject* lit = Object(OBJ_C_IdentityFlag_Visu);
  // The network links hang on the behaviour part, so it has to exist before they are set below.
  OBJ_EnsureBehaviourParts(lit);
  static WOR_tdst_Network skipped{}, network{};
  static P32<WOR_tdst_Network> words[2];
  static OBJ_tdst_NetworkLink link{};
  static OBJ_tdst_NetworkLinkEntry entries[2];
  static OBJ_tdst_NetworkLinks links{};
  words[0] = &skipped;
  words[1] = &network;
  WOR_tdst_NetworkList* list = world_->pst_Networks.get();
  list->ppst_Networks = words;
  list->ul_Count = 2;
  link.pst_Target = provider_;
  // The object's link in the first network names the actor: never taken.
  static OBJ_tdst_NetworkLink wrong{};
  wrong.pst_Target = actor_;
  entries[0] = {&skipped, &wrong, 1};
  entries[1] = {&network, &link, 1};
  links = {entries, 2};
  lit->pst_Behaviour->pst_NetworkLinks = &links;
  struct Case {
    u32 flags;
    bool found;
  };
  for (const Case& c : {Case{64, true}, Case{128, true}, Case{64 | 128 | 0x4, true}, Case{0, false},
                        Case{32, false}, Case{64 | 0x40000, false}, Case{128 | 0x80000000u, false},
                        Case{64 | 0x1000, false}, Case{128 | 0x2000, false}}) {
    SCOPED_TRACE(c.flags);
    // This network has both wanted bits and comes first, so the excluded bit 0x40000 alone keeps
    // it from being chosen. If it were not passed over, the provider would be the actor.
    skipped.ul_Flags = 64 | 128 | 0x40000;
    network.ul_Flags = c.flags;
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(lit);
    // Without a fresh request and a cleared link block, the colour of the case before could be
    // kept or blended instead of taken at once.
    v->uc_VisualFlags |= LIGHT_Cuc_LinkRefresh;
    v->st_LinkBlock.ul_Current = 0;
    OBJ_tdst_GameObject* owner = nullptr;
    OBJ_tdst_GameObject* provider = nullptr;
    const u32 colour = LIGHT_ComputeAmbient(lit, &v->st_LinkBlock, &v->uc_VisualFlags, nullptr, 0, &owner, &provider);
    EXPECT_EQ(owner, lit);
    EXPECT_EQ(provider, c.found ? provider_ : nullptr);
    EXPECT_EQ(colour, c.found ? 0x00204060u : 0u);
  }
  // The second pass searches the fallback flags only when there are some.
  network.ul_Flags = 0;
  // A network flagged 0 is the trap here: a fallback search for 0 must not be run and so cannot
  // match it.
  EXPECT_EQ(WOR_FindLinkedObject(lit, world_, 64, 0), nullptr);
  network.ul_Flags = 0x2000 | 0x1000;
  // Asking for 0x2000 lifts the exclusion of 0x3000, so the network is found even with 0x1000 set
  // too.
  EXPECT_EQ(WOR_FindLinkedObject(lit, world_, 0x2000, 0), provider_);
  EXPECT_EQ(WOR_FindLinkedObject(nullptr, world_, 64, 128), nullptr);
  EXPECT_EQ(WOR_FindLinkedObject(lit, nullptr, 64, 128), nullptr);
  // The links and networks are static, so they are unhooked before TearDown removes the object,
  // and the shared list is left empty.
  lit->pst_Behaviour->pst_NetworkLinks = nullptr;
  list->ppst_Networks = nullptr;
  list->ul_Count = 0;
}

TEST_F(LightAmbient, NoLinkTableGivesNoAmbient) {
  SetColor(0x00204060);
  world_->pst_Networks = nullptr;
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(actor_);
  EXPECT_EQ(LIGHT_ComputeAmbient(actor_, &v->st_LinkBlock, &v->uc_VisualFlags, nullptr, 0, nullptr, nullptr), 0u);
  // A given link object is read whatever the world.
  EXPECT_EQ(LIGHT_ComputeAmbient(actor_, &v->st_LinkBlock, &v->uc_VisualFlags, ambientLight_, 0x400000, nullptr,
                                 nullptr),
            0x00204060u);
  EXPECT_TRUE(LIGHT_gb_LocalAmbient) << "bit 22 of the flags word";
}

TEST_F(LightPass, CpuLightingOfAGeometry) {
  // A triangle in the z = 0 plane facing +z, lit by a directional light
  // whose axis is +z and by one whose axis is -z.
  OBJ_tdst_GameObject* o = Object(0);
  GRO_tdst_Geometry* g = FacingTriangle();
  MATH_tdst_Vector* p = g->dst_Point.get();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(g->dst_Normal.get()[i].z, 1.0f);
    EXPECT_FLOAT_EQ(g->dst_Normal.get()[i].x, 0.0f);
  }

  OBJ_tdst_GameObject* front = Light(LIGHT_Cul_Directional, 0x00405060);
  // The J row of the matrix is the light's axis. Along the normal it gives the full colour; the
  // white light with the opposite axis must add nothing.
  front->pst_Matrix->J = {0, 0, 1};
  OBJ_tdst_GameObject* back = Light(LIGHT_Cul_Directional, 0x00FFFFFF);
  back->pst_Matrix->J = {0, 0, -1};
  // LIGHT_LightVertices takes the mesh and its points from the current display data, not from its
  // arguments.
  dd_.pst_CurrentGraphicObject = &g->st_Header;
  dd_.pst_CurrentPoints = p;
  for (int i = 0; i < 3; ++i) GRO_gst_VertexWork.aul_Colors[i] = 0;
  LIGHT_tdst_ObjectLights chosen{};
  LIGHT_SelectStaticLights(&dd_.st_LightList, o, &chosen);
  // Both lights are chosen, so the dark one is dropped by the vertex lighting and not by the
  // selection.
  ASSERT_EQ(chosen.l_Count, 2);
  LIGHT_LightVertices(&chosen, o);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GRO_gst_VertexWork.aul_Colors[i] & 0xFFFFFF, 0x405060u) << i;

  // With the local-ambient flag a directional light without 0x8000 is left out.
  for (int i = 0; i < 3; ++i) GRO_gst_VertexWork.aul_Colors[i] = 0;
  LIGHT_gb_LocalAmbient = 1;
  LIGHT_LightVertices(&chosen, o);
  EXPECT_EQ(GRO_gst_VertexWork.aul_Colors[0] & 0xFFFFFF, 0u);
  LIGHT_gb_LocalAmbient = 0;
  dd_.pst_CurrentGraphicObject = nullptr;
  // With the count set to 1, the release that follows is the last and frees the geometry.
  g->st_Header.l_RefCount = 1;
  GRO_Release(&g->st_Header);
}

// A point light with 0x2000 lights along its axis, as the shader path does,
// not along the way from the object to the light; within its far distance
// only.
TEST_F(LightPass, PointLightsAsDirectionalUseTheirAxis) {
  OBJ_tdst_GameObject* o = Object(0);
  GRO_tdst_Geometry* g = FacingTriangle();
  MATH_tdst_Vector* p = g->dst_Point.get();
  dd_.pst_CurrentGraphicObject = &g->st_Header;
  dd_.pst_CurrentPoints = p;
  struct Case {
    const char* what;
    float z, axis;
    bool lit;
  };
  // The first two cases would turn out the other way round if the direction came from the light's
  // position. The third has a helpful axis but lies 6 units away, past far 5.
  const Case cases[] = {
      {"below, axis toward the face", -3.0f, 1.0f, true},
      {"above, axis away from the face", 3.0f, -1.0f, false},
      {"beyond the far distance", -6.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* lo = Light(LIGHT_Cul_Point, 0x00606060, {0, 0, c.z}, 0, false);
    LIGHT_OfObject(lo)->ul_Flags |= LIGHT_Cul_PointAsDirectional;
    lo->pst_Matrix->J = {0, 0, c.axis};
    OBJ_tdst_GameObject* lights[1] = {lo};
    LIGHT_tdst_ObjectLights chosen{};
    chosen.l_Count = 1;
    // The set is built by hand, which skips the selection, so the distance check tested here is
    // the one in LIGHT_LightVertices.
    chosen.dpst_Light = lights;
    for (int i = 0; i < 3; ++i) GRO_gst_VertexWork.aul_Colors[i] = 0;
    LIGHT_LightVertices(&chosen, o);
    EXPECT_EQ((GRO_gst_VertexWork.aul_Colors[0] & 0xFFFFFF) != 0, c.lit);
  }
  dd_.pst_CurrentGraphicObject = nullptr;
  g->st_Header.l_RefCount = 1;
  GRO_Release(&g->st_Header);
}

TEST_F(LightPass, ColourAtAPoint) {
  Light(LIGHT_Cul_Point, 0x00000080, {0, 0, 0});
  Light(LIGHT_Cul_Directional, 0x00008000, {0, 0, 0});
  const MATH_tdst_Vector near{1, 0, 0}, mid{0, 4, 0}, far{0, 6, 0};
  // At distance 1 the point light gives its full 0x80, which is added to the 0x2000 passed in. The
  // directional light joins when the third argument is true, as the next line shows.
  EXPECT_EQ(LIGHT_GetColorAtPoint(&near, 0x00002000, false, 0), 0x00002080u);
  EXPECT_EQ(LIGHT_GetColorAtPoint(&near, 0, true, 0), 0x00008080u);
  // This fall-off works on squared distances, unlike the straight-line selection weight: (25 - 16)
  // / (25 - 4) = 9/21, about 0.43, where the straight line would give 1/3.
  EXPECT_EQ(LIGHT_GetColorAtPoint(&mid, 0, false, 0), COLOR_Scale(0x80, (25.0f - 16.0f) / (25.0f - 4.0f)));
  EXPECT_EQ(LIGHT_GetColorAtPoint(&far, 0, false, 0), 0u);
}

}  // namespace

}  // namespace light_vertex_test
