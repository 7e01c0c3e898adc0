// The small mechanisms: the layer fader's fade after its on message and the
// mirror follower's pairs.
#include <cmath>

#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/eng/eng.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_layer_fader/io_layer_fader.h"
#include "models/mechanisms/io_mirror_follower/io_mirror_follower.h"
#include "models/mechanisms/io_one_way_door/io_one_way_door.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"

namespace io_small_mechanisms_test {

namespace {

using iotest::F;
using iotest::U;

constexpr u32 kFaderInit = 0x330057F1u, kFaderRun = 0x330057EEu, kMirror = 0x330011F3u;

class LayerFader : public iotest::IoWorld {
 protected:
  void TearDown() override {
    ENG_gf_FrameTime = savedFrame_;
    IoWorld::TearDown();
  }
  float savedFrame_ = ENG_gf_FrameTime;
};

// Nothing moves before the on message; after it the fade loses 31 a second
// from 245 and stops at the first value below 40, about 6.6 s later. A fader
// without target starts no fade value.
TEST_F(LayerFader, TheFadeStopsAtTheFirstValueBelowForty) {
  LoadIo(IOFADER_gst_Model, {}, {{kFaderInit, MOD_Native<IO_LayerFader_fn_Init>},
                                 {kFaderRun, MOD_Native<IO_LayerFader_fn_Run>}},
         {kFaderInit, 0, 0, 0, 0});
  OBJ_tdst_GameObject* fader = hero_;
  fader->pst_Behaviour->f_TimeFactor = 1.0f;
  MOD_SetObjectWord(Buf(), IOFADER_C_Target, plat::PtrToWord(Thing()));
  ENG_gf_FrameTime = 1.0f / 60.0f;
  Step();
  EXPECT_FLOAT_EQ(MOD_GetFloat(Buf(), IOFADER_C_Alpha), 245.0f);
  for (int frame = 0; frame < 30; ++frame) Step();
  EXPECT_FLOAT_EQ(MOD_GetFloat(Buf(), IOFADER_C_Alpha), 245.0f);
  EXPECT_EQ(MOD_GetInt(Buf(), IOFADER_C_State), 0);
  Send(fader, 2, 206);
  {
    MOD_ProcFrame frame(fader);
    ASSERT_GT(AI_EvalFunc_TIMEGetDt_C(), 0.0f) << ENG_gf_FrameTime << " " << fader->pst_Behaviour->f_TimeFactor;
  }
  int frames = 0;
  float last = 245.0f;
  while (MOD_GetInt(Buf(), IOFADER_C_State) != 0 || frames == 0) {
    Step();
    ++frames;
    const float alpha = MOD_GetFloat(Buf(), IOFADER_C_Alpha);
    if (MOD_GetInt(Buf(), IOFADER_C_State) != 0) {
      EXPECT_GE(alpha, 40.0f) << frames;
    }
    EXPECT_LT(alpha, last);
    last = alpha;
    ASSERT_LT(frames, 10000);
  }
  EXPECT_LT(last, 40.0f);
  EXPECT_GT(last, 40.0f - 31.0f / 60.0f - 1e-3f);
  // 205 / 31 s at 60 frames a second.
  EXPECT_NEAR(static_cast<float>(frames) / 60.0f, 205.0f / 31.0f, 2.0f / 60.0f);
  for (int frame = 0; frame < 10; ++frame) Step();
  EXPECT_EQ(MOD_GetFloat(Buf(), IOFADER_C_Alpha), last);
}

class MirrorFollower : public iotest::IoWorld {};

// Every filled pair of both runs copies the source's place and sight into
// the target; a pair with an empty side is left alone.
TEST_F(MirrorFollower, TargetsTakeTheirSourcesPlaceAndSight) {
  LoadIo(IOMIRROR_gst_Model, {}, {{kMirror, MOD_Native<IO_MirrorFollower_fn_Update>}}, {kMirror, 0, 0, 0, 0});
  struct Pair {
    u32 source, target;
    bool sourceSet, targetSet;
  } pairs[] = {{IOMIRROR_C_Sources, IOMIRROR_C_Targets, true, true},
               {IOMIRROR_C_Sources + 36, IOMIRROR_C_Targets + 36, true, true},
               {IOMIRROR_C_MoreSources, IOMIRROR_C_MoreTargets, true, true},
               {IOMIRROR_C_MoreSources + 92, IOMIRROR_C_MoreTargets + 92, true, true},
               {IOMIRROR_C_Sources + 4, IOMIRROR_C_Targets + 4, false, true},
               {IOMIRROR_C_MoreSources + 4, IOMIRROR_C_MoreTargets + 4, true, false}};
  std::vector<OBJ_tdst_GameObject*> sources, targets;
  float x = 1.0f;
  for (const Pair& p : pairs) {
    OBJ_tdst_GameObject* s = p.sourceSet ? Thing({x, 2.0f * x, 3.0f}) : nullptr;
    OBJ_tdst_GameObject* t = p.targetSet ? Thing() : nullptr;
    if (s) {
      const MATH_tdst_Vector sight{std::cos(x), std::sin(x), 0.0f}, up{0.0f, 0.0f, 1.0f};
      AI_EvalFunc_OBJSetSightAndBanking_C(s, &sight, &up);
    }
    MOD_SetObjectWord(Buf(), p.source, plat::PtrToWord(s));
    MOD_SetObjectWord(Buf(), p.target, plat::PtrToWord(t));
    sources.push_back(s);
    targets.push_back(t);
    x += 1.0f;
  }
  Step();
  for (size_t i = 0; i < std::size(pairs); ++i) {
    SCOPED_TRACE(i);
    if (!targets[i]) continue;
    MATH_tdst_Vector at, sight;
    AI_EvalFunc_OBJGetPosition_C(targets[i], &at);
    AI_EvalFunc_OBJGetSight_C(targets[i], &sight);
    if (!sources[i]) {
      EXPECT_EQ(at.x, 0.0f);
      continue;
    }
    MATH_tdst_Vector want, wantSight;
    AI_EvalFunc_OBJGetPosition_C(sources[i], &want);
    AI_EvalFunc_OBJGetSight_C(sources[i], &wantSight);
    EXPECT_FLOAT_EQ(at.x, want.x);
    EXPECT_FLOAT_EQ(at.y, want.y);
    EXPECT_FLOAT_EQ(at.z, want.z);
    EXPECT_NEAR(sight.x, wantSight.x, 1e-5f);
    EXPECT_NEAR(sight.y, wantSight.y, 1e-5f);
  }
}

constexpr u32 kOneWayMessages = 0x3200258Au, kOneWayInit = 0x3200258Bu, kOneWayGrid = 0x3200258Cu,
              kOneWayOpen = 0x3200258Du, kOneWaySave = 0x3200289Au;
constexpr i32 kOneWayOwner = 0xA11;

class OneWayDoor : public iotest::IoWorld {
 protected:
  void LoadDoor() {
    LoadIo(IOONEWAY_gst_Model, {{"mk_owner", {U(kOneWayOwner)}}},
           {{kOneWayMessages, MOD_Native<IO_OneWayDoor_fn_Messages>},
            {kOneWayInit, MOD_Native<IO_OneWayDoor_fn_Init>},
            {kOneWayGrid, MOD_Native<IO_OneWayDoor_fn_GridBlock>},
            {kOneWayOpen, MOD_Native<IO_OneWayDoor_fn_Open>},
            {kOneWaySave, MOD_Native<IO_OneWayDoor_fn_Save>}},
           {0, 0, 0, 0, 0});
    door_ = hero_;
    blocker_ = modtest::HeroWorld::Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    MOD_SetObjectWord(Buf(), IOONEWAY_C_Blocker, plat::PtrToWord(blocker_));
    AI_EvalFunc_COLSetCobFlags_C(blocker_, 0, 255);
  }
  void Start() {
    MOD_ProcFrame frame(door_);
    IO_OneWayDoor_fn_Init();
    IO_OneWayDoor_fn_GridBlock();
  }
  void Store(i32 word) {
    MOD_ProcFrame frame(door_);
    if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(kOneWayOwner)))
      AI_EvalFunc_FACTAttach_C(static_cast<u32>(kOneWayOwner));
    AI_EvalFunc_FACTSetInteger_C(word);
  }
  i32 Saved() {
    MOD_ProcFrame frame(door_);
    if (AI_EvalFunc_FACTFind_C(static_cast<u32>(kOneWayOwner)) && AI_EvalFunc_FACTHas_C(0x20))
      return AI_EvalFunc_FACTGetInteger_C();
    return -1;
  }
  // The door's current action, as its kit would have set it.
  void Plays(i32 action) {
    AI_EvalFunc_OBJSetIdentityFlags_C(door_, OBJ_C_IdentityFlag_Anims, 0);
    if (!door_->pst_Body->pst_VisualOrAnim) door_->pst_Body->pst_VisualOrAnim = ANI_Create();
    OBJ_pst_GetAnim(door_)->uw_CurrentAction = static_cast<u16>(action);
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  OBJ_tdst_GameObject* door_ = nullptr;
  OBJ_tdst_GameObject* blocker_ = nullptr;
};

// Saved open, the door starts open: its blocker passable, and 110 or an on
// message no longer starts the opening.
TEST_F(OneWayDoor, ADoorSavedOpenStartsOpenAndIgnoresTheOpenMessage) {
  LoadDoor();
  Store(1);
  Start();
  EXPECT_EQ(MOD_GetInt(Buf(), IOONEWAY_C_Open), 1);
  EXPECT_EQ(AI_EvalFunc_COLGetCobFlags_C(blocker_), 0);
  EXPECT_EQ(Track(0), Function(kOneWayMessages));
  Send(door_, 110, 0);
  Send(door_, 2, 206);
  Step();
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(MOD_GetInt(Buf(), IOONEWAY_C_Opening), 0);
}

// With the grid in use, the rectangle it blocks is its box placed at the
// door, each corner on its own axis.
TEST_F(OneWayDoor, TheGridRectangleIsTheBoxAtTheDoor) {
  LoadDoor();
  MOD_SetInt(Buf(), IOONEWAY_C_UseGrid, 1);
  const MATH_tdst_Vector at{2.0f, -3.0f, 1.0f};
  AI_EvalFunc_OBJSetPosition_C(door_, &at);
  door_->pst_BV->st_Min = door_->pst_BV->st_BoxMin = MATH_tdst_Vector{-1.0f, -0.5f, 0.0f};
  door_->pst_BV->st_Max = door_->pst_BV->st_BoxMax = MATH_tdst_Vector{1.5f, 0.25f, 2.0f};
  Start();
  MATH_tdst_Vector lo, hi;
  MOD_GetVector(Buf(), IOONEWAY_C_GridMin, &lo);
  MOD_GetVector(Buf(), IOONEWAY_C_GridMax, &hi);
  EXPECT_EQ(lo.x, 1.0f);
  EXPECT_EQ(lo.y, -3.5f);
  EXPECT_EQ(lo.z, 1.0f);
  EXPECT_EQ(hi.x, 3.5f);
  EXPECT_EQ(hi.y, -2.75f);
  EXPECT_EQ(hi.z, 3.0f);
}

// Closed, its blocker holds; an open message starts the opening once, and
// once the open action plays the blocker becomes passable and the open
// state is what a save keeps.
TEST_F(OneWayDoor, ItOpensOnceAndKeepsItOpen) {
  LoadDoor();
  Start();
  EXPECT_EQ(MOD_GetInt(Buf(), IOONEWAY_C_Open), 0);
  EXPECT_EQ(AI_EvalFunc_COLGetCobFlags_C(blocker_), 255);
  Plays(IOONEWAY_C_ActionOpening);
  Send(door_, 110, 0);
  Step();
  EXPECT_EQ(MOD_GetInt(Buf(), IOONEWAY_C_Opening), 1);
  EXPECT_EQ(Track(2), Function(kOneWayOpen));
  EXPECT_EQ(AI_EvalFunc_COLGetCobFlags_C(blocker_), 255);
  Plays(IOONEWAY_C_ActionOpen);
  Step();
  EXPECT_EQ(MOD_GetInt(Buf(), IOONEWAY_C_Open), 1);
  EXPECT_EQ(AI_EvalFunc_COLGetCobFlags_C(blocker_), 0);
  EXPECT_EQ(Track(2), nullptr);
  Send(door_, 7, 1);
  Step();
  EXPECT_EQ(Saved(), 1);
  Send(door_, 110, 0);
  Step();
  EXPECT_EQ(Track(2), nullptr);
}

}  // namespace

}  // namespace io_small_mechanisms_test
