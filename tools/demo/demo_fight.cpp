#include "demo/demo_fight.h"

#include <cmath>
#include <iterator>
#include <map>
#include <string>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "demo/demo_builders.h"
#include "demo/demo_camera.h"
#include "demo/demo_companion.h"
#include "demo/demo_first_room.h"
#include "demo/demo_global.h"
#include "demo/demo_interface.h"
#include "demo/demo_sector.h"
#include "demo/demo_soldier.h"
#include "demo/demo_sound_set.h"
#include "gao/gao_writer.h"
#include "light/light_writer.h"
#include "models/managers/game_state/game_state.h"
#include "models/managers/spawner/spawner.h"
#include "world/world_writer.h"

extern const MOD_tdst_LinkTable MOD_gst_SpawnerLinkTable;

namespace tools {

namespace {

using Files = DemoFileList;

constexpr u32 kBase = 0x1000, kBehaviour = 0x2000, kAI = 0x20, kMessages = 0x8000, kVisual = 0x4000,
              kLight = 0x10;
constexpr u32 kDrawMask = 0x0D22557Fu & ~0x40u;  // lit, not prelit

// The key of a row of the spawner's link table.
u32 SpawnerRowKey(i32 row) {
  for (i32 i = 0; i < MOD_gst_SpawnerLinkTable.i_NbRows; ++i)
    if (MOD_gst_SpawnerLinkTable.pst_Rows[i].i_Row == row) return MOD_gst_SpawnerLinkTable.pst_Rows[i].ul_Key;
  return 0;
}

// The actor start point: enabled, for actor slot 0 (the hero), run once by
// its first start reflex.
void StartPointFiles(Files* files) {
  DemoAddModel(files, {GAMESTATE_C_KeyStartPointInit},
               aitool::ModelLayout(IO_gst_ActorStartPointModel, {{"mi_Enabled", {1}}, {"mi_ActorSlot", {0}}}), {},
               kDemoFightStartModel, kDemoFightStartVars, kDemoFightStartInstance,
               std::pair{GAMESTATE_C_KeyStartPointInit, 0u});
  gaotool::Gao o;
  o.identity = kBase | kBehaviour | kAI | kMessages;
  o.name = "FightStart";
  o.aiKey = kDemoFightStartInstance;
  o.matrix = DemoSighted(kDemoFightStartSight, kDemoFightStartAt);
  files->push_back({kDemoFightStart, gaotool::WriteGao(o)});
}

// The passage: a map-change zone, active from the start, whose watch (track
// 2) changes the map to the combat list without an entry once the hero
// stands in its box; drawn as a low orange slab.
void PassageFiles(Files* files) {
  DemoAddModel(files, {GAMESTATE_C_KeyZoneMessages, GAMESTATE_C_KeyZoneWatch, GAMESTATE_C_KeyZoneInit},
               aitool::ModelLayout(IO_gst_MapChangeZoneModel,
                                   {{"mi_Active", {1}},
                                    {"mi_Map", {kDemoFightList}},
                                    {"mi_Entry", {static_cast<u32>(kDemoFightMapEntry)}}}),
               {{0, GAMESTATE_C_KeyZoneMessages}}, kDemoPassageModel, kDemoPassageVars, kDemoPassageInstance,
               std::pair{GAMESTATE_C_KeyZoneInit, 0u});
  DemoBox slab;
  const float c[3] = {0.0f, 0.0f, 0.02f}, h[3] = {kDemoPassageHalf[0], kDemoPassageHalf[1], 0.02f};
  slab.Add(c, h);
  DemoSolidMeshFiles(files, kDemoPassageTexel, kDemoPassageTexture, kDemoPassageMaterial, kDemoPassageGeometry,
                     kDemoPassageVertexBlock, slab);
  gaotool::Gao o;
  o.identity = kBase | kBehaviour | kAI | kMessages | kVisual;
  o.name = "Passage";
  o.aiKey = kDemoPassageInstance;
  o.matrix = gaotool::Matrix::Translation(kDemoPassageAt[0], kDemoPassageAt[1], kDemoPassageAt[2]);
  const float* half = kDemoPassageHalf;
  o.box = {-half[0], -half[1], -0.5f, half[0], half[1], 2 * half[2]};
  o.visual.graphicKey = kDemoPassageGeometry;
  o.visual.materialKey = kDemoPassageMaterial;
  o.visual.drawMask = kDrawMask;
  files->push_back({kDemoPassage, gaotool::WriteGao(o)});
}

// The sun over the arena: the first room's light.
void LightFiles(Files* files) {
  gaotool::Gao light;
  light.identity = kBase | kBehaviour | kLight;
  light.name = "FightSun";
  light.lightKey = kDemoLightGro;
  light.matrix = demobuild::Facing(-demobuild::Vec{kDemoLightDirection[0], kDemoLightDirection[1],
                                                   kDemoLightDirection[2]},
                                   kDemoFloorPosition);
  files->push_back({kDemoFightLight, gaotool::WriteGao(light)});
}

// The wave's spawner: a spawner with no entries of its own (the wave stands
// in the world from the start), started by its start reflexes, with its
// message handler on track 0.
void SpawnerFiles(Files* files) {
  DemoAddModel(files, DemoRowKeys(MOD_gst_SpawnerLinkTable),
               aitool::ModelLayout(SPAWNER_gst_Model, {{"i_MaxAlive", {kDemoFightSoldiers}},
                                                      {"ul_OwnerKey", {0xFFFFFFFFu}}}),
               {}, kDemoFightSpawnerModel, kDemoFightSpawnerVars, kDemoFightSpawnerInstance,
               std::pair{SpawnerRowKey(338), SpawnerRowKey(339)});
  gaotool::Gao o;
  o.identity = kBase | kBehaviour | kAI | kMessages;
  o.name = "FightSpawner";
  o.aiKey = kDemoFightSpawnerInstance;
  o.matrix = gaotool::Matrix::Translation(kDemoFightStartAt[0], kDemoFightStartAt[1], kDemoFightStartAt[2]);
  files->push_back({kDemoFightSpawner, gaotool::WriteGao(o)});
}

// The wave's soldiers and their owners, on the ring round the start, the
// first one straight ahead of the hero.
void SoldierFiles(std::vector<u32>* objects, Files* files) {
  constexpr u32 k = kDemoFightSoldier;
  const DemoSoldierCopyKeys keys = {k,           k + 0x10000u, k + 0x20000u, k + 0x30000u,
                                    k + 0x40000u, k + 0x50000u, k + 0x60000u, k + 0x70000u,
                                    k + 0x80000u, k + 0x80001u, k + 0x80002u, k + 0x80003u};
  for (u32 i = 0; i < kDemoFightSoldiers; ++i) {
    const float angle = -1.5707963f + 6.2831853f * static_cast<float>(i) / kDemoFightSoldiers;
    const float out[2] = {std::cos(angle), std::sin(angle)};
    const float place[3] = {kDemoFightStartAt[0] + kDemoFightRingRadius * out[0],
                            kDemoFightStartAt[1] + kDemoFightRingRadius * out[1], kDemoFightStartAt[2]};
    const float sight[3] = {-out[0], -out[1], 0.0f};
    DemoAddSoldierCopy(keys, i, place, sight, kDemoSoldierWayPoint, objects, files, kDemoFightSpawner);
  }
}

}  // namespace

std::string DemoFightPowersSource() {
  // Once the combat list is the map the game goes to (half a second before
  // it loads, so that the hero's start reads it), the progress word gets
  // the time powers and the sword; the track runs again every frame.
  return "var int " + std::to_string(GAMESTATE_C_TargetMap) + "\nconst int " + std::to_string(kDemoFightList) +
         "\nkw 2209\nkw 2304 done\nvar int " + std::to_string(kDemoGameStateProgressAt) + "\nconst int " +
         std::to_string(kDemoFightProgress) + "\nkw 2219\ndone:\nkw 2100\nend\n";
}

void AddDemoFight(bigtool::BigFileBuilder& b, bool fixedView) {
  Files files;
  StartPointFiles(&files);
  PassageFiles(&files);
  LightFiles(&files);
  {
    aitool::Function track;
    std::string error;
    aitool::Assemble(DemoFightPowersSource(), &track, &error);
    files.push_back({kDemoFightPowersTrack, aitool::FunctionFile(track)});
  }

  // The managers come first, ready before the actors that register with
  // them; the hero before the start point that places him.
  std::vector<u32> objects(std::begin(kDemoSoldierManagers), std::end(kDemoSoldierManagers));
  objects.insert(objects.end(), {kDemoGlobal, kDemoTarvek, kDemoFightStart, kDemoFloor, kDemoWalls,
                                 kDemoFightLight, kDemoSoundSet});
  objects.insert(objects.end(), std::begin(kDemoSectorObjects), std::end(kDemoSectorObjects));
  objects.insert(objects.end(), std::begin(kDemoCompanionObjects), std::end(kDemoCompanionObjects));
  if (!fixedView) objects.insert(objects.end(), std::begin(kDemoCameraObjects), std::end(kDemoCameraObjects));
  objects.insert(objects.end(), {kDemoInterface, kDemoHud, kDemoSoldierWayPoint, kDemoFightSpawner});
  SpawnerFiles(&files);
  SoldierFiles(&objects, &files);

  b.AddFile(kDemoFightList, worldtool::WorldList({worldtool::World(kDemoFightWorld)}));
  worldtool::WowFile w;
  w.name = "Fight";
  w.objectCount = static_cast<u32>(objects.size());
  w.objectListKey = kDemoFightWorldObjects;
  w.textKey = kDemoTextList;
  w.gridKeyA = kDemoFloorGridGroup;
  b.AddFile(kDemoFightWorld, worldtool::Wow(w));
  b.AddFile(kDemoFightWorldObjects, worldtool::KeyList(objects));
  for (auto& [key, bytes] : files) b.AddFile(key, std::move(bytes));
}

}  // namespace tools
