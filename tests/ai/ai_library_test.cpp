// The time and message families, the delayed messages and the object
// criterion test.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"
#include "base/clock/engine_clock.h"
#include "engine/obj/obj.h"

namespace ai_library_test {

namespace {

// These sets build on one another. An object made with kExt already has a behaviour part, which
// ObjectCriterionTest writes to, but no message box. Tests that send or take messages need kBoxed.
constexpr u32 kBase = OBJ_C_IdentityFlag_BaseObject;
constexpr u32 kExt = kBase | OBJ_C_IdentityFlag_ExtendedObject;
constexpr u32 kBoxed = kExt | OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_Msg;
constexpr u32 kActiveInWorld = 0x40000u;

// Shared ground for the time, message and criterion tests. The code under test works on global
// state (clocks, pause counters, the delayed-message list, the current and applied objects), so
// each test starts from known values and moves time only through SetTime. Objects put in objects_
// are removed at the end.
class AiLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    AI_InitGlobals();
    AI_ResetContext();
    ENG_gi_PauseCount = 0;
    ENG_gll_PausedTicks = 0;
    AI_gf_PausedTime = 0.0f;
    // -1 in the two start values means that no pause is running; the nesting test relies on it to
    // tell a real pause from a repeated one.
    AI_gll_PauseStartTicks = -1;
    AI_gf_PauseStartTime = -1.0f;
    // Starting at 100 s rather than 0 leaves room to move time backwards, and gives the message
    // tests their base: a delay of 2 s is due at 102.
    SetTime(100.0);
  }
  void TearDown() override {
    // Objects go before the module closes, while the delayed-message list still exists.
    for (auto* o : objects_) OBJ_GameObject_Remove(o, 0);
    AI_CloseGlobals();
    ENG_gi_PauseCount = 0;
    ENG_gll_PausedTicks = 0;
    AI_gf_PausedTime = 0.0f;
    AI_ResetContext();
  }
  // Sets both clocks together, because the functions under test are checked in both units: 10.0 s
  // becomes 10,000,000 microseconds and 10.0f. Setting just one would let tick and float results
  // disagree.
  static void SetTime(double seconds) {
    ENG_gll_TimeMicro = static_cast<i64>(seconds * 1e6);
    ENG_gf_GameTime = static_cast<float>(seconds);
  }
  // The fixture keeps the pointer and removes the object in TearDown, so a test must not remove it
  // itself.
  OBJ_tdst_GameObject* Boxed() {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(kBoxed);
    o->ul_StatusFlags |= kActiveInWorld;
    objects_.push_back(o);
    return o;
  }
  static AI_tdst_Message Msg(i32 id, i32 value = 0) {
    AI_tdst_Message m{};
    m.i_Id = id;
    m.i_Value = value;
    return m;
  }
  static AI_tdst_MessageBox* Box(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Messages.get(); }
  // Reads just the first i_Count slots. What a take leaves behind in a higher slot doesn't show
  // here and has to be checked through ast_Messages.
  static std::vector<i32> Ids(OBJ_tdst_GameObject* o) {
    std::vector<i32> ids;
    for (i32 i = 0; i < Box(o)->i_Count; ++i) ids.push_back(Box(o)->ast_Messages[i].i_Id);
    return ids;
  }
  std::vector<OBJ_tdst_GameObject*> objects_;
};

// ---------------------------------------------------------------------------
// Time

TEST_F(AiLibrary, PausedTimeStandsStillAndRunsOnAfterTheResume) {
  SetTime(10.0);
  EXPECT_EQ(AI_EvalFunc_TIMEPause_C(), 1);
  SetTime(14.0);
  EXPECT_EQ(AI_EvalFunc_TIMEResume_C(), 0);
  // The pause ran from 10 to 14, so 4 s come off: 14 - 4 = 10, and in ticks 14,000,000 - 4,000,000
  // = 10,000,000. At 15 the same 4 s give 11.
  EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGet_C(), 10.0f);
  EXPECT_EQ(AI_TIMEGetTicks(), 10000000);
  SetTime(15.0);
  EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGet_C(), 11.0f);
}

// Pause and resume return the nesting count after the call. Two pauses and one resume leave 1,
// which is still paused; the paused span is taken off once the count reaches 0.
TEST_F(AiLibrary, PausesNestAndAResumeWithoutPauseStaysAtZero) {
  SetTime(10.0);
  AI_EvalFunc_TIMEPause_C();
  AI_EvalFunc_TIMEPause_C();
  SetTime(12.0);
  EXPECT_EQ(AI_EvalFunc_TIMEResume_C(), 1);
  // The pushed 0 differs from the expected 1, so the value taken afterwards must be the handler's
  // own result.
  AI_PushInt(0);
  AI_EvalFunc_TIMEIsPaused(nullptr);
  EXPECT_EQ(AI_TakeInt(), 1);
  EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGet_C(), 12.0f);  // nothing taken off yet
  EXPECT_EQ(AI_EvalFunc_TIMEResume_C(), 0);
  EXPECT_EQ(AI_EvalFunc_TIMEResume_C(), 0);
  EXPECT_EQ(ENG_gi_PauseCount, 0);
  // The surplus resume left the count at 0, not -1; otherwise this pause would bring it to 0 and
  // not count as one.
  EXPECT_EQ(AI_EvalFunc_TIMEPause_C(), 1);  // a real pause again
  EXPECT_NE(AI_gll_PauseStartTicks, -1);
  AI_EvalFunc_TIMEResume_C();
}

// The elapsed test takes a start and a duration and includes the boundary: 5 + 2 = 7, so 6.9 gives
// 0 and exactly 7.0 gives 1.
TEST_F(AiLibrary, ElapsedAndFrameTime) {
  SetTime(6.9);
  EXPECT_EQ(AI_EvalFunc_TIMEElapsed_C(5.0f, 2.0f), 0);
  SetTime(7.0);
  EXPECT_EQ(AI_EvalFunc_TIMEElapsed_C(5.0f, 2.0f), 1);
  OBJ_tdst_GameObject* o = Boxed();
  o->pst_Behaviour->f_TimeFactor = 0.5f;
  AI_gpst_CurrentGameObject = o;
  ENG_gf_FrameTime = 0.02f;
  // With a current object its time factor scales the frame time, 0.02 * 0.5 = 0.01; without one
  // the plain frame time comes back.
  EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGetDt_C(), 0.01f);
  AI_gpst_CurrentGameObject = nullptr;
  EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGetDt_C(), 0.02f);
}

// ---------------------------------------------------------------------------
// Messages

// The module's start makes the empty delayed-message list; its close frees
// the list with the messages still in it.
TEST_F(AiLibrary, DelayedMessageListLivesFromStartToClose) {
  ASSERT_NE(AI_gst_DelayedMessages, nullptr);
  AI_tdst_DelayedMessage* head = &AI_gst_DelayedMessages->st_Head;
  // An empty list is a ring of its head alone, linked to itself both ways.
  EXPECT_EQ(head->pst_Next, head);
  EXPECT_EQ(head->pst_Prev, head);
  EXPECT_EQ(AI_gst_DelayedMessages->i_Count, 0);
  AI_tdst_Message m = Msg(1);
  AI_PostDelayedMessage(Boxed(), &m, 5.0f);
  AI_PostDelayedMessage(Boxed(), &m, 5.0f);
  EXPECT_EQ(AI_gst_DelayedMessages->i_Count, 2);
  AI_CloseGlobals();
  EXPECT_EQ(AI_gst_DelayedMessages, nullptr);
  AI_CloseGlobals();  // a second close finds nothing to free
  AI_InitGlobals();
  AI_PostDelayedMessage(Boxed(), &m, 5.0f);
  AI_InitGlobals();  // a new start begins with an empty list
  ASSERT_NE(AI_gst_DelayedMessages, nullptr);
  EXPECT_EQ(AI_gst_DelayedMessages->i_Count, 0);
}

TEST_F(AiLibrary, AFullBoxDefersTheSixthMessage) {
  OBJ_tdst_GameObject* o = Boxed();
  for (i32 i = 1; i <= 6; ++i) {
    AI_tdst_Message m = Msg(i);
    AI_EvalFunc_MSGSend_C(o, &m);
  }
  // The box holds five messages. The sixth isn't lost but goes to the delayed list, where it waits
  // for a free slot.
  EXPECT_EQ(Ids(o), (std::vector<i32>{1, 2, 3, 4, 5}));
  EXPECT_EQ(AI_gst_DelayedMessages->i_Count, 1);
  AI_DeliverDelayedMessages();
  EXPECT_EQ(Box(o)->i_Count, 5);  // still full
  // Takes the newest message, id 5, which frees the last slot; the next delivery puts id 6 there.
  AI_EvalFunc_MSGGetNext_C(o);
  AI_DeliverDelayedMessages();
  EXPECT_EQ(Ids(o), (std::vector<i32>{1, 2, 3, 4, 6}));
  // The delivered copy leaves the list 13 s after its due time.
  SetTime(100.0 + 13.5);
  AI_DeliverDelayedMessages();
  EXPECT_EQ(AI_gst_DelayedMessages->i_Count, 0);
}

TEST_F(AiLibrary, AMessageThatNeverFindsRoomIsDropped) {
  OBJ_tdst_GameObject* o = Boxed();
  for (i32 i = 1; i <= 6; ++i) {
    AI_tdst_Message m = Msg(i);
    AI_EvalFunc_MSGSend_C(o, &m);
  }
  // Posted at 100, the waiting message is still listed after 4 s and gone after 5.5 s, without
  // ever entering the full box.
  SetTime(104.0);
  AI_DeliverDelayedMessages();
  EXPECT_EQ(AI_gst_DelayedMessages->i_Count, 1);
  SetTime(105.5);
  AI_DeliverDelayedMessages();
  EXPECT_EQ(AI_gst_DelayedMessages->i_Count, 0);
  EXPECT_EQ(Box(o)->i_Count, 5);
}

TEST_F(AiLibrary, DelayedMessageComesAgainWhenTimeRunsBack) {
  OBJ_tdst_GameObject* o = Boxed();
  AI_tdst_Message m = Msg(7);
  // Posted at 100 and due at 102. A delivered message stays in the list for 13 s more, until 115,
  // so that it can be delivered again if time is set back.
  AI_PostDelayedMessage(o, &m, 2.0f);
  SetTime(101.9);
  AI_DeliverDelayedMessages();
  EXPECT_EQ(Box(o)->i_Count, 0);
  SetTime(102.0);
  AI_DeliverDelayedMessages();
  EXPECT_EQ(Ids(o), std::vector<i32>{7});
  // Emptying the box by its count makes a second delivery visible.
  Box(o)->i_Count = 0;
  // 100.5 lies after the posting at 100, so the message is kept, and before its due time, so it
  // counts as undelivered again.
  SetTime(102.0 - 3.0 + 1.5);  // back 3 s, forward a little: before the due time
  AI_DeliverDelayedMessages();
  EXPECT_EQ(Box(o)->i_Count, 0);
  SetTime(102.5);
  AI_DeliverDelayedMessages();
  EXPECT_EQ(Ids(o), std::vector<i32>{7});
  SetTime(114.9);
  AI_DeliverDelayedMessages();
  EXPECT_EQ(AI_gst_DelayedMessages->i_Count, 1);
  SetTime(115.1);
  AI_DeliverDelayedMessages();
  EXPECT_EQ(AI_gst_DelayedMessages->i_Count, 0);
  // Time back before the posting removes a waiting message.
  AI_PostDelayedMessage(o, &m, 2.0f);
  // The message was posted at 115.1, so 110 is earlier than its posting.
  SetTime(110.0);
  AI_DeliverDelayedMessages();
  EXPECT_EQ(AI_gst_DelayedMessages->i_Count, 0);
}

// Two ways of taking are compared: by index the later slots move down and keep their order, by id
// the last message fills the gap.
TEST_F(AiLibrary, TakingMessagesMovesTheSlots) {
  OBJ_tdst_GameObject* o = Boxed();
  for (i32 i = 1; i <= 4; ++i) {
    AI_tdst_Message m = Msg(i, 10 * i);
    AI_EvalFunc_MSGSend_C(o, &m);
  }
  // Slot 1 holds id 2. It is copied out to AI_gst_EmptyMessage, slots 2 and 3 move down, and the
  // freed slot 3 is zeroed.
  AI_tdst_Message* taken = AI_EvalFunc_MSGTake_C(o, 1);
  EXPECT_EQ(taken, &AI_gst_EmptyMessage);
  EXPECT_EQ(taken->i_Id, 2);
  EXPECT_EQ(taken->i_Value, 20);
  EXPECT_EQ(Ids(o), (std::vector<i32>{1, 3, 4}));
  EXPECT_EQ(Box(o)->ast_Messages[3].i_Value, 0);  // zeroed
  // Three messages remain, so index 3 is past the end; the result is a message with id 0, not a
  // null pointer.
  EXPECT_EQ(AI_EvalFunc_MSGTake_C(o, 3)->i_Id, 0);

  OBJ_tdst_GameObject* p = Boxed();
  for (i32 i = 1; i <= 3; ++i) {
    AI_tdst_Message m = Msg(i);
    AI_EvalFunc_MSGSend_C(p, &m);
  }
  // Id 1 in slot 0 changes places with the last one in slot 2. The result points into the box,
  // just past the new count of 2, so it must be read before that slot is used again.
  AI_tdst_Message* byId = AI_EvalFunc_MSGTakeId_C(p, 1);
  EXPECT_EQ(byId, &Box(p)->ast_Messages[2]);
  EXPECT_EQ(byId->i_Id, 1);
  EXPECT_EQ(Ids(p), (std::vector<i32>{3, 2}));
  EXPECT_EQ(AI_EvalFunc_MSGTakeId_C(p, 9)->i_Id, 0);
  // Newest first, then slot 0 with id 0.
  EXPECT_EQ(AI_EvalFunc_MSGGetNext_C(p)->i_Id, 2);
  EXPECT_EQ(AI_EvalFunc_MSGGetNext_C(p)->i_Id, 3);
  EXPECT_EQ(AI_EvalFunc_MSGGetNext_C(p)->i_Id, 0);
  EXPECT_EQ(Box(p)->i_Count, 0);
}

TEST_F(AiLibrary, SendingFillsTheSenderAndIgnoresObjectsWithoutBox) {
  OBJ_tdst_GameObject* o = Boxed();
  OBJ_tdst_GameObject* me = Boxed();
  AI_gpst_CurrentGameObject = me;
  AI_tdst_Message m = Msg(3);
  AI_EvalFunc_MSGSend_C(o, &m);
  // The sender is written into the caller's message as well as into the copy in the box.
  EXPECT_EQ(m.pst_Sender.get(), me);
  EXPECT_EQ(Box(o)->ast_Messages[0].pst_Sender.get(), me);
  OBJ_tdst_GameObject* plain = OBJ_GameObject_Create(kExt);
  objects_.push_back(plain);
  // Without a box each call falls back to a neutral result: nothing sent or posted, count 0, a
  // message with id 0, index -1.
  AI_EvalFunc_MSGSend_C(plain, &m);
  AI_PostDelayedMessage(plain, &m, 1.0f);
  EXPECT_EQ(AI_gst_DelayedMessages->i_Count, 0);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(plain), 0);
  EXPECT_EQ(AI_EvalFunc_MSGGetNext_C(plain)->i_Id, 0);
  EXPECT_EQ(AI_EvalFunc_MSGFindIndex_C(plain, 3, -1), -1);
  // The owner of MSGSendAllOwner is forgotten with its object.
  AI_gpst_MsgAllOwner = o;
  AI_PurgeDelayedMessages(o);
  EXPECT_EQ(AI_gpst_MsgAllOwner, nullptr);
}

TEST_F(AiLibrary, MessageHandlersTakeTheirArgumentsAndResetTheAppliedPair) {
  OBJ_tdst_GameObject* me = Boxed();
  OBJ_tdst_GameObject* other = Boxed();
  AI_gpst_CurrentGameObject = me;
  AI_gpst_ApplyGameObject = other;
  // Arguments are pushed in the order id, type, value. The handler takes all three, leaving the
  // stack level at 0, and turns the float 4.0 into type 4.
  AI_PushInt(12);  // id
  AI_PushFloat(4.0f);  // type, as a float
  AI_PushInt(99);  // value
  AI_EvalFunc_MSGSendIdValue(nullptr);
  EXPECT_EQ(AI_gi_StackLevel, 0);
  EXPECT_EQ(AI_gpst_ApplyGameObject, me);
  ASSERT_EQ(Box(other)->i_Count, 1);
  EXPECT_EQ(Box(other)->ast_Messages[0].i_Type, 4);
  EXPECT_EQ(Box(other)->ast_Messages[0].i_Value, 99);
  EXPECT_EQ(Box(other)->ast_Messages[0].pst_Sender.get(), me);
  // Each handler sets the applied object back to the current one, so it has to be chosen again
  // before the next call.
  AI_gpst_ApplyGameObject = other;
  AI_PushInt(12);
  AI_PushInt(-1);
  AI_EvalFunc_MSGFindIndex(nullptr);
  EXPECT_EQ(AI_TakeInt(), 0);
  // A message pushed by reference: clearing it clears the box slot.
  AI_gpst_ApplyGameObject = other;
  AI_PushInt(0);
  AI_EvalFunc_MSGGet(nullptr);
  AI_EvalFunc_MSGClear(nullptr);
  EXPECT_EQ(Box(other)->ast_Messages[0].i_Value, 0);
}

TEST_F(AiLibrary, ObjectCriterionTest) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(kExt);
  objects_.push_back(o);
  o->pst_Behaviour->uw_BehaviourFlags = 0;
  EXPECT_EQ(AI_ObjectCriterionTest(o, 0xFFFFFFFFu, 0, 3), 1);
  EXPECT_EQ(AI_ObjectCriterionTest(o, 0x1, 0, 3), 0);
  // With the mask 0x8020, criterion 0 passes when at least one of the two bits is set, and
  // criterion 10 needs both: 0x20 alone passes the first and fails the second.
  struct Case {
    u32 identity;
    i32 criterion;
    i32 pass;
  } cases[] = {
      {0x20, 0, 1}, {0x8000, 0, 1}, {0x20 | 0x8000, 0, 1}, {0, 0, 0},
      {0x20, 10, 0}, {0x8000, 10, 0}, {0x20 | 0x8000, 10, 1},
  };
  for (const auto& c : cases) {
    OBJ_tdst_GameObject probe{};
    probe.ul_IdentityFlags = c.identity;
    EXPECT_EQ(AI_ObjectCriterionTest(&probe, 0x20 | 0x8000, 0, c.criterion), c.pass)
        << c.identity << " " << c.criterion;
  }
  OBJ_tdst_GameObject probe{};
  probe.ul_IdentityFlags = 0x20 | 0x8000 | 0x1;
  // The third argument excludes: 0x20 matches, but the probe also carries 0x1, so the test fails.
  EXPECT_EQ(AI_ObjectCriterionTest(&probe, 0x20, 0x1, 0), 0);  // excluded
  EXPECT_EQ(AI_ObjectCriterionTest(&probe, 0x20, 0, 7), 0);    // no such criterion
  EXPECT_EQ(AI_ObjectCriterionTest(&probe, 0xFFFFFFFFu, 0, 2), 0);  // no extra part
}

}  // namespace

}  // namespace ai_library_test
