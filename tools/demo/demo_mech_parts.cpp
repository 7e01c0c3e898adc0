#include "demo/demo_mech_parts.h"

#include <cstring>
#include <map>
#include <string>

#include "ai/ai_layout.h"
#include "demo/demo_first_room.h"
#include "gao/gao_writer.h"
#include "models/mechanisms/io_hurt_zone/io_hurt_zone.h"

extern const MOD_tdst_LinkTable MOD_gst_HurtZoneLinkTable;

namespace tools {

namespace {

using namespace demobuild;
using Initial = std::map<std::string, std::vector<u32>>;

constexpr u32 kBase = 0x1000, kBehaviour = 0x2000, kAI = 0x20, kMessages = 0x8000, kVisual = 0x4000;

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
};

void AddPart(DemoFileList* files, std::vector<u32>* objects, const Part& p) {
  const DemoMechKeys& k = p.keys;
  DemoAddModel(files, p.rows, aitool::ModelLayout(p.model, p.initial), {}, k.model, k.vars, k.instance, p.starts);
  DemoSolidLook(files, p.colour, k.texture, k.material);
  Mesh look;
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
  o.visual.graphicKey = k.geometry;
  o.visual.materialKey = k.material;
  o.visual.drawMask = kDemoPropDrawMask;
  files->push_back({k.object, gaotool::WriteGao(o)});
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
}

}  // namespace tools
