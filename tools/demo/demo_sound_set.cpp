/*
 * Builds the files of one object that runs the SoundSet model: the layout's single event and mode
 * go into the model's variables, and the object reaches them through its instance key.
 */
#include "demo/demo_sound_set.h"

#include <string>

#include "ai/ai_layout.h"
#include "demo/demo_builders.h"
#include "gao/gao_writer.h"
#include "models/hero/sound_set/sound_set.h"

namespace tools {

std::vector<std::pair<u32, std::vector<u8>>> DemoSoundSetFiles() {
  std::vector<std::pair<u32, std::vector<u8>>> files;
  const std::vector<aitool::LayoutVar> layout = aitool::ModelLayout(
      SOUNDSET_gst_Model, {{"ak_SoundSetSounds", {kDemoSoundSetEvent}}, {"ai_SoundSetModes", {kDemoSoundSetMode}}});
  DemoAddModel(&files, {kDemoSoundSetPlayAll}, layout, {{2, kDemoSoundSetPlayAll}}, kDemoSoundSetModel,
               kDemoSoundSetVars, kDemoSoundSetInstance);
  gaotool::Gao set;
  // Neither the visual bit (0x4000) nor the zones bit (0x200) is set, so the object has a place
  // and AI only.
  set.identity = 0x1000 | 0x2000 | 0x20;  // base object, behaviour part, AI
  set.name = "SoundSet";
  set.matrix = gaotool::Matrix::Translation(kDemoSoundSetPosition[0], kDemoSoundSetPosition[1], kDemoSoundSetPosition[2]);
  // Must match the instance key given to DemoAddModel above, which ties the object to its model
  // and variables.
  set.aiKey = kDemoSoundSetInstance;
  files.push_back({kDemoSoundSet, gaotool::WriteGao(set)});
  return files;
}

}  // namespace tools
