// The camera's choice among its candidate zones: adding candidates, the zone
// history, the best and the higher-priority candidate, the history's choice,
// the entry into a zone, the shared trajectory test, the behaviour of a zone
// type and the scripted hold.
#include <string>

#include "ai/library/ai_obj.h"
#include "models/camera/camera_manager_world.h"

namespace camera_zone_choice_test {

namespace {

using cammgrtest::V;
using Strings = std::vector<std::string>;

class CameraZoneChoice : public cammgrtest::CameraManagerWorld {
 protected:
  void SetUp() override {
    CameraManagerWorld::SetUp();
    actor_ = Loose();
    Place(actor_, {0, 0, 0}, 0.5f);
    C()->mo_TrackedActor.Set(actor_);
    for (i32 i = 0; i < cammgrtest::kZones; ++i) {
      Place(zones_[i], {0, 0, 0}, 3.0f);
      Z(i)->mi_DetectionKind = 0;
      Z(i)->mi_ZoneType = 2;
    }
  }
  static void Place(OBJ_tdst_GameObject* o, V at, float half) {
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    o->pst_BV->st_Min = {-half, -half, -half};
    o->pst_BV->st_Max = {half, half, half};
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  }
  void Candidates(std::initializer_list<i32> zones) {
    i32 slot = 0;
    for (i32 z : zones) C()->mo_ActiveZones[slot++].Set(z < 0 ? nullptr : zones_[z]);
    for (; slot < CAM_C_NbActiveZones; ++slot) C()->mo_ActiveZones[slot].ul_Word = 0;
  }
  OBJ_tdst_GameObject* actor_ = nullptr;
};

// A candidate goes into the first empty slot unless it is the current zone
// or listed already; with no empty slot it is refused.
TEST_F(CameraZoneChoice, AddActiveZone) {
  C()->mo_CurrentZone.Set(zones_[0]);
  Candidates({-1, 1});
  const struct {
    i32 zone, added, slot;
  } cases[] = {{0, 0, -1}, {1, 0, -1}, {2, 1, 0}, {3, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    C()->mi_ActiveZonesChanged = 0;
    i32 out = -1;
    CAM_Main_AddActiveZone(camera_, &out, zones_[c.zone]);
    EXPECT_EQ(out, c.added);
    EXPECT_EQ(C()->mi_ActiveZonesChanged, c.added);
    if (c.slot >= 0) EXPECT_EQ(C()->mo_ActiveZones[c.slot].Get(), zones_[c.zone]);
  }
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) C()->mo_ActiveZones[i].Set(Loose());
  i32 out = -1;
  CAM_Main_AddActiveZone(camera_, &out, zones_[4]);
  EXPECT_EQ(out, 0);
}

// The history keeps 10 zones, oldest first; an eleventh drops entry 0; a
// null zone is not kept. The current zone goes into the history.
TEST_F(CameraZoneChoice, ZoneHistory) {
  for (i32 i = 0; i < 10; ++i) CAM_Main_SetCurrentZone(camera_, zones_[i % 6]);
  EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[3]);
  CAM_Main_PushZoneHistory(camera_, nullptr);
  EXPECT_EQ(C()->mo_ZoneHistory[9].Get(), zones_[3]);
  CAM_Main_PushZoneHistory(camera_, zones_[5]);
  for (i32 i = 0; i < 9; ++i) EXPECT_EQ(C()->mo_ZoneHistory[i].Get(), zones_[(i + 1) % 6]) << i;
  EXPECT_EQ(C()->mo_ZoneHistory[9].Get(), zones_[5]);
}

// The best candidate: the highest priority, the lower slot of equal ones,
// never -1 or below; candidates that no longer hold the actor are dropped
// (other detection kinds too); with none, the change flag goes down.
TEST_F(CameraZoneChoice, ChooseBestZone) {
  const struct {
    const char* what;
    std::initializer_list<i32> candidates;
    i32 p0, p1, p2, p3;
    i32 best;
  } cases[] = {
      {"equal priorities", {-1, 2, 1}, 0, 5, 5, 0, 2},
      {"highest", {1, 2, 3}, 0, 1, 7, 3, 2},
      {"priority -1", {1}, 0, -1, 0, 0, -1},
      {"outside", {3, 1}, 0, 1, 0, 9, 1},
      {"other detection kind", {0, 1}, 8, 1, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Candidates(c.candidates);
    Place(zones_[3], {std::string(c.what) == "outside" ? 40.0f : 0.0f, 0, 0}, 3.0f);
    Z(0)->mi_DetectionKind = std::string(c.what) == "other detection kind" ? 5 : 0;
    Z(0)->mi_Priority = c.p0;
    Z(1)->mi_Priority = c.p1;
    Z(2)->mi_Priority = c.p2;
    Z(3)->mi_Priority = c.p3;
    C()->mi_UseZoneHistory = 0;
    C()->mi_ActiveZonesChanged = 1;
    OBJ_tdst_GameObject* best = zones_[5];
    CAM_Main_ChooseBestZone(camera_, &best);
    EXPECT_EQ(best, c.best < 0 ? nullptr : zones_[c.best]);
    EXPECT_EQ(C()->mi_ActiveZonesChanged, c.best < 0 ? 0 : 1);
  }
  EXPECT_EQ(C()->mo_ActiveZones[0].Get(), nullptr);
  // The higher-priority candidate: the first one above.
  Candidates({1, 2, 3});
  Z(1)->mi_Priority = 2;
  Z(2)->mi_Priority = 6;
  Z(3)->mi_Priority = 6;
  OBJ_tdst_GameObject* out = nullptr;
  CAM_Main_FindHigherPriorityZone(camera_, &out, 4);
  EXPECT_EQ(out, zones_[2]);
  CAM_Main_FindHigherPriorityZone(camera_, &out, 6);
  EXPECT_EQ(out, nullptr);
}

// From the history: the candidate entered last, else the latest free-camera
// zone of the history, else the manager's first free-camera zone.
TEST_F(CameraZoneChoice, ZoneFromHistory) {
  for (i32 z : {1, 2, 3, 1}) CAM_Main_PushZoneHistory(camera_, zones_[z]);
  Candidates({2, 1, 4});
  OBJ_tdst_GameObject* out = nullptr;
  CAM_Main_FindZoneFromHistory(camera_, &out);
  EXPECT_EQ(out, zones_[1]);
  // The latest entry wins whatever the slot order.
  Candidates({1, 2});
  CAM_Main_FindZoneFromHistory(camera_, &out);
  EXPECT_EQ(out, zones_[1]);
  Candidates({4, 5});
  Z(2)->mi_ZoneType = 4;
  CAM_Main_FindZoneFromHistory(camera_, &out);
  EXPECT_EQ(out, zones_[2]);
  Z(2)->mi_ZoneType = 2;
  Register({0, 5, 4});
  Z(4)->mi_ZoneType = 4;
  CAM_Main_FindZoneFromHistory(camera_, &out);
  EXPECT_EQ(out, zones_[4]);
  // With the history flag the best choice asks the history first.
  C()->mi_UseZoneHistory = 1;
  Candidates({5});
  Z(5)->mi_Priority = 9;
  CAM_Main_ChooseBestZone(camera_, &out);
  EXPECT_EQ(out, zones_[4]);
}

// Pruning drops the candidates that no longer hold the actor and keeps those
// of other detection kinds.
TEST_F(CameraZoneChoice, PruneActiveZones) {
  Candidates({0, 1, 2, 3});
  Place(zones_[0], {40, 0, 0}, 3.0f);
  Place(zones_[2], {40, 0, 0}, 3.0f);
  Z(2)->mi_DetectionKind = 4;
  CAM_Main_PruneActiveZones(camera_);
  EXPECT_EQ(C()->mo_ActiveZones[0].Get(), nullptr);
  EXPECT_EQ(C()->mo_ActiveZones[1].Get(), zones_[1]);
  EXPECT_EQ(C()->mo_ActiveZones[2].Get(), zones_[2]);
  EXPECT_EQ(C()->mo_ActiveZones[3].Get(), zones_[3]);
}

// Entering a zone: relation 1 from the zone left, or a forced entry, cuts
// (current zone, left zone, the manager's selection, a pending cut, track 2
// to the cut); otherwise track 2 runs the arbitration; track 3 stops.
TEST_F(CameraZoneChoice, EnterZone) {
  Register({0, 1, 2});
  Z(0)->mo_RelatedZones[0].Set(zones_[1]);
  Z(0)->mi_RelationTypes[0] = 1;
  Z(0)->mi_DefaultRelation = 3;
  const struct {
    const char* what;
    i32 from, force;
    bool cut;
  } cases[] = {{"relation 1", 0, 0, true}, {"relation 3", 2, 0, false}, {"forced", 2, 1, true},
               {"from none", -1, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* from = c.from < 0 ? nullptr : zones_[c.from == 2 ? 0 : c.from];
    OBJ_tdst_GameObject* to = c.from == 2 ? zones_[2] : zones_[1];
    C()->mo_CurrentZone.ul_Word = 0;
    C()->mo_LeftZone.ul_Word = 0;
    C()->mi_CutPending = 0;
    M()->mi_SelectedZone = -1;
    InstanceOf(camera_)->apst_Tracks[3] = Function(CAM_C_KeyZoneArbitration);
    CAM_Main_EnterZone(camera_, to, from, c.force);
    EXPECT_EQ(C()->mo_CurrentZone.Get(), c.cut ? to : nullptr);
    EXPECT_EQ(C()->mo_LeftZone.Get(), c.cut ? from : nullptr);
    EXPECT_EQ(C()->mi_CutPending, c.cut ? 1 : 0);
    EXPECT_EQ(M()->mi_SelectedZone, c.cut ? (to == zones_[1] ? 1 : 2) : -1);
    EXPECT_EQ(CameraTrack(2), Function(c.cut ? CAM_C_KeyCutToZone : CAM_C_KeyZoneArbitration));
    EXPECT_EQ(CameraTrack(3), nullptr);
  }
}

// Two zones share their trajectory when the seven settings are equal, and
// the start angle too when they enter at a start distance without parameter
// B.
TEST_F(CameraZoneChoice, SameTrajectoryAsPrevious) {
  C()->mo_CurrentZone.Set(zones_[0]);
  C()->mo_PreviousZone.Set(zones_[1]);
  for (i32 z : {0, 1}) {
    Z(z)->mf_TrajMax = 6;
    Z(z)->mf_TrajMin = 2;
    Z(z)->mf_TrajParamA = 1;
  }
  Z(1)->mf_StartAngle = 30;
  i32 out = -1;
  CAM_Main_SameTrajectoryAsPrevious(camera_, &out);
  EXPECT_EQ(out, 1);
  Z(0)->mf_UseStartTrajDistance = Z(1)->mf_UseStartTrajDistance = 1;
  CAM_Main_SameTrajectoryAsPrevious(camera_, &out);
  EXPECT_EQ(out, 0);
  Z(0)->mf_TrajParamB = Z(1)->mf_TrajParamB = 2;
  CAM_Main_SameTrajectoryAsPrevious(camera_, &out);
  EXPECT_EQ(out, 1);
  Z(1)->mf_ZShiftOffset = 0.5f;
  CAM_Main_SameTrajectoryAsPrevious(camera_, &out);
  EXPECT_EQ(out, 0);
  C()->mo_PreviousZone.ul_Word = 0;
  Z(1)->mf_ZShiftOffset = 0;
  CAM_Main_SameTrajectoryAsPrevious(camera_, &out);
  EXPECT_EQ(out, 0);
}

// Any one of the seven settings differing alone tells the trajectories
// apart.
TEST_F(CameraZoneChoice, EachTrajectorySettingCounts) {
  C()->mo_CurrentZone.Set(zones_[0]);
  C()->mo_PreviousZone.Set(zones_[1]);
  using ZV = CAM_Zone_tdst_Vars;
  const struct {
    const char* what;
    float ZV::*field;
  } cases[] = {{"max", &ZV::mf_TrajMax},
               {"min", &ZV::mf_TrajMin},
               {"exponent", &ZV::mf_ZShiftExponent},
               {"offset", &ZV::mf_ZShiftOffset},
               {"start distance", &ZV::mf_UseStartTrajDistance},
               {"parameter A", &ZV::mf_TrajParamA},
               {"parameter B", &ZV::mf_TrajParamB}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (i32 z : {0, 1}) {
      Z(z)->mf_TrajMax = 6;
      Z(z)->mf_TrajMin = 2;
      Z(z)->mf_ZShiftExponent = 1.5f;
      Z(z)->mf_ZShiftOffset = 0.2f;
      Z(z)->mf_UseStartTrajDistance = 1;
      Z(z)->mf_TrajParamA = 1;
      Z(z)->mf_TrajParamB = 2;
    }
    i32 out = -1;
    CAM_Main_SameTrajectoryAsPrevious(camera_, &out);
    EXPECT_EQ(out, 1);
    Z(1)->*c.field += 0.5f;
    CAM_Main_SameTrajectoryAsPrevious(camera_, &out);
    EXPECT_EQ(out, 0);
  }
}

// The behaviour of the current zone's type; none without a tracked actor.
TEST_F(CameraZoneChoice, SelectBehaviourAndState1092) {
  C()->mo_CurrentZone.Set(zones_[0]);
  const struct {
    i32 type;
    u32 key;
  } cases[] = {{3, CAM_C_KeyZoneReference}, {4, CAM_C_KeyFreeCamera}, {2, CAM_C_KeyZoneStandard},
               {7, CAM_C_KeyZoneStandard}};
  for (const auto& c : cases) {
    Z(0)->mi_ZoneType = c.type;
    AI_tdst_Function* out = nullptr;
    CAM_Main_SelectBehaviour(camera_, &out);
    EXPECT_EQ(out, Function(c.key)) << c.type;
  }
  C()->mo_TrackedActor.ul_Word = 0;
  AI_tdst_Function* out = Function(CAM_C_KeyFreeCamera);
  CAM_Main_SelectBehaviour(camera_, &out);
  EXPECT_EQ(out, nullptr);
  const struct {
    i32 state, action, want;
  } states[] = {{1092, 253, 1}, {1092, 255, 1}, {1092, 256, 0}, {1092, 261, 1},
                {1092, 267, 1}, {1092, 268, 0}, {1091, 254, 0}};
  for (const auto& s : states) {
    MOD_SetInt(OtherVars(heroObject_), 1204, s.state);
    C()->mi_HeroAction = s.action;
    i32 in = -1;
    CAM_Main_IsHeroInState1092Action(camera_, &in);
    EXPECT_EQ(in, s.want) << s.state << " " << s.action;
  }
}

// The scripted hold forgets the view direction and the zone change and
// applies the requested mode on track 2.
TEST_F(CameraZoneChoice, ScriptedHoldAppliesTheMode) {
  C()->mv_ViewDirection = {1, 2, 3};
  C()->mi_ZoneChanged = 1;
  C()->mi_CurrentMode = 4;
  C()->mi_RequestedMode = 2;
  EXPECT_EQ(RunOn(camera_, 2, CAM_Main_ScriptedHold), MOD_C_Done);
  EXPECT_EQ(C()->mv_ViewDirection.x, 0.0f);
  EXPECT_EQ(C()->mv_ViewDirection.z, 0.0f);
  EXPECT_EQ(C()->mi_ZoneChanged, 0);
  EXPECT_EQ(C()->mi_CurrentMode, 2);
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyFollowNoZone));
}

}  // namespace

}  // namespace camera_zone_choice_test
