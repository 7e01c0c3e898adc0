// Putting an object back to its initial state: its father first, then its
// initial matrix, its visual's graphics and its modifiers.
#include "engine/obj/obj.h"
#include "engine/obj/obj_services.h"
#include "engine/world/world_manage.h"
#include "gfx/gro/gro.h"
#include "modifiers/mdf/mdf.h"

namespace {

void ReinitGraphics(GRO_tdst_Object* object) {
  if (object && object->pst_Type && object->pst_Type->Reinit) object->pst_Type->Reinit(object);
}

}  // namespace

void OBJ_ResetToInitial(OBJ_tdst_GameObject* object) {
  if (!object) return;
  if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)) {
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
    // A father chain of the data never loops back; the depth bound keeps a
    // bad one from recursing without end.
    if (h && h->pst_Father && h->pst_Father.get() != object && OBJ_gi_ResetDepth < 64) {
      ++OBJ_gi_ResetDepth;
      OBJ_ResetToInitial(h->pst_Father.get());
      --OBJ_gi_ResetDepth;
    }
  }
  OBJ_gpst_Resetting = object;
  OBJ_RestoreInitialPosition(object);
  if (object->pst_Body) object->pst_Body->ul_DisplayParam = 0;
  if (OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(object)) {
    ReinitGraphics(visual->pst_GraphicObject.get());
    ReinitGraphics(visual->pst_Material.get());
    visual->uc_VisualFlags |= 0x08;
  }
  MDF_ReinitList(object);
  OBJ_gpst_Resetting = nullptr;
}
