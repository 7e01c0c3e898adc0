// The dead hero's track: the rewind offer, the recorded time drained, the
// body landing, dying and lying, and the game-over menu.
#include <gtest/gtest.h>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/library/ai_dyn.h"
#include "collision/col/col_res.h"
#include "models/hero/tarvek_hurt_world.h"

namespace hurttest {
namespace {

class DeathTrack : public HurtWorld {
 protected:
  void SetUp() override {
    HurtWorld::SetUp();
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 21;
    v->i_SubState = 2103;
    v->b_TimePowersEnabled = 1;
    v->i_RewindTanks = 1;
    v->i_DeathAction = 429;
    v->i_DeathLyingAction = 430;
    Recorded(0.5f);
    Stage(5);
  }
  // One frame of the death track as the AI pass runs it on track 2.
  void Run() {
    AI_tdst_Function* death = Function(geartest::kDeathFunction);
    Instance()->apst_Tracks[2] = death;
    i32 slot = 0;
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = hero_;
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = Instance();
    AI_gpst_CurrentFunction = death;
    AI_gi_CurrentTrack = 2;
    AI_gpi_CurrentNodeSlot = &slot;
    Tarvek_Death();
    AI_ResetContext();
  }
  // One frame as Run(), giving the node slot the track was left with.
  i32 RunForSlot() {
    AI_tdst_Function* death = Function(geartest::kDeathFunction);
    Instance()->apst_Tracks[2] = death;
    i32 slot = 0;
    AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = hero_;
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = Instance();
    AI_gpst_CurrentFunction = death;
    AI_gi_CurrentTrack = 2;
    AI_gpi_CurrentNodeSlot = &slot;
    EXPECT_EQ(Tarvek_Death(), 1000);
    AI_ResetContext();
    return slot;
  }
  static i64 RecordedTime() { return VCR_gpst_Recorder->ll_RecordedTime; }
  void Ground() { Touch(0, Loose(), COL_C_ReportGround); }
};

TEST_F(DeathTrack, ARewindIsOfferedWhileTimeAndTanksRemain) {
  struct Case {
    const char* name;
    i32 powers, tanks;
    float ratio, pressedAgo;
    i32 accepted;
    i32 subState;
    bool asked, started;
  } cases[] = {
      {"everything there", 1, 1, 0.02f, 0.3f, 1, 2103, true, true},
      {"in the air", 1, 2, 0.02f, 0.0f, 1, 2101, true, true},
      {"the controller refuses", 1, 1, 0.02f, 0.3f, 0, 2103, true, false},
      {"no time powers", 0, 1, 0.02f, 0.3f, 1, 2103, false, false},
      {"no tank", 1, 0, 0.02f, 0.3f, 1, 2103, false, false},
      {"too little recorded", 1, 1, 0.01f, 0.3f, 1, 2103, false, false},
      {"pressed too long ago", 1, 1, 0.02f, 0.4f, 1, 2103, false, false},
      {"waiting for the menu", 1, 1, 0.02f, 0.3f, 1, 2104, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->b_TimePowersEnabled = c.powers;
    v->i_RewindTanks = c.tanks;
    v->i_SubState = c.subState;
    v->f_DeathMenuTime = ENG_gf_GameTime;
    v->f_DeathMenuDelay = 5.0f;
    Recorded(c.ratio);
    PressedAgo(4, c.pressedAgo);
    RewindAnswers(c.accepted);
    // Plays held back, as while the recorder rewinds: only a forced play
    // sounds.
    SNDI_gb_PlayAllowed = 0;
    ClearCalls();
    const i64 before = RecordedTime();
    Run();
    EXPECT_EQ(Count("VCR_Manager_StartRewind"), c.asked ? 1u : 0u);
    EXPECT_EQ(v->i_RewindTanks, c.started ? c.tanks - 1 : c.tanks);
    SNDI_gb_PlayAllowed = 1;
    EXPECT_EQ(Played(0xf00f0011u), c.started);
    // A started rewind ends the frame first: nothing else happens.
    if (c.started) {
      EXPECT_EQ(RecordedTime(), before);
      EXPECT_EQ(v->i_SubState, c.subState);
      rewindtest::ExpectStarted(rewind_);
    }
  }
}

TEST_F(DeathTrack, TheRecordedTimeDrainsTenTimesFasterWithoutARewindToCome) {
  struct Case {
    const char* name;
    i32 powers, tanks;
    bool button1, recording;
    i32 subState;
    float rate;  // of the frame time
  } cases[] = {
      {"a rewind may come", 1, 1, false, false, 2103, 1},
      {"no tank", 1, 0, false, false, 2103, 10},
      {"no time powers", 0, 1, false, false, 2103, 10},
      {"button 1 held", 1, 1, true, false, 2103, 10},
      {"still recording", 1, 1, false, true, 2103, 0},
      {"waiting for the menu", 1, 1, false, false, 2104, 0},
  };
  hero_->pst_Behaviour->uw_AIFlags |= 0x0100;
  VCR_AddObject(hero_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->b_TimePowersEnabled = c.powers;
    v->i_RewindTanks = c.tanks;
    v->i_SubState = c.subState;
    v->f_DeathMenuTime = ENG_gf_GameTime;
    v->f_DeathMenuDelay = 5.0f;
    INO_gul_Buttons = INO_gul_PrevButtons = c.button1 ? 1u << 1 : 0u;
    if (c.recording) VCR_StartRecording();
    Recorded(0.5f);
    const i64 before = RecordedTime();
    Run();
    EXPECT_EQ(before - RecordedTime(), static_cast<i64>(c.rate * ENG_gf_FrameTime * 1000000.0f));
    VCR_StopRecording();
  }
}

// A frame that a sub-state ends (the first frames of action 346, the
// landing, a body held at an edge, lying down) drains no recorded time and
// leaves the node slot at the function's start; the others drain it.
TEST_F(DeathTrack, AFrameThatEndsEarlyDrainsNoRecordedTime) {
  struct Case {
    const char* name;
    i32 subState, action;
    bool ground, edge;
    float ratio;
    bool ends;
    i32 after;
  } cases[] = {
      {"the first frames of action 346", 2101, 346, true, false, 0.5f, true, 2101},
      {"the body lands", 2101, 59, true, false, 0.5f, true, 2102},
      {"the body is held at an edge", 2101, 59, true, true, 0.5f, true, 2101},
      {"no recorded time left in the air", 2101, 5, false, false, 0.0f, true, 2104},
      {"still falling", 2101, 59, false, false, 0.5f, false, 2101},
      {"dying", 2102, 426, true, false, 0.5f, false, 2102},
      {"lying", 2103, 5, true, false, 0.5f, false, 2103},
  };
  hero_->pst_Behaviour->uw_AIFlags |= 0x0100;
  VCR_AddObject(hero_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_SubState = c.subState;
    v->b_TimePowersEnabled = 0;
    if (c.edge) Segments({modtest::Seg{{-2, 0.3f, 0}, {2, 0.3f, 0}, {0, -1, 0}, 0x2}});
    Stage(c.action);
    World()->l_NbReports = 0;
    if (c.ground) Ground();
    Recorded(c.ratio);
    const i64 before = RecordedTime();
    const i32 slot = RunForSlot();
    EXPECT_EQ(v->i_SubState, c.after);
    // Without time powers the drain is ten frame times.
    EXPECT_EQ(before - RecordedTime(), c.ends ? 0 : static_cast<i64>(10.0f * ENG_gf_FrameTime * 1000000.0f));
    if (c.ends) {
      EXPECT_EQ(slot, -1);
    }
    ClearSegments();
  }
}

TEST_F(DeathTrack, AFallingBodyLandsAndDies) {
  struct Case {
    const char* name;
    i32 action;
    u32 nextFlags;
    i32 followA, followB, played;
  } cases[] = {
      {"falling (59)", 59, 0, 64, 65, 62},
      {"falling (396)", 396, 0, 64, 65, 62},
      {"an action whose next item lands", 400, 4096, 429, 430, 63},
  };
  hero_->pst_Behaviour->uw_AIFlags |= 0x0100;
  VCR_AddObject(hero_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_SubState = 2101;
    v->i_TimeEffectKind = 3;
    Stage(c.action, 0, 0, c.nextFlags);
    Ground();
    VCR_StartRecording();
    Recorded(0.3f);
    ClearCalls();
    Run();
    EXPECT_EQ(v->i_SubState, 2102);
    EXPECT_EQ(v->i_DeathAction, c.followA);
    EXPECT_EQ(v->i_DeathLyingAction, c.followB);
    EXPECT_EQ(ActionOf(hero_), c.played);
    EXPECT_TRUE(Played(0xf00f0043u));
    EXPECT_TRUE(Called("TimedQueue_AddEntry " + Word(queue_) + " 1 0.200000003 180 180"));
    // The time stops: effects ended, the recorder stopped, the menu delay
    // the recorded time left.
    EXPECT_EQ(v->i_TimeEffectKind, 0);
    EXPECT_FALSE(VCR_IsRecording());
    EXPECT_FLOAT_EQ(v->f_DeathMenuDelay, 3.0f);
  }
}

TEST_F(DeathTrack, ABodyHeldAtAnEdgeStaysInTheAir) {
  Segments({modtest::Seg{{-2, 0.3f, 0}, {2, 0.3f, 0}, {0, -1, 0}, 0x2}});
  Tarvek_tdst_Vars* v = Vars();
  v->i_SubState = 2101;
  Stage(59);
  Ground();
  Run();
  EXPECT_EQ(v->i_SubState, 2101);
  // The stop at the edge: action 399 after its transition.
  EXPECT_EQ(OBJ_pst_GetAnim(hero_)->uw_TargetAction, 399);
  EXPECT_FALSE(Played(0xf00f0043u));
}

TEST_F(DeathTrack, NoRecordedTimeLeftLaysTheBodyDown) {
  struct Case {
    const char* name;
    i32 subState;
    i32 action;
    float delay;
    i32 played;
  } cases[] = {
      {"in the air", 2101, 5, 1.0f, 430},
      {"lying", 2103, 5, 2.0f, 430},
      {"lying, still falling", 2103, 59, 2.0f, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_SubState = c.subState;
    v->i_DeathLyingAction = 430;
    Stage(c.action);
    Recorded(0.0f);
    // The hero stands in the registry's group 0 with the companion.
    OBJ_tdst_GameObject* registry = Keyed(geartest::kActorManager);
    OBJ_tdst_GameObject* companion = Loose();
    Actor_Manager_AddActor(registry, 0, hero_);
    Actor_Manager_AddActor(registry, 0, companion);
    ClearCalls();
    Run();
    EXPECT_EQ(v->i_SubState, 2104);
    EXPECT_EQ(v->f_DeathMenuDelay, c.delay);
    EXPECT_EQ(v->f_DeathMenuTime, ENG_gf_GameTime);
    EXPECT_EQ(ActionOf(hero_), c.played);
    // The dead hero leaves the registry; the companion stays.
    i32 count = -1;
    u32 first = 0;
    ASSERT_TRUE(MOD_ReadOtherVar(plat::PtrToWord(registry), ActorManagerVar::a_ActorCount + 4, &count, 4));
    ASSERT_TRUE(MOD_ReadOtherVar(plat::PtrToWord(registry), ActorManagerVar::a_Actors + 8, &first, 4));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(first, plat::PtrToWord(companion));
    Actor_Manager_RemoveActor(registry, 0, companion);
  }
}

TEST_F(DeathTrack, TheDyingActionEndsInTheLyingOne) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_SubState = 2102;
  Stage(426, 0, 0, 0, true);
  Ground();
  Run();
  EXPECT_EQ(v->i_SubState, 2103);
  EXPECT_EQ(ActionOf(hero_), 429);
}

TEST_F(DeathTrack, AHitReactionWithoutGroundSendsTheBodyBackIntoTheAir) {
  struct Case {
    const char* name;
    i32 action, item;
    bool back;
  } cases[] = {
      {"knock-down at item 1", 417, 1, true},
      {"hurt 393 at item 1", 393, 1, true},
      {"knock-down at item 0", 418, 0, false},
      {"another action at item 1", 409, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_SubState = 2102;
    Stage(c.action, c.item);
    World()->l_NbReports = 0;
    AI_EvalFunc_DYNSetFlags_C(hero_, 0x40000000, 0);
    Run();
    EXPECT_EQ(v->i_SubState, c.back ? 2101 : 2102);
    EXPECT_EQ(ActionOf(hero_), c.back ? 399 : c.action);
    EXPECT_EQ((AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000) == 0, c.back);
  }
}

// A type-2 trap that kills leaves its source behind; the dying body slides
// toward it, faster (and in height too) after the special hit.
TEST_F(DeathTrack, ABodyKilledByASwingingTrapSlidesTowardItsSource) {
  struct Case {
    const char* name;
    float damage;
    V source;
    i32 action;
    V at;
  } cases[] = {
      {"an ordinary hit", 50, {4, 4, 0}, 387, {0.16f, 0.16f, 0}},
      {"the special hit", 2000, {1, 2, 3}, 405, {0.12f, 0.24f, 0.36f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 3;
    v->i_Health = 5;
    Put(hero_, V{0, 0, 0});
    AI_tdst_Message m = Trap(2, c.damage);
    m.pst_Sender = Attacker(c.source);
    m.st_Vector1 = c.source;
    i32 handled = 0;
    Tarvek_fn_bProcessTrapMessages(hero_, &m, &handled);
    ASSERT_EQ(handled, 1);
    ASSERT_EQ(v->i_Behaviour, 21);
    ASSERT_EQ(v->i_SubState, 2102);
    EXPECT_EQ(ActionOf(hero_), c.action);
    Stage(c.action);
    Ground();
    Run();
    leaftest::ExpectVec(Pos(hero_), c.at, 1e-5f);
    World()->l_NbReports = 0;
  }
}

// From the killing blow to the game-over menu: the blow starts the death,
// the dying action plays out, the body lies, the recorded time runs out and
// the menu opens after the lying delay.
TEST_F(DeathTrack, AKillingBlowEndsInTheMenu) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_Behaviour = 3;
  v->i_SubState = 1031;
  v->i_Health = 5;
  v->i_RewindTanks = 0;
  i32 handled = 0;
  const AI_tdst_Message blow = Blow(Attacker(V{0, 3, 0}), 10, 0, 3);
  Tarvek_fn_bProcessHurtMessages(hero_, &blow, &handled);
  EXPECT_EQ(handled, 1);
  ASSERT_EQ(v->i_Behaviour, 21);
  ASSERT_EQ(v->i_SubState, 2102);
  EXPECT_EQ(Track2(), Function(geartest::kDeathFunction));
  Stage(402, 0, 0, 0, true);
  Ground();
  Run();
  EXPECT_EQ(v->i_SubState, 2103);
  EXPECT_EQ(ActionOf(hero_), 427);
  // Without a tank the recorded time drains at ten times the frame time.
  Recorded(0.0f);
  VCR_gpst_Recorder->ll_RecordedTime = 150000;
  Run();
  EXPECT_EQ(v->i_SubState, 2103);
  Run();
  EXPECT_EQ(v->i_SubState, 2104);
  EXPECT_EQ(ActionOf(hero_), 428);
  EXPECT_EQ(v->f_DeathMenuDelay, 2.0f);
  Now(ENG_gf_GameTime + 1.9f);
  Run();
  EXPECT_FALSE(TakeMenuOpen());
  Now(ENG_gf_GameTime + 0.1f);
  Run();
  EXPECT_TRUE(TakeMenuOpen());
  EXPECT_EQ(Track2(), nullptr);
}

TEST_F(DeathTrack, TheMenuOpensAfterTheDelayAndTheTrackEnds) {
  Tarvek_tdst_Vars* v = Vars();
  v->i_SubState = 2104;
  v->f_DeathMenuTime = ENG_gf_GameTime - 1.5f;
  v->f_DeathMenuDelay = 2.0f;
  Run();
  EXPECT_FALSE(TakeMenuOpen());
  EXPECT_EQ(Track2(), Function(geartest::kDeathFunction));
  v->f_DeathMenuDelay = 1.5f;
  Run();
  EXPECT_TRUE(TakeMenuOpen());
  EXPECT_EQ(Track2(), nullptr);
}

}  // namespace
}  // namespace hurttest
