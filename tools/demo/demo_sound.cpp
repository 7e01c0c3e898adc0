#include "demo/demo_sound.h"

#include <cstdio>

#include "demo/demo_story.h"
#include "demo/demo_tree.h"
#include "sound/ima_writer.h"
#include "sound/multitrack_writer.h"
#include "sound/sound_data_writer.h"

namespace tools {

std::vector<i16> DemoTone() { return Tone(440.0, kDemoToneRate, kDemoToneFrames, 1, 8000.0); }

std::vector<i16> DemoMenuTone(const DemoMenuSound& sound) {
  return Tone(sound.hz, kDemoToneRate, sound.frames, 1, 6000.0);
}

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
  for (u32 id : moreEvents) {
    // A front-end sound plays from its own bank already.
    bool menu = false;
    for (const DemoMenuSound& sound : kDemoMenuSounds) menu = menu || sound.editorId == id;
    if (!menu) bank.events.push_back(PlayEvent(id, 0));
  }
  // The story's voice lines speak the tone.
  for (u32 id : kDemoStoryVoiceEvents) bank.events.push_back(PlayEvent(id, 0));
  bank.subBlocks.push_back({1, PcmBytes(DemoTone())});
  // The front end's sounds: one sample each, in one sub-block, heard from
  // the first sample on like the tone.
  SndBankDef menu;
  std::string samples;
  u32 resource = 0x10101;
  for (const DemoMenuSound& sound : kDemoMenuSounds) {
    menu.resources.push_back(PcmSampleDesc(resource, sound.frames, static_cast<u32>(samples.size())));
    SndEvent play = PlayEvent(sound.editorId, static_cast<u32>(menu.resources.size() - 1));
    play[5] = 0;
    menu.events.push_back(play);
    samples += PcmBytes(DemoMenuTone(sound));
    ++resource;
  }
  menu.subBlocks.push_back({1, samples});
  SndProjectDef project;
  project.bankSets = {{DemoBankSetName(worldListKey), {"tone", "menu"}},
                      {"chglang", {"tone", "menu"}},
                      {DemoBankSetName(kDemoStoryList), {"tone", "menu"}},
                      {DemoBankSetName(kDemoMenuList), {"menu"}}};
  project.sndToc = {{"tone.sb0", false}, {"menu.sb0", false}};
  project.channels = {{"Music", 0}};
  return {{"sound/gamesnd.sp0", BuildSoundProject(project)},
          {"sound/tone.sb0", BuildSoundBank(bank)},
          {"sound/menu.sb0", BuildSoundBank(menu)}};
}

}  // namespace tools
