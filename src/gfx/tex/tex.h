// Texture list, procedural and animated textures of the graphics core.
#pragma once
#include "platform/types.h"

struct GDI_tdst_DisplayData;
struct WOR_tdst_World;

// The global texture list; c_Changed is set when a texture is registered for
// upload and cleared by TEX_UploadAll.
struct TEX_tdst_List {
  u8 c_Changed;
};
extern TEX_tdst_List TEX_gst_GlobalTexList;

void TEX_InitList();
void TEX_CloseList();
// Loads, converts and hands to the device every texture of the list.
void TEX_UploadAll(GDI_tdst_DisplayData* dd, WOR_tdst_World* world);

// Procedural (water, fire, video) and animated textures.
void TEX_InitProcedural();
void TEX_FreeProcedural(GDI_tdst_DisplayData* dd);
void TEX_UpdateProcedural(GDI_tdst_DisplayData* dd);
void TEX_UpdateAnimated(GDI_tdst_DisplayData* dd);
