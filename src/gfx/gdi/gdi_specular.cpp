// Specular vectors of the texture-coordinate generation: no longer provided.
#include "base/log/log.h"
#include "gfx/gdi/gdi.h"

MATH_tdst_Vector* GDI_GetSpecularVectors() {
  LOG_DebugPrintf("\nSpecular vectors no longer supported... see Orvell for details\n");
  return nullptr;
}
