// The camera's entry into its zones: the arbitration among the candidates
// (relations, the previous zone's least stay, the history) and the cut.
#include <memory>

#include "ai/interp/ai_exec.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_world.h"
#include "models/camera/camera_frame_world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/gdi.h"

namespace camera_zone_entry_test {

namespace {

using camframe::Strings;
using camframe::V;

class CameraZoneEntry : public camframe::CameraFrameWorld {
 protected:
  void SetUp() override {
    CameraFrameWorld::SetUp();
    if (World()->ul_NbViews == 0) WOR_View_Add(World());
    Register({0, 1, 2, 3});
  }
  // The current zone 0 has left the actor; zone 1 holds him and is the only
  // candidate.
  void LeaveZone0ForZone1(i32 relation) {
    PlaceBox(zones_[0], {40, 0, 0}, 3.0f);
    C()->mo_CurrentZone.Set(zones_[0]);
    C()->mo_ActiveZones[0].Set(zones_[1]);
    Z(0)->mi_DefaultRelation = relation;
  }
  int Arbitrate() { return RunOn(camera_, 3, CAM_Main_ZoneArbitration); }
  void OnTracks(u32 two, u32 three) {
    InstanceOf(camera_)->apst_Tracks[2] = Function(two);
    InstanceOf(camera_)->apst_Tracks[3] = Function(three);
  }
};

// The relation between the zone left and the zone entered decides: 1 cuts,
// 2 hands the camera to the left zone's scripted path and holds, 3 blends
// into the zone's behaviour; another value only resets the blend.
TEST_F(CameraZoneEntry, RelationDecidesTheEntry) {
  Z(0)->mo_ScriptedPath.Set(paths_[1]);
  const struct {
    i32 relation;
    u32 track2;
    bool track3Stopped;
    Strings blends;
  } cases[] = {
      {1, CAM_C_KeyCutToZone, true, {"CAM_Main_ResetBlend " + W(camera_)}},
      {2, CAM_C_KeyScriptedHold, true, {"CAM_Main_ResetBlend " + W(camera_)}},
      {3, CAM_C_KeyZoneStandard, true, {"CAM_Main_StartBlend " + W(camera_) + " 0"}},
      {0, CAM_C_KeyFollowNoZone, true, {"CAM_Main_ResetBlend " + W(camera_)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relation);
    LeaveZone0ForZone1(c.relation);
    C()->mo_PreviousZone.ul_Word = 0;
    C()->mi_ZoneChanged = 0;
    C()->mi_BlendActive = 0;
    M()->mi_RequestedState = 1;
    M()->mo_ScriptedObject.ul_Word = 0;
    ENG_gf_GameTime = 7.0f;
    OnTracks(CAM_C_KeyFollowNoZone, CAM_C_KeyZoneArbitration);
    calls_.Clear();
    EXPECT_EQ(Arbitrate(), MOD_C_Done);
    EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[1]);
    EXPECT_EQ(C()->mo_PreviousZone.Get(), zones_[0]);
    EXPECT_EQ(C()->mi_ZoneChanged, 1);
    EXPECT_EQ(C()->mf_ZoneEnterTime, 7.0f);
    EXPECT_EQ(C()->mo_ActiveZones[0].Get(), nullptr);
    EXPECT_EQ(M()->mi_SelectedZone, 1);
    EXPECT_EQ(CameraTrack(2), Function(c.track2));
    EXPECT_EQ(CameraTrack(3) == nullptr, c.track3Stopped);
    Strings blends = calls_.Named("CAM_Main_ResetBlend");
    for (const auto& s : calls_.Named("CAM_Main_StartBlend")) blends.push_back(s);
    EXPECT_EQ(blends, c.blends);
    EXPECT_EQ(M()->mo_ScriptedObject.Get(), c.relation == 2 ? paths_[1] : nullptr);
  }
}

// Going back to the previous zone waits for the current zone's least stay;
// a previous zone that no longer holds the actor is dropped as candidate.
TEST_F(CameraZoneEntry, PreviousZoneWaitsForTheLeastStay) {
  const struct {
    float now;
    bool holds;
    bool entered;
    bool candidate;
  } cases[] = {{1.0f, true, false, true}, {1.99f, true, false, true}, {2.0f, true, true, false},
               {5.0f, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    LeaveZone0ForZone1(3);
    PlaceBox(zones_[0], {0, 0, 0}, 3.0f);
    Z(0)->mi_Priority = 0;
    Z(1)->mi_Priority = 5;
    Z(0)->mf_MinStayTime = 2.0f;
    PlaceBox(zones_[1], {c.holds ? 0.0f : 40.0f, 0, 0}, 3.0f);
    Z(1)->mi_DetectionKind = c.holds ? 0 : 7;
    C()->mo_PreviousZone.Set(zones_[1]);
    C()->mf_ZoneEnterTime = 0.0f;
    ENG_gf_GameTime = c.now;
    OnTracks(CAM_C_KeyZoneStandard, CAM_C_KeyZoneArbitration);
    Arbitrate();
    EXPECT_EQ(C()->mo_CurrentZone.Get(), c.entered ? zones_[1] : zones_[0]);
    EXPECT_EQ(C()->mo_ActiveZones[0].Get() != nullptr, c.candidate);
  }
}

// A previous zone that lost the actor leaves the candidates, so that a
// later candidate of higher priority holding the actor is entered next.
TEST_F(CameraZoneEntry, PreviousZoneWithoutTheActorDoesNotHideACandidate) {
  C()->mo_CurrentZone.Set(zones_[0]);
  Z(0)->mi_Priority = 0;
  Z(0)->mi_DefaultRelation = 3;
  C()->mo_PreviousZone.Set(zones_[1]);
  PlaceBox(zones_[1], {40, 0, 0}, 3.0f);
  Z(1)->mi_Priority = 9;
  Z(2)->mi_Priority = 5;
  C()->mo_ActiveZones[0].Set(zones_[1]);
  C()->mo_ActiveZones[1].Set(zones_[2]);
  OnTracks(CAM_C_KeyZoneStandard, CAM_C_KeyZoneArbitration);
  Arbitrate();
  EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[0]);
  EXPECT_EQ(C()->mo_ActiveZones[0].Get(), nullptr);
  Arbitrate();
  EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[2]);
  EXPECT_EQ(C()->mo_PreviousZone.Get(), zones_[0]);
}

// The least stay holds back only a return to the previous zone: another
// zone outranking the current one is entered at once.
TEST_F(CameraZoneEntry, TheLeastStayHoldsBackOnlyTheReturn) {
  LeaveZone0ForZone1(3);
  PlaceBox(zones_[0], {0, 0, 0}, 3.0f);
  Z(0)->mi_Priority = 0;
  Z(1)->mi_Priority = 5;
  Z(0)->mf_MinStayTime = 2.0f;
  C()->mo_PreviousZone.Set(zones_[2]);
  C()->mf_ZoneEnterTime = 0.0f;
  ENG_gf_GameTime = 1.0f;
  OnTracks(CAM_C_KeyZoneStandard, CAM_C_KeyZoneArbitration);
  Arbitrate();
  EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[1]);
}

// A candidate left after the switch keeps the arbitration running; only the
// entry (a cut here) stops it.
TEST_F(CameraZoneEntry, ACandidateLeftKeepsTheArbitrationRunning) {
  const struct {
    i32 relation;
    bool track3Stopped;
  } cases[] = {{1, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relation);
    LeaveZone0ForZone1(c.relation);
    C()->mo_ActiveZones[0].Set(zones_[2]);
    C()->mo_ActiveZones[1].Set(zones_[1]);
    Z(1)->mi_Priority = 5;
    Z(2)->mi_Priority = 1;
    C()->mo_PreviousZone.ul_Word = 0;
    C()->mi_ActiveZonesChanged = 1;
    C()->mi_ZoneChanged = 0;
    OnTracks(CAM_C_KeyZoneStandard, CAM_C_KeyZoneArbitration);
    Arbitrate();
    EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[1]);
    EXPECT_EQ(C()->mo_ActiveZones[0].Get(), zones_[2]);
    EXPECT_EQ(C()->mo_ActiveZones[1].Get(), nullptr);
    EXPECT_EQ(C()->mi_ActiveZonesChanged, 1);
    EXPECT_EQ(CameraTrack(3) == nullptr, c.track3Stopped);
  }
}

// After the switch the candidates that no longer hold the actor are dropped.
TEST_F(CameraZoneEntry, TheSwitchDropsCandidatesWithoutTheActor) {
  C()->mo_CurrentZone.Set(zones_[0]);
  Z(0)->mi_Priority = 0;
  Z(0)->mi_DefaultRelation = 3;
  for (i32 z : {1, 2, 3}) C()->mo_ActiveZones[z - 1].Set(zones_[z]);
  Z(1)->mi_Priority = 5;
  Z(2)->mi_Priority = 1;
  Z(3)->mi_Priority = 1;
  PlaceBox(zones_[2], {40, 0, 0}, 3.0f);
  OnTracks(CAM_C_KeyZoneStandard, CAM_C_KeyZoneArbitration);
  Arbitrate();
  EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[1]);
  EXPECT_EQ(C()->mo_ActiveZones[0].Get(), nullptr);
  EXPECT_EQ(C()->mo_ActiveZones[1].Get(), nullptr);
  EXPECT_EQ(C()->mo_ActiveZones[2].Get(), zones_[3]);
}

// A blend entry between two standard zones starts at 0; into a zone of
// another type at the new zone's start value; between two zones of one
// other type only when their trajectories differ.
TEST_F(CameraZoneEntry, TheEntryBlendByTheZoneTypes) {
  const struct {
    const char* what;
    i32 left, entered;
    bool sameTrajectory;
    Strings blends;
  } cases[] = {
      {"standard", CAM_C_ZoneStandard, CAM_C_ZoneStandard, true, {"CAM_Main_StartBlend " + W(camera_) + " 0"}},
      {"other type", CAM_C_ZoneStandard, CAM_C_ZoneReference, true, {"CAM_Main_StartBlend " + W(camera_) + " 0.25"}},
      {"same type, other path", CAM_C_ZoneReference, CAM_C_ZoneReference, false,
       {"CAM_Main_StartBlend " + W(camera_) + " 0.25"}},
      {"same type, same path", CAM_C_ZoneReference, CAM_C_ZoneReference, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LeaveZone0ForZone1(3);
    Z(0)->mi_ZoneType = c.left;
    Z(1)->mi_ZoneType = c.entered;
    Z(1)->mf_EnterBlendStart = 0.25f;
    Z(0)->mf_TrajMax = 10.0f;
    Z(1)->mf_TrajMax = c.sameTrajectory ? 10.0f : 12.0f;
    C()->mo_PreviousZone.ul_Word = 0;
    C()->mi_ZoneChanged = 0;
    OnTracks(CAM_C_KeyZoneStandard, CAM_C_KeyZoneArbitration);
    calls_.Clear();
    Arbitrate();
    EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[1]);
    EXPECT_EQ(calls_.Named("CAM_Main_StartBlend"), c.blends);
  }
}

// In the alternative view, a zone that names the same alternative zone as
// the one left goes on in the fixed view; zones that name none, or other
// ones, are a zone change.
TEST_F(CameraZoneEntry, AlternativeViewGoesOnOnlyIntoTheSameAlternative) {
  const struct {
    const char* what;
    i32 viewMode;
    i32 alt0, alt1;  // zone index, -1 none
    bool fixed;
  } cases[] = {
      {"same", 2, 2, 2, true},          {"neither has one", 2, -1, -1, false}, {"other", 2, 2, 3, false},
      {"left one has none", 2, -1, 2, false}, {"new one has none", 2, 2, -1, false}, {"not in that view", 0, 2, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LeaveZone0ForZone1(3);
    Z(0)->mo_AlternativeZone.ul_Word = 0;
    Z(1)->mo_AlternativeZone.ul_Word = 0;
    if (c.alt0 >= 0) Z(0)->mo_AlternativeZone.Set(zones_[c.alt0]);
    if (c.alt1 >= 0) Z(1)->mo_AlternativeZone.Set(zones_[c.alt1]);
    C()->mi_ViewMode = c.viewMode;
    C()->mi_ZoneChanged = 0;
    OnTracks(CAM_C_KeyZoneStandard, CAM_C_KeyZoneArbitration);
    Arbitrate();
    EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[1]);
    EXPECT_EQ(C()->mi_ZoneChanged, c.fixed ? 0 : 1);
    EXPECT_EQ(CameraTrack(2) == Function(CAM_C_KeyFixedView), c.fixed);
  }
}

// Without an actor, while the manager holds the camera, or after the
// manager made it enter a zone, the arbitration changes nothing; the last
// ends its own track.
TEST_F(CameraZoneEntry, NothingWhileHeldOrWithoutActor) {
  const struct {
    const char* what;
    bool actor;
    i32 requested, entered;
    bool ended;
  } cases[] = {{"no actor", false, 1, 0, false}, {"scripted", true, 4, 0, false}, {"zone entered", true, 1, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LeaveZone0ForZone1(1);
    if (!c.actor) C()->mo_TrackedActor.ul_Word = 0;
    M()->mi_RequestedState = c.requested;
    M()->mi_ZoneEntered = c.entered;
    OnTracks(CAM_C_KeyZoneStandard, CAM_C_KeyZoneArbitration);
    Arbitrate();
    EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[0]);
    EXPECT_EQ(CameraTrack(3) == nullptr, c.ended);
    C()->mo_TrackedActor.Set(actor_);
  }
}

// A current zone that still holds the actor stays unless a candidate of
// higher priority waits; staying hands a track-2 arbitration to the zone's
// behaviour.
TEST_F(CameraZoneEntry, CurrentZoneStaysUnlessOutranked) {
  C()->mo_CurrentZone.Set(zones_[0]);
  Z(0)->mi_Priority = 4;
  Z(0)->mi_DefaultRelation = 1;
  C()->mo_ActiveZones[0].Set(zones_[1]);
  Z(1)->mi_Priority = 4;
  OnTracks(CAM_C_KeyZoneArbitration, CAM_C_KeyZoneArbitration);
  Arbitrate();
  EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[0]);
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyZoneStandard));
  EXPECT_EQ(CameraTrack(3), nullptr);
  Z(1)->mi_Priority = 5;
  OnTracks(CAM_C_KeyZoneStandard, CAM_C_KeyZoneArbitration);
  Arbitrate();
  EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[1]);
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyCutToZone));
}

// With the history flag the candidate entered last wins, the flag goes down
// and the new zone's linked objects are no candidates.
TEST_F(CameraZoneEntry, HistoryIsAskedOnce) {
  for (i32 z : {1, 2}) CAM_Main_PushZoneHistory(camera_, zones_[z]);
  C()->mo_ActiveZones[0].Set(zones_[1]);
  C()->mo_ActiveZones[1].Set(zones_[2]);
  C()->mo_ActiveZones[2].Set(zones_[3]);
  Z(2)->mi_DefaultRelation = 3;
  Z(2)->mo_LinkedObjects[0].Set(zones_[3]);
  C()->mi_UseZoneHistory = 1;
  OnTracks(CAM_C_KeyZoneArbitration, CAM_C_KeyZoneArbitration);
  Arbitrate();
  EXPECT_EQ(C()->mo_CurrentZone.Get(), zones_[2]);
  EXPECT_EQ(C()->mi_UseZoneHistory, 0);
  EXPECT_EQ(C()->mo_ActiveZones[2].Get(), nullptr);
}

// The cut: the camera at the zone's waypoint looking at its target, the
// display float 0.13964 only after a zone with the cut effect, the zone's
// field of view, and the track handed to the zone's behaviour at once.
TEST_F(CameraZoneEntry, CutToZone) {
  OBJ_tdst_GameObject* waypoint = Loose();
  OBJ_tdst_GameObject* target = Loose();
  Move(waypoint, {3, 4, 5});
  Move(target, {13, 9, 7});
  Z(1)->mo_Waypoint.Set(waypoint);
  Z(1)->mo_LookAtObject.Set(target);
  Z(1)->mf_FieldOfView = 0.75f;
  Z(1)->mi_ZoneType = 4;
  AI_EvalFunc_CAMSetViewObject_C(camera_, 0);
  GDI_tdst_DisplayData* savedDisplay = GDI_gpst_CurrentDisplayData;
  auto display = std::make_unique<GDI_tdst_DisplayData>();
  GDI_gpst_CurrentDisplayData = display.get();
  for (i32 effect : {1, 0}) {
    SCOPED_TRACE(effect);
    C()->mo_CurrentZone.Set(zones_[1]);
    C()->mo_LeftZone.Set(zones_[0]);
    Z(0)->mi_CutDisplayEffect = effect;
    C()->mi_CutPending = 1;
    C()->mi_FreeReset = 0;
    C()->mv_MoveSinceCut = V{1, 2, 3};
    AI_EvalFunc_WORSetDisplayFloat_C(0.5f);
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyCutToZone);
    AI_gpst_CurrentFunction = Function(CAM_C_KeyCutToZone);
    RunOn(camera_, 2, CAM_Main_CutToZone);
    EXPECT_FLOAT_EQ(AI_EvalFunc_WORGetDisplayFloat_C(), effect ? 0.13964f : 0.0f);
    EXPECT_EQ(C()->mi_CutPending, 0);
    EXPECT_EQ(At(camera_).y, 4.0f);
    EXPECT_EQ(C()->mv_CutPosition.z, 5.0f);
    EXPECT_EQ(C()->mv_MoveSinceCut.x, 0.0f);
    EXPECT_EQ(C()->mv_MoveSinceCut.y, 0.0f);
    EXPECT_EQ(C()->mv_MoveSinceCut.z, 0.0f);
    // Toward the target: (10, 5, 2) over its length.
    EXPECT_NEAR(C()->mv_ViewDirection.x, 0.8804509f, 1e-6f);
    EXPECT_NEAR(C()->mv_ViewDirection.y, 0.4402255f, 1e-6f);
    EXPECT_NEAR(C()->mv_ViewDirection.z, 0.1760902f, 1e-6f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), 0.75f);
    EXPECT_EQ(C()->mi_FreeReset, 1);
    EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyFreeCamera));
    EXPECT_EQ(calls_.Named("Tarvek_ResetViewFrame").size(), effect ? 1u : 2u);
  }
  GDI_gpst_CurrentDisplayData = savedDisplay;
  // While the manager holds the camera the cut waits.
  M()->mi_RequestedState = 4;
  C()->mi_CutPending = 1;
  RunOn(camera_, 2, CAM_Main_CutToZone);
  EXPECT_EQ(C()->mi_CutPending, 1);
}

// Mode 4 drops a pending event and holds the camera.
TEST_F(CameraZoneEntry, ScriptedModeDropsAPendingEvent) {
  C()->mi_EventPending = 1;
  C()->mi_EventPhase = 2;
  C()->mi_CurrentMode = 1;
  C()->mi_RequestedMode = 4;
  CAM_Main_ApplyMode(camera_, 2);
  EXPECT_EQ(C()->mi_EventPending, 0);
  EXPECT_EQ(C()->mi_EventPhase, 0);
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyScriptedHold));
}

}  // namespace

}  // namespace camera_zone_entry_test
