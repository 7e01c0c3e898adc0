// The soldier's weapon sweep and body contacts across the collision world:
// a blade whose zone 3 really crosses the spheres of victims standing in
// the world's zone table, the soldier at the origin looking along +y; the
// hurts read back from the victims' boxes and the delayed list.
#include <cmath>

#include "ai/library/ai_col.h"
#include "models/enemies/sand_man_blade.h"
#include "models/enemies/sand_man_hurt_world.h"

namespace sand_man_sweep_test {

namespace {

using namespace soldiertest;
using bladetest::Delayed;

constexpr Vec kFar{50, 50, 50};

class SandManSweep : public SoldierWorld {
 protected:
  void SetUp() override {
    SoldierWorld::SetUp();
    SetV(SV::v_Position, {0, 0, 0});
    SetV(SV::v_Sight, {0, 1, 0});
    Attack(0);
    blade_ = Object(nullptr);
    bladetest::MakeBlade(blade_, kFar, {0, 0, -1}, {0, 0, 1});
  }
  void TearDown() override {
    emitters_.Clear();
    SoldierWorld::TearDown();
  }
  static void ExpectVec(const Vec& a, const Vec& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
  }
  // The attack 62 plays; its next item carries the flags.
  void Attack(u16 next) {
    KitAction(62, 0, next);
    Play(62);
    Set(SV::i_Action, 62);
  }
  // A victim of the rated model (an instance of its own) at the place.
  OBJ_tdst_GameObject* Victim(Vec at, u8 tag = 0, u32 instance = kVictimInst) {
    OBJ_tdst_GameObject* o = Object(OwnInstance(instance));
    bladetest::MakeBody(World(), o, at, tag);
    // The models of the new objects are looked up again.
    WOR_gi_LoadCounter = FreshLoadCounter();
    return o;
  }
  // The blade stands upright through the point.
  void BladeThrough(Vec at) { bladetest::MakeBlade(blade_, at, {0, 0, -1}, {0, 0, 1}); }
  i32 Sweep() {
    i32 out = -1;
    const Vec tip{0, 0, 0};
    SandMan_fn_CheckForWeaponCollision(soldier_, &out, blade_, &tip);
    return out;
  }
  bool InHitList(OBJ_tdst_GameObject* o) const {
    for (i32 i = 0; i < 10; ++i)
      if (Int(SV::a_HitObjects + 4 + 4 * static_cast<u32>(i)) == Ref(o)) return true;
    return false;
  }
  i32 ReactingCount() const {
    i32 n = 0;
    for (i32 i = 0; i < 5; ++i) n += Int(SV::a_ReactingAllies + 4 + 4 * static_cast<u32>(i)) != 0;
    return n;
  }
  // Two units away in the direction whose dot with the sight is `c`
  // (to the right).
  static Vec Facing(float c) { return Vec{2.0f * std::sqrt(1.0f - c * c), 2.0f * c, 0.0f}; }

  OBJ_tdst_GameObject* blade_ = nullptr;
  bladetest::Emitters emitters_;
};

// Whatever the blade crosses, the answer is 1; of what it crosses only what
// stands more than 20 degrees ahead is hit (a dot of 0.939693), unless the
// next item has both 0x10 and 0x20, which opens the whole front half (a dot
// above 0). What stands straight above or below the soldier is never hit.
TEST_F(SandManSweep, FacingLimit) {
  const struct {
    const char* name;
    Vec at;
    u16 next;
    bool hit;
  } cases[] = {
      {"ahead", {0, 2, 0}, 0, true},
      {"dot 0.9397", Facing(0.9397f), 0, true},
      {"dot 0.9396", Facing(0.9396f), 0, false},
      {"dot 0.9", Facing(0.9f), 0, false},
      {"dot 0.9, front widened", Facing(0.9f), 0x30, true},
      {"dot 0.9, only 0x10", Facing(0.9f), 0x10, false},
      {"dot 0.9, only 0x20", Facing(0.9f), 0x20, false},
      {"dot 0.01, front widened", Facing(0.01f), 0x30, true},
      {"beside, front widened", {2, 0, 0}, 0x30, false},
      {"behind, front widened", {0, -2, 0}, 0x30, false},
      {"above the soldier", {0, 0, 3}, 0x30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Attack(c.next);
    SandMan_fn_ClearHitList(soldier_);
    OBJ_tdst_GameObject* v = Victim(c.at);
    BladeThrough(c.at);
    EXPECT_EQ(Sweep(), 1);
    EXPECT_EQ(Box(v).size(), c.hit ? 1u : 0u);
    EXPECT_EQ(InHitList(v), c.hit);
    AI_EvalFunc_OBJSetPosition_C(v, &kFar);
  }
  // Nothing crossed: 0.
  BladeThrough({0, 2, 0});
  EXPECT_EQ(Sweep(), 0);
}

// A victim is hit once per attack however often the blade crosses it; the
// next attack (the hit list emptied) hits it again. The reacting list lives
// for one sweep.
TEST_F(SandManSweep, OneHitPerAttack) {
  OBJ_tdst_GameObject* v = Victim({0, 2, 0});
  BladeThrough({0, 2, 0});
  for (i32 sweep = 0; sweep < 3; ++sweep) {
    EXPECT_EQ(Sweep(), 1);
    EXPECT_EQ(ReactingCount(), 0);
  }
  const auto hurts = Box(v);
  ASSERT_EQ(hurts.size(), 1u);
  EXPECT_EQ(hurts[0].i_Id, 1);
  EXPECT_EQ(hurts[0].pst_Sender.get(), soldier_);
  SandMan_fn_ClearHitList(soldier_);
  Sweep();
  EXPECT_EQ(Box(v).size(), 1u);
}

// Eleven victims on one blade: each sweep lets five react (the reacting
// list's room), so the first two sweeps hurt ten; the third finds the hit
// list full, reports and leaves the eleventh unhurt.
TEST_F(SandManSweep, TheEleventhVictimOfAnAttack) {
  std::vector<OBJ_tdst_GameObject*> victims;
  for (i32 i = 0; i < 11; ++i) victims.push_back(Victim({-0.5f + 0.1f * static_cast<float>(i), 5, 0}));
  bladetest::MakeBlade(blade_, {0, 5, 0}, {-1, 0, 0}, {1, 0, 0});
  auto hurt = [&] {
    size_t n = 0;
    for (OBJ_tdst_GameObject* v : victims) n += Box(v).size();
    return n;
  };
  const char* full = "ZDE history is out of bound. Need to use a bigger array";
  EXPECT_EQ(Sweep(), 1);
  EXPECT_EQ(hurt(), 5u);
  EXPECT_EQ(Sweep(), 1);
  EXPECT_EQ(hurt(), 5u);
  EXPECT_EQ(Reports(full), 0u);
  EXPECT_EQ(Sweep(), 1);
  EXPECT_EQ(hurt(), 0u);
  EXPECT_EQ(Reports(full), 1u);
  i32 listed = 0;
  for (OBJ_tdst_GameObject* v : victims) listed += InHitList(v);
  EXPECT_EQ(listed, 10);
}

// The zone-2 tag: 4 and 8 get nothing; 64 gets the tag's hurt through the
// delayed list (every sweep: it never enters the hit list); any other tag
// the hurt of the attack at once.
TEST_F(SandManSweep, ZoneTags) {
  Set(SV::i_Power, 2);
  const struct {
    u8 tag;
    size_t now, delayed;
  } cases[] = {{4, 0, 0}, {8, 0, 0}, {64, 0, 2}, {0, 1, 0}, {16, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tag));
    SandMan_fn_ClearHitList(soldier_);
    OBJ_tdst_GameObject* v = Victim({0, 2, 0}, c.tag);
    BladeThrough({0, 2, 0});
    calls_.Clear();
    EXPECT_EQ(Sweep(), 1);
    EXPECT_EQ(Sweep(), 1);
    EXPECT_EQ(Box(v).size(), c.now);
    const auto later = Delayed(v);
    ASSERT_EQ(later.size(), c.delayed);
    for (const AI_tdst_Message& m : later) {
      EXPECT_EQ(m.i_Id, 1);
      EXPECT_EQ(m.i_Type, ((5 + 8 * 2 + 32 * 4 + 256 * 2) << 12) + 0x14);
      EXPECT_EQ(m.i_Value, 2 * 1024);
      EXPECT_EQ(m.f_Float1, 0.0f);
    }
    AI_EvalFunc_OBJSetPosition_C(v, &kFar);
  }
}

// An untagged victim is left alone when its model is busy in an
// interaction (state 2), or when it refuses the soldier's interaction and
// has less than 10 life, unless the soldier turns to sand when it dies.
TEST_F(SandManSweep, VictimsTheBladeLeavesAlone) {
  const struct {
    const char* name;
    bool firstEnemy;
    i32 interaction, actorType, life;
    float sand;
    bool hurt;
  } cases[] = {
      {"allowed", false, 0, 0, 0, 0.0f, true},
      {"refused, life 9", false, 0, 2, 9, 0.0f, false},
      {"refused, life 10", false, 0, 2, 10, 0.0f, true},
      {"refused, life 9, turning to sand", false, 0, 2, 9, 0.5f, true},
      {"busy", true, 2, 0, 50, 0.0f, false},
      {"free", true, 1, 0, 50, 0.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SandMan_fn_ClearHitList(soldier_);
    OBJ_tdst_GameObject* v = Victim({0, 2, 0}, 0, c.firstEnemy ? enemytest::kSoldierInstance : kVictimInst);
    if (c.firstEnemy)
      MOD_SetInt(v->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), enemytest::kSoldierInteractionKind,
                 c.interaction);
    Set(SV::i_ActorType, c.actorType);
    SetF(SV::f_Disintegrate, c.sand);
    // The victim's life, in its own model's variables.
    u8* vv = v->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    if (c.firstEnemy) {
      MOD_SetInt(vv, SV::i_Life, c.life);
      MOD_SetInt(vv, SV::i_LifeReserve, 0);
    } else {
      MOD_SetInt(vv, 252, c.life);
    }
    BladeThrough({0, 2, 0});
    EXPECT_EQ(Sweep(), 1);
    EXPECT_EQ(Box(v).size(), c.hurt ? 1u : 0u);
    AI_EvalFunc_OBJSetPosition_C(v, &kFar);
  }
}

// A sweep that meets a blocking victim through the movement update: the
// contact bit, the recoil and the blocked sound.
TEST_F(SandManSweep, ABlockedBladeRecoilsThroughTheMovementUpdate) {
  KitAction(92);
  // The hero, guarding (rating 70).
  OBJ_tdst_GameObject* v = Victim({0, 2, 0}, 0, kHeroInst);
  Rates(v, 70);
  BladeThrough({0, 2, 0});
  Set(SV::a_Weapons + 4, Ref(blade_));
  Set(SV::a_WeaponActive + 4, 1);
  Sounds();
  SandMan_fn_UpdateMoveFlags(soldier_);
  EXPECT_NE(Int(SV::i_StateFlags) & 0x4, 0);
  EXPECT_EQ(Box(v).size(), 1u);
  EXPECT_EQ(Sounds(), (std::vector<u32>{0xF0030024u, 0xF0030024u}));  // hit sound, blocked sound
  EXPECT_EQ(Int(SV::a_WeaponActive + 4), 0);
  EXPECT_EQ(Int(SV::a_HitStates + 4), 70);
}

// The body's contacts: objects of the pushed model touching the body get
// the tag's hurt (delayed); others nothing; none touching answers 0; more
// than 24 report and the 25th is dropped.
TEST_F(SandManSweep, BodyContacts) {
  OBJ_tdst_GameObject* body = Object(nullptr);
  bladetest::MakeBody(World(), body, {0, 0, 0});
  i32 out = -1;
  SandMan_fn_HitBodyContacts(soldier_, &out, body);
  EXPECT_EQ(out, 0);
  // Two pushed objects and one of another model touch the body; one pushed
  // object stands apart.
  OBJ_tdst_GameObject* a = Victim({0.6f, 0, 0}, 0, kPushedInst);
  OBJ_tdst_GameObject* b = Victim({0, -0.6f, 0}, 0, kPushedInst);
  OBJ_tdst_GameObject* apart = Victim({3, 0, 0}, 0, kPushedInst);
  OBJ_tdst_GameObject* other = Victim({0, 0.6f, 0}, 0);
  Set(SV::i_Power, 1);
  SandMan_fn_HitBodyContacts(soldier_, &out, body);
  EXPECT_EQ(out, 1);
  for (OBJ_tdst_GameObject* o : {a, b}) {
    const auto later = Delayed(o);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].i_Type, ((5 + 8 * 2 + 32 * 4 + 256 * 2) << 12) + 0x14);
    EXPECT_EQ(later[0].i_Value, 1024);
  }
  EXPECT_TRUE(Delayed(apart).empty());
  EXPECT_TRUE(Delayed(other).empty());
  EXPECT_TRUE(Box(a).empty());
  EXPECT_EQ(Reports("AI Error: Too many body collision for the AI"), 0u);
  // 25 touching: reported, 24 hurt.
  for (OBJ_tdst_GameObject* o : {a, b, other}) AI_EvalFunc_OBJSetPosition_C(o, &kFar);
  std::vector<OBJ_tdst_GameObject*> crowd;
  for (i32 i = 0; i < 25; ++i) crowd.push_back(Victim({0.02f * static_cast<float>(i), 0.5f, 0}, 0, kPushedInst));
  calls_.Clear();
  SandMan_fn_HitBodyContacts(soldier_, &out, body);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(Reports("AI Error: Too many body collision for the AI"), 1u);
  size_t hurt = 0;
  for (OBJ_tdst_GameObject* o : crowd) hurt += Delayed(o).size();
  EXPECT_EQ(hurt, 24u);
}

// The impact element: one element before the soldier (a unit along its
// sight, a unit up), on the unit axes; none without a spark object.
TEST_F(SandManSweep, ImpactElement) {
  SandMan_fn_AddImpactElement(soldier_);
  OBJ_tdst_GameObject* spark = emitters_.Make();
  Set(SV::o_SparkObject, Ref(spark));
  SetV(SV::v_Position, {1, 2, 3});
  SetV(SV::v_Sight, {0, -0.6f, 0.8f});
  SandMan_fn_AddImpactElement(soldier_);
  const GRO_tdst_ParticleSources* sources = GRO_ObjectGetParticleSources(spark);
  ASSERT_EQ(sources->l_NbSources, 2);
  const MATH_tdst_Matrix& m = sources->dst_Source[1].st_Matrix;
  ExpectVec(m.T, {1, 1.4f, 4.8f});
  ExpectVec(m.I, {1, 0, 0});
  ExpectVec(m.J, {0, 1, 0});
  ExpectVec(m.K, {0, 0, 1});
}

// A blade that crosses nothing leaves a spark where its tip touches a
// solid object (not the soldier's target), oriented by the blade's sight;
// the soldier's zone flag 32 is off for the query and back afterwards.
TEST_F(SandManSweep, ANearMissLeavesASparkAtTheTip) {
  OBJ_tdst_GameObject* spark = emitters_.Make();
  Set(SV::o_SparkObject, Ref(spark));
  BladeThrough({0, 2, 0});
  OBJ_tdst_GameObject* wall = modtest::HeroWorld::Box({-0.5f, 1.5f, 0.5f}, {0.5f, 2.5f, 1.5f});
  OBJ_ChangeIdentityFlags(wall, wall->ul_IdentityFlags | OBJ_C_IdentityFlag_ExtraData, wall->ul_IdentityFlags);
  const Vec tip{0, 0, 1};
  Vec sight{};
  AI_EvalFunc_OBJGetSight_C(blade_, &sight);
  const struct {
    const char* name;
    bool target, debug;
    i32 flags;
    i32 elements;
  } cases[] = {{"a wall", false, false, 32, 1}, {"the target", true, false, 0, 0}, {"debug", false, true, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::o_Target, c.target ? Ref(wall) : 0);
    Set(SV::b_Debug, c.debug ? 1 : 0);
    AI_EvalFunc_COLWriteZDEFlags_C(soldier_, c.flags);
    calls_.Clear();
    const i32 before = GRO_ObjectGetParticleSources(spark)->l_NbSources;
    i32 out = -1;
    SandMan_fn_CheckForWeaponCollision(soldier_, &out, blade_, &tip);
    EXPECT_EQ(out, 0);
    const GRO_tdst_ParticleSources* sources = GRO_ObjectGetParticleSources(spark);
    ASSERT_EQ(sources->l_NbSources, before + c.elements);
    if (c.elements) {
      const MATH_tdst_Matrix& m = sources->dst_Source[before].st_Matrix;
      ExpectVec(m.T, {0, 2, 1});
      ExpectVec(m.I, sight);
      ExpectVec(m.J, {0, 1, 0});
      ExpectVec(m.K, {0, 0, 1});
    }
    EXPECT_EQ(AI_EvalFunc_COLGetZDEFlags_C(soldier_), c.flags);
    EXPECT_EQ(Reports("Array our of bound"), c.debug ? 1u : 0u);
  }
}

// A blade never sparks on its own body.
TEST_F(SandManSweep, TheBladeDoesNotSparkOnItself) {
  OBJ_tdst_GameObject* spark = emitters_.Make();
  Set(SV::o_SparkObject, Ref(spark));
  OBJ_tdst_GameObject* solid = modtest::HeroWorld::Box({-0.2f, -0.2f, 0.8f}, {0.2f, 0.2f, 1.2f});
  OBJ_ChangeIdentityFlags(solid, solid->ul_IdentityFlags | OBJ_C_IdentityFlag_ExtraData, solid->ul_IdentityFlags);
  const Vec tip{0, 0, 1};
  i32 out = -1;
  SandMan_fn_CheckForWeaponCollision(soldier_, &out, solid, &tip);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(GRO_ObjectGetParticleSources(spark)->l_NbSources, 1);
  // Another blade there sparks on it.
  BladeThrough({0, 0, 0});
  SandMan_fn_CheckForWeaponCollision(soldier_, &out, blade_, &tip);
  EXPECT_EQ(GRO_ObjectGetParticleSources(spark)->l_NbSources, 2);
}

}  // namespace

}  // namespace sand_man_sweep_test
