#include "demo/demo_camera.h"

#include <map>
#include <string>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "demo/demo_builders.h"
#include "col/col_writer.h"
#include "demo/demo_tree.h"
#include "gao/gao_writer.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/camera/camera_zone/camera_zone.h"

extern const MOD_tdst_LinkTable MOD_gst_CameraLinkTable, MOD_gst_CameraManagerLinkTable, MOD_gst_CameraZoneLinkTable;

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;
using Initial = std::map<std::string, std::vector<u32>>;

constexpr u32 kBase = 0x1000, kBehaviour = 0x2000, kAI = 0x20, kMessages = 0x8000;
// Colliding and detection zones; in the broad phase, detecting.
constexpr u32 kZones = 0x200 | 0x400, kInBroadPhase = 0x80, kDetects = 0x00100000;
constexpr u8 kCollides = 0x01;
// The start reflexes: event 5 (every object's first), then event 4.

// The camera's behaviours that are the scripts' own (no compiled routine):
// a function file each, so that the camera's tracks can run them.
const std::vector<u32> kPlainCameraFunctions = {CAM_C_KeyEndLook};

u32 F(float f) { return aitool::FloatWord(f); }
std::vector<u32> Vec(float x, float y, float z) { return {F(x), F(y), F(z)}; }

// A compiled model's instance started by its two start reflexes, with
// extra function files under the plain keys.
void AddModel(Files* files, const MOD_tdst_LinkTable& rows, const MOD_tdst_Model& layout,
              const Initial& initial, u32 first, u32 second, const std::map<i32, u32>& tracks, u32 modelKey,
              u32 varsKey, u32 instanceKey, const std::vector<u32>& plain = {}) {
  std::vector<u32> keys = DemoRowKeys(rows);
  keys.insert(keys.end(), plain.begin(), plain.end());
  DemoAddModel(files, keys, aitool::ModelLayout(layout, initial), tracks, modelKey, varsKey, instanceKey,
               {{first, second}});
}

void AddObject(Files* files, u32 key, const char* name, u32 instance, const float* at, const float* half) {
  gaotool::Gao o;
  o.identity = kBase | kBehaviour | kMessages | kAI;
  o.name = name;
  o.aiKey = instance;
  if (at) o.matrix = gaotool::Matrix::Translation(at[0], at[1], at[2]);
  if (half) o.box = {-half[0], -half[1], -half[2], half[0], half[1], half[2]};
  files->push_back({key, gaotool::WriteGao(o)});
}

// The camera's own settings, those a zone may leave out: the field of view,
// the default offsets, turn rate and blend time, the detection size and its
// growth with the height shift, the ray slots' intervals, the combat
// defaults, the idle delay and the stick's orbit speed.
Initial CameraSettings() {
  Initial v = {{"mf_StartFov", {F(kDemoCameraFov)}},
               {"mf_TargetFov", {F(kDemoCameraFov)}},
               {"mf_BlendedFov", {F(kDemoCameraFov)}},
               {"mf_BlendRatio", {F(1.0f)}},
               {"mf_BlendRatioOut", {F(1.0f)}},
               {"mi_TimeFactorUnlocked", {1}},
               {"mi_Side", {static_cast<u32>(-1)}},
               {"mi_TargetKind", {static_cast<u32>(-1)}},
               {"mi_PadIndex", {0}},
               {"mi_IdleRecentre", {1}},
               {"mi_OrientFromTrajectory", {1}},
               {"mf_DefaultTurnRate", {F(2.0f)}},
               {"mf_DefaultBlendTime", {F(1.0f)}},
               {"mv_DefaultLookAtOffset", Vec(0.0f, 0.0f, 1.5f)},
               {"mv_DefaultCameraOffset", Vec(0.0f, 4.0f, 2.5f)},
               {"mf_CollisionSizeSetting", {F(kDemoMainCameraRadius)}},
               {"mf_ShiftSizeLow", {F(1.0f)}},
               {"mf_ShiftSizeHigh", {F(3.0f)}},
               {"mf_ShiftSizeMax", {F(0.6f)}},
               {"mf_IdleDelay", {F(5.0f)}},
               {"mf_OrbitStickSpeed", {F(1.0f)}},
               {"mv_Cur_TargetOffset", Vec(0.0f, 0.0f, 2.0f)},
               {"mf_Cur_Combat_TrajMin", {F(-4.0f)}},
               {"mf_Cur_Combat_TrajMax", {F(4.0f)}},
               {"mf_Cur_Combat_HeightNear", {F(3.0f)}},
               {"mf_Cur_Combat_HeightFar", {F(1.2f)}},
               {"mf_Cur_ZShiftExponent", {F(1.5f)}},
               {"mf_Cur_ZShiftOffset", {F(0.2f)}},
               {"mf_TrajDistance", {F((kDemoCameraTrajMin + kDemoCameraTrajMax) / 2.0f)}}};
  std::vector<u32> interval, wait;
  for (i32 i = 0; i < CAM_C_NbRaySlots; ++i) {
    interval.push_back(F(0.1f));
    wait.push_back(F(1.0f));
  }
  v["af_RaySlotInterval"] = interval;
  v["af_RaySlotMinCount"] = wait;
  return v;
}

// The zone: a free-camera zone (type 4) holding the hero by the bounding
// volumes (detection kind 0), registered with the manager; the trajectory
// distances and heights, the height shift, the follow speeds, the field of
// view and the blend acceleration.
Initial ZoneSettings() {
  return {{"mi_ZoneType", {static_cast<u32>(CAM_C_ZoneFreeCamera)}},
          {"mi_DetectionKind", {0}},
          {"mi_Registered", {1}},
          {"mi_Priority", {1}},
          {"mf_TrajMin", {F(kDemoCameraTrajMin)}},
          {"mf_TrajMax", {F(kDemoCameraTrajMax)}},
          {"mf_HeightNear", {F(kDemoCameraAimFar)}},
          {"mf_HeightFar", {F(kDemoCameraAimNear)}},
          {"mf_ZShiftOffset", {F(0.2f)}},
          {"mf_ZShiftExponent", {F(1.5f)}},
          {"mv_FreeFollowSpeeds", Vec(6.0f, 6.0f, 4.0f)},
          {"mv_RestFollowSpeeds", Vec(6.0f, 6.0f, 4.0f)},
          {"mv_MotionFollowSpeeds", Vec(6.0f, 6.0f, 4.0f)},
          {"mv_LookAtOffset", Vec(0.0f, 0.0f, 1.2f)},
          {"mf_FieldOfView", {F(kDemoCameraFov)}},
          {"mf_FieldOfViewSpeed", {F(0.5f)}},
          {"mf_BlendAcceleration", {F(5.0f)}},
          {"mf_BlendTime", {F(1.0f)}},
          {"mf_OrbitSpeed", {F(90.0f)}},
          {"mf_OrbitMin", {F(-30.0f)}},
          {"mf_OrbitMax", {F(60.0f)}},
          {"mi_DefaultRelation", {static_cast<u32>(CAM_C_RelationBlend)}}};
}

}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoCameraFiles() {
  Files files;
  // The camera: Init at the first start, Start (view 0, the listener) at the
  // second; the update on track 1, the hero's visibility and the field of
  // view on track 3 (its first run has the update take the zone from the
  // history; the zone arbitration then takes track 3 over whenever zones
  // offer themselves) and the common work after the behaviour, on track 4.
  AddModel(&files, MOD_gst_CameraLinkTable, CAM_gst_MainModel, CameraSettings(), CAM_C_KeyInit,
           CAM_C_KeyStart, {{1, CAM_C_KeyUpdate}, {3, CAM_C_KeyHeroVisibilityAndFov}, {4, CAM_C_KeyCommonUpdate}},
           kDemoMainCameraModel, kDemoMainCameraVars, kDemoMainCameraInstance, kPlainCameraFunctions);
  // Its collision sphere: zone 0, colliding, which the collision pass keeps
  // out of the walls and whose wall and floor reports the camera reads (the
  // camera sizes it by its own detection size).
  coltool::ZoneList zones;
  zones.block = {0xFFFFFF00u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // number 0 names zone 0
  zones.zones = {coltool::Zone{{kCollides, 2, 0, 0}, "Lens", coltool::ZoneSphere({0, 0, 0}, F(kDemoMainCameraRadius))}};
  files.push_back({kDemoMainCameraZones, coltool::WriteZoneList(zones)});
  files.push_back({kDemoMainCameraZoneSet, DemoOwnZoneSet(kDemoMainCameraZones, 1)});
  // Above and behind the hero, looking along his sight; its visual lends the
  // view's object the beam's material (its geometry has no triangles).
  gaotool::Gao camera;
  camera.identity = kBase | kBehaviour | kMessages | kAI | 0x4000 | kZones;
  camera.status = kInBroadPhase | kDetects;
  camera.zoneSetKey = kDemoMainCameraZoneSet;
  camera.name = "MainCamera";
  camera.aiKey = kDemoMainCameraInstance;
  camera.matrix = gaotool::Matrix::Translation(kDemoTarvekPosition[0], kDemoTarvekPosition[1] + 4.0f,
                                               kDemoTarvekPosition[2] + 2.5f);
  camera.visual.graphicKey = kDemoBeamGeometry;
  camera.visual.materialKey = kDemoBeamMaterial;
  camera.visual.drawMask = kDemoPropDrawMask;
  files.push_back({kDemoMainCamera, gaotool::WriteGao(camera)});

  // The zone: Init, then its registration; its first track run reads the
  // reference and goes on with the messages.
  AddModel(&files, MOD_gst_CameraZoneLinkTable, CAM_gst_ZoneModel, ZoneSettings(),
           CAM_C_KeyZoneInit, CAM_C_KeyZoneRegister, {{0, CAM_C_KeyZoneInitReference}}, CAM_C_ZoneModelKey,
           kDemoCameraZoneVars, kDemoCameraZoneInstance);
  AddObject(&files, kDemoCameraZone, "CameraZone", kDemoCameraZoneInstance, kDemoTarvekPosition, kDemoCameraZoneHalf);

  // The manager: Init, then Start; it asks for the zone state (1), tracks
  // the hero and names the camera.
  AddModel(&files, MOD_gst_CameraManagerLinkTable, CAM_gst_ManagerModel,
           {{"mi_RequestedState", {static_cast<u32>(CAM_C_StateZones)}},
            {"mi_SelectedZone", {static_cast<u32>(-1)}},
            {"mo_TrackedActor", {kDemoTarvek}},
            {"mo_Camera", {kDemoMainCamera}}},
           CAM_C_KeyManagerInit, CAM_C_KeyManagerStart, {}, kDemoCameraManagerModel, kDemoCameraManagerVars,
           kDemoCameraManagerInstance);
  AddObject(&files, kDemoCameraManager, "CameraManager", kDemoCameraManagerInstance, nullptr, nullptr);
  return files;
}

}  // namespace tools
