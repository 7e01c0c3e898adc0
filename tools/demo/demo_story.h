// The demo's story world: a world list of its own, reached from the main
// menu's map list and through a passage in the first room (a map-change
// zone in the far right corner of the floor). The hero starts it on a spot
// at the middle of the floor, put there by the world's checkpoint zone when
// the map change names the world's entry.
//
// The world stands on the first room's floor and walls (the two lists are
// never loaded together), with the game's camera, the Global object, the
// companion, the sector manager, the in-game interface and the heads-up
// display of every demo world.
#pragma once
#include <utility>
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace tools {

constexpr u32 kDemoStoryList = 0x73000001u;
constexpr u32 kDemoStoryWorld = 0x73000002u;
constexpr u32 kDemoStoryWorldObjects = 0x73000003u;
// The entry the map list and the passage name: the checkpoint id of the
// world's start zone.
constexpr i32 kDemoStoryEntry = 73;
// The story world's number in the main menu's map list.
constexpr i32 kDemoStoryMapNumber = 4;

// The start: the spot the hero is put on (facing +Y: the game's camera
// looks along +Y at him from behind)
// and the checkpoint zone that puts him there.
constexpr u32 kDemoStoryStartSpot = 0x73000010u;
constexpr u32 kDemoStoryStartZone = 0x73000011u;
constexpr u32 kDemoStoryStartZoneVars = 0x73000012u, kDemoStoryStartZoneInstance = 0x73000013u;
constexpr u32 kDemoStoryCompanionSpot = 0x73000014u;
constexpr float kDemoStoryStartAt[3] = {0.0f, -10.5f, -2.0f};
constexpr float kDemoStoryCompanionAt[3] = {1.2f, -10.9f, -2.0f};

// The passage in the first room: a map-change zone, on from the start,
// whose box the hero walks into by the left wall, halfway down the floor.
constexpr u32 kDemoStoryPassage = 0x73000020u;
constexpr u32 kDemoStoryPassageInstance = 0x73000021u, kDemoStoryPassageModel = 0x73000022u,
              kDemoStoryPassageVars = 0x73000023u;
constexpr float kDemoStoryPassageAt[3] = {-5.0f, -7.5f, -1.0f};
constexpr float kDemoStoryPassageHalf[3] = {0.7f, 0.7f, 1.5f};

// The dialogue: a sequencer of the hero's lines over two sector channels
// lying across the floor ahead of his start (he walks into channel 0 first,
// then through the checkpoint, then into channel 1). Its lines' banks are
// registered by voice-bank loaders; each line is a sound event of the
// story's bank set.
constexpr u32 kDemoStoryDialogue = 0x73000030u;
constexpr u32 kDemoStoryDialogueInstance = 0x73000031u, kDemoStoryDialogueModel = 0x73000032u,
              kDemoStoryDialogueVars = 0x73000033u;
constexpr i32 kDemoStoryDialogueOwner = 0x73000034;  // the factory key of its stored state
constexpr i32 kDemoStoryChannelBase = 1400;
constexpr u32 kDemoStoryChannels[2] = {0x73000035u, 0x73000036u};
constexpr u32 kDemoStoryChannelVars[2] = {0x73000037u, 0x73000038u};
constexpr u32 kDemoStoryChannelInstances[2] = {0x73000039u, 0x7300003Au};
constexpr float kDemoStoryChannelAt[2][3] = {{0.0f, -8.3f, -1.0f}, {0.0f, -3.2f, -1.0f}};
constexpr float kDemoStoryChannelHalf[3] = {3.0f, 0.6f, 2.5f};
// The voice banks and their lines (sound events: editor ids).
struct DemoStoryBank {
  i32 number;
  u32 lines[2];
};
constexpr DemoStoryBank kDemoStoryBanks[] = {{140102, {0x00073101u, 0x00073102u}}, {450101, {0x00073103u, 0u}}};
constexpr u32 kDemoStoryBankObjects[2] = {0x73000040u, 0x73000041u};
constexpr u32 kDemoStoryBankInstances[2] = {0x73000042u, 0x73000043u};
constexpr u32 kDemoStoryBankVars[2] = {0x73000044u, 0x73000045u};
constexpr u32 kDemoStoryBankModel = 0x73000046u;
// Every line's sound event, for the sound project's story bank set.
constexpr u32 kDemoStoryVoiceEvents[] = {0x00073101u, 0x00073102u, 0x00073103u};

// The checkpoint between the two channels: a checkpoint zone across the
// floor that stores the game as the hero walks through, and the spot a
// restart at it puts him on.
constexpr i32 kDemoStoryCheckpointId = 74;
constexpr u32 kDemoStoryCheckpoint = 0x73000050u;
constexpr u32 kDemoStoryCheckpointVars = 0x73000051u, kDemoStoryCheckpointInstance = 0x73000052u;
constexpr u32 kDemoStoryCheckpointSpot = 0x73000053u;
constexpr float kDemoStoryCheckpointAt[3] = {0.0f, -6.2f, -1.0f};
constexpr float kDemoStoryCheckpointHalf[3] = {3.0f, 0.15f, 2.5f};
constexpr float kDemoStoryCheckpointSpotAt[3] = {0.0f, -5.6f, -2.0f};

// The camera zones: a standard zone over the south part of the floor (the
// camera at a fixed offset behind the hero) and, over the north part, a
// reference zone of higher priority whose waypoint stands north of the
// room (the camera on the line from the waypoint through the hero, a little
// beyond him). They overlap across the middle of the floor.
constexpr u32 kDemoStoryStandardZone = 0x73000060u;
constexpr u32 kDemoStoryStandardZoneVars = 0x73000061u, kDemoStoryStandardZoneInstance = 0x73000062u;
constexpr u32 kDemoStoryReferenceZone = 0x73000063u;
constexpr u32 kDemoStoryReferenceZoneVars = 0x73000064u, kDemoStoryReferenceZoneInstance = 0x73000065u;
constexpr u32 kDemoStoryReferencePoint = 0x73000066u;
constexpr float kDemoStoryStandardZoneAt[3] = {0.0f, -10.0f, -1.0f};
constexpr float kDemoStoryReferenceZoneAt[3] = {0.0f, -4.0f, -1.0f};
constexpr float kDemoStoryCameraZoneHalf[3] = {6.0f, 3.2f, 4.0f};
constexpr float kDemoStoryReferencePointAt[3] = {0.0f, 2.0f, -2.0f};
constexpr float kDemoStoryStandardOffset[3] = {0.0f, -4.5f, 2.5f};
constexpr float kDemoStoryReferenceOffset[3] = {0.0f, 0.0f, 2.0f};
constexpr i32 kDemoStoryStandardPriority = 2, kDemoStoryReferencePriority = 3;
// The reference zone's follow rate (its follower's acceleration per second).
constexpr float kDemoStoryFollowRate = 0.5f;

// The story world's list, world and objects' files into the bigfile, the
// passage onto the first room's objects (the other shared objects' files are
// the first room's; the game's camera's too when cameraThere says so).
void AddDemoStory(bigtool::BigFileBuilder& b, std::vector<u32>* firstRoom, bool cameraThere, bool passage);

}  // namespace tools
