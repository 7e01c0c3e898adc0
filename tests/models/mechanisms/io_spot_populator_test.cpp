// The spot populator: the groups, pools and spots counted at set-up, the
// view test of the main camera (cone and range, height ignored), pool
// objects taken back when out of view and put on spots coming into view,
// the farthest busy one moved only when farther than the spot, and the
// start and stop messages.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ai/library/ai_col.h"
#include "collision/col/col.h"
#include "engine/vcr/vcr.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_spot_populator/io_spot_populator.h"

namespace io_spot_populator_test {

namespace {

using iotest::U;

constexpr u32 kPool = 596, kSpots = 704;
constexpr u32 PoolAt(i32 j, i32 g) { return kPool + 8 + 4 * static_cast<u32>(j + IOSPOT_C_MaxPool * g); }
constexpr u32 SpotAt(i32 c, i32 g) { return kSpots + 8 + 4 * static_cast<u32>(c + IOSPOT_C_MaxSpots * g); }

class Populator : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    extraFiles_.push_back({IOSPOT_C_ReferenceKey, {0, 0, 0, 0}});
  }

  // Loads the model with Init on track 0 and the objects of the groups in
  // place: pools[g] and spots[g] give each group's objects by position (a
  // null entry leaves a gap). The camera stands at the origin looking along
  // +Y. Init runs in the first frame (with mi_StartOn, the first update
  // too); the message function then takes track 0.
  void LoadPopulator(const std::vector<std::vector<MATH_tdst_Vector*>>& pools,
                     const std::vector<std::vector<MATH_tdst_Vector*>>& spots, i32 startOn = 1,
                     bool withCamera = true) {
    LoadIo(IOSPOT_gst_Model, {{"mi_StartOn", {U(startOn)}}},
           {{IOSPOT_C_MessagesKey, MOD_Native<IO_SpotPopulator_fn_Messages>},
            {IOSPOT_C_InitKey, MOD_Native<IO_SpotPopulator_fn_Init>},
            {IOSPOT_C_UpdateKey, MOD_Native<IO_SpotPopulator_fn_Update>}},
           {IOSPOT_C_InitKey, 0, 0, 0, 0});
    object_ = hero_;
    Unmark(object_);
    camera_ = Thing();
    if (withCamera) LOA_AddAddress(BIG_KeyToPos(IOSPOT_C_ReferenceKey), camera_);
    Face({0.0f, 1.0f, 0.0f});
    if (beforeInit_) beforeInit_();
    pool_.assign(IOSPOT_C_MaxGroups, {});
    spot_.assign(IOSPOT_C_MaxGroups, {});
    for (size_t g = 0; g < pools.size(); ++g)
      for (size_t j = 0; j < pools[g].size(); ++j) {
        OBJ_tdst_GameObject* o = pools[g][j] ? Thing(*pools[g][j]) : nullptr;
        pool_[g].push_back(o);
        if (o) MOD_SetObjectWord(Buf(), PoolAt(static_cast<i32>(j), static_cast<i32>(g)), plat::PtrToWord(o));
      }
    for (size_t g = 0; g < spots.size(); ++g)
      for (size_t c = 0; c < spots[g].size(); ++c) {
        OBJ_tdst_GameObject* o = spots[g][c] ? Thing(*spots[g][c]) : nullptr;
        if (o) {
          // Each spot faces a way of its own.
          const MATH_tdst_Vector sight{std::cos(static_cast<float>(c)), std::sin(static_cast<float>(c)), 0.0f};
          const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
          AI_EvalFunc_OBJSetSightAndBanking_C(o, &sight, &up);
          MOD_SetObjectWord(Buf(), SpotAt(static_cast<i32>(c), static_cast<i32>(g)), plat::PtrToWord(o));
        }
        spot_[g].push_back(o);
      }
    Step();
    Instance()->apst_Tracks[0] = Function(IOSPOT_C_MessagesKey);
  }
  void Face(MATH_tdst_Vector sight) {
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJSetSightAndBanking_C(camera_, &sight, &up);
  }
  IOSPOT_tdst_Vars* V() { return IO_SpotPopulator_Vars(Instance()); }
  AI_tdst_Function* Track4() { return Instance()->apst_Tracks[IOSPOT_C_UpdateTrack].get(); }
  // The spot owners of a group, spot by spot.
  std::vector<i32> Owners(i32 g, i32 n) {
    std::vector<i32> out;
    for (i32 c = 0; c < n; ++c) out.push_back(V()->ai_SpotOwner(c, g));
    return out;
  }
  std::vector<i32> PoolSpots(i32 g, i32 n) {
    std::vector<i32> out;
    for (i32 j = 0; j < n; ++j) out.push_back(V()->ai_PoolSpot(j, g));
    return out;
  }
  static bool Shown(OBJ_tdst_GameObject* o) {
    return !(o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) && !(o->ul_StatusFlags & OBJ_C_StatusFlag_Disabled);
  }
  static bool Hidden(OBJ_tdst_GameObject* o) {
    return (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) && (o->ul_StatusFlags & OBJ_C_StatusFlag_Disabled);
  }
  static MATH_tdst_Vector Where(OBJ_tdst_GameObject* o) {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }
  static MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o) {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetSight_C(o, &p);
    return p;
  }
  static MATH_tdst_Vector ZoneMatrixPos(OBJ_tdst_GameObject* o) {
    return o->pst_Behaviour->pst_Collision->pst_Zones->pst_RefMatrix->T;
  }
  // The pool object stands on the spot: its position, zone matrix and sight.
  void ExpectOn(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* spot) {
    const MATH_tdst_Vector a = Where(o), b = Where(spot), z = ZoneMatrixPos(o), s = Sight(o), t = Sight(spot);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(z.x, b.x);
    EXPECT_EQ(z.y, b.y);
    EXPECT_EQ(z.z, b.z);
    EXPECT_NEAR(s.x, t.x, 1e-5f);
    EXPECT_NEAR(s.y, t.y, 1e-5f);
    EXPECT_NEAR(s.z, t.z, 1e-5f);
  }

  std::function<void()> beforeInit_;
  OBJ_tdst_GameObject* object_ = nullptr;
  OBJ_tdst_GameObject* camera_ = nullptr;
  std::vector<std::vector<OBJ_tdst_GameObject*>> pool_, spot_;
};

MATH_tdst_Vector* P(float x, float y, float z = 0.0f) {
  static std::vector<MATH_tdst_Vector> s_points(256);
  static size_t s_next = 0;
  MATH_tdst_Vector* p = &s_points[s_next++ % s_points.size()];
  *p = {x, y, z};
  return p;
}

// Groups are counted while their first pool entry is set; in each, pool
// objects and spots while set, their links cleared; counts the data left are
// cleared first. Without mi_StartOn the update waits for a message.
TEST_F(Populator, SetUpCountsGroupsPoolsAndSpots) {
  LoadPopulator({{P(0, -5), P(1, -5), P(2, -5)}, {P(0, -6), nullptr, P(2, -6)}, {nullptr, P(0, -7)}},
                {{P(0, 10), P(0, 11), P(0, 12), P(0, 13)}, {P(0, 20), P(0, 21), nullptr, P(0, 23)}, {P(0, 30)}},
                0);
  const IOSPOT_tdst_Vars* v = V();
  EXPECT_EQ(v->mi_GroupCount, 2);
  EXPECT_EQ(v->ai_PoolCount.at[0], 3);
  EXPECT_EQ(v->ai_PoolCount.at[1], 1);
  EXPECT_EQ(v->ai_PoolCount.at[2], 0);
  EXPECT_EQ(v->ai_SpotCount.at[0], 4);
  EXPECT_EQ(v->ai_SpotCount.at[1], 2);
  EXPECT_EQ(v->ai_SpotCount.at[2], 0);
  EXPECT_EQ(PoolSpots(0, 3), (std::vector<i32>{-1, -1, -1}));
  EXPECT_EQ(Owners(0, 4), (std::vector<i32>{-1, -1, -1, -1}));
  EXPECT_EQ(Owners(1, 2), (std::vector<i32>{-1, -1}));
  EXPECT_EQ(v->mi_Running, 0);
  EXPECT_EQ(Track4(), nullptr);

  // Started, only the counted groups are populated.
  Send(object_, 110, 0);
  Step();
  Step();
  EXPECT_EQ(Owners(0, 4), (std::vector<i32>{0, 1, 2, -1}));
  EXPECT_EQ(Owners(1, 2), (std::vector<i32>{0, -1}));
  EXPECT_EQ(V()->ai_PoolSpot(0, 2), 0);  // never set: the group is not counted
}

// Set-up asks the time recorder for a sample of the object now.
TEST_F(Populator, SetUpAsksTheRecorderForASample) {
  VCR_tdst_Recorder* saved = VCR_gpst_Recorder;
  VCR_gpst_Recorder = VCR_Create();
  beforeInit_ = [&] {
    object_->pst_Behaviour->uw_AIFlags = 0x0100;
    VCR_AddObject(object_);
    ASSERT_NE(VCR_FindRecord(object_), nullptr);
    EXPECT_EQ(VCR_FindRecord(object_)->b_ForceSample, 0);
  };
  LoadPopulator({{P(0, -1)}}, {{P(0, 10)}}, 0);
  EXPECT_EQ(VCR_FindRecord(object_)->b_ForceSample, 1);
  VCR_Destroy(VCR_gpst_Recorder);
  VCR_gpst_Recorder = saved;
}

// A spot is in view within 100 of the camera (height ignored) and inside
// the cone whose cosine exceeds 0.7; any other stays empty.
TEST_F(Populator, OnlySpotsInViewAreFilled) {
  struct Case {
    const char* what;
    MATH_tdst_Vector at;
    bool filled;
  } cases[] = {
      {"ahead", {0.0f, 10.0f, 0.0f}, true},
      {"behind", {0.0f, -10.0f, 0.0f}, false},
      {"cosine 0.69", {std::sqrt(1.0f - 0.69f * 0.69f) * 10.0f, 6.9f, 0.0f}, false},
      {"cosine 0.71", {std::sqrt(1.0f - 0.71f * 0.71f) * 10.0f, 7.1f, 0.0f}, true},
      {"100.5 away", {0.0f, 100.5f, 0.0f}, false},
      {"100 away", {0.0f, 100.0f, 0.0f}, true},
      {"high above, near", {0.0f, 50.0f, 80.0f}, true},
      {"to the side", {10.0f, 0.0f, 0.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MATH_tdst_Vector at = c.at;
    LoadPopulator({{P(0, -1)}}, {{&at}});
    Step();
    EXPECT_EQ(V()->ai_SpotOwner(0, 0), c.filled ? 0 : -1);
    EXPECT_EQ(V()->ai_PoolSpot(0, 0), c.filled ? 0 : -1);
    if (c.filled) {
      ExpectOn(pool_[0][0], spot_[0][0]);
      EXPECT_TRUE(Shown(pool_[0][0]));
    }
  }
}

// A pool object whose own position leaves the view is deactivated, hidden
// and freed; a spot coming into view takes it again.
TEST_F(Populator, ObjectsOutOfViewAreTakenBackAndReused) {
  LoadPopulator({{P(0, 0, -50)}}, {{P(0, 10), P(0, -10)}});
  OBJ_tdst_GameObject* o = pool_[0][0];
  Step();
  EXPECT_EQ(Owners(0, 2), (std::vector<i32>{0, -1}));
  ExpectOn(o, spot_[0][0]);
  EXPECT_TRUE(Shown(o));

  Face({0.0f, -1.0f, 0.0f});
  Step();
  EXPECT_EQ(Owners(0, 2), (std::vector<i32>{-1, 0}));
  EXPECT_EQ(V()->ai_PoolSpot(0, 0), 1);
  ExpectOn(o, spot_[0][1]);
  EXPECT_TRUE(Shown(o));

  Face({1.0f, 0.0f, 0.0f});
  Step();
  EXPECT_EQ(Owners(0, 2), (std::vector<i32>{-1, -1}));
  EXPECT_EQ(V()->ai_PoolSpot(0, 0), -1);
  EXPECT_TRUE(Hidden(o));
  ExpectOn(o, spot_[0][1]);  // left where it was
}

// With 3 pool objects and 5 visible spots, the two last spots take the
// farthest busy object only when it is farther than the spot; a moved
// object stays shown and its old spot loses its owner. Equal distances
// give the first object.
TEST_F(Populator, BusyPoolsGiveTheFarthestObjectOnlyToNearerSpots) {
  // Spots nearest last: 50, 40, 30 are taken first; 20 takes the object
  // at 50, and 10 then the one at 40.
  LoadPopulator({{P(0, 0, -50), P(1, 0, -50), P(2, 0, -50)}},
                {{P(0, 50), P(0, 40), P(0, 30), P(0, 20), P(0, 10)}});
  EXPECT_EQ(Owners(0, 5), (std::vector<i32>{-1, -1, 2, 0, 1}));
  EXPECT_EQ(PoolSpots(0, 3), (std::vector<i32>{3, 4, 2}));
  ExpectOn(pool_[0][0], spot_[0][3]);
  ExpectOn(pool_[0][1], spot_[0][4]);
  for (OBJ_tdst_GameObject* o : pool_[0]) EXPECT_TRUE(Shown(o));
  // The next frame the freed far spots find no object farther than
  // themselves; the scratch distances are the objects' from the camera.
  Step();
  EXPECT_EQ(Owners(0, 5), (std::vector<i32>{-1, -1, 2, 0, 1}));
  EXPECT_FLOAT_EQ(V()->af_PoolDist2[0], 400.0f);
  EXPECT_FLOAT_EQ(V()->af_PoolDist2[1], 100.0f);
  EXPECT_FLOAT_EQ(V()->af_PoolDist2[2], 900.0f);

  // Spots nearest first: the busy objects are all nearer, nothing moves.
  LoadPopulator({{P(0, 0, -50), P(1, 0, -50), P(2, 0, -50)}},
                {{P(0, 10), P(0, 20), P(0, 30), P(0, 40), P(0, 50)}});
  Step();
  EXPECT_EQ(Owners(0, 5), (std::vector<i32>{0, 1, 2, -1, -1}));
  ExpectOn(pool_[0][2], spot_[0][2]);

  // Two objects at the same distance: the first of them moves.
  LoadPopulator({{P(0, 0, -50), P(1, 0, -50)}}, {{P(-5, 30), P(5, 30), P(0, 10)}});
  EXPECT_EQ(Owners(0, 3), (std::vector<i32>{-1, 1, 0}));
  ExpectOn(pool_[0][0], spot_[0][2]);
}

// On messages start the update once; off messages stop it, and it can be
// started again.
TEST_F(Populator, MessagesStartAndStopTheUpdate) {
  LoadPopulator({{P(0, 0, -50)}}, {{P(0, 10)}}, 0);
  Step();
  EXPECT_EQ(V()->ai_SpotOwner(0, 0), -1);
  const struct {
    i32 id, type;
    bool running;
  } steps[] = {{110, 0, true}, {110, 0, true}, {111, 0, false}, {2, 206, true},
               {2, 207, false}, {110, 0, true}, {2, 205, true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.id) + "/" + std::to_string(s.type));
    Send(object_, s.id, s.type);
    Step();
    EXPECT_EQ(Track4() != nullptr, s.running);
    EXPECT_EQ(V()->mi_Running, s.running ? 1 : 0);
  }
  EXPECT_EQ(V()->ai_SpotOwner(0, 0), 0);
}

// Counts the variables hold beyond their arrays are walked only within
// them; without the camera nothing changes.
TEST_F(Populator, CountsStayWithinTheArraysAndNoCameraChangesNothing) {
  std::vector<MATH_tdst_Vector*> spots(IOSPOT_C_MaxSpots, nullptr);
  spots[19] = P(0, 10);
  LoadPopulator({{P(0, 0, -50)}}, {spots});
  V()->mi_GroupCount = 99;
  V()->ai_PoolCount.at[0] = 77;
  V()->ai_SpotCount.at[0] = 1000;
  for (i32 g = 1; g < IOSPOT_C_MaxGroups; ++g) V()->ai_PoolCount.at[g] = V()->ai_SpotCount.at[g] = 0;
  for (i32 c = 0; c < IOSPOT_C_MaxSpots; ++c) V()->ai_SpotOwner(c, 0) = -1;
  for (i32 j = 1; j < IOSPOT_C_MaxPool; ++j) V()->ai_PoolSpot(j, 0) = 0;  // empty slots stay busy
  Step();
  EXPECT_EQ(V()->ai_SpotOwner(19, 0), 0);
  EXPECT_EQ(V()->ai_PoolSpot(0, 0), 19);

  LoadPopulator({{P(0, 0, -50)}}, {{P(0, 10)}}, 1, false);
  Step();
  EXPECT_EQ(V()->ai_SpotOwner(0, 0), -1);
  EXPECT_EQ(Where(pool_[0][0]).z, -50.0f);
}

}  // namespace

}  // namespace io_spot_populator_test
