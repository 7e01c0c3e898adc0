// The hero's portal check with its point tests put in place by the test:
// which portal is chosen, what stays pending, and when the check goes on
// with a pending portal.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/loader/loader.h"
#include "engine/loading/loader_thread.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"

namespace portal_check_test {

namespace {

// What the point tests answer, per portal.
struct Answer {
  bool near = false;
  float distance = 0.0f;
  bool crossed = false;
};
std::map<WOR_tdst_Portal*, Answer> g_answers;
std::vector<WOR_tdst_Portal*> g_crossAsked;

bool Near(WOR_tdst_Portal* p, OBJ_tdst_GameObject*, float* d) {
  const Answer& a = g_answers[p];
  if (d) *d = a.distance;
  return a.near;
}
bool Crossed(WOR_tdst_Portal* p, OBJ_tdst_GameObject*) {
  g_crossAsked.push_back(p);
  return g_answers[p].crossed;
}

class PortalCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDynamic_ = LOA_gb_DynamicLoading;
    LOA_gb_DynamicLoading = 0;
    g_answers.clear();
    g_crossAsked.clear();
    WOR_gpfn_PortalIsNear = Near;
    WOR_gpfn_PortalIsCrossed = Crossed;
    WOR_ForgetPendingPortal();
    world_ = WOR_World_New();
    WOR_World_Init(world_, 8, false);
    hero_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    hero_->pst_World = world_;
    TIM_gb_ReuseFrameTime = 0;
  }
  void TearDown() override {
    WOR_gpfn_PortalIsNear = WOR_Portal_IsNear;
    WOR_gpfn_PortalIsCrossed = WOR_Portal_IsCrossed;
    WOR_ForgetPendingPortal();
    for (OBJ_tdst_GameObject* o : owners_) OBJ_GameObject_Remove(o, 0);
    OBJ_GameObject_Remove(hero_, 0);
    WOR_FreeWorld(world_);
    TIM_gb_ReuseFrameTime = 0;
    LOA_gb_DynamicLoading = savedDynamic_;
  }
  // A portal of the hero's world, leading to list key (word A: no world).
  WOR_tdst_Portal* AddPortal(u32 listKey) {
    OBJ_tdst_GameObject* owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    owner->pst_World = world_;
    owners_.push_back(owner);
    return WOR_AddPortal(owner, 0xFFFFFFFFu, listKey, nullptr, 0, 1);
  }

  WOR_tdst_World* world_ = nullptr;
  OBJ_tdst_GameObject* hero_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> owners_;
  u8 savedDynamic_ = 0;
};

// The nearest of the portals the hero is near: a strictly smaller distance
// replaces the choice, so of equal distances the first portal wins.
TEST_F(PortalCheck, TheNearestNearPortalIsChosenAndTiesGoToTheFirst) {
  struct Case {
    const char* what;
    std::vector<Answer> answers;
    int chosen;  // -1: none
  };
  const std::vector<Case> cases = {
      {"tie", {{true, 4.0f}, {true, 4.0f}}, 0},
      {"nearer second", {{true, 4.0f}, {true, 1.0f}}, 1},
      {"nearer first", {{true, 1.0f}, {true, 4.0f}, {true, 1.0f}}, 0},
      {"nearer one not near", {{false, 0.5f}, {true, 4.0f}}, 1},
      {"none near", {{false, 1.0f}, {false, 1.0f}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<WOR_tdst_Portal*> portals;
    for (size_t i = 0; i < c.answers.size(); ++i) {
      portals.push_back(AddPortal(0x100 + static_cast<u32>(i)));
      g_answers[portals.back()] = c.answers[i];
    }
    WOR_CheckPortals(hero_, 1);
    // Not crossed: the chosen portal becomes the pending one.
    EXPECT_EQ(WOR_gpst_PendingPortal, c.chosen < 0 ? nullptr : portals[c.chosen]);
    WOR_ForgetPendingPortal();
    for (OBJ_tdst_GameObject* o : owners_) WOR_RemovePortal(o);
    g_answers.clear();
  }
}

// Near but on the back side: the portal waits as the pending one, nothing
// is requested, the hero stays where it is.
TEST_F(PortalCheck, TheBackSideStaysPending) {
  WOR_tdst_Portal* p = AddPortal(0x3E000001u);
  g_answers[p] = {true, 1.0f, false};
  for (int frame = 0; frame < 3; ++frame) {
    WOR_CheckPortals(hero_, 1);
    EXPECT_EQ(WOR_gpst_PendingPortal, p);
    EXPECT_EQ(hero_->pst_World.get(), world_);
    EXPECT_EQ(TIM_gb_ReuseFrameTime, 0);
  }
  // Out of its radius without crossing: forgotten on the next frame.
  g_answers[p] = {false, 9.0f, false};
  WOR_CheckPortals(hero_, 1);
  EXPECT_EQ(WOR_gpst_PendingPortal, nullptr);
}

// Leaving the radius through the portal: the pending portal is crossed and
// the check goes on with it (without the load flag nothing is requested).
TEST_F(PortalCheck, APendingPortalCrossedOutsideItsRadiusStillCounts) {
  WOR_tdst_Portal* p = AddPortal(0x3E000001u);
  g_answers[p] = {true, 1.0f, false};
  WOR_CheckPortals(hero_, 0);
  ASSERT_EQ(WOR_gpst_PendingPortal, p);
  g_answers[p] = {false, 9.0f, true};
  WOR_CheckPortals(hero_, 0);
  EXPECT_EQ(WOR_gpst_PendingPortal, nullptr);
  EXPECT_EQ(TIM_gb_ReuseFrameTime, 0);  // no load flag: no request
  EXPECT_EQ(hero_->pst_World.get(), world_);  // word A names no loaded world
}

// A pending portal that left the world is forgotten without being tested.
TEST_F(PortalCheck, APendingPortalNoLongerInTheWorldIsForgotten) {
  WOR_tdst_Portal* p = AddPortal(0x3E000001u);
  g_answers[p] = {true, 1.0f, false};
  WOR_CheckPortals(hero_, 1);
  ASSERT_EQ(WOR_gpst_PendingPortal, p);
  g_crossAsked.clear();
  WOR_RemovePortal(owners_[0]);
  WOR_CheckPortals(hero_, 1);
  EXPECT_EQ(WOR_gpst_PendingPortal, nullptr);
  EXPECT_TRUE(g_crossAsked.empty());
}

// A hero without a world has no portals near it.
TEST_F(PortalCheck, AHeroWithoutAWorldFindsNoPortal) {
  WOR_tdst_Portal* p = AddPortal(0x3E000001u);
  g_answers[p] = {true, 1.0f, true};
  hero_->pst_World = nullptr;
  WOR_CheckPortals(hero_, 1);
  EXPECT_EQ(WOR_gpst_PendingPortal, nullptr);
  EXPECT_EQ(TIM_gb_ReuseFrameTime, 0);
}

// The check's own point tests on a gate as scripts make it (a portal object
// has a sphere): near within the radius, crossed once in front of the plane
// inside the cube around the sphere.
TEST_F(PortalCheck, TheGateOfASphereIsCrossedInFrontOfItsPlane) {
  WOR_gpfn_PortalIsNear = WOR_Portal_IsNear;
  WOR_gpfn_PortalIsCrossed = WOR_Portal_IsCrossed;
  OBJ_tdst_GameObject* owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  owners_.push_back(owner);
  owner->pst_World = world_;
  owner->pst_Matrix->T = MATH_tdst_Vector{0.0f, 20.0f, 0.0f};
  ASSERT_NE(owner->pst_BV.get(), nullptr);
  const MATH_tdst_Vector centre{0.0f, 0.0f, 0.0f};
  OBJ_BV_MakeSphere(owner->pst_BV.get(), &centre, 3.0f, nullptr);
  WOR_tdst_Portal* p = WOR_AddPortal(owner, 0xFFFFFFFFu, 0x3E000001u, nullptr, 0, 1);
  struct Case {
    MATH_tdst_Vector at;
    bool near, crossed;
  };
  const Case cases[] = {
      {{0.0f, 18.0f, 0.0f}, true, false},  // behind the plane
      {{0.0f, 21.0f, 0.0f}, true, true},
      {{1.0f, 21.0f, -1.0f}, true, true},
      {{0.0f, 24.0f, 0.0f}, false, false},  // in front, beyond the cube
      {{4.0f, 21.0f, 0.0f}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z);
    hero_->pst_Matrix->T = c.at;
    float distance = 0.0f;
    EXPECT_EQ(WOR_Portal_IsNear(p, hero_, &distance), c.near);
    EXPECT_EQ(WOR_Portal_IsCrossed(p, hero_), c.crossed);
  }
}

}  // namespace

}  // namespace portal_check_test
