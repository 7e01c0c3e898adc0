// A world for the combat camera: the camera's frame world with the camera
// in combat around the tracked actor at the origin (the combat defaults in
// use, one target, the hero's combat flag up), a hero that plays actions,
// an opponent in the hero's variable 860, game time that the frames move
// on, and a view 0 whose points project.
#pragma once
#include <cmath>
#include <string>

#include "ai/library/ai_cam.h"
#include "models/camera/camera_frame_world.h"
#include "engine/ani/ani.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "models/managers/global/global.h"

namespace camcombat {

using camframe::Strings;
using camframe::V;

constexpr u32 kHeroStateAt = 1204, kHeroModeAt = 1208, kHeroCombatAt = 108, kHeroOpponentAt = 860;
constexpr u32 kGsForceKind3At = 20, kGsForceMovesAt = 300;

class CameraCombatWorld : public camframe::CameraFrameWorld {
 protected:
  void SetUp() override {
    CameraFrameWorld::SetUp();
    OBJ_gpst_MainActor = actor_;
    Move(actor_, {0, 0, 0});
    Move(camera_, {0, 9, 2});
    Z(0)->mi_ZoneType = CAM_C_ZoneFreeCamera;
    Z(0)->mf_TrajMin = -2.0f;
    Z(0)->mf_TrajMax = 4.2f;
    Z(0)->mf_FieldOfView = 1.0f;
    C()->mo_CurrentZone.Set(zones_[0]);
    C()->mi_CurrentMode = C()->mi_RequestedMode = CAM_C_ModeZone;
    C()->mi_FreeReset = 0;
    C()->mf_Cur_Combat_TrajMin = -4.0f;
    C()->mf_Cur_Combat_TrajMax = 4.0f;
    C()->mf_Cur_ZShiftExponent = 1.5f;
    C()->mf_Cur_ZShiftOffset = 0.2f;
    C()->mf_Cur_Combat_HeightFar = 1.2f;
    C()->mf_Cur_Combat_HeightNear = 3.0f;
    C()->mv_Cur_TargetOffset = V{0, 0, 2};
    C()->mf_TrajDistance = 1.0f;
    C()->mf_AimDistance = 9.0f;
    C()->mv_DesiredPosition = V{0, 9, 2};
    C()->mv_BlendTarget = V{0, 9, 2};
    C()->mv_HeroPoint = V{0, 0, 0};
    C()->mf_OrbitStickSpeed = 1.0f;
    C()->mi_Side = -1;
    C()->mi_LastSide = -1;
    C()->mi_TimeFactorUnlocked = 1;
    AI_EvalFunc_CAMSetFieldOfView_C(0, 1.0f);
    target_ = Loose();
    PlaceBox(target_, {0, -3, 0}, 0.5f);
    C()->mo_Targets[0].Set(target_);
    C()->mi_TargetCount = 1;
    HeroVar(kHeroCombatAt, 1);
    opponent_ = Loose();
    PlaceBox(opponent_, {3, 0, 0}, 0.5f);
    MOD_SetInt(OtherVars(heroObject_), kHeroOpponentAt, static_cast<i32>(plat::PtrToWord(opponent_)));
    GiveAnim(heroObject_);
    ENG_gf_GameTime = 1.0f;
    frames_ = 0;
    InstanceOf(camera_)->apst_Tracks[2] = Function(CAM_C_KeyCombat);
  }
  void TearDown() override {
    if (projecting_) World()->dst_View[0].pst_DisplayData = savedDisplay_;
    if (GDI_gpst_CurrentDisplayData == &display_) GDI_gpst_CurrentDisplayData = savedCurrent_;
    OBJ_gpst_MainActor = nullptr;
    CameraFrameWorld::TearDown();
  }

  static void GiveAnim(OBJ_tdst_GameObject* o) {
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
  }
  void HeroAction(i32 action) { OBJ_pst_GetAnim(heroObject_)->uw_CurrentAction = static_cast<u16>(action); }
  void HeroVar(u32 at, i32 value) { MOD_SetInt(OtherVars(heroObject_), at, value); }
  void GameState(u32 at, i32 value) { MOD_SetInt(OtherVars(gameState_), at, value); }
  i32 GameStateInt(u32 at) { return MOD_GetInt(OtherVars(gameState_), at); }
  void CameraStick(V s) { SetStick(offsetof(Global_tdst_Vars, mv_Stick2), 0, s); }

  // One frame of the combat behaviour on track 2; game time moves on by
  // the frame time first.
  void Frame() {
    ++frames_;
    ENG_gf_GameTime = 1.0f + 0.1f * static_cast<float>(frames_);
    RunOn(camera_, 2, CAM_Main_Combat);
  }
  i32 Called(const std::string& name) { return static_cast<i32>(calls_.Named(name).size()); }

  // View 0 gets a camera of its own at the origin, looking along -y, so
  // that points project: (0, -10, 0) in the middle, x = 20 off the left.
  void ProjectingView() {
    if (World()->ul_NbViews == 0) WOR_View_Add(World());
    display_.l_Width = 640;
    display_.l_Height = 480;
    display_.st_ViewSettings = {0, 1.0f, 0.75f, 0};
    CAM_tdst_Camera& cam = display_.st_Camera;
    CAM_Init(&cam);
    cam.f_FieldOfVision = 1.5707964f;
    cam.f_FocalX = cam.f_FocalY = 320.0f;
    cam.f_CenterX = 320.0f;
    cam.f_CenterY = 240.0f;
    cam.f_ViewportWidth = 640.0f;
    cam.f_ViewportHeight = 480.0f;
    WOR_tdst_View* view = &World()->dst_View[0];
    savedDisplay_ = view->pst_DisplayData;
    savedCurrent_ = GDI_gpst_CurrentDisplayData;
    view->pst_DisplayData = &display_;
    MATH_SetIdentityMatrix(&view->st_CameraMatrix);
    CAM_SetObjectMatrix(&cam, &view->st_CameraMatrix);
    CAM_ComputeViewMatrix(&cam);
    projecting_ = true;
  }
  static V Projected(V p) {
    V out{0, 0, 0};
    AI_EvalFunc_CAMProjectPoint_C(0, &p, &out);
    return out;
  }

  OBJ_tdst_GameObject* target_ = nullptr;
  OBJ_tdst_GameObject* opponent_ = nullptr;
  GDI_tdst_DisplayData display_{};
  GDI_tdst_DisplayData* savedDisplay_ = nullptr;
  GDI_tdst_DisplayData* savedCurrent_ = nullptr;
  bool projecting_ = false;
  i32 frames_ = 0;
};

}  // namespace camcombat
