// Sectors and portals: while the camera stands in exactly one sector, the
// objects of the worlds on the other side of its portals are shown only when
// seen through a visible portal, with the frustum narrowed to that portal.
#include <cstring>

#include "base/loader/loa_read.h"
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "collision/col/col_intersect.h"
#include "engine/obj/obj.h"
#include "engine/vis/vis.h"
#include "engine/world/world.h"
#include "gfx/cam/camera.h"

namespace {
// Keeps a registry of sectors and portals and uses it to hide or show the objects of neighbouring
// worlds. The add and remove functions relink the sectors' portal lists after a change.
// VIS_CullPortals finds the sector around the camera, groups its portals by the world behind them,
// hides those worlds' objects, then shows them once per visible portal with a narrowed frustum. It
// tests portals against the shared frustum cache, so VIS_SetupFrustum must have run for the same
// camera. The camera is edited in place during a portal pass and restored from this copy.
CAM_tdst_Camera g_cameraSave;
}

VIS_tdst_PortalManager VIS_gst_PortalManager = {{}, 0, {}, 0, nullptr, &g_cameraSave};
i32 VIS_gi_PortalCulling = 1;

namespace {

VIS_tdst_PortalManager& M() { return VIS_gst_PortalManager; }

WOR_tdst_World* WorldOf(LOA_tdst_Handle* handle) {
  // Starts as null so that a handle without an address can be told apart; callers check for it.
  void* address = nullptr;
  LOA_GetHandleAddress(handle, &address);
  return static_cast<WOR_tdst_World*>(address);
}

// The volume is read as two corners and only moved, not rotated, so a portal's owner needs a box
// volume. The position is read through a pointer on each call, so the box follows its owner.
void PortalBox(const VIS_tdst_Portal* portal, MATH_tdst_Vector* min, MATH_tdst_Vector* max) {
  const OBJ_tdst_BV* bv = portal->pst_BV.get();
  const MATH_tdst_Vector* t = portal->pst_Position.get();
  MATH_AddVector(min, &bv->st_Min, t);
  MATH_AddVector(max, &bv->st_Max, t);
}

void SetHidden(WOR_tdst_ObjectArray* array, bool hidden) {
  if (!array) return;
  for (u32 i = 0; i < array->ul_Count; ++i) {
    OBJ_tdst_GameObject* o = array->ppst_Objects[i];
    if (hidden)
      o->ul_StatusFlags |= OBJ_C_StatusFlag_PortalHidden;
    else
      o->ul_StatusFlags &= ~OBJ_C_StatusFlag_PortalHidden;
  }
}

WOR_tdst_ObjectArray* ObjectsOf(LOA_tdst_Handle* handle) {
  WOR_tdst_World* w = WorldOf(handle);
  return w ? w->pst_PortalObjects : nullptr;
}

}  // namespace

// Rebuilds each list from nothing, because the lists hold indices into ast_Portals and a removal
// can change those. Worlds are matched by handle, not by key. An index fits a byte, as there are
// at most 64 portals.
void VIS_RoomPortals_LinkPortals(VIS_tdst_PortalManager* registry) {
  VIS_tdst_PortalManager& r = *registry;
  for (u32 s = 0; s < r.ul_NbSectors; ++s) {
    VIS_tdst_Sector& sector = r.ast_Sectors[s];
    sector.uc_NbPortals = 0;
    for (u32 p = 0; p < r.ul_NbPortals; ++p) {
      const VIS_tdst_Portal& portal = r.ast_Portals[p];
      if (portal.pst_WorldA != sector.pst_World && portal.pst_WorldB != sector.pst_World) continue;
      if (sector.uc_NbPortals >= VIS_C_MaxSectorPortals) break;  // further portals of a full sector are left out
      sector.auc_Portals[sector.uc_NbPortals++] = static_cast<u8>(p);
    }
  }
}

i32 VIS_RoomPortals_AddRoom(VIS_tdst_PortalManager* registry, u32 worldKey, OBJ_tdst_GameObject* owner) {
  VIS_tdst_PortalManager& r = *registry;
  // Refusals that need no handle come first, so nothing has to be released on this path.
  if (r.ul_NbSectors >= VIS_C_MaxSectors || !owner->pst_BV) return 0;
  LOA_tdst_Handle* handle = LOA_HandleFromKey(worldKey);
  if (!handle) return 0;
  VIS_tdst_Sector& sector = r.ast_Sectors[r.ul_NbSectors++];
  sector = VIS_tdst_Sector{};
  sector.pst_World = handle;
  // The entry keeps pointers into the owner rather than copies, so the room must be removed before
  // its owner goes away.
  sector.pst_BV = owner->pst_BV;
  sector.pst_Position = OBJ_pst_GetPosition(owner);
  VIS_RoomPortals_LinkPortals(registry);
  return 1;
}

void VIS_RoomPortals_RemoveRoom(VIS_tdst_PortalManager* registry, u32 worldKey) {
  VIS_tdst_PortalManager& r = *registry;
  for (u32 s = 0; s < r.ul_NbSectors; ++s) {
    VIS_tdst_Sector& sector = r.ast_Sectors[s];
    if (LOA_GetHandleKey(sector.pst_World) != worldKey) continue;
    // Cleared before the release, so the registry does not go on naming a world through a handle
    // it has given up.
    if (r.pst_CurrentWorld == sector.pst_World) r.pst_CurrentWorld = nullptr;
    LOA_ReleaseHandle(sector.pst_World);
    // Order is not kept: the last sector fills the hole. If the removed one is itself last, this
    // assigns it to itself and only the count matters.
    sector = r.ast_Sectors[--r.ul_NbSectors];
    break;
  }
  VIS_RoomPortals_LinkPortals(registry);
}

i32 VIS_RoomPortals_AddPortal(VIS_tdst_PortalManager* registry, u32 worldKeyA, u32 worldKeyB,
                              OBJ_tdst_GameObject* owner) {
  VIS_tdst_PortalManager& r = *registry;
  if (r.ul_NbPortals >= VIS_C_MaxPortals || !owner->pst_BV) return 0;
  LOA_tdst_Handle* a = LOA_HandleFromKey(worldKeyA);
  if (!a) return 0;
  LOA_tdst_Handle* b = LOA_HandleFromKey(worldKeyB);
  if (!b) {
    // The first handle is already taken, so it is given back when the second cannot be had.
    LOA_ReleaseHandle(a);
    return 0;
  }
  VIS_tdst_Portal& portal = r.ast_Portals[r.ul_NbPortals++];
  portal.pst_WorldA = a;
  portal.pst_WorldB = b;
  portal.pst_BV = owner->pst_BV;
  portal.pst_Position = OBJ_pst_GetPosition(owner);
  VIS_RoomPortals_LinkPortals(registry);
  return 1;
}

void VIS_RoomPortals_RemovePortal(VIS_tdst_PortalManager* registry, u32 worldKeyA, u32 worldKeyB) {
  VIS_tdst_PortalManager& r = *registry;
  for (u32 p = 0; p < r.ul_NbPortals; ++p) {
    VIS_tdst_Portal& portal = r.ast_Portals[p];
    // The keys must come in the order used when adding: a portal added as (A, B) is not found as
    // (B, A).
    if (LOA_GetHandleKey(portal.pst_WorldA) != worldKeyA || LOA_GetHandleKey(portal.pst_WorldB) != worldKeyB) continue;
    LOA_ReleaseHandle(portal.pst_WorldA);
    LOA_ReleaseHandle(portal.pst_WorldB);
    // With five portals, removing index 1 moves portal 4 into slot 1. Sector lists still naming 4
    // would point past the end until the relink below.
    portal = r.ast_Portals[--r.ul_NbPortals];
    break;
  }
  VIS_RoomPortals_LinkPortals(registry);
}

// Empties both arrays from the end, so no entry has to move. No relink is needed, since no sector
// is left to hold a list.
void VIS_ResetPortals() {
  while (M().ul_NbPortals) {
    VIS_tdst_Portal& portal = M().ast_Portals[--M().ul_NbPortals];
    LOA_ReleaseHandle(portal.pst_WorldA);
    LOA_ReleaseHandle(portal.pst_WorldB);
  }
  while (M().ul_NbSectors) LOA_ReleaseHandle(M().ast_Sectors[--M().ul_NbSectors].pst_World);
  M().pst_CurrentWorld = nullptr;
}

void VIS_BuildWorldObjectList(LOA_tdst_Handle* handle) {
  WOR_tdst_World* world = WorldOf(handle);
  // The list is built once per world and then kept, so an object added to the world later does not
  // appear in it. A world without an address is skipped and can be tried again on a later call.
  if (!world || world->pst_PortalObjects) return;
  OBJ_tdst_GameObject** found = static_cast<OBJ_tdst_GameObject**>(Allocator::MallocOrThrow(
      MEM_GetDefaultAllocator(), VIS_C_MaxPortalObjects * static_cast<u32>(sizeof(OBJ_tdst_GameObject*))));
  u32 count = 0;
  const u32 slots = WOR_World_ObjectCount(world);
  for (u32 i = 0; i < slots; ++i) {
    OBJ_tdst_GameObject* o = WOR_World_GetObject(world, i);
    if (!o) continue;
    // Only objects with a visual or an animation are collected; others have nothing to hide.
    if (!(o->ul_IdentityFlags & (OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims))) continue;
    // Generated objects come and go while the list is kept: they are left
    // out, so that culling never reaches one after its removal.
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) continue;
    if (count >= VIS_C_MaxPortalObjects) break;  // further objects are left out of portal culling
    found[count++] = o;
  }
  auto* array = static_cast<WOR_tdst_ObjectArray*>(
      Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(sizeof(WOR_tdst_ObjectArray))));
  WOR_ObjectArray_Init(array, found, count);
  // The buffer goes away here, so the array must not rely on it after WOR_ObjectArray_Init.
  MEM_Free(found);
  world->pst_PortalObjects = array;
}

void VIS_ClipCameraToPortal(const VIS_tdst_Portal* portal, CAM_tdst_Camera* camera) {
  MATH_tdst_Vector min, max;
  PortalBox(portal, &min, &max);
  MATH_tdst_Vector corners[8];
  for (int i = 0; i < 8; ++i)
    MATH_InitVector(&corners[i], (i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);

  const MATH_tdst_Vector* eye = &camera->st_Matrix.T;
  const MATH_tdst_Vector* view = &camera->st_Matrix.K;
  for (const MATH_tdst_Vector& c : corners) {
    MATH_tdst_Vector d;
    MATH_SubVector(&d, &c, eye);
    MATH_NormalizeVector(&d, &d);
    // 0.3 is the cosine of about 72.5 degrees. One corner beyond that angle from the view
    // direction leaves the camera and the cache unchanged, so the pass uses the full frustum. The
    // check also keeps all corners in front of the eye, which the comparison of directions below
    // depends on.
    if (MATH_DotProduct(&d, view) < 0.3f) return;  // seen too much from the side to narrow the frustum
  }
  for (MATH_tdst_Vector& c : corners) {
    MATH_tdst_Vector world = c;
    MATH_TransformVertex(&c, &camera->st_InverseMatrix, &world);
  }

  // Camera planes in the order smallest x, smallest y, largest x, largest y; the tests on n below
  // depend on it.
  static const int kNormal[4] = {3, 0, 2, 1};
  const MATH_tdst_Vector axisX{1.0f, 0.0f, 0.0f}, axisY{0.0f, 1.0f, 0.0f};
  for (int n = 0; n < 4; ++n) {
    MATH_tdst_Vector* normal = &camera->ast_Planes[kNormal[n]];
    const bool onX = (n == 0 || n == 2);  // bounds along x: work in the x-z plane
    MATH_tdst_Vector projected[8];
    bool outside = false;
    for (int i = 0; i < 8; ++i) {
      projected[i] = corners[i];
      if (onX)
        projected[i].y = 0.0f;
      else
        projected[i].x = 0.0f;
      // Unit length makes the corners comparable by direction: (-3, 0, 4) becomes (-0.6, 0, 0.8),
      // and with z positive a smaller x means further to that side.
      MATH_NormalizeVector(&projected[i], &projected[i]);
      if (MATH_DotProduct(&projected[i], normal) < 0.0f) outside = true;
    }
    // The portal reaches past this plane, so the existing plane is already the tighter bound and
    // stays.
    if (outside) continue;
    const bool smallest = (n == 0 || n == 1);
    // Components of unit vectors lie within -1 and 1, so the first corner replaces this start
    // value.
    float best = smallest ? 10.0f : -10.0f;
    int chosen = 0;
    for (int i = 0; i < 8; ++i) {
      const float v = onX ? projected[i].x : projected[i].y;
      if (smallest ? (v < best) : (v > best)) {
        best = v;
        chosen = i;
      }
    }
    // The new plane holds the eye, the chosen corner direction and the other axis. For (-0.6, 0,
    // 0.8) the cross product with y is (-0.8, 0, -0.6); negated, it is (0.8, 0, 0.6), which points
    // inwards: straight ahead, (0, 0, 1), gives 0.6. The negation for n 0 and 3 keeps that facing
    // on all four sides.
    MATH_CrossProduct(normal, &projected[chosen], onX ? &axisY : &axisX);
    if (n == 0 || n == 3) MATH_NegVector(normal, normal);
  }
  // The tests read the cache and not the camera, so the narrowed planes take effect only here.
  VIS_SetupFrustum(camera);
}

WOR_tdst_World* VIS_CullPortals(CAM_tdst_Camera* camera, WOR_tdst_World* world) {
  const MATH_tdst_Vector* eye = &camera->st_Matrix.T;
  u32 inside = 0;
  VIS_tdst_Sector* sector = nullptr;
  for (u32 s = 0; s < M().ul_NbSectors; ++s) {
    VIS_tdst_Sector& candidate = M().ast_Sectors[s];
    MATH_tdst_Vector local;
    MATH_SubVector(&local, eye, candidate.pst_Position.get());
    const OBJ_tdst_BV* bv = candidate.pst_BV.get();
    if (COL_IsPointInBox(&bv->st_Min, &bv->st_Max, &local)) {
      ++inside;
      sector = &candidate;
    }
  }

  // In no sector, or in several that overlap, there is no single current world and culling is off.
  // The flags on the display list are cleared only on the first such call, while pst_CurrentWorld
  // is still set.
  if (inside != 1 || !VIS_gi_PortalCulling) {
    if (M().pst_CurrentWorld) {
      if (world) {
        for (LST_tdst_Node* node = world->st_DisplayList.pst_Head.get(); node; node = node->pst_Next.get())
          static_cast<OBJ_tdst_GameObject*>(LST_p_Item(node))->ul_StatusFlags &= ~OBJ_C_StatusFlag_PortalHidden;
      }
      M().pst_CurrentWorld = nullptr;
    }
    return nullptr;
  }

  LOA_tdst_Handle* current = sector->pst_World.get();
  M().pst_CurrentWorld = current;
  VIS_BuildWorldObjectList(current);

  struct OtherWorld {
    LOA_tdst_Handle* handle;
    u32 count;
    const VIS_tdst_Portal* portals[VIS_C_MaxPortalsPerWorld];
    bool visible[VIS_C_MaxPortalsPerWorld];
    bool anyVisible;
  };
  OtherWorld others[VIS_C_MaxOtherWorlds];
  u32 nbOthers = 0;
  for (u32 i = 0; i < sector->uc_NbPortals; ++i) {
    const VIS_tdst_Portal* portal = &M().ast_Portals[sector->auc_Portals[i]];
    LOA_tdst_Handle* other = (portal->pst_WorldA.get() == current) ? portal->pst_WorldB.get() : portal->pst_WorldA.get();
    VIS_BuildWorldObjectList(portal->pst_WorldA);
    VIS_BuildWorldObjectList(portal->pst_WorldB);
    // Portals to the same world share one group, so its objects are hidden once, ahead of all its
    // portal passes. Separate groups would hide them again after an earlier portal had shown them.
    u32 w = 0;
    while (w < nbOthers && others[w].handle != other) ++w;
    if (w == nbOthers) {
      // Worlds beyond the eighth get no group, so the passes below leave their objects' flags
      // alone.
      if (nbOthers >= VIS_C_MaxOtherWorlds) continue;
      others[nbOthers++] = OtherWorld{other, 0, {}, {}, false};
    }
    OtherWorld& group = others[w];
    if (group.count >= VIS_C_MaxPortalsPerWorld) continue;
    MATH_tdst_Vector min, max;
    PortalBox(portal, &min, &max);
    u8 clip = 0;
    // All portals are tested before any pass narrows the frustum, so each is judged against the
    // full view.
    const bool visible = !VIS_IsBoxCulled(&min, &max, &clip);
    group.portals[group.count] = portal;
    group.visible[group.count++] = visible;
    if (visible) group.anyVisible = true;
  }

  CAM_tdst_Camera* save = M().pst_CameraSave.get();
  for (u32 w = 0; w < nbOthers; ++w) {
    OtherWorld& group = others[w];
    WOR_tdst_ObjectArray* objects = ObjectsOf(group.handle);
    // Hiding comes before the visibility check: a world with no visible portal stays hidden.
    SetHidden(objects, true);
    if (!group.anyVisible || !objects) continue;
    for (u32 p = 0; p < group.count; ++p) {
      if (!group.visible[p]) continue;
      // Each portal starts from the full camera. Without the restore and the new setup below, the
      // next portal would be clipped by the planes of this one.
      std::memcpy(save, camera, sizeof(CAM_tdst_Camera));
      VIS_ClipCameraToPortal(group.portals[p], camera);
      WOR_ObjectArray_Show(objects);
      std::memcpy(camera, save, sizeof(CAM_tdst_Camera));
      VIS_SetupFrustum(camera);
    }
  }

  // Done last: these objects may still be hidden from when the camera stood in a neighbouring
  // sector.
  SetHidden(ObjectsOf(current), false);
  return WorldOf(current);
}
