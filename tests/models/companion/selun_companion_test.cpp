// The companion's own frame: start-up, joining, death and her saved flags;
// the supervisor with her life, her talking and the distance flag; her
// messages and hit reactions; following; grid paths and step-ups.
#include <cmath>
#include <initializer_list>

#include "ai/library/ai_dyn.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_msg.h"
#include "models/companion/companion_world.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "engine/world/world_manage.h"
#include "collision/dyn/dyn.h"
#include "platform/crt.h"
#include "models/enemies/sand_grid_map.h"
#include "models/hero/segment_object.h"

namespace selun_companion_test {

namespace {

using namespace companiontest;
using namespace SelunVar;

// The first key names a four-byte placeholder file. SetUp registers the game state object at that
// file's position, so code that looks the key up gets the object. The next three keys name the
// variables, model and instance files from which that object is built.
constexpr u32 kGameStateKey = 0xcc00008eu;
constexpr u32 kStateVars = 0x6E124080u, kStateModel = 0x6E124081u, kStateInstance = 0x6E124082u;
constexpr u32 kGridKey = 0x6E124090u;
constexpr u32 kSaveOwner = 0x6E1240A0u;
// Each row gives the byte offset of one variable, and SetState writes through the same offsets.
// Offset 240, for example, is the map number that the removal test changes. The row count in
// kStateLayout has to follow this table when a row is added.
inline const MOD_tdst_VarLayout kStateRows[] = {
    {0, K::Int, K::Int, {}, "i_Level"},        {240, K::Int, K::Int, {}, "i_Map"},
    {260, K::Int, K::Int, {}, "i_InSectors"},  {292, K::Int, K::Int, {}, "i_InActors"},
    {304, K::Int, K::Int, {}, "i_InFighters"},
};
inline const MOD_tdst_Model kStateLayout = {"GameState", kStateRows, 5};

// The first random draw after the seed, as MATHRandFloat(0, 1) gives it.
float FirstDraw(u32 seed) {
  plat::SRand(seed);
  return static_cast<float>(static_cast<double>(plat::Rand()) / 32767.0);
}
// A seed whose first draw lies in [lo, hi).
u32 SeedFor(float lo, float hi) {
  for (u32 s = 1; s < 100000; ++s) {
    const float r = FirstDraw(s);
    if (r >= lo && r < hi) return s;
  }
  return 0;
}

// Base fixture for all the tests here. It adds a game state object and a grid to the companion's
// world, keeps the call log that Lines and Logged search, and offers ways to run a whole frame
// (Frame) or a single routine (RunOn). The derived fixtures add what one part of her behaviour
// needs.
class SelunCompanion : public CompanionWorld {
 protected:
  void SetUp() override {
    CompanionWorld::SetUp();
    extraFiles_.push_back({kGameStateKey, {0, 0, 0, 0}});
    // The writer already installed is copied and called first, so the base world's own files are
    // still written. Both the writer and the extra file have to be in place before LoadCompanion
    // and OwnInstance, which need the finished archive.
    auto prev = extraWriter_;
    extraWriter_ = [prev](bigtool::BigFileBuilder& b) {
      prev(b);
      std::string error;
      aitool::Vars v;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(kStateLayout), &v, &error)) << error;
      b.AddFile(kStateVars, aitool::VarsFile(v));
      b.AddFile(kStateModel, aitool::ModelFile({{kStateVars, ".ova"}}));
      b.AddFile(kStateInstance, aitool::InstanceFile(kStateModel, 0));
      sandgrid::Write(b, kGridKey);
    };
    // The current world is a global, so the old value is kept here and put back in TearDown.
    // Otherwise the next test would start with a pointer into this one's world.
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    LoadCompanion();
    gameState_ = Object(OwnInstance(kStateInstance));
    // Ties the object to the position of the placeholder file, which is how a lookup by key
    // reaches gameState_ and sees the values written by SetState.
    LOA_AddAddress(BIG_KeyToPos(kGameStateKey), gameState_);
    AI_EvalFunc_MSGActivate_C(companion_);
    AI_EvalFunc_MSGActivate_C(view_);
    view_->ul_StatusFlags |= 0x40000u;  // in the world: it takes messages
    Play(companion_, 1, 110);  // the kit holds her turns on the spot (102-108)
    Place(companion_, {4.5f, 4.5f, 0.0f});
    Place(player_, {4.5f, 6.5f, 0.0f});
    // Cleared last, so that calls made while setting up do not count in a test that searches the
    // log.
    calls_.Clear();
  }
  void TearDown() override {
    // The grid and the world pointer are given back before the base TearDown, while the world they
    // belong to still exists.
    grid_.Free();
    World()->l_NbReports = 0;
    WOR_gpst_CurrentWorld = savedWorld_;
    CompanionWorld::TearDown();
  }
  void SetState(u32 at, i32 value) { MOD_SetInt(VarsOf(gameState_), at, value); }
  AI_tdst_Instance* Inst() { return companion_->pst_Behaviour->pst_AIInstance; }
  AI_tdst_Function* Track(i32 t) { return Inst()->apst_Tracks[t].get(); }
  // Moves the clock before stepping, so behaviours run in this step already see the new time and a
  // matching frame time. Tests that need an exact time set ENG_gf_GameTime themselves and call
  // Step.
  void Frame(float dt) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    Step();
  }
  // Runs a routine that takes no arguments and finds its object through the AI globals. Both the
  // object and its instance have to be set before the call, and the context is reset afterwards so
  // that later calls do not act on this object by accident.
  static void RunOn(OBJ_tdst_GameObject* o, int (*routine)()) {
    AI_gpst_CurrentGameObject = o;
    AI_gpst_CurrentInstance = o->pst_Behaviour->pst_AIInstance;
    routine();
    AI_ResetContext();
  }
  // The lines said (bank, line, mode) in the call log since the last look.
  std::vector<i32> Lines(OBJ_tdst_GameObject* speaker = nullptr) {
    // Searches the whole log and removes nothing, so a second call returns the same lines again; a
    // test that wants just the new ones clears calls_ first. The bank is parsed only to reach the
    // line number: arguments "4 34" give 34. A null speaker means the companion.
    std::vector<i32> out;
    const std::string prefix = "AI_EvalFunc_SNDPlayVoice_C " + W(speaker ? speaker : companion_) + " ";
    for (const std::string& c : calls_.calls)
      if (c.rfind(prefix, 0) == 0) {
        int bank = 0, line = 0;
        std::sscanf(c.c_str() + prefix.size(), "%d %d", &bank, &line);
        out.push_back(line);
      }
    return out;
  }
  // Compares the start of each entry, so a test may leave off trailing arguments:
  // "Selun_JoinCombat" alone matches a call with whatever arguments it had.
  bool Logged(const std::string& text) {
    for (const std::string& c : calls_.calls)
      if (c.rfind(text, 0) == 0) return true;
    return false;
  }
  void LoadGrid() { grid_.Load(kGridKey); }
  // Builds a hurt message (id 1) without sending it. The tests hand it straight to the handler, so
  // no message box or frame is involved.
  AI_tdst_Message Blow(OBJ_tdst_GameObject* sender, i32 type = 0x14) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 1;
    m.i_Type = type;
    m.pst_Sender = sender;
    return m;
  }

  OBJ_tdst_GameObject* gameState_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  sandgrid::Loaded grid_;
};

// ---------------------------------------------------------------------------
// Set-up, joining, death and saved state.

TEST_F(SelunCompanion, DyingTwiceTellsTheViewOnceAndKeepsTheFirstTime) {
  // A negative action plays nothing, so action 1 from before goes on, while 75 is played. The type
  // sent to the view is 1 for -2 and 0 for the other two.
  struct Case {
    i32 action, type, playing;
  } cases[] = {{-2, 1, 1}, {-1, 0, 1}, {75, 0, 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    SetInt(mi_State, SELUN_C_StateFollow);
    SetInt(mi_DeadFlag, 1);
    Play(companion_, 1);
    // Empties the view's box, so that the count of one below covers just the two Selun_Die calls
    // of this case.
    Box(view_);
    const float t0 = ENG_gf_GameTime;
    Selun_Die(companion_, c.action);
    ENG_gf_GameTime += 1.0f;
    // The second death comes a second later and with another action. If it were accepted, the box
    // would hold two messages, the death time would be t0 + 1 and action 33 would be playing.
    Selun_Die(companion_, 33);
    const std::vector<AI_tdst_Message> box = Box(view_);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, 120);
    EXPECT_EQ(box[0].i_Type, c.type);
    EXPECT_EQ(box[0].pst_Sender.get(), companion_);
    EXPECT_EQ(Float(mf_DeathTime), t0);
    EXPECT_EQ(Int(mi_State), SELUN_C_StateDead);
    EXPECT_EQ(Int(mi_DeadFlag), 0);
    EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(companion_), c.playing);
    EXPECT_EQ(Track(2), Function(kBhvDeadKey));
  }
}

TEST_F(SelunCompanion, TheGameOverMenuWaitsFiveSecondsAfterDeath) {
  SetInt(mi_State, SELUN_C_StateFollow);
  ENG_gf_GameTime = 100.0f;
  Selun_Die(companion_, 75);
  // The clock is set by hand because Step does not move it. At 104.9, 4.9 s after death, the dead
  // behaviour still holds track 2; at exactly 105.0 it has left the track, so the five-second
  // limit is inclusive.
  ENG_gf_GameTime = 104.9f;
  ENG_gf_FrameTime = 0.1f;
  Step();
  EXPECT_EQ(Track(2), Function(kBhvDeadKey));
  ENG_gf_GameTime = 105.0f;
  Step();
  EXPECT_EQ(Track(2), nullptr);
}

TEST_F(SelunCompanion, RemovalSavesHerFlagsUnlessTheMapForbidsIt) {
  for (const bool forbidden : {true, false}) {
    SCOPED_TRACE(forbidden);
    // Drops all facts between the two passes, so a fact found in the second pass must have been
    // saved by that pass.
    AI_FactoryReset(1);
    SetInt(mk_SaveOwner, static_cast<i32>(kSaveOwner));
    SetInt(mi_Awake, 1);
    SetInt(mi_CanDodge, 1);
    SetState(240, forbidden ? 0x0e00016c : 0x0e00016d);
    RunOn(companion_, Selun_Remove);
    EXPECT_EQ(Int(mi_Awake), 0);
    // The fact calls work on behalf of a current object, which this frame supplies until the end
    // of the pass. FACTFind also selects the fact that FACTGetInteger then reads, so their order
    // matters.
    MOD_ProcFrame frame(companion_);
    const bool saved = AI_EvalFunc_FACTFind_C(kSaveOwner) != 0;
    EXPECT_EQ(saved, !forbidden);
    if (saved) {
      // Only mi_CanDodge was set, and it is packed as bit 2, which gives 4.
      EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), 4);
    }
  }
}

TEST_F(SelunCompanion, PackedFlagsComeBackWhenUnpacked) {
  for (i32 bits = 0; bits < 8; ++bits) {
    SCOPED_TRACE(bits);
    // Bit 0x100 is set in both cases to show that other flag bits do not leak into the packed
    // value. The values 7 and 3 show that any nonzero setting packs as a single bit. With bits = 5
    // the inputs are 0x101, 0 and 3, and the result is 5.
    SetInt(mi_Flags, (bits & 1) ? 0x101 : 0x100);
    SetInt(mi_CombatEnabled, (bits & 2) ? 7 : 0);
    SetInt(mi_CanDodge, (bits & 4) ? 3 : 0);
    i32 packed = -1;
    Selun_PackSaveFlags(companion_, &packed);
    EXPECT_EQ(packed, bits);
    // Stale values are put in first, so unpacking has to write zeros as well as ones. A version
    // that only set bits would leave the 5s standing.
    SetInt(mi_Flags, 0);
    SetInt(mi_CombatEnabled, 5);
    SetInt(mi_CanDodge, 5);
    Selun_UnpackSaveFlags(companion_, packed);
    EXPECT_EQ(Int(mi_Flags) & 1, bits & 1);
    EXPECT_EQ(Int(mi_CombatEnabled), (bits >> 1) & 1);
    EXPECT_EQ(Int(mi_CanDodge), (bits >> 2) & 1);
  }
}

TEST_F(SelunCompanion, StartUpRestoresThePositionAndOnlyTheThreeFlagBits) {
  SetInt(mk_SaveOwner, static_cast<i32>(kSaveOwner));
  {
    MOD_ProcFrame frame(companion_);
    AI_EvalFunc_FACTAttach_C(kSaveOwner);
    // The stored word is 0xFFFFFFFE: bit 0 clear, bits 1 and 2 set, and all the higher bits set as
    // noise. The restored settings must come out as 0, 1 and 1, with nothing from the upper bits.
    AI_EvalFunc_FACTSetInteger_C(static_cast<i32>(0xFFFFFFF8u | 6u));
    const V saved{2.0f, 3.0f, 1.0f};
    AI_EvalFunc_FACTSetPosition_C(&saved);
  }
  SetInt(mi_Flags, 0);
  SetInt(mi_CombatEnabled, 0);
  SetInt(mi_CanDodge, 0);
  ENG_gf_GameTime = 321.0f;
  RunOn(companion_, Selun_Init688);
  const V p = PositionOf(companion_);
  EXPECT_EQ(p.x, 2.0f);
  EXPECT_EQ(p.y, 3.0f);
  EXPECT_EQ(p.z, 1.0f);
  EXPECT_EQ(Int(mi_Flags) & 1, 0);
  EXPECT_EQ(Int(mi_CombatEnabled), 1);
  EXPECT_EQ(Int(mi_CanDodge), 1);
  EXPECT_EQ(Float(mf_JoinTime), 321.0f);
}

TEST_F(SelunCompanion, JoiningTheHeroStartsFollowingWithFullLife) {
  // Everything that joining should reset gets a different value first: low flag bits, leader,
  // target, way point, life and action. Of 0x103 only 0x100 survives, so joining clears the two
  // low bits and leaves that one alone.
  SetInt(mi_Flags, 0x103);
  SetRef(mo_Leader, player_);
  SetRef(mo_CombatTarget, player_);
  SetInt(mi_WayPoint, 4);
  SetInt(mi_Life, 1);
  Play(companion_, 40);
  AI_EvalFunc_DYNActivate_C(companion_);
  AI_EvalFunc_DYNSetFlags_C(companion_, 0x4, 0x40000000);
  Selun_JoinHero(companion_);
  V g;
  AI_EvalFunc_DYNGetGravity_C(companion_, &g);
  EXPECT_EQ(g.x, 0.0f);
  EXPECT_EQ(g.y, 0.0f);
  EXPECT_EQ(g.z, -25.0f);
  EXPECT_EQ(Int(mi_Life), 5);
  EXPECT_EQ(Int(mi_State), 1);
  EXPECT_EQ(Int(mi_SubState), 1000);
  EXPECT_EQ(Int(mi_Flags), 0x100);
  EXPECT_EQ(Word(mo_Leader), 0u);
  EXPECT_EQ(Word(mo_CombatTarget), 0u);
  // An index of -1 means that she has no way point, and the follow tests use the same value to
  // make her stand.
  EXPECT_EQ(Int(mi_WayPoint), -1);
  EXPECT_EQ(Float(mf_ArriveDistance), 0.5f);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(companion_), 1);
  EXPECT_EQ(Track(2), Function(kBhvFollowKey));
  EXPECT_EQ(Track(3), Function(kBhvLookKey));
  EXPECT_NE(AI_EvalFunc_DYNGetFlags_C(companion_) & 0x40000000, 0);
}

// ---------------------------------------------------------------------------
// Supervisor and life.

class SelunLife : public SelunCompanion {
 protected:
  void SetUp() override {
    SelunCompanion::SetUp();
    Inst()->apst_Tracks[0] = Function(kSupervisorKey);
    SetInt(mi_State, SELUN_C_StateFollow);
    SetInt(mi_VoiceBank, 4);
    SetFloat(mf_LastHurtLineTime, -100.0f);
  }
};

// On the frames the supervisor chooses (every 22nd AI frame), the companion
// takes as her combat target the soldier that the actor registry answers for
// her: a living one of its enemies within 3 of her; with none, no target.
TEST_F(SelunLife, TheSupervisorTakesTheSoldierTheRegistryAnswers) {
  OBJ_tdst_GameObject* registry = LooseEnemy(kRegistryInstance);
  LOA_AddAddress(BIG_KeyToPos(kRegistryKey), registry);
  actorList_->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
  actorList_->pst_Behaviour->pst_AIInstance = AI_LoadUniverseInstance(soldiertest::kHubInstance);
  soldiertest::SetHub(actorList_, ACTORLIST_C_LiveActors, 1);
  OBJ_tdst_GameObject* soldier =
      modtest::HeroWorld::Box({-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 2.0f}, OBJ_C_IdentityFlag_Msg);
  soldier->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
  soldier->pst_Behaviour->pst_AIInstance = OwnInstance(enemytest::kSoldierInstance);
  soldier->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
  // She stands at (4.5, 4.5), so the soldier is 2 away, inside the range of 3. He also needs life,
  // the ready flag and an entry in the registry to count as a candidate.
  Place(soldier, {4.5f, 2.5f, 0.0f});
  MOD_SetInt(VarsOf(soldier), SandManVar::i_Life, 3);
  Actor_Manager_AddActor(registry, 1, soldier);
  WOR_gi_LoadCounter = FreshLoadCounter();
  SetInt(mi_Life, 5);
  OBJ_tdst_GameObject* chosen = nullptr;
  // Two full turns of 22 frames, so at least one choice falls inside the loop wherever the frame
  // counter starts. The loop ends early once she has a target.
  for (i32 i = 0; i < 44 && !chosen; ++i) {
    Frame(0.02f);
    chosen = MOD_Object(Word(mo_CombatTarget));
  }
  EXPECT_EQ(chosen, soldier);
  // The soldier dead and gone from the registry: no target at the next
  // choice.
  Actor_Manager_RemoveActor(registry, 1, soldier);
  // The live count in the hub goes back to zero together with the registry entry, so the two
  // sources agree that no soldier is left.
  soldiertest::SetHub(actorList_, ACTORLIST_C_LiveActors, 0);
  for (i32 i = 0; i < 44 && chosen; ++i) {
    Frame(0.02f);
    chosen = MOD_Object(Word(mo_CombatTarget));
  }
  EXPECT_EQ(chosen, nullptr);
}

TEST_F(SelunLife, DangerCostsAStepEveryFiveSecondsUntilSheDies) {
  ENG_gf_GameTime = 100.0f;
  SetInt(mi_Life, 5);
  SetFloat(mf_LifeTimer, 100.0f);  // the danger timer started now
  std::vector<float> losses;
  i32 life = 5;
  float died = -1.0f;
  // At 0.05 s a frame the loop may run for 100 s, far more than the 25 s needed, so it ends even
  // if she never dies.
  for (i32 i = 0; i < 2000 && died < 0.0f; ++i) {
    Frame(0.05f);
    if (Int(mi_Life) != life) {
      life = Int(mi_Life);
      losses.push_back(ENG_gf_GameTime);
    }
    if (Int(mi_State) == SELUN_C_StateDead) died = ENG_gf_GameTime;
  }
  EXPECT_EQ(Lines(), (std::vector<i32>{34, 35, 36, 36}));
  // Life goes 5, 4, 3, 2, 1, 0, -1, which is six losses. The first comes on the first frame and
  // the other five follow 5 s apart, so death is 25 s after the first. Life 0 is still alive; the
  // step below it kills her.
  ASSERT_EQ(losses.size(), 6u);
  EXPECT_NEAR(losses[0], 100.05f, 1e-3f);
  // The tolerance is just over one frame of 0.05 s, because a loss can only be seen at the end of
  // a frame.
  EXPECT_NEAR(died - losses[0], 25.0f, 0.06f);
  EXPECT_EQ(life, -1);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(companion_), 75);
  EXPECT_EQ(Float(mf_LifeTimer), -1.0f);
}

TEST_F(SelunLife, ThirtyQuietSecondsGiveOneStepBack) {
  ENG_gf_GameTime = 100.0f;
  SetInt(mi_Life, 0);
  SetInt(mi_HeroHitCount, 2);
  // A negative life timer means that no danger is running. The previous test ends with the same
  // value once she has died.
  SetFloat(mf_LifeTimer, -1.0f);
  SetFloat(mf_LifeChangeTime, 100.0f);
  std::vector<i32> lives, hits;
  for (i32 period = 0; period < 7; ++period) {
    // Life is read after 29 s and again after 30 s of each period, so the list shows that the step
    // comes with the thirtieth second and not earlier. Life stops at 5, reached after 150 s, and
    // the hero's hit count falls with it from 2 and stops at 0.
    for (i32 s = 0; s < 29; ++s) Frame(1.0f);
    lives.push_back(Int(mi_Life));
    Frame(1.0f);
    lives.push_back(Int(mi_Life));
    hits.push_back(Int(mi_HeroHitCount));
  }
  EXPECT_EQ(lives, (std::vector<i32>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5}));
  EXPECT_EQ(hits, (std::vector<i32>{1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SelunLife, TheTooFarFlagSetsBeyondFifteenAndClearsWithinTen) {
  SetInt(mi_Flags, 1);
  // The order of the steps matters, because between 10 and 15 the flag keeps its old value: 12 m
  // reads 1 after 15.01 m, but 14 m reads 0 after 10 m. Both limits themselves are on the near
  // side.
  struct Step {
    float distance;
    i32 tooFar;
  } steps[] = {{15.0f, 0}, {15.01f, 1}, {12.0f, 1}, {10.01f, 1}, {10.0f, 0}, {14.0f, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.distance);
    Place(player_, {4.5f + s.distance, 4.5f, 0.0f});
    Frame(0.02f);
    EXPECT_EQ(Int(mi_TooFar), s.tooFar);
  }
  // Without bit 0 of her flags she is not following, and a distance of 35.5 no longer sets the
  // flag.
  SetInt(mi_Flags, 0);
  Place(player_, {40.0f, 4.5f, 0.0f});
  Frame(0.02f);
  EXPECT_EQ(Int(mi_TooFar), 0);
}

TEST_F(SelunLife, ATalkAskedDuringAnotherKeepsTheEarlierEnd) {
  Play(interactive_, 3);
  SetRef(mo_LinkedObject, interactive_);
  ENG_gf_GameTime = 100.0f;
  Selun_PlayTalkAction(companion_, 2.0f);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(interactive_), 22);
  ENG_gf_GameTime = 101.0f;
  // This talk would last until 106, but the end time of 102 from the first one stays.
  Selun_PlayTalkAction(companion_, 5.0f);
  EXPECT_EQ(Float(mf_LinkedActionEnd), 102.0f);
  // While the talk is running, the new action is only remembered. The object goes on playing 22
  // until an update at or after 102 switches it to 9 and clears the end time.
  Selun_SetLinkedObjectAction(companion_, 9);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(interactive_), 22);
  ENG_gf_GameTime = 101.9f;
  Selun_UpdateLinkedObjectAction(companion_);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(interactive_), 22);
  ENG_gf_GameTime = 102.0f;
  Selun_UpdateLinkedObjectAction(companion_);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(interactive_), 9);
  EXPECT_EQ(Float(mf_LinkedActionEnd), 0.0f);
}

// ---------------------------------------------------------------------------
// Messages and hit reactions.

class SelunMessages : public SelunCompanion {
 protected:
  void SetUp() override {
    SelunCompanion::SetUp();
    SetInt(mi_State, SELUN_C_StateFollow);
    SetInt(mi_VoiceBank, 4);
    SetInt(mi_Life, 5);
    SetFloat(mf_LastHurtLineTime, -100.0f);
    Place(bird_, {4.5f, 8.5f, 0.0f});
  }
  void Hurt(const AI_tdst_Message& m, i32* handled = nullptr) {
    // Starts at -1, which the tests never expect back, so a handler that fails to write its answer
    // shows up as neither 0 nor 1.
    i32 h = -1;
    Selun_ProcessHurtMessages(companion_, &h, &m);
    if (handled) *handled = h;
  }
};

TEST_F(SelunMessages, OnlyTheThirdBlowOfTheHeroMakesHimHerTarget) {
  for (i32 i = 1; i <= 2; ++i) {
    Hurt(Blow(bird_));
    Hurt(Blow(player_));
    EXPECT_EQ(Word(mo_CombatTarget), 0u);
    EXPECT_FALSE(Logged("Selun_JoinCombat"));
  }
  EXPECT_EQ(Int(mi_HeroHitCount), 2);
  // The four blows above can have cost up to four of her five steps. Life is filled again so that
  // the third blow from the hero makes him a target instead of killing her.
  SetInt(mi_Life, 5);
  Hurt(Blow(player_));
  EXPECT_EQ(Word(mo_CombatTarget), plat::PtrToWord(player_));
  EXPECT_TRUE(Logged("Selun_JoinCombat " + W(companion_) + " 79"));
  EXPECT_EQ(Float(mf_AlertTime), 1.0f);
}

TEST_F(SelunMessages, TheHurtLineFollowsTheHeroHitCount) {
  const struct {
    i32 hits, line;
  } cases[] = {{0, 18}, {1, 18}, {2, 19}, {3, 20}, {4, 21}, {5, 21}, {6, 18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hits);
    for (const bool prefix : {false, true}) {
      plat::SRand(prefix ? SeedFor(0.0f, 0.25f) : SeedFor(0.25f, 1.0f));
      SetInt(mi_HeroHitCount, c.hits);
      SetInt(mi_Life, 5);
      // Exactly 2 s since the last line is enough for a new one, while the 1.99 s further down is
      // not.
      SetFloat(mf_LastHurtLineTime, ENG_gf_GameTime - 2.0f);
      calls_.Clear();
      Hurt(Blow(bird_));
      EXPECT_EQ(Lines(), prefix ? (std::vector<i32>{23, c.line}) : (std::vector<i32>{c.line}));
    }
  }
  // Within 2 s of the last line only her life line comes.
  SetInt(mi_Life, 5);
  SetFloat(mf_LastHurtLineTime, ENG_gf_GameTime - 1.99f);
  calls_.Clear();
  Hurt(Blow(bird_));
  EXPECT_EQ(Lines(), (std::vector<i32>{34}));
}

TEST_F(SelunMessages, AFatalKindKillsHerAndStopsHerDynamics) {
  AI_EvalFunc_DYNActivate_C(companion_);
  i32 handled = 0;
  // This kind kills her at full life and passes -2 to Selun_Die, so no death action is started.
  // Her dynamics are put to sleep as well.
  Hurt(Blow(bird_, 0xC1), &handled);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(Int(mi_State), SELUN_C_StateDead);
  EXPECT_TRUE(Logged("Selun_Die " + W(companion_) + " -2"));
  EXPECT_EQ(static_cast<u32>(AI_EvalFunc_DYNGetFlags_C(companion_)) & DYN_C_Awake, 0u);
  // Dead, every hurt message is taken and nothing changes.
  const i32 life = Int(mi_Life);
  Hurt(Blow(bird_), &handled);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(Int(mi_Life), life);
}

TEST_F(SelunMessages, WithoutDodgeEachBlowCostsAStepByItsSide) {
  SetInt(mi_CanDodge, 0);
  V sight;
  AI_EvalFunc_OBJGetSight_C(companion_, &sight);
  const V here = PositionOf(companion_);
  // Her sight turned a quarter counterclockwise, so it points to her left. Blows from in front and
  // from behind both give action 33, one from the left 34 and one from the right 35.
  const V left{-sight.y, sight.x, 0.0f};
  const struct {
    V at;
    i32 action;
  } cases[] = {{{here.x + 3 * sight.x, here.y + 3 * sight.y, 0}, 33},
               {{here.x - 3 * sight.x, here.y - 3 * sight.y, 0}, 33},
               {{here.x + 3 * left.x, here.y + 3 * left.y, 0}, 34},
               {{here.x - 3 * left.x, here.y - 3 * left.y, 0}, 35}};
  i32 life = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    Place(bird_, c.at);
    plat::SRand(SeedFor(0.9f, 1.0f));
    // Keeps the hurt line silent, so its random draw does not use up the seeded one.
    SetFloat(mf_LastHurtLineTime, ENG_gf_GameTime);
    SetInt(mi_Life, life);
    Hurt(Blow(bird_));
    EXPECT_EQ(Int(mi_Life), life - 1);
    EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(companion_), c.action);
    EXPECT_EQ(Int(mi_SubState), 5006);
  }
}

TEST_F(SelunMessages, ADodgeBackKeepsHerLife) {
  SetInt(mi_CanDodge, 1);
  for (const bool lucky : {true, false}) {
    SCOPED_TRACE(lucky);
    SetInt(mi_Life, 3);
    SetFloat(mf_LastHurtLineTime, ENG_gf_GameTime);
    // The first draw decides the dodge: above one half she plays 71 and keeps her 3 steps, below
    // it she drops to 2. The ranges leave out 0.50 to 0.51, so the test does not depend on the
    // exact boundary.
    plat::SRand(lucky ? SeedFor(0.51f, 1.0f) : SeedFor(0.0f, 0.5f));
    Hurt(Blow(bird_));
    EXPECT_EQ(Int(mi_Life), lucky ? 3 : 2);
    if (lucky) {
      EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(companion_), 71);
    }
  }
  // The hero's blows are never dodged.
  SetInt(mi_Life, 3);
  // Makes this the hero's first blow, so that turning on him at the third cannot interfere. The
  // seed is one that dodged the bird's blow, yet she still loses a step.
  SetInt(mi_HeroHitCount, 0);
  SetFloat(mf_LastHurtLineTime, ENG_gf_GameTime);
  plat::SRand(SeedFor(0.51f, 1.0f));
  Hurt(Blow(player_));
  EXPECT_EQ(Int(mi_Life), 2);
}

TEST_F(SelunMessages, TheLastBlowKillsHer) {
  SetInt(mi_Life, 1);
  SetInt(mi_CanDodge, 0);
  Hurt(Blow(player_));
  EXPECT_EQ(Int(mi_State), SELUN_C_StateDead);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(companion_), 75);
  // The line at her death belongs to the hero, so the log is searched for him as the speaker.
  EXPECT_EQ(Lines(player_), (std::vector<i32>{26}));
}

TEST_F(SelunMessages, BeingTakenNeedsBothHoldKinds) {
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 7;
  m.i_Type = 2;
  i32 handled = 0;
  // The message is passed directly while her box is empty. The handler counts it, but she goes on
  // following until a kind-8 message is also waiting in the box.
  Selun_ProcessHoldMessages(companion_, &handled, &m);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(Int(mi_CarryCount), 1);
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFollow);
  // With a kind-8 message waiting in the box, she is taken.
  Send(companion_, 7, 8);
  Selun_ProcessHoldMessages(companion_, &handled, &m);
  EXPECT_EQ(Int(mi_CarryCount), 2);
  EXPECT_EQ(Int(mi_State), SELUN_C_StateHeld);
  EXPECT_EQ(Int(mi_SubState), 6000);
  Box(companion_);
  // Put down: back to following.
  Inst()->apst_Tracks[2] = nullptr;
  SetInt(mi_Awake, 1);
  m.i_Type = 3;
  Selun_ProcessHoldMessages(companion_, &handled, &m);
  EXPECT_EQ(Int(mi_CarryCount), 1);
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFollow);
  EXPECT_EQ(Track(2), Function(kBhvFollowKey));
  m.i_Type = 4;
  Selun_ProcessHoldMessages(companion_, &handled, &m);
  EXPECT_EQ(handled, 0);
}

TEST_F(SelunMessages, AnUnusableObjectStillSendsHerToTheSender) {
  Send(companion_, 2, 300, 1000);
  AI_tdst_MessageBox* box = AI_MessageBoxOf(companion_);
  ASSERT_NE(box, nullptr);
  // Sender and object are filled in after sending. This relies on the box having been empty, so
  // that the new message lies in slot 0.
  box->ast_Messages[0].pst_Sender = bird_;
  box->ast_Messages[0].pst_Object = shortObject_;
  SetInt(mi_Flags, 3);
  RunOn(companion_, Selun_ReadMessages);
  EXPECT_EQ(Word(mo_Leader), plat::PtrToWord(bird_));
  EXPECT_EQ(Word(mo_InteractionTarget), 0u);
  // The order clears the two low bits and sets 0x80, so 3 becomes 0x80. The unusable object costs
  // her the interaction target and logs an error, but the sender still becomes her leader and a
  // path to him is computed.
  EXPECT_EQ(Int(mi_Flags), 0x80);
  EXPECT_EQ(Float(mf_UrgentOrderTime), ENG_gf_GameTime);
  EXPECT_TRUE(Logged("AIC_ReportError Selun : Unknow interaction type"));
  EXPECT_TRUE(Logged(Path(PositionOf(bird_))));
  // A usable object becomes her interaction target.
  Send(companion_, 2, 300);
  box->ast_Messages[0].pst_Sender = bird_;
  box->ast_Messages[0].pst_Object = interactive_;
  RunOn(companion_, Selun_ReadMessages);
  EXPECT_EQ(Word(mo_InteractionTarget), plat::PtrToWord(interactive_));
}

// ---------------------------------------------------------------------------
// Following.

class SelunFollow : public SelunCompanion {
 protected:
  void SetUp() override {
    SelunCompanion::SetUp();
    SetInt(mi_State, SELUN_C_StateFollow);
    Solidify(Loose(), {-50, -50, -1}, {50, 50, 0});
  }
  // One run of the follow behaviour.
  void Follow() { RunOn(companion_, Selun_Bhv_Follow); }
  // Her next way point at the offset from her.
  void Ahead(V offset) {
    const V here = PositionOf(companion_);
    const V next{here.x + offset.x, here.y + offset.y, here.z + offset.z};
    MOD_SetVector(Her(), mv_NextWayPoint, &next);
  }
  // A two-point path she is walking towards its far way point, with the
  // player as her leader far beyond it, so the path follower neither
  // arrives nor steps on this frame.
  void SetPath(V start, V destination) {
    MOD_SetVector(Her(), mv_PathStart, &start);
    // The points start 4 bytes into mv_Path and take 12 bytes each. Point 0 is the destination,
    // and way point indexes count down towards it.
    MOD_SetVector(Her(), mv_Path + 4, &destination);
    MOD_SetVector(Her(), mv_Path + 4 + 12, &destination);
    SetInt(mi_WayPoint, 1);
    SetInt(mi_PathCount, 2);
    SetRef(mo_Leader, player_);
  }
};

TEST_F(SelunFollow, LongIdlingPicksOneOfFiveVariations) {
  // Each fifth of the draw picks one action. The idle time has to be more than 20: 20.5 picks and
  // goes back to 0, while exactly 20.0 gives -1.
  const struct {
    float lo, hi;
    i32 action;
  } cases[] = {{0.0f, 0.2f, 91}, {0.2f, 0.4f, 92}, {0.4f, 0.6f, 93}, {0.6f, 0.8f, 94}, {0.8f, 1.0f, 105}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    Play(companion_, 1);
    SetFloat(mf_IdleTime, 20.5f);
    plat::SRand(SeedFor(c.lo, c.hi));
    i32 pick = 0;
    Selun_PickIdleVariation(companion_, &pick);
    EXPECT_EQ(pick, c.action);
    EXPECT_EQ(Float(mf_IdleTime), 0.0f);
  }
  SetFloat(mf_IdleTime, 20.0f);
  i32 pick = 0;
  Selun_PickIdleVariation(companion_, &pick);
  EXPECT_EQ(pick, -1);
  // A variation playing goes on.
  Play(companion_, 93);
  Selun_PickIdleVariation(companion_, &pick);
  EXPECT_EQ(pick, 93);
}

TEST_F(SelunFollow, SixMetresDecideBetweenWalkingAndRunning) {
  // At exactly 6 she keeps what she is doing: walking (3) stays 3 and running (5) stays 5. At 6.01
  // the walk becomes a run, and at 5.99 the run drops to 4. The distance is that from path start
  // to destination, not from where she stands.
  const struct {
    i32 move;
    float distance;
    i32 after;
  } cases[] = {{3, 6.0f, 3}, {3, 6.01f, 5}, {5, 5.99f, 4}, {5, 6.0f, 5}, {1, 2.0f, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.move << " " << c.distance);
    SetInt(mi_MoveAction, c.move);
    SetFloat(mf_AlertTime, 0.0f);
    Play(companion_, c.move);
    SetPath({0, 0, 0}, {c.distance, 0, 0});
    V facing{1, 0, 0};
    MOD_SetVector(Her(), mv_Facing, &facing);
    Ahead({3, 0, 0});
    Follow();
    EXPECT_EQ(Int(mi_MoveAction), c.after);
  }
}

TEST_F(SelunFollow, AWayBehindHerTurnsHerBack) {
  const struct {
    i32 move, action;
  } cases[] = {{3, 6}, {1, 6}, {2, 7}, {4, 7}, {5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.move);
    SetInt(mi_MoveAction, c.move);
    Play(companion_, c.move);
    SetPath({0, 0, 0}, {10, 0, 0});
    const V facing{1, 0, 0};
    MOD_SetVector(Her(), mv_Facing, &facing);
    // A point 4 m away whose direction has a cosine of -0.71 with her facing, about 135 degrees
    // off. The square root makes the direction a unit vector. Running (5) is the one movement that
    // goes on without a turn.
    Ahead({-0.71f * 4, std::sqrt(1 - 0.71f * 0.71f) * 4, 0});
    Follow();
    EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(companion_), c.action);
  }
}

// Standing with no way point, a hero more than 75 degrees off her sight
// turns her on the spot toward his side: 102 left and 103 right when calm
// (action 1), 107 and 108 when alert.
TEST_F(SelunFollow, AHeroBehindHerTurnsHerOnTheSpot) {
  const struct {
    const char* what;
    i32 idle;
    V hero;
    i32 action;
  } cases[] = {
      {"calm, hero behind on her left", 1, {-4, 3, 0}, 102},
      {"calm, hero behind on her right", 1, {-4, -3, 0}, 103},
      {"alert, hero behind on her left", 2, {-4, 3, 0}, 107},
      {"alert, hero behind on her right", 2, {-4, -3, 0}, 108},
      {"calm, hero 70 degrees off", 1, {1.3681f, 3.7588f, 0}, 1},
      {"alert, hero 80 degrees off", 2, {0.6946f, -3.9392f, 0}, 108},
  };
  // The hero is found through actor slot 0, so the player is entered there for this test and
  // removed again at the end.
  AI_EvalFunc_AISetActorSlot_C(player_, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetFloat(mf_AlertTime, c.idle == 2 ? 1.0f : 0.0f);
    SetInt(mi_MoveAction, c.idle);
    SetInt(mi_WayPoint, -1);
    SetInt(mi_KeepAction, 0);
    Play(companion_, c.idle);
    const V here = PositionOf(companion_);
    const V sight{1, 0, 0};
    // Her sight is set back to +x for each case, which makes +y her left. An offset of (-4, 3) is
    // then about 143 degrees to the left. The last two offsets are 4 m long, at 70 and 80 degrees,
    // on either side of the limit.
    AI_EvalFunc_OBJSetSight_C(companion_, &sight);
    const V hero{here.x + c.hero.x, here.y + c.hero.y, here.z};
    AI_EvalFunc_OBJSetPosition_C(player_, &hero);
    Follow();
    EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(companion_), c.action);
  }
  AI_EvalFunc_AIClearActorSlot_C(0);
}

TEST_F(SelunFollow, HoldingBackKeepsHerOutOfCombatUnlessButtonFiveIsHeld) {
  SetInt(mi_CombatEnabled, 1);
  SetRef(mo_CombatTarget, bird_);
  const struct {
    i32 holdBack;
    bool button, joins;
  } cases[] = {{1, false, false}, {1, true, true}, {0, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.holdBack << c.button);
    SetInt(mi_HoldBack, c.holdBack);
    SetInt(mi_WayPoint, -1);
    Play(companion_, 1);
    if (c.button)
      Hold(5);
    else
      Release(5);
    calls_.Clear();
    Follow();
    EXPECT_EQ(Logged("Selun_JoinCombat " + W(companion_) + " 79"), c.joins);
  }
  Release(5);
}

TEST_F(SelunFollow, TheRunLayerWeightRisesFiveASecondToTwenty) {
  SetInt(mi_Flags, 1);
  SetFloat(mf_RunLayerWeight, 15.0f);
  // This is her own frame time variable, not the engine's. Follow runs without a frame step, so it
  // keeps 0.5 and each run adds 5 * 0.5 = 2.5: 15, 17.5, 20, and then the cap holds.
  SetFloat(mf_FrameTime, 0.5f);
  std::vector<float> weights;
  for (i32 i = 0; i < 3; ++i) {
    SetInt(mi_MoveAction, 5);
    Play(companion_, 5);
    SetPath({0, 0, 0}, {10, 0, 0});
    Follow();
    weights.push_back(Float(mf_RunLayerWeight));
  }
  EXPECT_EQ(weights, (std::vector<float>{17.5f, 20.0f, 20.0f}));
}


TEST_F(SelunFollow, AnOrderOfPriorityTwoHundredKeepsHerOutOfCombat) {
  SetInt(mi_CombatEnabled, 1);
  SetRef(mo_CombatTarget, bird_);
  SetSlot(0, Order(0, 0));
  SetInt(mi_CurrentOrder, 0);
  for (const i32 priority : {200, 199}) {
    SCOPED_TRACE(priority);
    // Gives the order in slot 0 a new priority. At 200 she stays out of combat; at 199 the same
    // target makes her join.
    Order(0, priority);
    SetInt(mi_WayPoint, -1);
    Play(companion_, 1);
    calls_.Clear();
    Follow();
    EXPECT_EQ(Logged("Selun_JoinCombat " + W(companion_) + " 79"), priority < 200);
  }
}

// An order index outside the five slots names no order: the words next to
// the slots are never read as one.
TEST_F(SelunFollow, AnOrderIndexOutsideTheSlotsIsNoOrder) {
  SetInt(mi_CombatEnabled, 1);
  SetRef(mo_CombatTarget, bird_);
  OBJ_tdst_GameObject* urgent = Order(0, 200);
  for (const i32 index : {5, -2}) {
    SCOPED_TRACE(index);
    // Index 5 gives the word right after slots 0 to 4, and -2 gives a word 8 bytes before them. An
    // order of priority 200 is planted there, which would keep her out of combat if it were read.
    const u32 at = static_cast<u32>(static_cast<i32>(mo_Orders) + 4 * index);
    SetRef(at, urgent);
    SetInt(mi_CurrentOrder, index);
    SetInt(mi_WayPoint, -1);
    Play(companion_, 1);
    calls_.Clear();
    Follow();
    EXPECT_TRUE(Logged("Selun_JoinCombat " + W(companion_) + " 79"));
    SetRef(at, nullptr);
  }
}

TEST_F(SelunFollow, RunningFarBehindTheHeroSheRemarksOnce) {
  SetInt(mi_Flags, 1);
  SetInt(mi_VoiceBank, 4);
  SetFloat(mf_JoinTime, ENG_gf_GameTime - 10.0f);
  SetInt(mi_FarRemarkDone, 0);
  // Nothing but the pose and path is set again for the second run, so mi_FarRemarkDone is still
  // set from the first and holds the remark back.
  for (i32 i = 0; i < 2; ++i) {
    SetInt(mi_MoveAction, 5);
    Play(companion_, 5);
    SetPath({0, 0, 0}, {25, 0, 0});
    Ahead({3, 0, 0});
    V facing{1, 0, 0};
    MOD_SetVector(Her(), mv_Facing, &facing);
    Follow();
  }
  EXPECT_EQ(Lines(), (std::vector<i32>{6}));
  EXPECT_EQ(Int(mi_FarRemarkDone), 1);
}

// The remark needs a way longer than 20 and a join more than 5 s back.
TEST_F(SelunFollow, TheFarRemarkWaitsForALongWayAndAnOldJoin) {
  const struct {
    float way, joinedAgo;
    i32 remarked;
  } cases[] = {{25.0f, 10.0f, 1}, {20.0f, 10.0f, 0}, {20.5f, 6.0f, 1}, {25.0f, 4.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.way << " " << c.joinedAgo);
    SetInt(mi_Flags, 1);
    SetInt(mi_VoiceBank, 4);
    SetFloat(mf_JoinTime, ENG_gf_GameTime - c.joinedAgo);
    // Cleared for each case, since a remark made in an earlier case would silence the later ones.
    SetInt(mi_FarRemarkDone, 0);
    SetInt(mi_MoveAction, 5);
    Play(companion_, 5);
    SetPath({0, 0, 0}, {c.way, 0, 0});
    Ahead({3, 0, 0});
    V facing{1, 0, 0};
    MOD_SetVector(Her(), mv_Facing, &facing);
    Follow();
    EXPECT_EQ(Int(mi_FarRemarkDone), c.remarked);
  }
}

TEST_F(SelunMessages, AKillingBlowTurnsHerToItsSourceFirst) {
  AI_tdst_Message m = Blow(nullptr, 0x21);
  i32 handled = -1;
  Hurt(m, &handled);
  // Without a sender this kind has no effect. With one she turns and dies, and the handler still
  // answers 0, unlike kind 0xC1, which answers 1.
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(Int(mi_State), SELUN_C_StateFollow);
  m.pst_Sender = bird_;
  Hurt(m, &handled);
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(Logged("Selun_StartOrientStep " + W(companion_) + " 1 1"));
  EXPECT_EQ(Int(mi_State), SELUN_C_StateDead);
  EXPECT_TRUE(Logged("Selun_Die " + W(companion_) + " -1"));
}

TEST_F(SelunMessages, OnlyKnownOrderKindsAreHandled) {
  const struct {
    i32 kind, handled;
  } cases[] = {{333, 1}, {999, 0}, {218, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 2;
    m.i_Type = c.kind;
    m.pst_Sender = bird_;
    // Starts at -1, so an unknown kind passes only if the handler really writes 0.
    i32 handled = -1;
    Selun_ProcessOrderMessages(companion_, &handled, &m);
    EXPECT_EQ(handled, c.handled);
  }
}

// ---------------------------------------------------------------------------
// Paths.

class SelunPaths : public SelunCompanion {
 protected:
  void SetUp() override {
    SelunCompanion::SetUp();
    // The grid comes from the archive built in the base SetUp, so it can be loaded only after
    // that. TearDown of the base fixture frees it.
    LoadGrid();
  }
};

TEST_F(SelunPaths, OnePointKeepsTheWayPointAndTwoStartAtTheDestination) {
  SetInt(mi_WayPoint, 7);
  float out = 1.0f;
  // Lies in the same grid cell as she does, so the path is a single point. The way point keeps its
  // old 7 and this does not count as having no path.
  const V same{4.6f, 4.4f, 0.0f};
  Selun_ComputePathTo(companion_, &out, &same);
  EXPECT_EQ(out, 0.0f);
  ASSERT_EQ(Int(mi_PathCount), 1);
  EXPECT_EQ(Int(mi_WayPoint), 7);
  EXPECT_EQ(Int(mi_NoPath), 0);
  const V next{5.5f, 4.5f, 0.0f};
  Selun_ComputePathTo(companion_, &out, &next);
  ASSERT_EQ(Int(mi_PathCount), 2);
  // Point 0 is the destination and the last point is her own cell, so she starts at count - 2: 2
  // points give 0, and the 99 points in the later test give 97.
  EXPECT_EQ(Int(mi_WayPoint), 0);
  const V p = Vec(mv_NextWayPoint);
  EXPECT_EQ(p.x, 5.5f);
  EXPECT_EQ(p.y, 4.5f);
}


// The way point queries read the cell marks under the path: value 16 jump
// cells, bit 0x10 near a jump, bits 2 and 4 the ends of a ladder.
TEST_F(SelunPaths, TheWayPointQueriesReadTheCellMarks) {
  // Way points i at (i + 0.5, 1.5): element 0 the destination.
  auto cell = [](i32 i) { return V{static_cast<float>(i) + 0.5f, 1.5f, 0.0f}; };
  for (i32 i = 0; i < 6; ++i) {
    const V p = cell(i);
    MOD_SetVector(Her(), mv_Path + 4 + 12 * static_cast<u32>(i), &p);
  }
  SetInt(mi_PathCount, 6);
  auto paint = [&](std::initializer_list<i32> values) {
    i32 i = 0;
    for (i32 value : values) {
      const V p = cell(i++);
      AI_EvalFunc_GRIDSetCellValue_C(companion_, &p, value);
    }
  };
  auto ask = [&](void (*query)(OBJ_tdst_GameObject*, i32*), i32 wayPoint) {
    SetInt(mi_WayPoint, wayPoint);
    i32 out = -1;
    query(companion_, &out);
    return out;
  };
  // The search goes down from the index below the given one to the first cell whose value is not
  // exactly 16. From 5 it passes 4 and 3 and stops at 2. If every cell down to the destination is
  // a jump cell, the answer is 0.
  auto jumpEnd = [&](i32 from) {
    i32 out = -1;
    Selun_FindPathJumpEnd(companion_, &out, from);
    return out;
  };
  // Values are listed from the destination outward, so she walks the list from right to left. The
  // ladder query compares the cell at the way point with the one below it, and needs one end mark
  // in each, in either order.
  paint({0, 2, 4, 16, 16, 0});
  EXPECT_EQ(ask(Selun_PathCrossesLadder, 2), 1);  // 4 then 2
  EXPECT_EQ(ask(Selun_PathCrossesLadder, 1), 0);  // 2 then 0
  EXPECT_EQ(ask(Selun_PathCrossesLadder, 0), 0);
  EXPECT_EQ(ask(Selun_PathCrossesLadder, -1), 0);
  EXPECT_EQ(ask(Selun_PathNearJumpCell, 3), 1);
  EXPECT_EQ(ask(Selun_PathNearJumpCell, 5), 1);  // the next but one
  EXPECT_EQ(ask(Selun_PathNearJumpCell, 2), 0);
  EXPECT_EQ(ask(Selun_PathNearJumpCell, 0), 0);  // needs an index above 0
  // Below the jump cells at 3 and 4 the landing is 2; none below 0 gives 0.
  EXPECT_EQ(jumpEnd(5), 2);
  EXPECT_EQ(jumpEnd(4), 2);
  EXPECT_EQ(jumpEnd(3), 2);
  EXPECT_EQ(jumpEnd(0), 0);
  paint({16, 16, 16, 16, 16, 16});
  EXPECT_EQ(jumpEnd(5), 0);
  // Bit 0x10 with other bits still marks a jump near; value 18 is no jump cell.
  paint({0, 0, 18, 0, 0, 0});
  EXPECT_EQ(ask(Selun_PathNearJumpCell, 3), 1);
  EXPECT_EQ(jumpEnd(3), 2);
  paint({2, 0, 6, 0, 0, 0});
  EXPECT_EQ(ask(Selun_PathCrossesLadder, 1), 0);  // 0 then 2
  EXPECT_EQ(ask(Selun_PathCrossesLadder, 2), 0);  // 6 then 0
  paint({0, 6, 2, 0, 0, 0});
  EXPECT_EQ(ask(Selun_PathCrossesLadder, 2), 1);  // 2 then 6 (bit 4 in it)
}


// A target on a blocked cell: the path ends on the cell beside it, 1 m
// from the target's cell centre, which counts as arrived at 2.5 m only while
// she follows.
TEST_F(SelunPaths, FollowingToABlockedCellArrivesFartherOut) {
  std::vector<std::string> map(16, std::string(16, '.'));
  // Rows are y and columns are x, so this blocks the cell whose centre is (8.5, 4.5), the target
  // itself.
  map[4][8] = '#';
  sandgrid::Paint(companion_, map);
  const V target{8.5f, 4.5f, 0.0f};
  for (const i32 flags : {1, 0}) {
    SCOPED_TRACE(flags);
    SetInt(mi_Flags, flags);
    float out = 1.0f;
    Selun_ComputePathTo(companion_, &out, &target);
    ASSERT_GE(Int(mi_PathCount), 2);
    const V p0 = Vec(mv_Path + 4);
    const float dx = p0.x - target.x, dy = p0.y - target.y;
    EXPECT_EQ(dx * dx + dy * dy, 1.0f);
    EXPECT_EQ(Float(mf_ArriveDistance), flags ? 2.5f : 0.5f);
  }
}

// A winding way longer than the path holds is cut to its 99 points.
TEST_F(SelunPaths, ALongWayIsCutToNinetyNinePoints) {
  // Odd rows are walls with one opening, by turns at the right and the left end, so she has to
  // cross every open row. Up to row 14 that is 8 rows of 16 cells and 7 openings, 135 cells in all
  // and well over the limit of 99.
  std::vector<std::string> snake(16, std::string(16, '.'));
  for (int y = 1; y < 16; y += 2)
    for (int x = 0; x < 16; ++x) snake[y][x] = (y % 4 == 1 ? x == 15 : x == 0) ? '.' : '#';
  sandgrid::Paint(companion_, snake);
  Place(companion_, {0.5f, 0.5f, 0.0f});
  const V far{0.5f, 14.5f, 0.0f};
  float out = 1.0f;
  Selun_ComputePathTo(companion_, &out, &far);
  EXPECT_EQ(Int(mi_PathCount), 99);
  EXPECT_EQ(Int(mi_WayPoint), 97);
  EXPECT_EQ(Int(mi_NoPath), 0);
}


// A gap on her path: way points along +x from her cell, the next ones jump
// cells (value 16) up to the landing; an edge 0.25 m before her feet.
TEST_F(SelunPaths, AGapJumpSpansHerPathToTheLandingClampedToThreeToFiveMetres) {
  OBJ_tdst_GameObject* edge = modtest::SegmentObject(World(), {{{4.75f, 2.5f, 0}, {4.75f, 6.5f, 0}, {1, 0, 0}, 0x1}});
  // Point 6 is her own cell at x = 4.5, point 5 is the next one at 5.5, and point 0 is the
  // destination at 10.5.
  auto point = [](i32 i) { return V{4.5f + static_cast<float>(6 - i), 4.5f, 0.0f}; };
  for (i32 i = 0; i < 7; ++i) {
    const V p = point(i);
    MOD_SetVector(Her(), mv_Path + 4 + 12 * static_cast<u32>(i), &p);
  }
  SetInt(mi_PathCount, 7);
  // The landing is the point below the last jump cell. For 5 it is 2 m away and raised to 3; for 4
  // it is 3 m, for 3 it is 4 m, and for 1 it is 6 m, cut to 5. The blend is (length - 3) / 2, so 4
  // m gives 0.5.
  const struct {
    i32 lastJumpCell;  // cells 5 down to it are jump cells
    float length, blend;
  } cases[] = {{5, 3.0f, 0.0f}, {4, 3.0f, 0.0f}, {3, 4.0f, 0.5f}, {1, 5.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lastJumpCell);
    for (i32 i = 0; i < 7; ++i) {
      const V p = point(i);
      AI_EvalFunc_GRIDSetCellValue_C(companion_, &p, i >= c.lastJumpCell && i <= 5 ? 16 : 0);
    }
    Place(companion_, {4.5f, 4.5f, 0.0f});
    // She starts out looking along -y, so the sight along +x checked below shows that the jump
    // itself turned her towards the way point.
    const V away{0, -1, 0}, up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(companion_, &away, &up);
    SetInt(mi_State, SELUN_C_StateFollow);
    SetInt(mi_WayPoint, 5);
    const V next = point(5);
    MOD_SetVector(Her(), mv_NextWayPoint, &next);
    calls_.Clear();
    i32 out = -1;
    Selun_TryJumpGap(companion_, &out);
    EXPECT_EQ(out, 1);
    EXPECT_TRUE(Logged("Selun_StartFall " + W(companion_) + " 18 0 0 17 0 2"));
    EXPECT_EQ(Float(mf_GapLength), c.length);
    EXPECT_EQ(Float(mf_GapBlend), c.blend);
    const V wanted = Vec(mv_WantedDirection), copy = Vec(mv_WayPointCopy);
    EXPECT_EQ(wanted.x, 1.0f);
    EXPECT_EQ(copy.x, next.x);
    V sight;
    AI_EvalFunc_OBJGetSight_C(companion_, &sight);
    EXPECT_NEAR(sight.x, 1.0f, 1e-5f);
  }
  // The next way point on a plain cell, or no path: no jump.
  for (const i32 wayPoint : {5, -1}) {
    SCOPED_TRACE(wayPoint);
    const V next = point(5);
    // Each case takes away just one condition. With way point 5 the cell is plain; with -1 the
    // cell is a jump cell, so the missing way point alone has to stop her.
    AI_EvalFunc_GRIDSetCellValue_C(companion_, &next, wayPoint == 5 ? 0 : 16);
    SetInt(mi_WayPoint, wayPoint);
    MOD_SetVector(Her(), mv_NextWayPoint, &next);
    calls_.Clear();
    i32 out = -1;
    Selun_TryJumpGap(companion_, &out);
    EXPECT_EQ(out, 0);
    EXPECT_FALSE(Logged("Selun_StartFall"));
  }
  // Without an edge at her feet she does not jump either.
  Place(edge, {0, 0, -1000});
  const V next = point(5);
  AI_EvalFunc_GRIDSetCellValue_C(companion_, &next, 16);
  SetInt(mi_WayPoint, 5);
  calls_.Clear();
  i32 out = -1;
  Selun_TryJumpGap(companion_, &out);
  EXPECT_EQ(out, 0);
  EXPECT_FALSE(Logged("Selun_StartFall"));
}

}  // namespace

}  // namespace selun_companion_test
