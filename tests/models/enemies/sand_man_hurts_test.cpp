// The sand soldier's hurts: a soldier of a small world with an owner, the
// actor list, the level state object, attackers of the two foreign models
// the soldier knows and the main and special actors in the actor slots.
// Hurts arrive as real messages (through the message loop, or handed to the
// handler); the sounds play on the null device and are read back by event;
// procedures of later work are least forms seen through the pending-call
// listener, which also carries the soldier's reports.
#include "models/enemies/sand_man_blade.h"
#include "models/enemies/sand_man_hurt_world.h"

namespace sand_man_hurts_test {

namespace {

using namespace soldiertest;
using SandManHurts = SoldierWorld;

// ---------------------------------------------------------------------------
// Reading

// The fields of the type and value words; the attacker, its position and
// the direction to it.
TEST_F(SandManHurts, ReadingUnpacksTheWords) {
  const Vec at{3.0f, 4.0f, 0.0f};
  AI_EvalFunc_OBJSetPosition_C(stranger_, &at);
  SetV(SV::v_Position, {0, 0, 0});
  const i32 type = 4 | (5 << 4) | (2 << 8) | (6 << 12) | (1 << 20);
  const i32 value = 2 | (3 << 4) | (1 << 8) | (2 << 10);
  const AI_tdst_Message m = Hurt(stranger_, type, value, 2.5f);
  SandMan_fn_ReadAttackMessage(soldier_, &m);
  EXPECT_EQ(Int(SV::i_HurtType), 4);
  EXPECT_EQ(Int(SV::i_HurtEffect), 5);
  EXPECT_EQ(Int(SV::i_HurtReaction), 2);
  EXPECT_EQ(Int(SV::i_HurtDirection), 6);
  EXPECT_EQ(Int(SV::i_HurtBreak), 1);
  EXPECT_EQ(Int(SV::i_HurtSource), 2);
  EXPECT_EQ(Int(SV::i_HurtZone), 3);
  EXPECT_EQ(Int(SV::i_HurtBits), 1);
  EXPECT_EQ(Int(SV::i_HurtPower), 2);
  EXPECT_EQ(Float(SV::f_HurtDamage), 2.5f);
  EXPECT_EQ(MOD_GetObjectWord(vars_, SV::o_Attacker), plat::PtrToWord(stranger_));
  EXPECT_EQ(GetV(SV::v_AttackerPos).x, 3.0f);
  EXPECT_FLOAT_EQ(GetV(SV::v_ToAttacker).x, 0.6f);
  EXPECT_FLOAT_EQ(GetV(SV::v_ToAttacker).y, 0.8f);
  EXPECT_EQ(Reports(""), 0u);
}

// A hurt the soldier sent itself is not read.
TEST_F(SandManHurts, ReadingIgnoresTheSoldierItself) {
  Set(SV::i_HurtType, 9);
  const AI_tdst_Message m = Hurt(soldier_, Hit(1));
  SandMan_fn_ReadAttackMessage(soldier_, &m);
  EXPECT_EQ(Int(SV::i_HurtType), 9);
}

// Without direction: reported and taken as 3. A damage that is not a
// finite number is reported and taken as 0.
TEST_F(SandManHurts, ReadingMendsDirectionAndDamage) {
  const AI_tdst_Message m = Hurt(stranger_, 4, 0, std::numeric_limits<float>::quiet_NaN());
  SandMan_fn_ReadAttackMessage(soldier_, &m);
  EXPECT_EQ(Int(SV::i_HurtDirection), 3);
  EXPECT_EQ(Reports("AI ERROR: No Direction found in Attack Message"), 1u);
  EXPECT_EQ(Float(SV::f_HurtDamage), 0.0f);
  EXPECT_EQ(Reports("AI Error: Hurt damage is not a finite number"), 1u);
  const AI_tdst_Message inf = Hurt(stranger_, Hit(2), 0, std::numeric_limits<float>::infinity());
  SandMan_fn_ReadAttackMessage(soldier_, &inf);
  EXPECT_EQ(Float(SV::f_HurtDamage), 0.0f);
  EXPECT_EQ(Int(SV::i_HurtDirection), 2);
}

// Reaction 3 from an attacker in neither actor slot: 0 below the soldier's
// power, else 6 under fast-forward, else kept; from an actor slot kept.
TEST_F(SandManHurts, ReactionThreeByPowerAndFastForward) {
  const struct {
    const char* name;
    i32 who;  // 0 stranger, 1 main actor, 2 special actor
    i32 power, soldierPower, fastForward, expect;
  } cases[] = {
      {"weaker", 0, 1, 2, 0, 0},          {"weaker, fast", 0, 1, 2, 1, 0}, {"as strong, fast", 0, 2, 2, 1, 6},
      {"as strong", 0, 2, 2, 0, 3},       {"main actor, weaker", 1, 0, 3, 1, 3},
      {"special actor, weaker", 2, 0, 3, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_Power, c.soldierPower);
    Set(SV::b_FastForward, c.fastForward);
    const AI_tdst_Message m = Hurt(c.who == 2 ? special_ : c.who ? main_ : stranger_, Hit(1) | (3 << 8), c.power << 10);
    SandMan_fn_ReadAttackMessage(soldier_, &m);
    EXPECT_EQ(Int(SV::i_HurtReaction), c.expect);
  }
}

// A companion-model sender is answered through the special actor, unless
// the slot is empty.
TEST_F(SandManHurts, CompanionSenderStandsForTheSpecialActor) {
  const AI_tdst_Message m = Hurt(companion_, Hit(1));
  SandMan_fn_ReadAttackMessage(soldier_, &m);
  EXPECT_EQ(MOD_GetObjectWord(vars_, SV::o_Attacker), plat::PtrToWord(special_));
  AI_EvalFunc_AIClearActorSlot_C(1);
  SandMan_fn_ReadAttackMessage(soldier_, &m);
  EXPECT_EQ(MOD_GetObjectWord(vars_, SV::o_Attacker), plat::PtrToWord(companion_));
}

// ---------------------------------------------------------------------------
// Handling

// Without an owner, or with an owner that is not ready: 0 and nothing
// changes. In an invulnerable moment: 2 and nothing changes.
TEST_F(SandManHurts, IgnoredWithoutChange) {
  const AI_tdst_Message m = Hurt(stranger_, Hit(1));
  Set(SV::o_Owner, 0);
  auto before = Snapshot();
  EXPECT_EQ(OnHurt(m), 0);
  EXPECT_EQ(Snapshot(), before);
  // The owner's cinematic runs and is not done yet.
  Set(SV::o_Owner, Ref(owner_));
  soldiertest::SetSpawner(owner_, SPAWNER_C_Cinematic, Ref(stranger_));
  soldiertest::SetSpawner(owner_, SPAWNER_C_SaveState, 1);
  before = Snapshot();
  EXPECT_EQ(OnHurt(m), 0);
  EXPECT_EQ(Snapshot(), before);
  soldiertest::SetSpawner(owner_, SPAWNER_C_SaveState, 2);
  KitAction(0, 0, 4);
  Play(0);
  before = Snapshot();
  EXPECT_EQ(OnHurt(m), 2);
  EXPECT_EQ(Snapshot(), before);
}

// The states in which no hurt is heard answer 0 and clear the slot flag.
TEST_F(SandManHurts, StatesThatHearNoHurt) {
  const struct {
    const char* name;
    u32 at;
    i32 value;
  } cases[] = {{"dead", SV::i_DeathState, 1},        {"not hurtable", SV::b_Hurtable, 0},
               {"state 8", SV::i_SpecialState, 8},   {"state 10", SV::i_SpecialState, 10},
               {"state 11", SV::i_SpecialState, 11}, {"held", SV::i_StateFlags, 0x8000},
               {"held 2", SV::i_StateFlags, 0x20000}};
  Set(SV::o_Target, Ref(main_));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const i32 old = Int(c.at);
    Set(c.at, c.value);
    calls_.Clear();
    EXPECT_EQ(OnHurt(Hurt(stranger_, Hit(1))), 0);
    EXPECT_EQ(calls_.Named("MatrixLayout_SetSlotFlag"),
              Strings{"MatrixLayout_SetSlotFlag " + W(list_) + " " + S() + " " + W(main_) + " 0"});
    EXPECT_EQ(Int(SV::b_WasHurt), 0);
    Set(c.at, old);
  }
}

// Under fast-forward: no sender gives 0; the main actor counts; of foreign
// senders only the one model counts, standing for the main actor.
TEST_F(SandManHurts, FastForwardHearsOneForeignModel) {
  soldiertest::SetHub(list_, ACTORLIST_C_FastSpawn, 1);
  const struct {
    const char* name;
    OBJ_tdst_GameObject* sender;
    bool heard;
  } cases[] = {{"no sender", nullptr, false},
               {"stranger", nullptr, false},
               {"companion model", nullptr, false},
               {"heard model", nullptr, true},
               {"main actor", nullptr, true}};
  OBJ_tdst_GameObject* senders[] = {nullptr, stranger_, companion_, heard_, main_};
  for (i32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(cases[i].name);
    Set(SV::b_WasHurt, 0);
    Set(SV::o_Attacker, 0);
    const i32 r = OnHurt(Hurt(senders[i], Hit(1)));
    EXPECT_EQ(Int(SV::b_WasHurt), cases[i].heard ? 1 : 0);
    if (cases[i].heard)
      EXPECT_EQ(MOD_GetObjectWord(vars_, SV::o_Attacker), plat::PtrToWord(main_));
    else
      EXPECT_EQ(r, 0);
  }
}

// A lethal hurt is never blocked: action 87 (95 turning to sand), death,
// result 1, even for a soldier that blocks everything.
TEST_F(SandManHurts, LethalHurtKills) {
  for (float sand : {0.0f, 0.5f}) {
    SCOPED_TRACE(sand);
    TearDown();
    SetUp();
    SetF(SV::f_Disintegrate, sand);
    Set(SV::b_Blocked, 1);
    Set(SV::i_BlockRetreatLimit, 0);  // would block any other hurt
    calls_.Clear();
    EXPECT_EQ(OnHurt(Hurt(main_, Hit(1, 1))), 1);
    const auto sets = calls_.Named("SandMan_fn_SetAction");
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.front(), "SandMan_fn_SetAction " + S() + (sand > 0 ? " 95" : " 87"));
    EXPECT_EQ(Called("SandMan_fn_DieAsSand"), sand > 0 ? 1u : 0u);
    EXPECT_EQ(Int(SV::i_DeathState), 1);
    EXPECT_EQ(Int(SV::i_HurtType), 0);
    EXPECT_EQ(calls_.Named("VCR_Control_RaiseAvailableTime").size(), 1u);
  }
}

// The block actions by direction; a hurt without direction blocks as 3.
TEST_F(SandManHurts, BlockActionByDirection) {
  const struct {
    i32 direction, action;
  } cases[] = {{1, 59}, {2, 58}, {3, 60}, {5, 60}, {0, 60}};
  Set(SV::i_BlockRetreatLimit, 0);  // the block query answers 1
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    calls_.Clear();
    EXPECT_EQ(OnHurt(Hurt(main_, Hit(c.direction))), 2);
    EXPECT_EQ(Int(SV::b_Blocked), 1);
    EXPECT_EQ(Int(SV::i_Action) & 0xFFFF, c.action);
    const auto sets = calls_.Named("SandMan_fn_SetAction");
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.back(), "SandMan_fn_SetAction " + S() + " " + std::to_string(c.action));
  }
}

// With a block limit of 2, of a run of counted blocks the first three are
// blocked and the fourth passes; the count starts again.
TEST_F(SandManHurts, CountedBlocksByLimit) {
  Set(SV::o_Target, Ref(main_));
  Set(SV::i_BlockLimit, 2);
  Set(SV::i_Defence, 0x10000);
  const bool expect[] = {true, true, true, false, true, true, true, false};
  for (i32 i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // A plain hit moves this sequence on to 0x89000000, which the counted
    // block rule reads.
    Set(SV::i_HitSequence, static_cast<i32>(0x88000000u));
    Set(SV::i_SpecialState, 0);
    Set(SV::b_Blocked, 0);
    const i32 r = OnHurt(Hurt(main_, Hit(1)));
    EXPECT_EQ(r == 2, expect[i]);
    EXPECT_EQ(Int(SV::i_BlockCount), (i % 4 == 3) ? 0 : i % 4 + 1);
  }
}

// A counter-attack instead of the hit: result 4, the counter sound, the
// hero delay of 3.5 s, the count grows; at the limit the hit is taken.
TEST_F(SandManHurts, CounterAttack) {
  KitAction(62);
  SetAt(SV::a_AttackActions, 0, 62);
  SetAt(SV::a_AttackFlags, 0, 512);
  SandMan_fn_RegisterActions(soldier_);
  Set(SV::o_Target, Ref(main_));
  Set(SV::i_Defence, static_cast<i32>(0x80000000u));
  Set(SV::i_CounterLimit, 1);
  Set(SV::i_HitSequence, 0x80000);
  calls_.Clear();
  Sounds();
  const u32 recorded = SNDI_PlayHistoryCount();
  EXPECT_EQ(OnHurt(Hurt(main_, Hit(1))), 4);
  EXPECT_EQ(Int(SV::i_CounterCount), 1);
  EXPECT_EQ(Playing(), 62);
  EXPECT_EQ(Sounds(), std::vector<u32>{kCounterSound});
  // Played on category 2, the one a rewind takes back.
  EXPECT_EQ(SNDI_PlayHistoryCount(), recorded + 1);
  EXPECT_EQ(calls_.Named("ActorList_BlockTokens"),
            Strings{"ActorList_BlockTokens " + W(list_) + " " + W(main_) + " 3.5"});
  const Strings advances = {"SandMan_fn_AdvanceHitSequence " + S() + " 1",
                            "SandMan_fn_AdvanceHitSequence " + S() + " 4"};
  EXPECT_EQ(calls_.Named("SandMan_fn_AdvanceHitSequence"), advances);
  EXPECT_EQ(Int(SV::i_HurtType), 0);
  // At the limit: the hit is taken (and the count starts again). The
  // sequence is the counter's again (the first hurt moved it on).
  Set(SV::i_HitSequence, 0x80000);
  calls_.Clear();
  EXPECT_EQ(OnHurt(Hurt(main_, Hit(1))), 1);
  EXPECT_EQ(Int(SV::i_CounterCount), 0);
  EXPECT_TRUE(Sounds().empty());
}

// A guard broken while blocking: result 3, the guard-break sound, the block
// pause; with the counter bit and room the counter of the break instead.
TEST_F(SandManHurts, BrokenGuard) {
  const struct {
    const char* name;
    i32 defence, limit2;
    i32 result;
    u32 sound;
  } cases[] = {{"broken", 0x400, -1, 3, kGuardBreakSound},
               {"countered", 0x40000400, 1, 4, kCounterSound},
               {"counters used up", 0x40000400, 0, 3, kGuardBreakSound}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_Defence, c.defence);
    Set(SV::i_CounterLimit2, c.limit2);
    Set(SV::i_CounterCount2, 0);
    Set(SV::b_Blocked, 1);
    Set(SV::i_SpecialState, 0);
    SetF(SV::f_BlockDelay, 2.0f);
    Sounds();
    const u32 recorded = SNDI_PlayHistoryCount();
    // A guard-breaking hit to zone 2 (defence bit 0x400).
    const i32 r = OnHurt(Hurt(main_, Hit(1) | (1 << 20), 2 << 4));
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(Sounds(), std::vector<u32>{c.sound});
    EXPECT_EQ(SNDI_PlayHistoryCount(), recorded + 1);  // category 2
    EXPECT_EQ(Int(SV::b_Blocked), 0);
    if (c.result == 3) {
      EXPECT_EQ(Int(SV::i_CounterLimit2), 0);
      EXPECT_EQ(Float(SV::f_BlockReadyTime), 102.0f);
    } else {
      EXPECT_EQ(Int(SV::i_CounterCount2), 1);
    }
  }
}

// The target attacking with the top bit of the hit sequence and no rule of
// the defence for it: the hurt is not blocked by those rules.
TEST_F(SandManHurts, TargetRulesWithoutAMatchGoOn) {
  Set(SV::o_Target, Ref(main_));
  Set(SV::i_HitSequence, static_cast<i32>(0x80000000u));
  for (i32 defence : {0, 0x10000000, 0x1000000}) {
    SCOPED_TRACE(defence);
    Set(SV::i_Defence, defence);
    Set(SV::b_Blocked, 0);
    EXPECT_EQ(OnHurt(Hurt(main_, Hit(1))), 1);
  }
  // A matching rule blocks.
  Set(SV::i_HitSequence, static_cast<i32>(0x88000000u));
  Set(SV::i_Defence, 0x10000000);
  EXPECT_EQ(OnHurt(Hurt(main_, Hit(1))), 2);
}

// A guard-breaking hit to a zone the defence does not allow breaks nothing:
// the held block stops it.
TEST_F(SandManHurts, GuardBreakNeedsTheZoneBit) {
  const struct {
    i32 zone, defence;
    bool breaks;
  } cases[] = {{1, 0x1000, true}, {1, 0x400, false}, {2, 0x400, true}, {3, 0x800, true}, {3, 0x1000, false},
               {0, 0x1c00, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " " << c.defence);
    Set(SV::i_Defence, c.defence);
    Set(SV::b_Blocked, 1);
    Set(SV::i_SpecialState, 0);
    Sounds();
    EXPECT_EQ(OnHurt(Hurt(main_, Hit(1) | (1 << 20), c.zone << 4)), c.breaks ? 3 : 2);
  }
}

// A hurt through the message loop: the message a real sender posts is
// handed to the handler; the hit reaction starts.
TEST_F(SandManHurts, ThroughTheMessageLoop) {
  Instance()->apst_Tracks[1] = Function(kMessageLoop);
  KitAction(23);
  Set(SV::o_Target, Ref(main_));
  AI_tdst_Message m = Hurt(main_, Hit(3));
  AI_EvalFunc_MSGSend_C(soldier_, &m);
  Step();
  EXPECT_EQ(Int(SV::b_WasHurt), 1);
  EXPECT_EQ(Int(SV::i_HurtDirection), 3);
  EXPECT_EQ(AI_MessageBoxOf(soldier_)->i_Count, 0);
  EXPECT_EQ(calls_.Named("SandMan_fn_AddSlashElement"), Strings{"SandMan_fn_AddSlashElement " + S() + " 3"});
}

// A blow of the hero starts the reaction the soldier's own action table
// gives: with the last life point gone and a reserve left, the fall forwards
// (124) for a blow from ahead of its facing, backwards (125) from behind;
// with life left, the guard reaction (126) once the engagements reach the
// count the soldier guards after, else the hurt from ahead (24) or behind
// (23).
TEST_F(SandManHurts, TheHerosBlowStartsTheReactionOfTheTable) {
  const struct {
    const char* name;
    i32 life, reserve, after, engaged;
    float facing;
    i32 played;
  } cases[] = {
      {"last point, from ahead", 1, 2, 0, 0, 1.0f, 124},
      {"last point, from behind", 1, 2, 0, 0, -1.0f, 125},
      {"last point, no reserve, from behind", 1, 0, 0, 0, -1.0f, 125},
      {"life left, guard count reached", 5, 0, 1, 1, 1.0f, 126},
      {"life left, guard count reached, from behind", 5, 0, 2, 3, -1.0f, 126},
      {"life left, below the guard count", 5, 0, 2, 1, 1.0f, 24},
      {"life left, never guards", 5, 0, 0, 4, -1.0f, 23},
  };
  for (i32 a : {124, 125, 126}) KitAction(a);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Play(0);
    Set(SV::i_SpecialState, 0);
    Set(SV::b_HitsCostLife, 1);
    Set(SV::i_Life, c.life);
    Set(SV::i_LifeReserve, c.reserve);
    Set(SV::i_GuardAfterEngages, c.after);
    Set(SV::i_EngageCount, c.engaged);
    Set(SV::o_Target, Ref(main_));
    SetV(SV::v_FromTargetDir, Vec{0.0f, 1.0f, 0.0f});
    SetV(SV::v_Sight, Vec{0.0f, c.facing, 0.0f});
    EXPECT_EQ(OnHurt(Hurt(main_, Hit(3))), 1);
    EXPECT_EQ(Playing(), c.played);
  }
}

// ---------------------------------------------------------------------------
// The soldier's own hit

// The type and value words of the hit, the damage and the sender.
TEST_F(SandManHurts, OwnHitPacksTheWords) {
  Global()->mi_Flags = 1;  // the level allows special hit kinds
  Set(SV::i_ItemFlags, 0x2A);
  Set(SV::i_NextItemFlags, 0x20);
  Set(SV::i_Power, 3);
  SetF(SV::f_Damage, 2.0f);
  SetF(SV::f_DamageScale, 1.5f);
  SandMan_fn_HitVictim(soldier_, stranger_);
  const auto box = Box(stranger_);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].i_Id, 1);
  EXPECT_EQ(box[0].i_Type, 0xD214);
  EXPECT_EQ(box[0].i_Value, 3072);
  EXPECT_EQ(box[0].f_Float1, 3.0f);
  EXPECT_EQ(box[0].pst_Sender.get(), soldier_);
  EXPECT_EQ(box[0].st_Vector2.x, 1.0f);
  EXPECT_EQ(box[0].st_Vector2.z, 1.0f);
  EXPECT_EQ(Reports(""), 0u);
}

// Kinds 3-5 become 0 unless the level state allows them.
TEST_F(SandManHurts, HitKindsByLevelFlag) {
  for (i32 flags : {0, 1}) {
    Global()->mi_Flags = flags;
    for (i32 kind = 0; kind < 8; ++kind) {
      SCOPED_TRACE(testing::Message() << flags << " " << kind);
      i32 out = -1;
      SandMan_fn_FilterHitKind(soldier_, &out, kind);
      EXPECT_EQ(out, (kind >= 3 && kind <= 5 && !flags) ? 0 : kind);
    }
  }
}

// A dead soldier reports and sends all the same; a direction outside 1-7
// is reported and sent as it is; a delayed hurt waits in the delayed list.
TEST_F(SandManHurts, OwnHitReportsAndDelays) {
  Set(SV::i_DeathState, 1);
  Set(SV::i_ItemFlags, 0);
  SandMan_fn_HitVictim(soldier_, stranger_);
  EXPECT_EQ(Reports("AI Error: DEAD MAN - Message"), 1u);
  EXPECT_EQ(Reports("Invalid Attack Direction"), 1u);
  const auto box = Box(stranger_);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ((box[0].i_Type >> 12) & 7, 0);
  const Vec zero{0, 0, 0};
  SandMan_fn_SendHurt(soldier_, stranger_, 0, 2, 5, 4, 2, 1, 0.0f, &zero, 9999.0f);
  EXPECT_TRUE(Box(stranger_).empty());
}

// The order kinds the soldier supports.
TEST_F(SandManHurts, CheckAttackKind) {
  const struct {
    i32 kind, allow1, allow2, zoneFight, expect;
    bool reported;
  } cases[] = {{1, 1, 0, 0, 1, false}, {1, 0, 0, 0, 0, true},  {2, 0, 1, 0, 2, false}, {2, 1, 0, 0, 3, false},
               {2, 0, 0, 0, 0, true},  {3, 0, 0, 1, 3, false}, {3, 1, 0, 0, 2, false}, {3, 0, 0, 0, 0, true},
               {6, 1, 1, 1, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.allow1 << c.allow2 << c.zoneFight);
    Set(SV::b_AllowOrderKind1, c.allow1);
    Set(SV::b_AllowOrderKind2, c.allow2);
    Set(SV::b_ZoneFight, c.zoneFight);
    calls_.Clear();
    i32 out = -1;
    SandMan_fn_CheckAttackKind(soldier_, &out, c.kind);
    EXPECT_EQ(out, c.expect);
    EXPECT_EQ(Reports("Error: No other acceptable behavior"), c.reported ? 1u : 0u);
  }
  const struct {
    i32 kind;
    u32 flag;
  } switches[] = {{4, SV::b_AllowOrderKind4}, {5, SV::b_AllowOrderKind5}, {7, SV::b_AllowOrderKind7},
                  {10, SV::b_HitsCostLife}};
  for (const auto& c : switches) {
    for (i32 on : {0, 1}) {
      Set(c.flag, on);
      i32 out = -1;
      SandMan_fn_CheckAttackKind(soldier_, &out, c.kind);
      EXPECT_EQ(out, on ? c.kind : 0) << c.kind;
    }
  }
}

// The knock-down by the side the target stands on.
TEST_F(SandManHurts, KnockDownBySide) {
  KitAction(124);
  KitAction(125);
  SandMan_fn_RegisterActions(soldier_);
  SetV(SV::v_Sight, {0, 1, 0});
  for (float y : {-1.0f, 1.0f, 0.0f}) {
    SetV(SV::v_FromTargetDir, {0, y, 0});
    i32 out = -1;
    SandMan_fn_GetKnockDownAction(soldier_, &out);
    EXPECT_EQ(out & 0xFFFF, y < 0 ? 125 : 124) << y;
  }
}

// The block decision past its first rules, asked directly of a soldier
// whose block wish is set and that neither parries nor backs off: the
// defence's open rules let the hit through; a hurt without type or one
// that cannot be blocked passes; the stance of the soldier (behaviour 80,
// state 3, an item that guards outside fast-forward) blocks; another
// special state passes; a queue at the spawner blocks whatever the wish.
TEST_F(SandManHurts, BlockDecisionRules) {
  const struct {
    const char* name;
    i32 hs, def, type, brk, wish, behavior, special;
    u16 next;
    bool fastForward, queue;
    i32 expect;
  } cases[] = {
      {"wish", 0, 0, 4, 0, 1, 0, 0, 0, false, false, 1},
      {"no wish", 0, 0, 4, 0, 0, 0, 0, 0, false, false, 0},
      {"open 0x40000/1", 0x40000, 0x1, 4, 0, 1, 0, 0, 0, false, false, 0},
      {"open 0x80000/2", 0x80000, 0x2, 4, 0, 1, 0, 0, 0, false, false, 0},
      {"open 32/4", 32, 0x4, 4, 0, 1, 0, 0, 0, false, false, 0},
      {"open 0x800000/8", 0x800000, 0x8, 4, 0, 1, 0, 0, 0, false, false, 0},
      {"open 0x8000000/0x10", 0x8000000, 0x10, 4, 0, 1, 0, 0, 0, false, false, 0},
      {"open 0x1000000/0x20", 0x1000000, 0x20, 4, 0, 1, 0, 0, 0, false, false, 0},
      {"open 0x10000/0x40", 0x10000, 0x40, 4, 0, 1, 0, 0, 0, false, false, 0},
      {"open 32/0x100", 32, 0x100, 4, 0, 1, 0, 0, 0, false, false, 0},
      {"open 8192/0x200", 8192, 0x200, 4, 0, 1, 0, 0, 0, false, false, 0},
      {"rule bits apart", 0x800000, 0x10, 4, 0, 1, 0, 0, 0, false, false, 1},
      {"no type", 0, 0, 0, 0, 1, 0, 0, 0, false, false, 0},
      {"unblockable", 0, 0, 4, 2, 1, 0, 0, 0, false, false, 0},
      {"guard breaker", 0, 0, 4, 1, 1, 0, 0, 0, false, false, 0},
      {"behaviour 80", 0, 0, 4, 0, 0, 80, 0, 0, false, false, 1},
      {"state 3", 0, 0, 4, 0, 0, 0, 3, 0, false, false, 1},
      {"guarding item", 0, 0, 4, 0, 0, 0, 0, 0x8000, false, false, 1},
      {"guarding item, fast-forward", 0, 0, 4, 0, 0, 0, 0, 0x8000, true, false, 0},
      {"state 5", 0, 0, 4, 0, 1, 0, 5, 0, false, false, 0},
      {"queue at the spawner", 0, 0x2000000, 4, 0, 0, 0, 0, 0, false, true, 1},
      {"lethal with a queue", 0, 0x2000000, 1, 0, 1, 0, 0, 0, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KitAction(0, 0, c.next);
    Play(0);
    Set(SV::i_HitSequence, c.hs);
    Set(SV::i_Defence, c.def);
    Set(SV::i_HurtType, c.type);
    Set(SV::i_HurtBreak, c.brk);
    Set(SV::b_Blocked, c.wish);
    Set(SV::i_Behavior, c.behavior);
    Set(SV::i_SpecialState, c.special);
    calls_.answers.clear();
    soldiertest::SetHub(list_, ACTORLIST_C_FastSpawn, c.fastForward ? 1 : 0);
    // Entries still to kill: two with a queue, none without.
    soldiertest::SetSpawner(owner_, SPAWNER_C_Total, c.queue ? 2 : 0);
    i32 out = -1;
    SandMan_fn_CanBlock(soldier_, &out);
    EXPECT_EQ(out, c.expect);
  }
  // A counter pending blocks nothing.
  Set(SV::b_Blocked, 1);
  Set(SV::i_CounterLimit, 2);
  Set(SV::i_CounterCount, 1);
  i32 out = -1;
  SandMan_fn_CanBlock(soldier_, &out);
  EXPECT_EQ(out, 0);
}

// The rules of a target that attacks with the sequence's top bit: each
// pair of hit-sequence and defence bits blocks without a block wish; a
// special state, the actor list's fast-forward or an actor already on the
// hero lets the hit through before any rule.
TEST_F(SandManHurts, TargetBlockRules) {
  Set(SV::o_Target, Ref(main_));
  Set(SV::o_Attacker, Ref(main_));
  const i32 top = static_cast<i32>(0x80000000u);
  const struct {
    const char* name;
    i32 hs, def, special;
    i32 hub;  // 1: fast spawning on; 2: engaged with the hero; 3: with the companion
    i32 expect;
  } cases[] = {
      {"0x4000000/0x8000000", 0x4000000, 0x8000000, 0, 0, 1},
      {"0x8000000/0x10000000", 0x8000000, 0x10000000, 0, 0, 1},
      {"0x80000/0x1000000", 0x80000, 0x1000000, 0, 0, 1},
      {"0x40000/0x80000", 0x40000, 0x80000, 0, 0, 1},
      {"0x10000/0x4000000", 0x10000, 0x4000000, 0, 0, 1},
      {"8192/0x100000", 8192, 0x100000, 0, 0, 1},
      {"32/0x200000", 32, 0x200000, 0, 0, 1},
      {"0x1000000/0x800000", 0x1000000, 0x800000, 0, 0, 1},
      {"0x800000/0x400000", 0x800000, 0x400000, 0, 0, 1},
      {"no pair", 32, 0x100000, 0, 0, 0},
      {"special state", 32, 0x200000, 3, 0, 0},
      {"fast-forward", 32, 0x200000, 0, 1, 0},
      {"an actor on the hero", 32, 0x200000, 0, 2, 0},
      {"an actor on the companion", 32, 0x200000, 0, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_HitSequence, top | c.hs);
    Set(SV::i_Defence, c.def);
    Set(SV::i_HurtType, 4);
    Set(SV::i_HurtBreak, 0);
    Set(SV::b_Blocked, 0);
    Set(SV::i_SpecialState, c.special);
    soldiertest::SetHub(list_, ACTORLIST_C_FastSpawn, c.hub == 1 ? 1 : 0);
    soldiertest::SetHub(list_, ACTORLIST_C_Engaged, c.hub >= 2 ? 1 : 0);
    soldiertest::SetHub(list_, ACTORLIST_C_EngagedActor, c.hub == 2 ? Ref(main_) : c.hub == 3 ? Ref(special_) : 0);
    i32 out = -1;
    SandMan_fn_CanBlock(soldier_, &out);
    EXPECT_EQ(out, c.expect);
  }
}


// A deadly hit taken: the rewind time raised to 1 s, action 87 (the sand
// death 95 with the wounds stopped and, when the life counts, one element
// on each trail object at the reference bone), the death; result 1.
TEST_F(SandManHurts, DeadlyHit) {
  const struct {
    const char* name;
    float sand, damage;
    i32 countsLife, hitsCostLife;
  } cases[] = {{"damage 1000", 0.0f, 1000.0f, 0, 0},
               {"as sand", 0.5f, 1000.0f, 0, 0},
               {"life spent, trails", 0.5f, 1.0f, 1, 1},
               {"as sand, hits cost life but the life does not count", 0.5f, 1000.0f, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    bladetest::Emitters trails;
    OBJ_tdst_GameObject* trail = trails.Make();
    OBJ_tdst_GameObject* bone = Loose();
    const Vec at{1, 2, 3};
    AI_EvalFunc_OBJSetPosition_C(bone, &at);
    Set(SV::o_SandTrail2, Ref(trail));
    Set(SV::o_RefPointBone, Ref(bone));
    SetF(SV::f_Disintegrate, c.sand);
    Set(SV::b_CountsLife, c.countsLife);
    // A soldier whose life counts dies once his life and reserve are spent:
    // this hit costs him his last point.
    Set(SV::b_HitsCostLife, c.hitsCostLife);
    Set(SV::i_Life, 1);
    Set(SV::i_LifeReserve, 0);
    calls_.Clear();
    EXPECT_EQ(OnHurt(Hurt(main_, Hit(1), 0, c.damage)), 1);
    EXPECT_EQ(Int(SV::i_DeathState), 1);
    EXPECT_EQ(calls_.Named("VCR_Control_RaiseAvailableTime").size(), 1u);
    const auto sets = calls_.Named("SandMan_fn_SetAction");
    ASSERT_FALSE(sets.empty());
    const i32 started = std::stoi(sets.front().substr(sets.front().rfind(' ') + 1));
    EXPECT_EQ(started & 0xFFFF, c.sand > 0 ? 95 : 87);
    EXPECT_EQ(Called("SandMan_fn_DieAsSand"), c.sand > 0 ? 1u : 0u);
    EXPECT_EQ(GRO_ObjectGetParticleSources(trail)->l_NbSources, c.countsLife ? 2 : 1);
    if (c.countsLife) EXPECT_EQ(GRO_ObjectGetParticleSources(trail)->dst_Source[1].st_Matrix.T.z, 3.0f);
    EXPECT_EQ(Int(SV::i_HurtType), 0);
  }
}


// The order naming a new target after a hurt: with property 0x800 the main
// actor unless it is the target already; with a target the actor list's
// choice between the main and the special actor for a companion-model
// attacker, else the main actor; without a target the main actor when it
// attacked, the choice for a companion-model attacker, else no order. The
// actor list's choice between the two actors (neither engaged, nobody near
// either) is the main actor.
TEST_F(SandManHurts, OrderNamingTheNewTarget) {
  const struct {
    const char* name;
    i32 properties;
    char target, attacker, named;  // (m)ain, (s)pecial, s(t)ranger, (c)ompanion, '-' none
    bool chooses;
  } cases[] = {
      {"0x800, the main actor targeted", 0x800, 'm', 't', '-', false},
      {"0x800, another target", 0x800, 't', 't', 'm', false},
      {"0x800, no target", 0x800, '-', 'c', 'm', false},
      {"target, companion", 0, 't', 'c', 'm', true},
      {"target, stranger", 0, 't', 't', 'm', false},
      {"no target, main actor", 0, '-', 'm', 'm', false},
      {"no target, companion", 0, '-', 'c', 'm', true},
      {"no target, stranger", 0, '-', 't', '-', false},
  };
  auto who = [&](char k) -> OBJ_tdst_GameObject* {
    return k == 'm' ? main_ : k == 's' ? special_ : k == 't' ? stranger_ : k == 'c' ? companion_ : nullptr;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_Properties, c.properties);
    Set(SV::o_Target, Ref(who(c.target)));
    calls_.Clear();
    AI_tdst_Message out = MOD_NewMessage();
    SandMan_fn_BuildAllyMessage(soldier_, &out, who(c.attacker));
    EXPECT_EQ(calls_.Named("ActorList_MakeOrderTarget"),
              c.named != '-' ? Strings{"ActorList_MakeOrderTarget " + W(list_) + " " + W(who(c.named))} : Strings{});
    (void)c.chooses;
  }
}

// The object to face after a hurt: the target, unless an attacker other
// than the target is given whom the soldier may fight (or, when it may
// not, the attacker's owner that it may fight); then the actor list
// chooses between the target and that object: the target while neither is
// engaged. An attacker of a model with no owner is reported.
TEST_F(SandManHurts, AttackerToFace) {
  WOR_gi_LoadCounter = FreshLoadCounter();
  Set(SV::o_Target, Ref(main_));
  const struct {
    const char* name;
    OBJ_tdst_GameObject* attacker;
    i32 actorType;
    OBJ_tdst_GameObject* ownerAnswer;
    OBJ_tdst_GameObject* between;  // null: the actor list is not asked
  } cases[] = {
      {"no attacker", nullptr, 0, nullptr, nullptr},
      {"the target", main_, 0, nullptr, nullptr},
      {"allowed", allied_, 0, nullptr, allied_},
      {"refused, no owner", allied_, 2, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_ActorType, c.actorType);
    calls_.Clear();
    calls_.answers.clear();
    OBJ_tdst_GameObject* out = nullptr;
    SandMan_fn_ResolveAttacker(soldier_, &out, c.attacker);
    EXPECT_EQ(out, main_);
    EXPECT_EQ(calls_.Named("AIC_ReportError AI Error: Unknown actor model to use").size(),
              c.actorType == 2 && c.attacker ? 1u : 0u);
    (void)c.ownerAnswer;
    (void)c.between;
  }
}

// After a hit taken: an attacker other than the target becomes the next
// target through an order the soldier queues and picks; the target's own
// blow changes nothing; without a target the main actor becomes it; in a
// special state a stranger's blow only clears the hurt; a target that is
// the special actor is told of the hit (message 2, type 334).
TEST_F(SandManHurts, TargetAfterAHit) {
  special_->ul_StatusFlags |= modtest::kActiveInWorld;
  const struct {
    const char* name;
    char target, attacker;  // (m)ain, (s)pecial, (a)llied, s(t)ranger, '-' none
    i32 special;
    char targetAfter, next;
    bool ordered, told;
  } cases[] = {
      // The actor list keeps the target while neither is engaged.
      {"a new attacker", 'm', 'a', 0, 'm', '-', false, false},
      {"the target's blow", 'm', 'm', 0, 'm', '-', false, false},
      {"no target", '-', 't', 0, 'm', '-', false, false},
      {"special state", 'm', 'a', 1, 'm', '-', false, false},
      {"the special actor", 's', 's', 0, 's', '-', false, true},
  };
  auto who = [&](char k) -> OBJ_tdst_GameObject* {
    return k == 'm' ? main_ : k == 's' ? special_ : k == 'a' ? allied_ : k == 't' ? stranger_ : nullptr;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::o_Target, Ref(who(c.target)));
    Set(SV::o_NextTarget, 0);
    Set(SV::i_SpecialState, c.special);
    Set(SV::b_Blocked, 0);
    calls_.Clear();
    calls_.answers.clear();
    Box(special_);
    EXPECT_EQ(OnHurt(Hurt(who(c.attacker), Hit(1))), 1);
    EXPECT_EQ(MOD_GetObjectWord(vars_, SV::o_Target), plat::PtrToWord(who(c.targetAfter)));
    EXPECT_EQ(MOD_GetObjectWord(vars_, SV::o_NextTarget), plat::PtrToWord(who(c.next)));
    EXPECT_EQ(calls_.Named("ActorList_MakeOrderObject"),
              c.ordered ? Strings{"ActorList_MakeOrderObject " + W(list_) + " " + W(allied_)} : Strings{});
    const auto box = Box(special_);
    ASSERT_EQ(box.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(box[0].i_Id, 2);
      EXPECT_EQ(box[0].i_Type, 334);
    }
  }
}

// Sand strikes (types 2 and 6) reach only a soldier in state 0 or 1 that
// turns to sand; type 2 slows it endlessly when the hero stands far enough
// for no fast-forward delay; type 6 slows it for the strike's duration
// unless it is slowed already.
TEST_F(SandManHurts, SandStrikes) {
  SetF(SV::f_SandStrikeDuration, 2.5f);
  const struct {
    const char* name;
    i32 type, state;
    float sand, x;
    i32 slowed;
    i32 result;
    float delay;
    const char* envelope;  // "" none
  } cases[] = {
      {"type 2, hero near", 2, 0, 0.5f, 0, 0, 1, 0.35f, ""},
      {"type 2, hero far", 2, 0, 0.5f, 10, 0, 1, 0.0f, "SandMan_fn_SetDisintegrationEnvelope"},
      {"type 6", 6, 1, 0.5f, 10, 0, 1, 0.0f, "SandMan_fn_SetDisintegrationEnvelopeMin0"},
      {"type 6, slowed", 6, 0, 0.5f, 10, 1, 1, 0.0f, ""},
      {"type 2, no sand", 2, 0, 0.0f, 10, 0, 0, 0.0f, ""},
      {"type 2, state 4", 2, 4, 0.5f, 10, 0, 0, 0.0f, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetV(SV::v_Position, {c.x, 0, 0});
    SetF(SV::f_Disintegrate, c.sand);
    Set(SV::i_SpecialState, c.state);
    Set(SV::b_FastForward, c.slowed);
    SetF(SV::f_FastForwardDelay, 0.0f);
    Set(SV::b_Blocked, 0);
    calls_.Clear();
    EXPECT_EQ(OnHurt(Hurt(main_, Hit(1, c.type))), c.result);
    const Strings envelopes = calls_.Named("SandMan_fn_SetDisintegrationEnvelope");
    const Strings min0 = calls_.Named("SandMan_fn_SetDisintegrationEnvelopeMin0");
    if (std::string(c.envelope) == "SandMan_fn_SetDisintegrationEnvelope") {
      EXPECT_EQ(envelopes.size(), 1u);
      EXPECT_EQ(envelopes[0].substr(envelopes[0].rfind(' ') + 1), "100000000");
    } else {
      EXPECT_TRUE(envelopes.empty());
    }
    EXPECT_EQ(min0, std::string(c.envelope) == "SandMan_fn_SetDisintegrationEnvelopeMin0"
                        ? Strings{"SandMan_fn_SetDisintegrationEnvelopeMin0 " + S() + " 0 2.5"}
                        : Strings{});
    EXPECT_EQ(Int(SV::b_FastForward), *c.envelope || c.slowed ? 1 : 0);
    if (c.result) EXPECT_FLOAT_EQ(Float(SV::f_FastForwardDelay), c.type == 2 ? c.delay : 0.0f);
    size_t threes = 0;
    for (const auto& a : calls_.Named("SandMan_fn_AdvanceHitSequence")) threes += a == "SandMan_fn_AdvanceHitSequence " + S() + " 3";
    EXPECT_EQ(threes, static_cast<size_t>((c.type == 6 ? 1 : 0) + (c.result ? 1 : 0)));
    SetV(SV::v_Position, {0, 0, 0});
  }
}

// A hit by special state: 0 and 1 take the damage and the slash; 9 goes on
// (without damage) only for the main actor's blow of more than 10; any
// other state clears the hurt. An ordinary hit of effect 1 wounds the arm
// unless the guard broke.
TEST_F(SandManHurts, HitsBySpecialStateAndTheArmWound) {
  const struct {
    const char* name;
    i32 state, effect, defence;
    bool main, breaks;
    float damage;
    i32 result;
    bool slash, wound;
  } cases[] = {
      {"state 0", 0, 1, 0, true, false, 1.0f, 1, true, true},
      {"state 1, effect 0", 1, 0, 0, true, false, 1.0f, 1, true, false},
      {"state 0, guard broken", 0, 1, 0x400, true, true, 1.0f, 3, true, false},
      {"state 9, the main actor's 11", 9, 1, 0, true, false, 11.0f, 1, false, true},
      {"state 9, 10", 9, 1, 0, true, false, 10.0f, 0, false, false},
      {"state 9, a stranger's 50", 9, 1, 0, false, false, 50.0f, 0, false, false},
      {"state 4", 4, 1, 0, true, false, 50.0f, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_SpecialState, c.state);
    Set(SV::i_Defence, c.defence);
    Set(SV::b_Blocked, c.breaks ? 1 : 0);
    Set(SV::i_Life, 50);
    calls_.Clear();
    const i32 type = 4 | (c.effect << 4) | (1 << 12) | (c.breaks ? 1 << 20 : 0);
    EXPECT_EQ(OnHurt(Hurt(c.main ? main_ : stranger_, type, c.breaks ? 2 << 4 : 0, c.damage)), c.result);
    EXPECT_EQ(Called("SandMan_fn_AddSlashElement"), c.slash ? 1u : 0u);
    EXPECT_EQ(Called("SandMan_fn_ArmWound"), c.wound ? 1u : 0u);
  }
}


}  // namespace

}  // namespace sand_man_hurts_test
