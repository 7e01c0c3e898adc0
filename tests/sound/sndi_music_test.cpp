// The music manager on the started engine: slot 0 starts once, slots that
// interrupt wait for voice lines and one-shots, slot 3 returns to slot 0,
// slots outside 0-6 are refused; and the listener between two objects.
#include <gtest/gtest.h>

#include <vector>

#include "collision/dyn/dyn.h"
#include "engine/obj/obj.h"
#include "play_fixture.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"

namespace sndi_music_test {

using namespace sndtest;

constexpr u32 kMain = 0x1000;      // 10 s
constexpr u32 kBattle = 0x1001;    // 10 s
constexpr u32 kShort = 0x1002;     // 10 s, ended by the test
constexpr u32 kOther = 0x1003;     // 10 s
constexpr u32 kStopNGo = 0x1004;   // stops kOther, then plays kShort

// The four silences, and a StopNGo event over two of them.
tools::SndBankDef MusicBank() {
  tools::SndBankDef b = SilenceBankOf({10.0, 10.0, 10.0, 10.0});
  tools::SndEvent e = tools::EventOf(kStopNGo, 4);
  e[2] = 3;  // the event stopped
  e[3] = 2;  // the event played next
  b.events.push_back(e);
  return b;
}

// Sound on with every category on the fixture's type; events by editor id.
class SndiMusic : public PlayTest {
 protected:
  SndiMusic() {
    saved_ = {SNDI_gb_SoundOn, SNDI_gb_SoundDisabled, SNDI_gb_EditorIdHandles};
    Load(MusicBank());
    SNDI_gb_SoundOn = 1;
    SNDI_gb_SoundDisabled = 0;
    SNDI_gb_EditorIdHandles = 1;
    SNDI_gl_TypeMusic = SNDI_gl_TypeVoice = SNDI_gl_TypeEffects = type_;
    CMusicManager::Create();
    m_ = CMusicManager::GetInstance();
  }
  ~SndiMusic() override {
    CMusicManager::Destroy();
    SNDI_gb_SoundOn = saved_[0];
    SNDI_gb_SoundDisabled = saved_[1];
    SNDI_gb_EditorIdHandles = saved_[2];
    SNDI_gl_TypeMusic = SNDI_gl_TypeVoice = SNDI_gl_TypeEffects = -1;
  }
  // Seconds of mixing with the per-frame steps of the engine and manager.
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
      Mix(1);
      Step();
      m_->Update();
    }
  }
  i32 Slot() {
    i32 slot = -2, id = -2;
    m_->GetCurrentMusic(&slot, &id);
    return slot;
  }
  i32 Id() {
    i32 slot = -2, id = -2;
    m_->GetCurrentMusic(&slot, &id);
    return id;
  }
  // The editor id of the event the current play id plays, 0 when none.
  u32 Hearing() {
    SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(Id());
    return s && SNDI_IsPlaying(Id()) ? SND_fn_ulGetEventEditorId(s->p_Event) : 0;
  }

  std::vector<u8> saved_;
  CMusicManager* m_ = nullptr;
};

TEST_F(SndiMusic, Slot0StartsOnceAndFollowsANewEvent) {
  const i32 id = m_->SetTrack(0, kMain);
  ASSERT_NE(id, -1);
  EXPECT_EQ(Slot(), 0);
  EXPECT_EQ(Hearing(), kMain);
  EXPECT_EQ(m_->SetTrack(0, kMain), -1);
  EXPECT_EQ(Id(), id);
  EXPECT_EQ(SNDI_IsPlaying(id), 1);
  // Another event on slot 0 takes over; the old one keeps playing as the
  // previous music until it is stopped.
  const i32 other = m_->SetTrack(0, kOther);
  ASSERT_NE(other, -1);
  EXPECT_EQ(Hearing(), kOther);
  EXPECT_EQ(m_->CountPlaying(), 2);
}

TEST_F(SndiMusic, InterruptingSlotWaitsForTheVoiceLineFade) {
  ASSERT_NE(m_->SetTrack(0, kMain), -1);
  const i32 main = Id();
  EXPECT_EQ(m_->SetTrack(3, kBattle), -1);  // stored only
  m_->SetVoiceMark(1);
  EXPECT_EQ(m_->Play(3), -1);
  EXPECT_EQ(Slot(), 3);
  EXPECT_EQ(Id(), -1);
  Run(0.5);
  EXPECT_EQ(SNDI_IsPlaying(main), 1);  // still fading out
  EXPECT_EQ(Hearing(), 0u);
  Run(0.7);
  EXPECT_EQ(SNDI_IsPlaying(main), 0);
  EXPECT_EQ(Slot(), 3);
  EXPECT_EQ(Hearing(), kBattle);
}

TEST_F(SndiMusic, OneShotDefersSlot4AndRefusesASecondOneShot) {
  ASSERT_NE(m_->SetTrack(0, kMain), -1);
  m_->SetTrack(4, kBattle);
  const i32 shot = m_->SetTrack(6, kShort);
  ASSERT_NE(shot, -1);
  EXPECT_EQ(m_->GetOneShotPlayId(), shot);
  EXPECT_EQ(m_->SetTrack(6, kOther), -1);
  EXPECT_EQ(m_->GetOneShotPlayId(), shot);
  EXPECT_EQ(m_->Play(4), -1);
  EXPECT_EQ(Slot(), 0);
  Run(0.1);
  EXPECT_EQ(Slot(), 0);
  SND_fn_vStopSoundAtOnce(shot);  // the one-shot ends
  Run(0.1);
  EXPECT_EQ(m_->GetOneShotPlayId(), -1);
  EXPECT_EQ(Slot(), 4);
  EXPECT_EQ(Hearing(), kBattle);
}

// A StopNGo one-shot blocks the music: a slot asked for meanwhile waits,
// and starts once the one-shot ends.
TEST_F(SndiMusic, ASlotAskedForUnderABlockingOneShotStartsAfterIt) {
  ASSERT_NE(m_->SetTrack(0, kMain), -1);
  m_->SetTrack(4, kBattle);
  const i32 shot = m_->SetTrack(6, kStopNGo);
  ASSERT_NE(shot, -1);
  ASSERT_EQ(SNDI_EventClass(kStopNGo), 5);
  EXPECT_EQ(m_->Play(4), -1);
  Run(0.1);
  EXPECT_EQ(Slot(), 0);
  EXPECT_EQ(Hearing(), kMain);
  SND_fn_vStopSoundAtOnce(shot);
  Run(0.1);
  EXPECT_EQ(m_->GetOneShotPlayId(), -1);
  EXPECT_EQ(Slot(), 4);
  EXPECT_EQ(Hearing(), kBattle);
}

// A slot deferred by a one-shot starts when the one-shot ends; only slot 3
// waits for a voice line to fade the current music out first.
TEST_F(SndiMusic, DeferredSlotAfterTheOneShotWaitsForAVoiceLineOnlyOnSlot3) {
  const struct {
    i32 slot;
    u32 voiceMark;
    bool fades;
  } cases[] = {{3, 1, true}, {3, 0, false}, {4, 1, false}, {5, 1, false}, {5, 0, false}};
  for (const auto& c : cases) {
    CMusicManager::Destroy();
    SND_fn_vStopAll();
    Run(0.05);
    ASSERT_NE(m_->SetTrack(0, kMain), -1) << c.slot;
    m_->SetTrack(c.slot, kBattle);
    const i32 shot = m_->SetTrack(6, kShort);
    ASSERT_NE(shot, -1) << c.slot;
    EXPECT_EQ(m_->Play(c.slot), -1) << c.slot;  // deferred
    EXPECT_EQ(Slot(), 0) << c.slot;
    m_->SetVoiceMark(c.voiceMark);
    SND_fn_vStopSoundAtOnce(shot);
    Run(0.1);
    EXPECT_EQ(Slot(), c.slot) << c.slot;
    EXPECT_EQ(Hearing(), c.fades ? 0u : kBattle) << c.slot << " " << c.voiceMark;
  }
}

// Which slot's end leads where: slots 3 and 4 go back to slot 0, slot 5
// leaves no current music.
TEST_F(SndiMusic, EndOfAnInterruptingSlot) {
  const struct {
    i32 slot, after;
  } cases[] = {{3, 0}, {4, 0}, {5, 7}};
  for (const auto& c : cases) {
    CMusicManager::Destroy();
    SND_fn_vStopAll();
    Run(0.05);
    ASSERT_NE(m_->SetTrack(0, kMain), -1) << c.slot;
    m_->SetTrack(c.slot, kShort);
    const i32 id = m_->Play(c.slot);
    ASSERT_NE(id, -1) << c.slot;
    EXPECT_EQ(Slot(), c.slot);
    SND_fn_vStopSoundAtOnce(id);
    Run(0.1);
    EXPECT_EQ(Slot(), c.after) << c.slot;
    EXPECT_EQ(Hearing(), c.after == 0 ? kMain : 0u) << c.slot;
  }
}

// Stop fades the music of the current slot only; another slot's number, or
// the one-shot's while none plays, stops nothing.
TEST_F(SndiMusic, StopActsOnTheCurrentSlotOnly) {
  m_->SetTrack(2, kBattle);
  const i32 id = m_->Play(2);
  ASSERT_NE(id, -1);
  for (i32 slot : {0, 1, 3, 6}) {
    m_->Stop(slot);
    Run(1.2);
    EXPECT_EQ(SNDI_IsPlaying(id), 1) << slot;
  }
  m_->Stop(2);
  Run(0.5);
  EXPECT_EQ(SNDI_IsPlaying(id), 1);  // fading out
  Run(0.7);
  EXPECT_EQ(SNDI_IsPlaying(id), 0);
}

// A one-shot stopped by the script fades out over a second; the music of
// slot 0 comes back once it has ended.
TEST_F(SndiMusic, StoppingTheOneShotReturnsToSlot0) {
  ASSERT_NE(m_->SetTrack(0, kMain), -1);
  const i32 main = Id();
  const i32 shot = m_->SetTrack(6, kShort);
  ASSERT_NE(shot, -1);
  m_->Stop(6);
  Run(0.5);
  EXPECT_EQ(SNDI_IsPlaying(shot), 1);
  Run(0.7);
  EXPECT_EQ(SNDI_IsPlaying(shot), 0);
  EXPECT_EQ(m_->GetOneShotPlayId(), -1);
  EXPECT_EQ(Slot(), 0);
  EXPECT_EQ(SNDI_IsPlaying(main), 1);
}

TEST_F(SndiMusic, Slot3EndsBackToSlot0) {
  ASSERT_NE(m_->SetTrack(0, kMain), -1);
  m_->SetTrack(3, kShort);
  const i32 battle = m_->Play(3);
  ASSERT_NE(battle, -1);
  EXPECT_EQ(Slot(), 3);
  Run(0.1);
  EXPECT_EQ(Slot(), 3);
  SND_fn_vStopSoundAtOnce(battle);  // slot 3's music ends
  Run(0.1);
  EXPECT_EQ(Slot(), 0);
  EXPECT_EQ(Hearing(), kMain);
}

// Without an event in slot 0 the end of slot 3 starts nothing and leaves the
// older music that still plays alone.
TEST_F(SndiMusic, Slot3EndsWithNothingInSlot0) {
  m_->SetTrack(2, kMain);
  m_->SetTrack(3, kShort);
  const i32 main = m_->Play(2);
  ASSERT_NE(main, -1);
  const i32 battle = m_->Play(3);
  ASSERT_NE(battle, -1);
  EXPECT_EQ(m_->CountPlaying(), 2);  // slot 2's music plays on as the previous one
  SND_fn_vStopSoundAtOnce(battle);
  Run(0.1);
  EXPECT_EQ(Slot(), 3);
  EXPECT_EQ(SNDI_IsPlaying(main), 1);
  EXPECT_EQ(m_->CountPlaying(), 1);
}

TEST_F(SndiMusic, ResumingMusicRestartsTheStoredEventOfTheCurrentSlot) {
  m_->SetTrack(3, kBattle);
  ASSERT_NE(m_->Play(3), -1);
  m_->SetTrack(3, kOther);  // stored while slot 3 plays
  EXPECT_EQ(Hearing(), kBattle);
  SNDI_PauseCategory(0);
  SNDI_ResumeCategory(0);
  EXPECT_EQ(Slot(), 3);
  EXPECT_EQ(Hearing(), kOther);
  m_->Refresh();  // already the stored one: nothing new
  EXPECT_EQ(m_->CountPlaying(), 2);
}

TEST_F(SndiMusic, SlotsOutside0To6ChangeNothing) {
  ASSERT_NE(m_->SetTrack(0, kMain), -1);
  const i32 id = Id();
  for (i32 slot : {-1, 7, 9, 1000}) {
    EXPECT_EQ(m_->SetTrack(slot, kOther), -1) << slot;
    EXPECT_EQ(m_->Play(slot), -1) << slot;
    m_->Stop(slot);
    EXPECT_EQ(Slot(), 0) << slot;
    EXPECT_EQ(Id(), id) << slot;
    EXPECT_EQ(SNDI_IsPlaying(id), 1) << slot;
  }
}

TEST_F(SndiMusic, SoundOffPlaysNothing) {
  SNDI_gb_SoundDisabled = 1;
  EXPECT_EQ(m_->SetTrack(0, kMain), -1);
  EXPECT_EQ(Hearing(), 0u);
  SNDI_gb_SoundDisabled = 0;
}

class SndiListener : public ::testing::Test {
 protected:
  ~SndiListener() override {
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    CSoundListener::Destroy();
  }
  OBJ_tdst_GameObject* At(float x, float y, float z) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Dyna);
    objects_.push_back(o);
    OBJ_pst_GetAbsoluteMatrix(o)->T = {x, y, z};
    return o;
  }
  std::vector<OBJ_tdst_GameObject*> objects_;
};

TEST_F(SndiListener, PositionSpeedAndOrientation) {
  CSoundListener::Create();
  CSoundListener* l = CSoundListener::GetInstance();
  OBJ_tdst_GameObject* a = At(10, 0, 4);
  OBJ_tdst_GameObject* b = At(-2, 8, 0);
  float v[3];
  const struct {
    float blend;
    float expected[3];
  } cases[] = {{0.0f, {-2, 8, 0}}, {1.0f, {10, 0, 4}}, {0.25f, {1, 6, 1}}};
  for (const auto& c : cases) {
    l->SetObjects(a, b, c.blend);
    l->GetPosition(v);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(v[i], c.expected[i]) << c.blend << " " << i;
  }
  l->SetObject(a);
  l->GetPosition(v);
  EXPECT_EQ(v[0], 10.0f);
  // Speeds: half the sum of both, the full speed of one alone.
  ASSERT_NE(a->pst_Body, nullptr);
  ASSERT_NE(a->pst_Body->pst_Dyna, nullptr);
  a->pst_Body->pst_Dyna->f_InvMass = 0.5f;
  a->pst_Body->pst_Dyna->st_Momentum = {8, 0, 0};
  b->pst_Body->pst_Dyna->f_InvMass = 1.0f;
  b->pst_Body->pst_Dyna->st_Momentum = {0, 6, 0};
  l->GetSpeed(v);
  EXPECT_EQ(v[0], 4.0f);
  l->SetObjects(a, b, 0.5f);
  l->GetSpeed(v);
  EXPECT_EQ(v[0], 2.0f);
  EXPECT_EQ(v[1], 3.0f);
  // Every axis its own value on both objects, so a swapped axis or object
  // shows.
  a->pst_Body->pst_Dyna->st_Momentum = {8, 4, -12};
  b->pst_Body->pst_Dyna->st_Momentum = {2, 6, 10};
  l->SetObject(a);
  l->GetSpeed(v);
  EXPECT_EQ(v[0], 4.0f);
  EXPECT_EQ(v[1], 2.0f);
  EXPECT_EQ(v[2], -6.0f);
  l->SetObjects(a, b, 0.25f);
  l->GetSpeed(v);
  EXPECT_EQ(v[0], 3.0f);
  EXPECT_EQ(v[1], 4.0f);
  EXPECT_EQ(v[2], 2.0f);
  // Orientation: minus the object's Y and X axes, defaults without one.
  l->SetOrientationObject(nullptr);
  float up[3] = {7, 7, 7}, front[3] = {7, 7, 7};
  l->GetUp(up);
  l->GetFront(front);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(up[i], i == 1 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(front[i], i == 0 ? 1.0f : 0.0f) << i;
  }
  OBJ_pst_GetAbsoluteMatrix(b)->I = {0, 0, 1};
  OBJ_pst_GetAbsoluteMatrix(b)->J = {0, 1, 0};
  l->SetOrientationObject(b);
  l->GetUp(v);
  EXPECT_EQ(v[1], -1.0f);
  l->GetFront(v);
  EXPECT_EQ(v[2], -1.0f);
  // Axes with three different components each: every component goes to its
  // own place, up from Y and front from X.
  OBJ_pst_GetAbsoluteMatrix(b)->I = {0.6f, -0.8f, 0.25f};
  OBJ_pst_GetAbsoluteMatrix(b)->J = {-0.5f, 0.75f, 0.125f};
  l->GetUp(up);
  l->GetFront(front);
  const float upExpected[3] = {0.5f, -0.75f, -0.125f};
  const float frontExpected[3] = {-0.6f, 0.8f, -0.25f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(up[i], upExpected[i]) << i;
    EXPECT_EQ(front[i], frontExpected[i]) << i;
  }
}

// The listener forgets an object that goes away: the other object of a pair
// takes over, and the orientation falls back to the default axes.
TEST_F(SndiListener, ForgettingAnObjectKeepsTheOtherOfThePair) {
  CSoundListener::Create();
  CSoundListener* l = CSoundListener::GetInstance();
  OBJ_tdst_GameObject* a = At(10, 2, 4);
  OBJ_tdst_GameObject* b = At(-2, 8, 6);
  float v[3];
  const struct {
    bool forgetFirst;
    float expected[3];
  } cases[] = {{true, {-2, 8, 6}}, {false, {10, 2, 4}}};
  for (const auto& c : cases) {
    l->SetObjects(a, b, 0.25f);
    l->SetOrientationObject(c.forgetFirst ? a : b);
    OBJ_pst_GetAbsoluteMatrix(c.forgetFirst ? a : b)->J = {0, 0, 1};
    l->ForgetObject(c.forgetFirst ? a : b);
    l->GetPosition(v);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], c.expected[i]) << c.forgetFirst << " " << i;
    l->GetUp(v);
    EXPECT_EQ(v[1], 1.0f) << c.forgetFirst;
    EXPECT_EQ(v[2], 0.0f) << c.forgetFirst;
  }
  // An object the listener does not use changes nothing.
  OBJ_tdst_GameObject* other = At(1, 1, 1);
  l->SetObjects(a, b, 1.0f);
  l->ForgetObject(other);
  l->ForgetObject(nullptr);
  l->GetPosition(v);
  EXPECT_EQ(v[0], 10.0f);
}

}  // namespace sndi_music_test
