// The demo hero's action kit: every action that the hero's behaviours start
// in the demo world, with the item flags, layer modes, lengths, root motion
// and end (play once, or loop from an item) that those behaviours rely on.
// The hero is drawn as a plain figure: an action's animation moves and
// turns only the hero's root.
#pragma once
#include <utility>
#include <vector>

#include "platform/types.h"

namespace tools {

// Item flags (the flag byte that the behaviours test).
constexpr u8 kDemoItemLocked = 0x01;  // the action plays out before the behaviour moves on
constexpr u8 kDemoItemNoInput = 0x02;  // the behaviour takes no input while it plays
constexpr u8 kDemoItemNoTurn = 0x04;  // the behaviour leaves the facing to the animation
constexpr u8 kDemoItemHealEnd = 0x08;  // the healing's end: back to the movement
// Layer modes: on the ground the root's motion is the hero's speed; in the
// air the dynamics move the hero under gravity; hanging, the item turns the
// gravity force off (mode bit 4, dynamics flag 0x40000).
constexpr u8 kDemoModeGround = 0x00;
constexpr u8 kDemoModeAir = 0x01;
constexpr u8 kDemoModeHeld = 0x11;
// An action that plays once and finishes.
constexpr u8 kDemoPlayOnce = 255;

// The actions of the kit (sorted).
constexpr u16 kDemoTarvekActions[] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 14, 17, 18, 23, 42, 48, 59, 60, 61, 69, 70,
    121, 123, 124, 125, 126, 127, 128, 129, 130, 134, 135, 136, 137, 138, 139, 140, 141, 146, 150, 215, 216,
    277, 278, 279, 375, 376, 377, 385, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415,
    416, 417, 418, 419, 450, 451, 452, 453, 454, 455, 460, 466, 469, 474, 506, 507, 512, 516, 520, 569, 570,
    571, 572, 573, 574, 575, 576, 598, 599, 600, 601, 602, 603};

// The root's motion in an animation of the kit.
enum class DemoRoot : u8 {
  kStill,        // the root stays
  kWalk,         // along the sight, kDemoWalkStep a frame
  kRun,          // along the sight, kDemoRunStep a frame
  kTurn,         // half a turn about the up axis, in place
  kRoll,         // a roll forward along the sight
  kClimb,        // from the hang up over the edge and onto the top
  kShimmyLeft,   // along the hero's left (its X axis)
  kShimmyRight,  // along its right
  kBackJump,     // away from the wall (the hero faces outward), rising
  kRebound,      // a push along the sight
};

struct DemoHeroItem {
  DemoRoot root;
  u16 frames;              // the animation's length in frames of 1/60 s
  float frequency = 60.0f; // frames per second
  u8 mode = kDemoModeGround;
  u8 flags = 0;
};

struct DemoHeroAction {
  u16 number;
  u8 loopItem;  // the item that follows the last one; kDemoPlayOnce: none
  std::vector<DemoHeroItem> items;
};

// The kit's actions, one entry per number of kDemoTarvekActions.
const std::vector<DemoHeroAction>& DemoHeroActions();

// How far the roll carries the hero, and the climb's rise and step forward
// (from the hang onto the block's top).
constexpr float kDemoRollLength = 2.2f;
constexpr float kDemoClimbRise = 1.45f;
constexpr float kDemoClimbForward = 1.0f;

// The kit's files: its animations, its actions and the kit (under
// kDemoTarvekKit, actions under kDemoTarvekAction + the number).
std::vector<std::pair<u32, std::vector<u8>>> DemoHeroKitFiles();

// A one-bone animation of the given length whose root goes evenly from
// where it stands to `end` (in the owner's frame: its sight is -Y, its left
// +X) while turning by `turn` radians about the up axis.
std::vector<u8> DemoRootMoveAnimation(u16 frames, float endX, float endY, float endZ, float turn = 0.0f);

}  // namespace tools
