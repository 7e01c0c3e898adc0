/*
 * Lights a material layer of an object according to how near the actor in slot 0 stands. Init
 * duplicates the object's material; after that two routines hand over to each other by changing
 * the current track. Watch waits until the actor is near and the weapon kind fits, then switches
 * the layer on; Glow sets its level on each run and switches back once the actor is too far. Both
 * take their references from one cached set, and distances stay squared throughout.
 */
#include "models/mechanisms/io_weapon_glow/io_weapon_glow.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_obj.h"
#include "base/math/math.h"
#include "models/runtime/call_log.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

// The offset and type must match mi_WeaponKind in IO_WeaponGlow_tdst_Vars, through which the
// variables are read.
const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_WeaponKind"},
};

// kFar ends the ramp and also switches the routines: Watch needs less than 100 and Glow leaves
// above 100, so at exactly 100 neither changes over.
constexpr float kNear = 4.0f, kFar = 100.0f;

struct Refs {
  u32 hero = 0;
  AI_tdst_Function* watch = nullptr;
  AI_tdst_Function* glow = nullptr;
};
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  // The set is static and shared by all glowing objects; it is looked up again only when the stamp
  // asks for it.
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(IOGLOW_C_HeroKey);
    s_refs.watch = MOD_ResolveFunction(IOGLOW_C_KeyWatch);
    s_refs.glow = MOD_ResolveFunction(IOGLOW_C_KeyGlow);
  }
  return s_refs;
}

float SquaredDistance(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  MATH_tdst_Vector p{}, q{};
  AI_EvalFunc_OBJGetPosition_C(a, &p);
  AI_EvalFunc_OBJGetPosition_C(b, &q);
  const MATH_tdst_Vector d{p.x - q.x, p.y - q.y, p.z - q.z};
  return MATH_SqrNormVector(&d);
}

void SetLayerActive(OBJ_tdst_GameObject* o, i32 on) {
  MOD_LogCall("AI_EvalFunc_GEOSetLayerActive_C %u %d %d %d", plat::PtrToWord(o), IOGLOW_C_Material, IOGLOW_C_Layer,
              on);
  AI_EvalFunc_GEOSetLayerActive_C(o, IOGLOW_C_Material, IOGLOW_C_Layer, on);
}

void SetLayerLevel(OBJ_tdst_GameObject* o, i32 level) {
  MOD_LogCall("AI_EvalFunc_GEOSetLayerLevel_C %u %d %d %d", plat::PtrToWord(o), IOGLOW_C_Material, IOGLOW_C_Layer,
              level);
  AI_EvalFunc_GEOSetLayerLevel_C(o, IOGLOW_C_Material, IOGLOW_C_Layer, level);
}

}  // namespace

const MOD_tdst_Model IOGLOW_gst_Model = {"IO_WeaponGlow", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

i32 IO_WeaponGlow_LevelAt(float squaredDistance) {
  float d = squaredDistance;
  // Clamping first keeps the fraction below between 0 and 1, and so the level between 0 and 255.
  if (d < kNear) d = kNear;
  if (d > kFar) d = kFar;
  // For 28 the fraction is 24 / 96 = 0.25, which gives 191.25 before the conversion to int.
  return MOD_FloatArgToInt((1.0f - (d - kNear) / (kFar - kNear)) * 255.0f);
}

int IO_WeaponGlow_fn_Init() {
  AI_EvalFunc_OBJDuplicateMaterial_C(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int IO_WeaponGlow_fn_Watch() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const IO_WeaponGlow_tdst_Vars* v = IO_WeaponGlow_Vars(AI_gpst_CurrentInstance);
  const Refs& r = Resolved();
  // The gate spares most calls the distance and weapon checks. Glow has no such gate, so its level
  // follows the actor on every run.
  if (!v || AI_EvalFunc_AIEvery11Frames_C(object) != 1) return MOD_C_Done;
  OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
  if (!main || !(SquaredDistance(main, object) < kFar)) return MOD_C_Done;
  i32 kind = 0;
  // The weapon is asked of the resolved hero object, while the distance above is measured to the
  // actor in slot 0.
  Tarvek_GetWeaponKind(MOD_Object(r.hero), &kind);
  if (kind != v->mi_WeaponKind) return MOD_C_Done;
  SetLayerActive(object, 1);
  // The layer starts dark; the first run of Glow gives it the level for the distance.
  SetLayerLevel(object, 0);
  AI_EvalFunc_AITrackCurChange_C(r.glow);
  return MOD_C_Done;
}

int IO_WeaponGlow_fn_Glow() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const Refs& r = Resolved();
  OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0);
  // Without an actor in slot 0 the layer keeps its last level and Glow stays the current routine.
  if (!main) return MOD_C_Done;
  const float d = SquaredDistance(object, main);
  // Set before the distance test, so the level is already 0 when the layer is switched off.
  SetLayerLevel(object, IO_WeaponGlow_LevelAt(d));
  if (d > kFar) {
    SetLayerActive(object, 0);
    AI_EvalFunc_AITrackCurChange_C(r.watch);
  }
  return MOD_C_Done;
}
