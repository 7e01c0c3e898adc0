// The camera-facing quads of a generator's particles, built into arrays of
// the caller (the shared effect geometry when drawing).
#pragma once
#include "gfx/geo/geo.h"
#include "gfx/gro/particle.h"

struct GRO_tdst_ParticleQuads {
  MATH_tdst_Vector* dst_Point;   // 4 per quad
  float (*dst_UV)[2];            // 4 per texture frame
  GRO_tdst_Triangle* dst_Triangle;  // 2 per quad
  u32* pul_Color;                // 4 per quad, or null
  u32 ul_MaxQuads;
  u32 ul_MaxUVs;
};

// Live particles over every source of the list.
u32 GRO_ParticleCountLive(const GRO_tdst_ParticleSources* list);
// Texture frames of the generator's grid (1 for a grid of one cell or none).
u32 GRO_ParticleFrameCount(const GRO_tdst_ParticleGenerator* generator);
// Writes the UVs of every frame cell, then one quad (4 points, 2 triangles,
// 4 colours) per live particle; returns the quads written.
u32 GRO_ParticleBuildQuads(OBJ_tdst_GameObject* object, GRO_tdst_ParticleGenerator* generator,
                           const GRO_tdst_ParticleSources* list, const MATH_tdst_Matrix* camera,
                           GRO_tdst_ParticleQuads* out);
