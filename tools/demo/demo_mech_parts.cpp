#include "demo/demo_mech_parts.h"

#include <cstring>
#include <map>
#include <string>

#include "ai/ai_layout.h"
#include "col/col_writer.h"
#include "demo/demo_first_room.h"
#include "gao/gao_writer.h"
#include "demo/demo_mech.h"
#include "models/mechanisms/io_crumbling_floor/io_crumbling_floor.h"
#include "models/mechanisms/io_hurt_zone/io_hurt_zone.h"
#include "models/mechanisms/io_power_source/io_power_source.h"

extern const MOD_tdst_LinkTable MOD_gst_HurtZoneLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_CrumblingFloorLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_PowerSourceLinkTable;

namespace tools {

namespace {

using namespace demobuild;
using Initial = std::map<std::string, std::vector<u32>>;

constexpr u32 kBase = 0x1000, kBehaviour = 0x2000, kAI = 0x20, kMessages = 0x8000, kVisual = 0x4000,
              kCollision = 0x100;
constexpr u32 kInBroadPhase = 0x80;
// The crumbling floor's set-up (its first link row).
constexpr u32 kCrumbleInit = 0x080013E7u;

u32 Word(float f) {
  u32 w;
  std::memcpy(&w, &f, 4);
  return w;
}

// One mechanism: its model's instance (the link rows' function files, the
// variables from the model's layout and the start reflexes), and its object
// at a place, its bounding box of half extents `half` over its origin (from
// `below` under it), drawn as a box of one colour.
struct Part {
  const DemoMechKeys& keys;
  const char* name;
  const MOD_tdst_Model& model;
  std::vector<u32> rows;
  Initial initial;
  std::pair<u32, u32> starts;
  const float* at;
  const float* half;
  u32 colour;
  float below = 0.0f;
  float drawnHeight = 0.0f;  // a slab this high on the floor; 0 draws the whole box
  std::map<i32, u32> tracks = {};
  // Solid: the drawn box collides (its four sides and its top), with these
  // line events.
  bool solid = false;
  std::vector<coltool::LineEvent> lineEvents = {};
};

void AddPart(DemoFileList* files, std::vector<u32>* objects, const Part& p) {
  const DemoMechKeys& k = p.keys;
  DemoAddModel(files, p.rows, aitool::ModelLayout(p.model, p.initial), p.tracks, k.model, k.vars, k.instance,
               p.starts);
  DemoSolidLook(files, p.colour, k.texture, k.material);
  Mesh look;
  if (p.solid) {
    const float* h = p.half;
    coltool::Cob cob = BoxCob({-h[0], -h[1], -p.below}, {h[0], h[1], 2 * h[2] - p.below});
    cob.lineEvents = coltool::WriteLineEvents(p.lineEvents);
    files->push_back({k.cob, coltool::WriteCob(cob)});
    files->push_back({k.cobSet, coltool::WriteCobSet({k.cob})});
  }
  if (p.drawnHeight > 0.0f)
    look.Cuboid({0, 0, p.drawnHeight / 2}, {p.half[0], p.half[1], p.drawnHeight / 2});
  else
    look.Cuboid({0, 0, p.half[2] - p.below}, {p.half[0], p.half[1], p.half[2]});
  MeshFiles(files, k.geometry, k.block, look);
  gaotool::Gao o;
  o.identity = kBase | kBehaviour | kAI | kMessages | kVisual;
  o.name = p.name;
  o.matrix = gaotool::Matrix::Translation(p.at[0], p.at[1], p.at[2]);
  o.box = {-p.half[0], -p.half[1], -p.below, p.half[0], p.half[1], 2 * p.half[2] - p.below};
  o.aiKey = k.instance;
  if (p.solid) {
    o.identity |= kCollision;
    o.status = kInBroadPhase;
    o.cobSetKey = k.cobSet;
  }
  o.visual.graphicKey = k.geometry;
  o.visual.materialKey = k.material;
  o.visual.drawMask = kDemoPropDrawMask;
  files->push_back({k.object, gaotool::WriteGao(o)});
  objects->push_back(k.object);
}

// The crumbling floor: its tiles bridging the gap, each a group of one
// piece (a solid tile whose origin is its top's middle, whose bounding box
// reaches above it where the hero stands), and the controller holding them.
void CrumblingFloor(DemoFileList* files, std::vector<u32>* objects) {
  const DemoMechKeys& k = kDemoMechCrumbleKeys;
  const float t = kDemoMechTileHalf, depth = kDemoMechTileDepth;
  // Only the top collides: the hero stands on it.
  coltool::Cob cob;
  cob.type = 5;
  cob.vertices = {{-t, -t, 0}, {t, -t, 0}, {t, t, 0}, {-t, t, 0}};
  cob.faceNormals = {{0, 0, 1}, {0, 0, 1}};
  coltool::Element element;
  element.triangles = {{{0, 1, 2}, {0xFFFF, 0xFFFF, 0xFFFF}}, {{0, 2, 3}, {0xFFFF, 0xFFFF, 0xFFFF}}};
  cob.elements = {element};
  files->push_back({k.cob, coltool::WriteCob(cob)});
  files->push_back({k.cobSet, coltool::WriteCobSet({k.cob})});
  DemoSolidLook(files, 0xFFB08850u, k.texture, k.material);
  Mesh tile;
  tile.Cuboid({0, 0, -depth / 2}, {t - 0.02f, t - 0.02f, depth / 2});
  MeshFiles(files, k.geometry, k.block, tile);
  std::vector<u32> pieces;
  for (u32 g = 0; g < kDemoMechTiles; ++g) {
    const u32 key = kDemoMechTileFirst + g;
    gaotool::Gao o;
    // base object, behaviour part, collision objects, visual, initial place
    o.identity = kBase | kBehaviour | kCollision | kVisual | 0x10000;
    o.name = "MechTile";
    o.status = kInBroadPhase;
    const float y = kDemoMechGapCentre[1] + kDemoMechGapHalf[1] - t - 2 * t * static_cast<float>(g);
    o.matrix = gaotool::Matrix::Translation(kDemoMechGapCentre[0], y, kDemoMechFloorCentre[2]);
    o.box = {-t, -t, -depth, t, t, kDemoMechTileReach};
    o.cobSetKey = k.cobSet;
    o.visual.graphicKey = k.geometry;
    o.visual.materialKey = k.material;
    o.visual.drawMask = kDemoPropDrawMask;
    files->push_back({key, gaotool::WriteGao(o)});
    objects->push_back(key);
    pieces.push_back(key);
  }
  // Group g's piece 0 is tile g: element (0, g) of the [25][10] array.
  std::vector<u32> words(IOCRUMBLE_C_NbGroups * IOCRUMBLE_C_NbPieces, 0);
  for (u32 g = 0; g < kDemoMechTiles; ++g) words[g * IOCRUMBLE_C_NbPieces] = pieces[g];
  std::vector<aitool::LayoutVar> layout =
      aitool::ModelLayout(IOCRUMBLE_gst_Model, {{"mi_Active", {1}},
                                                {"mf_CrumbleDelay", {Word(kDemoMechCrumbleDelay)}},
                                                {"mf_FallSpeed", {Word(1.0f)}},
                                                {"mf_RayHeight", {Word(-(depth + 0.05f))}},
                                                {"mf_FallDepth", {Word(5.0f)}},
                                                {"mi_HideWhenLanded", {1}},
                                                {"mk_owner", {0xFFFFFFFFu}}});
  // The tiles hold still until they fall (no shake).
  const std::vector<u32> noShake(kDemoMechTiles, 1);
  for (aitool::LayoutVar& v : layout) {
    if (v.position == IOCRUMBLE_C_Pieces) v.words = words;
    if (v.position == IOCRUMBLE_C_NoShake) v.words = noShake;
  }
  // The set-up on track 2 (it goes on to the run there, the messages on
  // track 0).
  DemoAddModel(files, DemoRowKeys(MOD_gst_CrumblingFloorLinkTable), layout, {{2, kCrumbleInit}}, k.model,
               k.vars, k.instance);
  gaotool::Gao c;
  c.identity = kBase | kBehaviour | kAI | kMessages;
  c.name = "MechCrumblingFloor";
  c.matrix = gaotool::Matrix::Translation(kDemoMechGapCentre[0], kDemoMechGapCentre[1], kDemoMechFloorCentre[2]);
  c.aiKey = k.instance;
  files->push_back({k.object, gaotool::WriteGao(c)});
  objects->push_back(k.object);
}

}  // namespace

void AddDemoMechParts(DemoFileList* files, std::vector<u32>* objects) {
  // The hurt zone: a red patch of floor that hits every registered actor
  // standing in it once a second, for kDemoMechHurtAmount.
  AddPart(files, objects,
          {kDemoMechHurtKeys, "MechHurtZone", IOHURT_gst_Model, DemoRowKeys(MOD_gst_HurtZoneLinkTable),
           Initial{{"mi_IsOn", {1}},
                   {"mf_HitAmount", {Word(kDemoMechHurtAmount)}},
                   {"mf_Period", {Word(kDemoMechHurtPeriod)}},
                   {"mi_HitKind", {2}},
                   {"mi_CellsX", {1}},
                   {"mi_CellsY", {1}},
                   {"mk_owner", {0xFFFFFFFFu}}},
           {0x3200249Au, 0x3200249Bu}, kDemoMechHurtAt, kDemoMechHurtHalf, 0xFFC02020u, 0.1f, 0.04f});

  // The power source: an endless one (kind 1), a green pedestal whose front
  // (+Y) carries the healing source segment at waist height, its direction
  // toward the hero standing before it. Set up on the start reflexes; its
  // restore (which registers it with the hub and starts its listening) on
  // track 0.
  coltool::LineEvent heal;
  heal.type = 1;
  heal.flags = kDemoMechHealingSegment;
  const float* ph = kDemoMechPowerHalf;
  heal.a = {-ph[0], ph[1], kDemoMechPowerSegmentHeight};
  heal.b = {ph[0], ph[1], kDemoMechPowerSegmentHeight};
  heal.direction = {0, 1, 0};
  heal.radius = 0.1f;
  Part power{kDemoMechPowerKeys, "MechPowerSource", IOPOWER_gst_Model, DemoRowKeys(MOD_gst_PowerSourceLinkTable),
             Initial{{"mi_Kind", {1}},
                     {"mk_owner", {0xFFFFFFFFu}},
                     {"mf_PulseTime", {Word(0.5f)}},
                     {"mf_HoverDivisor", {Word(2.0f)}}},
             {IOPOWER_C_InitKey, IOPOWER_C_SetupKey}, kDemoMechPowerAt, ph, 0xFF30D060u};
  power.tracks = {{0, IOPOWER_C_RestoreKey}};
  power.solid = true;
  power.lineEvents = {heal};
  AddPart(files, objects, power);

  CrumblingFloor(files, objects);
}

}  // namespace tools
