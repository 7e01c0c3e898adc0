// The demo world seen through the game's camera: the main camera object
// (the camera model, attached to view 0 at its start), the camera manager
// asking for the zone state, and one free-camera zone around the hero's
// start, in which the camera orbits the hero and follows him.
#pragma once
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

constexpr u32 kDemoMainCamera = 0xCC000403u;     // the key every model resolves
constexpr u32 kDemoCameraManager = 0xB60024EDu;  // the same
constexpr u32 kDemoMainCameraInstance = 0x4A000140u;
constexpr u32 kDemoMainCameraModel = 0x4A000141u;
constexpr u32 kDemoMainCameraVars = 0x4A000142u;
constexpr u32 kDemoCameraManagerInstance = 0x4A000144u;
constexpr u32 kDemoCameraManagerModel = 0x4A000145u;
constexpr u32 kDemoCameraManagerVars = 0x4A000146u;
// The camera's collision sphere (its zone 0, sized by the camera's own
// detection size), in the zone list and set of these keys.
constexpr u32 kDemoMainCameraZones = 0x3F000040u, kDemoMainCameraZoneSet = 0x3F000041u;
constexpr float kDemoMainCameraRadius = 0.3f;
constexpr u32 kDemoCameraZone = 0x3C000040u;
constexpr u32 kDemoCameraZoneInstance = 0x4A000148u;
constexpr u32 kDemoCameraZoneVars = 0x4A00014Au;  // its model is the zone model's own key
// The zone's box: centred on the hero's start, wide enough for his walk,
// his jump and his hang on the block.
constexpr float kDemoCameraZoneHalf[3] = {8.0f, 8.0f, 5.0f};
// The zone's trajectory distances: the camera keeps 8 m plus these from
// the hero, horizontally.
constexpr float kDemoCameraTrajMin = -5.0f, kDemoCameraTrajMax = -2.0f;
// The heights above the hero's feet the camera aims at, at the zone's
// nearest and farthest distances: at the nearest the camera stands at his
// look-at height, and it aims below the lens, so that the view looks down on
// him and the floor round him; farther away it stands higher and aims
// higher, so that at the middle distance it frames the room as it did.
constexpr float kDemoCameraAimNear = 0.5f, kDemoCameraAimFar = 3.2333333f;
// The camera's field of view at start and the zone's.
constexpr float kDemoCameraFov = 1.0f;

// The camera's, the manager's and the zone's files; the objects to list in
// the world after the hero: the camera first (the manager's variables name
// it and the hero).
std::vector<std::pair<u32, std::vector<u8>>> DemoCameraFiles();
constexpr u32 kDemoCameraObjects[] = {kDemoMainCamera, kDemoCameraZone, kDemoCameraManager};

}  // namespace tools
