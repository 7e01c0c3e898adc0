#include "demo/demo_story.h"

#include <iterator>
#include <map>
#include <string>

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
#include "models/camera/camera_zone/camera_zone.h"
#include "models/level/dialogue_sequencer_14/dialogue_sequencer_14.h"
#include "models/level/voice_bank_loader/voice_bank_loader.h"
#include "models/managers/game_state/game_state.h"
#include "models/managers/sector/sector.h"
#include "world/world_writer.h"

namespace tools {

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;

// A spot facing +Y, the way the story goes.
void AddSpot(DemoFileList* files, u32 key, const char* name, const float* at) {
  gaotool::Gao o;
  o.identity = 0x1000;
  o.name = name;
  const float sight[3] = {0.0f, 1.0f, 0.0f};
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

// A level object with no place of its own running an instance of a
// compiled model.
void AddModelObject(DemoFileList* files, u32 key, const char* name, u32 instance) {
  gaotool::Gao o;
  o.identity = 0x1000 | 0x2000 | 0x20 | 0x8000;  // base object, behaviour part, AI, messages
  o.name = name;
  o.aiKey = instance;
  files->push_back({key, gaotool::WriteGao(o)});
}

// The dialogue: the sequencer (its message box opened at the first start,
// its start-up at the second, its message handler on track 0), its two
// channels' sector zones, and the voice-bank loaders of its lines (one
// model; the second loader's instance gives its own variables).
void AddDialogue(DemoFileList* files, std::vector<u32>* objects) {
  const MOD_tdst_LinkTable& rows = MOD_gst_DialogueSequencer14LinkTable;
  DemoAddModel(files, DemoRowKeys(rows),
               aitool::ModelLayout(DLGSEQ14_gst_Model, {{"ul_OwnerKey", {static_cast<u32>(kDemoStoryDialogueOwner)}}}),
               {{0, rows.pst_Rows[0].ul_Key}}, kDemoStoryDialogueModel, kDemoStoryDialogueVars,
               kDemoStoryDialogueInstance, {{rows.pst_Rows[3].ul_Key, rows.pst_Rows[2].ul_Key}});
  AddModelObject(files, kDemoStoryDialogue, "StoryDialogue", kDemoStoryDialogueInstance);
  objects->push_back(kDemoStoryDialogue);

  for (int i = 0; i < 2; ++i) {
    DemoSectorZoneInstance(files,
                           {{"i_Mode", {SECTOR_C_ModeKinds}},
                            {"i_SectorId", {static_cast<u32>(kDemoStoryChannelBase + i)}},
                            {"b_Active", {1}},
                            {"b_LeaveActions", {0}},
                            {"i_IgnoreMask", {2}},
                            {"ul_OwnerKey", {kNone}}},
                           kDemoStoryChannelVars[i], kDemoStoryChannelInstances[i]);
    DemoZoneObject(files, kDemoStoryChannels[i], i == 0 ? "StoryChannel0" : "StoryChannel1",
                   kDemoStoryChannelInstances[i], kDemoStoryChannelAt[i], kDemoStoryChannelHalf);
    objects->push_back(kDemoStoryChannels[i]);
  }

  for (size_t i = 0; i < std::size(kDemoStoryBanks); ++i) {
    const DemoStoryBank& bank = kDemoStoryBanks[i];
    std::vector<u32> lines;
    for (u32 line : bank.lines)
      if (line) lines.push_back(line);
    const std::map<std::string, std::vector<u32>> own = {{"i_BankNumber", {static_cast<u32>(bank.number)}},
                                                         {"a_Lines", lines}};
    if (i == 0) {
      DemoAddModel(files, {VOICEBANKLOADER_C_RegisterKey, VOICEBANKLOADER_C_RemoveKey},
                   aitool::ModelLayout(VOICEBANKLOADER_gst_Model, own), {}, kDemoStoryBankModel,
                   kDemoStoryBankVars[i], kDemoStoryBankInstances[i],
                   {{VOICEBANKLOADER_C_RegisterKey, 0}});
    } else {
      files->push_back({kDemoStoryBankVars[i],
                        aitool::VarsFile(DemoVars(aitool::ModelLayout(VOICEBANKLOADER_gst_Model, own)))});
      files->push_back({kDemoStoryBankInstances[i], aitool::InstanceFile(kDemoStoryBankModel, kDemoStoryBankVars[i])});
    }
    AddModelObject(files, kDemoStoryBankObjects[i], "StoryVoiceBank", kDemoStoryBankInstances[i]);
    objects->push_back(kDemoStoryBankObjects[i]);
  }
}

// The checkpoint across the floor between the channels: a checkpoint zone,
// on, that stores the game as the hero walks in; a restart at it puts him
// on its spot.
void AddCheckpoint(DemoFileList* files, std::vector<u32>* objects) {
  AddSpot(files, kDemoStoryCheckpointSpot, "StoryCheckpointSpot", kDemoStoryCheckpointSpotAt);
  DemoSectorZoneInstance(files,
                         {{"i_Mode", {SECTOR_C_ModeCheckpoint}},
                          {"b_Active", {1}},
                          {"i_SectorId", {kNone}},
                          {"b_LeaveActions", {0}},
                          {"i_IgnoreMask", {2}},
                          {"i_CheckpointId", {static_cast<u32>(kDemoStoryCheckpointId)}},
                          {"ul_WorldListKey", {kDemoStoryList}},
                          {"ul_WorldKey", {kNone}},
                          {"o_RespawnSpot", {kDemoStoryCheckpointSpot}},
                          {"o_CompanionSpot", {kDemoStoryCompanionSpot}}},
                         kDemoStoryCheckpointVars, kDemoStoryCheckpointInstance);
  DemoZoneObject(files, kDemoStoryCheckpoint, "StoryCheckpoint", kDemoStoryCheckpointInstance, kDemoStoryCheckpointAt,
                 kDemoStoryCheckpointHalf);
  objects->insert(objects->end(), {kDemoStoryCheckpointSpot, kDemoStoryCheckpoint});
}

u32 F(float f) { return aitool::FloatWord(f); }
std::vector<u32> Vec(const float* v) { return {F(v[0]), F(v[1]), F(v[2])}; }

// The camera zones: instances of the camera zone model (its files are the
// game camera's) with their own kind, priority, offsets and follow speeds;
// each holds the hero by the bounding volumes, registers with the manager
// and blends into the others.
void AddCameraZones(DemoFileList* files, std::vector<u32>* objects) {
  const float look[3] = {0.0f, 0.0f, 1.2f}, speeds[3] = {6.0f, 6.0f, 4.0f};
  std::map<std::string, std::vector<u32>> common = {
      {"mi_DetectionKind", {0}},
      {"mi_Registered", {1}},
      {"mi_LookAtActor", {1}},
      {"mv_LookAtOffset", Vec(look)},
      {"mv_RestFollowSpeeds", Vec(speeds)},
      {"mv_MotionFollowSpeeds", Vec(speeds)},
      {"mf_RestFollowRate", {F(kDemoStoryFollowRate)}},
      {"mf_MotionFollowRate", {F(kDemoStoryFollowRate)}},
      {"mf_FieldOfView", {F(kDemoCameraFov)}},
      {"mf_FieldOfViewSpeed", {F(0.5f)}},
      {"mf_BlendAcceleration", {F(5.0f)}},
      {"mf_BlendTime", {F(1.0f)}},
      {"mf_OrbitSpeed", {F(90.0f)}},
      {"mf_SpeedFactor", {F(1.0f)}},
      {"mi_DefaultRelation", {static_cast<u32>(CAM_C_RelationBlend)}}};

  auto standard = common;
  standard["mi_ZoneType"] = {static_cast<u32>(CAM_C_ZoneStandard)};
  standard["mi_Priority"] = {static_cast<u32>(kDemoStoryStandardPriority)};
  standard["mv_CameraOffset"] = Vec(kDemoStoryStandardOffset);
  DemoOwnVarsInstance(files, CAM_gst_ZoneModel, CAM_C_ZoneModelKey, standard, kDemoStoryStandardZoneVars,
                      kDemoStoryStandardZoneInstance);
  DemoZoneObject(files, kDemoStoryStandardZone, "StoryStandardZone", kDemoStoryStandardZoneInstance,
                 kDemoStoryStandardZoneAt, kDemoStoryCameraZoneHalf);

  AddSpot(files, kDemoStoryReferencePoint, "StoryReferencePoint", kDemoStoryReferencePointAt);
  auto reference = common;
  reference["mi_ZoneType"] = {static_cast<u32>(CAM_C_ZoneReference)};
  reference["mi_Priority"] = {static_cast<u32>(kDemoStoryReferencePriority)};
  reference["mv_CameraOffset"] = Vec(kDemoStoryReferenceOffset);
  reference["mo_Waypoint"] = {kDemoStoryReferencePoint};
  DemoOwnVarsInstance(files, CAM_gst_ZoneModel, CAM_C_ZoneModelKey, reference, kDemoStoryReferenceZoneVars,
                      kDemoStoryReferenceZoneInstance);
  DemoZoneObject(files, kDemoStoryReferenceZone, "StoryReferenceZone", kDemoStoryReferenceZoneInstance,
                 kDemoStoryReferenceZoneAt, kDemoStoryCameraZoneHalf);
  objects->insert(objects->end(), {kDemoStoryReferencePoint, kDemoStoryStandardZone, kDemoStoryReferenceZone});
}

}  // namespace

void AddDemoStory(bigtool::BigFileBuilder& b, std::vector<u32>* firstRoom, bool cameraThere, bool passage) {
  DemoFileList files;
  AddPassage(&files);
  if (passage) firstRoom->push_back(kDemoStoryPassage);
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
  // The game's camera and its manager (the zones are the story's own).
  objects.insert(objects.end(), {kDemoMainCamera, kDemoCameraManager});
  objects.insert(objects.end(), std::begin(kDemoCompanionObjects), std::end(kDemoCompanionObjects));
  objects.insert(objects.end(), {kDemoStoryStartSpot, kDemoStoryCompanionSpot, kDemoStoryStartZone});
  AddCameraZones(&files, &objects);
  AddDialogue(&files, &objects);
  AddCheckpoint(&files, &objects);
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
