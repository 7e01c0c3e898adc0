/*
 * Checks the project settings, the reverb table and the channel list against byte images built in
 * memory. Two helpers lay out records of the engine's fixed sizes, and the fixture undoes the
 * settings on both sides of a test because they are global state. A test has to call
 * SND_fn_bInitProjectSettings before its setters, since a value set earlier is dropped.
 */
#include "sound/snd/snd_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sound/snd/snd_system.h"
#include "sound/sound_fixture.h"

namespace settings_test {

namespace {

// A record is filled with the low byte of its id and then gets the full id in its first four
// bytes, so a later byte also tells whose record it is.
std::vector<u8> Reverbs(std::initializer_list<u32> ids) {
  std::vector<u8> out;
  for (u32 id : ids) {
    std::vector<u8> r(SND_C_ReverbRecordSize, static_cast<u8>(id));
    std::memcpy(r.data(), &id, 4);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

// The name takes the first 256 bytes and the id follows at 256. The zeroed record and the limit of
// 255 keep the name terminated.
std::vector<u8> Channels(std::initializer_list<std::pair<const char*, u32>> list) {
  std::vector<u8> out;
  for (const auto& [name, id] : list) {
    std::vector<u8> r(SND_C_ChannelRecordSize, 0);
    std::strncpy(reinterpret_cast<char*>(r.data()), name, 255);
    std::memcpy(r.data() + 256, &id, 4);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

class SndSettings : public ::testing::Test {
 protected:
  SndSettings() {
    sndtest::EnsureLocks();
    SND_fn_vDesInitProjectSettings();
  }
  ~SndSettings() override { SND_fn_vDesInitProjectSettings(); }
};

TEST_F(SndSettings, SettingsNeedTheReset) {
  SND_fn_vSetProjectSettingB(8);
  EXPECT_EQ(SND_fn_lGetMaxStreams(), 0);  // before the reset nothing is kept
  EXPECT_EQ(SND_fn_bInitProjectSettings(), 1);
  EXPECT_EQ(SND_fn_lGetMaxStreams(), 0);  // B unset
  // The 7 is stored although it reads as 0 here; it shows up once B is set below.
  SND_fn_vSetProjectSettingE(7);
  EXPECT_EQ(SND_fn_lGetStreamParameter(), 0);  // E follows B's mark
  SND_fn_vSetProjectSettingB(8);
  EXPECT_EQ(SND_fn_lGetMaxStreams(), 8);
  EXPECT_EQ(SND_fn_lGetStreamParameter(), 7);
  SND_fn_vSetProjectSettingB(3);
  SND_fn_bInitProjectSettings();  // a second reset keeps what is set
  EXPECT_EQ(SND_fn_lGetMaxStreams(), 3);

  // A timing gets 100 plus its index, so 103 and 111 prove that entries 3 and 11 were read.
  for (i32 i = 0; i < SND_E_ProjectTimingCount; ++i)
    SND_fn_vSetProjectTiming(static_cast<SND_tde_ProjectTiming>(i), 100 + i);
  EXPECT_EQ(SND_fn_lGetProjectTiming(SND_E_DefaultFadeInTime), 103);
  EXPECT_EQ(SND_fn_lGetProjectTiming(SND_E_DefaultVolumeChangeCurve), 111);
}

TEST_F(SndSettings, ASecondProjectKeepsOnlyItsTables) {
  SND_fn_bInitProjectSettings();
  std::vector<u8> r1 = Reverbs({1, 2, 3}), c1 = Channels({{"drums", 10}, {"strings", 11}});
  SND_fn_vSetReverbTable(r1.data(), 3);
  SND_fn_vSetChannelList(c1.data(), 2);
  ASSERT_NE(SND_fn_pstFindChannelValueList(10), nullptr);
  EXPECT_EQ(SND_fn_pstFindChannelValueList(10)->ul_Count, 0u);
  EXPECT_EQ(SND_fn_pstFindChannelValueList(10)->a_rValues, nullptr);
  // The tool layer grows a value list; replacing the list frees it.
  SND_tdst_ChannelValueList* l = SND_fn_pstFindChannelValueList(11);
  l->a_rValues = static_cast<SndReal*>(SND_fn_pvMallocSnd_Real(16, 0));
  l->ul_Count = 4;

  std::vector<u8> r2 = Reverbs({7}), c2 = Channels({{"voices", 20}});
  SND_fn_vSetReverbTable(r2.data(), 1);
  SND_fn_vSetChannelList(c2.data(), 1);
  EXPECT_EQ(SND_fn_ulGetReverbCount(), 1u);
  EXPECT_EQ(SND_fn_pvFindReverbEffect(2), nullptr);
  const u8* found = static_cast<const u8*>(SND_fn_pvFindReverbEffect(7));
  ASSERT_NE(found, nullptr);
  // Offset 235 lies well past the id, so the pointer leads to a whole copied record.
  EXPECT_EQ(found[235], 7);
  EXPECT_EQ(SND_fn_ulGetChannelCount(), 1u);
  EXPECT_EQ(SND_fn_pstFindChannelValueList(10), nullptr);
  EXPECT_STREQ(SND_fn_szGetChannelName(20), "voices");

  // A null table counts as empty even with a count of 4.
  SND_fn_vSetReverbTable(nullptr, 4);
  EXPECT_EQ(SND_fn_ulGetReverbCount(), 0u);
  SND_fn_vSetChannelList(c2.data(), 0);
  EXPECT_EQ(SND_fn_ulGetChannelCount(), 0u);
}

}  // namespace

}  // namespace settings_test
