// The portal check of the hero, once per frame: a portal the hero comes near
// points the background loader at the portal's world list; crossing it
// switches the game to that list and moves the hero into the portal's
// destination world. The same call gives the loader its slice of the frame.
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loader.h"
#include "base/loader/sorted_array.h"
#include "base/log/log.h"
#include "engine/loading/loader_thread.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"

WOR_tdst_Portal* WOR_gpst_PendingPortal = nullptr;
WOR_tdpfnPortalIsNear WOR_gpfn_PortalIsNear = WOR_Portal_IsNear;
WOR_tdpfnPortalIsCrossed WOR_gpfn_PortalIsCrossed = WOR_Portal_IsCrossed;

namespace {


bool IsPortalOf(WOR_tdst_World* world, WOR_tdst_Portal* portal) {
  if (!world) return false;
  for (u32 i = 0; i < world->ul_NbPortals; ++i)
    if (world->dpst_Portals[i] == portal) return true;
  return false;
}

cLoader* Loader() { return LOA_gb_DynamicLoading ? WOR_gpst_Loader : nullptr; }

}  // namespace

void WOR_ForgetPendingPortal() { WOR_gpst_PendingPortal = nullptr; }

void WOR_CheckPortals(OBJ_tdst_GameObject* object, i32 allowLoading) {
  if (!object) return;
  WOR_tdst_World* world = object->pst_World.get();

  // The nearest portal the hero is near; of equal distances the first.
  WOR_tdst_Portal* portal = nullptr;
  float best = 3.402822e38f;
  for (u32 i = 0; world && i < world->ul_NbPortals; ++i) {
    WOR_tdst_Portal* p = world->dpst_Portals[i];
    if (!p) continue;
    float distance = 0.0f;
    if (WOR_gpfn_PortalIsNear(p, object, &distance) && distance < best) {
      best = distance;
      portal = p;
    }
  }

  bool crossed = false;
  if (!portal) {
    // The pending portal still counts when the hero crossed it on the way
    // out of its radius; a portal no longer in the world is forgotten (it
    // may have been freed: it is only compared).
    WOR_tdst_Portal* pending = WOR_gpst_PendingPortal;
    if (pending && IsPortalOf(world, pending) && WOR_gpfn_PortalIsCrossed(pending, object)) {
      portal = pending;
      crossed = true;
    } else {
      WOR_gpst_PendingPortal = nullptr;
      if (cLoader* loader = Loader()) loader->GiveSlice();
      return;
    }
  }

  if (allowLoading) {
    if (cLoader* loader = Loader()) {
      loader->ul_RequestedList = portal->ul_MessageValue;
      loader->b_RequestYield = static_cast<u8>(portal->ul_WordB);
      loader->GiveSlice();
    }
  }
  if (!crossed && !WOR_gpfn_PortalIsCrossed(portal, object)) {
    WOR_gpst_PendingPortal = portal;
    return;
  }

  if (allowLoading) {
    WOR_Portal_Notify(portal);
    if (cLoader* loader = Loader()) loader->SwitchTo(portal->ul_MessageValue, 1);
    else WOR_LoadWorldList(0, portal->ul_MessageValue, 0);
    TIM_gb_ReuseFrameTime = 1;
  }

  // The hero enters the destination world when it is loaded.
  if (WOR_tdst_World* destination = WOR_WorldOfKey(portal->ul_WordA)) object->pst_World = destination;
  WOR_gpst_PendingPortal = nullptr;
}
