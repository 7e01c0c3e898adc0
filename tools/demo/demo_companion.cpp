#include "demo/demo_companion.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "act/act_writer.h"
#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "col/col_writer.h"
#include "demo/demo_hero_kit.h"
#include "demo/demo_lever.h"
#include "demo/demo_builders.h"
#include "demo/demo_tree.h"
#include "gao/gao_writer.h"
#include "grid/grid_writer.h"
#include "models/companion/selun/selun.h"
#include "models/companion/selun_order_trigger/selun_order_trigger.h"

extern const MOD_tdst_LinkTable MOD_gst_SelunLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_SelunOrderTriggerLinkTable;

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

constexpr float kPi = 3.14159265f;

// ---------------------------------------------------------------------------
// The grid.

constexpr i8 kGroupSize = 4;
constexpr i16 kGroups = 3;  // along each axis
constexpr i32 kCells = kGroupSize * kGroups;

// Whether the cell (i, j) of the grid overlaps the box of half extents h
// (along X and Y) about c.
bool Overlaps(i32 i, i32 j, float originX, float originY, const float c[2], const float h[2]) {
  const float x0 = originX + static_cast<float>(i), y0 = originY + static_cast<float>(j);
  return x0 < c[0] + h[0] && x0 + 1.0f > c[0] - h[0] && y0 < c[1] + h[1] && y0 + 1.0f > c[1] - h[1];
}

// ---------------------------------------------------------------------------
// The companion.

constexpr u32 kBase = 0x1000, kBehaviour = 0x2000, kAI = 0x20, kDynamics = 0x4, kZones = 0x200, kActions = 0x2,
              kMessages = 0x8000, kInitialPlace = 0x10000, kVisual = 0x4000, kBones = 0x400000;
constexpr u32 kInBroadPhase = 0x80, kKeepDetection = 0x00100000;
constexpr u32 kDrawMask = 0x0D22557Fu & ~0x40u;  // lit, not prelit
// Her rows' functions: start-up (686, then 688) and the supervisor.
constexpr u32 kInit686 = 0x33000689u, kInit688 = 0x3300068Bu, kSupervisor = 0x33000695u;
// Her order trigger's rows: messages, the delayed order, start-up.
constexpr u32 kTriggerMessages = 0x0A000552u, kTriggerSend = 0x0A000554u, kTriggerInit = 0x0A000555u;
constexpr i32 kJoinHero = 3;  // the trigger's order type sending kind 110
// The AI priorities their start-ups set: the trigger's AI runs before hers.
constexpr u8 kTriggerPriority = 130, kSelunPriority = 200;
constexpr float kNoPoint = 100000.0f;

// Item flags her behaviours test: 1 the action plays out before the
// locomotion is chosen again, 2 the facing is left to the animation.
constexpr u8 kLocked = 0x01, kOwnFacing = 0x02;
constexpr u8 kGround = 0x00, kAir = 0x01;
constexpr u8 kLoop = 0, kOnce = 255;

enum class Move : u8 { kStill, kWalk, kRun, kTurnBack, kTurnLeft, kTurnRight };
struct SelunItem {
  Move move;
  u16 frames;
  u8 mode = kGround;
  u8 flags = 0;
};
struct SelunAction {
  u16 number;
  u8 loopItem;
  SelunItem item;
};

// The moves of her kit.
const std::vector<SelunAction>& Actions() {
  static const std::vector<SelunAction> actions = {
      // Standing (and alert), walking (and alert), running.
      {1, kLoop, {Move::kStill, 60}},
      {2, kLoop, {Move::kStill, 60}},
      {3, kLoop, {Move::kWalk, 60}},
      {4, kLoop, {Move::kWalk, 60}},
      {5, kLoop, {Move::kRun, 60}},
      // The turn-backs turn her half round by their root.
      {6, kOnce, {Move::kTurnBack, 24, kGround, kLocked | kOwnFacing}},
      {7, kOnce, {Move::kTurnBack, 24, kGround, kLocked | kOwnFacing}},
      // Falling and the landings; the fatal fall's end holds.
      {20, kLoop, {Move::kStill, 60, kAir}},
      {21, kOnce, {Move::kStill, 24, kGround, kLocked}},
      {22, kOnce, {Move::kStill, 36, kGround, kLocked}},
      {23, kLoop, {Move::kStill, 60, kGround, kLocked}},
      {109, kOnce, {Move::kStill, 18, kGround, kLocked}},
      // The idle variations and the side step.
      {91, kOnce, {Move::kStill, 90}},
      {92, kOnce, {Move::kStill, 90}},
      {93, kOnce, {Move::kStill, 90}},
      {94, kOnce, {Move::kStill, 90}},
      {105, kOnce, {Move::kStill, 90}},
      {95, kOnce, {Move::kStill, 20}},
      // Turning in place to the left (102 from standing, 107 alert) and to
      // the right (103, 108): a quarter turn each.
      {102, kOnce, {Move::kTurnLeft, 30, kGround, kLocked | kOwnFacing}},
      {107, kOnce, {Move::kTurnLeft, 30, kGround, kLocked | kOwnFacing}},
      {103, kOnce, {Move::kTurnRight, 30, kGround, kLocked | kOwnFacing}},
      {108, kOnce, {Move::kTurnRight, 30, kGround, kLocked | kOwnFacing}},
  };
  return actions;
}

std::vector<u8> MoveAnimation(Move move, u16 frames) {
  const float f = static_cast<float>(frames);
  switch (move) {
    case Move::kStill: return DemoRootMoveAnimation(frames, 0, 0, 0);
    case Move::kWalk: return DemoRootMoveAnimation(frames, 0, -kDemoSelunWalkStep * f, 0);
    case Move::kRun: return DemoRootMoveAnimation(frames, 0, -kDemoSelunRunStep * f, 0);
    case Move::kTurnBack: return DemoRootMoveAnimation(frames, 0, 0, 0, kPi);
    case Move::kTurnLeft: return DemoRootMoveAnimation(frames, 0, 0, 0, kPi / 2);
    case Move::kTurnRight: return DemoRootMoveAnimation(frames, 0, 0, 0, -kPi / 2);
  }
  return {};
}

void KitFiles(Files* files) {
  std::map<std::pair<Move, u16>, u32> anims;
  u32 next = kDemoSelunFirstAnim;
  std::vector<u32> slots;
  for (const SelunAction& a : Actions()) {
    auto [at, added] = anims.insert({{a.item.move, a.item.frames}, next});
    if (added) ++next;
    acttool::Action action;
    action.loopItem = a.loopItem;
    acttool::Item item;
    item.anims[0] = at->second;
    item.mode = a.item.mode;
    item.customFlags = a.item.flags;
    action.items.push_back(item);
    if (slots.size() <= a.number) slots.resize(a.number + 1u, 0);
    slots[a.number] = kDemoSelunAction + a.number;
    files->push_back({kDemoSelunAction + a.number, acttool::ActionFile(action)});
  }
  files->push_back({kDemoSelunKit, acttool::ActionKitFile(slots)});
  for (const auto& [shape, key] : anims) files->push_back({key, MoveAnimation(shape.first, shape.second)});
}

// Her variables: the defaults that make her behaviours work from the start.
std::vector<aitool::LayoutVar> SelunLayout() {
  auto f = [](float x) { return aitool::FloatWord(x); };
  auto none = [&] { return std::vector<u32>{f(kNoPoint), f(kNoPoint), f(kNoPoint)}; };
  return aitool::ModelLayout(SELUN_gst_Model, {
                                                  // Not in danger, no combat pause, nothing saved.
                                                  {"mf_LifeTimer", {f(-1.0f)}},
                                                  {"mf_CombatIdleTimer", {f(-1.0f)}},
                                                  {"mk_SaveOwner", {0xFFFFFFFFu}},
                                                  // In play and alive, at full life.
                                                  {"mi_Awake", {1}},
                                                  {"mi_DeadFlag", {1}},
                                                  {"mi_Life", {5}},
                                                  {"mi_CanDodge", {1}},
                                                  // No order carried out; the first order
                                                  // refresh chooses (with none, following).
                                                  {"mi_CurrentOrder", {0xFFFFFFFFu}},
                                                  {"mi_ReselectOrder", {1}},
                                                  // No path, no step planned, no climb point.
                                                  {"mi_WayPoint", {0xFFFFFFFFu}},
                                                  {"mf_ArriveDistance", {f(0.5f)}},
                                                  {"mi_StepCount", {1}},
                                                  {"mi_StepStartAction", {0xFFFFFFFFu}},
                                                  {"mi_StepEndAction", {0xFFFFFFFFu}},
                                                  {"mv_ClimbPoint", none()},
                                                  {"mv_ClimbSight", none()},
                                                  // Standing, facing the way she stands.
                                                  {"mi_MoveAction", {1}},
                                                  {"mv_Facing", {f(0.0f), f(-1.0f), f(0.0f)}},
                                                  {"mv_LookSight", {f(0.0f), f(-1.0f), f(0.0f)}},
                                                  {"mv_LookBanking", {f(0.0f), f(0.0f), f(1.0f)}},
                                                  {"mf_LookWeight", {f(1.0f)}},
                                                  {"mf_RunLayerWeight", {f(15.0f)}},
                                                  {"mv_AimOffset", {f(0.0f), f(0.0f), f(1.0f)}},
                                              });
}

void SelunFiles(Files* files) {
  aitool::Vars vars = DemoVars(SelunLayout(), {{0, kSupervisor}});
  DemoStartReflexes(&vars, kInit686, kInit688);
  DemoModelFiles(files, DemoRowKeys(MOD_gst_SelunLinkTable), vars, kDemoSelunModel, kDemoSelunVars,
                 kDemoSelunInstance);

  // Zones: the feet's and the head's spheres collide; zone 2 at the waist
  // (the one her start-up tags).
  auto sphere = [](const char* name, coltool::Vec c, float r, u8 flags) {
    u32 w;
    std::memcpy(&w, &r, 4);
    return coltool::Zone{{flags, 2, 0, 0}, name, coltool::ZoneSphere(c, w)};
  };
  coltool::ZoneList zones;
  zones.block = {0xFF020100u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // numbers 0-2 name zones 0-2
  zones.zones = {sphere("Feet", {0, 0, 0.45f}, 0.45f, 0x01), sphere("Head", {0, -0.05f, 1.45f}, 0.25f, 0x01),
                 sphere("Waist", {0, 0, 0.9f}, 0.3f, 0x00)};
  files->push_back({kDemoSelunZones, coltool::WriteZoneList(zones)});
  coltool::ZoneSet set;
  set.listKey = kDemoSelunZones;
  set.zones = 3;
  set.shared = 3;
  set.index = {0, 1, 2};
  set.first = -1;
  files->push_back({kDemoSelunZoneSet, coltool::WriteZoneSet(set)});

  // Her figure, drawn by her root bone: a slimmer body than the hero's, a
  // head, and a bow's stave on her back.
  DemoBox figure;
  const float body[3] = {0, 0, 0.68f}, bodyHalf[3] = {0.2f, 0.12f, 0.68f};
  const float head[3] = {0, -0.02f, 1.5f}, headHalf[3] = {0.11f, 0.11f, 0.14f};
  const float bow[3] = {0.12f, 0.16f, 1.0f}, bowHalf[3] = {0.03f, 0.03f, 0.6f};
  figure.Add(body, bodyHalf);
  figure.Add(head, headHalf);
  figure.Add(bow, bowHalf);
  DemoSolidMeshFiles(files, kDemoSelunTexel, kDemoSelunTexture, kDemoSelunMaterial, kDemoSelunGeometry,
                     kDemoSelunVertexBlock, figure);
  gaotool::Gao bone;
  bone.identity = kBase | kBones | kVisual;
  bone.name = "SelunRoot";
  bone.box = {-0.3f, -0.3f, 0, 0.3f, 0.3f, 1.7f};
  bone.visual.graphicKey = kDemoSelunGeometry;
  bone.visual.materialKey = kDemoSelunMaterial;
  bone.visual.drawMask = kDrawMask;
  files->push_back({kDemoSelunBone, gaotool::WriteGao(bone)});
  files->push_back({kDemoSelunSkeleton, gaotool::WriteGroup(kDemoSelunBoneTable, 0)});
  files->push_back({kDemoSelunBoneTable, gaotool::WriteObjectTable({kDemoSelunBone})});
  KitFiles(files);

  gaotool::Gao selun;
  selun.identity = kBase | kBehaviour | kAI | kDynamics | kZones | kActions | kMessages | kInitialPlace;
  selun.name = "Selun";
  selun.status = kInBroadPhase | kKeepDetection;
  selun.matrix = gaotool::Matrix::Translation(kDemoSelunPosition[0], kDemoSelunPosition[1], kDemoSelunPosition[2]);
  selun.box = {-0.45f, -0.45f, 0, 0.45f, 0.45f, 1.7f};
  selun.animKeys[2] = kDemoSelunSkeleton;
  selun.actionKit = kDemoSelunKit;
  selun.zoneSetKey = kDemoSelunZoneSet;
  selun.aiPriority = kSelunPriority;
  selun.aiKey = kDemoSelunInstance;
  files->push_back({kDemoSelun, gaotool::WriteGao(selun)});
}

// The join trigger: its start-up on the first start, its order sent on
// track 2 from the first frame (no delay since time 0), its messages on
// track 0; used once.
void JoinFiles(Files* files) {
  const std::vector<aitool::LayoutVar> vars =
      aitool::ModelLayout(SELUNORDERTRIGGER_gst_Model, {{"i_OrderType", {static_cast<u32>(kJoinHero)}},
                                                         {"i_MaxUses", {1}},
                                                         {"f_OrderDelay", {aitool::FloatWord(0.0f)}},
                                                         {"o_OrderTarget", {kDemoTarvek}},
                                                         {"o_OrderObject2", {0}}});  // none
  DemoAddModel(files, DemoRowKeys(MOD_gst_SelunOrderTriggerLinkTable), vars,
               {{0, kTriggerMessages}, {2, kTriggerSend}}, kDemoSelunJoinModel, kDemoSelunJoinVars,
               kDemoSelunJoinInstance, {{kTriggerInit, 0}});
  gaotool::Gao trigger;
  trigger.identity = kBase | kBehaviour | kAI | kMessages;
  trigger.name = "SelunJoin";
  trigger.aiPriority = kTriggerPriority;
  trigger.aiKey = kDemoSelunJoinInstance;
  files->push_back({kDemoSelunJoin, gaotool::WriteGao(trigger)});
}

}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoFloorGridFiles() {
  const float originX = kDemoFloorPosition[0] - kDemoFloorHalf, originY = kDemoFloorPosition[1] - kDemoFloorHalf;
  // The footprints of the solid things on the floor: centre and half extents.
  struct Footprint {
    float c[2], h[2];
  };
  const Footprint solid[] = {
      {{kDemoBlockCentreX, kDemoBlockFaceY - kDemoBlockDepth / 2}, {kDemoBlockHalfWidth, kDemoBlockDepth / 2}},
      {{kDemoLeverPosition[0], kDemoLeverPosition[1]}, {0.08f, 0.08f}},
      {{kDemoBeaconPosition[0], kDemoBeaconPosition[1]}, {kDemoBeaconHalf[0], kDemoBeaconHalf[1]}},
      {{kDemoPropPosition[0], kDemoPropPosition[1]}, {kDemoPropHalf, kDemoPropHalf}},
  };
  std::vector<std::vector<gridtool::Run>> groups;
  for (i32 gy = 0; gy < kGroups; ++gy)
    for (i32 gx = 0; gx < kGroups; ++gx) {
      std::vector<u8> cells(kGroupSize * kGroupSize, 0);
      bool any = false;
      for (i32 y = 0; y < kGroupSize; ++y)
        for (i32 x = 0; x < kGroupSize; ++x)
          for (const Footprint& s : solid)
            if (Overlaps(gx * kGroupSize + x, gy * kGroupSize + y, originX, originY, s.c, s.h)) {
              cells[y * kGroupSize + x] = kDemoGridWall;
              any = true;
            }
      groups.push_back(any ? gridtool::RunsOf(cells) : std::vector<gridtool::Run>{});
    }
  gridtool::Grid g;
  g.cellDataKey = kDemoFloorGridCells;
  g.groupsX = g.groupsY = kGroups;
  g.windowGroupsX = g.windowGroupsY = kGroups;
  g.groupSize = kGroupSize;
  g.originX = g.windowOriginX = originX;
  g.originY = g.windowOriginY = originY;
  g.height = kDemoFloorPosition[2];
  Files files;
  files.push_back({kDemoFloorGridCells, gridtool::WriteCellData(groups, &g.offsets)});
  files.push_back({kDemoFloorGrid, gridtool::WriteGrid(g)});
  files.push_back({kDemoFloorGridGroup, gridtool::WriteGroupFile({{kDemoFloorGrid, ".gri"}})});
  static_assert(kCells == static_cast<i32>(2 * kDemoFloorHalf), "the grid covers the floor");
  return files;
}

std::vector<std::pair<u32, std::vector<u8>>> DemoCompanionFiles() {
  Files files;
  SelunFiles(&files);
  JoinFiles(&files);
  return files;
}

}  // namespace tools
