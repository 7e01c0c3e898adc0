#include "demo/demo_mech.h"

#include <array>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "col/col_writer.h"
#include "demo/demo_builders.h"
#include "demo/demo_camera.h"
#include "demo/demo_first_room.h"
#include "demo/demo_global.h"
#include "demo/demo_interface.h"
#include "demo/demo_lever.h"
#include "demo/demo_mech_parts.h"
#include "demo/demo_soldier.h"
#include "gao/gao_writer.h"
#include "models/managers/game_state/game_state.h"
#include "world/world_writer.h"

namespace tools {

namespace {

using namespace demobuild;

constexpr u32 kBase = 0x1000, kBehaviour = 0x2000, kAI = 0x20, kMessages = 0x8000, kCollision = 0x100,
              kVisual = 0x4000;
constexpr u32 kInBroadPhase = 0x80;

// Keys of the hall's and the passage's own files.
constexpr u32 kFloorCob = 0x72000011u, kFloorCobSet = 0x72000012u, kFloorTexture = 0x72000013u,
              kFloorMaterial = 0x72000014u, kFloorGeometry = 0x72000015u, kFloorBlock = 0x72000016u;
constexpr u32 kWallCob = 0x72000021u, kWallCobSet = 0x72000022u, kWallTexture = 0x72000023u, kWallMaterial = 0x72000024u, kWallGeometry = 0x72000025u,
              kWallBlock = 0x72000026u;
constexpr u32 kPassageInstance = 0x72000041u, kPassageModel = 0x72000042u, kPassageVars = 0x72000043u,
              kPassageTexture = 0x72000044u, kPassageMaterial = 0x72000045u, kPassageGeometry = 0x72000046u,
              kPassageBlock = 0x72000047u;
constexpr u32 kStartInstance = 0x72000051u, kStartModel = 0x72000052u, kStartVars = 0x72000053u;
constexpr u32 kFloorTexel = 0xFF8C8470u, kWallTexel = 0xFF6A645Cu, kPassageTexel = 0xFF30C8F0u;
constexpr float kWallThickness = 0.3f;

// A quad of two triangles wound counter-clockwise about its normal n (the
// way the collision tests a point against the edges), centred on c.
void CobQuad(coltool::Cob* cob, coltool::Element* element, Vec c, Vec n, Vec up, float halfRight, float halfUp) {
  const Vec r = Cross(n, up) * halfRight, u = up * halfUp;
  const u16 first = static_cast<u16>(cob->vertices.size());
  for (const Vec& v : {c + -r + -u, c + r + -u, c + r + u, c + -r + u}) cob->vertices.push_back({v.x, v.y, v.z});
  element->triangles.push_back({{first, static_cast<u16>(first + 2), static_cast<u16>(first + 1)}, {0xFFFF, 0xFFFF, 0xFFFF}});
  element->triangles.push_back({{first, static_cast<u16>(first + 3), static_cast<u16>(first + 2)}, {0xFFFF, 0xFFFF, 0xFFFF}});
  cob->faceNormals.push_back({n.x, n.y, n.z});
  cob->faceNormals.push_back({n.x, n.y, n.z});
}

// A solid part of the hall at the floor's centre: its collision objects and
// its look.
std::vector<u8> HallObject(const char* name, std::array<float, 6> box, u32 cobSet, u32 geometry, u32 material) {
  gaotool::Gao o;
  o.identity = kBase | kBehaviour | kCollision | kVisual;
  o.name = name;
  o.status = kInBroadPhase;
  const float* c = kDemoMechFloorCentre;
  o.matrix = gaotool::Matrix::Translation(c[0], c[1], c[2]);
  o.box = box;
  o.cobSetKey = cobSet;
  o.visual.graphicKey = geometry;
  o.visual.materialKey = material;
  o.visual.drawMask = kDemoPropDrawMask;
  return gaotool::WriteGao(o);
}

// The floor (its collision the top face, drawn as a quad) and the walls
// (their inner faces colliding, drawn as low slabs outside the edges).
void HallFiles(Files* files) {
  const float hx = kDemoMechFloorHalf[0], hy = kDemoMechFloorHalf[1], t = kWallThickness;
  const float top = kDemoMechWallHeight, drawn = kDemoMechWallDrawn;
  const Vec up{0, 0, 1};
  // The floor round the crumbling floor's gap: four rectangles (x0, x1,
  // y0, y1 in the floor's frame).
  const float* gc = kDemoMechGapCentre;
  const float* gh = kDemoMechGapHalf;
  const float cx = gc[0] - kDemoMechFloorCentre[0], cy = gc[1] - kDemoMechFloorCentre[1];
  const float rects[4][4] = {{-hx, cx - gh[0], -hy, hy},
                             {cx + gh[0], hx, -hy, hy},
                             {cx - gh[0], cx + gh[0], cy + gh[1], hy},
                             {cx - gh[0], cx + gh[0], -hy, cy - gh[1]}};
  coltool::Cob floorCob;
  floorCob.type = 5;
  coltool::Element floorElement;
  Mesh floor;
  for (const auto& r : rects) {
    const Vec centre{(r[0] + r[1]) / 2, (r[2] + r[3]) / 2, 0};
    const float halfX = (r[1] - r[0]) / 2, halfY = (r[3] - r[2]) / 2;
    CobQuad(&floorCob, &floorElement, centre, up, {0, 1, 0}, halfX, halfY);
    floor.Quad(centre, up, {0, 1, 0}, halfX, halfY, 8.0f * halfY / hy);
  }
  floorCob.elements = {floorElement};
  files->push_back({kFloorCob, coltool::WriteCob(floorCob)});
  files->push_back({kFloorCobSet, coltool::WriteCobSet({kFloorCob})});
  DemoSolidLook(files, kFloorTexel, kFloorTexture, kFloorMaterial);
  MeshFiles(files, kFloorGeometry, kFloorBlock, floor);
  const float* c = kDemoMechFloorCentre;
  files->push_back({kDemoMechFloor, HallObject("MechFloor", {-hx, -hy, -0.1f, hx, hy, 0.1f}, kFloorCobSet,
                                               kFloorGeometry, kFloorMaterial)});

  coltool::Cob wallCob;
  wallCob.type = 5;
  coltool::Element wallElement;
  // Far, near and the two sides, each facing the middle.
  CobQuad(&wallCob, &wallElement, {0, -hy, top / 2}, {0, 1, 0}, up, hx, top / 2);
  CobQuad(&wallCob, &wallElement, {0, hy, top / 2}, {0, -1, 0}, up, hx, top / 2);
  CobQuad(&wallCob, &wallElement, {-hx, 0, top / 2}, {1, 0, 0}, up, hy, top / 2);
  CobQuad(&wallCob, &wallElement, {hx, 0, top / 2}, {-1, 0, 0}, up, hy, top / 2);
  wallCob.elements = {wallElement};
  files->push_back({kWallCob, coltool::WriteCob(wallCob)});
  files->push_back({kWallCobSet, coltool::WriteCobSet({kWallCob})});
  DemoSolidLook(files, kWallTexel, kWallTexture, kWallMaterial);
  Mesh walls;
  walls.Cuboid({0, -hy - t / 2, drawn / 2}, {hx + t, t / 2, drawn / 2});
  walls.Cuboid({0, hy + t / 2, drawn / 4}, {hx + t, t / 2, drawn / 4});
  for (float side : {-1.0f, 1.0f}) walls.Cuboid({side * (hx + t / 2), 0, drawn / 2}, {t / 2, hy, drawn / 2});
  MeshFiles(files, kWallGeometry, kWallBlock, walls);
  files->push_back({kDemoMechWalls, HallObject("MechWalls", {-hx - t, -hy - t, 0, hx + t, hy + t, top}, kWallCobSet,
                                               kWallGeometry, kWallMaterial)});

  // The light: the first room's sun.
  gaotool::Gao light;
  light.identity = kBase | kBehaviour | 0x10;
  light.name = "MechSun";
  light.lightKey = kDemoLightGro;
  light.matrix = Facing(-Vec{kDemoLightDirection[0], kDemoLightDirection[1], kDemoLightDirection[2]}, c);
  files->push_back({kDemoMechLight, gaotool::WriteGao(light)});
}

// The start point: enabled, for actor slot 0 (the hero), facing -Y.
void StartFiles(Files* files) {
  const std::vector<aitool::LayoutVar> layout =
      aitool::ModelLayout(IO_gst_ActorStartPointModel, {{"mi_Enabled", {1}}, {"mi_ActorSlot", {0}}});
  DemoAddModel(files, {GAMESTATE_C_KeyStartPointInit}, layout, {}, kStartModel, kStartVars, kStartInstance,
               {{GAMESTATE_C_KeyStartPointInit, 0}});
  gaotool::Gao o;
  o.identity = kBase | kBehaviour | kAI | kMessages;
  o.name = "MechStart";
  const float sight[3] = {0.0f, -1.0f, 0.0f};
  o.matrix = DemoSighted(sight, kDemoMechStartAt);
  o.aiKey = kStartInstance;
  files->push_back({kDemoMechStart, gaotool::WriteGao(o)});
}

// The passage: a map-change zone, active from the start, to the
// mechanisms world's list with no entry (its start point places the hero),
// drawn as a thin glowing pad filling its box's foot.
void PassageFiles(Files* files) {
  const std::vector<aitool::LayoutVar> layout = aitool::ModelLayout(
      IO_gst_MapChangeZoneModel, {{"mi_Active", {1}}, {"mi_Map", {kDemoMechList}}, {"mi_Entry", {0xFFFFFFFFu}}});
  DemoAddModel(files,
               {GAMESTATE_C_KeyZoneMessages, GAMESTATE_C_KeyZoneWatch, GAMESTATE_C_KeyZoneInit}, layout, {},
               kPassageModel, kPassageVars, kPassageInstance, {{GAMESTATE_C_KeyZoneInit, 0}});
  DemoSolidLook(files, kPassageTexel, kPassageTexture, kPassageMaterial);
  const float* h = kDemoMechPassageHalf;
  Mesh pad;
  pad.Cuboid({0, 0, 0.02f}, {h[0], h[1], 0.02f});
  MeshFiles(files, kPassageGeometry, kPassageBlock, pad);
  gaotool::Gao o;
  o.identity = kBase | kBehaviour | kAI | kMessages | kVisual;
  o.name = "MechPassage";
  const float* at = kDemoMechPassageAt;
  o.matrix = gaotool::Matrix::Translation(at[0], at[1], at[2]);
  o.box = {-h[0], -h[1], -0.5f, h[0], h[1], 2 * h[2]};
  o.aiKey = kPassageInstance;
  o.visual.graphicKey = kPassageGeometry;
  o.visual.materialKey = kPassageMaterial;
  o.visual.drawMask = kDemoPropDrawMask;
  files->push_back({kDemoMechPassage, gaotool::WriteGao(o)});
}

}  // namespace

void AddDemoMech(bigtool::BigFileBuilder& b) {
  b.AddFile(kDemoMechList, worldtool::WorldList({worldtool::World(kDemoMechWorld)}));
  // The game-wide objects every played world holds (their files are the
  // first room's), then the hall and its mechanisms.
  std::vector<u32> objects(std::begin(kDemoSoldierManagers), std::end(kDemoSoldierManagers));
  objects.insert(objects.end(), {kDemoGlobal, kDemoTarvek, kDemoMechStart, kDemoMechFloor, kDemoMechWalls,
                                 kDemoMechLight});
  // The view: the first room's eye in the fixed view, else the game's camera.
  if (DemoFixedView())
    objects.push_back(kDemoCamera);
  else
    objects.insert(objects.end(), std::begin(kDemoCameraObjects), std::end(kDemoCameraObjects));
  // The first room's lever, its trigger and beacon, and the hub the
  // mechanisms register with.
  objects.insert(objects.end(), {kDemoInterface, kDemoHud});
  objects.insert(objects.end(), std::begin(kDemoLeverObjects), std::end(kDemoLeverObjects));
  Files files;
  HallFiles(&files);
  StartFiles(&files);
  PassageFiles(&files);
  AddDemoMechParts(&files, &objects);
  worldtool::WowFile w;
  w.objectCount = static_cast<u32>(objects.size());
  w.name = "Mechanisms";
  w.objectListKey = kDemoMechWorldObjects;
  w.textKey = kDemoTextList;
  b.AddFile(kDemoMechWorld, worldtool::Wow(w));
  b.AddFile(kDemoMechWorldObjects, worldtool::KeyList(objects));
  // A function file shared by two instances of one model goes in once.
  std::set<u32> added;
  for (auto& [key, bytes] : files)
    if (added.insert(key).second) b.AddFile(key, std::move(bytes));
}

}  // namespace tools
