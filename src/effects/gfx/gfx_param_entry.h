// Parameter entries that name one field of a type's data record by its
// byte offset (offsetof), for the types' entry tables.
#pragma once
#include <cstddef>

#include "effects/gfx/gfx_effect.h"

namespace gfx_entries {

constexpr u16 Of(size_t offset) { return static_cast<u16>(offset); }
constexpr GFX_tdst_ParamEntry F(size_t offset) { return {GFX_C_Field_Float, Of(offset)}; }
constexpr GFX_tdst_ParamEntry L(size_t offset) { return {GFX_C_Field_Long, Of(offset)}; }
constexpr GFX_tdst_ParamEntry V(size_t offset) { return {GFX_C_Field_Vector, Of(offset)}; }

}  // namespace gfx_entries
