// The graphics core module, the display data and its life: window and world
// attach, the frame bracket and the PC driver table.
#include "gfx/gdi/gdi.h"

#include <algorithm>
#include <cstring>

#include "app/app.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/world/world.h"
#include "frontend/settings/settings.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gro/element_variant.h"
#include "gfx/gro/gro.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/str/str.h"
#include "gfx/tex/tex.h"

// Builds display contexts, ties them to a window and a world, and brackets each frame drawn
// through them. A context starts as a zeroed record, so GDI_InstallPCDriver has to fill its driver
// table before GDI_AttachWindow makes the first driver call. Between GDI_BeginFrame and
// GDI_EndFrame the drawing works on the camera, matrix stack and light list that the begin call
// prepared. GDI_gpst_CurrentDisplayData is shared state: the attach, detach and frame routines
// point it at their context before they call the driver.
GDI_tdst_DisplayData* GDI_gpst_CurrentDisplayData = nullptr;
// While set, GDI_DetachWindow only clears the window pointer and GDI_AttachWindow skips the
// driver's Init if a window was attached before. World and device thus outlive the change of
// window.
u8 GDI_gb_Reattaching = 0;
plat::Window* GDI_gh_DisplayWindow = nullptr;
GDI_tdst_DisplayData* GDI_gpst_MainDisplayData = nullptr;

namespace {

// Size of the current video mode (the main window's size when no settings
// manager exists).
void VideoModeSize(i32* width, i32* height) {
  *width = APP_gp_GameSettings ? APP_gp_GameSettings->GetWidth() : 800;
  *height = APP_gp_GameSettings ? APP_gp_GameSettings->GetHeight() : 600;
}

// Driver entries that the PC renderer leaves without effect.
void* ReturnNullPointer(GDI_tdst_DisplayData*) { return nullptr; }
void* ReturnNullReattach(plat::Window*, GDI_tdst_DisplayData*) { return nullptr; }
// GDI_AttachWindow calls this entry without looking at the result, so 0 does not stop an attach.
i32 ReturnZeroTextureManager(GDI_tdst_DisplayData*, u32, u32) { return 0; }
i32 ReturnZeroLoadTexture(GDI_tdst_DisplayData*, TEX_tdst_Texture*, TEX_tdst_FileInfo*, i16) { return 0; }
void DoNothingDevice(void*) {}
void DoNothing() {}

}  // namespace

// GRO_InitTypeTable runs ahead of the register calls because these write their rows straight into
// the type table, as GRO_GeometryRegister does. A new object type needs its register call after
// it.
void GDI_Init() {
  MATH_InitFastInvTable();
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  LIGHT_Register();
  GRO_GeometryRegister();
  GRO_LODRegister();
  GRO_DataObjectRegister();
  GRO_StaticObjectRegister();
  STR_Init();
  GRO_ParticleGeneratorRegister();
  TEX_InitList();
  TEX_InitProcedural();
  GDI_DisplayListsInit();
  GRO_ElementVariantRegister();
}

void GDI_Close() {
  STR_Close();
  GFX_FreeSharedGeometry();
  TEX_CloseList();
}

GDI_tdst_DisplayData* GDI_CreateDisplayData() {
  auto* dd = static_cast<GDI_tdst_DisplayData*>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(GDI_tdst_DisplayData)));
  // Zeroing leaves h_Wnd and pst_World null, which GDI_AttachWindow and GDI_AttachWorld read as
  // nothing to detach. The driver entries are null too until GDI_InstallPCDriver runs.
  std::memset(static_cast<void*>(dd), 0, sizeof(GDI_tdst_DisplayData));
  dd->ul_DefaultDrawMask = GDI_Cul_DefaultDrawMask;
  dd->ul_CurrentDrawMask = GDI_Cul_DefaultDrawMask;
  dd->st_ViewSettings.ul_Flags = 0;
  dd->st_ViewSettings.f_Ratio = 1.0f;
  dd->st_ViewSettings.f_Aspect = 1.0f;
  dd->st_ViewSettings.l_AspectIndex = 2;
  CAM_Init(&dd->st_Camera);
  GDI_CreateMatrixStack(&dd->st_MatrixStack);
  LIGHT_ListInit(&dd->st_LightList, LIGHT_Cul_DisplayListCapacity);
  dd->st_TexSettings.ul_Flags = GDI_Cul_TexSettingsAtCreation;
  dd->pst_VertexBuffer =
      static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), GDI_Cul_VertexBufferSize));
  std::memset(dd->pst_VertexBuffer, 0, GDI_Cul_VertexBufferSize);
  // The cursor moves through the work block while pst_VertexBuffer keeps its start, the pointer
  // that GDI_DestroyDisplayData frees.
  dd->puc_VertexCursor = dd->pst_VertexBuffer;
  return dd;
}

// Null is accepted. The window is not detached and the driver's Close is not called here;
// GDI_DetachWindow does both. Afterwards no context is current, even if another one was before the
// call.
void GDI_DestroyDisplayData(GDI_tdst_DisplayData* dd) {
  if (!dd) return;
  GDI_gpst_CurrentDisplayData = dd;
  GDI_ReleaseMatrixStack(&dd->st_MatrixStack);
  LIGHT_ListFree(&dd->st_LightList);
  MEM_Free(dd->pst_VertexBuffer);
  dd->pst_VertexBuffer = nullptr;
  MEM_Free(dd);
  GDI_gpst_CurrentDisplayData = nullptr;
}

// All 24 entries get a function, including those without effect, so callers such as
// GDI_AttachWindow can call through the table without a null test. SetMatrix and SetMatrix2 lead
// to the same routine.
i32 GDI_InstallPCDriver(GDI_tdst_DisplayData* dd) {
  GDI_tdst_DriverInterface* d = &dd->st_Driver;
  d->CreateDeviceData = ReturnNullPointer;
  d->DestroyDeviceData = DoNothingDevice;
  d->Init = Xbox_l_Init;
  d->Close = Xbox_l_Close;
  d->Reattach = ReturnNullReattach;
  d->Clear = Xbox_l_Clear;
  d->DrawRectangle = Xbox_l_DrawRectangle;
  d->Flip = Xbox_Flip;
  d->SetMatrix = Xbox_SetMatrix;
  d->SetCamera = Xbox_SetCamera;
  d->DrawElement = Xbox_l_DrawElement;
  d->Request = Xbox_l_Request;
  d->SetDrawMode = Xbox_SetDrawMode;
  d->DrawSprites = Xbox_l_DrawSprites;
  d->InitTextureManager = ReturnZeroTextureManager;
  d->LoadTexture = Xbox_l_LoadTexture;
  d->LoadTextureAlt = ReturnZeroLoadTexture;
  d->LoadPalette = Xbox_LoadPalette;
  d->SetTexturePalette = Xbox_SetTexturePalette;
  d->Reserved19 = DoNothing;
  d->UnloadTexture = Xbox_UnloadTexture;
  d->UnloadPalette = Xbox_UnloadPalette;
  d->SetRenderTarget = Xbox_SetRenderTarget;
  d->SetMatrix2 = Xbox_SetMatrix;
  return 1;
}

i32 GDI_AttachWindow(GDI_tdst_DisplayData* dd, plat::Window* window) {
  bool wasAttached = false;
  // The detach clears h_Wnd, so the fact that a window was there has to be remembered for the test
  // further down.
  if (dd->h_Wnd) {
    GDI_DetachWindow(dd);
    wasAttached = true;
  }
  dd->h_Wnd = window;
  VideoModeSize(&dd->l_Width, &dd->l_Height);
  // Scales a pixel position to the range 0 to 255 along the longer side: at 800 by 600 the factor
  // is 255 / 800 = 0.31875, so x = 400 gives 127.5.
  dd->f_ByteScale = 1.0f / static_cast<float>(std::max(dd->l_Width, dd->l_Height)) * 255.0f;
  CAM_ComputeProjection(&dd->st_ViewSettings, &dd->st_Camera, dd->l_Width, dd->l_Height);
  // Re-attaching: the device of the window attached before serves the new one.
  if (GDI_gb_Reattaching && wasAttached) return 1;
  GDI_gpst_CurrentDisplayData = dd;
  const i32 result = dd->st_Driver.Init(window, dd);
  dd->st_Driver.InitTextureManager(dd, 500, 150);
  return result;
}

// In a normal detach the world goes first, so its procedural textures are freed before the driver
// closes.
i32 GDI_DetachWindow(GDI_tdst_DisplayData* dd) {
  dd->h_Wnd = nullptr;
  if (GDI_gb_Reattaching) return 1;
  GDI_DetachWorld(dd);
  GDI_gpst_CurrentDisplayData = dd;
  return dd->st_Driver.Close(dd);
}

i32 GDI_ReattachWindow(GDI_tdst_DisplayData* dd, plat::Window* window) {
  // The flag covers just this one call. If the context had no window, GDI_AttachWindow still runs
  // the driver's Init despite the flag.
  GDI_gb_Reattaching = 1;
  GDI_AttachWindow(dd, window);
  GDI_gb_Reattaching = 0;
  // Kept here because GDI_DetachWorld clears pst_World. The world is attached again only if the
  // driver's Reattach returns non-null; otherwise the result is 0 and the context has no world.
  WOR_tdst_World* world = dd->pst_World;
  GDI_DetachWorld(dd);
  GDI_gpst_CurrentDisplayData = dd;
  if (!dd->st_Driver.Reattach(window, dd)) return 0;
  GDI_AttachWorld(dd, world);
  return 1;
}

// A null world is valid and just leaves the context without one; 0 is returned only for a null
// context. Passing the world already attached still runs the full detach and attach.
i32 GDI_AttachWorld(GDI_tdst_DisplayData* dd, WOR_tdst_World* world) {
  if (!dd) return 0;
  if (dd->pst_World) GDI_DetachWorld(dd);
  GDI_gpst_CurrentDisplayData = dd;
  dd->pst_World = world;
  if (world) {
    // Textures are uploaded only if the global list is marked as changed, while the world's lists
    // are refreshed on every attach.
    if (TEX_gst_GlobalTexList.c_Changed) TEX_UploadAll(dd, world);
    WOR_RefreshGfxLists(world);
  }
  return 1;
}

i32 GDI_DetachWorld(GDI_tdst_DisplayData* dd) {
  TEX_FreeProcedural(dd);
  dd->pst_World = nullptr;
  return 1;
}

void GDI_BeginFrame(GDI_tdst_DisplayData* dd) {
  GDI_gpst_CurrentDisplayData = dd;
  const u32 color = dd->pst_World ? dd->pst_World->ul_BackgroundColor : 0;
  // The flag works for one frame: it is cleared here, so the next frame goes back to mode 3 unless
  // it is set again.
  if (dd->ul_DisplayFlags & GDI_Cul_DF_KeepColorOnce) {
    dd->st_Driver.Clear(2, color);
    dd->ul_DisplayFlags &= ~GDI_Cul_DF_KeepColorOnce;
  } else {
    dd->st_Driver.Clear(3, color);
  }
  dd->st_Driver.Request(GDI_Cul_Request_SetFog, reinterpret_cast<uintptr_t>(&dd->st_Fog));
  ++dd->ul_FrameCounter;

  // The order matters: SetCamera receives the camera with the projection just computed, and the
  // matrix stack starts from the camera's inverse matrix, so the view matrix is computed before
  // it.
  CAM_ComputeProjection(&dd->st_ViewSettings, &dd->st_Camera, dd->l_Width, dd->l_Height);
  dd->st_Driver.SetCamera(&dd->st_Camera);
  CAM_ComputeViewMatrix(&dd->st_Camera);
  GDI_InitMatrixStack(&dd->st_MatrixStack, &dd->st_Camera.st_InverseMatrix);
  LIGHT_ListClear(&dd->st_LightList);
}

void GDI_EndFrame(GDI_tdst_DisplayData* dd) {
  GDI_gpst_CurrentDisplayData = dd;
  // The glows' end-of-frame pass over the dynamic effects, from the view
  // matrix.
  if ((dd->ul_DisplayFlags & 0x20000000) && dd->pst_World) {
    // The effects pass works on a saved stack level with the current matrix set to the stack top.
    // Both are put back afterwards, so the caller's matrix state survives.
    MATH_tdst_Matrix* const current = dd->pst_CurrentMatrix;
    GDI_SaveMatrixDepth(&dd->st_MatrixStack);
    dd->pst_CurrentMatrix = dd->st_MatrixStack.pst_Top;
    GFX_EndFramePass(dd->pst_World->pst_GFXList);
    GDI_RestoreMatrixDepth(&dd->st_MatrixStack);
    dd->pst_CurrentMatrix = current;
  }
  // Flip comes last because the effects pass above still belongs to this frame.
  dd->st_Driver.Flip();
}
