/*
 * Checks how event tracks advance through time and what they leave in the object that owns them.
 * Most tests build small track lists in memory, load them, attach each to an owner object, play
 * one step of a given length and then read the track state, the object's position or the engine
 * globals. The ring tests instead create recorder tracks directly, append events and read them
 * back by age. The death tests expect certain event kinds to end the process with code 255. Frame
 * time, the current track and the AI interpreter's registers are globals shared by the whole
 * process, so a test that changes the interpreter's registers or the world-update flag by hand
 * puts them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "ai/interp/ai.h"
#include "ai/interp/ai_tables.h"
#include "base/tab/table.h"
#include "engine/world/world.h"
#include "eve_fixture.h"
#include "support/damage.h"

namespace eve_player_test {

namespace {

using evetest::EveTest;
using evetest::V;
using namespace evetool;

// Bits of a track's flag word. A track built without kRunning is attached in the stopped state and
// does not advance until it is activated.
constexpr u16 kRunning = 0x0001;
constexpr u16 kLoop = 0x0002;
constexpr u16 kStopOnLast = 0x0004;

// Takes the events by value and moves them into the track, so a caller can pass a braced list or
// give up a vector without a second copy.
Track PlainTrack(u16 flags, std::vector<Event> events) {
  Track t;
  t.flags = flags;
  t.format = kShortHeader;
  t.events = std::move(events);
  return t;
}

List OneTrack(Track t) {
  List l;
  l.tracks.push_back(std::move(t));
  return l;
}

// Three one-point keys along x, 0.1 s each.
Track XKeys(u16 flags) {
  // Six frames make 0.1 s, so a track time of t seconds should give x = 100 * t up to the last
  // key. The last key has no successor to blend towards and holds x = 20. The position checks
  // below rely on these numbers.
  return PlainTrack(flags, {PointsKey(6, 0, {V(0, 0, 0)}), PointsKey(6, 0, {V(10, 0, 0)}),
                            PointsKey(6, 0, {V(20, 0, 0)})});
}

// The 0.15 s step uses 0.1 s on event 0 and stops 0.05 s into event 1, halfway from x = 10 to x =
// 20, hence 15. The start value of -99 lies off the path, so a step that wrote no position would
// show. The current track pointer must be null again once the call returns.
TEST_F(EveTest, LongFrameRunsThroughEventsAndAppliesOnlyTheKeyItStopsIn) {
  OBJ_tdst_GameObject* o = Owner(Load(OneTrack(XKeys(kRunning))));
  OBJ_pst_GetPosition(o)->x = -99.0f;
  EXPECT_EQ(Play(o, 0.15f), 0);
  EXPECT_EQ(State(o)->uw_CurrentEvent, 1);
  EXPECT_NEAR(State(o)->f_Time, 0.05f, 1e-5f);
  EXPECT_NEAR(OBJ_pst_GetPosition(o)->x, 15.0f, 1e-3f);
  EXPECT_FLOAT_EQ(ENG_gf_FrameTime, 0.15f);
  EXPECT_EQ(EVE_gpst_CurrentTrack, nullptr);
}

// From 0.02 s a step of -0.05 s would reach -0.03 s. With no earlier event to enter, the time is
// clamped to 0 and the excess is dropped, so the leftover, preset to 1, comes back as 0.
TEST_F(EveTest, PlayingBackwardsFromTheFirstEventStopsAtZero) {
  OBJ_tdst_GameObject* o = Owner(Load(OneTrack(XKeys(kRunning))));
  State(o)->f_Time = 0.02f;
  float leftover = 1.0f;
  EXPECT_EQ(Play(o, -0.05f, &leftover), 0);
  EXPECT_EQ(State(o)->uw_CurrentEvent, 0);
  EXPECT_FLOAT_EQ(State(o)->f_Time, 0.0f);
  EXPECT_FLOAT_EQ(leftover, 0.0f);
}

// Of the 0.1 s going back, 0.05 s reaches the start of event 2. The other 0.05 s is taken off
// event 1 from its end, 0.1 - 0.05 = 0.05. Entering event 1 at its start would leave no time to
// take back.
TEST_F(EveTest, BackwardsAcrossEventsEntersEachAtItsEnd) {
  OBJ_tdst_GameObject* o = Owner(Load(OneTrack(XKeys(kRunning))));
  State(o)->uw_CurrentEvent = 2;
  State(o)->f_Time = 0.05f;
  Play(o, -0.1f);
  EXPECT_EQ(State(o)->uw_CurrentEvent, 1);
  EXPECT_NEAR(State(o)->f_Time, 0.05f, 1e-5f);
}

TEST_F(EveTest, LoopingAnimationEndsItsStepAndRestartsWithoutResettingTime) {
  Track t = PlainTrack(kRunning | kLoop, {PointsKey(6, 0, {V(0, 0, 0)}), PointsKey(6, 0, {V(10, 0, 0)})});
  OBJ_tdst_GameObject* o = Owner(Load(OneTrack(t)), OBJ_C_IdentityFlag_Anims);
  float leftover = 0.0f;
  // The two keys last 0.2 s, so a 0.25 s step overshoots by 0.05 s. For an object with the
  // animation flag the loop does not wrap inside the call: it returns 1, hands the excess back
  // through leftover and stays at the end of the last event.
  EXPECT_EQ(Play(o, 0.25f, &leftover), 1);
  EXPECT_NEAR(leftover, 0.05f, 1e-5f);
  EXPECT_EQ(State(o)->uw_CurrentEvent, 1);
  EXPECT_NEAR(State(o)->f_Time, 0.1f, 1e-6f);
  // The next forward step starts over at event 0 with the time kept: event 0
  // is taken as already played.
  EXPECT_EQ(Play(o, 0.05f, &leftover), 0);
  EXPECT_EQ(State(o)->uw_CurrentEvent, 1);
  EXPECT_NEAR(State(o)->f_Time, 0.05f, 1e-5f);
}

// Without the animation flag the wrap happens inside the same call and the result is 0. The three
// events use 0.3 s of 0.35 s, and the remaining 0.05 s is played in event 0, giving x = 5.
TEST_F(EveTest, LoopingTrackWithoutAnimationWrapsAround) {
  OBJ_tdst_GameObject* o = Owner(Load(OneTrack(XKeys(kRunning | kLoop))));
  EXPECT_EQ(Play(o, 0.35f), 0);
  EXPECT_EQ(State(o)->uw_CurrentEvent, 0);
  EXPECT_NEAR(State(o)->f_Time, 0.05f, 1e-5f);
  EXPECT_NEAR(OBJ_pst_GetPosition(o)->x, 5.0f, 1e-3f);
}

// A step longer than the whole 0.3 s track stays at the end of event 2, 0.1 s in, with or without
// the stop flag. The flag decides just whether the running bit is cleared, so a track that lacks
// it still counts as running while it rests on its last key.
TEST_F(EveTest, EndOfATrack) {
  struct Case {
    u16 flags;
    bool running;
  } cases[] = {{kRunning | kStopOnLast, false}, {kRunning, true}};
  std::vector<List> lists;
  for (const Case& c : cases) lists.push_back(OneTrack(XKeys(c.flags)));
  auto loaded = LoadAll(lists);
  for (size_t i = 0; i < loaded.size(); ++i) {
    OBJ_tdst_GameObject* o = Owner(loaded[i]);
    float leftover = 0.0f;
    EXPECT_EQ(Play(o, 0.5f, &leftover), 0);
    EXPECT_EQ(State(o)->uw_CurrentEvent, 2) << i;
    EXPECT_NEAR(State(o)->f_Time, 0.1f, 1e-6f) << i;
    EXPECT_EQ((State(o)->uw_Flags & EVE_C_State_Running) != 0, cases[i].running) << i;
    EXPECT_NEAR(OBJ_pst_GetPosition(o)->x, 20.0f, 1e-4f) << i;
  }
}

// Bit 0x0200 makes an event a goto, and the high bits carry the label: on a goto they name the
// target, on another event they mark it as one. Both tracks reach the goto after 0.1 s with 0.05 s
// of the step left.
TEST_F(EveTest, GotoLabel) {
  // A found label moves the track there with the same remaining time; a
  // missing one is ignored and the goto counts as done.
  Track found = PlainTrack(kRunning, {Plain(6, 0x2000), Plain(6, 0x0200 | 0x2000), Plain(6)});
  Track missing = PlainTrack(kRunning, {Plain(6, 0x2000), Plain(6, 0x0200 | 0x4000), Plain(6)});
  auto loaded = LoadAll({OneTrack(found), OneTrack(missing)});
  OBJ_tdst_GameObject* a = Owner(loaded[0]);
  OBJ_tdst_GameObject* b = Owner(loaded[1]);
  Play(a, 0.15f);
  EXPECT_EQ(State(a)->uw_CurrentEvent, 0);
  EXPECT_FLOAT_EQ(State(a)->f_Time, 0.0f);
  Play(b, 0.15f);
  // Label 0x4000 is on no other event, so the track stays in the goto event and spends the
  // remaining 0.05 s there like in a plain event. The done bit records that the goto has been
  // dealt with.
  EXPECT_EQ(State(b)->uw_CurrentEvent, 1);
  EXPECT_NEAR(State(b)->f_Time, 0.05f, 1e-5f);
  EXPECT_TRUE(State(b)->uw_Flags & EVE_C_State_Done);
}

// Events that take no time cannot hold a step forever: a looping track of
// zero-length events, and a goto whose label is its own event, end the step;
// a track with time in it still plays it.
TEST_F(EveTest, AStepThatCannotPassTimeEnds) {
  Track zeros = PlainTrack(kRunning | kLoop, {Plain(0), Plain(0)});
  Track self = PlainTrack(kRunning, {Plain(0, 0x0200 | 0x2000), Plain(6)});
  Track timed = PlainTrack(kRunning | kLoop, {Plain(0), Plain(6)});
  auto loaded = LoadAll({OneTrack(zeros), OneTrack(self), OneTrack(timed)});
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(Play(Owner(loaded[i]), 0.15f), 0) << i;
  OBJ_tdst_GameObject* t = Owner(loaded[2]);
  // Event 0 takes no time, event 1 uses 0.1 s, the track wraps, and event 0 again takes nothing,
  // which leaves 0.05 s in event 1. A guard against endless loops must therefore not trip on a
  // zero-length event as such, but on a step in which no time can pass.
  Play(t, 0.15f);
  EXPECT_EQ(State(t)->uw_CurrentEvent, 1);
  EXPECT_NEAR(State(t)->f_Time, 0.05f, 1e-5f);
}

// Bit 0x0400 is the goto that also restarts the other tracks. Track 0 reaches it at 0.1 s of a
// 0.15 s step and its label is at time 0, so each replay with the same step would get there again.
TEST_F(EveTest, GotoLabelAndRestartResetsEveryTrackAndEndsInBoundedTime) {
  List l;
  l.tracks.push_back(PlainTrack(kRunning, {Plain(6, 0x2000), Plain(6, 0x0400 | 0x2000), Plain(6)}));
  l.tracks.push_back(PlainTrack(kRunning, {Plain(60)}));
  OBJ_tdst_GameObject* o = Owner(Load(l));
  Play(o, 0.15f);
  // The label lies within the frame, so every replay reaches the restart
  // again; the call still ends, with both tracks at the label time.
  EXPECT_EQ(State(o, 0)->uw_CurrentEvent, 0);
  EXPECT_FLOAT_EQ(State(o, 0)->f_Time, 0.0f);
  EXPECT_EQ(State(o, 1)->uw_CurrentEvent, 0);
  // Track 1 holds a single one-second event. Its 0.15 s is the label time 0 plus one full step, so
  // the replays of track 0 must not add up in it.
  EXPECT_NEAR(State(o, 1)->f_Time, 0.15f, 1e-5f);
}

// A factor of 0.5 turns the 0.1 s frame into 0.05 s for the slow object, and the global frame time
// must read 0.1 s again afterwards.
TEST_F(EveTest, TimeFactorScalesOnlyItsOwnObject) {
  auto loaded = LoadAll({OneTrack(PlainTrack(kRunning, {Plain(60)})), OneTrack(PlainTrack(kRunning, {Plain(60)}))});
  OBJ_tdst_GameObject* slow = Owner(loaded[0]);
  OBJ_tdst_GameObject* normal = Owner(loaded[1]);
  slow->pst_Behaviour->f_TimeFactor = 0.5f;
  Play(slow, 0.1f);
  EXPECT_FLOAT_EQ(ENG_gf_FrameTime, 0.1f);
  // The second object is played through the engine call itself, with the current owner and list
  // set by hand and the frame time left as the first play left it. A scaled value left behind
  // would show here as 0.05 s instead of 0.1 s.
  EVE_gpst_CurrentOwner = normal;
  EVE_gpst_CurrentListTracks = Data(normal)->pst_ListTracks;
  EVE_PlayObjectEvents(Data(normal), nullptr);
  EXPECT_NEAR(State(slow)->f_Time, 0.05f, 1e-6f);
  EXPECT_NEAR(State(normal)->f_Time, 0.1f, 1e-6f);
}

TEST_F(EveTest, StoppedAndSuspendedTracksDoNotPlay) {
  List l;
  l.tracks.push_back(PlainTrack(0, {Plain(60)}));
  l.tracks.push_back(PlainTrack(kRunning, {Plain(60)}));
  OBJ_tdst_GameObject* o = Owner(Load(l));
  // Track 1 has its running bit set, so suspension alone is what holds it. Track 0 was never
  // started, which is why the second half needs both the resume and the activation.
  EVE_SuspendTrack(State(o, 1), 1);
  Play(o, 0.1f);
  EXPECT_FLOAT_EQ(State(o, 0)->f_Time, 0.0f);
  EXPECT_FLOAT_EQ(State(o, 1)->f_Time, 0.0f);
  EVE_SuspendAllTracks(Data(o), 0);
  EVE_ActivateAllTracks(Data(o), 1);
  Play(o, 0.1f);
  EXPECT_NEAR(State(o, 0)->f_Time, 0.1f, 1e-6f);
  EXPECT_NEAR(State(o, 1)->f_Time, 0.1f, 1e-6f);
}

TEST_F(EveTest, TrackOperations) {
  OBJ_tdst_GameObject* o = Owner(Load(OneTrack(XKeys(kRunning))));
  EVE_tdst_TrackState* s = State(o);
  EXPECT_EQ(s->uw_Flags, EVE_C_State_Running);  // reset at attach

  // A running track is left as it is by activation.
  s->uw_CurrentEvent = 2;
  s->f_Time = 0.04f;
  EVE_ActivateTrack(s, 1);
  EXPECT_EQ(s->uw_CurrentEvent, 2);
  // Stopping clears the running bit. Starting a stopped track is a fresh start: it goes back to
  // event 0 and drops the suspended and done bits, unlike the activation above, which found the
  // track running and kept its event.
  EVE_ActivateTrack(s, 0);
  EXPECT_FALSE(s->uw_Flags & EVE_C_State_Running);
  s->uw_Flags |= EVE_C_State_Suspended | EVE_C_State_Done;
  EVE_ActivateTrack(s, 1);
  EXPECT_EQ(s->uw_Flags, EVE_C_State_Running);
  EXPECT_EQ(s->uw_CurrentEvent, 0);

  s->uw_CurrentEvent = 1;
  s->f_Time = 0.03f;
  float current = 0.0f, total = 0.0f;
  // The current time is the length of the events already passed plus the time in the present one,
  // 0.1 + 0.03 = 0.13 s. The total covers all three events.
  EVE_GetTrackTime(Data(o), 0, &current, &total);
  EXPECT_NEAR(current, 0.13f, 1e-5f);
  EXPECT_NEAR(total, 0.3f, 1e-5f);
  // A track index past the end gives a time of 0 instead of reading outside the list, and the
  // total may be left out by passing null. The frame count likewise gives 0 for a bad index or a
  // null list, and 3 * 6 = 18 for the real track.
  EVE_GetTrackTime(Data(o), 5, &current, nullptr);
  EXPECT_FLOAT_EQ(current, 0.0f);
  EXPECT_EQ(EVE_GetTrackFrameCount(Data(o)->pst_ListTracks, 0), 18);
  EXPECT_EQ(EVE_GetTrackFrameCount(Data(o)->pst_ListTracks, 1), 0);
  EXPECT_EQ(EVE_GetTrackFrameCount(nullptr, 0), 0);

  EVE_ResetTrack(Data(o), 0);
  EXPECT_EQ(s->uw_CurrentEvent, 0);
  EXPECT_EQ(s->uw_Flags, EVE_C_State_Running);

  // Times inside the track are split into an event and a time within it: 0.15 s is 0.05 s into
  // event 1. A time past the 0.3 s end selects the last event at time 0, not at its end, so moving
  // to the end needs the separate call below.
  struct {
    float t;
    u16 event;
    float time;
  } times[] = {{0.0f, 0, 0.0f}, {0.15f, 1, 0.05f}, {0.25f, 2, 0.05f}, {1.0f, 2, 0.0f}};
  for (const auto& c : times) {
    EVE_SetAllTracksTime(Data(o), c.t);
    EXPECT_EQ(s->uw_CurrentEvent, c.event) << c.t;
    EXPECT_NEAR(s->f_Time, c.time, 1e-5f) << c.t;
  }
  EVE_SetAllTracksToEnd(Data(o));
  EXPECT_EQ(s->uw_CurrentEvent, 2);
  EXPECT_NEAR(s->f_Time, 0.1f, 1e-6f);
}

// The events last 0.1, 0.1, 0.2 and 0.1 s, starting at 0, 0.1, 0.2 and 0.4 s. The goto at index 1
// carries the same label bits as its target at index 2, so a search that matched the bits alone
// would stop one event too early.
TEST_F(EveTest, LabelSearch) {
  Track t = PlainTrack(kRunning, {Plain(6), Plain(6, 0x0200 | 0x6000), Plain(12, 0x6000), Plain(6, 0x4000)});
  OBJ_tdst_GameObject* o = Owner(Load(OneTrack(t)));
  EVE_tdst_Track* track = Data(o)->pst_ListTracks->dst_Track.get();
  float before = -1.0f;
  EXPECT_EQ(EVE_FindLabel(track, 0x6000, &before), 2);  // the goto itself is not a label
  // The search also gives the time before the label: the two six-frame events ahead of it add up
  // to 0.2 s.
  EXPECT_NEAR(before, 0.2f, 1e-6f);
  EXPECT_EQ(EVE_FindLabel(track, 0x8000, &before), -1);
  u16 index = 0;
  float time = 0.0f;
  EVE_FindEventAtTime(track, nullptr, 0.25f, &index, &time);
  EXPECT_EQ(index, 2);
  EXPECT_NEAR(time, 0.05f, 1e-6f);
  // Within a frame of an event's end: the next event.
  EVE_FindEventAtTime(track, nullptr, 0.195f, &index, &time);
  EXPECT_EQ(index, 2);
  EXPECT_FLOAT_EQ(time, 0.0f);
  // Within a frame of the last event's end: that end, never past it.
  EVE_FindEventAtTime(track, nullptr, 0.495f, &index, &time);
  EXPECT_EQ(index, 3);
  EXPECT_NEAR(time, 0.1f, 1e-6f);
}

// Flag 0x0004 marks the root event. The steps of 0.05 and 0.06 s cross the 0.1 s border and end
// 0.01 s into event 1. Moving the object to x = 1 afterwards tells a matrix captured once on entry
// from one that follows the object.
TEST_F(EveTest, EnteringARootEventCapturesTheObjectMatrix) {
  Track t = PlainTrack(kRunning, {Plain(6), Plain(6, 0x0004), Plain(6)});
  OBJ_tdst_GameObject* o = Owner(Load(OneTrack(t)));
  OBJ_pst_GetPosition(o)->x = 42.0f;
  Play(o, 0.05f);
  EXPECT_EQ(OBJ_pst_GetAnimRootMatrix(o), nullptr);
  Play(o, 0.06f);  // enters event 1: the root matrix is made
  ASSERT_NE(OBJ_pst_GetAnimRootMatrix(o), nullptr);
  EXPECT_TRUE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_AnimRoot);
  EXPECT_FLOAT_EQ(OBJ_pst_GetAnimRootMatrix(o)->T.x, 42.0f);
  OBJ_pst_GetPosition(o)->x = 1.0f;
  Play(o, 0.01f);  // still inside the event: captured once
  EXPECT_FLOAT_EQ(OBJ_pst_GetAnimRootMatrix(o)->T.x, 42.0f);
}

// Tracks 0 to 2 hold position keys and track 3 a plain event. With the object out of the display
// list, the third key track stands still while the plain track after it still advances, so the
// limit counts key tracks and not track indices.
TEST_F(EveTest, HiddenObjectsPlayOnlyTheirFirstTwoKeyTracksOutsideTheWorldUpdate) {
  List l;
  for (int i = 0; i < 3; ++i) l.tracks.push_back(PlainTrack(kRunning, {PointsKey(60, 0, {V(1, 0, 0)})}));
  l.tracks.push_back(PlainTrack(kRunning, {Plain(60)}));
  OBJ_tdst_GameObject* o = Owner(Load(l));
  o->ul_StatusFlags &= ~OBJ_C_StatusFlag_InDisplayList;
  Play(o, 0.1f);
  EXPECT_NEAR(State(o, 1)->f_Time, 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(State(o, 2)->f_Time, 0.0f);
  EXPECT_NEAR(State(o, 3)->f_Time, 0.1f, 1e-6f);
  // During the world update the limit does not apply, and the third key track gets its first 0.1
  // s. The flag is a global, so it is cleared straight after the call.
  EVE_gb_WorldUpdate = 1;
  Play(o, 0.1f);
  EVE_gb_WorldUpdate = 0;
  EXPECT_NEAR(State(o, 2)->f_Time, 0.1f, 1e-6f);
}

// The three tracks carry the same call, a lone end node, and differ in whether they may run: a
// plain track, one with flag 0x8, and one numbered 3, which asks for a bone that the object does
// not have.
TEST_F(EveTest, AICallKeepsTheStackResultInTheTrackState) {
  // The value at the bottom of the evaluation stack after the call lands in
  // the state's second word; the interpreter's registers come back as they were.
  Track own = PlainTrack(kRunning, {AICall(6, 0, {{0, 0, 0, 31}})});
  Track anim = PlainTrack(kRunning | 0x0008, {AICall(6, 0, {{0, 0, 0, 31}})});
  Track bone = PlainTrack(kRunning, {AICall(6, 0, {{0, 0, 0, 31}})});
  bone.number = 3;
  OBJ_tdst_GameObject* o = Owner(Load(List{0, 0, {own, anim, bone}}));
  // Read as little-endian 16-bit words, these bytes are 5 and 7. The call has no node that changes
  // the stack, so those are the values to find in the state's two ring fields, which AI call
  // tracks use for the result.
  alignas(4) u8 stack[32] = {0x05, 0x00, 0x07, 0x00};
  AI_gpuc_Stack = stack;
  AI_gi_StackOffset = 0;
  AI_gi_StackLevel = 2;
  // A made-up current object lets the test see that the interpreter's object pointer is restored,
  // and not merely set to the track's owner or to null.
  OBJ_tdst_GameObject marker{};
  AI_gpst_CurrentGameObject = &marker;
  EVE_gb_AnimDriven = 1;
  Play(o, 0.01f);
  EVE_gb_AnimDriven = 0;
  EXPECT_EQ(State(o, 0)->uw_RingSize, 0);  // skipped while animation drives
  EXPECT_EQ(State(o, 1)->uw_RingSize, 5);  // flag 0x8 plays anyway
  EXPECT_EQ(State(o, 1)->uw_RingStart, 7);
  EXPECT_EQ(State(o, 2)->uw_RingSize, 0);  // no skeleton: no bone to call
  EXPECT_EQ(AI_gi_StackOffset, 0);
  EXPECT_EQ(AI_gi_StackLevel, 2);
  EXPECT_EQ(AI_gpst_CurrentGameObject, &marker);
  // The stack and the marker are locals of this test, so the globals must stop pointing at them
  // before it returns.
  AI_gpst_CurrentGameObject = nullptr;
  AI_gpuc_Stack = nullptr;
  AI_gi_StackLevel = 0;
}

TEST_F(EveTest, AICallWithoutAnEndNodeIsSkipped) {
  // A list that no end node closes would send the interpreter past its
  // bytes: the call is skipped and leaves the track state as it was.
  Track open = PlainTrack(kRunning, {AICall(6, 0, {{0x11, 5, 0, 2}})});
  OBJ_tdst_GameObject* o = Owner(Load(List{0, 0, {open}}));
  // The stack again holds 5 and 7, so a call that ran to its result would leave them in the state.
  // Zeros in both fields show that the call never got that far.
  alignas(4) u8 stack[32] = {0x05, 0x00, 0x07, 0x00};
  AI_gpuc_Stack = stack;
  AI_gi_StackOffset = 0;
  AI_gi_StackLevel = 2;
  Play(o, 0.01f);
  EXPECT_EQ(State(o, 0)->uw_RingSize, 0);
  EXPECT_EQ(State(o, 0)->uw_RingStart, 0);
  AI_gpuc_Stack = nullptr;
  AI_gi_StackLevel = 0;
  AI_gi_StackOffset = 0;
}

// With the interpreter's maps built as the game builds them, a node of a
// category that never runs (damaged data) ends the call there, as an empty
// call ends: no stop.
TEST_F(EveTest, AICallReachingANodeThatNeverRunsEndsTheCall) {
  // Building the maps overwrites a table shared by the whole process. The copy is put back at the
  // end so that later tests see the table as it was before.
  u16 saved[std::size(AI_gaw_IdToRow)];
  std::memcpy(saved, AI_gaw_IdToRow, sizeof saved);
  AI_BuildIdMaps();
  for (u8 category : {16, 28, 29}) {
    SCOPED_TRACE(category);
    Track bad = PlainTrack(kRunning, {AICall(6, 0, {{0, 0, 0, category}, {0, 0, 0, 31}})});
    OBJ_tdst_GameObject* o = Owner(Load(List{0, 0, {bad}}));
    alignas(4) u8 stack[32] = {0x05, 0x00, 0x07, 0x00};
    AI_gpuc_Stack = stack;
    AI_gi_StackOffset = 0;
    AI_gi_StackLevel = 2;
    EXPECT_EQ(test::RunCatchingStops([&] { Play(o, 0.01f); }), "");
    // The call ends at the bad node and the bottom of the stack is still copied to the state. This
    // differs from a list without an end node, where nothing is copied.
    EXPECT_EQ(State(o, 0)->uw_RingSize, 5);
    EXPECT_EQ(AI_gi_StackLevel, 2);
    AI_gpuc_Stack = nullptr;
    AI_gi_StackLevel = 0;
    AI_gi_StackOffset = 0;
  }
  std::memcpy(AI_gaw_IdToRow, saved, sizeof saved);
}

// Four ready objects cover the choice: a normal one plays, a disabled one does not, and one with
// AI flag 0x4 plays when its fade value is nonzero but not when it is zero. The expected times
// follow that order.
TEST_F(EveTest, WorldUpdatePlaysTheReadyObjectsOfTheEventsTable) {
  std::vector<List> lists(4, OneTrack(PlainTrack(kRunning, {Plain(60)})));
  auto loaded = LoadAll(lists);
  std::vector<OBJ_tdst_GameObject*> o;
  for (auto* l : loaded) o.push_back(Owner(l));
  for (auto* x : o) x->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
  o[1]->ul_StatusFlags |= OBJ_C_StatusFlag_Disabled;
  o[2]->pst_Behaviour->uw_AIFlags = 0x4;  // faded out
  o[3]->pst_Behaviour->uw_AIFlags = 0x4;
  o[3]->uc_Fade = 1;
  auto* world = new WOR_tdst_World{};
  TAB_KeyTable_Create(&world->st_EventObjects, 8, 1.0f);
  for (auto* x : o) TAB_KeyTable_Add(&world->st_EventObjects, plat::PtrToWord(x), x->ul_IdentityFlags);
  TAB_KeyTable_Remove(&world->st_EventObjects, plat::PtrToWord(o[3]));  // a hole
  TAB_KeyTable_Add(&world->st_EventObjects, plat::PtrToWord(o[3]), 0);
  ENG_gf_FrameTime = 0.1f;
  EVE_gb_WorldUpdate = 1;
  EVE_UpdateWorld(world);
  EVE_gb_WorldUpdate = 0;
  const float expect[] = {0.1f, 0.0f, 0.0f, 0.1f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(State(o[i])->f_Time, expect[i], 1e-6f) << i;
  EXPECT_EQ(EVE_gpst_CurrentTrack, nullptr);
  // The table is a member of the world, so its storage is released before the world that holds it
  // is deleted.
  TAB_Table_Destroy(&world->st_EventObjects);
  delete world;
}

// Lists of 3, 5 and 1 tracks are attached in turn to one holder. The state array grows from 3 to 5
// entries and keeps 5 for the single track, so the number of states can exceed the number of
// tracks and must not be used as a track count.
TEST_F(EveTest, StateArraysGrowButNeverShrink) {
  auto loaded = LoadAll({List{0, 0, {XKeys(1), XKeys(1), XKeys(1)}}, List{0, 0, std::vector<Track>(5, XKeys(1))},
                         OneTrack(XKeys(1))});
  OBJ_tdst_GameObject* h = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Events);
  objects_.push_back(h);
  EVE_tdst_ObjectEvents* holder = EVE_CreateObjectEvents(h);
  EXPECT_EQ(h->pst_Behaviour->pst_Events.get(), holder);
  EVE_tdst_ListTracks* empty = holder->pst_ListTracks;
  EXPECT_EQ(empty->ul_RefCount, 1u);
  EXPECT_EQ(empty->uw_NbTracks, 0);
  EXPECT_EQ(holder->pst_States.get(), nullptr);
  const u16 capacity[] = {3, 5, 5};
  for (int i = 0; i < 3; ++i) {
    EVE_AllocStates(holder, loaded[i]);
    EXPECT_EQ(holder->pst_ListTracks.get(), loaded[i]);
    EXPECT_EQ(holder->uw_NbStates, capacity[i]) << i;
    for (u32 k = 0; k < holder->uw_NbStates; ++k) EXPECT_EQ(holder->pst_States.get()[k].uw_Flags, 0) << i;
    // Leaves a mark in the first state, so that the next round proves that reused states are
    // cleared too, not just newly allocated ones.
    holder->pst_States.get()[0].uw_Flags = 7;
  }
  holder->pst_ListTracks = empty;  // released with the object
  for (auto* l : loaded) Owner(l);
}

TEST(EveRing, KeepsTheNewestEventsOldestFirst) {
  // Asks for one long track and two short ones. In a ring track the state's ring size holds the
  // capacity, 151 or 27, while the track's event count grows with use up to that limit.
  EVE_tdst_ObjectEvents* data = EVE_CreateRingTracks(1, EVE_C_RingCapacityLong, 2, EVE_C_RingCapacityShort);
  EVE_tdst_ListTracks* list = data->pst_ListTracks;
  ASSERT_EQ(list->uw_NbTracks, 3);
  EXPECT_EQ(data->uw_NbStates, 3);
  EXPECT_EQ(data->pst_States.get()[0].uw_RingSize, 151);
  EXPECT_EQ(data->pst_States.get()[2].uw_RingSize, 27);
  EVE_tdst_Track* track = list->dst_Track.get();
  EVE_tdst_TrackState* state = data->pst_States.get();
  EXPECT_EQ(track->uw_Flags, EVE_C_Track_Ring);
  EXPECT_EQ(track->w_TrackNumber, -1);
  for (u32 i = 0; i < 70000; ++i) {
    EVE_tdst_Event* e = EVE_AppendRingEvent(track, state);
    // From the 152nd append on, the slot handed out has been used before and holds an old frame
    // count. It must come back as zero, so the caller need not clear it.
    EXPECT_EQ(e->uw_NumFrames, 0);
    e->uw_NumFrames = static_cast<u16>(i);
    // After 200 appends the ring holds the newest 151, numbered 49 to 199. Index 0 means the
    // oldest event still kept, not the first slot in memory.
    if (i == 199) {
      EXPECT_EQ(track->uw_NbEvents, 151);
      EXPECT_EQ(EVE_GetEvent(track, state, 0)->uw_NumFrames, 49);
      EXPECT_EQ(EVE_GetEvent(track, state, 150)->uw_NumFrames, 199);
    }
  }
  // Past the 16-bit wrap of the start the order still holds, and indices
  // from the capacity on go round the ring again.
  for (u32 i = 0; i < 151; ++i) {
    // The oldest kept number is 70000 - 151 = 69849, which is stored in 16 bits as 69849 - 65536 =
    // 4313. The expected value needs the same cast.
    EXPECT_EQ(EVE_GetEvent(track, state, i)->uw_NumFrames, static_cast<u16>(70000 - 151 + i)) << i;
    for (u32 turns : {1u, 2u, 5u})
      EXPECT_EQ(EVE_GetEvent(track, state, i + turns * 151), EVE_GetEvent(track, state, i)) << i << " " << turns;
  }
  // Without a state the plain index is used.
  EXPECT_EQ(EVE_GetEvent(track, nullptr, 3), track->dst_Event.get() + 3);
  EVE_FreeRecorderEvents(data);
}

// Preallocation gives every slot its own piece of the track's data block, at slot index times key
// size. Keys of type 0x1 take 16 bytes and those of type 0x10 take 20, so slot 26 starts at byte
// 416 or 520. Flag 0x80 and the key type are set on all slots before anything is recorded.
TEST(EveRing, PreallocatedKeySlots) {
  EVE_tdst_ObjectEvents* data = EVE_CreateRingTracks(2, 27, 0, 0);
  EVE_tdst_Track* tracks = data->pst_ListTracks->dst_Track.get();
  EVE_tdst_TrackState* states = data->pst_States.get();
  EVE_PreallocTrackEvent(&tracks[0], &states[0], EVE_C_EventType_InterpolationKey, 0x1, nullptr);
  EVE_PreallocTrackEvent(&tracks[1], &states[1], EVE_C_EventType_InterpolationKey, 0x10, nullptr);
  for (u32 i = 0; i < 27; ++i) {
    EVE_tdst_Event* a = &tracks[0].dst_Event.get()[i];
    EVE_tdst_Event* b = &tracks[1].dst_Event.get()[i];
    EXPECT_EQ(a->uw_Flags, 0x80);
    EXPECT_EQ(a->p_Data, tracks[0].p_Data.word() + 16 * i);
    EXPECT_EQ(b->p_Data, tracks[1].p_Data.word() + 20 * i);
    EXPECT_EQ(EVE_GetKeyType(a), 0x1);
    EXPECT_EQ(EVE_GetKeyType(b), 0x10);
  }
  EVE_FreeRecorderEvents(data);
}

// The engine stop under test ends the process. EXPECT_EXIT runs its statement in a child process,
// so the parent keeps its objects intact and still has to free them. The base setup runs first
// because these tests use the same engine state as the others.
class EveDeath : public EveTest {
 protected:
  void SetUp() override {
    EveTest::SetUp();
    bigtest::PrepareStops();
  }
};

// Either wait flag on an AI call event, marked by 0x0040, must stop the engine. The event is
// appended by hand to a recorder ring, and it needs a length and a running state, since a new ring
// event has zero frames.
TEST_F(EveDeath, WaitFlagsOfAICallsStop) {
  for (u16 flag : {u16(0x0008), u16(0x0010)}) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Events);
    objects_.push_back(o);
    EVE_tdst_ObjectEvents* data = EVE_CreateRingTracks(1, 4, 0, 0);
    EVE_tdst_Track* track = data->pst_ListTracks->dst_Track.get();
    EVE_tdst_TrackState* state = data->pst_States.get();
    EVE_tdst_Event* e = EVE_AppendRingEvent(track, state);
    e->uw_NumFrames = 6;
    e->uw_Flags = 0x0040 | flag;
    state->uw_Flags = EVE_C_State_Running;
    ENG_gf_FrameTime = 0.01f;
    EXPECT_EXIT(EVE_PlayRecordedTrack(o, data->pst_ListTracks, state, track, 0.01f),
                ::testing::ExitedWithCode(255), "");
    EVE_FreeRecorderEvents(data);
  }
}

// Each of these event types must stop the engine when slots are preallocated for it. One track
// serves all four, because every attempt happens in its own child process and leaves the parent's
// track unchanged.
TEST_F(EveDeath, UnsupportedPreallocationTypesStop) {
  EVE_tdst_ObjectEvents* data = EVE_CreateRingTracks(1, 4, 0, 0);
  EVE_tdst_Track* track = data->pst_ListTracks->dst_Track.get();
  for (u16 type : {u16(0x40), u16(0x200), u16(0x400), u16(0x800)}) {
    EXPECT_EXIT(EVE_PreallocTrackEvent(track, data->pst_States.get(), type, 0, nullptr),
                ::testing::ExitedWithCode(255), "")
        << type;
  }
  EVE_FreeRecorderEvents(data);
}

}  // namespace

}  // namespace eve_player_test
