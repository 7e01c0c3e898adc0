/*
 * Builds the files of a demo checkpoint: two marker spots, a checkpoint zone, a save point and the
 * trigger that sets it off. The objects are tied together by keys alone: the trigger's variables
 * name the save point, the save point's name the checkpoint zone, and the zone's name the two
 * spots. Each scripted object takes a variables file and an instance file, written first, then an
 * object file carrying the instance key. AddDemoCheckpoint lists the objects in the world and
 * moves their files into the archive, so both halves must cover the same keys.
 */
#include "demo/demo_checkpoint.h"

#include <iterator>
#include <map>
#include <set>
#include <string>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "demo/demo_builders.h"
#include "gao/gao_writer.h"
#include "models/managers/save_point/save_point.h"
#include "models/managers/sector/sector.h"

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

constexpr u32 kBase = 0x1000, kBehaviour = 0x2000, kAI = 0x20, kMessages = 0x8000;

}  // namespace

void DemoZoneObject(DemoFileList* files, u32 key, const char* name, u32 instance, const float* at, const float* half) {
  gaotool::Gao o;
  // The AI bit goes in only with an instance: a plain spot (instance 0) gets 0xB000, a scripted
  // object 0xB020.
  o.identity = kBase | kBehaviour | kMessages | (instance ? kAI : 0);
  o.name = name;
  o.aiKey = instance;
  if (at) o.matrix = gaotool::Matrix::Translation(at[0], at[1], at[2]);
  // The box is relative to the object, so it is symmetric about `at`; a half extent of 2 spans -2
  // to 2. With null, the box keeps its default.
  if (half) o.box = {-half[0], -half[1], -half[2], half[0], half[1], half[2]};
  files->push_back({key, gaotool::WriteGao(o)});
}

// Writes only the variables and the instance. The instance refers to modelKey, but the model's own
// file is not among those added here.
void DemoOwnVarsInstance(DemoFileList* files, const MOD_tdst_Model& model, u32 modelKey,
                         const std::map<std::string, std::vector<u32>>& own, u32 varsKey, u32 instanceKey) {
  std::vector<aitool::LayoutVar> layout;
  std::set<std::string> taken;
  // Keeps just the variables named in `own`, in the layout's order and not the map's. The set's
  // insert fails on a repeated name, so the first entry of that name wins.
  for (aitool::LayoutVar& v : aitool::ModelLayout(model, own))
    if (own.count(v.name) && taken.insert(v.name).second) layout.push_back(v);
  files->push_back({varsKey, aitool::VarsFile(DemoVars(layout))});
  files->push_back({instanceKey, aitool::InstanceFile(modelKey, varsKey)});
}

void DemoSectorZoneInstance(DemoFileList* files, const std::map<std::string, std::vector<u32>>& own, u32 varsKey,
                            u32 instanceKey) {
  DemoOwnVarsInstance(files, SECTOR_gst_Model, SECTOR_C_ModelKey, own, varsKey, instanceKey);
}

std::vector<std::pair<u32, std::vector<u8>>> DemoCheckpointFiles(u32 worldList) {
  Files files;
  DemoZoneObject(&files, kDemoCheckpointSpot, "CheckpointSpot", 0, kDemoCheckpointSpotAt, nullptr);
  DemoZoneObject(&files, kDemoCompanionSpot, "CompanionSpot", 0, kDemoCompanionSpotAt, nullptr);

  // The checkpoint zone: mode 5, inactive (the save point fires it), its
  // world list the demo's, the hero put back on the spot, the companion
  // beside him.
  DemoSectorZoneInstance(&files,
                  {{"i_Mode", {SECTOR_C_ModeCheckpoint}},
                   {"b_Active", {0}},
                   {"i_SectorId", {0xFFFFFFFFu}},
                   {"b_LeaveActions", {0}},
                   {"i_CheckpointId", {static_cast<u32>(kDemoCheckpointId)}},
                   {"ul_WorldListKey", {worldList}},
                   {"ul_WorldKey", {0xFFFFFFFFu}},
                   {"o_RespawnSpot", {kDemoCheckpointSpot}},
                   {"o_CompanionSpot", {kDemoCompanionSpot}},
                   {"ul_OwnerKey", {kDemoCheckpointZone}}},
                  kDemoCheckpointZoneVars, kDemoCheckpointZoneInstance);
  DemoZoneObject(&files, kDemoCheckpointZone, "Checkpoint", kDemoCheckpointZoneInstance, kDemoCheckpointSpotAt,
            kDemoCheckpointZoneHalf);

  // The save point: waits for id 110, started at step 1, fires the zone.
  const MOD_tdst_LinkTable& rows = MOD_gst_SavePointLinkTable;
  // Unlike the sector zones, the save point keeps its model's whole layout, with these values laid
  // over it.
  std::vector<aitool::LayoutVar> point =
      aitool::ModelLayout(SAVEPOINT_gst_Model, {{"ul_Trigger", {110}},
                                                {"i_SaveNumber", {static_cast<u32>(kDemoSaveNumber)}},
                                                {"i_SaveGroup", {static_cast<u32>(kDemoSaveGroup)}},
                                                {"i_Step", {1}},
                                                {"o_Checkpoint", {kDemoCheckpointZone}}});
  // No track is given a first function, so the instance starts through its reflexes: Init on event
  // 5, then Start on event 4.
  DemoAddModel(&files, DemoRowKeys(rows), point, {}, kDemoSavePointModel, kDemoSavePointVars,
               kDemoSavePointInstance, {{SAVEPOINT_C_Init, SAVEPOINT_C_Start}});
  DemoZoneObject(&files, kDemoSavePoint, "SavePoint", kDemoSavePointInstance, kDemoCheckpointSpotAt, nullptr);

  // The trigger: a zone like the demo's sector zone (id 110 on enter, no
  // sector id) whose one target is the save point; the companion does not
  // fire it (ignore mask 2).
  DemoSectorZoneInstance(&files,
                  {{"i_SectorId", {0xFFFFFFFFu}},
                   {"i_IgnoreMask", {2}},
                   {"o_Targets", {kDemoSavePoint}},
                   {"ul_OwnerKey", {kDemoSaveTrigger}}},
                  kDemoSaveTriggerVars, kDemoSaveTriggerInstance);
  DemoZoneObject(&files, kDemoSaveTrigger, "SaveTrigger", kDemoSaveTriggerInstance, kDemoSaveTriggerAt,
            kDemoSaveTriggerHalf);
  return files;
}

void AddDemoCheckpoint(bigtool::BigFileBuilder& b, std::vector<u32>* objects, u32 worldList) {
  objects->insert(objects->end(), std::begin(kDemoCheckpointObjects), std::end(kDemoCheckpointObjects));
  // The list is a temporary that lives until the loop ends, so moving each file's bytes out of it
  // is sound and spares a copy.
  for (auto& [key, bytes] : DemoCheckpointFiles(worldList)) b.AddFile(key, std::move(bytes));
}

}  // namespace tools
