#include "demo/demo_story.h"

#include <iterator>

#include "ai/ai_layout.h"
#include "demo/demo_builders.h"
#include "demo/demo_camera.h"
#include "demo/demo_checkpoint.h"
#include "demo/demo_companion.h"
#include "demo/demo_first_room.h"
#include "demo/demo_global.h"
#include "demo/demo_interface.h"
#include "demo/demo_sector.h"
#include "demo/demo_sound_set.h"
#include "gao/gao_writer.h"
#include "models/managers/game_state/game_state.h"
#include "models/managers/sector/sector.h"
#include "world/world_writer.h"

namespace tools {

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;

// A spot facing -Y (the hero's and the view's sight at the start).
void AddSpot(DemoFileList* files, u32 key, const char* name, const float* at) {
  gaotool::Gao o;
  o.identity = 0x1000;
  o.name = name;
  const float sight[3] = {0.0f, -1.0f, 0.0f};
  o.matrix = DemoSighted(sight, at);
  files->push_back({key, gaotool::WriteGao(o)});
}

}  // namespace

namespace {

// The passage: a map-change zone, on, naming the story list and its entry;
// its message handler on track 0, its set-up (which starts the watch for
// the hero inside its box) at the first start.
void AddPassage(DemoFileList* files) {
  const std::vector<aitool::LayoutVar> layout = aitool::ModelLayout(
      IO_gst_MapChangeZoneModel,
      {{"mi_Active", {1}}, {"mi_Map", {kDemoStoryList}}, {"mi_Entry", {static_cast<u32>(kDemoStoryEntry)}}});
  DemoAddModel(files, {GAMESTATE_C_KeyZoneMessages, GAMESTATE_C_KeyZoneWatch, GAMESTATE_C_KeyZoneInit}, layout,
               {{0, GAMESTATE_C_KeyZoneMessages}}, kDemoStoryPassageModel, kDemoStoryPassageVars,
               kDemoStoryPassageInstance, {{GAMESTATE_C_KeyZoneInit, GAMESTATE_C_KeyZoneInit}});
  DemoZoneObject(files, kDemoStoryPassage, "StoryPassage", kDemoStoryPassageInstance, kDemoStoryPassageAt,
                 kDemoStoryPassageHalf);
}

}  // namespace

void AddDemoStory(bigtool::BigFileBuilder& b, std::vector<u32>* firstRoom, bool cameraThere) {
  DemoFileList files;
  AddPassage(&files);
  firstRoom->push_back(kDemoStoryPassage);
  if (!cameraThere)
    for (auto& f : DemoCameraFiles()) files.push_back(std::move(f));
  AddSpot(&files, kDemoStoryStartSpot, "StoryStart", kDemoStoryStartAt);
  AddSpot(&files, kDemoStoryCompanionSpot, "StoryCompanionStart", kDemoStoryCompanionAt);
  // The start zone: a checkpoint zone (mode 5) that no one walks into; a map
  // change naming its id puts the hero on the start spot, the companion on
  // hers.
  DemoSectorZoneInstance(&files,
                         {{"i_Mode", {SECTOR_C_ModeCheckpoint}},
                          {"b_Active", {0}},
                          {"i_SectorId", {kNone}},
                          {"b_LeaveActions", {0}},
                          {"i_CheckpointId", {static_cast<u32>(kDemoStoryEntry)}},
                          {"ul_WorldListKey", {kDemoStoryList}},
                          {"ul_WorldKey", {kNone}},
                          {"o_RespawnSpot", {kDemoStoryStartSpot}},
                          {"o_CompanionSpot", {kDemoStoryCompanionSpot}}},
                         kDemoStoryStartZoneVars, kDemoStoryStartZoneInstance);
  const float thin[3] = {0.5f, 0.1f, 0.5f};
  DemoZoneObject(&files, kDemoStoryStartZone, "StoryStartZone", kDemoStoryStartZoneInstance, kDemoStoryStartAt, thin);

  // The world: the shared objects first (the Global object runs before the
  // others by its priority; the camera after the hero, the manager after
  // the camera), then the story's own.
  std::vector<u32> objects = {kDemoGlobal, kDemoSectorManager, kDemoFloor, kDemoWalls, kDemoSoundSet, kDemoTarvek};
  objects.insert(objects.end(), std::begin(kDemoCameraObjects), std::end(kDemoCameraObjects));
  objects.insert(objects.end(), std::begin(kDemoCompanionObjects), std::end(kDemoCompanionObjects));
  objects.insert(objects.end(), {kDemoStoryStartSpot, kDemoStoryCompanionSpot, kDemoStoryStartZone});
  objects.insert(objects.end(), {kDemoInterface, kDemoHud});

  b.AddFile(kDemoStoryList, worldtool::WorldList({worldtool::World(kDemoStoryWorld)}));
  worldtool::WowFile w;
  w.name = "Story";
  w.objectListKey = kDemoStoryWorldObjects;
  w.textKey = kDemoTextList;
  w.gridKeyA = kDemoFloorGridGroup;
  w.objectCount = static_cast<u32>(objects.size());
  b.AddFile(kDemoStoryWorld, worldtool::Wow(w));
  b.AddFile(kDemoStoryWorldObjects, worldtool::KeyList(objects));
  for (auto& [key, bytes] : files) b.AddFile(key, std::move(bytes));
}

}  // namespace tools
