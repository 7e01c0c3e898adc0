// An object about to be freed leaves the registrations that other objects'
// modifiers keep of it: the standers of a sagging bridge (this step's and
// the last step's) and the last object a soft body hit. The freed object's
// own modifiers take themselves out of the shared lists in their Destroy.
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_forget.h"
#include "modifiers/mdf/mdf_bridge.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_softbody.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

constexpr u32 kSoftBodyType = 18;
constexpr u32 kBridgeType = 29;

// Removes the object from a list of at most MDF_C_Bridge_MaxStanders
// entries, keeping the others in order; the new count.
u32 Drop(P32<OBJ_tdst_GameObject>* list, u32 count, const OBJ_tdst_GameObject* object) {
  if (count > MDF_C_Bridge_MaxStanders) count = MDF_C_Bridge_MaxStanders;
  u32 kept = 0;
  for (u32 i = 0; i < count; ++i)
    if (list[i].get() != object) list[kept++] = list[i];
  for (u32 i = kept; i < count; ++i) list[i] = nullptr;
  return kept;
}

void ForgetInModifier(MDF_tdst_Modifier* m, const OBJ_tdst_GameObject* object) {
  if (!m->pst_Type || !m->p_Data) return;
  const u32 type = m->pst_Type->ul_Id;
  if (type == kBridgeType) {
    auto* d = static_cast<MDF_tdst_Bridge*>(m->p_Data.get());
    d->ul_NbStanders = Drop(d->apst_Stander, d->ul_NbStanders, object);
    d->ul_NbPrevStanders = Drop(d->apst_PrevStander, d->ul_NbPrevStanders, object);
  } else if (type == kSoftBodyType) {
    auto* d = static_cast<MDF_tdst_SoftBody*>(m->p_Data.get());
    if (d->pst_LastHitObject.get() == object) d->pst_LastHitObject = nullptr;
  }
}

void ForgetInObject(OBJ_tdst_GameObject* holder, const OBJ_tdst_GameObject* object) {
  if (holder == object || !(holder->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !holder->pst_Behaviour)
    return;
  MDF_tdst_Modifier* m = holder->pst_Behaviour->pst_Modifiers.get();
  for (i32 n = 0; m && n < MDF_C_MaxListWalk; ++n, m = m->pst_Next.get()) ForgetInModifier(m, object);
}

void ForgetInWorld(WOR_tdst_World* world, const OBJ_tdst_GameObject* object) {
  if (!world || !world->st_AllObjects.pul_Base) return;
  TAB_tdst_Table* all = &world->st_AllObjects;
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(all); e < TAB_pst_KeyNext(all); ++e) {
    // Holes, and the odd words that mark other entries, are no objects.
    if (TAB_IsEmptyEntry(e->ul_Key) || (e->ul_Key & 1)) continue;
    ForgetInObject(plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key), object);
  }
}

}  // namespace

u32 MDF_gul_NbKeepingModifiers = 0;

void MDF_ForgetObject(OBJ_tdst_GameObject* object) {
  if (!object || MDF_gul_NbKeepingModifiers == 0) return;
  WOR_tdst_World* seen[2] = {};
  u32 nbSeen = 0;
  auto visit = [&](WOR_tdst_World* world) {
    if (!world) return;
    for (u32 i = 0; i < nbSeen; ++i)
      if (seen[i] == world) return;
    if (nbSeen < 2) seen[nbSeen++] = world;
    ForgetInWorld(world, object);
  };
  visit(WOR_gpst_ContainerWorld);
  visit(WOR_gpst_CurrentWorld);
  TAB_ForEachLiveKey<WOR_tdst_World>(&WOR_gst_WorldTable, [&](WOR_tdst_World* world) {
    for (u32 i = 0; i < nbSeen; ++i)
      if (seen[i] == world) return;
    ForgetInWorld(world, object);
  });
}
