// Map load mode: maps, the map fix, submaps and the localised twins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_map.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_system.h"

namespace maps_test {

namespace {

using sndtest::SoundDataTest;

std::string Pcm(u32 frames) { return std::string(frames * 2, '\x10'); }

tools::SndMapDef Fix() {
  tools::SndMapDef m;
  m.fix = true;
  m.id = 1;
  m.name = "Fix";
  m.resources = {tools::PcmSampleDesc(0x10, 100, 0)};
  m.events = {tools::PlayEvent(0x500, 0x80000000u)};
  m.submaps = {{-1, {{0x80000000u, 0}}, {{1, Pcm(100)}}}};
  return m;
}

// A map; its twin's handles name its own records (bit 30).
tools::SndMapDef Level(u32 id, const std::string& name, u32 twin = 0) {
  tools::SndMapDef m;
  m.id = id;
  m.name = name;
  m.resources = {tools::SilenceDesc(0x20, 0, tools::kSndOne), tools::PcmSampleDesc(0x21, 100, 0),
                 tools::PcmSampleDesc(0x22, 50, 8)};
  m.events = {tools::PlayEvent(0x600 + id, twin | 0), tools::PlayEvent(0x700 + id, twin | 1)};
  m.submaps = {{-1, {}, {}},
               {5, {{twin | 1, 0}}, {{1, Pcm(100)}, {2, "temporary"}}},
               {6, {{twin | 2, 0}}, {{1, std::string(8, '\0') + Pcm(50)}}}};
  return m;
}

class Maps : public SoundDataTest {
 protected:
  void Setup(bool localised, const std::vector<tools::SndMapDef>& maps,
             const std::vector<tools::SndMapDef>* twins = nullptr) {
    tools::SndProjectDef p;
    p.tag = "MAP ";
    p.localised = localised ? 1 : 0;
    if (localised) SND_fn_vSetCurrentLangDirectory("french");
    std::vector<tools::PackEntry> files = {{"sound/gamesnd.sp0", tools::BuildSoundProject(p)},
                                           {"sound/MAPS.SM0", tools::BuildSoundMaps(maps)}};
    if (twins) files.push_back({"sound/MAPS.LM0", tools::BuildSoundMaps(*twins)});
    Write(files);
    ASSERT_TRUE(Open());
  }
};

TEST_F(Maps, LoadingTheCurrentMapAgainDoesNotReload) {
  Setup(false, {Fix(), Level(2, "Level1"), Level(3, "Level2")});
  ASSERT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(SND_fn_lGetMapLoadedId(false, false), 2);
  const u32 reads = SND_fn_ulGetMapReadCount();
  EXPECT_EQ(SND_fn_bLoadMap("LEVEL1", nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(SND_fn_ulGetMapReadCount(), reads);
  ASSERT_NE(SND_fn_pGetEventFromEditorId(0x602), nullptr);
  EXPECT_EQ(SND_fn_pGetEventFromEditorId(0x602)->b_Loaded, 1);
  // Another map replaces it.
  EXPECT_EQ(SND_fn_bLoadMap("Level2", nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(SND_fn_lGetMapLoadedId(false, false), 3);
  EXPECT_EQ(SND_fn_pGetEventFromEditorId(0x602), nullptr);
  EXPECT_NE(SND_fn_pGetEventFromEditorId(0x603), nullptr);
}

TEST_F(Maps, SubMaps) {
  Setup(false, {Level(2, "Level1")});
  ASSERT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
  SND_tdst_ToolRes* first = SND_fn_pGetBinRes(1);
  SND_tdst_ToolRes* second = SND_fn_pGetBinRes(2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SND_fn_pGetBinRes(0)->l_Loaded, 1);  // not a sample: made at map load
  EXPECT_EQ(first->l_Loaded, 0);
  // Records not made yet already carry their descriptor's id.
  EXPECT_EQ(first->ul_Id, 0x21u);
  EXPECT_EQ(second->ul_Id, 0x22u);
  ASSERT_EQ(SND_fn_bChangeSubMap(5), 1);
  EXPECT_EQ(SND_fn_lGetCurrentSubMap(false, false), 5);
  EXPECT_EQ(first->l_Loaded, 1);
  EXPECT_EQ(SND_fn_ulGetMapSubBlockCount(false, false), 1u);  // kind 2 went after the resources
  const u32 reads = SND_fn_ulGetMapReadCount();
  // Asking for the current submap again keeps it: its sounds play on.
  SND_tdst_SndPar p{};
  p.r_Pitch = SND_C_One;
  p.uc_Pan = 64;
  p.ul_Flags = SND_C_ParNotPositioned;
  const SndHandle playing = SND_fn_lPlayResSnd(first, 0, &p, 1, nullptr);
  ASSERT_NE(playing, -1);
  log_.Clear();
  EXPECT_EQ(SND_fn_bChangeSubMap(5), 1);
  EXPECT_EQ(SND_fn_ulGetMapReadCount(), reads);
  EXPECT_EQ(SND_fn_bIsResPlayingSnd(playing), 1);
  EXPECT_EQ(first->l_Loaded, 1);
  EXPECT_FALSE(log_.Has(8, "WARNING: Resource 0x21 needed to be stopped because a load needs to be done. The "
                           "gamedata should be modified so that never happens again."));
  ASSERT_EQ(SND_fn_bChangeSubMap(6), 1);
  EXPECT_EQ(first->l_Loaded, 0);
  EXPECT_EQ(second->l_Loaded, 1);
  log_.Clear();
  EXPECT_EQ(SND_fn_bChangeSubMap(-2), 0);
  EXPECT_TRUE(log_.Has(8, "ERROR: Cannot find SubMap."));
  EXPECT_EQ(SND_fn_lGetCurrentSubMap(false, false), -2);
  EXPECT_EQ(second->l_Loaded, 0);
  EXPECT_EQ(SND_fn_ulGetMapSubBlockCount(false, false), 0u);
  // No submap is no submap to change to, even when none is current.
  log_.Clear();
  EXPECT_EQ(SND_fn_bChangeSubMap(-2), 0);
  EXPECT_TRUE(log_.Has(8, "ERROR: Cannot find SubMap."));
}

// Loading a map (even the current one again, which is not reloaded) and
// unloading it stop the current map's playing resources first.
TEST_F(Maps, LoadsAndUnloadsStopTheCurrentMapsSoundsFirst) {
  tools::SndMapDef level = Level(2, "Level1");
  level.resources.push_back(tools::SilenceDesc(0x23, 0, tools::kSndOne));  // made at map load, not first
  Setup(false, {level});
  ASSERT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
  SND_tdst_SndPar p{};
  p.r_Pitch = SND_C_One;
  p.uc_Pan = 64;
  p.ul_Flags = SND_C_ParNotPositioned;
  for (bool unload : {false, true}) {
    SCOPED_TRACE(unload ? "unload" : "load again");
    const SndHandle first = SND_fn_lPlayResSnd(SND_fn_pGetBinRes(0), 0, &p, 1, nullptr);
    const SndHandle last = SND_fn_lPlayResSnd(SND_fn_pGetBinRes(3), 0, &p, 1, nullptr);
    ASSERT_NE(first, -1);
    ASSERT_NE(last, -1);
    log_.Clear();
    ASSERT_EQ(unload ? SND_fn_bUnloadCurrentMap() : SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
    for (u32 id : {0x20u, 0x23u}) {
      EXPECT_TRUE(log_.Has(8, SND_fn_szFormatSnd("WARNING: Resource 0x%x needed to be stopped because a load needs to "
                                                 "be done. The gamedata should be modified so that never happens again.",
                                                 id)))
          << id;
    }
    EXPECT_EQ(SND_fn_bIsResPlayingSnd(first), 0);
    EXPECT_EQ(SND_fn_bIsResPlayingSnd(last), 0);
  }
}

TEST_F(Maps, TheMapFixWaitsForNoCurrentMap) {
  Setup(false, {Fix(), Level(2, "Level1")});
  ASSERT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(SND_fn_bLoadMap("Fix", nullptr, 0, nullptr, 0), 0);
  EXPECT_TRUE(log_.Has(8, "ERROR: Cannot load Map Fix, another Map is already loaded."));
  EXPECT_EQ(SND_fn_lGetMapLoadedId(true, false), -2);
  EXPECT_EQ(SND_fn_bUnloadMapFix(0), 0);
  EXPECT_TRUE(log_.Has(8, "ERROR: Cannot unload Map Fix, Current Map must be unloaded first."));
  ASSERT_EQ(SND_fn_bUnloadCurrentMap(), 1);
  ASSERT_EQ(SND_fn_bLoadMap("Fix", nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(SND_fn_lGetMapLoadedId(true, false), 1);
  // The submap fix came with it: its sample is loaded.
  SND_tdst_ToolRes* fixed = SND_fn_pGetBinRes(static_cast<i32>(0x80000000u));
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->l_Loaded, 1);
  EXPECT_EQ(SND_fn_pGetEventFromEditorId(0x500)->b_Loaded, 1);
  EXPECT_EQ(SND_fn_bLoadMap("Fix", nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(SND_fn_bUnloadMapFix(0), 1);
  EXPECT_EQ(SND_fn_lGetMapLoadedId(true, false), -2);
}

// With only the map fix loaded, submaps change in the fix: the one left is
// unloaded from the fix's own records.
TEST_F(Maps, SubMapsOfTheMapFixChangeInTheFix) {
  tools::SndMapDef fix = Fix();
  fix.resources.push_back(tools::PcmSampleDesc(0x11, 100, 0));
  fix.resources.push_back(tools::PcmSampleDesc(0x12, 100, 0));
  fix.submaps.push_back({5, {{0x80000001u, 0}}, {{1, Pcm(100)}}});
  fix.submaps.push_back({6, {{0x80000002u, 0}}, {{1, Pcm(100)}}});
  Setup(false, {fix});
  ASSERT_EQ(SND_fn_bLoadMap("Fix", nullptr, 0, nullptr, 0), 1);
  SND_tdst_ToolRes* first = SND_fn_pGetBinRes(static_cast<i32>(0x80000001u));
  SND_tdst_ToolRes* second = SND_fn_pGetBinRes(static_cast<i32>(0x80000002u));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(SND_fn_bChangeSubMap(5), 1);
  EXPECT_EQ(SND_fn_lGetCurrentSubMap(true, false), 5);
  EXPECT_EQ(first->l_Loaded, 1);
  log_.Clear();
  ASSERT_EQ(SND_fn_bChangeSubMap(6), 1);
  EXPECT_EQ(first->l_Loaded, 0);
  EXPECT_EQ(second->l_Loaded, 1);
  EXPECT_EQ(SND_fn_lGetCurrentSubMap(true, false), 6);
  EXPECT_TRUE(log_.reports().empty());
}

TEST_F(Maps, LocalisedTwins) {
  std::vector<tools::SndMapDef> twins = {Level(2, "Level1", 0x40000000u)};
  Setup(true, {Level(2, "Level1"), Level(3, "Level2")}, &twins);
  ASSERT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(SND_fn_lGetMapLoadedId(false, true), 2);
  ASSERT_EQ(SND_fn_bChangeSubMap(6), 1);
  EXPECT_EQ(SND_fn_lGetCurrentSubMap(false, true), 6);
  EXPECT_EQ(SND_fn_pGetBinRes(static_cast<i32>(0x40000002u))->l_Loaded, 1);
  EXPECT_EQ(SND_fn_pGetBinRes(2)->l_Loaded, 1);
  // Level2 has no twin: it fails and keeps nothing half loaded.
  log_.Clear();
  EXPECT_EQ(SND_fn_bLoadMap("Level2", nullptr, 0, nullptr, 0), 0);
  EXPECT_TRUE(log_.Has(8, "ERROR: Cannot load map, can't find map in localised Maps BigFile."));
  EXPECT_EQ(SND_fn_lGetMapLoadedId(false, false), 2);  // the current map stays
  EXPECT_EQ(SND_fn_lGetMapLoadedId(false, true), 2);
  ASSERT_EQ(SND_fn_bUnloadCurrentMap(), 1);
  EXPECT_EQ(SND_fn_bLoadMap("Level2", nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(SND_fn_lGetMapLoadedId(false, false), -2);
  EXPECT_EQ(SND_fn_lGetMapLoadedId(false, true), -2);
  EXPECT_EQ(SND_fn_ulGetMapSubBlockCount(false, false), 0u);
}

// Another map brings its own submaps: none of the map it replaced is left.
TEST_F(Maps, AnotherMapBringsOnlyItsOwnSubMaps) {
  tools::SndMapDef other = Level(3, "Level2");
  other.submaps[1].id = 7;
  Setup(false, {Level(2, "Level1"), other});
  ASSERT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
  ASSERT_EQ(SND_fn_bChangeSubMap(5), 1);
  ASSERT_EQ(SND_fn_bLoadMap("Level2", nullptr, 0, nullptr, 0), 1);
  log_.Clear();
  EXPECT_EQ(SND_fn_bChangeSubMap(5), 0);
  EXPECT_TRUE(log_.Has(8, "ERROR: Cannot find SubMap."));
  ASSERT_EQ(SND_fn_bChangeSubMap(7), 1);
  EXPECT_EQ(SND_fn_pGetBinRes(1)->l_Loaded, 1);
}

// A streamed sample made at map load, its descriptor written byte by byte:
// every field is read from its own offset.
TEST_F(Maps, AStreamedSampleReadsEachFieldFromItsOffset) {
  tools::SndDesc d{};
  auto put32 = [&d](size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<u8>(v >> (8 * i));
  };
  put32(0, 0x24);           // id
  put32(4, 1);              // a sample
  put32(8, 0xFFFD0000u);    // volume offset -3
  put32(12, 1);             // panned
  put32(16, 1);             // room
  put32(36, 1);             // streamed
  put32(40, 0x1234);        // file offset
  put32(44, 1);             // software
  put32(48, 8820);          // total bytes
  put32(52, 2205);          // total frames
  put32(56, 22050);         // rate
  d[60] = 16;               // bits (16-bit word)
  d[62] = 2;                // channels (16-bit word)
  put32(64, 1);             // decoder
  put32(124, 0xFFFFFFFFu);  // no instance limit
  const char name[] = "music.sb0";
  std::memcpy(d.data() + 72, name, sizeof name);
  tools::SndMapDef level = Level(2, "Level1");
  level.resources.push_back(d);
  Setup(false, {level});
  ASSERT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
  const SND_tdst_ToolRes* r = SND_fn_pGetBinRes(3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->l_Loaded, 1);
  EXPECT_EQ(r->ul_Id, 0x24u);
  EXPECT_EQ(r->l_Kind, SND_C_ResSample);
  EXPECT_EQ(r->r_Volume, static_cast<SndReal>(0xFFFD0000u));
  EXPECT_EQ(r->b_Pan, 1);
  EXPECT_EQ(r->b_Room, 1);
  EXPECT_EQ(r->b_3D, 0);
  EXPECT_EQ(r->ul_Streamed, 1u);
  EXPECT_STREQ(r->sz_FileName, "music.sb0");
  EXPECT_EQ(r->ul_FileOffset, 0x1234u);
  EXPECT_EQ(r->ul_TotalSize, 8820u);
  EXPECT_EQ(r->ul_TotalLength, 2205u);
  EXPECT_EQ(r->ul_Rate, 22050u);
  EXPECT_EQ(r->uw_Bits, 16);
  EXPECT_EQ(r->uw_Channels, 2);
  EXPECT_EQ(r->l_DecoderType, 1);
  EXPECT_EQ(r->ul_BytesPerSecond, 88200u);
}

// A resource the renderer refuses is reported by its id and group; at map
// load the map still loads, in a submap the change fails.
TEST_F(Maps, ResourcesThatCannotBeMadeAreReported) {
  tools::SndSampleDef streamed;
  streamed.id = 0x24;
  streamed.streamed = true;
  streamed.fileName = "music.sb0";
  streamed.totalSize = 600;
  streamed.channels = 3;
  tools::SndSampleDef inMemory;
  inMemory.id = 0x21;
  inMemory.totalSize = inMemory.dataSize = 198;
  inMemory.channels = 3;
  tools::SndMapDef level = Level(2, "Level1");
  level.resources[1] = tools::SampleDesc(inMemory);
  level.resources.push_back(tools::SampleDesc(streamed));
  level.submaps[2].blocks[0].data = std::string(8, '\0') + Pcm(49);
  Setup(false, {level});
  ASSERT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
  EXPECT_TRUE(log_.Has(8, "ERROR: Resource 36 from the group 0 cannot be loaded."));
  EXPECT_EQ(SND_fn_pGetBinRes(3)->l_Loaded, 0);
  log_.Clear();
  EXPECT_EQ(SND_fn_bChangeSubMap(5), 0);
  EXPECT_TRUE(log_.Has(8, "ERROR: Resource 33 from the group 0 cannot be loaded."));
  EXPECT_EQ(SND_fn_pGetBinRes(1)->l_Loaded, 0);
  // A sample whose bytes run past its sub-block: its description is refused.
  log_.Clear();
  EXPECT_EQ(SND_fn_bChangeSubMap(6), 0);
  EXPECT_TRUE(log_.Has(13, "The description of resource 0x22 is invalid."));
  EXPECT_TRUE(log_.Has(8, "ERROR: Resource 34 from the group 0 cannot be loaded."));
  EXPECT_EQ(SND_fn_pGetBinRes(2)->l_Loaded, 0);
}

// Once the project is closed every map entry refuses with a report.
TEST_F(Maps, ClosedMapModeRefusesEveryEntry) {
  Setup(false, {Fix(), Level(2, "Level1")});
  ASSERT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
  ASSERT_EQ(SND_fn_bCloseProject(), 1);
  struct Case {
    const char* what;
    u8 (*call)();
  } cases[] = {
      {"load", [] { return SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0); }},
      {"unload", [] { return SND_fn_bUnloadCurrentMap(); }},
      {"unload the fix", [] { return SND_fn_bUnloadMapFix(0); }},
      {"change submap", [] { return SND_fn_bChangeSubMap(5); }},
  };
  for (const Case& c : cases) {
    log_.Clear();
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_TRUE(log_.Has(8, "ERROR: Project has not been initialized yet.")) << c.what;
  }
  log_.Clear();
  EXPECT_EQ(SND_fn_bCloseMapMode(), 0);
  EXPECT_TRUE(log_.Has(8, "ERROR: Cannot unload project, project has not been initialized yet."));
}

TEST_F(Maps, BadMapsFilesFail) {
  const std::string good = tools::BuildSoundMaps({Level(2, "Level1")});
  auto with = [&good](size_t at, u32 v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
  };
  const size_t map = 12;  // the map data follows the header
  // A name of 36 letters fills its field and never ends.
  const std::string letters(35, 'L');
  std::string unended = tools::BuildSoundMaps({Level(2, letters)});
  unended[unended.find(letters) + 35] = 'L';
  struct Case {
    const char* what;
    std::string bytes;
    std::string name = "Level1";  // the map asked for
    const char* report = nullptr;  // the error given, where it tells the fault apart
  } cases[] = {
      {"version", with(0, 0x000A0003)},
      {"descriptor count", with(8, 0x10000000)},
      // One descriptor more than the file holds: the table is seen to end
      // past the file before anything is read.
      {"descriptor table past the end", with(8, 2), "Level1", "ERROR: Maps file is corrupted."},
      {"events", with(map + 8, 0x00100000)},
      {"resources", with(map + 16, 0x00100000)},
      {"submaps", with(map + 24, 0x00100000)},
      {"extra", with(map + 32, 0x7FFFFFFF)},
      {"truncated", good.substr(0, good.size() - 60)},
      {"a map name without its end", unended, letters},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tools::SndProjectDef p;
    p.tag = "MAP ";
    Write({{"sound/gamesnd.sp0", tools::BuildSoundProject(p)}, {"sound/MAPS.SM0", c.bytes}});
    SND_fn_bCloseProject();
    ASSERT_TRUE(Open());
    log_.Clear();
    EXPECT_EQ(SND_fn_bLoadMap(c.name.c_str(), nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(SND_fn_lGetMapLoadedId(false, false), -2);
    if (c.report) EXPECT_TRUE(log_.Has(13, c.report));
  }
}

TEST_F(Maps, SubBlocksLargerThanTheirMemoryFail) {
  tools::SndMapDef m = Level(2, "Level1");
  m.submaps[1].blocks[0].allocSize = 10;  // reads 200 bytes into 10
  Setup(false, {m});
  ASSERT_EQ(SND_fn_bLoadMap("Level1", nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(SND_fn_bChangeSubMap(5), 0);
  EXPECT_TRUE(log_.Has(13, "ERROR: Maps file is corrupted."));
  EXPECT_EQ(SND_fn_ulGetMapSubBlockCount(false, false), 0u);
  EXPECT_EQ(SND_fn_bChangeSubMap(6), 1);
}

}  // namespace

}  // namespace maps_test
