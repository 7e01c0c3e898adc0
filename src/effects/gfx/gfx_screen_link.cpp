// Where the screen-element sets meet the effect manager: the set of a key on
// the current world, the effect being drawn, and the set's parameter ids.
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_screen_set.h"
#include "effects/gfx/gfx_types.h"
#include "engine/world/world.h"

constexpr u8 kElementSetType = 24;

const GFX_tdst_ParamEntry GFX_gast_ElementSetFloats[2] = {
    {GFX_C_Field_Float, offsetof(GFX_tdst_ElementSet, f_Spare)},
    {GFX_C_Field_Float, offsetof(GFX_tdst_ElementSet, f_Alpha)},
};
const GFX_tdst_ParamEntry GFX_gast_ElementSetVectors[1] = {
    {GFX_C_Field_Vector, offsetof(GFX_tdst_ElementSet, st_Position)},
};

GFX_tdst_ElementSet* GFX_ElementSetFind(i32 key) {
  if (!WOR_gpst_CurrentWorld || key < 0 || key > 0xFFFF) return nullptr;
  GFX_tdst_Effect* effect = GFX_Find(*GFX_ListOfKey(WOR_gpst_CurrentWorld, key), static_cast<u16>(key));
  if (!effect || effect->c_Type != kElementSetType) return nullptr;
  return static_cast<GFX_tdst_ElementSet*>(effect->p_Data);
}

OBJ_tdst_GameObject* GFX_ElementSetOwner() { return GFX_gpst_LastFound ? GFX_gpst_LastFound->pst_Owner : nullptr; }

u32 GFX_ElementSetEffectFlags() { return GFX_gpst_LastFound ? GFX_gpst_LastFound->uw_Flags : 0; }
