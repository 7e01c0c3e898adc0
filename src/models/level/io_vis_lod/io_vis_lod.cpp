/*
 * Picks a visual variant for an object's skeleton channels from its distance to the camera of view
 * 0. The update routine walks the distance list to find a band, then gives that band minus one to
 * each channel up to the count. It keeps no state between calls, so the choice is made afresh at
 * each run.
 */
#include "models/level/io_vis_lod/io_vis_lod.h"

#include <algorithm>
#include <array>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_obj.h"
#include "base/math/math.h"
#include "engine/ani/shape.h"

namespace {

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 2> kLayout = {{
    {IOVISLOD_C_ChannelCount, K::Int, K::Int, {}, "mi_ChannelCount"},
    {IOVISLOD_C_Distances, K::Array1, K::Float, {IOVISLOD_C_NbDistances, 0, 0}, "af_LodDistances"},
}};

// A skeleton has at most this many channels.
constexpr i32 kMaxChannels = static_cast<i32>(ANI_kShapeEntries);

MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

}  // namespace

const MOD_tdst_Model IOVISLOD_gst_Model = {"IO_VisLod", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_VisLod_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOVISLOD_gst_Model, instance); }

int IO_VisLod_fn_Update() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const u8* v = IO_VisLod_Vars(AI_gpst_CurrentInstance);
  OBJ_tdst_GameObject* camera = AI_EvalFunc_CAMGetViewObject_C(0);
  if (!v || !camera) return MOD_C_Done;
  const MATH_tdst_Vector c = Position(camera), o = Position(object);
  const float dist = MATH_Distance(&c, &o);
  i32 band = 0;
  while (band < IOVISLOD_C_NbDistances) {
    const float edge = MOD_GetFloat(v, IOVISLOD_C_Distances + 4 + 4 * static_cast<u32>(band));
    // With edges 10, 25, 0 a distance of 12 gives band 1, so variant 0, and 30 stops at the 0 with
    // band 2, variant 1. A distance equal to an edge counts as past it.
    if (edge == 0.0f || dist < edge) break;
    ++band;
  }
  // The count comes from the level's data: no more than the skeleton's
  // channels.
  const i32 channels = std::min(MOD_GetInt(v, IOVISLOD_C_ChannelCount), kMaxChannels);
  for (i32 j = 0; j < channels; ++j) AI_EvalFunc_ANISetChannelVisual_C(object, j, band - 1);
  return MOD_C_Done;
}
