// The mechanical traps: set-up by kind, saving and restoring, removal, the
// activation cycle over frames (triggers, stops, the blade wall's side, the
// kinds that end their own rounds), the sliding part's travel, and the hits
// (the hero's distance gate, the trap's zone before its parts, the hit
// memory, the packed hit message, grabbing and releasing victims).
#include <cmath>

#include "ai/interp/ai_factory.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "base/clock/engine_clock.h"
#include "engine/ani/ani.h"
#include "collision/col/col_pass.h"
#include "models/mechanisms/io_traps/io_traps.h"
#include "models/runtime/small_model_world.h"

namespace io_traps_test {

namespace {

using V = MATH_tdst_Vector;
using Strings = std::vector<std::string>;
inline u32 U(i32 v) { return static_cast<u32>(v); }
inline u32 F(float f) { return aitool::FloatWord(f); }
inline std::string W(const void* o) { return std::to_string(plat::PtrToWord(o)); }

constexpr u32 kHeroKey = 0xCC000431u;
constexpr u32 kTemplates[] = {0x32001D1Eu, 0x32001D17u, 0x32001D29u, 0x32001D1Bu, 0x3200317Eu, 0x32001D26u,
                              0x87004B5Du, 0x87004B61u, 0x87004B68u, 0x87004B6Bu};
constexpr float kDt = 0.05f;

class Trap : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    savedDt_ = ENG_gf_FrameTime;
    ENG_gf_GameTime = 10.0f;
    ENG_gf_FrameTime = kDt;
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
    for (u32 k : kTemplates) extraFiles_.push_back({k, {0, 0, 0, 0}});
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    ENG_gf_GameTime = savedTime_;
    ENG_gf_FrameTime = savedDt_;
    SmallModelWorld::TearDown();
  }

  // The trap (the fixture's object) with the tracks given by key, a hero
  // object at `heroAt` under the hero's key, and template objects.
  void LoadTrap(const std::map<std::string, std::vector<u32>>& initial, const u32 (&tracks)[5] = {0, 0, 0, 0, 0},
                V heroAt = {0.0f, 0.0f, 0.0f}) {
    std::map<std::string, std::vector<u32>> all = {{"mk_owner", {U(-1)}}, {"mi_FrameCount", {8}}};
    for (const auto& [k, w] : initial) all[k] = w;
    LoadModel(IOTRAPS_gst_Model, all,
              {{IOTRAPS_C_HandleMessagesKey, MOD_Native<IO_Traps_HandleMessages>},
               {IOTRAPS_C_SetUpKindKey, MOD_Native<IO_Traps_SetUpKind>},
               {IOTRAPS_C_ActivePhaseKey, MOD_Native<IO_Traps_ActivePhase>},
               {IOTRAPS_C_DestroyKey, MOD_Native<IO_Traps_Destroy>},
               {IOTRAPS_C_ResetKey, MOD_Native<IO_Traps_Reset>},
               {IOTRAPS_C_StartKey, MOD_Native<IO_Traps_Start>},
               {IOTRAPS_C_StartPhaseKey, MOD_Native<IO_Traps_StartPhase>},
               {IOTRAPS_C_EndPhaseKey, MOD_Native<IO_Traps_EndPhase>},
               {IOTRAPS_C_SyncFrameKey, MOD_Native<IO_Traps_SyncFrame>},
               {IOTRAPS_C_SaveKey, MOD_Native<IO_Traps_Save>}},
              tracks);
    trap_ = hero_;
    heroObject_ = Object(nullptr);
    heroObject_->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    Place(heroObject_, heroAt);
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), heroObject_);
    for (u32 k : kTemplates) {
      OBJ_tdst_GameObject* t = Object(nullptr);
      t->ul_StatusFlags &= ~modtest::kActiveInWorld;
      LOA_AddAddress(BIG_KeyToPos(k), t);
      templates_[k] = t;
    }
  }
  void Frames(i32 n) {
    for (i32 i = 0; i < n; ++i) {
      ENG_gf_GameTime += kDt;
      Step();
    }
  }
  // Frames until the condition holds (at most `bound`); the frames run.
  template <class C>
  i32 FramesUntil(C&& condition, i32 bound = 20000) {
    i32 n = 0;
    while (!condition() && n < bound) {
      Frames(1);
      ++n;
    }
    return n;
  }
  u8* Vars() { return Instance()->pc_VarsBuffer.get(); }
  i32 Int(u32 at) { return MOD_GetInt(Vars(), at); }
  float Float(u32 at) { return MOD_GetFloat(Vars(), at); }
  void SetInt(u32 at, i32 v) { MOD_SetInt(Vars(), at, v); }
  void SetFloat(u32 at, float v) { MOD_SetFloat(Vars(), at, v); }
  u32 Word(u32 at) { return MOD_GetObjectWord(Vars(), at); }
  static u32 At(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }
  static V Pos(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o)->T; }
  static void Place(OBJ_tdst_GameObject* o, V at) {
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    AI_EvalFunc_COLSetZDEMatrixPos_C(o, &at);
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  Strings Errors() {
    Strings out = calls_.Named("AIC_ReportError");
    calls_.Clear();
    return out;
  }
  std::string Error(const std::string& text) { return "AIC_ReportError " + text + " " + W(trap_); }

  // Zones 2 and 3 of the object are its one sphere zone (radius 0.5).
  static void HitZones(OBJ_tdst_GameObject* o) {
    COL_tdst_ZoneSet* set = COL_GetZoneSet(o);
    set->pst_Model->puc_NumberTable[2] = 0;
    set->pst_Model->puc_NumberTable[3] = 0;
    set->pst_Model->dst_Zones[0].uc_Flags = 0xFF;
  }
  // An actor that a trap may hit: user flag 0x2, zone-2 tag 1, at the place.
  OBJ_tdst_GameObject* Victim(V at) {
    OBJ_tdst_GameObject* a = Object(nullptr);
    a->ul_StatusFlags |= OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Ready;
    HitZones(a);
    AI_EvalFunc_OBJSetUserFlags_C(a, 0x2, 0);
    AI_EvalFunc_COLZDESetTag_C(a, 2, 1);
    Place(a, at);
    return a;
  }
  // The hit messages in the actor's box (id 1), oldest first, taken out.
  std::vector<AI_tdst_Message> Hits(OBJ_tdst_GameObject* a) {
    std::vector<AI_tdst_Message> out;
    for (const AI_tdst_Message& m : Box(a))
      if (m.i_Id == 1) out.push_back(m);
    return out;
  }

  float savedTime_ = 0.0f, savedDt_ = 0.0f;
  WOR_tdst_World* savedWorld_ = nullptr;
  OBJ_tdst_GameObject* trap_ = nullptr;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
  std::map<u32, OBJ_tdst_GameObject*> templates_;
};

// ---------------------------------------------------------------------------
// Set-up

TEST_F(Trap, SetUpWaitsForItsThirdRunAndTurnsKind12IntoABladeWall) {
  LoadTrap({{"mi_TrapKind", {12}}, {"mi_FrameCount", {0}}, {"mi_StartTriggered", {1}}},
           {0, 0, 0, 0, IOTRAPS_C_SetUpKindKey});
  Frames(2);
  EXPECT_EQ(Int(IOTRAPS_C_TrapKind), 12);
  EXPECT_EQ(Int(IOTRAPS_C_FrameCount), 2);
  EXPECT_NE(Track(4), nullptr);
  calls_.Clear();
  Frames(1);
  EXPECT_EQ(Int(IOTRAPS_C_TrapKind), 6);
  EXPECT_EQ(Int(IOTRAPS_C_HitType), 4);
  EXPECT_EQ(Word(IOTRAPS_C_TriggerActor), plat::PtrToWord(heroObject_));
  EXPECT_EQ(Track(4), nullptr);
  // The trap has no skeleton: both parts (channels 10 and 20) are asked for
  // and neither is made.
  const Strings errors = calls_.Named("AIC_ReportError Invalid WEAPON CHANNEL to attach the weapon to");
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(Word(At(IOTRAPS_C_Parts, 0)), 0u);
  EXPECT_EQ(Word(At(IOTRAPS_C_Parts, 2)), 0u);
  EXPECT_EQ(Int(IOTRAPS_C_Armed), 0);
}

TEST_F(Trap, PartsAndEffectObjectsThatExistAreNotMadeAgain) {
  LoadTrap({{"mi_TrapKind", {5}}, {"mi_FrameCount", {2}}}, {0, 0, 0, 0, IOTRAPS_C_SetUpKindKey});
  OBJ_tdst_GameObject* kept = Object(nullptr);
  MOD_SetObjectWord(Vars(), IOTRAPS_C_Effect2, plat::PtrToWord(kept));
  Frames(1);
  EXPECT_EQ(Int(IOTRAPS_C_HitType), 6);
  EXPECT_EQ(Word(IOTRAPS_C_Effect2), plat::PtrToWord(kept));
  const u32 e1 = Word(IOTRAPS_C_Effect1), e3 = Word(IOTRAPS_C_Effect3);
  EXPECT_NE(e1, 0u);
  EXPECT_NE(e3, 0u);
  EXPECT_NE(e1, plat::PtrToWord(templates_[0x87004B5Du]));
  // The copies are children of the trap, off.
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(plat::WordToPtr<OBJ_tdst_GameObject>(e1)), trap_);
  EXPECT_EQ(Int(IOTRAPS_C_EffectsOff), 1);
  EXPECT_EQ(Int(IOTRAPS_C_EffectsOffApplied), 1);
  // A second set-up keeps every one.
  Instance()->apst_Tracks[4] = Function(IOTRAPS_C_SetUpKindKey);
  Frames(1);
  EXPECT_EQ(Word(IOTRAPS_C_Effect1), e1);
  EXPECT_EQ(Word(IOTRAPS_C_Effect3), e3);
  // A kind-3 trap with a part in slot 0 asks only for the part of slot 2.
  LoadTrap({{"mi_TrapKind", {3}}, {"mi_FrameCount", {2}}}, {0, 0, 0, 0, IOTRAPS_C_SetUpKindKey});
  MOD_SetObjectWord(Vars(), At(IOTRAPS_C_Parts, 0), plat::PtrToWord(kept));
  calls_.Clear();
  Frames(1);
  EXPECT_EQ(calls_.Named("AIC_ReportError Invalid WEAPON CHANNEL to attach the weapon to").size(), 1u);
  EXPECT_EQ(Word(At(IOTRAPS_C_Parts, 0)), plat::PtrToWord(kept));
}

TEST_F(Trap, AnUnknownKindIsReportedAndGetsNothing) {
  LoadTrap({{"mi_TrapKind", {7}}, {"mi_FrameCount", {2}}, {"mi_HitType", {99}}}, {0, 0, 0, 0, IOTRAPS_C_SetUpKindKey});
  Frames(1);
  EXPECT_EQ(Int(IOTRAPS_C_HitType), 99);
  EXPECT_EQ(Track(4), nullptr);
}

// ---------------------------------------------------------------------------
// Saving, restoring, removal

TEST_F(Trap, SavingStoresTheStateOrZeroWithAStopPending) {
  LoadTrap({{"mk_owner", {0x5151}}});
  struct Case {
    i32 state, stop, stored;
  } cases[] = {{5, 0, 5}, {5, 1, 0}, {0, 0, 0}, {9, 1, 0}};
  for (const Case& c : cases) {
    SetInt(IOTRAPS_C_State, c.state);
    SetInt(IOTRAPS_C_StopRequested, c.stop);
    IO_Traps_fn_SaveState(trap_);
    MOD_ProcFrame frame(trap_);
    ASSERT_TRUE(AI_EvalFunc_FACTFind_C(0x5151));
    EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), c.stored) << c.state << " " << c.stop;
  }
  // Without an owner key: the report, nothing stored.
  AI_FactoryReset(1);
  SetInt(IOTRAPS_C_Owner, -1);
  calls_.Clear();
  IO_Traps_fn_SaveState(trap_);
  EXPECT_EQ(Errors(), Strings{Error("IO Traps: The owner key is not set for this object")});
}

// Any saved value but 0 restarts the cycle (the value is not restored);
// 0 restores idle. One load (a model loaded again gets new function
// records); before each case the trap is idle again and its start goes back on track 0. The long
// start delay holds a triggered trap in state 1.
TEST_F(Trap, ARestoredRunningStateTriggersOnceAndOtherValuesRestoreIdle) {
  struct Case {
    i32 saved, startTriggered, state;
  } cases[] = {{5, 0, 1}, {0, 0, 0}, {5, 1, 1}, {42, 0, 1}, {-3, 0, 1}, {9, 0, 1}};
  LoadTrap({{"mk_owner", {0x6161}}, {"mf_StartDelay", {F(100.0f)}}}, {IOTRAPS_C_StartKey, 0, 0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.saved) + " " + std::to_string(c.startTriggered));
    AI_FactoryReset(1);
    SetInt(IOTRAPS_C_State, 0);
    SetInt(IOTRAPS_C_PendingTriggers, 0);
    SetInt(IOTRAPS_C_StartTriggered, c.startTriggered);
    MOD_SetObjectWord(Vars(), IOTRAPS_C_TriggerActor, 0);
    Instance()->apst_Tracks[0] = Function(IOTRAPS_C_StartKey);
    Instance()->apst_Tracks[2] = nullptr;
    {
      MOD_ProcFrame frame(trap_);
      AI_EvalFunc_FACTAttach_C(0x6161);
      AI_EvalFunc_FACTSetInteger_C(c.saved);
    }
    Frames(1);
    EXPECT_EQ(Int(IOTRAPS_C_State), c.state);
    EXPECT_EQ(Int(IOTRAPS_C_PendingTriggers), c.state ? 1 : 0);
    EXPECT_EQ(Track(0), Function(IOTRAPS_C_HandleMessagesKey));
    if (c.state) {
      EXPECT_EQ(Word(IOTRAPS_C_TriggerActor), plat::PtrToWord(heroObject_));
      EXPECT_EQ(Track(2), Function(IOTRAPS_C_StartPhaseKey));
    }
  }
}

// A reset puts a running trap back idle where it now stands, forgets its
// trigger actor and parts, and a kind that moves has its effects off.
TEST_F(Trap, ResetPutsTheTrapBackIdleWhereItStands) {
  LoadTrap({{"mi_TrapKind", {8}}});
  Place(trap_, {1.0f, 2.0f, 3.0f});
  SetInt(IOTRAPS_C_State, 5);
  SetInt(IOTRAPS_C_HitValue, 7);
  SetInt(IOTRAPS_C_Armed, 1);
  SetInt(IOTRAPS_C_ArmedApplied, 1);
  MOD_SetObjectWord(Vars(), IOTRAPS_C_TriggerActor, plat::PtrToWord(heroObject_));
  MOD_SetObjectWord(Vars(), At(IOTRAPS_C_Parts, 2), plat::PtrToWord(heroObject_));
  {
    MOD_ProcFrame frame(trap_);
    EXPECT_EQ(IO_Traps_Reset(), MOD_C_Done);
  }
  EXPECT_EQ(Int(IOTRAPS_C_State), 0);
  EXPECT_EQ(Int(IOTRAPS_C_HitValue), 2);
  EXPECT_EQ(Int(IOTRAPS_C_Armed), 0);
  EXPECT_EQ(Int(IOTRAPS_C_ArmedApplied), 0);
  EXPECT_EQ(Int(IOTRAPS_C_EffectsOff), 1);
  EXPECT_EQ(Int(IOTRAPS_C_EffectsOffApplied), 1);
  EXPECT_EQ(Word(IOTRAPS_C_TriggerActor), 0u);
  EXPECT_EQ(Word(At(IOTRAPS_C_Parts, 2)), 0u);
  V p;
  MOD_GetVector(Vars(), IOTRAPS_C_InitialPosition, &p);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(p.z, 3.0f);
}

// The layer-0 factor moves by half the frame time per update towards its
// target and stops on it.
TEST_F(Trap, TheLayerFactorStepsHalfTheFrameTimeTowardsItsTarget) {
  LoadTrap({});
  struct Case {
    float from, target, want;
  } cases[] = {{0.0f, 1.0f, 0.025f}, {1.0f, 0.5f, 0.975f}, {0.99f, 1.0f, 1.0f}, {0.51f, 0.5f, 0.5f},
               {0.3f, 0.3f, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    SetFloat(IOTRAPS_C_LayerFactor, c.from);
    IO_Traps_fn_SetLayerFactorTarget(trap_, c.target);
    IO_Traps_fn_UpdateLayerFactor(trap_);
    EXPECT_NEAR(Float(IOTRAPS_C_LayerFactor), c.want, 1e-6f);
  }
}

TEST_F(Trap, RemovalStopsAtTheFirstDestructionThatDoesNotEndNormally) {
  LoadTrap({});
  OBJ_tdst_GameObject* first = Object(nullptr);
  OBJ_tdst_GameObject* third = Object(nullptr);
  OBJ_tdst_GameObject* part = Object(nullptr);
  MOD_SetObjectWord(Vars(), IOTRAPS_C_Effect1, plat::PtrToWord(first));
  MOD_SetObjectWord(Vars(), IOTRAPS_C_Effect2, plat::PtrToWord(trap_));  // the trap itself: not a normal end
  MOD_SetObjectWord(Vars(), IOTRAPS_C_Effect3, plat::PtrToWord(third));
  MOD_SetObjectWord(Vars(), IOTRAPS_C_TriggerActor, plat::PtrToWord(heroObject_));
  MOD_SetObjectWord(Vars(), At(IOTRAPS_C_Parts, 1), plat::PtrToWord(part));
  MOD_SetObjectWord(Vars(), At(IOTRAPS_C_HitActors, 0), plat::PtrToWord(part));
  int result;
  {
    MOD_ProcFrame frame(trap_);
    result = IO_Traps_Destroy();
  }
  EXPECT_EQ(result, static_cast<int>(AI_C_Destroyed));
  EXPECT_EQ(Word(IOTRAPS_C_Effect1), 0u);
  EXPECT_EQ(Word(IOTRAPS_C_Effect2), plat::PtrToWord(trap_));
  EXPECT_EQ(Word(IOTRAPS_C_Effect3), plat::PtrToWord(third));
  EXPECT_EQ(Word(IOTRAPS_C_TriggerActor), plat::PtrToWord(heroObject_));
  EXPECT_EQ(Word(At(IOTRAPS_C_Parts, 1)), plat::PtrToWord(part));
  // The hit memory was forgotten first.
  EXPECT_EQ(Word(At(IOTRAPS_C_HitActors, 0)), 0u);
  // Without the trap among them every object goes.
  MOD_SetObjectWord(Vars(), IOTRAPS_C_Effect2, 0);
  {
    MOD_ProcFrame frame(trap_);
    result = IO_Traps_Destroy();
  }
  EXPECT_EQ(result, MOD_C_Done);
  EXPECT_EQ(Word(IOTRAPS_C_Effect3), 0u);
  EXPECT_EQ(Word(IOTRAPS_C_TriggerActor), 0u);
  EXPECT_EQ(Word(At(IOTRAPS_C_Parts, 1)), 0u);
}

// ---------------------------------------------------------------------------
// The cycle

class TrapCycle : public Trap {
 protected:
  void Load(i32 kind, const std::map<std::string, std::vector<u32>>& more = {}) {
    std::map<std::string, std::vector<u32>> all = {{"mi_TrapKind", {U(kind)}}};
    for (const auto& [k, w] : more) all[k] = w;
    LoadTrap(all, {IOTRAPS_C_StartKey, IOTRAPS_C_SyncFrameKey, 0, 0, 0});
    Frames(1);  // the start installs the message handler
  }
  void Trigger(OBJ_tdst_GameObject* by = nullptr) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 110;
    m.pst_Object = by;
    AI_EvalFunc_MSGSend_C(trap_, &m);
  }
  void Stop() { Send(trap_, 111, 0); }
  i32 State() { return Int(IOTRAPS_C_State); }
  // An animation whose layer-0 action is finished: the reset pause of a
  // stopped trap waits for that before the end phase.
  void ActionsFinished() {
    trap_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!trap_->pst_Body->pst_VisualOrAnim) trap_->pst_Body->pst_VisualOrAnim = ANI_Create();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(trap_);
    if (!ANI_pst_GetLayer(a, 0)) a->apst_Layers[0].pst_Layer = ANI_CreateLayer(trap_);
    ANI_pst_GetLayer(a, 0)->uw_Flags |= ANI_C_Layer_Finished;
  }
};

TEST_F(TrapCycle, TheStartPhaseWaitsForItsEighthCountedFrameWhateverItsDelays) {
  Load(3, {{"mi_FrameCount", {0}}, {"mf_StartDelay", {F(0.0f)}}, {"mf_ActiveDelay", {F(100.0f)}}});
  Trigger();
  const i32 frames = FramesUntil([&] { return State() > 1; });
  // The trigger's frame, eight counted runs, then the run that goes on.
  EXPECT_EQ(Int(IOTRAPS_C_FrameCount), 8);
  EXPECT_GE(frames, 9);
  EXPECT_LE(frames, 10);
  // Without a start action, states 1 and 3 pass within that one run.
  EXPECT_EQ(State(), 4);
  EXPECT_EQ(Track(2), Function(IOTRAPS_C_ActivePhaseKey));
}

TEST_F(TrapCycle, ATriggerFromIdleQueuesOneAndTheFirstStopClearsIt) {
  Load(3, {{"mf_ActiveDelay", {F(100.0f)}}});
  ActionsFinished();
  Trigger();
  Frames(1);
  EXPECT_EQ(Int(IOTRAPS_C_PendingTriggers), 1);
  EXPECT_NE(State(), 0);
  // A second trigger while running, no stop pending: lost.
  OBJ_tdst_GameObject* other = Object(nullptr);
  Trigger(other);
  Frames(1);
  EXPECT_EQ(Int(IOTRAPS_C_PendingTriggers), 1);
  EXPECT_EQ(Word(IOTRAPS_C_TriggerActor), plat::PtrToWord(heroObject_));
  Stop();
  Frames(1);
  EXPECT_EQ(Int(IOTRAPS_C_PendingTriggers), 0);
  // A trigger during the active phase cancels the pending stop.
  ASSERT_EQ(Track(2), Function(IOTRAPS_C_ActivePhaseKey));
  Trigger();
  Frames(1);
  EXPECT_EQ(Int(IOTRAPS_C_StopRequested), 0);
  EXPECT_EQ(Int(IOTRAPS_C_PendingTriggers), 0);
  // Stopped for good, the trap goes idle and sets type flag 0x4000.
  Stop();
  EXPECT_LT(FramesUntil([&] { return State() == 0; }), 20000);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Int(IOTRAPS_C_StopRequested), 0);
}

TEST_F(TrapCycle, ATriggerDuringTheEndPhaseRestartsTheCycle) {
  Load(3, {{"mf_EndDelay", {F(1.0f)}}});
  ActionsFinished();
  Trigger();
  FramesUntil([&] { return State() == 5; });
  Stop();
  FramesUntil([&] { return State() == 7; });
  Trigger();
  Frames(1);
  EXPECT_EQ(Int(IOTRAPS_C_PendingTriggers), 1);
  EXPECT_EQ(Int(IOTRAPS_C_StopRequested), 1);
  FramesUntil([&] { return State() != 7; });
  // Through state 9 back to 1 (a new start phase).
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(Int(IOTRAPS_C_PendingTriggers), 0);
  EXPECT_EQ(Track(2), Function(IOTRAPS_C_StartPhaseKey));
}

TEST_F(TrapCycle, ABladeWallWithNoDirectionStaysArmedUntilAStop) {
  // The hero straight ahead of the wall, in the 4 m band.
  Load(6, {{"mi_DirectionA", {0}}, {"mi_DirectionB", {0}}});
  Place(heroObject_, {0.5f, 3.0f, 0.0f});
  Trigger();
  FramesUntil([&] { return State() == 5; });
  EXPECT_EQ(Int(IOTRAPS_C_Armed), 1);
  Frames(200);
  EXPECT_EQ(State(), 5);
  EXPECT_EQ(Int(IOTRAPS_C_DirectionA), 0);
  EXPECT_EQ(Int(IOTRAPS_C_DirectionB), 0);
  // The stop ends the round; the reset pause disarms on its first run.
  Stop();
  Frames(1);
  EXPECT_EQ(State(), 6);
  Frames(1);
  EXPECT_EQ(State(), 6);
  EXPECT_EQ(Int(IOTRAPS_C_Armed), 0);
}

TEST_F(TrapCycle, TheBladeWallSideFollowsTheTriggerActorOutsideTheBand) {
  Load(6);
  V x{0, 0, 0};
  AI_EvalFunc_OBJGetHorizontal_C(trap_, &x);
  struct Case {
    float along;  // along the wall's X axis
    i32 a, b;     // the directions before, and after
    i32 wantA, wantB;
    bool badConfig;
  } cases[] = {
      {5.0f, 0, 1, 1, 0, false}, {-5.0f, 1, 0, 0, 1, false}, {3.9f, 0, 1, 0, 1, false},
      {-3.9f, 1, 0, 1, 0, false}, {5.0f, 0, 0, 1, 0, true},   {-5.0f, 0, 0, 0, 1, true},
  };
  OBJ_tdst_GameObject* actor = Object(nullptr);
  MOD_SetObjectWord(Vars(), IOTRAPS_C_TriggerActor, plat::PtrToWord(actor));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.along);
    Place(actor, {c.along * x.x, c.along * x.y + 1.0f, 0.0f});
    SetInt(IOTRAPS_C_DirectionA, c.a);
    SetInt(IOTRAPS_C_DirectionB, c.b);
    calls_.Clear();
    IO_Traps_fn_SetBladeWallSide(trap_);
    EXPECT_EQ(Int(IOTRAPS_C_DirectionA), c.wantA);
    EXPECT_EQ(Int(IOTRAPS_C_DirectionB), c.wantB);
    EXPECT_EQ(calls_.Named("AIC_ReportError Bad configuration used for the BladeWall").size(),
              c.badConfig ? 1u : 0u);
  }
  MOD_SetObjectWord(Vars(), IOTRAPS_C_TriggerActor, 0);
  calls_.Clear();
  IO_Traps_fn_SetBladeWallSide(trap_);
  EXPECT_EQ(Errors(), Strings{Error("The Trigger Actor is invalid")});
}

TEST_F(TrapCycle, AKind2TrapAlternatesResetPausesWithOneFrameRounds) {
  Load(2, {{"mf_ResetDelay", {F(0.2f)}}});
  ActionsFinished();
  Trigger();
  FramesUntil([&] { return State() == 5 || State() == 6; });
  std::vector<i32> seen;
  for (i32 i = 0; i < 40; ++i) {
    Frames(1);
    seen.push_back(State());
  }
  i32 fives = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_TRUE(seen[i] == 5 || seen[i] == 6);
    if (seen[i] == 5) {
      ++fives;
      if (i + 1 < seen.size()) {
        EXPECT_EQ(seen[i + 1], 6);
      }
    }
  }
  EXPECT_GE(fives, 4);
  Stop();
  EXPECT_LT(FramesUntil([&] { return State() == 0; }), 20000);
}

TEST_F(TrapCycle, Kind1RearmsAfterItsDelayAndWaitsForTheHeroUntilStopped) {
  Load(1, {{"mf_RearmDelay", {F(1.0f)}}, {"mf_EndDelay", {F(0.0f)}}});
  // The end of a round: state 7 on the end phase.
  IO_Traps_fn_SetState(trap_, 7);
  Frames(1);
  EXPECT_EQ(State(), 9);
  const i32 frames = FramesUntil([&] { return State() == 1; });
  EXPECT_GE(frames, 18);
  EXPECT_LE(frames, 21);
  EXPECT_EQ(Track(2), Function(IOTRAPS_C_StartPhaseKey));
  // No hero near: it waits in state 1.
  Frames(100);
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(Int(IOTRAPS_C_Armed), 0);
  // A stop in state 1 ends the cycle at once.
  Stop();
  Frames(1);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Int(IOTRAPS_C_StopRequested), 0);
}

// ---------------------------------------------------------------------------
// Travel

TEST_F(Trap, TravelStopsExactlyAtZeroGoingDownAndComesBackUpToATarget) {
  LoadTrap({{"mf_TravelSpeed", {F(1.0f)}}});
  ENG_gf_FrameTime = 0.3f;
  auto update = [&] {
    MOD_ProcFrame frame(trap_);
    IO_Traps_fn_UpdateTravel(trap_);
  };
  auto done = [&] {
    i32 out = -1;
    IO_Traps_fn_IsTravelDone(trap_, &out);
    return out;
  };
  // Down to 0: 1.0, 0.7, 0.4, 0.1, then exactly 0.
  SetFloat(IOTRAPS_C_Travel, 1.0f);
  IO_Traps_fn_SetTravelTarget(trap_, 0.0f);
  for (i32 i = 0; i < 4; ++i) update();
  EXPECT_EQ(Float(IOTRAPS_C_Travel), 0.0f);
  EXPECT_EQ(done(), 1);
  // Down towards 0.5 from 1.0: passes it (0.4), then climbs back to it.
  SetFloat(IOTRAPS_C_Travel, 1.0f);
  IO_Traps_fn_SetTravelTarget(trap_, 0.5f);
  update();
  EXPECT_NEAR(Float(IOTRAPS_C_Travel), 0.7f, 1e-6f);
  update();
  EXPECT_NEAR(Float(IOTRAPS_C_Travel), 0.4f, 1e-6f);
  EXPECT_EQ(done(), 0);
  update();
  EXPECT_EQ(Float(IOTRAPS_C_Travel), 0.5f);
  EXPECT_EQ(done(), 1);
  // Up to a target: exactly on it.
  const V base{1.0f, 2.0f, 3.0f};
  MOD_SetVector(Vars(), IOTRAPS_C_InitialPosition, &base);
  IO_Traps_fn_SetTravelTarget(trap_, 0.6f);
  update();
  EXPECT_EQ(Float(IOTRAPS_C_Travel), 0.6f);
  // The moving position hangs below the initial position along -Y.
  V p;
  MOD_GetVector(Vars(), IOTRAPS_C_MovingPosition, &p);
  V y{0, 0, 0};
  const V local{0.0f, -0.6f, 0.0f};
  AI_EvalFunc_MATHLocalToGlobal_C(trap_, &local, &y);
  EXPECT_NEAR(p.x, y.x + base.x, 1e-6f);
  EXPECT_NEAR(p.y, y.y + base.y, 1e-6f);
  EXPECT_NEAR(p.z, y.z + base.z, 1e-6f);
  // At its target nothing changes, not even the moving position.
  const V marker{7.0f, 7.0f, 7.0f};
  MOD_SetVector(Vars(), IOTRAPS_C_MovingPosition, &marker);
  update();
  MOD_GetVector(Vars(), IOTRAPS_C_MovingPosition, &p);
  EXPECT_EQ(p.x, 7.0f);
  EXPECT_EQ(Float(IOTRAPS_C_Travel), 0.6f);
}

// ---------------------------------------------------------------------------
// Hits

class TrapHitDetection : public Trap {
 protected:
  void Load(i32 kind, V heroAt, const std::map<std::string, std::vector<u32>>& more = {}) {
    std::map<std::string, std::vector<u32>> all = {{"mi_TrapKind", {U(kind)}},
                                                   {"mf_HitMemoryTime", {F(1.0f)}},
                                                   {"mi_HitType", {3}},
                                                   {"mi_HitSide", {5}}};
    for (const auto& [k, w] : more) all[k] = w;
    LoadTrap(all, {0, 0, 0, 0, 0}, heroAt);
    trap_->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    HitZones(trap_);
    Place(trap_, {0.0f, 0.0f, 0.0f});
    IO_Traps_fn_ArmHitZones(trap_);
  }
  void Detect() { IO_Traps_fn_DetectHits(trap_); }
};

TEST_F(TrapHitDetection, TheHerosDistanceGatesDetectionForEveryActor) {
  struct Case {
    i32 kind;
    V hero;
    bool hit;
  } cases[] = {
      {1, {1.9f, 0, 0}, true},   {1, {2.1f, 0, 0}, false},  {9, {0, 2.1f, 0}, false}, {5, {2.9f, 0, 0}, true},
      {5, {3.1f, 0, 0}, false},  {8, {3.9f, 0, 0}, true},   {8, {4.1f, 0, 0}, false}, {3, {9.9f, 0, 0}, true},
      {3, {10.1f, 0, 0}, false}, {3, {0, 0, 9.9f}, true},   {3, {0, 0, 10.0f}, false}, {1, {0, 0, -10.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.hero.x) + " " + std::to_string(c.hero.z));
    Load(c.kind, c.hero);
    OBJ_tdst_GameObject* enemy = Victim({0.3f, 0.0f, 0.0f});
    Detect();
    EXPECT_EQ(Hits(enemy).size(), c.hit ? 1u : 0u);
    enemy->ul_StatusFlags &= ~(OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_Active);
  }
}

TEST_F(TrapHitDetection, AnActorIsHitOnceWhileRememberedAndAThirdAtEveryDetection) {
  Load(1, {0, 0, 0});
  OBJ_tdst_GameObject* a = Victim({0.3f, 0, 0});
  OBJ_tdst_GameObject* b = Victim({-0.3f, 0, 0});
  Detect();
  EXPECT_EQ(Hits(a).size(), 1u);
  EXPECT_EQ(Hits(b).size(), 1u);
  Detect();
  EXPECT_EQ(Hits(a).size(), 0u);
  OBJ_tdst_GameObject* c = Victim({0, 0.3f, 0});
  calls_.Clear();
  Detect();
  Detect();
  EXPECT_EQ(Hits(c).size(), 2u);
  EXPECT_EQ(calls_.Named("AIC_ReportError No more place in the array").size(), 2u);
  // Once the memory time has passed the slots empty and a is hit again.
  ENG_gf_GameTime += 1.0f;
  IO_Traps_fn_ExpireHitActors(trap_);
  Detect();
  EXPECT_EQ(Hits(a).size(), 1u);
  // Message 752 forgets both at once.
  IO_Traps_fn_ForgetHitActors(trap_);
  EXPECT_EQ(Word(At(IOTRAPS_C_HitActors, 0)), 0u);
  EXPECT_EQ(Float(At(IOTRAPS_C_HitTimes, 1)), 0.0f);
}

TEST_F(TrapHitDetection, TheHitMessageCarriesTheKindsDamageAndThePackedType) {
  struct Case {
    i32 kind;
    float damage;
    i32 value;
  } cases[] = {{1, 30.0f, 0}, {8, 50.0f, 7}, {9, 30.0f, 0}, {2, 0.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Load(c.kind, {0, 0, 0}, {{"mi_HitValue", {7}}});
    OBJ_tdst_GameObject* a = Victim({0.3f, 0, 0});
    IO_Traps_fn_SendHit(trap_, a, trap_);
    const std::vector<AI_tdst_Message> got = Hits(a);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].pst_Sender.get(), trap_);
    EXPECT_EQ(got[0].pst_Object.get(), trap_);
    EXPECT_EQ(got[0].f_Float1, c.damage);
    EXPECT_EQ(got[0].f_Float2, 0.0f);
    EXPECT_EQ(got[0].i_Type, 1 + 16 * 3 + 4096 * (5 + 512));
    EXPECT_EQ(got[0].i_Value, c.value);
    a->ul_StatusFlags &= ~(OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_Active);
  }
}

// An actor standing in the trap gets the trap's own hit, built into the
// caller's message; an object that runs no trap leaves the message alone.
TEST_F(TrapHitDetection, TheHurtMessageForAnActorInTheTrapIsItsOwnHit) {
  Load(8, {0, 0, 0}, {{"mi_HitValue", {7}}});
  Place(trap_, {1.0f, 2.0f, 3.0f});
  OBJ_tdst_GameObject* a = Victim({0.3f, 0, 0});
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Value = 99;
  m.f_Float2 = 5.0f;
  Trap_fn_BuildHurtMessage(trap_, &m, a);
  EXPECT_EQ(m.pst_Sender.get(), trap_);
  EXPECT_EQ(m.pst_Object.get(), trap_);
  EXPECT_EQ(m.i_Id, 1);
  EXPECT_EQ(m.f_Float1, 50.0f);
  EXPECT_EQ(m.f_Float2, 0.0f);
  EXPECT_EQ(m.i_Value, 7);
  EXPECT_EQ(m.i_Type, 1 + 16 * 3 + 4096 * (5 + 512));
  EXPECT_EQ(m.st_Vector1.x, 1.0f);
  EXPECT_EQ(m.st_Vector1.y, 2.0f);
  EXPECT_EQ(m.st_Vector1.z, 3.0f);
  EXPECT_EQ(Hits(a).size(), 0u);  // built, not sent
  AI_tdst_Message other = MOD_NewMessage();
  other.i_Value = 99;
  Trap_fn_BuildHurtMessage(a, &other, trap_);
  EXPECT_EQ(other.i_Value, 99);
  EXPECT_EQ(other.i_Id, 0);
  Trap_fn_BuildHurtMessage(trap_, nullptr, a);
}

TEST_F(TrapHitDetection, ABladeWallPacksItsSideFromDirectionB) {
  for (i32 b : {1, 0}) {
    SCOPED_TRACE(b);
    Load(6, {0, 0, 0}, {{"mi_DirectionB", {U(b)}}, {"mi_HitValue", {7}}});
    OBJ_tdst_GameObject* part = Object(nullptr);
    OBJ_tdst_GameObject* a = Victim({0.3f, 0, 0});
    IO_Traps_fn_SendHit(trap_, a, part);
    const std::vector<AI_tdst_Message> got = Hits(a);
    ASSERT_EQ(got.size(), 1u);
    const i32 side = b ? 1 : 2;
    EXPECT_EQ(Int(IOTRAPS_C_HitSide), side);
    EXPECT_EQ(got[0].i_Type, 1 + 16 * 3 + 4096 * (side + 512));
    EXPECT_EQ(got[0].i_Value, 0);
    EXPECT_EQ(got[0].f_Float1, 75.0f);
    EXPECT_EQ(got[0].pst_Object.get(), part);
    a->ul_StatusFlags &= ~(OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_Active);
  }
}

// The trap's own zone first; the parts only when it finds nothing. A part
// that touches an actor grabs it when asked, remembered or not; message
// 2/750 lets it go.
TEST_F(TrapHitDetection, PartsAreAskedOnlyWhenTheTrapsZoneFindsNothingAndMayGrabTheirVictims) {
  Load(3, {0, 0, 0}, {{"mi_GrabVictims", {1}}});
  OBJ_tdst_GameObject* part = Object(nullptr);
  part->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
  HitZones(part);
  Place(part, {5.0f, 0.0f, 0.0f});
  MOD_SetObjectWord(Vars(), At(IOTRAPS_C_Parts, 0), plat::PtrToWord(part));
  IO_Traps_fn_ArmHitZones(trap_);
  OBJ_tdst_GameObject* near = Victim({0.3f, 0, 0});
  OBJ_tdst_GameObject* atPart = Victim({5.3f, 0, 0});
  Detect();
  EXPECT_EQ(Hits(near).size(), 1u);
  EXPECT_EQ(Hits(atPart).size(), 0u);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(atPart), nullptr);
  // The trap's zone empty: the part hits and grabs.
  near->ul_StatusFlags &= ~(OBJ_C_StatusFlag_Ready | OBJ_C_StatusFlag_Active);
  IO_Traps_fn_ForgetHitActors(trap_);
  Detect();
  const std::vector<AI_tdst_Message> got = Hits(atPart);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].pst_Object.get(), part);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(atPart), trap_);
  // Remembered: grabbed again, no new hit.
  AI_EvalFunc_OBJDetachFather_C(atPart);
  Detect();
  EXPECT_EQ(Hits(atPart).size(), 0u);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(atPart), trap_);
  Send(trap_, 2, 750);
  {
    MOD_ProcFrame frame(trap_);
    IO_Traps_HandleMessages();
  }
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(atPart), nullptr);
}

}  // namespace

}  // namespace io_traps_test
