// The GP13 moon-rod puzzle: platform moves, handle limits, the message
// handler's socket and handle requests, voice lines, and the saved state.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "engine/world/world.h"
#include "models/hero/puzzle_group/puzzle_group.h"
#include "models/level/gp13_puzzle/gp13_puzzle.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/mechanisms/io_target_list/io_target_list.h"
#include "sound/sndi/sndi.h"
#include "models/level/emitter_objects.h"
#include "models/runtime/small_model_world.h"
#include "models/hero/tarvek_instance.h"

extern float ENG_gf_GameTime;
extern float ENG_gf_FrameTime;
extern WOR_tdst_World* WOR_gpst_CurrentWorld;

namespace gp13_puzzle_test {

namespace {

using Strings = std::vector<std::string>;

constexpr u32 kMessages = 0x700001e7u, kMoveTrack = 0x7000020cu, kIntro = 0x700001ebu, kSolved = 0x700001fdu,
              kHints = 0x70005013u, kBeams = 0x700001feu, kGuideAnim = 0x70000439u;
constexpr u32 kOwner = 0x5150u;
constexpr u32 kSkipRow = 0x70000509u;
const std::string kQ = "1.57079601";

std::string W(const void* p) { return std::to_string(plat::PtrToWord(p)); }

// Rotating levers for the handles of the tests that turn real ones.
constexpr u32 kLeverVars = 0x6E000D01u, kLeverModel = 0x6E000D02u, kLeverInstance = 0x6E000D03u;

class Gp13 : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars lever;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(IOLEVER_gst_Model), &lever, &error)) << error;
      b.AddFile(kLeverVars, aitool::VarsFile(lever));
      b.AddFile(kLeverModel, aitool::ModelFile({{kLeverVars, ".ova"}}));
      b.AddFile(kLeverInstance, aitool::InstanceFile(kLeverModel, 0));
    };
    LoadModel(GP13PUZZLE_gst_Model, {},
              {{kMessages, MOD_Native<GP13_Puzzle_Messages>},
               {kMoveTrack, MOD_Native<GP13_Puzzle_MoveTrack>},
               {kIntro, MOD_Native<GP13_Puzzle_Intro>},
               {kSolved, MOD_Native<GP13_Puzzle_Solved>},
               {kBeams, MOD_Native<GP13_Puzzle_Beams>},
               {kGuideAnim, MOD_Native<GP13_Puzzle_GuideAnim>},
               {kHints, MOD_Native<GP13_Puzzle_Hints>},
               {kSkipRow, MOD_Native<GP13_Puzzle_Skip>}},
              {kMessages, 0, 0, 0, 0});
    puzzle_ = hero_;
    for (u32 at : {GP13_C_Platform, GP13_C_PlatformPart, GP13_C_LiftHandle, GP13_C_TurnHandle, GP13_C_Guide,
                   GP13_C_SolveTarget, GP13_C_Ring, GP13_C_Mirror0, GP13_C_Mirror1, GP13_C_Mirror2, GP13_C_Mirror3,
                   GP13_C_Lamp, GP13_C_Door, GP13_C_Gate, GP13_C_Body})
      Give(at);
    for (const GP13_tdst_Rod& r : GP13_gast_Rods)
      for (u32 at : {r.rod, r.carrier, r.wallTarget, r.socket, r.indicator, r.signal, r.bone}) Give(at);
    SetInt(GP13_C_State, 2);
    SetInt(GP13_C_OwnerKey, -1);
    for (i32 i = 0; i < 4; ++i) SetInt(GP13_C_RodState + 4 * static_cast<u32>(i), 1);
  }
  OBJ_tdst_GameObject* Give(u32 at) {
    OBJ_tdst_GameObject* o = Loose();
    o->ul_StatusFlags |= modtest::kActiveInWorld;
    MOD_SetObjectWord(V(), at, plat::PtrToWord(o));
    return o;
  }
  u8* V() { return GP13_Puzzle_Vars(Instance()); }
  i32 Int(u32 at) { return MOD_GetInt(V(), at); }
  void SetInt(u32 at, i32 x) { MOD_SetInt(V(), at, x); }
  void SetFloat(u32 at, float x) { MOD_SetFloat(V(), at, x); }
  OBJ_tdst_GameObject* O(u32 at) { return MOD_Object(MOD_GetObjectWord(V(), at)); }
  float Z(u32 at) {
    MATH_tdst_Vector p{};
    AI_EvalFunc_OBJGetPosition_C(O(at), &p);
    return p.z;
  }
  void SetZ(u32 at, float z) {
    MATH_tdst_Vector p{};
    AI_EvalFunc_OBJGetPosition_C(O(at), &p);
    p.z = z;
    AI_EvalFunc_OBJSetPosition_C(O(at), &p);
  }
  void From(OBJ_tdst_GameObject* sender, i32 id, i32 type) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.pst_Sender = sender;
    AI_EvalFunc_MSGSend_C(puzzle_, &m);
  }
  // Voice lines of the puzzle's bank since the last look, as "line/mode".
  Strings Lines() {
    Strings out;
    for (const std::string& c : calls_.Named("AI_EvalFunc_SNDPlayVoice_C")) {
      std::vector<std::string> w;
      size_t s = 0;
      for (size_t e; (e = c.find(' ', s)) != std::string::npos; s = e + 1) w.push_back(c.substr(s, e - s));
      w.push_back(c.substr(s));
      out.push_back(w[3] + "/" + w[4]);
    }
    return out;
  }
  Strings Limits() {
    Strings out;
    for (const std::string& c : calls_.Named("IO_RotatingLever_SetAngleLimits")) {
      const std::string rest = c.substr(c.find(' ') + 1);
      const std::string who = rest.substr(0, rest.find(' '));
      out.push_back((who == W(O(GP13_C_LiftHandle)) ? "lift " : "turn ") + rest.substr(rest.find(' ') + 1));
    }
    return out;
  }
  // Frames of the move on track 2 until it ends (at most `limit`).
  int RunMove(i32 step, int limit = 1000) {
    SetInt(GP13_C_Step, step);
    Instance()->apst_Tracks[2] = Function(kMoveTrack);
    Instance()->apst_Tracks[0] = nullptr;
    int frames = 0;
    while (Instance()->apst_Tracks[2].get() == Function(kMoveTrack) && frames < limit) {
      Step();
      ++frames;
    }
    return frames;
  }

  // Real rotating levers as the two handles, their own routines not running.
  void RealHandles() {
    for (u32 at : {GP13_C_LiftHandle, GP13_C_TurnHandle}) {
      OBJ_tdst_GameObject* lever = Object(OwnInstance(kLeverInstance));
      lever->ul_StatusFlags &= ~modtest::kActiveInWorld;
      MOD_SetObjectWord(V(), at, plat::PtrToWord(lever));
    }
  }
  static i32 LeverFlags(OBJ_tdst_GameObject* lever) {
    return MOD_GetInt(lever->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), IOLEVER_C_Flags);
  }

  OBJ_tdst_GameObject* puzzle_ = nullptr;
};

// The start puts the puzzle back to state 0, whatever it held, and reports
// each missing reference it needs (none here; one once a needed word is
// cleared).
TEST_F(Gp13, StartResetsTheStateAndReportsMissingReferences) {
  for (u32 at : {284u, 692u, 352u, 392u})
    if (!MOD_GetObjectWord(V(), at)) Give(at);
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing);
    SetInt(GP13_C_State, 3);
    if (missing) MOD_SetObjectWord(V(), 284, 0);
    calls_.Clear();
    OBJ_tdst_GameObject* savedObject = AI_gpst_CurrentGameObject;
    AI_tdst_Instance* savedInstance = AI_gpst_CurrentInstance;
    AI_gpst_CurrentGameObject = puzzle_;
    AI_gpst_CurrentInstance = Instance();
    GP13_Puzzle_Init();
    AI_gpst_CurrentGameObject = savedObject;
    AI_gpst_CurrentInstance = savedInstance;
    EXPECT_EQ(Int(GP13_C_State), 0);
    EXPECT_EQ(calls_.Named("AIC_ReportError GP13_Puzzle: missing reference").size(), missing ? 1u : 0u);
  }
}

// Raising from level 3 goes to 5 over 10 units at double speed, lowering
// from 5 to 3 the same way; other levels move 5 units at normal speed. The
// platform and its part move together; the last frame's step is cut so that
// the distance comes out exactly.
TEST_F(Gp13, LiftMovesByLevel) {
  const float rate = 0.02f * 2.5f / 1.570796f;
  const struct {
    i32 step, from, to;
    float dz;
    float factor;
  } cases[] = {{0, 3, 5, 10.0f, 2.0f}, {1, 5, 3, -10.0f, 2.0f}, {0, 0, 1, 5.0f, 1.0f},
               {0, 2, 3, 5.0f, 1.0f},  {1, 1, 0, -5.0f, 1.0f}, {1, 3, 2, -5.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
    SetInt(GP13_C_Level, c.from);
    SetInt(GP13_C_MoveRunning, 1);
    SetZ(GP13_C_Platform, 0);
    SetZ(GP13_C_PlatformPart, 100);
    const int frames = RunMove(c.step);
    EXPECT_EQ(frames, static_cast<int>(std::ceil(std::fabs(c.dz) / (rate * c.factor))));
    EXPECT_EQ(Int(GP13_C_Level), c.to);
    EXPECT_NEAR(Z(GP13_C_Platform), c.dz, 1e-4f);
    EXPECT_NEAR(Z(GP13_C_PlatformPart), 100 + c.dz, 1e-3f);  // float steps added at 100
    EXPECT_EQ(MOD_GetFloat(V(), GP13_C_Progress), 0.0f);
    EXPECT_EQ(Int(GP13_C_MoveRunning), 0);
  }
}

// Reaching the top level says line 10 with four rods aboard, line 21 with
// one to three, each once; nothing with none aboard or below the top.
TEST_F(Gp13, TopLevelLines) {
  const struct {
    i32 from, aboard;
    Strings lines;
  } cases[] = {{3, 4, {"10/2"}}, {3, 2, {"21/2"}}, {3, 1, {"21/2"}}, {3, 0, {}}, {2, 4, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "/" + std::to_string(c.aboard));
    for (int round = 0; round < 2; ++round) {
      SetInt(GP13_C_Level, c.from);
      SetInt(GP13_C_RodsAboard, c.aboard);
      calls_.Clear();
      RunMove(0);
      EXPECT_EQ(Lines(), round == 0 ? c.lines : Strings{});
    }
    SetInt(GP13_C_Line10Said, 0);
    SetInt(GP13_C_Line21Said, 0);
  }
}

// A rod slide (kinds 6 and 7) moves the carrier against (6) or along (7)
// its sight and the wall target the other way, by exactly 1.64 in all.
TEST_F(Gp13, RodSlidesMoveCarrierAndWallTargetApart) {
  for (i32 kind : {6, 7}) {
    SCOPED_TRACE(kind);
    OBJ_tdst_GameObject* carrier = O(GP13_gast_Rods[1].carrier);
    OBJ_tdst_GameObject* wall = O(GP13_gast_Rods[1].wallTarget);
    MATH_tdst_Vector c0{}, w0{}, c1{}, w1{}, sc{}, sw{};
    AI_EvalFunc_OBJGetPosition_C(carrier, &c0);
    AI_EvalFunc_OBJGetPosition_C(wall, &w0);
    AI_EvalFunc_OBJGetSight_C(carrier, &sc);
    AI_EvalFunc_OBJGetSight_C(wall, &sw);
    SetFloat(GP13_C_Progress, 0.0f);
    i32 done = 0;
    int frames = 0;
    while (!done && frames < 200) {
      GP13_Puzzle_MoveRod(puzzle_, &done, 1, kind);
      ++frames;
    }
    EXPECT_GE(frames, 82);  // 1.64 / 0.02, one more when the float sum falls short
    EXPECT_LE(frames, 83);
    AI_EvalFunc_OBJGetPosition_C(carrier, &c1);
    AI_EvalFunc_OBJGetPosition_C(wall, &w1);
    const float d = kind == 6 ? -1.0f : 1.0f;
    EXPECT_NEAR(c1.y - c0.y, d * sc.y * 1.64f, 1e-4f);
    EXPECT_NEAR(w1.y - w0.y, -d * sw.y * 1.64f, 1e-4f);
    EXPECT_NE(sc.y, 0.0f);
  }
}

// A turn ends exactly at pi/2: the steps of 0.01 add up to 1.570796 with a
// short last step; f_TurnDone is 0 again afterwards.
TEST_F(Gp13, TurnEndsExactlyAtAQuarter) {
  for (i32 step : {2, 3}) {
    SCOPED_TRACE(step);
    calls_.Clear();
    EXPECT_EQ(RunMove(step), 158);
    float sum = 0.0f;
    std::vector<float> steps;
    for (const std::string& c : calls_.Named("GP13_Puzzle_Turn")) steps.push_back(std::stof(c.substr(17)));
    ASSERT_EQ(steps.size(), 158u);
    for (float s : steps) sum += std::fabs(s);
    EXPECT_NEAR(sum, 1.570796f, 2e-6f);
    EXPECT_LT(std::fabs(steps.back()), 0.01f);
    EXPECT_EQ(steps.front() > 0, step == 2);
    EXPECT_EQ(MOD_GetFloat(V(), GP13_C_TurnDone), 0.0f);
  }
}

// While the platform turns, a dust element goes to the dust source once
// 0.05 s have passed since the last (every third frame of 0.02 s), 4.8
// units from the platform's axis and 22.25 above it; a lift makes none.
TEST_F(Gp13, DustFallsOnlyWhileThePlatformTurns) {
  // The graphic object types, when no fixture registered them.
  if (!GRO_gast_TypeTable[GRO_Cl_ParticleGenerator].CreateEmpty) GRO_InitTypeTable();
  for (i32 step : {2, 0}) {
    SCOPED_TRACE(step);
    EmitterObjects made;
    OBJ_tdst_GameObject* dust = made.Make(16);
    MOD_SetObjectWord(V(), GP13_C_DustSource, plat::PtrToWord(dust));
    const MATH_tdst_Vector at{10, -20, 30};
    AI_EvalFunc_OBJSetPosition_C(O(GP13_C_Platform), &at);
    GRO_tdst_ParticleSources* sources = GRO_ObjectGetParticleSources(dust);
    ASSERT_NE(sources, nullptr);
    const i32 before = sources->l_NbSources;
    ENG_gf_GameTime = 100.0f;
    SetInt(GP13_C_Step, step);
    Instance()->apst_Tracks[2] = Function(kMoveTrack);
    Instance()->apst_Tracks[0] = nullptr;
    for (int frame = 0; frame < 9; ++frame) {
      ENG_gf_GameTime += ENG_gf_FrameTime;
      Step();
    }
    ASSERT_EQ(sources->l_NbSources - before, step == 2 ? 3 : 0);
    for (i32 i = before; i < sources->l_NbSources; ++i) {
      SCOPED_TRACE(i);
      MATH_tdst_Vector p{};
      AI_EvalFunc_OBJGetPosition_C(O(GP13_C_Platform), &p);
      const MATH_tdst_Vector& t = sources->dst_Source[i].st_Matrix.T;
      EXPECT_NEAR(std::hypot(t.x - p.x, t.y - p.y), 4.8f, 1e-4f);
      EXPECT_FLOAT_EQ(t.z, p.z + 22.25f);
    }
    if (step == 2) {
      EXPECT_NEAR(MOD_GetFloat(V(), GP13_C_LastDust), 100.0f + 7 * 0.02f, 1e-4f);
    }
    MOD_SetObjectWord(V(), GP13_C_DustSource, 0);
  }
}

// Without zone tags (no rod aboard) the lift handle's limits follow the
// level and the turn handle is free; at the top level with a rod in its
// slot, or carrier 0 not aligned with bone 468, only lowering is allowed;
// with all rods aboard and aligned the puzzle is solved.
// Two objects are aligned when their heights differ by less than 1 either
// way and their sights agree within 0.1.
TEST_F(Gp13, AlignedMeansCloseInHeightAndFacingAlike) {
  OBJ_tdst_GameObject* a = Loose();
  OBJ_tdst_GameObject* b = Loose();
  const struct {
    float dz, turn;  // b's height below a's; b's sight turned from a's (radians)
    i32 aligned;
  } cases[] = {{0.99f, 0.0f, 1}, {1.0f, 0.0f, 0}, {-0.99f, 0.0f, 1}, {-1.0f, 0.0f, 0},
               {0.5f, 0.05f, 1}, {0.5f, 0.2f, 0}};
  const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f}, sight{0.0f, 1.0f, 0.0f};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dz << " " << c.turn);
    const MATH_tdst_Vector pa{1.0f, 2.0f, 3.0f}, pb{4.0f, -5.0f, 3.0f - c.dz};
    AI_EvalFunc_OBJSetPosition_C(a, &pa);
    AI_EvalFunc_OBJSetPosition_C(b, &pb);
    const MATH_tdst_Vector turned{-std::sin(c.turn), std::cos(c.turn), 0.0f};
    AI_EvalFunc_OBJOrientBySight_C(a, &sight, &up);
    AI_EvalFunc_OBJOrientBySight_C(b, &turned, &up);
    i32 out = -1;
    GP13_Puzzle_IsAligned(puzzle_, &out, a, b);
    EXPECT_EQ(out, c.aligned);
  }
}

TEST_F(Gp13, HandleLimitsByLevelAndRods) {
  const struct {
    const char* what;
    i32 level;
    bool allAboard;
    bool aligned;
    Strings limits;
    i32 state;
  } cases[] = {
      {"level 0", 0, false, true, {"lift " + kQ + " -1", "turn " + kQ + " " + kQ}, 2},
      {"level 2", 2, false, true, {"lift " + kQ + " " + kQ, "turn " + kQ + " " + kQ}, 2},
      {"level 5, rods in slots", 5, false, true, {"turn -1 -1", "lift -1 " + kQ}, 2},
      {"level 5, not aligned", 5, true, false, {"turn -1 -1", "lift -1 " + kQ}, 2},
      {"level 5, solved", 5, true, true, {"turn -1 -1", "lift -1 -1"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetInt(GP13_C_State, 2);
    SetInt(GP13_C_Level, c.level);
    for (i32 i = 0; i < 4; ++i) SetInt(GP13_C_RodState + 4 * static_cast<u32>(i), c.allAboard ? 0 : 1);
    SetZ(GP13_gast_Rods[0].carrier, c.aligned ? 0.0f : 1.0f);
    calls_.Clear();
    Box(O(GP13_C_SolveTarget));
    GP13_Puzzle_UpdateHandleLimits(puzzle_);
    EXPECT_EQ(Limits(), c.limits);
    EXPECT_EQ(Int(GP13_C_State), c.state);
    const auto told = Box(O(GP13_C_SolveTarget));
    if (c.state == 3) {
      EXPECT_EQ(Int(GP13_C_Step), 30);
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].i_Id, 110);
      EXPECT_EQ(Lines(), Strings{"11/2"});
      EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kSolved));
      EXPECT_EQ(calls_.Named("IO_RotatingLever_SetBlocked").size(), 2u);
    } else {
      EXPECT_TRUE(told.empty());
    }
  }
}

// With rods aboard, each one's holder is found through its zone 2 and the
// tags of the holders are ANDed: bit 1 lets the lift go up, bit 0 down,
// bits 2 and 3 free the turn handle either way. Rods in their wall slots
// do not count, and an aboard rod with no holder is reported and skipped.
class Gp13Zones : public Gp13 {
 protected:
  void SetUp() override {
    Gp13::SetUp();
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();  // the world the queries walk
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    Gp13::TearDown();
  }
  // A zoned object whose zone 2 (a sphere of 0.5 about its origin) carries
  // the tag, at x; queries of the world see it.
  OBJ_tdst_GameObject* Zoned(float x, u8 tag) {
    OBJ_tdst_GameObject* o = Object(nullptr);
    COL_tdst_ZoneSet* set = o->pst_Behaviour->pst_Collision->pst_Zones.get();
    set->pst_Model->puc_NumberTable[2] = 0;
    set->pst_Model->dst_Zones[0].uc_Flags |= 0x04;
    set->pst_Model->dst_Zones[0].uc_Tag = tag;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Ready;
    const MATH_tdst_Vector at{x, 0, 0};
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    TAB_tdst_Table* t = &World()->st_ZDEObjects;
    if (!TAB_KeyTable_Find(t, plat::PtrToWord(o))) TAB_KeyTable_Add(t, plat::PtrToWord(o), o->ul_IdentityFlags);
    return o;
  }
  WOR_tdst_World* savedWorld_ = nullptr;
};

TEST_F(Gp13Zones, HandleLimitsFromTheTagsOfTheRodsHolders) {
  constexpr i32 kNoHolder = -1;
  const std::string none = "-1";
  const struct {
    const char* what;
    i32 state[4];  // 0 aboard, 1 in its slot
    i32 tag[4];    // the holder's tag, or no holder
    i32 level;
    Strings limits;
    i32 flags;
    i32 reports;
  } cases[] = {
      {"tags 3 and 6: up only, turn locked", {0, 0, 1, 1}, {3, 6, 0, 0}, 2, {"lift " + kQ + " -1", "turn -1 -1"}, 2, 0},
      {"all four aboard, 3 and 6", {0, 0, 0, 0}, {3, 6, 15, 15}, 1, {"lift " + kQ + " -1", "turn -1 -1"}, 2, 0},
      {"all bits", {0, 1, 1, 1}, {15, 0, 0, 0}, 0, {"lift " + kQ + " " + kQ, "turn " + kQ + " " + kQ}, 15, 0},
      {"down only, turn one way", {0, 0, 1, 1}, {5, 13, 0, 0}, 4, {"lift -1 " + kQ, "turn " + kQ + " -1"}, 5, 0},
      {"turn only", {1, 1, 0, 1}, {0, 0, 12, 0}, 3, {"lift -1 -1", "turn " + kQ + " " + kQ}, 12, 0},
      {"turn the other way", {1, 1, 1, 0}, {0, 0, 0, 8}, 3, {"lift -1 -1", "turn -1 " + kQ}, 8, 0},
      {"slot tags do not count", {1, 0, 1, 1}, {0, 2, 0, 0}, 2, {"lift " + kQ + " -1", "turn -1 -1"}, 2, 0},
      {"aboard without holder", {0, 0, 1, 1}, {kNoHolder, 6, 0, 0}, 2, {"lift " + kQ + " -1", "turn " + kQ + " -1"}, 6, 1},
      {"no holder at all: by level", {0, 1, 1, 1}, {kNoHolder, 0, 0, 0}, 0, {"lift " + kQ + " -1", "turn " + kQ + " " + kQ}, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    SetInt(GP13_C_Level, c.level);
    for (i32 i = 0; i < 4; ++i) {
      const float x = 10.0f * static_cast<float>(i);
      SetInt(GP13_C_RodState + 4 * static_cast<u32>(i), c.state[i]);
      MOD_SetObjectWord(V(), GP13_gast_Rods[i].rod, plat::PtrToWord(Zoned(x, 0)));
      if (c.tag[i] != kNoHolder) Zoned(x + 0.25f, static_cast<u8>(c.tag[i]));
    }
    calls_.Clear();
    GP13_Puzzle_UpdateHandleLimits(puzzle_);
    EXPECT_EQ(Limits(), c.limits);
    EXPECT_EQ(Int(GP13_C_ZoneFlags), c.flags);
    EXPECT_EQ(calls_.Named("AIC_ReportError Invalid collision zone where NEW_MOON_ROD is.  Make sure that the ZDE is "
                           "correctly loaded")
                  .size(),
              static_cast<size_t>(c.reports));
    EXPECT_EQ(Int(GP13_C_State), 2);
  }
}

// A handle message while a move runs is taken and dropped, not kept for
// later; once idle, a handle starts its move: lift raises (step 0) or
// lowers (1), the turn handle turns (3 for 239, 2 for 240).
TEST_F(Gp13, HandleMessagesStartMovesAndAreDroppedDuringOne) {
  OBJ_tdst_GameObject* lift = O(GP13_C_LiftHandle);
  OBJ_tdst_GameObject* turn = O(GP13_C_TurnHandle);
  SetInt(GP13_C_MoveRunning, 1);
  From(lift, 2, 239);
  Step();
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(puzzle_), 0);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  SetInt(GP13_C_MoveRunning, 0);
  Step();
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);  // nothing was kept
  const struct {
    OBJ_tdst_GameObject* who;
    i32 type, step;
  } cases[] = {{lift, 239, 0}, {lift, 240, 1}, {turn, 239, 3}, {turn, 240, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.who == lift ? " lift" : " turn"));
    SetInt(GP13_C_Busy, 0);
    SetInt(GP13_C_MoveRunning, 0);
    Instance()->apst_Tracks[2] = nullptr;
    From(c.who, 2, c.type);
    Box(O(GP13_gast_Rods[2].socket));
    Step();
    EXPECT_EQ(Int(GP13_C_Step), c.step);
    EXPECT_EQ(Int(GP13_C_Busy), 1);
    EXPECT_EQ(Int(GP13_C_MoveRunning), 1);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kMoveTrack));
    const auto told = Box(O(GP13_gast_Rods[2].socket));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Id, 111);
  }
  EXPECT_EQ(Lines(), Strings{"5/0"});  // line 5 once
}

// The release procedure among the hero's rows: the puzzle is no longer busy;
// while a move runs both handles are locked, else the limits come up to date
// and the handles stay as they are.
TEST_F(Gp13, TheReleaseClearsTheBusyMarkThenLocksOrRefreshes) {
  RealHandles();
  OBJ_tdst_GameObject* lift = O(GP13_C_LiftHandle);
  OBJ_tdst_GameObject* turn = O(GP13_C_TurnHandle);
  for (i32 running : {0, 1}) {
    SCOPED_TRACE(running);
    SetInt(GP13_C_Busy, 7);
    SetInt(GP13_C_MoveRunning, running);
    calls_.Clear();
    PuzzleGroup_Refresh(puzzle_);
    EXPECT_EQ(Int(GP13_C_Busy), 0);
    EXPECT_EQ(Int(GP13_C_MoveRunning), running);
    const i32 locked = running ? IOLEVER_C_FlagBlocked : 0;
    EXPECT_EQ(LeverFlags(lift) & IOLEVER_C_FlagBlocked, locked);
    EXPECT_EQ(LeverFlags(turn) & IOLEVER_C_FlagBlocked, locked);
    EXPECT_EQ(Limits().size(), running ? 0u : 2u);
  }
}

// A handle's move keeps the puzzle busy: the other handle's move is not
// heard until the hero lets go of the first, whose release reaches the
// puzzle through the lever's target list (a list that sends no messages
// runs its targets' own switch).
TEST_F(Gp13, AfterTheFirstHandleIsLetGoTheSecondMoveIsHeard) {
  RealHandles();
  OBJ_tdst_GameObject* lift = O(GP13_C_LiftHandle);
  OBJ_tdst_GameObject* turn = O(GP13_C_TurnHandle);
  for (OBJ_tdst_GameObject* lever : {lift, turn}) {
    u8* lv = lever->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    MOD_SetInt(lv, IOTARGET_C_SendMessages, 0);
    MOD_SetInt(lv, IOTARGET_C_SwitchEnabled, 1);
    MOD_SetInt(lv, IOTARGET_C_TargetCount, 1);
    MOD_SetInt(lv, IOTARGET_C_OnKey, -1);
    MOD_SetInt(lv, IOTARGET_C_OffKey, -1);
    MOD_SetObjectWord(lv, IOTARGET_C_Targets + 4, plat::PtrToWord(puzzle_));
  }
  // The hero turns a handle: its turn event reaches the puzzle.
  auto turnHandle = [&](OBJ_tdst_GameObject* lever, float step) {
    float left = 0.0f;
    IO_RotatingLever_Rotate(lever, &left, step, 1);
    AI_DeliverDelayedMessages();
    Step();
  };
  turnHandle(lift, 0.1f);
  EXPECT_EQ(Int(GP13_C_Busy), 1);
  EXPECT_EQ(Int(GP13_C_Step), 0);  // raise
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kMoveTrack));
  RunMove(0);
  Instance()->apst_Tracks[0] = Function(kMessages);
  EXPECT_EQ(Int(GP13_C_MoveRunning), 0);
  EXPECT_EQ(Int(GP13_C_Busy), 1);
  // Still held: a move of the other handle is not heard.
  SetInt(GP13_C_Step, 99);
  From(turn, 2, 240);
  Step();
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(puzzle_), 0);
  EXPECT_EQ(Int(GP13_C_Step), 99);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  // Let go of the first handle; the second one's move is heard.
  i32 released = 0;
  IO_RotatingLever_Release(lift, &released);
  EXPECT_EQ(Int(GP13_C_Busy), 0);
  turnHandle(turn, -0.1f);
  EXPECT_EQ(Int(GP13_C_Busy), 1);
  EXPECT_EQ(Int(GP13_C_Step), 2);  // the turn handle's 240: a positive turn
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kMoveTrack));
}

// A socket used while its rod is misaligned says line 25 only when the rod
// is aboard, and marks the reply due; a later reply request is answered at
// once. One that comes during a rod move is answered when the move ends.
TEST_F(Gp13, SocketRequestsAndReplies) {
  OBJ_tdst_GameObject* socket1 = O(GP13_gast_Rods[1].socket);
  for (i32 aboard : {0, 1}) {
    SCOPED_TRACE(aboard);
    SetInt(GP13_C_RodState + 4, aboard ? 0 : 1);
    SetInt(GP13_C_ReplyDue, 0);
    SetZ(GP13_gast_Rods[1].carrier, 3.0f);
    calls_.Clear();
    From(socket1, 2, 206);
    Step();
    EXPECT_EQ(Lines(), aboard ? Strings{"25/2"} : Strings{});
    EXPECT_EQ(Int(GP13_C_ReplyDue), 1);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
    From(socket1, 2, 250);
    Step();
    const auto told = Box(socket1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Id, 207);
    EXPECT_EQ(Int(GP13_C_ReplyDue), 0);
    EXPECT_EQ(Int(GP13_C_ReplyRequested), 0);
    EXPECT_TRUE(calls_.Named("AIC_ReportError GP13_Puzzle: unknown message type").empty());
  }
  // Aligned: the rod in its slot is taken aboard (step 5, then 21).
  SetZ(GP13_gast_Rods[1].carrier, 0.0f);
  SetInt(GP13_C_RodState + 4, 1);
  SetInt(GP13_C_ReplyDue, 0);
  From(socket1, 2, 206);
  Step();
  EXPECT_EQ(Int(GP13_C_CurrentRod), 1);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kMoveTrack));
  From(socket1, 2, 250);  // during the move: kept until it ends
  Step();
  EXPECT_TRUE(Box(socket1).empty());
  EXPECT_EQ(Int(GP13_C_ReplyRequested), 1);
  for (int i = 0; i < 400 && Instance()->apst_Tracks[2].get() == Function(kMoveTrack); ++i) Step();
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  EXPECT_EQ(Int(GP13_C_RodsAboard), 1);
  EXPECT_EQ(Int(GP13_C_RodState + 4), 0);
  const auto told = Box(socket1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].i_Id, 207);
  EXPECT_EQ(Int(GP13_C_ReplyRequested), 0);
}

// Line 25 waits for a quiet voice queue: with a line of someone else's
// still queued the misaligned socket says nothing, yet the reply is marked
// due all the same.
TEST_F(Gp13, Line25OnlyWhileTheVoiceQueueIsEmpty) {
  StartSound();
  CVoiceManager* voices = CVoiceManager::GetInstance();
  ASSERT_NE(voices, nullptr);
  OBJ_tdst_GameObject* socket1 = O(GP13_gast_Rods[1].socket);
  const struct {
    bool aboard, busy;
    Strings lines;
  } cases[] = {{true, false, {"25/2"}}, {true, true, {}}, {false, false, {}}, {false, true, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.aboard) + " " + std::to_string(c.busy));
    voices->Reset();
    if (c.busy) voices->QueueLine(hero_, 0x11001u, 0, 1000.0f);  // far in the future: stays queued
    ASSERT_EQ(AI_EvalFunc_SNDVoiceQueueEmpty_C(), c.busy ? 0 : 1);
    SetInt(GP13_C_RodState + 4, c.aboard ? 0 : 1);
    SetInt(GP13_C_ReplyDue, 0);
    SetZ(GP13_gast_Rods[1].carrier, 3.0f);
    calls_.Clear();
    From(socket1, 2, 206);
    Step();
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(Int(GP13_C_ReplyDue), 1);
    EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  }
  voices->Reset();
}

// Rod 0, 1 or 2 taken aboard with none aboard says line 22 once (later
// takes with none aboard say 26); rod 3 says line 6; line 28 comes once
// after the first.
TEST_F(Gp13, LinesOfRodsTakenAboard) {
  const struct {
    i32 rod;
    Strings first, second;
  } cases[] = {{0, {"22/2", "28/0"}, {"26/2"}},
               {1, {"22/2", "28/0"}, {"26/2"}},
               {2, {"22/2", "28/0"}, {"26/2"}},
               {3, {"6/0", "28/0"}, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rod);
    for (u32 at : {GP13_C_Line22Said, GP13_C_Line28Said, GP13_C_Line6Said}) SetInt(at, 0);
    for (int round = 0; round < 2; ++round) {
      SetInt(GP13_C_RodState + 4 * static_cast<u32>(c.rod), 1);
      SetInt(GP13_C_RodsAboard, 0);
      Instance()->apst_Tracks[2] = nullptr;
      calls_.Clear();
      From(O(GP13_gast_Rods[c.rod].socket), 2, 206);
      Step();
      EXPECT_EQ(Lines(), round == 0 ? c.first : c.second);
    }
  }
}

// Saving with key -1 reports and stores nothing; a saved state 5 loads with
// the rods and beams rebuilt, no sequence on any track and step 51.
TEST_F(Gp13, SaveAndLoad) {
  calls_.Clear();
  Send(puzzle_, 7, 1);
  Step();
  EXPECT_EQ(calls_.Named("AIC_ReportError Key not set.  Can't SAVE GP13 puzzle state.").size(), 1u);
  calls_.Clear();
  GP13_Puzzle_LoadState(puzzle_);
  EXPECT_EQ(calls_.Named("AIC_ReportError Key not set.  Can't LOAD GP13 puzzle state.").size(), 1u);
  SetInt(GP13_C_OwnerKey, static_cast<i32>(kOwner));
  SetInt(GP13_C_State, 5);
  GP13_Puzzle_SaveState(puzzle_);
  SetInt(GP13_C_State, 0);
  SetInt(GP13_C_Step, 0);
  Instance()->apst_Tracks[0] = nullptr;
  calls_.Clear();
  GP13_Puzzle_LoadState(puzzle_);
  EXPECT_EQ(Int(GP13_C_State), 5);
  EXPECT_EQ(Int(GP13_C_Step), 51);
  EXPECT_EQ(Int(GP13_C_BeamsStarted), 1);
  EXPECT_EQ(calls_.Named("GP13_Puzzle_CreateBeam").size(), 13u);
  for (i32 t = 0; t < 5; ++t) EXPECT_EQ(Instance()->apst_Tracks[t].get(), nullptr);
  const float x[4] = {46.8571f, 46.8409f, 23.1621f, 23.2077f};
  for (i32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    MATH_tdst_Vector p{};
    AI_EvalFunc_OBJGetPosition_C(O(GP13_gast_Rods[i].rod), &p);
    EXPECT_EQ(p.x, x[i]);
  }
  // A key without saved data leaves the state as it is.
  SetInt(GP13_C_OwnerKey, static_cast<i32>(kOwner + 1));
  SetInt(GP13_C_State, 2);
  GP13_Puzzle_LoadState(puzzle_);
  EXPECT_EQ(Int(GP13_C_State), 2);
}


// ---------------------------------------------------------------------------
// The sequences.

constexpr u32 kSkip = 0x70000509u;
constexpr u32 kHeroKey = 0xcc000431u;

class Gp13Sequences : public Gp13 {
 protected:
  void SetUp() override {
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
    Gp13::SetUp();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 100.0f;
  }
  void TearDown() override {
    ENG_gf_GameTime = savedTime_;
    ENG_gf_FrameTime = 0.02f;
    Gp13::TearDown();
  }
  void AddFiles(bigtool::BigFileBuilder& b) override { herotest::WriteHero(b); }
  void Frame() {
    ENG_gf_GameTime += ENG_gf_FrameTime;
    Step();
  }
  float savedTime_ = 0;
};

// A skip during the demonstration (the hero's byte 1796 set) puts the rods
// in their slots and the demonstration on step 113: its end runs once on
// the next frame (puzzle active, track 2 ended, the guide's list on track
// 3, the rewind time raised once).
TEST_F(Gp13Sequences, ASkipDuringTheDemonstrationEndsItOnce) {
  OBJ_tdst_GameObject* hero = Object(OwnInstance(herotest::kHeroInstance));
  LOA_AddAddress(BIG_KeyToPos(kHeroKey), hero);
  MOD_SetInt(hero->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 1796, 0);
  SetInt(GP13_C_State, 1);
  SetInt(GP13_C_Step, 105);
  Instance()->apst_Tracks[0] = nullptr;
  Instance()->apst_Tracks[2] = Function(kIntro);
  Instance()->apst_Tracks[3] = Function(kSkip);
  Frame();
  EXPECT_EQ(Instance()->apst_Tracks[3].get(), Function(kSkip));  // not yet asked
  MOD_SetInt(hero->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 1796, 1);
  calls_.Clear();
  Frame();
  EXPECT_EQ(Int(GP13_C_Step), 113);
  EXPECT_EQ(Int(GP13_C_State), 1);
  EXPECT_EQ(Instance()->apst_Tracks[3].get(), nullptr);
  EXPECT_EQ(Lines(), Strings{"4/2"});
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Int(GP13_C_State), 2);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  EXPECT_EQ(Instance()->apst_Tracks[3].get(), Function(kGuideAnim));
  EXPECT_EQ(calls_.Named("VCR_Control_RaiseAvailableTime").size(), 1u);
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(Int(GP13_C_RodState + 4 * static_cast<u32>(i)), 1);
  EXPECT_EQ(calls_.Named("IO_RotatingLever_SetAngleLimits " + W(O(GP13_C_LiftHandle)) + " " + kQ + " -1").size(), 1u);
}

// Without a skip the demonstration walks every step in order, lowers the platform by 10 and 5,
// raises it by 5, turns it a quarter back and forth, lowers it by 15, and
// ends once: the rods in their slots, the puzzle waiting for the player.
TEST_F(Gp13Sequences, TheWholeDemonstrationRunsItsStepsInOrderAndEndsOnce) {
  MOD_SetObjectWord(V(), GP13_C_Guide, 0);  // no guide: nothing to wait for
  OBJ_tdst_GameObject* hero = Object(OwnInstance(herotest::kHeroInstance));
  LOA_AddAddress(BIG_KeyToPos(kHeroKey), hero);
  MOD_SetInt(hero->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), 1796, 0);
  SetInt(GP13_C_State, 1);
  SetInt(GP13_C_Step, 0);
  Instance()->apst_Tracks[0] = nullptr;
  Instance()->apst_Tracks[2] = Function(kIntro);
  OBJ_tdst_GameObject* platform = O(GP13_C_Platform);
  const MATH_tdst_Matrix start = *OBJ_pst_GetAbsoluteMatrix(platform);
  std::vector<i32> steps{0};
  std::vector<float> heights{Z(GP13_C_Platform)};
  int frames = 0;
  while (Int(GP13_C_State) == 1 && frames < 20000) {
    Frame();
    ++frames;
    if (Int(GP13_C_State) == 1 && Int(GP13_C_Step) != steps.back()) {
      steps.push_back(Int(GP13_C_Step));
      heights.push_back(Z(GP13_C_Platform));
    }
  }
  ASSERT_LT(frames, 20000);
  EXPECT_EQ(steps, (std::vector<i32>{0, 1, 3, 6, 7, 8, 9, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                                     111, 112, 113}));
  // Heights on entering 102 (after the first lift), 104, 108 and 113.
  ASSERT_EQ(heights.size(), steps.size());
  EXPECT_NEAR(heights[9] - heights[8], -10.0f, 1e-3f);
  EXPECT_NEAR(heights[11] - heights[10], -5.0f, 1e-3f);
  EXPECT_NEAR(heights[15] - heights[14], 5.0f, 1e-3f);
  EXPECT_NEAR(heights[20] - heights[19], -15.0f, 1e-3f);
  const MATH_tdst_Matrix* end = OBJ_pst_GetAbsoluteMatrix(platform);
  EXPECT_NEAR(end->I.x, start.I.x, 1e-4f);
  EXPECT_NEAR(end->I.y, start.I.y, 1e-4f);
  EXPECT_EQ(Int(GP13_C_State), 2);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  EXPECT_EQ(Instance()->apst_Tracks[3].get(), Function(kGuideAnim));
  EXPECT_EQ(calls_.Named("VCR_Control_RaiseAvailableTime").size(), 1u);
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(Int(GP13_C_RodState + 4 * static_cast<u32>(i)), 1);
}

// The hints: the hero in state 7 (byte 1208) or at 20 (byte 196) says
// line 30 the first time, and line 31 once it has been out of both and back;
// after that nothing more. Both are said at once (no delay).
TEST_F(Gp13Sequences, HintsComeTwiceAtMost) {
  OBJ_tdst_GameObject* hero = Object(OwnInstance(herotest::kHeroInstance));
  MOD_SetObjectWord(V(), GP13_C_Hero, plat::PtrToWord(hero));
  u8* hv = hero->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
  const struct {
    i32 state, at196;
    Strings lines;
  } frames[] = {{0, 0, {}},    {7, 0, {"30/1"}}, {7, 0, {}}, {0, 20, {}}, {0, 0, {}},
                {0, 20, {"31/1"}}, {0, 20, {}}, {0, 0, {}}, {7, 20, {}}};
  int n = 0;
  for (const auto& f : frames) {
    SCOPED_TRACE(n++);
    MOD_SetInt(hv, 1208, f.state);
    MOD_SetInt(hv, 196, f.at196);
    calls_.Clear();
    OBJ_tdst_GameObject* savedObject = AI_gpst_CurrentGameObject;
    AI_tdst_Instance* savedInstance = AI_gpst_CurrentInstance;
    AI_gpst_CurrentGameObject = puzzle_;
    AI_gpst_CurrentInstance = Instance();
    GP13_Puzzle_Hints();
    AI_gpst_CurrentGameObject = savedObject;
    AI_gpst_CurrentInstance = savedInstance;
    EXPECT_EQ(Lines(), f.lines);
    for (const std::string& c : calls_.Named("AI_EvalFunc_SNDPlayVoice_C")) EXPECT_EQ(c.substr(c.size() - 2), " 0");
  }
}

// Rod i starts sliding out i x f_RodStagger after the start and slides
// exactly 1.9, the last step cut short; all four out gives 1.
TEST_F(Gp13Sequences, RodsSlideOutStaggeredByExactly1Point9) {
  MOD_SetFloat(V(), GP13_C_RodStagger, 0.3f);
  SetFloat(GP13_C_TimerStart, ENG_gf_GameTime);
  SetFloat(GP13_C_Delay, 0.3f);
  float y0[4];
  for (i32 i = 0; i < 4; ++i) {
    MATH_tdst_Vector p{};
    AI_EvalFunc_OBJGetPosition_C(O(GP13_gast_Rods[i].rod), &p);
    y0[i] = p.y;
  }
  const float start = ENG_gf_GameTime;
  float began[4] = {-1, -1, -1, -1};
  i32 all = 0;
  int frames = 0;
  for (; frames < 500 && !all; ++frames) {
    ENG_gf_GameTime += 0.02f;
    GP13_Puzzle_PushRodsOut(puzzle_, &all);
    for (i32 i = 0; i < 4; ++i)
      if (began[i] < 0 && MOD_GetFloat(V(), GP13_C_RodOut + 4 + 4 * static_cast<u32>(i)) > 0.0f)
        began[i] = ENG_gf_GameTime - start;
  }
  EXPECT_EQ(all, 1);
  for (i32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(began[i], 0.3f * static_cast<float>(i));
    EXPECT_LE(began[i], 0.3f * static_cast<float>(i) + 0.021f);
    EXPECT_EQ(MOD_GetFloat(V(), GP13_C_RodOut + 4 + 4 * static_cast<u32>(i)), 1.9f);
    EXPECT_EQ(Int(GP13_C_RodState + 4 * static_cast<u32>(i)), 2);
    MATH_tdst_Vector p{}, s{};
    AI_EvalFunc_OBJGetPosition_C(O(GP13_gast_Rods[i].rod), &p);
    AI_EvalFunc_OBJGetSight_C(O(GP13_gast_Rods[i].rod), &s);
    EXPECT_NEAR(p.y - y0[i], -s.y * 1.9f, 1e-4f);
  }
}

// The vertical beam grows for 0.5 s (20 units at 40 per second); the ring
// beams' first step is at least 1.6 even when the frame gives less.
TEST_F(Gp13Sequences, BeamTimings) {
  SetInt(GP13_C_State, 4);
  SetInt(GP13_C_Step, 44);
  SetFloat(GP13_C_BeamLength, 20.0f);
  Instance()->apst_Tracks[0] = nullptr;
  Instance()->apst_Tracks[2] = Function(kBeams);
  int frames = 0;
  while (Int(GP13_C_Step) == 44 && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_GE(frames, 25);  // 0.5 s, one frame more when the float steps leave a rest
  EXPECT_LE(frames, 26);
  EXPECT_EQ(Int(GP13_C_Step), 45);

  ENG_gf_FrameTime = 0.01f;
  SetInt(GP13_C_Step, 46);
  SetFloat(GP13_C_BeamLength, 0.0f);
  SetFloat(GP13_C_BeamTarget, 10.0f);
  MATH_tdst_Vector far{0, 30, 0};
  AI_EvalFunc_OBJSetPosition_C(O(GP13_C_Mirror0), &far);
  calls_.Clear();
  Frame();
  EXPECT_EQ(MOD_GetFloat(V(), GP13_C_BeamLength), 1.6f);
  const Strings beams = calls_.Named("GP13_Puzzle_CreateBeam");
  ASSERT_EQ(beams.size(), 4u);
  for (const std::string& b : beams) {
    float a[6];
    ASSERT_EQ(std::sscanf(b.c_str(), "GP13_Puzzle_CreateBeam %f %f %f %f %f %f", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]),
              6);
    EXPECT_NEAR(std::sqrt((a[3] - a[0]) * (a[3] - a[0]) + (a[4] - a[1]) * (a[4] - a[1]) + (a[5] - a[2]) * (a[5] - a[2])),
                1.6f, 1e-5f);
  }
  // Each is a light beam from its start to its end, 0.6 wide, spread 1.6.
  const Strings effects = calls_.Named("MOD_AddLightBeam");
  ASSERT_EQ(effects.size(), beams.size());
  for (size_t i = 0; i < beams.size(); ++i) {
    const std::string points = beams[i].substr(std::string("GP13_Puzzle_CreateBeam ").size());
    unsigned owner = 0;
    ASSERT_EQ(std::sscanf(effects[i].c_str(), "MOD_AddLightBeam %u", &owner), 1);
    EXPECT_EQ(effects[i], "MOD_AddLightBeam " + std::to_string(owner) + " " + points + " 0.600000024 1.60000002 0");
  }
}

}  // namespace

}  // namespace gp13_puzzle_test
