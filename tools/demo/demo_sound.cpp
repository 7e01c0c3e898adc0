#include "demo/demo_sound.h"

#include <cstdio>

#include "sound/ima_writer.h"
#include "sound/multitrack_writer.h"
#include "sound/sound_data_writer.h"

namespace tools {

std::vector<i16> DemoTone() { return Tone(440.0, kDemoToneRate, kDemoToneFrames, 1, 8000.0); }

std::string DemoBankSetName(u32 worldListKey) {
  char name[16];
  std::snprintf(name, sizeof(name), "0x%08x", worldListKey);
  return name;
}

std::vector<PackEntry> DemoGameSoundFiles(u32 worldListKey, const std::vector<u32>& moreEvents) {
  SndBankDef bank;
  bank.resources.push_back(PcmSampleDesc(0x10001, kDemoToneFrames, 0));
  // No fade-in (not the project's default): the tone is heard from its
  // first sample on, not from the first frame step after the play.
  SndEvent tone = PlayEvent(kDemoToneEvent, 0);
  tone[5] = 0;
  bank.events.push_back(tone);
  for (u32 id : moreEvents) bank.events.push_back(PlayEvent(id, 0));
  bank.subBlocks.push_back({1, PcmBytes(DemoTone())});
  SndProjectDef project;
  project.bankSets = {{DemoBankSetName(worldListKey), {"tone"}}, {"chglang", {"tone"}}};
  project.sndToc = {{"tone.sb0", false}};
  project.channels = {{"Music", 0}};
  return {{"sound/gamesnd.sp0", BuildSoundProject(project)}, {"sound/tone.sb0", BuildSoundBank(bank)}};
}

}  // namespace tools
