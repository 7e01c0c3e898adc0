// The event-track family: play states of the applied object's tracks.
#include <gtest/gtest.h>

#include <vector>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_eve.h"
#include "base/memory/allocator.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"

namespace ai_eve_test {

namespace {

// Runs the event-track script functions 15200 to 15216 through the interpreter's function
// evaluator and checks the track states they leave. A test builds an object with WithTracks or
// Bare, may write its states by hand, then goes through Call, Int or Float: the applied object is
// set, arguments are pushed, one node is evaluated and a result is popped. Some steps call the C
// routines directly, to show they act on the same states. The applied object and the value stack
// are interpreter globals, so a result left unpopped would disturb the next call. A play position
// is an event index plus seconds into that event, at 60 frames a second.
class AiEve : public ::testing::Test {
 protected:
  void SetUp() override {
    AI_InitGlobals();
    AI_ResetContext();
  }
  void TearDown() override {
    for (auto* o : objects_) {
      // The events hang off the object's behaviour record, so they go before the object itself.
      // Bare objects pass through here too, with no events to free.
      EVE_FreeObjectEvents(o);
      OBJ_GameObject_Remove(o, 0);
    }
    AI_ResetContext();
    AI_CloseGlobals();
  }
  // An object with one track per entry of tracks: the durations of its
  // events in frames (no events: a track without an event array), and the
  // track flags.
  struct TrackDef {
    std::vector<u16> frames;
    u16 flags = 0;
  };
  OBJ_tdst_GameObject* WithTracks(const std::vector<TrackDef>& tracks) {
    OBJ_tdst_GameObject* o = Bare();
    EVE_tdst_ObjectEvents* d = EVE_CreateObjectEvents(o);
    EVE_tdst_ListTracks* list = d->pst_ListTracks.get();
    list->uw_NbTracks = static_cast<u16>(tracks.size());
    list->dst_Track = static_cast<EVE_tdst_Track*>(MEM_AllocZeroed(tracks.size() * sizeof(EVE_tdst_Track)));
    for (size_t i = 0; i < tracks.size(); ++i) {
      EVE_tdst_Track* t = list->dst_Track.get() + i;
      t->uw_Flags = tracks[i].flags;
      t->w_TrackNumber = -1;
      // The zeroed allocation leaves such a track with an event count of 0 and a null event array,
      // the case that the all-stopped query and go-to-end must cope with.
      if (tracks[i].frames.empty()) continue;
      t->uw_NbEvents = static_cast<u16>(tracks[i].frames.size());
      t->dst_Event = static_cast<EVE_tdst_Event*>(MEM_AllocZeroed(tracks[i].frames.size() * sizeof(EVE_tdst_Event)));
      for (size_t e = 0; e < tracks[i].frames.size(); ++e) t->dst_Event.get()[e].uw_NumFrames = tracks[i].frames[e];
    }
    // Comes last because it receives the finished list: the track count has to be set before there
    // can be one state per track.
    EVE_AllocStates(d, list);
    return o;
  }
  // Registers the object for TearDown, so tests never free what they create, even when one builds
  // several in a loop.
  OBJ_tdst_GameObject* Bare() {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    objects_.push_back(o);
    return o;
  }
  // Gives a reference into the live state array, so a test can plant a state as well as read it.
  // The index is unchecked and the object must come from WithTracks.
  static EVE_tdst_TrackState& State(OBJ_tdst_GameObject* o, u32 i) {
    return o->pst_Behaviour->pst_Events->pst_States.get()[i];
  }

  // Runs function id on o with the arguments (ints or floats).
  void Call(OBJ_tdst_GameObject* o, u16 id, std::vector<i32> ints = {}, std::vector<float> floats = {}) {
    // Set on each call because the evaluator puts the current object back afterwards, as the last
    // check here confirms. Integers are pushed before floats, so a function that mixes them in
    // another order can't be run this way.
    AI_gpst_ApplyGameObject = o;
    for (i32 v : ints) AI_PushInt(v);
    for (float v : floats) AI_PushFloat(v);
    node_[0] = {0, static_cast<i16>(AI_gaw_IdToRow[id]), 0, 3};
    // The evaluator returns the node to go on with. Getting the second node shows that it consumed
    // just the function node, the arguments having come from the stack.
    EXPECT_EQ(AI_EvalCat_Function(&node_[0]), &node_[1]) << id;
    EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject) << id;
  }
  i32 Int(OBJ_tdst_GameObject* o, u16 id, std::vector<i32> ints = {}) {
    Call(o, id, ints);
    AI_tdst_StackEntry e = AI_PopEntry();
    EXPECT_EQ(e.w_Row, AI_C_TypeRow_Int) << id;
    i32 v;
    std::memcpy(&v, e.pv_Value, 4);
    // Level 0 after the pop means that the function took its arguments off and left one result.
    EXPECT_EQ(AI_gi_StackLevel, 0);
    return v;
  }
  float Float(OBJ_tdst_GameObject* o, u16 id) {
    Call(o, id);
    AI_tdst_StackEntry e = AI_PopEntry();
    EXPECT_EQ(e.w_Row, AI_C_TypeRow_Float) << id;
    float v;
    std::memcpy(&v, e.pv_Value, 4);
    EXPECT_EQ(AI_gi_StackLevel, 0);
    return v;
  }

  std::vector<OBJ_tdst_GameObject*> objects_;
  // The second node is never evaluated; it only gives the expected return address.
  AI_tdst_Node node_[2] = {};
};

TEST_F(AiEve, StartingRewindsOnlyStoppedTracks) {
  OBJ_tdst_GameObject* o = WithTracks({{{30, 30}}, {{30, 30}}});
  State(o, 0) = {0.25f, 0, 0, 1, EVE_C_State_Running};
  // Suspended without Running counts as stopped. Starting must therefore rewind this track and
  // also drop both old bits, leaving Running alone.
  State(o, 1) = {0.25f, 0, 0, 1, EVE_C_State_Suspended | EVE_C_State_Done};
  Call(o, 15204, {0});  // running: kept
  EXPECT_EQ(State(o, 0).f_Time, 0.25f);
  EXPECT_EQ(State(o, 0).uw_CurrentEvent, 1);
  Call(o, 15200);  // only the stopped track rewinds
  EXPECT_EQ(State(o, 0).f_Time, 0.25f);
  EXPECT_EQ(State(o, 1).f_Time, 0.0f);
  EXPECT_EQ(State(o, 1).uw_CurrentEvent, 0);
  EXPECT_EQ(State(o, 1).uw_Flags, EVE_C_State_Running);
  // Stop all keeps the positions; start all then restarts every track at 0.
  State(o, 0).f_Time = 0.4f;
  Call(o, 15201);
  EXPECT_EQ(AI_EvalFunc_EVEAllTracksStopped_C(o), 1);
  EXPECT_EQ(State(o, 0).f_Time, 0.4f);
  AI_EvalFunc_EVEStartAllTracks_C(o);
  for (u32 i = 0; i < 2; ++i) {
    EXPECT_EQ(State(o, i).f_Time, 0.0f);
    EXPECT_EQ(State(o, i).uw_CurrentEvent, 0);
    EXPECT_EQ(State(o, i).uw_Flags, EVE_C_State_Running);
  }
  // With track 1 stopped and track 0 still running, the single-track query 15210 tells them apart,
  // while 15211 needs both stopped and gives 0.
  Call(o, 15205, {1});
  EXPECT_EQ(Int(o, 15210, {1}), 1);
  EXPECT_EQ(Int(o, 15210, {0}), 0);
  EXPECT_EQ(Int(o, 15211), 0);
}

TEST_F(AiEve, PausedTracksStillRun) {
  OBJ_tdst_GameObject* o = WithTracks({{{30}}, {{30}}});
  AI_EvalFunc_EVEStartAllTracks_C(o);
  Call(o, 15206, {0});
  EXPECT_EQ(State(o, 0).uw_Flags, EVE_C_State_Running | EVE_C_State_Suspended);
  // Pausing adds the Suspended bit and leaves Running set, and the stopped query looks at Running,
  // so a paused track is not reported as stopped.
  EXPECT_EQ(Int(o, 15210, {0}), 0);
  Call(o, 15207, {0});
  EXPECT_EQ(State(o, 0).uw_Flags, EVE_C_State_Running);
  Call(o, 15202);
  EXPECT_TRUE(State(o, 1).uw_Flags & EVE_C_State_Suspended);
  Call(o, 15203);
  EXPECT_EQ(State(o, 0).uw_Flags, EVE_C_State_Running);
  EXPECT_EQ(State(o, 1).uw_Flags, EVE_C_State_Running);
}

TEST_F(AiEve, ResetFollowsTheStartRunningFlagOfTheTrack) {
  OBJ_tdst_GameObject* o = WithTracks({{{30}, 0}, {{30}, EVE_C_Track_RunningInit}});
  // Both tracks start from the same state, so any difference after the reset comes from the track
  // flag alone.
  for (u32 i = 0; i < 2; ++i) State(o, i) = {0.3f, 0, 0, 0, EVE_C_State_Running | EVE_C_State_Done};
  Call(o, 15208);
  EXPECT_EQ(State(o, 0).uw_Flags, 0);
  EXPECT_EQ(State(o, 0).f_Time, 0.0f);
  EXPECT_EQ(State(o, 1).uw_Flags, EVE_C_State_Running);
  // A suspended track that isn't running: the single-track reset has to clear the pause and set
  // Running again, not just keep what was there.
  State(o, 1) = {0.3f, 0, 0, 0, EVE_C_State_Suspended};
  Call(o, 15209, {1});
  EXPECT_EQ(State(o, 1).uw_Flags, EVE_C_State_Running);
  EXPECT_EQ(State(o, 1).f_Time, 0.0f);
}

TEST_F(AiEve, EndTimeAndDuration) {
  OBJ_tdst_GameObject* o = WithTracks({{{30, 60, 90}}, {{60}}});
  State(o, 0).uw_Flags = EVE_C_State_Running;
  // Goes to the end of the last event: 30 + 60 + 90 frames are 0.5 + 1 + 1.5 s, so the state
  // becomes event 2 at 1.5 s and the whole time 3 s. Running stays set, since moving the position
  // doesn't stop the track.
  Call(o, 15212, {0});
  EXPECT_EQ(State(o, 0).uw_CurrentEvent, 2);
  EXPECT_FLOAT_EQ(State(o, 0).f_Time, 1.5f);
  EXPECT_EQ(State(o, 0).uw_Flags, EVE_C_State_Running);
  EXPECT_FLOAT_EQ(Float(o, 15215), 3.0f);
  EXPECT_FLOAT_EQ(AI_EvalFunc_EVEGetTime_C(o), 3.0f);
  EXPECT_FLOAT_EQ(Float(o, 15214), 3.0f);
  // Set time: 0.75 s is 0.25 s into the second event of track 0 and inside
  // the only event of track 1.
  AI_gpst_ApplyGameObject = o;
  AI_PushFloat(0.75f);
  node_[0] = {0, static_cast<i16>(AI_gaw_IdToRow[15213]), 0, 3};
  AI_EvalCat_Function(&node_[0]);
  EXPECT_EQ(State(o, 0).uw_CurrentEvent, 1);
  EXPECT_NEAR(State(o, 0).f_Time, 0.25f, 1e-6f);
  EXPECT_EQ(State(o, 1).uw_CurrentEvent, 0);
  EXPECT_NEAR(State(o, 1).f_Time, 0.75f, 1e-6f);
}

TEST_F(AiEve, MusicSyncWithoutMusic) {
  struct Case {
    float offset;
    bool moves;
    float at;
  } cases[] = {{-0.5f, false, 0}, {0.5f, false, 0}, {1.0f, true, 0.0f}, {1.75f, true, 0.75f}};
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = WithTracks({{{30, 60}}});
    // Event 1 begins after 30 frames, or 0.5 s, so 0.2 s into it is 0.7 s overall, the time
    // expected when the offset moves nothing.
    State(o, 0) = {0.2f, 0, 0, 1, EVE_C_State_Running};
    Call(o, 15216, {}, {c.offset});
    // Offsets below 1 leave the track alone; from 1 on, the new time is the offset less 1. So 1.75
    // gives 0.75 s, and exactly 1 already moves the track, to its start.
    const float t = AI_EvalFunc_EVEGetTime_C(o);
    if (c.moves) EXPECT_NEAR(t, c.at, 1e-6f) << c.offset;
    else EXPECT_NEAR(t, 0.7f, 1e-6f) << c.offset;
  }
}

TEST_F(AiEve, BadIndicesAndObjectsWithoutEvents) {
  OBJ_tdst_GameObject* o = WithTracks({{{30}}, {}});
  AI_EvalFunc_EVEStartAllTracks_C(o);
  // One index below the range, the first one past the two tracks, and one far beyond. The setters
  // must ignore them, and the stopped query answers 1, as for a stopped track.
  for (i32 bad : {-1, 2, 1000}) {
    for (u16 id : {15204, 15205, 15206, 15207, 15209, 15212}) Call(o, id, {bad});
    EXPECT_EQ(Int(o, 15210, {bad}), 1) << bad;
  }
  EXPECT_EQ(State(o, 0).uw_Flags, EVE_C_State_Running);
  EXPECT_EQ(State(o, 0).f_Time, 0.0f);
  // A running track without an event array does not count.
  Call(o, 15205, {0});
  // Track 1 still has its Running bit from the start-all call, so the single query says it is not
  // stopped, yet 15211 answers 1 because it passes over tracks without events.
  EXPECT_EQ(Int(o, 15210, {1}), 0);
  EXPECT_EQ(Int(o, 15211), 1);
  // Go to end of a track without events changes nothing.
  Call(o, 15212, {1});
  EXPECT_EQ(State(o, 1).uw_CurrentEvent, 0);

  OBJ_tdst_GameObject* bare = Bare();
  // An object without events and a null applied object must behave alike: commands do nothing, the
  // stopped queries give 1 and the times 0. Arguments still have to come off the stack, or the
  // level check in Int would fail.
  for (OBJ_tdst_GameObject* none : {bare, static_cast<OBJ_tdst_GameObject*>(nullptr)}) {
    for (u16 id : {15200, 15201, 15202, 15203, 15208}) Call(none, id);
    for (u16 id : {15204, 15205, 15206, 15207, 15209, 15212}) Call(none, id, {0});
    Call(none, 15213, {}, {1.0f});
    Call(none, 15216, {}, {2.0f});
    EXPECT_EQ(Int(none, 15210, {0}), 1);
    EXPECT_EQ(Int(none, 15211), 1);
    EXPECT_EQ(Float(none, 15214), 0.0f);
    EXPECT_EQ(Float(none, 15215), 0.0f);
  }
}

}  // namespace

}  // namespace ai_eve_test
