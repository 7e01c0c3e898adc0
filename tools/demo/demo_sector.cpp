#include "demo/demo_sector.h"

#include <map>
#include <string>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "demo/demo_builders.h"
#include "gao/gao_writer.h"
#include "models/level/message_switch/message_switch.h"
#include "models/managers/sector/sector.h"
#include "models/managers/sector_manager/sector_manager.h"

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

constexpr u32 kBase = 0x1000, kBehaviour = 0x2000, kAI = 0x20, kMessages = 0x8000;
// The start reflexes: event 5 (every object's first), then event 4.

// A compiled model's instance started by its two start reflexes.
void AddModel(Files* files, const MOD_tdst_LinkRow* rows, i32 count, const std::vector<aitool::LayoutVar>& layout,
              u32 first, u32 second, const std::map<i32, u32>& tracks, u32 modelKey, u32 varsKey,
              u32 instanceKey) {
  DemoAddModel(files, DemoRowKeys(rows, count), layout, tracks, modelKey, varsKey, instanceKey, {{first, second}});
}

void AddObject(Files* files, u32 key, const char* name, u32 instance, const float* at, const float* half) {
  gaotool::Gao o;
  o.identity = kBase | kBehaviour | kMessages | (instance ? kAI : 0);
  o.name = name;
  o.aiKey = instance;
  if (at) o.matrix = gaotool::Matrix::Translation(at[0], at[1], at[2]);
  if (half) o.box = {-half[0], -half[1], -half[2], half[0], half[1], half[2]};
  files->push_back({key, gaotool::WriteGao(o)});
}

}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoSectorFiles() {
  Files files;
  // The manager: Init on the first start reflex, Setup (the message drain
  // on track 0) on the second, Start on track 1 (the update from then on).
  AddModel(&files, MOD_gast_SectorManagerLinks, MOD_gi_NbSectorManagerLinks,
           aitool::ModelLayout(SECTORMANAGER_gst_Model, {{"b_UpdateOn", {1}}}), 0x08002827u, 0x08002828u,
           {{1, 0x080003d0u}}, kDemoSectorManagerModel, kDemoSectorManagerVars, kDemoSectorManagerInstance);
  AddObject(&files, kDemoSectorManager, "Sector_Manager", kDemoSectorManagerInstance, nullptr, nullptr);

  // The zone: Init, then Start (which registers it and puts its message
  // handler on track 0). Mode 1, one target in slot 0: kind 0 (id 110) on
  // enter, kind 1 (id 111) on leave; active, its state kept under its own
  // key.
  std::vector<aitool::LayoutVar> zone = aitool::ModelLayout(
      SECTOR_gst_Model, {{"i_Mode", {SECTOR_C_ModeKinds}},
                         {"i_SectorId", {static_cast<u32>(kDemoSectorId)}},
                         {"b_Active", {1}},
                         {"b_LeaveActions", {1}},
                         {"i_LeaveKinds", {1}},
                         {"ul_OwnerKey", {kDemoSectorZone}}});
  for (aitool::LayoutVar& v : zone)
    if (v.position == SECTOR_C_Targets) v.words = {kDemoSectorTarget};
  AddModel(&files, MOD_gast_SectorLinks, MOD_gi_NbSectorLinks, zone, 0x08002823u, 0x08002824u, {},
           SECTOR_C_ModelKey, kDemoSectorZoneVars, kDemoSectorZoneInstance);
  AddObject(&files, kDemoSectorZone, "Sector", kDemoSectorZoneInstance, kDemoSectorPosition, kDemoSectorHalf);

  // The target: a message switch, hidden at start (state B), shown on the
  // zone's 110 (state A), hidden again on its 111. The message box goes on
  // at the first start, the switch starts at the second.
  AddModel(&files, MOD_gst_MessageSwitchLinkTable.pst_Rows, MOD_gst_MessageSwitchLinkTable.i_NbRows,
           aitool::ModelLayout(MESSAGESWITCH_gst_Model, {{"i_SignatureA", {110}},
                                                         {"i_SignatureB", {111}},
                                                         {"b_StartInB", {1}},
                                                         {"b_ShownA", {1}},
                                                         {"b_ShownB", {0}}}),
           0x32005824u, MESSAGESWITCH_C_InitKey, {}, kDemoSwitchModel, kDemoSwitchVars, kDemoSwitchInstance);
  AddObject(&files, kDemoSectorTarget, "SectorTarget", kDemoSwitchInstance, kDemoSectorPosition, nullptr);
  return files;
}

}  // namespace tools
