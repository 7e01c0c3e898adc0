// Writer of shape files and of a small animated rig: the skeleton (a group
// of bone objects), its owner, a kit of two actions whose transition blends
// one into the other, their animations and a shape.
//
// Shape file: u8 N, then N entries {u8 bone index, u8 channel, u8 visual}.
#pragma once
#include <utility>
#include <vector>

#include "bigfile/big_writer.h"
#include "gao/gao_writer.h"
#include "platform/types.h"

namespace anitool {

using bigtool::Bytes;

struct ShapeEntry {
  u8 bone;
  u8 channel;
  u8 visual;  // 0xFF leave, 0xFE show the current visual, 0xFD hide
};

// count < 0 writes the number of entries; otherwise count is written as N
// whatever the entries given.
Bytes ShapeFile(const std::vector<ShapeEntry>& entries, int count = -1);

// Keys of the rig's files.
struct RigKeys {
  u32 owner;
  u32 bones[3];
  u32 skeleton;  // group
  u32 table;     // the group's object table
  u32 kit;
  u32 actions[2];
  u32 anims[2];
  u32 shape;
};

// The keys of the demo tree's rig.
RigKeys DemoRigKeys();

// How the rig is built. Every bone sits one unit along Y from its father;
// in action 0 every bone keeps its rest rotation, in action 1 bone 1 turns
// a quarter turn about Z. Leaving either action for the other blends over
// blendFrames (coded: (n + 1) / 60 s).
struct RigOptions {
  u8 blendFrames = 9;
  u16 animFrames = 30;
  // Bone visuals in the owner's file (the bones carry a visual part).
  bool boneVisuals = true;
  // A damaged skeleton: bone 0's father is bone 2, so the fathers loop.
  bool loopedFathers = false;
  // The owner's place.
  gaotool::Matrix ownerMatrix;
};

// Every file of the rig, keyed.
std::vector<std::pair<u32, Bytes>> RigFiles(const RigKeys& keys, const RigOptions& options = {});
// The rig's owner alone; with an AI instance key it also has a behaviour
// part running that instance, with the given custom bits.
Bytes RigOwner(const RigKeys& keys, const RigOptions& options = {}, u32 aiInstance = 0xFFFFFFFFu, u16 aiFlags = 0);
// The rig's animations alone (action 0's and action 1's).
Bytes RigAnimation(bool turned, u16 frames);

}  // namespace anitool
