// Least form until the procedural and animated textures land: no procedural
// instance or animation record is ever kept, so nothing is animated.
#include "base/memory/allocator.h"
#include "gfx/tex/tex.h"

void TEX_InitProcedural() {}
void TEX_FreeProcedural(GDI_tdst_DisplayData*) {}
void TEX_UpdateProcedural(GDI_tdst_DisplayData*) {}
void TEX_UpdateAnimated(GDI_tdst_DisplayData*) {}
void TEX_AddProcedural(i16, u32, i16, void*) {}
void TEX_SetupProceduralBuffers(GDI_tdst_DisplayData*) {}
void* TEX_CreateProcedural(u32, const u8*, u32, u16, u16) { return nullptr; }
// The record would own the frames: without it they are given back.
void TEX_AddAnimated(i16, u8, i16, TEX_tdst_AnimFrame* frames) { MEM_Free(frames); }
void TEX_ReleaseAnimated(i16) {}
