// Sound functions of scripts: what reaches the sound interface with sound on,
// the answers with sound off, and that every handler takes its arguments.
#include <memory>
#include <string>
#include <vector>

#include "frontend/menu/pc_menu.h"

#include "ai/library/ai_snd.h"
#include "ai_call_fixture.h"
#include "ai_pending_calls.h"
#include "base/clock/engine_clock.h"
#include "base/tab/table.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "modifiers/mdf/mdf_data.h"
#include "demo/demo_sound.h"
#include "platform/p32.h"
#include "sound/snd/snd_play.h"
#include "sound/snd/snd_settings.h"
#include "sound/sndi/sndi.h"
#include "support/game_sound.h"

namespace ai_snd_test {

namespace {

using namespace aitest;

class AiSnd : public AiCall {
 protected:
  void SetUp() override {
    AiCall::SetUp();
    saved_ = {SNDI_gb_SoundOn, SNDI_gb_SoundDisabled};
    syncTime_ = TIM_gf_SyncTime;
    syncPrevious_ = TIM_gf_SyncPrevious;
  }
  void TearDown() override {
    SNDI_gb_SoundOn = saved_[0];
    SNDI_gb_SoundDisabled = saved_[1];
    TIM_gf_SyncTime = syncTime_;
    TIM_gf_SyncPrevious = syncPrevious_;
    AiCall::TearDown();
  }
  static void Sound(bool on, u8 disabled = 0) {
    SNDI_gb_SoundOn = on ? 1 : 0;
    SNDI_gb_SoundDisabled = disabled;
  }

  std::vector<u8> saved_;
  float syncTime_ = 0, syncPrevious_ = 0;
  PendingCalls calls_;
};

// Every id of the family with its arguments, its result kind and, for ids
// that answer, the result with sound off.
struct SndCase {
  u16 id;
  std::vector<Val> args;
  Val::Kind result;
  double off;
};

std::vector<SndCase> Cases(OBJ_tdst_GameObject* o, void* table) {
  const Val c = I(2), e = W(0x1234), f = F(0.5f);
  return {
      {15800, {c, e}, Val::None, 0},     {15803, {}, Val::I, 1},            {15804, {I(1)}, Val::None, 0},
      {15805, {}, Val::None, 0},         {15806, {}, Val::None, 0},         {15807, {c}, Val::F, 0},
      {15808, {c, f}, Val::None, 0},     {15809, {c}, Val::F, 0},           {15810, {c, f}, Val::None, 0},
      {15811, {c}, Val::F, 0},           {15812, {c, f}, Val::None, 0},     {15815, {f}, Val::None, 0},
      {15816, {f, f, I(3)}, Val::None, 0}, {15817, {I(4)}, Val::I, 0},     {15818, {c}, Val::None, 0},
      {15819, {c}, Val::I, -1},          {15820, {c}, Val::None, 0},        {15821, {c, e}, Val::None, 0},
      {15822, {c}, Val::None, 0},        {15823, {c}, Val::None, 0},        {15824, {c}, Val::None, 0},
      {15825, {c}, Val::None, 0},        {15826, {c}, Val::None, 0},        {15827, {c}, Val::None, 0},
      {15828, {c, e}, Val::I, -1},       {15829, {I(5)}, Val::I, 0},        {15830, {I(5), f}, Val::None, 0},
      {15831, {O(o)}, Val::None, 0},     {15832, {O(o), O(o), f}, Val::None, 0}, {15833, {O(o)}, Val::None, 0},
      {15834, {O(o), I(9)}, Val::None, 0}, {15835, {I(1)}, Val::I, -1},     {15836, {I(1)}, Val::I, -1},
      {15837, {I(1), e}, Val::I, -1},    {15838, {f, F(2)}, Val::None, 0},  {15839, {e}, Val::I, -1},
      {15840, {f, I(1)}, Val::None, 0},  {15841, {c, I(0), I(0)}, Val::None, 0}, {15842, {I(0)}, Val::None, 0},
      {15843, {I(3), I(2), R(table)}, Val::None, 0}, {15844, {I(3)}, Val::None, 0},
      {15845, {I(3), I(1), I(0), f}, Val::None, 0}, {15846, {}, Val::I, 1}, {15847, {I(3)}, Val::None, 0},
      {15848, {I(3)}, Val::None, 0},     {15849, {I(3)}, Val::None, 0},     {15850, {I(3)}, Val::I, 0},
      {15851, {}, Val::None, 0},         {15852, {I(1)}, Val::None, 0},     {15853, {e, I(0), f}, Val::None, 0},
      {15854, {}, Val::None, 0},         {15855, {}, Val::I, 7},            {15856, {}, Val::None, 0},
      {15857, {}, Val::None, 0},         {15858, {}, Val::F, 0},
  };
}

TEST_F(AiSnd, SoundOffAnswersAndTakesEveryArgument) {
  OBJ_tdst_GameObject* o = Object();
  ASSERT_NE(o->pst_Behaviour, nullptr);
  if (!o->pst_Behaviour->pst_Sound) OBJ_SoundData_Create(&o->pst_Behaviour->pst_Sound);
  u32 table[3] = {2, 7, 8};
  for (u8 disabled : {0, 1}) {
    Sound(disabled == 1, disabled);  // sound flag clear, or set but disabled
    for (const SndCase& c : Cases(o, table)) {
      calls_.Clear();
      const Val r = Call(c.id, o, c.args, c.result);  // checks the stack comes back empty
      if (c.result == Val::I) {
        EXPECT_EQ(r.i, static_cast<i32>(c.off)) << c.id;
      }
      if (c.result == Val::F) {
        EXPECT_EQ(r.f, static_cast<float>(c.off)) << c.id;
      }
      // Only the master fade and the sound parameter reach the sound side:
      // the parameter lands in the object's SoundParam record.
      EXPECT_TRUE(calls_.calls.empty()) << c.id;
      if (c.id == 15834) {
        EXPECT_EQ(o->pst_Behaviour->pst_Sound->ul_Last, 9u);
        o->pst_Behaviour->pst_Sound->ul_Last = 0;
      }
      if (c.id == 15838) {
        // The fade to 0.5 over 2 seconds starts from 1.0 and is there after
        // 2 seconds of frames.
        EXPECT_EQ(SNDI_GetExtraPitch(), 1.0f);
        const float frame = ENG_gf_FrameTime;
        ENG_gf_FrameTime = 2.0f;
        SNDI_UpdateExtraPitchFade();
        EXPECT_EQ(SNDI_GetExtraPitch(), 0.5f);
        ENG_gf_FrameTime = frame;
        SNDI_FadeExtraPitch(1.0f, 0.0f);
      }
    }
  }
}

TEST_F(AiSnd, SoundOnTakesEveryArgumentToo) {
  Sound(true);
  OBJ_tdst_GameObject* o = Object();
  u32 table[3] = {2, 7, 8};
  for (const SndCase& c : Cases(o, table)) Call(c.id, o, c.args, c.result);
}

TEST_F(AiSnd, PlaysWithoutAStartedEngineAnswerNoPlay) {
  // Sound marked on, but no engine: the play calls reach the sound
  // interface, which finds no event and answers -1; category 1 hands that
  // to the front end as the menu sound.
  Sound(true);
  OBJ_tdst_GameObject* o = Object();
  for (u16 id : {u16{15800}, u16{15821}}) Call(id, o, {I(2), W(0x4567)});
  EXPECT_EQ(Call(15828, o, {I(2), W(0x4567)}, Val::I).i, -1);
  calls_.Clear();
  EXPECT_EQ(Call(15828, o, {I(1), W(5)}, Val::I).i, -1);
}

// The same functions on the game's sound started for real on the demo's
// sound data: what reaches the engine, and what comes back.
class AiSndStarted : public AiSnd {
 protected:
  void SetUp() override {
    AiSnd::SetUp();
    allowed_ = SNDI_gb_PlayAllowed;
    sound_ = std::make_unique<test::GameSound>();
    ASSERT_TRUE(sound_->ok());
    CMusicManager::GetInstance()->Reset();
  }
  void TearDown() override {
    SNDI_gb_PlayAllowed = allowed_;
    CMusicManager::GetInstance()->Reset();
    sound_.reset();
    AiSnd::TearDown();
  }
  static constexpr u32 kTone = tools::kDemoToneEvent;
  std::unique_ptr<test::GameSound> sound_;
  u8 allowed_ = 1;
};

// SNDPlay, SNDPlayForced and SNDPlayGetId hand the applied object, the
// category, the event and their force to the engine: the play lands on the
// category's type, on the object (music on none), and only forced plays
// start while plays are not allowed; the id goes back to the script.
TEST_F(AiSndStarted, PlaysPassCategoryEventAndForce) {
  OBJ_tdst_GameObject* o = Object();
  const i32 handle = static_cast<i32>(plat::PtrToWord(o));
  const struct {
    u16 id;
    i32 category;
    u8 allowed;
    bool plays;
  } cases[] = {
      {15800, 2, 1, true},  {15800, 1, 1, true},  {15800, 0, 1, true}, {15800, 2, 0, false},
      {15821, 2, 0, true},  {15821, 0, 0, true},  {15828, 2, 1, true}, {15828, 1, 0, false},
  };
  sound_->NewPlays();
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.id) + " " + std::to_string(c.category) + " " + std::to_string(c.allowed);
    SNDI_gb_PlayAllowed = c.allowed;
    calls_.Clear();
    i32 answer = -2;
    if (c.id == 15828)
      answer = Call(c.id, o, {I(c.category), W(kTone)}, Val::I).i;
    else
      Call(c.id, o, {I(c.category), W(kTone)});
    const std::vector<i32> plays = sound_->NewPlays();
    ASSERT_EQ(plays.size(), c.plays ? 1u : 0u) << what;
    if (c.id == 15828) {
      EXPECT_EQ(answer, c.plays ? plays[0] : -1) << what;
    }
    if (!c.plays) continue;
    const SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(plays[0]);
    ASSERT_NE(s, nullptr) << what;
    EXPECT_EQ(s->p_Event, SNDI_EventOfEditorId(kTone)) << what;
    EXPECT_EQ(s->l_Type, SNDI_TypeOfCategory(c.category)) << what;
    EXPECT_EQ(s->l_Object, c.category == 0 ? -1 : handle) << what;
    SND_fn_vStopSoundAtOnce(plays[0]);
  }
  // Category 1 of SNDPlayGetId is the front end's menu sound.
  SNDI_gb_PlayAllowed = 1;
  calls_.Clear();
  const i32 id = Call(15828, o, {I(1), W(kTone)}, Val::I).i;
  ASSERT_NE(id, -1);
  EXPECT_EQ(Call(15829, o, {I(id)}, Val::I).i, 1);  // SNDIsPlaying
  // It is the front end's jingle: a front-end jingle waits for it.
  EXPECT_EQ(PCMenu_PlaySound(2), 1);
  PCMenu_SetSoundHandle(-1);
}

// SNDMusicGetCurrentSlot answers the slot of the current music while it
// plays; the one-shot over it is not the current music.
TEST_F(AiSndStarted, CurrentMusicSlotOfPlayingMusic) {
  EXPECT_EQ(Call(15837, nullptr, {I(2), W(kTone)}, Val::I).i, -1);  // slot 2 only stores
  EXPECT_EQ(Call(15855, nullptr, {}, Val::I).i, 7);
  const i32 id = Call(15835, nullptr, {I(2)}, Val::I).i;  // SNDMusicPlay
  ASSERT_NE(id, -1);
  EXPECT_EQ(Call(15855, nullptr, {}, Val::I).i, 2);
  ASSERT_NE(Call(15837, nullptr, {I(6), W(kTone)}, Val::I).i, -1);  // the one-shot
  EXPECT_EQ(Call(15855, nullptr, {}, Val::I).i, 2);
  SND_fn_vStopSoundAtOnce(id);
  EXPECT_EQ(Call(15855, nullptr, {}, Val::I).i, 7);
}

// SNDMusicSyncClock puts the one-shot's play position into the sync word
// while it plays, and -1 once it stopped; SNDMusicGetOneShotTime the same.
TEST_F(AiSndStarted, OneShotClockSync) {
  const i32 id = Call(15837, nullptr, {I(6), W(kTone)}, Val::I).i;
  ASSERT_NE(id, -1);
  TIM_gf_SyncTime = -5.0f;
  Call(15856, nullptr);
  EXPECT_GE(TIM_gf_SyncTime, 0.0f);
  EXPECT_LT(TIM_gf_SyncTime, 1.0f);
  const float time = Call(15858, nullptr, {}, Val::F).f;
  EXPECT_GE(time, TIM_gf_SyncTime);
  EXPECT_EQ(time, SND_fn_rGetPlayTime(id));
  SND_fn_vStopSoundAtOnce(id);
  Call(15856, nullptr);
  EXPECT_EQ(TIM_gf_SyncTime, -1.0f);
  EXPECT_EQ(Call(15858, nullptr, {}, Val::F).f, -1.0f);
}

// SNDSetToolParam: the channel value of track index of channel 0.
TEST_F(AiSndStarted, ToolParamSetsTheChannelValue) {
  Call(15816, nullptr, {F(1.0f), F(2.0f), I(3)});
  SND_tdst_ChannelValueList* list = SND_fn_pstFindChannelValueList(0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->ul_Count, 4u);
  EXPECT_EQ(list->a_rValues[3], 0x10000);
}

TEST_F(AiSnd, CurrentMusicSlot) {
  // No music playing: slot 7.
  Sound(true);
  CMusicManager::GetInstance()->Reset();
  EXPECT_EQ(Call(15855, nullptr, {}, Val::I).i, 7);
}

// The listener, the voice banks and the queue reached from scripts.
TEST_F(AiSnd, ListenerAndVoiceManagerFromScripts) {
  Sound(true);
  OBJ_tdst_GameObject* a = Object();
  OBJ_tdst_GameObject* b = Object();
  OBJ_pst_GetAbsoluteMatrix(a)->T = {4, 0, 0};
  OBJ_pst_GetAbsoluteMatrix(b)->T = {0, 8, 0};
  Call(15832, a, {O(a), O(b), F(0.25f)});
  float v[3];
  CSoundListener::GetInstance()->GetPosition(v);
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  EXPECT_FLOAT_EQ(v[1], 6.0f);
  CSoundListener::Destroy();
  CVoiceManager* voices = CVoiceManager::GetInstance();
  voices->Reset();
  // A bank of the applied object, resident; the count is bounded by the
  // table's own dimension word: line 2 exists, line 3 does not.
  u32 table[4] = {3, 11, 12, 13};
  Call(15843, a, {I(5), I(9), R(table)});
  EXPECT_EQ(Call(15850, a, {I(5)}, Val::I).i, 1);
  Call(15845, a, {I(5), I(3), I(0), F(0.5f)});
  EXPECT_EQ(Call(15846, nullptr, {}, Val::I).i, 1);
  Call(15845, a, {I(5), I(2), I(0), F(0.5f)});
  EXPECT_EQ(Call(15846, nullptr, {}, Val::I).i, 0);
  Call(15851, nullptr);  // skip: the waiting line is dropped
  EXPECT_EQ(Call(15846, nullptr, {}, Val::I).i, 1);
  Call(15853, a, {W(79), I(0), F(1)});
  EXPECT_EQ(Call(15846, nullptr, {}, Val::I).i, 0);
  Call(15844, a, {I(5)});
  EXPECT_EQ(Call(15850, a, {I(5)}, Val::I).i, 0);
  voices->Reset();
}

TEST_F(AiSnd, MusicClockSync) {
  // Sound off: the sync word is left as it is.
  Sound(false);
  TIM_gf_SyncTime = 3.0f;
  Call(15856, nullptr);
  EXPECT_EQ(TIM_gf_SyncTime, 3.0f);
  // Sound on, no one-shot music: -1, the clock keeps normal time.
  Sound(true);
  Call(15856, nullptr);
  EXPECT_EQ(TIM_gf_SyncTime, -1.0f);
  EXPECT_EQ(Call(15858, nullptr, {}, Val::F).f, -1.0f);
  // The reset returns the clock to normal time.
  TIM_gf_SyncPrevious = 4.0f;
  Call(15857, nullptr);
  EXPECT_EQ(TIM_gf_SyncTime, 0.0f);
  EXPECT_EQ(TIM_gf_SyncPrevious, 0.0f);
}

TEST_F(AiSnd, RefreshSoundVolumesOfAWorldRunsWithSoundOff) {
  Sound(false);
  const TAB_tdst_Table savedTable = WOR_gst_WorldTable;
  WOR_gst_WorldTable = TAB_tdst_Table{};
  TAB_KeyTable_Create(&WOR_gst_WorldTable, 4, 1.0f);
  auto* world = Block<WOR_tdst_World>();
  TAB_KeyTable_Create(&world->st_ActiveObjects, 4, 1.0f);
  OBJ_tdst_GameObject* withVolume = Object();
  OBJ_tdst_GameObject* plain = Object(OBJ_C_IdentityFlag_BaseObject);
  // Both volumes are inside with a side handled; the reset clears that
  // state of every type-15 modifier of the world's objects.
  constexpr u32 kState = MDF_C_SoundVolume_Inside | MDF_C_SoundVolume_Front;
  auto* other = AddData<MDF_tdst_SoundVolume>(withVolume, 3);
  auto* first = AddData<MDF_tdst_SoundVolume>(withVolume, 15);
  auto* second = AddData<MDF_tdst_SoundVolume>(withVolume, 15);
  for (MDF_tdst_SoundVolume* d : {other, first, second}) d->ul_Flags = kState;
  TAB_KeyTable_Add(&world->st_ActiveObjects, plat::PtrToWord(plain), 0);
  TAB_KeyTable_Add(&world->st_ActiveObjects, plat::PtrToWord(withVolume), 0);
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(world), 0);

  Call(15842, nullptr, {I(0)});
  EXPECT_EQ(first->ul_Flags, 0u);
  EXPECT_EQ(second->ul_Flags, 0u);
  EXPECT_EQ(other->ul_Flags, kState);
  // An index outside the world table does nothing.
  first->ul_Flags = kState;
  Call(15842, nullptr, {I(1)});
  Call(15842, nullptr, {I(-1)});
  EXPECT_EQ(first->ul_Flags, kState);

  TAB_Table_Destroy(&world->st_ActiveObjects);
  TAB_Table_Destroy(&WOR_gst_WorldTable);
  WOR_gst_WorldTable = savedTable;
}

}  // namespace

}  // namespace ai_snd_test
