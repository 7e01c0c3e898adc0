#include "demo/demo_door.h"

#include <cstring>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "col/col_writer.h"
#include "demo/demo_builders.h"
#include "gao/gao_writer.h"
#include "models/mechanisms/io_door/io_door.h"
#include "models/mechanisms/io_pressure_plate/io_pressure_plate.h"

extern const MOD_tdst_LinkTable MOD_gst_PressurePlateLinkTable;
extern const MOD_tdst_LinkTable MOD_gst_DoorLinkTable;

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

constexpr u32 kBase = 0x1000, kBehaviour = 0x2000, kAI = 0x20, kMessages = 0x8000, kVisual = 0x4000,
              kDetection = 0x400;
constexpr u32 kInBroadPhase = 0x80;
constexpr u32 kDrawMask = 0x0D22557Fu & ~0x40u;  // lit, not prelit
// The two models' first functions.
constexpr u32 kPlateInit = 0x08001389u;
constexpr u32 kDoorSetup = 0x3200E618u, kDoorInit = 0x3200E619u;
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u8 kZoneBox = 1, kZoneQueried = 0x04;

void SetAt(std::vector<aitool::LayoutVar>* layout, u32 position, std::vector<u32> words) {
  for (aitool::LayoutVar& v : *layout)
    if (v.position == position) v.words = words;
}
std::vector<u32> Vector(float x, float y, float z) {
  return {aitool::FloatWord(x), aitool::FloatWord(y), aitool::FloatWord(z)};
}

// The plate: a slab on the floor below its origin, and zone 2, the box its
// model places and sizes above the origin.
void PlateFiles(Files* files) {
  const float floor = -kDemoPlateOriginHeight;
  const float slab[3] = {0.0f, 0.0f, floor + (kDemoPlateRise - 0.2f) / 2};
  const float slabHalf[3] = {kDemoPlateHalf[0], kDemoPlateHalf[1], (kDemoPlateRise + 0.2f) / 2};
  DemoBox look;
  look.Add(slab, slabHalf);
  DemoSolidMeshFiles(files, kDemoPlateTexel, kDemoPlateTexture, kDemoPlateMaterial, kDemoPlateGeometry,
                     kDemoPlateVertexBlock, look);

  coltool::ZoneList zones;
  zones.block = {0xFF00FFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // number 2 names zone 0
  zones.zones = {coltool::Zone{{kZoneQueried, kZoneBox, 0, 0}, "Plate",
                               coltool::ZoneBox({-0.75f, -0.75f, 0.0f}, {0.75f, 0.75f, 0.2939f})}};
  files->push_back({kDemoPlateZones, coltool::WriteZoneList(zones)});
  coltool::ZoneSet set;
  set.listKey = kDemoPlateZones;
  set.zones = 1;
  set.shared = 1;
  set.index = {0};
  set.first = -1;
  files->push_back({kDemoPlateZoneSet, coltool::WriteZoneSet(set)});

  // Active, its keys in the hub's table (press) and none at the release, no
  // owner key (a load starts the plate and the door afresh: a door restored
  // open would hang at the height of the view by the checkpoint); one target, the door, told at once; half a second to move.
  std::vector<aitool::LayoutVar> vars = aitool::ModelLayout(
      IOPLATE_gst_Model, {{"mi_Active", {1}},
                          {"mi_IOKey", {static_cast<u32>(kDemoPlateKey)}},
                          {"mi_ReleaseKey", {kNone}},
                          {"mk_owner", {kNone}},
                          {"mf_MoveDuration", {aitool::FloatWord(kDemoPlateMove)}}});
  SetAt(&vars, IOPLATE_C_Targets, {kDemoDoor});
  // Its init is the first function of its running track, which it turns
  // into the plate's run.
  DemoAddModel(files, DemoRowKeys(MOD_gst_PressurePlateLinkTable), vars, {{2, kPlateInit}}, kDemoPlateModel,
               kDemoPlateVars, kDemoPlateInstance);

  gaotool::Gao plate;
  plate.identity = kBase | kBehaviour | kAI | kMessages | kDetection | kVisual;
  plate.name = "PressurePlate";
  plate.matrix = gaotool::Matrix::Translation(kDemoPlatePosition[0], kDemoPlatePosition[1], kDemoPlatePosition[2]);
  plate.box = {-kDemoPlateHalf[0], -kDemoPlateHalf[1], floor - 0.2f, kDemoPlateHalf[0], kDemoPlateHalf[1], 0.3f};
  plate.zoneSetKey = kDemoPlateZoneSet;
  plate.aiKey = kDemoPlateInstance;
  plate.aiFlags = kKeptTrigger | kKeptMove;  // the recorder keeps it and its sinking
  plate.visual.graphicKey = kDemoPlateGeometry;
  plate.visual.materialKey = kDemoPlateMaterial;
  plate.visual.drawMask = kDrawMask;
  files->push_back({kDemoPlate, gaotool::WriteGao(plate)});
}

// The door: a panel standing on the floor that rises to open. It has no
// collision: the way past it stays free for the companion and the hero's
// other walks.
void DoorFiles(Files* files) {
  const float centre[3] = {0.0f, 0.0f, kDemoDoorHalf[2]};
  DemoBox look;
  look.Add(centre, kDemoDoorHalf);
  DemoSolidMeshFiles(files, kDemoDoorTexel, kDemoDoorTexture, kDemoDoorMaterial, kDemoDoorGeometry,
                     kDemoDoorVertexBlock, look);

  // Enabled, translating by a world offset; a second to open and to close,
  // two seconds open; the open time starts once the plate is free, and the
  // door asks its activator before closing. No sounds, no grid, no owner
  // key (see the plate's).
  std::vector<aitool::LayoutVar> vars = aitool::ModelLayout(
      IODOOR_gst_Model, {{"mi_Enabled", {1}},
                         {"mv_Translation", Vector(0.0f, 0.0f, kDemoDoorLift)},
                         {"mf_OpenDuration", {aitool::FloatWord(kDemoDoorOpenDuration)}},
                         {"mf_CloseDuration", {aitool::FloatWord(kDemoDoorCloseDuration)}},
                         {"mf_OpenTime", {aitool::FloatWord(kDemoDoorOpenTime)}},
                         {"mi_WaitForPlate", {1}},
                         {"mi_AskBeforeClosing", {1}},
                         {"mi_IOKey", {static_cast<u32>(kDemoDoorKey)}},
                         {"mk_owner", {kNone}},
                         {"mi_CloseStartHandle", {kNone}},
                         {"mi_ClosedSoundHandle", {kNone}},
                         {"mi_CloseMoveHandle", {kNone}},
                         {"mi_StopSoundHandle", {kNone}},
                         {"mi_OpenMoveHandle", {kNone}},
                         {"mi_OpenStartHandle", {kNone}}});
  DemoAddModel(files, DemoRowKeys(MOD_gst_DoorLinkTable), vars, {}, kDemoDoorModel, kDemoDoorVars,
               kDemoDoorInstance, {{kDoorSetup, kDoorInit}});

  gaotool::Gao door;
  door.identity = kBase | kBehaviour | kAI | kMessages | kVisual;
  door.name = "Door";
  door.status = kInBroadPhase;
  door.matrix = gaotool::Matrix::Translation(kDemoDoorPosition[0], kDemoDoorPosition[1], kDemoDoorPosition[2]);
  door.box = {-kDemoDoorHalf[0], -kDemoDoorHalf[1], 0.0f, kDemoDoorHalf[0], kDemoDoorHalf[1], 2 * kDemoDoorHalf[2]};
  door.aiKey = kDemoDoorInstance;
  door.aiFlags = kKeptTrigger | kKeptMove;  // the recorder keeps it and its rise
  door.visual.graphicKey = kDemoDoorGeometry;
  door.visual.materialKey = kDemoDoorMaterial;
  door.visual.drawMask = kDrawMask;
  files->push_back({kDemoDoor, gaotool::WriteGao(door)});
}

}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoDoorFiles() {
  Files files;
  PlateFiles(&files);
  DoorFiles(&files);
  return files;
}

}  // namespace tools
