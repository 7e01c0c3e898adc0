#include "demo/demo_interface.h"

#include <cstring>
#include <map>
#include <string>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "ai/interp/ai_records.h"
#include "gao/gao_writer.h"
#include "models/menus/menus.h"

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

u32 Word(float f) {
  u32 w;
  std::memcpy(&w, &f, 4);
  return w;
}

// An object of the demo world whose behaviour part holds the instance.
void AddObject(Files* files, u32 key, const char* name, u32 instance, u32 status) {
  gaotool::Gao o;
  o.identity = 0x1000 | 0x2000 | 0x20 | 0x8000;  // base object, behaviour part, AI, messages
  o.name = name;
  o.status = status;
  o.aiKey = instance;
  files->push_back({key, gaotool::WriteGao(o)});
}

// A compiled model's instance: an empty function file under every link key
// of its rows, the variables of its layout with the initial words, and the
// tracks' first functions.
void AddModel(Files* files, const MOD_tdst_LinkRow* rows, i32 count, const MOD_tdst_Model& layout,
              const std::map<std::string, std::vector<u32>>& initial, const std::map<i32, u32>& tracks, u32 modelKey,
              u32 varsKey, u32 instanceKey) {
  std::vector<aitool::ModelEntry> model = {{varsKey, ".ova"}};
  aitool::Function empty;
  empty.nodes.push_back({0, 0, 0, AI_C_Category_End});
  for (i32 i = 0; i < count; ++i) {
    files->push_back({rows[i].ul_Key, aitool::FunctionFile(empty)});
    model.push_back({rows[i].ul_Key, ".ofc"});
  }
  aitool::Vars vars;
  std::string error;
  aitool::LayoutVars(aitool::ModelLayout(layout, initial), &vars, &error);
  for (const auto& [track, key] : tracks) vars.tracks[track] = key;
  files->push_back({varsKey, aitool::VarsFile(vars)});
  files->push_back({modelKey, aitool::ModelFile(model)});
  files->push_back({instanceKey, aitool::InstanceFile(modelKey, 0)});
}

}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoInterfaceFiles() {
  Files files;
  const u32 none = 0xFFFFFFFFu, minusOne = Word(-1.0f);
  // The interface: the pages made on track 0, their items wired on track 2
  // (which then runs the message handler on track 0 and the per-frame
  // routine on track 2). Pages, effects and sounds not made yet are -1.
  std::map<std::string, std::vector<u32>> initial = {
      {"f_OpenTime", {minusOne}}, {"f_OpenTimeout", {minusOne}}, {"f_SavedTimeFactor", {Word(1.0f)}},
      {"h_Voice", {none}},        {"h_Ambience", {none}},        {"h_Preview", {none}},
      {"i_MenuBackdrop", {none}}, {"i_HudBackdrop", {none}}};
  for (const char* page : {"i_CameraPage", "i_ControlsPage", "i_OptionsPage", "i_LastOptionPage",
                           "i_GameOptionsPage", "i_SoundPage", "i_SavePage", "i_LanguagePage", "i_PausePage",
                           "i_GameOverPage"})
    initial[page] = {none};
  AddModel(&files, MOD_gast_MenusLinks, MOD_gi_NbMenusLinks, MENUS_gst_Model, initial,
           {{0, MENUS_C_BuildRest}, {2, MENUS_C_BuildPages}}, kDemoInterfaceModel, kDemoInterfaceVars,
           kDemoInterfaceInstance);
  AddObject(&files, kDemoInterface, "Menus", kDemoInterfaceInstance, kDemoInterfaceStatus);
  return files;
}

}  // namespace tools
