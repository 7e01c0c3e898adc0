// Least forms of the renderer's parts that are not built yet.
#include "gfx/pcrender/pc_render_state.h"

// Normal-based coordinate generation is not built into the renderer yet.
void PCRenderState::SetNormalTexGen(const MATH_tdst_Matrix*) {}
