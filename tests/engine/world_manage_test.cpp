// Removing objects with the deferred release of their visuals, and world
// resets.
#include <gtest/gtest.h>

#include <vector>

#include "base/clock/engine_clock.h"
#include "base/loader/loader.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "engine/obj/obj_services.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/gro/gro.h"

namespace world_manage_test {

namespace {

constexpr u32 kVisual = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;
constexpr u32 kGeneratedVisual = kVisual | OBJ_C_IdentityFlag_Generated;

class DeferredRelease : public ::testing::Test {
 protected:
  // Points the main display at the fixture's own structure, so a test moves time by writing
  // ul_FrameCounter; 100 is the starting frame. The queue and the defer switch are global to the
  // process, so the switch is set to 1 and whatever is still queued gets flushed, which lets the
  // tests expect exact counts.
  void SetUp() override {
    display_.ul_FrameCounter = 100;
    GDI_gpst_MainDisplayData = &display_;
    WOR_SetDeferGraphicsRelease(1);
    WOR_FlushDeferredDeletions(1);
  }
  // Flushes while the display pointer is still set, and only then clears it: display_ dies with
  // the fixture, and the global must not go on pointing at it. The switch goes back to 1 because a
  // test may have turned it off.
  void TearDown() override {
    WOR_FlushDeferredDeletions(1);
    WOR_SetDeferGraphicsRelease(1);
    GDI_gpst_MainDisplayData = nullptr;
  }
  GDI_tdst_DisplayData display_{};
};

// The visual is queued at frame 100 and becomes due at 100 + 4 = 104. At 103 it has waited only
// three frames and must still be held, so the loop's last step and the check at 104 pin the limit
// from both sides.
TEST_F(DeferredRelease, GeneratedObjectsVisualWaitsFourFrames) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(kGeneratedVisual);
  ASSERT_NE(OBJ_pst_GetVisual(o), nullptr);
  OBJ_GameObject_Remove(o, 0);
  EXPECT_EQ(WOR_DeferredCount(), 1u);
  // The flag must be down again once the removal has returned.
  EXPECT_EQ(WOR_gb_RemovalDefers, 0);
  for (u32 frame : {100u, 101u, 103u}) {
    display_.ul_FrameCounter = frame;
    WOR_FlushDeferredDeletions(0);
    EXPECT_EQ(WOR_DeferredCount(), 1u) << frame;
  }
  display_.ul_FrameCounter = 104;
  WOR_FlushDeferredDeletions(0);
  EXPECT_EQ(WOR_DeferredCount(), 0u);
}

// Two conditions must hold for a release to wait: the object carries the Generated flag, and the
// switch is on. The first removal lacks the flag; the second has it but runs with the switch off.
TEST_F(DeferredRelease, OtherObjectsAreReleasedAtOnce) {
  OBJ_GameObject_Remove(OBJ_GameObject_Create(kVisual), 0);
  EXPECT_EQ(WOR_DeferredCount(), 0u);
  WOR_SetDeferGraphicsRelease(0);  // a foreground load
  OBJ_GameObject_Remove(OBJ_GameObject_Create(kGeneratedVisual), 0);
  EXPECT_EQ(WOR_DeferredCount(), 0u);
}

TEST_F(DeferredRelease, FlushAllEmptiesTheRingAtOnce) {
  for (int i = 0; i < 3; ++i) {
    // The three visuals are queued at frames 100, 101 and 102, so they fall due at 104, 105 and
    // 106. A flush at 104 with argument 0 takes one and leaves two; argument 1 takes the rest
    // whatever their age.
    display_.ul_FrameCounter = 100 + i;
    OBJ_GameObject_Remove(OBJ_GameObject_Create(kGeneratedVisual), 0);
  }
  display_.ul_FrameCounter = 104;
  WOR_FlushDeferredDeletions(0);  // only the first is due
  EXPECT_EQ(WOR_DeferredCount(), 2u);
  WOR_FlushDeferredDeletions(1);
  EXPECT_EQ(WOR_DeferredCount(), 0u);
}

TEST_F(DeferredRelease, AFullRingReleasesWithTheObject) {
  // The ring accepts one entry fewer than its size. The frame counter stays at 100 throughout, so
  // nothing queued here comes due while the ring fills.
  for (u32 i = 0; i < WOR_C_DeferredRingSize - 1; ++i)
    OBJ_GameObject_Remove(OBJ_GameObject_Create(kGeneratedVisual), 0);
  EXPECT_EQ(WOR_DeferredCount(), WOR_C_DeferredRingSize - 1);
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(kGeneratedVisual);
  // Queued by hand instead of through a removal, so that the object still exists and its visual
  // can be looked at after the ring has turned it down. The removal that follows must then release
  // the visual itself, without adding to the count.
  WOR_QueueGraphicsRelease(o);
  EXPECT_NE(OBJ_pst_GetVisual(o), nullptr);  // kept: freed with the object
  OBJ_GameObject_Remove(o, 0);
  EXPECT_EQ(WOR_DeferredCount(), WOR_C_DeferredRingSize - 1);
}

// Gives each test a fresh container world that is also the current one. Objects that are still
// alive at the end of a test go in objects_, so that TearDown removes them; those that the reset
// or Drop frees must stay out of it, or they would be removed twice.
class WorldReset : public ::testing::Test {
 protected:
  void SetUp() override {
    LOA_gb_DynamicLoading = 0;  // the test's objects stay when the container closes
    WOR_InitWorldTable();
    container_ = WOR_CreateContainerWorld();
    WOR_SetContainerWorld(container_);
    WOR_gpst_CurrentWorld = container_;
  }
  // The worlds close first, while the objects in their tables still exist; then the surviving
  // objects are removed, and last comes the flush, since those removals may have queued visuals.
  // The time factor is a global that tests change, so it is put back to 1.
  void TearDown() override {
    WOR_CloseAllWorlds();
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    WOR_FlushDeferredDeletions(1);
    TIM_gf_TimeFactor = 1.0f;
  }
  // The caller decides who frees the object: objects_, Drop or the world reset.
  OBJ_tdst_GameObject* Add(u32 identity) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
    WOR_AddObject(container_, o, 0);
    return o;
  }
  // Takes an object out of the container and frees it, as the engine's
  // own removals do: a freed object left in the world's tables would be
  // walked again when the world closes.
  void Drop(OBJ_tdst_GameObject* o) {
    WOR_DetachObject(container_, o);
    OBJ_GameObject_Remove(o, 0);
  }
  WOR_tdst_World* container_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(WorldReset, GeneratedObjectsGoAndTheWorldStartsAgain) {
  OBJ_tdst_GameObject* kept = Add(OBJ_C_IdentityFlag_BaseObject);
  objects_.push_back(kept);
  OBJ_tdst_GameObject* generated = Add(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Generated);
  // Shows that the object really was in the table, so that its absence after the reset means
  // something.
  ASSERT_TRUE(TAB_KeyTable_Find(&container_->st_AllObjects, plat::PtrToWord(generated)));
  WOR_View_Add(container_);
  WOR_View_Add(container_);
  // The world already has one view of its own, so two additions make three.
  ASSERT_EQ(container_->ul_NbViews, 3u);
  // From here each piece of state gets a value that differs from the one expected after the reset,
  // so a field the reset forgot would show. The view and the main actor point at the object that
  // survives: they must be cleared even though it stays valid.
  container_->dst_View[0].pst_Follow = kept;
  container_->ul_AIPassCounter = 7;
  container_->ul_HierarchyPassCounter = 3;
  container_->l_NbReports = 5;
  TIM_gf_TimeFactor = 0.5f;
  OBJ_gpst_MainActor = kept;
  ENG_gb_FirstFrame = 0;

  WOR_ResetWorld(container_, 15);
  EXPECT_EQ(WOR_gb_Resetting, 0);
  EXPECT_EQ(TIM_gf_TimeFactor, 1.0f);
  EXPECT_EQ(container_->ul_AIPassCounter, 0u);
  EXPECT_EQ(container_->ul_HierarchyPassCounter, 0u);
  EXPECT_EQ(container_->l_NbReports, 0);
  EXPECT_EQ(OBJ_gpst_MainActor, nullptr);
  EXPECT_EQ(ENG_gb_FirstFrame, 1);
  // Three views shrink to one. The slot of the second view is still read below, past the new
  // count, to see that its callback was cleared too.
  EXPECT_EQ(container_->ul_NbViews, 1u);
  EXPECT_EQ(container_->dst_View[0].pst_Follow, nullptr);
  EXPECT_EQ(container_->dst_View[1].pfn_Callback, nullptr);
  EXPECT_TRUE(container_->dst_View[0].uc_ViewFlags & 0x02);
  // One entry is left of two: the generated object is gone and the other stayed.
  EXPECT_EQ(container_->st_AllObjects.l_NbUsed, 1);
  EXPECT_TRUE(TAB_KeyTable_Find(&container_->st_AllObjects, plat::PtrToWord(kept)));
  EXPECT_FALSE(TAB_KeyTable_Find(&container_->st_ActiveObjects, plat::PtrToWord(generated)));
}

TEST_F(WorldReset, NullWorldDoesNothing) {
  // A reset that ran would put the factor back to 1, as the test above shows, so 0.5 serves as the
  // marker that nothing happened.
  TIM_gf_TimeFactor = 0.5f;
  WOR_ResetWorld(nullptr, 15);
  EXPECT_EQ(TIM_gf_TimeFactor, 0.5f);
}

}  // namespace

namespace {

TEST_F(WorldReset, OnePortalPerOwner) {
  OBJ_tdst_GameObject* owner = Add(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* other = Add(OBJ_C_IdentityFlag_BaseObject);
  objects_.push_back(owner);
  objects_.push_back(other);
  OBJ_tdst_GameObject* told[] = {other};
  WOR_tdst_Portal* p = WOR_AddPortal(owner, 1, 2, told, 1, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ul_MessageValue, 2u);
  EXPECT_EQ(p->ppst_Objects[0].get(), other);
  // A second call for the same owner hands back the portal it already has, whatever the other
  // arguments are. The count of 2 further down confirms that no extra one was added.
  EXPECT_EQ(WOR_AddPortal(owner, 9, 9, nullptr, 0, 9), p);
  WOR_tdst_Portal* q = WOR_AddPortal(other, 4, 5, nullptr, 0, 6);
  EXPECT_NE(q, p);
  EXPECT_EQ(container_->ul_NbPortals, 2u);
  WOR_RemovePortal(owner);
  ASSERT_EQ(container_->ul_NbPortals, 1u);
  // With the first portal removed, the remaining one moves down to index 0.
  EXPECT_EQ(container_->dpst_Portals[0], q);
  WOR_RemovePortal(other);
  EXPECT_EQ(container_->ul_NbPortals, 0u);
  // Removing the last portal also drops the array, so code that walks the portals must go by the
  // count and not expect a pointer.
  EXPECT_EQ(container_->dpst_Portals, nullptr);
}

}  // namespace

namespace {

// The father is put back first, so that the child's initial local matrix is
// applied to the father's initial position.
TEST(ResetToInitial, FatherFirstThenTheObjectAndItsVisual) {
  constexpr u32 kInit = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_HasInitialPos;
  OBJ_tdst_GameObject* father = OBJ_GameObject_Create(kInit);
  OBJ_tdst_GameObject* child =
      OBJ_GameObject_Create(kInit | OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_Visu);
  ASSERT_NE(OBJ_pst_GetHierarchy(child), nullptr);
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  m.T = {10, 0, 0};
  OBJ_SetInitialMatrix(father, &m);
  OBJ_pst_GetHierarchy(child)->pst_Father = father;
  OBJ_pst_GetHierarchy(child)->pst_InitialFather = father;
  m.T = {0, 2, 0};
  *OBJ_pst_GetInitialMatrix(child) = m;  // local to the father
  // Both objects are moved away from their initial places. Father first gives the child x = 10 + 0
  // and y = 0 + 2; with the child done first, its local matrix would meet the father's 50, 50, 50
  // and give 50 and 52.
  father->pst_Matrix->T = {50, 50, 50};
  child->pst_Matrix->T = {7, 7, 7};
  child->pst_Body->ul_DisplayParam = 9;

  static GRO_tdst_Type s_type{};
  // Static because Reinit is a plain function pointer: the lambda cannot capture, so it reaches
  // only variables with static storage.
  static int s_reinits;
  s_reinits = 0;  // also when the test runs again in the process
  s_type.l_Type = 0;
  s_type.Reinit = [](GRO_tdst_Object*) { ++s_reinits; };
  static GRO_tdst_Object graphics;
  graphics.pst_Type = &s_type;
  graphics.l_RefCount = 1;
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(child);
  ASSERT_NE(visual, nullptr);
  // The same object serves as graphic object and as material, so a single counter sees both calls
  // and must end at 2.
  visual->pst_GraphicObject = &graphics;
  visual->pst_Material = &graphics;

  OBJ_ResetToInitial(child);
  EXPECT_EQ(father->pst_Matrix->T.x, 10.0f);
  EXPECT_EQ(child->pst_Matrix->T.x, 10.0f);
  EXPECT_EQ(child->pst_Matrix->T.y, 2.0f);
  EXPECT_EQ(child->pst_Body->ul_DisplayParam, 0u);
  EXPECT_EQ(s_reinits, 2);
  EXPECT_TRUE(visual->uc_VisualFlags & 0x08);
  EXPECT_EQ(OBJ_gpst_Resetting, nullptr);

  // The graphic object belongs to the test and its type sets no Release, so the visual must let go
  // of it before the child is removed.
  visual->pst_GraphicObject = nullptr;
  visual->pst_Material = nullptr;
  OBJ_GameObject_Remove(child, 0);
  OBJ_GameObject_Remove(father, 0);
}

// A father chain that loops (bad data) ends.
TEST(ResetToInitial, AFatherLoopEnds) {
  constexpr u32 kChild = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy;
  OBJ_tdst_GameObject* a = OBJ_GameObject_Create(kChild);
  OBJ_tdst_GameObject* b = OBJ_GameObject_Create(kChild);
  OBJ_pst_GetHierarchy(a)->pst_Father = b;
  OBJ_pst_GetHierarchy(b)->pst_Father = a;
  OBJ_ResetToInitial(a);
  // The depth counter must come back to 0 even when the chain never reaches a root; a leftover
  // would be carried into the next reset.
  EXPECT_EQ(OBJ_gi_ResetDepth, 0);
  OBJ_GameObject_Remove(a, 0);
  OBJ_GameObject_Remove(b, 0);
}

}  // namespace

namespace {

// The graphic object and material of a visual: counted by activation,
// released with the visual; a visual that never counted them leaves them.
GRO_tdst_Type g_countedType{};
GRO_tdst_Object g_graphics, g_material;
int g_releases = 0;

class VisualReferences : public WorldReset {
 protected:
  void SetUp() override {
    WorldReset::SetUp();
    // With the wait switched off, Drop releases at once and the counts can be checked on the next
    // line.
    WOR_SetDeferGraphicsRelease(0);
    g_countedType.l_Type = 0;
    g_countedType.AddRef = [](GRO_tdst_Object* o) {
      ++o->l_RefCount;
      return o;
    };
    g_countedType.Release = [](GRO_tdst_Object* o) {
      ++g_releases;
      return --o->l_RefCount;
    };
    // The two objects are globals shared by the tests, so their counts start again from 0 each
    // time.
    for (GRO_tdst_Object* o : {&g_graphics, &g_material}) {
      o->pst_Type = &g_countedType;
      o->l_RefCount = 0;
    }
    g_releases = 0;
  }
  void TearDown() override {
    WOR_SetDeferGraphicsRelease(1);
    WorldReset::TearDown();
  }
  // An object as the loader leaves it: its visual names both objects
  // without holding them.
  OBJ_tdst_GameObject* Loaded() {
    OBJ_tdst_GameObject* o = Add(kVisual);
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
    v->pst_GraphicObject = &g_graphics;
    v->pst_Material = &g_material;
    // The flag says that the two pointers are not yet included in l_RefCount. Activation adds the
    // references and clears the flag; removal gives references back only when the flag is clear.
    v->uc_VisualFlags |= OBJ_C_VisualFlag_Uncounted;
    return o;
  }
};

TEST_F(VisualReferences, AnActivatedObjectGivesItsReferencesBack) {
  OBJ_tdst_GameObject* a = Loaded();
  OBJ_tdst_GameObject* b = Loaded();
  WOR_ActivateLoadedObject(container_, a, false);
  WOR_ActivateLoadedObject(container_, b, false);
  EXPECT_EQ(g_graphics.l_RefCount, 2);
  EXPECT_EQ(g_material.l_RefCount, 2);
  EXPECT_FALSE(OBJ_pst_GetVisual(a)->uc_VisualFlags & OBJ_C_VisualFlag_Uncounted);
  Drop(a);
  EXPECT_EQ(g_graphics.l_RefCount, 1);
  EXPECT_EQ(g_material.l_RefCount, 1);
  Drop(b);
  EXPECT_EQ(g_graphics.l_RefCount, 0);
  EXPECT_EQ(g_material.l_RefCount, 0);
  // Two visuals with two references each make four releases.
  EXPECT_EQ(g_releases, 4);
}

TEST_F(VisualReferences, AVisualThatNeverCountedLeavesThemAlone) {
  OBJ_tdst_GameObject* held = Loaded();
  // This object keeps one reference on each for the whole test, so a release made in error by the
  // others would show in the counts.
  WOR_ActivateLoadedObject(container_, held, false);
  // Loaded and never activated: removal releases nothing.
  Drop(Loaded());
  EXPECT_EQ(g_releases, 0);
  // A copy holds nothing until it is activated.
  OBJ_tdst_GameObject* copy = OBJ_GameObject_Duplicate(container_, held, false, false, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(g_graphics.l_RefCount, 1);
  Drop(copy);
  EXPECT_EQ(g_releases, 0);
  // The third argument selects activation: the inactive copy above left the count at 1, this one
  // raises it to 2.
  OBJ_tdst_GameObject* active = OBJ_GameObject_Duplicate(container_, held, true, false, nullptr);
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(g_graphics.l_RefCount, 2);
  Drop(active);
  Drop(held);
  EXPECT_EQ(g_graphics.l_RefCount, 0);
  EXPECT_EQ(g_material.l_RefCount, 0);
}

TEST_F(VisualReferences, ADeferredReleaseGivesThemBackWhenItIsDue) {
  GDI_tdst_DisplayData display{};
  display.ul_FrameCounter = 10;
  GDI_gpst_MainDisplayData = &display;
  WOR_SetDeferGraphicsRelease(1);
  OBJ_tdst_GameObject* o = Loaded();
  // Only generated objects wait in the ring, so the flag is added before the removal.
  OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Generated, o->ul_IdentityFlags);
  WOR_ActivateLoadedObject(container_, o, false);
  Drop(o);
  EXPECT_EQ(g_graphics.l_RefCount, 1);  // still drawn from for a few frames
  WOR_FlushDeferredDeletions(1);
  EXPECT_EQ(g_graphics.l_RefCount, 0);
  EXPECT_EQ(g_material.l_RefCount, 0);
  // The display is a local variable, so the global must let go of it before the test returns. The
  // ring is already empty by then.
  GDI_gpst_MainDisplayData = nullptr;
}

}  // namespace

namespace {

TEST(SecondPass, ARemovedObjectLeavesTheDeferredList) {
  // Objects drawn after the frame's second pass wait for the next frame's;
  // one removed in between must not be drawn from.
  GDI_tdst_DisplayData display{};
  GDI_tdst_DisplayData* saved = GDI_gpst_CurrentDisplayData;
  GDI_gpst_CurrentDisplayData = &display;
  GRO_gst_SecondPass.ul_Count = 0;
  OBJ_tdst_GameObject* removed = OBJ_GameObject_Create(kVisual);
  OBJ_tdst_GameObject* kept = OBJ_GameObject_Create(kVisual);
  // The removed object is recorded twice, once on each side of the other one. Its removal must
  // take out both entries and close the gap, which leaves the kept object in slot 0.
  GRO_SecondPassRecord(removed);
  GRO_SecondPassRecord(kept);
  GRO_SecondPassRecord(removed);
  OBJ_GameObject_Remove(removed, 0);
  ASSERT_EQ(GRO_gst_SecondPass.ul_Count, 1u);
  EXPECT_EQ(GRO_gst_SecondPass.ast_Entry[0].pst_Object, kept);
  OBJ_GameObject_Remove(kept, 0);
  EXPECT_EQ(GRO_gst_SecondPass.ul_Count, 0u);
  // Puts back the caller's display pointer, since the one used here is local to the test.
  GDI_gpst_CurrentDisplayData = saved;
}

}  // namespace

}  // namespace world_manage_test
