// The hero's button codes, debug keys, sword cycling, glow and expression
// timers, the push off touching objects and the small switches.
#include <gtest/gtest.h>

#include "ai/library/ai_dyn.h"
#include "ai/library/ai_obj.h"
#include "base/input/input.h"
#include "models/managers/global/global.h"
#include "models/hero/tarvek_message_world.h"
#include "models/enemies/soldier_files.h"
#include "models/managers/actor_list/actor_list_vars.h"

namespace {

using msgtest::V;

// Drives the hero's per-frame checks and small switches by setting the clock, the buttons and the
// hero's variables, then reading back the variables, messages and object flags they change. The
// code tests share the fixture's sequence table: Code() plays one frame with one press, Sequence()
// strings such frames together, and the hero's health shows whether the effect was applied. The
// remaining tests call their function directly, with the clock moved by hand wherever a timer
// matters. This array is the one sequence the fixture enters in the table.
constexpr i32 kSequence0[] = {1, 0, 2, 3, 0, 1, 2, 1};

class TarvekCodes : public msgtest::MessageWorld {
 protected:
  // The actor list is a combat hub of its own: its fast-spawn switch keeps
  // the codes from counting.
  void AddFiles(bigtool::BigFileBuilder& b) override {
    MessageWorld::AddFiles(b);
    soldiertest::WriteHub(b);
  }
  // Sets up a hero for whom the codes listen: behaviour 3 and no progress in any sequence. Health
  // starts at 20 of 100 because the effect of sequence 0 is a refill, so 100 means applied and 20
  // means not.
  void SetUp() override {
    MessageWorld::SetUp();
    OBJ_tdst_GameObject* list = Keyed(geartest::kDispatcher);
    list->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
    // Gives the keyed object the hub's instance, whose fast-spawn variable a later test writes to
    // make the manager busy.
    list->pst_Behaviour->pst_AIInstance = AI_LoadUniverseInstance(soldiertest::kHubInstance);
    Tarvek_tdst_Vars* v = Vars();
    // Entries 0 to 3 equal their own index, and the fifth is button 11, the one held during a
    // code.
    const float buttons[5] = {0, 1, 2, 3, 11};
    for (i32 i = 0; i < 5; ++i) v->af_StepValues[i] = buttons[i];
    // Fills all five sequences with -1 first. Sequence 0 then gets eight steps and keeps -1 in its
    // ninth, while the other four stay empty and cannot match a press.
    for (i32 seq = 0; seq < 5; ++seq)
      for (i32 step = 0; step < 9; ++step) v->ai_SequenceTable(step, seq) = -1;
    for (i32 step = 0; step < 8; ++step) v->ai_SequenceTable(step, 0) = kSequence0[step];
    for (i32 i = 0; i < 5; ++i) v->ai_CodeProgress[i] = 0;
    v->f_CodeTime = 0.0f;
    v->i_Behaviour = 3;
    v->i_MaxHealth = 100;
    v->i_Health = 20;
  }
  void SetGameStateInt(u32 at, i32 value) { SetGameState(at, value); }
  i32 GameStateInt(u32 at) { return GameState(at); }

  // One frame of the codes: the button pressed, button 11 held or not.
  void Code(i32 button, bool hold = true, float dt = 0.1f) {
    // The clock moves before the press, so dt is the gap since the previous button. The default of
    // 0.1 s is well inside the 0.5 s allowed.
    Now(ENG_gf_GameTime + dt);
    // Both words are cleared so that nothing carries over from the last frame. This has to come
    // before Press() and Hold(), which set up the buttons of this one.
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    Press(button);
    if (hold) Hold(11);
    Tarvek_CheckButtonCodes(hero_);
  }
  void Sequence(const std::vector<i32>& buttons, bool hold = true, float dt = 0.1f) {
    for (i32 b : buttons) Code(b, hold, dt);
  }
  static std::vector<i32> Full() { return {std::begin(kSequence0), std::end(kSequence0)}; }
};

// Progress counts the matched steps, and -1 marks a sequence that has failed. The first seven
// presses bring sequence 0 to 7 with no effect yet; the eighth applies it and puts all five back
// to 0, the failed ones included.
TEST_F(TarvekCodes, AFullSequenceWithButtonElevenHeldAppliesItsEffect) {
  Tarvek_tdst_Vars* v = Vars();
  Sequence({1, 0, 2, 3, 0, 1, 2});
  EXPECT_EQ(v->ai_CodeProgress[0], 7);
  EXPECT_EQ(v->i_Health, 20);
  for (i32 i = 1; i < 5; ++i) EXPECT_EQ(v->ai_CodeProgress[i], -1) << i;
  Code(1);
  EXPECT_EQ(v->i_Health, 100);
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(v->ai_CodeProgress[i], 0) << i;
}

// A wrong button leaves the sequence failed until a pause of more than 0.5 s. In the third case 1,
// 0, 3 fails at the 3, so the 2 that follows is not taken as the third step. After a pause the
// next button counts as a first step, which is why 3 fails in the first case and a full sequence
// works in the last.
TEST_F(TarvekCodes, BrokenSequencesDoNotApply) {
  struct Case {
    const char* name;
    std::vector<i32> first;
    float gap;  // before the rest of the sequence
    std::vector<i32> rest;
    i32 health;
  } cases[] = {
      {"a gap over 0.5 s starts again", {1, 0, 2}, 0.6f, {3, 0, 1, 2, 1}, 20},
      {"a gap of 0.4 s is kept", {1, 0, 2}, 0.4f, {3, 0, 1, 2, 1}, 100},
      {"a wrong button breaks it", {1, 0, 3}, 0.1f, {2, 3, 0, 1, 2, 1}, 20},
      {"after the reset it starts again", {1, 0, 3}, 0.6f, {1, 0, 2, 3, 0, 1, 2, 1}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Health = 20;
    // A whole second passes between cases, more than the 0.5 s limit, so progress left by one case
    // cannot reach the next.
    Now(ENG_gf_GameTime + 1.0f);
    Sequence(c.first);
    // Only the first button of the rest comes after the case's gap; the others follow at 0.1 s.
    Code(c.rest[0], true, c.gap);
    Sequence({c.rest.begin() + 1, c.rest.end()});
    EXPECT_EQ(v->i_Health, c.health);
  }
}

// Each case changes one condition from the listening state and then plays the full, correct
// sequence.
TEST_F(TarvekCodes, NothingCountsWhereTheCodesDoNotListen) {
  struct Case {
    const char* name;
    bool hold;
    i32 behaviour;
    i32 sequences;  // scripted sequences the Global object counts as running
    double managerBusy;
    i32 input;
  } cases[] = {
      {"without button 11", false, 3, 0, 0, 1}, {"behaviour 17", true, 17, 0, 0, 1},
      {"behaviour 21", true, 21, 0, 0, 1},      {"a sequence runs", true, 3, 1, 0, 1},
      {"two sequences run", true, 3, 2, 0, 1},  {"manager busy", true, 3, 0, 1, 1},
      {"input off", true, 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = c.behaviour;
    v->b_InputEnabled = c.input;
    calls_.answers.clear();
    Global_Vars(global_->pst_Behaviour->pst_AIInstance.get())->mi_SequenceCount = c.sequences;
    i32 busy = c.managerBusy;
    ASSERT_TRUE(MOD_WriteOtherVar(plat::PtrToWord(Keyed(geartest::kDispatcher)), ACTORLIST_C_FastSpawn, &busy, 4));
    // Puts the first press 0.1 s after the last code time, so the pause limit plays no part here.
    v->f_CodeTime = ENG_gf_GameTime;
    Sequence(Full(), c.hold);
    EXPECT_EQ(v->i_Health, 20);
    // Health alone would not show that presses were ignored, since a partly matched sequence also
    // leaves it at 20. Progress still at 0 means that not even the first button was counted.
    EXPECT_EQ(v->ai_CodeProgress[0], 0);
  }
}

// Health moves by 15 and is held between 5 and the maximum: 12 - 15 = -3 becomes 5, and 90 + 15 =
// 105 becomes 100. The result is 1 only when a key acted, so a blocked or unrelated button gives
// 0.
TEST_F(TarvekCodes, DebugKeysNeedTheGameStateAndButtonsSevenAndFiveUp) {
  struct Case {
    const char* name;
    i32 allowed, held, button, health, out, after;
  } cases[] = {
      {"14 lowers by 15", 1, -1, 14, 50, 1, 35},  {"14 never below 5", 1, -1, 14, 12, 1, 5},
      {"12 raises by 15", 1, -1, 12, 50, 1, 65},  {"12 never above the maximum", 1, -1, 12, 90, 1, 100},
      {"not allowed", 0, -1, 14, 50, 0, 50},       {"button 7 held", 1, 7, 14, 50, 0, 50},
      {"button 5 held", 1, 5, 12, 50, 0, 50},      {"another button", 1, -1, 3, 50, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    // The integer at 216 of the game state is the switch that allows the keys.
    SetGameStateInt(216, c.allowed);
    v->i_Health = c.health;
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    Press(c.button);
    if (c.held >= 0) Hold(c.held);
    i32 out = -1;
    Tarvek_CheckDebugKeys(hero_, &out);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(v->i_Health, c.after);
  }
}

TEST_F(TarvekCodes, DebugKeyThirteenSendsTheSpecialActorAHit) {
  SetGameStateInt(216, 1);
  OBJ_tdst_GameObject* actor = Object(nullptr);
  OBJ_gpst_SpecialActor = actor;
  INO_gul_Buttons = INO_gul_PrevButtons = 0;
  Press(13);
  i32 out = 0;
  Tarvek_CheckDebugKeys(hero_, &out);
  EXPECT_EQ(out, 1);
  // Stops the test if no message arrived, because the checks below read message 0 through its
  // pointer.
  ASSERT_EQ(BoxCount(actor), 1);
  const AI_tdst_Message* m = AI_EvalFunc_MSGGet_C(actor, 0);
  EXPECT_EQ(m->i_Id, 2);
  EXPECT_EQ(m->i_Type, 304);
  EXPECT_EQ(m->f_Float1, 3.0f);
  EXPECT_EQ(m->i_Value, 0);
  EXPECT_EQ(m->pst_Sender.get(), hero_);
}

// Cycling steps through four swords and wraps from 3 to 0. The old sword is both hidden and
// disabled, the new one has both flags clear, and the main weapon and the first zone and trail
// slots all move to it together.
TEST_F(TarvekCodes, TheSwordKindAfterThreeIsZero) {
  Tarvek_tdst_Vars* v = Vars();
  OBJ_tdst_GameObject* swords[4];
  for (i32 i = 0; i < 4; ++i) {
    swords[i] = Loose();
    v->ao_WeaponObjects[i].Set(swords[i]);
  }
  // The index and the main weapon are set to the same sword, so the state is consistent before the
  // key is pressed.
  v->i_WeaponIndex = 3;
  v->o_MainWeapon.Set(swords[3]);
  SetGameStateInt(216, 1);
  INO_gul_Buttons = INO_gul_PrevButtons = 0;
  Press(15);
  i32 out = 0;
  Tarvek_CheckDebugKeys(hero_, &out);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(v->i_WeaponIndex, 0);
  EXPECT_EQ(v->o_MainWeapon.Get(), swords[0]);
  EXPECT_EQ(v->ao_WeaponZoneSlots[0].Get(), swords[0]);
  EXPECT_EQ(v->ao_WeaponTrailSlots[0].Get(), swords[0]);
  EXPECT_NE(swords[3]->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  EXPECT_NE(swords[3]->ul_StatusFlags & OBJ_C_StatusFlag_Disabled, 0u);
  EXPECT_EQ(swords[0]->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  EXPECT_EQ(swords[0]->ul_StatusFlags & OBJ_C_StatusFlag_Disabled, 0u);
  EXPECT_EQ(ActionOf(display_), 0);
  // Called directly, without the key, it makes the same step; the display object's action follows
  // the new index.
  Tarvek_CycleSword(hero_);
  EXPECT_EQ(v->i_WeaponIndex, 1);
  EXPECT_EQ(ActionOf(display_), 1);
}

// The duration counts from the start time stamped when the layer was switched on, here 10.0, so
// the fade begins at 11.0.
TEST_F(TarvekCodes, TheGlowLayerRisesToFullAndFadesAfterItsDuration) {
  Tarvek_tdst_Vars* v = Vars();
  AllOff(glow_, 1);
  Tarvek_fn_SetGlowLayer(hero_, 1, 1.0f);  // at 10.0
  ASSERT_EQ(v->i_GlowLayerState, 1);
  // 500 per second at 0.02 s a frame: ten a frame, exactly 255 on the 26th.
  for (i32 frame = 0; frame < 25; ++frame) Tarvek_UpdateGlowLayer(hero_);
  EXPECT_EQ(v->f_GlowLayerLevel, 250.0f);
  EXPECT_EQ(v->i_GlowLayerState, 1);
  // This step would reach 260 and is held at 255, which also moves the state on to full.
  Tarvek_UpdateGlowLayer(hero_);
  EXPECT_EQ(v->f_GlowLayerLevel, 255.0f);
  EXPECT_EQ(v->i_GlowLayerState, 2);
  EXPECT_TRUE(On(glow_, 0, 0));
  EXPECT_EQ(Level(glow_, 0, 0), 255 & 0xF8);
  Now(10.99f);
  Tarvek_UpdateGlowLayer(hero_);
  EXPECT_EQ(v->i_GlowLayerState, 2);
  Now(11.0f);
  Tarvek_UpdateGlowLayer(hero_);
  EXPECT_EQ(v->i_GlowLayerState, 3);
  EXPECT_EQ(v->f_GlowLayerDuration, -1.0f);
  // The frame that ends the duration already takes its first step down, 255 - 10.
  EXPECT_EQ(v->f_GlowLayerLevel, 245.0f);
  // Twenty-four more steps leave 245 - 240 = 5. The next would pass 0, so it is held there, and
  // the layer is hidden and the state returns to off.
  for (i32 frame = 0; frame < 24; ++frame) Tarvek_UpdateGlowLayer(hero_);
  EXPECT_EQ(v->i_GlowLayerState, 3);
  Tarvek_UpdateGlowLayer(hero_);
  EXPECT_EQ(v->f_GlowLayerLevel, 0.0f);
  EXPECT_EQ(v->i_GlowLayerState, 0);
  EXPECT_FALSE(On(glow_, 0, 0));
}

// Thirty frames are more than the 26 needed to fill the layer. A duration of -1 then never runs
// out, even with the clock at 1000.
TEST_F(TarvekCodes, AGlowWithoutDurationStaysFull) {
  Tarvek_tdst_Vars* v = Vars();
  Tarvek_fn_SetGlowLayer(hero_, 1, -1.0f);
  for (i32 frame = 0; frame < 30; ++frame) Tarvek_UpdateGlowLayer(hero_);
  Now(1000.0f);
  Tarvek_UpdateGlowLayer(hero_);
  EXPECT_EQ(v->i_GlowLayerState, 2);
  EXPECT_EQ(v->f_GlowLayerLevel, 255.0f);
}

// A timer is over once start plus length is no later than now: 8 + 2 = 10 changes at 10, while 9 +
// 2 = 11 does not. A reaction of -1 blocks the change even though the hold of 3 s has long passed,
// and with both at 0 nothing happens.
TEST_F(TarvekCodes, TheExpressionChangesWhenItsTimerRunsOut) {
  struct Case {
    const char* name;
    float reaction, hold, start, now;
    bool changed;
  } cases[] = {
      {"reaction running", 2.0f, 0.0f, 9.0f, 10.0f, false},
      {"reaction over", 2.0f, 0.0f, 8.0f, 10.0f, true},
      {"reaction waiting for its action", -1.0f, 3.0f, 0.0f, 10.0f, false},
      {"hold running", 0.0f, 3.0f, 8.0f, 10.0f, false},
      {"hold over", 0.0f, 2.0f, 8.0f, 10.0f, true},
      {"nothing to wait for", 0.0f, 0.0f, 0.0f, 10.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tarvek_tdst_Vars* v = Vars();
    v->f_ReactionDuration = c.reaction;
    v->f_ExpressionHold = c.hold;
    v->f_FaceActionStart = c.start;
    v->i_Expression = 4;
    Now(c.now);
    Tarvek_UpdateExpression(hero_);
    EXPECT_EQ(v->f_FaceActionStart, c.changed ? c.now : c.start);
    // The expression number itself stays; a change shows in the restarted timers.
    EXPECT_EQ(v->i_Expression, 4);
    if (c.changed) {
      EXPECT_EQ(v->f_ReactionDuration, 0.0f);
      // The new hold is checked as a range of 1 to 5 s, not as one value.
      EXPECT_GE(v->f_ExpressionHold, 1.0f);
      EXPECT_LE(v->f_ExpressionHold, 5.0f);
    } else {
      EXPECT_EQ(v->f_ReactionDuration, c.reaction);
      EXPECT_EQ(v->f_ExpressionHold, c.hold);
    }
  }
}

// The push has size 2 along one axis, toward the hero's side of the object: at y = 2 it goes along
// +y from the beam, and at x = 3 along +x from the slider. At y = 0 the hero is on neither side of
// the beam, so his own sight, north, gives the direction. A plain object does not end the search,
// and the beam touched after it still pushes.
TEST_F(TarvekCodes, TouchingObjectsOfTheTwoModelsPushTheHeroOff) {
  struct Case {
    const char* name;
    std::vector<u32> touching;  // instances; 0 a plain object
    V hero;
    i32 out;
    V push;
  } cases[] = {
      {"a plain object is passed over", {0}, V{0.5f, 2, 0}, 0, V{0, 0, 0}},
      {"along the first model's horizontal axis", {0, msgtest::kBeamInstance}, V{0.5f, 2, 0}, 1, V{0, 2, 0}},
      {"along the second model's sight", {msgtest::kSliderInstance}, V{3, 1, 0}, 1, V{2, 0, 0}},
      {"on the line: along the hero's sight", {msgtest::kBeamInstance}, V{0.5f, 0, 0}, 1, V{0, 2, 0}},
  };
  const V north{0, 1, 0};
  // The models are loaded with their objects, before the first push.
  OBJ_tdst_GameObject* beam = Modelled(msgtest::kBeamInstance, V{0, 0, 0});
  OBJ_tdst_GameObject* slider = Modelled(msgtest::kSliderInstance, V{0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the contacts of the previous case, so only the objects listed for this one are
    // touching.
    World()->l_NbReports = 0;
    for (size_t i = 0; i < c.touching.size(); ++i) {
      OBJ_tdst_GameObject* o = c.touching[i] == msgtest::kBeamInstance     ? beam
                               : c.touching[i] == msgtest::kSliderInstance ? slider
                                                                           : Loose();
      Touch(static_cast<i32>(i), o);
    }
    Put(hero_, c.hero);
    AI_EvalFunc_OBJSetSightAndBanking_C(hero_, &north, &msgtest::kUp);
    // The vertical speed of 1 must survive the push, which replaces only the horizontal part.
    const V start{0, 0, 1};
    AI_EvalFunc_DYNSetSpeed_C(hero_, &start);
    i32 out = -1;
    const V still{0, 0, 0};
    AI_EvalFunc_DYNSetForcesVector_C(hero_, &still);
    Tarvek_PushOffTouchingObjects(hero_, -1, &out);
    EXPECT_EQ(out, c.out);
    // A push also sets friction of 0.3 on the two horizontal axes; without one it stays zero.
    leaftest::ExpectVec(Forces()->st_Friction, c.out ? V{0.3f, 0.3f, 0} : still);
    V speed;
    AI_EvalFunc_DYNGetSpeed_C(hero_, &speed);
    leaftest::ExpectVec(speed, V{c.push.x, c.push.y, 1}, 1e-5f);
  }
}

// Types 0 to 2 set bit 1 << type, and other types set nothing. The value starts at 0x100 to show
// that existing bits are kept: type 2 gives 0x104.
TEST_F(TarvekCodes, GameFlagTypesSetTheirBits) {
  struct Case {
    i32 type, flags;
  } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SetGameStateInt(184, 0x100);
    Tarvek_SetGameFlagBit(hero_, c.type);
    EXPECT_EQ(GameStateInt(184), 0x100 | c.flags);
  }
}

// Only switching on resets the stick angle; switching off leaves the last value in place.
TEST_F(TarvekCodes, InputOnResetsTheInputState) {
  Tarvek_tdst_Vars* v = Vars();
  v->f_StickAngle = 1.5f;
  Tarvek_SetInputEnabled(hero_, 0);
  EXPECT_EQ(v->b_InputEnabled, 0);
  EXPECT_EQ(v->f_StickAngle, 1.5f);
  Tarvek_SetInputEnabled(hero_, 1);
  EXPECT_EQ(v->b_InputEnabled, 1);
  EXPECT_EQ(v->f_StickAngle, 0.0f);
}

// The answer is 0 both with no father and with a father whose lowest behaviour flag is clear; it
// is 1 once that bit is set.
TEST_F(TarvekCodes, TheFathersTypeFlag) {
  i32 out = -1;
  Tarvek_FatherHasTypeFlag(hero_, &out);
  EXPECT_EQ(out, 0);
  OBJ_tdst_GameObject* father = Object(nullptr);
  AI_EvalFunc_OBJSetFather_C(hero_, father);
  Tarvek_FatherHasTypeFlag(hero_, &out);
  EXPECT_EQ(out, 0);
  father->pst_Behaviour->uw_BehaviourFlags |= 1;
  Tarvek_FatherHasTypeFlag(hero_, &out);
  EXPECT_EQ(out, 1);
}

}  // namespace
