// The demo world's sand soldier: a soldier standing kDemoSoldierDistance
// from the hero's start, facing him, with the actor registry and the actor
// list it registers with and an owner
// that sends it the spawn notification (entry mode 3.0, the way point
// between them as its goal). It walks on the floor's navigation grid.
#pragma once
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

constexpr u32 kDemoSoldier = 0x3C000361u;
constexpr u32 kDemoSoldierInstance = 0x4A000361u;
constexpr u32 kDemoSoldierModel = 0x320007AFu;  // the soldier model's own key, which other models test
constexpr u32 kDemoSoldierVars = 0x4A000363u;
constexpr u32 kDemoSoldierZones = 0x3F000361u;
constexpr u32 kDemoSoldierZoneSet = 0x3F000362u;
constexpr u32 kDemoSoldierTexture = 0x3B000361u;
constexpr u32 kDemoSoldierMaterial = 0x3B000362u;
constexpr u32 kDemoSoldierGeometry = 0x3B000363u;
constexpr u32 kDemoSoldierVertexBlock = 0x3B000364u;
constexpr u32 kDemoSoldierTexel = 0xFFC8A050u;  // sand
constexpr u32 kDemoSoldierKit = 0x4B000361u;
constexpr u32 kDemoSoldierAction = 0x4B000800u;  // + the action number
constexpr u32 kDemoSoldierStill = 0x4B000362u;
constexpr u32 kDemoSoldierWalk = 0x4B000363u;
constexpr u32 kDemoSoldierBone = 0x4B000364u;
constexpr u32 kDemoSoldierSkeleton = 0x4B000365u;
constexpr u32 kDemoSoldierBoneTable = 0x4B000366u;
constexpr u32 kDemoSoldierShape = 0x4B000367u;
constexpr u32 kDemoSoldierRefBone = 0x4B000368u;

// What the soldier's search of the hero needs of him: a shape whose channel
// 1 is a bone at his head (the point the soldier aims its sight ray at) and
// a collision sphere around that head for the ray to meet.
constexpr u32 kDemoHeroShape = 0x4B000369u;
constexpr u32 kDemoHeroHeadBone = 0x4B00036Au;
constexpr u32 kDemoHeroCob = 0x4B00036Bu;
constexpr u32 kDemoHeroCobSet = 0x4B00036Cu;
constexpr float kDemoHeroHeadHeight = 1.66f;
constexpr float kDemoHeroHeadRadius = 0.25f;
// The soldier's reference point (its bone of channel 30) above its feet.
constexpr float kDemoSoldierRefHeight = 1.2f;

// The managers the soldier registers with (the keys its model resolves).
constexpr u32 kDemoActorRegistry = 0x080003B6u;
constexpr u32 kDemoActorRegistryInstance = 0x4A000371u;
constexpr u32 kDemoActorRegistryModel = 0x4A000372u;
constexpr u32 kDemoActorRegistryVars = 0x4A000373u;
constexpr u32 kDemoActorList = 0x08002717u;
constexpr u32 kDemoActorListInstance = 0x4A000375u;
constexpr u32 kDemoActorListModel = 0x4A000376u;
constexpr u32 kDemoActorListVars = 0x4A000377u;
// The points of the list's slots round its two targets (four each), which
// it fits to the grid.
constexpr u32 kDemoSlotPoints[8] = {0x4A000380u, 0x4A000381u, 0x4A000382u, 0x4A000383u,
                                    0x4A000384u, 0x4A000385u, 0x4A000386u, 0x4A000387u};

// The owner (its script sends the spawn notification) and the way point.
constexpr u32 kDemoSoldierOwner = 0x3C000362u;
constexpr u32 kDemoSoldierOwnerInstance = 0x4A000379u;
constexpr u32 kDemoSoldierOwnerModel = 0x4A00037Au;
constexpr u32 kDemoSoldierOwnerVars = 0x4A00037Bu;
constexpr u32 kDemoSoldierOwnerScript = 0x4A00037Cu;
constexpr u32 kDemoSoldierWayPoint = 0x3C000363u;
constexpr u32 kDemoWayPointInstance = 0x4A00037Du;
constexpr u32 kDemoWayPointVars = 0x4A00037Eu;
constexpr float kDemoWayPointRadius = 8.0f;

// Where the soldier starts: kDemoSoldierDistance from the hero's start,
// across the room, facing him.
constexpr float kDemoSoldierDistance = 12.0f;
constexpr float kDemoSoldierWalkSpeed = 2.0f;  // units a second, walks 1 and 19
constexpr float kDemoSoldierEntrySpeed = 15.0f;
constexpr float kDemoSoldierApproachRange = 20.0f;
// Unit direction from the hero's start to the soldier (horizontal).
constexpr float kDemoSoldierDirection[2] = {-0.70710678f, -0.70710678f};

// The soldier's start position.
void DemoSoldierPosition(float out[3]);

// The files of the soldier, its kit, the managers, the owner, the way
// point; the objects that join the world's list.
std::vector<std::pair<u32, std::vector<u8>>> DemoSoldierFiles();
// A copy of the soldier (its model, variables, kit, zones and shape), with a
// skeleton and a zone set of its own, and an owner that sends it the spawn
// notification the soldier's owner sends (entry mode 3.0, the goal): each
// key is a range's first, the copy's number added (four an owner).
struct DemoSoldierCopyKeys {
  u32 soldier, instance, bone, refBone, skeleton, boneTable, zones;
  u32 owner, ownerInstance, ownerModel, ownerVars, ownerScript;
};
// Copy i standing at place, looking along sight; the soldier and its owner
// join the objects, their files the files. The notification names the
// sender as the soldier's owner: the copy's own owner object when sender is
// 0.
void DemoAddSoldierCopy(const DemoSoldierCopyKeys& keys, u32 i, const float place[3], const float sight[3], u32 goal,
                        std::vector<u32>* objects, std::vector<std::pair<u32, std::vector<u8>>>* files,
                        u32 sender = 0);
// The hero's head bone (its father the hero's root bone, its place the
// hero's animations give), his shape and his collision sphere.
std::vector<std::pair<u32, std::vector<u8>>> DemoHeroSearchFiles(u32 rootBone);
// The managers come first in the world's list, so that they are ready
// before the actors that register with them.
constexpr u32 kDemoSoldierManagers[] = {kDemoActorRegistry, kDemoSlotPoints[0], kDemoSlotPoints[1],
                                         kDemoSlotPoints[2],  kDemoSlotPoints[3], kDemoSlotPoints[4],
                                         kDemoSlotPoints[5],  kDemoSlotPoints[6], kDemoSlotPoints[7],
                                         kDemoActorList};
constexpr u32 kDemoSoldierObjects[] = {kDemoSoldierWayPoint, kDemoSoldierOwner, kDemoSoldier};

}  // namespace tools
