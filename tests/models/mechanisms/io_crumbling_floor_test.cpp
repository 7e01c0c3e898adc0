// The crumbling floor in the runtime: set-up of the groups (boxes, land
// points found by rays, fall accelerations), the actors stepping on and off,
// the fall onto the ground, the sounds and effects of a cycle, the jolt in
// the timed queue, the saved floor, the resync of pieces and loop sounds,
// and counts read from the variables kept inside the arrays.
#include <cmath>

#include "ai/library/ai_col.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "platform/crt.h"
#include "collision/col/col.h"
#include "models/level/emitter_objects.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_crumbling_floor/io_crumbling_floor.h"
#include "models/level/timed_queue/timed_queue.h"
#include "models/enemies/sand_grid_map.h"
#include "models/runtime/small_model_world.h"

namespace io_crumbling_floor_test {

namespace {

using Strings = std::vector<std::string>;
using V = MATH_tdst_Vector;

constexpr u32 kInit = 0x080013E7u, kMessages = 0x080013E8u, kRun = 0x080013E9u, kResync = 0x32003475u,
              kSave1 = 0x320017A0u, kSave2 = 0x32034337u;
constexpr u32 kQueueKey = 0x320031FAu;
constexpr u32 kDefaultCrumbleKey = 0x25000443u, kDefaultFallKey = 0x0800148Bu;
constexpr u32 kGridKey = 0x6E000790u;
// The timed queue's files: its variables, model and an instance.
constexpr u32 kQueueVars = 0x6E000794u, kQueueModel = 0x6E000795u, kQueueInstance = 0x6E000796u;
constexpr i32 kOwner = 0xC4F;

inline u32 U(i32 v) { return static_cast<u32>(v); }
inline u32 F(float f) { return aitool::FloatWord(f); }
inline std::string W(const OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }

class CrumblingFloor : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    // The effect emitters need the graphic object classes.
    if (!GRO_gast_TypeTable[GRO_Cl_ParticleGenerator].CreateEmpty) GRO_InitTypeTable();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 10.0f;
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    for (u32 key : {kQueueKey, kDefaultCrumbleKey, kDefaultFallKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      sandgrid::Write(b, kGridKey);
      aitool::Vars v;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(TIMEDQUEUE_gst_Model), &v, &error)) << error;
      b.AddFile(kQueueVars, aitool::VarsFile(v));
      b.AddFile(kQueueModel, aitool::ModelFile({{kQueueVars, ".ova"}}));
      b.AddFile(kQueueInstance, aitool::InstanceFile(kQueueModel, 0));
    };
    plat::SRand(1);
  }
  void TearDown() override {
    grid_.Free();
    OBJ_gpst_MainActor = nullptr;
    OBJ_gpst_SpecialActor = nullptr;
    World()->l_NbReports = 0;
    emitters_.Clear();
    WOR_gpst_CurrentWorld = savedWorld_;
    ENG_gf_GameTime = savedTime_;
    SmallModelWorld::TearDown();
  }

  // The floor on the fixture's object, set-up on track 2 (it runs at the
  // first step, after the test placed its pieces). Delay 1 s, fall speed 10
  // (acceleration -100), rays from 1 above over 200.
  void LoadFloor(std::map<std::string, std::vector<u32>> initial = {}) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(-1)});
    initial.try_emplace("mf_CrumbleDelay", std::vector<u32>{F(1.0f)});
    initial.try_emplace("mf_FallSpeed", std::vector<u32>{F(10.0f)});
    initial.try_emplace("mf_RayHeight", std::vector<u32>{F(1.0f)});
    initial.try_emplace("mf_FallDepth", std::vector<u32>{F(200.0f)});
    const modtest::Row routines[] = {{kInit, MOD_Native<IO_CrumblingFloor_Init>},
                                     {kMessages, MOD_Native<IO_CrumblingFloor_Messages>},
                                     {kRun, MOD_Native<IO_CrumblingFloor_Run>},
                                     {kResync, MOD_Native<IO_CrumblingFloor_Resync>},
                                     {kSave1, MOD_Native<IO_CrumblingFloor_OnSave>},
                                     {kSave2, MOD_Native<IO_CrumblingFloor_OnSave>}};
    // The objects of an earlier load in the same test stay, inactive.
    if (hero_) hero_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LoadModel(IOCRUMBLE_gst_Model, initial, {std::begin(routines), std::end(routines)}, {0, 0, kInit, 0, 0});
    // Made between passes: marked as not run yet, as the engine's reset does.
    OBJ_SetMarkBits(hero_, World()->ul_AIPassCounter, OBJ_C_Mark_AIPass);
    // The timed queue under its key, a real one of the model.
    queue_ = Object(OwnInstance(kQueueInstance));
    LOA_AddAddress(BIG_KeyToPos(kQueueKey), queue_);
    // The default effect objects under their keys.
    defaultCrumble_ = Loose();
    defaultFall_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(kDefaultCrumbleKey), defaultCrumble_);
    LOA_AddAddress(BIG_KeyToPos(kDefaultFallKey), defaultFall_);
    main_ = Object(nullptr);
    Place(main_, {100.0f, 100.0f, 0.0f});
    OBJ_gpst_MainActor = main_;
  }

  // Piece p of group g: a 1 x 1 x 0.2 box about its position, or with
  // `solid` a box with a collision object; its initial position is kept.
  OBJ_tdst_GameObject* Piece(i32 g, i32 p, V at, bool solid = false) {
    OBJ_tdst_GameObject* o;
    if (solid) {
      o = HeroWorld::Box({-0.5f, -0.5f, -0.1f}, {0.5f, 0.5f, 0.1f});
      OBJ_EnsureBehaviourParts(o);
    } else {
      o = Object(nullptr);
    }
    // Pieces keep their initial position apart: the shake starts from it.
    const u32 flags = o->ul_IdentityFlags;
    OBJ_ChangeIdentityFlags(o, flags | OBJ_C_IdentityFlag_HasInitialPos, flags);
    Place(o, at);
    OBJ_SetInitialPosition(o, &at);
    o->pst_BV->st_Min = o->pst_BV->st_BoxMin = V{-0.5f, -0.5f, -0.1f};
    o->pst_BV->st_Max = o->pst_BV->st_BoxMax = V{0.5f, 0.5f, 0.1f};
    MOD_SetObjectWord(Buf(), IOCRUMBLE_At(IOCRUMBLE_C_Pieces, g, p, 4), plat::PtrToWord(o));
    return o;
  }

  static void Place(OBJ_tdst_GameObject* o, V at) { AI_EvalFunc_OBJSetPosition_C(o, &at); }
  static V Pos(OBJ_tdst_GameObject* o) {
    V p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }
  u8* Buf() { return Instance()->pc_VarsBuffer.get(); }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  void SetInt(u32 at, i32 v) { MOD_SetInt(Buf(), at, v); }
  V Vec(u32 at) {
    V v;
    MOD_GetVector(Buf(), at, &v);
    return v;
  }
  i32 Word(i32 g) { return Int(IOCRUMBLE_At(IOCRUMBLE_C_GroupStates, g)); }
  i32 State(i32 g) { return Word(g) & IOCRUMBLE_C_StateMask; }
  void SetWord(i32 g, i32 w) { SetInt(IOCRUMBLE_At(IOCRUMBLE_C_GroupStates, g), w); }
  float Time(i32 g) { return MOD_GetFloat(Buf(), IOCRUMBLE_At(IOCRUMBLE_C_GroupTimes, g)); }
  V Land(i32 g, i32 p) { return Vec(IOCRUMBLE_At(IOCRUMBLE_C_LandPoints, g, p, 12)); }
  static bool Falling(OBJ_tdst_GameObject* o) { return AI_EvalFunc_OBJTestTypeFlags_C(o, 8) != 0; }
  static bool Hidden(OBJ_tdst_GameObject* o) { return (o->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0; }
  static i32 Sources(OBJ_tdst_GameObject* e) { return GRO_ObjectGetParticleSources(e)->l_NbSources; }

  void Frame() {
    ENG_gf_GameTime += 0.02f;
    Step();
  }
  // Frames until the group reaches the state (at most `limit`); the count.
  int FramesUntil(i32 g, i32 state, int limit = 600) {
    int n = 0;
    while (State(g) != state && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
  // The messages of the actor's box with id 2 and type 700, taken out.
  static int Told(OBJ_tdst_GameObject* actor) {
    int n = 0;
    for (const AI_tdst_Message& m : SmallModelWorld::Box(actor)) n += m.i_Id == 2 && m.i_Type == 700;
    return n;
  }

  float savedTime_ = 0.0f;
  WOR_tdst_World* savedWorld_ = nullptr;
  OBJ_tdst_GameObject* queue_ = nullptr;
  OBJ_tdst_GameObject* defaultCrumble_ = nullptr;
  OBJ_tdst_GameObject* defaultFall_ = nullptr;
  OBJ_tdst_GameObject* main_ = nullptr;
  EmitterObjects emitters_;
  sandgrid::Loaded grid_;
};

// ---------------------------------------------------------------------------
// Set-up

// Groups end at their first empty slot; the count is of groups with pieces;
// the land point is the ground below the piece, or 128 below it without
// ground within the ray.
TEST_F(CrumblingFloor, SetUpReadsTheGroups) {
  LoadFloor({{"mi_FallSpeedMode", {1}}});
  OBJ_tdst_GameObject* a = Piece(0, 0, {0.0f, 0.0f, 5.0f});
  OBJ_tdst_GameObject* b = Piece(0, 1, {3.0f, 0.0f, 5.0f});
  OBJ_tdst_GameObject* lost = Piece(0, 3, {6.0f, 0.0f, 5.0f});  // after the empty slot 2
  OBJ_tdst_GameObject* skipped = Piece(1, 1, {9.0f, 0.0f, 5.0f});  // group 1's slot 0 is empty
  HeroWorld::Box({2.0f, -1.0f, -3.0f}, {4.0f, 1.0f, 2.0f});  // ground under b only
  AI_EvalFunc_OBJSetTypeFlags_C(a, 8, 0);
  Step();
  EXPECT_EQ(Int(IOCRUMBLE_C_GroupCount), 1);
  EXPECT_EQ(Int(IOCRUMBLE_At(IOCRUMBLE_C_PieceCounts, 0)), 2);
  EXPECT_EQ(Int(IOCRUMBLE_At(IOCRUMBLE_C_PieceCounts, 1)), 0);
  EXPECT_EQ(State(0), IOCRUMBLE_C_Armed);
  EXPECT_EQ(State(1), IOCRUMBLE_C_Empty);
  const V la = Land(0, 0), lb = Land(0, 1);
  EXPECT_EQ(la.x, 0.0f);
  EXPECT_EQ(la.z, 5.0f - 128.0f);
  EXPECT_EQ(lb.x, 3.0f);
  EXPECT_FLOAT_EQ(lb.z, 2.0f);
  EXPECT_FLOAT_EQ(Vec(IOCRUMBLE_At(IOCRUMBLE_C_LandNormals, 0, 1, 12)).z, 1.0f);
  EXPECT_EQ(MOD_GetFloat(Buf(), IOCRUMBLE_At(IOCRUMBLE_C_FallAccelerations, 0, 1, 4)), -400.0f);
  EXPECT_EQ(Vec(IOCRUMBLE_At(IOCRUMBLE_C_PreviousPositions, 0, 1, 12)).x, 3.0f);
  for (OBJ_tdst_GameObject* o : {a, b}) {
    EXPECT_EQ(AI_EvalFunc_OBJTestTypeFlags_C(o, 0xFF), 33u);
  }
  for (OBJ_tdst_GameObject* o : {lost, skipped}) EXPECT_EQ(AI_EvalFunc_OBJTestTypeFlags_C(o, 0xFF), 0u);
  // The box: x and y from the corners, z scaled by 0.99 and 1.01 after
  // each piece.
  const V lo = Vec(IOCRUMBLE_BoxAt(0, 0)), hi = Vec(IOCRUMBLE_BoxAt(0, 1));
  EXPECT_EQ(lo.x, -0.5f);
  EXPECT_EQ(hi.x, 3.5f);
  EXPECT_EQ(lo.z, 4.9f * 0.99f * 0.99f);
  EXPECT_EQ(hi.z, 5.1f * 1.01f * 1.01f);
  // Not active: the messages on track 0, the set-up track ended.
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(kMessages));
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
}

// The fall acceleration by mode; an active floor runs at once; with
// mi_CrumbleAtStart the groups start crumbling; a missing crumble effect
// brings both default effects and no landing effect; a fall depth of 0
// becomes -1.
TEST_F(CrumblingFloor, SetUpOptions) {
  struct Case {
    i32 mode, active, atStart;
    float acceleration;
    i32 state;
  } cases[] = {{0, 0, 0, -100.0f, IOCRUMBLE_C_Armed},
               {2, 1, 0, -800.0f, IOCRUMBLE_C_Armed},
               {1, 1, 1, -400.0f, IOCRUMBLE_C_CrumbleStarts}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    LoadFloor({{"mi_FallSpeedMode", {U(c.mode)}},
               {"mi_Active", {U(c.active)}},
               {"mi_CrumbleAtStart", {U(c.atStart)}},
               {"mf_FallDepth", {F(0.0f)}},
               {"mi_NoLandEffect", {1}}});
    Piece(0, 0, {0.0f, 0.0f, 5.0f});
    MOD_SetObjectWord(Buf(), IOCRUMBLE_C_LandEffect, plat::PtrToWord(main_));
    calls_.Clear();
    Step();
    EXPECT_EQ(MOD_GetObjectWord(Buf(), IOCRUMBLE_C_CrumbleEffect), plat::PtrToWord(defaultCrumble_));
    EXPECT_EQ(MOD_GetObjectWord(Buf(), IOCRUMBLE_C_FallEffect), plat::PtrToWord(defaultFall_));
    EXPECT_EQ(MOD_GetObjectWord(Buf(), IOCRUMBLE_C_LandEffect), 0u);
    EXPECT_EQ(MOD_GetFloat(Buf(), IOCRUMBLE_At(IOCRUMBLE_C_FallAccelerations, 0, 0, 4)), c.acceleration);
    EXPECT_EQ(State(0), c.state);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), c.active ? Function(kRun) : nullptr);
    EXPECT_EQ(MOD_GetFloat(Buf(), IOCRUMBLE_C_FallDepth), -1.0f);
    EXPECT_EQ(Int(IOCRUMBLE_C_NoLandEffect), 0);
    // Traces: not recorded (floor and piece), no owner, no fall depth.
    EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 4u);
  }
}

// The set-up's traces: a floor without the recorder's bit 4096, a piece
// without bit 256, a spinning piece without bit 512; none for a floor and
// pieces that have their bits.
TEST_F(CrumblingFloor, SetUpTracesMissingRecorderBits) {
  struct Case {
    u16 floorBits, pieceBits;
    float spin;
    size_t traces;
  } cases[] = {{4096, 256, 0.0f, 0},   {4096, 256 | 512, 2.0f, 0}, {4096, 256, 2.0f, 1},
               {4096, 0, 0.0f, 1},     {0, 256, 0.0f, 1},          {0, 0, 2.0f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.floorBits) + " " + std::to_string(c.pieceBits) + " " + std::to_string(c.spin));
    LoadFloor({{"mk_owner", {U(kOwner)}}});
    OBJ_tdst_GameObject* piece = Piece(0, 0, {0.0f, 0.0f, 5.0f});
    MOD_SetFloat(Buf(), IOCRUMBLE_At(IOCRUMBLE_C_SpinSpeeds, 0, 0, 4), c.spin);
    hero_->pst_Behaviour->uw_AIFlags = c.floorBits;
    piece->pst_Behaviour->uw_AIFlags = c.pieceBits;
    calls_.Clear();
    Step();
    EXPECT_EQ(calls_.Named("AIC_ReportError").size(), c.traces);
  }
}

// The box test of an armed group uses the group's box, whose z range was
// scaled by 0.99 and 1.01: below z = 0 the scaling narrows it, and an actor
// at the centre of a piece there is not seen. Inside the piece's own box
// (scaled by 1.03) but outside the group's box is not enough either.
TEST_F(CrumblingFloor, TheGroupBoxGatesTheStep) {
  struct Case {
    float pieceZ;
    V actor;
    bool steps;
  } cases[] = {{10.0f, {0.0f, 0.0f, 10.0f}, true},
               {10.0f, {0.51f, 0.0f, 10.0f}, false},
               {-10.0f, {0.0f, 0.0f, -10.0f}, false},
               {-10.0f, {0.0f, 0.0f, -10.05f}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pieceZ) + " " + std::to_string(c.actor.x) + " " + std::to_string(c.actor.z));
    LoadFloor({{"mi_Active", {1}}});
    Piece(0, 0, {0.0f, 0.0f, c.pieceZ});
    Step();
    Place(main_, c.actor);
    Frame();
    EXPECT_EQ(State(0), c.steps ? IOCRUMBLE_C_CrumbleStarts : IOCRUMBLE_C_Armed);
    EXPECT_EQ(Told(main_), c.steps ? 1 : 0);
  }
}

// ---------------------------------------------------------------------------
// Stepping on and off

// An actor on two armed groups at once is told once; the special actor
// counts only when asked for.
TEST_F(CrumblingFloor, ActorsAreToldOncePerFrame) {
  struct Case {
    i32 specialTriggers;
    int specialTold;
    i32 state;
  } cases[] = {{0, 0, IOCRUMBLE_C_Armed}, {1, 1, IOCRUMBLE_C_CrumbleStarts}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.specialTriggers);
    LoadFloor({{"mi_Active", {1}}, {"mi_SpecialActorTriggers", {U(c.specialTriggers)}}});
    Piece(0, 0, {0.0f, 0.0f, 0.0f});
    Piece(1, 0, {0.5f, 0.0f, 0.0f});
    Piece(2, 0, {20.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject* special = Object(nullptr);
    Place(special, {100.0f, 0.0f, 0.0f});
    OBJ_gpst_SpecialActor = special;
    Step();
    Place(main_, {0.3f, 0.0f, 0.05f});
    Place(special, {20.0f, 0.0f, 0.0f});
    Frame();
    EXPECT_EQ(Told(main_), 1);
    EXPECT_EQ(Told(special), c.specialTold);
    EXPECT_EQ(State(0), IOCRUMBLE_C_CrumbleStarts);
    EXPECT_EQ(State(1), IOCRUMBLE_C_CrumbleStarts);
    EXPECT_EQ(State(2), c.state);
    OBJ_gpst_SpecialActor = nullptr;
  }
}

// Stepping off a crumbling group makes it fall in the next frame; with
// mi_AlwaysOccupied it waits the whole delay from the start of the crumble.
TEST_F(CrumblingFloor, SteppingOffFallsAtOnce) {
  for (i32 always : {0, 1}) {
    SCOPED_TRACE(always);
    LoadFloor({{"mi_Active", {1}}, {"mi_AlwaysOccupied", {U(always)}}});
    Piece(0, 0, {0.0f, 0.0f, 0.0f});
    Step();
    Place(main_, {0.0f, 0.0f, 0.05f});
    Frame();
    Frame();
    ASSERT_EQ(State(0), IOCRUMBLE_C_Crumbling);
    const float start = ENG_gf_GameTime;
    EXPECT_EQ(Time(0), start);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(State(0), IOCRUMBLE_C_Crumbling);
    Place(main_, {100.0f, 100.0f, 0.0f});
    Frame();
    if (!always) {
      EXPECT_EQ(State(0), IOCRUMBLE_C_FallStarts);
      EXPECT_EQ(Time(0), start - 1.0f);
      continue;
    }
    FramesUntil(0, IOCRUMBLE_C_FallStarts);
    EXPECT_GE(ENG_gf_GameTime - start, 1.0f);
    EXPECT_LT(ENG_gf_GameTime - start, 1.0f + 0.03f);
  }
}

// ---------------------------------------------------------------------------
// The fall

// A piece falls onto the ground found below it at set-up, or to 128 below
// its start without ground within the ray; it is flagged falling on the way
// and lands exactly on the point.
TEST_F(CrumblingFloor, PiecesFallOntoTheirLandPoints) {
  struct Case {
    bool ground;
    float landZ;
  } cases[] = {{false, 5.0f - 128.0f}, {true, -3.0f}};  // the ground stays for later cases
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ground);
    LoadFloor({{"mi_Active", {1}}, {"mi_CrumbleAtStart", {1}}, {"mf_CrumbleDelay", {F(0.0f)}}});
    OBJ_tdst_GameObject* piece = Piece(0, 0, {1.0f, 2.0f, 5.0f});
    if (c.ground) HeroWorld::Box({0.0f, 0.0f, -10.0f}, {3.0f, 3.0f, -3.0f});
    Step();
    Frame();  // crumbles, no delay: the fall starts
    ASSERT_EQ(State(0), IOCRUMBLE_C_FallStarts);
    Frame();
    ASSERT_EQ(State(0), IOCRUMBLE_C_Falling);
    EXPECT_TRUE(Falling(piece));
    EXPECT_LT(Pos(piece).z, 5.0f);
    float last = Pos(piece).z;
    bool down = true;
    while (State(0) == IOCRUMBLE_C_Falling && ENG_gf_GameTime < 100.0f) {
      Frame();
      down = down && Pos(piece).z <= last;
      last = Pos(piece).z;
    }
    EXPECT_TRUE(down);
    EXPECT_EQ(State(0), IOCRUMBLE_C_Landed);
    EXPECT_FALSE(Falling(piece));
    const V at = Pos(piece);
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.y, 2.0f);
    EXPECT_FLOAT_EQ(at.z, c.landZ);
    Frame();
    EXPECT_EQ(State(0), IOCRUMBLE_C_Done);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  }
}

// Within 0.1 of its land point on every axis a falling piece is put on the
// point, across included; a land point farther across leaves the piece
// where it is across and only stops its drop at the point's height.
TEST_F(CrumblingFloor, APieceSnapsOntoItsLandPointOnlyWithinTheTolerance) {
  struct Case {
    float dx, dy;
    bool snaps;
  } cases[] = {{0.05f, -0.08f, true}, {0.15f, 0.0f, false}, {0.0f, -0.15f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy);
    LoadFloor({{"mi_Active", {1}}, {"mi_CrumbleAtStart", {1}}, {"mf_CrumbleDelay", {F(0.0f)}}});
    OBJ_tdst_GameObject* piece = Piece(0, 0, {1.0f, 2.0f, 5.0f});
    Step();
    const V land{1.0f + c.dx, 2.0f + c.dy, 4.95f};  // a short drop: no step overshoots it
    MOD_SetVector(Buf(), IOCRUMBLE_At(IOCRUMBLE_C_LandPoints, 0, 0, 12), &land);
    while (State(0) != IOCRUMBLE_C_Landed && ENG_gf_GameTime < 100.0f) Frame();
    ASSERT_EQ(State(0), IOCRUMBLE_C_Landed);
    const V at = Pos(piece);
    EXPECT_EQ(at.x, c.snaps ? land.x : 1.0f);
    EXPECT_EQ(at.y, c.snaps ? land.y : 2.0f);
    EXPECT_EQ(at.z, land.z);
  }
}

// A group whose pieces are all at or below their land points at the start
// of the fall lands in the fall's first frame and none of them moves.
TEST_F(CrumblingFloor, AGroupAlreadyDownLandsInTheFirstFrame) {
  LoadFloor({{"mi_Active", {1}}, {"mi_CrumbleAtStart", {1}}, {"mf_CrumbleDelay", {F(0.0f)}}});
  OBJ_tdst_GameObject* a = Piece(0, 0, {0.0f, 0.0f, 1.0f});
  OBJ_tdst_GameObject* b = Piece(0, 1, {2.0f, 0.0f, 1.0f});
  Step();
  const V on{0.0f, 0.0f, 1.0f}, above{2.0f, 0.0f, 3.0f};
  MOD_SetVector(Buf(), IOCRUMBLE_At(IOCRUMBLE_C_LandPoints, 0, 0, 12), &on);
  MOD_SetVector(Buf(), IOCRUMBLE_At(IOCRUMBLE_C_LandPoints, 0, 1, 12), &above);
  Frame();
  ASSERT_EQ(State(0), IOCRUMBLE_C_FallStarts);
  calls_.Clear();
  Frame();
  EXPECT_EQ(State(0), IOCRUMBLE_C_Landed);
  EXPECT_EQ(calls_.Named("IO_CrumblingFloor_SetGroupFalling"),
            (Strings{"IO_CrumblingFloor_SetGroupFalling " + W(hero_) + " 0 1",
                     "IO_CrumblingFloor_SetGroupFalling " + W(hero_) + " 0 0"}));
  EXPECT_EQ(Pos(a).z, 1.0f);
  EXPECT_EQ(Pos(b).z, 1.0f);
}

// A spinning piece gets a unit axis at set-up and turns while it falls; a
// piece without spin keeps its orientation.
TEST_F(CrumblingFloor, SpinningPiecesTurnWhileFalling) {
  LoadFloor({{"mi_Active", {1}}, {"mi_CrumbleAtStart", {1}}, {"mf_CrumbleDelay", {F(0.0f)}}});
  OBJ_tdst_GameObject* spinning = Piece(0, 0, {0.0f, 0.0f, 1.0f});
  OBJ_tdst_GameObject* still = Piece(0, 1, {2.0f, 0.0f, 1.0f});
  MOD_SetFloat(Buf(), IOCRUMBLE_At(IOCRUMBLE_C_SpinSpeeds, 0, 0, 4), 5.0f);
  Step();
  const V axis = Vec(IOCRUMBLE_At(IOCRUMBLE_C_SpinAxes, 0, 0, 12));
  EXPECT_NEAR(std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z), 1.0f, 1e-5f);
  const V none = Vec(IOCRUMBLE_At(IOCRUMBLE_C_SpinAxes, 0, 1, 12));
  EXPECT_EQ(none.x * none.x + none.y * none.y + none.z * none.z, 0.0f);
  Frame();
  Frame();
  ASSERT_EQ(State(0), IOCRUMBLE_C_Falling);
  const MATH_tdst_Matrix* m = still->pst_Matrix.get();
  EXPECT_EQ(m->I.x, 1.0f);
  EXPECT_EQ(m->J.y, 1.0f);
  EXPECT_EQ(m->K.z, 1.0f);
  const MATH_tdst_Matrix* s = spinning->pst_Matrix.get();
  EXPECT_TRUE(s->I.x != 1.0f || s->J.y != 1.0f || s->K.z != 1.0f);
}

// ---------------------------------------------------------------------------
// A whole cycle: sounds, effects, collisions, the grid

// Start sound, loop sound (flag bit 13 in the state word and in the sound
// flags), one crumble element per piece; at the fall the crumble effect
// again, the stop and fall sounds, a trail element per falling piece and
// frame; at the landing the land sound, one landing element per piece, the
// grid and, with mi_HideWhenLanded, hidden pieces without collisions.
TEST_F(CrumblingFloor, ACycleSoundsAndShows) {
  LoadFloor({{"mi_Active", {1}},
             {"mi_StartSound", {smalltest::kSoundB}},
             {"mi_LoopSound", {smalltest::kSoundC}},
             {"mi_StopSound", {smalltest::kSoundD}},
             {"mi_FallSound", {smalltest::kSoundE}},
             {"mi_LandSound", {smalltest::kSoundA}},
             {"mi_StartSoundMode", {0}},
             {"mi_LoopSoundMode", {1}},
             {"mi_FallSoundMode", {2}},
             {"mi_LandSoundMode", {0}},
             {"mi_DropCollision", {1}},
             {"mi_HideWhenLanded", {1}},
             {"mi_BlockGrid", {1}},
             {"mf_CrumbleDelay", {F(0.1f)}}});
  OBJ_tdst_GameObject* crumble = emitters_.Make(4);
  OBJ_tdst_GameObject* trail = emitters_.Make(4);
  OBJ_tdst_GameObject* landing = emitters_.Make(4);
  MOD_SetObjectWord(Buf(), IOCRUMBLE_C_CrumbleEffect, plat::PtrToWord(crumble));
  MOD_SetObjectWord(Buf(), IOCRUMBLE_C_FallEffect, plat::PtrToWord(trail));
  MOD_SetObjectWord(Buf(), IOCRUMBLE_C_LandEffect, plat::PtrToWord(landing));
  OBJ_tdst_GameObject* a = Piece(0, 0, {2.5f, 2.5f, 1.0f}, true);
  OBJ_tdst_GameObject* b = Piece(0, 1, {3.5f, 2.5f, 1.0f}, true);
  HeroWorld::Box({0.0f, 0.0f, -2.0f}, {6.0f, 6.0f, 0.0f});  // the ground, 1 below
  grid_.Load(kGridKey);
  // The grid adds 134 and 128 as signed bytes (-122, -128): a marked cell
  // under the group's box is cleared, one beside it keeps its mark.
  const V cell{3.0f, 2.8f, 0.0f}, corner{4.5f, 3.5f, 0.0f}, outside{5.5f, 2.5f, 0.0f};
  auto mark = [&] {
    for (const V& at : {cell, corner, outside}) AI_EvalFunc_GRIDSetCellValue_C(hero_, &at, 5);
  };
  auto cells = [&] {
    std::vector<i32> out;
    for (const V& at : {cell, corner, outside}) out.push_back(AI_EvalFunc_GRIDGetCellValue_C(hero_, &at));
    return out;
  };
  mark();
  StartSound();
  Step();
  EXPECT_EQ(cells(), (std::vector<i32>{0, 0, 5}));
  EXPECT_EQ(Vec(IOCRUMBLE_C_RectMin).x, 2.0f);
  EXPECT_EQ(Vec(IOCRUMBLE_C_RectMax).x, 4.0f);
  mark();
  const i32 c0 = Sources(crumble), t0 = Sources(trail), l0 = Sources(landing);
  Place(main_, {2.5f, 2.5f, 1.05f});
  Frame();
  EXPECT_EQ(State(0), IOCRUMBLE_C_CrumbleStarts);
  EXPECT_EQ(Played(), Strings{});
  Frame();
  EXPECT_EQ(Played(), (Strings{"2/0", "3/1"}));
  EXPECT_EQ(Word(0), IOCRUMBLE_C_Crumbling | IOCRUMBLE_C_LoopFlag);
  EXPECT_EQ(Int(IOCRUMBLE_At(IOCRUMBLE_C_GroupSoundFlags, 0)), IOCRUMBLE_C_LoopFlag);
  EXPECT_EQ(Sources(crumble), c0 + 2);
  FramesUntil(0, IOCRUMBLE_C_FallStarts);
  EXPECT_EQ(AI_EvalFunc_COLGetCobFlags_C(a), 0xFF);
  Frame();
  EXPECT_EQ(State(0), IOCRUMBLE_C_Falling);
  EXPECT_EQ(Word(0) & IOCRUMBLE_C_LoopFlag, 0);
  EXPECT_EQ(Played(), (Strings{"4/1", "5/2"}));
  EXPECT_EQ(Sources(crumble), c0 + 4);
  EXPECT_EQ(Sources(trail), t0 + 2);
  EXPECT_EQ(AI_EvalFunc_COLGetCobFlags_C(a), 0);
  EXPECT_EQ(AI_EvalFunc_COLGetCobFlags_C(b), 0);
  // One trail element for each piece still above its land point at the
  // start of a frame (the shake left the two at different heights).
  int above = 2;
  for (int n = 0; State(0) == IOCRUMBLE_C_Falling && n < 600; ++n) {
    for (OBJ_tdst_GameObject* o : {a, b}) above += Pos(o).z > 0.0f;
    Frame();
  }
  ASSERT_EQ(State(0), IOCRUMBLE_C_Landed);
  EXPECT_FALSE(Hidden(a));
  EXPECT_GT(above, 4);
  EXPECT_EQ(Sources(trail) - t0, above);
  EXPECT_EQ(Pos(a).z, 0.0f);
  EXPECT_EQ(Pos(b).z, 0.0f);
  Frame();
  EXPECT_EQ(State(0), IOCRUMBLE_C_Done);
  EXPECT_EQ(Played(), (Strings{"1/0"}));
  EXPECT_EQ(Sources(landing), l0 + 2);
  EXPECT_TRUE(Hidden(a));
  EXPECT_TRUE(Hidden(b));
  EXPECT_EQ(AI_EvalFunc_COLGetCobFlags_C(a), 0);
  EXPECT_EQ(cells(), (std::vector<i32>{0, 0, 5}));
}

// mi_NoLandEffect keeps the landing effect off; without a fall effect the
// fall adds no crumble elements and drops no collision.
TEST_F(CrumblingFloor, EffectSwitches) {
  struct Case {
    bool fallEffect;
    i32 noLand;
    int crumbleAtFall, landing;
  } cases[] = {{true, 1, 1, 0}, {false, 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fallEffect);
    LoadFloor({{"mi_Active", {1}}, {"mi_CrumbleAtStart", {1}}, {"mf_CrumbleDelay", {F(0.0f)}},
               {"mi_NoLandEffect", {U(c.noLand)}}, {"mi_DropCollision", {1}}});
    OBJ_tdst_GameObject* crumble = emitters_.Make(4);
    OBJ_tdst_GameObject* trail = c.fallEffect ? emitters_.Make(4) : nullptr;
    OBJ_tdst_GameObject* landing = emitters_.Make(4);
    MOD_SetObjectWord(Buf(), IOCRUMBLE_C_CrumbleEffect, plat::PtrToWord(crumble));
    MOD_SetObjectWord(Buf(), IOCRUMBLE_C_FallEffect, plat::PtrToWord(trail));
    MOD_SetObjectWord(Buf(), IOCRUMBLE_C_LandEffect, plat::PtrToWord(landing));
    OBJ_tdst_GameObject* piece = Piece(0, 0, {0.0f, 0.0f, 1.0f}, true);
    Step();
    Frame();
    const i32 c0 = Sources(crumble), l0 = Sources(landing);
    Frame();
    EXPECT_EQ(Sources(crumble) - c0, c.crumbleAtFall);
    // The collision is dropped with the fall effect's elements.
    EXPECT_EQ(AI_EvalFunc_COLGetCobFlags_C(piece), c.fallEffect ? 0 : 0xFF);
    FramesUntil(0, IOCRUMBLE_C_Done);
    EXPECT_EQ(Sources(landing) - l0, c.landing);
  }
}

// While the main actor stands on a crumbling group and has a collision
// report of mask 0x40, the floor appends a short jolt entry to the timed
// queue (0.001 s less the frame, at least 0.0001; values 110 and 120) while
// the queue has room; the pieces of the group shake about their initial
// positions unless the group does not shake.
TEST_F(CrumblingFloor, JoltAndShake) {
  struct Case {
    bool report;
    i32 noShake;
    i32 queued;  // entries already in the queue
    size_t jolts;
    i32 entries;  // entries in the queue after the frame
  } cases[] = {{true, 0, 0, 1, 1}, {false, 0, 0, 0, 0}, {true, 1, 2, 1, 3}, {true, 0, 10, 1, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.report) + " " + std::to_string(c.noShake) + " " + std::to_string(c.queued));
    LoadFloor({{"mi_Active", {1}}, {"mf_CrumbleDelay", {F(5.0f)}}});
    Piece(0, 0, {0.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject* second = Piece(0, 1, {1.0f, 0.0f, 0.0f});
    SetInt(IOCRUMBLE_At(IOCRUMBLE_C_NoShake, 0), c.noShake);
    TimedQueue_tdst_Vars* q = TimedQueue_Vars(AIC_GetObjectInstance(plat::PtrToWord(queue_)));
    ASSERT_NE(q, nullptr);
    Step();
    Place(main_, {0.0f, 0.0f, 0.05f});
    Frame();
    Frame();
    ASSERT_EQ(State(0), IOCRUMBLE_C_Crumbling);
    q->i_Count = c.queued;
    World()->l_NbReports = 0;
    if (c.report) {
      COL_tdst_Report& r = World()->dst_Reports[World()->l_NbReports++];
      r = COL_tdst_Report{};
      r.pst_A = main_;
      r.ul_Flags = 0x40;
    }
    calls_.Clear();
    Frame();
    EXPECT_EQ(calls_.Named("TimedQueue_AddEntry"),
              Strings(c.jolts, "TimedQueue_AddEntry " + W(queue_) + " 1 0.00100000005 110 120"));
    EXPECT_EQ(q->i_Count, c.entries);
    if (c.entries > c.queued) {
      const i32 i = c.queued;
      EXPECT_EQ(q->f_TimeLeft[i], 0.0001f);
      EXPECT_EQ(q->f_Value1[i], 110.0f);
      EXPECT_EQ(q->f_Value2[i], 120.0f);
    }
    // The second piece is half a period further: 50 * 2 per second.
    const float phase = (ENG_gf_GameTime - Time(0)) * 50.0f * 2.0f;
    EXPECT_EQ(Pos(second).z, c.noShake ? 0.0f : 0.02f * std::cos(phase));
    if (!c.noShake) {
      EXPECT_NE(Pos(second).z, 0.02f * std::cos(phase / 2.0f));
    }
    // Nobody on the group: no jolt even with the report.
    Place(main_, {100.0f, 100.0f, 0.0f});
    calls_.Clear();
    Frame();
    EXPECT_TRUE(calls_.Named("TimedQueue_AddEntry").empty());
    World()->l_NbReports = 0;
  }
}

// ---------------------------------------------------------------------------
// Messages and saves

// 110 once: armed groups crumble (their flags cleared), track 2 runs the
// floor; 111 only marks the floor stopped; 7/1 saves.
TEST_F(CrumblingFloor, Messages) {
  LoadFloor({{"mk_owner", {U(kOwner)}}});
  Piece(0, 0, {0.0f, 0.0f, 0.0f});
  Piece(1, 0, {5.0f, 0.0f, 0.0f});
  Step();
  SetWord(0, IOCRUMBLE_C_Armed | 0x6000);
  SetWord(1, IOCRUMBLE_C_Done | 0x2000);
  Send(hero_, 111, 0);
  Frame();
  EXPECT_EQ(Int(IOCRUMBLE_C_Stopped), 1);
  EXPECT_EQ(Word(0), IOCRUMBLE_C_Armed | 0x6000);
  Send(hero_, 110, 0);
  Frame();
  EXPECT_EQ(Int(IOCRUMBLE_C_Active), 1);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kRun));
  // Nobody stands on it: it crumbles and falls at once.
  Frame();
  EXPECT_EQ(Word(0) & IOCRUMBLE_C_FlagsMask, 0);
  EXPECT_GE(State(0), IOCRUMBLE_C_FallStarts);
  EXPECT_EQ(Word(1), IOCRUMBLE_C_Done | 0x2000);
  SetWord(1, IOCRUMBLE_C_Armed);
  Send(hero_, 110, 0);
  Frame();
  EXPECT_EQ(State(1), IOCRUMBLE_C_Armed);
  Send(hero_, 7, 1);
  Frame();
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(U(kOwner)));
  EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), 0b10);
}

// Groups past the first save as fallen: group 0 in the highest bit. A floor
// loaded again restores them done at their land points (hidden, without
// collisions, with mi_HideWhenLanded) and leaves the others armed.
TEST_F(CrumblingFloor, ASavedFloorRestoresFallenGroups) {
  const std::map<std::string, std::vector<u32>> initial = {{"mk_owner", {U(kOwner)}}, {"mi_HideWhenLanded", {1}}};
  LoadFloor(initial);
  for (i32 g = 0; g < 4; ++g) Piece(g, 0, {5.0f * static_cast<float>(g), 0.0f, 2.0f});
  Step();
  const i32 states[] = {IOCRUMBLE_C_Armed, IOCRUMBLE_C_Done, IOCRUMBLE_C_CrumbleStarts, IOCRUMBLE_C_Falling};
  for (i32 g = 0; g < 4; ++g) SetWord(g, states[g]);
  Send(hero_, 7, 1);
  Frame();
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(U(kOwner)));
  EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), 0b0111);

  LoadFloor(initial);
  OBJ_tdst_GameObject* pieces[4];
  for (i32 g = 0; g < 4; ++g) pieces[g] = Piece(g, 0, {5.0f * static_cast<float>(g), 10.0f, 2.0f}, true);
  Step();
  for (i32 g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    const bool fallen = g != 0;
    EXPECT_EQ(State(g), fallen ? IOCRUMBLE_C_Done : IOCRUMBLE_C_Armed);
    EXPECT_EQ(Pos(pieces[g]).z, fallen ? 2.0f - 128.0f : 2.0f);
    EXPECT_EQ(Hidden(pieces[g]), fallen);
    EXPECT_EQ(AI_EvalFunc_COLGetCobFlags_C(pieces[g]), fallen ? 0 : 0xFF);
  }
}

// The first group is restored too: it takes the highest used bit.
TEST_F(CrumblingFloor, AFallenFirstGroupIsRestored) {
  const std::map<std::string, std::vector<u32>> initial = {{"mk_owner", {U(kOwner)}}};
  LoadFloor(initial);
  for (i32 g = 0; g < 2; ++g) Piece(g, 0, {5.0f * static_cast<float>(g), 0.0f, 2.0f});
  Step();
  SetWord(0, IOCRUMBLE_C_Done);
  Send(hero_, 7, 1);
  Frame();
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(U(kOwner)));
  EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), 0b10);
  LoadFloor(initial);
  OBJ_tdst_GameObject* first = Piece(0, 0, {0.0f, 10.0f, 2.0f});
  OBJ_tdst_GameObject* second = Piece(1, 0, {5.0f, 10.0f, 2.0f});
  Step();
  EXPECT_EQ(State(0), IOCRUMBLE_C_Done);
  EXPECT_EQ(State(1), IOCRUMBLE_C_Armed);
  EXPECT_EQ(Pos(first).z, 2.0f - 128.0f);
  EXPECT_EQ(Pos(second).z, 2.0f);
  EXPECT_FALSE(Hidden(first));
}

// Without an owner key nothing is saved and nothing restored.
TEST_F(CrumblingFloor, NoOwnerNoSave) {
  LoadFloor();
  Piece(0, 0, {0.0f, 0.0f, 0.0f});
  Step();
  SetWord(0, IOCRUMBLE_C_Done);
  calls_.Clear();
  Send(hero_, 7, 1);
  Frame();
  EXPECT_EQ(calls_.Named("IO_CrumblingFloor_SaveState").size(), 1u);
  EXPECT_FALSE(AI_EvalFunc_FACTFind_C(U(-1)));
}

// ---------------------------------------------------------------------------
// Resync

// Below state 64 the pieces take the falling flag of state 16, get their
// collisions back below state 8, and with mi_HideWhenLanded are shown with
// every collision; a loop flag that differs from the sound flag plays the
// loop sound (crumbling, flag clear) or the stop sound (not crumbling, flag
// set), forced, and is copied into the sound flag.
TEST_F(CrumblingFloor, ResyncBringsThePiecesInLine) {
  constexpr i32 kLoop = IOCRUMBLE_C_LoopFlag;
  struct Case {
    i32 word, soundFlag, stop, hide;
    bool falling;
    i32 cobs;
    bool hidden;
    Strings played;
    i32 soundAfter;
  } cases[] = {
      {IOCRUMBLE_C_Armed, 0, 1, 0, false, 0xFF, true, {}, 0},
      {IOCRUMBLE_C_Falling | kLoop, kLoop, 1, 0, true, 0, true, {}, kLoop},
      {IOCRUMBLE_C_Crumbling, kLoop, 1, 1, false, 0xFF, false, {"3/1"}, 0},
      {IOCRUMBLE_C_Falling | kLoop, 0, 1, 1, true, 0xFF, false, {"4/1"}, kLoop},
      {IOCRUMBLE_C_Falling | kLoop, 0, 0, 1, true, 0xFF, false, {}, kLoop},
      {IOCRUMBLE_C_Crumbling | kLoop, 0, 1, 1, false, 0xFF, false, {}, kLoop},
      {IOCRUMBLE_C_Finishing, 0, 1, 1, true, 0, true, {}, 0},
      {IOCRUMBLE_C_Done, 0, 1, 1, true, 0, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.word) + " " + std::to_string(c.soundFlag) + " " + std::to_string(c.hide));
    LoadFloor({{"mi_HideWhenLanded", {U(c.hide)}},
               {"mi_LoopSound", {smalltest::kSoundC}},
               {"mi_StopSound", {c.stop ? smalltest::kSoundD : 0u}},
               {"mi_LoopSoundMode", {1}}});
    OBJ_tdst_GameObject* piece = Piece(0, 0, {0.0f, 0.0f, 0.0f}, true);
    // The last case's sound is shut down before the next one starts.
    sound_.reset();
    StartSound();
    Step();
    // The piece as a landed group leaves it.
    AI_EvalFunc_OBJSetTypeFlags_C(piece, 8, 0);
    AI_EvalFunc_COLSetCobFlags_C(piece, 0, 0xFF);
    AI_EvalFunc_OBJHide_C(piece, 1);
    SetWord(0, c.word);
    SetInt(IOCRUMBLE_At(IOCRUMBLE_C_GroupSoundFlags, 0), c.soundFlag);
    Played();
    {
      MOD_ProcFrame on(hero_);
      IO_CrumblingFloor_Resync();
    }
    EXPECT_EQ(Falling(piece), c.falling);
    EXPECT_EQ(AI_EvalFunc_COLGetCobFlags_C(piece), c.cobs);
    EXPECT_EQ(Hidden(piece), c.hidden);
    EXPECT_EQ(Played(), c.played);
    EXPECT_EQ(Int(IOCRUMBLE_At(IOCRUMBLE_C_GroupSoundFlags, 0)), c.soundAfter);
  }
}

// ---------------------------------------------------------------------------
// Counts from the variables

// A group count or piece counts outside the arrays are walked only inside
// them: the run, the resync and the save stay within 25 groups of 10.
TEST_F(CrumblingFloor, CountsStayInsideTheArrays) {
  LoadFloor({{"mk_owner", {U(kOwner)}}, {"mi_Active", {1}}});
  Piece(0, 0, {0.0f, 0.0f, 0.0f});
  Step();
  SetInt(IOCRUMBLE_C_GroupCount, 1000);
  for (i32 g = 0; g < IOCRUMBLE_C_NbGroups; ++g) SetInt(IOCRUMBLE_At(IOCRUMBLE_C_PieceCounts, g), 77);
  SetInt(IOCRUMBLE_At(IOCRUMBLE_C_PieceCounts, 0), -3);
  // A group 26 would be the first group time.
  MOD_SetFloat(Buf(), IOCRUMBLE_At(IOCRUMBLE_C_GroupTimes, 0), 3.5f);
  Frame();
  {
    MOD_ProcFrame on(hero_);
    IO_CrumblingFloor_Resync();
  }
  Send(hero_, 7, 1);
  Frame();
  ASSERT_TRUE(AI_EvalFunc_FACTFind_C(U(kOwner)));
  // Group 0 armed, the 24 others empty: 25 bits, none set.
  EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), 0);
  EXPECT_EQ(MOD_GetFloat(Buf(), IOCRUMBLE_At(IOCRUMBLE_C_GroupTimes, 0)), 3.5f);
  // Procedures called with a group or piece outside the arrays do nothing.
  IO_CrumblingFloor_ShakePiece(hero_, 25, 0);
  IO_CrumblingFloor_ShakePiece(hero_, 0, 10);
  IO_CrumblingFloor_SetGroupFalling(hero_, -1, 1);
}

}  // namespace

}  // namespace io_crumbling_floor_test
