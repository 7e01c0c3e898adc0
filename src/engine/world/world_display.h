// The fog-volume table of the world display pass.
#pragma once
#include "gfx/gdi/gdi.h"
#include "platform/types.h"

struct OBJ_tdst_GameObject;

// The fog volumes of the view being drawn: one entry per fog-volume light,
// its owner and its box volume; the selected entry (-1 none) is kept from
// frame to frame.
constexpr u32 WOR_C_FogVolumeCapacity = 32;
struct WOR_tdst_FogVolumes {
  GDI_tdst_Fog ast_Fog[WOR_C_FogVolumeCapacity];
  OBJ_tdst_GameObject* apst_Owner[WOR_C_FogVolumeCapacity];
  float af_Volume[WOR_C_FogVolumeCapacity];
  i32 l_Count;
  i32 l_Selected;
};
extern WOR_tdst_FogVolumes WOR_gst_FogVolumes;
// Set when the display pass first draws objects (the geometry renderer reads it).
extern u8 WOR_gb_ObjectsDrawn;
