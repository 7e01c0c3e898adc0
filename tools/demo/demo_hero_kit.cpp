#include "demo/demo_hero_kit.h"

#include <cmath>
#include <map>

#include "act/act_writer.h"
#include "demo/demo_soldier.h"
#include "demo/demo_tree.h"
#include "eve/eve_writer.h"

namespace tools {

namespace {

// Common items.
DemoHeroItem Still(u16 frames, u8 mode = kDemoModeGround, u8 flags = 0) {
  return {DemoRoot::kStill, frames, 60.0f, mode, flags};
}
DemoHeroItem Turn(u16 frames) {
  return {DemoRoot::kTurn, frames, 60.0f, kDemoModeGround, kDemoItemLocked | kDemoItemNoTurn};
}
DemoHeroItem Held(DemoRoot root, u16 frames, u8 flags = 0) { return {root, frames, 60.0f, kDemoModeHeld, flags}; }
DemoHeroItem Air(DemoRoot root, u16 frames, u8 flags = 0) { return {root, frames, 60.0f, kDemoModeAir, flags}; }

constexpr u8 kLoop = 0;  // loops from its first item

}  // namespace

const std::vector<DemoHeroAction>& DemoHeroActions() {
  static const std::vector<DemoHeroAction> actions = {
      // Ground movement: the waits (without and with the sword), the walk
      // and the runs of the three stances loop.
      {1, kLoop, {Still(60)}},
      {2, kLoop, {Still(60)}},
      {3, kLoop, {{DemoRoot::kWalk, static_cast<u16>(kDemoWalkFrames)}}},
      {4, kLoop, {{DemoRoot::kRun, static_cast<u16>(kDemoWalkFrames)}}},
      {5, kLoop, {{DemoRoot::kRun, static_cast<u16>(kDemoWalkFrames)}}},
      {6, kLoop, {{DemoRoot::kRun, static_cast<u16>(kDemoWalkFrames)}}},
      // The turn-arounds (standing or walking, running, again within 0.7 s
      // of a run turn) turn the hero half round by their root; they are
      // locked and keep the behaviour from turning the hero meanwhile.
      {7, kDemoPlayOnce, {Turn(24)}},
      {11, kDemoPlayOnce, {Turn(24)}},
      {14, kDemoPlayOnce, {Turn(18)}},
      // Actions played on the way to another (the transitions of the walk's
      // and the run's stops, of the idle's return): short, then the target.
      {8, kDemoPlayOnce, {Still(12)}},
      {17, kDemoPlayOnce, {Still(12)}},
      {18, kDemoPlayOnce, {Still(12)}},
      {23, kDemoPlayOnce, {Still(12)}},
      // The roll: locked while it rolls forward, then a run (item 1, at the
      // run's pace) for as long as the stick keeps the hero running.
      {42,
       1,
       {{DemoRoot::kRoll, 36, 60.0f, kDemoModeGround, kDemoItemLocked},
        {DemoRoot::kRun, static_cast<u16>(kDemoWalkFrames), 14.0f, kDemoModeGround, 0}}},
      // In the air: the jumps' take-offs and the let-go end, and the fall
      // loop follows them; the fall-offs (forward ends, backward loops).
      {48, kDemoPlayOnce, {Air(DemoRoot::kStill, 30)}},
      {121, kDemoPlayOnce, {Air(DemoRoot::kStill, 30)}},
      {150, kDemoPlayOnce, {Air(DemoRoot::kStill, 30)}},
      {59, kLoop, {Air(DemoRoot::kStill, 60)}},
      {69, kDemoPlayOnce, {Air(DemoRoot::kStill, 20)}},
      {70, kLoop, {Air(DemoRoot::kStill, 60)}},
      {130, kDemoPlayOnce, {Air(DemoRoot::kStill, 20)}},
      // Landings: the roll-out and the hard landing.
      {60, kDemoPlayOnce, {Still(24)}},
      {61, kDemoPlayOnce, {Still(24)}},
      // The hang: the idle holds the hero on the edge; the shimmies move it
      // along the edge while the stick is held; the climb carries it up onto
      // the top and ends there; the refused climb and the corners play out.
      {123, kLoop, {Held(DemoRoot::kStill, 60)}},
      {124, kLoop, {Held(DemoRoot::kShimmyLeft, 60)}},
      {125, kLoop, {Held(DemoRoot::kShimmyRight, 60)}},
      {126, kDemoPlayOnce, {Held(DemoRoot::kStill, 30, kDemoItemLocked)}},
      {127, kDemoPlayOnce, {Held(DemoRoot::kStill, 30, kDemoItemLocked)}},
      {128, kDemoPlayOnce, {Held(DemoRoot::kClimb, 48, kDemoItemLocked)}},
      {129, kDemoPlayOnce, {Held(DemoRoot::kStill, 24, kDemoItemLocked)}},
      {134, kDemoPlayOnce, {Held(DemoRoot::kStill, 30, kDemoItemLocked)}},
      {135, kDemoPlayOnce, {Held(DemoRoot::kStill, 30, kDemoItemLocked)}},
      {136, kDemoPlayOnce, {Held(DemoRoot::kStill, 30, kDemoItemLocked)}},
      {137, kDemoPlayOnce, {Held(DemoRoot::kStill, 30, kDemoItemLocked)}},
      // The attack from the hang: the start (locked past its frame 8), the
      // wait, the strike, the way back to the hang idle (which takes no
      // input, so that the press that ends the attack starts no climb).
      {138, kDemoPlayOnce, {Held(DemoRoot::kStill, 20, kDemoItemLocked)}},
      {139, kLoop, {Held(DemoRoot::kStill, 60)}},
      {140, kDemoPlayOnce, {Held(DemoRoot::kStill, 24, kDemoItemLocked)}},
      {141, kDemoPlayOnce, {Held(DemoRoot::kStill, 12, kDemoItemLocked | kDemoItemNoInput)}},
      // The back jump off the hang (locked for longer than the 0.5 s in
      // which a press of the jump button chains a rebound) and the rebounds.
      {146, kDemoPlayOnce, {Air(DemoRoot::kBackJump, 36, kDemoItemLocked)}},
      {215, kDemoPlayOnce, {Air(DemoRoot::kRebound, 24)}},
      {216, kDemoPlayOnce, {Air(DemoRoot::kRebound, 24)}},
      // Holding a lever: the hold at rest, pushing and pulling loop in place
      // (the lever puts the hero beside its arm every frame).
      {277, kLoop, {Still(60)}},
      {278, kLoop, {Still(60)}},
      {279, kLoop, {Still(60)}},
      // Healing at a source: the start and each loop end with a draw of
      // health (item flag 0x01); the end hands back to the movement (0x08).
      {375, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {376, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {377, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemHealEnd)}},
      // A trap's hit: the hurt plays out (locked, no input) and the hero
      // stands again.
      {385, kDemoPlayOnce, {Still(36, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      // Death by a hurt: the dying action plays out (locked, no input), the
      // fall to the ground follows, and the lying pose holds.
      {405, kDemoPlayOnce, {Still(48, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {406, kDemoPlayOnce, {Still(30, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {407, kLoop, {Still(60, kDemoModeGround, kDemoItemNoInput)}},
      // The fight (with the sword): the idle the behaviours start from; the
      // other deaths; the hurts of the four directions (and their
      // follow-ups) and the three knock-downs play out without input.
      {0, kLoop, {Still(60)}},
      {402, kDemoPlayOnce, {Still(48, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {403, kDemoPlayOnce, {Still(48, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {404, kDemoPlayOnce, {Still(48, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {408, kDemoPlayOnce, {Still(48, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {409, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {410, kDemoPlayOnce, {Still(12, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {411, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {412, kDemoPlayOnce, {Still(12, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {413, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {414, kDemoPlayOnce, {Still(12, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {415, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {416, kDemoPlayOnce, {Still(12, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {417, kDemoPlayOnce, {Still(40, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {418, kDemoPlayOnce, {Still(40, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      {419, kDemoPlayOnce, {Still(40, kDemoModeGround, kDemoItemLocked | kDemoItemNoInput)}},
      // The stances: standing and strafing, unguarded and guarded, loop;
      // the strikes that open a fight, the side weapon's strikes and the
      // sword's combo play out, locked.
      {450, kLoop, {Still(60)}},
      {451, kLoop, {Still(60)}},
      {452, kLoop, {Still(60)}},
      {453, kLoop, {Still(60)}},
      {454, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {455, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {569, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked)}},
      {570, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked)}},
      {571, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked)}},
      {572, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked)}},
      {573, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked)}},
      {574, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked)}},
      {575, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked)}},
      {576, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked)}},
      // The fight's moves (the side steps and the jump away), its jumps
      // and their landings, and the fall they end in.
      {460, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {466, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {469, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {474, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {506, kDemoPlayOnce, {Air(DemoRoot::kStill, 30)}},
      {507, kDemoPlayOnce, {Air(DemoRoot::kStill, 30)}},
      {512, kDemoPlayOnce, {Air(DemoRoot::kStill, 20)}},
      {516, kDemoPlayOnce, {Air(DemoRoot::kStill, 20)}},
      {520, kLoop, {Air(DemoRoot::kStill, 60)}},
      {598, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {599, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {600, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {601, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {602, kDemoPlayOnce, {Still(20, kDemoModeGround, kDemoItemLocked)}},
      {603, kDemoPlayOnce, {Still(24, kDemoModeGround, kDemoItemLocked)}},
  };
  return actions;
}

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

// Animation keys: the still, walk and run of 60 frames keep their keys;
// the others are numbered from here.
constexpr u32 kFirstAnimKey = 0x4B000410u;

struct PathPoint {
  u16 frames;  // to the next point (0 on the last)
  MATH_tdst_Vector at;
};

MATH_tdst_Quaternion AboutUp(float angle) { return {0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)}; }

// A one-bone animation: the root's path (root track) and its turn about
// the up axis, spread evenly (rotation track), and the bone at rest.
std::vector<u8> RootAnimation(const std::vector<PathPoint>& path, float turn) {
  u16 frames = 0;
  for (const PathPoint& p : path) frames = static_cast<u16>(frames + p.frames);
  evetool::List list;
  auto track = [&](i16 number, std::vector<evetool::Event> events) {
    evetool::Track t;
    t.flags = 0x3;
    t.number = number;
    t.events = std::move(events);
    list.tracks.push_back(std::move(t));
  };
  std::vector<evetool::Event> points;
  for (const PathPoint& p : path) points.push_back(evetool::PointsKey(p.frames, 0, {p.at}));
  track(-1, points);
  const MATH_tdst_Quaternion rest{0, 0, 0, 1};
  if (turn == 0.0f) {
    track(-1, {evetool::QuaternionKey(frames, 0, rest)});
  } else {
    // Two halves, so that the way round is the one asked for.
    const u16 half = static_cast<u16>(frames / 2);
    track(-1, {evetool::QuaternionKey(half, 0, rest), evetool::QuaternionKey(static_cast<u16>(frames - half), 0,
                                                                               AboutUp(turn / 2)),
               evetool::QuaternionKey(0, 0, AboutUp(turn))});
  }
  track(0, {evetool::PointsKey(frames, 0, {{0, 0, 0}})});
  track(0, {evetool::QuaternionKey(frames, 0, rest)});
  // The head bone, at rest on the root.
  track(1, {evetool::PointsKey(frames, 0, {{0, 0, kDemoHeroHeadHeight}})});
  track(1, {evetool::QuaternionKey(frames, 0, rest)});
  return evetool::BuildListTracks(list);
}

// The root's path of each kind over the given length. The hero's sight is
// its -Y axis and its left its +X axis.
std::vector<u8> Animation(DemoRoot root, u16 frames) {
  const MATH_tdst_Vector o{0, 0, 0};
  const float f = static_cast<float>(frames);
  const float shimmy = 0.5f;  // metres over the animation
  switch (root) {
    case DemoRoot::kStill: return RootAnimation({{frames, o}, {0, o}}, 0.0f);
    case DemoRoot::kWalk: return RootAnimation({{frames, o}, {0, {0, -kDemoWalkStep * f, 0}}}, 0.0f);
    case DemoRoot::kRun: return RootAnimation({{frames, o}, {0, {0, -kDemoRunStep * f, 0}}}, 0.0f);
    case DemoRoot::kTurn: return RootAnimation({{frames, o}, {0, o}}, 3.14159265f);
    case DemoRoot::kRoll: return RootAnimation({{frames, o}, {0, {0, -kDemoRollLength, 0}}}, 0.0f);
    case DemoRoot::kClimb: {
      // Up first, a little away from the wall, then forward over the edge.
      const u16 up = static_cast<u16>(frames * 7 / 12);
      return RootAnimation({{up, o},
                            {static_cast<u16>(frames - up), {0, 0.05f, kDemoClimbRise}},
                            {0, {0, -kDemoClimbForward, kDemoClimbRise}}},
                           0.0f);
    }
    case DemoRoot::kShimmyLeft: return RootAnimation({{frames, o}, {0, {shimmy, 0, 0}}}, 0.0f);
    case DemoRoot::kShimmyRight: return RootAnimation({{frames, o}, {0, {-shimmy, 0, 0}}}, 0.0f);
    case DemoRoot::kBackJump: {
      const u16 half = static_cast<u16>(frames / 2);
      return RootAnimation({{half, o}, {static_cast<u16>(frames - half), {0, -0.9f, 0.6f}}, {0, {0, -1.8f, 0.6f}}},
                           0.0f);
    }
    case DemoRoot::kRebound: return RootAnimation({{frames, o}, {0, {0, -1.0f, 0.3f}}}, 0.0f);
  }
  return {};
}

}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoHeroKitFiles() {
  Files files;
  // One animation file per root kind and length.
  std::map<std::pair<DemoRoot, u16>, u32> keys = {
      {{DemoRoot::kStill, 60}, kDemoTarvekStill},
      {{DemoRoot::kWalk, static_cast<u16>(kDemoWalkFrames)}, kDemoTarvekWalk},
      {{DemoRoot::kRun, static_cast<u16>(kDemoWalkFrames)}, kDemoTarvekRun},
  };
  u32 next = kFirstAnimKey;
  auto anim = [&](const DemoHeroItem& item) {
    auto [it, added] = keys.insert({{item.root, item.frames}, next});
    if (added) ++next;
    return it->second;
  };
  std::vector<u32> slots;
  for (const DemoHeroAction& a : DemoHeroActions()) {
    acttool::Action action;
    action.loopItem = a.loopItem;
    for (const DemoHeroItem& i : a.items) {
      acttool::Item item;
      item.anims[0] = anim(i);
      item.frequency = i.frequency;
      item.mode = i.mode;
      item.customFlags = i.flags;
      action.items.push_back(item);
    }
    if (slots.size() <= a.number) slots.resize(a.number + 1u, 0);
    slots[a.number] = kDemoTarvekAction + a.number;
    files.push_back({kDemoTarvekAction + a.number, acttool::ActionFile(action)});
  }
  files.push_back({kDemoTarvekKit, acttool::ActionKitFile(slots)});
  for (const auto& [shape, key] : keys) files.push_back({key, Animation(shape.first, shape.second)});
  return files;
}

std::vector<u8> DemoRootMoveAnimation(u16 frames, float endX, float endY, float endZ, float turn) {
  const MATH_tdst_Vector o{0, 0, 0};
  return RootAnimation({{frames, o}, {0, {endX, endY, endZ}}}, turn);
}

}  // namespace tools
