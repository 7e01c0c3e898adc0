// The effect manager's passes: each list is aged and drawn in its pass of the
// world display through the shared drawing object; the glows' end-of-frame
// pass; the map's cache reset when a world is attached to a display.
#include "base/clock/engine_clock.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/pcrender/pc_render_state.h"

namespace {

// Drawing-mode bits that the passes set.
constexpr u32 kMode_Overlay = 0x04;
constexpr u32 kMode_WorldPass = 0x08;
constexpr u32 kMode_Alone = 0x200;
// Bit of the default drawing flags left out while effects draw.
constexpr u32 kDrawFlagLeftOut = 0x10000;

bool AsksDyingFade(GFX_tdst_Effect* e) {
  if (e->c_Type >= GFX_Cl_NbTypes || !e->p_Data) return false;
  i32 (*dying)(void*) = GFX_gast_Types[e->c_Type].pfn_MarkDying;
  return dying && dying(e->p_Data);
}

}  // namespace

void GFX_DrawList(GFX_tdst_Effect** list, i32 pass) {
  if (!list || !*list) return;
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  if (!dd) return;
  GFX_gppst_DrawnList = list;
  const u32 savedDrawMask = dd->ul_CurrentDrawMask;
  const u32 savedState = dd->ul_DrawState;
  dd->ul_CurrentDrawMask = dd->ul_DefaultDrawMask & ~kDrawFlagLeftOut;

  GDI_SaveMatrixDepth(&dd->st_MatrixStack);
  if (dd->st_Driver.SetMatrix) dd->st_Driver.SetMatrix(dd->st_MatrixStack.pst_Top);

  dd->pst_CurrentObject = GFX_gpst_SharedObject;
  dd->ul_DisplayParam = 0;

  u32 mode = savedState;
  if (pass == 1) {
    GDI_DisplayListsDisable();
    mode = savedState | kMode_Overlay;
  } else if (pass == 2) {
    mode = savedState | kMode_Overlay;
  } else {
    dd->ul_DrawState |= kMode_WorldPass;
    mode = dd->ul_DrawState;
  }
  PCRenderState::Get().ResetMode();

  GFX_tdst_Effect* next = nullptr;
  for (GFX_tdst_Effect* e = *list; e; e = next) {
    next = e->pst_Next;
    e->f_LifeTime -= ENG_gf_FrameTime;
    if (e->f_LifeTime <= 0.0f && !AsksDyingFade(e)) {
      GFX_Remove(list, e->uw_Key);
      continue;
    }
    if ((e->uw_Flags & GFX_C_Flag_Finished) && (e->uw_Flags & GFX_C_Flag_AutoRemove)) {
      GFX_Remove(list, e->uw_Key);
      continue;
    }
    if (!(e->uw_Flags & GFX_C_Flag_Visible) || (e->uw_Flags & GFX_C_Flag_Finished)) continue;
    if (e->c_Type >= GFX_Cl_NbTypes) continue;
    const GFX_tdst_Type& type = GFX_gast_Types[e->c_Type];
    if (OBJ_tdst_GameObject* shared = GFX_gpst_SharedObject) {
      if (OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(shared)) visual->pst_Material = e->pst_Material;
    }
    if (pass == 0) {
      if (!(e->uw_Flags & GFX_C_Flag_ModeB))
        dd->ul_DrawState = mode & ~kMode_Alone;
      else if (e->uw_Flags & GFX_C_Flag_ModeA)
        dd->ul_DrawState = mode | kMode_Overlay;
      else
        dd->ul_DrawState = mode | kMode_Alone;
    } else {
      dd->ul_DrawState = mode;
    }
    GFX_gpst_LastFound = e;
    if (!type.pfn_Render) continue;
    // The renderer may remove its own effect; e is not touched afterwards
    // unless the renderer reports a result (those never remove themselves).
    const i32 result = type.pfn_Render(e->p_Data, e->pst_Material, e->pst_Owner);
    if (type.b_RendererHasResult && result == 0) e->uw_Flags |= GFX_C_Flag_Finished;
    if (type.b_ResendMatrix && dd->st_Driver.SetMatrix) dd->st_Driver.SetMatrix(&dd->st_MatrixStack.dst_Matrix[0]);
  }

  dd->ul_CurrentDrawMask = savedDrawMask;
  dd->ul_DrawState = savedState;
  GDI_RestoreMatrixDepth(&dd->st_MatrixStack);
  if (dd->st_Driver.SetMatrix) dd->st_Driver.SetMatrix(dd->st_MatrixStack.pst_Top);
  if (pass == 1) GDI_DisplayListsEnable();
}

void GFX_EndFramePass(GFX_tdst_Effect* list) {
  GFX_tdst_Effect* next = nullptr;
  for (GFX_tdst_Effect* e = list; e; e = next) {
    next = e->pst_Next;
    if (e->c_Type != 4 && e->c_Type != 5) continue;
    if (!(e->uw_Flags & GFX_C_Flag_Visible) || (e->uw_Flags & GFX_C_Flag_Finished)) continue;
    GFX_gpst_LastFound = e;
    if (auto endFrame = GFX_gast_Types[e->c_Type].pfn_EndFrame) endFrame(e->p_Data);
  }
}

void GFX_InvalidateType16Cache(GFX_tdst_Effect* list) {
  for (GFX_tdst_Effect* e = list; e; e = e->pst_Next) {
    if (e->c_Type != 16 || !e->p_Data) continue;
    if (auto invalidate = GFX_gast_Types[16].pfn_Invalidate) invalidate(e->p_Data);
  }
}
