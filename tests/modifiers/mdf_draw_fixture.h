// What the tests of the drawing modifiers share: the type tables, a current
// display with an identity camera and matrix stack whose driver draws
// nothing (a test puts its recorders in), and owners at the origin.
#pragma once
#include "base/loader/loa_read.h"
#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "modifiers/mdf/mdf.h"

namespace mdfdraw {

inline GDI_tdst_DisplayData* NewDisplay(u32 drawMask) {
  MATH_InitModule();
  GRO_InitTypeTable();
  GRO_MaterialRegister();
  GRO_GeometryRegister();
  MDF_InitTypes();
  LOA_gb_BigEndianData = 0;
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  dd->st_Driver.SetDrawMode = [](i16, u32, u32) {};
  dd->st_Driver.DrawElement = [](const void*, const MATH_tdst_Vector*, const void*, u32) { return 0; };
  dd->st_Driver.DrawSprites = [](const void*, const MATH_tdst_Vector*) { return 0; };
  dd->st_Driver.SetMatrix = [](const MATH_tdst_Matrix*) { return 0; };
  dd->ul_CurrentDrawMask = drawMask;
  GDI_gpst_CurrentDisplayData = dd;
  GDI_InitMatrixStack(&dd->st_MatrixStack, nullptr);
  dd->pst_CurrentMatrix = dd->st_MatrixStack.pst_Top;
  MATH_SetIdentityMatrix(&dd->st_Camera.st_Matrix);
  return dd;
}

inline void FreeDisplay(GDI_tdst_DisplayData* dd) {
  GDI_DestroyDisplayData(dd);
  GDI_gpst_CurrentDisplayData = nullptr;
}

// An object with a behaviour part at the origin.
inline OBJ_tdst_GameObject* NewOwner() {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
  OBJ_EnsureBehaviourParts(o);
  MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(o));
  return o;
}

}  // namespace mdfdraw
