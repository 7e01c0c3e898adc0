// An object about to be freed leaves the effects: the effects it asked for
// end with it, and the effects that only point at it (map markers, object
// screen elements) let go of it, so that no draw reads the freed record and
// no object made later in its memory takes its place.
#include <cstring>

#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_forget.h"
#include "effects/gfx/gfx_map.h"
#include "effects/gfx/gfx_screen_object.h"
#include "effects/gfx/gfx_screen_set.h"
#include "engine/world/world.h"

namespace {

constexpr u8 kMapType = 16;
constexpr u8 kElementSetType = 24;

// The map's markers on the object leave it, each as the script's removal
// takes one out (the last marker moves into its slot).
void ForgetMarkers(GFX_tdst_Map* map, const OBJ_tdst_GameObject* object) {
  i32 n = map->l_NbMarkers;
  if (n < 0) n = 0;
  if (n > GFX_Cl_MapMaxMarkers) n = GFX_Cl_MapMaxMarkers;
  for (i32 i = 0; i < n;) {
    if (map->apst_Markers[i] != object) {
      ++i;
      continue;
    }
    const i32 last = n - 1;
    map->apst_Markers[i] = map->apst_Markers[last];
    map->al_MarkerKinds[i] = map->al_MarkerKinds[last];
    map->apst_Markers[last] = nullptr;
    map->al_MarkerKinds[last] = 0;
    n = last;
  }
  map->l_NbMarkers = n;
}

// Object elements of the set that show the object show nothing from now on.
void ForgetElements(GFX_tdst_ElementSet* set, const OBJ_tdst_GameObject* object) {
  for (GFX_CScreenElement* element : set->apst_Elements) {
    auto* shown = dynamic_cast<GFX_CObjectElement*>(element);
    if (shown && shown->pst_Object == object) shown->pst_Object = nullptr;
  }
}

void ForgetInWorld(WOR_tdst_World* world, OBJ_tdst_GameObject* object) {
  if (!world) return;
  GFX_ForgetObjectInList(&world->pst_GFXList, object);
  GFX_ForgetObjectInList(&world->pst_GFXFixedList, object);
  GFX_ForgetObjectInList(&world->pst_GFXLateList, object);
}

}  // namespace

void GFX_ForgetObjectInList(GFX_tdst_Effect** list, OBJ_tdst_GameObject* object) {
  if (!list || !object) return;
  GFX_tdst_Effect** slot = list;
  while (GFX_tdst_Effect* e = *slot) {
    if (e->pst_Owner == object) {
      *slot = e->pst_Next;
      if (GFX_gpst_LastFound == e) GFX_gpst_LastFound = nullptr;
      GFX_DestroyEffect(e);
      continue;
    }
    if (e->p_Data && e->c_Type == kMapType) ForgetMarkers(static_cast<GFX_tdst_Map*>(e->p_Data), object);
    if (e->p_Data && e->c_Type == kElementSetType)
      ForgetElements(static_cast<GFX_tdst_ElementSet*>(e->p_Data), object);
    slot = &e->pst_Next;
  }
}

void GFX_ForgetObject(OBJ_tdst_GameObject* object) {
  if (!object) return;
  // Every world the game knows: the listed ones and those the engine holds
  // outside the list (the container, the current, displayed and loading
  // worlds), each visited once.
  WOR_tdst_World* seen[4] = {};
  u32 nbSeen = 0;
  auto visit = [&](WOR_tdst_World* world) {
    if (!world) return;
    for (u32 i = 0; i < nbSeen; ++i)
      if (seen[i] == world) return;
    if (nbSeen < 4) seen[nbSeen++] = world;
    ForgetInWorld(world, object);
  };
  visit(WOR_gpst_ContainerWorld);
  visit(WOR_gpst_CurrentWorld);
  visit(WOR_gpst_DisplayedWorld);
  visit(WOR_gpst_LoadingWorld);
  TAB_ForEachLiveKey<WOR_tdst_World>(&WOR_gst_WorldTable, [&](WOR_tdst_World* world) {
    for (u32 i = 0; i < nbSeen; ++i)
      if (seen[i] == world) return;
    ForgetInWorld(world, object);
  });
}
