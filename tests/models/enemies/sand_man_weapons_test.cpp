// The sand soldier's weapons, its fighting action routines and its
// behaviour functions, run on a soldier of the small world of its hurt
// tests: a victim of a model the actor list rates (its answer given through
// the pending-call listener), blocked and plain hit sounds read back by
// event, and the routines run by the real AI pass on track 3.
#include <algorithm>

#include "models/enemies/sand_man_hurt_world.h"

namespace sand_man_weapons_test {

namespace {

using namespace soldiertest;

constexpr u32 kBlockKey = 0x320007bfu, kGuardKey = 0x320007c3u, kStandKey = 0x320007d3u, kKnockDownKey = 0x320012aeu,
              kFallKey = 0x320007d0u, kPlayKey = 0x320007c1u, kTeleportKey = 0x32001f76u,
              kAttackKey = 0x320007beu;

class SandManWeapons : public SoldierWorld {
 protected:
  // A weapon object in slot i, active or not.
  OBJ_tdst_GameObject* GiveWeapon(i32 i, bool active) {
    OBJ_tdst_GameObject* w = Loose();
    Set(SV::a_Weapons + 4 + 4 * static_cast<u32>(i), Ref(w));
    Set(SV::a_WeaponActive + 4 + 4 * static_cast<u32>(i), active ? 1 : 0);
    return w;
  }
  i32 Active(i32 i) const { return Int(SV::a_WeaponActive + 4 + 4 * static_cast<u32>(i)); }
  // The animation plays the kit action, finished or not.
  void PlayKit(i32 action, bool finished) {
    Play(action);
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(Anim(), 0);
    if (finished)
      l0->uw_Flags |= ANI_C_Layer_Finished;
    else
      l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
  }
  // Runs the routine on track 3 for one frame.
  void Run3(u32 key) {
    Instance()->apst_Tracks[3] = Function(key);
    Step();
  }
  Strings Sets() const { return calls_.Named("SandMan_fn_SetAction"); }
  std::string SetOf(i32 action) const { return "SandMan_fn_SetAction " + S() + " " + std::to_string(action); }
};

// ---------------------------------------------------------------------------
// Weapons

// The victim's answer to a hit: a block (70, 230, 512) makes the soldier
// recoil (action 92) with the blocked sound of its blade kind, the special
// actor's column for the special actor; while 92 already plays, or for any
// other answer, the plain sound and the follow-up (none below 1 keeps the
// attack going).
TEST_F(SandManWeapons, VictimAnswers) {
  KitAction(92);
  SetAt(SV::a_AttackActions, 0, 62);
  struct Case {
    const char* name;
    i32 answer, blade, playing, followUp;
    bool special;
    u32 sound;
    i32 setAction;  // -1 none
  };
  const Case cases[] = {
      {"blocked 70, blade 0", 70, 0, 62, 0, false, 0xF0030024u, 92},
      {"blocked 230, blade 2", 230, 2, 62, 0, false, 0xF0030025u, 92},
      {"blocked, blade 5", 70, 5, 62, 0, false, 0xF0030024u, 92},
      {"special, blade 0", 70, 0, 62, 0, true, 0xF0120014u, 92},
      {"special, blade 2", 70, 2, 62, 0, true, 0xF0120016u, 92},
      {"special, blade 3", 70, 3, 62, 0, true, 0xF0120014u, 92},
      {"special, blade 1", 70, 1, 62, 0, true, 0xF0120015u, 92},
      {"already recoiling", 70, 0, 92, 63, false, 0xF0030040u, 63},
      {"not blocked, follow-up", 50, 0, 62, 63, false, 0xF0030040u, 63},
      {"not blocked, no follow-up", 50, 0, 62, 0, false, 0xF0030040u, -1},
  };
  OBJ_tdst_GameObject* heroVictim = Object(OwnInstance(kHeroInst));
  WOR_gi_LoadCounter = FreshLoadCounter();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KitAction(62, 0, static_cast<u16>(c.blade << 7));
    KitAction(92, 0, static_cast<u16>(c.blade << 7));
    PlayKit(c.playing, false);
    Set(SV::i_Action, 62);
    SetAt(SV::a_AttackFollowUps, 0, c.followUp);
    GiveWeapon(0, true);
    SandMan_fn_ClearHitList(soldier_);
    // The victim answers with its own rating: the hero guarding (70, 230),
    // the companion striking (50).
    OBJ_tdst_GameObject* victim = c.answer == 50 ? allied_ : heroVictim;
    Rates(victim, c.answer);
    if (c.special)
      AI_EvalFunc_AISetActorSlot_C(victim, 1);
    else
      AI_EvalFunc_AISetActorSlot_C(special_, 1);
    calls_.Clear();
    Sounds();
    Box(victim);
    SandMan_fn_OnWeaponHit(soldier_, victim);
    // A blocked blow plays the hit sound and then the blocked sound of the
    // same table.
    const std::vector<u32> heard = c.setAction == 92 ? std::vector<u32>{c.sound, c.sound} : std::vector<u32>{c.sound};
    EXPECT_EQ(Sounds(), heard);
    EXPECT_EQ(Int(SV::a_HitStates + 4), c.answer);
    const Strings sets = Sets();
    if (c.setAction == -1) {
      EXPECT_TRUE(sets.empty());
      EXPECT_EQ(Active(0), 1);
    } else {
      EXPECT_EQ(sets, Strings{SetOf(c.setAction)});
      EXPECT_EQ(Active(0), 0);
    }
    EXPECT_EQ(Called("SandMan_fn_PlayHitSound"), c.setAction == 92 ? 1u : 0u);
    // The victim is hurt once.
    EXPECT_EQ(Box(victim).size(), 1u);
    SandMan_fn_OnWeaponHit(soldier_, victim);
    EXPECT_TRUE(Box(victim).empty());
  }
}

// The hit list holds ten: an eleventh victim is reported and not hurt.
TEST_F(SandManWeapons, TheEleventhVictimIsNotHurt) {
  for (i32 i = 0; i < 10; ++i) SetAt(SV::a_HitObjects, i, Ref(Loose()));
  SandMan_fn_OnWeaponHit(soldier_, stranger_);
  EXPECT_EQ(Reports("ZDE history is out of bound. Need to use a bigger array"), 1u);
  EXPECT_TRUE(Box(stranger_).empty());
  SandMan_fn_ClearHitList(soldier_);
  SandMan_fn_OnWeaponHit(soldier_, stranger_);
  EXPECT_EQ(Box(stranger_).size(), 1u);
}

// A victim whose model refuses the interaction is still hurt, but nothing
// more happens, when weapon hits ask for the interaction.
TEST_F(SandManWeapons, RefusedInteractionOnlyHurts) {
  Set(SV::b_HitWithoutInteraction, 0);
  Set(SV::i_ActorType, 2);  // the rated model's state: refused
  enemytest::SetCompanionFighting(allied_, true);
  SandMan_fn_OnWeaponHit(soldier_, allied_);
  EXPECT_EQ(Box(allied_).size(), 1u);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(Int(SV::a_HitStates + 4), 0);
}

// The weapons switched on by the item flags: weapon 0 by 128, weapon 1 by
// 64, weapon 2 by the next item's 4096; only present weapons, only on.
TEST_F(SandManWeapons, ActivationByItemFlags) {
  const struct {
    u32 item;
    u16 next;
    bool present[3];
    i32 expect[3];
  } cases[] = {{128, 0, {true, true, true}, {1, 0, 0}},     {64, 0, {true, true, true}, {0, 1, 0}},
               {0, 4096, {true, true, true}, {0, 0, 1}},    {192, 4096, {true, false, true}, {1, 0, 1}},
               {192, 4096, {false, false, false}, {0, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item << " " << c.next);
    KitAction(62, c.item, c.next);
    PlayKit(62, false);
    for (i32 i = 0; i < 3; ++i) {
      Set(SV::a_Weapons + 4 + 4 * static_cast<u32>(i), 0);
      Set(SV::a_WeaponActive + 4 + 4 * static_cast<u32>(i), 0);
      if (c.present[i]) GiveWeapon(i, false);
    }
    SandMan_fn_UpdateWeaponActivation(soldier_);
    for (i32 i = 0; i < 3; ++i) EXPECT_EQ(Active(i), c.expect[i]) << i;
  }
  // Off only by the deactivation.
  KitAction(62, 0, 0);
  SandMan_fn_UpdateWeaponActivation(soldier_);
  EXPECT_EQ(Active(0), 0);
  GiveWeapon(0, true);
  SandMan_fn_UpdateWeaponActivation(soldier_);
  EXPECT_EQ(Active(0), 1);
  SandMan_fn_DeactivateWeapons(soldier_);
  EXPECT_EQ(Active(0), 0);
}

// Drawn once from the templates; hidden, then destroyed; the glow fades
// each present weapon in or out only with the weapon effect switch.
TEST_F(SandManWeapons, DrawHideDestroyAndGlow) {
  Set(SV::b_Hurtable, 0);
  OBJ_tdst_GameObject* templ = Loose();
  Set(SV::a_WeaponTemplates + 4 + 4 * 1, Ref(templ));
  SandMan_fn_DrawWeapons(soldier_);
  EXPECT_EQ(Int(SV::b_Hurtable), 1);
  EXPECT_EQ(Reports("Shape Channel is not set"), 1u);
  OBJ_tdst_GameObject* w = MOD_Object(static_cast<u32>(Int(SV::a_Weapons + 4 + 4 * 1)));
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w, templ);
  EXPECT_EQ(Int(SV::a_Weapons + 4), 0);
  // Drawn again: the weapon stays the same.
  SandMan_fn_DrawWeapons(soldier_);
  EXPECT_EQ(MOD_Object(static_cast<u32>(Int(SV::a_Weapons + 4 + 4 * 1))), w);
  // The glow.
  calls_.Clear();
  SandMan_fn_SetWeaponGlow(soldier_, 1);
  EXPECT_TRUE(calls_.Named("SandMan_fn_SetWeaponFade").empty());
  Set(SV::b_WeaponFx, 1);
  SandMan_fn_SetWeaponGlow(soldier_, 1);
  SandMan_fn_SetWeaponGlow(soldier_, 0);
  EXPECT_EQ(calls_.Named("SandMan_fn_SetWeaponFade"),
            (Strings{"SandMan_fn_SetWeaponFade " + S() + " 1 1", "SandMan_fn_SetWeaponFade " + S() + " 1 2"}));
  // Hidden.
  Set(SV::a_WeaponActive + 4 + 4, 1);
  SandMan_fn_HideWeapons(soldier_, 0);
  EXPECT_EQ(Reports("Hide Weapon"), 1u);
  EXPECT_NE(w->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  EXPECT_EQ(Int(SV::a_WeaponActive + 4 + 4), 0);
  EXPECT_EQ(Int(SV::b_Hurtable), 1);
  // Destroyed.
  const i32 destroyed = AI_gi_NbDestroyedObjects;
  SandMan_fn_HideWeapons(soldier_, 1);
  EXPECT_EQ(Reports("Destroy Weapon"), 1u);
  EXPECT_EQ(AI_gi_NbDestroyedObjects, destroyed + 1);
  EXPECT_EQ(Int(SV::a_Weapons + 4 + 4 * 1), 0);
  EXPECT_EQ(Int(SV::b_Hurtable), 0);
  // Not hurtable: nothing more.
  calls_.Clear();
  SandMan_fn_HideWeapons(soldier_, 1);
  EXPECT_EQ(Reports(""), 0u);
}

// The weapon index of a channel; an unknown channel reports and answers -1.
TEST_F(SandManWeapons, WeaponIndexOfAChannel) {
  for (i32 i = 0; i < 3; ++i) SetAt(SV::a_WeaponChannels, i, 10 + i);
  for (i32 ch : {10, 11, 12, 13}) {
    calls_.Clear();
    i32 out = 99;
    SandMan_fn_GetWeaponIndex(soldier_, &out, ch);
    EXPECT_EQ(out, ch == 13 ? -1 : ch - 10);
    EXPECT_EQ(Reports("AI Error: Enemy is trying to use a invalid Weapon channel"), ch == 13 ? 1u : 0u);
  }
}

// ---------------------------------------------------------------------------
// Action routines

// A block is held while f_BlockHold seconds have not passed since its start
// and f_BlockDelay seconds have since the ready time; with a hold of 0 never.
TEST_F(SandManWeapons, BlockHold) {
  const struct {
    float hold, started, delay, ready;
    i32 done;
  } cases[] = {{0.0f, 100.0f, 0.0f, 0.0f, 1}, {2.0f, 99.0f, 0.0f, 0.0f, 0}, {2.0f, 98.0f, 0.0f, 0.0f, 1},
               {2.0f, 99.0f, 1.0f, 99.5f, 1}, {2.0f, 99.0f, 1.0f, 99.0f, 0}};
  KitAction(30);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hold << " " << c.started << " " << c.ready);
    Set(SV::i_Action, 30);
    PlayKit(30, false);
    SetF(SV::f_BlockHold, c.hold);
    SetF(SV::f_BlockStartTime, c.started);
    SetF(SV::f_BlockDelay, c.delay);
    SetF(SV::f_BlockReadyTime, c.ready);
    Set(SV::i_ActionFlags, 0);
    Run3(kBlockKey);
    EXPECT_EQ(Int(SV::b_ActionDone), c.done);
    EXPECT_EQ(Int(SV::i_ActionFlags), c.done ? 0x8010000 : 0);
  }
}

// A guard against a target that is not attacking ends normally: the counts
// reset and bit 0x2000 cleared.
TEST_F(SandManWeapons, GuardEndsAgainstATargetNotAttacking) {
  KitAction(122);
  Set(SV::i_Action, 122);
  PlayKit(122, true);
  Set(SV::o_Target, Ref(allied_));
  Set(SV::i_StateFlags, 0x2000 | 0x1);
  Set(SV::i_EngageCount, 3);
  Set(SV::i_RetreatCount, 3);
  enemytest::SetCompanionFighting(allied_, false);
  Run3(kGuardKey);
  EXPECT_EQ(Int(SV::b_ActionDone), 1);
  EXPECT_EQ(Int(SV::i_StateFlags) & 0x2000, 0);
  EXPECT_EQ(Int(SV::i_StateFlags) & 0x1, 0x1);
  EXPECT_EQ(Int(SV::i_EngageCount), 0);
  EXPECT_EQ(Int(SV::i_RetreatCount), 0);
  EXPECT_TRUE(Sets().empty());
}

// Getting up (89) ends with a third of the life (integer division; below 1
// reported, and the idle start then gives the lifeless soldier its 10 back),
// the reserve restored and action 16; a fall (124/125) that ends starts 89.
TEST_F(SandManWeapons, KnockDownEnds) {
  for (i32 a : {89, 124, 125}) KitAction(a);
  SetAt(SV::a_IdleActions, 0, 16);  // the idle action 16 is a word of the soldier
  SandMan_fn_RegisterActions(soldier_);
  const struct {
    i32 action, lifeMax, life;
    bool reported;
  } cases[] = {{89, 7, 2, false}, {89, 2, 10, true}, {89, 9, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lifeMax);
    Set(SV::i_Action, c.action);
    PlayKit(c.action, true);
    Set(SV::i_LifeMax, c.lifeMax);
    Set(SV::i_LifeReserveStart, 4);
    Set(SV::i_SpecialState, 3);
    calls_.Clear();
    Run3(kKnockDownKey);
    EXPECT_EQ(Int(SV::i_Life), c.life);
    EXPECT_EQ(Int(SV::i_LifeReserve), 4);
    EXPECT_EQ(Int(SV::i_SpecialState), 0);
    EXPECT_EQ(Reports("SandMan_bhv_KnockDownAction"), c.reported ? 1u : 0u);
    ASSERT_FALSE(Sets().empty());
    EXPECT_EQ(Sets().back(), SetOf(16));
  }
  for (i32 fall : {124, 125}) {
    Set(SV::i_Action, fall);
    PlayKit(fall, true);
    calls_.Clear();
    Run3(kKnockDownKey);
    EXPECT_EQ(Sets(), Strings{SetOf(89)});
    EXPECT_EQ(Int(SV::b_ActionDone), 0);
  }
}

// The stand routine never keeps 113 or 114 once finished: the idle action
// starts, 16 while the soldier waits on a link, else 0.
TEST_F(SandManWeapons, StandAfterAStanceChange) {
  for (i32 a : {113, 114}) KitAction(a);
  const struct {
    i32 action;
    bool finished, waiting;
    const char* expect;  // "" nothing
    i32 done;
  } cases[] = {{113, true, false, "0", 0}, {114, true, true, "16", 0}, {113, false, false, "", 0},
               {0, true, false, "", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << c.finished << c.waiting);
    Set(SV::i_Action, c.action);
    PlayKit(c.action, c.finished);
    Set(SV::b_LinkDirect, c.waiting ? 1 : 0);
    Set(SV::i_LinkFlags, 0x400);
    SetF(SV::f_LinkTime, ENG_gf_GameTime);
    calls_.Clear();
    Run3(kStandKey);
    EXPECT_EQ(Sets(), *c.expect ? Strings{SetOf(std::stoi(c.expect))} : Strings{});
    EXPECT_EQ(Int(SV::b_ActionDone), c.done);
  }
}

// The attack routine copies the item flags while it plays; at its end it
// empties the hit list and stops track 3.
TEST_F(SandManWeapons, AttackRoutine) {
  KitAction(62, 0x2A, 0x20);
  Set(SV::i_Action, 62);
  PlayKit(62, false);
  Run3(kAttackKey);
  EXPECT_EQ(Int(SV::b_ActionDone), 0);
  EXPECT_EQ(Int(SV::i_ItemFlags), 0x2A);
  EXPECT_EQ(Int(SV::i_NextItemFlags), 0x20);
  SetAt(SV::a_HitObjects, 0, Ref(stranger_));
  PlayKit(62, true);
  Instance()->apst_Tracks[2] = Function(kStandKey);
  Run3(kAttackKey);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kStandKey));
  EXPECT_EQ(Int(SV::b_ActionDone), 1);
  EXPECT_EQ(Int(SV::a_HitObjects + 4), 0);
  EXPECT_EQ(Instance()->apst_Tracks[3].get(), nullptr);
}

// The plain routine: done and off track 3 when its action ends.
TEST_F(SandManWeapons, PlainRoutine) {
  KitAction(41);
  Set(SV::i_Action, 41);
  for (bool finished : {false, true}) {
    PlayKit(41, finished);
    Run3(0x320007c8u);
    EXPECT_EQ(Int(SV::b_ActionDone), finished ? 1 : 0);
    EXPECT_EQ(Instance()->apst_Tracks[3].get() == nullptr, finished);
  }
}

// ---------------------------------------------------------------------------
// Behaviour functions

// The idle routine: replaceable unless the next item holds it (flag 1)
// while the action plays.
TEST_F(SandManWeapons, IdleRoutine) {
  const struct {
    u16 next;
    bool finished;
    i32 done;
  } cases[] = {{0, false, 1}, {1, false, 0}, {1, true, 1}, {2, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.next << c.finished);
    KitAction(0, 0, c.next);
    Set(SV::i_Action, 0);
    PlayKit(0, c.finished);
    Run3(0x320007c6u);
    EXPECT_EQ(Int(SV::b_ActionDone), c.done);
  }
}

// The start of a death: held by the hero the first 25 s, the hero's attack
// timers are pushed back and nothing else happens; free, the recorder
// forgets the soldier and action 90 follows 84.
TEST_F(SandManWeapons, DeathStart) {
  for (i32 a : {84, 90}) KitAction(a);
  SandMan_fn_RegisterActions(soldier_);
  Set(SV::i_Action, 84);
  PlayKit(84, true);
  Set(SV::i_SpecialState, 8);
  Set(SV::i_StateFlags, 0x40000);
  SetF(SV::f_SpecialStateTime, ENG_gf_GameTime - 1.0f);
  Run3(0x320012b3u);
  EXPECT_EQ(Called("ActorList_BlockTokens"), 1u);
  EXPECT_EQ(Int(SV::b_LeftRecorder), 0);
  EXPECT_TRUE(Sets().empty());
  Set(SV::i_StateFlags, 0);
  calls_.Clear();
  Run3(0x320012b3u);
  EXPECT_EQ(Called("ActorList_BlockTokens"), 0u);
  EXPECT_EQ(Int(SV::b_LeftRecorder), 1);
  EXPECT_EQ(Sets(), Strings{SetOf(90)});
  EXPECT_EQ(Int(SV::b_ActionDone), 1);
}

// A fall: landed within 0.2 of its start keeps 7; up to 5 lands with 43;
// higher, or 10 s without ground, dies (life 0, action 43 looked up).
TEST_F(SandManWeapons, FallByHeight) {
  for (i32 a : {7, 43}) KitAction(a);
  SandMan_fn_RegisterActions(soldier_);
  const struct {
    const char* name;
    float startZ, landedAgo;
    const char* outcome;  // "keep", "land", "die", "wait"
  } cases[] = {{"0.2 below", 0.2f, 0.0f, "keep"},  {"0.3 below", 0.3f, 0.0f, "land"}, {"5 below", 5.0f, 0.0f, "land"},
               {"5.5 below", 5.5f, 0.0f, "die"},   {"airborne 9 s", 0.0f, 9.0f, "wait"},
               {"airborne 10 s", 0.0f, 10.0f, "die"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_Action, 7);
    PlayKit(7, false);
    Set(SV::i_Life, 3);
    Set(SV::i_LifeReserve, 2);
    SetV(SV::v_JumpStart, {0, 0, c.startZ});
    SetV(SV::v_Position, {0, 0, 0});
    SetF(SV::f_LandTime, ENG_gf_GameTime - c.landedAgo);
    calls_.Clear();
    Run3(kFallKey);
    const std::string o = c.outcome;
    EXPECT_EQ(Int(SV::i_Life), o == "die" ? 0 : 3);
    EXPECT_EQ(Int(SV::i_LifeReserve), o == "die" ? 0 : 2);
    if (o == "keep" || o == "wait") {
      EXPECT_TRUE(Sets().empty());
    } else {
      ASSERT_FALSE(Sets().empty());
      EXPECT_EQ(Sets().back().substr(0, SetOf(43).size()), SetOf(43));
    }
  }
}

// Action 121 ends with action 88 (restarted) and no life left.
TEST_F(SandManWeapons, Action121EndsInAction88) {
  for (i32 a : {121, 88}) KitAction(a);
  SandMan_fn_RegisterActions(soldier_);
  Set(SV::i_Action, 121);
  PlayKit(121, true);
  Set(SV::i_Life, 3);
  Set(SV::i_LifeReserve, 2);
  Run3(kPlayKey);
  EXPECT_EQ(Sets(), Strings{SetOf(88 | kRestart)});
  EXPECT_EQ(Int(SV::i_Life), 0);
  EXPECT_EQ(Int(SV::i_LifeReserve), 0);
}

// The teleport walks its modes 2, 6, 8, 10, 12 and back to 2; the
// reappearance delay grows by 0.75 x clamp(d - 0.5, 0, 15) / 15.
TEST_F(SandManWeapons, TeleportModes) {
  for (const float d : {0.25f, 8.0f, 30.0f}) {
    SCOPED_TRACE(d);
    auto* act = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(4 + 3 * sizeof(ACT_tdst_ActionItem)));
    act->uc_NbItems = 3;
    act->uc_LoopItem = 255;
    act->uw_RefCount = 1;
    for (i32 i = 0; i < 3; ++i) act->ast_Items[i].uc_Repeat = 1;
    Anim()->pst_ActionKit->apst_Actions[94] = act;
    KitAction(98);
    Set(SV::b_WeaponsDrawn, 1);
    Set(SV::i_Mode, 2);
    SetF(SV::f_TargetDistXY, d);
    soldiertest::SetQuietFrame(list_, false);
    PlayKit(94, false);
    Anim()->uc_CurrentItem = 1;
    Run3(kTeleportKey);
    EXPECT_EQ(Int(SV::i_Mode), 6);
    EXPECT_EQ(Int(SV::i_TeleportFxState), 1);
    EXPECT_EQ(Float(SV::f_StanceTime), 0.0f);
    Anim()->uc_CurrentItem = 2;
    Run3(kTeleportKey);
    EXPECT_EQ(Int(SV::i_Mode), 10);
    EXPECT_NE(soldier_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
    EXPECT_FLOAT_EQ(Float(SV::f_StanceTime), 0.75f * std::clamp(d - 0.5f, 0.0f, 15.0f) / 15.0f);
    // The path turn comes free: it reappears.
    soldiertest::SetQuietFrame(list_, true);
    calls_.Clear();
    Run3(kTeleportKey);
    EXPECT_EQ(Int(SV::i_Mode), 12);
    EXPECT_EQ(Called("SandMan_fn_Teleport"), 1u);
    EXPECT_EQ(Sets(), Strings{SetOf(98 | kRestart)});
    EXPECT_EQ(soldier_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
    // Action 98 ends: back to 2.
    PlayKit(98, true);
    Run3(kTeleportKey);
    EXPECT_EQ(Int(SV::i_Mode), 2);
    EXPECT_EQ(Int(SV::b_ActionDone), 1);
    EXPECT_EQ(Float(SV::f_TeleportRequestTime), 0.0f);
  }
}

// The removal reflex kills at once and tells the owner, once.
TEST_F(SandManWeapons, RemovalReflex) {
  for (i32 released : {0, 1}) {
    SCOPED_TRACE(released);
    Set(SV::i_DeathState, 0);
    Set(SV::b_OwnerReleased, released);
    calls_.Clear();
    MOD_ProcFrame frame(soldier_);
    SandMan_OnRemove();
    EXPECT_EQ(Int(SV::i_DeathState), 1);
    EXPECT_EQ(Float(SV::f_DeathTime), ENG_gf_GameTime - 15.0f);
    // The owner hears of it once: from the death's release of its slot, or
    // from the reflex itself.
    EXPECT_EQ(Called("Spawner_ChildActorKilled") + Called("Spawner_ForgetActor"), released ? 0u : 1u);
  }
}

// Planning a link: no node reports; the link flags of the planned link.
TEST_F(SandManWeapons, NavigateNetwork) {
  SandMan_fn_NavigateNetwork(soldier_, stranger_, nullptr);
  EXPECT_EQ(Reports("AI Error: Cannout use an Empty Node"), 1u);
  EXPECT_TRUE(calls_.Named("Network_GetLinkFlags").empty());
  calls_.Clear();
  SandMan_fn_NavigateNetwork(soldier_, stranger_, stranger_);
  EXPECT_EQ(Reports(""), 0u);
}

// Entering combat mode, only while alive.
TEST_F(SandManWeapons, EnterCombatMode) {
  for (i32 dead : {0, 1}) {
    Set(SV::i_DeathState, dead);
    Set(SV::i_Mode, 6);
    Set(SV::b_ActionDone, 0);
    SandMan_fn_EnterCombatMode(soldier_);
    EXPECT_EQ(Int(SV::i_Mode), dead ? 6 : 2);
    EXPECT_EQ(Int(SV::b_ActionDone), dead ? 0 : 1);
  }
}

}  // namespace

}  // namespace sand_man_weapons_test
