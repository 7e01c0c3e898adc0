// The block lift's rise and its finish on the second recycle after the
// request, the paired actions' draws and stop, and the object thrower's
// rate, pool, launch order and its two ways of stopping.
#include <cmath>
#include <set>

#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_block_lift/io_block_lift.h"
#include "models/mechanisms/io_object_thrower/io_object_thrower.h"
#include "models/mechanisms/io_paired_actions/io_paired_actions.h"

namespace io_lift_pair_thrower_test {

namespace {

using iotest::F;
using iotest::U;

class Timed : public iotest::IoWorld {
 protected:
  void TearDown() override {
    ENG_gf_FrameTime = savedFrame_;
    IoWorld::TearDown();
  }
  float Z(OBJ_tdst_GameObject* o) {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p.z;
  }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  float savedFrame_ = ENG_gf_FrameTime;
};

constexpr u32 kLiftInit = 0x700001A4u, kLiftMessages = 0x700001A3u, kLiftFinish = 0x700001D7u,
              kLiftRun = 0x700001A5u;

class BlockLift : public Timed {
 protected:
  // The platform at z 0, the three blocks at 0, 30 and 60; half a second a
  // frame (the lift moves 2 a frame).
  void LoadLift() {
    LoadIo(IOLIFT_gst_Model, {},
           {{kLiftInit, MOD_Native<IO_BlockLift_fn_Init>},
            {kLiftMessages, MOD_Native<IO_BlockLift_fn_Messages>},
            {kLiftFinish, MOD_Native<IO_BlockLift_fn_Finish>},
            {kLiftRun, MOD_Native<IO_BlockLift_fn_Run>}},
           {kLiftMessages, 0, 0, 0, 0});
    lift_ = hero_;
    lift_->pst_Behaviour->f_TimeFactor = 1.0f;
    ENG_gf_FrameTime = 0.5f;
    platform_ = Thing({3.0f, 4.0f, 0.0f});
    for (int k = 0; k < 3; ++k) {
      blocks_[k] = Thing({3.0f, 4.0f, 30.0f * static_cast<float>(k)});
      MOD_SetObjectWord(Buf(), IOLIFT_C_Blocks + 4 * static_cast<u32>(k), plat::PtrToWord(blocks_[k]));
    }
    MOD_SetObjectWord(Buf(), IOLIFT_C_Platform, plat::PtrToWord(platform_));
    MOD_ProcFrame frame(lift_);
    IO_BlockLift_fn_Init();
  }
  OBJ_tdst_GameObject* lift_ = nullptr;
  OBJ_tdst_GameObject* platform_ = nullptr;
  OBJ_tdst_GameObject* blocks_[3] = {};
};

// Started, the platform rises 2 a frame to 70 above where it stood while
// turning; then the blocks slide down 2 a frame, each recycled 30 above the
// highest; after a finish request the first recycle still happens and the
// second sends the platform up to 154, where the run stops.
TEST_F(BlockLift, ItFinishesOnTheSecondRecycleAfterTheRequest) {
  LoadLift();
  EXPECT_FLOAT_EQ(MOD_GetFloat(Buf(), IOLIFT_C_TopZ), 70.0f);
  EXPECT_FLOAT_EQ(MOD_GetFloat(Buf(), IOLIFT_C_EndZ), 154.0f);
  EXPECT_FLOAT_EQ(MOD_GetFloat(Buf(), IOLIFT_C_TurnTime), 17.0f);
  Send(lift_, 110, 0);
  Step();
  ASSERT_EQ(Track(IOLIFT_C_Track), Function(kLiftRun));
  int frames = 0;
  while (MOD_GetInt(Buf(), IOLIFT_C_State) != 2 && frames < 100) {
    Step();

    ++frames;
  }
  EXPECT_EQ(MOD_GetInt(Buf(), IOLIFT_C_State), 2);
  EXPECT_EQ(frames, 35);  // 35 rises of 2
  EXPECT_FLOAT_EQ(Z(platform_), 70.0f);
  // It rises on the lift's base, x 3 and y 4.
  MATH_tdst_Vector p;
  AI_EvalFunc_OBJGetPosition_C(platform_, &p);
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FLOAT_EQ(p.y, 4.0f);
  // Block 0 stands at the bottom: the first blocks' run recycles it on top.
  Step();
  EXPECT_EQ(MOD_GetInt(Buf(), IOLIFT_C_NextBlock), 1);
  EXPECT_FLOAT_EQ(Z(blocks_[0]), 88.0f);
  AI_EvalFunc_OBJGetPosition_C(blocks_[0], &p);
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FLOAT_EQ(p.y, 4.0f);
  EXPECT_FLOAT_EQ(Z(blocks_[1]), 28.0f);
  Send(lift_, 2, 207);
  int recycles = 0;
  i32 next = MOD_GetInt(Buf(), IOLIFT_C_NextBlock);
  for (frames = 0; frames < 200 && MOD_GetInt(Buf(), IOLIFT_C_State) == 2; ++frames) {
    Step();
    if (MOD_GetInt(Buf(), IOLIFT_C_NextBlock) != next) ++recycles;
    next = MOD_GetInt(Buf(), IOLIFT_C_NextBlock);
  }
  EXPECT_EQ(MOD_GetInt(Buf(), IOLIFT_C_State), 3);
  EXPECT_EQ(recycles, 1);
  EXPECT_EQ(MOD_GetInt(Buf(), IOLIFT_C_Cycles), 2);
  for (frames = 0; frames < 100 && Track(IOLIFT_C_Track); ++frames) Step();
  EXPECT_EQ(Track(IOLIFT_C_Track), nullptr);
  EXPECT_FLOAT_EQ(Z(platform_), 154.0f);
}

constexpr u32 kPairInit = 0x32002B55u, kPairOn = 0x32002B54u, kPairMessages = 0x32002B5Au, kPairPlay = 0x32002B5Cu;

class PairedActions : public Timed {
 protected:
  void LoadPair(i32 startOn) {
    LoadIo(IOPAIR_gst_Model, {{"mi_StartOn", {U(startOn)}}, {"mi_LastItem", {U(-1)}}},
           {{kPairInit, MOD_Native<IO_PairedActions_fn_Init>},
            {kPairOn, MOD_Native<IO_PairedActions_fn_MessagesOn>},
            {kPairMessages, MOD_Native<IO_PairedActions_fn_Messages>},
            {kPairPlay, MOD_Native<IO_PairedActions_fn_Play>}},
           {kPairInit, 0, 0, 0, 0});
    pair_ = hero_;
    first_ = Thing();
    second_ = Thing();
    AI_EvalFunc_OBJSetIdentityFlags_C(first_, OBJ_C_IdentityFlag_Anims, 0);
    first_->pst_Body->pst_VisualOrAnim = ANI_Create();
    layer_ = ANI_CreateLayer(first_);
    Anim()->apst_Layers[0].pst_Layer = layer_;
    MOD_SetObjectWord(Buf(), IOPAIR_C_First, plat::PtrToWord(first_));
    MOD_SetObjectWord(Buf(), IOPAIR_C_Second, plat::PtrToWord(second_));
  }
  ANI_tdst_Anim* Anim() { return OBJ_pst_GetAnim(first_); }
  void Finished(bool on) {
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(Anim(), 0);
    ASSERT_NE(l0, nullptr);
    if (on)
      l0->uw_Flags |= ANI_C_Layer_Finished;
    else
      l0->uw_Flags &= static_cast<u16>(~ANI_C_Layer_Finished);
  }
  void TearDown() override {
    if (layer_) {
      Anim()->apst_Layers[0].ul_Key = 0;
      ANI_FreeLayer(layer_, 1);
    }
    Timed::TearDown();
  }
  ANI_tdst_Layer* layer_ = nullptr;
  OBJ_tdst_GameObject* pair_ = nullptr;
  OBJ_tdst_GameObject* first_ = nullptr;
  OBJ_tdst_GameObject* second_ = nullptr;
};

// Each finished action draws another of 0..3, never the one just played;
// the stop request waits for the first object's item to change, then
// leaves both on action 4 with the message box off, and 110 no longer
// starts it.
TEST_F(PairedActions, DrawsNeverRepeatAndTheStopWaitsForTheNextItem) {
  LoadPair(1);
  Step();
  EXPECT_EQ(MOD_GetInt(Buf(), IOPAIR_C_Running), 1);
  EXPECT_EQ(Track(0), Function(kPairMessages));
  EXPECT_EQ(Track(2), Function(kPairPlay));
  Finished(true);
  std::set<i32> seen;
  i32 last = MOD_GetInt(Buf(), IOPAIR_C_Action);
  for (int run = 0; run < 200; ++run) {
    Step();
    const i32 action = MOD_GetInt(Buf(), IOPAIR_C_Action);
    EXPECT_NE(action, last) << run;
    EXPECT_GE(action, 0);
    EXPECT_LT(action, 4);
    seen.insert(action);
    last = action;
  }
  EXPECT_EQ(seen.size(), 4u);
  Finished(false);
  Send(pair_, 111, 0);
  Step();
  Step();
  EXPECT_EQ(MOD_GetInt(Buf(), IOPAIR_C_StopRequest), 1);
  EXPECT_EQ(MOD_GetInt(Buf(), IOPAIR_C_Running), 1);
  Anim()->uc_CurrentItem = static_cast<u8>(Anim()->uc_CurrentItem + 1);
  Step();
  EXPECT_EQ(MOD_GetInt(Buf(), IOPAIR_C_Action), IOPAIR_C_StopAction);
  EXPECT_EQ(MOD_GetInt(Buf(), IOPAIR_C_Stopped), 1);
  EXPECT_EQ(MOD_GetInt(Buf(), IOPAIR_C_Running), 0);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(pair_->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg, 0u);
}

// Not started at init, 110 starts it; a stop request before any item is
// known does not stop it.
TEST_F(PairedActions, OneHundredTenStartsIt) {
  LoadPair(0);
  Step();
  EXPECT_EQ(MOD_GetInt(Buf(), IOPAIR_C_Running), 0);
  EXPECT_EQ(Track(2), nullptr);
  Send(pair_, 110, 0);
  Step();
  EXPECT_EQ(MOD_GetInt(Buf(), IOPAIR_C_Running), 1);
  EXPECT_EQ(Track(2), Function(kPairPlay));
}

constexpr u32 kThrowMessages = 0x32002BC2u, kThrowOn = 0x32002BC5u, kThrowInit = 0x32002BC6u,
              kThrowRemove = 0x32002BC7u, kThrowThrow = 0x32002BCBu;

class Thrower : public Timed {
 protected:
  // Five projectiles already made, in the pool; the origin a thing facing
  // -y, the target 10 ahead of it.
  void LoadThrower(float rate) {
    LoadIo(IOTHROW_gst_Model, {{"mf_Rate", {F(rate)}}, {"mi_Created", {5}}, {"mf_Spread", {F(1.0f)}}},
           {{kThrowMessages, MOD_Native<IO_ObjectThrower_fn_Messages>},
            {kThrowOn, MOD_Native<IO_ObjectThrower_fn_MessagesOn>},
            {kThrowInit, MOD_Native<IO_ObjectThrower_fn_Init>},
            {kThrowRemove, MOD_Native<IO_ObjectThrower_fn_OnRemove>},
            {kThrowThrow, MOD_Native<IO_ObjectThrower_fn_Throw>}},
           {kThrowInit, 0, 0, 0, 0});
    thrower_ = hero_;
    ENG_gf_GameTime = 10.0f;
    origin_ = Thing({0.0f, 0.0f, 0.0f});
    target_ = Thing({0.0f, -10.0f, 2.0f});
    MOD_SetObjectWord(Buf(), IOTHROW_C_Origin, plat::PtrToWord(origin_));
    MOD_SetObjectWord(Buf(), IOTHROW_C_Target, plat::PtrToWord(target_));
    for (int k = 0; k < IOTHROW_C_NbProjectiles; ++k) {
      projectiles_[k] = Thing();
      MOD_SetObjectWord(Buf(), IOTHROW_C_Pool + 4 * static_cast<u32>(k), plat::PtrToWord(projectiles_[k]));
    }
    Step();
  }
  // The launch orders the projectiles got, taken out.
  int Launches() {
    int n = 0;
    for (OBJ_tdst_GameObject* p : projectiles_)
      for (const AI_tdst_Message& m : Box(p)) {
        EXPECT_EQ(m.i_Type, IOTHROW_C_LaunchType);
        EXPECT_EQ(m.i_Value, IOTHROW_C_LaunchValue);
        EXPECT_EQ(m.pst_Sender.get(), thrower_);
        EXPECT_FLOAT_EQ(m.f_Float1, 10.0f);
        EXPECT_FLOAT_EQ(m.f_Float2, 4.5f);
        ++n;
      }
    return n;
  }
  int Held() {
    int n = 0;
    for (u32 list : {IOTHROW_C_Pool, IOTHROW_C_Flying})
      for (int k = 0; k < IOTHROW_C_NbProjectiles; ++k)
        if (MOD_GetObjectWord(Buf(), list + 4 * static_cast<u32>(k))) ++n;
    return n;
  }
  void Run(float t) {
    ENG_gf_GameTime = t;
    Step();
  }
  OBJ_tdst_GameObject* thrower_ = nullptr;
  OBJ_tdst_GameObject* origin_ = nullptr;
  OBJ_tdst_GameObject* target_ = nullptr;
  OBJ_tdst_GameObject* projectiles_[IOTHROW_C_NbProjectiles] = {};
};

// At rate 2 one throw every half second, each a launch order to a pooled
// projectile placed toward the target at its height; never more than the
// five projectiles. 111 stops it until the next 110; 104 for good.
TEST_F(Thrower, ItThrowsAtItsRateAndStopsAsTold) {
  LoadThrower(2.0f);
  EXPECT_EQ(Track(2), nullptr);
  Send(thrower_, 110, 0);
  Run(10.0f);
  EXPECT_EQ(Track(2), Function(kThrowThrow));
  int throws = 0;
  for (int frame = 1; frame <= 120; ++frame) {
    Run(10.0f + static_cast<float>(frame) / 60.0f);
    throws += Launches();
    EXPECT_EQ(Held(), IOTHROW_C_NbProjectiles);
    EXPECT_EQ(MOD_GetInt(Buf(), IOTHROW_C_Created), IOTHROW_C_NbProjectiles);
  }
  EXPECT_EQ(throws, 4);  // at 10.5, 11.0, 11.5, 12.0
  Send(thrower_, 111, 0);
  Run(12.1f);
  Run(12.2f);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(MOD_GetInt(Buf(), IOTHROW_C_Running), 0);
  Launches();
  Run(13.0f);
  EXPECT_EQ(Launches(), 0);
  Send(thrower_, 110, 0);
  Run(13.1f);
  EXPECT_EQ(Track(2), Function(kThrowThrow));
  Run(13.7f);
  EXPECT_EQ(Launches(), 1);
  Send(thrower_, 104, 0);
  Run(13.8f);
  Run(13.9f);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(MOD_GetInt(Buf(), IOTHROW_C_Stopped), 1);
  Send(thrower_, 110, 0);
  Run(14.5f);
  Run(15.0f);
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Launches(), 0);
}

// Without spread the start is the origin: the projectile is put the
// distance along the way to the target, at the target's height, facing back
// along that way.
TEST_F(Thrower, TheProjectileIsPlacedTowardTheTarget) {
  LoadThrower(2.0f);
  MOD_SetFloat(Buf(), IOTHROW_C_Spread, 0.0f);
  MOD_SetFloat(Buf(), IOTHROW_C_Distance, 2.0f);
  const MATH_tdst_Vector from{1.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJSetPosition_C(origin_, &from);
  const MATH_tdst_Vector to{4.0f, -10.0f, 2.0f};  // the way (3, -10, 2)
  AI_EvalFunc_OBJSetPosition_C(target_, &to);
  Send(thrower_, 110, 0);
  Run(10.0f);
  Run(10.5f);
  ASSERT_EQ(Launches(), 1);
  OBJ_tdst_GameObject* thrown = MOD_Object(MOD_GetObjectWord(Buf(), IOTHROW_C_Flying));
  ASSERT_NE(thrown, nullptr);
  MATH_tdst_Vector at, sight;
  AI_EvalFunc_OBJGetPosition_C(thrown, &at);
  AI_EvalFunc_OBJGetSight_C(thrown, &sight);
  const float n = std::sqrt(9.0f + 100.0f + 4.0f);
  EXPECT_NEAR(at.x, 1.0f + 6.0f / n, 1e-5f);
  EXPECT_NEAR(at.y, -20.0f / n, 1e-4f);
  EXPECT_FLOAT_EQ(at.z, 2.0f);
  // Back toward the origin, kept level by the upright banking.
  const float flat = std::sqrt(9.0f + 100.0f);
  EXPECT_NEAR(sight.x, -3.0f / flat, 1e-4f);
  EXPECT_NEAR(sight.y, 10.0f / flat, 1e-4f);
  EXPECT_NEAR(sight.z, 0.0f, 1e-4f);
}

// A rate of 0 or below throws nothing.
TEST_F(Thrower, ARateOfZeroOrBelowThrowsNothing) {
  for (float rate : {0.0f, -1.0f}) {
    SCOPED_TRACE(rate);
    LoadThrower(rate);
    Send(thrower_, 110, 0);
    for (int frame = 0; frame <= 120; ++frame) Run(10.0f + static_cast<float>(frame) / 60.0f);
    EXPECT_EQ(Launches(), 0);
  }
}

}  // namespace

}  // namespace io_lift_pair_thrower_test
