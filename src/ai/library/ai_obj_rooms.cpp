// Rooms and gates: groups whose children are drawn or culled together. The
// room table holds each registered room object with its group; the objects
// listed for a room are the members of that group.
#include <cstddef>

#include "ai/library/ai_obj.h"
#include "ai/library/ai_model.h"
#include "base/tab/table.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/vis/vis.h"
#include "engine/world/world.h"
#include "gfx/cam/camera.h"
#include "gfx/gdi/gdi.h"
#include "platform/crt.h"
#include "platform/p32.h"

namespace {

constexpr u32 kRoomChild = 0x00010000u;
constexpr u32 kCulled = OBJ_C_StatusFlag_PortalHidden;
constexpr i32 kMaxRooms = 256;
// Portal lists are read up to their ending 0, at most this many words.
constexpr i32 kMaxPortals = 64;

struct Room {
  OBJ_tdst_GameObject* room;
  OBJ_tdst_GameObject* group;
};
Room g_Rooms[kMaxRooms];
i32 g_NbRooms = 0;

// The members of an object's group table, empty slots skipped.
template <class F>
void ForEachChild(OBJ_tdst_GameObject* o, F f) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) || !o->pst_Behaviour) return;
  auto* group = static_cast<GRP_tdst_Group*>(o->pst_Behaviour->pst_Group.get());
  TAB_tdst_Table* table = group ? group->pst_AllObjects.get() : nullptr;
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(table, [&](OBJ_tdst_GameObject* child) {
    if (child) f(child);
  });
}

void SetCulled(OBJ_tdst_GameObject* o, bool culled) {
  if (culled)
    o->ul_StatusFlags |= kCulled;
  else
    o->ul_StatusFlags &= ~kCulled;
}

// An object of the current world's object table: a word from data or a
// table that may have outlived its object is trusted only then.
OBJ_tdst_GameObject* InWorld(u32 word) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (!world || !world->st_AllObjects.pul_Base || word == 0) return nullptr;
  return TAB_KeyTable_FindIndex(&world->st_AllObjects, word) >= 0 ? plat::WordToPtr<OBJ_tdst_GameObject>(word)
                                                                  : nullptr;
}

// The room's group, only while the room is registered and the group still
// stands in the current world.
OBJ_tdst_GameObject* GroupOfRoom(i32 index) {
  if (index < 0 || index >= g_NbRooms) return nullptr;
  return InWorld(plat::PtrToWord(g_Rooms[index].group));
}

CAM_tdst_Camera* CameraOfView(i32 view) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (!world || view < 0 || static_cast<u32>(view) >= world->ul_NbViews || !world->dst_View) return nullptr;
  GDI_tdst_DisplayData* display = world->dst_View[view].pst_DisplayData;
  return display ? &display->st_Camera : nullptr;
}

}  // namespace

i32 AI_EvalFunc_OBJRegisterRoom_C(OBJ_tdst_GameObject* room, OBJ_tdst_GameObject* group) {
  AI_LogCall("AI_EvalFunc_OBJRegisterRoom_C %u %u", plat::PtrToWord(room), plat::PtrToWord(group));
  if (!group) return -1;
  // Rooms of an earlier world that never unregistered leave first.
  for (i32 i = g_NbRooms - 1; i >= 0; --i)
    if (!InWorld(plat::PtrToWord(g_Rooms[i].room))) {
      g_Rooms[i] = g_Rooms[--g_NbRooms];
      g_Rooms[g_NbRooms] = {nullptr, nullptr};
    }
  for (i32 i = 0; i < g_NbRooms; ++i)
    if (g_Rooms[i].room == room) {
      g_Rooms[i].group = group;
      return i;
    }
  if (g_NbRooms >= kMaxRooms) return -1;
  g_Rooms[g_NbRooms] = {room, group};
  return g_NbRooms++;
}

void AI_EvalFunc_OBJUnregisterRoom_C(OBJ_tdst_GameObject* room) {
  AI_LogCall("AI_EvalFunc_OBJUnregisterRoom_C %u", plat::PtrToWord(room));
  for (i32 i = 0; i < g_NbRooms; ++i) {
    if (g_Rooms[i].room != room) continue;
    ForEachChild(GroupOfRoom(i), [](OBJ_tdst_GameObject* o) { SetCulled(o, false); });
    // The last room takes the slot: the table stays packed.
    g_Rooms[i] = g_Rooms[--g_NbRooms];
    g_Rooms[g_NbRooms] = {nullptr, nullptr};
    return;
  }
}

void AI_ForgetRoomObject(OBJ_tdst_GameObject* object) {
  if (!object) return;
  for (i32 i = g_NbRooms - 1; i >= 0; --i) {
    if (g_Rooms[i].group == object) g_Rooms[i].group = nullptr;
    if (g_Rooms[i].room != object) continue;
    g_Rooms[i] = g_Rooms[--g_NbRooms];
    g_Rooms[g_NbRooms] = {nullptr, nullptr};
  }
}

void AI_EvalFunc_OBJSetChildrenCulled_C(OBJ_tdst_GameObject* group, i32 room, i32 culled) {
  AI_LogCall("AI_EvalFunc_OBJSetChildrenCulled_C %u %d %d", plat::PtrToWord(group), room, culled);
  const auto set = [culled](OBJ_tdst_GameObject* o) { SetCulled(o, culled != 0); };
  ForEachChild(group, set);
  OBJ_tdst_GameObject* listed = GroupOfRoom(room);
  if (listed != group) ForEachChild(listed, set);
}

void AI_EvalFunc_OBJMarkChildrenRoom_C(OBJ_tdst_GameObject* group) {
  AI_LogCall("AI_EvalFunc_OBJMarkChildrenRoom_C %u", plat::PtrToWord(group));
  ForEachChild(group, [](OBJ_tdst_GameObject* o) { o->ul_StatusFlags |= kRoomChild; });
}

i32 AI_EvalFunc_OBJIsCulledInView_C(OBJ_tdst_GameObject* object, i32 view) {
  CAM_tdst_Camera* camera = CameraOfView(view);
  if (!object || !camera) return 0;
  CAM_ComputeFrustumPlanes(camera);
  MATH_tdst_Vector min{0.0f, 0.0f, 0.0f}, max{0.0f, 0.0f, 0.0f};
  if (object->pst_BV) {
    min = object->pst_BV->st_Min;
    max = object->pst_BV->st_Max;
  }
  return VIS_IsBoxCulledByCamera(&min, &max, OBJ_pst_GetAbsoluteMatrix(object), camera) != 0 ? 1 : 0;
}

void AI_EvalFunc_OBJCullChildrenByPortals_C(OBJ_tdst_GameObject* group, const u32* portals, i32 view, i32 room) {
  char list[12 * kMaxPortals + 1] = "";
  size_t at = 0;
  for (i32 i = 0; portals && i < kMaxPortals && portals[i] != 0 && at < sizeof list - 1; ++i)
    at += plat::Format(list + at, sizeof list - at, " %u", portals[i]);
  AI_LogCall("AI_EvalFunc_OBJCullChildrenByPortals_C %u %d %d%s", plat::PtrToWord(group), view, room, list);
  // Seen through a portal: a listed portal is displayed and in the view,
  // and the child itself lies in the view.
  bool open = false;
  for (i32 i = 0; portals && i < kMaxPortals && portals[i] != 0 && !open; ++i) {
    OBJ_tdst_GameObject* portal = InWorld(portals[i]);
    if (!portal) continue;
    open = !(portal->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) && AI_EvalFunc_OBJIsCulledInView_C(portal, view) == 0;
  }
  ForEachChild(group, [&](OBJ_tdst_GameObject* o) {
    SetCulled(o, !open || AI_EvalFunc_OBJIsCulledInView_C(o, view) != 0);
  });
}

void AI_EvalFunc_OBJHideChildren_C(OBJ_tdst_GameObject* group, i32 hide) {
  AI_LogCall("AI_EvalFunc_OBJHideChildren_C %u %d", plat::PtrToWord(group), hide);
  ForEachChild(group, [hide](OBJ_tdst_GameObject* o) { AI_EvalFunc_OBJHide_C(o, hide); });
}
