// The composite explosion: a flash, sparks, black smoke and dark smoke, four
// smoke clouds in the current world's dynamic effect list, scaled by the
// explosion's size and duration.
#include <cmath>

#include "base/math/math.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_types.h"
#include "engine/world/world.h"

namespace {

constexpr i32 kSmokeType = 13;

enum Ground : u8 { kNoGround, kGroundAtZ, kGroundBelowZ };

// One cloud. The factors are multiplied by A/B (growth, speed), divided by
// B (damping, jitter), multiplied by B (phases, period) or A (size), or
// divided by B squared (gravity).
struct Cloud {
  i32 count;
  i32 subMaterial;
  u32 colors[3];
  float growMin, growMax;      // x A/B
  float growKeep;              // / B
  float phase1, phase2;        // x B
  float sizeMin, sizeMax;      // x A
  float gravity;               // / B^2
  float period;                // x B
  float speedMin, speedMax;    // x A/B
  Ground ground;
  float jitter;                // / B; 0: not set
  MATH_tdst_Vector dirMin, dirMax;
  MATH_tdst_Vector keep;       // / B
};

constexpr Cloud kClouds[4] = {
    // Flash.
    {10, 1, {0, 0x00FFFFFF, 0}, 0.8f, 0.9f, 0.1f, 0.03f, 0.03f, 0.04f, 0.04f, 0.15f, 0.00005f, 0.5f, 0.6f,
     kGroundAtZ, 0.0f, {1, 1, 1}, {-1, -1, 0}, {0.1f, 0.1f, 0.5f}},
    // Sparks.
    {80, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0}, 0.0f, 0.0f, 0.1f, 2.0f, 2.0f, 0.002f, 0.005f, -2.5f, 0.001f, 0.2f, 0.5f,
     kGroundBelowZ, 0.0f, {-1, -1, 0}, {1, 1, 2}, {0.01f, 0.01f, 0.0001f}},
    // Black smoke.
    {30, 1, {0, 0xFF000000, 0}, 0.1f, 0.13f, 0.02f, 0.3f, 1.4f, 0.05f, 0.06f, 0.005f, 0.005f, 0.3f, 0.6f, kNoGround,
     0.0f, {1, 1, 0}, {-1, -1, 0}, {0.05f, 0.05f, 0.0f}},
    // Dark smoke.
    {50, 0, {0x00FFFFFF, 0xFF080808, 0}, 0.15f, 0.2f, 0.03f, 1.2f, 2.2f, 0.02f, 0.022f, 0.02f, 0.004f, 0.2f, 0.5f,
     kNoGround, 2.0f, {1, 1, 1.2f}, {-1, -1, 0}, {0.05f, 0.05f, 0.03f}},
};

}  // namespace

void GFX_CreateExplosion(float A, float B, const MATH_tdst_Vector* pos, OBJ_tdst_GameObject* owner,
                         GRO_tdst_Object* material) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (!world || !pos || !material) return;
  const MATH_tdst_Vector at{pos->x, pos->y, pos->z + 0.1f};
  const float AB = A / B;
  const float B2 = B * B;
  // The clouds' speeds, growths and gravities are divided by the duration:
  // a duration of 0 (or one whose square is 0 or infinite) would give them
  // infinite or undefined values, and the particles positions of the same.
  if (!std::isfinite(A) || !std::isfinite(B) || !std::isfinite(AB) || !std::isfinite(1.0f / B2)) return;
  if (!MATH_IsFiniteVector(&at)) return;
  for (const Cloud& c : kClouds) {
    const i32 created = GFX_Create(&world->pst_GFXList, kSmokeType, owner);
    if (created < 0) continue;
    const auto key = static_cast<u16>(created);
    GFX_tdst_Effect* list = world->pst_GFXList;
    GFX_SetMaterial(list, key, material);
    GFX_SetIntParam(list, key, 13100, c.count);
    GFX_SetIntParam(list, key, 13106, c.count);
    GFX_SetIntParam(list, key, 13101, c.subMaterial);
    GFX_SetIntParam(list, key, 13103, static_cast<i32>(c.colors[0]));
    GFX_SetIntParam(list, key, 13104, static_cast<i32>(c.colors[1]));
    GFX_SetIntParam(list, key, 13105, static_cast<i32>(c.colors[2]));
    GFX_SetFloatParam(list, key, 13000, c.growMin * AB);
    GFX_SetFloatParam(list, key, 13001, c.growMax * AB);
    GFX_SetFloatParam(list, key, 13002, c.growKeep / B);
    GFX_SetFloatParam(list, key, 13003, c.phase1 * B);
    GFX_SetFloatParam(list, key, 13004, c.phase2 * B);
    GFX_SetFloatParam(list, key, 13005, c.sizeMin * A);
    GFX_SetFloatParam(list, key, 13006, c.sizeMax * A);
    GFX_SetFloatParam(list, key, 13007, c.gravity / B2);
    GFX_SetFloatParam(list, key, 13008, c.period * B);
    GFX_SetFloatParam(list, key, 13009, c.speedMin * AB);
    GFX_SetFloatParam(list, key, 13010, c.speedMax * AB);
    if (c.ground == kGroundAtZ) GFX_SetFloatParam(list, key, 13011, pos->z);
    if (c.ground == kGroundBelowZ) GFX_SetFloatParam(list, key, 13011, pos->z - 0.4f);
    if (c.jitter != 0.0f) GFX_SetFloatParam(list, key, 13012, c.jitter / B);
    GFX_SetVectorParam(list, key, 13200, &at);
    GFX_SetVectorParam(list, key, 13201, &c.dirMin);
    GFX_SetVectorParam(list, key, 13202, &c.dirMax);
    const MATH_tdst_Vector keep{c.keep.x / B, c.keep.y / B, c.keep.z / B};
    GFX_SetVectorParam(list, key, 13203, &keep);
    GFX_SetFlag(list, key, 0, 1);
    GFX_SetFlag(list, key, 2, 1);
  }
}
