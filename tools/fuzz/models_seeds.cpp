/*
 * Turns a model's variable layout into a seed in three steps: ModelLayout lists the variables with
 * some values replaced, LayoutVars fills a Vars from them, and VarsFile writes that as bytes
 * behind a flag byte. One bool sets both this byte and the Form, so they agree on the byte order.
 * A layout that LayoutVars refuses is dropped and its error text discarded, so a result can be
 * shorter than expected.
 */
#include "fuzz/models_seeds.h"

#include <string>

#include "ai/ai_layout.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace modelseeds {

std::vector<std::vector<u8>> HeroVarsSeeds() {
  std::vector<std::vector<u8>> out;
  auto add = [&out](bool big, const std::vector<aitool::LayoutVar>& layout) {
    aitool::Vars v;
    std::string error;
    if (!aitool::LayoutVars(layout, &v, &error)) return;
    std::vector<u8> seed = {static_cast<u8>(big)};
    const aitool::Bytes file = aitool::VarsFile(v, aitool::Form{false, big});
    seed.insert(seed.end(), file.begin(), file.end());
    out.push_back(seed);
  };
  for (bool big : {false, true})
    add(big, aitool::ModelLayout(TARVEK_gst_Model, {{"f_StickRatio", {aitool::FloatWord(2.5f)}}}));
  std::vector<aitool::LayoutVar> reshaped = aitool::ModelLayout(TARVEK_gst_Model);
  // If no variable has this name, nothing is reshaped and the seed is a plain little-endian file.
  for (auto& var : reshaped)
    if (var.name == "ai_MoveActions") var.dims = {2, 3};
  add(false, reshaped);
  return out;
}

}  // namespace modelseeds

#include "models/managers/actor_list/actor_list.h"

namespace modelseeds {

std::vector<std::vector<u8>> LayoutVarsSeeds() {
  std::vector<std::vector<u8>> out;
  for (bool big : {false, true}) {
    aitool::Vars v;
    std::string error;
    // Values are raw words, so a float goes through FloatWord; 0 has the same bits either way.
    const std::vector<aitool::LayoutVar> layout =
        aitool::ModelLayout(MATRIXLAYOUT_gst_Model, {{"ai_LayoutSlotCount", {3, 5}},
                                                     {"ao_LayoutTargets", {2, 1}},
                                                     {"ao_LayoutActors", {1, 0, 2}},
                                                     {"ao_LayoutSlotActor", {1, 2, 0, 1, 1, 2, 2, 1, 0, 0}},
                                                     {"ai_TargetCellValue", {8, 32}},
                                                     {"af_LayoutSlotDistance", {aitool::FloatWord(2.0f), 0}}});
    if (!aitool::LayoutVars(layout, &v, &error)) continue;
    std::vector<u8> seed = {static_cast<u8>(big)};
    const aitool::Bytes file = aitool::VarsFile(v, aitool::Form{false, big});
    seed.insert(seed.end(), file.begin(), file.end());
    out.push_back(seed);
  }
  return out;
}

}  // namespace modelseeds
