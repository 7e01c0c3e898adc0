// The demo world's checkpoint: a save point, fired by a trigger zone that
// lies across the hero's walk, fires the checkpoint zone (which stores the
// game) and opens the save question; the checkpoint's respawn spot is where
// a restart at it puts the hero.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bigfile/big_writer.h"
#include "models/runtime/models.h"
#include "platform/types.h"

namespace tools {

constexpr u32 kDemoCheckpointZone = 0x3C000301u;
constexpr u32 kDemoCheckpointSpot = 0x3C000302u;
constexpr u32 kDemoSaveTrigger = 0x3C000303u;
constexpr u32 kDemoSavePoint = 0x3C000304u;
// Where a restart at the checkpoint puts the companion (without a state of
// her own kept).
constexpr u32 kDemoCompanionSpot = 0x3C000305u;
constexpr u32 kDemoCheckpointZoneInstance = 0x4A000301u, kDemoCheckpointZoneVars = 0x4A000302u;
constexpr u32 kDemoSaveTriggerInstance = 0x4A000303u, kDemoSaveTriggerVars = 0x4A000304u;
constexpr u32 kDemoSavePointInstance = 0x4A000305u, kDemoSavePointModel = 0x4A000306u,
              kDemoSavePointVars = 0x4A000307u;
constexpr i32 kDemoCheckpointId = 46;
// The save point's group and number: save-point code 23.
constexpr i32 kDemoSaveGroup = 2, kDemoSaveNumber = 3;
// The respawn spot: on the floor behind the hero's start. The trigger zone
// stands on the floor by the side wall across the room from the hero's
// start, reaching two metres in from the near wall: the hero held walking
// back from his start comes round through it (the camera turns him as he
// goes). It is clear of his start, his walks toward the block and the
// companion's; a restart at the spot is outside it. It reacts to the hero
// alone.
constexpr float kDemoCheckpointSpotAt[3] = {3.3f, -2.5f, -2.0f};
constexpr float kDemoCompanionSpotAt[3] = {4.5f, -2.5f, -2.0f};
constexpr float kDemoSaveTriggerAt[3] = {-5.0f, -2.2f, -1.0f};
constexpr float kDemoSaveTriggerHalf[3] = {1.0f, 1.35f, 2.5f};
// The checkpoint zone's own box, at the spot: a thin slab.
constexpr float kDemoCheckpointZoneHalf[3] = {1.0f, 0.15f, 2.5f};

// An object with a behaviour part and messages, running the instance when
// given, at the position and with the half extents given (or none).
void DemoZoneObject(std::vector<std::pair<u32, std::vector<u8>>>* files, u32 key, const char* name, u32 instance,
                    const float* at, const float* half);
// An instance of a model loaded under modelKey whose own variables give the
// named values (the others are the model's).
void DemoOwnVarsInstance(std::vector<std::pair<u32, std::vector<u8>>>* files, const MOD_tdst_Model& model, u32 modelKey,
                         const std::map<std::string, std::vector<u32>>& own, u32 varsKey, u32 instanceKey);
// The same of the demo's sector zone model.
void DemoSectorZoneInstance(std::vector<std::pair<u32, std::vector<u8>>>* files,
                            const std::map<std::string, std::vector<u32>>& own, u32 varsKey, u32 instanceKey);

// The files of the four objects; the objects to list in the world, the spot
// and the checkpoint zone before the save point that names them.
std::vector<std::pair<u32, std::vector<u8>>> DemoCheckpointFiles(u32 worldList);
constexpr u32 kDemoCheckpointObjects[] = {kDemoCheckpointSpot, kDemoCompanionSpot, kDemoCheckpointZone, kDemoSavePoint,
                                          kDemoSaveTrigger};
// The files into the bigfile and the objects onto the world's list.
void AddDemoCheckpoint(bigtool::BigFileBuilder& b, std::vector<u32>* objects, u32 worldList);

}  // namespace tools
