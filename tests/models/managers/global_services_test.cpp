// The Global model's set-up, its two effect functions and its small service
// procedures: flags, game-state bits, the sequence counter, the factory
// countdowns, the stage edge, the hero hold, the press times and the input
// reset.
#include "ai/interp/ai_factory.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_world.h"
#include "base/input/input.h"
#include "models/managers/global_world.h"

namespace global_services_test {

namespace {

using globaltest::GlobalWorld;
using globaltest::V;

// Calls Global's service procedures one at a time on the fixture's world, then reads the results
// from Global's variables, the game state, the hero's variables or an out parameter. The set-up
// and the two effect functions go through RunGlobal instead, which also gives back their return
// code. Within a test the steps share one world, so many of them start from the values the step
// before left, and reordering them changes the expected numbers. Out parameters are mostly preset
// to a value no correct answer has, so a procedure that writes nothing fails the check.
class GlobalServices : public GlobalWorld {};

TEST_F(GlobalServices, FlagsAndDebugMaskAreSetClearedAndTested) {
  Global_SetFlags(global_, 0x0f, 0);
  // The second argument is set and the third cleared: 0x0f with 0x30 added is 0x3f, and taking
  // 0x05 away leaves 0x3a.
  Global_SetFlags(global_, 0x30, 0x05);
  EXPECT_EQ(G()->mi_Flags, 0x3a);
  // A bit both set and cleared ends clear.
  Global_SetFlags(global_, 0x100, 0x100);
  EXPECT_EQ(G()->mi_Flags, 0x3a);
  G()->mi_DebugMask = 0x18;
  // The tests answer 1 or 0, not the masked bits. With flags 0x3a and debug mask 0x18, mask 0x20
  // is found in the flags only and 0x08 in both, which shows that the two words are read
  // separately.
  struct Case {
    i32 mask, flags, debug;
  } cases[] = {{0x02, 1, 0}, {0x01, 0, 0}, {0x08, 1, 1}, {0x10, 1, 1}, {0x20, 1, 0}, {0x04, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    i32 out = -1;
    Global_TestFlags(global_, &out, c.mask);
    EXPECT_EQ(out, c.flags);
    out = -1;
    Global_TestDebugMask(global_, &out, c.mask);
    EXPECT_EQ(out, c.debug);
  }
}

TEST_F(GlobalServices, GameStateBitsLiveInTheGameStateObjectWhateverObjectIsGiven) {
  // The bit number wraps at 32 and any non-zero value sets the bit: 5 gives 0x20, and 33 with the
  // value 7 gives 0x02, together 0x22.
  Global_SetGameStateBit(global_, 5, 1);
  Global_SetGameStateBit(hero_, 33, 7);  // bit 1, through another object
  EXPECT_EQ(GameState(GLOBAL_C_GsStateBits), 0x22);
  // Global's own flag word stays 0, so these bits are not kept there.
  EXPECT_EQ(G()->mi_Flags, 0);
  // Unlike the flag test, the getter returns the masked bit itself, so bit 5 reads as 32. A
  // negative number wraps too: -27 modulo 32 is 5.
  struct Case {
    i32 bit, out;
  } cases[] = {{5, 32}, {33, 2}, {1, 2}, {0, 0}, {31, 0}, {-27, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    i32 out = -1;
    Global_GetGameStateBit(global_, &out, c.bit);
    EXPECT_EQ(out, c.out);
  }
  Global_SetGameStateBit(global_, 31, 1);
  i32 top = 0;
  Global_GetGameStateBit(global_, &top, 31);
  // Bit 31 is the sign bit of an i32, so the value is compared as unsigned.
  EXPECT_EQ(static_cast<u32>(top), 0x80000000u);
  // A value of 0 clears: 37 wraps to 5, and 0x80000022 becomes 0x80000002.
  Global_SetGameStateBit(global_, 37, 0);  // bit 5
  EXPECT_EQ(static_cast<u32>(GameState(GLOBAL_C_GsStateBits)), 0x80000002u);
}

TEST_F(GlobalServices, TheSequenceCounterNeverGoesBelowZero) {
  i32 running = -1;
  // A decrement at zero must be absorbed. If it went to -1, the two increments below would reach
  // only 1 and the first decrement after them would already end the sequence.
  Global_DecSequenceCount(global_);
  EXPECT_EQ(G()->mi_SequenceCount, 0);
  Global_IsSequenceRunning(global_, &running);
  EXPECT_EQ(running, 0);
  Global_IncSequenceCount(global_);
  Global_IncSequenceCount(global_);
  Global_IsSequenceRunning(global_, &running);
  EXPECT_EQ(running, 1);
  // Sequences nest: one of two has ended, so the answer is still running.
  Global_DecSequenceCount(global_);
  Global_IsSequenceRunning(global_, &running);
  EXPECT_EQ(running, 1);
  Global_DecSequenceCount(global_);
  Global_IsSequenceRunning(global_, &running);
  EXPECT_EQ(running, 0);
  EXPECT_EQ(G()->mi_SequenceCount, 0);
}

TEST_F(GlobalServices, FactoryCountdownsRunTheirActionOnTheRunThatFindsOne) {
  // A positive counter drops by one a run, and the run that finds 1 acts and leaves -1. From 3 the
  // runs leave 2, 1, then act and leave -1; from 6 four runs only get to 2. Zero and negative
  // values stay as they are and never act.
  struct Case {
    i32 start;
    i32 actionAt;  // run at which the action happens, 0 never
    i32 end;       // the counter after four runs
  } cases[] = {{1, 1, -1}, {3, 3, -1}, {0, 0, 0}, {-1, 0, -1}, {-5, 0, -5}, {6, 0, 2}};
  // Either action lets go of the working record the hero holds.
  AI_tdst_Instance* heroInstance = Instance();
  auto attach = [&] {
    // The fact functions take no object; the frame makes the hero the one they work on.
    MOD_ProcFrame frame(hero_);
    AI_EvalFunc_FACTAttach_C(0x700u);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    AI_FactoryReset(1);
    Global_SetFactoryStoreDelay(global_, c.start);
    // Zero keeps the other countdown still, so a lost record can only come from the one under
    // test.
    G()->mi_FactoryResetDelay = 0;
    i32 idle = -1;
    Global_IsFactoryStoreIdle(global_, &idle);
    // Idle means below zero. A counter of 0 does not move, yet it is not idle.
    EXPECT_EQ(idle, c.start < 0 ? 1 : 0);
    for (i32 run = 1; run <= 4; ++run) {
      // The record is attached again before each run, so a null pointer afterwards belongs to that
      // run alone and not to an earlier action.
      attach();
      Global_UpdateFactoryReset(global_);
      // Checked between the two updates, to prove that the reset countdown left the record alone.
      ASSERT_NE(heroInstance->pst_FactoryData.get(), nullptr);
      Global_UpdateFactoryStore(global_);
      EXPECT_EQ(heroInstance->pst_FactoryData.get() == nullptr, run == c.actionAt) << run;
    }
    EXPECT_EQ(G()->mi_FactoryStoreDelay, c.end);
    Global_IsFactoryStoreIdle(global_, &idle);
    EXPECT_EQ(idle, c.end < 0 ? 1 : 0);

    AI_FactoryReset(1);
    // The first half can leave this counter running: a start of 6 ends at 2, which would act on
    // the second run here and be taken for the reset action.
    G()->mi_FactoryStoreDelay = 0;
    G()->mi_FactoryResetDelay = c.start;
    for (i32 run = 1; run <= 4; ++run) {
      attach();
      Global_UpdateFactoryStore(global_);
      ASSERT_NE(heroInstance->pst_FactoryData.get(), nullptr);
      Global_UpdateFactoryReset(global_);
      EXPECT_EQ(heroInstance->pst_FactoryData.get() == nullptr, run == c.actionAt) << run;
    }
    EXPECT_EQ(G()->mi_FactoryResetDelay, c.end);
  }
  // The store action keeps what the records hold: a stored record is found
  // again after the working copies went.
  AI_FactoryReset(1);
  {
    MOD_ProcFrame frame(hero_);
    AI_EvalFunc_FACTAttach_C(0x900u);
    AI_EvalFunc_FACTSetInteger_C(42);
  }
  // A delay of 1 acts on the very next update.
  Global_SetFactoryStoreDelay(global_, 1);
  Global_UpdateFactoryStore(global_);
  {
    MOD_ProcFrame frame(hero_);
    // The find must succeed first, since the read below names no key and works on the record
    // found.
    ASSERT_TRUE(AI_EvalFunc_FACTFind_C(0x900u));
    EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), 42);
  }
}

TEST_F(GlobalServices, TheStageEdgeRisesOnceAndFallsWithTheRequest) {
  // The edge is 1 on the first run with a request, 2 while it lasts and 0 once it drops. A single
  // run without a request is enough for the next one to give 1 again.
  const i32 requests[] = {0, 1, 1, 1, 0, 1, 0, 0};
  const i32 edges[] = {0, 1, 2, 2, 0, 1, 0, 0};
  for (size_t i = 0; i < std::size(requests); ++i) {
    G()->mi_StageRequest = requests[i];
    Global_UpdateStageEdge(global_);
    EXPECT_EQ(G()->mi_StageEdge, edges[i]) << i;
  }
}

// The hold takes the pad from the hero; its end gives it back, the hero's
// input state reset.
TEST_F(GlobalServices, AHeroHoldTakesTheControlAndGivesItBackWhenItRunsOut) {
  Tarvek_tdst_Vars* hero = Vars();
  ASSERT_NE(hero, nullptr);
  hero->b_InputEnabled = 1;
  Global_HoldHeroFor(global_, 5.0f);
  EXPECT_EQ(G()->mf_HeroHoldTime, 5.0f);
  EXPECT_EQ(hero->b_InputEnabled, 0);
  // A shorter request changes nothing.
  hero->b_InputEnabled = 1;
  // Neither 2 nor an equal 5 exceeds the current hold. The pad, switched on by hand above, stays
  // on, so the refused call does not touch the hero either.
  Global_HoldHeroFor(global_, 2.0f);
  Global_HoldHeroFor(global_, 5.0f);
  EXPECT_EQ(G()->mf_HeroHoldTime, 5.0f);
  EXPECT_EQ(hero->b_InputEnabled, 1);
  // A longer one while held lengthens the hold and takes the pad again.
  Global_HoldHeroFor(global_, 6.0f);
  EXPECT_EQ(G()->mf_HeroHoldTime, 6.0f);
  EXPECT_EQ(hero->b_InputEnabled, 0);
  // Each run of the hold keeps the pad taken; the one that ends it gives it
  // back.
  G()->mf_HeroHoldTime = 0.05f;
  // The hold counts down by the frame time: 0.05 goes to 0.03, then 0.01, and the third run passes
  // zero and ends it with exactly 0.
  ENG_gf_FrameTime = 0.02f;
  hero->f_StickRatio = 0.8f;
  // Stale values, so that the reset at the end of the hold can be seen in both fields.
  hero->f_InputResetTime = -1.0f;
  for (i32 run = 0; run < 2; ++run) {
    // Switched on again before each run, because the hold must take the pad every time and not
    // only when it starts.
    hero->b_InputEnabled = 1;
    Global_UpdateHeroHold(global_);
    EXPECT_EQ(hero->b_InputEnabled, 0) << run;
  }
  Global_UpdateHeroHold(global_);
  EXPECT_EQ(G()->mf_HeroHoldTime, 0.0f);
  EXPECT_EQ(hero->b_InputEnabled, 1);
  EXPECT_EQ(hero->f_StickRatio, 0.0f);
  EXPECT_EQ(hero->f_InputResetTime, ENG_gf_GameTime);
  // Once run out, nothing more.
  hero->b_InputEnabled = 0;
  // A hold time of 0 is the resting state: the pad is not given back a second time.
  Global_UpdateHeroHold(global_);
  EXPECT_EQ(hero->b_InputEnabled, 0);
  // A running sequence ends the hold at once, without giving the control back.
  G()->mf_HeroHoldTime = 3.0f;
  G()->mi_SequenceCount = 1;
  Global_UpdateHeroHold(global_);
  EXPECT_EQ(G()->mf_HeroHoldTime, 0.0f);
  // The pad was already off before this run, so finding it still off shows that the early end
  // skipped the hand-back.
  EXPECT_EQ(hero->b_InputEnabled, 0);
  // A negative hold waits for nothing.
  hero->b_InputEnabled = 1;
  G()->mi_SequenceCount = 0;
  G()->mf_HeroHoldTime = -1.0f;
  Global_UpdateHeroHold(global_);
  // A negative time is neither counted down nor brought to 0.
  EXPECT_EQ(G()->mf_HeroHoldTime, -1.0f);
  EXPECT_EQ(hero->b_InputEnabled, 1);
}

TEST_F(GlobalServices, PressTimesAreReadInsideTheTableOnly) {
  // The table is indexed by button and then pad, while the getter takes the pad first. The
  // different values in the slots would show a swap.
  G()->mf_ButtonPressTime(15, 1) = 7.5f;
  G()->mf_ButtonPressTime(3, 0) = 2.5f;
  G()->mf_ButtonPressTime(0, 1) = 1.5f;
  struct Case {
    i32 pad, button;
    float out;
  } cases[] = {{1, 15, 7.5f}, {0, 3, 2.5f}, {1, 0, 1.5f}, {0, 16, 0.0f}, {0, -1, 0.0f}, {2, 0, 0.0f}, {-1, 3, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad * 100 + c.button);
    // Refused indexes must still write 0 to the result, not leave it as it was.
    float out = -9.0f;
    Global_fn_fGetButtonPressTime(global_, &out, c.pad, c.button);
    EXPECT_EQ(out, c.out);
  }
  // Refused before the table is touched.
  EXPECT_EQ(Log().find("MOD_BadIndex"), std::string::npos);
}

TEST_F(GlobalServices, TheInputResetClearsBothPadsAndWaitsForARelease) {
  Global_tdst_Vars* v = G();
  // Everything is filled with non-zero values first, so a field the reset misses shows up below.
  for (i32 p = 0; p < 2; ++p) {
    const V one{1.0f, 2.0f, 3.0f};
    for (auto* a : {&v->mv_Stick, &v->mv_StickSample, &v->mv_PrevStick, &v->mv_StickSampleOld, &v->mv_Stick2,
                    &v->mv_PrevStick2})
      (*a)[p] = one;
    for (auto* a : {&v->mf_StickNorm, &v->mf_PrevStickNorm, &v->mf_StickSampleNorm, &v->mf_StickSampleOldNorm,
                    &v->mf_StickChangeTime, &v->mf_Stick2Norm, &v->mf_PrevStick2Norm})
      (*a)[p] = 4.0f;
    v->mi_StickChanging[p] = 1;
    for (i32 b = 0; b < 16; ++b) v->mf_ButtonPressTime(b, p) = v->mf_ButtonReleaseTime(b, p) = 5.0f;
  }
  v->mi_WaitRelease = 0;
  Hold(3);
  Global_ResetInput(global_);
  EXPECT_EQ(v->mi_WaitRelease, 1);
  EXPECT_EQ(INO_gul_Buttons, 0u);  // the pending key read away
  for (i32 p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    for (auto* a : {&v->mv_Stick, &v->mv_StickSample, &v->mv_PrevStick, &v->mv_StickSampleOld, &v->mv_Stick2,
                    &v->mv_PrevStick2}) {
      EXPECT_EQ((*a)[p].x, 0.0f);
      EXPECT_EQ((*a)[p].y, 0.0f);
      EXPECT_EQ((*a)[p].z, 0.0f);
    }
    for (auto* a : {&v->mf_StickNorm, &v->mf_PrevStickNorm, &v->mf_StickSampleNorm, &v->mf_StickSampleOldNorm,
                    &v->mf_StickChangeTime, &v->mf_Stick2Norm, &v->mf_PrevStick2Norm})
      EXPECT_EQ((*a)[p], 0.0f);
    EXPECT_EQ(v->mi_StickChanging[p], 0);
    for (i32 b = 0; b < 16; ++b) {
      EXPECT_EQ(v->mf_ButtonPressTime(b, p), 0.0f);
      EXPECT_EQ(v->mf_ButtonReleaseTime(b, p), 0.0f);
    }
  }
}

TEST_F(GlobalServices, TheSetUpFillsTheParticleTablesAndMovesOnToTheFrameFunction) {
  // Priority and message flag start at values other than those the set-up must leave.
  global_->pst_Behaviour->uc_AIPriority = 127;
  INO_gi_MessageFlag = 0;
  EXPECT_EQ(RunGlobal(Global_fn_Init), MOD_C_Done);
  Global_tdst_Vars* v = G();
  EXPECT_EQ(global_->pst_Behaviour->uc_AIPriority, 1);
  EXPECT_EQ(INO_gi_MessageFlag, 1);
  EXPECT_EQ(v->mi_WaitRelease, 1);
  // The tables hold references to loaded particle objects, not keys, so a key is turned into its
  // object's word. Key 0 stands for an empty slot.
  auto word = [&](u32 key) { return key ? plat::PtrToWord(Particles(key)) : 0u; };
  // Rows here are the table's second index and columns its first, hence the accessor's order (s,
  // i) against foot[i][s] below.
  const u32 foot[5][2] = {{0x2e004f22u, 0}, {0x2e004f59u, 0x2e004f22u}, {0x2e00587au, 0}, {0x2e005865u, 0}, {0, 0}};
  const u32 type3[5][2] = {{0x2e004f2du, 0}, {0x2e010ecfu, 0}, {0x2e010ecdu, 0}, {0x2e010ecau, 0}, {0x2e004f2du, 0x2e004f38u}};
  const u32 type2[5] = {0x2e0104fbu, 0x2e0104fbu, 0x2e010502u, 0, 0};
  const u32 hits[6] = {0x2e004f22u, 0x2e004f59u, 0x2e00584cu, 0x2e005831u, 0x2e00586fu, 0x2e00587au};
  for (i32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    for (i32 s = 0; s < 2; ++s) {
      EXPECT_EQ(v->mo_FootStepParticles(s, i).ul_Word, word(foot[i][s]));
      EXPECT_EQ(v->mo_Type3Particles(s, i).ul_Word, word(type3[i][s]));
    }
    EXPECT_EQ(v->mo_Type2Particles[i].ul_Word, word(type2[i]));
  }
  for (i32 i = 0; i < 6; ++i) EXPECT_EQ(v->mo_WeaponHitParticles[i].ul_Word, word(hits[i])) << i;
  EXPECT_EQ(global_->pst_Behaviour->pst_AIInstance->apst_Tracks[1].get(), MOD_ResolveFunction(globaltest::kUpdateInput));
  // Without this, the track check above would also pass if the function failed to resolve and both
  // sides were null.
  EXPECT_NE(MOD_ResolveFunction(globaltest::kUpdateInput), nullptr);
}

TEST_F(GlobalServices, TheEffectFunctionsMakeTheirEffectsWithTheirParameters) {
  // Another effect of the world, which they leave alone.
  ASSERT_EQ(AI_EvalFunc_GFXCreateWithId_C(hero_, 25, 3), 3);
  GFX_tdst_Effect* other = GFX_Find(World()->pst_GFXList, 3);
  // Cleared so that the last check of the test catches a flag written to the wrong effect.
  other->uw_Flags = 0;
  G()->mi_Type11EffectId = -1;
  EXPECT_EQ(RunGlobal(Global_fn_CreateType11Effect), MOD_C_Done);
  const i32 id11 = G()->mi_Type11EffectId;
  ASSERT_NE(id11, -1);
  EXPECT_EQ(GFX_GetIntParam(World()->pst_GFXList, static_cast<u16>(id11), 11100), static_cast<i32>(0xff000000u));
  EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(global_, id11, 11001), 1.0f);
  EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(global_, id11, 11005), 1.0f);
  EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(global_, id11, 11003), 0.0f);
  // Flag bits 0, 2 and 3 on, 4 off.
  const u16 flagBits = 0x1d;
  // The mask 0x1d picks bits 0, 2, 3 and 4, and 0x0d is the same without bit 4. Other flag bits
  // are not checked.
  EXPECT_EQ(GFX_Find(World()->pst_GFXList, static_cast<u16>(id11))->uw_Flags & flagBits, 0x0d);
  // Made again: the old one goes first, so the fixed id is free.
  EXPECT_EQ(RunGlobal(Global_fn_CreateType11Effect), MOD_C_Done);
  EXPECT_EQ(G()->mi_Type11EffectId, id11);
  EXPECT_EQ(RunGlobal(Global_fn_CreateType14Effect), MOD_C_Done);
  const i32 id14 = G()->mi_Type14EffectId;
  ASSERT_NE(id14, -1);
  EXPECT_EQ(GFX_GetIntParam(World()->pst_GFXList, static_cast<u16>(id14), 14100), 258);
  EXPECT_EQ(GFX_GetIntParam(World()->pst_GFXList, static_cast<u16>(id14), 14101), static_cast<i32>(0xff000000u));
  EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(global_, id14, 14001), 0.15f);
  EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(global_, id14, 14003), 0.85f);
  EXPECT_EQ(AI_EvalFunc_GFXGetFloat_C(global_, id14, 14006), 0.5f);
  EXPECT_EQ(GFX_Find(World()->pst_GFXList, static_cast<u16>(id14))->uw_Flags & flagBits, 0x0d);
  EXPECT_EQ(other->uw_Flags, 0);
}

TEST_F(GlobalServices, TheMenuOpensOnTheInterfaceObject) {
  Global_OpenInterfaceMenu(global_);
  EXPECT_TRUE(TakeMenuOpen());
}

}  // namespace

}  // namespace global_services_test
