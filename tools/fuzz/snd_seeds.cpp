/*
 * Fills in sound definitions and hands them to the sound data writer's builders, which return
 * finished files as byte strings. A bank's resources, events and side data are gathered first,
 * with one extra-data buffer shared by several descriptors, and the build comes last. The project
 * seeds include the bank harness project, so changing that project changes a seed too.
 */
#include "fuzz/snd_seeds.h"

#include "sound/sound_data_writer.h"

namespace sndseeds {

using namespace tools;

std::string BankHarnessProject() {
  SndProjectDef p;
  p.bankSets = {{"s", {"b"}}};
  return BuildSoundProject(p);
}

std::string MapsHarnessProject() {
  SndProjectDef p;
  p.tag = "MAP ";
  return BuildSoundProject(p);
}

std::vector<std::string> ProjectSeeds() {
  SndProjectDef full;
  full.reverbs = {std::string(236, '\1')};
  full.channels = {{"music", 1}, {"voices", 2}};
  full.bankSets = {{"0x00000001", {"A", "B"}}, {"s", {}}};
  full.sndToc = {{"a.sb0", true}, {"gamesnd.sp0", false}};
  full.rendererKind = 2;
  full.pair1 = "renderer";
  SndProjectDef map;
  map.tag = "MAP ";
  return {BuildSoundProject(full), BuildSoundProject(map), BankHarnessProject()};
}

std::vector<std::string> BankSeeds() {
  SndBankDef b;
  SndExtra x;
  for (u32 i = 0; i < 3; ++i) {
    b.resources.push_back(SilenceDesc(0x100 + i, 0, kSndOne));
    // Event i is given i, the position of the silence pushed in the same step, so the silences
    // have to stay first in the list.
    b.events.push_back(PlayEvent(0x1000 + i, i));
  }
  b.resources.push_back(PcmSampleDesc(0x200, 64, 0));
  b.resources.push_back(SequenceDesc(0x300, 0, {0, 1, 2}, true, 1, 2, 1, &x));
  b.resources.push_back(SwitchDesc(0x301, 0, {{0, 1}, {1, 2}}, 0, 1, true, &x));
  b.resources.push_back(RandomDesc(0x302, 0, {{0, kSndOne / 2, false}, {1, kSndOne / 2, true}}, 0, false, &x));
  SndThemeDef t;
  t.id = 0x303;
  t.parts = {{0, true, false, 1}, {1, false, true, 0}, {2}};
  t.hasEnd = true;
  t.end = {1};
  b.resources.push_back(ThemeDesc(t, &x));
  b.resources.push_back(MultiLayerDesc(0x304, 0, {{0, 2, true, {{0, 1, {{0, 0}, {10, kSndOne}}}}}}, &x));
  // A looping sample whose loop is one frame: a few bytes from an empty one.
  SndSampleDef loop;
  loop.id = 0x201;
  loop.loop = true;
  // 64 frames of 2 bytes make 128 bytes; the attack below takes 126 of them, which leaves 2 bytes,
  // one frame, for the loop.
  loop.totalSize = loop.dataSize = 64 * 2;
  loop.totalLength = 64;
  loop.attackSize = 63 * 2;
  loop.attackLength = 63;
  b.resources.push_back(SampleDesc(loop));
  SndEvent stop = EventOf(0x2000, 2);
  stop[2] = 0;
  b.events.push_back(stop);
  SndEvent sw = EventOf(0x2001, 11);
  sw[4] = 0;
  // Two pairs, matching the 2 in the next word; 0x1000 and 0x1001 are ids of play events made in
  // the first loop.
  sw[5] = x.Words({0x1000, 1, 0x1001, 2});
  sw[6] = 2;
  b.events.push_back(sw);
  // Copied after the last use of x: an earlier copy would miss what later calls add to the buffer.
  b.extra = x.bytes;
  b.subBlocks = {{1, std::string(128, '\3')}, {2, std::string(40, '\4')}};
  SndBankDef small;
  small.events.push_back(EventOf(1, 3));
  return {BuildSoundBank(b), BuildSoundBank(small)};
}

std::vector<std::string> MapsSeeds() {
  SndMapDef fix;
  fix.fix = true;
  fix.id = 1;
  fix.name = "Fix";
  fix.resources = {PcmSampleDesc(0x10, 32, 0)};
  fix.events = {PlayEvent(0x500, 0x80000000u)};
  fix.submaps = {{-1, {{0x80000000u, 0}}, {{1, std::string(64, '\1')}}}};
  SndMapDef level;
  level.id = 2;
  level.name = "Level1";
  level.resources = {SilenceDesc(0x20, 0, kSndOne), PcmSampleDesc(0x21, 16, 0)};
  level.events = {PlayEvent(0x600, 0), PlayEvent(0x601, 1)};
  level.submaps = {{-1, {}, {}}, {5, {{1, 0}}, {{1, std::string(32, '\2')}, {2, "x"}}}};
  // The second file holds the level map alone, so loading without a fix map is covered as well.
  return {BuildSoundMaps({fix, level}), BuildSoundMaps({level})};
}

}  // namespace sndseeds
