// Least form until the graphics core and the renderer land: a display
// context with an empty driver; nothing is drawn.
#include "gfx/gdi/gdi.h"
#include "platform/clock.h"

plat::Window* GDI_gh_DisplayWindow = nullptr;
GDI_tdst_DisplayData* GDI_gpst_MainDisplayData = nullptr;

namespace {
void* NoDevice() { return nullptr; }
void NoDeviceRelease(void*) {}
}  // namespace

void GDI_Init() {}
void GDI_Close() {}
GDI_tdst_DisplayData* GDI_CreateDisplayData() { return new GDI_tdst_DisplayData{}; }
void GDI_DestroyDisplayData(GDI_tdst_DisplayData* dd) { delete dd; }
void GDI_InstallPCDriver(GDI_tdst_DisplayData* dd) {
  dd->st_GDI.pfn_CreateDevice = NoDevice;
  dd->st_GDI.pfn_DestroyDevice = NoDeviceRelease;
}
i32 GDI_ReattachWindow(GDI_tdst_DisplayData*, plat::Window*) { return 1; }
i32 GDI_DetachWindow(GDI_tdst_DisplayData*) { return 1; }
i32 GDI_AttachWorld(GDI_tdst_DisplayData* dd, WOR_tdst_World* world) {
  if (!dd) return 0;
  dd->pst_World = world;
  return 1;
}
void GDI_BeginFrame(GDI_tdst_DisplayData*) {}
// The present of a real device waits for the display; this stands in for
// that wait so an idle loop does not spin.
void GDI_EndFrame(GDI_tdst_DisplayData*) { plat::SleepMs(1); }
void TEX_UpdateProcedural(GDI_tdst_DisplayData*) {}
void TEX_UpdateAnimated(GDI_tdst_DisplayData*) {}
