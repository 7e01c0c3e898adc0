// The vizier combat manager: drone registration and removal, the per-turn
// copy of positions and sights, and the ring formation around the hero
// with its cache.
#include <cmath>
#include <string>
#include <vector>

#include "ai/interp/ai_tables.h"
#include "engine/eng/eng.h"
#include "models/managers/vizier_combat_manager/vizier_combat_manager.h"
#include "models/runtime/small_model_world.h"

namespace vizier_combat_manager_test {

namespace {

using V = MATH_tdst_Vector;
using Strings = std::vector<std::string>;

constexpr u32 kSetTarget = 0x7000047cu, kUpdate = 0x7000137eu;

class VizierCombatManager : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    LoadModel(VIZIERCM_gst_Model, {{"f_RefreshPeriod", {aitool::FloatWord(5.0f)}}},
              {{kSetTarget, MOD_Native<Vizier_Combat_Manager_SetTarget>},
               {kUpdate, MOD_Native<Vizier_Combat_Manager_Update>}},
              {0, 0, 0, 0, 0}, 1, {VIZIERCM_C_DroneTrackKey});
    manager_ = hero_;
    v_ = Instance()->pc_VarsBuffer.get();
    theHero_ = Loose();
    OBJ_gpst_MainActor = theHero_;
    ENG_gf_GameTime = 100.0f;
    MOD_SetFloat(v_, VIZIERCM_C_RefreshStart, 100.0f);
    calls_.Clear();
  }

  static void Place(OBJ_tdst_GameObject* o, V at) { OBJ_pst_GetAbsoluteMatrix(o)->T = at; }
  OBJ_tdst_GameObject* Drone(V at) {
    OBJ_tdst_GameObject* d = Loose();
    Place(d, at);
    Vizier_Combat_Manager_RegisterDrone(manager_, d);
    return d;
  }
  // One turn of the manager's update with the target set.
  void Turn() {
    Instance()->apst_Tracks[0] = Function(kSetTarget);
    Instance()->apst_Tracks[1] = Function(kUpdate);
    Step();
  }
  V Ask(OBJ_tdst_GameObject* d) {
    V out{-1, -1, -1};
    Vizier_Combat_Manager_GetDronePosition(manager_, &out, d);
    return out;
  }
  V& Entry(u32 array, i32 i) { return *reinterpret_cast<V*>(MOD_Element1D(AI_C_TypeRow_Vector, v_ + array, i)); }
  u32 DroneWord(i32 i) { return MOD_GetObjectWord(v_, VIZIERCM_C_Drones + 4 * static_cast<u32>(i)); }

  OBJ_tdst_GameObject* manager_ = nullptr;
  OBJ_tdst_GameObject* theHero_ = nullptr;
  u8* v_ = nullptr;
};

void ExpectNear(const V& a, const V& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Five drones fit; the sixth is refused with the report. The first puts the
// drone function on track 3, the last removal stops it.
TEST_F(VizierCombatManager, RegistrationIsLimitedToFive) {
  std::vector<OBJ_tdst_GameObject*> drones;
  for (i32 i = 0; i < 5; ++i) drones.push_back(Drone({static_cast<float>(i), 0, 0}));
  EXPECT_EQ(Instance()->apst_Tracks[3].get(), Function(VIZIERCM_C_DroneTrackKey));
  OBJ_tdst_GameObject* sixth = Drone({9, 9, 0});
  i32 n = 0;
  Vizier_Combat_Manager_GetDroneCount(manager_, &n);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(calls_.Named("AIC_ReportError"),
            Strings{"AIC_ReportError Trying to register a Vizier in the combat manager and the list is full."});
  i32 index = 0;
  Vizier_Combat_Manager_fni_Find_Drone_Index(manager_, &index, sixth);
  EXPECT_EQ(index, -1);
  for (auto* d : drones) Vizier_Combat_Manager_RemoveDrone(manager_, d);
  Vizier_Combat_Manager_GetDroneCount(manager_, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(Instance()->apst_Tracks[3].get(), nullptr);
}

// Removing the middle one of three keeps the first and the last, in that
// order, with their positions and sights.
TEST_F(VizierCombatManager, RemovingTheMiddleDroneKeepsTheOthers) {
  OBJ_tdst_GameObject* a = Drone({1, 0, 0});
  OBJ_tdst_GameObject* b = Drone({2, 0, 0});
  OBJ_tdst_GameObject* c = Drone({3, 0, 0});
  OBJ_pst_GetAbsoluteMatrix(c)->J = {0, 1, 0};  // sight (0, -1, 0)
  Turn();
  ExpectNear(Entry(VIZIERCM_C_DronePositions, 2), {3, 0, 0});
  Vizier_Combat_Manager_RemoveDrone(manager_, b);
  EXPECT_EQ(MOD_Object(DroneWord(0)), a);
  EXPECT_EQ(MOD_Object(DroneWord(1)), c);
  EXPECT_EQ(DroneWord(2), 0u);
  ExpectNear(Entry(VIZIERCM_C_DronePositions, 0), {1, 0, 0});
  ExpectNear(Entry(VIZIERCM_C_DronePositions, 1), {3, 0, 0});
  ExpectNear(Entry(VIZIERCM_C_DroneSights, 1), {0, -1, 0});
  EXPECT_EQ(MOD_GetInt(v_, VIZIERCM_C_DroneCount), 2);
}

// One drone: within 3 to 4 of the hero it keeps its place, otherwise it is
// put 2.5 from the hero on its own bearing.
TEST_F(VizierCombatManager, ASingleDroneKeepsOrTakesItsRing) {
  const struct {
    V at, place;
  } cases[] = {{{3.5f, 0, 0}, {3.5f, 0, 0}}, {{0, 6, 0}, {0, 2.5f, 0}}, {{1, 0, 0}, {2.5f, 0, 0}},
               {{0, -0.2f, 0}, {0, -2.5f, 0}}};
  for (const auto& c : cases) {
    OBJ_tdst_GameObject* d = Drone(c.at);
    Turn();
    MOD_SetInt(v_, VIZIERCM_C_FormationValid, 0);
    ExpectNear(Ask(d), c.place);
    Vizier_Combat_Manager_RemoveDrone(manager_, d);
  }
}

// Three drones, none flagged: the leader is the one nearest to the hero;
// the others go 120 and 240 degrees from its bearing. The nearest is not
// the first registered.
TEST_F(VizierCombatManager, ThreeDronesFormARingFromTheNearest) {
  const float r = 2.5f, c = std::cos(2.0943951f), s = std::sin(2.0943951f);
  OBJ_tdst_GameObject* second = Drone({5 * c, 5 * s, 0});
  OBJ_tdst_GameObject* lead = Drone({3.5f, 0, 0});
  OBJ_tdst_GameObject* third = Drone({5 * c, -5 * s, 0});
  Turn();
  ExpectNear(Ask(second), {r * c, r * s, 0});
  ExpectNear(Ask(third), {r * c, -r * s, 0});
  ExpectNear(Ask(lead), {3.5f, 0, 0});
}

// A still hero keeps the cached ring until the refresh period has passed;
// a hero who moved less than the square root of 2 keeps it too, one who
// moved more gets a new one.
TEST_F(VizierCombatManager, TheRingIsCachedWhileTheHeroStandsStill) {
  OBJ_tdst_GameObject* d = Drone({0, 6, 0});
  Turn();
  ExpectNear(Ask(d), {0, 2.5f, 0});
  Place(d, {6, 0, 0});
  Turn();
  ExpectNear(Ask(d), {0, 2.5f, 0});
  ENG_gf_GameTime += 5.5f;
  Turn();
  ExpectNear(Ask(d), {2.5f, 0, 0});
  Place(d, {0, -6, 0});
  Place(theHero_, {0, 1.3f, 0});
  Turn();
  ExpectNear(Ask(d), {2.5f, 0, 0});
  Place(theHero_, {0, 1.5f, 0});
  Turn();
  ExpectNear(Ask(d), {0, -1.0f, 0});
}

// A drone that is not registered is reported and answered the zero vector.
TEST_F(VizierCombatManager, AnUnknownDroneHasNoPlace) {
  Drone({0, 6, 0});
  Turn();
  OBJ_tdst_GameObject* stranger = Loose();
  const V p = Ask(stranger);
  ExpectNear(p, {0, 0, 0});
  EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 1u);
}

}  // namespace

}  // namespace vizier_combat_manager_test
