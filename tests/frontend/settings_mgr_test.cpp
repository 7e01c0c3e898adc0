// The settings manager: defaults, snapshots, the audio and game setters, the
// video checks and the three profile chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_pending_calls.h"
#include "app/app.h"
#include "frontend/fake_renderer.h"
#include "frontend/frontend_fixture.h"
#include "frontend/profile/memory_buffer.h"
#include "frontend/settings/settings.h"
#include "gfx/pcrender/pc_buffer_mgr.h"
#include "gfx/pcrender/pc_offscreen_target.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_render_state.h"
#include "gfx/pcrender/pc_stream.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "gfx/pcrender/pixel_shader_mgr.h"
#include "gfx/pcrender/vertex_shader_mgr.h"
#include "platform/gpu/fake_device.h"
#include "sound/rd/rd_sound3d.h"
#include "sound/snd/snd_type.h"
#include "sound/sndi/sndi.h"
#include "sound/tool/snd_xdtool.h"
#include "support/frontend_menus.h"
#include "support/game_sound.h"
#include "support/needs.h"

namespace settings_mgr_test {

using V = std::vector<std::string>;

// Builds the string from pointer and length, so the zero bytes that fill most chunks are kept and
// two chunks can be compared or cut with substr.
std::string Bytes(const MemoryWriteBuffer& b) {
  return std::string(reinterpret_cast<const char*>(b.Data()), b.Used());
}
// Low byte first, whatever the byte order of the host: version 256 becomes the bytes 0, 1.
void PutU16(std::string& s, u16 v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
// Same order as PutU16: shifts of 0, 8, 16 and 24 bits put the lowest byte first, so 3 becomes 3,
// 0, 0, 0.
void PutU32(std::string& s, u32 v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Writes the bit pattern of the float, not its rounded value. The memcpy avoids reading a float
// through an integer pointer; 0.5f is 0x3F000000 and becomes 0, 0, 0, 0x3F.
void PutF32(std::string& s, float f) {
  u32 v;
  std::memcpy(&v, &f, 4);
  PutU32(s, v);
}

// A manager whose hardware offers 640 x 480 and 800 x 600 at both depths,
// and everything of the capability word.
class Settings : public fetest::InFolder {
 protected:
  // The sound flags and the error code are globals that outlive a test, so they are reset here
  // before the manager is prepared. With the capability word full, an option that validation
  // clears was cleared because of the effects level or the colour depth, unless the test lowers
  // the word itself.
  void SetUp() override {
    InFolder::SetUp();
    APP_gi_ErrorCode = 0;
    SNDI_gb_SoundOn = 0;
    SNDI_gb_SoundDisabled = 0;
    for (auto& d : mgr_.m_aDepthCaps) d.resolutions = {{640, 480}, {800, 600}};
    mgr_.SetCaps(0xFFFFFFFFu);
    calls_.Clear();
  }
  void TearDown() override {
    SNDI_gb_SoundOn = 0;
    APP_gi_ErrorCode = 0;
    InFolder::TearDown();
  }
  // Takes the loader as a member pointer, so the same call serves the audio, game and video
  // chunks. The buffer gets exactly the string's length, which is how a string cut with substr
  // plays a damaged profile.
  void Load(void (GameSettingsMgr::*loader)(MemoryReadBuffer&), const std::string& bytes) {
    MemoryReadBuffer b;
    b.SetData(reinterpret_cast<const u8*>(bytes.data()), static_cast<u32>(bytes.size()));
    (mgr_.*loader)(b);
  }
  // Copies the record out, so a test can edit the copy or compare it later without touching the
  // manager.
  std::vector<u32> Video() const {
    const u32* r = mgr_.GetVideoSettings();
    return std::vector<u32>(r, r + GSM_kVideoFieldCount);
  }

  // A fixture object is made for each test, so the manager starts from its constructed defaults
  // plus what SetUp gives it.
  GameSettingsMgr mgr_;
  aitest::PendingCalls calls_;
  // The game settings are told to the scripts as messages.
  fetest::ScriptOwner script_;
};

// The flat video record: width, height and colour depth come first, the effects level is at index
// 6 and the option flags 0 to 10 start at index 9. Option 9 is therefore index 18, the entry that
// the tests without VSync set to 0.
const std::vector<u32> kDefaults = {800, 600, 32, 1, 0, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Uses a manager of its own because SetUp has already changed the capabilities of mgr_. The two
// "changed" queries must be false at once, so the snapshots have to start out equal to the
// defaults.
TEST_F(Settings, ConstructionGivesTheDefaults) {
  GameSettingsMgr fresh;
  const u32* r = fresh.GetVideoSettings();
  EXPECT_EQ(std::vector<u32>(r, r + 20), kDefaults);
  EXPECT_EQ(fresh.GetCaps(), 0u);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(fresh.GetVolume(c), 1.0f);
  EXPECT_EQ(fresh.GetAudioSettings().audio3D, 1u);
  EXPECT_EQ(fresh.GetAudioSettings().eax, 1u);
  EXPECT_EQ(fresh.GetAudioSettings().virtualization, 0u);
  EXPECT_TRUE(fresh.GetControlOption(0));
  EXPECT_TRUE(fresh.GetControlOption(1));
  EXPECT_EQ(fresh.GetFrequencyLevel(), 2);
  EXPECT_TRUE(fresh.GetTutorials());
  EXPECT_FALSE(fresh.AudioChanged());
  EXPECT_FALSE(fresh.GameSettingsChanged());
}

// The expected level is 20 * log10(volume) with a floor of -96 dB: 0.5 gives -6.0206, while 1e-6
// would give -120 and is raised to -96. The floor applies to what is sent; the stored volume
// remains 1e-6.
TEST_F(Settings, VolumesAreClampedAndSentInDecibelsWhileTheSoundRuns) {
  const struct {
    float value, stored;
    double db;
  } cases[] = {{0.5f, 0.5f, -6.0206}, {0.0f, 0.0f, -96.0}, {-1.0f, 0.0f, -96.0}, {1.7f, 1.0f, 0.0},
               {1.0f, 1.0f, 0.0},     {1e-6f, 1e-6f, -96.0}};
  // The voice category's volume variable of the game sound interface.
  SND_tdst_VolumeVariable voice{};
  // The interface's global pointer is aimed at a local variable for this test, so it has to be put
  // back before the function returns or it would point into a dead stack frame.
  SND_tdst_VolumeVariable* saved = SNDI_gp_VolumeVoice;
  SNDI_gp_VolumeVoice = &voice;
  SNDI_gb_SoundOn = 1;
  for (const auto& c : cases) {
    voice.r_Value = 1;  // not a value any case sends
    mgr_.SetVolume(1, c.value);
    EXPECT_EQ(mgr_.GetVolume(1), c.stored) << c.value;
    EXPECT_NEAR(SND_fn_fGetVolume(&voice), c.db, 1e-3) << c.value;
  }
  // With the sound disabled the new volume is still stored, but nothing is sent: the variable
  // keeps the 1 written just before the call.
  SNDI_gb_SoundDisabled = 1;
  voice.r_Value = 1;
  mgr_.SetVolume(1, 0.25f);
  EXPECT_EQ(mgr_.GetVolume(1), 0.25f);
  EXPECT_EQ(voice.r_Value, 1);
  SNDI_gp_VolumeVoice = saved;
}

// Runs the same setters first without and then with the engine. Without it SetEAX is ignored while
// Set3DAudio still stores its value, which leaves the mixed state of 3D audio off and EAX on that
// the second half starts from.
TEST_F(Settings, EaxFollowsThreeDAudioAndIsLeftAloneWithoutTheSoundEngine) {
  // Without the sound engine: nothing changes.
  mgr_.SetEAX(0);
  EXPECT_EQ(mgr_.GetAudioSettings().eax, 1u);
  mgr_.Set3DAudio(0);
  EXPECT_EQ(mgr_.GetAudioSettings().audio3D, 0u);
  EXPECT_EQ(mgr_.GetAudioSettings().eax, 1u);
  EXPECT_FALSE(mgr_.IsEAXAvailable());
  // With it: 3D audio off clears EAX, and EAX cannot be set again.
  SNDI_gb_SoundOn = 1;
  // 3D audio is already 0 here, so this also shows that the call clears EAX when the 3D value
  // itself does not change.
  mgr_.Set3DAudio(0);
  EXPECT_EQ(mgr_.GetAudioSettings().eax, 0u);
  mgr_.SetEAX(1);
  EXPECT_EQ(mgr_.GetAudioSettings().eax, 0u);
  EXPECT_FALSE(mgr_.IsEAXAvailable());
}

// With the game's sound running, turning 3D audio off turns the sound
// engine's EAX off too, not only the setting.
TEST_F(Settings, ThreeDAudioOffTurnsTheSoundEnginesEaxOff) {
  test::GameSound sound;
  ASSERT_TRUE(sound.ok());
  TEST_NEEDS(SND_fn_bIsEAXCompatibleTool(), "a sound device with EAX");
  mgr_.Set3DAudio(1);
  mgr_.SetEAX(1);
  // Makes sure the engine's EAX was really on; without this the check for 0 at the end could pass
  // with nothing having been switched off.
  ASSERT_EQ(g_pRDSound3D->m_bEAXEnabled, 1);
  mgr_.Set3DAudio(0);
  EXPECT_EQ(mgr_.GetAudioSettings().eax, 0u);
  EXPECT_EQ(g_pRDSound3D->m_bEAXEnabled, 0);
}

// The loop goes downwards because the default is 0: starting at 2 makes each step a real change.
TEST_F(Settings, VirtualisationTakesOnlyItsThreeLevels) {
  for (u32 level : {2u, 1u, 0u}) {
    mgr_.SetVirtualization(level);
    EXPECT_EQ(mgr_.GetAudioSettings().virtualization, level);
  }
  // The loop ended at 0, so the level is raised to 2 again; the unknown level 3 must then leave
  // that 2 in place.
  mgr_.SetVirtualization(2);
  mgr_.SetVirtualization(3);
  EXPECT_EQ(mgr_.GetAudioSettings().virtualization, 2u);
}

// A snapshot is the accepted state: AudioChanged compares the settings with it and RevertAudio
// copies it back.
TEST_F(Settings, AudioSnapshotsRevertUnacceptedChanges) {
  mgr_.SnapshotAudio();
  mgr_.SetVolume(0, 0.3f);
  mgr_.SetVirtualization(1);
  EXPECT_TRUE(mgr_.AudioChanged());
  mgr_.RevertAudio();
  EXPECT_FALSE(mgr_.AudioChanged());
  EXPECT_EQ(mgr_.GetVolume(0), 1.0f);
  EXPECT_EQ(mgr_.GetAudioSettings().virtualization, 0u);
  // Defaults replace the snapshot too.
  mgr_.SetVolume(2, 0.1f);
  mgr_.SnapshotAudio();
  // The snapshot holds 0.1 for volume 2 at this point. Resetting only the live settings would make
  // them differ from it, so AudioChanged would be true.
  mgr_.ResetAudioDefaults();
  EXPECT_FALSE(mgr_.AudioChanged());
  EXPECT_EQ(mgr_.GetVolume(2), 1.0f);
}

// The two control options are sent as 1 minus their value, while the level and the tutorials go
// out as stored. So SetControlOption(0, 0) sends 1 but SetTutorials(0) sends 0. Level 7 is out of
// range and becomes 2, both in the record and in the message.
TEST_F(Settings, GameSettingsTellTheScriptsTheInvertedValues) {
  mgr_.SetControlOption(0, 0);
  mgr_.SetControlOption(1, 1);
  mgr_.SetFrequencyLevel(7);
  mgr_.SetTutorials(0);
  EXPECT_EQ(script_.TakeCalls(), (V{"PCMenu_SendFirstOption 1", "PCMenu_SendSecondOption 0", "PCMenu_SendOptionLevel 2",
                             "PCMenu_SendLastOption 0"}));
  EXPECT_FALSE(mgr_.GetControlOption(0));
  EXPECT_TRUE(mgr_.GetControlOption(1));
  EXPECT_EQ(mgr_.GetFrequencyLevel(), 2);
  EXPECT_FALSE(mgr_.GetTutorials());
  EXPECT_TRUE(mgr_.GameSettingsChanged());
  calls_.Clear();
  // No snapshot was taken in this test, so the revert goes back to the constructed defaults. It
  // sends all four messages again, including those whose value did not change, to bring the
  // scripts back in step.
  mgr_.RevertGameSettings();
  EXPECT_FALSE(mgr_.GameSettingsChanged());
  EXPECT_TRUE(mgr_.GetControlOption(0));
  EXPECT_TRUE(mgr_.GetTutorials());
  EXPECT_EQ(script_.TakeCalls(), (V{"PCMenu_SendFirstOption 0", "PCMenu_SendSecondOption 0", "PCMenu_SendOptionLevel 2",
                             "PCMenu_SendLastOption 1"}));
}

TEST_F(Settings, OptionFlagsPackTheSettingsForTheScripts) {
  mgr_.SetVolume(0, 1.0f);
  mgr_.SetVolume(1, 0.5f);
  mgr_.SetVolume(2, 0.0f);
  mgr_.SetControlOption(0, 0);
  mgr_.SetControlOption(1, 1);
  mgr_.SetTutorials(1);
  mgr_.SetFrequencyLevel(2);
  EXPECT_EQ(mgr_.GetOptionFlags(0), 0x0F700006u);
  // The settings are the same as in the call before, so the difference comes from the argument:
  // its set bits come through in 0xF1F0 and are replaced elsewhere.
  EXPECT_EQ(mgr_.GetOptionFlags(0xFFFFFFFFu), 0x0F70F1F6u);
  mgr_.SetControlOption(1, 0);
  mgr_.SetTutorials(0);
  mgr_.SetFrequencyLevel(3);
  mgr_.SetVolume(2, 0.99f);
  EXPECT_EQ(mgr_.GetOptionFlags(0), 0x0F7E020Fu);
}

// Pairs a word holding the needed bits with one lacking them. Option 7 needs both of the lowest
// two bits, so 3 passes while 1 and 2 fail. Options 0 and 10 need nothing, and 11 lies past the
// last option, so even a full word does not support it.
TEST_F(Settings, OptionsNeedTheirCapabilities) {
  const struct {
    u32 option, caps;
    bool supported;
  } cases[] = {{2, GSM_kCapsColorDiffusion, true},  {2, 0, false},
               {6, GSM_kCapsOcclusionQueries, true}, {6, ~GSM_kCapsOcclusionQueries, false},
               {7, 3, true},                         {7, 1, false},
               {7, 2, false},                        {8, GSM_kCapsPixelFog, true},
               {8, 0, false},                        {9, 0x2000000, true},
               {9, ~0x2000000u, false},              {0, 0, true},
               {10, 0, true},                        {11, 0xFFFFFFFF, false}};
  for (const auto& c : cases) {
    mgr_.SetCaps(c.caps);
    EXPECT_EQ(mgr_.IsOptionSupported(c.option), c.supported) << c.option << " " << c.caps;
  }
}

// Three rules combine here. Level 0 clears options 0 and 2 to 6, level 1 clears 2, 4 and 6, and
// other levels clear none. A depth of 16 bits clears option 2, and missing capabilities clear the
// options that need them, here 2, 6, 7, 8 and 9.
TEST_F(Settings, ValidationFollowsTheEffectsLevelAndTheHardware) {
  const u32 ones = 1;
  const struct {
    const char* what;
    u32 caps, bits, level;
    std::vector<u32> options;  // 0 to 10 after validation
  } cases[] = {
      {"level 0", 0xFFFFFFFF, 32, 0, {0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1}},
      {"level 1", 0xFFFFFFFF, 32, 1, {1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1}},
      {"level 2", 0xFFFFFFFF, 32, 2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"level 2 at 16 bits", 0xFFFFFFFF, 16, 2, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"level 1 at 16 bits", 0xFFFFFFFF, 16, 1, {1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1}},
      {"another level keeps the flags", 0xFFFFFFFF, 32, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"no capabilities", 0, 32, 2, {1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    mgr_.SetCaps(c.caps);
    u32 s[20] = {800, 600, c.bits, 1, 50, 2, c.level, 2, 2};
    // Starting the flags at 5 shows that validation also normalises: an option that stays on must
    // come out as exactly 1.
    for (u32 i = 9; i < 20; ++i) s[i] = ones * 5;  // any non-zero value is on
    mgr_.ValidateVideoSettings(s);
    EXPECT_EQ(std::vector<u32>(s + 9, s + 20), c.options) << c.what;
  }
  // An unavailable mode is replaced.
  u32 s[20] = {1280, 1024, 32, 1, 0, 2, 2, 2, 2};
  // 1280 x 1024 is not in the resolution lists from SetUp, so width and height are replaced
  // together.
  mgr_.ValidateVideoSettings(s);
  EXPECT_EQ(s[0], 800u);
  EXPECT_EQ(s[1], 600u);
}

// The constructed record has option 9 on, but the defaults handed out by this call have it off.
// The capability word is full for the first half, so the 0 is not caused by missing hardware
// support.
TEST_F(Settings, TheDefaultVideoSettingsHaveNoVSync) {
  mgr_.SetCaps(0xFFFFFFFFu);
  u32 s[20];
  mgr_.GetDefaultVideoSettings(s);
  std::vector<u32> expected = kDefaults;
  expected[18] = 0;
  EXPECT_EQ(std::vector<u32>(s, s + 20), expected);
  // Option 9 without capability bit 25 is never on.
  mgr_.SetCaps(0xFFFFFFFFu & ~0x2000000u);
  u32 t[20] = {800, 600, 32, 1, 0, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Here option 9 is asked for with a 1 and the capability is what clears it, the opposite of the
  // case above.
  mgr_.ValidateVideoSettings(t);
  EXPECT_EQ(t[18], 0u);
}

// The requested mode is one the hardware offers and differs from the default, so a stored record
// would show up in the comparison.
TEST_F(Settings, WithoutADeviceApplyingChangesNothing) {
  u32 s[20] = {640, 480, 16, 0, 70, 0, 0, 0, 0};
  // The result is true although nothing was applied. With a device, true goes with a reset of the
  // display, so a caller cannot read it as proof that the record changed.
  EXPECT_TRUE(mgr_.ApplyVideoSettings(s));
  EXPECT_EQ(Video(), kDefaults);
  EXPECT_EQ(s[0], 640u);  // not even validated
}

// --- chunks ---

std::string AudioChunk(u16 version, float m, float v, float e, u32 a3d, u32 eax, u32 virt) {
  // The fields follow each other without padding: 2 bytes of version, then six values of 4 bytes,
  // 26 bytes in all.
  std::string s;
  PutU16(s, version);
  PutF32(s, m);
  PutF32(s, v);
  PutF32(s, e);
  PutU32(s, a3d);
  PutU32(s, eax);
  PutU32(s, virt);
  return s;
}
// 2 bytes of version and four values of 4 bytes make 18 bytes. The order of the arguments is the
// order in the chunk.
std::string GameChunk(u16 version, u32 look, u32 nav, u32 level, u32 tut) {
  std::string s;
  PutU16(s, version);
  for (u32 v : {look, nav, level, tut}) PutU32(s, v);
  return s;
}
// Takes as many fields as it is given; the 20 of a full record make 2 + 80 = 82 bytes.
std::string VideoChunk(u16 version, const std::vector<u32>& fields) {
  std::string s;
  PutU16(s, version);
  for (u32 v : fields) PutU32(s, v);
  return s;
}

TEST_F(Settings, ChunksAreWrittenInTheirLayout) {
  // Most values set here differ from the defaults and from their neighbours, so swapped fields
  // would change the bytes.
  mgr_.SetVolume(0, 0.5f);
  mgr_.SetVolume(1, 0.25f);
  mgr_.SetVirtualization(2);
  mgr_.SetControlOption(0, 0);
  mgr_.SetFrequencyLevel(3);
  MemoryWriteBuffer audio, game, video, defaultVideo;
  mgr_.SaveAudioData(audio);
  mgr_.SaveGameSettingsData(game);
  mgr_.SaveVideoData(video, false);
  // The flag selects the default settings in place of the current record, which is why this chunk
  // has index 18 at 0 and the one before has it at 1.
  mgr_.SaveVideoData(defaultVideo, true);
  EXPECT_EQ(Bytes(audio), AudioChunk(256, 0.5f, 0.25f, 1.0f, 1, 1, 2));
  EXPECT_EQ(Bytes(game), GameChunk(256, 0, 1, 3, 1));
  EXPECT_EQ(Bytes(video), VideoChunk(256, kDefaults));
  std::vector<u32> noVSync = kDefaults;
  noVSync[18] = 0;
  EXPECT_EQ(Bytes(defaultVideo), VideoChunk(256, noVSync));
  EXPECT_EQ(Bytes(audio).size(), 26u);
  EXPECT_EQ(Bytes(game).size(), 18u);
  EXPECT_EQ(Bytes(video).size(), 82u);
  // Written by hand from the layout: version 256, then 0, 1, 3, 1.
  const unsigned char kGame[] = {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
  // This comparison does not go through PutU16 and PutU32, so a byte order wrong in both the
  // helpers and the writer would still be noticed.
  EXPECT_EQ(Bytes(game), std::string(reinterpret_cast<const char*>(kGame), sizeof kGame));
}

// Loading is all or nothing. The short chunk has 25 of its 26 bytes, so its volumes of 0.5 could
// be read, yet the result must be the defaults and not a mixture. An empty expected record stands
// for those defaults.
TEST_F(Settings, AudioChunksLoadOrFallBackToTheDefaults) {
  const struct {
    const char* what;
    std::string bytes;
    GSM_tdst_AudioSettings expected;
    const char* log;
  } cases[] = {
      {"a good chunk", AudioChunk(256, 0.5f, 0.0f, 0.75f, 1, 0, 1), {{0.5f, 0.0f, 0.75f}, 1, 0, 1}, ""},
      // Read straight into the record: an unknown virtualisation stays as read
      // (applying it changes nothing), EAX stays while no sound engine runs.
      {"volumes are clamped and 3D audio off", AudioChunk(256, 4.0f, -2.0f, 0.5f, 0, 1, 9),
       {{1.0f, 0.0f, 0.5f}, 0, 1, 9}, ""},
      {"another version", AudioChunk(255, 0.5f, 0.5f, 0.5f, 0, 0, 2), {},
       "[Error] GameSettingsMgr::LoadAudioData() - Unknown version\n"},
      {"a short chunk", AudioChunk(256, 0.5f, 0.5f, 0.5f, 0, 0, 2).substr(0, 25), {},
       "[Error] GameSettingsMgr::LoadAudioData() - Error while loading the profile\n"},
      {"no version", std::string("\x01", 1), {},
       "[Error] GameSettingsMgr::LoadAudioData() - Error while loading the profile\n"},
  };
  for (const auto& c : cases) {
    // Moves the settings away from the defaults, so a failed load that merely left them alone
    // would not pass for a fallback.
    mgr_.SetVolume(0, 0.125f);
    mgr_.SetVirtualization(2);
    TakeLog();
    Load(&GameSettingsMgr::LoadAudioData, c.bytes);
    const GSM_tdst_AudioSettings& a = mgr_.GetAudioSettings();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.volume[i], c.expected.volume[i]) << c.what << " " << i;
    EXPECT_EQ(a.audio3D, c.expected.audio3D) << c.what;
    EXPECT_EQ(a.eax, c.expected.eax) << c.what;
    EXPECT_EQ(a.virtualization, c.expected.virtualization) << c.what;
    // A load also renews the snapshot; otherwise a freshly loaded profile would count as an
    // unaccepted change.
    EXPECT_FALSE(mgr_.AudioChanged()) << c.what;
    EXPECT_EQ(TakeLog(), c.log) << c.what;
  }
}

// Unlike the audio record, these values are normalised on the way in: the second case turns 5 and
// 9 into 1 and level 7 into 2.
TEST_F(Settings, GameChunksAreAppliedOrFallBackToTheDefaults) {
  const struct {
    const char* what;
    std::string bytes;
    GSM_tdst_GameSettings expected;
    const char* log;
  } cases[] = {
      {"a good chunk", GameChunk(256, 0, 1, 1, 0), {0, 1, 1, 0}, ""},
      {"frequency level 7 is applied as 2", GameChunk(256, 5, 0, 7, 9), {1, 0, 2, 1}, ""},
      {"another version", GameChunk(1, 0, 0, 0, 0), {},
       "[Error] GameSettingsMgr::LoadGameSettingsData() - Unknown version\n"},
      {"a short chunk", GameChunk(256, 0, 0, 0, 0).substr(0, 17), {},
       "[Error] GameSettingsMgr::LoadGameSettingsData() - Error while loading the profile\n"},
  };
  for (const auto& c : cases) {
    // Level 0 is not expected by any case, so the loader must have written the level that is
    // checked.
    mgr_.SetFrequencyLevel(0);
    TakeLog();
    // Drops the message that SetFrequencyLevel has just sent; it would otherwise stand in front of
    // the four expected ones.
    script_.TakeCalls();
    Load(&GameSettingsMgr::LoadGameSettingsData, c.bytes);
    const GSM_tdst_GameSettings& g = mgr_.GetGameSettings();
    EXPECT_EQ(g.lookNormal, c.expected.lookNormal) << c.what;
    EXPECT_EQ(g.navigationNormal, c.expected.navigationNormal) << c.what;
    EXPECT_EQ(g.frequencyLevel, c.expected.frequencyLevel) << c.what;
    EXPECT_EQ(g.tutorials, c.expected.tutorials) << c.what;
    // The scripts are told on a fallback too, so they hold the defaults and not the values from
    // before the failed load. The first two values are inverted, the others sent as stored.
    EXPECT_EQ(script_.TakeCalls(),
              (V{"PCMenu_SendFirstOption " + std::to_string(1 - c.expected.lookNormal),
                 "PCMenu_SendSecondOption " + std::to_string(1 - c.expected.navigationNormal),
                 "PCMenu_SendOptionLevel " + std::to_string(c.expected.frequencyLevel),
                 "PCMenu_SendLastOption " + std::to_string(c.expected.tutorials)}))
        << c.what;
    EXPECT_EQ(TakeLog(), c.log) << c.what;
  }
}

// Without a device a good chunk is stored as read, apart from a mode the hardware does not offer.
// The record used here has effects level 0 with option 3 on, which validation would clear, and it
// must stay on. The 10-byte case ends after width and height, before the colour depth.
TEST_F(Settings, VideoChunksAreStoredWithoutADevice) {
  const std::vector<u32> mine = {640, 480, 16, 0, 40, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
  const struct {
    const char* what;
    std::string bytes;
    std::vector<u32> expected;
    const char* log;
  } cases[] = {
      {"a good chunk is stored unvalidated", VideoChunk(256, mine), mine, ""},
      {"an unavailable mode is replaced",
       VideoChunk(256, {1600, 1200, 32, 1, 40, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}),
       {800, 600, 32, 1, 40, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}, ""},
      {"another version", VideoChunk(2, mine), kDefaults, "[Error] GameSettingsMgr::LoadVideoData() - Unknown version\n"},
      {"a short chunk", VideoChunk(256, mine).substr(0, 81), kDefaults,
       "[Error] GameSettingsMgr::LoadVideoData() - Error while loading the profile\n"},
      {"a mode cut short", VideoChunk(256, mine).substr(0, 10), kDefaults,
       "[Error] GameSettingsMgr::LoadVideoData() - Error while loading the profile\n"},
  };
  for (const auto& c : cases) {
    // Marks the hardware's words with recognisable values and the width with 1, which no case
    // expects, so the loader must replace the width and leave the other two alone.
    mgr_.SetCaps(0x1234);
    mgr_.m_RenderTargetCaps = 5;
    mgr_.m_Width = 1;
    TakeLog();
    Load(&GameSettingsMgr::LoadVideoData, c.bytes);
    EXPECT_EQ(Video(), c.expected) << c.what;
    EXPECT_EQ(TakeLog(), c.log) << c.what;
    // The hardware's own word survives a damaged profile.
    EXPECT_EQ(mgr_.GetCaps(), 0x1234u) << c.what;
    EXPECT_EQ(mgr_.GetRenderTargetCaps(), 5u) << c.what;
  }
  EXPECT_EQ(APP_gi_ErrorCode, 0);
}

// Compares the bytes of a second save with the first instead of reading fields, so a field lost by
// either the writer or the loader shows up.
TEST_F(Settings, ChunksRoundTrip) {
  mgr_.SetVolume(2, 0.3f);
  mgr_.SetVirtualization(1);
  mgr_.SetControlOption(1, 0);
  mgr_.SetTutorials(0);
  // The members are set directly because ApplyVideoSettings changes nothing without a device.
  mgr_.m_Width = 640;
  mgr_.m_Height = 480;
  mgr_.m_ColorDepth = 16;
  mgr_.m_Gamma = 75;
  mgr_.m_abVideoOptions[4] = false;
  MemoryWriteBuffer audio, game, video;
  mgr_.SaveAudioData(audio);
  mgr_.SaveGameSettingsData(game);
  mgr_.SaveVideoData(video, false);
  GameSettingsMgr other;
  // The second manager must offer the saved 640 x 480, or loading would replace the mode and the
  // video bytes would differ.
  for (auto& d : other.m_aDepthCaps) d.resolutions = {{640, 480}};
  MemoryReadBuffer a, g, v;
  a.SetData(audio.Data(), audio.Used());
  g.SetData(game.Data(), game.Used());
  v.SetData(video.Data(), video.Used());
  other.LoadAudioData(a);
  other.LoadGameSettingsData(g);
  other.LoadVideoData(v);
  MemoryWriteBuffer audio2, game2, video2;
  other.SaveAudioData(audio2);
  other.SaveGameSettingsData(game2);
  other.SaveVideoData(video2, false);
  EXPECT_EQ(Bytes(audio2), Bytes(audio));
  EXPECT_EQ(Bytes(game2), Bytes(game));
  EXPECT_EQ(Bytes(video2), Bytes(video));
  EXPECT_EQ(TakeLog(), "");
}

}  // namespace settings_mgr_test

// --- applying with a device (the recording device) ---

namespace settings_mgr_test {

// Repeats the setting calls with a running fake renderer, so ApplyVideoSettings takes its full
// path and the resets, textures and render targets it causes can be counted.
class ApplyVideo : public Settings {
 protected:
  void SetUp() override {
    Settings::SetUp();
    APP_gsz_CurrentDirectory[0] = 0;
    APP_gp_GameSettings = &mgr_;
    // Full screen (the default): the present interval follows option 9.
    mgr_.m_RenderTargetCaps = GSM_kRtR5G6B5;
    renderer_.Start();
    system_ = renderer_.System();
  }
  // Undoes SetUp in reverse: the renderer stops while the settings still exist. The global pointer
  // must then be cleared because mgr_ dies with the fixture.
  void TearDown() override {
    renderer_.Stop();
    APP_gp_GameSettings = nullptr;
    APP_gsz_CurrentDirectory[0] = 0;
    Settings::TearDown();
  }
  // Counts over the whole test, so successive checks expect running totals such as 1 and then 2.
  size_t Resets() const { return renderer_.Resets(); }
  // The record as it stands, to be edited.
  std::vector<u32> Current() const { return Video(); }

  fetest::FakeRenderer renderer_;
  // Null until SetUp has started the renderer; its script records the device calls.
  gpu::FakeSystem* system_ = nullptr;
};

// The result tells whether the display was reset: brightness alone returns false, while VSync or a
// new mode returns true. The record is read again before each step so that only the fields under
// test differ.
TEST_F(ApplyVideo, OnlyAModeChangeOrVSyncResetsTheDisplay) {
  std::vector<u32> s = Current();
  s[GSM_kVideoBrightness] = 80;
  EXPECT_FALSE(mgr_.ApplyVideoSettings(s.data()));
  EXPECT_EQ(Resets(), 0u);
  EXPECT_EQ(mgr_.GetGamma(), 80u);

  s = Current();
  s[GSM_kVideoOptions + 9] = 0;
  EXPECT_TRUE(mgr_.ApplyVideoSettings(s.data()));
  EXPECT_EQ(Resets(), 1u);
  EXPECT_FALSE(mgr_.GetVideoOption(9));

  s = Current();
  s[GSM_kVideoWidth] = 640;
  s[GSM_kVideoHeight] = 480;
  EXPECT_TRUE(mgr_.ApplyVideoSettings(s.data()));
  EXPECT_EQ(Resets(), 2u);
  EXPECT_EQ(mgr_.GetWidth(), 640);
  EXPECT_EQ(PCRender_GetRenderer()->m_PresentParams.backBufferWidth, 640u);

  // A full-screen mode the hardware does not list falls back when
  // validated, so the record keeps an available one.
  s = Current();
  s[GSM_kVideoWidth] = 1600;
  s[GSM_kVideoHeight] = 1200;
  s[GSM_kVideoFullScreen] = 1;
  // The record stood at 640 x 480, so falling back to 800 x 600 is itself a change of mode and the
  // call returns true.
  EXPECT_TRUE(mgr_.ApplyVideoSettings(s.data()));
  EXPECT_EQ(mgr_.GetWidth(), 800);
  EXPECT_TRUE(mgr_.IsFullScreen());
}

// Level 2 gives 256, level 1 gives 128 and level 0 leaves no textures. The repeated 1 covers a
// call that changes nothing, and going from 0 to 2 covers making the textures again from none.
// None of these steps may reset the display.
TEST_F(ApplyVideo, ShadowTexturesFollowTheShadowLevel) {
  PCTextureMgr::Get().CreateShadowTextures();
  EXPECT_EQ(PCTextureMgr::Get().m_ShadowSize, 256u);
  const struct {
    u32 level, size;
  } steps[] = {{1, 128}, {1, 128}, {0, 0}, {2, 256}};
  for (const auto& step : steps) {
    std::vector<u32> s = Current();
    s[GSM_kVideoShadowLevel] = step.level;
    EXPECT_FALSE(mgr_.ApplyVideoSettings(s.data()));
    EXPECT_EQ(mgr_.GetShadowQuality(), step.level);
    EXPECT_EQ(PCTextureMgr::Get().m_ShadowSize, step.size) << step.level;
    EXPECT_EQ(PCTextureMgr::Get().m_ShadowTextures.size(), step.size ? 16u : 0u) << step.level;
    // The frame draws to the screen again, over the whole of it.
    PCRender* r = PCRender_GetRenderer();
    gpu::Viewport vp{};
    r->GetDevice()->GetViewport(&vp);
    EXPECT_EQ(vp.width, r->m_Viewport.width) << step.level;
    EXPECT_EQ(vp.height, r->m_Viewport.height) << step.level;
    // The recorded calls pile up over the steps, so the last one is checked: whatever target was
    // set in between, the back buffer has to be bound at the end.
    const std::vector<std::string> targets = system_->script.CallsNamed("SetRenderTarget");
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.back(), "SetRenderTarget(0, " + gpu::FakeDevice::Name(r->m_pBackBuffer) + ")") << step.level;
  }
}

// The surface must follow option 7 in both directions, and without a reset of the display, hence
// the false results.
TEST_F(ApplyVideo, TheWaterOptionMakesAndDropsTheOffscreenTarget) {
  PCOffscreenTarget& target = PCOffscreenTarget::Get();
  // The pass exists once the height-field modifier gives its drawing.
  target.m_Hooks.pfn_Draw = [](OBJ_tdst_GameObject*) {};
  target.Init(PCRender_GetRenderer()->GetDevice());
  ASSERT_NE(target.m_pSurface, nullptr);
  std::vector<u32> s = Current();
  s[GSM_kVideoOptions + 7] = 0;
  EXPECT_FALSE(mgr_.ApplyVideoSettings(s.data()));
  EXPECT_EQ(target.m_pSurface, nullptr);
  s[GSM_kVideoOptions + 7] = 1;
  EXPECT_FALSE(mgr_.ApplyVideoSettings(s.data()));
  EXPECT_NE(target.m_pSurface, nullptr);
  // Without the shaders the option cannot be set.
  mgr_.SetCaps(0xFFFFFFFFu & ~GSM_kCapsVertexShader11);
  // The record still asks for option 7, so it is the missing capability that clears the option and
  // releases the surface.
  EXPECT_FALSE(mgr_.ApplyVideoSettings(s.data()));
  EXPECT_FALSE(mgr_.GetVideoOption(7));
  EXPECT_EQ(target.m_pSurface, nullptr);
  // The target is a singleton that outlives this test. Its surface and device pointer have to go
  // before TearDown stops the renderer, and the hooks are emptied so that later tests start
  // without the pass.
  target.Release();
  target.m_pDevice = nullptr;
  target.m_Hooks = PCOffscreenHooks{};
}

// With a device a loaded chunk takes the path of ApplyVideoSettings: it is validated, unlike the
// load without a device, and turning off option 9 causes the single reset.
TEST_F(ApplyVideo, AVideoChunkIsAppliedWhenADeviceExists) {
  std::vector<u32> s = Current();
  s[GSM_kVideoOptions + 9] = 0;
  s[GSM_kVideoEffectsLevel] = 0;
  Load(&GameSettingsMgr::LoadVideoData, VideoChunk(256, s));
  EXPECT_EQ(Resets(), 1u);
  // Validated on the way in: effects level 0 clears Pinch.
  EXPECT_FALSE(mgr_.GetVideoOption(0));
  // Effects level 0 does not touch option 1, so it keeps the 1 from the chunk.
  EXPECT_TRUE(mgr_.GetVideoOption(1));
  EXPECT_FALSE(mgr_.GetVideoOption(9));
}

}  // namespace settings_mgr_test
