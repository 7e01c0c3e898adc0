#include "demo/demo_lever.h"

#include <cmath>
#include <map>
#include <string>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "ai/interp/ai_records.h"
#include "col/col_writer.h"
#include "demo/demo_builders.h"
#include "gao/gao_writer.h"
#include "geo/geo_pc_writer.h"
#include "geo/geo_writer.h"
#include "mat/mat_writer.h"
#include "models/mechanisms/io_effect_trigger/io_effect_trigger.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/mechanisms/io_target_list/io_target_list.h"
#include "tex/tex_writer.h"

extern const MOD_tdst_LinkTable MOD_gst_ListenerHubLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_RotatingLeverLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_EffectTriggerLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_TargetListLinkTable;

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

constexpr u32 kBase = 0x1000, kBehaviour = 0x2000, kAI = 0x20, kMessages = 0x8000, kCobs = 0x100, kVisual = 0x4000;
constexpr u32 kInBroadPhase = 0x80;
constexpr u32 kDrawMask = 0x0D22557Fu & ~0x40u;  // lit, not prelit
// The functions of the three models' rows.
constexpr u32 kHubInit = 0x330009E5u, kHubRelay = 0xB6002476u;
constexpr u32 kLeverInit = 0x0A00068Fu, kLeverMessages = 0x0A000694u, kLeverRegister = 0x0A000697u;
constexpr u32 kTriggerInit = 0x320028A6u, kTriggerStart = 0x320028A7u;
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kOn = 1;  // a target's action for a state: message type 206

// The words of the variable at the byte position.
void SetAt(std::vector<aitool::LayoutVar>* layout, u32 position, std::vector<u32> words) {
  for (aitool::LayoutVar& v : *layout)
    if (v.position == position) v.words = words;
}

void HubFiles(Files* files) {
  DemoAddModel(files, DemoRowKeys(MOD_gst_ListenerHubLinkTable), aitool::ModelLayout(IOHUB_gst_Model),
               {{0, kHubRelay}}, kDemoHubModel, kDemoHubVars, kDemoHubInstance, {{kHubInit, 0}});
  gaotool::Gao hub;
  hub.identity = kBase | kBehaviour | kAI | kMessages;
  hub.name = "IO_ListenerHub";
  hub.aiKey = kDemoHubInstance;
  files->push_back({kDemoHub, gaotool::WriteGao(hub)});
}

// The lever: post and arm in its own frame (the arm along its sight, -y).
void LeverFiles(Files* files) {
  const float h = kDemoLeverArmHeight, reach = kDemoLeverArmLength;
  const float post[3] = {0.0f, 0.0f, (h + 0.15f) / 2}, postHalf[3] = {0.08f, 0.08f, (h + 0.15f) / 2};
  const float arm[3] = {0.0f, -reach / 2, h}, armHalf[3] = {0.05f, reach / 2, 0.05f};
  const float knob[3] = {0.0f, -reach, h}, knobHalf[3] = {0.09f, 0.09f, 0.09f};
  DemoBox look;
  look.Add(post, postHalf);
  look.Add(arm, armHalf);
  look.Add(knob, knobHalf);
  DemoSolidMeshFiles(files, kDemoLeverTexel, kDemoLeverTexture, kDemoLeverMaterial, kDemoLeverGeometry,
            kDemoLeverVertexBlock, look);

  // The collision: the post's faces (the hero does not walk through the
  // pivot), and the arm as a line event of the lever kind, its direction
  // across the arm.
  DemoBox solid;
  solid.Add(post, postHalf);
  coltool::Cob cob;
  cob.type = 5;
  coltool::Element element;
  for (size_t i = 0; i < solid.points.size(); i += 3)
    cob.vertices.push_back({solid.points[i], solid.points[i + 1], solid.points[i + 2]});
  for (size_t i = 0; i + 2 < solid.indices.size(); i += 3) {
    element.triangles.push_back({{solid.indices[i], solid.indices[i + 1], solid.indices[i + 2]}, {0xFFFF, 0xFFFF, 0xFFFF}});
    const size_t n = 3 * solid.indices[i];
    cob.faceNormals.push_back({solid.normals[n], solid.normals[n + 1], solid.normals[n + 2]});
  }
  cob.elements = {element};
  coltool::LineEvent edge;
  edge.type = 1;
  edge.flags = 0x80;
  edge.a = {0.0f, 0.0f, h};
  edge.b = {0.0f, -reach, h};
  edge.direction = {1.0f, 0.0f, 0.0f};
  edge.radius = 0.05f;
  cob.lineEvents = coltool::WriteLineEvents({edge});
  files->push_back({kDemoLeverCob, coltool::WriteCob(cob)});
  files->push_back({kDemoLeverCobSet, coltool::WriteCobSet({kDemoLeverCob})});

  // The model: set-up on the first start, registration with the hub on the
  // second, messages on track 0. Limits either way in degrees; its key in
  // the hub's table; one target, the trigger, told "on" at either limit.
  std::vector<aitool::LayoutVar> vars = aitool::ModelLayout(
      IOLEVER_gst_Model, {{"mf_LimitA", {aitool::FloatWord(kDemoLeverLimit)}},
                          {"mf_LimitB", {aitool::FloatWord(-kDemoLeverLimit)}},
                          {"mi_RegisterAtHub", {1}},
                          {"mi_HubKey", {static_cast<u32>(kDemoLeverKey)}},
                          {"mi_SendMessages", {1}},
                          {"mk_owner", {kDemoLever}},
                          {"mi_OffKey", {kNone}}});
  SetAt(&vars, IOTARGET_C_Targets, {kDemoLeverTrigger});
  SetAt(&vars, IOTARGET_C_ActionsState0, {kOn});
  SetAt(&vars, IOTARGET_C_ActionsState1, {kOn});
  // Its rows and the target list's, whose routines it runs (the end of a
  // turn, the delayed use notice).
  static const std::vector<MOD_tdst_LinkRow> s_rows = [] {
    std::vector<MOD_tdst_LinkRow> rows;
    for (const MOD_tdst_LinkTable* t : {&MOD_gst_RotatingLeverLinkTable, &MOD_gst_TargetListLinkTable})
      rows.insert(rows.end(), t->pst_Rows, t->pst_Rows + t->i_NbRows);
    return rows;
  }();
  const MOD_tdst_LinkTable leverRows = {"RotatingLever", s_rows.data(), static_cast<i32>(s_rows.size())};
  DemoAddModel(files, DemoRowKeys(leverRows), vars, {{0, kLeverMessages}}, kDemoLeverModel, kDemoLeverVars,
               kDemoLeverInstance, {{kLeverInit, kLeverRegister}});

  gaotool::Gao lever;
  lever.identity = kBase | kBehaviour | kAI | kMessages | kCobs | kVisual;
  lever.name = "Lever";
  lever.status = kInBroadPhase;
  lever.matrix = DemoSighted(kDemoLeverSight, kDemoLeverPosition);
  lever.box = {-reach, -reach, 0.0f, reach, reach, h + 0.2f};
  lever.cobSetKey = kDemoLeverCobSet;
  lever.aiKey = kDemoLeverInstance;
  lever.visual.graphicKey = kDemoLeverGeometry;
  lever.visual.materialKey = kDemoLeverMaterial;
  lever.visual.drawMask = kDrawMask;
  files->push_back({kDemoLever, gaotool::WriteGao(lever)});
}

// The trigger: set-up on the first start, its start state (the beacon
// hidden) on the second, messages on track 0 from then on. Its one slot's
// target, the beacon, waits for nothing and is shown when it finishes.
void TriggerFiles(Files* files) {
  std::vector<aitool::LayoutVar> vars = aitool::ModelLayout(IOFX_gst_Model, {{"mk_owner", {kDemoLeverTrigger}}});
  SetAt(&vars, IOFX_C_Targets, {kDemoBeacon});
  SetAt(&vars, IOFX_C_PrepHide, {1});
  SetAt(&vars, IOFX_C_EndHide, {0});
  DemoAddModel(files, DemoRowKeys(MOD_gst_EffectTriggerLinkTable), vars, {}, kDemoLeverTriggerModel,
               kDemoLeverTriggerVars, kDemoLeverTriggerInstance, {{kTriggerInit, kTriggerStart}});
  gaotool::Gao trigger;
  trigger.identity = kBase | kBehaviour | kAI | kMessages;
  trigger.name = "LeverTrigger";
  trigger.aiKey = kDemoLeverTriggerInstance;
  trigger.aiFlags = kKeptTrigger;  // the recorder keeps it
  files->push_back({kDemoLeverTrigger, gaotool::WriteGao(trigger)});
}

void BeaconFiles(Files* files) {
  const float centre[3] = {0.0f, 0.0f, kDemoBeaconHalf[2]};
  DemoBox look;
  look.Add(centre, kDemoBeaconHalf);
  DemoSolidMeshFiles(files, kDemoBeaconTexel, kDemoBeaconTexture, kDemoBeaconMaterial, kDemoBeaconGeometry,
            kDemoBeaconVertexBlock, look);
  gaotool::Gao beacon;
  beacon.identity = kBase | kVisual;
  beacon.name = "Beacon";
  beacon.matrix = gaotool::Matrix::Translation(kDemoBeaconPosition[0], kDemoBeaconPosition[1], kDemoBeaconPosition[2]);
  beacon.box = {-kDemoBeaconHalf[0], -kDemoBeaconHalf[1], 0.0f, kDemoBeaconHalf[0], kDemoBeaconHalf[1],
                2 * kDemoBeaconHalf[2]};
  beacon.visual.graphicKey = kDemoBeaconGeometry;
  beacon.visual.materialKey = kDemoBeaconMaterial;
  beacon.visual.drawMask = kDrawMask;
  files->push_back({kDemoBeacon, gaotool::WriteGao(beacon)});
}

}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoLeverFiles() {
  Files files;
  HubFiles(&files);
  LeverFiles(&files);
  TriggerFiles(&files);
  BeaconFiles(&files);
  return files;
}

}  // namespace tools
