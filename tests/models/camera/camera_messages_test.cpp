// The main camera's message reader and the camera procedures the hero and
// enemy models call: events, the hero point mode and the end of the look
// view.
#include "models/managers/actor_list/actor_list.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "models/camera/camera_world.h"
#include "models/hero/tarvek_instance.h"

namespace camera_messages_test {

namespace {

using camtest::V;
using Strings = std::vector<std::string>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class CameraMessages : public camtest::CameraWorld {
 protected:
  // Sends the message to the camera and runs the reader once.
  void Read(i32 id, i32 type, i32 value = 0, V v1 = {0, 0, 0}, V v2 = {0, 0, 0}, float f1 = 0, float f2 = 0,
            OBJ_tdst_GameObject* about = nullptr) {
    AI_EvalFunc_MSGSendFull_C(camera_, id, nullptr, about, &v1, &v2, f1, f2, type, value);
    EXPECT_EQ(Run(CAM_Main_OnMessage), MOD_C_Done);
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(camera_), 0);
  }
  static void ExpectV(const V& a, const V& b) {
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
  }
};

// Message 2: a look-at request with its vectors (type 206), the hero moved
// (207), and events 1 and 2 by the value (217) only while the camera takes
// events; other types do nothing.
TEST_F(CameraMessages, Message2LookAtRequestsAndEvents) {
  const V a{1, 2, 3}, b{4, 5, 6};
  const struct {
    const char* what;
    i32 type, value;
    bool pendingBefore;
    i32 request, done, pending, event;
    V lookDir, lookPos, eventA, eventB;
  } cases[] = {
      {"look-at", 206, 0, false, 1, 0, 0, 0, a, b, {}, {}},
      {"moved", 207, 0, false, 0, 1, 0, 0, {}, {}, {}, {}},
      {"event 1", 217, 0, false, 0, 7, 1, 1, {}, {}, a, b},
      {"event 2", 217, 5, false, 0, 7, 1, 2, {}, {}, a, b},
      {"event refused while one waits", 217, 5, true, 0, 7, 1, 9, {}, {}, {}, {}},
      {"other type", 208, 1, false, 0, 7, 0, 0, {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    *C() = CAM_Main_tdst_Vars{};
    C()->mi_LookRequestDone = 7;
    if (c.pendingBefore) {
      C()->mi_EventPending = 1;
      C()->mi_PendingEvent = 9;
    }
    Read(2, c.type, c.value, a, b);
    EXPECT_EQ(C()->mi_LookAtRequest, c.request);
    EXPECT_EQ(C()->mi_LookRequestDone, c.type == 206 ? 0 : c.done);
    EXPECT_EQ(C()->mi_EventPending, c.pending);
    EXPECT_EQ(C()->mi_PendingEvent, c.event);
    ExpectV(C()->mv_LookAtDirection, c.lookDir);
    ExpectV(C()->mv_LookAtPosition, c.lookPos);
    ExpectV(C()->mv_EventVectorA, c.eventA);
    ExpectV(C()->mv_EventVectorB, c.eventB);
  }
}

// The scripted hold on track 2 refuses events 1, 2 and 7 like a pending event.
TEST_F(CameraMessages, ScriptedHoldRefusesEvents) {
  SetTrack(2, CAM_C_KeyScriptedHold);
  Read(2, 217, 1);
  Read(120, 1);
  EXPECT_EQ(C()->mi_EventPending, 0);
  SetTrack(2, CAM_C_KeyShot);
  Read(120, 3, 0, {1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(C()->mi_EventPending, 1);
  EXPECT_EQ(C()->mi_PendingEvent, 7);
  EXPECT_EQ(C()->mi_EventVariant, 3);
  ExpectV(C()->mv_EventVectorB, {1, 0, 0});
  ExpectV(C()->mv_EventVectorA, {0, 1, 0});
}

// Message 7: type 2 ends the look sequence at once; type 5 resets the zones,
// leaves the father and applies mode 0 (tracks 2 and 3 stop); other types do
// nothing.
TEST_F(CameraMessages, Message7EndsTheSequenceOrResets) {
  OBJ_tdst_GameObject* zone = Loose();
  const u32 z = plat::PtrToWord(zone);
  AI_tdst_Function* debug = Function(CAM_C_KeyFreeDebugCamera);
  const struct {
    i32 type;
    i32 viewMode, requested, current, changed;
    u32 current_zone, previous, active;
    i32 shown;  // the hero's shown flag after it (set to 0 before)
    AI_tdst_Function *track2, *track3;
  } cases[] = {
      {2, 0, 3, 3, 1, z, z, z, 1, Function(CAM_C_KeyEndLook), Function(CAM_C_KeyZoneArbitration)},
      {5, 1, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
      {3, 1, 3, 3, 1, z, z, z, 0, debug, Function(CAM_C_KeyZoneArbitration)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    *C() = CAM_Main_tdst_Vars{};
    SetTrack(2, CAM_C_KeyFreeDebugCamera);
    SetTrack(3, CAM_C_KeyZoneArbitration);
    C()->mi_ViewMode = 1;
    C()->mi_RequestedMode = 3;
    C()->mi_CurrentMode = 3;
    C()->mi_ZoneChanged = 1;
    C()->mo_CurrentZone.Set(zone);
    C()->mo_PreviousZone.Set(zone);
    for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) C()->mo_ActiveZones[i].Set(zone);
    AI_EvalFunc_OBJSetFather_C(camera_, heroObject_);
    Hero()->b_OverlayEnabled = 0;
    calls_.Clear();
    Read(7, c.type);
    EXPECT_EQ(C()->mi_ViewMode, c.viewMode);
    EXPECT_EQ(C()->mi_RequestedMode, c.requested);
    EXPECT_EQ(C()->mi_CurrentMode, c.current);
    EXPECT_EQ(C()->mi_ZoneChanged, c.changed);
    EXPECT_EQ(C()->mo_CurrentZone.ul_Word, c.current_zone);
    EXPECT_EQ(C()->mo_PreviousZone.ul_Word, c.previous);
    for (i32 i = 0; i < CAM_C_NbActiveZones; ++i) EXPECT_EQ(C()->mo_ActiveZones[i].ul_Word, c.active);
    EXPECT_EQ(calls_.calls, Strings{});
    EXPECT_EQ(Hero()->b_OverlayEnabled, c.shown);
    EXPECT_EQ(Track(2), c.track2);
    EXPECT_EQ(Track(3), c.track3);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(camera_), c.type == 5 ? nullptr : heroObject_);
  }
}

// Messages 112 and 113 hand the zone to the zone logic and switch the tracks;
// a null zone is reported (by the manager's selection too) and still made
// current.
TEST_F(CameraMessages, ZoneMessagesSwitchTheTracks) {
  OBJ_tdst_GameObject* zone = Loose();
  for (OBJ_tdst_GameObject* z : {zone, static_cast<OBJ_tdst_GameObject*>(nullptr)}) {
    SCOPED_TRACE(z ? "zone" : "none");
    calls_.Clear();
    SetTrack(3, CAM_C_KeyZoneArbitration);
    Read(112, 0, 0, {}, {}, 0, 0, z);
    Strings want{"CAM_Main_SetCurrentZone " + W(camera_) + " " + W(z)};
    if (!z) want.push_back("CAM_Report CAM_Manager: fn_SetSelectedZone(), Trying to set a NULL zone");
    EXPECT_EQ(calls_.calls, want);
    EXPECT_EQ(Track(2), Function(CAM_C_KeyCutToZone));
    EXPECT_EQ(Track(3), nullptr);
  }
  calls_.Clear();
  Read(113, 0, 0, {}, {}, 0, 0, zone);
  EXPECT_EQ(calls_.calls, Strings{"CAM_Main_AddActiveZone " + W(camera_) + " " + W(zone)});
  EXPECT_EQ(Track(3), Function(CAM_C_KeyZoneArbitration));
}

// Message 114 requests the mode in its type and applies it on track 2 (mode
// 3 runs the free debug camera, mode 4 the scripted hold, mode 0 nothing); a
// mode outside 0-4 changes nothing.
TEST_F(CameraMessages, Message114RequestsTheModeOfItsType) {
  const struct {
    i32 type, requested, current;
    u32 track2;
  } cases[] = {{3, 3, 3, CAM_C_KeyFreeDebugCamera},
               {0, 0, 0, 0},
               {4, 4, 4, CAM_C_KeyScriptedHold},
               {2, 2, 2, CAM_C_KeyFollowNoZone},
               {5, 1, 1, CAM_C_KeyShot},
               {-1, 1, 1, CAM_C_KeyShot}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    C()->mi_RequestedMode = 1;
    C()->mi_CurrentMode = 1;
    SetTrack(2, CAM_C_KeyShot);
    Read(114, c.type);
    EXPECT_EQ(C()->mi_RequestedMode, c.requested);
    EXPECT_EQ(C()->mi_CurrentMode, c.current);
    EXPECT_EQ(Track(2), c.track2 ? Function(c.track2) : nullptr);
  }
}

// Message 115 starts a shake only while the camera manager asks for state
// 1: this manager has no state, so nothing starts (the started shake and
// its force are tested with the manager's world).
TEST_F(CameraMessages, Message115NeedsTheManagersState) {
  C()->mi_ShakeActive = 0;
  Read(115, 0, 0, {2.5f, 0.5f, 0.25f}, {1.0f, 0.125f, 0.75f});
  EXPECT_EQ(C()->mi_ShakeActive, 0);
  EXPECT_EQ(C()->mf_ShakeDuration, 0.0f);
}

// Message 116 asks for the free camera only in a free-camera zone (type 4 at
// the zone's variable 436).
TEST_F(CameraMessages, Message116NeedsAFreeCameraZone) {
  u8* gs = gameState_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
  const struct {
    bool zone;
    i32 type, request;
  } cases[] = {{true, 4, 1}, {true, 2, 0}, {false, 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type * 10 + c.zone);
    C()->mi_FreecamRequest = 0;
    MOD_SetInt(gs, 436, c.type);
    C()->mo_CurrentZone.Set(c.zone ? gameState_ : nullptr);
    Read(116, 0);
    EXPECT_EQ(C()->mi_FreecamRequest, c.request);
  }
}

// Message 117 starts a slow motion (factor float 2, else 0.25) unless the
// actor manager runs one or has its flag 688; a non-finite duration is
// refused.
TEST_F(CameraMessages, Message117StartsASlowMotion) {
  const struct {
    const char* what;
    double running, flag688;
    float f1, f2;
    float duration;
    const char* factor;
  } cases[] = {
      {"factor given", 0, 0, 3.0f, 0.5f, 3.0f, "0.5"},
      {"factor 0", 0, 0, 2.0f, 0.0f, 2.0f, "0.25"},
      {"negative factor", 0, 0, 2.0f, -1.0f, 2.0f, "0.25"},
      {"NaN factor", 0, 0, 2.0f, kNaN, 2.0f, "0.25"},
      {"already slow", 1, 0, 3.0f, 0.5f, 9.0f, nullptr},
      {"flag 688", 0, 1, 3.0f, 0.5f, 9.0f, nullptr},
      {"NaN duration", 0, 0, kNaN, 0.5f, 9.0f, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.Clear();
    ActorList_SetEngagement(actorManager_, camera_, c.running);
    MOD_SetInt(MOD_VarsOf<u8>(ACTORLIST_gst_Model, actorManager_->pst_Behaviour->pst_AIInstance.get()),
               ACTORLIST_C_FastSpawn, c.flag688);
    C()->mf_SlowMotionDuration = 9.0f;
    C()->mi_TimeFactorUnlocked = 1;
    TIM_gf_TimeFactor = 1.0f;
    Read(117, 0, 0, {}, {}, c.f1, c.f2);
    EXPECT_EQ(C()->mf_SlowMotionDuration, c.duration);
    EXPECT_EQ(calls_.Named("ActorList_GetEngaged"), Strings{"ActorList_GetEngaged " + W(actorManager_)});
    EXPECT_EQ(C()->mi_TimeFactorUnlocked, c.factor ? 0 : 1);
    EXPECT_EQ(TIM_gf_TimeFactor, c.factor ? std::stof(c.factor) : 1.0f);
  }
}

// Message 118 unlocks the time factor only while it is locked; 121 posts
// event 8 when the hero fights; unknown ids do nothing.
TEST_F(CameraMessages, TimeFactorEvent8AndUnknownIds) {
  for (i32 unlocked : {0, 1}) {
    calls_.Clear();
    C()->mi_TimeFactorUnlocked = unlocked;
    C()->mf_SlowMotionDuration = 9.0f;
    Read(118, 0);
    EXPECT_EQ(C()->mi_TimeFactorUnlocked, 1);
    EXPECT_EQ(C()->mf_SlowMotionDuration, unlocked ? 9.0f : 0.0f);
  }
  Hero()->i_Behaviour = 10;  // fighting, the sword drawn
  Hero()->b_SwordDrawn = 1;
  Read(121, 0);
  EXPECT_EQ(C()->mi_EventPending, 1);
  EXPECT_EQ(C()->mi_PendingEvent, 8);
  const CAM_Main_tdst_Vars before = *C();
  calls_.Clear();
  for (i32 id : {0, 1, 3, 111, 119, 122}) Read(id, 206, 1, {1, 1, 1}, {1, 1, 1}, 1, 1);
  EXPECT_EQ(std::memcmp(&before, C(), sizeof(before)), 0);
  EXPECT_EQ(calls_.calls, Strings{});
}

// The reader handles every message of the box in one run.
TEST_F(CameraMessages, TheReaderEmptiesTheBox) {
  for (i32 i = 0; i < 4; ++i) AI_EvalFunc_MSGSendId_C(camera_, 2, 207);
  AI_EvalFunc_MSGSendId_C(camera_, 114, 1);
  Run(CAM_Main_OnMessage);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(camera_), 0);
  EXPECT_EQ(C()->mi_LookRequestDone, 1);
  EXPECT_EQ(C()->mi_RequestedMode, 1);
}

// ---------------------------------------------------------------------------
// Procedures the hero and enemy models call.

// Only event 10 is posted, and only while the camera takes events.
TEST_F(CameraMessages, PostEventTakesOnlyEvent10WhenFree) {
  const struct {
    const char* what;
    i32 event;
    bool pendingBefore, hold;
    i32 pending, kind;
  } cases[] = {
      {"event 10", 10, false, false, 1, 10},
      {"event 8", 8, false, false, 0, 0},
      {"event 1", 1, false, false, 0, 0},
      {"one waits", 10, true, false, 1, 2},
      {"scripted hold", 10, false, true, 0, 0},
  };
  for (bool viaTen : {false, true}) {
    for (const auto& c : cases) {
      if (viaTen && c.event != 10) continue;
      SCOPED_TRACE(std::string(c.what) + (viaTen ? " via PostEvent10" : ""));
      C()->mi_EventPending = c.pendingBefore ? 1 : 0;
      C()->mi_PendingEvent = c.pendingBefore ? 2 : 0;
      instances_[0]->apst_Tracks[2] = c.hold ? Function(CAM_C_KeyScriptedHold) : nullptr;
      if (viaTen)
        CAM_Main_PostEvent10(camera_);
      else
        CAM_Main_PostEvent(camera_, c.event);
      EXPECT_EQ(C()->mi_EventPending, c.pending);
      EXPECT_EQ(C()->mi_PendingEvent, c.kind);
    }
  }
}

// Event 8 needs a fighting hero (behaviour 3 or 10 with the sword drawn)
// and a free camera; it takes the pad from the hero.
TEST_F(CameraMessages, PostEvent8NeedsAFightingHero) {
  const struct {
    i32 behaviour, sword;
    bool pendingBefore;
    i32 kind;
    i32 input;
  } cases[] = {{3, 1, false, 8, 0}, {10, 1, false, 8, 0}, {10, 0, false, 0, 1},
               {4, 1, false, 0, 1}, {3, 1, true, 1, 1}};
  ASSERT_NE(Hero(), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.behaviour * 10 + c.sword + 100 * c.pendingBefore);
    C()->mi_EventPending = c.pendingBefore ? 1 : 0;
    C()->mi_PendingEvent = c.pendingBefore ? 1 : 0;
    Hero()->i_Behaviour = c.behaviour;
    Hero()->b_SwordDrawn = c.sword;
    Hero()->b_InputEnabled = 1;
    CAM_Main_PostEvent8(camera_);
    EXPECT_EQ(C()->mi_PendingEvent, c.kind);
    EXPECT_EQ(C()->mi_EventPending, c.kind != 0 ? 1 : 0);
    EXPECT_EQ(Hero()->b_InputEnabled, c.input);
  }
}

// A new hero point mode restarts the blend at 0.1; the same mode does not.
TEST_F(CameraMessages, SetModeRestartsTheBlendOnlyOnAChange) {
  const struct {
    i32 before, mode;
    size_t blends;
  } cases[] = {{0, 1, 1}, {1, 1, 0}, {1, 0, 1}, {0, 0, 0}, {1, 7, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before * 10 + c.mode);
    calls_.Clear();
    C()->mi_HeroPointMode = c.before;
    CAM_Main_SetMode(camera_, c.mode);
    EXPECT_EQ(C()->mi_HeroPointMode, c.mode);
    EXPECT_EQ(calls_.calls, Strings(c.blends, "CAM_Main_StartBlend " + W(camera_) + " 0.100000001"));
  }
}

// Ending the look view tells the main actor (2/234 value 1), turns the hero
// to the camera's sight, shows him and asks the shot behaviour for a shot of
// kind 3; outside the look view nothing happens.
TEST_F(CameraMessages, EndSequenceOnlyInTheLookView) {
  OBJ_tdst_GameObject* actor = Loose();
  actor->ul_StatusFlags |= modtest::kActiveInWorld;
  OBJ_gpst_MainActor = actor;
  const V sight{0, -1, 0};
  AI_EvalFunc_OBJSetSight_C(camera_, &sight);
  for (i32 view : {0, 2, 1}) {
    SCOPED_TRACE(view);
    calls_.Clear();
    C()->mi_ViewMode = view;
    C()->mi_TargetKind = -1;
    C()->mi_ShotRequested = 0;
    instances_[0]->apst_Tracks[2] = nullptr;
    // The hero stands in ground movement looking along x, not shown.
    const V heroSight{1, 0, 0}, up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(heroObject_, &heroSight, &up);
    Hero()->i_Behaviour = 3;
    Hero()->b_OverlayEnabled = 0;
    CAM_Main_EndSequence(camera_);
    const bool on = view == 1;
    EXPECT_EQ(C()->mi_ViewMode, on ? 0 : view);
    EXPECT_EQ(C()->mi_TargetKind, on ? 3 : -1);
    EXPECT_EQ(C()->mi_ShotRequested, on ? 1 : 0);
    EXPECT_EQ(Track(2), on ? Function(CAM_C_KeyShot) : nullptr);
    const std::vector<AI_tdst_Message> box = Box(actor);
    ASSERT_EQ(box.size(), on ? 1u : 0u);
    if (on) {
      EXPECT_EQ(box[0].i_Id, 2);
      EXPECT_EQ(box[0].i_Type, 234);
      EXPECT_EQ(box[0].i_Value, 1);
      EXPECT_EQ(box[0].pst_Sender.get(), camera_);
      for (const V& v : {box[0].st_Vector1, box[0].st_Vector2}) ExpectV(v, {0, 0, 0});
    }
    // The hero faces the camera's sight and is shown.
    V heroNow;
    AI_EvalFunc_OBJGetSight_C(heroObject_, &heroNow);
    ExpectV(heroNow, on ? sight : heroSight);
    EXPECT_EQ(Hero()->b_OverlayEnabled, on ? 1 : 0);
    if (!on) EXPECT_EQ(calls_.calls, Strings{"CAM_Main_EndSequence " + W(camera_)});
  }
}

}  // namespace

}  // namespace camera_messages_test
