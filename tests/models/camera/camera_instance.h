// A main camera for the worlds of other models that call the camera's
// procedures: an instance of the camera model's variables (laid out by its
// layout), and one of the camera manager's, written into the world's bigfile
// by a fixture's AddFiles and loaded after it, for objects of the world that
// the camera's key (0xcc000403) and the manager's (0xb60024ed) are bound to.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "ai/interp/ai.h"
#include "bigfile/big_writer.h"
#include "models/camera/camera/camera.h"
#include "models/camera/camera_manager/camera_manager.h"

namespace camtest {

constexpr u32 kCameraKey = 0xcc000403u, kCameraManagerKey = 0xb60024edu;
constexpr u32 kCameraModel = 0x6E0000A1u, kCameraVars = 0x6E0000A2u, kCameraInstance = 0x6E0000A3u;
constexpr u32 kManagerModel = 0x6E0000A4u, kManagerVars = 0x6E0000A5u, kManagerInstance = 0x6E0000A6u;

inline void WriteCamera(bigtool::BigFileBuilder& b) {
  aitool::Vars vars;
  std::string error;
  EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(CAM_gst_MainModel, {}), &vars, &error)) << error;
  b.AddFile(kCameraVars, aitool::VarsFile(vars));
  b.AddFile(kCameraModel, aitool::ModelFile({{kCameraVars, ".ova"}}));
  b.AddFile(kCameraInstance, aitool::InstanceFile(kCameraModel, 0));
  aitool::Vars manager;
  EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(CAM_gst_ManagerModel, {}), &manager, &error)) << error;
  b.AddFile(kManagerVars, aitool::VarsFile(manager));
  b.AddFile(kManagerModel, aitool::ModelFile({{kManagerVars, ".ova"}}));
  b.AddFile(kManagerInstance, aitool::InstanceFile(kManagerModel, 0));
}

// The camera's instance, once the bigfile is open.
inline AI_tdst_Instance* LoadCamera() { return AI_LoadUniverseInstance(kCameraInstance); }
inline AI_tdst_Instance* LoadCameraManager() { return AI_LoadUniverseInstance(kManagerInstance); }

inline CAM_Main_tdst_Vars* CameraVars(OBJ_tdst_GameObject* camera) {
  return CAM_Main_Vars(camera->pst_Behaviour->pst_AIInstance.get());
}
inline CAM_Manager_tdst_Vars* ManagerVars(OBJ_tdst_GameObject* manager) {
  return CAM_Manager_Vars(manager->pst_Behaviour->pst_AIInstance.get());
}

}  // namespace camtest
