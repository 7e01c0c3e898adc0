/*
 * Turns a set of keys and a few options into the bytes of a three-bone animated rig. RigFiles
 * drives the rest: it writes the bones, takes the owner, shape and animations from the other
 * functions here, and returns key and bytes pairs for the caller to store. The files refer to each
 * other only by the values in RigKeys, so calls that make parts of one rig must be given the same
 * keys.
 */
#include "ani/ani_writer.h"

#include <cmath>
#include <optional>

#include "act/act_writer.h"
#include "eve/eve_writer.h"
#include "gao/gao_writer.h"

namespace anitool {

// N is a single byte and keeps the low 8 bits of the count. With two entries and count 5, N is 5
// but just 6 entry bytes follow.
Bytes ShapeFile(const std::vector<ShapeEntry>& entries, int count) {
  Bytes out;
  out.push_back(static_cast<u8>(count < 0 ? entries.size() : static_cast<size_t>(count)));
  for (const ShapeEntry& e : entries) {
    out.push_back(e.bone);
    out.push_back(e.channel);
    out.push_back(e.visual);
  }
  return out;
}

RigKeys DemoRigKeys() {
  return RigKeys{0x4A000001u,
                 {0x4A000002u, 0x4A000003u, 0x4A000004u},
                 0x4A000010u,
                 0x4A000011u,
                 0x4A000020u,
                 {0x4A000021u, 0x4A000022u},
                 {0x4A000031u, 0x4A000032u},
                 0x4A000040u};
}

Bytes RigAnimation(bool turned, u16 frames) {
  evetool::List list;
  auto track = [&](i16 number, evetool::Event e) {
    evetool::Track t;
    t.flags = 0x3;
    t.number = number;
    t.events.push_back(std::move(e));
    list.tracks.push_back(std::move(t));
  };
  const MATH_tdst_Quaternion rest{0, 0, 0, 1};
  // Half of the 90 degree turn is 45 degrees, whose sine and cosine are both sqrt(0.5), about
  // 0.7071; they go into z and w.
  const float s = std::sqrt(0.5f);
  const MATH_tdst_Quaternion quarter{0, 0, s, s};
  track(-1, evetool::PointsKey(frames, 0, {{0, 0, 0}}));
  track(-1, evetool::QuaternionKey(frames, 0, rest));
  // The translation repeats the (0, 1, 0) local offset RigFiles gives the bones, so the two must
  // change together.
  for (i16 b = 0; b < 3; ++b) {
    track(b, evetool::PointsKey(frames, 0, {{0, 1, 0}}));
    track(b, evetool::QuaternionKey(frames, 0, (turned && b == 1) ? quarter : rest));
  }
  return evetool::BuildListTracks(list);
}

std::vector<std::pair<u32, Bytes>> RigFiles(const RigKeys& k, const RigOptions& o) {
  std::vector<std::pair<u32, Bytes>> files;
  // The bones.
  for (u32 i = 0; i < 3; ++i) {
    gaotool::Gao bone;
    bone.identity = 0x1000 | 0x400000 | (o.boneVisuals ? 0x4000u : 0u);
    bone.name = "bone";
    // Bone 0 is normally the root; with loopedFathers the fathers run 0 to 2 to 1 to 0 and there
    // is no root.
    bone.fatherKey = i == 0 ? (o.loopedFathers ? k.bones[2] : gaotool::kNone) : k.bones[i - 1];
    bone.local = gaotool::Matrix::Translation(0, 1, 0);
    files.push_back({k.bones[i], gaotool::WriteGao(bone)});
  }
  files.push_back({k.skeleton, gaotool::WriteGroup(k.table, 0)});
  files.push_back({k.table, gaotool::WriteObjectTable({k.bones[0], k.bones[1], k.bones[2]})});

  files.push_back({k.owner, RigOwner(k, o)});

  // The kit, its actions and their animations.
  files.push_back({k.kit, acttool::ActionKitFile({k.actions[0], k.actions[1]})});
  for (u32 a = 0; a < 2; ++a) {
    acttool::Action action;
    action.loopItem = 0;
    acttool::Item item;
    item.anims[0] = k.anims[a];
    item.frequency = 60.0f;
    item.table = true;
    // Each action leads to the other: a = 0 gives target and action 1, a = 1 gives 0. The default
    // blendFrames of 9 stands for (9 + 1) / 60, a sixth of a second.
    item.transitions.push_back(acttool::Transition{1 - a, static_cast<u16>(1 - a), 0, o.blendFrames});
    action.items.push_back(item);
    files.push_back({k.actions[a], acttool::ActionFile(action)});
    files.push_back({k.anims[a], RigAnimation(a == 1, o.animFrames)});
  }
  files.push_back({k.shape, ShapeFile({{0, 0, 0xFF}, {1, 1, 0xFF}, {2, 2, 0xFF}})});
  return files;
}

Bytes RigOwner(const RigKeys& k, const RigOptions& o, u32 aiInstance, u16 aiFlags) {
  gaotool::Gao owner;
  owner.identity = 0x1000 | 0x2;
  owner.name = "rig";
  owner.animKeys[0] = gaotool::kNone;
  owner.animKeys[1] = k.shape;
  owner.animKeys[2] = k.skeleton;
  owner.actionKit = k.kit;
  owner.matrix = o.ownerMatrix;
  if (o.boneVisuals) {
    for (u32 i = 0; i < 3; ++i) {
      gaotool::Visual v;
      v.drawMask = 0x00F00040u | i;
      owner.boneVisuals.push_back(v);
    }
  }
  // Without an instance the owner gets no behaviour part and aiFlags is ignored.
  if (aiInstance != gaotool::kNone) {
    owner.identity |= 0x2000 | 0x20;  // behaviour part with an AI instance
    owner.aiKey = aiInstance;
    owner.aiFlags = aiFlags;
  }
  return gaotool::WriteGao(owner);
}

}  // namespace anitool
