// Least forms of the renderer's managers that are not built yet: they hold
// no device objects and draw nothing.
#include "gfx/pcrender/pc_managers.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_render_state.h"

PCEffectMgr& PCEffectMgr::Get() {
  static PCEffectMgr s;
  return s;
}
void PCEffectMgr::Init(gpu::Device*, GDI_tdst_DisplayData*) {}
void PCEffectMgr::Shutdown() {}
void PCEffectMgr::ReleaseDeviceObjects() {}
void PCEffectMgr::ApplyAll() {}
void PCEffectMgr::DrawQuad(float, float, float, float, u32) {}
PCColorDiffusionList& PCColorDiffusionList::Get() {
  static PCColorDiffusionList s;
  return s;
}
void PCColorDiffusionList::SetDevice(gpu::Device*) {}
// Nothing is kept yet: the copy is freed at once.
void PCColorDiffusionList::Add(PCIndexList*, u8* copy, u32) { delete[] copy; }
void PCEffectMgr::RestoreDeviceObjects() {}
PCOffscreenTarget& PCOffscreenTarget::Get() {
  static PCOffscreenTarget s;
  return s;
}
void PCOffscreenTarget::Init(gpu::Device*) {}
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
void ShadowMgr::Render() {}


void Xbox_SetRenderTarget(i32, i32) {}
void PCRender_EffectPass() {}
bool PCRender_PostEffectEnabled(i32) { return false; }
void PCRender_PostEffect1(void*) {}
void PCRender_PostEffect2(void*) {}
void PCRender_PostEffect3(void*) {}
