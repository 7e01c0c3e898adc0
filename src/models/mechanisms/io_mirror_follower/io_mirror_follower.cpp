/*
 * Copies place and facing from source objects to target objects, one pair at a time. The layout is
 * built at compile time from four runs of object slots, and the update routine passes the same
 * runs to the copy loop as two groups of pairs.
 */
#include "models/mechanisms/io_mirror_follower/io_mirror_follower.h"

#include <array>

#include "ai/library/ai_obj.h"

namespace {

// Each pair needs a source row and a target row: 2 * (10 + 24) = 68.
constexpr i32 kRows = 2 * (IOMIRROR_C_NbPairs + IOMIRROR_C_NbMorePairs);
constexpr std::array<MOD_tdst_VarLayout, kRows> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kRows> out{};
  i32 n = 0;
  auto run = [&](u32 at, i32 count, const char* name) {
    for (i32 i = 0; i < count; ++i)
      out[n++] = {at + 4 * static_cast<u32>(i), MOD_VarKind::Object, MOD_VarKind::Object, {}, name};
  };
  run(IOMIRROR_C_Sources, IOMIRROR_C_NbPairs, "ao_Sources");
  run(IOMIRROR_C_MoreSources, IOMIRROR_C_NbMorePairs, "ao_MoreSources");
  run(IOMIRROR_C_Targets, IOMIRROR_C_NbPairs, "ao_Targets");
  run(IOMIRROR_C_MoreTargets, IOMIRROR_C_NbMorePairs, "ao_MoreTargets");
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kRows> kLayout = MakeLayout();

void Follow(const u8* v, u32 sources, u32 targets, i32 count) {
  static const MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};
  for (i32 k = 0; k < count; ++k) {
    OBJ_tdst_GameObject* source = MOD_Object(MOD_GetObjectWord(v, sources + 4 * static_cast<u32>(k)));
    OBJ_tdst_GameObject* target = MOD_Object(MOD_GetObjectWord(v, targets + 4 * static_cast<u32>(k)));
    // Pairs run in order, so a target that is also a later pair's source hands on its new place in
    // the same call.
    if (!source || !target) continue;
    MATH_tdst_Vector at, sight;
    AI_EvalFunc_OBJGetPosition_C(source, &at);
    AI_EvalFunc_OBJGetSight_C(source, &sight);
    AI_EvalFunc_OBJSetPosition_C(target, &at);
    // The up vector is fixed, so the source's roll is not copied.
    AI_EvalFunc_OBJSetSightAndBanking_C(target, &sight, &kUp);
  }
}

}  // namespace

const MOD_tdst_Model IOMIRROR_gst_Model = {"IO_MirrorFollower", kLayout.data(), kRows};

int IO_MirrorFollower_fn_Update() {
  const u8* v = MOD_VarsOf<u8>(IOMIRROR_gst_Model, AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Follow(v, IOMIRROR_C_Sources, IOMIRROR_C_Targets, IOMIRROR_C_NbPairs);
  Follow(v, IOMIRROR_C_MoreSources, IOMIRROR_C_MoreTargets, IOMIRROR_C_NbMorePairs);
  return MOD_C_Done;
}
