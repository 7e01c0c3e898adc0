// The display context and its driver table.
#pragma once
#include "platform/types.h"

namespace plat {
struct Window;
}
struct WOR_tdst_World;

struct GDI_tdst_DriverInterface {
  void* (*pfn_CreateDevice)();          // entry 1: the driver's device data
  void (*pfn_DestroyDevice)(void* pv);  // entry 2
};

struct GDI_tdst_DisplayData {
  GDI_tdst_DriverInterface st_GDI;
  void* pv_SpecificData;       // the driver's device data
  WOR_tdst_World* pst_World;   // the attached world
};

extern plat::Window* GDI_gh_DisplayWindow;
extern GDI_tdst_DisplayData* GDI_gpst_MainDisplayData;

void GDI_Init();
void GDI_Close();
GDI_tdst_DisplayData* GDI_CreateDisplayData();
void GDI_DestroyDisplayData(GDI_tdst_DisplayData* dd);
void GDI_InstallPCDriver(GDI_tdst_DisplayData* dd);
i32 GDI_ReattachWindow(GDI_tdst_DisplayData* dd, plat::Window* window);
i32 GDI_DetachWindow(GDI_tdst_DisplayData* dd);
i32 GDI_AttachWorld(GDI_tdst_DisplayData* dd, WOR_tdst_World* world);
void GDI_BeginFrame(GDI_tdst_DisplayData* dd);
void GDI_EndFrame(GDI_tdst_DisplayData* dd);

// Procedural (water, fire, video) and animated textures of a display.
void TEX_UpdateProcedural(GDI_tdst_DisplayData* dd);
void TEX_UpdateAnimated(GDI_tdst_DisplayData* dd);
