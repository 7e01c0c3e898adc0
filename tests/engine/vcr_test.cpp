// The time recorder: sampling while recording, the rewind's steps and end,
// pauses, the rings, and the recorded object states restored one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "ai/interp/ai_records.h"
#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "collision/dyn/dyn.h"
#include "engine/act/act.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "engine/eve/eve_state.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "platform/path.h"
#include "sound/sndi/sndi.h"
#include "support/temp_dir.h"

namespace vcr_test {

namespace {

constexpr i64 kFrame = 16667;  // 60 frames per second
constexpr u16 kPosition = 0x0100;
constexpr u16 kFather = 0x0001;

class Recorder : public ::testing::Test {
 protected:
  void SetUp() override {
    VCR_gpst_Recorder = VCR_Create();
    ENG_gll_TimeMicro = 1000000;
    ENG_gll_FrameMicro = kFrame;
    ENG_gf_FrameTime = kFrame * 1e-6f;
  }
  void TearDown() override {
    VCR_Destroy(VCR_gpst_Recorder);
    VCR_gpst_Recorder = nullptr;
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
  }
  OBJ_tdst_GameObject* Object(u16 custom, u32 identity = 0) {
    OBJ_tdst_GameObject* o =
        OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | identity);
    o->pst_Behaviour->uw_AIFlags = custom;
    objects_.push_back(o);
    return o;
  }
  // One recording frame: the clock moves, the object follows x = seconds.
  void RecordFrame(OBJ_tdst_GameObject* o) {
    ENG_gll_TimeMicro += kFrame;
    if (o) o->pst_Matrix->T.x = static_cast<float>(ENG_gll_TimeMicro) * 1e-6f;
    VCR_Update();
    if (VCR_gpst_Recorder->ll_LastSampleTime == ENG_gll_TimeMicro) sampleStarts_.insert(ENG_gll_TimeMicro);
  }
  VCR_tdst_Recorder* R() { return VCR_gpst_Recorder; }
  i32 Ring(u32 i) { return R()->pl_SampleRing.get()[i]; }
  // Sample lengths are kept in whole milliseconds: a rewound clock lands on
  // a sample start less the parts of milliseconds of the samples after it.
  bool AtSampleStart(i64 t) const {
    for (i64 s : sampleStarts_)
      if (t >= s && t - s < 1000 * static_cast<i64>(sampleStarts_.size())) return true;
    return false;
  }

  std::vector<OBJ_tdst_GameObject*> objects_;
  std::set<i64> sampleStarts_;
};

TEST_F(Recorder, TwoSecondsRewindInSeventeenMillisecondStepsToASampleStart) {
  OBJ_tdst_GameObject* o = Object(kPosition);
  o->pst_Matrix->T.x = 1.0f;
  VCR_AddObject(o);
  VCR_StartRecording();
  ASSERT_TRUE(VCR_IsRecording());
  sampleStarts_.insert(ENG_gll_TimeMicro);
  for (int i = 0; i < 120; ++i) RecordFrame(o);
  const i64 end = ENG_gll_TimeMicro;
  const i64 recorded = R()->ll_RecordedTime;
  EXPECT_NEAR(static_cast<double>(recorded), 2000000.0, 2.0 * kFrame);
  VCR_StartRewind();
  ASSERT_TRUE(VCR_IsRewinding());
  EXPECT_EQ(SNDI_gb_PlayAllowed, 0);  // no new sounds while rewinding
  int steps = 0;
  while (VCR_IsRewinding() && steps < 1000) {
    VCR_PlaybackStep();
    ++steps;
    if (VCR_IsRewinding()) {
      EXPECT_EQ(R()->ll_PlayStep, -17000);
    }
  }
  EXPECT_FALSE(VCR_IsRewinding());
  EXPECT_EQ(SNDI_gb_PlayAllowed, 1);
  // The engine clock went back to the start of a sample, about two seconds
  // before the end, and the object stands where it stood then.
  EXPECT_TRUE(AtSampleStart(ENG_gll_TimeMicro)) << ENG_gll_TimeMicro;
  EXPECT_LE(end - ENG_gll_TimeMicro, recorded + 500000);
  EXPECT_GE(end - ENG_gll_TimeMicro, recorded - 500000);
  // The whole recording was rewound: the object is back near its first
  // position sample (one frame after the start).
  EXPECT_NEAR(o->pst_Matrix->T.x, (1000000 + kFrame) * 1e-6f, 0.02f);
  EXPECT_TRUE(VCR_IsRecording());  // the rewind started from recording
}

TEST_F(Recorder, AnEntryOfFortyMillisecondsIsExhaustedAtTheFourthStep) {
  OBJ_tdst_GameObject* keep = Object(kPosition);
  OBJ_tdst_GameObject* late = Object(kPosition, OBJ_C_IdentityFlag_Generated);
  objects_.pop_back();  // removed by the rewind
  VCR_AddObject(keep);
  VCR_AddObject(late);
  VCR_StartRecording();
  for (int i = 0; i < 60; ++i) RecordFrame(keep);
  VCR_FindRecord(late)->ll_Remaining = 40000;
  VCR_StartRewind();
  const i64 expected[] = {23000, 6000, 0};
  for (i64 left : expected) {
    VCR_PlaybackStep();
    ASSERT_NE(VCR_FindRecord(late), nullptr);
    EXPECT_EQ(VCR_FindRecord(late)->ll_Remaining, left);
  }
  VCR_PlaybackStep();
  EXPECT_EQ(VCR_FindRecord(late), nullptr);
  EXPECT_NE(VCR_FindRecord(keep), nullptr);
}

// An entry with less recorded time left than a step plays back only what it
// has left, and then stays where that put it: 40 ms left against 17 ms
// steps take it back 17, 17 and 6 ms.
TEST_F(Recorder, AnEntryPlaysBackOnlyTheTimeItHasLeft) {
  OBJ_tdst_GameObject* keep = Object(kPosition);
  OBJ_tdst_GameObject* late = Object(kPosition);
  VCR_AddObject(keep);
  VCR_AddObject(late);
  VCR_StartRecording();
  for (int i = 0; i < 60; ++i) {
    ENG_gll_TimeMicro += kFrame;
    keep->pst_Matrix->T.x = late->pst_Matrix->T.x = static_cast<float>(ENG_gll_TimeMicro) * 1e-6f;
    VCR_Update();
  }
  VCR_FindRecord(late)->ll_Remaining = 40000;
  VCR_StartRewind();
  // Two whole steps together; the third takes the late entry back 6 ms
  // where the other goes 17; the fourth leaves it where it is.
  VCR_PlaybackStep();
  VCR_PlaybackStep();
  EXPECT_NEAR(late->pst_Matrix->T.x, keep->pst_Matrix->T.x, 1e-5f);
  VCR_PlaybackStep();
  const float third = late->pst_Matrix->T.x;
  EXPECT_NEAR(third - keep->pst_Matrix->T.x, 0.011f, 1.5e-3f);
  VCR_PlaybackStep();
  EXPECT_EQ(late->pst_Matrix->T.x, third);
  EXPECT_NEAR(third - keep->pst_Matrix->T.x, 0.028f, 1.5e-3f);
}

// A rewind that outlives all its entries ends off at the sample boundary,
// the engine clock left where the rewind found it.
TEST_F(Recorder, ARewindWithoutEntriesLeftEndsOffAndKeepsTheClock) {
  OBJ_tdst_GameObject* late = Object(kPosition, OBJ_C_IdentityFlag_Generated);
  objects_.pop_back();  // removed by the rewind
  VCR_AddObject(late);
  VCR_StartRecording();
  for (int i = 0; i < 60; ++i) RecordFrame(late);
  VCR_FindRecord(late)->ll_Remaining = 1000;
  const i64 now = ENG_gll_TimeMicro;
  VCR_StartRewind();
  VCR_RequestStopRewind();
  int steps = 0;
  while (VCR_IsRewinding() && steps < 100) {
    VCR_PlaybackStep();
    ++steps;
  }
  EXPECT_EQ(R()->ul_NbRecords, 0u);
  EXPECT_EQ(R()->l_State, VCR_C_Off);
  EXPECT_EQ(ENG_gll_TimeMicro, now);
  EXPECT_EQ(SNDI_gb_PlayAllowed, 1);
}

TEST_F(Recorder, AStopRequestWaitsForTheSampleBoundary) {
  OBJ_tdst_GameObject* o = Object(kPosition);
  VCR_AddObject(o);
  VCR_StartRecording();
  sampleStarts_.insert(ENG_gll_TimeMicro);
  for (int i = 0; i < 120; ++i) RecordFrame(o);
  VCR_StartRewind();
  VCR_PlaybackStep();
  const i64 left = R()->ll_PlayPos;
  ASSERT_GT(left, 17000);
  VCR_RequestStopRewind();
  EXPECT_TRUE(VCR_IsRewinding());
  int steps = 0;
  while (VCR_IsRewinding() && steps < 100) {
    VCR_PlaybackStep();
    ++steps;
  }
  EXPECT_EQ(steps, static_cast<int>((left + 16999) / 17000));
  EXPECT_TRUE(AtSampleStart(ENG_gll_TimeMicro)) << ENG_gll_TimeMicro;
  EXPECT_NEAR(o->pst_Matrix->T.x, ENG_gll_TimeMicro * 1e-6f, 0.002f);
}

TEST_F(Recorder, APauseShiftsEveryClockButTheSecondaryActionOne) {
  OBJ_tdst_GameObject* o = Object(kPosition | kFather);
  VCR_AddObject(o);
  VCR_StartRecording();
  RecordFrame(o);
  VCR_tdst_ObjectRecord* e = VCR_FindRecord(o);
  const VCR_tdst_ObjectRecord before = *e;
  const i64 last = R()->ll_LastSampleTime;
  VCR_Pause();
  EXPECT_TRUE(VCR_IsPaused());
  EXPECT_FALSE(VCR_IsRewinding());  // a pause is no part of a rewind
  EXPECT_FALSE(VCR_IsRecording());
  ENG_gll_TimeMicro += 10000000;
  VCR_Resume();
  EXPECT_TRUE(VCR_IsRecording());
  EXPECT_EQ(R()->ll_LastSampleTime, last + 10000000);
  EXPECT_EQ(e->ll_SampleTime, before.ll_SampleTime + 10000000);
  EXPECT_EQ(e->ll_ActionTime, before.ll_ActionTime + 10000000);
  EXPECT_EQ(e->ll_FatherTime, before.ll_FatherTime + 10000000);
  EXPECT_EQ(e->ll_LayerTime, before.ll_LayerTime);
}

// The durations of a kind's events, oldest first (the last one still open).
std::vector<u16> Durations(OBJ_tdst_GameObject* o, u32 kind) {
  std::vector<u16> out;
  EVE_tdst_Track* t;
  EVE_tdst_TrackState* s;
  if (!VCR_KindTrack(VCR_FindRecord(o), kind, &t, &s)) return out;
  for (u32 i = 0; i < t->uw_NbEvents; ++i) out.push_back(EVE_GetEvent(t, s, i)->uw_NumFrames);
  return out;
}

TEST_F(Recorder, AFullRingDropsItsOldestSamples) {
  OBJ_tdst_GameObject* o = Object(kPosition);
  VCR_AddObject(o);
  VCR_StartRecording();
  for (int i = 0; i < 1200; ++i) RecordFrame(o);  // 20 s: more samples than the ring holds
  EVE_tdst_Track* t;
  EVE_tdst_TrackState* s;
  ASSERT_TRUE(VCR_KindTrack(VCR_FindRecord(o), VCR_C_Kind_Position, &t, &s));
  EXPECT_EQ(t->uw_NbEvents, EVE_C_RingCapacityLong);
  // Oldest to newest in order, the newest holding the current position.
  float previous = -1.0f;
  for (u32 i = 0; i < t->uw_NbEvents; ++i) {
    const float x = EVE_GetKeyPosition(EVE_GetEvent(t, s, i))->x;
    EXPECT_GE(x, previous);
    previous = x;
  }
  EXPECT_NEAR(previous, o->pst_Matrix->T.x, 0.1f);
  // Across the ring's wrap every sample is closed with its length; the
  // newest is open.
  std::vector<u16> lengths(EVE_C_RingCapacityLong, 100);
  lengths.back() = 1;
  EXPECT_EQ(Durations(o, VCR_C_Kind_Position), lengths);
}

TEST_F(Recorder, AFatherlessHierarchyObjectKeepsItsFatherTrackQuiet) {
  OBJ_tdst_GameObject* o = Object(kFather, OBJ_C_IdentityFlag_Hierarchy);
  VCR_AddObject(o);
  VCR_StartRecording();
  for (int i = 0; i < 60; ++i) RecordFrame(o);
  EVE_tdst_Track* t;
  EVE_tdst_TrackState* s;
  ASSERT_TRUE(VCR_KindTrack(VCR_FindRecord(o), VCR_C_Kind_Father, &t, &s));
  EXPECT_EQ(t->uw_NbEvents, 1);  // the first sample only
  // A new father is sampled at once.
  OBJ_tdst_GameObject* f = Object(0);
  OBJ_pst_GetHierarchy(o)->pst_Father = f;
  RecordFrame(o);
  EXPECT_EQ(t->uw_NbEvents, 2);
}

// One object with every kind but the modifier ones, one second of frames:
// keys and object samples every 100 ms, the second group every 500 ms, a
// forced sample that first repeats the last key, and a father change between
// two ticks that closes the keys there. Then a stop 20 ms later closes
// everything.
TEST_F(Recorder, EachTrackIsSampledAtItsOwnPaceAndClosedWithItsLength) {
  constexpr u16 kAll = 0x0100 | 0x0200 | 0x0001 | 0x0400 | 0x0080 | 0x0002 | 0x0040 | 0x1000 | 0x2000 | 0x4000 |
                       0x8000;
  OBJ_tdst_GameObject* o = Object(kAll, OBJ_C_IdentityFlag_Hierarchy);
  OBJ_tdst_GameObject* father = Object(0);
  VCR_AddObject(o);
  VCR_StartRecording();
  std::vector<MATH_tdst_Matrix> at(61);
  for (int f = 1; f <= 60; ++f) {
    if (f == 40) VCR_SampleObjectNow(o);
    if (f == 42) OBJ_pst_GetHierarchy(o)->pst_Father = father;
    MATH_MakeRotationZ(o->pst_Matrix.get(), 0.05f * static_cast<float>(f), 1);
    RecordFrame(o);
    at[f] = *o->pst_Matrix;
  }
  // Frames of the key samples: every sixth from the first, the forced one
  // (40, after a copy of the key of 37) and the father change (42).
  const int keyFrames[] = {1, 7, 13, 19, 25, 31, 37, 37, 40, 42, 48, 54, 60};
  const std::vector<u16> keys = {100, 100, 100, 100, 100, 100, 50, 0, 33, 100, 100, 100, 1};
  // Object samples are not taken at the father change: the one of frame 40
  // is closed at frame 48, with the time since the keys' clock restarted.
  const std::vector<u16> objectSamples = {100, 100, 100, 100, 100, 100, 50, 100, 100, 100, 1};
  struct Case {
    const char* what;
    u32 kind;
    std::vector<u16> recording, stopped;
  };
  const Case cases[] = {
      {"position", VCR_C_Kind_Position, keys, {}},
      {"rotation", VCR_C_Kind_Rotation, keys, {}},
      {"blend weights", VCR_C_Kind_Blend, objectSamples, {100, 100, 100, 100, 100, 100, 50, 100, 100, 100, 20}},
      {"points", VCR_C_Kind_Points, objectSamples, {100, 100, 100, 100, 100, 100, 50, 100, 100, 100, 20}},
      {"action: only at start", VCR_C_Kind_Action, {0, 0}, {0, 1020}},
      {"secondary action: only at start", VCR_C_Kind_Layer, {0, 0}, {0, 1020}},
      {"father: at its change", VCR_C_Kind_Father, {700, 1}, {700, 320}},
      {"AI instance", VCR_C_Kind_AI, {500, 1}, {500, 503}},
      {"dynamics", VCR_C_Kind_Dynamics, {500, 1}, {500, 503}},
      {"father snapshot", VCR_C_Kind_FatherSnapshot, {500, 1}, {500, 503}},
      {"track states", VCR_C_Kind_TrackStates, {500, 1}, {500, 503}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Durations(o, c.kind), c.recording);
  }
  // The keys hold the matrix of their frame; the copy, the one before it.
  EVE_tdst_Track *pt, *rt;
  EVE_tdst_TrackState *ps, *rs;
  ASSERT_TRUE(VCR_KindTrack(VCR_FindRecord(o), VCR_C_Kind_Position, &pt, &ps));
  ASSERT_TRUE(VCR_KindTrack(VCR_FindRecord(o), VCR_C_Kind_Rotation, &rt, &rs));
  for (u32 i = 0; i < std::size(keyFrames); ++i) {
    SCOPED_TRACE(i);
    const MATH_tdst_Matrix& m = at[keyFrames[i]];
    EXPECT_EQ(EVE_GetKeyPosition(EVE_GetEvent(pt, ps, i))->x, m.T.x);
    MATH_tdst_Quaternion want, got;
    MATH_MatrixToQuaternion(&want, &m);
    EVE_GetKeyQuaternion(&got, EVE_GetEvent(rt, rs, i));
    EXPECT_EQ(got.z, want.z);
    EXPECT_EQ(got.w, want.w);
  }
  // Global samples at frames 1 (forced by the registration) and 31.
  EXPECT_EQ(R()->l_RingIndex, 2);
  EXPECT_EQ(Ring(0), 16);
  EXPECT_EQ(Ring(1), 500);

  ENG_gll_TimeMicro += 20000;
  o->pst_Matrix->T.x = 7.0f;
  VCR_StopRecording();
  std::vector<u16> stoppedKeys = keys;
  stoppedKeys.back() = 20;
  stoppedKeys.push_back(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Durations(o, c.kind), c.stopped.empty() ? stoppedKeys : c.stopped);
  }
  EXPECT_EQ(EVE_GetKeyPosition(EVE_GetEvent(pt, ps, pt->uw_NbEvents - 1u))->x, 7.0f);
  EXPECT_EQ(R()->l_RingIndex, 2);
  EXPECT_EQ(Ring(2), 503);
}

// The secondary-action track samples again after 30 s without a change, on
// the frame that passes them even when no object sample falls there.
TEST_F(Recorder, ASecondaryActionTrackSamplesAgainAfterThirtySeconds) {
  OBJ_tdst_GameObject* o = Object(0x0400 | 0x0002);
  VCR_AddObject(o);
  VCR_StartRecording();
  for (int f = 1; f <= 1799; ++f) RecordFrame(o);
  EXPECT_EQ(Durations(o, VCR_C_Kind_Layer), (std::vector<u16>{0, 0}));
  RecordFrame(o);  // 30,000,600 us after the start; samples fall on frames 1, 7, 13, ...
  EXPECT_EQ(Durations(o, VCR_C_Kind_Layer), (std::vector<u16>{0, 30000, 0}));
  EXPECT_EQ(VCR_FindRecord(o)->ll_LayerTime, ENG_gll_TimeMicro);
}

// Entries come and go while recording: each one keeps sampling its own
// object into its own tracks.
TEST_F(Recorder, AddedAndRemovedEntriesKeepTheirOwnTracks) {
  OBJ_tdst_GameObject* a = Object(kPosition);
  OBJ_tdst_GameObject* b = Object(kPosition);
  OBJ_tdst_GameObject* c = Object(kPosition);
  OBJ_tdst_GameObject* d = Object(kPosition);
  std::vector<std::pair<OBJ_tdst_GameObject*, float>> live = {{a, 100.0f}, {b, 200.0f}, {c, 300.0f}};
  auto frame = [&] {
    ENG_gll_TimeMicro += kFrame;
    for (auto [o, base] : live) o->pst_Matrix->T.x = base + static_cast<float>(ENG_gll_TimeMicro) * 1e-6f;
    VCR_Update();
  };
  for (auto [o, base] : live) VCR_AddObject(o);
  VCR_StartRecording();
  for (int f = 0; f < 20; ++f) frame();
  VCR_RemoveObject(b);  // the last entry takes its place
  live.erase(live.begin() + 1);
  d->pst_Matrix->T.x = 400.0f;
  VCR_AddObject(d);
  live.push_back({d, 400.0f});
  for (int f = 0; f < 40; ++f) frame();
  VCR_StopRecording();  // a last key of each object's current place
  EXPECT_EQ(VCR_FindRecord(b), nullptr);
  for (auto [o, base] : live) {
    SCOPED_TRACE(base);
    EVE_tdst_Track* t;
    EVE_tdst_TrackState* s;
    ASSERT_TRUE(VCR_KindTrack(VCR_FindRecord(o), VCR_C_Kind_Position, &t, &s));
    EXPECT_GE(t->uw_NbEvents, 7);
    for (u32 i = 0; i < t->uw_NbEvents; ++i) {
      const float x = EVE_GetKeyPosition(EVE_GetEvent(t, s, i))->x;
      EXPECT_GE(x, base);
      EXPECT_LT(x, base + 3.0f);
    }
    EXPECT_EQ(EVE_GetKeyPosition(EVE_GetEvent(t, s, t->uw_NbEvents - 1u))->x, o->pst_Matrix->T.x);
  }
}

// Each clock samples when its period is reached (object and global samples)
// or passed (father and secondary action), to the microsecond.
TEST_F(Recorder, EachPeriodSamplesAtItsBoundary) {
  struct Case {
    const char* what;
    u16 custom;
    u32 kind;  // 0: the global ring
    i64 VCR_tdst_ObjectRecord::*clock;  // null: the recorder's global clock
    i64 period;
    bool passed;  // the period must be passed, not only reached
  };
  const Case cases[] = {
      {"object sample", kPosition, VCR_C_Kind_Position, &VCR_tdst_ObjectRecord::ll_SampleTime, 100000, false},
      {"global sample", kPosition, 0, nullptr, 500000, false},
      {"father", kFather, VCR_C_Kind_Father, &VCR_tdst_ObjectRecord::ll_FatherTime, 5000000, true},
      {"secondary action", 0x0400 | 0x0002, VCR_C_Kind_Layer, &VCR_tdst_ObjectRecord::ll_LayerTime, 30000000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VCR_Destroy(R());
    VCR_gpst_Recorder = VCR_Create();
    ENG_gll_TimeMicro = 1000000;
    OBJ_tdst_GameObject* o = Object(c.custom);
    VCR_AddObject(o);
    VCR_StartRecording();
    ENG_gll_TimeMicro += 1;
    VCR_Update();  // the first samples
    VCR_tdst_ObjectRecord* e = VCR_FindRecord(o);
    auto samples = [&] { return c.kind ? Durations(o, c.kind).size() : static_cast<size_t>(R()->l_RingIndex); };
    const size_t before = samples();
    const i64 origin = c.clock ? e->*c.clock : R()->ll_LastSampleTime;
    ENG_gll_TimeMicro = origin + c.period - (c.passed ? 0 : 1);
    VCR_Update();
    EXPECT_EQ(samples(), before);
    ENG_gll_TimeMicro += 1;
    VCR_Update();
    EXPECT_EQ(samples(), before + 1);
  }
}

// Clearing the recorded time forces a global sample at the next update, with
// the global clock one unit on, and recorded time grows again one update
// later; only the first 18 ring entries are cleared.
TEST_F(Recorder, ClearingTheRecordedTimeForcesAGlobalSample) {
  OBJ_tdst_GameObject* o = Object(kPosition);
  VCR_AddObject(o);
  VCR_StartRecording();
  for (int i = 0; i < 100; ++i) RecordFrame(o);
  ASSERT_GT(R()->ll_RecordedTime, 0);
  for (u32 i = 0; i < VCR_C_RingSize; ++i) R()->pl_SampleRing.get()[i] = 7;
  VCR_ClearRecordedTime();
  EXPECT_EQ(R()->ll_RecordedTime, 0);
  for (u32 i = 0; i < VCR_C_RingSize; ++i) EXPECT_EQ(Ring(i), i < 18 ? 0 : 7) << i;
  const i32 index = R()->l_RingIndex;
  RecordFrame(o);
  EXPECT_EQ(R()->l_RingIndex, (index + 1) % static_cast<i32>(VCR_C_RingSize));
  EXPECT_EQ(Ring(static_cast<u32>(index)), (kFrame - 1000) / 1000);
  EXPECT_EQ(R()->ll_RecordedTime, 0);
  RecordFrame(o);
  EXPECT_EQ(R()->ll_RecordedTime, kFrame);
}

TEST_F(Recorder, ObjectsWithoutRecorderBitsOrNeverRecordedTakeNoTracks) {
  OBJ_tdst_GameObject* none = Object(0x0004);
  OBJ_tdst_GameObject* never = Object(0x0800);
  OBJ_tdst_GameObject* cleared = Object(0x0800 | kPosition);
  VCR_AddObject(none);
  VCR_AddObject(never);
  VCR_AddObject(cleared);
  EXPECT_EQ(VCR_FindRecord(none), nullptr);
  ASSERT_NE(VCR_FindRecord(never), nullptr);
  EXPECT_EQ(VCR_FindRecord(never)->ul_Kinds, VCR_C_Kind_NotRecorded);
  EXPECT_EQ(VCR_FindRecord(never)->pst_Events.get(), nullptr);
  EXPECT_EQ(VCR_FindRecord(cleared)->ul_Kinds, VCR_C_Kind_Position);
  EXPECT_EQ(cleared->pst_Behaviour->uw_AIFlags, kPosition);
  VCR_RemoveObject(cleared);
  EXPECT_EQ(VCR_FindRecord(cleared), nullptr);
  EXPECT_EQ(R()->ul_NbRecords, 1u);
}

// ---------------------------------------------------------------------------
// Recorded states, each restored from its own record.

class States : public Recorder {
 protected:
  // A one-track ring of the subtype, its first event recorded from the
  // object; the event, ready to be played at state time t.
  EVE_tdst_Event* Record(u16 type, u16 subtype, OBJ_tdst_GameObject* o) {
    data_ = EVE_CreateRingTracks(1, 4, 0, 0);
    track_ = data_->pst_ListTracks->dst_Track.get();
    state_ = data_->pst_States.get();
    EVE_PreallocTrackEvent(track_, state_, type, subtype, o);
    EVE_tdst_Event* e = EVE_AppendRingEvent(track_, state_);
    e->uw_NumFrames = 60;
    EVE_RecordState(e, o);
    return e;
  }
  void Play(EVE_tdst_Event* e, OBJ_tdst_GameObject* o, float t) {
    EVE_gpst_CurrentGO = o;
    EVE_gpst_CurrentTrack = track_;
    state_->f_Time = t;
    if (EVE_w_EventType(e) == EVE_C_EventType_TrackStates)
      EVE_PlayTrackStatesEvent(e);
    else
      EVE_PlayStateEvent(e, state_);
    EVE_gpst_CurrentGO = nullptr;
    EVE_gpst_CurrentTrack = nullptr;
  }
  void TearDown() override {
    EVE_FreeRecorderEvents(data_);
    Recorder::TearDown();
  }
  EVE_tdst_ObjectEvents* data_ = nullptr;
  EVE_tdst_Track* track_ = nullptr;
  EVE_tdst_TrackState* state_ = nullptr;
};

TEST_F(States, EachSubtypeRestoresItsState) {
  struct Case {
    const char* what;
    u16 type, subtype;
    u32 identity;
    float time;  // state time when played
    void (*before)(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other);
    void (*change)(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other);
    void (*check)(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* other);
  };
  const Case cases[] = {
      {"father: the recorded father and local matrix", EVE_C_EventType_RecordedState, EVE_C_State_Father,
       OBJ_C_IdentityFlag_Hierarchy, 0.5f,
       [](auto* o, auto* f) {
         OBJ_pst_GetHierarchy(o)->pst_Father = f;
         OBJ_pst_GetHierarchy(o)->st_LocalMatrix.T = MATH_tdst_Vector{1, 2, 3};
       },
       [](auto* o, auto*) {
         OBJ_pst_GetHierarchy(o)->pst_Father = nullptr;
         OBJ_pst_GetHierarchy(o)->st_LocalMatrix.T = MATH_tdst_Vector{0, 0, 0};
       },
       [](auto* o, auto* f) {
         EXPECT_EQ(OBJ_pst_GetHierarchy(o)->pst_Father.get(), f);
         EXPECT_EQ(OBJ_pst_GetHierarchy(o)->st_LocalMatrix.T.y, 2.0f);
       }},
      {"father: the marker detaches the father", EVE_C_EventType_RecordedState, EVE_C_State_Father, 0, 0.5f,
       [](auto*, auto*) {},
       [](auto* o, auto* f) {
         OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, o->ul_IdentityFlags);
         OBJ_pst_GetHierarchy(o)->pst_Father = f;
       },
       [](auto* o, auto*) { EXPECT_FALSE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy); }},
      {"father snapshot: not before the start of its event", EVE_C_EventType_RecordedState,
       EVE_C_State_FatherSnapshot, OBJ_C_IdentityFlag_Hierarchy, 0.5f,
       [](auto* o, auto* f) { OBJ_pst_GetHierarchy(o)->pst_Father = f; },
       [](auto* o, auto*) { OBJ_pst_GetHierarchy(o)->pst_Father = nullptr; },
       [](auto* o, auto*) { EXPECT_EQ(OBJ_pst_GetHierarchy(o)->pst_Father.get(), nullptr); }},
      {"father snapshot: at the start of its event", EVE_C_EventType_RecordedState, EVE_C_State_FatherSnapshot,
       OBJ_C_IdentityFlag_Hierarchy, 0.0f, [](auto* o, auto* f) { OBJ_pst_GetHierarchy(o)->pst_Father = f; },
       [](auto* o, auto*) { OBJ_pst_GetHierarchy(o)->pst_Father = nullptr; },
       [](auto* o, auto* f) { EXPECT_EQ(OBJ_pst_GetHierarchy(o)->pst_Father.get(), f); }},
      {"dynamics: not before the start of its event", EVE_C_EventType_RecordedState, EVE_C_State_Dynamics,
       OBJ_C_IdentityFlag_Dyna, 0.5f, [](auto* o, auto*) { o->pst_Body->pst_Dyna->st_Momentum.x = 4.0f; },
       [](auto* o, auto*) { o->pst_Body->pst_Dyna->st_Momentum.x = 9.0f; },
       [](auto* o, auto*) { EXPECT_EQ(o->pst_Body->pst_Dyna->st_Momentum.x, 9.0f); }},
      {"dynamics: flags and words at the start of its event", EVE_C_EventType_RecordedState, EVE_C_State_Dynamics,
       OBJ_C_IdentityFlag_Dyna, 0.0f,
       [](auto* o, auto*) {
         o->pst_Body->pst_Dyna->st_Momentum.x = 4.0f;
         o->pst_Body->pst_Dyna->f_InvMass = 0.5f;
       },
       [](auto* o, auto*) {
         o->pst_Body->pst_Dyna->st_Momentum.x = 9.0f;
         o->pst_Body->pst_Dyna->f_InvMass = 2.0f;
         DYN_SetDynamicsFlags(o->pst_Body->pst_Dyna.get(), o->pst_Body->pst_Dyna->ul_DynFlags | 0x4,
                              o->pst_Body->pst_Dyna->ul_DynFlags);
       },
       [](auto* o, auto*) {
         EXPECT_EQ(o->pst_Body->pst_Dyna->st_Momentum.x, 4.0f);
         EXPECT_EQ(o->pst_Body->pst_Dyna->f_InvMass, 0.5f);
         EXPECT_FALSE(o->pst_Body->pst_Dyna->ul_DynFlags & 0x4);
       }},
      {"secondary action: none recorded stops the running one", EVE_C_EventType_RecordedState,
       EVE_C_State_Secondary, OBJ_C_IdentityFlag_Anims, 0.5f, [](auto*, auto*) {},
       [](auto* o, auto*) { OBJ_pst_GetAnim(o)->uc_LayerFlags |= ANI_C_Secondary; },
       [](auto* o, auto*) { EXPECT_FALSE(OBJ_pst_GetAnim(o)->uc_LayerFlags & ANI_C_Secondary); }},
      {"action: nothing without a layer 0", EVE_C_EventType_RecordedState, EVE_C_State_Action,
       OBJ_C_IdentityFlag_Anims, 0.5f, [](auto* o, auto*) { OBJ_pst_GetAnim(o)->uw_CurrentAction = 0xFFFF; },
       [](auto* o, auto*) { OBJ_pst_GetAnim(o)->uc_CurrentItem = 3; },
       [](auto* o, auto*) { EXPECT_EQ(OBJ_pst_GetAnim(o)->uc_CurrentItem, 3); }},
      {"object copies: the recorded count and entries", EVE_C_EventType_RecordedState, EVE_C_State_Type31, 0, 0.0f,
       [](auto* o, auto*) {
         MDF_InitTypes();
         MDF_tdst_Modifier* m = MDF_CreateModifier(o, MDF_C_Type_Type31, nullptr);
         o->pst_Behaviour->pst_Modifiers = m;
         MDF_Type31_SetValue(m, 2);
         const MATH_tdst_Vector t{1, 2, 3}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
         MDF_Type31_SetEntryMatrix(m, 1, &t, &x, &y, &z);
         MDF_Type31_SetEntryObject(m, 1, 3);
         MDF_Type31_SetEntryEnabled(m, 1, 1);
       },
       [](auto* o, auto*) {
         MDF_tdst_Modifier* m = MDF_FindType31(o);
         MDF_Type31_SetValue(m, 5);
         MDF_Type31_SetEntryObject(m, 1, 0);
         MDF_Type31_SetEntryEnabled(m, 1, 0);
       },
       [](auto* o, auto*) {
         MDF_tdst_Modifier* m = MDF_FindType31(o);
         EXPECT_EQ(MDF_Type31_GetMaximum(m), 2u);
         EXPECT_EQ(MDF_Type31_GetEntryObject(m, 1), 3);
         EXPECT_EQ(MDF_Type31_GetEntryEnabled(m, 1), 1);
         EXPECT_EQ(MDF_Type31_CountEnabled(m), 1u);
         auto* e = static_cast<const MDF_tdst_CopyEntry*>(MDF_Type31_GetElement(m, 1));
         ASSERT_NE(e, nullptr);
         EXPECT_FLOAT_EQ(e->st_Matrix.T.y, 2.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* o = Object(0, c.identity);
    OBJ_tdst_GameObject* other = Object(0);
    c.before(o, other);
    EVE_tdst_Event* e = Record(c.type, c.subtype, o);
    c.change(o, other);
    Play(e, o, c.time);
    c.check(o, other);
    EVE_FreeRecorderEvents(data_);
    data_ = nullptr;
  }
}

// Object copies blend toward the next record entry by entry; an entry the
// next record does not hold keeps its own place.
TEST_F(States, ObjectCopiesBlendOnlyTheEntriesTheNextRecordHolds) {
  OBJ_tdst_GameObject* o = Object(0);
  MDF_InitTypes();
  MDF_tdst_Modifier* m = MDF_CreateModifier(o, MDF_C_Type_Type31, nullptr);
  o->pst_Behaviour->pst_Modifiers = m;
  MDF_Type31_SetValue(m, 2);
  const MATH_tdst_Vector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  const MATH_tdst_Vector first0{0, 0, 0}, first1{1, 2, 3}, next0{4, 6, 8}, next1{9, 8, 7};
  MDF_Type31_SetEntryMatrix(m, 0, &first0, &x, &y, &z);
  MDF_Type31_SetEntryMatrix(m, 1, &first1, &x, &y, &z);
  EVE_tdst_Event* e = Record(EVE_C_EventType_RecordedState, EVE_C_State_Type31, o);
  MDF_Type31_SetEntryMatrix(m, 0, &next0, &x, &y, &z);
  MDF_Type31_SetEntryMatrix(m, 1, &next1, &x, &y, &z);
  EVE_tdst_Event* second = EVE_AppendRingEvent(track_, state_);
  second->uw_NumFrames = 60;
  EVE_RecordState(second, o);
  auto* next = reinterpret_cast<EVE_tdst_Type31State*>(EVE_GetStateBlock(second));
  ASSERT_NE(next, nullptr);
  ASSERT_EQ(next->ul_Count, 2u);
  next->ul_Count = 1;  // entry 1 is no longer part of the next record
  state_->uw_CurrentEvent = 0;
  Play(e, o, 0.5f);  // half of the event's second
  const MATH_tdst_Vector expect[2] = {{2, 3, 4}, first1};
  for (u32 i = 0; i < 2; ++i) {
    auto* c = static_cast<const MDF_tdst_CopyEntry*>(MDF_Type31_GetElement(m, i));
    ASSERT_NE(c, nullptr) << i;
    EXPECT_FLOAT_EQ(c->st_Matrix.T.x, expect[i].x) << i;
    EXPECT_FLOAT_EQ(c->st_Matrix.T.y, expect[i].y) << i;
    EXPECT_FLOAT_EQ(c->st_Matrix.T.z, expect[i].z) << i;
  }
}

// Setting the action time of an object that plays no action, or none with
// items, changes nothing.
TEST_F(States, AnActionTimeNeedsAnActionWithItems) {
  OBJ_tdst_GameObject* o = Object(0, OBJ_C_IdentityFlag_Anims);
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
  ASSERT_NE(a, nullptr);
  a->uc_CurrentItem = 3;
  EVE_SetActionTime(o, 0.5f);  // no action
  EXPECT_EQ(a->uc_CurrentItem, 3);
  auto* action = static_cast<ACT_tdst_Action*>(MEM_AllocZeroed(sizeof(ACT_tdst_Action)));
  a->pst_CurrentAction = action;  // an action without items
  EVE_SetActionTime(o, 0.5f);
  EXPECT_EQ(a->uc_CurrentItem, 3);
  a->pst_CurrentAction = nullptr;
  MEM_Free(action);
}

TEST_F(States, AnAIInstanceComesBackOnlyAtTheStartOfItsEvent) {
  OBJ_tdst_GameObject* o = Object(0);
  auto* vars = static_cast<AI_tdst_Vars*>(MEM_AllocZeroed(sizeof(AI_tdst_Vars)));
  vars->ul_InitSize = 8;
  auto* model = static_cast<AI_tdst_Model*>(MEM_AllocZeroed(sizeof(AI_tdst_Model)));
  model->pst_Vars = vars;
  auto* instance = static_cast<AI_tdst_Instance*>(MEM_AllocZeroed(sizeof(AI_tdst_Instance)));
  instance->pst_Model = model;
  auto* buffer = static_cast<u8*>(MEM_AllocZeroed(8));
  instance->pc_VarsBuffer = buffer;
  o->pst_Behaviour->pst_AIInstance = instance;
  instance->al_NodeSlots[2] = 42;
  buffer[7] = 9;
  EVE_tdst_Event* e = Record(EVE_C_EventType_RecordedState, EVE_C_State_AIInstance, o);
  EXPECT_EQ(EVE_GetStateBlock(e)->uw_Size, sizeof(EVE_tdst_AIState) + 8);
  instance->al_NodeSlots[2] = 0;
  buffer[7] = 0;
  o->pst_Behaviour->uw_BehaviourFlags = 0x4000;
  Play(e, o, 0.5f);
  EXPECT_EQ(instance->al_NodeSlots[2], 0);
  Play(e, o, 0.0f);
  EXPECT_EQ(instance->al_NodeSlots[2], 42);
  EXPECT_EQ(buffer[7], 9);
  EXPECT_EQ(o->pst_Behaviour->uw_BehaviourFlags, 0);
  o->pst_Behaviour->pst_AIInstance = nullptr;
  MEM_Free(buffer);
  MEM_Free(instance);
  MEM_Free(model);
  MEM_Free(vars);
}

TEST_F(States, TrackStatesComeBackAndNeverPastTheObjectsOwn) {
  OBJ_tdst_GameObject* o = Object(0);
  EVE_tdst_ObjectEvents* own = EVE_CreateObjectEvents(o);
  own->pst_States = static_cast<EVE_tdst_TrackState*>(MEM_AllocZeroed(3 * sizeof(EVE_tdst_TrackState)));
  own->uw_NbStates = 3;
  own->pst_States.get()[1].f_Time = 0.25f;
  own->pst_States.get()[2].uw_CurrentEvent = 7;
  EVE_tdst_Event* e = Record(EVE_C_EventType_TrackStates, 0, o);
  EXPECT_EQ(EVE_GetStateBlock(e)->uw_Size, 8 + 3 * 8);
  own->pst_States.get()[1].f_Time = 0.0f;
  own->pst_States.get()[2].uw_CurrentEvent = 0;
  // Fewer states now than recorded: only those are written.
  own->uw_NbStates = 2;
  Play(e, o, 0.0f);
  EXPECT_EQ(own->pst_States.get()[1].f_Time, 0.25f);
  EXPECT_EQ(own->pst_States.get()[2].uw_CurrentEvent, 0);
  own->uw_NbStates = 3;
}

TEST_F(States, AnUnknownSubtypeIsSkippedWithALogLine) {
  OBJ_tdst_GameObject* o = Object(0, OBJ_C_IdentityFlag_Hierarchy);
  EVE_tdst_Event* e = Record(EVE_C_EventType_RecordedState, EVE_C_State_Father, o);
  EVE_GetStateBlock(e)->uw_Subtype = 12;
  test::TempDir dir;
  const std::string old = plat::GetCurrentDir();
  ASSERT_TRUE(plat::SetCurrentDir(dir.path()));
  LOG_Open();
  Play(e, o, 0.0f);
  LOG_Close();
  plat::SetCurrentDir(old);
  EXPECT_TRUE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
  EXPECT_NE(test::ReadFile(dir / "JIX.LOG").find("unknown state subtype 12 skipped"), std::string::npos);
}

TEST_F(States, ResetBlanksTheActionRecords) {
  OBJ_tdst_GameObject* o = Object(0x0400 | 0x0002, OBJ_C_IdentityFlag_Anims);
  VCR_AddObject(o);
  VCR_StartRecording();
  RecordFrame(o);
  VCR_Reset();
  EVE_tdst_Track* t;
  EVE_tdst_TrackState* s;
  // The secondary action starts again with a sample of its own, now.
  EXPECT_EQ(Durations(o, VCR_C_Kind_Layer), std::vector<u16>{0});
  EXPECT_EQ(VCR_FindRecord(o)->ll_LayerTime, ENG_gll_TimeMicro);
  ASSERT_TRUE(VCR_KindTrack(VCR_FindRecord(o), VCR_C_Kind_Action, &t, &s));
  EXPECT_EQ(t->uw_NbEvents, 1);  // the first sample after the reset
  const auto* blank = reinterpret_cast<const EVE_tdst_ActionState*>(EVE_GetStateBlock(t->dst_Event.get() + 5));
  EXPECT_EQ(blank->ul_Action, 0xFFFFFFFFu);
  EXPECT_EQ(blank->f_Frequency, -1.0f);
  EXPECT_EQ(R()->ll_RecordedTime, 0);
}

}  // namespace

}  // namespace vcr_test
