#include "demo/demo_soldier.h"

#include <cmath>
#include <cstring>
#include <string>

#include "act/act_writer.h"
#include "ani/ani_writer.h"
#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "col/col_writer.h"
#include "demo/demo_builders.h"
#include "demo/demo_tree.h"
#include "eve/eve_writer.h"
#include "gao/gao_writer.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/actor_list/matrix_layout_vars.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/navigation/navigation.h"
#include "models/managers/spawner/spawner.h"
#include "models/enemies/sand_man/sand_man_vars.h"

extern const MOD_tdst_LinkTable MOD_gst_SandManLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_ActorListLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_ActorManagerLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_NavigationLinkTable;

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

constexpr u32 kDrawMask = 0x0D22557Fu & ~0x40u;  // lit, not prelit

// The key of a model's row.
u32 RowKey(const MOD_tdst_LinkTable& table, i32 row) {
  for (i32 i = 0; i < table.i_NbRows; ++i)
    if (table.pst_Rows[i].i_Row == row) return table.pst_Rows[i].ul_Key;
  return 0;
}

// ---------------------------------------------------------------------------
// The kit: the idle and the other standing actions hold the root; the walks
// 1 and 19 move it along the sight (-Y) at kDemoSoldierWalkSpeed.

constexpr u16 kFrames = 60;
constexpr u16 kStillActions[] = {0, 16, 18, 20, 21, 30};
constexpr u16 kWalkActions[] = {1, 3, 19};

std::vector<u8> RootAnimation(float along) {
  evetool::List list;
  auto track = [&](i16 number, std::vector<evetool::Event> events) {
    evetool::Track t;
    t.flags = 0x3;
    t.number = number;
    t.events = std::move(events);
    list.tracks.push_back(std::move(t));
  };
  const MATH_tdst_Quaternion rest{0, 0, 0, 1};
  // The root bone's keys are in the animation's own space, as the root's
  // are: it walks the same path, so that the skeleton (and the reference
  // point on it) goes along with the soldier.
  track(-1, {evetool::PointsKey(kFrames, 0, {{0, 0, 0}}), evetool::PointsKey(0, 0, {{0, -along, 0}})});
  track(-1, {evetool::QuaternionKey(kFrames, 0, rest)});
  track(0, {evetool::PointsKey(kFrames, 0, {{0, 0, 0}}), evetool::PointsKey(0, 0, {{0, -along, 0}})});
  track(0, {evetool::QuaternionKey(kFrames, 0, rest)});
  track(1, {evetool::PointsKey(kFrames, 0, {{0, 0, kDemoSoldierRefHeight}})});
  track(1, {evetool::QuaternionKey(kFrames, 0, rest)});
  return evetool::BuildListTracks(list);
}

void KitFiles(Files* files) {
  std::vector<u32> slots;
  auto add = [&](u16 number, u32 anim) {
    acttool::Action action;
    action.loopItem = 0;
    acttool::Item item;
    item.anims[0] = anim;
    action.items.push_back(item);
    if (slots.size() <= number) slots.resize(number + 1u, 0);
    slots[number] = kDemoSoldierAction + number;
    files->push_back({kDemoSoldierAction + number, acttool::ActionFile(action)});
  };
  for (u16 n : kStillActions) add(n, kDemoSoldierStill);
  for (u16 n : kWalkActions) add(n, kDemoSoldierWalk);
  files->push_back({kDemoSoldierKit, acttool::ActionKitFile(slots)});
  files->push_back({kDemoSoldierStill, RootAnimation(0.0f)});
  files->push_back({kDemoSoldierWalk, RootAnimation(kDemoSoldierWalkSpeed * kFrames / 60.0f)});
}

// ---------------------------------------------------------------------------
// The soldier.

void SoldierFiles(Files* files) {
  namespace SV = SandManVar;
  const std::vector<aitool::LayoutVar> layout = aitool::ModelLayout(
      SANDMAN_gst_Model, {{"i_LifeMax", {3}},
                          {"a_IdleActions", {0, static_cast<u32>(-1), static_cast<u32>(-1)}},
                          {"f_EntrySpeed", {aitool::FloatWord(kDemoSoldierEntrySpeed)}},
                          {"f_ApproachRange", {aitool::FloatWord(kDemoSoldierApproachRange)}},
                          {"b_ActionDone", {1}},
                          {"b_AllowOrderKind1", {1}},
                          {"b_AllowOrderKind2", {1}},
                          {"f_HeightMin", {aitool::FloatWord(-2.0f)}},
                          {"f_HeightMax", {aitool::FloatWord(2.0f)}},
                          {"f_TurnMaxNormal", {aitool::FloatWord(6.0f)}},
                          // Its animations play at their own speed: the
                          // walks' frequency, which follows the move speed,
                          // is the action's own times 1.
                          {"f_AnimSpeedFactor", {aitool::FloatWord(1.0f)}},
                          {"f_AnimRatio", {aitool::FloatWord(1.0f)}}});
  // Track 0 the per-frame update, track 1 the initialisation, track 4 the
  // registration (after the initialisation of the same frame); the first
  // event activates the soldier.
  aitool::Vars vars = DemoVars(layout, {{0, RowKey(MOD_gst_SandManLinkTable, 601)},
                                        {1, RowKey(MOD_gst_SandManLinkTable, 589)},
                                        {4, RowKey(MOD_gst_SandManLinkTable, 588)}});
  DemoStartReflexes(&vars, RowKey(MOD_gst_SandManLinkTable, 617), 0);
  DemoModelFiles(files, DemoRowKeys(MOD_gst_SandManLinkTable), vars, kDemoSoldierModel, kDemoSoldierVars,
                 kDemoSoldierInstance);

  // Zones: a body sphere that collides, the waist zone 2 (its tag tells
  // the soldier's side) and a small zone 3.
  auto sphere = [](const char* name, coltool::Vec c, float r, u8 flags) {
    u32 w;
    std::memcpy(&w, &r, 4);
    return coltool::Zone{{flags, 2, 0, 0}, name, coltool::ZoneSphere(c, w)};
  };
  coltool::ZoneList zones;
  zones.block = {0x03020100u, 0xFFFFFF04u, 0xFFFFFFFFu, 0xFFFFFFFFu};
  zones.zones = {sphere("Feet", {0, 0, 0.5f}, 0.5f, 0x01), sphere("Head", {0, -0.1f, 1.6f}, 0.3f, 0x01),
                 sphere("Waist", {0, 0, 1.0f}, 0.3f, 0x00), sphere("Weapon", {0, -0.5f, 1.0f}, 0.1f, 0x00),
                 sphere("Chest", {0, -0.1f, 1.2f}, 0.3f, 0x01)};
  files->push_back({kDemoSoldierZones, coltool::WriteZoneList(zones)});
  coltool::ZoneSet set;
  set.listKey = kDemoSoldierZones;
  set.zones = 5;
  set.shared = 5;
  set.index = {0, 1, 2, 3, 4};
  set.first = -1;
  files->push_back({kDemoSoldierZoneSet, coltool::WriteZoneSet(set)});

  // One bone at the feet draws the soldier: a sand-coloured body and head.
  DemoBox figure;
  const float body[3] = {0, 0, 0.8f}, bodyHalf[3] = {0.28f, 0.18f, 0.8f};
  const float head[3] = {0, -0.03f, 1.76f}, headHalf[3] = {0.14f, 0.14f, 0.16f};
  figure.Add(body, bodyHalf);
  figure.Add(head, headHalf);
  DemoSolidMeshFiles(files, kDemoSoldierTexel, kDemoSoldierTexture, kDemoSoldierMaterial, kDemoSoldierGeometry,
                     kDemoSoldierVertexBlock, figure);
  gaotool::Gao bone;
  bone.identity = 0x1000 | 0x400000 | 0x4000;
  bone.name = "SoldierRoot";
  bone.box = {-0.3f, -0.3f, 0, 0.3f, 0.3f, 2.0f};
  bone.visual.graphicKey = kDemoSoldierGeometry;
  bone.visual.materialKey = kDemoSoldierMaterial;
  bone.visual.drawMask = kDrawMask;
  files->push_back({kDemoSoldierBone, gaotool::WriteGao(bone)});
  // Its reference point: a bone of channel 30 at the chest, which the
  // search's sight ray starts from.
  gaotool::Gao ref;
  ref.identity = 0x1000 | 0x400000;
  ref.name = "SoldierRefPoint";
  ref.fatherKey = kDemoSoldierBone;
  ref.local = gaotool::Matrix::Translation(0, 0, kDemoSoldierRefHeight);
  files->push_back({kDemoSoldierRefBone, gaotool::WriteGao(ref)});
  files->push_back({kDemoSoldierSkeleton, gaotool::WriteGroup(kDemoSoldierBoneTable, 0)});
  files->push_back({kDemoSoldierBoneTable, gaotool::WriteObjectTable({kDemoSoldierBone, kDemoSoldierRefBone})});
  files->push_back({kDemoSoldierShape, anitool::ShapeFile({{0, 0, 0xFF}, {1, 30, 0xFF}})});
  KitFiles(files);

  float at[3];
  DemoSoldierPosition(at);
  const float sight[3] = {-kDemoSoldierDirection[0], -kDemoSoldierDirection[1], 0.0f};
  gaotool::Gao soldier;
  // base object, behaviour part, AI, dynamics, zones, actions, message box,
  // and its initial place
  soldier.identity = 0x1000 | 0x2000 | 0x20 | 0x4 | 0x200 | 0x2 | 0x8000 | 0x10000;
  soldier.name = "SandSoldier";
  soldier.status = 0x80 | 0x00100000;  // in the broad phase, keeps its detection
  soldier.matrix = DemoSighted(sight, at);
  soldier.box = {-0.5f, -0.5f, 0, 0.5f, 0.5f, 2.0f};
  soldier.animKeys[1] = kDemoSoldierShape;
  soldier.animKeys[2] = kDemoSoldierSkeleton;
  soldier.actionKit = kDemoSoldierKit;
  soldier.zoneSetKey = kDemoSoldierZoneSet;
  soldier.aiKey = kDemoSoldierInstance;
  files->push_back({kDemoSoldier, gaotool::WriteGao(soldier)});
}

// ---------------------------------------------------------------------------
// The managers: their initialisation and start run once, as the start
// reflexes, before any actor's track registers with them (the registry's
// start gives its track 0 the message loop); the list's track 0 starts its
// frame.

void ManagerFiles(Files* files) {
  DemoAddModel(files, DemoRowKeys(MOD_gst_ActorManagerLinkTable), aitool::ModelLayout(ACTORMANAGER_gst_Model, {}), {},
               kDemoActorRegistryModel, kDemoActorRegistryVars, kDemoActorRegistryInstance,
               std::pair{RowKey(MOD_gst_ActorManagerLinkTable, 573), RowKey(MOD_gst_ActorManagerLinkTable, 574)});
  gaotool::Gao registry;
  registry.identity = 0x1000 | 0x2000 | 0x20 | 0x8000;
  registry.name = "ActorRegistry";
  registry.aiKey = kDemoActorRegistryInstance;
  files->push_back({kDemoActorRegistry, gaotool::WriteGao(registry)});

  // Five places round a target, 2 units out. The slot points are objects
  // of the world (no template to copy at the start, so that a
  // re-initialised world makes none again): bare objects, fitted to the
  // grid round the target.
  std::vector<aitool::LayoutVar> layout = aitool::ModelLayout(
      MATRIXLAYOUT_gst_Model,
      {{"i_SlotCount", {4}},
       {"a_BaseRadius", {aitool::FloatWord(2.0f)}},
       {"a_BaseDepth", {aitool::FloatWord(1.0f)}},
       {"a_SlotPoint", std::vector<u32>(std::begin(kDemoSlotPoints), std::end(kDemoSlotPoints))}});
  for (u32 key : kDemoSlotPoints) {
    gaotool::Gao point;
    point.identity = 0x1000;
    point.name = "SlotPoint";
    files->push_back({key, gaotool::WriteGao(point)});
  }
  // One generated actor alive from the start: the soldier, which the owner
  // stands for (a spawner counts its own in when it makes them), so that
  // the list keeps its layouts up to date.
  for (const auto& r : aitool::ModelLayout(ACTORLIST_gst_Model, {{"b_RunUpdate", {1}}, {"i_LiveActors", {1}}}))
    layout.push_back(r);
  DemoAddModel(files, DemoRowKeys(MOD_gst_ActorListLinkTable), layout,
               {{0, RowKey(MOD_gst_ActorListLinkTable, 344)}}, kDemoActorListModel, kDemoActorListVars,
               kDemoActorListInstance,
               std::pair{RowKey(MOD_gst_ActorListLinkTable, 347), RowKey(MOD_gst_ActorListLinkTable, 348)});
  gaotool::Gao list;
  list.identity = 0x1000 | 0x2000 | 0x20 | 0x8000;
  list.name = "ActorList";
  list.aiKey = kDemoActorListInstance;
  files->push_back({kDemoActorList, gaotool::WriteGao(list)});
}

// ---------------------------------------------------------------------------
// The way point halfway between the soldier and the hero, and the owner,
// whose script sends the spawn notification once (id 2, type 550, the way
// point as its object, entry mode 3.0 in float 1, no home zone) and ends.

std::string VectorText(float x, float y, float z) {
  return "const float " + std::to_string(x) + "\nconst float " + std::to_string(y) + "\nconst float " +
         std::to_string(z) + "\nfunc 6000\n";
}

void OwnerFiles(Files* files) {
  float at[3];
  DemoSoldierPosition(at);
  // An area node of the navigation model: its fighting area around it.
  DemoAddModel(files, DemoRowKeys(MOD_gst_NavigationLinkTable),
               aitool::ModelLayout(NAVIGATION_gst_Model, {{"i_NavMode", {static_cast<u32>(NAVIGATION_C_CombatMode)}},
                                                          {"f_Radius", {aitool::FloatWord(kDemoWayPointRadius)}}}),
               {}, NAVIGATION_C_ModelKey, kDemoWayPointVars, kDemoWayPointInstance);
  gaotool::Gao point;
  point.identity = 0x1000 | 0x2000 | 0x20;
  point.aiKey = kDemoWayPointInstance;
  point.name = "SoldierWayPoint";
  point.matrix = gaotool::Matrix::Translation((at[0] + kDemoTarvekPosition[0]) / 2,
                                              (at[1] + kDemoTarvekPosition[1]) / 2, at[2]);
  files->push_back({kDemoSoldierWayPoint, gaotool::WriteGao(point)});

  const std::string source = "const int 2\nconst object " + std::to_string(kDemoSoldierOwner) + "\nconst object " +
                             std::to_string(kDemoSoldierWayPoint) + "\n" + VectorText(0, 0, 0) +
                             VectorText(0, 0, 0) +
                             "const float 3.0\nconst float 0.0\nconst int 550\nconst int 0\n"
                             "const object " + std::to_string(kDemoSoldier) + "\nkw 2054\nfunc 8056\nfunc 6024\nend\n";
  aitool::Function track;
  std::string error;
  aitool::Assemble(source, &track, &error);
  // The owner stands for the spawner that made the soldier: its variables
  // are a spawner's (the soldier asks it for its children and tells it of
  // its end), its script the one above.
  const aitool::Vars vars = DemoVars(aitool::ModelLayout(SPAWNER_gst_Model, {}), {{0, kDemoSoldierOwnerScript}});
  files->push_back({kDemoSoldierOwnerVars, aitool::VarsFile(vars)});
  files->push_back({kDemoSoldierOwnerScript, aitool::FunctionFile(track)});
  files->push_back({kDemoSoldierOwnerModel,
                    aitool::ModelFile({{kDemoSoldierOwnerVars, ".ova"}, {kDemoSoldierOwnerScript, ".ofc"}})});
  files->push_back({kDemoSoldierOwnerInstance, aitool::InstanceFile(kDemoSoldierOwnerModel, 0)});
  gaotool::Gao owner;
  owner.identity = 0x1000 | 0x2000 | 0x20 | 0x8000;
  owner.name = "SoldierOwner";
  owner.aiKey = kDemoSoldierOwnerInstance;
  files->push_back({kDemoSoldierOwner, gaotool::WriteGao(owner)});
}

}  // namespace

void DemoSoldierPosition(float out[3]) {
  out[0] = kDemoTarvekPosition[0] + kDemoSoldierDirection[0] * kDemoSoldierDistance;
  out[1] = kDemoTarvekPosition[1] + kDemoSoldierDirection[1] * kDemoSoldierDistance;
  out[2] = kDemoTarvekPosition[2];
}

std::vector<std::pair<u32, std::vector<u8>>> DemoHeroSearchFiles(u32 rootBone) {
  Files files;
  gaotool::Gao head;
  head.identity = 0x1000 | 0x400000;
  head.name = "TarvekHead";
  head.fatherKey = rootBone;
  head.local = gaotool::Matrix::Translation(0, 0, kDemoHeroHeadHeight);
  files.push_back({kDemoHeroHeadBone, gaotool::WriteGao(head)});
  files.push_back({kDemoHeroShape, anitool::ShapeFile({{0, 0, 0xFF}, {1, 1, 0xFF}})});
  coltool::Cob cob;
  cob.type = 2;  // a sphere, in the hero's own frame
  cob.geometry = {0.0f, 0.0f, kDemoHeroHeadHeight, kDemoHeroHeadRadius};
  files.push_back({kDemoHeroCob, coltool::WriteCob(cob)});
  files.push_back({kDemoHeroCobSet, coltool::WriteCobSet({kDemoHeroCob})});
  return files;
}

void DemoAddSoldierCopy(const DemoSoldierCopyKeys& k, u32 i, const float place[3], const float sight[3], u32 goal,
                        std::vector<u32>* objects, std::vector<std::pair<u32, std::vector<u8>>>* files,
                        u32 sender) {
  // Its reference point: a bone of channel 30 at the chest.
  DemoSkeletonFiles({"SoldierRoot", k.bone + i, 2.0f, kDemoSoldierGeometry, kDemoSoldierMaterial},
                    {"SoldierRefPoint", k.refBone + i, kDemoSoldierRefHeight}, k.skeleton + i, k.boneTable + i, files);
  files->push_back({k.instance + i, aitool::InstanceFile(kDemoSoldierModel, 0)});
  gaotool::Gao soldier;
  soldier.identity = 0x1000 | 0x2000 | 0x20 | 0x4 | 0x200 | 0x2 | 0x8000 | 0x10000;
  soldier.name = "SandSoldier";
  soldier.status = 0x80 | 0x00100000;  // in the broad phase, keeps its detection
  soldier.matrix = DemoSighted(sight, place);
  soldier.box = {-0.5f, -0.5f, 0, 0.5f, 0.5f, 2.0f};
  soldier.animKeys[1] = kDemoSoldierShape;
  soldier.animKeys[2] = k.skeleton + i;
  soldier.actionKit = kDemoSoldierKit;
  soldier.zoneSetKey = k.zones + i;
  files->push_back({k.zones + i, DemoOwnZoneSet(kDemoSoldierZones, 5)});
  soldier.aiKey = k.instance + i;
  objects->push_back(k.soldier + i);
  files->push_back({k.soldier + i, gaotool::WriteGao(soldier)});
  // Its owner, whose script sends it the spawn notification once and ends.
  const u32 owner = k.owner + i;
  const std::string source = "const int 2\nconst object " + std::to_string(sender ? sender : owner) +
                             "\nconst object " + std::to_string(goal) + "\n" + VectorText(0, 0, 0) +
                             VectorText(0, 0, 0) +
                             "const float 3.0\nconst float 0.0\nconst int 550\nconst int 0\nconst object " +
                             std::to_string(k.soldier + i) + "\nkw 2054\nfunc 8056\nfunc 6024\nend\n";
  aitool::Function track;
  std::string error;
  aitool::Assemble(source, &track, &error);
  aitool::Vars vars;
  vars.tracks[0] = k.ownerScript + 4 * i;
  files->push_back({k.ownerVars + 4 * i, aitool::VarsFile(vars)});
  files->push_back({k.ownerScript + 4 * i, aitool::FunctionFile(track)});
  files->push_back({k.ownerModel + 4 * i,
                    aitool::ModelFile({{k.ownerVars + 4 * i, ".ova"}, {k.ownerScript + 4 * i, ".ofc"}})});
  files->push_back({k.ownerInstance + 4 * i, aitool::InstanceFile(k.ownerModel + 4 * i, 0)});
  gaotool::Gao o;
  o.identity = 0x1000 | 0x2000 | 0x20 | 0x8000;
  o.name = "SoldierOwner";
  o.aiKey = k.ownerInstance + 4 * i;
  objects->push_back(owner);
  files->push_back({owner, gaotool::WriteGao(o)});
}

std::vector<std::pair<u32, std::vector<u8>>> DemoSoldierFiles() {
  Files files;
  ManagerFiles(&files);
  OwnerFiles(&files);
  SoldierFiles(&files);
  return files;
}

}  // namespace tools
