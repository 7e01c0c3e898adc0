// The game's play calls on the started engine: neutral answers while sound
// is off, forced plays while plays are not allowed, which plays the history
// keeps, the type volume of every category, and the SoundParam value.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/clock/engine_clock.h"
#include "engine/obj/obj.h"
#include "play_fixture.h"
#include "platform/p32.h"
#include "sound/snd/snd_play.h"
#include "sound/snd/snd_settings.h"
#include "sound/snd/snd_event.h"
#include "sound/snd/snd_type.h"
#include "sound/sndi/sndi.h"
#include "sound/tool/snd_toolres.h"

namespace sndi_play_test {

using namespace sndtest;

constexpr u32 kLong = 0x1000;

class SndiPlay : public PlayTest {
 protected:
  SndiPlay() {
    saved_ = {SNDI_gb_SoundOn, SNDI_gb_SoundDisabled, SNDI_gb_EditorIdHandles, SNDI_gb_PlayAllowed};
    time_ = ENG_gll_TimeMicro;
    // The project's multitrack channel 0 keeps the values the game sets.
    tools::SndProjectDef project = BankProject({});
    project.channels = {{"Music", 0}};
    Load(SilenceBankOf({10.0}), project);
    SNDI_gb_SoundOn = 1;
    SNDI_gb_SoundDisabled = 0;
    SNDI_gb_EditorIdHandles = 1;
    SNDI_gl_TypeMusic = SNDI_gl_TypeVoice = SNDI_gl_TypeEffects = type_;
    ENG_gll_TimeMicro = 500'000'000;
    Prune();
  }
  ~SndiPlay() override {
    Prune();
    SNDI_gb_SoundOn = saved_[0];
    SNDI_gb_SoundDisabled = saved_[1];
    SNDI_gb_EditorIdHandles = saved_[2];
    SNDI_gb_PlayAllowed = saved_[3];
    SNDI_gl_TypeMusic = SNDI_gl_TypeVoice = SNDI_gl_TypeEffects = -1;
    ENG_gll_TimeMicro = time_;
  }
  static void Prune() {
    ENG_gll_TimeMicro += 100'000'000;
    SNDI_PrunePlayHistory();
    ENG_gll_TimeMicro -= 100'000'000;
  }
  std::vector<u8> saved_;
  i64 time_ = 0;
};

TEST_F(SndiPlay, SoundOffGivesNeutralAnswers) {
  const i32 id = SNDI_PlayEvent(nullptr, 2, kLong, 0);
  ASSERT_NE(id, -1);
  SNDI_gb_SoundDisabled = 1;
  const struct {
    const char* call;
    std::function<double()> answer;
    double neutral;
  } cases[] = {
      {"PlayEvent", [] { return SNDI_PlayEvent(nullptr, 2, kLong, 1); }, -1},
      {"PlayEditorEventAt", [] { return SNDI_PlayEditorEventAt(nullptr, 3, 2, kLong, 1); }, -1},
      {"PlayEventAt", [] { return SNDI_PlayEventAt(nullptr, 3, 2, kLong, 1); }, -1},
      {"IsPlaying", [id] { return SNDI_IsPlaying(id); }, 0},
      {"GetCategoryEvent", [] { return SNDI_GetCategoryEvent(2); }, -1},
      {"GetCategoryVolume", [] { return SNDI_GetCategoryVolume(2); }, 0},
      {"GetTypeVolume", [] { return SNDI_GetTypeVolume(2); }, 0},
      {"GetObjectVolume", [] { return SNDI_GetObjectVolume(nullptr, 2); }, 0},
      {"SetSubMap", [] { return SNDI_SetSubMap(1); }, 0},
      {"IsOutputMode1", [] { return SNDI_IsOutputMode1(); }, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.answer(), c.neutral) << c.call;
  SNDI_StopAllSounds(0.0f, 0);
  SNDI_Stop(id, 0.0f);
  SNDI_SetTypeVolume(7, -6.0f);
  SNDI_gb_SoundDisabled = 0;
  EXPECT_EQ(SNDI_IsPlaying(id), 1);
  EXPECT_EQ(SND_fn_fGetTypeVolume(type_), 0.0f);
  EXPECT_EQ(SNDI_IsPlaying(-1), 0);
}

TEST_F(SndiPlay, ForcedPlaysAndTheHistory) {
  const struct {
    u8 allowed;
    i32 category, forced;
    bool plays, recorded;
    bool loaded = true;  // the event's data is there
  } cases[] = {
      {1, 2, 0, true, true},   {1, 2, 1, true, false}, {1, 1, 0, true, false}, {1, 0, 0, true, false},
      {1, 3, 0, true, false},  {0, 2, 0, false, false}, {0, 2, 1, true, false},
      {1, 2, 0, false, false, false},  // a play that does not start leaves nothing to take back
  };
  for (const auto& c : cases) {
    Prune();
    SNDI_gb_PlayAllowed = c.allowed;
    Event(kLong)->b_Loaded = c.loaded ? 1 : 0;
    const i32 id = SNDI_PlayEvent(nullptr, c.category, kLong, c.forced);
    Event(kLong)->b_Loaded = 1;
    EXPECT_EQ(id != -1, c.plays) << int(c.allowed) << " " << c.category << " " << c.forced;
    EXPECT_EQ(SNDI_PlayHistoryCount(), c.recorded ? 1u : 0u) << int(c.allowed) << " " << c.category;
  }
  SNDI_gb_PlayAllowed = 1;
  // An editor id the data does not know plays nothing.
  EXPECT_EQ(SNDI_PlayEvent(nullptr, 2, 0x7777, 0), -1);
  EXPECT_EQ(SNDI_PlayEditorEventAt(nullptr, 2, 2, 0x7777, 0), -1);
  EXPECT_NE(SNDI_PlayEditorEventAt(nullptr, 2, 2, kLong, 0), -1);
}

// Where a positioned play goes: on the object at the item, or (music, no
// object) on no object without a position; which plays start while plays
// are not allowed, and which go into the history.
TEST_F(SndiPlay, PlayEventAtPlacesThePlay) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  const i32 handle = static_cast<i32>(plat::PtrToWord(o));
  const struct {
    OBJ_tdst_GameObject* object;
    i32 item, category, forced;
    u8 allowed;
    bool plays;
    i32 onItem, onObject;
    bool recorded;
  } cases[] = {
      {o, 1, 2, 0, 1, true, 1, handle, true},          {o, -1, 2, 0, 1, true, -1, handle, true},
      {o, 2, 1, 0, 1, true, 2, handle, false},         {o, 1, 0, 0, 1, true, -1, -1, false},
      {nullptr, 1, 2, 0, 1, true, -1, -1, false},      {o, 1, 2, 0, 0, false, 0, 0, false},
      {o, 1, 2, 1, 0, true, 1, handle, false},         {o, 1, 3, 0, 1, true, 1, handle, false},
  };
  for (const auto& c : cases) {
    Prune();
    SNDI_gb_PlayAllowed = c.allowed;
    const i32 id = SNDI_PlayEventAt(c.object, c.item, c.category, kLong, c.forced);
    const std::string what = std::to_string(c.item) + " " + std::to_string(c.category) + " " +
                             std::to_string(c.forced) + " " + std::to_string(c.allowed);
    ASSERT_EQ(id != -1, c.plays) << what;
    EXPECT_EQ(SNDI_PlayHistoryCount(), c.recorded ? 1u : 0u) << what;
    if (!c.plays) continue;
    const SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(id);
    ASSERT_NE(s, nullptr) << what;
    EXPECT_EQ(s->l_Item, c.onItem) << what;
    EXPECT_EQ(s->l_Object, c.onObject) << what;
    EXPECT_EQ(s->l_Type, type_) << what;
    SND_fn_vStopSoundAtOnce(id);
  }
  SNDI_gb_PlayAllowed = 1;
  EXPECT_EQ(SNDI_PlayEventAt(o, 1, 2, 0x7777, 1), -1);
  // Before the sound data is loaded the argument is the engine's handle of
  // the event; the editor variant converts an editor id all the same.
  const u32 engineHandle = SND_fn_hGetSoundEventHandleFromEditorId(kLong);
  SNDI_gb_EditorIdHandles = 0;
  const i32 byHandle = SNDI_PlayEventAt(o, 1, 2, engineHandle, 0);
  EXPECT_NE(byHandle, -1);
  EXPECT_NE(SNDI_PlayEditorEventAt(o, 1, 2, kLong, 0), -1);
  SNDI_gb_EditorIdHandles = 1;
  SND_fn_vStopAll();
  OBJ_GameObject_Remove(o, 0);
}

// The channel value goes to track index of channel 0 as 16.16, growing the
// channel's list; nothing while sound is off.
TEST_F(SndiPlay, ChannelValueSetsTheTrackOfChannel0) {
  SND_tdst_ChannelValueList* list = SND_fn_pstFindChannelValueList(0);
  ASSERT_NE(list, nullptr);
  SNDI_SetChannelValue(0.5f, 2.0f, 3);
  ASSERT_EQ(list->ul_Count, 4u);
  EXPECT_EQ(list->a_rValues[3], 0x8000);
  EXPECT_EQ(list->a_rValues[0], 0);
  SNDI_SetChannelValue(-1.25f, 0.0f, 1);
  EXPECT_EQ(list->a_rValues[1], -0x14000);
  SNDI_gb_SoundDisabled = 1;
  SNDI_SetChannelValue(0.75f, 0.0f, 3);
  SNDI_SetChannelValue(0.75f, 0.0f, 6);
  SNDI_gb_SoundDisabled = 0;
  EXPECT_EQ(list->a_rValues[3], 0x8000);
  EXPECT_EQ(list->ul_Count, 4u);
}

// A sample read from a file is streamed; one in memory, and a silence, are
// not; an event the data does not know is not.
TEST_F(SndiPlay, StreamedEventsAreSamplesReadFromAFile) {
  SND_tdst_ToolRes* res = SND_M_EventPtr<SND_tdst_ToolRes>(Event(kLong), 2);
  ASSERT_NE(res, nullptr);
  const i32 kind = res->l_Kind;
  const u32 streamed = res->ul_Streamed;
  const struct {
    i32 kind;
    u32 streamed;
    i32 answer;
  } cases[] = {{SND_C_ResSample, 1, 1}, {SND_C_ResSample, 0, 0}, {SND_C_ResSilence, 1, 0}};
  for (const auto& c : cases) {
    res->l_Kind = c.kind;
    res->ul_Streamed = c.streamed;
    EXPECT_EQ(SNDI_IsEventStreamed(kLong), c.answer) << c.kind << " " << c.streamed;
  }
  res->l_Kind = kind;
  res->ul_Streamed = streamed;
  EXPECT_EQ(SNDI_IsEventStreamed(0x7777), 0);
}

TEST_F(SndiPlay, TypeVolume7SetsEveryCategory) {
  SND_tdst_TypeCallbacks none{};
  const i32 voice = SND_fn_lCreateType(&none, nullptr);
  const i32 effects = SND_fn_lCreateType(&none, nullptr);
  SNDI_gl_TypeVoice = voice;
  SNDI_gl_TypeEffects = effects;
  SNDI_SetTypeVolume(1, -3.0f);
  EXPECT_EQ(SND_fn_fGetTypeVolume(voice), -3.0f);
  EXPECT_EQ(SND_fn_fGetTypeVolume(type_), 0.0f);
  SNDI_SetTypeVolume(7, -6.0f);
  for (i32 t : {type_, voice, effects}) EXPECT_EQ(SND_fn_fGetTypeVolume(t), -6.0f) << t;
}

TEST_F(SndiPlay, SoundParamValueNeedsTheRecord) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
  ASSERT_NE(o->pst_Behaviour, nullptr);
  SNDI_SetSoundParamValue(o, 5);  // no record: logged and dropped
  EXPECT_EQ(o->pst_Behaviour->pst_Sound, nullptr);
  OBJ_SoundData_Create(&o->pst_Behaviour->pst_Sound);
  SNDI_SetSoundParamValue(o, 5);
  EXPECT_EQ(o->pst_Behaviour->pst_Sound->ul_Last, 5u);
  SNDI_SetSoundParamValue(nullptr, 5);
  OBJ_GameObject_Remove(o, 0);
}

}  // namespace sndi_play_test

namespace sndi_play_test {

TEST_F(SndiPlay, RewindStopsLaterEffectsAndRestartsSlot0) {
  CMusicManager::Create();
  CVoiceManager::Create();
  CMusicManager* m = CMusicManager::GetInstance();
  ASSERT_NE(m->SetTrack(0, kLong), -1);
  i32 slot = -1, music = -1;
  m->GetCurrentMusic(&slot, &music);
  const i32 early = SNDI_PlayEvent(nullptr, 2, kLong, 0);
  ENG_gll_TimeMicro += 2'000'000;
  const i32 late = SNDI_PlayEvent(nullptr, 2, kLong, 0);
  SND_fn_vStopSoundAtOnce(music);  // the music ended meanwhile
  ENG_gll_TimeMicro -= 1'000'000;
  SNDI_RewindTo(ENG_gll_TimeMicro);
  EXPECT_EQ(SNDI_IsPlaying(early), 1);
  EXPECT_EQ(SNDI_IsPlaying(late), 0);
  m->GetCurrentMusic(&slot, &music);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(SNDI_IsPlaying(music), 1);
  CVoiceManager::Destroy();
  CMusicManager::Destroy();
}

}  // namespace sndi_play_test
