// Questions about any actor answered through its model: one actor per known
// model key (and one of an unknown model), the answers read from the
// model's variables, and the calls forwarded to a model's own procedure
// seen in the pending-call log.
#include <cmath>
#include <string>
#include <vector>

#include "ai/library/ai_obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/companion/selun/selun.h"
#include "models/enemies/sand_bird/sand_bird.h"
#include "models/enemies/sand_komodo/sand_komodo.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/enemies/enemy_models.h"
#include "models/runtime/small_model_world.h"

namespace actor_models_test {

namespace {

using V = MATH_tdst_Vector;
using Strings = std::vector<std::string>;

constexpr u32 kHero = 0xcc000230u, kAllied = 0x3300068eu, kFirst = 0x320007afu, kSecond = 0x33000908u,
              kThird = 0x33000a8du, kFurther = 0x3300011bu, kVizier = 0x6c0000d0u, kPassive = 0x3300116du,
              kBoss = 0x7000046au, kQuietA = 0x32002a41u, kQuietB = 0x0800146eu, kLinkHolder = 0x32000f85u,
              kMechA = 0x08000399u, kMechB = 0x057ccbb2u, kMechC = 0x32002491u, kUnknown = 0x33000777u;
const u32 kKeys[] = {kHero,   kAllied, kFirst,      kSecond, kThird, kFurther, kVizier, kPassive, kBoss,
                     kQuietA, kQuietB, kLinkHolder, kMechA,  kMechB, kMechC,   kUnknown};
constexpr u32 kHeroVarsKey = 0x6E310000u, kOtherVarsKey = 0x6E310001u, kSoldierVarsKey = 0x6E310002u,
              kLizardVarsKey = 0x6E310003u, kCompanionVarsKey = 0x6E310004u;
u32 InstanceKey(size_t i) { return 0x6E310100u + static_cast<u32>(i); }

class ActorModels : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars hero, other, soldier, lizard, companion;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(TARVEK_gst_Model), &hero, &error)) << error;
      // The variables the answers read, of every model at once.
      EXPECT_TRUE(aitool::LayoutVars({{"i56", 56, 33},
                                      {"f76", 76, 34},
                                      {"o92", 92, 40},
                                      {"i176", 176, 33},
                                      {"v312", 312, 37},
                                      {"o360", 360, 40},
                                      {"o404", 404, 40},
                                      {"f120", 120, 34},
                                      {"i252", 252, 33},
                                      {"o1860", 1860, 40},
                                      {"i2176", 2176, 33},
                                      {"i3988", 3988, 33},
                                      {"o6132", 6132, 40}},
                                     &other, &error))
          << error;
      b.AddFile(kHeroVarsKey, aitool::VarsFile(hero));
      b.AddFile(kOtherVarsKey, aitool::VarsFile(other));
      // The first enemy is a soldier with its model's own variables.
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SANDMAN_gst_Model, {}), &soldier, &error)) << error;
      b.AddFile(kSoldierVarsKey, aitool::VarsFile(soldier));
      // The third enemy is a sand lizard with its model's own variables.
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SANDKOMODO_gst_Model, {}), &lizard, &error)) << error;
      b.AddFile(kLizardVarsKey, aitool::VarsFile(lizard));
      // The allied model is the companion with her own variables.
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(SELUN_gst_Model, {}), &companion, &error)) << error;
      b.AddFile(kCompanionVarsKey, aitool::VarsFile(companion));
      for (size_t i = 0; i < std::size(kKeys); ++i) {
        const u32 vars = kKeys[i] == kHero    ? kHeroVarsKey
                         : kKeys[i] == kFirst ? kSoldierVarsKey
                         : kKeys[i] == kThird ? kLizardVarsKey
                         : kKeys[i] == kAllied ? kCompanionVarsKey
                                              : kOtherVarsKey;
        b.AddFile(kKeys[i], aitool::ModelFile({{vars, ".ova"}}));
        b.AddFile(InstanceKey(i), aitool::InstanceFile(kKeys[i], 0));
      }
    };
    Load(aitool::Vars{}, {}, {0, 0, 0, 0, 0});
    WOR_gi_LoadCounter = FreshLoadCounter();
    for (size_t i = 0; i < std::size(kKeys); ++i) actors_.push_back(Object(AI_LoadUniverseInstance(InstanceKey(i))));
    calls_.Clear();
  }
  OBJ_tdst_GameObject* Of(u32 key) {
    for (size_t i = 0; i < std::size(kKeys); ++i)
      if (kKeys[i] == key) return actors_[i];
    return nullptr;
  }
  static u8* VarsOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  static u32 W(const void* o) { return plat::PtrToWord(o); }
  static std::string Unknown(const void* o) {
    return "AIC_ReportError AI Error: Unknown actor model to use " + std::to_string(W(o));
  }
  Strings Reports() const { return calls_.Named("AIC_ReportError"); }
  static void Place(OBJ_tdst_GameObject* o, V p) { OBJ_pst_GetAbsoluteMatrix(o)->T = p; }
  std::vector<OBJ_tdst_GameObject*> actors_;
};

// Main life by model: the first enemy's own procedure, the enemies' float
// lives rounded to even, fixed values; every other model 0 without a
// report.
TEST_F(ActorModels, MainLifeByModel) {
  MOD_SetInt(VarsOf(Of(kHero)), 412, 37);
  MOD_SetFloat(VarsOf(Of(kSecond)), 76, 12.5f);
  MOD_SetFloat(VarsOf(Of(kThird)), 120, 7.6f);
  MOD_SetInt(VarsOf(Of(kFirst)), SandManVar::i_Life, 90);
  MOD_SetInt(VarsOf(Of(kFirst)), SandManVar::i_LifeReserve, 5);
  struct Row {
    u32 key;
    i32 mainLife;
  };
  const Row rows[] = {{kHero, 0},     {kAllied, 0},  {kFirst, 90},     {kSecond, 12},  {kThird, 8},
                      {kFurther, 0}, {kVizier, 0}, {kPassive, 100}, {kBoss, 0}, {kUnknown, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    calls_.Clear();
    i32 main = -1;
    ActorModels_GetMainLife(hero_, &main, Of(r.key));
    EXPECT_EQ(main, r.mainLife);
    EXPECT_EQ(Reports(), Strings{});
  }
  i32 main = -1;
  ActorModels_GetMainLife(hero_, &main, nullptr);
  EXPECT_EQ(main, 0);
}

// A float life with no integer gives the integer indefinite, not a crash.
TEST_F(ActorModels, NonFiniteLifeGivesTheIndefiniteInteger) {
  MOD_SetFloat(VarsOf(Of(kSecond)), 76, std::nanf(""));
  MOD_SetFloat(VarsOf(Of(kThird)), 120, 3e9f);
  i32 a = 0, b = 0;
  ActorModels_GetMainLife(hero_, &a, Of(kSecond));
  ActorModels_GetMainLife(hero_, &b, Of(kThird));
  EXPECT_EQ(a, INT32_MIN);
  EXPECT_EQ(b, INT32_MIN);
}

// The interaction flag is the first enemy's own; every other model reports.
TEST_F(ActorModels, InteractionFlagOnlyOfTheFirstEnemy) {
  MOD_SetInt(VarsOf(Of(kFirst)), SandManVar::b_FastForward, 6);
  i32 out = -1;
  ActorModels_GetInteractionFlag(hero_, &out, Of(kFirst));
  EXPECT_EQ(out, 6);
  // The question is logged with the asking object first, then the actor.
  EXPECT_EQ(calls_.Named("ActorModels_GetInteractionFlag"),
            Strings{"ActorModels_GetInteractionFlag " + std::to_string(W(hero_)) + " " + std::to_string(W(Of(kFirst)))});
  EXPECT_EQ(Reports(), Strings{});
  for (u32 key : {kHero, kAllied, kUnknown}) {
    calls_.Clear();
    ActorModels_GetInteractionFlag(hero_, &out, Of(key));
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Reports(), Strings{Unknown(Of(key))});
  }
}

// The linked object: the holder's object word; the mechanisms and the
// enemies none; unknown models reported; actors without AI none, silently.
TEST_F(ActorModels, LinkedObject) {
  OBJ_tdst_GameObject* linked = Loose();
  MOD_SetObjectWord(VarsOf(Of(kLinkHolder)), 92, W(linked));
  OBJ_tdst_GameObject* out = nullptr;
  ActorModels_GetLinkedObject(hero_, &out, Of(kLinkHolder));
  EXPECT_EQ(out, linked);
  for (u32 key : {kMechA, kQuietB, kMechB, kVizier, kFirst, kMechC}) {
    out = linked;
    ActorModels_GetLinkedObject(hero_, &out, Of(key));
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(Reports(), Strings{});
  ActorModels_GetLinkedObject(hero_, &out, Of(kAllied));
  EXPECT_EQ(Reports(), Strings{Unknown(Of(kAllied))});
  calls_.Clear();
  OBJ_tdst_GameObject* plain = Loose();
  ActorModels_GetLinkedObject(hero_, &out, plain);
  ActorModels_GetLinkedObject(hero_, &out, nullptr);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Reports(), Strings{});
}

// Aim points: the hero's head point, the allied and first enemy's aim
// objects (none: zero), the actor itself for the second enemy and the
// vizier; actor 0 "Invalid Actor", unknown models reported.
TEST_F(ActorModels, AimPoint) {
  OBJ_tdst_GameObject* head = Loose();
  OBJ_tdst_GameObject* chest = Loose();
  Place(head, V{1, 2, 3});
  Place(chest, V{4, 5, 6});
  MOD_SetObjectWord(VarsOf(Of(kHero)), 3228, W(head));
  MOD_SetObjectWord(VarsOf(Of(kFirst)), 6132, W(chest));
  Place(Of(kSecond), V{7, 8, 9});
  Place(Of(kVizier), V{-1, -2, -3});
  struct Row {
    u32 key;
    V at;
  };
  const Row rows[] = {{kHero, {1, 2, 3}}, {kAllied, {0, 0, 0}}, {kFirst, {4, 5, 6}}, {kSecond, {7, 8, 9}},
                      {kVizier, {-1, -2, -3}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    V out{9, 9, 9};
    ActorModels_GetAimPoint(hero_, &out, Of(r.key));
    EXPECT_EQ(out.x, r.at.x);
    EXPECT_EQ(out.y, r.at.y);
    EXPECT_EQ(out.z, r.at.z);
  }
  EXPECT_EQ(Reports(), Strings{});
  MOD_SetObjectWord(VarsOf(Of(kAllied)), 1860, W(chest));
  V out{9, 9, 9};
  ActorModels_GetAimPoint(hero_, &out, Of(kAllied));
  EXPECT_EQ(out.x, 4.0f);
  // Variables that do not bind give no aim object (not the main actor's
  // code).
  OBJ_tdst_GameObject* main = Loose();
  Place(main, V{5, 5, 5});
  OBJ_tdst_GameObject* savedMain = OBJ_gpst_MainActor;
  OBJ_gpst_MainActor = main;
  AI_tdst_Instance* instance = Of(kAllied)->pst_Behaviour->pst_AIInstance;
  u8* buffer = instance->pc_VarsBuffer.get();
  instance->pc_VarsBuffer = nullptr;
  out = V{9, 9, 9};
  ActorModels_GetAimPoint(hero_, &out, Of(kAllied));
  instance->pc_VarsBuffer = buffer;
  OBJ_gpst_MainActor = savedMain;
  EXPECT_EQ(out.x, 0.0f);
  out = V{9, 9, 9};
  ActorModels_GetAimPoint(hero_, &out, nullptr);
  EXPECT_EQ(out.x, 0.0f);
  out = V{9, 9, 9};
  ActorModels_GetAimPoint(hero_, &out, Of(kBoss));
  EXPECT_EQ(out.z, 0.0f);
  EXPECT_EQ(Reports(), (Strings{"AIC_ReportError Invalid Actor 0", Unknown(Of(kBoss))}));
}

// Start of an interaction: 1 when the actor's state differs from the
// value; models that never start one, and actors without AI, answer 0.
TEST_F(ActorModels, StartInteractionComparesTheState) {
  MOD_SetInt(VarsOf(Of(kFirst)), 3988, 7);
  struct Row {
    u32 key;
    i32 value, answer;
  };
  const Row rows[] = {{kHero, 2, 0},   {kHero, 0, 1},    {kAllied, 2, 0}, {kAllied, 3, 1},   {kFirst, 7, 0},
                      {kFirst, 2, 1},  {kSecond, 3, 0},  {kVizier, 0, 0}, {kVizier, 1, 1},   {kBoss, 1, 0},
                      {kBoss, 0, 1},   {kUnknown, 5, 0}, {kPassive, 5, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.key << " value " << r.value);
    i32 out = -1;
    ActorModels_StartInteraction(hero_, r.value, Of(r.key), &out);
    EXPECT_EQ(out, r.answer);
  }
  i32 out = -1;
  ActorModels_StartInteraction(hero_, 5, Loose(), &out);
  EXPECT_EQ(out, 0);
  ActorModels_StartInteraction(hero_, 5, nullptr, &out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(Reports(), Strings{});
}

// Messages: the enemies and viziers handle them through their own
// procedures; any other model gets the message posted and answers 1; an
// actor not active in its world gets nothing.
TEST_F(ActorModels, DeliverMessage) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 44;
  m.i_Type = 3;
  // The soldier has no owner yet: it drops the message (0).
  const struct {
    u32 key;
    const char* procedure;
    i32 answer;
  } handled[] = {{kFirst, "FirstEnemy_HandleMessage", 0},
                 {kBoss, "Vizier_Boss_HandleMessage", 0},
                 {kVizier, "Vizier_HandleMessage", 0}};
  for (const auto& r : handled) {
    SCOPED_TRACE(r.procedure);
    calls_.Clear();
    i32 out = -1;
    ActorModels_DeliverMessage(hero_, &out, Of(r.key), &m);
    EXPECT_EQ(out, r.answer);
    // The model's own procedure has the actor and the message (id 44).
    const Strings got = calls_.Named(r.procedure);
    ASSERT_EQ(got.size(), 1u);
    const std::string head = std::string(r.procedure) + " " + std::to_string(W(Of(r.key))) + " ";
    EXPECT_EQ(got[0].rfind(head, 0), 0u) << got[0];
    EXPECT_NE((got[0] + " ").find(" 44 "), std::string::npos) << got[0];
    EXPECT_TRUE(Box(Of(r.key)).empty());
  }
  // An owned, hurtable soldier takes a lethal hurt as such: it answers 1
  // (killed) and starts dying.
  {
    OBJ_tdst_GameObject* soldier = Of(kFirst);
    u8* v = VarsOf(soldier);
    MOD_SetObjectWord(v, SandManVar::o_Owner, W(soldier));
    MOD_SetInt(v, SandManVar::b_Hurtable, 1);
    AI_tdst_Message lethal = MOD_NewMessage();
    lethal.pst_Sender = hero_;
    lethal.i_Id = 1;
    lethal.i_Type = 1 | (1 << 12);
    i32 out = -1;
    ActorModels_DeliverMessage(hero_, &out, soldier, &lethal);
    EXPECT_EQ(out, 1);
    EXPECT_NE(MOD_GetInt(v, SandManVar::i_DeathState), 0);
    EXPECT_TRUE(Box(soldier).empty());
  }
  for (u32 key : {kAllied, kUnknown}) {
    i32 out = -1;
    ActorModels_DeliverMessage(hero_, &out, Of(key), &m);
    EXPECT_EQ(out, 1);
    const auto box = Box(Of(key));
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, 44);
    EXPECT_EQ(box[0].i_Type, 3);
  }
  OBJ_tdst_GameObject* allied = Of(kAllied);
  allied->ul_StatusFlags &= ~OBJ_C_StatusFlag_Ready;
  i32 out = -1;
  ActorModels_DeliverMessage(hero_, &out, allied, &m);
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(Box(allied).empty());
  ActorModels_DeliverMessage(hero_, &out, nullptr, &m);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(Reports(), Strings{});
}

// The rating of what an actor does: the hero's, the allied and the first
// enemy's own procedures; fixed 0 for the quiet models; unknown models and
// actor 0 reported.
TEST_F(ActorModels, ActionRatingByModel) {
  // The companion rates 50 while she fights (state 5) and does none of her
  // strikes.
  MOD_SetInt(VarsOf(Of(kAllied)), SelunVar::mi_State, 5);
  enemytest::SetInteractionState(Of(kFirst), 512);
  struct Row {
    u32 key;
    i32 answer;
    const char* forwarded;
  };
  const Row rows[] = {{kAllied, 50, nullptr}, {kFirst, 512, "SandMan_fn_GetInteractionState"},
                      {kSecond, 0, nullptr}, {kVizier, 0, nullptr}, {kPassive, 0, nullptr},
                      {kQuietA, 0, nullptr}, {kQuietB, 0, nullptr}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    calls_.Clear();
    i32 out = -1;
    ActorModels_GetActionFromHero(hero_, &out, Of(r.key));
    EXPECT_EQ(out, r.answer);
    if (r.forwarded) {
      EXPECT_EQ(calls_.Named(r.forwarded), Strings{std::string(r.forwarded) + " " + std::to_string(W(Of(r.key)))});
    }
    EXPECT_EQ(Reports(), Strings{});
  }
  // Outside her fighting state she rates 0.
  MOD_SetInt(VarsOf(Of(kAllied)), SelunVar::mi_State, 4);
  i32 companion = -1;
  ActorModels_GetActionFromHero(hero_, &companion, Of(kAllied));
  EXPECT_EQ(companion, 0);
  // The hero rates itself (20 in its behaviour 9).
  MOD_SetInt(VarsOf(Of(kHero)), offsetof(Tarvek_tdst_Vars, i_Behaviour), 9);
  i32 asked = -2;
  ActorModels_GetActionFromHero(hero_, &asked, Of(kHero));
  EXPECT_EQ(asked, 20);
  calls_.Clear();
  i32 out = -1;
  ActorModels_GetActionFromHero(hero_, &out, Of(kBoss));
  EXPECT_EQ(out, 0);
  ActorModels_GetActionFromHero(hero_, &out, nullptr);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(Reports(), (Strings{Unknown(Of(kBoss)), "AIC_ReportError Invalid Actor 0", Unknown(nullptr)}));
}


// ---------------------------------------------------------------------------
// The interaction dispatchers, the life and the priority

// The interaction state by model: the enemies' and viziers' own answers
// (the bird's its variable), 0 for the hero, the allied, the passive and
// the quiet models; unknown models reported.
TEST_F(ActorModels, InteractionStateByModel) {
  MOD_SetInt(VarsOf(Of(kSecond)), SandBirdVar::i_Interaction, 64);
  struct Row {
    u32 key;
    i32 state;
    const char* forwarded;  // the model's own procedure, answering 512
    bool reported;
  };
  const Row rows[] = {{kHero, 0, nullptr, false},
                      {kAllied, 0, nullptr, false},
                      {kFirst, 512, "SandMan_fn_GetInteractionState", false},
                      {kSecond, 64, nullptr, false},
                      // The lizard on the ground, getting up.
                      {kThird, 128, nullptr, false},
                      {kVizier, 8, nullptr, false},
                      {kPassive, 0, nullptr, false},
                      // The creature answers its own state; this one has no creature variables.
                      {kBoss, 0, "Vizier_Boss_GetActionState", false},
                      {kQuietA, 0, nullptr, false},
                      {kQuietB, 0, nullptr, false},
                      {kFurther, 0, nullptr, true},
                      {kLinkHolder, 0, nullptr, true},
                      {kUnknown, 0, nullptr, true}};
  MOD_SetInt(VarsOf(Of(kThird)), 24, 7);
  MOD_SetInt(VarsOf(Of(kThird)), 80, SANDKOMODO_C_GettingUp);
  enemytest::SetInteractionState(Of(kFirst), 512);
  // The vizier answers its own interaction state, its variable at byte 28.
  MOD_SetInt(VarsOf(Of(kVizier)), 28, 8);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.key);
    calls_.Clear();
    i32 out = -1;
    ActorModels_DoInteraction(hero_, Of(r.key), &out);
    EXPECT_EQ(out, r.state);
    if (r.forwarded) EXPECT_EQ(calls_.Named(r.forwarded), Strings{std::string(r.forwarded) + " " + std::to_string(W(Of(r.key)))});
    EXPECT_EQ(Reports(), r.reported ? Strings{Unknown(Of(r.key))} : Strings{});
    // Not active in its world: 0, nothing asked, nothing reported.
    Of(r.key)->ul_StatusFlags &= ~OBJ_C_StatusFlag_Ready;
    calls_.Clear();
    out = -1;
    ActorModels_DoInteraction(hero_, Of(r.key), &out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(calls_.calls.size(), 0u);
    Of(r.key)->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
  }
  i32 out = -1;
  ActorModels_DoInteraction(hero_, nullptr, &out);
  EXPECT_EQ(out, 0);
}

// The hero's interactions by model: never with the hero's own model
// (reported), the enemies' and viziers' own answers with the kind (the
// soldier with the hero too), 0 for the allied, passive and quiet models;
// unknown models reported; inactive actors 0 whatever their model.
TEST_F(ActorModels, HeroInteractionByModel) {
  OBJ_tdst_GameObject* hero = Of(kHero);
  struct Row {
    u32 key;
    i32 answer;
    const char* forwarded;  // the model's own procedure, answering 1
    const char* report;
  };
  const Row rows[] = {{kHero, 0, nullptr, "AIC_ReportError Error. No Tarvek intearction allowed"},
                      {kAllied, 0, nullptr, nullptr},
                      {kFirst, 1, "SandMan_fn_HeroInteraction", nullptr},
                      // The lizard refuses the standing retrieve (kind 7).
                      {kThird, 0, nullptr, nullptr},
                      // The vizier refuses the standing retrieve (kind 7).
                      {kVizier, 0, "Vizier_fni_Action_ActionInterraction", nullptr},
                      {kPassive, 0, nullptr, nullptr},
                      // The creature refuses the standing retrieve (kind 7).
                      {kBoss, 0, "Vizier_Boss_fni_Action_ActionInterraction", nullptr},
                      {kQuietA, 0, nullptr, nullptr},
                      {kQuietB, 0, nullptr, nullptr},
                      {kMechA, 0, nullptr, "unknown"},
                      {kUnknown, 0, nullptr, "unknown"}};
  // The soldier takes the hero's standing retrieve (kind 7): it can turn to
  // sand and nothing in its defence blocks.
  enemytest::SetInteractionState(Of(kFirst), 0);
  MOD_SetFloat(VarsOf(Of(kFirst)), SandManVar::f_Disintegrate, 1.0f);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.key);
    calls_.Clear();
    i32 out = -1;
    ActorModels_HeroInteraction(hero_, hero, Of(r.key), 7, &out);
    EXPECT_EQ(out, r.answer);
    if (r.forwarded) {
      const std::string a = std::to_string(W(Of(r.key)));
      const std::string want = std::string(r.forwarded) + " " + a + (r.key == kFirst ? " " + std::to_string(W(hero)) : "") + " 7";
      EXPECT_EQ(calls_.Named(r.forwarded), Strings{want});
    }
    const std::string report =
        !r.report ? "" : (std::string(r.report) == "unknown" ? Unknown(Of(r.key)) : std::string(r.report) + " " + std::to_string(W(Of(r.key))));
    EXPECT_EQ(Reports(), r.report ? Strings{report} : Strings{});
    Of(r.key)->ul_StatusFlags &= ~OBJ_C_StatusFlag_Ready;
    calls_.Clear();
    out = -1;
    ActorModels_HeroInteraction(hero_, hero, Of(r.key), 7, &out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(calls_.calls.size(), 0u);
    Of(r.key)->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
  }
  // The bird takes a retrieve request itself and answers the frozen status
  // from its state.
  OBJ_tdst_GameObject* bird = Of(kSecond);
  i32 out = -1;
  ActorModels_HeroInteraction(hero_, hero, bird, 4, &out);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(MOD_GetInt(VarsOf(bird), SandBirdVar::b_RetrieveRequested), 1);
  ActorModels_HeroInteraction(hero_, hero, bird, 6, &out);
  EXPECT_EQ(out, 0);
  MOD_SetInt(VarsOf(bird), SandBirdVar::i_Interaction, 8);
  ActorModels_HeroInteraction(hero_, hero, bird, 6, &out);
  EXPECT_EQ(out, 1);
  ActorModels_HeroInteraction(hero_, hero, nullptr, 6, &out);
  EXPECT_EQ(out, 0);
}

// The interaction kind: the soldier's variable, 3 for the bird, 0 for
// every other model and for no actor, silently.
TEST_F(ActorModels, InteractionKindByModel) {
  MOD_SetInt(VarsOf(Of(kFirst)), 2176, 6);
  for (size_t i = 0; i < std::size(kKeys); ++i) {
    SCOPED_TRACE(testing::Message() << std::hex << kKeys[i]);
    i32 out = -1;
    ActorModels_GetInteraction(hero_, actors_[i], &out);
    EXPECT_EQ(out, kKeys[i] == kFirst ? 6 : (kKeys[i] == kSecond ? 3 : 0));
  }
  i32 out = -1;
  ActorModels_GetInteraction(hero_, nullptr, &out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(Reports(), Strings{});
}

// Life by model: the hero's health, the allied's variable, the soldier's
// own total, the enemies' float lives rounded to even, fixed 1 and 100;
// other models reported; no actor 0.
TEST_F(ActorModels, LifeByModel) {
  MOD_SetInt(VarsOf(Of(kHero)), 412, 37);
  MOD_SetInt(VarsOf(Of(kAllied)), 252, 44);
  MOD_SetFloat(VarsOf(Of(kSecond)), 76, 12.5f);
  MOD_SetFloat(VarsOf(Of(kThird)), 120, 7.6f);
  MOD_SetInt(VarsOf(Of(kFirst)), SandManVar::i_Life, 80);
  MOD_SetInt(VarsOf(Of(kFirst)), SandManVar::i_LifeReserve, 10);
  struct Row {
    u32 key;
    i32 life;
    bool reported;
  };
  const Row rows[] = {{kHero, 37, false},    {kAllied, 44, false}, {kFirst, 90, false},  {kSecond, 12, false},
                      {kThird, 8, false},    {kFurther, 1, false}, {kVizier, 1, false},  {kPassive, 100, false},
                      {kBoss, 0, true},      {kQuietA, 0, true},   {kUnknown, 0, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.key);
    calls_.Clear();
    i32 out = -1;
    ActorModels_GetLife(hero_, &out, Of(r.key));
    EXPECT_EQ(out, r.life);
    EXPECT_EQ(Reports(), r.reported ? Strings{Unknown(Of(r.key))} : Strings{});
    EXPECT_EQ(calls_.Named("SandMan_fn_GetTotalLife").size(), r.key == kFirst ? 1u : 0u);
  }
  calls_.Clear();
  i32 out = -1;
  ActorModels_GetLife(hero_, &out, nullptr);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(Reports(), Strings{});
}

// Priority as a target: 128 for the allied model, 0 for the hero, every
// other model reported with 0.
TEST_F(ActorModels, PriorityByModel) {
  for (size_t i = 0; i < std::size(kKeys); ++i) {
    SCOPED_TRACE(testing::Message() << std::hex << kKeys[i]);
    calls_.Clear();
    i32 out = -1;
    GetActorPriority(hero_, &out, actors_[i]);
    EXPECT_EQ(out, kKeys[i] == kAllied ? 128 : 0);
    const bool reported = kKeys[i] != kAllied && kKeys[i] != kHero;
    EXPECT_EQ(Reports(), reported ? Strings{"AIC_ReportError GetActorPriority: Unknown actor model to use " +
                                            std::to_string(W(actors_[i]))}
                                  : Strings{});
  }
}

}  // namespace

}  // namespace actor_models_test
