// The combat hub on a world of its own: the hub object running the hub's
// variables (under its key), a hero running the hero's model (under the hero
// object's key), actors of the first enemy, allied and an unknown model,
// the Global object whose sequence count holds the world, and the
// pending-call listener standing in for the enemies' answers. Time moves by
// whole frames of the game clock.
#include <string>
#include <tuple>
#include <vector>

#include "ai/interp/ai_tables.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_snd.h"
#include "engine/eng/eng.h"
#include "models/managers/layout_world.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/companion/selun/selun.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "platform/crt.h"
#include "sound/sndi/sndi.h"

#include <cstring>

namespace actor_list_test {

namespace {

using V = MATH_tdst_Vector;
using Strings = std::vector<std::string>;

constexpr u32 kHubKey = 0x08002717u, kHeroObjectKey = 0xcc000431u;
constexpr u32 kHeroModel = 0xcc000230u, kFirst = 0x320007afu, kAllied = 0x3300068eu, kUnknown = 0x33000777u;
constexpr u32 kHeroVarsKey = 0x6E320000u, kOtherVarsKey = 0x6E320001u, kBirdVarsKey = 0x6E320002u,
              kSoldierVarsKey = 0x6E320003u, kCompanionVarsKey = 0x6E320004u;
constexpr u32 kSecond = 0x33000908u;
constexpr u32 kModels[] = {kHeroModel, kFirst, kAllied, kUnknown, kSecond};
u32 InstanceKey(u32 i) { return 0x6E320100u + i; }

class Hub : public smalltest::SmallModelWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    WriteGlobalObject(b);
    b.AddFile(kHubKey, bigtool::Bytes{0, 0, 0, 0});
    b.AddFile(kHeroObjectKey, bigtool::Bytes{0, 0, 0, 0});
  }

  void SetUp() override {
    SmallModelWorld::SetUp();
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars hero, other, bird, soldier, companion;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(TARVEK_gst_Model), &hero, &error)) << error;
      EXPECT_TRUE(aitool::LayoutVars({{"word", 0, 33, {}, {}}}, &other, &error)) << error;
      // The second enemy model's own variables (its life among them).
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SANDBIRD_gst_Model, {}), &bird, &error)) << error;
      b.AddFile(kHeroVarsKey, aitool::VarsFile(hero));
      b.AddFile(kOtherVarsKey, aitool::VarsFile(other));
      // The first enemy model's own variables (the soldier's).
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SANDMAN_gst_Model, {}), &soldier, &error)) << error;
      b.AddFile(kBirdVarsKey, aitool::VarsFile(bird));
      b.AddFile(kSoldierVarsKey, aitool::VarsFile(soldier));
      // The allied model is the companion with her own variables.
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SELUN_gst_Model, {}), &companion, &error)) << error;
      b.AddFile(kCompanionVarsKey, aitool::VarsFile(companion));
      for (u32 i = 0; i < std::size(kModels); ++i) {
        const u32 vars = i == 0                ? kHeroVarsKey
                         : kModels[i] == kSecond ? kBirdVarsKey
                         : kModels[i] == kFirst  ? kSoldierVarsKey
                         : kModels[i] == kAllied ? kCompanionVarsKey
                                                 : kOtherVarsKey;
        b.AddFile(kModels[i], aitool::ModelFile({{vars, ".ova"}}));
        b.AddFile(InstanceKey(i), aitool::InstanceFile(kModels[i], 0));
      }
    };
    std::vector<aitool::LayoutVar> rows = aitool::ModelLayout(MATRIXLAYOUT_gst_Model, {{"i_SlotCount", {5}}});
    for (const auto& r : aitool::ModelLayout(ACTORLIST_gst_Model, {{"i_TokensPerTarget", {2}}})) rows.push_back(r);
    aitool::Vars v;
    std::string error;
    ASSERT_TRUE(aitool::LayoutVars(rows, &v, &error)) << error;
    Load(v, {}, {0, 0, 0, 0, 0});
    WOR_gi_LoadCounter = FreshLoadCounter();
    hub_ = hero_;
    LOA_AddAddress(BIG_KeyToPos(kHubKey), hub_);
    LoadGlobalObject();
    heroObject_ = Of(kHeroModel);
    Tarvek_Vars(heroObject_->pst_Behaviour->pst_AIInstance)->i_Health = 100;
    LOA_AddAddress(BIG_KeyToPos(kHeroObjectKey), heroObject_);
    AI_EvalFunc_AISetActorSlot_C(heroObject_, 0);
    ENG_gf_GameTime = 100.0f;
    ENG_gf_FrameTime = 0.25f;
    // Every actor model loaded before the hub resolves its references.
    for (u32 m : kModels) Of(m);
    {
      MOD_ProcFrame frame(hub_);
      ActorList_Init();
    }
    calls_.Clear();
  }

  OBJ_tdst_GameObject* Of(u32 model, V at = {0, 0, 0}) {
    for (u32 i = 0; i < std::size(kModels); ++i)
      if (kModels[i] == model) {
        OBJ_tdst_GameObject* o = Object(OwnInstance(InstanceKey(i)));
        OBJ_pst_GetAbsoluteMatrix(o)->T = at;
        return o;
      }
    return nullptr;
  }
  static u32 W(const void* o) { return plat::PtrToWord(o); }
  // A soldier that may approach the hero (its goal at his height, a slot of
  // his layout), or a dead one.
  void SetFighting(OBJ_tdst_GameObject* soldier, bool on) {
    u8* v = soldier->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    MOD_SetInt(v, SandManVar::i_DeathState, on ? 0 : 1);
    MOD_SetObjectWord(v, SandManVar::o_Target, W(heroObject_));
    MOD_SetObjectWord(v, SandManVar::o_Goal, W(heroObject_));
    MOD_SetInt(v, SandManVar::i_LayoutSlot, 0);
    MOD_SetFloat(v, SandManVar::f_ApproachRange, 100.0f);
    MOD_SetFloat(v, SandManVar::f_HeightMin, -1.0f);
    MOD_SetFloat(v, SandManVar::f_HeightMax, 1.0f);
  }
  static std::string S(const void* o) { return std::to_string(W(o)); }
  u8* Base() { return hub_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  i32& I(u32 at) { return *reinterpret_cast<i32*>(Base() + at); }
  float& F(u32 at) { return *reinterpret_cast<float*>(Base() + at); }
  u32& Holder(i32 s, i32 t) { return *reinterpret_cast<u32*>(MOD_Element3D(AI_C_TypeRow_Int, Base() + 968, s, 0, t)); }
  i32& Priority(i32 s, i32 t) {
    return *reinterpret_cast<i32*>(MOD_Element3D(AI_C_TypeRow_Int, Base() + 1072, s, 0, t));
  }
  i32& Attacking(i32 s, i32 t) {
    return *reinterpret_cast<i32*>(MOD_Element3D(AI_C_TypeRow_Int, Base() + 1452, s, 0, t));
  }
  float& AttackTime(i32 s, i32 t) {
    return *reinterpret_cast<float*>(MOD_Element3D(AI_C_TypeRow_Float, Base() + 1124, s, 0, t));
  }
  float& Angle(i32 t) { return *reinterpret_cast<float*>(MOD_Element2D(AI_C_TypeRow_Float, Base() + 632, 0, t)); }
  float& TurnRate(i32 t) {
    return *reinterpret_cast<float*>(MOD_Element2D(AI_C_TypeRow_Float, Base() + 1052, 0, t));
  }
  i32& Count(i32 t) { return *reinterpret_cast<i32*>(MOD_Element2D(AI_C_TypeRow_Int, Base() + 924, 0, t)); }
  u32& LayoutTarget(i32 t) { return *reinterpret_cast<u32*>(MOD_Element1D(AI_C_TypeRow_Int, Base() + 912, t)); }
  float& Token(i32 k, i32 t) {
    return *reinterpret_cast<float*>(MOD_Element2D(AI_C_TypeRow_Float, Base() + ACTORLIST_C_TokenEnd, k, t));
  }
  void Hold(i32 t, const std::vector<OBJ_tdst_GameObject*>& holders) {
    for (size_t s = 0; s < holders.size(); ++s) Holder(static_cast<i32>(s), t) = W(holders[s]);
    Count(t) = static_cast<i32>(holders.size());
  }
  void HoldWorld(i32 n) { MOD_SetInt(global_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 548, n); }
  void Frame() {
    ENG_gf_GameTime += ENG_gf_FrameTime;
    MOD_ProcFrame frame(hub_);
    ActorList_Update();
  }
  Strings Music() { return calls_.Named("ActorList music"); }
  Strings Reports() { return calls_.Named("AIC_ReportError"); }

  OBJ_tdst_GameObject* hub_ = nullptr;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
};

// ---------------------------------------------------------------------------
// Registry

TEST_F(Hub, RegistryKeepsFiveTargetsAndTwentyAttackers) {
  struct Case {
    i32 type, capacity;
  };
  for (const Case c : {Case{2, 5}, Case{1, 20}}) {
    SCOPED_TRACE(c.type);
    std::vector<OBJ_tdst_GameObject*> added;
    for (i32 i = 0; i < c.capacity; ++i) {
      added.push_back(Of(kFirst));
      i32 out = -1;
      ActorList_AddActor(hub_, added.back(), c.type, &out);
      EXPECT_EQ(out, 1);
    }
    // Already there: 1 and nothing changes; one more: 0.
    i32 out = -1;
    ActorList_AddActor(hub_, added[2], c.type, &out);
    EXPECT_EQ(out, 1);
    ActorList_AddActor(hub_, Of(kFirst), c.type, &out);
    EXPECT_EQ(out, 0);
    const u32 entries = c.type == 2 ? ACTORLIST_C_Targets : MATRIXLAYOUT_C_Actors;
    for (i32 i = 0; i < c.capacity; ++i)
      EXPECT_EQ(*reinterpret_cast<u32*>(MOD_Element1D(AI_C_TypeRow_Int, Base() + entries, i)),
                W(added[static_cast<size_t>(i)]));
    // Only targets go into the layout, each once.
    EXPECT_EQ(calls_.Named("MatrixLayout_AddTarget").size(), c.type == 2 ? 5u : 0u);
    calls_.Clear();
  }
  i32 out = -1;
  ActorList_AddActor(hub_, Of(kFirst), 3, &out);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(Reports(), Strings{"AIC_ReportError Unknown type of actor"});
}

TEST_F(Hub, RemovingAnActor) {
  OBJ_tdst_GameObject* companion = Of(kAllied);
  AI_EvalFunc_AISetActorSlot_C(companion, 1);
  OBJ_tdst_GameObject* target = Of(kFirst);
  i32 out = 0;
  ActorList_AddActor(hub_, target, 2, &out);
  ASSERT_EQ(LayoutTarget(0), W(target));
  calls_.Clear();
  // Unknown: reported, forgotten by the companion all the same (her combat
  // target let go, another kept), no reset.
  OBJ_tdst_GameObject* stranger = Of(kFirst);
  u8* her = companion->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
  MOD_SetObjectWord(her, SelunVar::mo_CombatTarget, plat::PtrToWord(target));
  ActorList_RemoveActor(hub_, 2, stranger);
  EXPECT_EQ(MOD_GetObjectWord(her, SelunVar::mo_CombatTarget), W(target));
  MOD_SetObjectWord(her, SelunVar::mo_CombatTarget, plat::PtrToWord(stranger));
  calls_.Clear();
  ActorList_RemoveActor(hub_, 2, stranger);
  EXPECT_EQ(Reports(), Strings{"AIC_ReportError The actor was not found inside the available actor"});
  EXPECT_EQ(MOD_GetObjectWord(her, SelunVar::mo_CombatTarget), 0u);
  EXPECT_TRUE(calls_.Named("ActorList_ResetWave").empty());
  calls_.Clear();
  I(ACTORLIST_C_WaveState) = 2;
  ActorList_RemoveActor(hub_, 2, target);
  EXPECT_EQ(Reports(), Strings{"AIC_ReportError REMOVING " + S(target)});
  EXPECT_EQ(LayoutTarget(0), 0u);
  EXPECT_EQ(*reinterpret_cast<u32*>(MOD_Element1D(AI_C_TypeRow_Int, Base() + ACTORLIST_C_Targets, 0)), 0u);
  EXPECT_EQ(I(ACTORLIST_C_WaveState), 0);
  EXPECT_EQ(I(ACTORLIST_C_WaveSlot), -1);
}

// The initialisation: the manager's presence flag in the game-state
// object's variables is not bound here; the registry, layout, leases and
// tokens are cleared and each target gets the tokens per target.
TEST_F(Hub, InitialisationClearsTheLayoutAndTheTokens) {
  OBJ_tdst_GameObject* x = Of(kFirst);
  for (i32 t = 0; t < 2; ++t) {
    LayoutTarget(t) = W(x);
    Count(t) = 3;
    for (i32 s = 0; s < 5; ++s) {
      Holder(s, t) = W(x);
      *reinterpret_cast<float*>(MOD_Element3D(AI_C_TypeRow_Float, Base() + 368, s, 0, t)) = 5.0f;
    }
    for (i32 k = 0; k < 4; ++k) Token(k, t) = 3.0f;
    I(ACTORLIST_C_TokenFree + 4 * static_cast<u32>(t)) = 1;
  }
  I(ACTORLIST_C_TokensPerTarget) = 3;
  I(ACTORLIST_C_ForceUpdate) = 0;
  i32 added = 0;
  ActorList_AddActor(hub_, x, 2, &added);
  ActorList_AddActor(hub_, x, 1, &added);
  ASSERT_EQ(*reinterpret_cast<u32*>(MOD_Element1D(AI_C_TypeRow_Int, Base() + ACTORLIST_C_Targets, 0)), W(x));
  matrixlayout::Vars rays(Base());
  for (i32 t = 0; t < 2; ++t)
    for (i32 s = 0; s < 5; ++s)
      for (i32 r = 0; r < 2; ++r) {
        rays.RayHit(r, s, t) = 1;
        rays.RayNormal(r, s, t) = V{1, 2, 3};
        rays.RayPoint(r, s, t) = V{4, 5, 6};
      }
  {
    MOD_ProcFrame frame(hub_);
    ActorList_Init();
  }
  // The layout's extra objects and vectors (its probe rays) are cleared.
  for (i32 t = 0; t < 2; ++t)
    for (i32 s = 0; s < 5; ++s)
      for (i32 r = 0; r < 2; ++r) {
        EXPECT_EQ(rays.RayHit(r, s, t), 0);
        EXPECT_EQ(rays.RayNormal(r, s, t).z, 0.0f);
        EXPECT_EQ(rays.RayPoint(r, s, t).x, 0.0f);
      }
  for (i32 t = 0; t < 2; ++t) {
    EXPECT_EQ(LayoutTarget(t), 0u);
    EXPECT_EQ(Count(t), 0);
    for (i32 s = 0; s < 5; ++s) {
      EXPECT_EQ(Holder(s, t), 0u);
      EXPECT_EQ(*reinterpret_cast<float*>(MOD_Element3D(AI_C_TypeRow_Float, Base() + 368, s, 0, t)), 0.0f);
    }
    for (i32 k = 0; k < 4; ++k) EXPECT_EQ(Token(k, t), 0.0f);
    EXPECT_EQ(I(ACTORLIST_C_TokenMax + 4 * static_cast<u32>(t)), 3);
    EXPECT_EQ(I(ACTORLIST_C_TokenFree + 4 * static_cast<u32>(t)), 0);
  }
  EXPECT_EQ(I(ACTORLIST_C_ForceUpdate), 1);
  // The registry is empty again.
  for (u32 at : {ACTORLIST_C_Targets, MATRIXLAYOUT_C_Actors})
    EXPECT_EQ(*reinterpret_cast<u32*>(MOD_Element1D(AI_C_TypeRow_Int, Base() + at, 0)), 0u) << at;
  EXPECT_EQ(I(MATRIXLAYOUT_C_ExcludedActor), static_cast<i32>(W(hub_)));
  EXPECT_TRUE(Reports().empty());  // run on the manager's own object
}

// The enemies' settings, copied out as stored.
TEST_F(Hub, EnemySettingsAreCopiedOut) {
  I(1028) = 11;
  I(1180) = 12;
  I(1192) = 13;
  F(1176) = 2.5f;
  *reinterpret_cast<V*>(Base() + 940) = V{1, 2, 3};
  *reinterpret_cast<V*>(Base() + 792) = V{4, 5, 6};
  struct Case {
    void (*get)(OBJ_tdst_GameObject*, i32*);
    i32 want;
  };
  for (const Case c : {Case{ActorList_GetSettingA, 12}, Case{ActorList_GetSettingB, 13},
                       Case{ActorList_GetSettingC, 11}}) {
    i32 out = -1;
    c.get(hub_, &out);
    EXPECT_EQ(out, c.want);
  }
  float d = 0.0f;
  ActorList_GetEngageDistance(hub_, &d);
  EXPECT_EQ(d, 2.5f);
  V a{}, b{};
  ActorList_GetOffsetA(hub_, &a);
  ActorList_GetOffsetB(hub_, &b);
  EXPECT_EQ(a.z, 3.0f);
  EXPECT_EQ(b.x, 4.0f);
}

// Only attackers of the two enemy models are asked whether they fight, each
// through its own model; an inactive one is not asked.
TEST_F(Hub, OnlyEnemyAttackersAreAskedWhetherTheyFight) {
  OBJ_tdst_GameObject* allied = Of(kAllied);
  OBJ_tdst_GameObject* resting = Of(kFirst);
  resting->ul_StatusFlags &= ~modtest::kActiveInWorld;
  OBJ_tdst_GameObject* enemy = Of(kFirst);
  for (OBJ_tdst_GameObject* o : {allied, resting, enemy}) {
    i32 out = 0;
    ActorList_AddActor(hub_, o, 1, &out);
  }
  for (OBJ_tdst_GameObject* o : {resting, enemy}) SetFighting(o, true);
  calls_.Clear();
  i32 fighting = 0;
  ActorList_IsAnyAttackerFighting(hub_, &fighting);
  EXPECT_EQ(fighting, 1);
  EXPECT_EQ(calls_.Named("SandMan_fn_MayApproachTarget"), Strings{"SandMan_fn_MayApproachTarget " + S(enemy)});
  // A dead soldier does not fight.
  SetFighting(enemy, false);
  ActorList_IsAnyAttackerFighting(hub_, &fighting);
  EXPECT_EQ(fighting, 0);
  EXPECT_TRUE(calls_.Named("SecondEnemy_IsFighting").empty());
}

// The layout pass turns the layouts of the served targets only: one per
// actor slot that exists.
TEST_F(Hub, TheLayoutPassServesOneTargetPerActorSlot) {
  LayoutTarget(0) = W(Of(kFirst));
  LayoutTarget(1) = W(Of(kFirst));
  TurnRate(0) = TurnRate(1) = 0.5f;
  // Attackers of the first enemy model get their grid cells back for the
  // pass and blocked again after it; other attackers are left alone.
  OBJ_tdst_GameObject* soldier = Of(kFirst);
  OBJ_tdst_GameObject* ally = Of(kAllied);
  i32 added = 0;
  ActorList_AddActor(hub_, soldier, 1, &added);
  ActorList_AddActor(hub_, ally, 1, &added);
  ActorList_AddLiveActors(hub_, 1);
  calls_.Clear();
  Frame();
  Strings cells;
  for (const std::string& c : calls_.calls)
    if (c.rfind("SandMan_fn_ReleaseCell", 0) == 0 || c.rfind("SandMan_fn_MarkCell", 0) == 0) cells.push_back(c);
  EXPECT_EQ(cells, (Strings{"SandMan_fn_ReleaseCell " + S(soldier), "SandMan_fn_MarkCell " + S(soldier)}));
  EXPECT_GT(Angle(0), 0.0f);
  EXPECT_EQ(Angle(1), 0.0f);
  AI_EvalFunc_AISetActorSlot_C(Of(kAllied), 1);
  Frame();
  EXPECT_GT(Angle(1), 0.0f);
}

// ---------------------------------------------------------------------------
// Live count

TEST_F(Hub, LiveCountBelowZeroIsReportedAndKept) {
  ActorList_AddLiveActors(hub_, 2);
  I(ACTORLIST_C_ForceUpdate) = 0;
  ActorList_RemoveLiveActors(hub_, 2);
  EXPECT_EQ(I(ACTORLIST_C_ForceUpdate), 1);
  EXPECT_TRUE(Reports().empty());
  ActorList_RemoveLiveActors(hub_, 1);
  EXPECT_EQ(I(ACTORLIST_C_LiveActors), -1);
  EXPECT_EQ(Reports().size(), 1u);
  ActorList_AddLiveActors(hub_, 1001);
  EXPECT_EQ(Reports().back(), "AIC_ReportError AI Error: Too much actor. Call is Probably looping");
  EXPECT_EQ(I(ACTORLIST_C_LiveActors), 1000);
}

// ---------------------------------------------------------------------------
// Combat orders

// Each builder: id 2048, its kind, made now; the kinds 2 and 3 name their
// object in the message's object word (the sender left empty), the kind-1
// order has it as its sender beside its two vectors; kind 7 names none.
TEST_F(Hub, CombatOrdersNameTheirObject) {
  OBJ_tdst_GameObject* o = Loose();
  const V a{1, 2, 3}, b{4, 5, 6};
  struct Case {
    i32 kind;
    bool asSender, asObject;
  };
  for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, true}, Case{7, false, false}}) {
    SCOPED_TRACE(c.kind);
    AI_tdst_Message m;
    std::memset(static_cast<void*>(&m), 0x5A, sizeof m);
    switch (c.kind) {
      case 1: ActorList_MakeOrderPosition(hub_, &m, &a, &b, o); break;
      case 2: ActorList_BuildOrderMessage2(hub_, &m, o); break;
      case 3: ActorList_BuildOrderMessage3(hub_, &m, o); break;
      default: ActorList_MakeOrderPlain(hub_, &m); break;
    }
    EXPECT_EQ(m.i_Id, 2048);
    EXPECT_EQ(m.i_Type, c.kind);
    EXPECT_EQ(m.f_Float1, ENG_gf_GameTime);
    EXPECT_EQ(m.pst_Sender.get(), c.asSender ? o : nullptr);
    EXPECT_EQ(m.pst_Object.get(), c.asObject ? o : nullptr);
    EXPECT_EQ(m.st_Vector1.z, c.kind == 1 ? 3.0f : 0.0f);
    EXPECT_EQ(m.st_Vector2.z, c.kind == 1 ? 6.0f : 0.0f);
  }
}

// ---------------------------------------------------------------------------
// Combat music

class HubMusic : public Hub {
 protected:
  void SetUp() override {
    Hub::SetUp();
    enemy_ = Of(kFirst);
    i32 out = 0;
    ActorList_AddActor(hub_, enemy_, 1, &out);
    ActorList_AddLiveActors(hub_, 1);
    Fighting(true);
  }
  void Fighting(bool on) { SetFighting(enemy_, on); }
  // Frames until the music changes (at most `limit`); the time it changed.
  float RunUntilMusic(i32 limit = 200) {
    const size_t before = Music().size();
    for (i32 i = 0; i < limit; ++i) {
      Frame();
      if (Music().size() != before) return ENG_gf_GameTime;
    }
    return -1.0f;
  }
  OBJ_tdst_GameObject* enemy_ = nullptr;
};

TEST_F(HubMusic, CombatStartsWithSlot3AndEndsTenQuietSecondsLater) {
  struct Case {
    const char* name;
    float fightFor;    // seconds of fighting after the start
    i32 heldFrames;    // frames of quiet while the Global object holds the world
    float quietSince;  // a quiet period set as started this long before the start (0: none)
    float endsAfter;   // seconds from the start
  };
  const Case cases[] = {
      // Quiet from the first frame without a fighter.
      {"long fight", 4.0f, 0, 0.0f, 4.25f + 10.0f},
      {"short fight", 0.0f, 0, 0.0f, 0.25f + 10.0f},
      // The first held frame starts the quiet period; the other seven move it.
      {"held world", 4.0f, 8, 0.0f, 4.25f + 10.0f + 7 * 0.25f},
      // Never before 10 s after the start.
      {"old quiet period", 0.0f, 0, 30.0f, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fighting(true);
    calls_.Clear();
    const float start = RunUntilMusic();
    ASSERT_EQ(Music(), Strings{"ActorList music 3"});
    EXPECT_EQ(I(ACTORLIST_C_InCombat), 1);
    i32 value = 0;
    ActorList_GetValue(hub_, &value);
    EXPECT_EQ(value, 1);
    if (c.quietSince != 0.0f) F(ACTORLIST_C_QuietTime) = start - c.quietSince;
    while (ENG_gf_GameTime < start + c.fightFor) Frame();
    Fighting(false);
    HoldWorld(1);
    for (i32 i = 0; i < c.heldFrames; ++i) Frame();
    HoldWorld(0);
    const float end = RunUntilMusic();
    EXPECT_EQ(Music(), (Strings{"ActorList music 3", "ActorList music 0"}));
    EXPECT_FLOAT_EQ(end - start, c.endsAfter);
    EXPECT_EQ(I(ACTORLIST_C_InCombat), 0);
  }
}

// The hub's combat music reaches the game's music manager and sound: the
// combat slot's event plays over the level's music, and the quiet end
// switches the manager back to the level's slot.
TEST_F(HubMusic, CombatMusicPlaysThroughTheMusicManager) {
  StartSound();
  CMusicManager::GetInstance()->Reset();
  ASSERT_NE(AI_EvalFunc_SNDMusicSetTrack_C(0, smalltest::kSoundA), -1);  // the level's music starts
  AI_EvalFunc_SNDMusicSetTrack_C(3, smalltest::kSoundC);
  AI_EvalFunc_SNDMusicSetTrack_C(4, smalltest::kSoundD);
  EXPECT_EQ(Played(), Strings{"1/0"});
  auto slot = [] {
    i32 s = -1, id = -1;
    CMusicManager::GetInstance()->GetCurrentMusic(&s, &id);
    return s;
  };
  ASSERT_EQ(slot(), 0);
  ASSERT_GT(RunUntilMusic(), 0.0f);
  EXPECT_EQ(Music(), Strings{"ActorList music 3"});
  EXPECT_EQ(slot(), 3);
  EXPECT_EQ(Played(), Strings{"3/0"});
  Fighting(false);
  ASSERT_GT(RunUntilMusic(), 0.0f);
  EXPECT_EQ(Music(), (Strings{"ActorList music 3", "ActorList music 0"}));
  EXPECT_EQ(slot(), 0);
  CMusicManager::GetInstance()->Reset();
}

TEST_F(HubMusic, NoCombatWhileTheWorldIsHeldOrNothingLives) {
  HoldWorld(1);
  for (i32 i = 0; i < 20; ++i) Frame();
  HoldWorld(0);
  ActorList_RemoveLiveActors(hub_, 1);
  for (i32 i = 0; i < 20; ++i) Frame();
  EXPECT_TRUE(Music().empty());
  ActorList_AddLiveActors(hub_, 1);
  Frame();
  EXPECT_EQ(Music(), Strings{"ActorList music 3"});
}

TEST_F(HubMusic, RequestedEndsAndHeroEnd) {
  Frame();
  ActorList_RequestCombatEnd(hub_);
  Frame();
  EXPECT_EQ(Music(), (Strings{"ActorList music 3", "ActorList music 4"}));
  calls_.Clear();
  Frame();
  ASSERT_EQ(Music(), Strings{"ActorList music 3"});
  i32 ended = -1;
  ActorList_ApplyHeroCombatEnd(hub_, &ended);
  EXPECT_EQ(ended, 0);  // no request yet
  ActorList_RequestHeroCombatEnd(hub_);
  // The request waits for the hero: no quiet end meanwhile.
  Fighting(false);
  for (i32 i = 0; i < 80; ++i) Frame();
  EXPECT_EQ(Music(), Strings{"ActorList music 3"});
  ActorList_ApplyHeroCombatEnd(hub_, &ended);
  EXPECT_EQ(ended, 1);
  ActorList_ApplyHeroCombatEnd(hub_, &ended);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(Music(), (Strings{"ActorList music 3", "ActorList music 5"}));
}

TEST_F(Hub, ResyncChangesTheMusicOnlyWhenTheStatesDiffer) {
  struct Case {
    i32 inCombat, wanted;
    Strings music;
  };
  const Case cases[] = {{0, 0, {}}, {1, 1, {}}, {0, 1, {"ActorList music 3"}}, {1, 0, {"ActorList music 0"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inCombat << " " << c.wanted);
    calls_.Clear();
    I(ACTORLIST_C_InCombat) = c.inCombat;
    I(ACTORLIST_C_CombatWanted) = c.wanted;
    I(ACTORLIST_C_EndRequest) = 1;
    Priority(1, 0) = 7;
    Attacking(1, 1) = 1;
    AttackTime(2, 1) = 3.0f;
    {
      MOD_ProcFrame frame(hub_);
      ActorList_Resync();
    }
    EXPECT_EQ(Music(), c.music);
    EXPECT_EQ(I(ACTORLIST_C_InCombat), c.wanted);
    EXPECT_EQ(I(ACTORLIST_C_EndRequest), c.music.empty() ? 1 : 0);
    EXPECT_EQ(Priority(1, 0), 0);
    EXPECT_EQ(Attacking(1, 1), 0);
    EXPECT_EQ(AttackTime(2, 1), 0.0f);
    EXPECT_EQ(I(ACTORLIST_C_ForceUpdate), 1);
  }
}

// ---------------------------------------------------------------------------
// Tokens

TEST_F(Hub, TokensAreCountedOverBothTargets) {
  OBJ_tdst_GameObject* a = Of(kFirst);
  OBJ_tdst_GameObject* b = Of(kFirst);
  LayoutTarget(0) = W(a);
  LayoutTarget(1) = W(b);
  struct Case {
    i32 liveOnFirst, maxFirst, maxSecond, freeFirst, freeSecond;
  };
  const Case cases[] = {{2, 4, 2, 1, 0}, {2, 4, 3, 1, 1}, {1, 4, 2, 1, 1}, {0, 1, 1, 1, 1}, {2, 2, 4, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.liveOnFirst << " " << c.maxFirst << " " << c.maxSecond);
    for (i32 k = 0; k < 4; ++k) Token(k, 0) = Token(k, 1) = 0.0f;
    for (i32 k = 0; k < c.liveOnFirst; ++k) Token(k, 0) = ENG_gf_GameTime;
    I(ACTORLIST_C_TokenMax) = c.maxFirst;
    I(ACTORLIST_C_TokenMax + 4) = c.maxSecond;
    ActorList_UpdateTokens(hub_);
    EXPECT_EQ(I(ACTORLIST_C_TokenFree), c.freeFirst);
    EXPECT_EQ(I(ACTORLIST_C_TokenFree + 4), c.freeSecond);
  }
}

TEST_F(Hub, TokenDurationSettlesAndBlockedTokensFreeOnTime) {
  OBJ_tdst_GameObject* a = Of(kFirst);
  LayoutTarget(0) = W(a);
  ENG_gf_GameTime = 10.0f;
  for (i32 i = 0; i < 40; ++i) {
    ActorList_UpdateTokens(hub_);
    EXPECT_EQ(F(ACTORLIST_C_TokenDuration), 1.75f);
  }
  ActorList_BlockTokens(hub_, a, 3.0f);
  for (const float t : {10.0f, 12.0f, 12.75f, 12.999f}) {
    ENG_gf_GameTime = t;
    ActorList_UpdateTokens(hub_);
    for (i32 k = 0; k < 4; ++k) EXPECT_NE(Token(k, 0), 0.0f) << t;
  }
  ENG_gf_GameTime = 13.0f;
  ActorList_UpdateTokens(hub_);
  for (i32 k = 0; k < 4; ++k) EXPECT_EQ(Token(k, 0), 0.0f);
  // Taking one: the first free token, the target's flag by its place.
  I(ACTORLIST_C_TokenMax) = 2;
  ActorList_TakeToken(hub_, a, 0.5f);
  EXPECT_EQ(Token(0, 0), 13.5f);
  EXPECT_EQ(I(ACTORLIST_C_TokenFree), 1);
  ActorList_TakeToken(hub_, a, 0.5f);
  EXPECT_EQ(I(ACTORLIST_C_TokenFree), 0);
  ActorList_TakeToken(hub_, Of(kFirst), 0.5f);
  EXPECT_EQ(Reports().back(), "AIC_ReportError Invalid actor. Not found in MAtrixLayout");
}

// ---------------------------------------------------------------------------
// Attack permission

TEST_F(Hub, OnlyTheFirstOfTheHighestAttackingHoldersIsGranted) {
  OBJ_tdst_GameObject* target = Of(kFirst);
  LayoutTarget(0) = W(target);
  OBJ_tdst_GameObject* h[] = {Of(kFirst), Of(kFirst), Of(kFirst), Of(kFirst)};
  Hold(0, {h[0], h[1], h[2], h[3], hub_});
  I(MATRIXLAYOUT_C_ExcludedActor) = W(hub_);
  const i32 priorities[] = {1, 2, 2, 9};
  for (i32 s = 0; s < 4; ++s) {
    Priority(s, 0) = priorities[s];
    Attacking(s, 0) = s < 3 ? 1 : 0;  // the fourth does not attack
  }
  Priority(4, 0) = 5;  // the placeholder's, cleared by a grant
  I(ACTORLIST_C_TokenFree) = 1;
  i32 out = -1;
  for (i32 s : {0, 2, 3}) {
    ActorList_GrantAttack(hub_, &out, h[s], target);
    EXPECT_EQ(out, 0) << s;
  }
  I(ACTORLIST_C_TokenFree) = 0;
  ActorList_GrantAttack(hub_, &out, h[1], target);
  EXPECT_EQ(out, 0);
  I(ACTORLIST_C_TokenFree) = 1;
  plat::SRand(1);
  ActorList_GrantAttack(hub_, &out, h[1], target);
  EXPECT_EQ(out, 1);
  plat::SRand(1);
  const i32 before[] = {1, 0, 2, 9};
  for (i32 s = 0; s < 4; ++s) {
    const i32 gain = AI_EvalFunc_MATHRandInt_C(3, 5);
    EXPECT_EQ(Priority(s, 0), before[s] + gain) << s;
    EXPECT_TRUE(Priority(s, 0) - before[s] == 3 || Priority(s, 0) - before[s] == 4);
  }
  EXPECT_EQ(Priority(4, 0), 0);  // the placeholder
  ActorList_GrantAttack(hub_, &out, h[1], Of(kFirst));
  EXPECT_EQ(out, 0);
  EXPECT_EQ(Reports().back(), "AIC_ReportError Invalid actor. Not found in MAtrixLayout");
}

TEST_F(Hub, LayoutFullOnlyForNewcomers) {
  OBJ_tdst_GameObject* a = Of(kFirst);
  OBJ_tdst_GameObject* b = Of(kFirst);
  OBJ_tdst_GameObject* newcomer = Of(kFirst);
  Hold(0, {a, b});
  struct Case {
    i32 target, layout;
    OBJ_tdst_GameObject* actor;
    i32 full;
    const char* report;
  };
  const Case cases[] = {{0, 0, newcomer, 1, nullptr},
                        {0, 0, a, 0, nullptr},
                        {1, 0, newcomer, 1, nullptr},  // no slot in use there
                        {2, 0, newcomer, 0, "Invalid Actor index"},
                        {-1, 0, newcomer, 0, "Invalid Actor index"},
                        {0, 1, newcomer, 0, "Invalid Layout index"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target << " " << c.layout);
    calls_.Clear();
    i32 out = -1;
    LayoutMatrix_IsFull(hub_, &out, c.target, c.layout, c.actor);
    EXPECT_EQ(out, c.full);
    EXPECT_EQ(Reports(), c.report ? Strings{std::string("AIC_ReportError ") + c.report} : Strings{});
  }
  Holder(1, 0) = 0;
  i32 out = -1;
  LayoutMatrix_IsFull(hub_, &out, 0, 0, newcomer);
  EXPECT_EQ(out, 0);
}

// ---------------------------------------------------------------------------
// Selection

TEST_F(Hub, SelectionKeepsLiveTargetsAndTakesTheNearest) {
  OBJ_tdst_GameObject* nearDead = Of(kSecond, {1, 0, 0});
  OBJ_tdst_GameObject* farLive = Of(kSecond, {5, 0, 0});
  LayoutTarget(0) = W(nearDead);
  LayoutTarget(1) = W(farLive);
  auto life = [](OBJ_tdst_GameObject* o, float f) {
    MOD_SetFloat(o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), SandBirdVar::f_Life, f);
  };
  life(nearDead, 0.0f);
  life(farLive, 30.0f);
  const V point{0, 0, 0}, dir{1, 0, 0};
  struct Case {
    i32 flags;
    OBJ_tdst_GameObject* want;
  };
  // 0x1: only targets within the direction's length of the point.
  const Case cases[] = {{0x8 | 0x20, farLive}, {0x20, nearDead},        {0x40, farLive},
                        {0x10 | 0x20, nearDead}, {0x1 | 0x40, nearDead}};
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* out = nullptr;
    ActorList_SelectTarget(hub_, &out, 1, Of(kFirst), &point, &dir, 0.0f, 0.0f, 0.0f, c.flags);
    EXPECT_EQ(out, c.want) << c.flags;
  }
  life(farLive, 0.4f);  // rounds to 0
  OBJ_tdst_GameObject* out = heroObject_;
  ActorList_SelectTarget(hub_, &out, 1, Of(kFirst), &point, &dir, 0.0f, 0.0f, 0.0f, 0x8 | 0x20);
  EXPECT_EQ(out, nullptr);
}

// A holder of a slot around the target is marked attacking (its attack
// time reset, the target's token free); an actor without a slot is not.
TEST_F(Hub, SlotAttackingAndCrowdRatio) {
  OBJ_tdst_GameObject* target = Of(kFirst);
  OBJ_tdst_GameObject* a = Of(kFirst);
  OBJ_tdst_GameObject* b = Of(kFirst);
  OBJ_tdst_GameObject* stranger = Of(kFirst);
  LayoutTarget(0) = W(target);
  Hold(0, {a, b});
  AttackTime(1, 0) = 5.0f;
  ActorList_SetSlotAttacking(hub_, stranger, target);
  EXPECT_EQ(Attacking(0, 0) + Attacking(1, 0), 0);
  EXPECT_EQ(I(ACTORLIST_C_TokenFree), 0);
  ActorList_SetSlotAttacking(hub_, b, target);
  EXPECT_EQ(Attacking(0, 0), 0);
  EXPECT_EQ(Attacking(1, 0), 1);
  EXPECT_EQ(AttackTime(1, 0), 0.0f);
  EXPECT_EQ(I(ACTORLIST_C_TokenFree), 1);
  // Nobody near the target: no crowd, never below 0 for the actions that
  // take half a share off.
  for (i32 action : {0, 220, 230}) {
    float ratio = -1.0f;
    ActorList_GetCrowdRatio(hub_, &ratio, target, action);
    EXPECT_EQ(ratio, 0.0f) << action;
  }
}

// A layout is complete when every one of its slots is held; the special
// actor's as soon as one is; targets past the two entries answer 255.
TEST_F(Hub, LayoutCompleteness) {
  OBJ_tdst_GameObject* special = Of(kAllied);
  AI_EvalFunc_AISetActorSlot_C(special, 1);
  LayoutTarget(0) = W(heroObject_);
  LayoutTarget(1) = W(special);
  I(MATRIXLAYOUT_C_SlotsPerLayout) = 3;
  struct Case {
    i32 target, held, layout, want;
  };
  const Case cases[] = {{0, 3, 0, 1}, {0, 2, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 1}, {1, 0, 0, 0}, {2, 3, 0, 255},
                        {0, 3, -1, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target << " " << c.held << " " << c.layout);
    std::vector<OBJ_tdst_GameObject*> holders;
    for (i32 i = 0; i < 3; ++i) holders.push_back(i < c.held ? Of(kFirst) : nullptr);
    for (i32 t = 0; t < 2; ++t) Hold(t, holders);
    i32 out = -1;
    MatrixLayout_IsLayoutComplete(hub_, &out, c.target, c.layout);
    EXPECT_EQ(out, c.want);
  }
}

// Slots whose lease is 5 s old are freed on both targets, except the
// running object's; the wave starts over only when one was freed.
TEST_F(Hub, StaleSlotsAreFreed) {
  OBJ_tdst_GameObject* a = Of(kFirst);
  OBJ_tdst_GameObject* b = Of(kFirst);
  Hold(0, {a, hub_});
  Hold(1, {b});
  float* lease[] = {reinterpret_cast<float*>(MOD_Element3D(AI_C_TypeRow_Float, Base() + 368, 0, 0, 0)),
                    reinterpret_cast<float*>(MOD_Element3D(AI_C_TypeRow_Float, Base() + 368, 1, 0, 0)),
                    reinterpret_cast<float*>(MOD_Element3D(AI_C_TypeRow_Float, Base() + 368, 0, 0, 1))};
  for (float* l : lease) *l = 100.0f;
  Priority(0, 1) = 4;
  I(ACTORLIST_C_WaveState) = 2;
  ENG_gf_GameTime = 104.0f;
  {
    MOD_ProcFrame frame(hub_);
    ActorList_FreeStaleSlots(hub_);
  }
  EXPECT_EQ(Holder(0, 0), W(a));
  EXPECT_EQ(I(ACTORLIST_C_WaveState), 2);
  ENG_gf_GameTime = 105.0f;
  {
    MOD_ProcFrame frame(hub_);
    ActorList_FreeStaleSlots(hub_);
  }
  EXPECT_EQ(Holder(0, 0), 0u);
  EXPECT_EQ(Holder(0, 1), 0u);
  EXPECT_EQ(Priority(0, 1), 0);
  EXPECT_EQ(Holder(1, 0), W(hub_));  // the running object's own
  EXPECT_EQ(I(ACTORLIST_C_WaveState), 0);
}

// Mode 2: the attacker nearest to the point moved by the direction.
TEST_F(Hub, SelectionOfTheNearestAttacker) {
  OBJ_tdst_GameObject* west = Of(kFirst, {-4, 0, 0});
  OBJ_tdst_GameObject* east = Of(kFirst, {4, 0, 0});
  i32 added = 0;
  ActorList_AddActor(hub_, west, 1, &added);
  ActorList_AddActor(hub_, east, 1, &added);
  const V point{0, 0, 0};
  for (const auto& [dir, want] : {std::pair{V{3, 0, 0}, east}, std::pair{V{-3, 0, 0}, west}}) {
    OBJ_tdst_GameObject* out = nullptr;
    ActorList_SelectTarget(hub_, &out, 2, Of(kFirst), &point, &dir, 0.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(out, want);
  }
}

// A layout target's mark time: 2 s after the mark it has elapsed, for
// either target; an actor that is not a layout target has none.
TEST_F(Hub, TargetMarkTimeElapsesAfterTwoSeconds) {
  OBJ_tdst_GameObject* t0 = Of(kFirst);
  OBJ_tdst_GameObject* t1 = Of(kFirst);
  LayoutTarget(0) = W(t0);
  LayoutTarget(1) = W(t1);
  for (OBJ_tdst_GameObject* t : {t0, t1}) {
    SCOPED_TRACE(W(t));
    ENG_gf_GameTime = 100.0f;
    ActorList_MarkTargetTime(hub_, t);
    struct Case {
      float now;
      i32 elapsed;
    };
    for (const Case c : {Case{101.5f, 0}, Case{102.0f, 1}}) {
      ENG_gf_GameTime = c.now;
      i32 out = -1;
      ActorList_TargetTimeElapsed(hub_, &out, t);
      EXPECT_EQ(out, c.elapsed) << c.now;
    }
    // Marked again: not elapsed.
    ActorList_MarkTargetTime(hub_, t);
    i32 out = -1;
    ActorList_TargetTimeElapsed(hub_, &out, t);
    EXPECT_EQ(out, 0);
  }
  i32 out = -1;
  ActorList_TargetTimeElapsed(hub_, &out, Of(kFirst));
  EXPECT_EQ(out, 0);
}

// The attack counts of both targets and the first attack's time go back
// to 0.
TEST_F(Hub, AttackCountsResetForBothTargets) {
  OBJ_tdst_GameObject* t0 = Of(kFirst);
  OBJ_tdst_GameObject* t1 = Of(kFirst);
  LayoutTarget(0) = W(t0);
  LayoutTarget(1) = W(t1);
  ActorList_CountAttack(hub_, t0);
  ActorList_CountAttack(hub_, t1);
  EXPECT_EQ(I(ACTORLIST_C_AttackCount), 1);
  EXPECT_EQ(I(ACTORLIST_C_AttackCount + 4), 1);
  EXPECT_EQ(F(ACTORLIST_C_FirstAttackTime), ENG_gf_GameTime);
  ActorList_ResetAttackCounts(hub_);
  EXPECT_EQ(I(ACTORLIST_C_AttackCount), 0);
  EXPECT_EQ(I(ACTORLIST_C_AttackCount + 4), 0);
  EXPECT_EQ(F(ACTORLIST_C_FirstAttackTime), 0.0f);
}

// A sight ray from the asking actor's aim point toward each target, as long
// as the target's distance from the point: 0x2 keeps the targets it meets
// first, 0x80 the ones it meets something else before.
TEST_F(Hub, SelectionBySightRays) {
  WOR_tdst_World* saved = WOR_gpst_CurrentWorld;
  WOR_gpst_CurrentWorld = World();
  // Targets that rays meet (boxes) of the second enemy model: they are
  // aimed at their own position.
  auto solid = [&](V at) {
    OBJ_tdst_GameObject* o = HeroWorld::Box(V{-0.5f, -0.5f, -1.0f}, V{0.5f, 0.5f, 1.0f});
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
    o->pst_Behaviour->pst_AIInstance = OwnInstance(InstanceKey(4));
    OBJ_pst_GetAbsoluteMatrix(o)->T = at;
    return o;
  };
  OBJ_tdst_GameObject* asking = Of(kSecond, {0, 0, 0});
  OBJ_tdst_GameObject* nearer = solid({3, 0, 0});
  OBJ_tdst_GameObject* behind = solid({6, 0, 0});
  LayoutTarget(0) = W(nearer);
  LayoutTarget(1) = W(behind);
  const V point{0, 0, 0}, dir{1, 0, 0};
  struct Case {
    i32 flags;
    OBJ_tdst_GameObject* want;
  };
  const Case cases[] = {{0x40, behind}, {0x2 | 0x40, nearer}, {0x80 | 0x20, behind}, {0x80 | 0x2 | 0x40, nearer}};
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* out = nullptr;
    ActorList_SelectTarget(hub_, &out, 1, asking, &point, &dir, 0.0f, 0.0f, 0.0f, c.flags);
    EXPECT_EQ(out, c.want) << c.flags;
  }
  // Nothing between them: the ray meets the farther one first.
  OBJ_pst_GetAbsoluteMatrix(nearer)->T = V{3, 5, 0};
  OBJ_tdst_GameObject* out = nullptr;
  ActorList_SelectTarget(hub_, &out, 1, asking, &point, &dir, 0.0f, 0.0f, 0.0f, 0x2 | 0x40);
  EXPECT_EQ(out, behind);
  WOR_gpst_CurrentWorld = saved;
}

// ---------------------------------------------------------------------------
// Waves

class HubWave : public Hub {
 protected:
  void SetUp() override {
    Hub::SetUp();
    LayoutTarget(0) = W(heroObject_);
    I(MATRIXLAYOUT_C_SlotsPerLayout) = 5;
    I(MATRIXLAYOUT_C_ExcludedActor) = W(hub_);
  }
  void Step() { ActorList_UpdateWaveAttack(hub_); }
  // A soldier in a special state that has retreated past its limit (so it
  // may lead and is ready for an ordered attack), with one attack, action
  // 30, in its table.
  OBJ_tdst_GameObject* Soldier(V at) {
    OBJ_tdst_GameObject* o = Of(kFirst, at);
    SetSoldier(o, SandManVar::i_SpecialState, 1);
    SetSoldier(o, SandManVar::i_RetreatCount, 2);
    SetSoldier(o, SandManVar::i_RetreatLimit, 1);
    SetSoldier(o, SandManVar::i_AttackCount, 1);
    SetSoldier(o, SandManVar::a_AttackActions + 4, 30);
    SetSoldier(o, SandManVar::i_LastAttack, -1);
    SandMan_fn_RegisterActionWord(o, 0x05030000 | 30);
    return o;
  }
  static u8* SoldierVars(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  static void SetSoldier(OBJ_tdst_GameObject* o, u32 at, i32 value) { MOD_SetInt(SoldierVars(o), at, value); }
  static i32 SoldierInt(OBJ_tdst_GameObject* o, u32 at) { return MOD_GetInt(SoldierVars(o), at); }
  OBJ_tdst_GameObject* HolderObject(i32 s) { return MOD_Object(Holder(s, 0)); }
};

TEST_F(HubWave, StartsOnlyWithAFullLayoutNearTheHero) {
  struct Case {
    i32 near;
    i32 state;
  };
  for (const Case c : {Case{4, 0}, Case{5, 1}}) {
    std::vector<OBJ_tdst_GameObject*> holders;
    for (i32 i = 0; i < 5; ++i) holders.push_back(Soldier({i < c.near ? 1.0f : 9.0f, 0, 0}));
    Hold(0, holders);
    I(ACTORLIST_C_WaveState) = 0;
    Step();
    EXPECT_EQ(I(ACTORLIST_C_WaveState), c.state) << c.near;
  }
  // One soldier not ready (its retreats only at the limit) holds the wave.
  std::vector<OBJ_tdst_GameObject*> holders;
  for (i32 i = 0; i < 5; ++i) holders.push_back(Soldier({1, 0, 0}));
  SetSoldier(holders[3], SandManVar::i_RetreatCount, 1);
  Hold(0, holders);
  I(ACTORLIST_C_WaveState) = 0;
  Step();
  EXPECT_EQ(I(ACTORLIST_C_WaveState), 0);
  // Nor does a wave start without a soldier that may lead.
  for (OBJ_tdst_GameObject* o : holders) SetSoldier(o, SandManVar::i_RetreatLimit, 3);
  SetSoldier(holders[3], SandManVar::i_RetreatCount, 2);
  Step();
  EXPECT_EQ(I(ACTORLIST_C_WaveState), 0);
}

// Five soldiers round the hero: the leader is chosen, and each soldier in
// turn after it is made to prepare and strike (its ordered attack reset,
// then started with the strike flag); the wave waits while the strike goes
// on, goes on when the striker ended its attack unhit and left the world,
// ends when it stays or was hit, and after every soldier struck the next
// one is told the wave ended.
TEST_F(HubWave, FiveSoldiersStrikeInTurnThroughTheirOwnProcedures) {
  std::vector<OBJ_tdst_GameObject*> soldiers;
  for (i32 i = 0; i < 5; ++i) soldiers.push_back(Soldier({1.0f, static_cast<float>(i) * 0.1f, 0}));
  // With its retreats below its limit slot 0 may not lead, and slot 1
  // leads; with them past it, slot 0 leads.
  Hold(0, soldiers);
  i32 leader = -1;
  SetSoldier(soldiers[0], SandManVar::i_RetreatLimit, 5);
  ActorList_FindWaveLeader(hub_, &leader);
  EXPECT_EQ(leader, 1);
  SetSoldier(soldiers[0], SandManVar::i_RetreatLimit, 1);
  ActorList_FindWaveLeader(hub_, &leader);
  EXPECT_EQ(leader, 0);
  Step();
  ASSERT_EQ(I(ACTORLIST_C_WaveState), 1);
  I(ACTORLIST_C_WaveSlot) = -1;
  for (i32 k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    OBJ_tdst_GameObject* striker = soldiers[static_cast<size_t>(k % 5)];
    // A stale end of an earlier ordered attack, cleared by the preparation.
    SetSoldier(striker, SandManVar::b_OrderedAttackOver, 1);
    SetSoldier(striker, SandManVar::b_OrderedAttackHit, 1);
    calls_.Clear();
    Step();
    EXPECT_EQ(I(ACTORLIST_C_WaveSlot), k % 5);
    EXPECT_EQ(calls_.Named("SandMan_fn_StartOrderedAttack"), Strings{"SandMan_fn_StartOrderedAttack " + S(striker) + " 32"});
    EXPECT_EQ(SoldierInt(striker, SandManVar::b_OrderedAttack), 1);
    EXPECT_EQ(SoldierInt(striker, SandManVar::b_OrderedAttackOver), 0);
    EXPECT_EQ(SoldierInt(striker, SandManVar::b_OrderedAttackHit), 0);
    EXPECT_EQ(SoldierInt(striker, SandManVar::i_ActionFlags), 0x05000000);
    EXPECT_EQ(I(ACTORLIST_C_WaveState), 2);
    // The strike goes on: the wave waits.
    Step();
    Step();
    EXPECT_EQ(I(ACTORLIST_C_WaveState), 2);
    // It ends unhit and the striker leaves the world: the wave goes on.
    SandMan_fn_EndOrderedAttack(striker);
    striker->ul_StatusFlags &= ~modtest::kActiveInWorld;
    Step();
    EXPECT_EQ(I(ACTORLIST_C_WaveState), k < 5 ? 1 : 3);
    striker->ul_StatusFlags |= modtest::kActiveInWorld;
  }
  // The end: the soldier after the last striker forgets its retreats.
  for (OBJ_tdst_GameObject* o : soldiers) SetSoldier(o, SandManVar::i_RetreatCount, 7);
  OBJ_tdst_GameObject* told = soldiers[1];
  Step();
  for (OBJ_tdst_GameObject* o : soldiers) EXPECT_EQ(SoldierInt(o, SandManVar::i_RetreatCount), o == told ? 0 : 7);
  EXPECT_EQ(I(ACTORLIST_C_WaveState), 0);
}

// A strike that ends with a hit, or a striker that stays in the world, ends
// the wave.
TEST_F(HubWave, AHitOrAStayingStrikerEndsTheWave) {
  for (bool hit : {true, false}) {
    SCOPED_TRACE(hit);
    std::vector<OBJ_tdst_GameObject*> soldiers;
    for (i32 i = 0; i < 5; ++i) soldiers.push_back(Soldier({1, 0, 0}));
    Hold(0, soldiers);
    I(ACTORLIST_C_WaveState) = 1;
    I(ACTORLIST_C_WaveSlot) = -1;
    I(ACTORLIST_C_WaveAttacks) = 0;
    Step();
    OBJ_tdst_GameObject* striker = soldiers[1];
    ASSERT_EQ(SoldierInt(striker, SandManVar::b_OrderedAttack), 1);
    if (hit)
      SandMan_fn_EndOrderedAttackByHit(striker);
    else
      SandMan_fn_EndOrderedAttack(striker);
    if (hit) striker->ul_StatusFlags &= ~modtest::kActiveInWorld;
    Step();
    EXPECT_EQ(I(ACTORLIST_C_WaveState), 0);
    striker->ul_StatusFlags |= modtest::kActiveInWorld;
  }
}

// The leader: the first holder that is not the manager, is active, runs
// the first enemy model and has retreated at least up to its limit.
TEST_F(HubWave, TheLeaderIsTheFirstActiveHolderOfTheEnemyModel) {
  OBJ_tdst_GameObject* inactive = Soldier({0, 0, 0});
  inactive->ul_StatusFlags &= ~modtest::kActiveInWorld;
  OBJ_tdst_GameObject* allied = Of(kAllied);
  OBJ_tdst_GameObject* enemy = Soldier({0, 0, 0});
  Hold(0, {hub_, inactive, allied, enemy});
  for (const auto& [count, limit, slot] : {std::tuple{2, 1, 3}, {3, 3, 3}, {2, 3, -1}}) {
    SetSoldier(enemy, SandManVar::i_RetreatCount, count);
    SetSoldier(enemy, SandManVar::i_RetreatLimit, limit);
    i32 found = -7;
    ActorList_FindWaveLeader(hub_, &found);
    EXPECT_EQ(found, slot) << count << " " << limit;
  }
}

// Every holder of the layout must be a soldier taking part: a holder of
// another model, or the actor the layout leaves out (a soldier ready in
// every other way, counted out of the four near the hero a wave of four
// needs), stops the wave with a report; five ready soldiers start it.
TEST_F(HubWave, AHolderOfAnotherModelOrTheLeftOutActorStopsTheWave) {
  enum class Odd { kNone, kOtherModel, kLeftOut };
  for (Odd odd : {Odd::kNone, Odd::kOtherModel, Odd::kLeftOut}) {
    SCOPED_TRACE(static_cast<int>(odd));
    I(MATRIXLAYOUT_C_SlotsPerLayout) = 4;
    I(MATRIXLAYOUT_C_ExcludedActor) = W(hub_);
    I(ACTORLIST_C_WaveState) = 0;
    OBJ_tdst_GameObject* second = odd == Odd::kOtherModel ? Of(kAllied, {1, 0, 0}) : Soldier({1, 0, 0});
    if (odd == Odd::kLeftOut) I(MATRIXLAYOUT_C_ExcludedActor) = W(second);
    Hold(0, {Soldier({1, 0, 0}), second, Soldier({1, 0, 0}), Soldier({1, 0, 0}), Soldier({1, 0, 0})});
    calls_.Clear();
    Step();
    EXPECT_EQ(I(ACTORLIST_C_WaveState), odd == Odd::kNone ? 1 : 0);
    EXPECT_EQ(Reports(), odd == Odd::kNone ? Strings{}
                                           : Strings{"AIC_ReportError AI Error: object not supported in a wave Attack " +
                                                     S(second)});
  }
}

}  // namespace

}  // namespace actor_list_test

namespace actor_list_test {

namespace {

// Placement on the layout world's 16 x 16 grid of free cells (cell values
// written where a case needs them).
class HubPlacement : public layouttest::LayoutWorld {};

TEST_F(HubPlacement, PlacesTheActorOnTheGridTowardThePoint) {
  LoadLayout(true);
  struct Case {
    const char* name;
    V actor;
    std::vector<std::pair<float, i32>> cells;  // x of a cell on the line y = 8.5, its value
    i32 placed;
    float x;  // where the actor ends (its x when not placed)
  };
  const Case cases[] = {
      // Nearer than one probe: 0.5 short of its distance, no probing.
      {"near", {9.5f, 8.5f, 0}, {{9.9f, 5}}, 1, 9.0f},
      // Far: probes of 1.415 + 0.5 k up to 4, placed 0.5 before the last.
      {"far", {14.5f, 8.5f, 0}, {}, 1, 8.5f + 3.915f},
      // A blocked first probe: not placed.
      {"blocked", {14.5f, 8.5f, 0}, {{8.5f + 1.415f, 5}}, 0, 14.5f},
      // Blocked later: placed 0.5 before the blocked probe, at least 1.25.
      {"blocked later", {14.5f, 8.5f, 0}, {{8.5f + 2.415f, 5}}, 1, 8.5f + 1.415f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (float x = 0.5f; x < 16.0f; x += 1.0f) SetCell(x, 8.5f, 0);
    for (auto [x, value] : c.cells) SetCell(x, 8.5f, value);
    OBJ_tdst_GameObject* a = Actor(c.actor);
    const V point{8.5f, 8.5f, 0};
    i32 out = -1;
    calls_.Clear();
    ActorList_PlaceActorNear(owner_, &out, &point, a);
    EXPECT_EQ(out, c.placed);
    EXPECT_NEAR(OBJ_pst_GetAbsoluteMatrix(a)->T.x, c.x, 1e-5f);
    EXPECT_EQ(OBJ_pst_GetAbsoluteMatrix(a)->T.y, 8.5f);
  }
  // At the point itself, or outside the grid: not moved.
  for (V at : {V{8.5f, 8.5f, 0}, V{40, 8.5f, 0}}) {
    OBJ_tdst_GameObject* a = Actor(at);
    const V point{8.5f, 8.5f, 0};
    i32 out = -1;
    ActorList_PlaceActorNear(owner_, &out, &point, a);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(OBJ_pst_GetAbsoluteMatrix(a)->T.x, at.x);
  }
}

}  // namespace

}  // namespace actor_list_test
