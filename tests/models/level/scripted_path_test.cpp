// The scripted path: the procedures other models call, the saved state, the
// message loop, and the playback with the camera manager, the main camera,
// the Global object and the rewind manager on the other side.
#include "ai/library/ai_act.h"
#include "ai/library/ai_eve.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "platform/clock.h"
#include "engine/ani/ani.h"
#include "models/level/scripted_path_world.h"

namespace scripted_path_test {

namespace {

using pathtest::ScriptedPathWorld;
using pathtest::Strings;

class PathModel : public ScriptedPathWorld {
 protected:
  // The object plays `action` from a kit of 20 one-item actions of its own.
  static void Playing(OBJ_tdst_GameObject* o, i32 action) {
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    if (!a->pst_ActionKit) {
      constexpr u32 n = 20;
      auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * n));
      kit->uw_NbActions = n;
      kit->uw_RefCount = 1;
      a->pst_ActionKit = kit;
      a->apst_Layers[0].pst_Layer = ANI_CreateLayer(o);
      for (u32 i = 0; i < n; ++i) {
        auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + sizeof(ACT_tdst_ActionItem)));
        act->uc_NbItems = 1;
        act->uc_LoopItem = 255;
        act->uw_RefCount = 1;
        act->ast_Items[0].uc_Repeat = 1;
        kit->apst_Actions[i] = act;
      }
    }
    AI_EvalFunc_ACTSetAction_C(o, action);
  }
};

// A disabled path takes no camera and changes no track; an enabled one asks
// the manager for the camera and puts its play function on track 2.
TEST_F(PathModel, StartHandsTheCameraOverOnlyWhenEnabled) {
  for (i32 disabled : {1, 0}) {
    SCOPED_TRACE(disabled);
    P()->mi_Disabled = disabled;
    P()->mf_MusicSyncTime = 5.0f;
    M()->mo_ScriptedObject.ul_Word = 0;
    M()->mi_RequestedState = 0;
    IO_ScriptedPath_Start(path_, notified_);
    EXPECT_EQ(P()->mi_Requested, 1 - disabled);
    EXPECT_EQ(M()->mo_ScriptedObject.Get(), disabled ? nullptr : path_);
    EXPECT_EQ(M()->mi_RequestedState, disabled ? 0 : CAM_C_StateScripted);
    EXPECT_EQ(PathTrack(2), disabled ? nullptr : Function(IO_SCRIPTEDPATH_C_KeyPlay));
    EXPECT_EQ(P()->mo_NotifyObject.Get(), disabled ? nullptr : notified_);
    EXPECT_EQ(P()->mf_MusicSyncTime, disabled ? 5.0f : 0.0f);
  }
}

// Element 2 is the designer's: the procedure fills 0 then 1, then refuses.
TEST_F(PathModel, AddEndListenerFillsTheFirstTwoSlotsOnly) {
  OBJ_tdst_GameObject* a = Loose();
  OBJ_tdst_GameObject* b = Loose();
  OBJ_tdst_GameObject* c = Loose();
  const struct {
    OBJ_tdst_GameObject* listener;
    i32 result;
  } cases[] = {{a, 1}, {b, 1}, {c, 0}, {a, 0}};
  for (const auto& k : cases) {
    i32 out = -1;
    IO_ScriptedPath_AddEndListener(path_, &out, k.listener);
    EXPECT_EQ(out, k.result);
  }
  EXPECT_EQ(P()->ao_EndListeners[0].Get(), a);
  EXPECT_EQ(P()->ao_EndListeners[1].Get(), b);
  EXPECT_EQ(P()->ao_EndListeners[2].Get(), nullptr);
}

// Indices outside 0-9 write nothing and report; codes 1 and 2 are resolved
// when a path looks for an actor.
TEST_F(PathModel, SetActorChecksTheIndexAndIsActorResolvesCodes) {
  OBJ_tdst_GameObject* actor = Loose();
  for (i32 index : {-1, 10, 1000, 0x7fffffff}) {
    SCOPED_TRACE(index);
    calls_.Clear();
    IO_ScriptedPath_SetActor(path_, actor, index);
    EXPECT_EQ(calls_.Named("AIC_ReportError"),
              Strings{"AIC_ReportError AI Error: Invalid Index used for the Scripted Path " + W(path_)});
  }
  for (i32 i = 0; i < 10; ++i) {
    EXPECT_EQ(P()->ao_Actors[i].ul_Word, 0u);
    EXPECT_EQ(P()->ai_SlotSetByScript[i], 0);
  }
  IO_ScriptedPath_SetActor(path_, actor, 9);
  EXPECT_EQ(P()->ao_Actors[9].Get(), actor);
  EXPECT_EQ(P()->ai_SlotSetByScript[9], 1);
  i32 out = -1;
  IO_ScriptedPath_IsActor(path_, &out, actor);
  EXPECT_EQ(out, 1);
  IO_ScriptedPath_IsActor(path_, &out, nullptr);
  EXPECT_EQ(out, 0);
  // Slot 3 holds the code of the main actor: the hero is found through it.
  AI_EvalFunc_AISetActorSlot_C(heroObject_, 0);
  P()->ao_Actors[3].ul_Word = 1;
  IO_ScriptedPath_IsActor(path_, &out, heroObject_);
  EXPECT_EQ(out, 1);
}

TEST_F(PathModel, StartPendingNeedsARequestNoDisableAndNoFinish) {
  const struct {
    i32 disabled, finished, requested, pending;
  } cases[] = {{0, 0, 1, 1}, {1, 0, 1, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}, {0, 2, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.disabled * 100 + c.finished * 10 + c.requested);
    P()->mi_Disabled = c.disabled;
    P()->mi_Finished = c.finished;
    P()->mi_Requested = c.requested;
    i32 out = -1;
    IO_ScriptedPath_IsStartPending(path_, &out);
    EXPECT_EQ(out, c.pending);
  }
  P()->mi_CameraParam = 55;
  i32 param = 0;
  IO_ScriptedPath_GetCameraParam(path_, &param);
  EXPECT_EQ(param, 55);
}

// A played path saved twice in a row toggles bit 0x001; the save request of
// message 7 confirms it (0x200), which then stays; the requested bit follows
// mi_Requested; owner -1 stores nothing.
TEST_F(PathModel, SaveStateBits) {
  constexpr i32 kKey = 0x7A000001;
  P()->mk_owner = kKey;
  P()->mi_Finished = 1;
  IO_ScriptedPath_SaveState(path_, 0);
  EXPECT_EQ(Saved(kKey), 0x003);
  IO_ScriptedPath_SaveState(path_, 0);
  EXPECT_EQ(Saved(kKey), 0x002);
  IO_ScriptedPath_SaveState(path_, 0);
  EXPECT_EQ(Saved(kKey), 0x003);
  IO_ScriptedPath_SaveState(path_, 1);
  EXPECT_EQ(Saved(kKey), 0x202);
  P()->mi_Finished = 0;
  P()->mi_Requested = 1;
  IO_ScriptedPath_SaveState(path_, 0);
  EXPECT_EQ(Saved(kKey), 0x204);
  EXPECT_EQ(P()->mi_StateBits, 0x204);
  // Saved while playing: counts as played only with mi_SaveInPlayCounts and
  // the save request.
  AI_FactoryReset(1);
  P()->mi_StateBits = 0;
  P()->mi_Requested = 0;
  P()->mi_Playing = 1;
  const struct {
    i32 counts, request, bits;
  } cases[] = {{0, 1, 0}, {1, 0, 0}, {1, 1, 0x203}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counts * 10 + c.request);
    P()->mi_StateBits = 0;
    P()->mi_SaveInPlayCounts = c.counts;
    IO_ScriptedPath_SaveState(path_, c.request);
    EXPECT_EQ(Saved(kKey), c.bits);
  }
  // A finished path counting saves in play is confirmed once its play track
  // has stopped.
  P()->mi_Playing = 0;
  P()->mi_Finished = 1;
  P()->mi_StateBits = 1;
  IO_ScriptedPath_SaveState(path_, 0);
  EXPECT_EQ(Saved(kKey), 0x202);
  calls_.Clear();
  P()->mk_owner = -1;
  AI_FactoryReset(1);
  IO_ScriptedPath_SaveState(path_, 1);
  EXPECT_EQ(Saved(-1), -1);
  EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 1u);
}

// The set-up clears the play state; skip modes 1 and 4 allow the skip from
// the start, the others do not.
TEST_F(PathModel, InitAllowsTheSkipInModesOneAndFour) {
  const struct {
    i32 mode, allowed;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 0}, {4, 1}, {5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    P()->mi_SkipMode = c.mode;
    P()->mi_SkipAllowed = 7;
    P()->mi_Playing = 2;
    P()->mi_Finished = 3;
    RunOnTrack(path_, 1, IO_ScriptedPath_fn_Init);
    EXPECT_EQ(P()->mi_SkipAllowed, c.allowed);
    EXPECT_EQ(P()->mi_Playing, 0);
    EXPECT_EQ(P()->mi_Finished, 0);
  }
}

// The skip mode says what the saved bits make of the path; no other bit of
// the saved word is read.
TEST_F(PathModel, LoadStateBySkipMode) {
  constexpr i32 kKey = 0x7A000002;
  P()->mk_owner = kKey;
  const struct {
    i32 mode, bits, skip, finished, requested;
  } cases[] = {
      {0, 0x002, 0, 1, 0},  {0, 0x200, 0, 0, 0},  {1, 0x002, 1, 1, 0},  {1, 0x004, 1, 0, 1},
      {2, 0x002, 0, 0, 0},  {2, 0x202, 0, 1, 0},  {3, 0x002, 1, 0, 0},  {3, 0x000, 0, 0, 0},
      {3, 0x206, 1, 1, 1},  {4, 0x000, 1, 0, 0},  {4, 0x200, 1, 1, 0},  {7, 0x200, 9, 1, 0},
      {2, ~0x206, 0, 0, 0}, {0, ~0x006, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << std::hex << c.bits);
    Save(kKey, c.bits);
    P()->mi_SkipMode = c.mode;
    P()->mi_SkipAllowed = 9;
    P()->mi_Finished = 5;
    P()->mi_Requested = 5;
    IO_ScriptedPath_LoadState(path_);
    EXPECT_EQ(P()->mi_SkipAllowed, c.skip);
    EXPECT_EQ(P()->mi_Finished, c.finished);
    EXPECT_EQ(P()->mi_Requested, c.requested);
    EXPECT_EQ(P()->mi_StateBits, c.bits);
  }
  // Without a record, or with owner -1, nothing changes.
  AI_FactoryReset(1);
  P()->mi_StateBits = 0x55;
  IO_ScriptedPath_LoadState(path_);
  EXPECT_EQ(P()->mi_StateBits, 0x55);
  P()->mk_owner = -1;
  IO_ScriptedPath_LoadState(path_);
  EXPECT_EQ(P()->mi_StateBits, 0x55);
}

// A finished path loaded applies its end state at once: end placements of
// actors other than the two actor slots, visibility, activation, switches.
TEST_F(PathModel, LoadingAFinishedPathAppliesItsEndState) {
  constexpr i32 kKey = 0x7A000003;
  P()->mk_owner = kKey;
  OBJ_tdst_GameObject* actor = Object(nullptr);
  OBJ_tdst_GameObject* place = Loose();
  OBJ_tdst_GameObject* sw = Loose();
  const MATH_tdst_Vector at{3.0f, 4.0f, 5.0f};
  AI_EvalFunc_OBJSetPosition_C(place, &at);
  P()->ao_Actors[2].Set(actor);
  P()->ao_EndPlacements[2].Set(place);
  P()->ai_VisibleAtEnd[2] = 0;
  P()->ai_ActiveAtEnd[2] = 1;
  P()->ao_SwitchObjects[1].Set(sw);
  P()->ai_SwitchHiddenAtEnd[1] = 1;
  Save(kKey, 0x002);
  IO_ScriptedPath_LoadState(path_);
  MATH_tdst_Vector now{};
  AI_EvalFunc_OBJGetPosition_C(actor, &now);
  EXPECT_EQ(now.x, 3.0f);
  EXPECT_EQ(now.y, 4.0f);
  EXPECT_EQ(now.z, 5.0f);
  EXPECT_TRUE((actor->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed));
  EXPECT_TRUE((sw->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed));
}

// Messages 110, 111, 104 and 2/206 start the path, 2/207 disables it, 7/1
// saves with the request flag.
TEST_F(PathModel, ListenStartsDisablesAndSaves) {
  constexpr i32 kKey = 0x7A000004;
  const struct {
    i32 id, type;
    i32 requested, disabled, saved;
  } cases[] = {{110, 0, 1, 0, -1}, {111, 0, 1, 0, -1}, {104, 5, 1, 0, -1}, {2, 206, 1, 0, -1},
               {2, 207, 0, 1, -1}, {7, 1, 0, 0, 0x200}, {2, 205, 0, 0, -1}, {7, 2, 0, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id * 1000 + c.type);
    AI_FactoryReset(1);
    P()->mk_owner = kKey;
    P()->mi_Requested = P()->mi_Disabled = 0;
    P()->mi_StateBits = 0x200;
    AI_EvalFunc_MSGActivate_C(path_);
    Send(path_, c.id, c.type);
    RunOnTrack(path_, 0, IO_ScriptedPath_fn_Listen);
    EXPECT_EQ(P()->mi_Requested, c.requested);
    EXPECT_EQ(P()->mi_Disabled, c.disabled);
    EXPECT_EQ(Saved(kKey), c.saved);
  }
}

// Start mode 3 sends the path message 110 while input code 32 is present.
// The input layer's code stays 0 for the whole run, so code 32 never is:
// no start mode starts the path by itself from the listening track, and a
// mode-3 path still starts on message 110.
TEST_F(PathModel, StartModeThreeWaitsForTheInputCode) {
  EXPECT_EQ(AI_EvalFunc_INOIsCode_C(32), 0);
  for (i32 mode : {0, 1, 2, 3, 4, 5}) {
    SCOPED_TRACE(mode);
    P()->mi_StartMode = mode;
    P()->mi_Requested = 0;
    AI_EvalFunc_MSGActivate_C(path_);
    for (int frame = 0; frame < 3; ++frame) RunOnTrack(path_, 0, IO_ScriptedPath_fn_Listen);
    EXPECT_TRUE(Box(path_).empty());
    EXPECT_EQ(P()->mi_Requested, 0);
    EXPECT_EQ(PathTrack(2), nullptr);
  }
  P()->mi_StartMode = 3;
  Send(path_, 110, 0);
  RunOnTrack(path_, 0, IO_ScriptedPath_fn_Listen);
  EXPECT_EQ(P()->mi_Requested, 1);
  EXPECT_EQ(PathTrack(2), Function(IO_SCRIPTEDPATH_C_KeyPlay));
}

// The first run starts the scene: the camera on the path and carried by it,
// the sequence counted, the lock-out raised, the skip lock at 1 s.
TEST_F(PathModel, TheFirstRunStartsTheScene) {
  GiveTracks();
  const MATH_tdst_Vector at{7.0f, 8.0f, 9.0f};
  AI_EvalFunc_OBJSetPosition_C(path_, &at);
  IO_ScriptedPath_Start(path_, nullptr);
  EXPECT_EQ(Play(), MOD_C_Done);
  EXPECT_EQ(P()->mi_Playing, 1);
  EXPECT_EQ(P()->mf_SkipLock, 1.0f);
  EXPECT_EQ(G()->mi_SequenceCount, 1);
  EXPECT_EQ(R()->mf_RewindBlockTime, 1.0f);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(camera_), path_);
  MATH_tdst_Vector cam{};
  AI_EvalFunc_OBJGetPosition_C(camera_, &cam);
  EXPECT_EQ(cam.x, 7.0f);
  EXPECT_EQ(cam.y, 8.0f);
  EXPECT_EQ(cam.z, 9.0f);
  EXPECT_FALSE(AI_EvalFunc_EVEAllTracksStopped_C(path_));
}

// No skip during the first second: the lock falls by the frame time, and the
// button only counts once it is 0.
TEST_F(PathModel, NoSkipDuringTheFirstSecond) {
  GiveTracks();
  P()->mi_SkipAllowed = 1;
  Started();
  const float locks[] = {0.7f, 0.4f, 0.1f, 0.0f};
  for (float lock : locks) {
    Press(0);
    Play(0.3f);
    EXPECT_NEAR(P()->mf_SkipLock, lock, 1e-6f);
    EXPECT_EQ(P()->mi_Playing, 1);
    EXPECT_EQ(P()->mi_Skipped, 0);
  }
  EXPECT_TRUE(calls_.Named("AI_EvalFunc_SNDPlay_C").empty());
  Press(0);
  Play(0.3f);
  EXPECT_EQ(calls_.Named("AI_EvalFunc_SNDPlay_C"),
            Strings{"AI_EvalFunc_SNDPlay_C " + W(path_) + " 2 " + std::to_string(IO_SCRIPTEDPATH_C_SkipSound)});
  EXPECT_EQ(P()->mi_Skipped, 1);
  EXPECT_EQ(P()->mi_Finished, 1);
  EXPECT_EQ(P()->mi_Playing, 0);
  EXPECT_TRUE(AI_EvalFunc_EVEAllTracksStopped_C(path_));
  // The end sequence ran: the sequence count is back and track 2 stopped.
  EXPECT_EQ(G()->mi_SequenceCount, 0);
  EXPECT_EQ(PathTrack(2), nullptr);
}

// Tracks that end in the frame finish the scene without the skip, even with
// the button pressed and the lock at 0.
TEST_F(PathModel, TracksEndingFinishWithoutTheSkip) {
  GiveTracks();
  P()->mi_SkipAllowed = 1;
  Started();
  P()->mf_SkipLock = 0.0f;
  StopTracks();
  Press(0);
  calls_.Clear();
  Play();
  EXPECT_EQ(P()->mi_Finished, 1);
  EXPECT_EQ(P()->mi_Skipped, 0);
  EXPECT_TRUE(calls_.Named("AI_EvalFunc_SNDPlay_C").empty());
  EXPECT_EQ(PathTrack(2), nullptr);
}

// Buttons 0 and 2 held skip only with the game state's debug switch (216),
// whatever mi_SkipAllowed says; button 0 pressed alone needs mi_SkipAllowed.
TEST_F(PathModel, WhoMaySkip) {
  const struct {
    i32 allowed, debug;
    bool both, pressed;
    i32 skipped;
  } cases[] = {{0, 1, true, false, 1}, {0, 0, true, false, 0}, {1, 0, true, false, 0}, {1, 0, false, true, 1},
               {0, 1, false, true, 0}, {1, 1, false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.allowed * 1000 + c.debug * 100 + c.both * 10 + c.pressed);
    if (path_->pst_Behaviour->pst_Events) EVE_FreeObjectEvents(path_);
    GiveTracks();
    P()->mi_Playing = P()->mi_Finished = P()->mi_Skipped = 0;
    P()->mi_SkipAllowed = c.allowed;
    MOD_SetInt(OtherVars(gameState_), 216, c.debug);
    MOD_SetInt(OtherVars(gameState_), 212, -1);  // a neighbour word, not the switch
    Started();
    P()->mf_SkipLock = 0.0f;
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    if (c.both) {
      Hold(0);
      Hold(2);
    }
    if (c.pressed) Press(0);
    Play();
    EXPECT_EQ(P()->mi_Skipped, c.skipped);
    EXPECT_EQ(P()->mi_Finished, c.skipped);
  }
}

// Without sound the music time reads 0.0: the scene waits for it at 0.9.
// With sound and no music the time factor stays 1.0.
TEST_F(PathModel, MusicFollowing) {
  GiveTracks();
  Started();
  Play();
  EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGetFactor_C(), 0.9f);
  EXPECT_EQ(P()->mf_TimeFactorTouched, 1.0f);
  StartSound();
  TrackState(0).f_Time = 0.5f;
  Play();
  EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGetFactor_C(), 1.0f);
  EXPECT_EQ(P()->mf_MusicSyncTime, AI_EvalFunc_EVEGetTime_C(path_));
  for (int i = 0; i < 5; ++i) Play();
  EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGetFactor_C(), 1.0f);
}

// A one-shot music plays behind the scene: while music time + the start
// time is at most the track time the scene runs at 0.9; once it is past,
// normal time with the mark taken, and the music is followed from then on;
// when the music stops the track time is the new start, the mark cleared.
TEST_F(PathModel, MusicFollowingAPlayingOneShot) {
  GiveTracks();
  StartSound();
  Started();
  ASSERT_NE(AI_EvalFunc_SNDMusicSetTrack_C(6, smalltest::kSoundA), -1);
  P()->mf_MusicSyncTime = 0.5f;
  TrackState(0).f_Time = 100.0f;
  Play();
  EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGetFactor_C(), 0.9f);
  EXPECT_EQ(P()->mf_TimeFactorTouched, 1.0f);
  EXPECT_EQ(P()->mf_MusicSyncTime, 0.5f);
  // The music has moved on (the tone lasts a second); a busy machine may be
  // slow to start it, so the wait is bounded by minutes.
  constexpr int kWaitMs = 120000;
  for (int i = 0; i < kWaitMs && AI_EvalFunc_SNDMusicGetOneShotTime_C() <= 0.0f; ++i) plat::SleepMs(1);
  ASSERT_GT(AI_EvalFunc_SNDMusicGetOneShotTime_C(), 0.0f);
  TrackState(0).f_Time = 0.5f;
  TIM_gf_SyncTime = -5.0f;
  Play();
  EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGetFactor_C(), 1.0f);
  EXPECT_EQ(P()->mf_MusicSyncTime, -1.0f);
  EXPECT_EQ(P()->mf_TimeFactorTouched, 1.0f);
  EXPECT_GE(TIM_gf_SyncTime, 0.0f);  // the mark taken
  TrackState(0).f_Time = 100.0f;
  Play();
  EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGetFactor_C(), 1.0f);
  EXPECT_EQ(P()->mf_MusicSyncTime, -1.0f);
  AI_EvalFunc_SNDMusicStop_C(6);
  for (int i = 0; i < kWaitMs && AI_EvalFunc_SNDMusicGetOneShotTime_C() >= 0.0f; ++i) plat::SleepMs(1);
  ASSERT_LT(AI_EvalFunc_SNDMusicGetOneShotTime_C(), 0.0f);
  AI_EvalFunc_TIMESetFactor_C(0.9f);
  TrackState(0).f_Time = 3.0f;
  Play();
  EXPECT_EQ(P()->mf_MusicSyncTime, 3.0f);
  EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGetFactor_C(), 1.0f);
  EXPECT_EQ(TIM_gf_SyncTime, 0.0f);  // the mark cleared
}

// The main actor with mi_HeroKeepsAction keeps the lent action but still
// takes the end placement; another actor gets its own action back.
TEST_F(PathModel, HeroKeepsActionButTakesItsEndPlacement) {
  for (i32 keeps : {1, 0}) {
    SCOPED_TRACE(keeps);
    OBJ_tdst_GameObject* main = Object(nullptr);
    OBJ_tdst_GameObject* kit = Object(nullptr);
    OBJ_tdst_GameObject* place = Loose();
    const MATH_tdst_Vector at{1.0f, 2.0f, 3.0f};
    AI_EvalFunc_OBJSetPosition_C(place, &at);
    Playing(main, 4);
    Playing(kit, 0);
    AI_EvalFunc_AISetActorSlot_C(main, 0);
    P()->ao_Actors[0].Set(main);
    P()->ao_ActionKits[0].Set(kit);
    P()->ai_FirstKitAction[0] = 6;
    P()->ao_EndPlacements[0].Set(place);
    P()->ai_VisibleAtEnd[0] = 1;
    P()->ai_ActiveAtEnd[0] = 1;
    P()->mi_HeroKeepsAction = keeps;
    IO_ScriptedPath_TakeActors(path_);
    EXPECT_EQ(P()->ai_SavedActions[0], 4);
    AI_EvalFunc_ACTSetAction_C(main, 6);
    IO_ScriptedPath_ReleaseActors(path_);
    EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(main), keeps ? 6 : 4);
    MATH_tdst_Vector now{};
    AI_EvalFunc_OBJGetPosition_C(main, &now);
    EXPECT_EQ(now.x, 1.0f);
    EXPECT_EQ(now.y, 2.0f);
    EXPECT_EQ(now.z, 3.0f);
  }
}

// The end of a scene: the notified object gets id 2 with its own type
// (variable 56) and mi_Skipped, end listeners their ids, the end broadcast
// carries the two flags, the save stores the played bits.
TEST_F(PathModel, TheEndTellsEveryone) {
  constexpr i32 kKey = 0x7A000005;
  GiveTracks();
  OBJ_tdst_GameObject* listener = Object(nullptr);
  AI_EvalFunc_MSGActivate_C(listener);
  P()->mk_owner = kKey;
  P()->ao_EndListeners[0].Set(listener);
  P()->ai_EndListenerIds[0] = 110;
  P()->mi_SkipMode = 3;
  IO_ScriptedPath_Start(path_, notified_);
  Play();
  Box(notified_);
  StopTracks();
  Play();
  const std::vector<AI_tdst_Message> box = Box(notified_);
  ASSERT_FALSE(box.empty());
  EXPECT_EQ(box.back().i_Id, 2);
  EXPECT_EQ(box.back().i_Type, 77);
  EXPECT_EQ(box.back().i_Value, 0);
  const std::vector<AI_tdst_Message> heard = Box(listener);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].i_Id, 110);
  // Played, toggled, and still requested (the end does not clear the request).
  EXPECT_EQ(Saved(kKey), 0x007);
  EXPECT_EQ(P()->mi_SkipAllowed, 1);
  EXPECT_EQ(PathTrack(2), nullptr);
}

// The start broadcast (7/2) carries mi_BroadcastValue; the end broadcast
// (7/3) bit 0 when that value is not 0 and bit 1 when the hero keeps its
// action. Both reach every object of the worlds that listens.
TEST_F(PathModel, TheBroadcastsCarryTheFlags) {
  const TAB_tdst_Table savedTable = WOR_gst_WorldTable;
  WOR_gst_WorldTable = TAB_tdst_Table{};
  TAB_KeyTable_Create(&WOR_gst_WorldTable, 4, 1.0f);
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(World()), 0);
  OBJ_tdst_GameObject* hearer = Object(nullptr);
  AI_EvalFunc_MSGActivate_C(hearer);
  auto heard = [&](i32 type) {
    std::vector<i32> values;
    for (const AI_tdst_Message& m : Box(hearer))
      if (m.i_Id == 7 && m.i_Type == type) values.push_back(m.i_Value);
    return values;
  };
  const struct {
    i32 value, keeps, end;
  } cases[] = {{0, 0, 0}, {5, 0, 1}, {0, 1, 2}, {-3, 7, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value * 10 + c.keeps);
    if (path_->pst_Behaviour->pst_Events) EVE_FreeObjectEvents(path_);
    GiveTracks();
    P()->mi_Playing = P()->mi_Finished = 0;
    P()->mi_BroadcastValue = c.value;
    P()->mi_HeroKeepsAction = c.keeps;
    Box(hearer);
    Started();
    EXPECT_EQ(heard(2), std::vector<i32>{c.value});
    StopTracks();
    Play();
    EXPECT_EQ(heard(3), std::vector<i32>{c.end});
  }
  TAB_Table_Destroy(&WOR_gst_WorldTable);
  WOR_gst_WorldTable = savedTable;
}

// The path object goes away while playing: the save, the tracks back to
// their start, track 2 stopped; the camera is ended with flag 224.
TEST_F(PathModel, RemovalWhilePlayingAborts) {
  GiveTracks();
  Started();
  MOD_SetInt(OtherVars(gameState_), 224, 1);
  M()->mo_ScriptedObject.Set(path_);
  RunOnTrack(path_, 3, IO_ScriptedPath_fn_OnRemove);
  EXPECT_EQ(P()->mi_Skipped, 1);
  EXPECT_EQ(P()->mi_Playing, 1);
  EXPECT_EQ(PathTrack(2), nullptr);
}

}  // namespace

}  // namespace scripted_path_test
