// The actor spawner on a world with the combat hub (its real variables,
// under its key), the view object, spawn points and templates: its saved
// progress, the generation steps the AI pass runs, the ends of generated
// actors, the spawn point choice and the forced completion.
#include <string>
#include <vector>

#include "ai/interp/ai_tables.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "models/managers/actor_models/actor_models.h"
#include "collision/col/col_res.h"
#include "engine/eng/eng.h"
#include "engine/world/world.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/arena_manager/arena_manager.h"
#include "models/managers/global/global.h"
#include "models/managers/spawner/spawner.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/runtime/small_model_world.h"
#include "models/camera/camera_instance.h"
#include "models/hero/tarvek_instance.h"
#include "models/enemies/soldier_files.h"

namespace spawner_test {

namespace {

using V = MATH_tdst_Vector;
using Strings = std::vector<std::string>;

constexpr u32 kHubVars = 0x6E610001u, kHubModel = 0x6E610002u, kHubInstance = 0x6E610003u;
constexpr u32 kOwnerKey = 0x6E61F000u;
// The Global object (its debug mask holds the state bits the spawner tests)
// and the cinematic objects' model, its variables by byte position.
constexpr u32 kGlobalVars = 0x6E610004u, kGlobalModel = 0x6E610005u, kGlobalInstance = 0x6E610006u;
constexpr u32 kCinematicVars = 0x6E610007u, kCinematicInstance = 0x6E610008u;
// The listener hub the spawner reports its progress to.
constexpr u32 kListenerHubVars = 0x6E610009u, kListenerHubModel = 0x6E61000Au, kListenerHubInstance = 0x6E61000Bu;
constexpr u32 kPrepared = 12, kSlots = 132, kSpawnerDone = 336, kAnimationValues = 584;
u32 Element(u32 array, i32 i) { return array + 4 + 4 * static_cast<u32>(i); }

std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

class SpawnerWorld : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({SPAWNER_C_HubKey, {0, 0, 0, 0}});
    extraFiles_.push_back({SPAWNER_C_ViewKey, {0, 0, 0, 0}});
    extraFiles_.push_back({SPAWNER_C_GlobalKey, {0, 0, 0, 0}});
    extraFiles_.push_back({SPAWNER_C_ListenerHubKey, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars hub;
      std::string error;
      aitool::Vars listeners;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(IOHUB_gst_Model), &listeners, &error)) << error;
      b.AddFile(kListenerHubVars, aitool::VarsFile(listeners));
      b.AddFile(kListenerHubModel, aitool::ModelFile({{kListenerHubVars, ".ova"}}));
      b.AddFile(kListenerHubInstance, aitool::InstanceFile(kListenerHubModel, 0));
      EXPECT_TRUE(aitool::LayoutVars(soldiertest::ActorListLayout(), &hub, &error)) << error;
      b.AddFile(kHubVars, aitool::VarsFile(hub));
      b.AddFile(kHubModel, aitool::ModelFile({{kHubVars, ".ova"}}));
      b.AddFile(kHubInstance, aitool::InstanceFile(kHubModel, 0));
      aitool::Vars global;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(GLOBAL_gst_Model), &global, &error)) << error;
      b.AddFile(kGlobalVars, aitool::VarsFile(global));
      b.AddFile(kGlobalModel, aitool::ModelFile({{kGlobalVars, ".ova"}}));
      b.AddFile(kGlobalInstance, aitool::InstanceFile(kGlobalModel, 0));
      // The cinematic's flag, object and value arrays of ten and its done flag.
      aitool::Vars cinematic;
      EXPECT_TRUE(aitool::LayoutVars({{"ai_Prepared", kPrepared, 33, {10}, {}},
                                      {"ao_Slots", kSlots, 40, {10}, {}},
                                      {"mi_SpawnerDone", kSpawnerDone, 33, {}, {}},
                                      {"ai_AnimationValues", kAnimationValues, 33, {10}, {}}},
                                     &cinematic, &error))
          << error;
      b.AddFile(kCinematicVars, aitool::VarsFile(cinematic));
      b.AddFile(SPAWNER_C_CinematicModel, aitool::ModelFile({{kCinematicVars, ".ova"}}));
      b.AddFile(kCinematicInstance, aitool::InstanceFile(SPAWNER_C_CinematicModel, 0));
      enemytest::AddEnemyModels(b);
    };
    LoadModel(SPAWNER_gst_Model, {{"ul_OwnerKey", {kOwnerKey}}, {"i_EndValue", {0xFFFFFFFFu}},
                                  {"i_TwoThirdsValue", {0xFFFFFFFFu}}},
              {{0x32000850u, MOD_Native<Spawner_Init>},
               {0x32000851u, MOD_Native<Spawner_Start>},
               {SPAWNER_C_OnRemovedKey, MOD_Native<Spawner_OnRemoved>},
               {SPAWNER_C_HandlerKey, MOD_Native<Spawner_HandleMessages>},
               {SPAWNER_C_StepKey, MOD_Native<Spawner_GenerationStep>},
               {0x320389f5u, MOD_Native<Spawner_Save>}},
              {0, 0, 0, 0, 0});
    spawner_ = hero_;
    v_ = Instance()->pc_VarsBuffer.get();
    hub_ = Object(AI_LoadUniverseInstance(kHubInstance));
    LOA_AddAddress(BIG_KeyToPos(SPAWNER_C_HubKey), hub_);
    view_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(SPAWNER_C_ViewKey), view_);
    global_ = Object(AI_LoadUniverseInstance(kGlobalInstance));
    global_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(SPAWNER_C_GlobalKey), global_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    Place(view_, {0, 100, 0});  // looking down -y by default
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    ENG_gf_GameTime = 100.0f;
    calls_.Clear();
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    SmallModelWorld::TearDown();
  }

  static void Place(OBJ_tdst_GameObject* o, V at) { OBJ_pst_GetAbsoluteMatrix(o)->T = at; }

  i32 Int(u32 at) const { return MOD_GetInt(v_, at); }
  void SetInt(u32 at, i32 x) { MOD_SetInt(v_, at, x); }
  u32& Word(u32 at, i32 i) { return *reinterpret_cast<u32*>(v_ + at + 4 * static_cast<u32>(i)); }
  u32& ArrWord(u32 at, i32 i) { return *reinterpret_cast<u32*>(MOD_Element1D(AI_C_TypeRow_Int, v_ + at, i)); }
  float& ArrFloat(u32 at, i32 i) { return *reinterpret_cast<float*>(MOD_Element1D(AI_C_TypeRow_Float, v_ + at, i)); }
  static u8* SoldierVars(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }
  i32 Live() { return MOD_GetInt(MOD_VarsOf<u8>(ACTORLIST_gst_Model, hub_->pst_Behaviour->pst_AIInstance), ACTORLIST_C_LiveActors); }

  // A template with a message box, and a spawn point at a place.
  OBJ_tdst_GameObject* Template() {
    OBJ_tdst_GameObject* t = Loose();
    t->ul_StatusFlags |= modtest::kActiveInWorld;
    return t;
  }
  OBJ_tdst_GameObject* Point(V at) {
    OBJ_tdst_GameObject* p = Loose();
    Place(p, at);
    return p;
  }
  // n entries with templates, one free spawn point far from everything,
  // the counts as the initialisation finds them.
  void Entries(i32 n, i32 maxAlive) {
    for (i32 e = 0; e < n; ++e) Word(SPAWNER_C_Template, e) = plat::PtrToWord(Template());
    ArrWord(SPAWNER_C_SpawnPoints, 0) = plat::PtrToWord(Point({50, -50, 0}));
    SetInt(SPAWNER_C_MaxAlive, maxAlive);
    SetInt(SPAWNER_C_Total, n);
    SetInt(SPAWNER_C_PointCount, 1);
  }
  std::vector<OBJ_tdst_GameObject*> Generated() {
    std::vector<OBJ_tdst_GameObject*> out;
    for (i32 e = 0; e < SPAWNER_C_NbEntries; ++e)
      if (OBJ_tdst_GameObject* a = MOD_Object(Word(SPAWNER_C_Generated, e))) out.push_back(a);
    return out;
  }
  // The step routine on track 2 and the handler on track 0 of the spawner.
  void RunTracks() {
    Instance()->apst_Tracks[0] = Function(SPAWNER_C_HandlerKey);
  }
  void Tell(i32 id, i32 type, i32 value, OBJ_tdst_GameObject* sender) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.i_Value = value;
    m.pst_Sender = sender;
    AI_EvalFunc_MSGSend_C(spawner_, &m);
  }
  bool Generating() { return Instance()->apst_Tracks[2].get() == Function(SPAWNER_C_StepKey); }
  void DebugMask(i32 mask) { Global_Vars(global_->pst_Behaviour->pst_AIInstance.get())->mi_DebugMask = mask; }
  // A cinematic object of the cinematic model; its own routines do not run.
  OBJ_tdst_GameObject* Cinematic() {
    OBJ_tdst_GameObject* o = Object(OwnInstance(kCinematicInstance));
    o->ul_StatusFlags &= ~modtest::kActiveInWorld;
    return o;
  }
  static u8* VarsOf(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(); }

  OBJ_tdst_GameObject* spawner_ = nullptr;
  OBJ_tdst_GameObject* hub_ = nullptr;
  OBJ_tdst_GameObject* view_ = nullptr;
  OBJ_tdst_GameObject* global_ = nullptr;
  u8* v_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
};

using SpawnerSave = SpawnerWorld;

// The saved integer: kills in bits 0-24, bit 31 while generating (or, not
// yet started, with actors alive), bit 30 started, bit 29 cinematic done.
TEST_F(SpawnerSave, TheSavedIntegerRoundTrips) {
  const struct {
    const char* what;
    i32 killed, generating, started, alive, saveState;
    u32 word;
  } cases[] = {
      {"nothing", 0, 0, 0, 0, 0, 0u},
      {"generating", 3, 1, 0, 0, 1, 0x80000003u},
      {"not started, alive", 5, 0, 0, 2, 0, 0x80000005u},
      {"started, alive", 5, 0, 1, 2, 0, 0x40000005u},
      {"cinematic done", 7, 0, 1, 0, 2, 0x60000007u},
      {"all bits", 0x1FFFFFF, 1, 1, 0, 2, 0xE1FFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetInt(SPAWNER_C_Total, 0x1FFFFFF);
    SetInt(SPAWNER_C_Killed, c.killed);
    SetInt(SPAWNER_C_Generating, c.generating);
    SetInt(SPAWNER_C_Started, c.started);
    SetInt(SPAWNER_C_Alive, c.alive);
    SetInt(SPAWNER_C_SaveState, c.saveState);
    Spawner_StoreProgress(spawner_);
    {
      MOD_ProcFrame frame(spawner_);
      ASSERT_EQ(AI_EvalFunc_FACTFind_C(kOwnerKey), 1);
      EXPECT_EQ(static_cast<u32>(AI_EvalFunc_FACTGetInteger_C()), c.word);
    }
    for (u32 at : {SPAWNER_C_Killed, SPAWNER_C_NextEntry, SPAWNER_C_Started, SPAWNER_C_SaveState, SPAWNER_C_Alive})
      SetInt(at, 99);
    Box(spawner_);
    Spawner_RestoreProgress(spawner_);
    EXPECT_EQ(Int(SPAWNER_C_Killed), c.killed);
    EXPECT_EQ(Int(SPAWNER_C_NextEntry), c.killed);
    EXPECT_EQ(Int(SPAWNER_C_Alive), 0);
    EXPECT_EQ(Int(SPAWNER_C_Started), c.started ? 1 : 99);
    EXPECT_EQ(Int(SPAWNER_C_SaveState), c.saveState == 2 ? 2 : 99);
    // Bit 31 resumes the generation: message id 110 to itself.
    const auto box = Box(spawner_);
    EXPECT_EQ(box.size(), (c.word & 0x80000000u) ? 1u : 0u);
    if (!box.empty()) EXPECT_EQ(box[0].i_Id, 110);
  }
}

// Saved data that counts more kills than the spawner has entries is read as
// all of them; no data changes nothing but the alive count.
TEST_F(SpawnerSave, RestoreKeepsTheKillsInsideTheEntries) {
  SetInt(SPAWNER_C_Total, 4);
  {
    MOD_ProcFrame frame(spawner_);
    AI_EvalFunc_FACTAttach_C(kOwnerKey);
    AI_EvalFunc_FACTSetInteger_C(527);
  }
  Spawner_RestoreProgress(spawner_);
  EXPECT_EQ(Int(SPAWNER_C_Killed), 4);
  EXPECT_EQ(Int(SPAWNER_C_NextEntry), 4);

  AI_FactoryReset(1);
  SetInt(SPAWNER_C_Killed, 2);
  SetInt(SPAWNER_C_Alive, 3);
  Spawner_RestoreProgress(spawner_);
  EXPECT_EQ(Int(SPAWNER_C_Killed), 2);
  EXPECT_EQ(Int(SPAWNER_C_Alive), 0);
}

// A spawner saved with every entry killed generates nothing after the
// reload and tells its cinematic object that it is done.
TEST_F(SpawnerSave, AReloadedFinishedSpawnerGeneratesNothing) {
  Entries(2, 3);  // more may live at once than there are entries
  SetInt(SPAWNER_C_Killed, 2);
  SetInt(SPAWNER_C_Started, 1);
  Spawner_StoreProgress(spawner_);
  OBJ_tdst_GameObject* cinematic = Cinematic();
  Word(SPAWNER_C_Cinematic, 0) = plat::PtrToWord(cinematic);
  SetInt(SPAWNER_C_Killed, 0);
  SetInt(SPAWNER_C_AutoStart, 1);
  Instance()->apst_Tracks[1] = Function(0x32000851u);
  Step();
  EXPECT_EQ(Int(SPAWNER_C_Killed), 2);
  EXPECT_FALSE(Generating());
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(SPAWNER_C_HandlerKey));
  EXPECT_EQ(MOD_GetInt(VarsOf(cinematic), kSpawnerDone), 1);
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_TRUE(Generated().empty());
  EXPECT_EQ(Live(), 0);
}

using SpawnerGeneration = SpawnerWorld;

// With two alive at once the third entry waits until one of the first two
// ends; the hub's live count stays the number of actors still to kill.
TEST_F(SpawnerGeneration, TheThirdEntryWaitsForAnEnd) {
  Entries(3, 2);
  RunTracks();
  Tell(110, 0, 0, nullptr);
  Step();  // the handler starts the generation
  EXPECT_TRUE(Generating());
  EXPECT_EQ(Live(), 3);
  Step();  // the first step makes two
  ASSERT_EQ(Generated().size(), 2u);
  EXPECT_EQ(Int(SPAWNER_C_Alive), 2);
  Step();
  EXPECT_EQ(Generated().size(), 2u);
  // Each new actor heard where it came from and who made it.
  OBJ_tdst_GameObject* first = Generated()[0];
  const auto box = Box(first);
  ASSERT_GE(box.size(), 2u);
  EXPECT_EQ(box[0].i_Type, 550);
  EXPECT_EQ(box[0].i_Value, static_cast<i32>(kOwnerKey));
  EXPECT_EQ(box[0].pst_Sender.get(), spawner_);
  EXPECT_EQ(box[0].pst_Object.get(), MOD_Object(ArrWord(SPAWNER_C_SpawnPoints, 0)));
  EXPECT_EQ(box[box.size() - 1].i_Type, 551);

  Tell(2, 525, 0, first);  // killed: an actor of no known model has no life
  Step();
  EXPECT_EQ(Int(SPAWNER_C_Killed), 1);
  EXPECT_EQ(Live(), 2);
  EXPECT_EQ(Generated().size(), 2u);  // the third came at once
  EXPECT_EQ(Int(SPAWNER_C_NextEntry), 3);
  Step();
  EXPECT_FALSE(Generating());
  EXPECT_EQ(Live(), 2);
}

// An actor that leaves alive is generated again; the live count keeps the
// actors still to kill.
TEST_F(SpawnerGeneration, AnActorThatLeavesAliveComesBack) {
  LoadEnemyModels();
  OBJ_tdst_GameObject* bird = LooseEnemy(enemytest::kBirdInstance);
  Entries(2, 1);
  Word(SPAWNER_C_Template, 0) = plat::PtrToWord(bird);
  RunTracks();
  Tell(110, 0, 0, nullptr);
  Step();
  Step();
  ASSERT_EQ(Generated().size(), 1u);
  OBJ_tdst_GameObject* made = Generated()[0];
  const float life = 5.0f;
  ASSERT_TRUE(MOD_WriteOtherVar(plat::PtrToWord(made), 76, &life, 4));
  Tell(2, 525, 0, made);
  Step();
  EXPECT_EQ(Int(SPAWNER_C_Killed), 0);
  EXPECT_EQ(Live(), 2);
  ASSERT_EQ(Generated().size(), 1u);
  EXPECT_NE(Generated()[0], made);
  EXPECT_EQ(Int(SPAWNER_C_NextEntry), 1);
}

// Each kill is counted and told to the parent spawner as the share killed
// (the last one later); past two thirds of the entries killed the level's
// listener hub passes the two-thirds value on to its listeners, and the
// last kill the end value.
TEST_F(SpawnerGeneration, TheParentHearsEachKillAndTheListenerHubTwoThirdsAndTheEnd) {
  OBJ_tdst_GameObject* parent = Loose();
  parent->ul_StatusFlags |= modtest::kActiveInWorld;
  MOD_SetObjectWord(v_, SPAWNER_C_Parent, plat::PtrToWord(parent));
  OBJ_tdst_GameObject* listenerHub = Object(OwnInstance(kListenerHubInstance));
  LOA_AddAddress(BIG_KeyToPos(SPAWNER_C_ListenerHubKey), listenerHub);
  WOR_gi_LoadCounter = FreshLoadCounter();
  OBJ_tdst_GameObject* listener = Loose();
  listener->ul_StatusFlags |= modtest::kActiveInWorld;
  MOD_SetObjectWord(listenerHub->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), Element(IOHUB_C_Listeners, 0),
                    plat::PtrToWord(listener));
  SetInt(SPAWNER_C_TwoThirdsValue, 77);
  SetInt(SPAWNER_C_EndValue, 88);
  SetInt(SPAWNER_C_Total, 6);
  SetInt(SPAWNER_C_Alive, 6);
  std::vector<OBJ_tdst_GameObject*> actors;
  for (i32 e = 0; e < 6; ++e) {
    actors.push_back(Template());
    Word(SPAWNER_C_Generated, e) = plat::PtrToWord(actors.back());
  }
  // Kills 1 to 4 are two thirds at most; 5 is past them; 6 is the end.
  const i32 heard[] = {-1, -1, -1, -1, 77, 88};
  for (i32 k = 0; k < 6; ++k) {
    SCOPED_TRACE(k + 1);
    Spawner_ChildActorKilled(spawner_, actors[static_cast<size_t>(k)]);
    EXPECT_EQ(Int(SPAWNER_C_Killed), k + 1);
    const auto told = Box(parent);
    if (k < 5) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].i_Id, 2);
      EXPECT_EQ(told[0].i_Type, 555);
      EXPECT_EQ(told[0].f_Float1, static_cast<float>(k + 1) / 6.0f);
      EXPECT_EQ(told[0].pst_Sender.get(), spawner_);
    } else {
      EXPECT_TRUE(told.empty());
    }
    const auto box = Box(listener);
    if (heard[k] == -1) {
      EXPECT_TRUE(box.empty());
      continue;
    }
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, 2);
    EXPECT_EQ(box[0].i_Type, 352);
    EXPECT_EQ(box[0].i_Value, heard[k]);
    EXPECT_EQ(box[0].pst_Sender.get(), spawner_);
  }
}

// A forced completion ends everything at once: kills = entries, the live
// count loses what was left, the listeners hear their messages.
TEST_F(SpawnerGeneration, AForcedCompletionNotifiesTheListeners) {
  Entries(3, 1);
  OBJ_tdst_GameObject* l0 = Loose();
  OBJ_tdst_GameObject* l1 = Loose();
  l0->ul_StatusFlags |= modtest::kActiveInWorld;
  l1->ul_StatusFlags |= modtest::kActiveInWorld;
  Word(SPAWNER_C_Listeners, 0) = plat::PtrToWord(l0);
  Word(SPAWNER_C_Listeners, 1) = plat::PtrToWord(l1);
  Word(SPAWNER_C_ListenerKind, 0) = 2;
  Word(SPAWNER_C_ListenerKind, 1) = 0;
  RunTracks();
  Tell(110, 0, 0, nullptr);
  Step();
  Step();
  ASSERT_EQ(Int(SPAWNER_C_Alive), 1);
  Tell(2, 527, SPAWNER_C_ForceValue, nullptr);
  Step();
  EXPECT_EQ(Int(SPAWNER_C_Killed), 3);
  EXPECT_EQ(Int(SPAWNER_C_NextEntry), 3);
  EXPECT_EQ(Int(SPAWNER_C_Generating), 0);
  EXPECT_EQ(Live(), 1);
  const auto a = Box(l0), b = Box(l1);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].i_Id, 111);
  EXPECT_EQ(b[0].i_Id, 104);
  i32 remaining = -1;
  Spawner_GetRemaining(spawner_, &remaining);
  EXPECT_EQ(remaining, 0);
}

// The spawner with the real main camera as its view object and the real
// hero under his key.
class SpawnerWithCamera : public SpawnerWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    SpawnerWorld::AddFiles(b);
    camtest::WriteCamera(b);
    herotest::WriteHero(b);
    b.AddFile(kHeroKey, bigtool::Bytes{0, 0, 0, 0});
  }
  void SetUp() override {
    SpawnerWorld::SetUp();
    view_ = Object(camtest::LoadCamera());
    view_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(SPAWNER_C_ViewKey), view_);
    Place(view_, {0, 100, 0});
    heroObject_ = Object(herotest::LoadHero());
    heroObject_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), heroObject_);
    WOR_gi_LoadCounter = FreshLoadCounter();
  }
  static constexpr u32 kHeroKey = 0xcc000431u;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
};

// The end of the fight the spawner ran, with its camera release set, posts
// camera event 8 when the hero fights (behaviour 3 or 10, his sword drawn)
// and takes the pad from him; without the release, or with the hero not
// fighting, the camera stays as it was.
TEST_F(SpawnerWithCamera, TheFightsEndPostsCameraEvent8) {
  const struct {
    i32 release, behaviour, sword, event, input;
  } cases[] = {{1, 10, 1, 8, 0}, {1, 3, 1, 8, 0}, {0, 10, 1, 0, 1}, {1, 10, 0, 0, 1}, {1, 4, 1, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.release << " " << c.behaviour << " " << c.sword);
    TearDown();
    SetUp();
    Tarvek_tdst_Vars* h = Tarvek_Vars(heroObject_->pst_Behaviour->pst_AIInstance.get());
    ASSERT_NE(h, nullptr);
    h->i_Behaviour = c.behaviour;
    h->b_SwordDrawn = c.sword;
    h->b_InputEnabled = 1;
    Entries(3, 1);
    SetInt(SPAWNER_C_CameraRelease, c.release);
    RunTracks();
    Tell(110, 0, 0, nullptr);
    Step();
    Step();
    Tell(2, 527, SPAWNER_C_ForceValue, nullptr);
    Step();
    ASSERT_EQ(Int(SPAWNER_C_Killed), 3);
    const CAM_Main_tdst_Vars* cam = camtest::CameraVars(view_);
    EXPECT_EQ(cam->mi_PendingEvent, c.event);
    EXPECT_EQ(cam->mi_EventPending, c.event ? 1 : 0);
    EXPECT_EQ(h->b_InputEnabled, c.input);
  }
}

// Type 10 stops a running generation when the spawner is told to: the live
// count loses every entry not yet killed.
TEST_F(SpawnerGeneration, TypeTenStopsTheGeneration) {
  Entries(3, 1);
  SetInt(SPAWNER_C_StopOnType10, 1);
  RunTracks();
  Tell(110, 0, 0, nullptr);
  Step();
  ASSERT_TRUE(Generating());
  // An attacker of the actor list, told to leave with the spawner's key.
  OBJ_tdst_GameObject* attacker = Loose();
  attacker->ul_StatusFlags |= modtest::kActiveInWorld;
  i32 added = 0;
  ActorList_AddActor(hub_, attacker, 1, &added);
  ASSERT_EQ(added, 1);
  // A generated soldier of this spawner, which forgets its owner when the
  // spawner releases it.
  LoadEnemyModels();
  WOR_gi_LoadCounter = FreshLoadCounter();
  OBJ_tdst_GameObject* soldier = LooseSoldier();
  MOD_SetObjectWord(SoldierVars(soldier), SandManVar::o_Owner, plat::PtrToWord(spawner_));
  const u32 before = Word(SPAWNER_C_Generated, 2);
  Word(SPAWNER_C_Generated, 2) = plat::PtrToWord(soldier);
  calls_.Clear();
  Tell(2, 10, 0, nullptr);
  Step();
  EXPECT_EQ(MOD_GetObjectWord(SoldierVars(soldier), SandManVar::o_Owner), 0u);
  Word(SPAWNER_C_Generated, 2) = before;
  EXPECT_FALSE(Generating());
  EXPECT_EQ(Int(SPAWNER_C_Generating), 0);
  EXPECT_EQ(Int(SPAWNER_C_Started), 1);
  EXPECT_EQ(Live(), 0);
  EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
  const std::vector<AI_tdst_Message> told = Box(attacker);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].i_Id, 2);
  EXPECT_EQ(told[0].i_Type, 527);
  EXPECT_EQ(static_cast<u32>(told[0].i_Value), kOwnerKey);
}

// An entry with a delay waits until no actor is alive, then for its delay.
TEST_F(SpawnerGeneration, ADelayedEntryWaitsForAnEmptyField) {
  Entries(2, 2);
  ArrFloat(SPAWNER_C_EntryDelay, 1) = 2.0f;
  SetInt(SPAWNER_C_SavedChildren, 1);  // a child spawner: one at a time
  RunTracks();
  Tell(110, 0, 0, nullptr);
  Step();
  ASSERT_EQ(Generated().size(), 1u);
  Step();
  EXPECT_EQ(Generated().size(), 1u);
  Tell(2, 525, 0, Generated()[0]);
  Step();  // the end, then the clock starts
  EXPECT_EQ(Generated().size(), 0u);
  ENG_gf_GameTime += 1.9f;
  Step();
  EXPECT_EQ(Generated().size(), 0u);
  ENG_gf_GameTime += 0.2f;
  Step();
  EXPECT_EQ(Generated().size(), 1u);
}

// The cinematic object's start and end messages, from it only; the
// spawner's cinematic is done once it ended or when it has none.
TEST_F(SpawnerGeneration, TheCinematicObjectsMessages) {
  OBJ_tdst_GameObject* cinematic = Loose();
  RunTracks();
  i32 done = -1;
  Spawner_IsCinematicDone(spawner_, &done);
  EXPECT_EQ(done, 1);
  Word(SPAWNER_C_Cinematic, 0) = plat::PtrToWord(cinematic);
  const struct {
    OBJ_tdst_GameObject* from;
    i32 type, stateOn, saveState, done;
  } cases[] = {{cinematic, 2, 1, 1, 0}, {spawner_, 3, 1, 1, 0}, {cinematic, 3, 0, 2, 1}};
  for (const auto& c : cases) {
    Tell(7, c.type, 0, c.from);
    Step();
    EXPECT_EQ(Int(SPAWNER_C_StateOn), c.stateOn);
    EXPECT_EQ(Int(SPAWNER_C_SaveState), c.saveState);
    Spawner_IsCinematicDone(spawner_, &done);
    EXPECT_EQ(done, c.done);
  }
  i32 has = 0;
  Spawner_HasCinematic(spawner_, &has);
  EXPECT_EQ(has, 1);
}

// A child's end with no actor is reported and changes nothing; one more
// end than there are living children is reported and the count stays at 0.
TEST_F(SpawnerGeneration, ChildEndsOutOfStepAreReported) {
  Entries(2, 2);
  SetInt(SPAWNER_C_Alive, 1);
  calls_.Clear();
  Spawner_ChildActorKilled(spawner_, nullptr);
  EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{"AIC_ReportError ChildActorKilled): Invalid Child Actor"});
  EXPECT_EQ(Int(SPAWNER_C_Alive), 1);
  OBJ_tdst_GameObject* child = Template();
  for (i32 alive : {1, 0}) {
    SCOPED_TRACE(alive);
    Word(SPAWNER_C_Generated, 0) = plat::PtrToWord(child);
    calls_.Clear();
    Spawner_ChildActorKilled(spawner_, child);
    EXPECT_EQ(Int(SPAWNER_C_Alive), 0);
    size_t outOfStep = 0;
    for (const std::string& r : calls_.Named("AIC_ReportError"))
      outOfStep += r.find("Bad synchronisation with the child") != std::string::npos;
    EXPECT_EQ(outOfStep, alive ? 0u : 1u);
  }
}

// The Global object's state bits: either of bits 1 and 2 keeps a spawner
// from starting; bit 8 makes a finished wave start again from the living.
TEST_F(SpawnerGeneration, TheGlobalStateBitsHoldOrRepeatTheWaves) {
  const struct {
    i32 mask;
    bool starts;
  } starts[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}, {8, true}};
  for (const auto& c : starts) {
    SCOPED_TRACE(c.mask);
    Instance()->apst_Tracks[2] = nullptr;
    SetInt(SPAWNER_C_Generating, 0);
    Entries(2, 2);
    DebugMask(c.mask);
    Spawner_StartGenerating(spawner_);
    EXPECT_EQ(Generating(), c.starts);
  }
  for (i32 mask : {4, 8, 12}) {
    SCOPED_TRACE(mask);
    Instance()->apst_Tracks[2] = Function(SPAWNER_C_StepKey);
    SetInt(SPAWNER_C_Generating, 1);
    SetInt(SPAWNER_C_NextEntry, 2);
    SetInt(SPAWNER_C_Alive, 1);
    SetInt(SPAWNER_C_Killed, 1);
    DebugMask(mask);
    const bool wave = (mask & 8) != 0;
    {
      MOD_ProcFrame frame(spawner_);
      Spawner_GenerationStep();
    }
    EXPECT_EQ(Int(SPAWNER_C_Killed), wave ? 0 : 1);
    EXPECT_EQ(Generating(), wave);
  }
}

// A generated actor's cinematic slot: the cinematic object prepares the
// slot's animation with the value and gives the slot object's place, which
// the actor hears with the other values; a slot beyond the ten is reported
// and leaves everything alone.
TEST_F(SpawnerGeneration, ACinematicSlotIsPreparedAndPlacesTheActor) {
  OBJ_tdst_GameObject* cinematic = Cinematic();
  OBJ_tdst_GameObject* slotObject = Point({4, 5, 6});
  OBJ_tdst_GameObject* actor = Template();
  MOD_SetObjectWord(VarsOf(cinematic), Element(kSlots, 2), plat::PtrToWord(slotObject));
  MOD_SetObjectWord(VarsOf(cinematic), Element(kSlots, 3), plat::PtrToWord(Point({7, 8, 9})));
  struct Case {
    i32 index;
    bool prepared;
    V slot;
  } cases[] = {{2, true, {4, 5, 6}}, {0, true, {0, 0, 0}}, {10, false, {0, 0, 0}}, {-1, false, {0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Box(actor);
    calls_.Clear();
    Spawner_StartCinematic(spawner_, cinematic, actor, c.index, 3, 1.5f, 30.0f, 77);
    // A slot beyond the arrays is reported by both the preparation and the
    // place.
    EXPECT_EQ(calls_.Named("AIC_ReportError").size(), c.prepared ? 0u : 2u);
    for (i32 i = 0; i < 10; ++i) {
      const bool here = c.prepared && i == c.index;
      EXPECT_EQ(MOD_GetInt(VarsOf(cinematic), Element(kAnimationValues, i)), here ? 77 : 0) << i;
      EXPECT_EQ(MOD_GetInt(VarsOf(cinematic), Element(kPrepared, i)), here ? 1 : 0) << i;
    }
    const auto box = Box(actor);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Id, 7);
    EXPECT_EQ(box[0].i_Type, 9);
    EXPECT_EQ(box[0].i_Value, 77);
    EXPECT_EQ(box[0].pst_Sender.get(), spawner_);
    EXPECT_EQ(box[0].st_Vector1.x, 3.0f);
    EXPECT_EQ(box[0].st_Vector2.x, c.slot.x);
    EXPECT_EQ(box[0].st_Vector2.y, c.slot.y);
    EXPECT_EQ(box[0].st_Vector2.z, c.slot.z);
    EXPECT_EQ(box[0].f_Float1, 1.5f);
    EXPECT_EQ(box[0].f_Float2, 30.0f);
    for (i32 i = 0; i < 10; ++i) {
      MOD_SetInt(VarsOf(cinematic), Element(kAnimationValues, i), 0);
      MOD_SetInt(VarsOf(cinematic), Element(kPrepared, i), 0);
    }
  }
  // An object of another model is no cinematic: nothing is sent.
  Spawner_StartCinematic(spawner_, Point({0, 0, 0}), actor, 2, 3, 1.5f, 30.0f, 77);
  EXPECT_TRUE(Box(actor).empty());
}

// The initialisation counts the leading templates, fixed and free points
// and marks every entry's rules.
TEST_F(SpawnerGeneration, InitialisationCountsTheLeadingEntries) {
  for (i32 e : {0, 1, 2, 4}) Word(SPAWNER_C_Template, e) = plat::PtrToWord(Template());
  ArrWord(SPAWNER_C_SpawnPoints, 0) = plat::PtrToWord(Point({0, 0, 0}));
  ArrWord(SPAWNER_C_FixedPoint, 0) = plat::PtrToWord(Point({0, 0, 0}));
  ArrWord(SPAWNER_C_FixedPoint, 1) = plat::PtrToWord(Point({0, 0, 0}));
  Word(SPAWNER_C_EntryRules, 3) = 0x10;
  SetInt(SPAWNER_C_Killed, 4);
  Instance()->apst_Tracks[1] = Function(0x32000850u);
  calls_.Clear();
  Step();
  // The owner key's diagnostic is always made; the recorder bit is missing;
  // the empty fourth entry before the fifth is a gap.
  const std::string self = std::to_string(plat::PtrToWord(spawner_));
  EXPECT_EQ(calls_.Named("AIC_ReportError"),
            (Strings{"AIC_ReportError Spawner owner key " + self,
                     "AIC_ReportError Spawner without the recorder bit " + self,
                     "AIC_ReportError AI Error: {Spawner} a template follows an empty entry"}));
  EXPECT_EQ(Int(SPAWNER_C_Total), 3);
  EXPECT_EQ(Int(SPAWNER_C_PointCount), 1);
  EXPECT_EQ(Int(SPAWNER_C_FixedCount), 2);
  EXPECT_EQ(Int(SPAWNER_C_Killed), 0);
  EXPECT_EQ(Word(SPAWNER_C_EntryRules, 3), 0x2000010u);
  EXPECT_EQ(spawner_->pst_Behaviour->uc_AIPriority, 64);
}

using SpawnerPoints = SpawnerWorld;

// A point seen by the view object, used less than 5.5 s ago, or within 3 of
// the hero or 4 of the companion is not chosen while another qualifies.
TEST_F(SpawnerPoints, OnlyAQualifyingPointIsChosen) {
  OBJ_tdst_GameObject* hero = Loose();
  OBJ_tdst_GameObject* companion = Loose();
  // Behind the view object (which looks down -y from y = 100).
  Place(hero, {-40, 200, 0});
  Place(companion, {40, 200, 0});
  OBJ_gpst_MainActor = hero;
  OBJ_gpst_SpecialActor = companion;
  const struct {
    const char* what;
    V at;
    float usedAgo;
  } bad[] = {
      {"in sight", {0, 50, 0}, 0},          {"used 5 s ago", {20, 200, 0}, 5.0f},
      {"near the hero", {-38, 200, 0}, 0},  {"near the companion", {37, 200, 0}, 0},
  };
  std::vector<OBJ_tdst_GameObject*> points;
  for (i32 i = 0; i < 4; ++i) {
    points.push_back(Point(bad[i].at));
    ArrWord(SPAWNER_C_SpawnPoints, i) = plat::PtrToWord(points.back());
    ArrFloat(SPAWNER_C_PointUseTime, i) = bad[i].usedAgo > 0 ? ENG_gf_GameTime - bad[i].usedAgo : 0.0f;
  }
  OBJ_tdst_GameObject* good = Point({20, 400, 0});
  ArrWord(SPAWNER_C_SpawnPoints, 4) = plat::PtrToWord(good);
  SetInt(SPAWNER_C_PointCount, 5);
  OBJ_tdst_GameObject* chosen = nullptr;
  Spawner_ChooseSpawnPoint(spawner_, &chosen, 0);
  EXPECT_EQ(chosen, good);
  // An entry outside the spawner's table gets none, though a point qualifies.
  for (i32 entry : {-1, SPAWNER_C_NbEntries}) {
    chosen = spawner_;
    Spawner_ChooseSpawnPoint(spawner_, &chosen, entry);
    EXPECT_EQ(chosen, nullptr) << entry;
  }
  // Without it the entry's own point is taken (entry modulo the count).
  SetInt(SPAWNER_C_PointCount, 4);
  Spawner_ChooseSpawnPoint(spawner_, &chosen, 6);
  EXPECT_EQ(chosen, points[2]);
  // Each limit from its other side: a second point beside the one in sight
  // is chosen when it qualifies, else entry 0 falls back to the first.
  const struct {
    const char* what;
    V at;
    float usedAgo;
    bool qualifies;
  } edges[] = {
      {"used 5.6 s ago", {20, 200, 0}, 5.6f, true},          {"used 5.4 s ago", {20, 200, 0}, 5.4f, false},
      {"3.1 from the hero", {-36.9f, 200, 0}, 0, true},      {"3.5 from the companion", {36.5f, 200, 0}, 0, false},
      {"4.1 from the companion", {35.9f, 200, 0}, 0, true},
  };
  for (const auto& e : edges) {
    SCOPED_TRACE(e.what);
    OBJ_tdst_GameObject* candidate = Point(e.at);
    ArrWord(SPAWNER_C_SpawnPoints, 1) = plat::PtrToWord(candidate);
    ArrFloat(SPAWNER_C_PointUseTime, 1) = e.usedAgo > 0 ? ENG_gf_GameTime - e.usedAgo : 0.0f;
    SetInt(SPAWNER_C_PointCount, 2);
    Spawner_ChooseSpawnPoint(spawner_, &chosen, 0);
    EXPECT_EQ(chosen, e.qualifies ? candidate : points[0]);
  }
}

// With no spawn point at all the actor has nowhere to go.
TEST_F(SpawnerPoints, NoPointReportsAndAnswersNone) {
  OBJ_tdst_GameObject* chosen = spawner_;
  Spawner_ChooseSpawnPoint(spawner_, &chosen, 3);
  EXPECT_EQ(chosen, nullptr);
  EXPECT_EQ(calls_.Named("AIC_ReportError"),
            Strings{"AIC_ReportError AI Error: {Spawner} No WP found where to put the actor " + W(spawner_)});
}

// A start of generation with actors still alive tells each of them to go on
// ({2, 528, owner key}); each child spawner started under this one counts.
TEST_F(SpawnerGeneration, AResumeTellsTheLiveActorsAndChildrenCount) {
  Entries(2, 2);
  OBJ_tdst_GameObject* alive = Template();
  Word(SPAWNER_C_Generated, 1) = plat::PtrToWord(alive);
  SetInt(SPAWNER_C_Alive, 1);
  SetInt(SPAWNER_C_Killed, 1);
  Box(alive);
  Spawner_StartGenerating(spawner_);
  const auto box = Box(alive);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].i_Id, 2);
  EXPECT_EQ(box[0].i_Type, 528);
  EXPECT_EQ(static_cast<u32>(box[0].i_Value), kOwnerKey);
  Spawner_AddChild(spawner_);
  Spawner_AddChild(spawner_);
  i32 children = -1;
  Spawner_GetChildren(spawner_, &children);
  EXPECT_EQ(children, 2);
}

// The new actor is dropped to the ground with zone flag 32 on for the ray
// only: a floor whose surface has crossing bit 32 is passed through to the
// solid ground below, a plain floor holds it; afterwards its zone flags are
// back as the copy had them (none).
TEST_F(SpawnerPoints, TheGroundDropSetsZoneFlag32ForTheRayOnly) {
  HeroWorld::Box(V{40, -60, -1}, V{60, -40, 0});
  OBJ_tdst_GameObject* floor = HeroWorld::Box(V{40, -60, 1}, V{60, -40, 2});
  const struct {
    const char* what;
    u32 floorBits;
    float landsAt;
  } cases[] = {{"a floor of bit 32 is passed", 32u, 0.0f}, {"a plain floor holds", 1u << 4, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    COL_GetCobSet(floor)->dpst_Cobs[0]->pst_Surfaces->dst_Surfaces[0].ul_Flags = c.floorBits;
    // A template with zones whose flags the casts use.
    OBJ_tdst_GameObject* templ = Object(nullptr);
    templ->ul_IdentityFlags |= OBJ_C_IdentityFlag_ZDM;
    OBJ_tdst_GameObject* made = nullptr;
    Spawner_CreateActor(spawner_, &made, templ, nullptr, Point({50, -50, 3}), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(OBJ_pst_GetAbsoluteMatrix(made)->T.z, c.landsAt);
    EXPECT_EQ(AI_EvalFunc_COLGetZDEFlags_C(made), 0);
  }
}

// ---------------------------------------------------------------------------
// A spawner that fills an arena: the arena manager's own model beside it.

constexpr u32 kArenaVars = 0x6E610010u, kArenaModel = 0x6E610011u, kArenaInstance = 0x6E610012u;

class SpawnerArena : public SpawnerWorld {
 protected:
  void AddFiles(bigtool::BigFileBuilder& b) override {
    SpawnerWorld::AddFiles(b);
    aitool::Vars arena;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(
        aitool::ModelLayout(ARENA_gst_Model, {{"i_Capacity", {6}}, {"i_MaxEngaged", {2}}}), &arena, &error))
        << error;
    b.AddFile(kArenaVars, aitool::VarsFile(arena));
    b.AddFile(kArenaModel, aitool::ModelFile({{kArenaVars, ".ova"}}));
    b.AddFile(kArenaInstance, aitool::InstanceFile(kArenaModel, 0));
  }
  void SetUp() override {
    SpawnerWorld::SetUp();
    LoadEnemyModels();
    bird_ = LooseEnemy(enemytest::kBirdInstance);
    arena_ = Object(OwnInstance(kArenaInstance));  // its routines run when the test says
    av_ = arena_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    calls_.Clear();
  }
  // Entries of the bird as template, each asked for by the arena.
  void ArenaEntries(i32 n, i32 maxAlive) {
    Entries(n, maxAlive);
    for (i32 e = 0; e < n; ++e) {
      Word(SPAWNER_C_Template, e) = plat::PtrToWord(bird_);
      Word(SPAWNER_C_EntryKind, e) = plat::PtrToWord(arena_);
    }
  }
  // The arena reads its messages.
  void ArenaHears() {
    MOD_ProcFrame frame(arena_);
    Arena_Manager_HandleMessages();
  }
  // The members in their slots (the box is read newest message first).
  std::vector<OBJ_tdst_GameObject*> Members() {
    std::vector<OBJ_tdst_GameObject*> out;
    for (i32 i = 0; i < MOD_GetInt(av_, ARENA_C_MemberCount); ++i)
      out.push_back(MOD_Object(MOD_GetObjectWord(av_, ARENA_C_Members + 4 * static_cast<u32>(i))));
    return out;
  }
  // A member tells the arena it leaves, dead or with life left.
  void Leaves(OBJ_tdst_GameObject* member, float life) {
    ASSERT_TRUE(MOD_WriteOtherVar(plat::PtrToWord(member), 76, &life, 4));
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 2;
    m.i_Type = 525;
    m.pst_Sender = member;
    AI_EvalFunc_MSGSend_C(arena_, &m);
    ArenaHears();
  }

  OBJ_tdst_GameObject* bird_ = nullptr;
  OBJ_tdst_GameObject* arena_ = nullptr;
  u8* av_ = nullptr;
};

// What the spawner makes joins the arena that asked for it; a member that
// dies in the arena is counted as killed by the spawner, which makes the
// next entry, and the new actor joins the arena in turn.
TEST_F(SpawnerArena, AMemberKilledInTheArenaIsCountedByTheSpawner) {
  ArenaEntries(3, 2);
  RunTracks();
  Tell(110, 0, 0, nullptr);
  Step();
  Step();
  const auto made = Generated();
  ASSERT_EQ(made.size(), 2u);
  ArenaHears();
  EXPECT_EQ(Members(), (std::vector<OBJ_tdst_GameObject*>{made[1], made[0]}));
  EXPECT_EQ(MOD_Object(MOD_GetObjectWord(av_, ARENA_C_Spawner)), spawner_);
  EXPECT_EQ(Live(), 3);

  Leaves(made[0], 0.0f);
  EXPECT_EQ(Int(SPAWNER_C_Killed), 1);
  EXPECT_EQ(Live(), 2);
  EXPECT_EQ(Members(), (std::vector<OBJ_tdst_GameObject*>{made[1], nullptr}));
  Step();
  const auto now = Generated();
  ASSERT_EQ(now.size(), 2u);
  OBJ_tdst_GameObject* third = now[0] == made[1] ? now[1] : now[0];
  EXPECT_NE(third, made[0]);
  ArenaHears();
  ASSERT_EQ(Members().size(), 3u);
  EXPECT_EQ(Members()[2], third);
  EXPECT_EQ(Int(SPAWNER_C_NextEntry), 3);
}

// A member that leaves the arena alive is not a kill: the spawner makes its
// entry again and the replacement joins the arena.
TEST_F(SpawnerArena, AMemberLeavingAliveIsMadeAgainForTheArena) {
  ArenaEntries(2, 1);
  RunTracks();
  Tell(110, 0, 0, nullptr);
  Step();
  Step();
  ASSERT_EQ(Generated().size(), 1u);
  OBJ_tdst_GameObject* first = Generated()[0];
  ArenaHears();
  ASSERT_EQ(Members(), std::vector<OBJ_tdst_GameObject*>{first});

  Leaves(first, 5.0f);
  EXPECT_EQ(Int(SPAWNER_C_Killed), 0);
  EXPECT_EQ(Live(), 2);
  EXPECT_EQ(Int(SPAWNER_C_NextEntry), 0);  // its entry comes again
  Step();
  ASSERT_EQ(Generated().size(), 1u);
  OBJ_tdst_GameObject* again = Generated()[0];
  EXPECT_NE(again, first);
  EXPECT_EQ(Int(SPAWNER_C_NextEntry), 1);
  ArenaHears();
  EXPECT_EQ(Members(), (std::vector<OBJ_tdst_GameObject*>{nullptr, again}));
}

}  // namespace

}  // namespace spawner_test
