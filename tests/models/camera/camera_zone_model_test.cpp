// The camera zone's registration with the camera manager: the manager's zone
// array, the camera's candidate zones and zone history, and the zone's
// set-up, message loop and unregistration.
#include <string>

#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/camera/camera_manager_world.h"

namespace camera_zone_model_test {

namespace {

using cammgrtest::V;
using Strings = std::vector<std::string>;

class CameraZoneModel : public cammgrtest::CameraManagerWorld {
 protected:
  std::vector<OBJ_tdst_GameObject*> Registered() {
    std::vector<OBJ_tdst_GameObject*> out;
    for (i32 i = 0; i < M()->mi_ZoneCount; ++i) out.push_back(M()->mo_Zones[i].Get());
    return out;
  }
  // Sends the zone a message (value in the type field) and runs its loop.
  void Tell(i32 z, i32 id, i32 type) {
    AI_EvalFunc_MSGSendId_C(zones_[z], id, type);
    EXPECT_EQ(RunOn(zones_[z], 0, CAM_Zone_Messages), MOD_C_Done);
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(zones_[z]), 0);
  }
};

// A zone is added once; an alternative zone is never added; a full array
// refuses the zone with the diagnostic and stays as it is.
TEST_F(CameraZoneModel, AddZone) {
  M()->mi_ZoneCount = 0;
  CAM_Manager_AddZone(manager_, zones_[0]);
  CAM_Manager_AddZone(manager_, zones_[1]);
  CAM_Manager_AddZone(manager_, zones_[0]);
  Z(2)->mi_ZoneUsedAs = 2;
  CAM_Manager_AddZone(manager_, zones_[2]);
  EXPECT_EQ(Registered(), (std::vector<OBJ_tdst_GameObject*>{zones_[0], zones_[1]}));
  for (i32 i = 0; i < CAM_C_MaxZones; ++i) M()->mo_Zones[i].Set(zones_[0]);
  M()->mi_ZoneCount = CAM_C_MaxZones;
  calls_.Clear();
  CAM_Manager_AddZone(manager_, zones_[3]);
  EXPECT_EQ(M()->mi_ZoneCount, CAM_C_MaxZones);
  for (i32 i = 0; i < CAM_C_MaxZones; ++i) ASSERT_EQ(M()->mo_Zones[i].Get(), zones_[0]) << i;
  EXPECT_EQ(calls_.calls, Strings{"CAM_Report Zone array is full. Resize the array for more zones, and set the "
                                  "mi_ZoneUsedAs to 'Alternative' for zones used as alternative cams"});
}

// Removing index 1 of 4 moves entry 3 there and clears slot 3; the camera
// forgets the zone as candidate, as current, previous and left zone and in
// its history; the return zone is forgotten when it is that zone.
TEST_F(CameraZoneModel, RemoveZone) {
  Register({0, 1, 2, 3});
  M()->mo_Camera.Set(camera_);
  M()->mo_ReturnZone.Set(zones_[1]);
  C()->mo_ActiveZones[5].Set(zones_[1]);
  C()->mo_ActiveZones[6].Set(zones_[1]);
  C()->mo_CurrentZone.Set(zones_[1]);
  C()->mo_PreviousZone.Set(zones_[1]);
  C()->mo_LeftZone.Set(zones_[2]);
  C()->mo_ZoneHistory[0].Set(zones_[1]);
  C()->mo_ZoneHistory[1].Set(zones_[2]);
  CAM_Manager_RemoveZone(manager_, zones_[1]);
  EXPECT_EQ(Registered(), (std::vector<OBJ_tdst_GameObject*>{zones_[0], zones_[3], zones_[2]}));
  EXPECT_EQ(M()->mo_Zones[3].ul_Word, 0u);
  EXPECT_EQ(M()->mo_ReturnZone.Get(), nullptr);
  EXPECT_EQ(C()->mo_ActiveZones[5].Get(), nullptr);
  EXPECT_EQ(C()->mo_ActiveZones[6].Get(), zones_[1]);
  EXPECT_EQ(C()->mo_CurrentZone.Get(), nullptr);
  EXPECT_EQ(C()->mo_PreviousZone.Get(), nullptr);
  EXPECT_EQ(C()->mo_LeftZone.Get(), zones_[2]);
  EXPECT_EQ(C()->mo_ZoneHistory[0].Get(), zones_[2]);
  // The last entry, then a zone that is not there, then the only zone.
  CAM_Manager_RemoveZone(manager_, zones_[2]);
  EXPECT_EQ(Registered(), (std::vector<OBJ_tdst_GameObject*>{zones_[0], zones_[3]}));
  CAM_Manager_RemoveZone(manager_, zones_[5]);
  EXPECT_EQ(M()->mi_ZoneCount, 2);
  Register({4});
  M()->mo_Zones[1].ul_Word = 0;
  CAM_Manager_RemoveZone(manager_, zones_[4]);
  EXPECT_EQ(M()->mi_ZoneCount, 0);
  EXPECT_EQ(M()->mo_Zones[0].ul_Word, 0u);
}

// The history keeps the order of the others and clears slot 9; a zone that
// is not listed changes nothing.
TEST_F(CameraZoneModel, RemoveFromZoneHistory) {
  const i32 order[10] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
  for (i32 i = 0; i < 10; ++i) C()->mo_ZoneHistory[i].Set(zones_[order[i]]);
  CAM_Main_RemoveFromZoneHistory(camera_, zones_[2]);
  const i32 after[9] = {0, 1, 3, 4, 5, 0, 1, 2, 3};
  for (i32 i = 0; i < 9; ++i) EXPECT_EQ(C()->mo_ZoneHistory[i].Get(), zones_[after[i]]) << i;
  EXPECT_EQ(C()->mo_ZoneHistory[9].ul_Word, 0u);
  CAM_Main_RemoveFromZoneHistory(camera_, Loose());
  CAM_Main_RemoveFromZoneHistory(camera_, nullptr);
  for (i32 i = 0; i < 9; ++i) EXPECT_EQ(C()->mo_ZoneHistory[i].Get(), zones_[after[i]]) << i;
}

// Messages 110 and 111 register and unregister (111 also ends the zone's
// part in registration, so the end-of-life routine leaves the manager
// alone); 7 value 5 unregisters, 6 after 5 registers again, 6 alone only
// sets the state; 2/206 and 2/207 activate and restore the zone; the loop
// marks the object.
TEST_F(CameraZoneModel, Messages) {
  M()->mi_ZoneCount = 0;
  MOD_SetInt(OtherVars(gameState_), 224, 1);
  Z(0)->mi_Registered = 1;
  Tell(0, 110, 0);
  EXPECT_EQ(Registered(), std::vector<OBJ_tdst_GameObject*>{zones_[0]});
  Tell(0, 7, 6);
  EXPECT_EQ(Z(0)->mi_ZoneState, 6);
  EXPECT_EQ(M()->mi_ZoneCount, 1);
  Tell(0, 7, 5);
  EXPECT_EQ(Z(0)->mi_ZoneState, 5);
  EXPECT_EQ(M()->mi_ZoneCount, 0);
  Tell(0, 7, 6);
  EXPECT_EQ(Z(0)->mi_ZoneState, 6);
  EXPECT_EQ(Registered(), std::vector<OBJ_tdst_GameObject*>{zones_[0]});
  EXPECT_NE(AI_EvalFunc_OBJTestTypeFlags_C(zones_[0], 0x4000), 0u);
  Tell(0, 111, 0);
  EXPECT_EQ(M()->mi_ZoneCount, 0);
  EXPECT_EQ(Z(0)->mi_Registered, 0);
  Register({0});
  EXPECT_EQ(RunOn(zones_[0], 1, CAM_Zone_Unregister), MOD_C_Done);
  EXPECT_EQ(RunOn(zones_[0], 1, CAM_Zone_UnregisterOnReflex), MOD_C_Done);
  EXPECT_EQ(M()->mi_ZoneCount, 1);
  // The alternative camera on and off.
  M()->mi_RequestedState = 1;
  M()->mi_SelectedZone = -1;
  calls_.Clear();
  Tell(0, 2, 206);
  EXPECT_EQ(M()->mi_SelectedZone, 0);
  EXPECT_EQ(M()->mi_ZoneEntered, 1);
  calls_.Clear();
  Tell(0, 2, 207);
  EXPECT_EQ(M()->mi_ZoneEntered, 0);
  // The return zone is entered again.
  EXPECT_EQ(calls_.Named("CAM_Main_EnterZone"), Strings{});
  M()->mo_ReturnZone.Set(zones_[0]);
  Tell(0, 2, 207);
  EXPECT_EQ(calls_.Named("CAM_Main_EnterZone"),
            Strings{"CAM_Main_EnterZone " + W(camera_) + " " + W(zones_[0]) + " " + W(zones_[0]) + " 0"});
}

// The end-of-life routines remove a registered zone; the reflex only while
// the game-state flag is up.
TEST_F(CameraZoneModel, Unregistration) {
  const struct {
    int (*routine)();
    i32 registered, flag, left;
  } cases[] = {{CAM_Zone_Unregister, 1, 0, 0},         {CAM_Zone_Unregister, 0, 1, 1},
               {CAM_Zone_UnregisterOnReflex, 1, 1, 0}, {CAM_Zone_UnregisterOnReflex, 1, 0, 1},
               {CAM_Zone_UnregisterOnReflex, 0, 1, 1}};
  for (const auto& c : cases) {
    Register({1});
    Z(1)->mi_Registered = c.registered;
    MOD_SetInt(OtherVars(gameState_), 224, c.flag);
    RunOn(zones_[1], 1, c.routine);
    EXPECT_EQ(M()->mi_ZoneCount, c.left);
  }
  // Registration adds a registered zone only.
  M()->mi_ZoneCount = 0;
  Z(1)->mi_Registered = 0;
  RunOn(zones_[1], 1, CAM_Zone_Register);
  EXPECT_EQ(M()->mi_ZoneCount, 0);
  Z(1)->mi_Registered = 1;
  RunOn(zones_[1], 1, CAM_Zone_Register);
  EXPECT_EQ(M()->mi_ZoneCount, 1);
}

// Set-up: the world box is the position plus the bounding volume's corners.
TEST_F(CameraZoneModel, InitTakesTheWorldBox) {
  const V at{10, 20, 30};
  AI_EvalFunc_OBJSetPosition_C(zones_[3], &at);
  zones_[3]->pst_BV->st_BoxMin = {-1, -2, -3};
  zones_[3]->pst_BV->st_BoxMax = {4, 5, 6};
  EXPECT_EQ(RunOn(zones_[3], 1, CAM_Zone_Init), MOD_C_Done);
  EXPECT_EQ(Z(3)->mv_BoxMin.x, 9.0f);
  EXPECT_EQ(Z(3)->mv_BoxMin.y, 18.0f);
  EXPECT_EQ(Z(3)->mv_BoxMin.z, 27.0f);
  EXPECT_EQ(Z(3)->mv_BoxMax.x, 14.0f);
  EXPECT_EQ(Z(3)->mv_BoxMax.y, 25.0f);
  EXPECT_EQ(Z(3)->mv_BoxMax.z, 36.0f);
}

// The first run of track 0 keeps the reference object's position in its own
// axes and its sight (types 2 and 3), then hands track 0 to the message
// loop and stops track 2; a standard zone without waypoint is reported.
TEST_F(CameraZoneModel, InitReference) {
  OBJ_tdst_GameObject* reference = Loose();
  const V at{3, 4, 5}, sight{0.6f, 0.8f, 0};
  AI_EvalFunc_OBJSetPosition_C(reference, &at);
  AI_EvalFunc_OBJSetSight_C(reference, &sight);
  const struct {
    i32 type;
    bool reference;
    bool kept;
    size_t reports;
  } cases[] = {{2, true, true, 0}, {3, true, true, 0}, {2, false, false, 1}, {4, true, false, 0}, {3, false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type * 10 + c.reference);
    calls_.Clear();
    InstanceOf(zones_[2])->apst_Tracks[2] = Function(CAM_C_KeyZoneRegister);
    Z(2)->mi_ZoneType = c.type;
    Z(2)->mo_Waypoint.Set(c.reference ? reference : nullptr);
    Z(2)->mv_ReferenceLocalPos = {9, 9, 9};
    Z(2)->mv_ReferenceSight = {9, 9, 9};
    EXPECT_EQ(RunOn(zones_[2], 0, CAM_Zone_InitReference), MOD_C_Done);
    V local{}, s{};
    AI_EvalFunc_MATHGlobalToLocal_C(reference, &at, &local);
    AI_EvalFunc_OBJGetSight_C(reference, &s);
    const V keptLocal = c.kept ? local : V{9, 9, 9}, keptSight = c.kept ? s : V{9, 9, 9};
    EXPECT_EQ(Z(2)->mv_ReferenceLocalPos.x, keptLocal.x);
    EXPECT_EQ(Z(2)->mv_ReferenceLocalPos.z, keptLocal.z);
    EXPECT_EQ(Z(2)->mv_ReferenceSight.x, keptSight.x);
    EXPECT_EQ(Z(2)->mv_ReferenceSight.y, keptSight.y);
    EXPECT_EQ(Z(2)->mv_ReferenceSight.z, keptSight.z);
    EXPECT_EQ(InstanceOf(zones_[2])->apst_Tracks[0].get(), Function(CAM_C_KeyZoneMessages));
    EXPECT_EQ(InstanceOf(zones_[2])->apst_Tracks[2].get(), nullptr);
    EXPECT_EQ(calls_.Named("CAM_Report").size(), c.reports);
  }
}

// The camera's reflex lets the sound listener go: it no longer stands at the
// camera nor turns with it.
TEST_F(CameraZoneModel, DetachListenerReleasesTheListener) {
  StartSound();
  const V at{4, 5, 6};
  AI_EvalFunc_OBJSetPosition_C(camera_, &at);
  const V sight{0, 1, 0};
  AI_EvalFunc_OBJSetSight_C(camera_, &sight);
  CSoundListener::GetInstance()->SetObject(camera_);
  CSoundListener::GetInstance()->SetOrientationObject(camera_);
  float p[3], f[3];
  CSoundListener::GetInstance()->GetPosition(p);
  EXPECT_EQ(p[0], 4.0f);
  EXPECT_EQ(RunOn(camera_, 1, CAM_Main_DetachListener), MOD_C_Done);
  CSoundListener::GetInstance()->GetPosition(p);
  CSoundListener::GetInstance()->GetFront(f);
  EXPECT_EQ(p[0], 0.0f);
  EXPECT_EQ(p[2], 0.0f);
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(f[1], 0.0f);
}

}  // namespace

}  // namespace camera_zone_model_test
