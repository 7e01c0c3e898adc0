// The demo world's companion (Selun) and the navigation grid over the demo
// floor that she walks her paths on.
//
// She stands on the floor behind the hero's right shoulder, facing along -Y
// as he does: a rose figure drawn by her root bone, with dynamics, zones
// and an action kit of the moves her follow behaviour plays (stand, walk,
// run, turn back, turn in place, idle variations, side step, fall and
// landings). Her instance of the companion model starts with rows 686 then
// 688 and runs her supervisor (row 691) on track 0. An order trigger, whose
// order is "join the hero", sends her message 2 kind 110 on its first frame;
// her order refresh then has her follow the hero.
#pragma once
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

constexpr u32 kDemoSelun = 0x3C000060u;
constexpr u32 kDemoSelunInstance = 0x4A000190u;
constexpr u32 kDemoSelunModel = 0x4A000191u;
constexpr u32 kDemoSelunVars = 0x4A000192u;
constexpr u32 kDemoSelunZones = 0x3F000060u;
constexpr u32 kDemoSelunZoneSet = 0x3F000061u;
constexpr u32 kDemoSelunTexture = 0x3B000090u;
constexpr u32 kDemoSelunMaterial = 0x3B000091u;
constexpr u32 kDemoSelunGeometry = 0x3B000092u;
constexpr u32 kDemoSelunVertexBlock = 0x3B000093u;
constexpr u32 kDemoSelunTexel = 0xFFD85A8Cu;  // rose
constexpr u32 kDemoSelunBone = 0x4B000660u;
constexpr u32 kDemoSelunSkeleton = 0x4B000661u;
constexpr u32 kDemoSelunBoneTable = 0x4B000662u;
constexpr u32 kDemoSelunKit = 0x4B000600u;
constexpr u32 kDemoSelunAction = 0x4B000700u;  // + the action number
constexpr u32 kDemoSelunFirstAnim = 0x4B000680u;
constexpr float kDemoSelunPosition[3] = {2.0f, -2.0f, -2.0f};
// Her walk and run: the root's step along her sight per frame of 1/60 s.
constexpr float kDemoSelunWalkStep = 0.02f;
constexpr float kDemoSelunRunStep = 0.06f;
// The actions of her kit (sorted).
constexpr u16 kDemoSelunActions[] = {1,  2,  3,  4,  5,  6,  7,  20,  21,  22,  23,  91,  92,
                                     93, 94, 95, 102, 103, 105, 107, 108, 109};

// The trigger that sends her the join order.
constexpr u32 kDemoSelunJoin = 0x3C000061u;
constexpr u32 kDemoSelunJoinInstance = 0x4A000194u;
constexpr u32 kDemoSelunJoinModel = 0x4A000195u;
constexpr u32 kDemoSelunJoinVars = 0x4A000196u;

// The navigation grid: cells of 1 m over the demo floor (12 x 12, in 3 x 3
// groups of 4), at the floor's height; the cells under the solid things
// standing on the floor (the block, the lever's post, the beacon, the prop)
// are walls. The world names the group file.
constexpr u32 kDemoFloorGridGroup = 0x3F000064u;
constexpr u32 kDemoFloorGrid = 0x3F000065u;
constexpr u32 kDemoFloorGridCells = 0x3F000066u;
constexpr u8 kDemoGridWall = 0x20;
// The grid's files (group, grid, cells).
std::vector<std::pair<u32, std::vector<u8>>> DemoFloorGridFiles();

// The companion's and her trigger's files; the objects to list in the world.
std::vector<std::pair<u32, std::vector<u8>>> DemoCompanionFiles();
constexpr u32 kDemoCompanionObjects[] = {kDemoSelun, kDemoSelunJoin};

}  // namespace tools
