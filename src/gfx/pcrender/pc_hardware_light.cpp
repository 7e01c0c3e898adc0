// The hardware lights of the object being drawn: up to four lights handed
// to the vertex program through the light registers of PCRenderState.
#include <cmath>

#include "base/math/math.h"
#include "gfx/color/color.h"
#include "gfx/light/light.h"
#include "gfx/pcrender/pc_matrix.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_render_state.h"

// Besides the colour, kind 1 writes only a direction, kind 3 only a position with range and cone,
// and other kinds write both; registers a kind skips keep their old contents. A slot owns four
// registers from 26 + 4 * slot, so slot 2 uses 34 to 37.
void PCRenderState::SetHardwareLight(const LIGHT_tdst_Light* light, u32 kind, u32 slot) {
  if (!(m_Mode & PCRS_Lighting) || slot > 3 || !light) return;
  SetLightKind(slot, kind);
  const MATH_tdst_Matrix& lm = LIGHT_gst_LightMatrix;  // object space
  if (kind != 1) {
    const PCVector4 p = PCVector4_Transform({lm.T.x, lm.T.y, lm.T.z, 1.0f}, m_ModelView);
    float* c = Register(26 + 4 * slot);
    c[0] = p.x;
    c[1] = p.y;
    c[2] = p.z;
    c[3] = 1.0f;
    float* r = Register(29 + 4 * slot);
    const float cosOuter = MATH_FastCos(light->f_Outer);
    const float cosInner = MATH_FastCos(light->f_Inner);
    r[0] = light->f_Far;
    // Near 2 and far 10 store 0.125; equal bounds would divide by zero, so the largest float
    // stands in.
    r[1] = light->f_Far != light->f_Near ? 1.0f / (light->f_Far - light->f_Near) : 3.4028235e38f;
    r[2] = cosOuter;
    r[3] = cosInner != cosOuter ? 1.0f / (cosInner - cosOuter) : 3.4028235e38f;
  }
  if (kind != 3) {
    // With w = 0 the matrix's translation row adds nothing to the direction.
    PCVector4 d = PCVector4_Transform({lm.J.x, lm.J.y, lm.J.z, 0.0f}, m_ModelView);
    // Cleared before normalising, because w counts towards the length there.
    d.w = 0.0f;
    d = PCVector4_Normalize(d);
    float* c = Register(27 + 4 * slot);
    c[0] = d.x;
    c[1] = d.y;
    c[2] = d.z;
    c[3] = 0.0f;
  }
  const u32 colour = LIGHT_gul_CurrentColor;
  float* c = Register(28 + 4 * slot);
  // Red sits in the low byte: 0x000080FF gives red 1.0 and green about 0.5.
  c[0] = static_cast<float>(colour & 0xFF) / 255.0f;
  c[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  c[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  c[3] = 1.0f;
  m_Dirty |= PCRS_Dirty_Mode | PCRS_Dirty_Lights;
}

bool Xbox_HardwareLightingOn() { return (PCRenderState::Get().m_Mode & PCRS_Lighting) != 0; }

void Xbox_AddHardwareLight(u32 kind) {
  PCRenderState& rs = PCRenderState::Get();
  if (rs.m_LightCount >= 4) return;  // the fifth and later lights are dropped
  // The count before the increment is the slot, so slots fill in call order.
  rs.SetHardwareLight(LIGHT_gpst_CurrentLight, kind, rs.m_LightCount);
  rs.m_LightCount++;
}
