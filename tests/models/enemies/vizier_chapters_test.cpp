// The vizier's chapters as the AI pass runs them: the dialogue cut short by
// a creature's death, the reaction gestures, the vulnerability window with
// its taunts, the win and the final phase, and the button wait.
#include <cmath>
#include <string>
#include <vector>

#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/enemies/vizier/vizier.h"
#include "models/enemies/vizier_world.h"

namespace vizier_chapters_test {
namespace {

using namespace viztest;
namespace V = VizierVar;  // ahead of any other V a batch brings in

class VizierChapters : public VizierWorld {
 protected:
  // The actor list as a combat hub with the hero as a layout target; its
  // switch starts at 7.
  void RealList() {
    list_->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
    list_->pst_Behaviour->pst_AIInstance = AI_LoadUniverseInstance(soldiertest::kHubInstance);
    i32 layout = -1;
    MatrixLayout_AddTarget(list_, &layout, heroObj_);
    const i32 seven = 7;
    MOD_WriteOtherVar(plat::PtrToWord(list_), ACTORLIST_C_AnyTargetAttacked, &seven, 4);
  }
  i32 HeroLayoutSwitch() {
    i32 v = -1;
    MOD_ReadOtherVar(plat::PtrToWord(list_), ACTORLIST_C_AnyTargetAttacked, &v, 4);
    return v;
  }
  // Chapter `chapter` at `step` on track 3, the update on track 1.
  void At(i32 chapter, i32 step, u32 key) {
    Set(V::i_Chapter, chapter);
    Set(V::i_Step, step);
    SetTrack(1, VIZIER_C_UpdateKey);
    SetTrack(3, key);
  }
  // One frame of the AI pass, the game time moved on first.
  void Frame(float seconds = kDt) {
    Advance(seconds);
    Step();
  }
};

// A creature dying during chapter 1's dialogue: the next lines-done wait
// jumps to step 16 and the chapter ends at once; the hero's speaking flag
// stays set. Without a death the lines done clear it.
TEST_F(VizierChapters, CreatureDeathCutsTheDialogueShort) {
  for (bool dies : {false, true}) {
    SCOPED_TRACE(dies);
    QuietVoices();
    Set(V::b_Advance, 0);
    Set(V::b_HeroSpeaking, 0);
    Set(V::i_Chapter, 1);
    Set(V::i_Step, 4);
    calls_.Clear();
    Run(Vizier_Chapter1);
    EXPECT_EQ(Lines(), Strings{Line(heroObj_, 6, 2, "2")});
    EXPECT_EQ(Int(V::b_HeroSpeaking), 1);
    EXPECT_EQ(Int(V::i_Step), 5);
    BusyVoices();
    Run(Vizier_Chapter1);
    EXPECT_EQ(Int(V::i_Step), 5);
    calls_.Clear();
    if (dies) {
      Set(V::b_Advance, 1);
      Run(Vizier_Chapter1);
      EXPECT_EQ(Int(V::i_Chapter), 2);
      EXPECT_EQ(Int(V::i_Step), 0);
      EXPECT_EQ(Track(3), Function(VIZIER_C_Chapter2Key));
      EXPECT_EQ(Gestures(), std::vector<i32>{68});
      EXPECT_EQ(Int(V::b_Waiting), 0);
      EXPECT_EQ(Int(V::b_HeroSpeaking), 1);
    } else {
      QuietVoices();
      Run(Vizier_Chapter1);
      EXPECT_EQ(Int(V::i_Step), 6);
      EXPECT_EQ(Int(V::b_HeroSpeaking), 0);
      Run(Vizier_Chapter1);
      EXPECT_EQ(Lines(), Strings{Line(heroObj_, 7, 2, "2")});
    }
  }
}

// Chapter 1 starts its dialogue on a creature's hit: partner line 4 and the
// vizier's line 5.
TEST_F(VizierChapters, FirstDialogueWaitsForAHit) {
  Set(V::i_Chapter, 1);
  Set(V::i_Step, 2);
  Run(Vizier_Chapter1);
  EXPECT_EQ(Int(V::i_Step), 2);
  Vizier_OnBossHit(vizier_, Loose());
  calls_.Clear();
  Run(Vizier_Chapter1);
  EXPECT_EQ(Lines(), (Strings{Line(partner_, 4, 2, "2"), Line(vizier_, 5, 0, "0.5")}));
  EXPECT_EQ(Int(V::i_Step), 3);
}

// A reaction flag while chapter 3 waits in step 1: the gesture of the flag
// replaces the idle action; when it ends action 95 comes back and chapter 3
// resumes at step 1.
TEST_F(VizierChapters, ReactionGestureInChapterThree) {
  const struct {
    u32 flag;
    i32 gesture;
  } cases[] = {{V::b_ReactAttack, 77}, {V::b_ReactGuard, 81}, {V::b_ReactHurt, 73}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gesture);
    BusyVoices();
    At(3, 1, VIZIER_C_Chapter3Key);
    Set(V::b_Waiting, 1);
    Set(V::b_Reacting, 0);
    Set(c.flag, 1);
    calls_.Clear();
    Frame();
    Frame();
    EXPECT_EQ(Gestures(), std::vector<i32>{c.gesture});
    EXPECT_EQ(Int(c.flag), 0);
    EXPECT_EQ(Int(V::b_Reacting), 1);
    EXPECT_EQ(Int(V::i_Step), 1);
    Frame();
    EXPECT_EQ(Gestures(), std::vector<i32>{c.gesture});
    calls_.Clear();
    FinishAction();
    Frame();
    EXPECT_EQ(Gestures(), std::vector<i32>{95});
    EXPECT_EQ(Int(V::b_Reacting), 0);
    EXPECT_EQ(Track(3), Function(VIZIER_C_Chapter3Key));
    EXPECT_EQ(Int(V::i_Step), 1);
    QuietVoices();
    calls_.Clear();
    Frame();
    EXPECT_EQ(Int(V::i_Step), 6);
    EXPECT_EQ(Lines(), (Strings{Line(partner_, 18, 2, "5"), Line(vizier_, 19, 0, "0.5")}));
  }
}

// The gesture table: by chapter and by the first flag set.
TEST_F(VizierChapters, ReactionGestureTable) {
  const struct {
    i32 chapter;
    bool attack, guard;
    std::vector<i32> gesture;
  } cases[] = {{1, true, true, {76}}, {1, false, true, {80}}, {1, false, false, {72}},
               {5, true, false, {78}}, {5, false, true, {82}}, {5, false, false, {74}},
               {2, true, false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chapter << c.attack << c.guard);
    Set(V::i_Chapter, c.chapter);
    Set(V::b_ReactAttack, c.attack);
    Set(V::b_ReactGuard, c.guard);
    Set(V::b_ReactHurt, 1);
    Set(V::b_Reacting, 0);
    calls_.Clear();
    Run(Vizier_React);
    EXPECT_EQ(Gestures(), c.gesture);
    EXPECT_EQ(Int(V::b_Reacting), 1);
    EXPECT_EQ(Int(V::b_ReactAttack), 0);
    EXPECT_EQ(Int(V::b_ReactGuard), c.attack && c.guard ? 1 : 0);
    EXPECT_EQ(Int(V::b_ReactHurt), c.attack || c.guard ? 1 : 0);
  }
}

// A creature's death while a waiting chapter waits moves it on.
TEST_F(VizierChapters, DeathMovesTheWaitingChapters) {
  const struct {
    i32 chapter;
    u32 key;
    i32 step;
  } cases[] = {{1, VIZIER_C_Chapter1Key, 16}, {3, VIZIER_C_Chapter3Key, 10}, {5, VIZIER_C_Chapter5Key, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chapter);
    Set(V::i_Chapter, c.chapter);
    Set(V::i_Step, 0);
    Set(V::b_Waiting, 1);
    Set(V::b_Reacting, 0);
    Set(V::b_Advance, 1);
    SetTrack(3, 0);
    Run(Vizier_Update);
    EXPECT_EQ(Int(V::i_Step), c.step);
    EXPECT_EQ(Track(3), Function(c.key));
  }
}

// Chapter 6 without a hit: 15 s after action 43 the window closes, he is no
// longer vulnerable, and chapter 5 waits for the next creature's death.
TEST_F(VizierChapters, WindowClosesWithoutAHit) {
  At(6, 0, VIZIER_C_Chapter6Key);
  Frame();
  EXPECT_EQ(Int(V::b_Vulnerable), 1);
  EXPECT_EQ(Int(V::b_FxAuraOff), 1);
  EXPECT_EQ(Int(V::i_Step), 1);
  FinishAction();
  calls_.Clear();
  Frame();
  EXPECT_EQ(Gestures(), std::vector<i32>{43});
  const float opened = ENG_gf_GameTime;
  EXPECT_FLOAT_EQ(Float(V::f_WindowStart), opened);
  EXPECT_FLOAT_EQ(Float(V::f_WindowLength), 15.0f);
  while (Int(V::i_Step) == 2 && ENG_gf_GameTime < opened + 20.0f) Frame(0.25f);
  EXPECT_NEAR(ENG_gf_GameTime - opened, 15.0f, 0.26f);
  EXPECT_GE(ENG_gf_GameTime - opened, 15.0f);
  EXPECT_EQ(Int(V::i_Step), 3);
  EXPECT_EQ(Int(V::b_Vulnerable), 0);
  calls_.Clear();
  FinishAction();
  Frame();
  EXPECT_EQ(Gestures(), std::vector<i32>{59});
  EXPECT_EQ(Int(V::b_FxAuraOn), 1);
  EXPECT_EQ(Int(V::i_InteractionState), 0);
  for (i32 i = 0; i < 3; ++i) {
    FinishAction();
    Frame();
  }
  EXPECT_EQ(Gestures(), (std::vector<i32>{59, 71, 86}));
  EXPECT_EQ(Int(V::i_Chapter), 5);
  EXPECT_EQ(Int(V::i_Step), 0);
  EXPECT_EQ(Track(3), Function(VIZIER_C_Chapter5Key));
}

// Taunts come at the first action end 2 s after the window opened, then
// every 3 or 4 s; between them action 43 plays again.
TEST_F(VizierChapters, TauntsInTheWindow) {
  At(6, 1, VIZIER_C_Chapter6Key);
  Set(V::b_Vulnerable, 1);
  FinishAction();
  Frame();
  const float opened = ENG_gf_GameTime;
  std::vector<float> taunts;
  while (ENG_gf_GameTime < opened + 14.0f) {
    calls_.Clear();
    FinishAction();
    Frame(0.5f);
    const std::vector<i32> g = Gestures();
    if (g == std::vector<i32>{44}) {
      taunts.push_back(ENG_gf_GameTime - opened);
      EXPECT_EQ(Lines(), Strings{Line(vizier_, 30, 2, "0.5")});
    } else {
      EXPECT_EQ(g, std::vector<i32>{43});
    }
  }
  ASSERT_GE(taunts.size(), 3u);
  EXPECT_FLOAT_EQ(taunts[0], 2.0f);
  for (size_t i = 1; i < taunts.size(); ++i) {
    const float gap = taunts[i] - taunts[i - 1];
    EXPECT_TRUE(gap == 3.0f || gap == 4.0f) << gap;
  }
}

// Beaten in chapter 6: the win is sent (id 110) and the objects hidden,
// track 3 stops and chapter 7 follows; the final phase then ends with id 110
// to the end object and chapter 8.
TEST_F(VizierChapters, WinThenFinalPhase) {
  RealList();
  OBJ_tdst_GameObject* win = boxA_;
  OBJ_tdst_GameObject* end = boxB_;
  OBJ_tdst_GameObject* hide1 = Loose();
  OBJ_tdst_GameObject* hide2 = Loose();
  SetObj(V::o_NotifyWin, win);
  SetObj(V::o_NotifyEnd, end);
  SetObj(V::o_HideOnWin1, hide1);
  SetObj(V::o_HideOnWin2, hide2);
  Set(V::i_StartCount, 1);
  At(6, 2, VIZIER_C_Chapter6Key);
  Set(V::b_Vulnerable, 1);
  SetF(V::f_WindowStart, ENG_gf_GameTime);
  SetF(V::f_WindowLength, 15.0f);
  i32 out = 0;
  const AI_tdst_Message blow = Message(1, 4, 0, heroObj_);
  Vizier_fn_OnHurt(vizier_, &out, &blow);
  calls_.Clear();
  Frame();
  const std::vector<AI_tdst_Message> sent = Box(win);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].i_Id, 110);
  EXPECT_EQ(sent[0].i_Type, 0);
  EXPECT_EQ(sent[0].pst_Sender.get(), vizier_);
  EXPECT_EQ(Called("Tarvek_fn_SetFlag1796 " + W(heroObj_) + " 0"), 1u);
  EXPECT_EQ(HeroLayoutSwitch(), 0);
  EXPECT_EQ(Int(V::i_Chapter), 7);
  EXPECT_EQ(Int(V::i_Step), 0);
  EXPECT_EQ(Int(V::b_Beaten), 0);
  EXPECT_EQ(Int(V::i_InteractionState), 0);
  EXPECT_EQ(Track(3), nullptr);
  EXPECT_EQ(Int(V::b_Vulnerable), 1);

  // The second start message: the final phase on track 2.
  Send(vizier_, 7, 3);
  Run(Vizier_ReadMessages);
  EXPECT_EQ(Track(2), Function(VIZIER_C_Chapter7Key));
  Frame();
  EXPECT_EQ(Int(V::i_Step), 0);
  for (i32 hit = 0; hit < 4; ++hit) Vizier_fn_OnHurt(vizier_, &out, &blow);
  EXPECT_EQ(Int(V::b_Beaten), 1);
  calls_.Clear();
  Frame();
  EXPECT_EQ(Lines(), Strings{Line(vizier_, 31, 2, "0.5")});
  EXPECT_EQ(Gestures(), std::vector<i32>{45});
  Frame();
  EXPECT_TRUE(Box(end).empty());
  FinishAction();
  Frame();
  const std::vector<AI_tdst_Message> ended = Box(end);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].i_Id, 110);
  Frame();
  EXPECT_EQ(Int(V::i_Chapter), 8);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_TRUE(Box(win).empty());
}

// The button wait: pad 0's button 12 just pressed sends himself id 110 and
// puts the update on track 1; held or another button does nothing.
TEST_F(VizierChapters, ButtonWait) {
  const struct {
    bool press, hold;
    i32 button;
    bool fires;
  } cases[] = {{true, false, 12, true}, {false, true, 12, false}, {true, false, 11, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    if (c.press) Press(c.button);
    if (c.hold) Hold(c.button);
    SetTrack(1, 0);
    Run(Vizier_WaitButton);
    const std::vector<AI_tdst_Message> box = Box(vizier_);
    if (c.fires) {
      ASSERT_EQ(box.size(), 1u);
      EXPECT_EQ(box[0].i_Id, 110);
      EXPECT_EQ(box[0].pst_Sender.get(), vizier_);
      EXPECT_EQ(Track(1), Function(VIZIER_C_UpdateKey));
    } else {
      EXPECT_TRUE(box.empty());
      EXPECT_EQ(Track(1), nullptr);
    }
  }
}

// Chapter 0: he shows himself at place 0 facing the hero with line 1, then
// the aura, the layout switch and his opening gestures; chapter 1 follows.
TEST_F(VizierChapters, Appearance) {
  RealList();
  OBJ_tdst_GameObject* place = Loose();
  // Off his own x, the hero straight ahead of it.
  Place(heroObj_, {2.0f, 5.0f, 0.0f});
  Place(place, {2.0f, -5.0f, 0.0f});
  SetObj(V::a_Places + 4, place);
  At(0, 0, VIZIER_C_Chapter0Key);
  SetTrack(1, 0);
  Frame();
  EXPECT_FLOAT_EQ(PositionNow(vizier_).x, 2.0f);
  EXPECT_FLOAT_EQ(PositionNow(vizier_).y, -5.0f);
  EXPECT_NEAR(SightNow(vizier_).x, 0.0f, 1e-5f);
  EXPECT_NEAR(SightNow(vizier_).y, 1.0f, 1e-5f);
  EXPECT_EQ(Int(V::i_InteractionState), 128);
  EXPECT_EQ(Lines(), Strings{Line(vizier_, 1, 2, "1")});
  calls_.Clear();
  Frame();
  EXPECT_EQ(Gestures(), std::vector<i32>{36});
  EXPECT_EQ(Int(V::b_FxAuraOn), 1);
  EXPECT_EQ(Int(V::b_FightStarted), 1);
  for (i32 i = 0; i < 4; ++i) {
    FinishAction();
    Frame();
  }
  EXPECT_EQ(Gestures(), (std::vector<i32>{36, 89, 71, 84}));
  EXPECT_EQ(HeroLayoutSwitch(), 1);
  EXPECT_EQ(Int(V::i_Chapter), 1);
  EXPECT_EQ(Track(3), Function(VIZIER_C_Chapter1Key));
}

// The update turns him towards the hero (the creature when there is one) by
// a share dt x 2.356194 of the remaining angle each frame, facing the point
// exactly once within a degree, and keeps the aura objects 1.5 above him.
TEST_F(VizierChapters, UpdateTurnsAndCarriesTheAura) {
  OBJ_tdst_GameObject* aura = Loose();
  SetObj(V::o_FollowFx1, aura);
  // Off the origin, so that the aura's place tells its axes apart.
  Place(vizier_, {1.0f, -2.0f, 0.0f});
  Place(heroObj_, {6.0f, -2.0f, 0.0f});
  Run(Vizier_Update);
  const Vec s = SightNow(vizier_);
  const float turned = std::atan2(-s.x, s.y);  // from +y, positive to the left
  EXPECT_NEAR(turned, -kDt * 2.356194f * 1.5707964f, 1e-4f);
  EXPECT_FLOAT_EQ(PositionNow(aura).x, 1.0f);
  EXPECT_FLOAT_EQ(PositionNow(aura).y, -2.0f);
  EXPECT_FLOAT_EQ(PositionNow(aura).z, 1.5f);
  for (i32 i = 0; i < 80; ++i) Run(Vizier_Update);
  EXPECT_NEAR(SightNow(vizier_).x, 1.0f, 1e-5f);
  OBJ_tdst_GameObject* drone = Loose();
  Place(drone, {1.0f, -7.0f, 0.0f});
  SetObj(V::o_Drone, drone);
  for (i32 i = 0; i < 120; ++i) Run(Vizier_Update);
  EXPECT_NEAR(SightNow(vizier_).y, -1.0f, 1e-5f);
}

// Chapter 1's whole dialogue with the lines done at once: one line per
// two frames, the hero's and the vizier's in their order; then it waits for
// a death.
TEST_F(VizierChapters, FirstDialogueInOrder) {
  Set(V::i_Chapter, 1);
  Set(V::i_Step, 4);
  std::vector<i32> steps;
  for (i32 i = 0; i < 12; ++i) {
    Run(Vizier_Chapter1);
    steps.push_back(Int(V::i_Step));
  }
  EXPECT_EQ(steps, (std::vector<i32>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  for (i32 i = 0; i < 5; ++i) Run(Vizier_Chapter1);
  EXPECT_EQ(Lines(), (Strings{Line(heroObj_, 6, 2, "2"), Line(heroObj_, 7, 2, "2"), Line(vizier_, 8, 2, "2"),
                              Line(heroObj_, 11, 2, "2"), Line(heroObj_, 12, 2, "2"), Line(heroObj_, 13, 2, "2")}));
  EXPECT_EQ(Int(V::i_Step), 16);
  EXPECT_EQ(Int(V::b_HeroSpeaking), 0);
  EXPECT_EQ(Int(V::i_Chapter), 1);
}

// Chapters 2 and 4 play their gestures and lines as each action ends and
// the lines are done, then hand track 3 to the next chapter; chapter 4's
// sound plays when it has one.
TEST_F(VizierChapters, LinkingChapters) {
  const struct {
    i32 chapter;
    u32 key, next;
    i32 sound;
    std::vector<i32> gestures;
    Strings lines;
  } cases[] = {
      {2, VIZIER_C_Chapter2Key, VIZIER_C_Chapter3Key, 0, {91, 65, 71, 85},
       {Line(vizier_, 15, 2, "2"), Line(vizier_, 16, 2, "0.5"), Line(partner_, 17, 0, "3")}},
      {4, VIZIER_C_Chapter4Key, VIZIER_C_Chapter5Key, 0x11002, {92, 66, 71, 86},
       {Line(vizier_, 28, 2, "2"), Line(heroObj_, 29, 0, "2"), Line(vizier_, 14, 2, "0.5")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chapter);
    At(c.chapter, 0, c.key);
    SetTrack(1, 0);
    Set(V::k_Chapter4Sound, c.sound);
    calls_.Clear();
    for (i32 i = 0; i < 12 && Int(V::i_Chapter) == c.chapter; ++i) {
      FinishAction();
      Frame();
    }
    EXPECT_EQ(Gestures(), c.gestures);
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(Int(V::i_Chapter), c.chapter + 1);
    EXPECT_EQ(Track(3), Function(c.next));
    EXPECT_EQ(Args("AI_EvalFunc_SNDPlay_C"), c.sound ? Strings{W(vizier_) + " 0 " + std::to_string(c.sound)} : Strings{});
  }
}

// Chapter 4 waits for its lines before action 66.
TEST_F(VizierChapters, ChapterFourWaitsForItsLines) {
  Set(V::i_Chapter, 4);
  Set(V::i_Step, 1);
  BusyVoices();
  Run(Vizier_Chapter4);
  EXPECT_EQ(Int(V::i_Step), 1);
  EXPECT_TRUE(Gestures().empty());
  QuietVoices();
  Run(Vizier_Chapter4);
  EXPECT_EQ(Gestures(), std::vector<i32>{66});
}

}  // namespace
}  // namespace vizier_chapters_test
