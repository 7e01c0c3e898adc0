// The shot trigger at work beside the real camera, zones and paths: the
// trigger message and the senders it ignores, the start in the look view,
// the viewpoint shot that needs a previous zone, the end of the shot with
// its release delay, the uses and the rewind lock-out, and the world frozen
// meanwhile.
#include <string>
#include <vector>

#include "ai/library/ai_msg.h"
#include "ai/library/ai_world.h"
#include "models/camera/camera_frame_world.h"
#include "engine/obj/obj.h"
#include "effects/gfx/gfx_effect.h"
#include "gfx/gdi/gdi.h"
#include "models/camera/shot_trigger/shot_trigger.h"

namespace camera_shot_trigger_run_test {

namespace {

using camframe::Strings;
using camframe::V;

constexpr u32 kTriggerModel = 0x6E000240u, kTriggerVars = 0x6E000241u, kTriggerInstance = 0x6E000242u;
constexpr u32 kIgnoredSenderModel = 0x057ccbb2u, kObjectTriggerModel = 0x32000854u;
constexpr i32 kStage1 = 300, kStage2 = 301;
constexpr V kZero{0, 0, 0};

class ShotTriggerRun : public camframe::CameraFrameWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    CameraFrameWorld::AddFiles(b);
    aitool::Vars vars;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(CAM_gst_ShotTriggerModel, {}), &vars, &error)) << error;
    b.AddFile(kTriggerVars, aitool::VarsFile(vars));
    b.AddFile(kTriggerModel, aitool::ModelFile({{kTriggerVars, ".ova"}}));
    b.AddFile(kTriggerInstance, aitool::InstanceFile(kTriggerModel, 0));
    for (u32 k : {CAM_C_ZoneModelKey, kIgnoredSenderModel, kObjectTriggerModel}) b.AddFile(k, {0, 0, 0, 0});
  }
  void SetUp() override {
    CameraFrameWorld::SetUp();
    AI_tdst_Instance* instance = AI_LoadUniverseInstance(kTriggerInstance);
    ASSERT_NE(instance, nullptr);
    trigger_ = Object(instance);
    // The zones run the zone model; the object a path notifies stands for a
    // sender whose triggers are ignored; the game-state object for an object
    // that triggers the slow-motion sequence.
    LOA_AddAddress(BIG_KeyToPos(CAM_C_ZoneModelKey), InstanceOf(zones_[0])->pst_Model.get());
    LOA_AddAddress(BIG_KeyToPos(kIgnoredSenderModel), InstanceOf(notified_)->pst_Model.get());
    LOA_AddAddress(BIG_KeyToPos(kObjectTriggerModel), InstanceOf(paths_[0])->pst_Model.get());
    WOR_gi_LoadCounter = FreshLoadCounter();
    AI_EvalFunc_MSGActivate_C(trigger_);
    T()->mi_UsesLeft = 2;
    T()->mi_Stage1Key = kStage1;
    T()->mi_Stage2Key = kStage2;
    T()->mk_owner = -1;
    T()->mo_ShotObject.Set(zones_[1]);
    sender_ = Loose();
    ENG_gf_GameTime = 50.0f;
    calls_.Clear();
  }
  CAM_ShotTrigger_tdst_Vars* T() { return CAM_ShotTrigger_Vars(InstanceOf(trigger_)); }
  AI_tdst_Function* Track() { return InstanceOf(trigger_)->apst_Tracks[1].get(); }
  void SetTrack(u32 key) { InstanceOf(trigger_)->apst_Tracks[1] = Function(key); }
  void Run() { RunOn(trigger_, 1, CAM_ShotTrigger_Run); }
  void Sequence() { RunOn(trigger_, 1, CAM_ShotTrigger_Sequence); }
  void Trigger(i32 key, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* about = nullptr) {
    AI_EvalFunc_MSGSendFull_C(trigger_, key, from, about, &kZero, &kZero, 0.0f, 0.0f, 0, 0);
  }
  // A shot running, waiting for the second-stage trigger.
  void Running() {
    T()->mi_State = 1;
    SetTrack(CAM_C_KeyShotTriggerRun);
  }
  Strings Named(const std::string& name) { return calls_.Named(name); }
  // The white screen fade (colour, in, hold, out) taken out of the world's
  // fixed effects; an empty string without one.
  std::string TakeFade() {
    GFX_tdst_Effect** list = &World()->pst_GFXFixedList;
    GFX_tdst_Effect* fade = GFX_GetEffect(list, kScreenFade);
    if (!fade) return "";
    const std::string out = std::to_string(GFX_GetIntParam(*list, kScreenFade, 25100)) + " " +
                            std::to_string(GFX_GetFloatParam(*list, kScreenFade, 25000)) + " " +
                            std::to_string(GFX_GetFloatParam(*list, kScreenFade, 25001)) + " " +
                            std::to_string(GFX_GetFloatParam(*list, kScreenFade, 25002));
    GFX_Destroy(list, fade);
    return out;
  }
  static constexpr u16 kScreenFade = 1023;
  OBJ_tdst_GameObject* trigger_ = nullptr;
  OBJ_tdst_GameObject* sender_ = nullptr;
};

// A trigger of the key from a sender running the ignored model finds
// nothing and leaves the messages under it in the box; the next reading
// finds the trigger below.
TEST_F(ShotTriggerRun, AnIgnoredSenderLeavesTheRestOfTheBox) {
  Trigger(kStage1, sender_);
  Trigger(kStage1, notified_);
  i32 found = -1;
  CAM_ShotTrigger_WaitForTrigger(trigger_, &found, kStage1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(trigger_), 1);
  EXPECT_EQ(T()->mo_TriggerSender.Get(), notified_);
  CAM_ShotTrigger_WaitForTrigger(trigger_, &found, kStage1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(T()->mo_TriggerSender.Get(), sender_);
  EXPECT_EQ(T()->mi_TriggerFromObject, 0);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(trigger_), 0);
}

// The kinds of trigger message: the key itself (from an object of the
// slow-motion model or not), an id-213 message of the key above the
// threshold, and the id-2 message that only notes its value.
TEST_F(ShotTriggerRun, TheTriggerMessagesOfTheKey) {
  T()->mf_MinTriggerValue = 0.5f;
  const struct {
    const char* what;
    i32 id, type;
    float value;
    bool aboutTrigger;
    i32 found, fromObject;
  } cases[] = {{"key", kStage1, 0, 0, false, 1, 0},        {"key from object", kStage1, 0, 0, true, 1, 1},
               {"213 above", 213, kStage1, 0.5f, false, 1, 0}, {"213 below", 213, kStage1, 0.4f, false, 0, 9},
               {"213 other key", 213, kStage2, 1.0f, false, 0, 9}, {"other id", 55, kStage1, 1.0f, false, 0, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    T()->mi_TriggerFromObject = 9;
    AI_EvalFunc_MSGSendFull_C(trigger_, c.id, sender_, c.aboutTrigger ? paths_[1] : nullptr, &kZero, &kZero,
                              c.value, 0.0f, c.type, 0);
    i32 found = -1;
    CAM_ShotTrigger_WaitForTrigger(trigger_, &found, kStage1);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(T()->mi_TriggerFromObject, c.fromObject);
  }
  AI_EvalFunc_MSGSendFull_C(trigger_, 2, sender_, nullptr, &kZero, &kZero, 0.0f, 0.0f, kStage1, 7);
  i32 found = -1;
  CAM_ShotTrigger_WaitForTrigger(trigger_, &found, kStage1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(T()->mi_Stage2Value, 7);
}

// A start while the camera is in its look view flashes white with the sound
// and drops the delayed start; elsewhere neither.
TEST_F(ShotTriggerRun, AStartInTheLookViewFlashesAndDropsTheDelay) {
  const struct {
    i32 viewMode;
    bool flash;
  } cases[] = {{CAM_C_ViewLook, true}, {CAM_C_ViewNormal, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewMode);
    calls_.Clear();
    T()->mi_State = 0;
    SetTrack(CAM_C_KeyShotTriggerRun);
    C()->mi_ViewMode = c.viewMode;
    C()->mo_PreviousZone.Set(zones_[2]);
    T()->mf_DelayedStart = 1.5f;
    Trigger(kStage1, sender_);
    Run();
    const Strings sounds = Named("CAM_ShotTrigger_Sound");
    EXPECT_EQ(sounds.size(), c.flash ? 1u : 0u);
    if (c.flash) {
      EXPECT_NE(sounds[0].find("f006009c"), std::string::npos);
    }
    EXPECT_EQ(TakeFade(), c.flash ? "16777215 0.000000 0.200000 0.300000" : "");
    EXPECT_EQ(T()->mf_DelayedStart, c.flash ? 0.0f : 1.5f);
    // With the delay kept and a previous zone the delayed path is taken.
    EXPECT_EQ(T()->mi_State, c.flash ? 1 : 2);
    EXPECT_EQ(Track(), Function(c.flash ? CAM_C_KeyShotTriggerStart : CAM_C_KeyShotTriggerSequence));
  }
}

// A viewpoint shot needs a previous zone: without one the shot object is
// activated as for a plain zone shot.
TEST_F(ShotTriggerRun, AViewpointShotWithoutAPreviousZoneActivatesTheShotObject) {
  const struct {
    bool previous;
    i32 state;
    u32 track;
  } cases[] = {{false, 1, CAM_C_KeyShotTriggerStart}, {true, 4, CAM_C_KeyShotTriggerSequence}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.previous);
    T()->mi_State = 0;
    T()->mi_ShotType = 1;
    T()->mf_ShotDuration = 2.0f;
    SetTrack(CAM_C_KeyShotTriggerRun);
    if (c.previous)
      C()->mo_PreviousZone.Set(zones_[2]);
    else
      C()->mo_PreviousZone.ul_Word = 0;
    // A trigger of zone flags 1 gives the zone it activates the cut display.
    T()->mi_ZoneFlags = 1;
    Z(1)->mi_CutDisplayEffect = 0;
    Trigger(kStage1, sender_);
    Run();
    EXPECT_EQ(T()->mi_State, c.state);
    EXPECT_EQ(Track(), Function(c.track));
    EXPECT_EQ(Z(1)->mi_CutDisplayEffect, c.previous ? 0 : 1);
    if (c.previous) {
      EXPECT_FLOAT_EQ(T()->mf_StartTime, 50.0f);
    }
  }
}

// The second-stage trigger ends the shot: at once with a release delay of
// 0.001 or less, through the timed release state above it. Every end counts
// a use (never below 0, a negative count never runs out), gives the camera
// a fresh placement and raises the rewind lock-out to 0.25.
TEST_F(ShotTriggerRun, TheSecondTriggerEndsTheShot) {
  const struct {
    float releaseDelay;
    i32 uses, usesAfter;
  } cases[] = {{0.001f, 2, 1}, {0.0f, 1, 0}, {0.0f, 0, 0}, {0.0f, -1, -1}, {0.002f, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.releaseDelay) + " " + std::to_string(c.uses));
    calls_.Clear();
    Running();
    T()->mf_ReleaseDelay = c.releaseDelay;
    T()->mi_UsesLeft = c.uses;
    C()->mi_FreeReset = 0;
    Trigger(kStage2, sender_);
    Run();
    EXPECT_EQ(C()->mi_FreeReset, 1);
    if (c.releaseDelay > 0.001f) {
      EXPECT_EQ(T()->mi_State, 3);
      EXPECT_EQ(Track(), Function(CAM_C_KeyShotTriggerSequence));
      EXPECT_TRUE(Named("VCR_Control_RaiseAvailableTime").empty());
      ENG_gf_GameTime += 0.001f;
      Sequence();
      EXPECT_EQ(T()->mi_State, 3);
      ENG_gf_GameTime += 0.01f;
      Sequence();
    }
    EXPECT_EQ(T()->mi_State, 0);
    EXPECT_EQ(Track(), Function(CAM_C_KeyShotTriggerStart));
    EXPECT_EQ(T()->mi_UsesLeft, c.usesAfter);
    const Strings raised = Named("VCR_Control_RaiseAvailableTime");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NE(raised[0].find(" " + W(rewind_) + " 0.25"), std::string::npos) << raised[0];
  }
}

// A second-stage shot runs for its duration with the bars, then ends the
// same way.
TEST_F(ShotTriggerRun, ASecondStageShotEndsAfterItsDuration) {
  // The display whose script value holds the bars.
  GDI_tdst_DisplayData display{};
  GDI_tdst_DisplayData* saved = GDI_gpst_CurrentDisplayData;
  GDI_gpst_CurrentDisplayData = &display;
  Running();
  T()->mi_Stage2Shot = 1;
  T()->mf_Stage2ShotDuration = 1.0f;
  Trigger(kStage2, sender_);
  Run();
  EXPECT_EQ(T()->mi_State, 6);
  EXPECT_EQ(Track(), Function(CAM_C_KeyShotTriggerSequence));
  ENG_gf_GameTime = 50.5f;
  Sequence();
  EXPECT_FLOAT_EQ(AI_EvalFunc_WORGetDisplayFloat_C(), 0.13964f);
  ENG_gf_GameTime = 51.0f;
  Sequence();
  EXPECT_EQ(T()->mi_State, 0);
  EXPECT_EQ(T()->mi_UsesLeft, 1);
  EXPECT_EQ(AI_EvalFunc_WORGetDisplayFloat_C(), 0.0f);
  EXPECT_EQ(Track(), Function(CAM_C_KeyShotTriggerStart));
  EXPECT_EQ(Named("VCR_Control_RaiseAvailableTime").size(), 1u);
  GDI_gpst_CurrentDisplayData = saved;
}

// A trigger whose message is about an object of the slow-motion model waits
// while the camera plays its flash moment, then 2 s later (1 s after the
// wait, which counts 3 s back) ends the camera's slow motion and activates
// the shot object.
TEST_F(ShotTriggerRun, AnObjectTriggerWaitsForTheFlashMomentThenActivates) {
  SetTrack(CAM_C_KeyShotTriggerRun);
  T()->mi_ZoneFlags = 1;
  Z(1)->mi_CutDisplayEffect = 0;
  AI_EvalFunc_MSGActivate_C(camera_);
  AI_EvalFunc_MSGClearAll_C(camera_);
  C()->mi_EventPending = 1;
  C()->mi_PendingEvent = 8;
  Trigger(kStage1, sender_, paths_[1]);
  Run();
  EXPECT_EQ(T()->mi_State, 7);
  EXPECT_EQ(Track(), Function(CAM_C_KeyShotTriggerSequence));
  Sequence();
  EXPECT_EQ(T()->mi_State, 7);
  C()->mi_EventPending = 0;
  Sequence();
  EXPECT_EQ(T()->mi_State, 5);
  EXPECT_FLOAT_EQ(T()->mf_StateTime, 47.0f);
  ENG_gf_GameTime = 48.75f;
  Sequence();
  EXPECT_EQ(T()->mi_State, 5);
  ENG_gf_GameTime = 49.0f;
  Sequence();
  EXPECT_EQ(T()->mi_State, 1);
  EXPECT_EQ(Track(), Function(CAM_C_KeyShotTriggerStart));
  EXPECT_EQ(Z(1)->mi_CutDisplayEffect, 1);
  bool ended = false;
  for (const AI_tdst_Message& m : Box(camera_)) ended = ended || m.i_Id == 118;
  EXPECT_TRUE(ended);
}

// The delayed path (a previous zone and a delayed start): the bars while it
// waits when asked, then the shot object activated, the box emptied and the
// run waiting for the second stage.
TEST_F(ShotTriggerRun, TheDelayedStartActivatesTheShotObjectLater) {
  GDI_tdst_DisplayData display{};
  GDI_tdst_DisplayData* saved = GDI_gpst_CurrentDisplayData;
  GDI_gpst_CurrentDisplayData = &display;
  SetTrack(CAM_C_KeyShotTriggerRun);
  C()->mo_PreviousZone.Set(zones_[2]);
  T()->mf_DelayedStart = 1.0f;
  T()->mi_BarsOnDelay = 1;
  T()->mi_ZoneFlags = 1;
  Z(1)->mi_CutDisplayEffect = 0;
  Trigger(kStage1, sender_);
  Run();
  EXPECT_EQ(T()->mi_State, 2);
  EXPECT_FLOAT_EQ(AI_EvalFunc_WORGetDisplayFloat_C(), 0.13964f);
  ENG_gf_GameTime = 50.75f;
  Sequence();
  EXPECT_EQ(Z(1)->mi_CutDisplayEffect, 0);
  Trigger(99, sender_);
  ENG_gf_GameTime = 51.0f;
  Sequence();
  EXPECT_EQ(Z(1)->mi_CutDisplayEffect, 1);
  EXPECT_EQ(T()->mi_State, 1);
  EXPECT_EQ(Track(), Function(CAM_C_KeyShotTriggerRun));
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(trigger_), 0);
  GDI_gpst_CurrentDisplayData = saved;
}

// A first-stage delay holds the start until it has passed.
TEST_F(ShotTriggerRun, TheFirstDelayHoldsTheStart) {
  T()->mf_Delay1 = 1.0f;
  SetTrack(CAM_C_KeyShotTriggerRun);
  Trigger(kStage1, sender_);
  Run();
  EXPECT_EQ(T()->mi_State, 0);
  EXPECT_EQ(T()->mi_Delay1State, 1);
  EXPECT_EQ(T()->mi_DelayRunning, 1);
  ENG_gf_GameTime = 51.0f;
  Run();
  EXPECT_EQ(T()->mi_State, 0);
  ENG_gf_GameTime = 51.25f;
  Run();
  EXPECT_EQ(T()->mi_State, 1);
  EXPECT_EQ(T()->mi_Delay1State, 0);
  EXPECT_EQ(T()->mi_DelayRunning, 0);
}

// The freeze deactivates world 0's objects of identity flags 32, then 2,
// and lets the shot's own objects run on: the trigger, the shot object, the
// manager, the camera, the listed objects and the actor of slot 1.
TEST_F(ShotTriggerRun, TheFreezeKeepsTheShotsObjectsRunning) {
  OBJ_tdst_GameObject* listed = Loose();
  OBJ_tdst_GameObject* companion = Loose();
  OBJ_tdst_GameObject* other = Loose();
  T()->mo_ResumeObjects[3].Set(listed);
  OBJ_tdst_GameObject* savedSpecial = OBJ_gpst_SpecialActor;
  OBJ_gpst_SpecialActor = companion;
  const std::vector<OBJ_tdst_GameObject*> kept = {trigger_, zones_[1], manager_, camera_, listed, companion};
  for (OBJ_tdst_GameObject* o : kept) o->ul_StatusFlags |= OBJ_C_StatusFlag_TempDeactivated;
  other->ul_StatusFlags |= OBJ_C_StatusFlag_TempDeactivated;
  CAM_ShotTrigger_FreezeWorld(trigger_);
  OBJ_gpst_SpecialActor = savedSpecial;
  EXPECT_EQ(Named("CAM_ShotTrigger_Deactivate"), (Strings{"CAM_ShotTrigger_Deactivate 32", "CAM_ShotTrigger_Deactivate 2"}));
  for (OBJ_tdst_GameObject* o : kept) EXPECT_FALSE(o->ul_StatusFlags & OBJ_C_StatusFlag_TempDeactivated) << W(o);
  EXPECT_TRUE(other->ul_StatusFlags & OBJ_C_StatusFlag_TempDeactivated);
}

// A start in combat with the freeze asked freezes the world; the end of the
// shot reactivates it.
TEST_F(ShotTriggerRun, AShotInCombatFreezesTheWorldUntilItsEnd) {
  T()->mi_FreezeInCombat = 1;
  SetTrack(CAM_C_KeyShotTriggerRun);
  InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyCombat);
  Trigger(kStage1, sender_);
  Run();
  EXPECT_EQ(T()->mi_WorldFrozen, 1);
  EXPECT_EQ(Named("CAM_ShotTrigger_FreezeWorld").size(), 1u);
  Trigger(kStage2, sender_);
  Run();
  EXPECT_EQ(Named("CAM_ShotTrigger_ReactivateWorld").size(), 1u);
}

// The uses are saved under the owner key by the idle routine and on a save
// request, and come back from there.
TEST_F(ShotTriggerRun, TheUsesAreSavedUnderTheOwnerKey) {
  constexpr u32 kOwner = 0x7C000011u;
  T()->mk_owner = static_cast<i32>(kOwner);
  T()->mi_UsesLeft = 4;
  RunOn(trigger_, 1, CAM_ShotTrigger_Idle);
  T()->mi_UsesLeft = 0;
  CAM_ShotTrigger_RestoreSavedUses(trigger_);
  EXPECT_EQ(T()->mi_UsesLeft, 4);
  T()->mi_UsesLeft = 3;
  Send(trigger_, 9, 0);
  Send(trigger_, 7, 1);
  RunOn(trigger_, 1, CAM_ShotTrigger_OnSaveMessage);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(trigger_), 0);
  T()->mi_UsesLeft = 1;
  CAM_ShotTrigger_RestoreSavedUses(trigger_);
  EXPECT_EQ(T()->mi_UsesLeft, 3);
  // The owner-key check restores them as well.
  T()->mi_UsesLeft = 1;
  RunOn(trigger_, 1, CAM_ShotTrigger_CheckOwnerKey);
  EXPECT_EQ(T()->mi_UsesLeft, 3);
  // Without an owner key nothing is saved: the record keeps its count.
  T()->mk_owner = -1;
  T()->mi_UsesLeft = 9;
  RunOn(trigger_, 1, CAM_ShotTrigger_Idle);
  T()->mk_owner = static_cast<i32>(kOwner);
  CAM_ShotTrigger_RestoreSavedUses(trigger_);
  EXPECT_EQ(T()->mi_UsesLeft, 3);
}

}  // namespace

}  // namespace camera_shot_trigger_run_test
