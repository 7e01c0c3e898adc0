// Least form until the texture list and the procedural textures land: no
// texture is ever registered, so there is nothing to upload or animate.
#include "gfx/tex/tex.h"

TEX_tdst_List TEX_gst_GlobalTexList = {};

void TEX_InitList() {}
void TEX_CloseList() {}
void TEX_UploadAll(GDI_tdst_DisplayData*, WOR_tdst_World*) {}
void TEX_InitProcedural() {}
void TEX_FreeProcedural(GDI_tdst_DisplayData*) {}
void TEX_UpdateProcedural(GDI_tdst_DisplayData*) {}
void TEX_UpdateAnimated(GDI_tdst_DisplayData*) {}
