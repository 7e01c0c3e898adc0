// Effect type 13, smoke and fire: an emitter that releases a budget of
// camera-facing particles at a set rate; they grow, drift with wind and a
// fall speed, bounce on a ground height and run through a three-colour ramp
// in two timed phases. The explosion is four of them.
#pragma once
#include "base/math/math.h"
#include "platform/types.h"

struct GFX_tdst_SmokeParticle {
  u32 ul_Color;  // 0 once dead
  u16 uw_Angle;  // 0..255 for a full turn; only >> 5 is used
  u16 uw_Dead;   // 1 = free slot
  float f_Size;  // half size of the quad
  float f_Grow;
  float f_Fall;  // added to the z velocity
  MATH_tdst_Vector st_Pos;
  MATH_tdst_Vector st_Speed;
  float f_Age;
};

struct GFX_tdst_Smoke {
  i32 l_NbParticles;
  GFX_tdst_SmokeParticle* dst_Particles;
  MATH_tdst_Vector st_Pos;
  MATH_tdst_Vector st_Speed;
  MATH_tdst_Vector st_SpeedKeep;  // stored as 1 - value
  float f_Gravity;
  float f_Ground;
  MATH_tdst_Vector st_Wind;
  float f_GrowMin, f_GrowMax;
  float f_SpeedMin, f_SpeedMax;
  MATH_tdst_Vector st_DirMin, st_DirMax;
  float f_SizeMin, f_SizeMax;
  MATH_tdst_Vector st_ParticleKeep;  // stored as 1 - value
  float f_GrowKeep;                  // stored as 1 - value
  float f_Phase1, f_Phase2;
  float f_InvPhase1, f_InvPhase2;
  float f_AgeJitter;
  i32 l_SubMaterial;
  i32 l_Reserved;
  u32 ul_Color0, ul_Color1, ul_Color2;
  i32 l_ToEmit;
  i32 l_NbDrawn;
  float f_EmitPeriod;
  float f_NextEmit;
  float f_Time;
};

// How much faster than real time particle i & 255 ages; refilled by every
// creation of a type-13 effect.
extern float GFX_gaf_SmokeJitter[256];

// The ground height that 13100 sets back: no ground.
constexpr float GFX_Cf_SmokeNoGround = -1.0e11f;

// The camera quads of the smoke and the fountain, written into the shared
// geometry one after the other.
struct GRO_tdst_Element;
struct GFX_tdst_CameraQuads {
  MATH_tdst_Vector axes[8];
  MATH_tdst_Vector* points = nullptr;
  u32* colors = nullptr;
  GRO_tdst_Element* element = nullptr;
  u32 next = 0;
  // The shared geometry made ready for n quads with the material index;
  // false (nothing to write) without a display.
  bool Begin(u32 n, i32 material);
  // The next quad around P with half size s at orientation step k (0..7), in
  // one colour.
  void Add(const MATH_tdst_Vector& P, float s, u32 k, u32 color);
  // One draw of them, unless the owner of the effect being drawn is faded
  // out.
  void End();
};
// The eight axes of the camera quads from the camera's right and up axes.
void GFX_SmokeCameraAxes(const MATH_tdst_Vector& right, const MATH_tdst_Vector& up, MATH_tdst_Vector axes[8]);
