// The soldier's answers to the hero: counters, walling attacks, pushes and
// the retrieves, the interaction state and the small queries, on a soldier
// of a small world with an owner, both actor slots filled, the actor list,
// and a hero object keeping a retrieve object. Procedures of later work are
// least forms seen through the pending-call listener, which also carries
// the soldier's reports.
#include <cstring>

#include "ai/library/ai_msg.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_report.h"
#include "engine/world/world.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "models/enemies/sand_man_hurt_world.h"

namespace sand_man_interactions_test {

namespace {

using namespace soldiertest;

constexpr u32 kHeroKey = 0xcc000431u;
constexpr u32 kHeroVars = 0x6E530020u, kHeroModel = 0x6E530021u, kHeroInstance = 0x6E530022u;
constexpr i32 kRetrieve = 0x40000, kStanding = 0x8000;

class SandManInteractions : public SoldierWorld {
 protected:
  void SetUp() override {
    // The hero object keeps its retrieve object at byte 3648.
    std::string error;
    aitool::Vars hero;
    EXPECT_TRUE(aitool::LayoutVars({{"o_RetrieveObject", 3648, 40, {}, {}}}, &hero, &error)) << error;
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
    extraFiles_.push_back({kHeroVars, aitool::VarsFile(hero)});
    extraFiles_.push_back({kHeroModel, aitool::ModelFile({{kHeroVars, ".ova"}})});
    extraFiles_.push_back({kHeroInstance, aitool::InstanceFile(kHeroModel, 0)});
    SoldierWorld::SetUp();
    heroObject_ = Object(OwnInstance(kHeroInstance));
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), heroObject_);
    // An owner spawner (its flag is the count of child spawners, byte 36).
    owner_ = Object(OwnInstance(soldiertest::kSpawnerInstance));
    Set(SV::o_Owner, Ref(owner_));
    Set(SV::b_WeaponsDrawn, 1);
    for (i32 a : {46, 84, 88, 96, 121, 128}) KitAction(a);
    SandMan_fn_RegisterActions(soldier_);
    calls_.Clear();
  }
  void TearDown() override {
    if (pelvis_) {
      pelvis_->pst_Behaviour->pst_Modifiers = nullptr;
      MEM_Free(modifier_);
      MEM_Free(staged_);
    }
    SoldierWorld::TearDown();
  }

  i32 Interact(i32 kind, OBJ_tdst_GameObject* other = nullptr) {
    i32 out = -1;
    SandMan_fn_HeroInteraction(soldier_, &out, other ? other : main_, kind);
    return out;
  }
  i32 State() {
    i32 out = -1;
    SandMan_fn_GetInteractionState(soldier_, &out);
    return out;
  }
  i32 OwnerFlag() {
    i32 v = -1;
    EXPECT_TRUE(MOD_ReadOtherVar(plat::PtrToWord(owner_), 36, &v, 4));
    return v;
  }
  // A pelvis carrying a disintegration modifier, whose frame the tests read.
  MDF_tdst_Staged* GivePelvis() {
    pelvis_ = Loose();
    Set(SV::o_Pelvis, Ref(pelvis_));
    Set(SV::b_HasDisintegration, 1);
    static MDF_tdst_Type s_type;
    s_type.ul_Id = MDF_C_Type_Staged;
    staged_ = static_cast<MDF_tdst_Staged*>(MEM_AllocZeroed(sizeof(MDF_tdst_Staged)));
    modifier_ = static_cast<MDF_tdst_Modifier*>(MEM_AllocZeroed(sizeof(MDF_tdst_Modifier)));
    modifier_->pst_Type = &s_type;
    modifier_->p_Data = staged_;
    pelvis_->pst_Behaviour->pst_Modifiers = modifier_;
    return staged_;
  }
  // The hero's retrieve object, standing at the point facing the sight.
  OBJ_tdst_GameObject* GiveRetrieveObject(Vec at, Vec sight) {
    OBJ_tdst_GameObject* o = Loose();
    const Vec up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(o, &sight, &up);
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    const u32 word = plat::PtrToWord(o);
    EXPECT_TRUE(MOD_WriteOtherVar(plat::PtrToWord(heroObject_), 3648, &word, 4));
    return o;
  }
  // The soldier touches the ground in this frame.
  void OnGround() {
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
    r = COL_tdst_Report{};
    r.pst_A = soldier_;
    r.ul_Flags = 64;
  }

  OBJ_tdst_GameObject* heroObject_ = nullptr;
  OBJ_tdst_GameObject* pelvis_ = nullptr;
  MDF_tdst_Modifier* modifier_ = nullptr;
  MDF_tdst_Staged* staged_ = nullptr;
};

// ---------------------------------------------------------------------------
// Refusals.

// A dead soldier refuses every kind with a report and changes nothing.
TEST_F(SandManInteractions, ADeadSoldierRefusesEveryKind) {
  Set(SV::i_DeathState, 1);
  SetF(SV::f_Disintegrate, 1.0f);
  Set(SV::i_StateFlags, kRetrieve | kStanding);
  const std::vector<u8> before = Snapshot();
  for (i32 kind = 0; kind <= 13; ++kind) {
    SCOPED_TRACE(kind);
    calls_.Clear();
    EXPECT_EQ(Interact(kind), 0);
    EXPECT_EQ(Reports("AI Error: DEAD MAN - Message"), 1u);
    EXPECT_TRUE(Snapshot() == before);
  }
}

// Class 64 (being cut in two) and a missing owner refuse every kind; only
// the missing owner is reported.
TEST_F(SandManInteractions, Class64AndAMissingOwnerRefuseEveryKind) {
  struct Case {
    const char* name;
    i32 behaviorClass;
    bool owner;
    size_t reported;
  } cases[] = {{"class 64", 64, true, 0}, {"no owner", 0, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_BehaviorClass, c.behaviorClass);
    Set(SV::o_Owner, c.owner ? Ref(owner_) : 0);
    SetF(SV::f_Disintegrate, 1.0f);
    Set(SV::i_StateFlags, kRetrieve);
    for (i32 kind = 1; kind <= 12; ++kind) {
      SCOPED_TRACE(kind);
      calls_.Clear();
      EXPECT_EQ(Interact(kind), 0);
      EXPECT_EQ(Reports("AI Error: The object is NOT yet ready to interact with"), c.reported);
      EXPECT_EQ(Called("SandMan_fn_ResetMark2156"), 0u);
    }
  }
}

// ---------------------------------------------------------------------------
// The interaction state and the frozen status.

TEST_F(SandManInteractions, InteractionState) {
  struct Case {
    const char* name;
    bool owner;
    i32 hurtable, drawn, mode, behaviorClass, fastForward, behavior, state;
  } cases[] = {
      {"no owner", false, 1, 1, 2, 8, 0, 0, 64},
      {"not hurtable", true, 0, 1, 2, 8, 0, 0, 64},
      {"weapons not drawn", true, 1, 0, 2, 8, 0, 0, 64},
      {"not in combat mode", true, 1, 1, 1, 8, 0, 0, 64},
      {"the behaviour class", true, 1, 1, 2, 8, 0, 0, 8},
      {"stunned and not slowed", true, 1, 1, 2, 256, 0, 0, 2},
      {"stunned and slowed", true, 1, 1, 2, 256, 1, 0, 256},
      {"teleporting", true, 1, 1, 2, 8, 0, 80, 512},
      {"stunned while teleporting and not slowed", true, 1, 1, 2, 256, 0, 80, 2},
      {"class 512 teleporting", true, 1, 1, 2, 512, 0, 80, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::o_Owner, c.owner ? Ref(owner_) : 0);
    Set(SV::b_Hurtable, c.hurtable);
    Set(SV::b_WeaponsDrawn, c.drawn);
    Set(SV::i_Mode, c.mode);
    Set(SV::i_BehaviorClass, c.behaviorClass);
    Set(SV::b_FastForward, c.fastForward);
    Set(SV::i_Behavior, c.behavior);
    EXPECT_EQ(State(), c.state);
  }
}

// Kind 6 answers the slowness only while the time-scale stack holds an
// entry.
TEST_F(SandManInteractions, FrozenStatusNeedsATimeScale) {
  struct Case {
    i32 count, fastForward, answer;
  } cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {3, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.fastForward);
    Set(SV::i_TimeScaleCount, c.count);
    Set(SV::b_FastForward, c.fastForward);
    EXPECT_EQ(Interact(6), c.answer);
  }
}

// ---------------------------------------------------------------------------
// Steps before the kinds.

// Without a target the soldier asks the actor list for an attack order on
// the other; with one the list notes the hero's engagement. The owner's
// flag is raised once the soldier targets the hero.
TEST_F(SandManInteractions, TargetOrderAndTheOwnersFlag) {
  Interact(0);
  EXPECT_EQ(calls_.Named("ActorList_MakeOrderTarget"), Strings{"ActorList_MakeOrderTarget " + W(list_) + " " + W(main_)});
  EXPECT_EQ(OwnerFlag(), 0);
  SandMan_fn_SetTarget(soldier_, main_);
  Set(SV::b_DodgeMove, 1);
  calls_.Clear();
  ENG_gf_GameTime = 123.0f;
  Interact(0);
  EXPECT_TRUE(calls_.Named("ActorList_MakeOrderTarget").empty());
  EXPECT_EQ(OwnerFlag(), 1);
  EXPECT_EQ(Int(SV::b_DodgeMove), 0);
  EXPECT_EQ(MOD_GetFloat(list_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 432), 123.0f);
  // A raised flag is not written again.
  const i32 two = 2;
  MOD_WriteOtherVar(plat::PtrToWord(owner_), 36, &two, 4);
  Interact(0);
  EXPECT_EQ(OwnerFlag(), 2);
}

// ---------------------------------------------------------------------------
// Counters, walling attacks and pushes.

// The counter chooses the soldier's next action with the choice bit set,
// and leaves the hit sequence at the counter's word.
TEST_F(SandManInteractions, CounterReaction) {
  Set(SV::i_StateFlags, 0x1);
  EXPECT_EQ(Interact(1), 1);
  EXPECT_EQ(Int(SV::i_StateFlags), 0x1);
  EXPECT_EQ(static_cast<u32>(Int(SV::i_HitSequence)), 0xA0000000u);
  EXPECT_EQ(Called("SandMan_fn_CancelTeleport"), 1u);
}

// A walling attack hits back with damage 5 after 0.25 s and plays the
// counter-hit 46 when the defence has counter-hits and nothing else holds
// the soldier; otherwise it only turns. Special states above 1 refuse.
TEST_F(SandManInteractions, WallingAttackHitsBackOrTurns) {
  struct Case {
    const char* name;
    i32 defence, step, limit, special, timeScales;
    i32 answer;
    bool hitsBack;
  } cases[] = {
      {"counter-hits", 0x20000, 0, 3, 0, 0, 1, true},
      {"no counter-hits", 0, 0, 3, 0, 0, 1, false},
      {"the step limit reached", 0x20000, 3, 3, 0, 0, 1, false},
      {"a time scale", 0x20000, 0, 3, 0, 1, 1, false},
      {"special state 1", 0x20000, 0, 3, 1, 0, 1, false},
      {"special state 2", 0x20000, 0, 3, 2, 0, 0, false},
  };
  SetV(SV::v_Position, Vec{0, 0, 0});
  Set(SV::i_Power, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_Defence, c.defence);
    Set(SV::i_AttackStep, c.step);
    Set(SV::i_AttackStepLimit, c.limit);
    Set(SV::i_SpecialState, c.special);
    Set(SV::i_TimeScaleCount, c.timeScales);
    Set(SV::i_EngageCount, 4);
    SetF(SV::f_LastAttackTime, 50.0f);
    SetF(SV::f_AttackInterval, 2.0f);
    Play(0);
    const i32 queued = AI_gst_DelayedMessages->i_Count;
    calls_.Clear();
    EXPECT_EQ(Interact(2), c.answer);
    EXPECT_EQ(AI_gst_DelayedMessages->i_Count, queued + (c.hitsBack ? 1 : 0));
    if (c.hitsBack) EXPECT_EQ(Int(SV::i_AttackStep), c.step + 1);
    EXPECT_EQ(Float(SV::f_LastAttackTime), c.hitsBack ? 48.0f : 50.0f);
    // The walling attack's step of the hit sequence comes first.
    const Strings steps = calls_.Named("SandMan_fn_AdvanceHitSequence");
    if (c.special <= 1) {
      ASSERT_FALSE(steps.empty());
      EXPECT_EQ(steps[0], "SandMan_fn_AdvanceHitSequence " + S() + " 1073741824");
    }
    EXPECT_EQ(Int(SV::i_EngageCount), c.answer == 1 ? 0 : 4);
    if (c.special <= 1) EXPECT_EQ(Int(SV::o_Target), Ref(main_));
    if (c.hitsBack) {
      const AI_tdst_DelayedMessage* d = AI_gst_DelayedMessages->st_Head.pst_Prev;
      EXPECT_EQ(d->pst_Target, main_);
      EXPECT_EQ(d->st_Message.i_Id, 1);
      EXPECT_EQ(d->st_Message.f_Float1, 5.0f);
      EXPECT_EQ(d->st_Message.i_Type, static_cast<i32>((5u + 8u * 2 + 32u * 4 + 256u * 2) * 4096u + 5u * 256u + 0x14u));
      EXPECT_EQ(d->st_Message.i_Value, 2 * 1024);
      EXPECT_EQ(d->ll_DueTime - d->ll_SendTime, 250000);
      EXPECT_EQ(Playing(), 46);
    }
    AI_PurgeDelayedMessages(main_);
  }
}

// A push-back takes only a soldier of the standing family: it plays the
// push-back 128 and steps the hit sequence.
TEST_F(SandManInteractions, PushBackNeedsAStandingSoldier) {
  SetF(SV::f_BlockDelay, 0.5f);
  for (i32 action : {-1, 0, 30}) {
    SCOPED_TRACE(action);
    Set(SV::i_Action, action);
    i32 stands = -1;
    SandMan_fn_IsStandFamily(soldier_, &stands, 0);
    Set(SV::i_HitSequence, 0);
    Play(0);
    const i32 answer = Interact(9);
    EXPECT_EQ(answer, stands);
    EXPECT_EQ(static_cast<u32>(Int(SV::i_HitSequence)), answer ? 0x90000000u : 0u);
    EXPECT_EQ(Playing(), answer ? 128 : 0);
  }
}

// ---------------------------------------------------------------------------
// Retrieves.

// The standing retrieve: refused without sand; blocked (0, the block
// started, direction 5) with defence 0x80000 and sequence bit 0x40000 or
// defence 0x400000 and bit 0x800000 while nothing else holds the soldier;
// otherwise taken.
TEST_F(SandManInteractions, StandingRetrieveBlockedOrTaken) {
  struct Case {
    const char* name;
    float sand;
    i32 defence;
    u32 sequence;  // before the retrieve's step 2
    i32 timeScales, special;
    i32 answer;
    bool blocked;
  } cases[] = {
      {"no sand", 0.0f, 0, 0, 0, 0, 0, false},
      {"defence 0x80000, bit 0x40000", 1.0f, 0x80000, 0xA0000000u, 0, 0, 0, true},
      {"defence 0x80000 without the bit", 1.0f, 0x80000, 0, 0, 0, 1, false},
      {"defence 0x400000, bit 0x800000", 1.0f, 0x400000, 0xC8000000u, 0, 0, 0, true},
      {"defence 0x400000 without the bit", 1.0f, 0x400000, 0xA0000000u, 0, 0, 1, false},
      {"a time scale", 1.0f, 0x80000, 0xA0000000u, 1, 0, 1, false},
      {"a special state", 1.0f, 0x80000, 0xA0000000u, 0, 1, 1, false},
  };
  Set(SV::b_CanRetrieveStanding, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetF(SV::f_Disintegrate, c.sand);
    Set(SV::i_Defence, c.defence);
    Set(SV::i_HitSequence, static_cast<i32>(c.sequence));
    Set(SV::i_TimeScaleCount, c.timeScales);
    Set(SV::i_SpecialState, c.special);
    Set(SV::i_StateFlags, 0);
    Set(SV::i_HurtDirection, 1);
    Set(SV::o_Target, 0);
    calls_.Clear();
    EXPECT_EQ(Interact(7), c.answer);
    EXPECT_EQ(Called("SandMan_fn_Block"), c.blocked ? 1u : 0u);
    EXPECT_EQ(Int(SV::i_HurtDirection), c.blocked ? 5 : 1);
    EXPECT_EQ(Int(SV::i_StateFlags), c.answer ? kRetrieve | kStanding : 0);
    if (c.answer) EXPECT_EQ(Playing(), 96);
    if (c.answer) EXPECT_EQ(Int(SV::o_Target), Ref(main_));
  }
}

// Kind 10 sets the pelvis frame from the hero's retrieve object with its
// sight, horizontal and banking as axes; kind 11 with horizontal, sight and
// banking.
TEST_F(SandManInteractions, RetrieveEndsSetTheFrameAxes) {
  MDF_tdst_Staged* d = GivePelvis();
  OBJ_tdst_GameObject* o = GiveRetrieveObject(Vec{3, 4, 5}, Vec{0, 1, 0});
  Vec sight, horizontal, banking;
  AI_EvalFunc_OBJGetSight_C(o, &sight);
  AI_EvalFunc_OBJGetHorizontal_C(o, &horizontal);
  AI_EvalFunc_OBJGetBanking_C(o, &banking);
  ASSERT_NE(sight.y, horizontal.y);
  auto same = [](const Vec& a, const Vec& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  SetF(SV::f_Disintegrate, 1.0f);
  Set(SV::i_StateFlags, kRetrieve | kStanding);
  EXPECT_EQ(Interact(10), 1);
  EXPECT_TRUE(same(d->st_Matrix.I, sight));
  EXPECT_TRUE(same(d->st_Matrix.J, horizontal));
  EXPECT_TRUE(same(d->st_Matrix.K, banking));
  EXPECT_TRUE(same(d->st_Matrix.T, (Vec{3, 4, 5})));
  EXPECT_EQ(Int(SV::i_StateFlags), 0);
  d->st_Matrix = MATH_tdst_Matrix{};
  Set(SV::i_StateFlags, kRetrieve | kStanding);
  EXPECT_EQ(Interact(11), 1);
  EXPECT_TRUE(same(d->st_Matrix.I, horizontal));
  EXPECT_TRUE(same(d->st_Matrix.J, sight));
  EXPECT_TRUE(same(d->st_Matrix.K, banking));
  EXPECT_EQ(Int(SV::i_StateFlags), kStanding);
  // Kind 10 waits while the defence holds the sand; kind 11 needs sand.
  Set(SV::i_Defence, 0x80000);
  Set(SV::i_StateFlags, kStanding);
  EXPECT_EQ(Interact(10), 0);
  EXPECT_EQ(Int(SV::i_StateFlags), kStanding);
  SetF(SV::f_Disintegrate, 0.0f);
  EXPECT_EQ(Interact(11), 0);
}

// Kind 12 on the wrong action reports it and still completes when the
// defence does not hold the sand; with the defence holding it, 0 and the
// soldier keeps its life.
TEST_F(SandManInteractions, RetrieveCompleted) {
  struct Case {
    const char* name;
    i32 flags, playing, defence;
    const char* report;
    i32 answer;
  } cases[] = {
      {"standing on the right action", kRetrieve | kStanding, 96, 0, nullptr, 1},
      {"standing on the ground action", kRetrieve | kStanding, 84, 0, "ERROR: NOT a Retrieve Standing Action", 1},
      {"on the ground", kRetrieve, 84, 0, nullptr, 1},
      {"on the ground, wrong action", kRetrieve, 96, 0, "ERROR: NOT a Ground Retrieve Action", 1},
      {"held by the defence", kRetrieve, 84, 0x80000, nullptr, 0},
      {"no retrieve", kStanding, 96, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_StateFlags, c.flags);
    Set(SV::i_Defence, c.defence);
    Set(SV::i_Life, 3);
    Set(SV::i_LifeReserve, 2);
    SetF(SV::f_SandLeft, 1.0f);
    Play(c.playing);
    calls_.Clear();
    EXPECT_EQ(Interact(12), c.answer);
    for (const char* r : {"ERROR: NOT a Retrieve Standing Action", "ERROR: NOT a Ground Retrieve Action"})
      EXPECT_EQ(Reports(r), c.report && std::strcmp(c.report, r) == 0 ? 1u : 0u) << r;
    EXPECT_EQ(Int(SV::i_Life), c.answer ? 0 : 3);
    EXPECT_EQ(Int(SV::i_LifeReserve), c.answer ? 0 : 2);
    EXPECT_EQ(Float(SV::f_SandLeft), c.answer ? 0.0f : 1.0f);
    EXPECT_EQ(Called("SandMan_fn_DieAsSandTowardsHero"), c.answer ? 1u : 0u);
  }
}

// Cancelled retrieves end with action 88 while sand is left (121 for a
// standing one), else the soldier dies as sand; the retrieve bits go.
TEST_F(SandManInteractions, RetrieveCancels) {
  struct Case {
    const char* name;
    i32 kind, flags;
    float sand, sandLeft;
    i32 answer, flagsAfter;
    i32 playing;  // -1: dies as sand
  } cases[] = {
      {"ground, sand left", 5, kRetrieve, 1.0f, 1.0f, 1, 0, 88},
      {"ground, no sand left", 5, kRetrieve, 1.0f, 0.0f, 1, 0, -1},
      {"ground without sand", 5, kRetrieve, 0.0f, 1.0f, 0, kRetrieve, 0},
      {"standing, sand left", 5, kStanding, 1.0f, 1.0f, 1, 0, 121},
      {"standing, no sand left", 8, kStanding, 0.0f, 0.0f, 1, 0, -1},
      {"standing first for kind 8", 8, kRetrieve | kStanding, 1.0f, 1.0f, 1, 0, 121},
      {"ground for kind 8", 8, kRetrieve, 1.0f, 1.0f, 1, 0, 88},
      {"nothing to cancel", 5, 0, 1.0f, 1.0f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_StateFlags, c.flags);
    SetF(SV::f_Disintegrate, c.sand);
    SetF(SV::f_SandLeft, c.sandLeft);
    Play(0);
    calls_.Clear();
    EXPECT_EQ(Interact(c.kind), c.answer);
    EXPECT_EQ(Int(SV::i_StateFlags), c.flagsAfter);
    EXPECT_EQ(Called("SandMan_fn_DieAsSand"), c.playing == -1 ? 1u : 0u);
    if (c.playing >= 0) EXPECT_EQ(Playing(), c.playing);
  }
}

// Kind 8 without a retrieve running blocks while the defence holds it and
// nothing else holds the soldier.
TEST_F(SandManInteractions, StandingRetrieveCancelBlocks) {
  struct Case {
    i32 defence, timeScales, special;
    bool blocks;
  } cases[] = {{0x80000, 0, 0, true}, {0, 0, 0, false}, {0x80000, 1, 0, false}, {0x80000, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.defence << " " << c.timeScales << " " << c.special);
    Set(SV::i_StateFlags, 0);
    Set(SV::i_Defence, c.defence);
    Set(SV::i_TimeScaleCount, c.timeScales);
    Set(SV::i_SpecialState, c.special);
    Set(SV::i_HurtDirection, 1);
    calls_.Clear();
    EXPECT_EQ(Interact(8), 0);
    EXPECT_EQ(Called("SandMan_fn_Block"), c.blocks ? 1u : 0u);
    EXPECT_EQ(Int(SV::i_HurtDirection), c.blocks ? 5 : 1);
  }
}

// The ground retrieve needs sand; the request needs ground contact, the
// hero within 1.5 in height and a soldier lying in sand or stunned.
TEST_F(SandManInteractions, GroundRetrieveAndItsRequest) {
  SetF(SV::f_Disintegrate, 0.0f);
  EXPECT_EQ(Interact(3), 0);
  SetF(SV::f_Disintegrate, 1.0f);
  Set(SV::i_ActionFlags, 0x7F);
  EXPECT_EQ(Interact(3), 1);
  EXPECT_EQ(Int(SV::i_StateFlags), kRetrieve);
  EXPECT_EQ(Playing(), 84);
  i32 word = -1;
  SandMan_fn_GetActionWord(soldier_, &word, 84);
  EXPECT_EQ(Int(SV::i_ActionFlags), static_cast<i32>(static_cast<u32>(word) & 0xFF000000u));

  struct Case {
    const char* name;
    bool ground;
    float heroZ, sand;
    i32 special, behaviorClass, fastForward, answer;
  } cases[] = {
      {"lying in sand", true, 1.4f, 1.0f, 2, 0, 0, 1},
      {"stunned", true, -1.4f, 0.0f, 0, 256, 0, 1},
      {"stunned but slowed", true, 0.0f, 0.0f, 0, 256, 1, 0},
      {"not on the ground", false, 0.0f, 1.0f, 2, 0, 0, 0},
      {"the hero too high", true, 1.5f, 1.0f, 2, 0, 0, 0},
      {"the hero too low", true, -1.5f, 1.0f, 2, 0, 0, 0},
      {"standing in sand", true, 0.0f, 1.0f, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WOR_gpst_CurrentWorld->l_NbReports = 0;
    if (c.ground) OnGround();
    const Vec at{0, 0, c.heroZ};
    AI_EvalFunc_OBJSetPosition_C(heroObject_, &at);
    SetF(SV::f_Disintegrate, c.sand);
    Set(SV::i_SpecialState, c.special);
    Set(SV::i_BehaviorClass, c.behaviorClass);
    Set(SV::b_FastForward, c.fastForward);
    Set(SV::i_StateFlags, 0);
    SetF(SV::f_SpecialStateTime, 0.0f);
    EXPECT_EQ(Interact(4), c.answer);
    EXPECT_EQ(Int(SV::i_StateFlags), c.answer ? kRetrieve : 0);
  }
  WOR_gpst_CurrentWorld->l_NbReports = 0;
}

// ---------------------------------------------------------------------------
// The small queries.

TEST_F(SandManInteractions, Queries) {
  Set(SV::i_Life, 3);
  Set(SV::i_LifeReserve, 4);
  Set(SV::i_SpecialMode, 6);
  Set(SV::i_ActorType, 2);
  Set(SV::b_FastForward, 1);
  OBJ_tdst_GameObject* bone = Loose();
  const Vec at{1, 2, 3};
  AI_EvalFunc_OBJSetPosition_C(bone, &at);
  Set(SV::o_RefPointBone, Ref(bone));
  i32 out = -1;
  SandMan_fn_GetLife(soldier_, &out);
  EXPECT_EQ(out, 3);
  SandMan_fn_GetTotalLife(soldier_, &out);
  EXPECT_EQ(out, 7);
  SandMan_fn_GetSpecialMode(soldier_, &out);
  EXPECT_EQ(out, 6);
  SandMan_fn_GetActorType(soldier_, &out);
  EXPECT_EQ(out, 2);
  SandMan_fn_IsSlowed(soldier_, &out);
  EXPECT_EQ(out, 1);
  Vec p{};
  SandMan_fn_GetRefPoint(soldier_, &p);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(p.z, 3.0f);
  Set(SV::o_RefPointBone, 0);
  SandMan_fn_GetRefPoint(soldier_, &p);
  EXPECT_EQ(p.x + p.y + p.z, 0.0f);
  // A dead soldier never approaches; a living one without a target neither.
  Set(SV::i_DeathState, 1);
  SandMan_fn_MayApproachTarget(soldier_, &out);
  EXPECT_EQ(out, 0);
}

// The spawner's flag is written into its variable at byte 36; an object
// without one is left alone.
TEST_F(SandManInteractions, SpawnerFlag) {
  Spawner_SetFlag(owner_, 5);
  EXPECT_EQ(OwnerFlag(), 5);
  Spawner_SetFlag(main_, 5);
  Spawner_SetFlag(nullptr, 5);
}

}  // namespace

}  // namespace sand_man_interactions_test
