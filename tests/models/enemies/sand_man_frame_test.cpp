// The sand soldier's frame through the real AI pass: its initialisation
// whatever the data, the message loop's protocol, registration, death and
// the dead routine, the binding check of its variables and the checked
// reads of the game-state object. The call log sees the calls; the
// soldier's reports reach it as "AI_ModelErrorReport <text>".
#include <cmath>
#include <limits>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "platform/crt.h"
#include "models/camera/camera_instance.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/level/scripted_path/scripted_path.h"
#include "collision/grid/grid.h"
#include "grid/grid_writer.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "models/runtime/small_model_world.h"
#include "models/enemies/soldier_files.h"

extern const MOD_tdst_LinkTable MOD_gst_SandManLinkTable;

namespace sand_man_frame_test {

namespace {

using Strings = std::vector<std::string>;
using Words = std::map<std::string, std::vector<u32>>;
namespace V = SandManVar;

constexpr u32 kInit = 0x320007cdu, kLoop = 0x320007bdu, kRegister = 0x320007ccu, kDead = 0x32001ab9u,
              kVisibility = 0x32003477u, kAwaitOrder = 0x320007ceu, kOnRemove = 0x32001293u;
constexpr u32 kRegistry = 0x080003b6u, kList = 0x08002717u, kRewind = 0x0a000411u, kGameState = 0xcc00008eu,
              kView = 0xcc000403u;
constexpr u32 kGsModel = 0x6E500000u, kGsVars = 0x6E500001u, kGsInstance = 0x6E500002u;
constexpr u32 kGrid = 0x6E500100u;
constexpr u32 kListModel = 0x6E500200u, kListVars = 0x6E500201u, kListInstance = 0x6E500202u;
constexpr char kInitReport[] = "AI_ModelErrorReport SandMan_bhv_Init";
constexpr char kLoopReport[] = "AI_ModelErrorReport SandMan_bhv_MessageLoop";

u32 F(float f) { return aitool::FloatWord(f); }
std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

constexpr u32 kPathVars = 0x6E00A0F0u, kPathModel = 0x6E00A0F1u, kPathInstance = 0x6E00A0F2u;

class SandManFrame : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    for (u32 k : {kRegistry, kList, kRewind, kGameState, kView, camtest::kCameraManagerKey})
      extraFiles_.push_back({k, {0, 0, 0, 0}});
    // The game-state object: an int at every word up to byte 304.
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      camtest::WriteCamera(b);
      soldiertest::WriteSpawner(b);
      // Scripted paths, which send the freeze orders to the actors they play.
      {
        aitool::Vars path;
        std::string pathError;
        EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(IO_gst_ScriptedPathModel), &path, &pathError))
            << pathError;
        b.AddFile(kPathVars, aitool::VarsFile(path));
        b.AddFile(kPathModel, aitool::ModelFile({{kPathVars, ".ova"}}));
        b.AddFile(kPathInstance, aitool::InstanceFile(kPathModel, 0));
      }
      std::vector<aitool::LayoutVar> ints;
      for (u32 at = 0; at <= 304; at += 4) ints.push_back({"gs" + std::to_string(at), at, 33, {}, {}});
      aitool::Vars gs;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(ints, &gs, &error)) << error;
      b.AddFile(kGsVars, aitool::VarsFile(gs));
      b.AddFile(kGsModel, aitool::ModelFile({{kGsVars, ".ova"}}));
      b.AddFile(kGsInstance, aitool::InstanceFile(kGsModel, 0));
      // The actor list: the combat hub's variables.
      const std::vector<aitool::LayoutVar> hub = soldiertest::ActorListLayout();
      aitool::Vars list;
      EXPECT_TRUE(aitool::LayoutVars(hub, &list, &error)) << error;
      b.AddFile(kListVars, aitool::VarsFile(list));
      b.AddFile(kListModel, aitool::ModelFile({{kListVars, ".ova"}}));
      b.AddFile(kListInstance, aitool::InstanceFile(kListModel, 0));
      // A navigation grid of 16 x 16 free cells of 1 m at the origin.
      gridtool::Grid g;
      g.cellDataKey = kGrid + 1;
      g.groupsX = 2, g.groupsY = 2, g.windowGroupsX = 2, g.windowGroupsY = 2;
      g.groupSize = 8;
      g.height = 0.0f;
      std::vector<std::vector<gridtool::Run>> groups(4);
      b.AddFile(kGrid + 1, gridtool::WriteCellData(groups, &g.offsets));
      b.AddFile(kGrid, gridtool::WriteGrid(g));
      b.AddFile(kGrid + 2, gridtool::WriteGroupFile({{kGrid, ".gri"}}));
    };
  }
  void TearDown() override {
    // The soldiers' removal reflexes read the registry and the list, which
    // are loose objects here.
    CloseWorld();
    for (P32<GRID_tdst_Group>& g : groups_) GRID_FreeGroup(&g);
    groups_.clear();
    while (GRID_guc_AllGrids_Count) GRID_RemoveGrid(GRID_gapst_AllGrids[0], 1);
    SmallModelWorld::TearDown();
  }
  void LoadGrid() {
    groups_.emplace_back();
    LOA_AddRequest(kGrid + 2, LOA_Slot(&groups_.back()), GRID_LoadGroup, LOA_kMustExist);
    LOA_Resolve();
    GRID_AddGroupGrids(groups_.back().get());
    ASSERT_EQ(GRID_guc_AllGrids_Count, 1);
  }
  i32 Cell(MATH_tdst_Vector at) { return AI_EvalFunc_GRIDGetCellValue_C(soldier_, &at); }

  // Loads the soldiers with the data words: by default track 1 runs the
  // initialisation; the soldier's own rows are the link table.
  void LoadSoldiers(const Words& data, const u32 (&tracks)[5] = {0, kInit, 0, 0, 0}, int n = 1) {
    const std::vector<modtest::Row> rows = soldiertest::SandManRows();
    LoadModel(SANDMAN_gst_Model, data, rows, tracks, n, {kAwaitOrder, kOnRemove});
    soldier_ = hero_;
    vars_ = Instance()->pc_VarsBuffer.get();
    registry_ = Bound(kRegistry);
    list_ = Object(AI_LoadUniverseInstance(kListInstance));
    LOA_AddAddress(BIG_KeyToPos(kList), list_);
    rewind_ = Bound(kRewind);
    // The main camera and its manager, real.
    view_ = Object(camtest::LoadCamera());
    LOA_AddAddress(BIG_KeyToPos(kView), view_);
    cameraManager_ = Object(camtest::LoadCameraManager());
    LOA_AddAddress(BIG_KeyToPos(camtest::kCameraManagerKey), cameraManager_);
    gameState_ = Object(AI_LoadUniverseInstance(kGsInstance));
    LOA_AddAddress(BIG_KeyToPos(kGameState), gameState_);
    SetGameState(1, 1);
  }
  OBJ_tdst_GameObject* Bound(u32 key) {
    OBJ_tdst_GameObject* o = Loose();
    LOA_AddAddress(BIG_KeyToPos(key), o);
    return o;
  }
  void SetGameState(i32 hasRegistry, i32 reportsToList) {
    u8* gs = gameState_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    MOD_SetInt(gs, 292, hasRegistry);
    MOD_SetInt(gs, 304, reportsToList);
  }

  i32 Int(u32 at) const { return MOD_GetInt(vars_, at); }
  float Float(u32 at) const { return MOD_GetFloat(vars_, at); }
  void Set(u32 at, i32 v) { MOD_SetInt(vars_, at, v); }
  void SetF(u32 at, float v) { MOD_SetFloat(vars_, at, v); }
  AI_tdst_Function* Track(i32 t) const { return Instance()->apst_Tracks[t].get(); }
  size_t Reports(const std::string& text) const { return calls_.Named(text).size(); }
  size_t AllReports() const { return calls_.Named("AI_ModelErrorReport").size(); }

  // A message into the soldier's box.
  void Post(i32 id, i32 type, float float1 = 0.0f, i32 value = 0, OBJ_tdst_GameObject* sender = nullptr) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.i_Value = value;
    m.f_Float1 = float1;
    m.pst_Sender = sender ? sender : soldier_;
    AI_EvalFunc_MSGSend_C(soldier_, &m);
  }
  // Initialised: the first frame ran the initialisation.
  void Initialise(const Words& data = {}) {
    Words d = data;
    if (!d.count("i_LifeMax")) d["i_LifeMax"] = {4};
    LoadSoldiers(d);
    Step();
    calls_.Clear();
  }

  OBJ_tdst_GameObject* soldier_ = nullptr;
  OBJ_tdst_GameObject* registry_ = nullptr;
  OBJ_tdst_GameObject* list_ = nullptr;
  OBJ_tdst_GameObject* rewind_ = nullptr;
  OBJ_tdst_GameObject* view_ = nullptr;
  OBJ_tdst_GameObject* cameraManager_ = nullptr;
  OBJ_tdst_GameObject* gameState_ = nullptr;
  u8* vars_ = nullptr;
  std::vector<P32<GRID_tdst_Group>> groups_;
};

// ---------------------------------------------------------------------------
// Initialisation

// Whatever the data held, the soldier starts in combat mode as actor type 1
// with no action, unit damage and time scale and both navigation bits; the
// data's actor type only chooses the tag of zone 2.
TEST_F(SandManFrame, InitialisationWhateverTheData) {
  const struct {
    i32 dataType;
    i32 expectTag;
  } cases[] = {{1, 2}, {2, 1}, {5, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataType);
    TearDown();
    SetUp();
    LoadSoldiers({{"i_ActorType", {static_cast<u32>(c.dataType)}},
                  {"i_Mode", {7}},
                  {"i_Action", {55}},
                  {"f_DamageScale", {F(3.0f)}},
                  {"f_TimeScale", {F(0.25f)}},
                  {"i_NavFlags", {0x10}},
                  {"i_LifeMax", {5}}});
    // Zone number 2 is the object's zone.
    soldier_->pst_Behaviour->pst_Collision->pst_Zones->pst_Model->puc_NumberTable[2] = 0;
    AI_EvalFunc_COLZDESetTag_C(soldier_, 2, 9);
    AI_EvalFunc_OBJSetBaseFactor_C(soldier_, 2.5f);
    Step();
    EXPECT_EQ(Int(V::i_Mode), 2);
    EXPECT_EQ(Int(V::i_ActorType), 1);
    EXPECT_EQ(Int(V::i_Action), -1);
    EXPECT_EQ(Float(V::f_DamageScale), 1.0f);
    EXPECT_EQ(Float(V::f_TimeScale), 1.0f);
    EXPECT_EQ(AI_EvalFunc_OBJGetBaseFactor_C(soldier_), 1);
    EXPECT_EQ(Int(V::i_NavFlags), 3);
    EXPECT_EQ(Int(V::i_Life), 5);
    EXPECT_EQ(MOD_GetObjectWord(vars_, V::o_Self), plat::PtrToWord(soldier_));
    EXPECT_EQ(AI_EvalFunc_COLZDEGetTag_C(soldier_, 2), c.expectTag);
    // Track 1 holds the message loop, which reads the box from the next frame.
    EXPECT_EQ(Track(1), Function(kLoop));
    Post(111, 0);
    EXPECT_EQ(Int(V::b_Signal111), 0);
    Step();
    EXPECT_EQ(Int(V::b_Signal111), 1);
  }
}

// The starting values the initialisation gives whatever the data held.
TEST_F(SandManFrame, StartingValuesReplaceTheData) {
  const u32 junk = 0x5A5A5A5Au;
  const std::vector<u32> junk3(3, junk), junk5(5, junk), junk6(6, junk), junk20(20, junk);
  LoadSoldiers({{"i_LifeMax", {2}},
                {"a_WeaponActive", junk3},
                {"a_WeaponFadeKinds", junk3},
                {"a_WeaponFadeTimes", junk3},
                {"a_WoundSlots", junk6},
                {"a_TimeScaleDurations", junk6},
                {"a_TimeScaleStarts", junk6},
                {"a_TimeScaleTargets", junk6},
                {"a_AllyTimes", junk20},
                {"a_AllySeen", junk20},
                {"i_PathIndex", {junk}},
                {"i_SpawnModeFlags", {junk}},
                {"b_CollapseFxPending", {junk}},
                {"b_HitWithoutInteraction", {junk}},
                {"f_ScreenPulseTime", {junk}},
                {"f_TargetDistAvg", {junk}},
                {"i_OrderCount", {junk}},
                {"i_HurtType", {junk}},
                {"o_Goal", {junk}},
                {"i_ActionsSinceAttack", {junk}},
                {"f_TurnSpeed", {F(2.25f)}}});
  Step();
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_EQ(Int(V::a_WeaponActive + 4 + 4 * i), 0) << i;
    EXPECT_EQ(Int(V::a_WeaponFadeKinds + 4 + 4 * i), 0) << i;
    EXPECT_EQ(Int(V::a_WeaponFadeTimes + 4 + 4 * i), 0) << i;
  }
  for (i32 i = 0; i < 6; ++i) {
    EXPECT_EQ(Int(V::a_WoundSlots + 4 + 4 * i), 0) << i;
    for (u32 a : {V::a_TimeScaleDurations, V::a_TimeScaleStarts, V::a_TimeScaleTargets})
      EXPECT_EQ(Int(a + 4 + 4 * i), 0) << a << " " << i;
  }
  // The first five of the allies' lists only.
  for (u32 a : {V::a_AllyTimes, V::a_Allies, V::a_AllySeen}) {
    for (i32 i = 0; i < 5; ++i) EXPECT_EQ(Int(a + 4 + 4 * i), 0) << a << " " << i;
    if (a != V::a_Allies) EXPECT_EQ(static_cast<u32>(Int(a + 4 + 4 * 5)), junk) << a;  // objects load resolved
  }
  EXPECT_EQ(Int(V::i_PathIndex), -1);
  EXPECT_EQ(Int(V::i_SpawnModeFlags), 4363);
  EXPECT_EQ(Int(V::b_CollapseFxPending), 1);
  EXPECT_EQ(Int(V::b_HitWithoutInteraction), 1);
  EXPECT_EQ(Float(V::f_ScreenPulseTime), 0.5f);
  EXPECT_EQ(Float(V::f_TargetDistAvg), 0.001f);
  EXPECT_EQ(Int(V::i_OrderCount), 0);
  EXPECT_EQ(Int(V::i_HurtType), 0);
  EXPECT_EQ(Int(V::o_Goal), 0);
  EXPECT_EQ(Int(V::i_ActionsSinceAttack), 0);
  EXPECT_EQ(static_cast<u32>(Int(V::b_Action34Busy)), F(2.25f));
  for (u32 at : {V::v_TargetDirAvg, V::v_TargetDirAvg + 4, V::v_TargetDirAvg + 8}) EXPECT_EQ(Float(at), 1.0f);
}

// The timers and accumulators drawn at the initialisation, in the order of
// their draws from the runtime's generator.
TEST_F(SandManFrame, TimersAndAccumulatorsDrawnInOrder) {
  LoadSoldiers({{"i_LifeMax", {2}}});
  ENG_gf_GameTime = 20.0f;
  plat::SRand(11);
  float r[5];
  for (float& x : r) x = static_cast<float>(plat::Rand()) / 32767.0f;
  plat::SRand(11);
  Step();
  EXPECT_FLOAT_EQ(Float(V::f_OrderWaitUntil), 20.0f + r[0]);
  EXPECT_FLOAT_EQ(Float(V::f_CooldownStart), 20.0f + (-10.0f + 13.0f * r[1]));
  EXPECT_FLOAT_EQ(Float(V::f_IdleChangeTime), 20.0f + (-10.0f + 13.0f * r[2]));
  EXPECT_FLOAT_EQ(Float(V::f_AttackAccumulator), 100.0f * r[3]);
  EXPECT_FLOAT_EQ(Float(V::f_BlockAccumulator), 100.0f * r[4]);
  EXPECT_EQ(Float(V::f_LandTime), 20.0f);
}

// With a grid the soldier marks the cell it starts on as blocked (32),
// remembering its value; a cell already blocked stays as it is and is not
// marked by the soldier. Without a grid nothing is marked.
TEST_F(SandManFrame, TheStartingCellIsMarked) {
  const MATH_tdst_Vector at{3.5f, 4.5f, 0.0f};
  const u32 position[3] = {F(at.x), F(at.y), F(at.z)};
  const struct {
    bool grid;
    i32 before;
    i32 after, marked, useGrid;
  } cases[] = {{true, 0, 32, 1, 1}, {true, 32, 32, 0, 1}, {true, 5, 32, 1, 1}, {false, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.grid << " " << c.before);
    TearDown();
    SetUp();
    LoadSoldiers({{"i_LifeMax", {2}}, {"v_Position", {position[0], position[1], position[2]}}, {"b_CellMarked", {0}}});
    // The surroundings read the position from the object.
    AI_EvalFunc_OBJSetPosition_C(soldier_, &at);
    if (c.grid) {
      LoadGrid();
      AI_EvalFunc_GRIDSetCellValue_C(soldier_, &at, c.before);
    }
    Step();
    EXPECT_EQ(Int(V::b_UseGrid), c.useGrid);
    EXPECT_EQ(Int(V::i_CellHere), c.before);
    EXPECT_EQ(Int(V::i_SavedCellValue), c.before);
    EXPECT_EQ(Int(V::b_CellMarked), c.marked);
    if (!c.grid) continue;
    EXPECT_EQ(Cell(at), c.after);
    for (u32 v : {V::v_MarkedCell, V::v_StartPos}) {
      MATH_tdst_Vector got;
      MOD_GetVector(vars_, v, &got);
      EXPECT_EQ(got.x, at.x);
      EXPECT_EQ(got.y, at.y);
    }
  }
}

// The procedures of the initialisation in their order, the surroundings
// first and the attack and block chances after their accumulators.
TEST_F(SandManFrame, InitialisationCallsInOrder) {
  LoadSoldiers({{"i_LifeMax", {2}}});
  Step();
  const std::string s = W(soldier_);
  Strings soldierCalls;
  for (const std::string& c : calls_.calls)
    if (c.rfind("SandMan_fn_", 0) == 0) soldierCalls.push_back(c);
  EXPECT_EQ(soldierCalls, (Strings{"SandMan_fn_ReadSurroundings " + s, "SandMan_fn_SetTarget " + s + " 0",
                                   "SandMan_fn_MarkCell " + s, "SandMan_fn_RegisterActions " + s,
                                   "SandMan_fn_ClearAttackHistory " + s, "SandMan_fn_SetAttackChance " + s, "SandMan_fn_SetBlockChance " + s,
                                   "SandMan_fn_ShareChannelGraphics " + s + " " + s + " 0"}));
  EXPECT_EQ(Float(V::f_BuriedDuration), 7.0f);
}

// The attack reach: the largest distance of the used slots less 0.5, not
// below 0; a reach not above 0 is reported. Without bones both bone lookups
// report as well.
TEST_F(SandManFrame, AttackReachFromTheUsedSlots) {
  const struct {
    const char* what;
    std::vector<u32> actions;
    std::vector<float> distances;
    float reach;
    bool reported;
  } cases[] = {
      {"used slots of 2.0 and 3.5, a larger one empty", {11, 0, 12}, {2.0f, 9.0f, 3.5f}, 3.0f, false},
      {"one slot of 0.3", {0, 13}, {5.0f, 0.3f}, 0.0f, false},
      {"every used slot at 0", {11, 12}, {0.0f, 0.0f}, 0.0f, true},
      {"no used slot", {}, {4.0f}, 0.0f, true},
      {"a negative distance", {11}, {-2.0f}, 0.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<u32> distances;
    for (float d : c.distances) distances.push_back(F(d));
    LoadSoldiers({{"a_AttackActions", c.actions}, {"a_AttackDistances", distances}, {"i_LifeMax", {1}},
                  {"f_AttackReach", {F(77.0f)}}});
    calls_.Clear();
    Step();
    EXPECT_EQ(Float(V::f_AttackReach), c.reach);
    EXPECT_EQ(Reports(kInitReport), c.reported ? 3u : 2u);
  }
}

// A zero life from the data is reported; the reserve and the sand left come
// from their data values.
TEST_F(SandManFrame, LifeFromTheData) {
  LoadSoldiers({{"i_LifeMax", {0}}, {"i_LifeReserveStart", {6}}, {"f_Disintegrate", {F(0.75f)}},
                {"a_AttackActions", {1}}, {"a_AttackDistances", {F(2.0f)}}});
  Step();
  EXPECT_EQ(Int(V::i_Life), 0);
  EXPECT_EQ(Int(V::i_LifeReserve), 6);
  EXPECT_EQ(Float(V::f_SandLeft), 0.75f);
  EXPECT_EQ(Reports(kInitReport), 3u);  // the life and the two bones
}

// ---------------------------------------------------------------------------
// The message loop

// Notification 556: the life is float 1 rounded to the nearest integer; a
// zero result, or a float 1 that is not a number or lies past the int range,
// gives 0 and a report.
TEST_F(SandManFrame, LifeNotification) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    i32 life;
  } cases[] = {{2.6f, 3}, {2.5f, 2}, {0.4f, 0}, {std::nanf(""), 0}, {inf, 0}, {-inf, 0}, {3.0e9f, 0}, {-3.0e9f, 0}};
  Initialise();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    calls_.Clear();
    Set(V::i_Life, 9);
    Set(V::i_LifeMax, 9);
    Post(2, 556, c.value);
    Step();
    EXPECT_EQ(Int(V::i_Life), c.life);
    EXPECT_EQ(Int(V::i_LifeMax), c.life);
    EXPECT_EQ(Reports(kLoopReport), c.life == 0 ? 1u : 0u);
  }
}

// Notification 552: the turn time is float 1 over the animation ratio; a
// float 1 not above 0 is reported, and a ratio not above 0 is reported and
// sets no turn time.
TEST_F(SandManFrame, TurnTimeNotification) {
  constexpr float kUnset = -5.0f;
  const struct {
    float value, ratio;
    size_t reports;
    float turnTime;  // kUnset: none set
  } cases[] = {
      {3.0f, 2.0f, 0, 1.5f}, {0.0f, 2.0f, 1, 0.0f}, {3.0f, 0.0f, 1, kUnset}, {-1.0f, -2.0f, 2, kUnset},
      {3.0f, std::nanf(""), 1, kUnset},
  };
  Initialise();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.ratio);
    calls_.Clear();
    SetF(V::f_AnimRatio, c.ratio);
    SetF(V::f_TurnTime, kUnset);
    Post(2, 552, c.value);
    Step();
    EXPECT_EQ(Reports(kLoopReport), c.reports);
    EXPECT_EQ(Float(V::f_TurnTime), c.turnTime);
  }
}

// Weapon on and off in one frame: the weapon-on steps run now; the off
// message is read again the next frame, and runs then.
TEST_F(SandManFrame, WeaponOnAndOffInOneFrame) {
  Initialise();
  // An active weapon: the on steps leave it on, the off steps switch it off.
  Set(V::a_Weapons + 4, static_cast<i32>(plat::PtrToWord(Loose())));
  Set(V::a_WeaponActive + 4, 1);
  Post(2, 213);
  Post(2, 214);
  Step();
  EXPECT_EQ(Int(V::a_WeaponActive + 4), 1);
  AI_tdst_MessageBox* box = AI_MessageBoxOf(soldier_);
  ASSERT_EQ(box->i_Count, 1);
  EXPECT_EQ(box->ast_Messages[0].i_Type, 214);
  calls_.Clear();
  Step();
  EXPECT_EQ(Int(V::a_WeaponActive + 4), 0);
  EXPECT_EQ(box->i_Count, 0);
}

// Four messages at most are held back; a fifth is reported and dropped.
TEST_F(SandManFrame, AFifthMessageToKeepIsDropped) {
  Initialise();
  // The owner spawner's cinematic runs and is not done yet.
  OBJ_tdst_GameObject* owner = LooseEnemy(soldiertest::kSpawnerInstance);
  soldiertest::SetSpawner(owner, SPAWNER_C_Cinematic, static_cast<i32>(plat::PtrToWord(Loose())));
  soldiertest::SetSpawner(owner, SPAWNER_C_SaveState, 1);
  Set(V::o_Owner, static_cast<i32>(plat::PtrToWord(owner)));
  // The newest message is read first. The on message holds back a copy of
  // the off message; then, while a hurt is read, another on message and
  // three off messages arrive: each off message is held back, and the copy
  // of the first off message that the second on message asks for is the
  // fifth.
  Post(2, 214);
  Post(1, 4);
  Post(2, 213);
  bool sent = false;
  calls_.onCall = [&](const std::string& call) {
    if (sent || call.rfind("Spawner_IsCinematicDone", 0) != 0) return;
    sent = true;
    Post(2, 213);
    for (int i = 0; i < 3; ++i) Post(2, 214);
  };
  Step();
  calls_.onCall = nullptr;
  EXPECT_EQ(Reports(kLoopReport), 1u);
  AI_tdst_MessageBox* box = AI_MessageBoxOf(soldier_);
  ASSERT_EQ(box->i_Count, 4);
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(box->ast_Messages[i].i_Type, 214) << i;
}

// The hit echo zeroes the hit states equal to 70 and starts no view effect;
// with none equal to 70 the main camera shakes (its manager in state 1):
// vector 1 the duration and amplitudes, the whole part of vector 2's x the
// force, vector 2's y and z the ramps.
TEST_F(SandManFrame, HitEcho) {
  const struct {
    std::vector<i32> states, after;
    bool effect;
  } cases[] = {{{70, 3, 70, 0, 71}, {0, 3, 0, 0, 71}, false}, {{3, 69, 0, 0, 71}, {3, 69, 0, 0, 71}, true}};
  Initialise();
  camtest::ManagerVars(cameraManager_)->mi_RequestedState = 1;
  for (const auto& c : cases) {
    calls_.Clear();
    CAM_Main_tdst_Vars* cam = camtest::CameraVars(view_);
    cam->mi_ShakeActive = 1;  // a shake runs: only a forced one replaces it
    cam->mf_ShakeDuration = cam->mf_ShakeRollAmplitude = cam->mf_ShakeSightAmplitude = 9.0f;
    cam->mf_ShakeRampIn = cam->mf_ShakeRampOut = 9.0f;
    for (i32 i = 0; i < 5; ++i) Set(V::a_HitStates + 4 + 4 * i, c.states[i]);
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 115;
    m.st_Vector1 = {1.5f, -2.0f, 3.25f};
    m.st_Vector2 = {-7.9f, 0.5f, 6.0f};
    AI_EvalFunc_MSGSend_C(soldier_, &m);
    Step();
    for (i32 i = 0; i < 5; ++i) EXPECT_EQ(Int(V::a_HitStates + 4 + 4 * i), c.after[i]) << i;
    const float shake[] = {cam->mf_ShakeDuration, cam->mf_ShakeRollAmplitude, cam->mf_ShakeSightAmplitude,
                           cam->mf_ShakeRampIn, cam->mf_ShakeRampOut};
    const float started[] = {1.5f, -2.0f, 3.25f, 0.5f, 6.0f};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(shake[i], c.effect ? started[i] : 9.0f) << i;
  }
  // Outside the manager's state 1 no shake starts.
  camtest::ManagerVars(cameraManager_)->mi_RequestedState = 2;
  CAM_Main_tdst_Vars* cam = camtest::CameraVars(view_);
  cam->mi_ShakeActive = 0;
  for (i32 i = 0; i < 5; ++i) Set(V::a_HitStates + 4 + 4 * i, 0);
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 115;
  m.st_Vector1 = {1.5f, -2.0f, 3.25f};
  AI_EvalFunc_MSGSend_C(soldier_, &m);
  Step();
  EXPECT_EQ(cam->mi_ShakeActive, 0);
}

// A combat order is queued and picked; when no order is stored after that,
// track 2 waits for the order.
TEST_F(SandManFrame, CombatOrderWithoutAStoredOrderWaits) {
  for (i32 stored : {0, 1}) {
    SCOPED_TRACE(stored);
    TearDown();
    SetUp();
    Initialise({{"b_ActionDone", {1}}});
    Set(V::msg_Order + 48, stored ? 2048 : 0);  // a current order is stored
    Post(2048, 3, 0.0f, 12);
    Step();
    const std::string s = W(soldier_);
    EXPECT_EQ(calls_.Named("SandMan_fn_QueueOrder"),
              Strings{"SandMan_fn_QueueOrder " + s + " " + s + " 2048 3 12"});
    EXPECT_EQ(calls_.Named("SandMan_fn_PickOrder"), Strings{"SandMan_fn_PickOrder " + s + " 0 1"});
    EXPECT_EQ(Track(2), stored ? nullptr : Function(kAwaitOrder));
    EXPECT_EQ(Reports(kLoopReport), 0u);
  }
}

// A dead soldier handles nothing: every message is dropped unread and its
// box is empty after the frame.
TEST_F(SandManFrame, ADeadSoldierHandlesNothing) {
  Initialise({{"i_DeathState", {1}}});
  Post(1, 4, 2.0f);
  Post(111, 0);
  Post(2048, 2);
  Post(2, 556, 5.0f);
  Step();
  EXPECT_EQ(AI_MessageBoxOf(soldier_)->i_Count, 0);
  EXPECT_EQ(Int(V::b_Signal111), 0);
  EXPECT_EQ(Int(V::i_LifeMax), 4);
  EXPECT_TRUE(calls_.Named("SandMan_fn_OnHurt").empty());
  EXPECT_TRUE(calls_.Named("SandMan_fn_QueueOrder").empty());
}

// The notifications of a living soldier reach their procedures with the
// message's fields; those of a dying one (state 2) are dropped.
TEST_F(SandManFrame, NotificationsReachTheirProcedures) {
  Initialise();
  Set(V::a_WeaponChannels + 4 + 8, 17);
  OBJ_tdst_GameObject* owner = Loose();
  const std::string s = W(soldier_);
  const struct {
    i32 type, value;
    std::string call;
  } cases[] = {
      {224, 17, "SandMan_fn_SetWeaponFade " + s + " 2 1"},
      {225, 17, "SandMan_fn_SetWeaponFade " + s + " 2 2"},
      {527, 1234, "SandMan_fn_OnZoneEnter " + s + " 1234"},
      {528, 1234, "SandMan_fn_OnZoneLeave " + s + " 1234"},
      {550, 3, "SandMan_fn_OnSpawn " + s + " " + s + " 2 550 3"},
      {558, 0, "SandMan_fn_CheckStopMessage " + s + " " + s + " 2 558 0"},
  };
  for (i32 state : {0, 2}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.type << " state " << state);
      calls_.Clear();
      Set(V::i_DeathState, state);
      Post(2, c.type, 0.0f, c.value);
      Step();
      const std::string name = c.call.substr(0, c.call.find(' '));
      EXPECT_EQ(calls_.Named(name), state == 0 ? Strings{c.call} : Strings{});
    }
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 2;
    m.i_Type = 551;
    m.pst_Object = owner;
    Set(V::o_Owner, 0);
    AI_EvalFunc_MSGSend_C(soldier_, &m);
    Step();
    EXPECT_EQ(MOD_GetObjectWord(vars_, V::o_Owner), state == 0 ? plat::PtrToWord(owner) : 0u);
  }
}

// The loop's consistency check: a decision on track 2 with no action
// routine on track 3 while the action must play on is reported twice.
TEST_F(SandManFrame, ADecisionWithoutAnActionRoutineIsReported) {
  Initialise();
  AI_tdst_Instance* inst = Instance();
  inst->apst_Tracks[2] = Function(kAwaitOrder);
  const struct {
    i32 done;
    AI_tdst_Function* track3;
    size_t reports;
  } cases[] = {{0, nullptr, 2}, {1, nullptr, 0}, {0, Function(kVisibility), 0}};
  for (const auto& c : cases) {
    calls_.Clear();
    Set(V::b_ActionDone, c.done);
    inst->apst_Tracks[3] = c.track3;
    inst->al_NodeSlots[3] = c.track3 ? -1 : 0;
    AI_EvalFunc_MSGActivate_C(soldier_);
    const AI_tdst_Function* none = nullptr;
    ASSERT_NE(Track(2), none);
    // One frame of the loop alone.
    MOD_ProcFrame frame(soldier_);
    SandMan_bhv_MessageLoop();
    EXPECT_EQ(Reports(kLoopReport), c.reports) << c.done;
  }
}

// The control messages (id 7): a freeze order from a sender whose list
// holds the soldier freezes it (for its duration when it is not frozen yet,
// else at once) and stops its motion; a release arriving while a stored
// freeze is still to be played is deferred; a stored freeze order starts
// with message 10, which without one is reported.
TEST_F(SandManFrame, FreezeAndRelease) {
  Initialise();
  const std::string s = W(soldier_);
  // The orders come from a scripted path, whose ten actors are asked about
  // the soldier.
  OBJ_tdst_GameObject* freezer = Object(OwnInstance(kPathInstance));
  freezer->ul_StatusFlags &= ~modtest::kActiveInWorld;
  IO_ScriptedPath_tdst_Vars* path = IO_ScriptedPath_Vars(freezer->pst_Behaviour->pst_AIInstance.get());
  ASSERT_NE(path, nullptr);
  path->ao_Actors[0].Set(Loose());
  const std::string f = W(freezer);
  struct Case {
    const char* what;
    i32 type;
    i32 listed, notFrozen, freezeAction, frozen, hasOrder, mode;
    Strings calls;
    i32 deferred;
    size_t reports;
  };
  const Case cases[] = {
      {"freeze, listed, not frozen", 2, 1, 1, -1, 0, 0, 2,
       {"SandMan_fn_Freeze " + s, "SandMan_fn_EnterCombatMode " + s}, 0, 0},
      {"freeze, listed, frozen", 2, 1, 0, -1, 1, 0, 2,
       {"SandMan_fn_FreezeNow " + s, "SandMan_fn_EnterCombatMode " + s}, 0, 0},
      {"freeze, not listed", 2, 0, 1, -1, 0, 0, 2, {}, 0, 0},
      {"release of a stored freeze", 3, 0, 1, 130, 1, 0, 2, {}, 1, 0},
      {"release", 3, 0, 1, -1, 1, 0, 2, {"SandMan_fn_Unfreeze " + s}, 0, 0},
      {"release out of combat mode", 3, 0, 1, 130, 0, 0, 5,
       {"SandMan_fn_Unfreeze " + s, "SandMan_fn_EnterCombatMode " + s}, 0, 0},
      {"freeze order", 9, 0, 1, -1, 0, 0, 2, {"SandMan_fn_SetFreezeOrder " + s + " " + f + " 7 9 0"}, 0, 0},
      {"start of a stored order", 10, 0, 1, -1, 0, 1, 2,
       {"SandMan_fn_Freeze " + s, "SandMan_fn_EnterCombatMode " + s}, 0, 0},
      {"start of a stored order, frozen", 10, 0, 0, -1, 1, 1, 2, {}, 0, 0},
      {"start without an order", 10, 0, 1, -1, 0, 0, 2, {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.Clear();
    path->ao_Actors[7].Set(c.listed ? soldier_ : nullptr);
    Set(V::i_FreezeAction, c.freezeAction);
    Set(V::b_Frozen, c.frozen);
    Set(V::b_HasFreezeOrder, c.hasOrder);
    Set(V::i_Mode, c.mode);
    Set(V::b_ActionDone, 1);
    Set(V::b_UnfreezeDeferred, 0);
    // Only the message loop runs (a frozen behaviour of an earlier case would
    // release the soldier itself).
    Instance()->apst_Tracks[3] = nullptr;
    Post(7, c.type, 0.0f, 0, freezer);
    Step();
    Strings made;
    // The control procedures called (and the combat mode the freeze enters).
    for (const std::string& call : calls_.calls)
      for (const char* name : {"SandMan_fn_Freeze ", "SandMan_fn_FreezeNow ", "SandMan_fn_Unfreeze ",
                               "SandMan_fn_SetFreezeOrder ", "SandMan_fn_EnterCombatMode "})
        if (call.rfind(name, 0) == 0) made.push_back(call);
    EXPECT_EQ(made, c.calls);
    EXPECT_EQ(Int(V::b_UnfreezeDeferred), c.deferred);
    EXPECT_EQ(Reports(kLoopReport), c.reports);
  }
  // A deferred release is cleared at the start of the next loop.
  Set(V::b_UnfreezeDeferred, 1);
  Step();
  EXPECT_EQ(Int(V::b_UnfreezeDeferred), 0);
}

// ---------------------------------------------------------------------------
// Registration

// Registration joins group 1 of the registry and the actor list, forms the
// soldier out of sand, and starts the alert action 16 when the actor list's
// alert value is set, else 0; a full actor list is reported and changes
// nothing else. Registration runs once.
TEST_F(SandManFrame, Registration) {
  const struct {
    bool full;
    i32 alert;
    i32 action;
  } cases[] = {{false, 0, 0}, {false, 1, 16}, {true, 0, 0}, {true, 7, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.full << " " << c.alert);
    TearDown();
    SetUp();
    LoadSoldiers({{"i_ActorType", {2}}, {"b_Signal111", {1}}}, {kRegister, 0, 0, 0, 0});
    Set(V::o_Self, static_cast<i32>(plat::PtrToWord(soldier_)));
    // A full list: its five targets taken by others.
    u8* list = list_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    for (i32 i = 0; i < 5; ++i)
      MOD_SetInt(MOD_Element1D(AI_C_TypeRow_Int, list + ACTORLIST_C_Targets, i), 0,
                 c.full ? static_cast<i32>(plat::PtrToWord(Loose())) : 0);
    MOD_SetInt(list, ACTORLIST_C_InCombat, c.alert);
    Step();
    const std::string s = W(soldier_);
    EXPECT_EQ(Int(V::b_Signal111), 0);
    EXPECT_EQ(calls_.Named("Actor_Manager_AddActor"), Strings{"Actor_Manager_AddActor " + W(registry_) + " 1 " + s});
    EXPECT_EQ(calls_.Named("ActorList_AddActor"), Strings{"ActorList_AddActor " + W(list_) + " " + s + " 2"});
    EXPECT_EQ(Reports("AI_ModelErrorReport SandMan_bhv_Register"), c.full ? 1u : 0u);
    EXPECT_EQ(calls_.Named("SandMan_fn_SetAction"), Strings{"SandMan_fn_SetAction " + s + " " + std::to_string(c.action)});
    EXPECT_EQ(calls_.Named("SandMan_fn_IsWaitingOnLink").size(), c.alert ? 0u : 1u);
    // The removal reflex names the soldier's removal routine.
    AI_tdst_Instance* inst = Instance();
    ASSERT_GE(inst->l_NbReflexEntries, 1);
    EXPECT_EQ(inst->pst_ReflexEntries.get()[0].l_Event, 6);
    EXPECT_EQ(inst->pst_ReflexEntries.get()[0].pst_Function.get(), Function(kOnRemove));
    calls_.Clear();
    Step();
    EXPECT_TRUE(calls_.Named("Actor_Manager_AddActor").empty());
  }
}

// A soldier waiting on a network link idles with the alert action too.
TEST_F(SandManFrame, RegistrationWaitingOnALink) {
  LoadSoldiers({}, {kRegister, 0, 0, 0, 0});
  Set(V::b_LinkDirect, 1);
  Set(V::i_LinkFlags, 0x400);
  SetF(V::f_LinkTime, ENG_gf_GameTime);
  Step();
  EXPECT_EQ(calls_.Named("SandMan_fn_SetAction"), Strings{"SandMan_fn_SetAction " + W(soldier_) + " 16"});
}

// ---------------------------------------------------------------------------
// Death

// Death at once: the body stays shown, its death time lies 15 s back, the
// special state is 6, tracks 0, 1, 3 and 4 stop and track 2 runs the dead
// routine, which destroys the soldier in its first frame when it may not
// rise.
TEST_F(SandManFrame, DeathAtOnce) {
  Initialise();
  ENG_gf_GameTime = 40.0f;
  AI_tdst_Instance* inst = Instance();
  for (i32 t : {0, 3, 4}) inst->apst_Tracks[t] = Function(kVisibility);
  Set(V::b_Hurtable, 1);
  Set(V::a_Weapons + 4, static_cast<i32>(plat::PtrToWord(Loose())));
  SandMan_fn_Die(soldier_, 1);
  EXPECT_EQ(Int(V::i_DeathState), 1);
  EXPECT_EQ(soldier_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  EXPECT_EQ(Float(V::f_DeathTime), 25.0f);
  EXPECT_EQ(Int(V::i_SpecialState), 6);
  EXPECT_EQ(Int(V::i_Behavior), 64);
  EXPECT_EQ(Int(V::i_BehaviorClass), 64);
  for (i32 t : {0, 1, 3, 4}) EXPECT_EQ(Track(t), nullptr) << t;
  EXPECT_EQ(Track(2), Function(kDead));
  const std::string s = W(soldier_);
  EXPECT_EQ(Reports("AI_ModelErrorReport Destroy Weapon"), 1u);
  EXPECT_EQ(Int(V::a_Weapons + 4), 0);
  EXPECT_EQ(Int(V::b_Hurtable), 0);
  EXPECT_EQ(calls_.Named("SandMan_fn_DestroyEffects"), Strings{"SandMan_fn_DestroyEffects " + s + " 0"});
  calls_.Clear();
  Set(V::b_Hurtable, 1);
  Set(V::a_Weapons + 4, static_cast<i32>(plat::PtrToWord(Loose())));
  const i32 destroyed = AI_gi_NbDestroyedObjects;
  Step();
  // The weapons go with it.
  EXPECT_EQ(AI_gi_NbDestroyedObjects, destroyed + 2);
  EXPECT_NE(soldier_->ul_StatusFlags & OBJ_C_StatusFlag_Disabled, 0u);
  EXPECT_EQ(Reports("AI_ModelErrorReport Destroy Weapon"), 1u);
}

// A death that plays: the body is hidden unless it must stay visible, and
// is destroyed 15 s after the death (not before) when it may not rise; with
// b_NoRise only the end of the death action with a ready rewind control
// destroys it.
TEST_F(SandManFrame, DeathPlayed) {
  const struct {
    i32 keepVisible, noRise;
  } cases[] = {{0, 0}, {1, 0}, {0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keepVisible << " " << c.noRise);
    TearDown();
    SetUp();
    Initialise({{"b_KeepBodyVisible", {static_cast<u32>(c.keepVisible)}}, {"b_NoRise", {static_cast<u32>(c.noRise)}}});
    ENG_gf_GameTime = 100.0f;
    Set(V::b_Hurtable, 1);
    Set(V::a_Weapons + 4, static_cast<i32>(plat::PtrToWord(Loose())));
    SandMan_fn_Die(soldier_, 0);
    EXPECT_EQ(Float(V::f_DeathTime), 100.0f);
    EXPECT_EQ((soldier_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0, c.keepVisible == 0);
    EXPECT_EQ(Reports("AI_ModelErrorReport Hide Weapon"), 1u);
    EXPECT_NE(Int(V::a_Weapons + 4), 0);
    const i32 destroyed = AI_gi_NbDestroyedObjects;
    ENG_gf_GameTime = 114.5f;
    Step();
    EXPECT_EQ(AI_gi_NbDestroyedObjects, destroyed);
    ENG_gf_GameTime = 115.0f;
    Step();
    // The soldier and its hidden weapon.
    EXPECT_EQ(AI_gi_NbDestroyedObjects, destroyed + (c.noRise ? 0 : 2));
  }
}

// A dead soldier's box is emptied every frame by the dead routine.
TEST_F(SandManFrame, TheDeadRoutineEmptiesTheBox) {
  Initialise({{"b_NoRise", {1}}});
  SandMan_fn_Die(soldier_, 0);
  Post(111, 0);
  Post(1, 4);
  Step();
  EXPECT_EQ(AI_MessageBoxOf(soldier_)->i_Count, 0);
  EXPECT_EQ(Int(V::b_Signal111), 0);
}

// While the pelvis's disintegration has gone three quarters of its way, the
// dead routine brings the normal speed back, once.
TEST_F(SandManFrame, TheDeadRoutineEndsTheTimeScaleOfTheDisintegration) {
  Initialise({{"b_HasDisintegration", {1}}, {"b_NoRise", {1}}});
  OBJ_tdst_GameObject* pelvis = Loose();
  Set(V::o_Pelvis, static_cast<i32>(plat::PtrToWord(pelvis)));
  static MDF_tdst_Type s_type;
  s_type.ul_Id = MDF_C_Type_Staged;
  auto* staged = static_cast<MDF_tdst_Staged*>(MEM_AllocZeroed(sizeof(MDF_tdst_Staged)));
  auto* m = static_cast<MDF_tdst_Modifier*>(MEM_AllocZeroed(sizeof(MDF_tdst_Modifier)));
  m->pst_Type = &s_type;
  m->p_Data = staged;
  pelvis->pst_Behaviour->pst_Modifiers = m;
  staged->f_GrowDuration = 1.0f;
  staged->f_GrowTime = 0.7f;
  SandMan_fn_Die(soldier_, 0);
  calls_.Clear();
  Step();
  EXPECT_TRUE(calls_.Named("SandMan_fn_ResetTimeScale").empty());
  EXPECT_EQ(Int(V::b_HasDisintegration), 1);
  staged->f_GrowTime = 0.75f;
  Step();
  Step();
  EXPECT_EQ(calls_.Named("SandMan_fn_ResetTimeScale"), Strings{"SandMan_fn_ResetTimeScale " + W(soldier_)});
  EXPECT_EQ(Int(V::b_HasDisintegration), 0);
  pelvis->pst_Behaviour->pst_Modifiers = nullptr;
  MEM_Free(m);
  MEM_Free(staged);
}

// Unregistering: the game-state flags choose which managers are told; a
// game-state object without those variables counts as 0, with a report
// each.
TEST_F(SandManFrame, UnregisteringByTheGameStateFlags) {
  const struct {
    i32 hasRegistry, reportsToList;
  } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  Initialise({{"i_ActorType", {2}}});
  OBJ_tdst_GameObject* target = Loose();
  OBJ_tdst_GameObject* owner = Loose();
  const std::string s = W(soldier_);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hasRegistry << " " << c.reportsToList);
    calls_.Clear();
    SetGameState(c.hasRegistry, c.reportsToList);
    Set(V::o_Target, static_cast<i32>(plat::PtrToWord(target)));
    Set(V::o_Owner, static_cast<i32>(plat::PtrToWord(owner)));
    SandMan_fn_Unregister(soldier_, 0);
    EXPECT_EQ(calls_.Named("SandMan_fn_ReleaseOwnerSlot"), Strings{"SandMan_fn_ReleaseOwnerSlot " + s + " " + W(owner)});
    EXPECT_EQ(calls_.Named("MatrixLayout_SetSlotFlag"),
              c.reportsToList ? Strings{"MatrixLayout_SetSlotFlag " + W(list_) + " " + s + " " + W(target) + " 0"}
                              : Strings{});
    EXPECT_EQ(calls_.Named("ActorList_RemoveActor"),
              c.reportsToList ? Strings{"ActorList_RemoveActor " + W(list_) + " 1 " + s} : Strings{});
    EXPECT_EQ(calls_.Named("Actor_Manager_RemoveActor"),
              c.hasRegistry ? Strings{"Actor_Manager_RemoveActor " + W(registry_) + " 1 " + s} : Strings{});
    EXPECT_EQ(Int(V::o_Target), 0);
    EXPECT_EQ(calls_.Named("SandMan_fn_SetTarget"), Strings{"SandMan_fn_SetTarget " + s + " 0"});
    EXPECT_EQ(AllReports(), 0u);
  }
  // A game-state object without variables.
  LOA_AddAddress(BIG_KeyToPos(kGameState), Loose());
  WOR_gi_LoadCounter = FreshLoadCounter();
  calls_.Clear();
  SandMan_fn_Unregister(soldier_, 1);
  EXPECT_TRUE(calls_.Named("ActorList_RemoveActor").empty());
  EXPECT_TRUE(calls_.Named("Actor_Manager_RemoveActor").empty());
  EXPECT_EQ(AllReports(), 2u);
}

// Physics, collision and visibility by life state.
TEST_F(SandManFrame, VisibilityByLifeState) {
  Initialise({{"b_KeepBodyVisible", {0}}});
  OBJ_tdst_GameObject* weapon = Loose();
  Set(V::a_Weapons + 4, static_cast<i32>(plat::PtrToWord(weapon)));
  Set(V::a_WeaponFadeKinds + 4, 2);
  Set(V::a_WeaponFadeKinds + 8, 1);
  AI_EvalFunc_OBJHide_C(soldier_, 1);
  {
    MOD_ProcFrame frame(soldier_);
    SandMan_bhv_DeadVisibility();
  }
  EXPECT_EQ(soldier_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
  EXPECT_EQ(Int(V::a_WeaponFadeKinds + 4), 0);
  EXPECT_EQ(Int(V::a_WeaponFadeKinds + 8), 1);  // no weapon 1
  for (const char* stop : {"SandMan_fn_StopTeleportFx", "SandMan_fn_StopScreenPulse", "SandMan_fn_EndMound",
                           "SandMan_fn_StopSliceBeam", "SandMan_fn_StopWounds"})
    EXPECT_EQ(calls_.Named(stop).size(), 1u) << stop;
  Instance()->apst_Tracks[2] = Function(kDead);
  {
    MOD_ProcFrame frame(soldier_);
    SandMan_bhv_DeadVisibility();
  }
  EXPECT_NE(soldier_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed, 0u);
}

// ---------------------------------------------------------------------------
// The frame of a procedure, and the binding check

OBJ_tdst_GameObject* g_victim = nullptr;
OBJ_tdst_GameObject* g_seen[4] = {};
AI_tdst_Instance* g_seenInstances[4] = {};
int KillFromAnotherObject() {
  OBJ_tdst_GameObject* before[2] = {AI_gpst_CurrentGameObject, AI_gpst_ApplyGameObject};
  AI_tdst_Instance* beforeI[2] = {AI_gpst_CurrentInstance, AI_gpst_ApplyInstance};
  SandMan_fn_Die(g_victim, 1);
  g_seen[0] = before[0];
  g_seen[1] = AI_gpst_CurrentGameObject;
  g_seen[2] = before[1];
  g_seen[3] = AI_gpst_ApplyGameObject;
  g_seenInstances[0] = beforeI[0];
  g_seenInstances[1] = AI_gpst_CurrentInstance;
  g_seenInstances[2] = beforeI[1];
  g_seenInstances[3] = AI_gpst_ApplyInstance;
  return MOD_C_Done;
}

// A soldier procedure called from another object's routine restores the
// four context pointers, and acts on the soldier's own tracks.
TEST_F(SandManFrame, AProcedureRestoresTheContext) {
  constexpr u32 kKiller = 0x6E5000F0u;
  std::vector<modtest::Row> rows = soldiertest::SandManRows();
  rows.push_back({kKiller, MOD_Native<KillFromAnotherObject>});
  LoadModel(SANDMAN_gst_Model, {{"i_LifeMax", {1}}}, rows, {0, kInit, 0, 0, 0}, 2, {kAwaitOrder, kOnRemove});
  soldier_ = objects_[0];
  OBJ_tdst_GameObject* killer = objects_[1];
  for (u32 k : {kRegistry, kList, kRewind, kView}) LOA_AddAddress(BIG_KeyToPos(k), Loose());
  Step();  // both initialise
  g_victim = soldier_;
  AI_tdst_Instance* killerInstance = killer->pst_Behaviour->pst_AIInstance.get();
  killerInstance->apst_Tracks[1] = Function(kKiller);
  killerInstance->al_NodeSlots[1] = -1;
  Step();
  EXPECT_EQ(g_seen[0], killer);
  EXPECT_EQ(g_seen[1], killer);
  EXPECT_EQ(g_seen[2], g_seen[3]);
  EXPECT_EQ(g_seenInstances[0], killerInstance);
  EXPECT_EQ(g_seenInstances[1], killerInstance);
  EXPECT_EQ(g_seenInstances[2], g_seenInstances[3]);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kDead));
  EXPECT_EQ(killerInstance->apst_Tracks[2].get(), nullptr);
  g_victim = nullptr;
}

// A variables file that does not fit the soldier's layout (its last
// variable missing, or one of another type) gives one error line, and the
// soldier's routines do nothing on that instance.
TEST_F(SandManFrame, AVariablesFileThatDoesNotFit) {
  const struct {
    const char* what;
    std::function<void(std::vector<aitool::LayoutVar>*)> change;
    const char* error;
  } cases[] = {
      {"the block cut before f_TurnMaxRun", [](std::vector<aitool::LayoutVar>* v) { v->pop_back(); },
       "+6176 (f_TurnMaxRun) as a float"},
      {"i_Mode as a float",
       [](std::vector<aitool::LayoutVar>* v) {
         for (auto& x : *v)
           if (x.name == "i_Mode") x.type = AI_C_Type_Float;
       },
       "+312 (i_Mode) as an int"},
      {"msg_Order as an int",
       [](std::vector<aitool::LayoutVar>* v) {
         for (auto& x : *v)
           if (x.name == "msg_Order") x.type = AI_C_Type_Int;
       },
       "+816 (msg_Order) as a message"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<aitool::LayoutVar> layout = aitool::ModelLayout(SANDMAN_gst_Model, {{"i_ActorType", {2}}});
    c.change(&layout);
    aitool::Vars v;
    std::string error;
    ASSERT_TRUE(aitool::LayoutVars(layout, &v, &error)) << error;
    const std::vector<modtest::Row> rows = soldiertest::SandManRows();
    Load(v, rows, {0, kInit, 0, 0, 0}, 1, {kAwaitOrder, kOnRemove});
    WOR_gi_LoadCounter = FreshLoadCounter();
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(MOD_GetInt(Instance()->pc_VarsBuffer.get(), V::i_ActorType), 2);
    EXPECT_EQ(Instance()->apst_Tracks[1].get(), Function(kInit));
    EXPECT_TRUE(calls_.calls.empty());
    const std::string log = Log();
    size_t errors = 0;
    for (size_t at = 0; (at = log.find("[Error]", at)) != std::string::npos; ++at) ++errors;
    EXPECT_EQ(errors, 1u) << log;
    EXPECT_NE(log.find(std::string("[Error] MOD_Bind() - SandMan: the variables file does not declare ") + c.error),
              std::string::npos)
        << log;
  }
}

// A builder-made variables file of the whole layout binds.
TEST_F(SandManFrame, TheWholeLayoutBinds) {
  LoadSoldiers({});
  EXPECT_NE(MOD_VarsOf<u8>(SANDMAN_gst_Model, Instance()), nullptr);
  EXPECT_EQ(MOD_CheckLayout(SANDMAN_gst_Model, Instance()->pst_Model->pst_Vars.get()), -1);
}

}  // namespace

}  // namespace sand_man_frame_test
