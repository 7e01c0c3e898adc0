// Links between objects that the world keeps: the visual links scripts set,
// and the objects linked through the world's waypoint networks.
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"

namespace {

constexpr u8 kScriptLink = 0x10;
constexpr u8 kScriptLink2 = 0x20;

void ClearScriptLinks(P32<OBJ_tdst_GameObject>* link, P32<OBJ_tdst_GameObject>* link2, u8* flags) {
  if (*flags & kScriptLink) *link = nullptr;
  if (*flags & kScriptLink2) *link2 = nullptr;
  *flags = static_cast<u8>(*flags & ~(kScriptLink | kScriptLink2));
}

// A network whose flags hold 0x80040000, or 0x3000 unless 0x2000 is wanted,
// never links.
bool Skipped(u32 flags, u32 wanted) {
  if (flags & 0x80040000u) return true;
  return (flags & 0x3000u) && !(wanted & 0x2000u);
}

// The first target of the object's links in a network of the list whose
// flags hold all of want.
OBJ_tdst_GameObject* LinkedWith(OBJ_tdst_GameObject* object, WOR_tdst_NetworkList* list, u32 want, u32 wanted) {
  for (u32 i = 0; i < list->ul_Count; ++i) {
    WOR_tdst_Network* network = list->ppst_Networks[i].get();
    if (!network || (network->ul_Flags & want) != want || Skipped(network->ul_Flags, wanted)) continue;
    OBJ_tdst_NetworkLinkEntry* entry = OBJ_FindNetworkLinks(object, network);
    if (!entry || !entry->dst_Links) continue;
    for (u32 k = 0; k < entry->ul_NbLinks; ++k)
      if (OBJ_tdst_GameObject* target = entry->dst_Links.get()[k].pst_Target.get()) return target;
  }
  return nullptr;
}

}  // namespace

void WOR_ClearVisualLinks(WOR_tdst_World* world) {
  if (!world) return;
  for (u32 i = 0; i < WOR_World_ObjectCount(world); ++i) {
    OBJ_tdst_GameObject* o = WOR_World_GetObject(world, i);
    if (!o) continue;
    if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o))
      ClearScriptLinks(&v->pst_RefObject1, &v->pst_RefObject2, &v->uc_VisualFlags);
    if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(o))
      ClearScriptLinks(&a->pst_RefObject1, &a->pst_RefObject2, &a->uc_DisplayFlags);
  }
}

OBJ_tdst_GameObject* WOR_FindLinkedObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world, u32 wanted,
                                          u32 fallback) {
  if (!object || !world) return nullptr;
  WOR_tdst_NetworkList* list = world->pst_Networks.get();
  if (!list || !list->ppst_Networks) return nullptr;
  if (OBJ_tdst_GameObject* o = LinkedWith(object, list, wanted, wanted)) return o;
  if (!fallback) return nullptr;
  return LinkedWith(object, list, fallback, wanted);
}
