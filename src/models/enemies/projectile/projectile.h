// A thrown object (model Projectile): it waits attached to its father until
// a launch message comes, flies straight, on a ballistic arc or along a
// curve, hurts the first object it touches other than its thrower, ends on
// a wall, the ground or its range with an impact effect, and destroys
// itself 15 s later when told to.
#pragma once
#include <cstddef>

#include "models/runtime/models.h"

struct Projectile_tdst_Vars {
  MOD_tdst_ObjRef o_Target;        // +0 target object; its position + v_TargetOffset is aimed at
  float f_LaunchTime;              // +4 game time of a curve launch
  i32 i_LaunchFlags;               // +8 bit 0: no random offset; bit 1: any contact ends unhurt
  MATH_tdst_Vector v_Control;      // +12 control point of the curve
  float f_PathLength;              // +24 distance to the target (curve message), then its local y
  float f_Travelled;               // +28 distance flown (the curve adds nothing)
  MATH_tdst_Vector v_Start;        // +32 position at launch
  i32 b_DestroyAfterImpact;        // +44 destroyed 15 s after the impact or hide order
  float f_ImpactTime;              // +48 game time of the impact or hide order; 0 idle
  MATH_tdst_Vector v_TargetPoint;  // +52 target point of the flight
  float f_CurveSpeed;              // +64 speed along the curve and straight on after it
  MATH_tdst_Vector v_TargetLocal;  // +68 target minus start in the object's own axes
  MATH_tdst_Vector v_PrevPos;      // +80 position at the end of the previous frame
  MOD_tdst_ObjRef o_Thrower;       // +92 sender of the launch message
  MOD_tdst_ObjRef o_ImpactFxHolder;  // +96 receives the impact element (0: the shared holder)
  u32 ul_Unused100;                // +100
  i32 a_ShownChannels[2];          // +104 channels of bones shown and hidden with the object
  float f_GravityDistance;         // +112 straight launch: distance before gravity starts
  float f_HitDamage;               // +116 damage of the hurt message
  u32 ul_Unused120;                // +120
  i32 a_TrailChannels[2];          // +124 channels of bones carrying trails
  float f_MaxDistance;             // +132 range: the flight ends with an impact there
  float f_RandomMin;               // +136 lower bound of the random offset per coordinate
  float f_Height;                  // +140 ballistic height (-1: distance / 20) or curve height (0: computed)
  float f_RandomMax;               // +144 upper bound of that offset
  i32 b_HasFlightModifiers;        // +148 the type-9 modifiers run in flight
  i32 i_SoundMode;                 // +152 play mode of the launch and second impact sounds
  float f_Gravity;                 // +156 downward gravity
  MATH_tdst_Vector v_TargetOffset;  // +160 offset added to o_Target's position
  i32 k_ImpactSound;               // +172 sound event at impact; 0 none
  i32 i_LaunchMode;                // +176 0 straight, 1 ballistic, 2 curve
  float f_Speed;                   // +180 speed of the straight launch
  i32 b_WallFx;                    // +184 a wall or ground contact ends with the effect impact
  i32 k_LaunchSound;               // +188 sound event at launch; 0 none
  i32 b_ShakeView;                 // +192 the effect impact starts the view effect
  MOD_tdst_ObjRef o_TrailHolder;   // +196 gets an element following the object at launch
  i32 k_ImpactSound2;              // +200 second sound event at impact; 0 none
};
static_assert(sizeof(Projectile_tdst_Vars) == 204);
static_assert(offsetof(Projectile_tdst_Vars, o_Thrower) == 92);
static_assert(offsetof(Projectile_tdst_Vars, a_TrailChannels) == 124);
static_assert(offsetof(Projectile_tdst_Vars, v_TargetOffset) == 160);

extern const MOD_tdst_Model PROJECTILE_gst_Model;
inline Projectile_tdst_Vars* Projectile_Vars(AI_tdst_Instance* instance) {
  return MOD_VarsOf<Projectile_tdst_Vars>(PROJECTILE_gst_Model, instance);
}

// Launch modes.
constexpr i32 PROJECTILE_C_Straight = 0, PROJECTILE_C_Ballistic = 1, PROJECTILE_C_Curve = 2;
// The hurt the object hit receives.
constexpr i32 PROJECTILE_C_HurtType = 0x2ED014;

// Table routines.
int Projectile_bhv_Init();
int Projectile_bhv_Detach();
int Projectile_bhv_Launch();
int Projectile_bhv_MessageLoop();
int Projectile_bhv_Flight();
int Projectile_bhv_Impact();
int Projectile_bhv_ImpactFx();
int Projectile_bhv_Expire();
int Projectile_bhv_Visibility();
int Projectile_bhv_RegisterWithTarget();

// Procedures (the object first).
void Projectile_fn_CurvePoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, const MATH_tdst_Vector* p0,
                              const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2, float t);
void Projectile_fn_ShowParts(OBJ_tdst_GameObject* object, i32 show);
void Projectile_fn_SetTrailsActive(OBJ_tdst_GameObject* object, i32 active);
void Projectile_fn_IsIdle(OBJ_tdst_GameObject* object, i32* out);
void Projectile_fn_GetThrower(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject** out);
void Projectile_fn_Reset(OBJ_tdst_GameObject* object);
