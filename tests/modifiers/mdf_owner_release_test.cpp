// Modifiers and freed objects: an owner freed by the script library's
// destroy, by its world's unload or by its world's re-initialisation takes
// its modifiers' registrations (the shadow list, the list of water
// surfaces) with it, and leaves the registrations that other objects'
// modifiers keep of it (the standers of a bridge, the last hit of a soft
// body); an object made afterwards is in none of them.
#include <gtest/gtest.h>

#include <string>

#include "ai/library/ai_obj.h"
#include "base/loader/loader.h"
#include "engine/world/world.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "mdf_test_objects.h"
#include "modifiers/mdf/mdf_bridge.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_forget.h"
#include "modifiers/mdf/mdf_softbody.h"
#include "modifiers/mdf/mdf_types.h"
#include "modifiers/mdf/mdf_water.h"

namespace mdf_owner_release_test {

enum class Path { Script, Unload, Reinit };

class OwnerRelease : public ::testing::Test {
 protected:
  void SetUp() override {
    MDF_InitTypes();
    MATH_InitModule();
    GRO_InitTypeTable();
    MDF_gpst_ShadowList = nullptr;
    MDF_gpst_WaterList = nullptr;
    MDF_gpst_WaterSurfaceList = nullptr;
    savedDynamic_ = LOA_gb_DynamicLoading;
    LOA_gb_DynamicLoading = 1;
    main_ = WOR_World_New();
    WOR_World_Init(main_, 8, true);
    WOR_gpst_CurrentWorld = main_;
    WOR_gpst_ContainerWorld = main_;
  }
  void TearDown() override {
    if (side_) WOR_FreeWorld(side_);
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    // The kept objects are removed here, not by the world's close.
    LOA_gb_DynamicLoading = 0;
    WOR_FreeWorld(main_);
    for (OBJ_tdst_GameObject* o : made_) OBJ_GameObject_Remove(o, 0);
    LOA_gb_DynamicLoading = savedDynamic_;
    MDF_gpst_ShadowList = nullptr;
    MDF_gpst_WaterList = nullptr;
    MDF_gpst_WaterSurfaceList = nullptr;
  }
  OBJ_tdst_GameObject* Keep(OBJ_tdst_GameObject* o) {
    made_.push_back(o);
    WOR_AddToAllObjects(main_, o);
    return o;
  }
  OBJ_tdst_GameObject* Doomed(Path path) {
    OBJ_tdst_GameObject* o =
        mdftest::NewObject(1, 2, 3, path == Path::Unload ? 0u : OBJ_C_IdentityFlag_Generated);
    if (path != Path::Script) {
      side_ = WOR_World_New();
      WOR_World_Init(side_, 8, false);
      WOR_AddToAllObjects(side_, o);
    }
    return o;
  }
  void Free(Path path, OBJ_tdst_GameObject* o) {
    if (path == Path::Script) AI_EvalFunc_OBJDestroy_C(o);
    if (path == Path::Unload) WOR_FreeWorld(side_);
    if (path == Path::Reinit) {
      WOR_ResetWorld(side_, 15);
      WOR_FreeWorld(side_);
    }
    side_ = nullptr;
    WOR_gpst_CurrentWorld = main_;
  }
  static MDF_tdst_Modifier* Add(OBJ_tdst_GameObject* o, u32 type) {
    MDF_tdst_Modifier* m = MDF_CreateModifier(o, type, nullptr);
    m->pst_Next = o->pst_Behaviour->pst_Modifiers;
    if (m->pst_Next) m->pst_Next->pst_Prev = m;
    o->pst_Behaviour->pst_Modifiers = m;
    return m;
  }

  WOR_tdst_World* main_ = nullptr;
  WOR_tdst_World* side_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> made_;
  u8 savedDynamic_ = 0;
};

const Path kPaths[] = {Path::Script, Path::Unload, Path::Reinit};

// The objects the global lists of self-registering types name.
int InShadows(const OBJ_tdst_GameObject* o) {
  int n = 0;
  for (MDF_tdst_Shadow* s = MDF_gpst_ShadowList; s; s = s->pst_NextShadow.get()) n += s->pst_Owner.get() == o;
  return n;
}
int InWaves(const OBJ_tdst_GameObject* o) {
  int n = 0;
  for (MDF_tdst_WaterWaves* w = MDF_gpst_WaterList.get(); w; w = w->pst_NextWater.get()) n += w->pst_Owner.get() == o;
  return n;
}
int InSurfaces(const OBJ_tdst_GameObject* o) {
  int n = 0;
  for (MDF_tdst_WaterSurface* s = MDF_gpst_WaterSurfaceList.get(); s; s = s->pst_Next.get())
    n += s->pst_Object.get() == o;
  return n;
}

// A flat grid of 2 x 2 cells of one unit, points row by row.
GRO_tdst_Geometry* Grid() {
  GRO_tdst_Geometry* g = GRO_GeometryCreate(9, 0, 1, 0);
  for (i32 r = 0; r <= 2; ++r)
    for (i32 k = 0; k <= 2; ++k) g->dst_Point.get()[r * 3 + k] = MATH_tdst_Vector{1.0f * k, 1.0f * r, 0.0f};
  return g;
}

// What makes a modifier of the type register: shadows at creation, water
// waves when first drawn, a water surface when its grid is cut.
void ArmNothing(MDF_tdst_Modifier*) {}
void ArmWaves(MDF_tdst_Modifier* m) { MDF_Water_Unapply(m, nullptr); }
void ArmSurface(MDF_tdst_Modifier* m) {
  GRO_tdst_Geometry* g = Grid();
  EXPECT_TRUE(MDF_WaterSurface_Build(static_cast<MDF_tdst_WaterSurface*>(m->p_Data.get()), g));
  GRO_GeometryFree(g);
}

struct Registering {
  u32 type;
  void (*arm)(MDF_tdst_Modifier*);
  int (*count)(const OBJ_tdst_GameObject*);
};

// Every path, every type that registers its owner in a global list: the
// owner is out of the list once freed, the other owner's entry stays, and
// an object made afterwards is not in it.
TEST_F(OwnerRelease, SelfRegisteringTypesLeaveTheirListsOnEveryPath) {
  const Registering types[] = {{6, ArmNothing, InShadows}, {17, ArmWaves, InWaves}, {21, ArmSurface, InSurfaces}};
  OBJ_tdst_GameObject* other = Keep(mdftest::NewObject(0, 0, 0));
  for (const Registering& t : types) {
    t.arm(Add(other, t.type));
    for (Path path : kPaths) {
      SCOPED_TRACE("type " + std::to_string(t.type) + " path " + std::to_string(static_cast<int>(path)));
      OBJ_tdst_GameObject* owner = Doomed(path);
      t.arm(Add(owner, t.type));
      ASSERT_EQ(t.count(owner), 1);
      Free(path, owner);
      EXPECT_EQ(t.count(owner), 0);
      EXPECT_EQ(t.count(other), 1);
      OBJ_tdst_GameObject* next = Keep(mdftest::NewObject(0, 0, 0));
      EXPECT_EQ(t.count(next), 0);
    }
  }
}

// A bridge's standers of this step and of the last one, and a soft body's
// last hit, let go of a freed object on every path; the other standers
// keep their order.
TEST_F(OwnerRelease, BridgeStandersAndSoftBodyHitsLetGoOnEveryPath) {
  OBJ_tdst_GameObject* bridgeOwner = Keep(mdftest::NewObject(0, 0, 0));
  OBJ_tdst_GameObject* bodyOwner = Keep(mdftest::NewObject(0, 0, 0));
  OBJ_tdst_GameObject* stander = Keep(mdftest::NewObject(0, 0, 0));
  OBJ_tdst_GameObject* second = Keep(mdftest::NewObject(0, 0, 0));
  auto* bridge = static_cast<MDF_tdst_Bridge*>(Add(bridgeOwner, 29)->p_Data.get());
  auto* body = static_cast<MDF_tdst_SoftBody*>(Add(bodyOwner, 18)->p_Data.get());
  ASSERT_NE(bridge, nullptr);
  ASSERT_NE(body, nullptr);
  for (Path path : kPaths) {
    SCOPED_TRACE(static_cast<int>(path));
    OBJ_tdst_GameObject* doomed = Doomed(path);
    bridge->ul_NbStanders = 0;
    // The freed one first: the two after it keep their order (a last one
    // moved into the hole would not).
    MDF_Bridge_AddStander(bridge, doomed);
    MDF_Bridge_AddStander(bridge, stander);
    MDF_Bridge_AddStander(bridge, second);
    bridge->apst_PrevStander[0] = doomed;
    bridge->apst_PrevStander[1] = second;
    bridge->apst_PrevStander[2] = stander;
    bridge->ul_NbPrevStanders = 3;
    body->pst_LastHitObject = doomed;

    Free(path, doomed);
    ASSERT_EQ(bridge->ul_NbStanders, 2u);
    EXPECT_EQ(bridge->apst_Stander[0].get(), stander);
    EXPECT_EQ(bridge->apst_Stander[1].get(), second);
    EXPECT_EQ(bridge->apst_Stander[2].get(), nullptr);
    ASSERT_EQ(bridge->ul_NbPrevStanders, 2u);
    EXPECT_EQ(bridge->apst_PrevStander[0].get(), second);
    EXPECT_EQ(bridge->apst_PrevStander[1].get(), stander);
    EXPECT_EQ(bridge->apst_PrevStander[2].get(), nullptr);
    EXPECT_EQ(body->pst_LastHitObject.get(), nullptr);
    // An object made now (often in the freed memory) stands on nothing.
    OBJ_tdst_GameObject* next = Keep(mdftest::NewObject(0, 0, 0));
    for (u32 i = 0; i < MDF_C_Bridge_MaxStanders; ++i) {
      EXPECT_NE(bridge->apst_Stander[i].get(), next);
      EXPECT_NE(bridge->apst_PrevStander[i].get(), next);
    }
  }
  // The last kept modifier gone, a removal walks nothing (and still frees).
  body->pst_LastHitObject = stander;
  OBJ_tdst_GameObject* lone = mdftest::NewObject(0, 0, 0);
  const u32 keeping = MDF_gul_NbKeepingModifiers;
  EXPECT_GE(keeping, 2u);
  OBJ_GameObject_Remove(lone, 0);
  EXPECT_EQ(MDF_gul_NbKeepingModifiers, keeping);
}

// A bridge whose object is only in a listed world (neither the container
// nor the current one), and one whose object is only in the container while
// another world is current, both let go.
TEST_F(OwnerRelease, BridgesOfEveryHeldWorldLetGo) {
  WOR_tdst_World* listed = WOR_World_New();
  WOR_World_Init(listed, 8, false);
  if (!WOR_gst_WorldTable.pul_Base) WOR_InitWorldTable();
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(listed), 1);
  WOR_tdst_World* current = WOR_World_New();
  WOR_World_Init(current, 8, false);
  OBJ_tdst_GameObject* farHolder = mdftest::NewObject(0, 0, 0);
  made_.push_back(farHolder);
  WOR_AddToAllObjects(listed, farHolder);
  OBJ_tdst_GameObject* nearHolder = Keep(mdftest::NewObject(0, 0, 0));
  auto* far = static_cast<MDF_tdst_Bridge*>(Add(farHolder, 29)->p_Data.get());
  auto* near = static_cast<MDF_tdst_Bridge*>(Add(nearHolder, 29)->p_Data.get());
  OBJ_tdst_GameObject* doomed = Doomed(Path::Script);
  MDF_Bridge_AddStander(far, doomed);
  MDF_Bridge_AddStander(near, doomed);
  WOR_gpst_CurrentWorld = current;
  AI_EvalFunc_OBJDestroy_C(doomed);
  EXPECT_EQ(far->ul_NbStanders, 0u);
  EXPECT_EQ(near->ul_NbStanders, 0u);
  WOR_gpst_CurrentWorld = main_;
  TAB_KeyTable_Remove(&WOR_gst_WorldTable, plat::PtrToWord(listed));
  const u8 dynamic = LOA_gb_DynamicLoading;
  LOA_gb_DynamicLoading = 0;
  WOR_FreeWorld(listed);
  WOR_FreeWorld(current);
  LOA_gb_DynamicLoading = dynamic;
}

// The count of modifiers that keep other objects follows their creation
// and deletion: only types 18 and 29 count.
TEST_F(OwnerRelease, KeepingModifiersAreCounted) {
  OBJ_tdst_GameObject* o = Keep(mdftest::NewObject(0, 0, 0));
  const u32 before = MDF_gul_NbKeepingModifiers;
  MDF_tdst_Modifier* bridge = MDF_CreateModifier(o, 29, nullptr);
  MDF_tdst_Modifier* body = MDF_CreateModifier(o, 18, nullptr);
  MDF_tdst_Modifier* shadow = MDF_CreateModifier(o, 6, nullptr);
  EXPECT_EQ(MDF_gul_NbKeepingModifiers, before + 2);
  MDF_Modifier_Delete(shadow);
  EXPECT_EQ(MDF_gul_NbKeepingModifiers, before + 2);
  MDF_Modifier_Delete(bridge);
  EXPECT_EQ(MDF_gul_NbKeepingModifiers, before + 1);
  MDF_Modifier_Delete(body);
  EXPECT_EQ(MDF_gul_NbKeepingModifiers, before);
  for (u32 t = 0; t < 37; ++t) EXPECT_EQ(MDF_KeepsOtherObjects(t), t == 18 || t == 29) << t;
}

}  // namespace mdf_owner_release_test
