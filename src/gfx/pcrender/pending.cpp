// Least form until the renderer lands: no device, nothing is drawn; frames
// still begin and end through the driver table.
#include "gfx/pcrender/pc_managers.h"
#include "gfx/pcrender/pc_render.h"
#include "platform/clock.h"

void PCRenderState::ResetMode() {}
void PCRenderState::SetDevice(gpu::Device*) {}
void PCRenderState::Commit() {}

PCStream& PCStream::Get() {
  static PCStream s;
  return s;
}
void PCStream::Init(gpu::Device*) {}
void PCStream::Release() {}
u32 PCStream::Select(u32, void*, void*) { return 0; }
PCEffectMgr& PCEffectMgr::Get() {
  static PCEffectMgr s;
  return s;
}
void PCEffectMgr::ReleaseDeviceObjects() {}
void PCEffectMgr::RestoreDeviceObjects() {}
PCOffscreenTarget& PCOffscreenTarget::Get() {
  static PCOffscreenTarget s;
  return s;
}
void PCOffscreenTarget::Create() {}
void PCOffscreenTarget::Release() {}
PCOcclusionMgr& PCOcclusionMgr::Get() {
  static PCOcclusionMgr s;
  return s;
}
void PCOcclusionMgr::Init(gpu::Device*) {}
void PCOcclusionMgr::ReleaseDeviceObjects() {}
ShadowMgr& ShadowMgr::Get() {
  static ShadowMgr s;
  return s;
}
void ShadowMgr::SetDevice(gpu::Device*) {}
PCDrawModeState& PCDrawModeState::Get() {
  static PCDrawModeState s;
  return s;
}
void PCDrawModeState::SetDrawMode(u32, u32, i32) {}
void PCDrawModeState::Apply(u32) {}
void PCDrawModeState::Invalidate() {}


i32 Xbox_Init(plat::Window*, GDI_tdst_DisplayData*) { return 0; }
i32 Xbox_Close(GDI_tdst_DisplayData*) { return 0; }
i32 Xbox_Clear(u32, u32) { return 0; }
i32 Xbox_DrawRectangle(float, float, float, float, u32, u32) { return 0; }
// The present of a real device waits for the display; this stands in for
// that wait so an idle loop does not spin.
void Xbox_Flip() { plat::SleepMs(1); }
i32 Xbox_SetMatrix(const MATH_tdst_Matrix*) { return 0; }
void Xbox_SetCamera(CAM_tdst_Camera*) {}
i32 Xbox_DrawElement(const void*, const MATH_tdst_Vector*, const void*, u32) { return 0; }
u32 Xbox_l_Request(u32, uintptr_t) { return 0; }
void Xbox_SetDrawMode(i16, u32, u32) {}
i32 Xbox_DrawSprites(const void*, const MATH_tdst_Vector*) { return 0; }
i32 Xbox_LoadTexture(GDI_tdst_DisplayData*, TEX_tdst_Texture*, TEX_tdst_FileInfo*, i16) { return 0; }
i32 Xbox_LoadPalette(GDI_tdst_DisplayData*, TEX_tdst_Palette*, i16) { return 0; }
i32 Xbox_SetTexturePalette(GDI_tdst_DisplayData*, i16, i16, i16, i16) { return 0; }
i32 Xbox_UnloadTexture(GDI_tdst_DisplayData*, i16) { return 0; }
i32 Xbox_UnloadPalette(GDI_tdst_DisplayData*, i16) { return 0; }
void Xbox_SetRenderTarget(i32, i32) {}
void Xbox_DrawSecondStream(GRO_tdst_Geometry*, OBJ_tdst_Visual*) {}
bool Xbox_HardwareLightingOn() { return false; }
void Xbox_AddHardwareLight(u32) {}
void PCRender_EffectPass() {}
bool PCRender_PostEffectEnabled(i32) { return false; }
void PCRender_PostEffect1(void*) {}
void PCRender_PostEffect2(void*) {}
void PCRender_PostEffect3(void*) {}
void PCRender_EndView(GDI_tdst_DisplayData*) {}
