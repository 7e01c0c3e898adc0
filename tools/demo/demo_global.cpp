#include "demo/demo_global.h"

#include <iterator>
#include <map>
#include <string>

#include "ai/ai_layout.h"
#include "demo/demo_builders.h"
#include "gao/gao_writer.h"
#include "ai/interp/ai_records.h"
#include "models/managers/global/global.h"

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

// The Global object: its variables as the Global model lays them out, the
// "none" markers (-1) where the model keeps one; track 0 starts on the
// set-up function. A function file under each link key: the game links the
// model's routines.
void GlobalFiles(Files* files) {
  const u32 none = static_cast<u32>(-1), noTime = aitool::FloatWord(-1.0f);
  aitool::Vars vars;
  std::string error;
  aitool::LayoutVars(aitool::ModelLayout(GLOBAL_gst_Model, {{"mf_EndFadeTime", {noTime}},
                                                            {"mf_FlashTime", {noTime}},
                                                            {"mf_MapChangeTime", {noTime}},
                                                            {"mi_FlashEffectId", {none}},
                                                            {"mi_Type11EffectId", {none}},
                                                            {"mi_Type14EffectId", {none}},
                                                            {"mi_RestartCinematic", {none}},
                                                            {"mi_FactoryStoreDelay", {none}},
                                                            {"mi_FactoryResetDelay", {none}}}),
                     &vars, &error);
  vars.tracks[0] = kDemoGlobalInit;
  DemoModelFiles(files, std::vector<u32>(std::begin(kDemoGlobalFunctions), std::end(kDemoGlobalFunctions)), vars,
                 kDemoGlobalModel, kDemoGlobalVars, kDemoGlobalInstance);
  gaotool::Gao global;
  global.identity = 0x1000 | 0x2000 | 0x20 | 0x8000;  // base object, behaviour part, AI, messages
  global.name = "Global";
  global.aiPriority = kDemoGlobalPriority;
  global.aiKey = kDemoGlobalInstance;
  files->push_back({kDemoGlobal, gaotool::WriteGao(global)});
}

}  // namespace

// No cinematic plays when a map loads.
constexpr u32 kLoadCinematicAt = 264;

// The game-state variables: an int at every word the models read, named
// where the models name them. Its target and current map are the list the
// world is loaded from. The checkpoint, the settings word and the
// checkpoint's world list go into a saved game.
aitool::Vars DemoGameStateVars(u32 worldList, const std::vector<aitool::LayoutVar>& more) {
  const std::map<u32, std::string> names = {
      {0, "mi_MapEntry"},        {148, "mi_GameStateBits"},    {216, "mi_DebugEnabled"},
      {240, "mi_RequestedMap"},  {252, "mi_Settings"},  {256, "mi_MapRequestState"},  {272, "mi_TargetMap"},
      {276, "mi_ReinitRequest"}, {296, "mi_CurrentMap"}, {164, "mi_MapCounter"}, {220, "mi_ScriptMode"},
      {264, "mi_LoadCinematic"}};
  std::vector<aitool::LayoutVar> ints;
  for (u32 at = 0; at <= kDemoGameStateLastWord; at += 4) {
    const auto named = names.find(at);
    aitool::LayoutVar v{named != names.end() ? named->second : "i_Byte" + std::to_string(at), at, 33, {}, {}};
    if (at == kDemoGameStateProgressAt) v.words = {static_cast<u32>(kDemoGameProgress)};
    if (at == kDemoGameStateShowHud) v.words = {1};
    // The map asked for is the one loaded: no map change is pending.
    if (at == GLOBAL_C_GsTargetMap || at == GLOBAL_C_GsCurrentMap || at == GLOBAL_C_GsRequestedMap)
      v.words = {worldList};
    if (at == kLoadCinematicAt) v.words = {0xFFFFFFFFu};
    ints.push_back(v);
  }
  ints.insert(ints.end(), more.begin(), more.end());
  aitool::Vars vars;
  std::string error;
  aitool::LayoutVars(ints, &vars, &error);
  for (aitool::Var& v : vars.vars)
    if (v.name == "mi_MapEntry" || v.name == "mi_Settings" || v.name == "mi_TargetMap") v.flags |= AI_C_VarFlag_Saved;
  // The restart flags start every level start clear (a world
  // re-initialisation resets them), so that a restart after a death finds
  // the stored checkpoint again.
  for (aitool::Var& v : vars.vars)
    if (v.name == "mi_MapCounter" || v.name == "i_Byte168") v.flags |= AI_C_VarFlag_ResetWithUniverse;
  return vars;
}


std::vector<std::pair<u32, std::vector<u8>>> DemoGlobalFiles() {
  Files files;
  GlobalFiles(&files);
  return files;
}

}  // namespace tools
