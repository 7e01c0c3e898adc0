/*
 * Builds players from resources made in memory, pulls their output and checks mixing, track
 * volumes and fades, pitch limits, source changes and length. A test creates its player into
 * player_, reads frames through GetOutput, then casts player_ to the concrete class to look at its
 * chains, pitch stages and sources. The fixture resets the shared project settings around each
 * test and releases the last player; a test that creates a second one releases the first itself.
 * Messages are checked through log_.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sound/graph/player.h"
#include "sound/graph_fixture.h"
#include "sound/ima_writer.h"
#include "sound/multitrack_writer.h"
#include "sound/snd/snd_settings.h"
#include "sound/sound_fixture.h"

namespace player_test {

namespace {

// 16-bit stereo at 44100 Hz. One frame is two i16 values, which is why the tests halve the vector
// size to count frames.
const TFormat kOut = {1, 16, 2, 44100};

// Fields not set here stay zero, so callers vary the pitch and change other fields on their copy.
SND_tdst_SndPar Flat(double pitch) {
  SND_tdst_SndPar p = {};
  p.r_Pitch = SND_RealFromDouble(pitch);
  p.uc_Pan = 64;
  p.ul_Flags = SND_C_ParNotPositioned;
  return p;
}

// The volume starts at 0; a test that needs a softer track lowers r_Volume afterwards.
SND_tdst_ToolResTrack Track(u32 rate, u16 channels, i32 decoder) { return {rate, 16, channels, decoder, 0, 0}; }

class PlayerTest : public ::testing::Test {
 protected:
  // Settings and demux turns live outside the fixture, so they are set anew here to keep one
  // test's state from reaching the next.
  PlayerTest() {
    sndtest::EnsureLocks();
    SND_fn_vDesInitProjectSettings();
    SND_fn_bInitProjectSettings();
    SND_fn_vSetProjectSettingB(4);
    SND_fn_vResetDemuxTurns();
  }
  ~PlayerTest() override {
    // The player is released while the settings it was created under still exist. The pointer is
    // null here if the test made no player.
    SND_fn_vReleasePlayer(&player_);
    SND_fn_vDesInitProjectSettings();
  }
  // Pulls the player's output until it ends; the frames that came.
  std::vector<i16> Play(u32 max = 1u << 20) {
    std::vector<i32> codes;
    std::vector<i16> out;
    // Only a starved pull is tried again, after 1 ms, which gives streamed data time to arrive;
    // any other final code ends the loop. The 20000 rounds keep a stream that never delivers from
    // hanging the test.
    for (int round = 0; round < 20000 && out.size() / 2 < max; ++round) {
      std::vector<i16> part = sndtest::PullAll(player_->GetOutput(), 441, 2, &codes, max);
      out.insert(out.end(), part.begin(), part.end());
      if (codes.back() != GD_STARVED) break;
      plat::SleepMs(1);
    }
    return out;
  }
  TPlayer* player_ = nullptr;
  sndtest::ReportLog log_;
};

TEST_F(PlayerTest, KindsAndTrackCountsThatMakeNoPlayer) {
  const std::string bytes(400, '\0');
  // One track is too few and nine are too many. The list is cut to eight entries and the count is
  // then overwritten, so for nine only the count claims the extra track.
  for (u32 tracks : {1u, 9u}) {
    tools::ToolResource r = tools::MultiTrackResource(7, bytes, std::vector<SND_tdst_ToolResTrack>(tracks > 8 ? 8 : tracks, Track(22050, 1, 1)), 1);
    r.res.ul_TrackCount = tracks;
    EXPECT_EQ(CreatePlayer(&player_, &r.desc, &kOut, &r.res, nullptr), -1);
    EXPECT_EQ(player_, nullptr);
  }
  tools::ToolResource other = tools::SampleResource(8, bytes, 22050, 1, 1);
  // The resource is an ordinary sample apart from its kind, so the kind alone must cause the
  // refusal.
  other.res.l_Kind = 4;
  EXPECT_EQ(CreatePlayer(&player_, &other.desc, &kOut, &other.res, nullptr), -1);
  // Here the resource is a plain sample and the refusal must come from the 8-bit mono output
  // format.
  const TFormat mono8 = {1, 8, 1, 44100};
  tools::ToolResource sample = tools::SampleResource(9, bytes, 22050, 1, 1);
  EXPECT_EQ(CreatePlayer(&player_, &sample.desc, &mono8, &sample.res, nullptr), -1);
}

TEST_F(PlayerTest, MultiTrackMixesAtTheHighestRate) {
  // Both tones last 0.1 s, 2205 / 22050 and 4410 / 44100, so at the higher rate the mix should be
  // about 4410 frames long.
  const std::vector<i16> slow = tools::Tone(300, 22050, 2205, 1, 8000);
  const std::vector<i16> fast = tools::Tone(500, 44100, 4410, 1, 8000);
  const std::string stream = tools::BuildMultiTrack({}, {tools::PcmBytes(slow), tools::PcmBytes(fast)});
  tools::ToolResource r = tools::MultiTrackResource(0x20, stream, {Track(22050, 1, 1), Track(44100, 1, 1)}, 3);
  const SND_tdst_SndPar p = Flat(1.0);
  ASSERT_EQ(CreatePlayer(&player_, &r.desc, &kOut, &r.res, &p), 0);
  auto* m = static_cast<TMultiTrackPlayer*>(player_);
  EXPECT_EQ(m->m_ulMixRate, 44100u);
  EXPECT_EQ(m->m_pMixer->Format().ul_Rate, 44100u);
  // The slow track's ratio is 22050 / 44100, one half; the fast track already runs at the mix rate
  // and keeps ratio one.
  EXPECT_EQ(m->m_apChain[0]->p_Pitch->m_rRateRatio, SND_C_One / 2);  // resampled
  EXPECT_EQ(m->m_apChain[1]->p_Pitch->m_rRateRatio, SND_C_One);
  const std::vector<i16> out = Play();
  EXPECT_GE(out.size() / 2, 4400u);
  // The end may be padded by up to one pull of 441 frames, so at most 4851 frames are accepted.
  EXPECT_LE(out.size() / 2, 4410u + 441u);
  EXPECT_GT(*std::max_element(out.begin(), out.end()), 4000);
  EXPECT_TRUE(player_->IsEnded());
}

// Each track's chain plays its track centred at the track's own volume; the
// player's pan and volume act on the mix.
TEST_F(PlayerTest, TrackChainsAreCentredAtTheirTracksVolume) {
  const std::string stream = tools::BuildMultiTrack({}, {std::string(800, '\0'), std::string(800, '\0')});
  SND_tdst_ToolResTrack loud = Track(44100, 1, 1), soft = Track(44100, 1, 1);
  soft.r_Volume = SND_RealFromInt(-12);
  tools::ToolResource r = tools::MultiTrackResource(0x25, stream, {loud, soft}, 5);
  SND_tdst_SndPar p = Flat(1.0);
  // An off-centre pan on the player makes the check meaningful: if it reached the track chains,
  // their left and right gains would differ.
  p.uc_Pan = 20;
  ASSERT_EQ(CreatePlayer(&player_, &r.desc, &kOut, &r.res, &p), 0);
  auto* m = static_cast<TMultiTrackPlayer*>(player_);
  SndReal left[2], right[2];
  for (u32 t = 0; t < 2; ++t) {
    ASSERT_NE(m->m_apChain[t]->p_Volume, nullptr);
    m->m_apChain[t]->p_Volume->GetGains(&left[t], &right[t]);
    EXPECT_EQ(left[t], right[t]) << t;
  }
  // Track 1 is set to -12 and track 0 stays at 0, so the first gain must be the larger.
  EXPECT_GT(left[0], left[1]);
}

TEST_F(PlayerTest, TrackFadesNeedThePlayersChannelKey) {
  const std::string stream = tools::BuildMultiTrack({}, {std::string(800, '\0'), std::string(800, '\0')});
  tools::ToolResource r = tools::MultiTrackResource(0x21, stream, {Track(44100, 1, 1), Track(44100, 1, 1)}, 5);
  ASSERT_EQ(CreatePlayer(&player_, &r.desc, &kOut, &r.res, nullptr), 0);
  auto* m = static_cast<TMultiTrackPlayer*>(player_);
  TFader::FadeState before, after;
  m->m_apTrackFader[1]->GetFadeState(&before);
  // The last argument is the channel key. The resource was made with 5, so both calls with 6 must
  // leave the track fader and the chain fader as they were.
  player_->SetTrackFade(SND_RealFromInt(-20), SND_C_One, 0, 1, 6);
  player_->SetTrackChainFade(SND_RealFromInt(-20), SND_C_One, 0, 1, 6);
  m->m_apTrackFader[1]->GetFadeState(&after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_FALSE(m->m_apChain[1]->p_Fader->m_bFading);
  // The same fade with the matching key 5 does start, which shows that the key alone held back the
  // earlier calls.
  player_->SetTrackFade(SND_RealFromInt(-20), SND_C_One, 0, 1, 5);
  m->m_apTrackFader[1]->GetFadeState(&after);
  EXPECT_NE(after.b_Fading, 0);
  // With two tracks the valid indexes are 0 and 1; this call only has to return.
  player_->SetTrackFade(SND_RealFromInt(-20), SND_C_One, 0, 2, 5);  // no such track: nothing
}

TEST_F(PlayerTest, MultiTrackPitchIsClampedWithAMessage) {
  const std::string stream = tools::BuildMultiTrack({}, {std::string(800, '\0'), std::string(800, '\0')});
  tools::ToolResource r = tools::MultiTrackResource(0x22, stream, {Track(44100, 1, 1), Track(44100, 1, 1)}, 5);
  const SND_tdst_SndPar p = Flat(1.5);
  ASSERT_EQ(CreatePlayer(&player_, &r.desc, &kOut, &r.res, &p), 0);
  EXPECT_TRUE(log_.Has(29,
                       "Pitch factor cannot be greater than 1.0 for MultiTrack resources.\n"
                       "Pitch ratio will be clamp to 1.0)"));
  // Pitch 1.0 is stored as 4096. The requested 1.5 would be 6144, so 4096 shows the clamp.
  EXPECT_EQ(static_cast<TMultiTrackPlayer*>(player_)->m_pPitch->m_ulPitch, 4096u);
}

TEST_F(PlayerTest, StreamedSamplesPlayAtMostAtPitchOne) {
  const std::string pcm = tools::PcmBytes(tools::Tone(440, 22050, 2000, 1, 8000));
  sndtest::PackageDir packages({{"sound/s.sb0", pcm}}, nullptr);
  tools::ToolResource r = tools::SampleResource(0x31, pcm, 22050, 1, 1);
  // The streamed flag is set in both the descriptor and the resource. The data pointer is cleared
  // below, so the samples can come only from the named package file.
  r.desc.ul_Streamed = r.res.ul_Streamed = 1;
  std::snprintf(r.desc.sz_FileName, sizeof r.desc.sz_FileName, "%s", "sound/s.sb0");
  r.desc.p_Data = nullptr;
  const std::string text =
      "Pitch factor cannot be greater than 1.0 for streamed resource 0x31.\nPitch ratio will be clamp to 1.0)";
  const SND_tdst_SndPar p = Flat(1.5);
  ASSERT_EQ(CreatePlayer(&player_, &r.desc, &kOut, &r.res, &p), 0);
  // Creation has already reported the clamp once; setting the parameters again must report it a
  // second time, hence the count of 2.
  player_->SetParams(&p);
  EXPECT_EQ(std::count_if(log_.reports().begin(), log_.reports().end(),
                          [&](const sndtest::Report& x) { return x.code == 29 && x.text == text; }),
            2);
  auto* s = static_cast<TSamplePlayer*>(player_);
  EXPECT_EQ(s->m_pChain->p_Pitch->m_ulPitch, 4096u);
  // The same sample from memory keeps its pitch.
  SND_fn_vReleasePlayer(&player_);
  tools::ToolResource mem = tools::SampleResource(0x32, pcm, 22050, 1, 1);
  ASSERT_EQ(CreatePlayer(&player_, &mem.desc, &kOut, &mem.res, &p), 0);
  // From memory there is no clamp: 1.5 times 4096 is 6144.
  EXPECT_EQ(static_cast<TSamplePlayer*>(player_)->m_pChain->p_Pitch->m_ulPitch, 6144u);
}

TEST_F(PlayerTest, AMemoryToStreamTransitionSwapsTheSource) {
  const std::string first = tools::PcmBytes(tools::Tone(440, 44100, 441, 1, 8000));
  const std::string second = tools::PcmBytes(tools::Tone(880, 44100, 882, 1, 8000));
  sndtest::PackageDir packages({{"sound/next.sb0", second}}, nullptr);
  tools::ToolResource a = tools::SampleResource(0x41, first, 44100, 1, 1);
  tools::ToolResource b = tools::SampleResource(0x42, second, 44100, 1, 1);
  b.desc.ul_Streamed = b.res.ul_Streamed = 1;
  std::snprintf(b.desc.sz_FileName, sizeof b.desc.sz_FileName, "%s", "sound/next.sb0");
  b.desc.p_Data = nullptr;
  ASSERT_EQ(CreatePlayer(&player_, &a.desc, &kOut, &a.res, nullptr), 0);
  auto* s = static_cast<TSamplePlayer*>(player_);
  SSource* memory = s->m_pSource;
  // Source and output share one rate, so nothing is resampled and the frame count is exact: 441
  // mono frames become 441 stereo frames.
  EXPECT_EQ(Play().size(), 441u * 2);
  // Prepare builds the next source beside the current one, which stays in place until the
  // transition.
  ASSERT_TRUE(player_->Prepare(&b.desc, &b.res));
  ASSERT_NE(s->m_pNextSource, nullptr);
  EXPECT_EQ(s->m_pSource, memory);
  SSource* stream = s->m_pNextSource;
  ASSERT_TRUE(player_->Transition(&b.desc, &b.res));
  // Comparing pointers proves that Transition took over the prepared source instead of opening
  // another.
  EXPECT_EQ(s->m_pSource, stream);
  EXPECT_EQ(s->m_pNextSource, nullptr);
  // The player keeps the address of the resource, not a copy.
  EXPECT_EQ(s->m_pResource, &b.res);
  EXPECT_EQ(Play().size(), 882u * 2);
}

// A MultiTrack goes on with another of more or fewer tracks: its graph comes
// apart, the chains are rebuilt for the new tracks, and the new stream plays
// whole at its own level.
TEST_F(PlayerTest, AMultiTrackTransitionPlaysTheNextStream) {
  // Growing needs a chain that did not exist before, and shrinking must remove one, so both
  // directions are run.
  const struct {
    const char* what;
    u32 firstTracks, nextTracks;
  } cases[] = {{"two to three tracks", 2, 3}, {"three to two tracks", 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string quiet = tools::PcmBytes(tools::Tone(440, 44100, 441, 1, 1000));
    const std::string loud = tools::PcmBytes(tools::Tone(880, 44100, 2205, 1, 8000));
    const std::string first = tools::BuildMultiTrack({}, std::vector<std::string>(c.firstTracks, quiet));
    const std::string next = tools::BuildMultiTrack({}, std::vector<std::string>(c.nextTracks, loud));
    tools::ToolResource a =
        tools::MultiTrackResource(0x23, first, std::vector<SND_tdst_ToolResTrack>(c.firstTracks, Track(44100, 1, 1)), 5);
    tools::ToolResource b =
        tools::MultiTrackResource(0x24, next, std::vector<SND_tdst_ToolResTrack>(c.nextTracks, Track(44100, 1, 1)), 5);
    ASSERT_EQ(CreatePlayer(&player_, &a.desc, &kOut, &a.res, nullptr), 0);
    auto* m = static_cast<TMultiTrackPlayer*>(player_);
    const std::vector<i16> before = Play();
    // Tracks add up in the mix: two tones of amplitude 1000 peak at 2000 at most, three at 3000.
    // Both stay below the 4000 that the louder second stream must exceed later.
    EXPECT_LE(*std::max_element(before.begin(), before.end()), 1000 * static_cast<i32>(c.firstTracks));
    ASSERT_TRUE(player_->Transition(&b.desc, &b.res));
    EXPECT_EQ(m->m_ulTracks, c.nextTracks);
    EXPECT_EQ(m->m_pResource, &b.res);
    // Every slot is checked, also those past the new count: going from three tracks to two, slot 2
    // must be null again.
    for (u32 t = 0; t < SND_C_MaxTracks; ++t) EXPECT_EQ(m->m_apChain[t] != nullptr, t < c.nextTracks) << t;
    const std::vector<i16> after = Play();
    EXPECT_GE(after.size() / 2, 2200u);
    EXPECT_LE(after.size() / 2, 2205u + 441u);
    EXPECT_GT(*std::max_element(after.begin(), after.end()), 4000);
    EXPECT_TRUE(player_->IsEnded());
    // The resources end with this pass of the loop and the player still points to b.res, so it is
    // released before they go.
    SND_fn_vReleasePlayer(&player_);
  }
}

TEST_F(PlayerTest, SilenceLastsItsDuration) {
  tools::ToolResource r = tools::SilenceResource(0x51, 0.5);
  // Silence has no sample data, so no descriptor is passed.
  ASSERT_EQ(CreatePlayer(&player_, nullptr, &kOut, &r.res, nullptr), 0);
  auto* s = static_cast<TSilencePlayer*>(player_);
  // 0.5 s at 44100 Hz is 22050 frames.
  EXPECT_EQ(s->m_pSilence->m_ulLengthFrames, 22050u);
  std::vector<i16> out(22050 * 2);
  TBuffer b = {22050, out.data()};
  u32 count = 0;
  // The buffer holds exactly the whole length, yet this read reports only that the end is near.
  // The end itself comes with the next read, which delivers no frames.
  EXPECT_EQ(player_->GetOutput()->GetData(&b, &count, nullptr), GD_SILENT_NEAR_END);
  EXPECT_EQ(count, 22050u);
  EXPECT_EQ(player_->GetOutput()->GetData(&b, &count, nullptr), GD_SILENT_LAST);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(player_->Pause());  // ended
  EXPECT_TRUE(player_->IsEnded());
  tools::ToolResource next = tools::SilenceResource(0x52, 0.25);
  // An ended player can be started again by a transition, with its length taken from the new
  // resource: 0.25 s gives 11025 frames.
  ASSERT_TRUE(player_->Transition(nullptr, &next.res));
  EXPECT_EQ(s->m_pSilence->m_ulLengthFrames, 11025u);
}

}  // namespace

}  // namespace player_test
