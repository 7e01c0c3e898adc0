// The camera's shared table of resolved references and its small helpers.
#include "models/camera/camera/camera_shared.h"

#include "ai/library/ai_act.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/managers/global/global.h"

namespace camshared {

namespace {
constexpr u32 kHeroKey = 0xcc000431u, kGameStateKey = 0xcc00008eu, kGlobalKey = 0x4e000254u,
              kEnemyListKey = 0x080003b6u, kHeroModelKey = 0xcc000230u, kInterfaceKey = 0x0e0001f6u;
}  // namespace

void Refs::Resolve() {
  // Without this gate every use of the table would look up all the keys again.
  if (!stamp.MustResolve()) return;
  hero = MOD_ResolveObject(kHeroKey);
  gameState = MOD_ResolveObject(kGameStateKey);
  global = MOD_ResolveObject(kGlobalKey);
  manager = MOD_ResolveObject(CAM_C_ManagerKey);
  enemyList = MOD_ResolveObject(kEnemyListKey);
  interface = MOD_ResolveObject(kInterfaceKey);
  zoneArbitration = MOD_ResolveFunction(CAM_C_KeyZoneArbitration);
  shot = MOD_ResolveFunction(CAM_C_KeyShot);
  combat = MOD_ResolveFunction(CAM_C_KeyCombat);
  zoneStandard = MOD_ResolveFunction(CAM_C_KeyZoneStandard);
  freeCamera = MOD_ResolveFunction(CAM_C_KeyFreeCamera);
  event = MOD_ResolveFunction(CAM_C_KeyEvent);
  endLook = MOD_ResolveFunction(CAM_C_KeyEndLook);
  scriptedHold = MOD_ResolveFunction(CAM_C_KeyScriptedHold);
  freeDebug = MOD_ResolveFunction(CAM_C_KeyFreeDebugCamera);
  followNoZone = MOD_ResolveFunction(CAM_C_KeyFollowNoZone);
  cutToZone = MOD_ResolveFunction(CAM_C_KeyCutToZone);
  heroModel = MOD_ResolveModel(kHeroModelKey);
  zoneModel = MOD_ResolveModel(CAM_C_ZoneModelKey);
}

// Every call passes through Resolve, so take references through this function at the time of use;
// a copy kept elsewhere would miss a refresh.
Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

// A null object gives the origin, which a caller cannot tell from an object standing there.
V PositionOf(OBJ_tdst_GameObject* o) {
  V p = kNull;
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// A null object gives the zero vector, which IsNull can detect before the sight is used as a
// direction.
V SightOf(OBJ_tdst_GameObject* o) {
  V s = kNull;
  if (o) AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}

V TurnAboutUp(V v, float angle) {
  V axis = kUp, out;
  AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
  return out;
}

float RealDt(OBJ_tdst_GameObject* camera) {
  float dt = 0.0f;
  CAM_Main_GetRealDeltaTime(camera, &dt);
  return dt;
}

float ZShift(OBJ_tdst_GameObject* camera, i32 source) {
  float z = 0.0f;
  fnf_ComputeZShift(camera, &z, source);
  return z;
}

// The value starts at 0, so a read that writes nothing gives 0.
i32 IntOf(u32 object, u32 at) {
  i32 value = 0;
  MOD_ReadOtherVar(object, at, &value, 4);
  return value;
}

V Stick(u32 at, i32 pad) {
  V s = kNull;
  // The sticks lie 4 bytes past the given offset, 12 bytes (three floats) per pad: pad 0 is read
  // at +4, pad 1 at +16. The range check comes first because a negative pad would wrap in the
  // unsigned offset.
  if (pad >= 0 && pad < GLOBAL_C_Pads) MOD_ReadOtherVar(R().global, at + 4 + 12 * static_cast<u32>(pad), &s, 12);
  return s;
}

// Without a manager the state is 0, the same as a requested state of 0.
i32 RequestedState() {
  i32 state = 0;
  if (OBJ_tdst_GameObject* manager = MOD_Object(R().manager)) CAM_Manager_GetRequestedState(manager, &state);
  return state;
}

// A null function counts as not running and the track is not asked.
bool RunsOnTrack2(AI_tdst_Function* f) { return f && AI_EvalFunc_AITrackIs_C(2, f) != 0; }

i32 HeroAction() {
  OBJ_tdst_GameObject* hero = MOD_Object(R().hero);
  return hero ? AI_EvalFunc_ACTGetAction_C(hero) : 0;
}

V Projected(V point) {
  V out = kNull;
  AI_EvalFunc_CAMProjectPoint_C(0, &point, &out);
  return out;
}

V LocalAxis(OBJ_tdst_GameObject* o, V axis) {
  V out = kNull;
  AI_EvalFunc_MATHLocalToGlobal_C(o, &axis, &out);
  return out;
}

bool CachedBlocked(OBJ_tdst_GameObject* camera, i32 slot, V from, V dir, i32 filter) {
  i32 blocked = 0;
  // The answer may be the one kept in the slot; from and dir take effect only when the slot is due
  // or lies outside the table.
  CAM_Main_CachedRayTest(camera, &blocked, slot, &from, &dir, -1, 0, 0, filter);
  return blocked != 0;
}

}  // namespace camshared
