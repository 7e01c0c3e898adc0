// The movable box: its set-up with and without the hub, the services the hero
// and the hub ask (settled, lengths, free faces), the push step over frames,
// the grid cells it blocks, saving its place, and the small switches' saves.
#include <cmath>
#include <cstdio>
#include <functional>

#include "ai/interp/ai_factory.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_math.h"
#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_res.h"
#include "collision/col/col_world.h"
#include "collision/dyn/dyn.h"
#include "ai/library/ai_gro.h"
#include "models/level/emitter_objects.h"
#include "models/mechanisms/io_box/io_box_refs.h"
#include "collision/grid/grid.h"
#include "grid/grid_writer.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_action_toggle/io_action_toggle.h"
#include "models/mechanisms/io_box/io_box.h"
#include "models/mechanisms/io_state_switch/io_state_switch.h"
#include "platform/crt.h"
#include "models/hero/segment_object.h"

namespace io_box_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using iotest::W;
using V = MATH_tdst_Vector;

constexpr u32 kBoxVars = 0x6E000760u, kBoxInstance = 0x6E000761u;
constexpr u32 kGrid = 0x6E300160u;
constexpr float kDt = 0.05f;

int Scripted() { return MOD_C_Done; }

class IoBox : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    savedDt_ = ENG_gf_FrameTime;
    ENG_gf_GameTime = 10.0f;
    ENG_gf_FrameTime = kDt;
    for (u32 key : {IOBOX_C_SurfaceTemplateKey, IOBOX_C_DustKey}) extraFiles_.push_back({key, {0, 0, 0, 0}});
    auto base = extraWriter_;
    extraWriter_ = [base, this](bigtool::BigFileBuilder& b) {
      base(b);
      std::string error;
      aitool::Vars v;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(IOBOX_gst_Model), &v, &error)) << error;
      b.AddFile(kBoxVars, aitool::VarsFile(v));
      b.AddFile(IOBOX_C_ModelKey, aitool::ModelFile({{kBoxVars, ".ova"}}));
      b.AddFile(kBoxInstance, aitool::InstanceFile(IOBOX_C_ModelKey, 0));
      if (grid_) {
        gridtool::Grid g;
        g.cellDataKey = kGrid + 1;
        g.groupsX = 2, g.groupsY = 2, g.windowGroupsX = 2, g.windowGroupsY = 2;
        g.groupSize = 8;
        std::vector<std::vector<gridtool::Run>> groups(4);
        b.AddFile(kGrid + 1, gridtool::WriteCellData(groups, &g.offsets));
        b.AddFile(kGrid, gridtool::WriteGrid(g));
        b.AddFile(kGrid + 2, gridtool::WriteGroupFile({{kGrid, ".gri"}}));
      }
    };
  }
  void TearDown() override {
    for (P32<GRID_tdst_Group>& g : groups_) GRID_FreeGroup(&g);
    groups_.clear();
    while (GRID_guc_AllGrids_Count) GRID_RemoveGrid(GRID_gapst_AllGrids[0], 1);
    ENG_gf_GameTime = savedTime_;
    ENG_gf_FrameTime = savedDt_;
    IoWorld::TearDown();
  }

  // The box (the fixture's object) with its set-up on track 0.
  void LoadBox(const std::map<std::string, std::vector<u32>>& initial, i32 hubEnabled = 1) {
    LoadIo(IOBOX_gst_Model, initial,
           {{IOBOX_C_InitKey, MOD_Native<IO_Box_Init>},
            {IOBOX_C_MessagesKey, MOD_Native<IO_Box_HandleMessages>},
            {IOBOX_C_FallKey, MOD_Native<IO_Box_Fall>},
            {IOBOX_C_MoveKey, MOD_Native<IO_Box_Move>},
            {IOBOX_C_DestroyKey, MOD_Native<IO_Box_Destroy>},
            {IOBOX_C_TipKey, MOD_Native<IO_Box_Tip>},
            {IOBOX_C_DelayedFallKey, MOD_Native<IO_Box_DelayedFall>},
            {IOBOX_C_ScriptedKey, MOD_Native<Scripted>}},
           {IOBOX_C_InitKey, 0, 0, 0, 0}, hubEnabled);
    box_ = hero_;
    surfaceTemplate_ = Thing();
    surfaceTemplate_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(IOBOX_C_SurfaceTemplateKey), surfaceTemplate_);
    if (grid_) {
      groups_.emplace_back();
      LOA_AddRequest(kGrid + 2, LOA_Slot(&groups_.back()), GRID_LoadGroup, LOA_kMustExist);
      LOA_Resolve();
      GRID_AddGroupGrids(groups_.back().get());
      ASSERT_EQ(GRID_guc_AllGrids_Count, 1);
    }
  }
  // Frames of the real AI pass, the clock moving by kDt before each.
  void Frames(i32 n) {
    for (i32 i = 0; i < n; ++i) {
      ENG_gf_GameTime += kDt;
      Step();
    }
  }
  u8* BoxVars() { return Buf(); }
  i32 Int(u32 at) { return MOD_GetInt(BoxVars(), at); }
  float Float(u32 at) { return MOD_GetFloat(BoxVars(), at); }
  V Pos(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o)->T; }
  void Place(OBJ_tdst_GameObject* o, V at) { AI_EvalFunc_OBJSetPosition_C(o, &at); }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  i32 Cell(float x, float y) {
    const V at{x, y, 0.0f};
    return AI_EvalFunc_GRIDGetCellValue_C(box_, &at);
  }

  bool grid_ = false;
  float savedTime_ = 0.0f, savedDt_ = 0.0f;
  OBJ_tdst_GameObject* box_ = nullptr;
  OBJ_tdst_GameObject* surfaceTemplate_ = nullptr;
  std::vector<P32<GRID_tdst_Group>> groups_;
};

// ---------------------------------------------------------------------------
// Set-up and the hub

// The box's set-up with the hub on or off, then its removal. One load per
// test: the functions of a model loaded again are new records.
class IoBoxSetUp : public IoBox {
 protected:
  void SetUpAndRemove(i32 hub) {
    LoadBox({{"mi_Key", {7}}, {"mk_owner", {U(-1)}}, {"mf_EventObject_Length_A", {F(1.0f)}},
             {"mf_EventObject_Length_B", {F(2.0f)}}},
            hub);
    Frames(1);
    using Reg = std::vector<std::pair<u32, i32>>;
    OBJ_tdst_GameObject* found = nullptr;
    IO_ListenerHub_LookupKey(hub_, &found, 7);
    if (hub) {
      EXPECT_EQ(Registry(), (Reg{{plat::PtrToWord(box_), IOBOX_C_HubType}}));
      EXPECT_EQ(found, box_);
    } else {
      EXPECT_EQ(Registry(), Reg{});
      EXPECT_EQ(found, nullptr);
    }
    // Track 0 runs the message handler from now on.
    EXPECT_EQ(Track(0), Function(IOBOX_C_MessagesKey));
    // Removal leaves a switched-off hub alone (a registry entry put there
    // by hand stays), and takes the box out of a hub that is on.
    if (!hub) IO_ListenerHub_RegisterObject(hub_, IOBOX_C_HubType, box_);
    {
      MOD_ProcFrame frame(box_);
      EXPECT_EQ(IO_Box_Destroy(), MOD_C_Done);
    }
    EXPECT_EQ(Registry().size(), hub ? 0u : 1u);
    EXPECT_EQ(MOD_GetObjectWord(BoxVars(), IOBOX_C_SurfaceEffect), 0u);
  }
};

TEST_F(IoBoxSetUp, WithTheHubOnTheBoxRegistersAndIsKeyed) { SetUpAndRemove(1); }

TEST_F(IoBoxSetUp, WithTheHubOffTheBoxIsNeitherRegisteredNorKeyed) { SetUpAndRemove(0); }

TEST_F(IoBox, TheSurfaceEffectCopyIsMadeOnceAndMessage107ReusesIt) {
  LoadBox({{"mk_owner", {U(-1)}}});
  Frames(1);
  const u32 copy = MOD_GetObjectWord(BoxVars(), IOBOX_C_SurfaceEffect);
  ASSERT_NE(copy, 0u);
  EXPECT_NE(copy, plat::PtrToWord(surfaceTemplate_));
  Send(box_, 107, 0);
  Frames(1);
  EXPECT_EQ(Track(2), Function(IOBOX_C_InitKey));
  Frames(3);  // the set-up runs again every frame on track 2
  EXPECT_EQ(MOD_GetObjectWord(BoxVars(), IOBOX_C_SurfaceEffect), copy);
  // A push replaces it.
  Send(box_, 213, 0);
  Frames(1);
  EXPECT_EQ(Track(2), Function(IOBOX_C_MoveKey));
}

// ---------------------------------------------------------------------------
// Services

TEST_F(IoBox, OtherLengthComparesExactly) {
  LoadBox({{"mf_EventObject_Length_A", {F(1.5f)}}, {"mf_EventObject_Length_B", {F(2.0f)}}});
  struct Case {
    float given, want;
  } cases[] = {{2.0f, 1.5f}, {2.000001f, 2.0f}, {1.999999f, 2.0f}, {1.5f, 2.0f}, {0.0f, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    float out = -1.0f;
    IO_Box_fn_GetOtherLength(box_, &out, c.given);
    EXPECT_EQ(out, c.want);
  }
}

TEST_F(IoBox, EventObjectLengthMatchesTheHubsContactWithinOneHundredth) {
  LoadBox({{"mf_EventObject_Length_A", {F(1.0f)}}, {"mf_EventObject_Length_B", {F(2.0f)}},
           {"mf_GrabbedLength", {F(9.0f)}}});
  struct Case {
    float contact, want;
    bool error;
  } cases[] = {{1.005f, 1.0f, false}, {1.995f, 2.0f, false}, {1.5f, 2.0f, true}, {1.02f, 2.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contact);
    MOD_SetFloat(HubVars(), IOHUB_C_ContactLength, c.contact);
    calls_.Clear();
    float out = -1.0f;
    IO_Box_fn_GetEventObjectLength(box_, &out);
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(calls_.Named("AIC_ReportError").size(), c.error ? 1u : 0u);
    EXPECT_EQ(Track(2), Function(IOBOX_C_MoveKey));
  }
}

TEST_F(IoBox, SettledIsZeroOnlyForAMovingDynamicBox) {
  LoadBox({});
  struct Case {
    i32 dynamic, state, want;
  } cases[] = {{0, 0, 1}, {0, 2, 1}, {0, 3, 1}, {1, 0, 1}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}};
  for (const Case& c : cases) {
    MOD_SetInt(BoxVars(), IOBOX_C_Dynamic, c.dynamic);
    MOD_SetInt(BoxVars(), IOBOX_C_MoveState, c.state);
    i32 out = -1;
    IO_Box_fn_IsSettled(box_, &out);
    EXPECT_EQ(out, c.want) << c.dynamic << " " << c.state;
  }
}

// The hub's front contact skips a box edge while the box is tipping or
// falling, and finds it again once the box rests.
TEST_F(IoBox, TheHubsContactSkipsABoxThatIsNotSettled) {
  LoadBox({});
  OBJ_tdst_GameObject* actor = Thing();
  actor->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  OBJ_tdst_GameObject* edge =
      modtest::SegmentObject(World(), {{{-0.2f, -0.5f, 1.0f}, {0.2f, -0.5f, 1.0f}, {0, 1, 0}, 0x100}});
  edge->pst_Behaviour->pst_AIInstance = OwnInstance(kBoxInstance);
  u8* v = edge->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
  struct Case {
    i32 dynamic, state;
    bool found;
  } cases[] = {{1, 2, false}, {1, 1, false}, {1, 0, true}, {0, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dynamic) + " " + std::to_string(c.state));
    MOD_SetInt(v, IOBOX_C_Dynamic, c.dynamic);
    MOD_SetInt(v, IOBOX_C_MoveState, c.state);
    OBJ_tdst_GameObject* out = hub_;
    IO_ListenerHub_DetectContact(hub_, &out, actor, 0.25f);
    EXPECT_EQ(out, c.found ? edge : nullptr);
  }
}

TEST_F(IoBox, DirectionFreeLooksAtTheFaceTheDirectionPointsAt) {
  LoadBox({});
  // Directions as parts of the box's sight, X and Z axes.
  struct Case {
    float s, x, z;
    i32 face;
  } cases[] = {{0, 0, 1, 4},       {0, 0, -1, 5},      {1, 0, 0, 0},        {-1, 0, 0, 1},
               {0, 1, 0, 2},       {0, -1, 0, 3},      {0.71f, 0.7f, 0, 0}, {0.7f, 0.71f, 0, 2},
               {0.7f, 0, 0.71f, 4}, {0.71f, 0, 0.7f, 0}, {0, -0.7f, -0.71f, 5}};
  V s{0, 0, 0}, x{0, 0, 0}, z{0, 0, 0};
  AI_EvalFunc_OBJGetSight_C(box_, &s);
  AI_EvalFunc_OBJGetHorizontal_C(box_, &x);
  AI_EvalFunc_OBJGetBanking_C(box_, &z);
  OBJ_tdst_GameObject* wall = Thing();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.face);
    struct {
      V direction;
      i32 face;
    } c{{k.s * s.x + k.x * x.x + k.z * z.x, k.s * s.y + k.x * x.y + k.z * z.y, k.s * s.z + k.x * x.z + k.z * z.z},
        k.face};
    for (i32 f = 0; f < IOBOX_C_NbFaces; ++f) {
      IO_Box_fn_ClearBlockedFaces(box_);
      MOD_SetObjectWord(BoxVars(), IOBOX_C_BlockingObjects + 4 + 4 * static_cast<u32>(f), plat::PtrToWord(wall));
      i32 out = -1;
      IO_Box_fn_IsDirectionFree(box_, &out, &c.direction);
      EXPECT_EQ(out, f == c.face ? 0 : 1) << f;
    }
  }
}

// ---------------------------------------------------------------------------
// The push step

TEST_F(IoBox, APushMovesThreeTenthsLingersTwoSecondsAndEnds) {
  LoadBox({{"mi_Dynamic", {0}}});
  Frames(1);
  Place(box_, {1.0f, 0.5f, 0.0f});
  // A face stored against the push does not stop it (the hero asks first).
  OBJ_tdst_GameObject* wall = Thing();
  MOD_SetObjectWord(BoxVars(), IOBOX_C_BlockingObjects + 4 + 4 * 2, plat::PtrToWord(wall));
  // Two long, made unit: (0.8, -0.6, 0), a part on each horizontal axis.
  const V direction{1.6f, -1.2f, 0.0f};
  IO_Box_fn_StartPush(box_, &direction);
  EXPECT_EQ(Int(IOBOX_C_Pushing), 1);
  EXPECT_EQ(Track(2), Function(IOBOX_C_MoveKey));
  Frames(1);
  EXPECT_NEAR(Pos(box_).x, 1.0f + 0.8f * 2.0f * kDt, 1e-5f);
  EXPECT_NEAR(Pos(box_).y, 0.5f - 0.6f * 2.0f * kDt, 1e-5f);
  // Three frames (a fourth for rounding) reach 0.3 exactly and start the linger.
  i32 frames = 1;
  while (Float(IOBOX_C_PushLinger) == 0.0f && frames < 10000) {
    Frames(1);
    ++frames;
  }
  EXPECT_LE(frames, 4);
  EXPECT_NEAR(Pos(box_).x, 1.24f, 1e-5f);
  EXPECT_NEAR(Pos(box_).y, 0.32f, 1e-5f);
  EXPECT_EQ(Float(IOBOX_C_PushTravelled), 0.3f);
  EXPECT_EQ(Float(IOBOX_C_PushLinger), 2.0f);
  frames = 0;
  while (Track(2) && frames < 10000) {
    Frames(1);
    ++frames;
  }
  EXPECT_NEAR(Pos(box_).x, 1.24f, 1e-5f);
  EXPECT_NEAR(Pos(box_).y, 0.32f, 1e-5f);
  // 2 s at 0.05 s a frame: the linger falls below 0 after about 40 frames.
  EXPECT_GE(frames, 40);
  EXPECT_LE(frames, 42);
  EXPECT_EQ(Int(IOBOX_C_Pushing), 0);
  EXPECT_EQ(Int(IOBOX_C_MoveState), 0);
}

TEST_F(IoBox, APushDuringTheLingerStartsTheNextStepFromHere) {
  LoadBox({});
  Frames(1);
  Place(box_, {0.0f, 0.0f, 0.0f});
  const V direction{0.0f, 1.0f, 0.0f};
  IO_Box_fn_StartPush(box_, &direction);
  Frames(10);
  IO_Box_fn_StartPush(box_, &direction);
  EXPECT_EQ(Float(IOBOX_C_PushLinger), 0.0f);
  Frames(3);
  EXPECT_NEAR(Pos(box_).y, 0.6f, 1e-5f);
  // A box that is not at rest ignores a push.
  MOD_SetInt(BoxVars(), IOBOX_C_MoveState, 2);
  MOD_SetInt(BoxVars(), IOBOX_C_Pushing, 0);
  IO_Box_fn_StartPush(box_, &direction);
  EXPECT_EQ(Int(IOBOX_C_Pushing), 0);
}

TEST_F(IoBox, AFallRequestOnABoxThatIsNotDynamicDoesNothing) {
  LoadBox({{"mi_Dynamic", {0}}, {"mf_FallDelay", {F(0.0f)}}});
  Frames(1);
  Send(box_, 106, 0);
  Frames(1);
  EXPECT_EQ(Int(IOBOX_C_MoveState), 0);
  EXPECT_EQ(Track(2), nullptr);
  // A dynamic box falls at once, or after its delay.
  MOD_SetInt(BoxVars(), IOBOX_C_Dynamic, 1);
  Send(box_, 106, 0);
  Frames(1);
  EXPECT_EQ(Int(IOBOX_C_MoveState) == 2 || Int(IOBOX_C_MoveState) == 3, true);
  EXPECT_EQ(calls_.Named("AI_EvalFunc_DYNTurnUpright_C").size(), 1u);
}

TEST_F(IoBox, ADelayedFallWaitsForItsDelay) {
  LoadBox({{"mi_Dynamic", {1}}, {"mf_FallDelay", {F(0.5f)}}});
  Frames(1);
  Send(box_, 106, 0);
  Frames(1);
  EXPECT_EQ(Int(IOBOX_C_MoveState), 2);
  EXPECT_EQ(Track(2), Function(IOBOX_C_DelayedFallKey));
  i32 frames = 0;
  while (Track(2) == Function(IOBOX_C_DelayedFallKey) && frames < 10000) {
    Frames(1);
    ++frames;
  }
  // Due strictly after 0.5 s: about ten frames at 0.05 s.
  EXPECT_GE(frames, 10);
  EXPECT_LE(frames, 12);
  EXPECT_EQ(Track(2), Function(IOBOX_C_FallKey));
}

// Messages 109 and 111 switch the box off for good.
TEST_F(IoBox, SwitchedOffTheBoxLeavesTheHubAndItsTracksAndReadsNoMore) {
  for (i32 id : {109, 111}) {
    SCOPED_TRACE(id);
    LoadBox({{"mk_owner", {U(-1)}}});
    Frames(1);
    ASSERT_EQ(Registry().size(), 1u);
    Send(box_, 213, 0);
    Send(box_, id, 0);
    Frames(1);
    EXPECT_EQ(Registry().size(), 0u);
    EXPECT_EQ(Track(0), nullptr);
    EXPECT_EQ(Track(2), nullptr);
    Send(box_, 213, 0);
    Frames(2);
    EXPECT_EQ(Track(2), nullptr);
  }
}

// ---------------------------------------------------------------------------
// The grid

TEST_F(IoBox, AMovedBoxFreesItsOldCellsAndBlocksTheNewOnesInOneFrame) {
  grid_ = true;
  LoadBox({{"mi_BlockGrid", {1}}, {"mi_GridShape", {3}}, {"mi_GridValue", {5}}});
  Place(box_, {3.0f, 3.0f, 0.0f});
  Frames(2);
  EXPECT_EQ(Cell(3.0f, 3.0f), 5);
  EXPECT_EQ(Cell(2.5f, 2.5f), 5);
  EXPECT_EQ(Cell(9.0f, 9.0f), 0);
  Place(box_, {9.0f, 9.0f, 0.0f});
  Frames(1);
  EXPECT_EQ(Cell(3.0f, 3.0f), 0);
  EXPECT_EQ(Cell(2.5f, 2.5f), 0);
  EXPECT_EQ(Cell(9.0f, 9.0f), 5);
  V min, max;
  MOD_GetVector(BoxVars(), IOBOX_C_GridMin, &min);
  MOD_GetVector(BoxVars(), IOBOX_C_GridMax, &max);
  EXPECT_EQ(min.x, 8.25f);
  EXPECT_EQ(max.y, 9.75f);
}

TEST_F(IoBox, ABoxAtRestReblocksItsCellsEveryEleventhFrame) {
  // The period counts on the AI's 8-bit frame counter, whose wrap shortens
  // or lengthens one period: started from 0 the test stays clear of it,
  // whatever frames earlier tests ran.
  AI_guc_FrameCounter = 0;
  grid_ = true;
  LoadBox({{"mi_BlockGrid", {1}}, {"mi_GridShape", {3}}, {"mi_GridValue", {5}}});
  Place(box_, {3.0f, 3.0f, 0.0f});
  Frames(2);
  ASSERT_EQ(Cell(3.0f, 3.0f), 5);
  // Something else clears the cell; the box puts its value back within
  // eleven frames, not at every frame.
  const V at{3.0f, 3.0f, 0.0f};
  std::vector<i32> seen;
  for (i32 round = 0; round < 2; ++round) {
    AI_EvalFunc_GRIDSetCellValue_C(box_, &at, 0);
    i32 frames = 0;
    while (Cell(3.0f, 3.0f) == 0 && frames < 100) {
      Frames(1);
      ++frames;
    }
    seen.push_back(frames);
  }
  for (i32 f : seen) {
    EXPECT_GE(f, 1);
    EXPECT_LE(f, 11);
  }
  // Just after a re-block, clearing again waits the full period.
  AI_EvalFunc_GRIDSetCellValue_C(box_, &at, 0);
  i32 frames = 0;
  while (Cell(3.0f, 3.0f) == 0 && frames < 100) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 11);
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(IoBox, ThePositionIsSavedUnderTheOwnerKeyAndRestoredAtSetUp) {
  LoadBox({{"mk_owner", {0x1234}}});
  Frames(1);
  Place(box_, {4.0f, 5.0f, 6.0f});
  Send(box_, 7, 1);
  Frames(1);
  Place(box_, {0.0f, 0.0f, 0.0f});
  Send(box_, 107, 0);
  Frames(2);
  EXPECT_EQ(Pos(box_).x, 4.0f);
  EXPECT_EQ(Pos(box_).y, 5.0f);
  EXPECT_EQ(Pos(box_).z, 6.0f);
  V start;
  MOD_GetVector(BoxVars(), IOBOX_C_StartPosition, &start);
  EXPECT_EQ(start.y, 5.0f);
}

TEST_F(IoBox, WithoutAnOwnerKeyNothingIsSavedOrRestored) {
  LoadBox({{"mk_owner", {U(-1)}}});
  Frames(1);
  EXPECT_EQ(calls_.Named("AIC_ReportError IO Box: Object has no mk_owner to use to save it's data").size(), 1u);
  Place(box_, {4.0f, 5.0f, 6.0f});
  IO_Box_fn_SavePosition(box_);
  Place(box_, {0.0f, 0.0f, 0.0f});
  IO_Box_fn_RestorePosition(box_);
  EXPECT_EQ(Pos(box_).x, 0.0f);
}

// A record of the owner key without a position leaves the box where it is.
TEST_F(IoBox, ARecordWithoutAPositionRestoresNothing) {
  LoadBox({{"mk_owner", {0x4321}}});
  {
    // The record exists, with an integer but no position.
    MOD_ProcFrame frame(box_);
    AI_EvalFunc_FACTAttach_C(0x4321);
    AI_EvalFunc_FACTSetInteger_C(3);
    ASSERT_TRUE(AI_EvalFunc_FACTFind_C(0x4321));
  }
  Place(box_, {1.0f, 2.0f, 3.0f});
  Frames(1);
  EXPECT_EQ(Pos(box_).x, 1.0f);
  EXPECT_EQ(Pos(box_).z, 3.0f);
}

// The small switches store their end state when saved in motion.
TEST_F(IoBox, SwitchesSavedInMotionStoreAndHoldTheirEndState) {
  LoadBox({});
  struct Case {
    bool toggle;
    i32 state, stored;
  } cases[] = {{false, 1, 2}, {false, 3, 4}, {false, 0, 0}, {false, 2, 2}, {false, 4, 4},
               {true, 1, 3},  {true, 2, 0},  {true, 0, 0},  {true, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.toggle) + " " + std::to_string(c.state));
    AI_FactoryReset(1);
    const u32 ownerAt = c.toggle ? 12 : 8;
    MOD_SetInt(BoxVars(), 0, c.state);
    MOD_SetInt(BoxVars(), ownerAt, 0x777);
    if (c.toggle)
      IO_ActionToggle_SaveState(box_);
    else
      IO_StateSwitch_SaveState(box_);
    EXPECT_EQ(MOD_GetInt(BoxVars(), 0), c.stored);
    {
      MOD_ProcFrame frame(box_);
      ASSERT_TRUE(AI_EvalFunc_FACTFind_C(0x777));
      EXPECT_EQ(AI_EvalFunc_FACTGetInteger_C(), c.stored);
    }
    // Key -1: nothing stored, the state kept.
    AI_FactoryReset(1);
    MOD_SetInt(BoxVars(), 0, c.state);
    MOD_SetInt(BoxVars(), ownerAt, -1);
    if (c.toggle)
      IO_ActionToggle_SaveState(box_);
    else
      IO_StateSwitch_SaveState(box_);
    EXPECT_EQ(MOD_GetInt(BoxVars(), 0), c.state);
  }
}

// ---------------------------------------------------------------------------
// Motion. No collision pass runs between the frames here: the reports the
// box reads are the ones a test puts into the world.

class IoBoxMotion : public IoBox {
 protected:
  void SetUp() override {
    IoBox::SetUp();
    // The graphic object types, when no fixture registered them.
    if (!GRO_gast_TypeTable[GRO_Cl_ParticleGenerator].CreateEmpty) GRO_InitTypeTable();
    if (GRO_gast_TypeTable[GRO_Cl_ParticleGenerator].CreateFromData != GRO_ParticleGeneratorLoad)
      GRO_ParticleGeneratorRegister();
    savedSourceId_ = GRO_gl_ParticleSourceId;
    for (u32 key : {iobox::kHeroKey, iobox::kGlobalKey, iobox::kRegistryKey, IOBOX_C_SplashKey})
      extraFiles_.push_back({key, {0, 0, 0, 0}});
  }
  void TearDown() override {
    World()->l_NbReports = 0;
    emitters_.Clear();
    GRO_gl_ParticleSourceId = savedSourceId_;
    for (COL_tdst_Surface* s : surfaces_) MEM_Free(s);
    surfaces_.clear();
    IoBox::TearDown();
  }
  // The box with the objects its motion resolves: the dust (a particle
  // emitter), the hero, the global object, the actor registry, the splash.
  void LoadMoving(const std::map<std::string, std::vector<u32>>& initial) {
    LoadBox(initial);
    dust_ = emitters_.Make(4);
    LOA_AddAddress(BIG_KeyToPos(IOBOX_C_DustKey), dust_);
    heroObject_ = Thing({-50.0f, 0.0f, 0.0f});
    LOA_AddAddress(BIG_KeyToPos(iobox::kHeroKey), heroObject_);
    global_ = Thing();
    LOA_AddAddress(BIG_KeyToPos(iobox::kGlobalKey), global_);
    registry_ = Thing();
    LOA_AddAddress(BIG_KeyToPos(iobox::kRegistryKey), registry_);
    splash_ = Thing();
    splash_->ul_StatusFlags &= ~modtest::kActiveInWorld;
    LOA_AddAddress(BIG_KeyToPos(IOBOX_C_SplashKey), splash_);
  }
  COL_tdst_Surface* Surface(u32 flags) {
    auto* s = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(sizeof(COL_tdst_Surface)));
    s->ul_Flags = flags;
    surfaces_.push_back(s);
    return s;
  }
  // A report of the box this frame against the other object.
  void Report(u32 flags, OBJ_tdst_GameObject* other, V normal, COL_tdst_Surface* surface = nullptr,
              V point = {0, 0, 0}) {
    COL_tdst_Report& r = World()->dst_Reports[World()->l_NbReports++];
    r = COL_tdst_Report{};
    r.pst_A = box_;
    r.pst_B = other;
    r.ul_Flags = flags;
    r.st_Normal = normal;
    r.pst_Surface = surface;
    r.st_Point = point;
  }
  // A dynamic box whose rigid body takes its centre and inertia from its
  // sphere zone (radius 0.5 about its origin: a cube of side 1), standing
  // with its centre at x = `x` on a ledge whose edge runs along y at
  // x = 0.3, 0.5 below the box's centre, facing +x. The ground report
  // touches the ledge at (0.15, 0, -0.5). Before the box's set-up.
  void OnALedge(float x) {
    COL_tdst_ZoneSet* set = COL_GetZoneSet(box_);
    ASSERT_NE(set, nullptr);
    plat::WordToPtr<COL_tdst_Zone>(set->p_Slots[0])->uc_Flags |= COL_C_ZoneFlag_Cobs;
    const V at{x, 0.0f, 0.0f};
    Place(box_, at);
    AI_EvalFunc_COLSetZDEMatrixPos_C(box_, &at);
    ledge_ = modtest::SegmentObject(World(), {{{0.3f, -2.0f, -0.5f}, {0.3f, 2.0f, -0.5f}, {1.0f, 0.0f, 0.0f}, 0}});
  }
  void OnTheLedge() { Report(64, ledge_, {0, 0, 1}, nullptr, {0.15f, 0.0f, -0.5f}); }
  // One dynamics step of the box, then what the collision pass would make
  // of it: on the floor at height `floor` (when given) the box is held at
  // its height with no vertical speed; the zones' matrix follows the box.
  void PhysicsStep(const float* floor = nullptr) {
    DYN_UpdateObject(box_);
    MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(box_);
    if (floor) {
      m->T.z = *floor;
      DYN_tdst_Dynamics* d = box_->pst_Body->pst_Dyna.get();
      d->st_Momentum.z = 0.0f;
    }
    const V here = m->T;
    AI_EvalFunc_COLSetZDEMatrixPos_C(box_, &here);
  }
  DYN_tdst_RigidBody* Body() { return box_->pst_Body->pst_Dyna->pst_RigidBody.get(); }
  void NoReports() { World()->l_NbReports = 0; }
  bool DustOn() { return (AI_EvalFunc_GROGetFlags_C(dust_) & 0x40000) == 0; }
  i32 FramesUntil(const std::function<bool()>& done) {
    i32 n = 0;
    while (!done() && n < 1000) {
      Frames(1);
      ++n;
    }
    return n;
  }

  EmitterObjects emitters_;
  i32 savedSourceId_ = 0;
  std::vector<COL_tdst_Surface*> surfaces_;
  OBJ_tdst_GameObject* dust_ = nullptr;
  OBJ_tdst_GameObject* heroObject_ = nullptr;
  OBJ_tdst_GameObject* global_ = nullptr;
  OBJ_tdst_GameObject* registry_ = nullptr;
  OBJ_tdst_GameObject* splash_ = nullptr;
  OBJ_tdst_GameObject* ledge_ = nullptr;
};

// The hero's grabbed edge runs across the motion when he pushes straight
// and along it when the box moves sideways; the dust is 0.4 x the length
// across the motion wide, at the rear edge, and goes off when the box stops.
TEST_F(IoBoxMotion, TheDustTrailsTheRearEdgeFourTenthsOfTheLengthAcrossWide) {
  LoadMoving({{"mi_Dynamic", {0}}, {"mf_EventObject_Length_A", {F(1.0f)}}, {"mf_EventObject_Length_B", {F(2.0f)}}});
  Frames(1);
  OBJ_tdst_GameObject* floor = Thing();
  struct Case {
    float grabbed;
    V hero;
    float along, across;
  } cases[] = {{1.0f, {-50, 0, 0}, 2.0f, 1.0f},
               {1.0f, {0, -50, 0}, 1.0f, 2.0f},
               {2.0f, {-50, 0, 0}, 1.0f, 2.0f},
               {2.0f, {0, -50, 0}, 2.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.grabbed) + " " + std::to_string(c.hero.y));
    MOD_SetFloat(BoxVars(), IOBOX_C_GrabbedLength, c.grabbed);
    Place(heroObject_, c.hero);
    NoReports();
    Report(64, floor, {0, 0, 1});
    const V from = Pos(box_);
    const V direction{1.0f, 0.0f, 0.0f};
    IO_Box_fn_StartPush(box_, &direction);
    Frames(1);
    const V at = Pos(box_);
    ASSERT_GT(at.x, from.x);
    EXPECT_TRUE(DustOn());
    EXPECT_EQ(AI_EvalFunc_GROGetParam_C(dust_, 1), c.across * 0.4f);
    EXPECT_EQ(AI_EvalFunc_GROGetParam_C(dust_, 2), 0.1f);
    EXPECT_NEAR(Pos(dust_).x, at.x - c.along / 2.0f, 1e-5f);
    EXPECT_NEAR(Pos(dust_).y, at.y, 1e-5f);
    EXPECT_NEAR(Pos(dust_).z, at.z + 0.1f, 1e-5f);
    // The step done, the box stands while it lingers: no dust.
    FramesUntil([&] { return Float(IOBOX_C_PushLinger) > 0.0f; });
    Frames(1);
    EXPECT_FALSE(DustOn());
    FramesUntil([&] { return Track(2) == nullptr; });
  }
  // No ground report: no dust even while moving.
  NoReports();
  const V direction{1.0f, 0.0f, 0.0f};
  IO_Box_fn_StartPush(box_, &direction);
  AI_EvalFunc_GROSetFlags_C(dust_, 0, 0x40000);
  Frames(1);
  EXPECT_FALSE(DustOn());
  // On a surface with flag 0x10 the surface effect goes half a metre above
  // the rear edge instead, and the dust is left as it was.
  Report(64, floor, {0, 0, 1}, Surface(0x10));
  Frames(1);
  EXPECT_FALSE(DustOn());
  OBJ_tdst_GameObject* effect = MOD_Object(MOD_GetObjectWord(BoxVars(), IOBOX_C_SurfaceEffect));
  ASSERT_NE(effect, nullptr);
  EXPECT_NEAR(Pos(effect).x, Pos(box_).x - 1.0f, 1e-5f);  // grabbed B, hero behind: A along
  EXPECT_NEAR(Pos(effect).z, Pos(box_).z + 0.5f, 1e-5f);
}

// Objects smaller than 1 (zone 2) that touch the box on a surface with flag
// 512 are told (id 1, type 20) at every move frame and leave the face they
// were stored in; a larger object stays stored against its face.
TEST_F(IoBoxMotion, SmallObjectsTouchingItOnA512SurfaceAreToldEveryMoveFrame) {
  LoadMoving({{"mi_Dynamic", {0}}});
  Frames(1);
  OBJ_tdst_GameObject* small = Thing({1.0f, 0.0f, 0.0f});
  OBJ_tdst_GameObject* large = Thing({1.0f, 0.0f, 0.0f});
  COL_tdst_ZoneSet* set = COL_GetZoneSet(large);
  ASSERT_NE(set, nullptr);
  set->pst_Model->puc_NumberTable[2] = 0;
  static_cast<COL_tdst_SphereShape*>(set->pst_Model->dst_Zones[0].p_Geometry.get())->f_Radius = 1.5f;
  ASSERT_GE(AI_EvalFunc_COLZDEGetSize_C(large, 2), 1.0f);
  ASSERT_LT(AI_EvalFunc_COLZDEGetSize_C(small, 2), 1.0f);
  const V towardsX{1.0f, 0.0f, 0.0f};
  struct Case {
    OBJ_tdst_GameObject* other;
    u32 surfaceFlags;
    size_t told;
    i32 faceFree;
  } cases[] = {{small, 512, 3, 1}, {large, 512, 0, 0}, {small, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(W(c.other) + " " + std::to_string(c.surfaceFlags));
    IO_Box_fn_ClearBlockedFaces(box_);
    NoReports();
    Report(128, c.other, {-1.0f, 0.0f, 0.0f}, Surface(c.surfaceFlags));
    Send(box_, 213, 0);
    Frames(3);
    std::vector<AI_tdst_Message> got = Box(c.other);
    ASSERT_EQ(got.size(), c.told);
    for (const AI_tdst_Message& m : got) {
      EXPECT_EQ(m.i_Id, 1);
      EXPECT_EQ(m.i_Type, 20);
      EXPECT_EQ(m.pst_Sender.get(), box_);
    }
    i32 free = -1;
    IO_Box_fn_IsDirectionFree(box_, &free, &towardsX);
    EXPECT_EQ(free, c.faceFree);
  }
  // Without a wall report on such a surface the ground report's object is
  // the one looked at.
  IO_Box_fn_ClearBlockedFaces(box_);
  NoReports();
  Report(64, small, {0.0f, 0.0f, 1.0f});
  Frames(2);
  EXPECT_EQ(Box(small).size(), 2u);
}

// Each of the six faces stores the object whose report pushes against it
// (its normal opposed to the face's direction); the other faces stay free.
TEST_F(IoBoxMotion, EachFaceStoresTheObjectReportedAgainstIt) {
  LoadMoving({{"mi_Dynamic", {0}}});
  Frames(1);
  OBJ_tdst_GameObject* wall = Thing({1.0f, 0.0f, 0.0f});
  V s{0, 0, 0}, x{0, 0, 0}, z{0, 0, 0};
  AI_EvalFunc_OBJGetSight_C(box_, &s);
  AI_EvalFunc_OBJGetHorizontal_C(box_, &x);
  AI_EvalFunc_OBJGetBanking_C(box_, &z);
  const V directions[IOBOX_C_NbFaces] = {s, {-s.x, -s.y, -s.z}, x, {-x.x, -x.y, -x.z}, z, {-z.x, -z.y, -z.z}};
  Send(box_, 213, 0);
  for (i32 face = 0; face < IOBOX_C_NbFaces; ++face) {
    SCOPED_TRACE(face);
    IO_Box_fn_ClearBlockedFaces(box_);
    NoReports();
    const V& d = directions[face];
    Report(128, wall, {-d.x, -d.y, -d.z});
    Frames(1);
    for (i32 f = 0; f < IOBOX_C_NbFaces; ++f) {
      i32 free = -1;
      IO_Box_fn_IsDirectionFree(box_, &free, &directions[f]);
      EXPECT_EQ(free, f == face ? 0 : 1) << f;
    }
  }
}

// On a carrier the push's linger does not end the move; the detach distance
// does (the carrier told with 202), and so do the messages that change or
// stop track 2.
TEST_F(IoBoxMotion, OnACarrierOnlyTheDetachDistanceATipOrAMessageEndsTheMove) {
  LoadMoving({{"mi_Dynamic", {1}}, {"mi_DetachByDistance", {1}}, {"mf_DetachDistance", {F(0.5f)}},
              {"mf_FallDelay", {F(0.0f)}}});
  Frames(1);
  OBJ_tdst_GameObject* carrier = Thing();
  AI_EvalFunc_OBJSetFather_C(box_, carrier);
  ASSERT_EQ(AI_EvalFunc_OBJGetFather_C(box_), carrier);
  const V direction{1.0f, 0.0f, 0.0f};
  IO_Box_fn_StartPush(box_, &direction);
  FramesUntil([&] { return Int(IOBOX_C_Pushing) == 0; });
  Frames(5);
  EXPECT_EQ(Track(2), Function(IOBOX_C_MoveKey));
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(box_), carrier);
  EXPECT_TRUE(Box(carrier).empty());
  // Pushed 0.3 along the carrier, the box is taken 0.5 from where it was
  // set up when the carrier has moved 0.2: the box leaves the carrier.
  Place(carrier, {0.1f, 0.0f, 0.0f});
  OBJ_UpdateWorldHierarchy(World());
  Frames(3);
  EXPECT_EQ(Track(2), Function(IOBOX_C_MoveKey));
  Place(carrier, {0.2f, 0.0f, 0.0f});
  OBJ_UpdateWorldHierarchy(World());
  FramesUntil([&] { return Track(2) == nullptr; });
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(box_), nullptr);
  const std::vector<AI_tdst_Message> got = Box(carrier);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].i_Id, 2);
  EXPECT_EQ(got[0].i_Type, 202);
  EXPECT_EQ(got[0].pst_Sender.get(), carrier);
  EXPECT_EQ(got[0].pst_Object.get(), box_);
  // Messages on a carried box with the move running.
  MOD_SetInt(BoxVars(), IOBOX_C_DetachByDistance, 0);
  struct Case {
    i32 id;
    u32 track;
  } cases[] = {{105, IOBOX_C_ScriptedKey}, {107, IOBOX_C_InitKey}, {106, IOBOX_C_FallKey}, {111, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    AI_EvalFunc_OBJSetFather_C(box_, carrier);
    Send(box_, 213, 0);
    Frames(2);
    ASSERT_EQ(Track(2), Function(IOBOX_C_MoveKey));
    Send(box_, c.id, 0);
    Frames(1);
    EXPECT_EQ(Track(2), c.track ? Function(c.track) : nullptr);
  }
}

// A push moves a carried box on its carrier: after the hierarchy pass the
// box stands the step further, and follows the carrier from there.
TEST_F(IoBoxMotion, APushMovesABoxOnACarrier) {
  LoadMoving({{"mi_Dynamic", {0}}});
  Frames(1);
  OBJ_tdst_GameObject* carrier = Thing({0.0f, 0.0f, 0.0f});
  AI_EvalFunc_OBJSetFather_C(box_, carrier);
  const V start = Pos(box_);
  const V direction{1.0f, 0.0f, 0.0f};
  IO_Box_fn_StartPush(box_, &direction);
  const i32 frames = FramesUntil([&] {
    OBJ_UpdateWorldHierarchy(World());
    return Float(IOBOX_C_PushLinger) > 0.0f;
  });
  EXPECT_LT(frames, 1000);
  OBJ_UpdateWorldHierarchy(World());
  EXPECT_NEAR(Pos(box_).x, start.x + 0.3f, 1e-5f);
  Place(carrier, {1.0f, 0.0f, 0.0f});
  OBJ_UpdateWorldHierarchy(World());
  EXPECT_NEAR(Pos(box_).x, start.x + 1.3f, 1e-5f);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(box_), carrier);
}

// A carried box tells its targets once when it comes closer to the watched
// object than the distance (or, watching beyond, farther), then forgets it.
TEST_F(IoBoxMotion, ACarriedBoxTellsItsTargetsOnceAboutTheWatchedObject) {
  LoadMoving({{"mi_Dynamic", {0}}, {"mf_WatchDistance", {F(2.0f)}}});
  Frames(1);
  OBJ_tdst_GameObject* carrier = Thing();
  OBJ_tdst_GameObject* target = Thing();
  OBJ_tdst_GameObject* watched = Thing();
  MOD_SetObjectWord(BoxVars(), IOBOX_C_Targets + 4, plat::PtrToWord(target));
  AI_EvalFunc_OBJSetFather_C(box_, carrier);
  Send(box_, 213, 0);
  struct Case {
    i32 beyond;
    float at;
    bool told;
  } cases[] = {{0, 2.0f, false}, {0, 1.9f, true}, {1, 2.0f, false}, {1, 2.1f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.beyond) + " " + std::to_string(c.at));
    MOD_SetInt(BoxVars(), IOBOX_C_WatchBeyond, c.beyond);
    MOD_SetObjectWord(BoxVars(), IOBOX_C_WatchedObject, plat::PtrToWord(watched));
    Place(watched, {Pos(box_).x + c.at, Pos(box_).y, Pos(box_).z});
    Frames(2);
    ASSERT_EQ(Track(2), Function(IOBOX_C_MoveKey));
    const std::vector<AI_tdst_Message> got = Box(target);
    ASSERT_EQ(got.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(got[0].i_Id, 2);
      EXPECT_EQ(got[0].i_Type, 206);
    }
    EXPECT_EQ(MOD_GetObjectWord(BoxVars(), IOBOX_C_WatchedObject), c.told ? 0u : plat::PtrToWord(watched));
  }
}

// A tip over a ledge during a move, the free fall, a landing on an actor
// that pushes the actors away, then on the floor, and rest.
TEST_F(IoBoxMotion, SettleSwitchesAResistingBoxOffOrTipsAnOverhangingDynamicOne) {
  LoadMoving({{"mi_Dynamic", {1}}});
  OnALedge(0.4f);
  Frames(1);
  Send(box_, 213, 0);
  Frames(1);
  ASSERT_EQ(Track(2), Function(IOBOX_C_MoveKey));
  Send(box_, 103, 0);
  Frames(1);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Int(IOBOX_C_MoveState), 0);
  // Over the ledge's edge: the targets are told and the tip starts.
  OBJ_tdst_GameObject* target = Thing();
  MOD_SetObjectWord(BoxVars(), IOBOX_C_Targets + 4, plat::PtrToWord(target));
  MOD_SetInt(BoxVars(), IOBOX_C_Pushing, 1);
  OnTheLedge();
  IO_Box_fn_Settle(box_);
  EXPECT_EQ(Int(IOBOX_C_MoveState), 1);
  EXPECT_EQ(Int(IOBOX_C_Pushing), 0);
  EXPECT_EQ(Track(2), Function(IOBOX_C_TipKey));
  const std::vector<AI_tdst_Message> got = Box(target);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].i_Id, 2);
  EXPECT_EQ(got[0].i_Type, 206);
  // A box in motion is not settled again.
  NoReports();
  IO_Box_fn_Settle(box_);
  EXPECT_EQ(Track(2), Function(IOBOX_C_TipKey));
}

// Pushed over the edge of a ledge, a dynamic box tips: the library finds the
// edge, pushes the body over it and turns it; off the ledge it falls and
// keeps turning; on the floor it turns back onto its nearest face, lands
// once and comes to rest upright.
TEST_F(IoBoxMotion, ATippingBoxFallsLandsAndRests) {
  LoadMoving({{"mi_Dynamic", {1}}});
  OnALedge(0.4f);
  Frames(1);
  ASSERT_NE(Body(), nullptr);
  EXPECT_EQ(Body()->ul_Flags, 0x2u);  // sleeps when it settles
  EXPECT_GT(Body()->st_Inertia.I.x, 0.0f);
  OBJ_tdst_GameObject* target = Thing();
  MOD_SetObjectWord(BoxVars(), IOBOX_C_Targets + 4, plat::PtrToWord(target));
  OBJ_tdst_GameObject* floor = Thing();
  const V direction{1.0f, 0.0f, 0.0f};
  IO_Box_fn_StartPush(box_, &direction);
  // Pushed along while nothing is under the box.
  Frames(1);
  calls_.Clear();
  OnTheLedge();
  Frames(1);
  EXPECT_EQ(Int(IOBOX_C_MoveState), 1);
  EXPECT_EQ(Int(IOBOX_C_Pushing), 0);
  EXPECT_EQ(Track(2), Function(IOBOX_C_TipKey));
  EXPECT_EQ(calls_.Named("Tarvek_ReleaseGrabbedObject"), Strings{"Tarvek_ReleaseGrabbedObject " + W(heroObject_)});
  char rates[64];
  std::snprintf(rates, sizeof(rates), " %.9g %.9g", static_cast<double>(0.08f / kDt), static_cast<double>(1.7f / kDt));
  EXPECT_EQ(calls_.Named("AI_EvalFunc_COLOverhangs_C"), Strings{"AI_EvalFunc_COLOverhangs_C " + W(box_) + rates});
  ASSERT_EQ(Box(target).size(), 1u);
  // Pushed over the edge (+x) and turned about the edge's axis (+y).
  V speed;
  AI_EvalFunc_DYNGetSpeed_C(box_, &speed);
  EXPECT_FLOAT_EQ(speed.x, 0.08f / kDt);
  EXPECT_GT(Body()->st_Torque.y, 0.0f);
  // Still on the ledge and moving: it keeps tipping.
  PhysicsStep();
  Frames(1);
  EXPECT_EQ(Int(IOBOX_C_MoveState), 1);
  // Off the ledge: falling, turning over the edge.
  NoReports();
  Frames(1);
  EXPECT_EQ(Int(IOBOX_C_MoveState), 2);
  const V before = Pos(box_);
  for (i32 i = 0; i < 5; ++i) {
    PhysicsStep();
    Frames(1);
  }
  EXPECT_EQ(Int(IOBOX_C_MoveState), 2);
  EXPECT_LT(Pos(box_).z, before.z - 0.5f);
  EXPECT_GT(Pos(box_).x, before.x);
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(box_);
  EXPECT_GT(m->K.x, 0.1f);  // the top leans over the edge
  EXPECT_LT(m->K.z, 0.99f);
  // On an actor: the managed actors near the box are pushed away, the box
  // keeps falling.
  OBJ_tdst_GameObject* actor = Thing();
  AI_EvalFunc_OBJSetUserFlags_C(actor, 0x2, 0);
  const V below{Pos(box_).x, Pos(box_).y, Pos(box_).z - 0.5f};
  Report(64, actor, {0, 0, 1}, nullptr, below);
  calls_.Clear();
  Frames(2);
  EXPECT_EQ(calls_.Named("Actor_Manager_fn_Repulse_At").size(), 2u);
  EXPECT_EQ(calls_.Named("Actor_Manager_fn_Repulse_At")[0].rfind(
                "Actor_Manager_fn_Repulse_At " + W(registry_) + " " + W(heroObject_), 0),
            0u);
  EXPECT_EQ(Track(2), Function(IOBOX_C_TipKey));
  // On the floor: settled on the ground, then the landing.
  NoReports();
  Report(64, floor, {0, 0, 1}, nullptr, below);
  calls_.Clear();
  Frames(1);
  EXPECT_EQ(calls_.Named("AI_EvalFunc_DYNSettleOnGround_C").size(), 1u);
  EXPECT_EQ(Track(2), Function(IOBOX_C_FallKey));
  EXPECT_EQ(Body()->ul_Flags & 0x1u, 0x1u);  // turning back onto a face
  const float z = Pos(box_).z;
  i32 frames = 0;
  while (Track(2) == Function(IOBOX_C_FallKey) && frames < 100) {
    PhysicsStep(&z);
    Frames(1);
    ++frames;
  }
  EXPECT_LT(frames, 100);
  EXPECT_EQ(calls_.Named("AI_EvalFunc_SNDPlay_C").size(), 1u);
  // Landed and settling (state 3) is a state the fall expects.
  EXPECT_TRUE(calls_.Named("AIC_ReportError").empty());
  // At rest, standing upright, the move over.
  EXPECT_EQ(Int(IOBOX_C_MoveState), 0);
  EXPECT_EQ(Track(2), nullptr);
  m = OBJ_pst_GetAbsoluteMatrix(box_);
  EXPECT_EQ(m->K.x, 0.0f);
  EXPECT_EQ(m->K.y, 0.0f);
  EXPECT_EQ(m->K.z, 1.0f);
  V turn;
  AI_EvalFunc_DYNGetTurn_C(box_, &turn);
  EXPECT_EQ(turn.x == 0.0f && turn.y == 0.0f && turn.z == 0.0f, true);
  EXPECT_EQ(Body()->ul_Flags & 0x1u, 0u);
}

// The landing: every box plays its sound; a dynamic box raises four dust
// puffs around the bottom of its zone 0, or on a surface with flag 0x10 a
// splash copy with its vectors doubled.
TEST_F(IoBoxMotion, ALandingSoundsForEveryBoxAndOnlyADynamicBoxRaisesDust) {
  struct Case {
    i32 dynamic;
    u32 surface;
    size_t puffs, splashes;
  } cases[] = {{0, 0, 0, 0}, {0, 0x10, 0, 0}, {1, 0, 4, 0}, {1, 0x10, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dynamic) + " " + std::to_string(c.surface));
    LoadMoving({{"mi_Dynamic", {U(c.dynamic)}}});
    const V at{2.0f, 3.0f, 4.0f};
    Place(box_, at);
    AI_EvalFunc_COLSetZDEMatrixPos_C(box_, &at);
    Frames(1);
    ASSERT_TRUE(AI_EvalFunc_COLZDEExists_C(box_, 0));
    MOD_SetInt(BoxVars(), IOBOX_C_MoveState, 2);
    Instance()->apst_Tracks[2] = Function(IOBOX_C_FallKey);
    // Falling: nothing until the ground is met.
    NoReports();
    calls_.Clear();
    Frames(2);
    EXPECT_EQ(Int(IOBOX_C_MoveState), 2);
    // Settled on the ground at every falling frame.
    EXPECT_EQ(calls_.Named("AI_EvalFunc_DYNSettleOnGround_C").size(), 2u);
    Report(64, Thing(), {0, 0, 1}, Surface(c.surface));
    plat::SRand(7);
    Frames(1);
    EXPECT_EQ(calls_.Named("AI_EvalFunc_SNDPlay_C"),
              Strings{"AI_EvalFunc_SNDPlay_C " + W(box_) + " 2 " +
                      std::to_string(MOD_ResolveSound(IOBOX_C_LandingSound))});
    const Strings puffs = calls_.Named("Global_fn_GenerateEnvironmentParticles");
    ASSERT_EQ(puffs.size(), c.puffs);
    V centre{0, 0, 0};
    if (c.dynamic) AI_EvalFunc_COLZDEGetCenter_C(box_, 0, &centre);
    const float bottom = centre.z - AI_EvalFunc_COLZDEGetSize_C(box_, 0);
    // The puffs' offsets are drawn x then y, each in [-1.2, 1.2].
    plat::SRand(7);
    for (const std::string& p : puffs) {
      const float dx = AI_EvalFunc_MATHRandFloat_C(-1.2f, 1.2f);
      const float dy = AI_EvalFunc_MATHRandFloat_C(-1.2f, 1.2f);
      float x = 0, y = 0, z = 0, nx = 0, ny = 0, nz = 0;
      unsigned global = 0;
      ASSERT_EQ(std::sscanf(p.c_str(), "Global_fn_GenerateEnvironmentParticles %u 0 1 %g %g %g %g %g %g", &global, &x,
                            &y, &z, &nx, &ny, &nz),
                7);
      EXPECT_EQ(nx, 0.0f);
      EXPECT_EQ(ny, 0.0f);
      EXPECT_EQ(nz, -1.0f);
      EXPECT_EQ(global, plat::PtrToWord(global_));
      EXPECT_EQ(x, centre.x + dx);
      EXPECT_EQ(y, centre.y + dy);
      EXPECT_EQ(z, bottom);
    }
    EXPECT_EQ(calls_.Named("TimedQueue_ScaleVectors").size(), c.splashes);
    if (c.splashes) {
      const std::string scale = calls_.Named("TimedQueue_ScaleVectors")[0];
      EXPECT_EQ(scale.substr(scale.rfind(' ') + 1), "2");
    }
    // Landed and at rest (nothing moves): the move is over.
    EXPECT_EQ(Int(IOBOX_C_MoveState), 0);
    EXPECT_EQ(Track(2), nullptr);
    NoReports();
    emitters_.Clear();
  }
}

}  // namespace

}  // namespace io_box_test
