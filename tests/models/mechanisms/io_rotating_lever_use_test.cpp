// Taking hold of a lever, turning it and letting it go: the use notice to the
// targets (at once, after the use delay, or not at all), quarter turns, the
// limits with their sounds and notices, the start of a turn, the turn message
// to the receivers and the lever's facing.
#include <cmath>

#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "engine/eng/eng.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/mechanisms/io_target_list/io_target_list.h"

namespace io_rotating_lever_use_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using iotest::W;

constexpr u32 kDelayedSend = 0x70005DB1u, kTurning = 0x33000B5Bu;

class LeverUse : public iotest::IoWorld {
 protected:
  // A lever with three targets (delays 0, 0.5 and 1 s) and two receivers of
  // the turn message; its own routines do not run.
  void LoadLever(std::map<std::string, std::vector<u32>> initial = {}) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(-1)});
    initial.try_emplace("mi_SendMessages", std::vector<u32>{1});
    initial.try_emplace("mi_HubKey", std::vector<u32>{U(-1)});
    initial.try_emplace("mi_OffKey", std::vector<u32>{U(-1)});
    initial.try_emplace("mi_CountB", std::vector<u32>{3});
    initial.try_emplace("mi_CountA", std::vector<u32>{2});
    initial.try_emplace("mi_SoundStop", std::vector<u32>{smalltest::kSoundA});
    initial.try_emplace("mi_SoundReachUpper", std::vector<u32>{smalltest::kSoundB});
    initial.try_emplace("mi_SoundLeaveUpper", std::vector<u32>{smalltest::kSoundC});
    initial.try_emplace("mi_SoundReachLower", std::vector<u32>{smalltest::kSoundD});
    initial.try_emplace("mi_SoundLeaveLower", std::vector<u32>{smalltest::kSoundE});
    LoadIo(IOLEVER_gst_Model, initial,
           {{kDelayedSend, MOD_Native<IO_TargetList_fn_DelayedSend>}, {kTurning, MOD_Native<IO_TargetList_fn_SwitchOff>}},
           {0, 0, 0, 0, 0});
    lever_ = hero_;
    const float delays[] = {0.0f, 0.5f, 1.0f};
    for (i32 k = 0; k < 3; ++k) {
      targets_[k] = Thing();
      MOD_SetObjectWord(Buf(), At(IOTARGET_C_Targets, k), plat::PtrToWord(targets_[k]));
      MOD_SetFloat(Buf(), At(IOTARGET_C_Delays, k), delays[k]);
      MOD_SetInt(Buf(), At(IOTARGET_C_ActionsState0, k), 1);
      MOD_SetInt(Buf(), At(IOTARGET_C_ActionsState1, k), 2);
      MOD_SetInt(Buf(), At(IOTARGET_C_ActionsState2, k), 2);
    }
    for (i32 k = 0; k < 2; ++k) {
      receivers_[k] = Thing();
      MOD_SetObjectWord(Buf(), IOLEVER_C_ListA + 4 * static_cast<u32>(k), plat::PtrToWord(receivers_[k]));
    }
    const MATH_tdst_Vector base{0.0f, -1.0f, 0.0f};
    MOD_SetVector(Buf(), IOLEVER_C_BaseSight, &base);
    sound_.reset();
    StartSound();
  }
  i32 Flags() { return MOD_GetInt(Buf(), IOLEVER_C_Flags); }
  void SetFlags(i32 f) { MOD_SetInt(Buf(), IOLEVER_C_Flags, f); }
  float Angle() { return MOD_GetFloat(Buf(), IOLEVER_C_Angle); }
  void Limits(float upper, float lower) {
    MOD_SetFloat(Buf(), IOLEVER_C_LimitA, upper);
    MOD_SetFloat(Buf(), IOLEVER_C_LimitB, lower);
  }
  float Rotate(float delta, i32 notify = 0) {
    float left = 99.0f;
    IO_RotatingLever_Rotate(lever_, &left, delta, notify);
    return left;
  }
  // "target id type value float1 delay" for target k.
  std::string Msg(i32 k, i32 type, const char* value, const char* delay) {
    return W(targets_[k]) + " 2 " + std::to_string(type) + " 0 " + value + " " + delay;
  }
  Strings Uses(i32 type) { return {Msg(0, type, "0", "0"), Msg(1, type, "0", "0.5"), Msg(2, type, "0", "1")}; }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }

  OBJ_tdst_GameObject* lever_ = nullptr;
  OBJ_tdst_GameObject* targets_[3] = {};
  OBJ_tdst_GameObject* receivers_[2] = {};
};

// Taking hold: the lever is claimed once; with the notice on, each target
// gets 260 after its own delay, at once or from track 3 when the use delay
// has passed; with it off nobody is told.
TEST_F(LeverUse, TakingHoldClaimsOnceAndTellsTheTargets) {
  struct Case {
    i32 notify;
    float delay;
    bool atOnce;
  } cases[] = {{1, 0.0f, true}, {1, -1.0f, true}, {1, 2.5f, false}, {0, 0.0f, false}, {0, 2.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.notify << " " << c.delay);
    LoadLever({{"mi_NotifyUse", {U(c.notify)}}, {"mf_UseDelay", {F(c.delay)}}});
    ENG_gf_GameTime = 10.0f;
    SetFlags(0x2 | 0x8);
    i32 out = 99;
    IO_RotatingLever_TryUse(lever_, &out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(Flags(), 0x1 | 0x8);
    EXPECT_EQ(Delayed(), c.atOnce ? Uses(260) : Strings{});
    const bool waits = c.notify && c.delay > 0.0f;
    EXPECT_EQ(Track(3), waits ? Function(kDelayedSend) : nullptr);
    if (waits) EXPECT_EQ(MOD_GetFloat(Buf(), IOLEVER_C_UseStart), 10.0f);
    // A second hold while in use changes nothing.
    out = 99;
    IO_RotatingLever_TryUse(lever_, &out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Flags(), 0x1 | 0x8);
    EXPECT_EQ(Delayed(), Strings{});
    if (!waits) continue;
    // Track 3 waits the use delay of game time, then sends and ends.
    ENG_gf_GameTime = 12.49f;
    Step();
    EXPECT_EQ(Delayed(), Strings{});
    EXPECT_EQ(Track(3), Function(kDelayedSend));
    ENG_gf_GameTime = 12.5f;
    Step();
    EXPECT_EQ(Delayed(), Uses(260));
    EXPECT_EQ(Track(3), nullptr);
    Step();
    EXPECT_EQ(Delayed(), Strings{});
  }
}

// Letting go: a turning lever plays its stop sound and gives the release
// notice (the state-2 actions); the use ends; with the notice on, 261 goes
// out unless the use notice is still pending, which is dropped instead.
TEST_F(LeverUse, LettingGoEndsTheUseAndTellsTheTargets) {
  struct Case {
    i32 notify, flags;
    bool pending;
    Strings plays;
    i32 types;  // 207 release notice, 261 end of use, both
  } cases[] = {
      {1, 0x1, false, {}, 261},      {1, 0x1 | 0x2, false, {"1/0"}, 207 + 261},
      {1, 0x1, true, {}, 0},         {0, 0x1 | 0x2 | 0x10, false, {"1/0"}, 207},
      {0, 0x1, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.notify << " " << c.flags << " " << c.pending);
    LoadLever({{"mi_NotifyUse", {U(c.notify)}}});
    SetFlags(c.flags);
    if (c.pending) Instance()->apst_Tracks[3] = Function(kDelayedSend);
    i32 out = 99;
    IO_RotatingLever_Release(lever_, &out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(Flags(), c.flags & ~0x3);
    EXPECT_EQ(Track(3), nullptr);
    EXPECT_EQ(Played(), c.plays);
    Strings want;
    if (c.types == 207 || c.types == 207 + 261)
      want = {Msg(0, 207, "0", "0"), Msg(1, 207, "0", "0.5"), Msg(2, 207, "0", "1")};
    if (c.types == 261 || c.types == 207 + 261)
      for (const std::string& s : Uses(261)) want.push_back(s);
    EXPECT_EQ(Delayed(), want);
  }
}

// A slow lever turns in quarter turns: the stop is set when a turn starts; a
// delta past it stops the lever on it, plays the stop sound and answers
// delta less the overshoot.
TEST_F(LeverUse, QuarterTurnsStopExactlyOnTheStop) {
  struct Case {
    float angle, delta;
    i32 flags;
    float stop;  // preset, used while turning
    float left, after;
    i32 flagsAfter;
    Strings plays;
  } cases[] = {
      {0.0f, 2.0f, 0x1, 0.0f, 1.570796f, 1.570796f, 0x1 | 0x4, {"1/0"}},
      {0.0f, -2.0f, 0x1, 0.0f, -1.570796f, -1.570796f, 0x1 | 0x4, {"1/0"}},
      {0.5f, 0.5f, 0x1 | 0x4, 0.0f, 0.5f, 1.0f, 0x1 | 0x2, {}},     // a new turn clears the old stop
      {0.5f, 0.5f, 0x1 | 0x2, 0.8f, 0.3f, 0.8f, 0x1 | 0x2 | 0x4, {"1/0"}},  // the stop of the turn
      {0.5f, 0.2f, 0x1 | 0x2, 0.8f, 0.2f, 0.7f, 0x1 | 0x2, {}},
      {0.0f, 0.0f, 0x1, 0.0f, 0.0f, 0.0f, 0x1 | 0x2, {}},           // a zero delta turns forwards
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.delta << " " << c.flags);
    LoadLever({{"mi_TurnKind", {1}}, {"mf_Angle", {F(c.angle)}}, {"mi_Flags", {U(c.flags)}},
               {"mf_SavedAux", {F(c.stop)}}});
    EXPECT_NEAR(Rotate(c.delta), c.left, 1e-6f);
    EXPECT_NEAR(Angle(), c.after, 1e-6f);
    EXPECT_NEAR(MOD_GetFloat(Buf(), IOLEVER_C_Left), c.left, 1e-6f);
    EXPECT_EQ(Flags() & ~0x2, c.flagsAfter & ~0x2);
    EXPECT_EQ(Played(), c.plays);
  }
}

// From angle 0 a delta of 2.0 stops at the quarter turn and answers it.
TEST_F(LeverUse, QuarterTurnAnswersTheDeltaUsed) {
  LoadLever({{"mi_TurnKind", {1}}});
  EXPECT_FLOAT_EQ(Rotate(2.0f), 1.570796f);
  EXPECT_FLOAT_EQ(Angle(), 1.570796f);
  EXPECT_FLOAT_EQ(MOD_GetFloat(Buf(), IOLEVER_C_Left), 1.570796f);
  EXPECT_EQ(Flags(), 0x4);
}

// The limits: reaching one plays its sound and notifies once, clamps the
// angle and answers what was used; leaving it plays the leaving sound.
// Limits 0 and 0 are none.
TEST_F(LeverUse, LimitsSoundAndNotifyOncePerArrival) {
  LoadLever();
  Limits(1.0f, -0.5f);
  struct Step {
    float delta, left, angle;
    i32 flags;
    Strings plays;
    i32 notice;  // state of the limit notice, -1 none
  } steps[] = {
      {0.6f, 0.6f, 0.6f, 0x2, {}, -1},
      {0.6f, 0.4f, 1.0f, 0x2 | 0x8, {"2/0"}, 0},
      {0.1f, 0.0f, 1.0f, 0x2 | 0x8, {}, -1},      // once per arrival
      {-0.3f, -0.3f, 0.7f, 0x2, {"3/0"}, -1},     // leaving
      {-1.5f, -1.2f, -0.5f, 0x2 | 0x10, {"4/0"}, 1},
      {-0.5f, 0.0f, -0.5f, 0x2 | 0x10, {}, -1},
      {0.25f, 0.25f, -0.25f, 0x2, {"5/0"}, -1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.delta);
    EXPECT_NEAR(Rotate(s.delta), s.left, 1e-6f);
    EXPECT_NEAR(Angle(), s.angle, 1e-6f);
    EXPECT_EQ(Flags(), s.flags);
    EXPECT_EQ(Played(), s.plays);
    Strings want;
    // The notice carries the angle the turn reached before the clamp.
    const char* angle = s.notice == 0 ? "1.2" : "-0.8";
    if (s.notice >= 0)
      want = {Msg(0, s.notice == 0 ? 206 : 207, angle, "0"), Msg(1, s.notice == 0 ? 206 : 207, angle, "0.5"),
              Msg(2, s.notice == 0 ? 206 : 207, angle, "1")};
    EXPECT_EQ(Delayed(), want);
  }
  // A small upper limit alone still holds.
  Limits(0.05f, 0.0f);
  SetFlags(0x2);
  MOD_SetFloat(Buf(), IOLEVER_C_Angle, 0.0f);
  EXPECT_NEAR(Rotate(0.1f), 0.05f, 1e-6f);
  EXPECT_FLOAT_EQ(Angle(), 0.05f);
  EXPECT_EQ(Flags(), 0x2 | 0x8);
  Delayed();
  Played();
  // No limits: the angle runs free.
  MOD_SetFloat(Buf(), IOLEVER_C_Angle, -0.25f);
  Limits(0.0f, 0.0f);
  SetFlags(0x2);
  EXPECT_FLOAT_EQ(Rotate(5.0f), 5.0f);
  EXPECT_FLOAT_EQ(Angle(), 4.75f);
  EXPECT_EQ(Flags(), 0x2);
  EXPECT_EQ(Played(), Strings{});
}

// The blocking limit blocks the lever when reached; the other one does not.
TEST_F(LeverUse, TheBlockingLimitBlocks) {
  struct Case {
    i32 blocking;
    float delta;
    i32 flags;
  } cases[] = {{1, 2.0f, 0x2 | 0x8 | 0x20}, {1, -2.0f, 0x2 | 0x10}, {2, -2.0f, 0x2 | 0x10 | 0x20},
               {2, 2.0f, 0x2 | 0x8},       {0, 2.0f, 0x2 | 0x8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blocking << " " << c.delta);
    LoadLever({{"mi_BlockingLimit", {U(c.blocking)}}, {"mi_Flags", {0x2}}});
    Limits(1.0f, -1.0f);
    Rotate(c.delta);
    EXPECT_EQ(Flags(), c.flags);
  }
}

// A turn starts when the lever is neither stopped nor turning: the direction's
// sound, the turn notice while the list is enabled, track 2 turning.
TEST_F(LeverUse, ATurnStartsWithItsSoundNoticeAndRoutine) {
  struct Case {
    float delta;
    i32 flags, enabled;
    Strings plays, sent;
  } cases[] = {
      {0.1f, 0, 1, {"1/0"}, {"239"}},  {-0.1f, 0, 1, {"2/0"}, {"240"}}, {0.1f, 0, 0, {"1/0"}, {}},
      {0.1f, 0x2, 1, {}, {}},          {0.1f, 0x4, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delta << " " << c.flags << " " << c.enabled);
    LoadLever({{"mi_SwitchEnabled", {U(c.enabled)}}, {"mi_SoundForward", {smalltest::kSoundA}},
               {"mi_SoundBackward", {smalltest::kSoundB}}, {"mi_SoundStop", {0}}, {"mi_Flags", {U(c.flags)}}});
    Rotate(c.delta);
    EXPECT_EQ(Played(), c.plays);
    Strings want;
    for (const std::string& t : c.sent) {
      const i32 type = std::stoi(t);
      want = {Msg(0, type, "0", "0"), Msg(1, type, "0", "0.5"), Msg(2, type, "0", "1")};
    }
    EXPECT_EQ(Delayed(), want);
    const bool starts = c.flags == 0;
    EXPECT_EQ(Track(2), starts ? Function(kTurning) : nullptr);
    EXPECT_EQ(Flags(), starts ? 0x2 : c.flags);
  }
}

// The turn ends on the run after a frame with nothing left to turn (or at
// once when the turn reached its stop, flag 0x4): a turning lever plays its
// stop sound, the targets are told state 2 (207 after their delays), the
// turning flag clears and track 2 ends. A frame that turned only clears
// what was left.
TEST_F(LeverUse, TheTurnEndsWhenNothingIsLeftToTurn) {
  struct Case {
    float left;
    i32 flags;
    bool ends;
    Strings plays;
  } cases[] = {
      {0.1f, 0x2, false, {}},          {0.0f, 0x2, true, {"1/0"}},     {0.1f, 0x2 | 0x4, true, {"1/0"}},
      {-0.1f, 0x2 | 0x4, true, {"1/0"}}, {0.0f, 0x1, true, {}},         {0.1f, 0x4 | 0x8, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " " << c.flags);
    LoadLever();
    Step();
    {
      MOD_ProcFrame frame(lever_);
      AI_EvalFunc_AITrackChange_C(2, Function(kTurning));
    }
    SetFlags(c.flags);
    MOD_SetFloat(Buf(), IOLEVER_C_Left, c.left);
    Played();
    Step();
    EXPECT_EQ(MOD_GetFloat(Buf(), IOLEVER_C_Left), 0.0f);
    EXPECT_EQ(Played(), c.plays);
    const Strings told = {Msg(0, 207, "0", "0"), Msg(1, 207, "0", "0.5"), Msg(2, 207, "0", "1")};
    EXPECT_EQ(Delayed(), c.ends ? told : Strings{});
    EXPECT_EQ(Track(2), c.ends ? nullptr : Function(kTurning));
    EXPECT_EQ(Flags(), c.ends ? c.flags & ~0x2 : c.flags);
  }
  // Turned, then let be: the next run keeps turning, the one after ends.
  LoadLever();
  Rotate(0.1f);
  ASSERT_EQ(Track(2), Function(kTurning));
  Played();
  Delayed();
  Step();
  EXPECT_EQ(Track(2), Function(kTurning));
  EXPECT_EQ(Delayed(), Strings{});
  Step();
  EXPECT_EQ(Track(2), nullptr);
  EXPECT_EQ(Played(), Strings{"1/0"});
  // Each told the lever's angle.
  EXPECT_EQ(Delayed(), (Strings{Msg(0, 207, "0.1", "0"), Msg(1, 207, "0.1", "0.5"), Msg(2, 207, "0.1", "1")}));
  EXPECT_EQ(Flags() & 0x2, 0);
}

// With notify the receivers get message 213: in rate mode the rate factor
// times the delta used, else how far the lever stands from the upper limit
// (0 when the limits are equal).
TEST_F(LeverUse, TheTurnMessageGoesToEveryReceiver) {
  struct Case {
    i32 rate, notify, count;
    float upper, lower, delta;
    i32 type;
    float value;
  } cases[] = {
      {1, 1, 2, 1.0f, -1.0f, 0.5f, 3, 1.0f},   // factor 2 x 0.5
      {1, 1, 2, 1.0f, -1.0f, 1.5f, 3, 2.0f},   // only 1.0 used at the limit
      {0, 1, 2, 1.0f, -1.0f, 0.5f, 1, 0.25f},  // (1 - 0.5) / 2
      {0, 1, 2, 0.5f, 0.5f, 0.2f, 1, 0.0f},    // equal limits
      {0, 1, 2, 0.0f, 0.0f, 0.2f, 1, 0.0f},
      {1, 0, 2, 1.0f, -1.0f, 0.5f, 0, 0.0f},   // no notify
      {1, 1, 0, 1.0f, -1.0f, 0.5f, 0, 0.0f},   // no receivers
      {1, 1, 1, 1.0f, -1.0f, 0.5f, 3, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.notify << " " << c.count << " " << c.upper);
    LoadLever({{"mi_FreeTurn", {U(c.rate)}}, {"mf_RateFactor", {F(2.0f)}}, {"mi_CountA", {U(c.count)}}});
    Limits(c.upper, c.lower);
    Rotate(c.delta, c.notify);
    for (i32 k = 0; k < 2; ++k) {
      const std::vector<AI_tdst_Message> box = Box(receivers_[k]);
      if (c.type == 0 || k >= c.count) {
        EXPECT_TRUE(box.empty());
        continue;
      }
      ASSERT_EQ(box.size(), 1u);
      EXPECT_EQ(box[0].i_Id, 213);
      EXPECT_EQ(box[0].i_Type, c.type);
      EXPECT_EQ(box[0].pst_Sender.get(), lever_);
      EXPECT_FLOAT_EQ(box[0].f_Float1, c.value);
    }
  }
}

// The lever faces its rest sight turned by minus its angle.
TEST_F(LeverUse, TheLeverFacesItsRestSightTurnedByItsAngle) {
  LoadLever();
  for (float delta : {0.5f, 1.0f, -2.0f}) {
    SCOPED_TRACE(delta);
    Rotate(delta);
    MATH_tdst_Vector s;
    AI_EvalFunc_OBJGetSight_C(lever_, &s);
    const float a = Angle();
    EXPECT_NEAR(s.x, -std::sin(a), 1e-5f);
    EXPECT_NEAR(s.y, -std::cos(a), 1e-5f);
    EXPECT_NEAR(s.z, 0.0f, 1e-6f);
  }
}

}  // namespace

}  // namespace io_rotating_lever_use_test
