// The camera manager: its rows and variables, the zone selection, the zone
// activation and return, the zone search, the states and the hand-back of
// the camera after a scripted path.
#include <cstring>
#include <string>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/camera/camera_manager_world.h"

namespace camera_manager_test {

namespace {

using cammgrtest::V;
using Strings = std::vector<std::string>;

class CameraManager : public cammgrtest::CameraManagerWorld {
 protected:
  std::string Report(const std::string& text) { return "CAM_Report " + text; }
  Strings Reports() { return calls_.Named("CAM_Report"); }
  // Places an object and gives it a box around its position.
  static void Place(OBJ_tdst_GameObject* o, V at, float half) {
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    o->pst_BV->st_Min = {-half, -half, -half};
    o->pst_BV->st_Max = {half, half, half};
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  }
};

const MOD_tdst_LinkTable* TableNamed(const char* name) {
  for (i32 t = 0; t < MOD_gi_NbLinkTables; ++t)
    if (std::strcmp(MOD_gapst_LinkTables[t]->sz_Model, name) == 0) return MOD_gapst_LinkTables[t];
  return nullptr;
}

// The variables of the manager, the zones and the paths bind to files made
// from their layouts; the game's table holds the manager's nine routines in
// rows 719-727, the shot trigger's six in rows 711-716 and the fly camera's
// two in rows 717-718.
TEST_F(CameraManager, LayoutsAndLinkRows) {
  ASSERT_NE(M(), nullptr);
  ASSERT_NE(C(), nullptr);
  ASSERT_NE(Z(0), nullptr);
  ASSERT_NE(P(0), nullptr);
  const struct {
    u32 key;
    AI_tdpfnNative native;
  } rows[] = {{0xb60024f7u, MOD_Native<CAM_Manager_OnStateMessage>}, {0xb60024f8u, MOD_Native<CAM_Manager_CheckActors>},
              {0xb6002509u, MOD_Native<CAM_Manager_ZoneState>},      {0x08000398u, MOD_Native<CAM_Manager_IdleState>},
              {0x320002edu, MOD_Native<CAM_Manager_ScriptedState>},  {0x32000454u, MOD_Native<CAM_Manager_Init>},
              {0x32000455u, MOD_Native<CAM_Manager_Start>},          {0x32002f96u, MOD_Native<CAM_Manager_OnReflex>},
              {0x55000124u, MOD_Native<CAM_Manager_HandOverDelay>}};
  const MOD_tdst_LinkTable* manager = TableNamed("CameraManager");
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->i_NbRows, 9);
  for (i32 i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(manager->pst_Rows[i].i_Row, 719 + i);
    EXPECT_EQ(manager->pst_Rows[i].ul_Key, rows[i].key);
    EXPECT_EQ(manager->pst_Rows[i].pfn_Native, rows[i].native);
  }
  const MOD_tdst_LinkTable* trigger = TableNamed("ShotTrigger");
  ASSERT_NE(trigger, nullptr);
  const u32 triggerKeys[] = {0x030040c2u, 0x030040c9u, 0x320024ffu, 0x3200475eu, 0x3200666au, 0x55000113u};
  ASSERT_EQ(trigger->i_NbRows, 6);
  for (i32 i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(trigger->pst_Rows[i].i_Row, 711 + i);
    EXPECT_EQ(trigger->pst_Rows[i].ul_Key, triggerKeys[i]);
  }
  const MOD_tdst_LinkTable* fly = TableNamed("FlyCam");
  ASSERT_NE(fly, nullptr);
  ASSERT_EQ(fly->i_NbRows, 2);
  EXPECT_EQ(fly->pst_Rows[0].i_Row, 717);
  EXPECT_EQ(fly->pst_Rows[0].ul_Key, 0x0300203du);
  EXPECT_EQ(fly->pst_Rows[1].i_Row, 718);
  EXPECT_EQ(fly->pst_Rows[1].ul_Key, 0x03002045u);
}

// Selecting a zone takes its index among the registered ones; a null or
// unregistered zone changes nothing and is reported.
TEST_F(CameraManager, SelectedZoneIsAnIndexOfTheRegisteredZones) {
  Register({0, 1, 2});
  const std::string invalid = "CAM_Manager: fn_SetSelectedZone(), Invalid Index";
  const struct {
    const char* what;
    OBJ_tdst_GameObject* zone;
    i32 selected;
    Strings reports;
  } cases[] = {
      {"registered", zones_[2], 2, {}},
      {"first", zones_[0], 0, {}},
      {"unregistered", zones_[4], 7, {Report(invalid), Report(invalid)}},
      {"null", nullptr, 7, {Report("CAM_Manager: fn_SetSelectedZone(), Trying to set a NULL zone")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.Clear();
    M()->mi_SelectedZone = 7;
    CAM_Manager_fn_SetSelectedZone(manager_, c.zone);
    EXPECT_EQ(M()->mi_SelectedZone, c.selected);
    EXPECT_EQ(Reports(), c.reports);
  }
}

// A zone count from the data outside 0-300 is brought into that range with
// one error line; the walks stop at 300. The ends 0 and 300 are kept
// without a word.
TEST_F(CameraManager, ZoneCountOutsideTheTableIsClamped) {
  const struct {
    i32 count, after, selected;
    bool error;
  } cases[] = {{400, 300, 299, true}, {301, 300, 299, true}, {300, 300, 299, false},
               {0, 0, -1, false},     {-1, 0, -1, true},     {-5, 0, -1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const size_t before = Log().size();
    M()->mo_Zones[299].Set(zones_[1]);
    M()->mi_ZoneCount = c.count;
    M()->mi_SelectedZone = -1;
    CAM_Manager_fn_SetSelectedZone(manager_, zones_[1]);
    CAM_Manager_fn_SetSelectedZone(manager_, zones_[1]);
    EXPECT_EQ(M()->mi_ZoneCount, c.after);
    EXPECT_EQ(M()->mi_SelectedZone, c.selected);
    const std::string log = Log().substr(before);
    const size_t first = log.find("[Error] CAM_Manager - mi_ZoneCount");
    EXPECT_EQ(first != std::string::npos, c.error);
    if (first != std::string::npos)
      EXPECT_EQ(log.find("[Error] CAM_Manager - mi_ZoneCount", first + 1), std::string::npos);
  }
}

// The first registered zone of type 4 is the free-camera zone; empty entries
// are passed over.
TEST_F(CameraManager, FirstFreecamZone) {
  Register({0, 1, 2, 3});
  M()->mo_Zones[0].ul_Word = 0;
  for (i32 i = 0; i < cammgrtest::kZones; ++i) Z(i)->mi_ZoneType = 2;
  OBJ_tdst_GameObject* out = zones_[5];
  CAM_Manager_GetFirstFreecamZone(manager_, &out);
  EXPECT_EQ(out, nullptr);
  Z(3)->mi_ZoneType = 4;
  Z(2)->mi_ZoneType = 4;
  CAM_Manager_GetFirstFreecamZone(manager_, &out);
  EXPECT_EQ(out, zones_[2]);
}

// Activation: nothing unless the zones are requested; else the return zone
// is remembered (the zone itself when it is a return zone, none without a
// selection), the zone selected, the camera given the zone's actor and, unless
// flagged, made to enter the zone by force.
TEST_F(CameraManager, ActivateZone) {
  Register({0, 1, 2, 3});
  OBJ_tdst_GameObject* actor = Loose();
  OBJ_tdst_GameObject* target = Loose();
  const std::string cam = W(camera_);
  const struct {
    const char* what;
    i32 requested, selectedBefore, isReturn, noEnter;
    OBJ_tdst_GameObject* zoneTarget;
    i32 selected;
    OBJ_tdst_GameObject *returnZone, *tracked, *previous;
    Strings calls;
  } cases[] = {
      {"state 2", 2, 0, 0, 0, target, 0, zones_[5], actor, zones_[5], {}},
      {"enters", 1, 0, 0, 0, target, 2, zones_[0], target, actor,
       {"CAM_Main_EnterZone " + cam + " " + W(zones_[2]) + " " + W(zones_[2]) + " 1"}},
      {"no enter", 1, 1, 0, 1, target, 2, zones_[1], target, actor, {}},
      {"own return zone", 1, 0, 1, 1, target, 2, zones_[2], target, actor, {}},
      {"nothing selected", 1, -1, 0, 1, target, 2, nullptr, target, actor, {}},
      {"no target actor", 1, 0, 0, 1, nullptr, 2, zones_[0], actor, actor, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.Clear();
    M()->mi_RequestedState = c.requested;
    M()->mi_SelectedZone = c.selectedBefore;
    M()->mi_ZoneEntered = 0;
    M()->mo_ReturnZone.Set(zones_[5]);
    M()->mo_TrackedActor.Set(actor);
    M()->mo_PreviousTrackedActor.Set(zones_[5]);
    C()->mo_TrackedActor.Set(nullptr);
    Z(2)->mi_IsReturnZone = c.isReturn;
    Z(2)->mo_TargetActor.Set(c.zoneTarget);
    CAM_Manager_ActivateZone(manager_, zones_[2], c.noEnter);
    EXPECT_EQ(M()->mi_SelectedZone, c.selected);
    EXPECT_EQ(M()->mo_ReturnZone.Get(), c.returnZone);
    EXPECT_EQ(M()->mo_TrackedActor.Get(), c.tracked);
    EXPECT_EQ(M()->mo_PreviousTrackedActor.Get(), c.previous);
    EXPECT_EQ(C()->mo_TrackedActor.Get(), c.requested == 1 ? c.zoneTarget : nullptr);
    EXPECT_EQ(M()->mi_ZoneEntered, c.requested == 1 && !c.noEnter ? 1 : 0);
    EXPECT_EQ(calls_.Named("CAM_Main_EnterZone"), c.calls);
  }
  calls_.Clear();
  CAM_Manager_ActivateZone(manager_, nullptr, 0);
  EXPECT_EQ(calls_.calls, Strings{});
}

// A return zone brings the manager back to itself: the selection, the
// previous actor and the camera's entry coming from the zone selected so far.
TEST_F(CameraManager, RestoreZoneReturnsToTheReturnZone) {
  Register({0, 1, 2});
  OBJ_tdst_GameObject* hero = Loose();
  OBJ_tdst_GameObject* target = Loose();
  M()->mi_RequestedState = 1;
  M()->mi_SelectedZone = 0;
  M()->mo_TrackedActor.Set(hero);
  Z(1)->mi_IsReturnZone = 1;
  Z(1)->mo_TargetActor.Set(target);
  CAM_Manager_ActivateZone(manager_, zones_[1], 1);
  EXPECT_EQ(M()->mo_ReturnZone.Get(), zones_[1]);
  CAM_Manager_ActivateZone(manager_, zones_[2], 0);
  EXPECT_EQ(M()->mo_ReturnZone.Get(), zones_[1]);
  EXPECT_EQ(M()->mi_SelectedZone, 2);
  calls_.Clear();
  CAM_Manager_RestoreZone(manager_, 0);
  EXPECT_EQ(M()->mi_SelectedZone, 1);
  EXPECT_EQ(M()->mi_ZoneEntered, 0);
  EXPECT_EQ(M()->mo_ReturnZone.Get(), zones_[1]);
  EXPECT_EQ(M()->mo_TrackedActor.Get(), target);
  EXPECT_EQ(C()->mo_TrackedActor.Get(), target);
  EXPECT_EQ(calls_.Named("CAM_Main_EnterZone"),
            Strings{"CAM_Main_EnterZone " + W(camera_) + " " + W(zones_[1]) + " " + W(zones_[2]) + " 0"});
}

// Without a return zone only the actor goes back; a missing previous actor
// keeps the current one with a warning.
TEST_F(CameraManager, RestoreZoneWithoutAReturnZone) {
  OBJ_tdst_GameObject* now = Loose();
  OBJ_tdst_GameObject* before = Loose();
  for (OBJ_tdst_GameObject* previous : {before, static_cast<OBJ_tdst_GameObject*>(nullptr)}) {
    SCOPED_TRACE(previous ? "previous" : "none");
    calls_.Clear();
    M()->mo_ReturnZone.ul_Word = 0;
    M()->mi_ZoneEntered = 1;
    M()->mo_TrackedActor.Set(now);
    M()->mo_PreviousTrackedActor.Set(previous);
    CAM_Manager_RestoreZone(manager_, 0);
    EXPECT_EQ(M()->mo_TrackedActor.Get(), previous ? previous : now);
    EXPECT_EQ(C()->mo_TrackedActor.Get(), previous ? previous : now);
    EXPECT_EQ(M()->mi_ZoneEntered, 0);
    EXPECT_EQ(calls_.calls,
              previous ? Strings{}
                       : Strings{Report("===> Cam warning, Previous actor is NULL, would have lost sight of tarvek, "
                                        "letting it to current actor <===")});
  }
}

// The zone search offers the camera each zone that holds the tracked actor
// (by bounding volume for kind 0, other kinds than 0 and 1 never); the first
// one found becomes the selection when there is none; a zone linked to the
// camera's current zone is passed over; with nothing accepted and the flag
// set the first free-camera zone is offered, else the warning is reported.
TEST_F(CameraManager, FindZoneForCamera) {
  OBJ_tdst_GameObject* actor = Loose();
  Place(actor, {0, 0, 0}, 0.5f);
  Register({0, 1, 2, 3, 4});
  for (i32 i = 0; i < 5; ++i) {
    Place(zones_[i], {i < 3 ? 0.0f : 50.0f, 0, 0}, 3.0f);
    Z(i)->mi_DetectionKind = 0;
    Z(i)->mi_ZoneType = 2;
  }
  Z(1)->mi_DetectionKind = 7;
  Z(4)->mi_ZoneType = 4;
  M()->mo_TrackedActor.Set(actor);
  const std::string cam = W(camera_);
  auto offer = [&](i32 z) { return "CAM_Main_AddActiveZone " + cam + " " + W(zones_[z]); };

  // The camera takes zones 0 and 2: no free-camera zone is offered.
  CAM_Manager_FindZoneForCamera(manager_, 1);
  EXPECT_EQ(calls_.Named("CAM_Main_AddActiveZone"), (Strings{offer(0), offer(2)}));
  EXPECT_EQ(C()->mo_ActiveZones[0].Get(), zones_[0]);
  EXPECT_EQ(C()->mo_ActiveZones[1].Get(), zones_[2]);
  EXPECT_EQ(M()->mi_SelectedZone, 0);
  EXPECT_EQ(M()->mi_ZoneCursor, 0);

  // The camera refuses them (they are candidates already): the first
  // free-camera zone is offered.
  calls_.Clear();
  CAM_Manager_FindZoneForCamera(manager_, 1);
  EXPECT_EQ(calls_.Named("CAM_Main_AddActiveZone"), (Strings{offer(0), offer(2), offer(4)}));
  EXPECT_EQ(C()->mo_ActiveZones[2].Get(), zones_[4]);

  // Zone 2 is linked to the camera's current zone 0.
  calls_.Clear();
  for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) C()->mo_ActiveZones[i].ul_Word = 0;
  C()->mi_CurrentMode = 1;
  C()->mo_CurrentZone.Set(zones_[3]);
  Z(3)->mo_LinkedObjects[3].Set(zones_[2]);
  CAM_Manager_FindZoneForCamera(manager_, 1);
  EXPECT_EQ(calls_.Named("CAM_Main_AddActiveZone"), Strings{offer(0)});

  // Nobody holds the actor: without a free-camera zone the warning.
  calls_.Clear();
  Place(actor, {-80, 0, 0}, 0.5f);
  Z(4)->mi_ZoneType = 2;
  CAM_Manager_FindZoneForCamera(manager_, 1);
  EXPECT_EQ(calls_.calls, Strings{Report("==> CamWarning: Cannot find any Freecam zone to return after a rewind, "
                                         "camera may stall <==")});
  calls_.Clear();
  CAM_Manager_FindZoneForCamera(manager_, 0);
  EXPECT_EQ(calls_.calls, Strings{});
}

// Applying the requested state: equal to the state and to the camera's
// requested mode gives 0 and keeps the track; 0 and 1 switch the track (1
// also puts the camera in zone mode); 2, 3 and 4 send the camera message 114
// with the state (the camera as sender, the manager as object); 4 runs the
// scripted state; other values give 0.
TEST_F(CameraManager, ApplyRequestedState) {
  const struct {
    i32 state, requested, cameraMode;
    i32 changed, stateAfter;
    u32 track;
    i32 message;
    i32 cameraModeAfter;
  } cases[] = {
      {1, 1, 1, 0, 1, CAM_C_KeyManagerCheckActors, -1, 1},
      {1, 1, 0, 1, 1, CAM_C_KeyManagerZoneState, -1, 1},
      {4, 4, 4, 0, 4, CAM_C_KeyManagerCheckActors, -1, 4},
      {1, 4, 1, 1, 4, CAM_C_KeyManagerScriptedState, 4, 1},
      {1, 0, 1, 1, 0, CAM_C_KeyManagerIdleState, -1, 1},
      {1, 2, 1, 1, 2, CAM_C_KeyManagerIdleState, 2, 1},
      {1, 3, 1, 1, 3, CAM_C_KeyManagerIdleState, 3, 1},
      {1, 5, 1, 0, 1, CAM_C_KeyManagerCheckActors, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state * 100 + c.requested * 10 + c.cameraMode);
    Box(camera_);
    instances_[0]->apst_Tracks[2] = Function(CAM_C_KeyManagerCheckActors);
    M()->mi_State = c.state;
    M()->mi_RequestedState = c.requested;
    C()->mi_RequestedMode = c.cameraMode;
    C()->mi_CurrentMode = c.cameraMode;
    i32 changed = -1;
    CAM_Manager_ApplyRequestedState(manager_, &changed, 2);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(M()->mi_State, c.stateAfter);
    EXPECT_EQ(ManagerTrack(2), Function(c.track));
    EXPECT_EQ(C()->mi_RequestedMode, c.cameraModeAfter);
    const std::vector<AI_tdst_Message> box = Box(camera_);
    ASSERT_EQ(box.size(), c.message < 0 ? 0u : 1u);
    if (c.message >= 0) {
      EXPECT_EQ(box[0].i_Id, 114);
      EXPECT_EQ(box[0].i_Type, c.message);
      EXPECT_EQ(box[0].pst_Sender.get(), camera_);
      EXPECT_EQ(box[0].pst_Object.get(), manager_);
    }
  }
  // State 1 puts the camera's behaviour track on the standard zone camera.
  M()->mi_State = 0;
  M()->mi_RequestedState = 1;
  C()->mi_RequestedMode = C()->mi_CurrentMode = 0;
  i32 changed = 0;
  CAM_Manager_ApplyRequestedState(manager_, &changed, 2);
  EXPECT_EQ(C()->mi_CurrentMode, 1);
  EXPECT_EQ(CameraTrack(2), Function(CAM_C_KeyZoneStandard));
}

// Message 114 from the manager itself requests the state of its type; from
// another sender it is dropped.
TEST_F(CameraManager, StateMessageFromItselfOnly) {
  C()->mi_RequestedMode = 0;
  const V zero{0, 0, 0};
  for (OBJ_tdst_GameObject* sender : {camera_, manager_}) {
    M()->mi_State = M()->mi_RequestedState = 0;
    AI_EvalFunc_MSGSendFull_C(manager_, 114, sender, nullptr, &zero, &zero, 0, 0, 3, 0);
    EXPECT_EQ(RunOn(0, CAM_Manager_OnStateMessage), MOD_C_Done);
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(manager_), 0);
    EXPECT_EQ(M()->mi_State, sender == manager_ ? 3 : 0);
    EXPECT_EQ(M()->mi_RequestedState, sender == manager_ ? 3 : 0);
  }
}

// A scripted path takes the camera on the next run of the idle state, which
// applies the request on track 2.
TEST_F(CameraManager, IdleStateHandsTheCameraToAPath) {
  C()->mi_RequestedMode = 0;
  M()->mi_State = M()->mi_RequestedState = 0;
  Run(CAM_Manager_IdleState);
  EXPECT_EQ(M()->mi_State, 0);
  CAM_Manager_StartScriptedCamera(manager_, paths_[0]);
  EXPECT_EQ(M()->mi_RequestedState, 4);
  EXPECT_EQ(M()->mo_ScriptedObject.Get(), paths_[0]);
  i32 state = 0;
  CAM_Manager_GetRequestedState(manager_, &state);
  EXPECT_EQ(state, 4);
  CAM_Manager_IsRequestedStateZone(manager_, &state);
  EXPECT_EQ(state, 0);
  M()->mi_RequestedState = 0;
  Run(CAM_Manager_IdleState);
  EXPECT_EQ(M()->mi_State, 4);
  EXPECT_EQ(ManagerTrack(2), Function(CAM_C_KeyManagerScriptedState));
}

// The path's camera flag, 0 without a path.
TEST_F(CameraManager, ScriptedPathFlag) {
  P(1)->mi_CameraFlag = 3;
  i32 flag = -1;
  CAM_Manager_GetScriptedPathFlag(manager_, &flag);
  EXPECT_EQ(flag, 0);
  M()->mo_ScriptedObject.Set(paths_[1]);
  CAM_Manager_GetScriptedPathFlag(manager_, &flag);
  EXPECT_EQ(flag, 3);
}

// While the path has not played the scripted state starts it when its start
// is pending and keeps the control from the player; while it plays it waits.
TEST_F(CameraManager, ScriptedStateWaitsForThePath) {
  M()->mo_ScriptedObject.Set(paths_[0]);
  const struct {
    i32 playing, requested;
    size_t started;
    i32 control;
  } cases[] = {{0, 1, 1, 0}, {0, 0, 0, 0}, {1, 1, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.playing * 10 + c.requested);
    // The path's own state says whether it plays and whether its start is pending.
    P(0)->mi_Playing = c.playing;
    P(0)->mi_Requested = c.requested;
    Hero()->b_InputEnabled = 1;
    EXPECT_EQ(Run(CAM_Manager_ScriptedState), MOD_C_Done);
    const std::vector<AI_tdst_Message> box = Box(paths_[0]);
    ASSERT_EQ(box.size(), c.started);
    if (c.started) EXPECT_EQ(box[0].i_Id, 110);
    EXPECT_EQ(Hero()->b_InputEnabled, c.control);
    EXPECT_EQ(M()->mo_ScriptedObject.Get(), paths_[0]);
  }
}

// The hand-back once the path has finished: the notified object in state 6
// delays the return to the zones by its variable 52 (the camera's modes set
// to 1); without it the requested state is applied and the player gets the
// control back when a notified object exists. Every hand-back raises the
// rewind lock-out to 1.0, detaches the camera and forgets the path.
TEST_F(CameraManager, HandBackAfterThePath) {
  const struct {
    const char* what;
    bool notify;
    i32 notifiedState, handBack, skipped;
    i32 requestedAfter;
    u32 track;
    i32 control;
  } cases[] = {
      {"delayed", true, 6, 1, 0, 4, CAM_C_KeyManagerHandOverDelay, 0},
      {"notified, not delayed", true, 5, 0, 0, 1, CAM_C_KeyManagerZoneState, 1},
      {"skipped", false, 0, 1, 1, 1, CAM_C_KeyManagerZoneState, 0},
      {"no hand-back of the path", false, 0, 0, 0, 1, CAM_C_KeyManagerZoneState, 0},
  };
  ENG_gf_GameTime = 20.0f;
  for (bool atOnce : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (atOnce ? " at once" : ""));
      calls_.Clear();
      P(0)->mi_Finished = 1;
      P(0)->mi_CameraHandBack = c.handBack;
      P(0)->mi_Skipped = c.skipped;
      P(0)->mo_NotifyObject.Set(c.notify ? notified_ : nullptr);
      MOD_SetInt(OtherVars(notified_), 0, c.notifiedState);
      MOD_SetFloat(OtherVars(notified_), 52, 1.5f);
      M()->mo_ScriptedObject.Set(paths_[0]);
      M()->mi_State = M()->mi_RequestedState = 4;
      M()->mf_HandOverTime = M()->mf_HandOverDelay = 0;
      M()->mi_FieldOfViewRestored = 1;
      C()->mi_RequestedMode = C()->mi_CurrentMode = 4;
      instances_[0]->apst_Tracks[2] = Function(CAM_C_KeyManagerScriptedState);
      AI_EvalFunc_OBJSetFather_C(camera_, heroObject_);
      Hero()->b_InputEnabled = 0;
      if (atOnce)
        CAM_Manager_EndScriptedCamera(manager_);
      else
        Run(CAM_Manager_ScriptedState);
      EXPECT_EQ(M()->mi_RequestedState, c.requestedAfter);
      EXPECT_EQ(ManagerTrack(2), Function(c.track));
      EXPECT_EQ(Hero()->b_InputEnabled, c.control);
      EXPECT_EQ(M()->mo_ScriptedObject.Get(), nullptr);
      EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(camera_), nullptr);
      EXPECT_EQ(calls_.Named("VCR_Control_RaiseAvailableTime"),
                Strings{"VCR_Control_RaiseAvailableTime " + W(rewind_) + " 1"});
      const bool delayed = c.notify && c.notifiedState == 6;
      EXPECT_EQ(M()->mf_HandOverTime, delayed ? 20.0f : 0.0f);
      EXPECT_EQ(M()->mf_HandOverDelay, delayed ? 1.5f : 0.0f);
      EXPECT_EQ(C()->mi_CurrentMode, 1);
      EXPECT_EQ(C()->mi_RequestedMode, 1);
    }
  }
}

// After a delayed hand-back the zones take the camera back once the delay
// has passed.
TEST_F(CameraManager, HandOverDelayReturnsToTheZones) {
  M()->mi_State = 4;
  M()->mf_HandOverTime = 20.0f;
  M()->mf_HandOverDelay = 1.5f;
  instances_[0]->apst_Tracks[2] = Function(CAM_C_KeyManagerHandOverDelay);
  for (float now : {20.0f, 21.4f}) {
    ENG_gf_GameTime = now;
    Run(CAM_Manager_HandOverDelay);
    EXPECT_EQ(M()->mi_State, 4);
    EXPECT_EQ(ManagerTrack(2), Function(CAM_C_KeyManagerHandOverDelay));
  }
  ENG_gf_GameTime = 21.6f;
  Run(CAM_Manager_HandOverDelay);
  EXPECT_EQ(M()->mi_State, 1);
  EXPECT_EQ(ManagerTrack(2), Function(CAM_C_KeyManagerZoneState));
}

// A hand-back with the path's own hand-back sets the view's field of view to
// the camera's current zone's once.
TEST_F(CameraManager, HandBackRestoresTheFieldOfViewOnce) {
  if (World()->ul_NbViews == 0) WOR_View_Add(World());
  WOR_tdst_World* saved = WOR_gpst_CurrentWorld;
  WOR_gpst_CurrentWorld = World();
  Z(3)->mf_FieldOfView = 0.9f;
  C()->mo_CurrentZone.Set(zones_[3]);
  P(0)->mi_CameraHandBack = 1;
  for (i32 restored : {0, 1}) {
    AI_EvalFunc_CAMSetFieldOfView_C(0, 0.3f);
    M()->mi_FieldOfViewRestored = restored;
    M()->mo_ScriptedObject.Set(paths_[0]);
    CAM_Manager_EndScriptedCamera(manager_);
    EXPECT_EQ(M()->mi_FieldOfViewRestored, 1);
    EXPECT_FLOAT_EQ(AI_EvalFunc_CAMGetFieldOfView_C(0), restored ? 0.3f : 0.9f);
  }
  WOR_gpst_CurrentWorld = saved;
}

// The zone state: a changed state ends the run; before an activation the
// zones are searched; after one the camera is sent to the selected zone
// (message 112) when it is elsewhere.
TEST_F(CameraManager, ZoneStateSearchesOrFollowsTheSelection) {
  OBJ_tdst_GameObject* actor = Loose();
  Place(actor, {0, 0, 0}, 0.5f);
  Place(zones_[0], {0, 0, 0}, 3.0f);
  Place(zones_[1], {50, 0, 0}, 3.0f);
  Register({0, 1});
  M()->mo_TrackedActor.Set(actor);
  M()->mi_State = M()->mi_RequestedState = 1;
  C()->mi_RequestedMode = C()->mi_CurrentMode = 1;
  M()->mi_ZoneEntered = 0;
  Run(CAM_Manager_ZoneState);
  EXPECT_EQ(calls_.Named("CAM_Main_AddActiveZone"), Strings{"CAM_Main_AddActiveZone " + W(camera_) + " " + W(zones_[0])});
  EXPECT_EQ(Box(camera_).size(), 0u);
  calls_.Clear();
  M()->mi_ZoneEntered = 1;
  M()->mi_SelectedZone = 1;
  C()->mo_CurrentZone.Set(zones_[0]);
  Run(CAM_Manager_ZoneState);
  EXPECT_EQ(calls_.Named("CAM_Main_AddActiveZone"), Strings{});
  std::vector<AI_tdst_Message> box = Box(camera_);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].i_Id, 112);
  EXPECT_EQ(box[0].pst_Sender.get(), zones_[1]);
  EXPECT_EQ(box[0].pst_Object.get(), zones_[1]);
  C()->mo_CurrentZone.Set(zones_[1]);
  Run(CAM_Manager_ZoneState);
  EXPECT_EQ(Box(camera_).size(), 0u);
  M()->mi_RequestedState = 0;
  Run(CAM_Manager_ZoneState);
  EXPECT_EQ(M()->mi_State, 0);
  EXPECT_EQ(Box(camera_).size(), 0u);
}

// Set-up and start: the box on, the zones and the cursor cleared, the
// game-state flag raised; the start gives the camera the tracked actor and
// puts tracks 0 and 2 on the message reader and the idle state; the reflex
// lowers the flag.
TEST_F(CameraManager, InitStartAndReflex) {
  Register({0, 1});
  M()->mi_ZoneCursor = 5;
  EXPECT_EQ(RunOn(0, CAM_Manager_Init), MOD_C_Done);
  EXPECT_EQ(M()->mo_Zones[0].ul_Word, 0u);
  EXPECT_EQ(M()->mo_Zones[1].ul_Word, 0u);
  EXPECT_EQ(M()->mi_ZoneCursor, 0);
  EXPECT_EQ(MOD_GetInt(OtherVars(gameState_), 224), 1);
  EXPECT_EQ(Reports(), Strings{});
  OBJ_tdst_GameObject* actor = Loose();
  M()->mo_TrackedActor.Set(actor);
  EXPECT_EQ(RunOn(0, CAM_Manager_Start), MOD_C_Done);
  EXPECT_EQ(C()->mo_TrackedActor.Get(), actor);
  EXPECT_EQ(ManagerTrack(0), Function(CAM_C_KeyManagerOnStateMessage));
  EXPECT_EQ(ManagerTrack(2), Function(CAM_C_KeyManagerIdleState));
  EXPECT_EQ(RunOn(0, CAM_Manager_OnReflex), MOD_C_Done);
  EXPECT_EQ(MOD_GetInt(OtherVars(gameState_), 224), 0);
  // Another object running the manager's set-up is reported.
  calls_.Clear();
  Bind(CAM_C_ManagerKey, camera_);
  WOR_gi_LoadCounter = FreshLoadCounter();
  RunOn(0, CAM_Manager_Init);
  EXPECT_EQ(Reports().size(), 1u);
}

// The actor check restarts track 2 unless the behaviour is kept; a missing
// camera or actor stops it with one report each.
TEST_F(CameraManager, CheckActors) {
  OBJ_tdst_GameObject* actor = Loose();
  const struct {
    bool camera, actor;
    i32 keep;
    bool running;
    size_t reports;
  } cases[] = {{true, true, 0, true, 0}, {true, true, 1, true, 0}, {false, true, 0, false, 1},
               {false, false, 0, false, 2}, {true, false, 1, false, 1}};
  for (const auto& c : cases) {
    calls_.Clear();
    instances_[0]->apst_Tracks[2] = Function(CAM_C_KeyManagerZoneState);
    M()->mo_Camera.Set(c.camera ? camera_ : nullptr);
    M()->mo_TrackedActor.Set(c.actor ? actor : nullptr);
    M()->mi_KeepBehaviour = c.keep;
    Run(CAM_Manager_CheckActors);
    EXPECT_EQ(ManagerTrack(2), c.running ? Function(CAM_C_KeyManagerZoneState) : nullptr);
    EXPECT_EQ(Reports().size(), c.reports);
  }
}

}  // namespace

}  // namespace camera_manager_test
