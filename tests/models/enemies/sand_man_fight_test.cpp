// The sand soldier's fighting rhythm, its combat orders and allies list, and
// its time-scale stack with the hero's fast-forward, on a soldier of a small
// world: an action kit of empty slots, the level state object, an actor list
// whose layout the tests fill, objects running the soldier's model key and
// an object running another model. Procedures of later work are least forms
// seen (and answered) through the pending-call listener; the soldier's
// reports reach it as "AI_ModelErrorReport <text>".
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/actor_list/matrix_layout_vars.h"
#include "models/managers/global/global.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_control.h"
#include "models/enemies/sand_man/sand_man_fight.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/runtime/small_model_world.h"
#include "models/enemies/soldier_files.h"
#include "platform/crt.h"

extern const MOD_tdst_LinkTable MOD_gst_SandManLinkTable;

namespace sand_man_fight_test {

namespace {

using Strings = std::vector<std::string>;
namespace SV = SandManVar;
using Vec = MATH_tdst_Vector;

constexpr u32 kList = 0x08002717u;
constexpr u32 kListModel = 0x6E530000u, kListVars = 0x6E530001u, kListInstance = 0x6E530002u;
// Objects running the soldier's model key (small variables of their own).
constexpr u32 kSoldierModel = 0x320007afu, kSmallVars = 0x6E530003u, kOtherSoldier = 0x6E530004u;
// An object of another model.
constexpr u32 kOtherModel = 0x3300068eu, kOtherInstance = 0x6E530005u;
constexpr u32 kDecision3 = 0x320007c0u, kAttackKey = 0x320007beu, kTransition1 = 0x320007d8u, kEngage = 0x320007d9u,
              kRetarget = 0x320007d6u;
const std::vector<u32> kPlain = {0x320007d3u, 0x320007c6u, kAttackKey, 0x320007c2u, kEngage};

std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }
constexpr u32 kHeroObjectKey = 0xcc000431u;
i32 Wi(const void* p) { return static_cast<i32>(plat::PtrToWord(p)); }

class SandManFight : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override { WriteGlobalObject(b); }
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({kList, {0, 0, 0, 0}});
    extraFiles_.push_back({kHeroObjectKey, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      soldiertest::WriteSpawner(b);
      aitool::Vars list, small;
      std::string error;
      const std::vector<aitool::LayoutVar> rows = soldiertest::ActorListLayout();
      EXPECT_TRUE(aitool::LayoutVars(rows, &list, &error)) << error;
      EXPECT_TRUE(aitool::LayoutVars({{"i0", 0, 33, {}, {}}}, &small, &error)) << error;
      b.AddFile(kListVars, aitool::VarsFile(list));
      b.AddFile(kListModel, aitool::ModelFile({{kListVars, ".ova"}}));
      b.AddFile(kListInstance, aitool::InstanceFile(kListModel, 0));
      b.AddFile(kSmallVars, aitool::VarsFile(small));
      b.AddFile(kSoldierModel, aitool::ModelFile({{kSmallVars, ".ova"}}));
      b.AddFile(kOtherSoldier, aitool::InstanceFile(kSoldierModel, 0));
      b.AddFile(kOtherModel, aitool::ModelFile({{kSmallVars, ".ova"}}));
      b.AddFile(kOtherInstance, aitool::InstanceFile(kOtherModel, 0));
    };
    const std::vector<modtest::Row> rows = soldiertest::SandManRows();
    LoadModel(SANDMAN_gst_Model, {}, rows, {0, 0, 0, 0, 0}, 1, kPlain);
    soldier_ = hero_;
    vars_ = Instance()->pc_VarsBuffer.get();
    LoadGlobalObject();
    list_ = Object(AI_LoadUniverseInstance(kListInstance));
    LOA_AddAddress(BIG_KeyToPos(kList), list_);
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 1.0f / 64.0f;
    Set(SV::o_Self, Wi(soldier_));
    soldier_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!soldier_->pst_Body->pst_VisualOrAnim) soldier_->pst_Body->pst_VisualOrAnim = ANI_Create();
    constexpr u32 n = 600;
    auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * n));
    kit->uw_NbActions = n;
    kit->uw_RefCount = 1;
    OBJ_pst_GetAnim(soldier_)->pst_ActionKit = kit;
    OBJ_pst_GetAnim(soldier_)->apst_Layers[0].pst_Layer = ANI_CreateLayer(soldier_);
    Set(SV::i_Mode, 2);
    calls_.Clear();
    calls_.answers.clear();
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  i32 Int(u32 at) const { return MOD_GetInt(vars_, at); }
  float Float(u32 at) const { return MOD_GetFloat(vars_, at); }
  void Set(u32 at, i32 v) { MOD_SetInt(vars_, at, v); }
  void SetF(u32 at, float v) { MOD_SetFloat(vars_, at, v); }
  void SetV(u32 at, Vec v) { MOD_SetVector(vars_, at, &v); }
  float FloatAt(u32 array, i32 i) const { return Float(array + 4 + 4 * static_cast<u32>(i)); }
  void SetAtF(u32 array, i32 i, float v) { SetF(array + 4 + 4 * static_cast<u32>(i), v); }
  AI_tdst_Function* Track(i32 t) const { return Instance()->apst_Tracks[t].get(); }
  size_t Reports(const std::string& text) const {
    size_t n = 0;
    for (const std::string& c : calls_.Named("AI_ModelErrorReport"))
      if (c.rfind("AI_ModelErrorReport " + text, 0) == 0) ++n;
    return n;
  }
  size_t Called(const std::string& name) const { return calls_.Named(name).size(); }
  OBJ_tdst_GameObject* GiveTarget(Vec at = {0, 0, 0}) {
    OBJ_tdst_GameObject* t = Loose();
    AI_EvalFunc_OBJSetPosition_C(t, &at);
    Set(SV::o_Target, Wi(t));
    return t;
  }
  float Factor(OBJ_tdst_GameObject* o) const { return o->pst_Behaviour->f_TimeFactor; }
  void At(float now) { ENG_gf_GameTime = now; }

  // Orders: a combat order message, and the queue's slots.
  static AI_tdst_Message Order(i32 kind, OBJ_tdst_GameObject* about, float built = 100.0f, i32 id = 2048) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = kind;
    m.pst_Object = about;
    m.f_Float1 = built;
    return m;
  }
  u32 SlotAt(i32 i) const { return SV::a_msg_Received + 4 + 52 * static_cast<u32>(i); }
  AI_tdst_Message Message(u32 at) const {
    AI_tdst_Message m;
    std::memcpy(&m, vars_ + at, 52);
    return m;
  }
  void PutSlot(i32 i, const AI_tdst_Message& m) { std::memcpy(vars_ + SlotAt(i), &m, 52); }

  OBJ_tdst_GameObject* soldier_ = nullptr;
  OBJ_tdst_GameObject* list_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  u8* vars_ = nullptr;
};

// ---------------------------------------------------------------------------
// Attack and block wishes.

// A chance of 40 from 0 blocks on the 3rd and 5th tick; a tick is due only
// after its period.
TEST_F(SandManFight, BlockWishTicksTheAccumulator) {
  SetF(SV::f_BlockAbility, 40.0f);
  SetF(SV::f_BlockTickPeriod, 1.0f);
  SandMan_fn_SetBlockChance(soldier_);
  EXPECT_EQ(Float(SV::f_BlockChance), 40.0f);
  const struct {
    float accumulator;
    i32 blocked;
  } ticks[] = {{40, 0}, {80, 0}, {120, 1}, {60, 0}, {100, 1}, {40, 0}};
  float now = 100.0f;
  for (const auto& t : ticks) {
    now += 1.0f;
    At(now);
    SandMan_fn_UpdateBlockWish(soldier_);
    EXPECT_EQ(Float(SV::f_BlockAccumulator), t.accumulator) << now;
    EXPECT_EQ(Int(SV::b_Blocked), t.blocked) << now;
    EXPECT_EQ(Float(SV::f_BlockTickTime), now);
    // Within the period nothing changes.
    At(now + 0.5f);
    SandMan_fn_UpdateBlockWish(soldier_);
    EXPECT_EQ(Float(SV::f_BlockAccumulator), t.accumulator);
    EXPECT_EQ(Int(SV::b_Blocked), t.blocked);
  }
  // The rewound timer makes the next tick due at once.
  At(now + 0.5f);
  SandMan_fn_RewindBlockTimer(soldier_);
  SandMan_fn_UpdateBlockWish(soldier_);
  EXPECT_EQ(Float(SV::f_BlockAccumulator), 80.0f);
}

// The rules before the tick, in order.
TEST_F(SandManFight, BlockWishRules) {
  const struct {
    const char* what;
    std::function<void()> fix;
    i32 expect;
  } cases[] = {
      {"property 0x20000", [this]() { auto* t = this;  t->Set(SV::i_Properties, 0x20000); }, 1},
      {"no ability", [this]() { auto* t = this;  t->SetF(SV::f_BlockAbility, 0.0f); }, 0},
      {"special state", [this]() { auto* t = this;  t->Set(SV::i_SpecialState, 1); }, 0},
      {"special actor targeted", [this]() { auto* t = this;  t->Set(SV::o_Target, 2); }, 0},
      {"fast-forward on", [this]() { auto* t = this;  soldiertest::SetHub(t->list_, ACTORLIST_C_FastSpawn, 1); }, 0},
      {"time scale", [this]() { auto* t = this;  t->Set(SV::i_TimeScaleCount, 1); }, 0},
      {"attacking on track 3", [this]() { auto* t = this;  t->Instance()->apst_Tracks[3] = t->Function(kAttackKey); }, 0},
      {"pause after a block", [this]() { auto* t = this;  t->SetF(SV::f_BlockReadyTime, 99.5f); }, 0},
      {"holding a block", [this]() { auto* t = this;  t->SetF(SV::f_BlockStartTime, 99.5f); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetF(SV::f_BlockAbility, 40.0f);
    SetF(SV::f_BlockChance, 0.0f);
    SetF(SV::f_BlockAccumulator, 0.0f);
    SetF(SV::f_BlockDelay, 1.0f);
    SetF(SV::f_BlockHold, 1.0f);
    SetF(SV::f_BlockReadyTime, 0.0f);
    SetF(SV::f_BlockStartTime, 0.0f);
    SetF(SV::f_BlockTickPeriod, 1000.0f);
    SetF(SV::f_BlockTickTime, 100.0f);
    Set(SV::i_Properties, 0);
    Set(SV::i_SpecialState, 0);
    Set(SV::i_TimeScaleCount, 0);
    Set(SV::o_Target, 0);
    Set(SV::b_Blocked, 1 - c.expect);
    Instance()->apst_Tracks[3] = nullptr;
    calls_.answers.clear();
    soldiertest::SetHub(list_, ACTORLIST_C_FastSpawn, 0);
    c.fix();
    SandMan_fn_UpdateBlockWish(soldier_);
    EXPECT_EQ(Int(SV::b_Blocked), c.expect);
  }
}

// The pause after a block runs for the block delay and the held block for
// the block hold, each on its own side of its time; with no tick due the
// wish is left as it was (7).
TEST_F(SandManFight, BlockPauseAndHoldTakeTheirOwnTimes) {
  const struct {
    const char* what;
    float delay, hold, readyTime, startTime;
    i32 expect;
  } cases[] = {
      {"within the pause", 0.75f, 0.25f, 99.5f, 0.0f, 0},
      {"past the pause", 0.75f, 0.25f, 99.0f, 0.0f, 7},
      {"within the hold", 0.25f, 0.75f, 0.0f, 99.5f, 1},
      {"past the hold", 0.25f, 0.75f, 0.0f, 99.0f, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    At(100.0f);
    SetF(SV::f_BlockAbility, 40.0f);
    SetF(SV::f_BlockDelay, c.delay);
    SetF(SV::f_BlockHold, c.hold);
    SetF(SV::f_BlockReadyTime, c.readyTime);
    SetF(SV::f_BlockStartTime, c.startTime);
    SetF(SV::f_BlockTickPeriod, 1000.0f);
    SetF(SV::f_BlockTickTime, 100.0f);
    Set(SV::b_Blocked, 7);
    SandMan_fn_UpdateBlockWish(soldier_);
    EXPECT_EQ(Int(SV::b_Blocked), c.expect);
  }
}

// The attack wait shrinks by twice the accumulator's percent: 0.8, 1.6,
// 2.4, 1.2 and 2.0 s for a chance of 40.
TEST_F(SandManFight, AttackWishWaitShrinksWithTheAccumulator) {
  GiveTarget();
  Set(SV::b_ZoneFight, 1);
  Instance()->apst_Tracks[2] = Function(kDecision3);
  SetF(SV::f_AttackChanceBase, 40.0f);
  SandMan_fn_SetAttackChance(soldier_);
  SetF(SV::f_AttackInterval, 10.0f);
  SetF(SV::f_AttackTickPeriod, 1.0f);
  const float shrink[] = {0.8f, 1.6f, 2.4f, 1.2f, 2.0f};
  float now = 100.0f;
  for (float s : shrink) {
    now += 1.0f;
    At(now);
    const float accumulator = Float(SV::f_AttackAccumulator), tick = Float(SV::f_AttackTickTime);
    const float wait = 10.0f - s;
    for (float off : {0.05f, -0.05f}) {
      SetF(SV::f_AttackAccumulator, accumulator);
      SetF(SV::f_AttackTickTime, tick);
      SetF(SV::f_LastAttackTime, now - wait - off);
      SandMan_fn_UpdateAttackWish(soldier_);
      EXPECT_EQ(Int(SV::b_AttackAllowed), off > 0 ? 1 : 0) << s << " " << off;
      EXPECT_EQ(Float(SV::f_AttackTickTime), now);
    }
  }
}

// Without the zone switch, a target, the fight decision on track 2 or a
// free slot the soldier never wants to attack; between ticks the wish stays.
TEST_F(SandManFight, AttackWishRules) {
  const struct {
    const char* what;
    std::function<void()> fix;
    i32 expect;
  } cases[] = {
      {"wants", []() {}, 1},
      {"zone switch off", [this]() { auto* t = this;  t->Set(SV::b_ZoneFight, 0); }, 0},
      {"no target", [this]() { auto* t = this;  t->Set(SV::o_Target, 0); }, 0},
      {"special state", [this]() { auto* t = this;  t->Set(SV::i_SpecialState, 2); }, 0},
      {"no layout slot", [this]() { auto* t = this;  t->Set(SV::i_LayoutSlot, -1); }, 0},
      {"other decision", [this]() { auto* t = this;  t->Instance()->apst_Tracks[2] = nullptr; }, 0},
      {"holding a block", [this]() { auto* t = this;  t->SetF(SV::f_BlockStartTime, 99.9f); }, 0},
      {"tick not due", [this]() { auto* t = this;  t->SetF(SV::f_AttackTickTime, 99.9f); }, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GiveTarget();
    Set(SV::b_ZoneFight, 1);
    Set(SV::i_SpecialState, 0);
    Set(SV::i_LayoutSlot, 0);
    Instance()->apst_Tracks[2] = Function(kDecision3);
    SetF(SV::f_BlockStartTime, 0.0f);
    SetF(SV::f_BlockHold, 1.0f);
    SetF(SV::f_AttackTickTime, 0.0f);
    SetF(SV::f_AttackTickPeriod, 1.0f);
    SetF(SV::f_AttackInterval, 0.0f);
    Set(SV::b_AttackAllowed, 7);
    c.fix();
    SandMan_fn_UpdateAttackWish(soldier_);
    EXPECT_EQ(Int(SV::b_AttackAllowed), c.expect);
  }
}

// ---------------------------------------------------------------------------
// Attack side.

TEST_F(SandManFight, AttackSideByGeometry) {
  SetF(SV::f_DamageScaleFront, 1.5f);
  SetF(SV::f_DamageScaleFlank, 2.5f);
  SetF(SV::f_DamageScaleBack, 3.5f);
  SetF(SV::f_AttackBonusFront, 10.0f);
  SetF(SV::f_AttackBonusFlank, 20.0f);
  SetF(SV::f_AttackBonusBack, 30.0f);
  SetF(SV::f_BlockBonusFront, 1.0f);
  SetF(SV::f_BlockBonusFlank, 2.0f);
  SetF(SV::f_BlockBonusBack, 3.0f);
  SetF(SV::f_AttackChanceBase, 5.0f);
  SetF(SV::f_BlockAbility, 50.0f);
  const struct {
    Vec b;
    i32 side;
    float damage, attackBonus, blockBonus;
  } cases[] = {
      {{0.707107f, 0.707107f, 0}, 1, 1.5f, 10.0f, 1.0f},
      {{-0.8f, 0.6f, 0}, 3, 3.5f, 30.0f, 3.0f},
      {{0, 1, 0}, 2, 2.5f, 20.0f, 2.0f},
      {{0.6f, -0.8f, 0}, 2, 2.5f, 20.0f, 2.0f},
      // Level, but just inside the flank's cone on either end.
      {{0.65f, -0.76f, 0}, 2, 2.5f, 20.0f, 2.0f},
      {{-0.65f, 0.76f, 0}, 2, 2.5f, 20.0f, 2.0f},
  };
  const Vec a{1, 0, 0};
  for (i32 blockClass : {512, 0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.side << " " << blockClass);
      Set(SV::i_BehaviorClass, blockClass);
      Set(SV::i_AttackSide, 0);
      i32 side = -1;
      SandMan_fn_GetAttackSide(soldier_, &side, &a, &c.b);
      EXPECT_EQ(side, c.side);
      EXPECT_EQ(Float(SV::f_DamageScale), c.damage);
      EXPECT_EQ(Float(SV::f_AttackSideBonus), c.attackBonus);
      const float block = blockClass == 512 ? c.blockBonus : 0.0f;
      EXPECT_EQ(Float(SV::f_BlockSideBonus), block);
      EXPECT_EQ(Float(SV::f_AttackChance), 5.0f + c.attackBonus);
      EXPECT_EQ(Float(SV::f_BlockChance), 50.0f + block);
      // The same geometry again while the side is stored: 0, nothing changed.
      Set(SV::i_AttackSide, side);
      SetF(SV::f_DamageScale, 9.0f);
      SandMan_fn_GetAttackSide(soldier_, &side, &a, &c.b);
      EXPECT_EQ(side, 0);
      EXPECT_EQ(Float(SV::f_DamageScale), 9.0f);
    }
  }
  // Vectors off the unit length: no side.
  const Vec longer{3, 0, 0}, far{1, 1, 0};
  Set(SV::i_AttackSide, 2);
  i32 side = -1;
  SandMan_fn_GetAttackSide(soldier_, &side, &longer, &far);
  EXPECT_EQ(side, 0);
  // Chances never fall below 0.
  SetF(SV::f_AttackChanceBase, -50.0f);
  SetF(SV::f_BlockAbility, -50.0f);
  SandMan_fn_SetAttackChance(soldier_);
  SandMan_fn_SetBlockChance(soldier_);
  EXPECT_EQ(Float(SV::f_AttackChance), 0.0f);
  EXPECT_EQ(Float(SV::f_BlockChance), 0.0f);
}

// The side found by the target's geometry is stored by the target setter.
TEST_F(SandManFight, TheTargetSetterStoresTheSide) {
  OBJ_tdst_GameObject* target = Loose();
  const Vec at{0, -2, 0};
  AI_EvalFunc_OBJSetPosition_C(target, &at);
  const Vec north{0, 1, 0}, up{0, 0, 1};
  AI_EvalFunc_OBJSetSightAndBanking_C(target, &north, &up);
  SandMan_fn_SetTarget(soldier_, target);
  EXPECT_EQ(Int(SV::i_AttackSide), 1);
}

// ---------------------------------------------------------------------------
// Hit sequence.

TEST_F(SandManFight, HitSequenceRules) {
  const struct {
    u32 a;
    i32 k;
    u32 expect;
  } cases[] = {
      {0, 0x40000000, 0xC0000000u},
      {0xC0000000u, 1, 0xC8000000u},
      {0xC0000000u, 0x40000000, 0xC0000000u},
      {0xC0000000u, 3, 0xC4000000u},
      {0xC4000000u, 1, 0xC4200000u},
      {0xCC000000u, 1, 0xCD000000u},
      {0xC4000000u, 2, 0},
      {0xC8000000u, 2, 0xC8800000u},
      {0, 0x20000000, 0xA0000000u},
      {0xA0000000u, 1, 0xA0080000u},
      {0xA0000000u, 2, 0xA0040000u},
      {0xA0080000u, 1, 0xA0090000u},
      {0xA0000000u, 0x20000000, 0},
      {0, 32, 0x80000020u},
      {0x80000020u, 32, 0},
      {0, 0x10000000, 0x90000000u},
      {0x90000000u, 0x10000000, 0},
      {0x90000000u, 1, 0x90002000u},
      {0x90002000u, 1, 0x90002400u},
      {0x90002400u, 2, 0x90002600u},
      {0x90002600u, 1, 0},
      {0x90000000u, 3, 0x90001000u},
      {0x90001000u, 1, 0x90001080u},
      {0x90001080u, 3, 0},
      {0x4000000u, 1, 0x4200000u},
      {0xC8000000u, 4, 0},
      {0x90000000u, 4, 0},
      {0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << c.k);
    Set(SV::i_HitSequence, static_cast<i32>(c.a));
    SetF(SV::f_HitSequenceTime, 0.0f);
    SandMan_fn_AdvanceHitSequence(soldier_, c.k);
    EXPECT_EQ(static_cast<u32>(Int(SV::i_HitSequence)), c.expect);
    EXPECT_EQ(Float(SV::f_HitSequenceTime), 100.0f);
  }
  // The test asks for every bit of the mask.
  Set(SV::i_HitSequence, static_cast<i32>(0xA0040000u));
  const struct {
    u32 mask;
    i32 expect;
  } tests[] = {{0x40000, 1}, {0xA0000000u, 1}, {0xA0080000u, 0}, {0x800000, 0}};
  for (const auto& t : tests) {
    i32 r = -1;
    SandMan_fn_TestHitSequence(soldier_, &r, static_cast<i32>(t.mask));
    EXPECT_EQ(r, t.expect) << std::hex << t.mask;
  }
}

// The sequence ends 3 s after its last change, at once without a target,
// and with a 0x40000000 sequence without 0x8000000 once the target stands.
TEST_F(SandManFight, HitSequenceTimeout) {
  const struct {
    const char* what;
    float changed;
    bool target;
    u32 a;
    bool kept;
  } cases[] = {
      {"recent", 97.1f, true, 0xA0000000u, true},
      {"3 s old", 97.0f, true, 0xA0000000u, false},
      {"no target", 99.0f, false, 0xA0000000u, false},
      {"0x40000000, target airborne", 99.0f, true, 0xC0000000u, true},
      {"0x40000000 with 0x8000000", 99.0f, true, 0xC8000000u, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Set(SV::o_Target, 0);
    if (c.target) GiveTarget();
    Set(SV::i_HitSequence, static_cast<i32>(c.a));
    Set(SV::i_CounterCount, 3);
    SetF(SV::f_HitSequenceTime, c.changed);
    SandMan_fn_CheckHitSequenceTimeout(soldier_);
    EXPECT_EQ(static_cast<u32>(Int(SV::i_HitSequence)), c.kept ? c.a : 0u);
    EXPECT_EQ(Int(SV::i_CounterCount), c.kept ? 3 : 0);
    EXPECT_EQ(Float(SV::f_HitSequenceTime), c.kept ? c.changed : 100.0f);
  }
}

// ---------------------------------------------------------------------------
// Attack history and action counters.

TEST_F(SandManFight, AttackHistoryHoldsElevenAttacks) {
  Set(SV::i_AttackCount, 0);
  SandMan_fn_ClearAttackHistory(soldier_);
  auto Pair = [&](i32 which, i32 i) { return Int(SV::a_AttackHistory + 8 + 4 * static_cast<u32>(i + 11 * which)); };
  for (i32 i = 0; i < 11; ++i) {
    EXPECT_EQ(Pair(0, i), -1);
    EXPECT_EQ(Pair(1, i), 0);
  }
  SandMan_fn_AddToAttackHistory(soldier_, 0);
  EXPECT_EQ(Int(SV::i_AttackCount), 0);
  for (i32 i = 1; i <= 10; ++i) SandMan_fn_AddToAttackHistory(soldier_, 60 + i);
  EXPECT_EQ(Int(SV::i_AttackCount), 10);
  EXPECT_EQ(Reports(""), 0u);
  SandMan_fn_AddToAttackHistory(soldier_, 71);
  EXPECT_EQ(Int(SV::i_AttackCount), 11);
  EXPECT_EQ(Pair(0, 10), 71);
  EXPECT_EQ(Reports("Attack History array is Too Small"), 1u);
  EXPECT_EQ(Reports("Missing some space to fill the attack history"), 0u);
  SandMan_fn_AddToAttackHistory(soldier_, 72);
  EXPECT_EQ(Int(SV::i_AttackCount), 11);
  EXPECT_EQ(Reports("Missing some space to fill the attack history"), 1u);
  for (i32 i = 0; i < 11; ++i) EXPECT_EQ(Pair(0, i), 61 + i);
  // The variables beyond the table are untouched.
  EXPECT_EQ(Int(SV::a_AttackHistory + 8 + 4 * 22), 0);
  // Clearing keeps the count.
  SandMan_fn_ClearAttackHistory(soldier_);
  EXPECT_EQ(Int(SV::i_AttackCount), 11);
  EXPECT_EQ(Pair(0, 0), -1);
}

TEST_F(SandManFight, CountAction) {
  const struct {
    i32 kind;
    i32 move, kind1, attack;
  } cases[] = {{0, 0, 4, 7}, {1, 6, 0, 7}, {2, 6, 4, 0}, {5, 6, 4, 7}};
  for (const auto& c : cases) {
    Set(SV::i_ActionsSinceMove, 5);
    Set(SV::i_ActionsSinceKind1, 3);
    Set(SV::i_ActionsSinceAttack, 6);
    SandMan_fn_CountAction(soldier_, c.kind);
    EXPECT_EQ(Int(SV::i_ActionsSinceMove), c.move) << c.kind;
    EXPECT_EQ(Int(SV::i_ActionsSinceKind1), c.kind1) << c.kind;
    EXPECT_EQ(Int(SV::i_ActionsSinceAttack), c.attack) << c.kind;
  }
}

// ---------------------------------------------------------------------------
// Combat orders.

// A kind-2 order overwrites a queued kind-3 slot but takes a free slot
// beside a kind-1 one; a wrong id is reported and queued; a full queue
// drops an order it cannot place.
TEST_F(SandManFight, QueueAndReplace) {
  OBJ_tdst_GameObject* a = Loose();
  OBJ_tdst_GameObject* b = Loose();
  const struct {
    i32 queued;
    i32 count, slot0, slot1;
  } cases[] = {{3, 1, 2, 0}, {1, 2, 1, 2}, {2, 1, 2, 0}, {4, 1, 2, 0}, {6, 2, 6, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queued);
    for (i32 i = 0; i < 5; ++i) std::memset(vars_ + SlotAt(i), 0, 52);
    Set(SV::i_OrderCount, 0);
    Set(SV::b_OrderQueued, 0);
    const AI_tdst_Message first = Order(c.queued, a), second = Order(2, b);
    SandMan_fn_QueueOrder(soldier_, &first);
    EXPECT_EQ(Int(SV::b_OrderQueued), 1);
    SandMan_fn_QueueOrder(soldier_, &second);
    EXPECT_EQ(Int(SV::i_OrderCount), c.count);
    EXPECT_EQ(Message(SlotAt(0)).i_Type, c.slot0);
    EXPECT_EQ(Message(SlotAt(1)).i_Type, c.slot1);
    if (c.count == 1) {
      EXPECT_EQ(Message(SlotAt(0)).pst_Object.word(), plat::PtrToWord(b));
    }
  }
  EXPECT_EQ(Reports(""), 0u);
  // A wrong id: reported, queued all the same.
  for (i32 i = 0; i < 5; ++i) Set(SlotAt(i) + 48, 0);
  Set(SV::i_OrderCount, 0);
  const AI_tdst_Message odd = Order(1, a, 100.0f, 7);
  SandMan_fn_QueueOrder(soldier_, &odd);
  EXPECT_EQ(Reports("Invalid use of the Combat Order message"), 1u);
  EXPECT_EQ(Int(SV::i_OrderCount), 1);
  // Five kind-1 orders fill the queue; a sixth is reported and dropped.
  for (i32 i = 0; i < 5; ++i) Set(SlotAt(i) + 48, 0);
  Set(SV::i_OrderCount, 0);
  for (i32 i = 0; i < 6; ++i) {
    const AI_tdst_Message m = Order(1, a, 100.0f + static_cast<float>(i));
    SandMan_fn_QueueOrder(soldier_, &m);
  }
  EXPECT_EQ(Int(SV::i_OrderCount), 5);
  EXPECT_EQ(Reports("No more place for message"), 1u);
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(Message(SlotAt(i)).f_Float1, 100.0f + static_cast<float>(i));
}

// The pick: the highest kind at least the threshold, the later slot on a
// tie, old orders dropped with the switch; the same kind as the current
// order replaces it directly and re-targets on another object.
TEST_F(SandManFight, PickOrder) {
  OBJ_tdst_GameObject* a = Loose();
  OBJ_tdst_GameObject* b = Loose();
  auto Reset = [&]() {
    for (u32 at : {SV::msg_Order, SV::msg_PendingOrder, SV::msg_PrevOrder}) std::memset(vars_ + at, 0, 52);
    for (i32 i = 0; i < 5; ++i) std::memset(vars_ + SlotAt(i), 0, 52);
    Set(SV::i_OrderCount, 0);
    Set(SV::b_DropOldOrders, 0);
  };
  auto Queue = [&](std::initializer_list<AI_tdst_Message> orders) {
    i32 i = 0;
    for (const AI_tdst_Message& m : orders) PutSlot(i++, m);
    Set(SV::i_OrderCount, i);
  };
  // Two orders of kind 2: the later slot is picked.
  Reset();
  Queue({Order(2, a), Order(1, a), Order(2, b)});
  SandMan_fn_PickOrder(soldier_, 0, 0);
  EXPECT_EQ(Message(SV::msg_PendingOrder).pst_Object.word(), plat::PtrToWord(b));
  EXPECT_EQ(Int(SV::i_OrderCount), 2);
  EXPECT_EQ(Message(SlotAt(2)).i_Id, 0);
  // An order older than 10 s is dropped with the switch, kept without.
  for (i32 drop : {0, 1}) {
    SCOPED_TRACE(drop);
    Reset();
    Set(SV::b_DropOldOrders, drop);
    Queue({Order(1, a, 95.0f), Order(3, b, 89.0f)});
    SandMan_fn_PickOrder(soldier_, 0, 0);
    EXPECT_EQ(Message(SV::msg_PendingOrder).i_Type, drop ? 1 : 3);
    EXPECT_EQ(Int(SV::i_OrderCount), drop ? 0 : 1);
    EXPECT_EQ(Message(SlotAt(1)).i_Id, drop ? 0 : 0);
  }
  // By kind: below the current order's kind nothing is picked.
  Reset();
  PutSlot(0, Order(1, a));
  std::memcpy(vars_ + SV::msg_Order, vars_ + SlotAt(0), 52);
  Set(SV::i_OrderType, 3);
  Queue({Order(2, a)});
  SandMan_fn_PickOrder(soldier_, 0, 1);
  EXPECT_EQ(Int(SV::i_PendingOrderId), 0);
  EXPECT_EQ(Int(SV::i_OrderCount), 1);
  // The same kind as the current order: it becomes the current order
  // directly, the old one the previous; another object becomes the target.
  Reset();
  const AI_tdst_Message current = Order(2, a);
  std::memcpy(vars_ + SV::msg_Order, &current, 52);
  Queue({Order(2, b)});
  SandMan_fn_PickOrder(soldier_, 0, 1);
  EXPECT_EQ(Message(SV::msg_Order).pst_Object.word(), plat::PtrToWord(b));
  EXPECT_EQ(Message(SV::msg_PrevOrder).pst_Object.word(), plat::PtrToWord(a));
  EXPECT_EQ(Int(SV::i_PendingOrderId), 0);
  EXPECT_EQ(Int(SV::o_Target), Wi(b));
  EXPECT_EQ(Called("SandMan_fn_GetBestTargetPos"), 1u);
  EXPECT_EQ(Int(SV::i_Transition), 0);
  EXPECT_EQ(Int(SV::i_OrderCount), 0);
}

// An empty queue builds the soldier's own kind-1 order as the pending one
// when there is no current order, or always with keep.
TEST_F(SandManFight, PickWithAnEmptyQueueBuildsTheOwnOrder) {
  Set(SV::b_AllowOrderKind1, 1);
  AI_tdst_Message own;
  SandMan_fn_BuildOwnOrder(soldier_, 1, &own);
  const struct {
    bool current;
    i32 keep;
    bool built;
  } cases[] = {{false, 0, true}, {true, 0, false}, {true, 1, true}};
  for (const auto& c : cases) {
    std::memset(vars_ + SV::msg_PendingOrder, 0, 52);
    const AI_tdst_Message cur = Order(c.current ? 3 : 0, nullptr, 100.0f, c.current ? 2048 : 0);
    std::memcpy(vars_ + SV::msg_Order, &cur, 52);
    Set(SV::i_OrderCount, 0);
    SandMan_fn_PickOrder(soldier_, c.keep, 1);
    const AI_tdst_Message got = Message(SV::msg_PendingOrder);
    if (c.built) {
      EXPECT_EQ(std::memcmp(&got, &own, 52), 0) << c.keep;
    } else {
      EXPECT_EQ(got.i_Id, 0);
    }
  }
}

// The pending order is promoted and its kind's transition starts on track
// 4 (track 2 stops); kinds 2 and 3 name the next target.
TEST_F(SandManFight, ProcessOrderStartsTheTransition) {
  OBJ_tdst_GameObject* a = Loose();
  const struct {
    i32 kind;
    u32 transition;
    bool withObject;
  } cases[] = {{1, kTransition1, true}, {2, kEngage, true}, {3, kRetarget, true}, {3, kRetarget, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.withObject);
    calls_.Clear();
    const AI_tdst_Message previous = Order(1, a);
    std::memcpy(vars_ + SV::msg_Order, &previous, 52);
    const AI_tdst_Message pending = Order(c.kind, c.withObject ? a : nullptr);
    std::memcpy(vars_ + SV::msg_PendingOrder, &pending, 52);
    Set(SV::o_NextTarget, 0);
    Set(SV::i_Transition, 0);
    Instance()->apst_Tracks[2] = Function(kDecision3);
    Instance()->apst_Tracks[4] = nullptr;
    i32 pendingNow = 0;
    SandMan_fn_IsOrderPending(soldier_, &pendingNow);
    EXPECT_EQ(pendingNow, 1);
    SandMan_fn_ProcessOrder(soldier_);
    EXPECT_EQ(Int(SV::b_OrderApplied), 1);
    EXPECT_EQ(Message(SV::msg_Order).i_Type, c.kind);
    EXPECT_EQ(Message(SV::msg_PrevOrder).i_Type, 1);
    EXPECT_EQ(Int(SV::i_PendingOrderId), 0);
    EXPECT_EQ(Track(4), Function(c.transition));
    EXPECT_EQ(Track(2), nullptr);
    EXPECT_EQ(Int(SV::i_Transition), c.kind);
    EXPECT_EQ(Int(SV::o_NextTarget), c.kind != 1 && c.withObject ? Wi(a) : 0);
    EXPECT_EQ(Reports("Invalid Message Actor"), c.kind != 1 && !c.withObject ? 1u : 0u);
    i32 stored = 0, hasPending = 1;
    SandMan_fn_HasStoredOrder(soldier_, &stored);
    SandMan_fn_HasPendingOrder(soldier_, &hasPending);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(hasPending, 0);
    // The knock-down puts the transition back on track 2.
    Instance()->apst_Tracks[2] = nullptr;
    SandMan_fn_RestartTransition(soldier_);
    EXPECT_EQ(Track(2), Function(c.transition));
  }
  // With a current order and nothing pending nothing happens; an unknown
  // kind is reported and still stored as the transition.
  Set(SV::b_OrderApplied, 1);
  SandMan_fn_ProcessOrder(soldier_);
  EXPECT_EQ(Int(SV::b_OrderApplied), 0);
  const AI_tdst_Message odd = Order(9, a);
  Instance()->apst_Tracks[4] = nullptr;
  SandMan_fn_ApplyOrderTransition(soldier_, &odd);
  EXPECT_EQ(Reports("AI Error: Unknown Transition Behavior to used"), 1u);
  EXPECT_EQ(Int(SV::i_Transition), 9);
  EXPECT_EQ(Track(4), nullptr);
  calls_.Clear();
  const AI_tdst_Message wrong = Order(1, a, 100.0f, 5);
  SandMan_fn_ApplyOrderTransition(soldier_, &wrong);
  EXPECT_EQ(Reports("Invalid Message"), 1u);
}

// Orders reach the soldier as messages: the message loop queues and picks
// them, a pending one is applied by the fight decision.
TEST_F(SandManFight, AnOrderMessageBecomesTheCurrentOrder) {
  OBJ_tdst_GameObject* a = Loose();
  const AI_tdst_Message first = Order(3, a);
  SandMan_fn_QueueOrder(soldier_, &first);
  SandMan_fn_PickOrder(soldier_, 0, 1);
  EXPECT_EQ(Message(SV::msg_PendingOrder).i_Type, 3);
  SandMan_fn_ProcessOrder(soldier_);
  EXPECT_EQ(Int(SV::i_OrderType), 3);
  EXPECT_EQ(Int(SV::o_NextTarget), Wi(a));
  EXPECT_EQ(Track(4), Function(kRetarget));
  // A second order of the same kind about another object replaces the
  // current one at once, without a new transition.
  OBJ_tdst_GameObject* b = Loose();
  Instance()->apst_Tracks[4] = nullptr;
  const AI_tdst_Message second = Order(3, b);
  SandMan_fn_QueueOrder(soldier_, &second);
  SandMan_fn_PickOrder(soldier_, 0, 1);
  SandMan_fn_ProcessOrder(soldier_);
  EXPECT_EQ(Message(SV::msg_Order).pst_Object.word(), plat::PtrToWord(b));
  EXPECT_EQ(Int(SV::b_OrderApplied), 0);
  EXPECT_EQ(Track(4), nullptr);
  EXPECT_EQ(Int(SV::o_Target), Wi(b));
}

// ---------------------------------------------------------------------------
// Allies list.

TEST_F(SandManFight, AlliesListAndTheMoveRequest) {
  auto Queryable = [&](OBJ_tdst_GameObject* o, Vec at) {
    OBJ_pst_GetAbsoluteMatrix(o)->T = at;
    COL_tdst_ZoneSet* set = o->pst_Behaviour->pst_Collision->pst_Zones.get();
    set->pst_Model->puc_NumberTable[2] = 0;
    plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[0])->uc_Flags |= 0x04;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    WOR_ActivateObject(o, World());
  };
  auto Ally = [&](Vec at, u8 flags) {
    OBJ_tdst_GameObject* o = Object(nullptr);
    o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_AI;
    // Its zone made queryable; it is in the world's tables once already.
    OBJ_pst_GetAbsoluteMatrix(o)->T = at;
    COL_tdst_ZoneSet* set = o->pst_Behaviour->pst_Collision->pst_Zones.get();
    set->pst_Model->puc_NumberTable[2] = 0;
    plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[0])->uc_Flags |= 0x04;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    o->uc_UserFlags = flags;
    return o;
  };
  const struct {
    const char* what;
    i32 actorType;
    std::vector<std::pair<Vec, u8>> others;
    i32 count, request;
    size_t reported;
  } cases[] = {
      {"nobody", 1, {}, 0, 0, 0},
      {"one beside", 1, {{{0.4f, 0, 0}, 2}}, 1, 0, 0},
      {"one on the spot", 1, {{{0.4f, 0, 0}, 2}, {{0, 0, 0}, 2}}, 2, 1, 0},
      {"other type", 1, {{{0, 0, 0}, 1}}, 0, 0, 0},
      {"type 2 takes flag 1", 2, {{{0, 0, 0}, 1}}, 1, 1, 0},
      {"crowd", 1, std::vector<std::pair<Vec, u8>>(22, {{0.3f, 0, 0}, 2}), 20, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Queryable(soldier_, {0, 0, 0});
    SetV(SV::v_Position, {0, 0, 0});
    Set(SV::i_ActorType, c.actorType);
    Set(SV::i_MoveRequest, 3);
    for (const auto& [at, flags] : c.others) Ally(at, flags);
    SandMan_fn_ScanAllies(soldier_);
    EXPECT_EQ(Int(SV::i_AllyCount), c.count);
    EXPECT_EQ(Int(SV::i_MoveRequest), c.request);
    EXPECT_EQ(Reports("Communication Stack is too small for the current number of allied"), c.reported);
    for (i32 i = 0; i < c.count; ++i) {
      EXPECT_EQ(Int(SV::a_AllySeen + 4 + 4 * static_cast<u32>(i)), 1);
      EXPECT_EQ(FloatAt(SV::a_AllyTimes, i), 100.0f);
    }
  }
}

// ---------------------------------------------------------------------------
// Time scale.

// Pushes stop at six entries; a set outside them reports and writes nothing.
TEST_F(SandManFight, StackBounds) {
  for (i32 i = 0; i < 8; ++i) SandMan_fn_PushTimeScale(soldier_, 1.0f + static_cast<float>(i), 0.5f);
  EXPECT_EQ(Int(SV::i_TimeScaleCount), 6);
  EXPECT_EQ(FloatAt(SV::a_TimeScaleDurations, 5), 6.0f);
  std::vector<u8> before(vars_, vars_ + 6200);
  for (i32 index : {-1, 6, 7}) {
    SandMan_fn_SetTimeScale(soldier_, index, 9.0f, 9.0f);
    EXPECT_EQ(std::memcmp(before.data(), vars_, before.size()), 0) << index;
  }
  EXPECT_EQ(Reports("Array Out of bound"), 3u);
  SandMan_fn_SetTimeScale(soldier_, 2, 9.0f, 0.25f);
  EXPECT_EQ(FloatAt(SV::a_TimeScaleDurations, 2), 9.0f);
  EXPECT_EQ(FloatAt(SV::a_TimeScaleTargets, 2), 0.25f);
  EXPECT_EQ(Int(SV::i_TimeScaleCount), 6);
  i32 active = 0;
  SandMan_fn_IsTimeScaleActive(soldier_, &active);
  EXPECT_EQ(active, 1);
  // Clearing empties the stack and gives normal speed, the scale kept.
  SetF(SV::f_TimeScale, 0.3f);
  AI_EvalFunc_OBJSetBaseFactor_C(soldier_, 0.3f);
  SandMan_fn_ClearTimeScales(soldier_);
  EXPECT_EQ(Int(SV::i_TimeScaleCount), 0);
  EXPECT_EQ(Factor(soldier_), 1.0f);
  EXPECT_EQ(Float(SV::f_TimeScale), 0.3f);
}

// The fast-forward stack: to a tenth within 0.1 s, held while the switch
// is on (the bottom entry's start following the clock), back to 1.0 0.1 s
// after the switch is found off.
TEST_F(SandManFight, FastForwardCourse) {
  soldiertest::SetHub(list_, ACTORLIST_C_FastSpawn, 1);
  SetF(SV::f_TimeScale, 1.0f);
  Set(SV::b_FastForwardFx, 1);
  SandMan_fn_StartFastForward(soldier_);
  EXPECT_EQ(Int(SV::i_TimeScaleCount), 3);
  EXPECT_EQ(Int(SV::b_FastForward), 1);
  EXPECT_EQ(FloatAt(SV::a_TimeScaleDurations, 1), 100000000.0f);
  EXPECT_EQ(Called("SandMan_fn_SetDisintegrationEnvelope"), 1u);
  float now = 100.0f;
  for (i32 frame = 1; frame <= 4; ++frame) {
    now += 0.0625f;
    At(now);
    SandMan_fn_UpdateTimeScale(soldier_);
    EXPECT_EQ(Int(SV::i_TimeScaleCount), frame < 2 ? 3 : 2) << frame;
  }
  EXPECT_EQ(Float(SV::f_TimeScale), 0.1f);
  EXPECT_EQ(Factor(soldier_), 0.1f);
  EXPECT_EQ(FloatAt(SV::a_TimeScaleStarts, 0), now);
  // The switch is found off: the stop resets the stack to its way back.
  soldiertest::SetHub(list_, ACTORLIST_C_FastSpawn, 0);
  now += 0.0625f;
  At(now);
  SandMan_fn_UpdateTimeScale(soldier_);
  EXPECT_EQ(Int(SV::i_TimeScaleCount), 1);
  EXPECT_EQ(Int(SV::b_FastForward), 0);
  EXPECT_EQ(Called("SandMan_fn_FadeOutDisintegrationNow"), 1u);
  EXPECT_EQ(FloatAt(SV::a_TimeScaleTargets, 0), 1.0f);
  now += 0.0625f;
  At(now);
  SandMan_fn_UpdateTimeScale(soldier_);
  EXPECT_EQ(Int(SV::i_TimeScaleCount), 1);
  EXPECT_GT(Float(SV::f_TimeScale), 0.1f);
  EXPECT_LT(Float(SV::f_TimeScale), 1.0f);
  now += 0.0625f;
  At(now);
  SandMan_fn_UpdateTimeScale(soldier_);
  EXPECT_EQ(Int(SV::i_TimeScaleCount), 0);
  EXPECT_EQ(Float(SV::f_TimeScale), 1.0f);
  EXPECT_EQ(Factor(soldier_), 1.0f);
}

// Only the top entry blends, by the smaller of the elapsed fraction and its
// target; a top already at the scale writes nothing.
TEST_F(SandManFight, BlendWeight) {
  const struct {
    float target, elapsed, expect;
  } cases[] = {{0.3f, 0.8f, 0.79f}, {0.9f, 0.5f, 0.95f}, {1.0f, 0.5f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Set(SV::i_TimeScaleCount, 1);
    SetAtF(SV::a_TimeScaleStarts, 0, 100.0f - c.elapsed);
    SetAtF(SV::a_TimeScaleDurations, 0, 1.0f);
    SetAtF(SV::a_TimeScaleTargets, 0, c.target);
    SetF(SV::f_TimeScale, 1.0f);
    AI_EvalFunc_OBJSetBaseFactor_C(soldier_, 1.7f);
    SandMan_fn_UpdateTimeScale(soldier_);
    EXPECT_NEAR(Float(SV::f_TimeScale), c.expect, 1e-6f);
    EXPECT_NEAR(Factor(soldier_), c.target == 1.0f ? 1.7f : c.expect, 1e-6f);
  }
}

// An empty stack resets a base factor that truncates to another integer
// than 1, and ends a fast-forward left set.
TEST_F(SandManFight, EmptyStack) {
  const struct {
    float factor, expect;
  } cases[] = {{1.7f, 1.7f}, {0.5f, 1.0f}, {2.0f, 1.0f}, {1.0f, 1.0f}};
  for (const auto& c : cases) {
    Set(SV::i_TimeScaleCount, 0);
    AI_EvalFunc_OBJSetBaseFactor_C(soldier_, c.factor);
    SandMan_fn_UpdateTimeScale(soldier_);
    EXPECT_EQ(Factor(soldier_), c.expect) << c.factor;
  }
  Set(SV::b_FastForward, 1);
  Set(SV::b_FastForwardFx, 1);
  SandMan_fn_UpdateTimeScale(soldier_);
  EXPECT_EQ(Int(SV::b_FastForward), 0);
}

TEST_F(SandManFight, RemainingAndShortening) {
  SandMan_fn_PushTimeScale(soldier_, 2.0f, 0.5f);
  SandMan_fn_PushTimeScale(soldier_, 1.0f, 0.5f);
  At(100.25f);
  float left = 0.0f;
  SandMan_fn_GetTimeScaleRemaining(soldier_, &left);
  EXPECT_FLOAT_EQ(left, 2.75f);
  // The top loses the time spent, then the seconds; below the top only
  // the seconds.
  SandMan_fn_ShortenTimeScale(soldier_, 1, 0.5f);
  EXPECT_FLOAT_EQ(FloatAt(SV::a_TimeScaleDurations, 1), 0.25f);
  SandMan_fn_ShortenTimeScale(soldier_, 0, 3.0f);
  EXPECT_EQ(FloatAt(SV::a_TimeScaleDurations, 0), 0.0f);
  SandMan_fn_GetTimeScaleRemaining(soldier_, &left);
  EXPECT_FLOAT_EQ(left, 0.0f);
  EXPECT_EQ(Reports("AI Error: Remaining time is lower than 0.0 sec"), 0u);
  At(101.0f);
  SandMan_fn_GetTimeScaleRemaining(soldier_, &left);
  EXPECT_LT(left, 0.0f);
  EXPECT_EQ(Reports("AI Error: Remaining time is lower than 0.0 sec"), 1u);
  // An until-off entry is never shortened.
  SandMan_fn_SetTimeScale(soldier_, 1, 100000000.0f, 0.1f);
  SandMan_fn_ShortenTimeScale(soldier_, 1, 5.0f);
  EXPECT_EQ(FloatAt(SV::a_TimeScaleDurations, 1), 100000000.0f);
}

// The distance check starts and stops fast-forward while the switch is on.
TEST_F(SandManFight, FastForwardByDistance) {
  const struct {
    const char* what;
    i32 on, near, slowed, mode;
    i32 count, slowedAfter;
  } cases[] = {
      {"switch off", 0, 1, 0, 0, 0, 0},       {"near", 1, 1, 0, 0, 3, 1},
      {"near, mode 4", 1, 1, 0, 4, 0, 0},     {"near, already slowed", 1, 1, 1, 0, 0, 1},
      {"away, slowed", 1, 0, 1, 0, 1, 0},     {"away", 1, 0, 0, 0, 0, 0},
  };
  OBJ_tdst_GameObject* heroObject = Loose();
  LOA_AddAddress(BIG_KeyToPos(kHeroObjectKey), heroObject);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Set(SV::i_TimeScaleCount, 0);
    Set(SV::b_FastForward, c.slowed);
    Set(SV::b_FastForwardFx, 1);
    Set(SV::i_SpecialMode, c.mode);
    SetV(SV::v_Position, {1, 2, 3});
    calls_.Clear();
    // The hub's fast spawning switch, the hero object near the soldier or far.
    soldiertest::SetHub(list_, ACTORLIST_C_FastSpawn, c.on);
    OBJ_pst_GetAbsoluteMatrix(heroObject)->T = c.near ? Vec{1, 2, 10} : Vec{1, 2, 18.5f};
    SandMan_fn_CheckFastForwardRange(soldier_);
    EXPECT_EQ(Int(SV::i_TimeScaleCount), c.count);
    EXPECT_EQ(Int(SV::b_FastForward), c.slowedAfter);
  }
}

TEST_F(SandManFight, FastForwardDelay) {
  SetV(SV::v_Position, {0, 0, 0});
  const struct {
    Vec point;
    float delay;
  } cases[] = {{{0, 0, 0}, 0.35f}, {{2, 0, 0}, 0.27f}, {{0, 3, 4}, 0.0f}, {{10, 0, 0}, 0.0f}};
  for (const auto& c : cases) {
    SandMan_fn_SetFastForwardDelay(soldier_, &c.point);
    EXPECT_FLOAT_EQ(Float(SV::f_FastForwardDelay), c.delay);
  }
  // Counted down by the scaled frame time; at 0 the slow motion starts.
  SetF(SV::f_FastForwardDelay, 0.02f);
  AI_gpst_CurrentGameObject = soldier_;
  SandMan_fn_UpdateFastForwardDelay(soldier_);
  EXPECT_FLOAT_EQ(Float(SV::f_FastForwardDelay), 0.02f - 1.0f / 64.0f);
  EXPECT_EQ(Called("SandMan_fn_StartTimedFastForward") + Called("SandMan_fn_SetDisintegrationEnvelope"), 0u);
  SandMan_fn_UpdateFastForwardDelay(soldier_);
  EXPECT_EQ(Float(SV::f_FastForwardDelay), 0.0f);
  EXPECT_EQ(Called("SandMan_fn_SetDisintegrationEnvelope"), 1u);
  EXPECT_EQ(Int(SV::b_FastForward), 1);
  SandMan_fn_UpdateFastForwardDelay(soldier_);
  EXPECT_EQ(Called("SandMan_fn_SetDisintegrationEnvelope"), 1u);
}

// Switching fast-forward off visits the slot actors around each target,
// skipping reserved and inactive slots; an actor of another model is
// reported.
TEST_F(SandManFight, ActorListSwitchesFastForwardOff) {
  OBJ_tdst_GameObject* targetA = Loose();
  OBJ_tdst_GameObject* targetB = Loose();
  OBJ_tdst_GameObject* first = Object(AI_LoadUniverseInstance(kOtherSoldier));
  OBJ_tdst_GameObject* other = Object(AI_LoadUniverseInstance(kOtherSoldier));
  OBJ_tdst_GameObject* inactive = Object(AI_LoadUniverseInstance(kOtherSoldier));
  OBJ_tdst_GameObject* stranger = Object(AI_LoadUniverseInstance(kOtherInstance));
  OBJ_tdst_GameObject* reserved = Loose();
  for (OBJ_tdst_GameObject* o : {first, other, stranger}) o->ul_StatusFlags |= 0x40000u;
  inactive->ul_StatusFlags &= ~0x40000u;
  matrixlayout::Vars layout(list_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get());
  layout.Target(0) = plat::PtrToWord(targetA);
  layout.Target(1) = plat::PtrToWord(targetB);
  layout.Excluded() = plat::PtrToWord(reserved);
  layout.LayoutCount(0) = 3;
  layout.Holder(0, 0) = plat::PtrToWord(first);
  layout.Holder(1, 0) = plat::PtrToWord(reserved);
  layout.Holder(2, 0) = plat::PtrToWord(inactive);
  layout.LayoutCount(1) = 2;
  layout.Holder(0, 1) = 0;
  layout.Holder(1, 1) = plat::PtrToWord(other);
  layout.Holder(2, 1) = plat::PtrToWord(stranger);  // beyond the count
  ActorList_fn_SetFastForward(list_, 1);
  EXPECT_EQ(MOD_GetInt(list_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), ACTORLIST_C_FastSpawn), 1);
  EXPECT_TRUE(calls_.Named("SandMan_fn_FastForwardOff").empty());
  ActorList_fn_SetFastForward(list_, 0);
  EXPECT_EQ(calls_.Named("SandMan_fn_FastForwardOff"),
            (Strings{"SandMan_fn_FastForwardOff " + W(first), "SandMan_fn_FastForwardOff " + W(other)}));
  EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
  // A stranger in a slot is reported and passed over.
  layout.LayoutCount(1) = 3;
  calls_.Clear();
  ActorList_fn_SetFastForward(list_, 0);
  EXPECT_EQ(Called("SandMan_fn_FastForwardOff"), 2u);
  EXPECT_EQ(calls_.Named("AIC_ReportError"),
            Strings{"AIC_ReportError AI Error: Object does not supoorted the Fast Foward Turn Off " + W(stranger)});
}

// Off for one soldier: the envelope faded when the pelvis carries it, the
// stack reset to its way back to normal speed.
TEST_F(SandManFight, FastForwardOffForOneSoldier) {
  for (i32 carries : {0, 1}) {
    calls_.Clear();
    Set(SV::b_HasDisintegration, carries);
    Set(SV::i_TimeScaleCount, 3);
    SandMan_fn_FastForwardOff(soldier_);
    EXPECT_EQ(Int(SV::i_TimeScaleCount), 1);
    EXPECT_EQ(FloatAt(SV::a_TimeScaleTargets, 0), 1.0f);
    EXPECT_FLOAT_EQ(FloatAt(SV::a_TimeScaleDurations, 0), 0.1f);
    EXPECT_EQ(Called("SandMan_fn_FadeOutDisintegrationNow"), static_cast<size_t>(carries));
  }
}

// Row 586: the soldier fights on with half its life once the action ends.
TEST_F(SandManFight, EndOfAction44) {
  const struct {
    i32 lifeMax, life;
    bool target;
  } cases[] = {{5, 2, true}, {4, 2, false}, {1, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lifeMax);
    calls_.Clear();
    Set(SV::i_LifeMax, c.lifeMax);
    Set(SV::i_LifeReserveStart, 3);
    Set(SV::i_SpecialState, 4);
    for (u32 at : {SV::i_AttackStep, SV::i_BlockCount, SV::i_CounterCount, SV::i_CounterCount2}) Set(at, 2);
    Set(SV::o_Target, 0);
    if (c.target) GiveTarget();
    const AI_tdst_Message current = Order(2, nullptr);
    std::memcpy(vars_ + SV::msg_Order, &current, 52);
    Instance()->apst_Tracks[2] = nullptr;
    AI_gpst_CurrentGameObject = soldier_;
    AI_gpst_CurrentInstance = Instance();
    ANI_pst_GetLayer(OBJ_pst_GetAnim(soldier_), 0)->uw_Flags |= ANI_C_Layer_Finished;
    EXPECT_EQ(SandMan_bhv_EndAction44(), 1000);
    EXPECT_EQ(Int(SV::b_ActionDone), 1);
    EXPECT_EQ(Int(SV::i_Life), c.life);
    EXPECT_EQ(Int(SV::i_LifeReserve), 3);
    EXPECT_EQ(Int(SV::i_SpecialState), 0);
    for (u32 at : {SV::i_AttackStep, SV::i_BlockCount, SV::i_CounterCount, SV::i_CounterCount2})
      EXPECT_EQ(Int(at), 0);
    EXPECT_EQ(Track(2) == Function(kEngage), c.target);
    EXPECT_EQ(Called("SandMan_fn_PickOrder"), c.target ? 0u : 1u);
    EXPECT_EQ(Called("SandMan_fn_ResetWoundSlots"), 1u);
  }
}

// ---------------------------------------------------------------------------
// Control orders.

// A release resumes the stored action (not restarted), else starts the idle
// action (restarted).
TEST_F(SandManFight, ReleaseResumesOrIdles) {
  for (i32 w : {0x01000000, 0x01000010, 0x01000019}) SandMan_fn_RegisterActionWord(soldier_, w);
  const struct {
    i32 resume;
    i32 started;
  } cases[] = {{25, 25}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resume);
    calls_.Clear();
    Set(SV::b_Frozen, 0);
    Set(SV::b_ActionDone, 0);
    Set(SV::i_ResumeAction, c.resume);
    Set(SV::i_ActionFlags, 0);
    SandMan_fn_Unfreeze(soldier_);
    EXPECT_EQ(Int(SV::b_ActionDone), 1);
    EXPECT_EQ(Int(SV::i_ResumeAction), -1);
    const auto sets = calls_.Named("SandMan_fn_SetAction");
    ASSERT_FALSE(sets.empty());
    const i32 word = std::stoi(sets.back().substr(sets.back().rfind(' ') + 1));
    EXPECT_EQ(word & 0xFFFF, c.started);
    // The stored action goes on as it was; the idle action starts afresh.
    EXPECT_EQ((static_cast<u32>(word) & 0x80000000u) != 0, c.resume == -1);
    if (c.resume == -1) {
      EXPECT_EQ(static_cast<u32>(Int(SV::i_ActionFlags)), 0x8000000u);
    }
  }
  // The freeze order's values, and the freeze with its end time.
  AI_tdst_Message order = MOD_NewMessage();
  order.i_Id = 7;
  order.i_Type = 9;
  order.f_Float1 = 2.0f;
  order.f_Float2 = 0.5f;
  order.i_Value = 130;
  order.st_Vector1 = Vec{16.6f, 0, 0};
  order.st_Vector2 = Vec{1, 2, 3};
  SandMan_fn_SetFreezeOrder(soldier_, &order);
  EXPECT_EQ(Int(SV::b_HasFreezeOrder), 1);
  EXPECT_EQ(Int(SV::i_FreezeStartAction), 17);
  EXPECT_EQ(Int(SV::i_FreezeAction), 130);
  EXPECT_EQ(Float(SV::f_FreezeWeight), 0.5f);
  SandMan_fn_Freeze(soldier_);
  EXPECT_EQ(Int(SV::b_Frozen), 1);
  EXPECT_EQ(Float(SV::f_FreezeTime), 102.0f);
  i32 notFrozen = 1;
  SandMan_fn_IsNotFrozen(soldier_, &notFrozen);
  EXPECT_EQ(notFrozen, 0);
}

// Released with nothing to resume, a soldier starts its idle action only
// when it has a word for it; the flags are marked either way.
TEST_F(SandManFight, ReleaseStartsOnlyAnOwnedIdle) {
  const struct {
    const char* name;
    std::vector<i32> words;
    i32 started;  // -1: nothing started
  } cases[] = {
      {"owned", {0x01000019, 0x02000000}, 0},
      {"not owned", {0x01000019, 0x01000010}, -1},
      {"no words", {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Set(SV::i_ActionWordCount, 0);
    for (i32 w : c.words) SandMan_fn_RegisterActionWord(soldier_, w);
    calls_.Clear();
    Set(SV::b_Frozen, 1);
    Set(SV::i_ResumeAction, -1);
    Set(SV::i_ActionFlags, 0);
    SandMan_fn_Unfreeze(soldier_);
    EXPECT_EQ(Int(SV::b_Frozen), 0);
    EXPECT_EQ(Int(SV::b_ActionDone), 1);
    const auto sets = calls_.Named("SandMan_fn_SetAction");
    if (c.started == -1) {
      EXPECT_TRUE(sets.empty());
    } else {
      ASSERT_EQ(sets.size(), 1u);
      const u32 word = static_cast<u32>(std::stoll(sets.back().substr(sets.back().rfind(' ') + 1)));
      EXPECT_EQ(word & 0xFFFFu, static_cast<u32>(c.started));
      EXPECT_NE(word & 0x80000000u, 0u);  // forced
    }
    EXPECT_EQ(static_cast<u32>(Int(SV::i_ActionFlags)), 0x8000000u);
  }
}

// A move order is dropped in a special state and ends once its point lies
// within 0.15 in x and y (z not compared).
TEST_F(SandManFight, MoveOrder) {
  AI_tdst_Message order = MOD_NewMessage();
  order.i_Id = 9345;
  order.i_Type = 6235;
  order.st_Vector1 = Vec{1, 1, 5};
  const struct {
    i32 special;
    Vec here;
    i32 active;
  } cases[] = {{1, {0, 0, 0}, 0},  {0, {0, 0, 0}, 1},    {0, {1.1f, 0.9f, 0}, 0},
               {0, {1.2f, 1, 5}, 1}, {0, {1, 1.2f, 5}, 1}};
  for (const auto& c : cases) {
    Set(SV::b_GotoActive, 0);
    Set(SV::i_GotoOrderId, 0);
    Set(SV::i_SpecialState, c.special);
    SetV(SV::v_Position, c.here);
    SandMan_fn_OnGotoOrder(soldier_, &order);
    EXPECT_EQ(Int(SV::b_GotoActive), c.active) << c.here.x << " " << c.here.y;
    EXPECT_EQ(Int(SV::i_GotoOrderId), c.active ? 9345 : 0) << c.here.x << " " << c.here.y;
  }
  // Exactly 0.15 away in x and y counts as reached.
  order.st_Vector1 = Vec{0, 0, 0};
  Set(SV::b_GotoActive, 0);
  SetV(SV::v_Position, {0.15f, 0.15f, 9});
  SandMan_fn_OnGotoOrder(soldier_, &order);
  EXPECT_EQ(Int(SV::b_GotoActive), 0);
  order.st_Vector1 = Vec{1, 1, 5};
  SandMan_fn_OnGotoOrder(soldier_, &order);
  // Reached later by the per-frame check.
  SetV(SV::v_Position, {0.9f, 1.1f, 0});
  i32 reached = 0;
  SandMan_fn_HasReachedGoto(soldier_, &reached);
  EXPECT_EQ(reached, 1);
  SandMan_fn_CheckGotoReached(soldier_);
  EXPECT_EQ(Int(SV::b_GotoActive), 0);
}

// The spawn notification: the entry order's kind by the mode, the entry
// speed by the property bits, the owner, goal and home zone.
TEST_F(SandManFight, Spawn) {
  OBJ_tdst_GameObject* owner = Loose();
  OBJ_tdst_GameObject* goal = Loose();
  const struct {
    float mode;
    i32 kind;
    u32 props;
    float speed;
  } cases[] = {{1.0f, 3, 0x20000000u, 2.0f}, {2.0f, 2, 0xE0000000u, 10.0f}, {3.0f, 1, 0x40000000u, 3.0f},
               {4.0f, 1, 0, 7.0f}};
  Set(SV::b_AllowOrderKind1, 1);
  Set(SV::b_AllowOrderKind2, 1);
  Set(SV::b_ZoneFight, 1);
  // The goal is the actor list's attacker nearest the soldier, within the
  // soldier's range (its actor type).
  Set(SV::i_ActorType, 10);
  goal->ul_StatusFlags |= modtest::kActiveInWorld;
  MATH_tdst_Vector near = OBJ_pst_GetAbsoluteMatrix(soldier_)->T;
  near.x += 1.0f;
  OBJ_pst_GetAbsoluteMatrix(goal)->T = near;
  i32 added = 0;
  ActorList_AddActor(list_, goal, 1, &added);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    calls_.Clear();
    Set(SV::i_Properties, static_cast<i32>(c.props));
    SetF(SV::f_EntrySpeed, 7.0f);
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 2;
    m.i_Type = 550;
    m.pst_Sender = owner;
    m.pst_Object = goal;
    m.f_Float1 = c.mode;
    m.i_Value = 0x1234;
    SandMan_fn_OnSpawn(soldier_, &m);
    // The order sent shows the kind: 3 names the slot object found, 2 is the
    // attack order, 1 to a goal outside any network stays empty.
    EXPECT_EQ(calls_.Named("Tarvek_SendOrderMessage"),
              Strings{"Tarvek_SendOrderMessage " + W(soldier_) +
                      (c.kind == 1 ? std::string(" 0 0") : " 2048 " + std::to_string(c.kind))});
    EXPECT_EQ(Float(SV::f_EntrySpeed), c.speed);
    EXPECT_EQ(Int(SV::o_Owner), Wi(owner));
    EXPECT_EQ(Int(SV::o_Goal), Wi(goal));
    EXPECT_EQ(Int(SV::k_HomeZone), 0x1234);
  }
  // Property 0x800 adds 0x400 to the spawn mode flags.
  Set(SV::i_Properties, 0x800);
  Set(SV::i_SpawnModeFlags, 3);
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 2;
  m.i_Type = 550;
  SandMan_fn_OnSpawn(soldier_, &m);
  EXPECT_EQ(Int(SV::i_SpawnModeFlags), 0x403);
}

// The entry bits of the spawn: 0x8000 on a soldier that can teleport sets
// its goal point at the goal's x and y, and is dropped on one that cannot;
// other low bits stay and set nothing; only bits 29 to 31 give a speed.
TEST_F(SandManFight, SpawnEntryBits) {
  OBJ_tdst_GameObject* owner = Loose();
  OBJ_tdst_GameObject* goal = Loose();
  const Vec goalAt{4, 5, 6};
  AI_EvalFunc_OBJSetPosition_C(goal, &goalAt);
  const struct {
    u32 props;
    i32 teleport;
    bool placed;
    u32 kept;
    float speed;
  } cases[] = {{0x8000u, 1, true, 0x8000u, 7.0f},
               {0x8000u, 0, false, 0u, 7.0f},
               {0x1u, 1, false, 0x1u, 7.0f},
               {0x20000001u, 1, false, 0x20000001u, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.props);
    Set(SV::b_CanTeleport, c.teleport);
    Set(SV::i_Properties, static_cast<i32>(c.props));
    SetF(SV::f_EntrySpeed, 7.0f);
    SetF(SV::f_Disintegrate, 0.0f);
    SetV(SV::v_GoalPos, {-1, -1, -1});
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 2;
    m.i_Type = 550;
    m.pst_Sender = owner;
    m.pst_Object = goal;
    m.f_Float1 = 3.0f;
    SandMan_fn_OnSpawn(soldier_, &m);
    EXPECT_EQ(static_cast<u32>(Int(SV::i_Properties)), c.kept);
    Vec placed{};
    MOD_GetVector(vars_, SV::v_GoalPos, &placed);
    EXPECT_EQ(placed.x == 4.0f && placed.y == 5.0f, c.placed);
    EXPECT_EQ(Float(SV::f_EntrySpeed), c.speed);
  }
}

// Each non-empty optional body part entry draws one random integer in
// [0, 1] (which the script library's draw never answers with 1, so nothing
// is hidden); an empty entry draws nothing.
TEST_F(SandManFight, SpawnOptionalPartsDrawOncePerEntry) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 2;
  m.i_Type = 550;
  const auto draws = [&](std::initializer_list<i32> channels) {
    u32 at = SV::a_OptionalChannels + 4;
    for (i32 channel : channels) Set(std::exchange(at, at + 4), channel);
    plat::SRand(5);
    SandMan_fn_OnSpawn(soldier_, &m);
    const i32 next = plat::Rand();
    plat::SRand(5);
    for (int k = 0; k < 20; ++k)
      if (plat::Rand() == next) return k;
    return -1;
  };
  const int none = draws({0, 0, 0, 0, 0});
  ASSERT_GE(none, 0);
  EXPECT_EQ(draws({77, 0, 77, 0, 0}), none + 2);
  EXPECT_EQ(draws({77, 77, 77, 77, 77}), none + 5);
}

// Stop notifications are only reported: a 558, and a 559 without a 558
// waiting in the box, while the weapons fade.
TEST_F(SandManFight, StopNotificationsAreReported) {
  Set(SV::b_WeaponFx, 1);
  AI_tdst_Message stop = MOD_NewMessage();
  stop.i_Id = 2;
  stop.i_Type = 559;
  SandMan_fn_CheckStopMessage(soldier_, &stop);
  EXPECT_EQ(Reports("SandMan_fn_CheckStopMessage"), 1u);
  Send(soldier_, 2, 558);
  SandMan_fn_CheckStopMessage(soldier_, &stop);
  EXPECT_EQ(Reports("SandMan_fn_CheckStopMessage"), 1u);
  stop.i_Type = 558;
  SandMan_fn_CheckStopMessage(soldier_, &stop);
  EXPECT_EQ(Reports("SandMan_fn_CheckStopMessage"), 2u);
  Set(SV::b_WeaponFx, 0);
  SandMan_fn_CheckStopMessage(soldier_, &stop);
  EXPECT_EQ(Reports("SandMan_fn_CheckStopMessage"), 2u);
}

// Zones: the home zone entered and left once each; another zone changes
// nothing; the key 0x32000000 kills.
TEST_F(SandManFight, Zones) {
  Set(SV::k_HomeZone, 77);
  Set(SV::b_WasHurt, 1);
  SandMan_fn_OnZoneEnter(soldier_, 78);
  EXPECT_EQ(Int(SV::b_InSpawnZone), 0);
  EXPECT_EQ(Int(SV::b_WasHurt), 1);
  SandMan_fn_OnZoneEnter(soldier_, 77);
  EXPECT_EQ(Int(SV::b_InSpawnZone), 1);
  EXPECT_EQ(Float(SV::f_ZoneEnterTime), 100.0f);
  EXPECT_EQ(Int(SV::b_WasHurt), 0);
  SandMan_fn_OnZoneLeave(soldier_, 78);
  EXPECT_EQ(Int(SV::b_InSpawnZone), 1);
  SandMan_fn_OnZoneLeave(soldier_, 77);
  EXPECT_EQ(Int(SV::b_InSpawnZone), 0);
  EXPECT_EQ(Float(SV::f_ZoneEnterTime), 0.0f);
  EXPECT_EQ(Int(SV::i_DeathState), 0);
  SandMan_fn_OnZoneEnter(soldier_, static_cast<i32>(0x32000000u));
  EXPECT_EQ(Int(SV::i_DeathState), 1);
}

// The owner slot is given back once, with a life of 1 inside the spawn zone.
TEST_F(SandManFight, OwnerSlotGivenBackOnce) {
  // The owner spawner generated the soldier as its first entry.
  OBJ_tdst_GameObject* owner = LooseEnemy(soldiertest::kSpawnerInstance);
  soldiertest::SetSpawner(owner, SPAWNER_C_Generated, Wi(soldier_));
  soldiertest::SetSpawner(owner, SPAWNER_C_Alive, 1);
  soldiertest::SetSpawner(owner, SPAWNER_C_NextEntry, 1);
  soldiertest::SetSpawner(owner, SPAWNER_C_Total, 3);
  Set(SV::i_Life, 0);
  Set(SV::b_InSpawnZone, 1);
  SandMan_fn_ReleaseOwnerSlot(soldier_, owner);
  SandMan_fn_ReleaseOwnerSlot(soldier_, owner);
  EXPECT_EQ(calls_.Named("Spawner_ChildActorKilled"), Strings{"Spawner_ChildActorKilled " + W(owner) + " " + W(soldier_)});
  EXPECT_EQ(MOD_GetInt(soldiertest::SpawnerVars(owner), SPAWNER_C_Generated), 0);
  EXPECT_EQ(MOD_GetInt(soldiertest::SpawnerVars(owner), SPAWNER_C_Alive), 0);
  EXPECT_EQ(Int(SV::b_OwnerReleased), 1);
  EXPECT_EQ(Int(SV::i_Life), 0);
  SandMan_fn_ForgetOwner(soldier_);
  Set(SV::o_Owner, Wi(owner));
  soldiertest::SetSpawner(owner, SPAWNER_C_Generated + 4, Wi(soldier_));
  SandMan_fn_NotifyOwnerGone(soldier_);
  EXPECT_EQ(MOD_GetInt(soldiertest::SpawnerVars(owner), SPAWNER_C_Generated + 4), 0);
  EXPECT_EQ(Called("Spawner_ForgetActor"), 1u);
  SandMan_fn_ForgetOwner(soldier_);
  EXPECT_EQ(Int(SV::o_Owner), 0);
  SandMan_fn_SetLayoutDistances(soldier_, -1.5f, 2.5f);
  EXPECT_EQ(Float(SV::f_HeightMin), -1.5f);
  EXPECT_EQ(Float(SV::f_HeightMax), 2.5f);
}

}  // namespace

}  // namespace sand_man_fight_test
