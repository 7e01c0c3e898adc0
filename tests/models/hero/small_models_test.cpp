// The small level models compiled after the hero: the message sound with its
// saved state, the sound set, the ambient sound's two layers and the hero
// trigger's two functions (the puzzle refresh is tested with the moon-rod
// puzzle).
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_obj.h"
#include "models/level/ambient_sound/ambient_sound.h"
#include "models/hero/hero_zone_trigger/hero_zone_trigger.h"
#include "models/hero/message_sound/message_sound.h"
#include "models/hero/sound_set/sound_set.h"
#include "models/runtime/small_model_world.h"
#include "models/hero/tarvek_instance.h"

namespace small_models_test {

namespace {

using smalltest::kSoundA;
using smalltest::kSoundB;
using Strings = std::vector<std::string>;

constexpr u32 kPlayOnMessage = 0x3204b0edu, kStart = 0x3204b0f1u, kStoreState = 0x3204b0f2u;
constexpr u32 kPlayAll = 0x3200031fu, kStopListening = 0x320003f5u;
constexpr u32 kAmbientMessages = 0x320003f8u;
constexpr u32 kWaitDone = 0x33001303u, kWaitForHero = 0x33001309u;
constexpr u32 kHeroKey = 0xcc000431u;
constexpr u32 kOwner = 0x1234u;

u32 U(i32 v) { return static_cast<u32>(v); }

// ---------------------------------------------------------------------------
// The message sound.

class MessageSound : public smalltest::SmallModelWorld {
 protected:
  // Instances with the state, message words, sounds and owner key; track 0
  // runs the start function.
  void LoadSound(i32 on, i32 messageA, u32 soundA, i32 messageB, u32 soundB, i32 owner, int instances = 1) {
    LoadModel(MESSAGESOUND_gst_Model,
              {{"b_MsgSoundOn", {U(on)}},
               {"i_MsgSoundMessageA", {U(messageA)}},
               {"i_MsgSoundSoundA", {soundA}},
               {"i_MsgSoundMessageB", {U(messageB)}},
               {"i_MsgSoundMode", {2}},
               {"i_MsgSoundOwnerKey", {U(owner)}},
               {"i_MsgSoundSoundB", {soundB}}},
              {{kPlayOnMessage, MOD_Native<MessageSound_PlayOnMessage>},
               {kStart, MOD_Native<MessageSound_Start>},
               {kStoreState, MOD_Native<SoundToggle_StoreState>}},
              {kStart, 0, 0, 0, 0}, instances);
  }
  MessageSound_tdst_Vars* V(int i = 0) { return MessageSound_Vars(instances_[i]); }
  // The integer stored for the key, -1 when none is.
  i32 Stored(u32 key) {
    MOD_ProcFrame frame(objects_[0]);
    AI_tdst_Instance* instance = frame.Instance();
    const P32<void> kept = instance->pst_FactoryData;
    i32 value = -1;
    if (AI_EvalFunc_FACTFind_C(key) && AI_EvalFunc_FACTHas_C(AI_C_FactoryInteger)) value = AI_EvalFunc_FACTGetInteger_C();
    instance->pst_FactoryData = kept;
    return value;
  }
};

// The start plays sound A (on the object, in the mode: 2 here) only when the
// state is on and sound A is set, and then leaves track 0 to the message
// function.
TEST_F(MessageSound, StartPlaysSoundAOnlyWhenOnAndSet) {
  const struct {
    i32 on;
    u32 soundA;
    Strings plays;
  } cases[] = {{1, kSoundA, {"1/2"}}, {0, kSoundA, {}}, {1, 0, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.on * 10 + (c.soundA != 0));
    LoadSound(c.on, 5, c.soundA, 6, kSoundB, -1);
    StartSound();
    Step();
    EXPECT_EQ(Played(), c.plays);
    EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(kPlayOnMessage));
    Step();
    EXPECT_EQ(Played(), Strings{});
    sound_.reset();
    TearDown();
    SetUp();
  }
}

// Message A plays sound A while the state is off; message B plays sound B
// while it is on and sound A is set; a type in the high half must match; the
// state itself never changes here.
TEST_F(MessageSound, MessagesPlayByStateAndType) {
  const i32 anyType5 = 5, type3Id5 = (3 << 16) | 5;
  const struct {
    const char* what;
    i32 on;
    i32 messageA;
    u32 soundA;
    i32 id, type;
    Strings plays;
  } cases[] = {
      {"A, state off", 0, anyType5, kSoundA, 5, 9, {"1/2"}},
      {"A, state on", 1, anyType5, kSoundA, 5, 9, {}},
      {"A of type 3, other type", 0, type3Id5, kSoundA, 5, 9, {}},
      {"A of type 3, type 3", 0, type3Id5, kSoundA, 5, 3, {"1/2"}},
      {"B, state on", 1, anyType5, kSoundA, 6, 0, {"2/2"}},
      {"B, state off", 0, anyType5, kSoundA, 6, 0, {}},
      {"B, state on, no sound A", 1, anyType5, 0, 6, 0, {}},
      {"other message", 0, anyType5, kSoundA, 8, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadSound(c.on, c.messageA, c.soundA, 6, kSoundB, -1);
    V()->b_MsgSoundOn = 0;  // the start plays nothing
    Step();
    V()->b_MsgSoundOn = c.on;
    StartSound();
    Send(hero_, c.id, c.type);
    Step();
    EXPECT_EQ(Played(), c.plays);
    EXPECT_EQ(V()->b_MsgSoundOn, c.on);
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(hero_), 0);
    sound_.reset();
    TearDown();
    SetUp();
  }
}

// The state goes into the factory data of the owner key (message 7 of type 1,
// or the store function) and another instance of the key starts with it; a
// key of -1 neither saves nor restores; without a stored integer the state
// of the variables file stays.
TEST_F(MessageSound, StateIsSavedUnderTheOwnerKeyAndRestored) {
  LoadSound(1, 5, kSoundA, 6, kSoundB, kOwner, 3);
  for (int i = 0; i < 3; ++i) V(i)->b_MsgSoundOn = 0;
  V(0)->b_MsgSoundOn = 1;
  V(2)->i_MsgSoundOwnerKey = -1;
  Step();  // the starts: nothing stored yet, each keeps its state
  EXPECT_EQ(V(0)->b_MsgSoundOn, 1);
  EXPECT_EQ(V(1)->b_MsgSoundOn, 0);
  EXPECT_EQ(Stored(kOwner), -1);
  Send(objects_[0], 7, 1);
  Step();
  EXPECT_EQ(Stored(kOwner), 1);

  // Instance 1 restores 1; instance 2 (key -1) keeps its 0.
  V(1)->b_MsgSoundOn = 0;
  MessageSound_RestoreState(objects_[1]);
  MessageSound_RestoreState(objects_[2]);
  EXPECT_EQ(V(1)->b_MsgSoundOn, 1);
  EXPECT_EQ(V(2)->b_MsgSoundOn, 0);

  // The store function writes the current state; key -1 attaches nothing.
  V(0)->b_MsgSoundOn = 0;
  AI_EvalFunc_AITrackChange_C(0, nullptr);
  {
    MOD_ProcFrame frame(objects_[0]);
    SoundToggle_StoreState();
  }
  EXPECT_EQ(Stored(kOwner), 0);
  V(2)->b_MsgSoundOn = 1;
  instances_[2]->pst_FactoryData = nullptr;
  MessageSound_SaveState(objects_[2]);
  EXPECT_EQ(instances_[2]->pst_FactoryData.get(), nullptr);
}

TEST_F(MessageSound, DataWithoutAnIntegerKeepsTheFileState) {
  LoadSound(1, 5, kSoundA, 6, kSoundB, kOwner);
  {
    MOD_ProcFrame frame(hero_);
    AI_EvalFunc_FACTAttach_C(kOwner);  // data for the key, no integer in it
  }
  instances_[0]->pst_FactoryData = nullptr;
  MessageSound_RestoreState(hero_);
  EXPECT_EQ(V()->b_MsgSoundOn, 1);
  V()->b_MsgSoundOn = 0;
  MessageSound_RestoreState(hero_);
  EXPECT_EQ(V()->b_MsgSoundOn, 0);
}

// ---------------------------------------------------------------------------
// The sound set.

class SoundSet : public smalltest::SmallModelWorld {};

// Set entries play in index order with their modes, once: track 2 stops.
TEST_F(SoundSet, PlaysSetEntriesInIndexOrderOnce) {
  LoadModel(SOUNDSET_gst_Model,
            {{"ak_SoundSetSounds", {smalltest::kSoundC, 0, kSoundA, 0, smalltest::kSoundE}},
             {"ai_SoundSetModes", {0, 2, 1, 0, 2}}},
            {{kPlayAll, MOD_Native<SoundSet_PlayAll>}}, {0, 0, kPlayAll, 0, 0});
  StartSound();
  Step();
  EXPECT_EQ(Played(), (Strings{"3/0", "1/1", "5/2"}));
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  Step();
  EXPECT_EQ(Played(), Strings{});
}

// Stop listening: priority 30 and no message identity (messages no longer
// reach the object).
TEST_F(SoundSet, StopListeningLowersPriorityAndLeavesTheMessages) {
  LoadModel(SOUNDSET_gst_Model, {}, {{kStopListening, MOD_Native<SoundSet_StopListening>}},
            {kStopListening, 0, 0, 0, 0});
  const u32 others = hero_->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Msg;
  Step();
  EXPECT_EQ(hero_->pst_Behaviour->uc_AIPriority, 30);
  EXPECT_EQ(hero_->ul_IdentityFlags, others);
  Send(hero_, 3, 0);
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(hero_), 0);
}

// ---------------------------------------------------------------------------
// The ambient sound.

class AmbientSound : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    LoadModel(AMBIENTSOUND_gst_Model,
              {{"mi_LayerBStopSound", {smalltest::kSoundD}},
               {"mi_LayerAStopSound", {smalltest::kSoundC}},
               {"mi_LayerBStartSound", {kSoundB}},
               {"mi_LayerAStartSound", {kSoundA}}},
              {{kAmbientMessages, MOD_Native<AmbientSound_ProcessMessages>}}, {0, 0, kAmbientMessages, 0, 0});
    StartSound();
  }
  AmbientSound_tdst_Vars* V() { return AmbientSound_Vars(Instance()); }
  Strings Event(i32 id, i32 type) {
    Send(hero_, id, type);
    Step();
    Strings p = Played();
    for (auto& s : p) s = s.substr(0, s.find('/'));
    return p;
  }
};

// Sounds: 1 A starts, 2 B starts, 3 A stops, 4 B stops.
TEST_F(AmbientSound, EventsSwitchTheLayersWithTheirSounds) {
  EXPECT_EQ(Event(2, 222), Strings{});  // nothing plays: nothing to stop
  EXPECT_EQ(Event(2, 220), Strings{"1"});
  EXPECT_EQ(V()->mb_LayerA, 1);
  V()->mb_LayerB = 1;
  EXPECT_EQ(Event(2, 220), (Strings{"4", "1"}));  // B stops (once), A starts again
  EXPECT_EQ(Event(2, 220), Strings{"1"});
  EXPECT_EQ(Event(2, 221), (Strings{"3", "2"}));
  EXPECT_EQ(V()->mb_LayerA, 0);
  EXPECT_EQ(V()->mb_LayerB, 1);
  EXPECT_EQ(Event(2, 222), Strings{"4"});
  EXPECT_EQ(V()->mb_LayerB, 0);
  EXPECT_EQ(Event(2, 223), Strings{});
  EXPECT_EQ(Event(3, 220), Strings{});
  EXPECT_EQ(V()->mb_Message111, 0);
  EXPECT_EQ(Event(111, 0), Strings{});
  EXPECT_EQ(V()->mb_Message111, 1);
}

// A layer without a stop sound stays marked as playing.
TEST_F(AmbientSound, ALayerWithoutStopSoundStaysOn) {
  V()->mi_LayerAStopSound = 0;
  EXPECT_EQ(Event(2, 220), Strings{"1"});
  EXPECT_EQ(Event(2, 221), Strings{"2"});
  EXPECT_EQ(V()->mb_LayerA, 1);
  EXPECT_EQ(V()->mb_LayerB, 1);
}

// ---------------------------------------------------------------------------
// The hero trigger.

class HeroTrigger : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    extraFiles_.push_back({kHeroKey, {0, 0, 0, 0}});
    LoadModel(HEROZONETRIGGER_gst_Model, {{"o_TriggerTarget", {2}}},
              {{kWaitDone, MOD_Native<HeroInteractionTrigger_WaitDone>},
               {kWaitForHero, MOD_Native<HeroZoneTrigger_WaitForHero>}},
              {0, 0, kWaitForHero, 0, 0});
    trigger_ = hero_;
    trigger_->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    trigger_->pst_BV->st_Min = {-1, -1, -1};
    trigger_->pst_BV->st_Max = {1, 1, 1};
    theHero_ = Object(herotest::LoadHero());
    theHero_->ul_StatusFlags |= modtest::kActiveInWorld | OBJ_C_StatusFlag_Active;
    LOA_AddAddress(BIG_KeyToPos(kHeroKey), theHero_);
    target_ = Loose();
    MATH_tdst_Vector sight{0, 1, 0};
    AI_EvalFunc_OBJSetSight_C(target_, &sight);
    OBJ_gpst_SpecialActor = target_;  // code 2 of the target variable
    receiver_ = Loose();
    receiver_->ul_StatusFlags |= modtest::kActiveInWorld;
    HeroZoneTrigger_Vars(Instance())->mo_DoneReceiver.Set(receiver_);
  }
  void AddFiles(bigtool::BigFileBuilder& b) override { herotest::WriteHero(b); }
  void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector at) { OBJ_pst_GetAbsoluteMatrix(o)->T = at; }

  OBJ_tdst_GameObject* trigger_ = nullptr;
  OBJ_tdst_GameObject* theHero_ = nullptr;
  OBJ_tdst_GameObject* target_ = nullptr;
  OBJ_tdst_GameObject* receiver_ = nullptr;
};

// The hero outside the volume: nothing; inside: one message {trigger,
// target, target's sight, 241, 19, id 2}, and track 2 runs the wait for the
// end of the interaction, which tells the receiver (id 110) once the hero is
// done, and ends its track.
TEST_F(HeroTrigger, TellsTheHeroOnceThenTheReceiverWhenDone) {
  Place(theHero_, {3, 0, 0});
  Step();
  EXPECT_TRUE(Box(theHero_).empty());
  Place(theHero_, {0.5f, 0, 0});
  Step();
  const auto sent = Box(theHero_);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].pst_Sender.get(), trigger_);
  EXPECT_EQ(sent[0].pst_Object.get(), target_);
  EXPECT_EQ(sent[0].st_Vector2.y, 1.0f);
  EXPECT_EQ(sent[0].i_Type, 241);
  EXPECT_EQ(sent[0].i_Value, 19);
  EXPECT_EQ(sent[0].i_Id, 2);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kWaitDone));

  Tarvek_tdst_Vars* hero = Tarvek_Vars(theHero_->pst_Behaviour->pst_AIInstance.get());
  ASSERT_NE(hero, nullptr);
  hero->b_InteractionDone = 0;
  Step();  // not done yet
  EXPECT_TRUE(Box(theHero_).empty());
  EXPECT_TRUE(Box(receiver_).empty());
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(kWaitDone));
  hero->b_InteractionDone = 1;
  Step();
  const auto done = Box(receiver_);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].i_Id, 110);
  EXPECT_EQ(done[0].pst_Sender.get(), trigger_);
  EXPECT_EQ(done[0].i_Type, 0);
  EXPECT_EQ(done[0].pst_Object.get(), nullptr);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
  Step();
  EXPECT_TRUE(Box(receiver_).empty());
  EXPECT_TRUE(Box(theHero_).empty());
}

}  // namespace

}  // namespace small_models_test
