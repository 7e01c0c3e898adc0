// Drawing one game object's visual through its graphic object's row, the
// facing matrix, and the census of the textures a world draws with.
#include <cstring>

#include "ai/interp/ai.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/light/light.h"
#include "modifiers/mdf/mdf.h"

namespace {

// Visual drawing-flag bits that come from the visual alone; the others must
// be set both in the default flags and in the visual's mask.
constexpr u32 kVisualOwnedFlags = 0xF2DDAA00;
// These draw-state bits carry over from one object to the next; GRO_RenderObjectVisual clears the
// rest before it starts each object.
constexpr u32 kDS_KeptPerObject = 0x10804;
constexpr u32 kDS_ObjectDone = 0x400;
constexpr u32 kDF_MatrixOnly = 0x80;
constexpr u32 kDM_RelativeToCamera = 0x40000000;
constexpr u32 kStatus_Facing = 0x800000;
// Level 0 of a visual lands in this list, which leaves lists 0 to 3 for negative levels.
constexpr i32 kBaseList = 4;

// Has to follow each push: dd->pst_CurrentMatrix caches the address of the stack top, so without
// this the driver would go on using the matrix of the previous push.
void SetTop(GDI_tdst_DisplayData* dd) {
  dd->pst_CurrentMatrix = dd->st_MatrixStack.pst_Top;
  dd->st_Driver.SetMatrix(dd->pst_CurrentMatrix);
}

void PushObjectMatrix(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* object, bool facing) {
  if (facing) {
    GRO_PushFacingMatrix(dd, object);
  } else {
    GDI_PushMatrix(&dd->st_MatrixStack, OBJ_pst_GetAbsoluteMatrix(object));
  }
  SetTop(dd);
}

}  // namespace

// Leaves before touching any display state when the visual has no graphic object or its type has
// no Render, so in those cases not even a matrix is pushed.
void GRO_RenderObjectVisual(OBJ_tdst_GameObject* object) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  OBJ_tdst_Visual* visual = object ? OBJ_pst_GetVisual(object) : nullptr;
  if (!dd || !visual) return;
  GRO_tdst_Object* go = visual->pst_GraphicObject;
  if (!go || !go->pst_Type || !go->pst_Type->Render) return;
  GRO_tdst_Type* row = go->pst_Type;

  // Clamps at both ends so the index stays inside the list array. Level -6 becomes -4 and gives
  // list 0, level 0 gives list 4, and a level past the end gives the last list.
  i32 level = visual->c_Level;
  if (level < -kBaseList) level = -kBaseList;
  i32 list = level + kBaseList;
  if (list > GDI_Cl_DisplayListCount - 1) list = GDI_Cl_DisplayListCount - 1;
  GDI_gpst_CurrentDisplayList = &GDI_gast_DisplayLists[list];

  dd->ul_DrawState &= kDS_KeptPerObject;
  const u32 mask = visual->ul_DrawMask;
  // An ordinary bit passes only when the defaults and the visual both set it, while a bit of
  // kVisualOwnedFlags passes when either sets it. With defaults 0x1 and mask 0x200 the result is
  // 0x200, because 0x1 is missing from the mask and 0x200 is an owned bit.
  dd->ul_CurrentDrawMask = (dd->ul_DefaultDrawMask & (mask | kVisualOwnedFlags)) | (mask & kVisualOwnedFlags);

  dd->pst_CurrentObject = object;
  dd->pst_CurrentGraphicObject = nullptr;
  if (dd->pst_VertexBuffer) std::memset(dd->pst_VertexBuffer, 0, 4);

  // Taken before any push, so the end of the function can tell whether a push really went on the
  // stack.
  const u16 depthBefore = dd->st_MatrixStack.uw_Depth;
  const bool facing = (object->ul_StatusFlags & kStatus_Facing) != 0;
  // A zero result skips Render, yet the object's matrix is still pushed and handed to the driver
  // before being dropped again.
  const i32 draw = row->PreRender(visual, &dd->pst_CurrentGraphicObject);
  if (!draw) {
    PushObjectMatrix(dd, object, facing);
  } else if (dd->ul_DisplayFlags & kDF_MatrixOnly) {
    // The facing bit is ignored here, so the driver receives the object's real orientation.
    PushObjectMatrix(dd, object, false);
  } else {
    // Runs before the object's matrix is read below, so a change the reflex makes to it shows in
    // this draw. The facing bit was already read above.
    if (object->pst_Behaviour && object->pst_Behaviour->pst_AIInstance) AI_RunReflex(object, 0);
    if (dd->ul_CurrentDrawMask & kDM_RelativeToCamera) {
      MATH_tdst_Matrix copy, placed;
      const MATH_tdst_Matrix* own = OBJ_pst_GetAbsoluteMatrix(object);
      // Works on a copy so the object's own matrix stays untouched. The copy is combined with the
      // camera matrix and the product is pushed; the facing bit plays no part in this case.
      MATH_CopyMatrix(&copy, own);
      MATH_tdst_Vector scale;
      MATH_GetScale(&scale, own);
      MATH_SetScale(&copy, &scale);
      copy.lType |= MATH_Ci_Rotation;
      MATH_MulMatrixMatrix(&placed, &copy, &dd->st_Camera.st_Matrix);
      GDI_PushMatrix(&dd->st_MatrixStack, &placed);
      SetTop(dd);
    } else {
      PushObjectMatrix(dd, object, facing);
    }
    row->Render(object);
  }

  // A full stack refused the push: nothing of ours to drop.
  if (dd->st_MatrixStack.uw_Depth > depthBefore) GDI_DropMatrix(&dd->st_MatrixStack);
  // Later drawing starts again from the base list, whatever level this visual asked for.
  dd->ul_DrawState &= ~kDS_ObjectDone;
  GDI_gpst_CurrentDisplayList = &GDI_gast_DisplayLists[kBaseList];
}

void GRO_RenderObjectVisualEntry(OBJ_tdst_GameObject* object) { GRO_RenderObjectVisual(object); }

// Only pushes the matrix; the caller must make it current, as PushObjectMatrix does through
// SetTop.
void GRO_PushFacingMatrix(GDI_tdst_DisplayData* dd, OBJ_tdst_GameObject* object) {
  const MATH_tdst_Matrix* own = OBJ_pst_GetAbsoluteMatrix(object);
  const MATH_tdst_Matrix* camera = &dd->st_Camera.st_Matrix;
  MATH_tdst_Vector sight, up;
  // The sight runs from the camera to the object, so the result depends on the object's place in
  // view and not only on the camera's orientation.
  MATH_SubVector(&sight, &own->T, &camera->T);
  MATH_NegVector(&up, &camera->J);
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  MATH_MakeSightMatrix(&m, &sight, &up, 1);
  // Turns the sight matrix a quarter turn about its first axis: J takes the old K, and K takes the
  // old J negated. From J = (0,1,0) and K = (0,0,1) come J = (0,0,1) and K = (0,-1,0). The old J
  // is saved first because the next line overwrites it.
  const MATH_tdst_Vector formerJ = m.J;
  m.J = m.K;
  MATH_NegVector(&m.K, &formerJ);
  m.T = own->T;
  m.lType |= MATH_Ci_Rotation;
  // The sight matrix was built without the object's scale, so it is put back when the object's
  // matrix is marked as having one.
  if (own->lType & MATH_Ci_Scale) {
    MATH_tdst_Vector scale;
    MATH_GetScale(&scale, own);
    MATH_SetScale(&m, &scale);
  }
  GDI_PushMatrix(&dd->st_MatrixStack, &m);
}

namespace {

constexpr u32 kVisualObject = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;

// Both bits are required; an object with just one of them is passed over.
bool IsVisualObject(const OBJ_tdst_GameObject* o) { return (o->ul_IdentityFlags & kVisualObject) == kVisualObject; }

MDF_tdst_Modifier* ModifiersOf(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !o->pst_Behaviour) return nullptr;
  return o->pst_Behaviour->pst_Modifiers;
}

// The textures of a visual object's graphic object with its material.
void ListVisualTextures(OBJ_tdst_GameObject* o, u8* used, bool anyTypeWithoutMaterial) {
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(o);
  if (!visual) return;
  GRO_tdst_Object* go = visual->pst_GraphicObject;
  if (!go || !go->pst_Type || !go->pst_Type->ListTextures) return;
  GRO_tdst_Object* material = visual->pst_Material;
  // Without a material, only type 13 is listed, and only if the caller allows it; ListTextures
  // then gets a null material.
  if (material || (anyTypeWithoutMaterial && go->pst_Type->l_Type == 13)) {
    go->pst_Type->ListTextures(go, used, material);
  }
}

}  // namespace

// Returns a new array of size bytes that passes to the caller. A null world counts as having no
// objects, but the shadow and second-pass textures are still marked.
u8* GRO_CollectUsedTextures(GDI_tdst_DisplayData*, u32 size, WOR_tdst_World* world) {
  auto* used = static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size));
  std::memset(used, 0, size);
  const u32 count = world ? WOR_World_ObjectCount(world) : 0;
  for (u32 i = 0; i < count; ++i) {
    OBJ_tdst_GameObject* o = WOR_World_GetObject(world, i);
    if (!o) continue;
    if (IsVisualObject(o)) ListVisualTextures(o, used, true);
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) {
      const u32 bones = ANI_GetBoneCount(o);
      for (u32 b = 0; b < bones; ++b) {
        OBJ_tdst_GameObject* bone = ANI_GetBone(o, b);
        if (!bone) continue;
        // Unlike the world's own objects, a bone without a material contributes no textures from
        // its visual, even for type 13; its modifiers are listed all the same.
        if (IsVisualObject(bone)) ListVisualTextures(bone, used, false);
        if (MDF_tdst_Modifier* mdf = ModifiersOf(bone)) MDF_ListModifierTextures(mdf, used);
      }
    }
    if (MDF_tdst_Modifier* mdf = ModifiersOf(o)) MDF_ListModifierTextures(mdf, used);
  }
  MDF_Shadow_ListTextures(used);
  GRO_SecondPassTexturesMarkUsed(used);
  return used;
}
