// The hero's own look given back.
#include "models/hero/hero_visual_restore/hero_visual_restore.h"

#include "engine/obj/obj.h"
#include "models/hero/tarvek/tarvek.h"

namespace {
constexpr MOD_tdst_VarLayout kLayout[] = {
    {HEROVISUAL_C_VisualFlags, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_VisualFlags"},
};
}  // namespace

// The 1 is the number of entries in kLayout and must grow with it.
const MOD_tdst_Model HEROVISUAL_gst_Model = {"HeroVisualRestore", kLayout, 1};

// Hands the variant from the running object's variables to the main actor. Without a variable
// block or a main actor nothing is changed, and the routine still ends normally.
int HeroVisualRestore_Restore() {
  const u8* v = MOD_VarsOf<const u8>(HEROVISUAL_gst_Model, AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (OBJ_gpst_MainActor) Tarvek_CopyVisualSetup(OBJ_gpst_MainActor, nullptr, MOD_GetInt(v, HEROVISUAL_C_VisualFlags));
  return MOD_C_Done;
}
