/*
 * Culls or shows the contents of rooms by votes. The routines work on the current room's variables
 * and meet through the current-room word on the Global object and through writes into other rooms'
 * variables. The inside check claims that word and sends votes and force flags to the listed
 * rooms. The update first runs the vote count, then lets being inside or forced override the
 * votes, culls the group's children and clears the votes and the flag for the next round.
 */
#include "models/level/io_vis_room/io_vis_room.h"

#include <array>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_obj.h"
#include "base/math/math.h"

namespace {

constexpr u32 kCustomRoom = 0x800;
constexpr u32 kPortalClosed = 0x200000;
constexpr i32 kView = 0;
// Size of a list element, and also of the slot that stands before element 0.
constexpr u32 kSlot = 4;

using K = MOD_VarKind;
constexpr u32 kN = IOVISROOM_C_NbEntries;
constexpr std::array<MOD_tdst_VarLayout, 11> kLayout = {{
    {IOVISROOM_C_HideVotes, K::Int, K::Int, {}, "mi_HideVotes"},
    {IOVISROOM_C_Portals, K::Array1, K::Object, {kN, 0, 0}, "ao_Portals"},
    {IOVISROOM_C_ForceVisible, K::Int, K::Int, {}, "mi_ForceVisible"},
    {IOVISROOM_C_Group, K::Object, K::Object, {}, "mo_Group"},
    {IOVISROOM_C_MaxCameraDistance, K::Float, K::Float, {}, "mf_MaxCameraDistance"},
    {IOVISROOM_C_RoomIndex, K::Int, K::Int, {}, "mi_RoomIndex"},
    {IOVISROOM_C_UsePortals, K::Int, K::Int, {}, "mi_UsePortals"},
    {IOVISROOM_C_Watched, K::Object, K::Object, {}, "mo_Watched"},
    {IOVISROOM_C_ShowRooms, K::Array1, K::Object, {kN, 0, 0}, "ao_ShowRooms"},
    {IOVISROOM_C_Portals2, K::Array1, K::Object, {kN, 0, 0}, "ao_Portals2"},
    {IOVISROOM_C_HideRooms, K::Array1, K::Object, {kN, 0, 0}, "ao_HideRooms"},
}};

struct Refs {
  u32 global = 0;
  AI_tdst_Function* countVotes = nullptr;
  AI_tdst_Function* checkInside = nullptr;
};
// The looked-up references are statics shared by all rooms, and are refreshed when the stamp asks
// for it.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.global = MOD_ResolveObject(IOVISROOM_C_GlobalKey);
    s_refs.countVotes = MOD_ResolveFunction(IOVISROOM_C_KeyCountPortalVotes);
    s_refs.checkInside = MOD_ResolveFunction(IOVISROOM_C_KeyCheckInside);
  }
  return s_refs;
}

OBJ_tdst_GameObject* Camera() { return AI_EvalFunc_CAMGetViewObject_C(kView); }

// The resolved word of an object reference.
u32 Resolve(u32 word) { return AIC_ResolveSpecialActor(word); }

u32 CurrentRoom() {
  u32 w = 0;
  // An unreadable variable gives the same 0 as no current room, so callers need one test.
  if (!MOD_ReadOtherVar(Resolved().global, IOVISROOM_C_GlobalCurrentRoom, &w, 4)) return 0;
  return Resolve(w);
}
void SetCurrentRoom(u32 room) {
  MOD_WriteOtherVar(Resolved().global, IOVISROOM_C_GlobalCurrentRoom, &room, 4);
}

// The resolved entries of a 20-entry object list of a room, up to its first
// 0 (an unreadable entry ends the list too).
struct List {
  std::array<i32, IOVISROOM_C_NbEntries> words{};
  i32 count = 0;
};
List ListOf(u32 room, u32 at) {
  List out;
  for (i32 i = 0; i < IOVISROOM_C_NbEntries; ++i) {
    u32 w = 0;
    if (!MOD_ReadOtherVar(room, at + kSlot + kSlot * static_cast<u32>(i), &w, 4)) break;
    w = Resolve(w);
    // The test comes after resolving, so a nonzero code that resolves to 0 also ends the list and
    // hides the entries behind it.
    if (w == 0) break;
    out.words[static_cast<size_t>(i)] = static_cast<i32>(w);
    out.count = i + 1;
  }
  return out;
}
bool Holds(const List& l, u32 word) {
  return AI_ArrayFindValue(l.words.data(), l.count, static_cast<i32>(word)) >= 0;
}

// The watched object or the camera stands inside the room's volume.
bool Inside(OBJ_tdst_GameObject* room, const u8* v) {
  if (AI_EvalFunc_COLIsInBV_C(room, MOD_Object(MOD_GetObjectWord(v, IOVISROOM_C_Watched)))) return true;
  return AI_EvalFunc_COLIsInBV_C(room, Camera()) != 0;
}

void AddVote(u32 room) {
  i32 votes = 0;
  if (MOD_ReadOtherVar(room, IOVISROOM_C_HideVotes, &votes, 4)) {
    // The sum is made unsigned, so it wraps instead of overflowing a signed int.
    votes = static_cast<i32>(static_cast<u32>(votes) + 1u);
    MOD_WriteOtherVar(room, IOVISROOM_C_HideVotes, &votes, 4);
  }
}

MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

}  // namespace

const MOD_tdst_Model IOVISROOM_gst_Model = {"IO_VisRoom", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_VisRoom_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOVISROOM_gst_Model, instance); }

// Registration needs a group: its children are marked first, then the returned index is stored for
// the culling calls of the update. Without a group the index keeps its value, and the room still
// goes on to the inside check.
int IO_VisRoom_fn_Init() {
  OBJ_tdst_GameObject* room = AI_gpst_CurrentGameObject;
  u8* v = IO_VisRoom_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (OBJ_tdst_GameObject* group = MOD_Object(MOD_GetObjectWord(v, IOVISROOM_C_Group))) {
    AI_EvalFunc_OBJMarkChildrenRoom_C(group);
    MOD_SetInt(v, IOVISROOM_C_RoomIndex, AI_EvalFunc_OBJRegisterRoom_C(room, group));
  }
  AI_EvalFunc_OBJSetCustomFlags_C(room, kCustomRoom, 0);
  return static_cast<int>(AI_EvalFunc_AITrackCurChangeNow_C(Resolved().checkInside));
}

// A room outside gives up the current-room word just when it still holds it, so it can't wipe the
// claim of a room entered meanwhile. Where volumes overlap, the room that ran last holds the word.
int IO_VisRoom_fn_CheckInside() {
  OBJ_tdst_GameObject* room = AI_gpst_CurrentGameObject;
  const u8* v = IO_VisRoom_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const u32 self = plat::PtrToWord(room);
  if (!Inside(room, v)) {
    if (CurrentRoom() == self) SetCurrentRoom(0);
    return MOD_C_Done;
  }
  SetCurrentRoom(self);
  // Votes add up, while the show list below just sets a flag. In the listed room's update one flag
  // outweighs any number of votes.
  const List hide = ListOf(self, IOVISROOM_C_HideRooms);
  for (i32 i = 0; i < hide.count; ++i) AddVote(static_cast<u32>(hide.words[static_cast<size_t>(i)]));
  const List show = ListOf(self, IOVISROOM_C_ShowRooms);
  const i32 one = 1;
  for (i32 i = 0; i < show.count; ++i)
    MOD_WriteOtherVar(static_cast<u32>(show.words[static_cast<size_t>(i)]), IOVISROOM_C_ForceVisible, &one, 4);
  return MOD_C_Done;
}

// Adds up to two votes to this room: one when the camera is too far away, one when it has portals
// but none is open, in view and shared with the current room. The portal vote is skipped when
// there is no current room or this room is it, and a room with an empty portal list doesn't get it
// either.
int IO_VisRoom_fn_CountPortalVotes() {
  OBJ_tdst_GameObject* room = AI_gpst_CurrentGameObject;
  u8* v = IO_VisRoom_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const u32 self = plat::PtrToWord(room);
  const float maxDistance = MOD_GetFloat(v, IOVISROOM_C_MaxCameraDistance);
  if (maxDistance != 0.0f) {
    if (OBJ_tdst_GameObject* camera = Camera()) {
      const MATH_tdst_Vector c = Position(camera), r = Position(room);
      if (MATH_Distance(&c, &r) > maxDistance)
        MOD_SetInt(v, IOVISROOM_C_HideVotes, MOD_GetInt(v, IOVISROOM_C_HideVotes) + 1);
    }
  }
  const u32 current = CurrentRoom();
  if (current == 0 || current == self) return MOD_C_Done;
  // Just this room's first list is used, but it is compared with both lists of the current room,
  // so the test is not symmetric.
  const List mine = ListOf(self, IOVISROOM_C_Portals);
  const List theirs = ListOf(current, IOVISROOM_C_Portals);
  const List theirs2 = ListOf(current, IOVISROOM_C_Portals2);
  for (i32 i = 0; i < mine.count; ++i) {
    const u32 word = static_cast<u32>(mine.words[static_cast<size_t>(i)]);
    OBJ_tdst_GameObject* portal = MOD_Object(word);
    if (AI_EvalFunc_OBJGetStatusFlags_C(portal) & kPortalClosed) continue;
    if (AI_EvalFunc_OBJIsCulledInView_C(portal, kView) != 0) continue;
    // One such portal is enough. The return skips the portal vote below, but a distance vote
    // already added stays.
    if (Holds(theirs, word) || Holds(theirs2, word)) return MOD_C_Done;
  }
  if (mine.count > 0) MOD_SetInt(v, IOVISROOM_C_HideVotes, MOD_GetInt(v, IOVISROOM_C_HideVotes) + 1);
  return MOD_C_Done;
}

int IO_VisRoom_fn_Update() {
  OBJ_tdst_GameObject* room = AI_gpst_CurrentGameObject;
  const u32 result = AI_EvalFunc_AIExecute_C(Resolved().countVotes);
  // Leaving here keeps the votes and the force flag for the next run, as both are cleared further
  // down.
  if (MOD_PassOn(result)) return static_cast<int>(result);
  u8* v = IO_VisRoom_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const bool inside = Inside(room, v);
  // This must come after the vote count, so that being inside also beats the votes just added.
  if (inside) MOD_SetInt(v, IOVISROOM_C_HideVotes, 0);
  if (MOD_GetInt(v, IOVISROOM_C_ForceVisible) != 0) MOD_SetInt(v, IOVISROOM_C_HideVotes, 0);
  // Cleared once used: a room stays forced only if the flag is set again before its next update.
  MOD_SetInt(v, IOVISROOM_C_ForceVisible, 0);
  OBJ_tdst_GameObject* group = MOD_Object(MOD_GetObjectWord(v, IOVISROOM_C_Group));
  const i32 index = MOD_GetInt(v, IOVISROOM_C_RoomIndex);
  // One vote culls as well as three; 0 votes pass a 0 and lift the culling.
  if (group) AI_EvalFunc_OBJSetChildrenCulled_C(group, index, MOD_GetInt(v, IOVISROOM_C_HideVotes) > 0 ? 1 : 0);
  const u32 current = CurrentRoom();
  // Portal culling is for a room that is drawn and looked at from another one. From inside, or
  // with no current room, the setting above stands alone.
  if (group && MOD_GetInt(v, IOVISROOM_C_HideVotes) == 0 && !inside && current != 0) {
    const List mine = ListOf(plat::PtrToWord(room), IOVISROOM_C_Portals);
    // The shared portals, closed by a 0.
    std::array<u32, 2 * IOVISROOM_C_NbEntries + 1> shared{};
    // Two lists of 20 give at most 40 words, and the 41st place is for the closing 0. A portal in
    // both lists of the current room is entered twice.
    i32 n = 0;
    for (u32 at : {IOVISROOM_C_Portals, IOVISROOM_C_Portals2}) {
      const List theirs = ListOf(current, at);
      for (i32 i = 0; i < theirs.count; ++i) {
        const u32 word = static_cast<u32>(theirs.words[static_cast<size_t>(i)]);
        if (Holds(mine, word)) shared[static_cast<size_t>(n++)] = word;
      }
    }
    // Without a shared portal there is nothing to narrow the view, and the whole group stays
    // drawn.
    if (n > 0) {
      shared[static_cast<size_t>(n)] = 0;
      if (MOD_GetInt(v, IOVISROOM_C_UsePortals) != 0)
        AI_EvalFunc_OBJCullChildrenByPortals_C(group, shared.data(), kView, index);
    }
  }
  MOD_SetInt(v, IOVISROOM_C_HideVotes, 0);
  return MOD_C_Done;
}

// Leaves the room index variable and the current-room word as they are.
int IO_VisRoom_fn_Unregister() {
  AI_EvalFunc_OBJUnregisterRoom_C(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}
