#include "demo/demo_sound_set.h"

#include <string>

#include "ai/ai_layout.h"
#include "ai/interp/ai_records.h"
#include "gao/gao_writer.h"
#include "models/sound_set/sound_set.h"

namespace tools {

std::vector<std::pair<u32, std::vector<u8>>> DemoSoundSetFiles() {
  std::vector<std::pair<u32, std::vector<u8>>> files;
  aitool::Function empty;
  empty.nodes.push_back({0, 0, 0, AI_C_Category_End});
  aitool::Vars vars;
  std::string error;
  aitool::LayoutVars(aitool::ModelLayout(SOUNDSET_gst_Model, {{"ak_SoundSetSounds", {kDemoSoundSetEvent}},
                                                               {"ai_SoundSetModes", {kDemoSoundSetMode}}}),
                     &vars, &error);
  vars.tracks[2] = kDemoSoundSetPlayAll;
  files.push_back({kDemoSoundSetPlayAll, aitool::FunctionFile(empty)});
  files.push_back({kDemoSoundSetVars, aitool::VarsFile(vars)});
  files.push_back({kDemoSoundSetModel, aitool::ModelFile({{kDemoSoundSetVars, ".ova"}, {kDemoSoundSetPlayAll, ".ofc"}})});
  files.push_back({kDemoSoundSetInstance, aitool::InstanceFile(kDemoSoundSetModel, 0)});
  gaotool::Gao set;
  set.identity = 0x1000 | 0x2000 | 0x20;  // base object, behaviour part, AI
  set.name = "SoundSet";
  set.matrix = gaotool::Matrix::Translation(kDemoSoundSetPosition[0], kDemoSoundSetPosition[1], kDemoSoundSetPosition[2]);
  set.aiKey = kDemoSoundSetInstance;
  files.push_back({kDemoSoundSet, gaotool::WriteGao(set)});
  return files;
}

}  // namespace tools
