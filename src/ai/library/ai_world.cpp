/*
 * Lets scripts drive the world table, object suspension, portals and a few stored values. Handlers
 * take their arguments from the interpreter, call a C routine or work on the world directly, push
 * any answer and return the next node; WORReinit returns a control code instead. Worlds are
 * addressed by their index in WOR_gst_WorldTable, where an entry's key holds the world pointer as
 * a word and its value holds the active bit. The main-actor portals live apart, in a fixed
 * registry private to this code.
 */
#include "ai/library/ai_world.h"

#include <cstring>

#include "ai/interp/ai.h"
#include "ai/library/ai_frame.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "frontend/video/video.h"
#include "gfx/gdi/gdi.h"
#include "modifiers/mdf/mdf.h"

using namespace ailib;

namespace {

// Bit of a world table entry's ul_Value, set by WORActivate and cleared by WORDeactivate.
constexpr u32 kActive = 1;
// Status bit that exempts an object from AI_EvalFunc_WORDeactivateObjects_C, whatever its identity
// flags.
constexpr u32 kNoSuspend = 0x8000000u;
// The most values a portal copies from a script array.
constexpr i32 kMaxPortalValues = 1024;

// Entry index of the world table, or null when the index names no entry.
TAB_tdst_KeyElem* WorldEntry(i32 index) {
  // Script indices arrive unchecked, so a table without storage and a negative index are turned
  // away before any pointer arithmetic.
  if (!WOR_gst_WorldTable.pul_Base || index < 0) return nullptr;
  TAB_tdst_KeyElem* base = TAB_pst_KeyBase(&WOR_gst_WorldTable);
  TAB_tdst_KeyElem* next = TAB_pst_KeyNext(&WOR_gst_WorldTable);
  // The next-free pointer marks the end of the used entries: with 3 entries, indices 0 to 2 pass
  // and 3 gives null.
  if (index >= next - base) return nullptr;
  return base + index;
}

// Counts used slots up to the next-free pointer, including any that are marked empty, so it bounds
// the indices rather than counting worlds.
i32 WorldEntryCount() {
  if (!WOR_gst_WorldTable.pul_Base) return 0;
  return static_cast<i32>(TAB_pst_KeyNext(&WOR_gst_WorldTable) - TAB_pst_KeyBase(&WOR_gst_WorldTable));
}

// The world of entry index, or null (no entry, or an entry without a world).
WOR_tdst_World* WorldAt(i32 index) {
  TAB_tdst_KeyElem* e = WorldEntry(index);
  // A slot inside the used range can still be empty; its key is then a marker and must not be
  // turned into a pointer.
  if (!e || TAB_IsEmptyEntry(e->ul_Key)) return nullptr;
  return plat::WordToPtr<WOR_tdst_World>(e->ul_Key);
}

// The objects of a key table, copied first: activation changes the tables.
template <class F>
void ForEachInTable(TAB_tdst_Table* table, F f) {
  if (!table->pul_Base) return;
  TAB_tdst_KeyElem* base = TAB_pst_KeyBase(table);
  // The count is fixed before the first call of f, so entries that f adds to the table are not
  // visited in this walk.
  const u32 count = static_cast<u32>(TAB_pst_KeyNext(table) - base);
  if (!count) return;
  // One 4-byte word per entry, matching the width of ul_Key. The copy is released after the loop,
  // so f must not leave by an exception, or the block would leak.
  auto* words = static_cast<u32*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), count * 4));
  for (u32 i = 0; i < count; ++i) words[i] = base[i].ul_Key;
  for (u32 i = 0; i < count; ++i) {
    // Empty slots are copied along with the rest and dropped here, before the word becomes a
    // pointer.
    if (TAB_IsEmptyEntry(words[i])) continue;
    f(plat::WordToPtr<OBJ_tdst_GameObject>(words[i]));
  }
  MEM_Free(words);
}

}  // namespace

// ---------------------------------------------------------------------------
// C routines.

i32 AI_EvalFunc_WORLoadList_C(u32 key) {
  WOR_ClearVisualLinks(WOR_gpst_CurrentWorld);
  WOR_LoadWorldList(0, key, 0);
  // The cinematic opened while the loading movie played goes to the movie
  // module, so that the next play request starts without opening a file.
  PCVideoPlayer* player = VIDEO_GetPlayer();
  // The prepared movie is taken out before the loading movie is stopped, so the player no longer
  // holds it at that point. Null means none was prepared, and the movie module is then left as it
  // is.
  plat::Movie* prepared = player->TakePreparedMovie();
  player->StopLoadingMovie();
  if (prepared) VIDEO_SetPreparedMovie(prepared);
  return 0;
}

// An index without an entry changes nothing and returns the world already displayed.
WOR_tdst_World* AI_EvalFunc_WORActivate_C(i32 index) {
  TAB_tdst_KeyElem* e = WorldEntry(index);
  if (!e) return WOR_gpst_DisplayedWorld;
  e->ul_Value |= kActive;
  // The displayed world comes from a search that starts with index, made after the active bit is
  // set so that the search sees the new state.
  WOR_gpst_DisplayedWorld = WOR_GetNextActiveWorld(index);
  return WOR_gpst_DisplayedWorld;
}

// Only raises a request and returns the code that stops the AI pass; nothing is re-initialised
// inside this call.
i32 AI_EvalFunc_WORReinit_C() {
  WOR_gb_ResetRequest = 1;
  return static_cast<i32>(AI_C_StopPass);
}

// Suspends the active objects that share at least one identity bit with mask. With mask 0x6, an
// object flagged 0x2 matches and one flagged 0x1 does not; a mask of 0 matches nothing.
void AI_EvalFunc_WORDeactivateObjects_C(i32 index, i32 mask) {
  WOR_tdst_World* world = WorldAt(index);
  if (!world) return;
  const u32 m = static_cast<u32>(mask);
  ForEachInTable(&world->st_ActiveObjects, [&](OBJ_tdst_GameObject* o) {
    if (!(o->ul_IdentityFlags & m)) return;
    // Objects already inactive are passed over, so they do not receive the temporary mark.
    if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Active) || (o->ul_StatusFlags & kNoSuspend)) return;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_TempDeactivated;
    WOR_DeactivateObject(o, world);
    // The 1 must match the value given to MDF_ClearObjectDeactivated in the reactivation routine.
    MDF_SetObjectDeactivated(o, 1);
  });
  // Set once after the walk, since the set of active objects may have changed.
  world->b_BroadPhaseDirty = 1;
}

void AI_EvalFunc_WORReactivateObjects_C(i32 index, i32 mask) {
  WOR_tdst_World* world = WorldAt(index);
  if (!world) return;
  const u32 m = static_cast<u32>(mask);
  // Walks all objects instead of the active ones, because a suspended object cannot be expected in
  // the active table.
  ForEachInTable(&world->st_AllObjects, [&](OBJ_tdst_GameObject* o) {
    if (!(o->ul_IdentityFlags & m)) return;
    o->ul_StatusFlags &= ~OBJ_C_StatusFlag_TempDeactivated;
    WOR_ActivateObject(o, world);
    MDF_ClearObjectDeactivated(o, 1);
  });
  world->b_BroadPhaseDirty = 1;
  // A pending sort of the AI table is done here, once after all activations, and its flag cleared
  // so that it is not repeated.
  if (world->b_AISortPending) {
    WOR_SortAITable(world);
    world->b_AISortPending = 0;
  }
}

// Turns script words into object pointers and registers the portal. Without an object nothing
// happens; a null values pointer or a negative count gives a portal with an empty list.
void AI_EvalFunc_WORAddPortal_C(OBJ_tdst_GameObject* object, u32 worldKey, u32 listKey, const i32* values,
                                i32 count, i32 value) {
  if (!object) return;
  if (count < 0 || !values) count = 0;
  if (count > kMaxPortalValues) count = kMaxPortalValues;
  // Static to keep the large buffer off the stack. Its contents last only until the next call, and
  // the routine is not reentrant.
  static OBJ_tdst_GameObject* objects[kMaxPortalValues];
  for (i32 i = 0; i < count; ++i) objects[i] = plat::WordToPtr<OBJ_tdst_GameObject>(static_cast<u32>(values[i]));
  WOR_AddPortal(object, worldKey, listKey, objects, static_cast<u32>(count), static_cast<u32>(value));
}

void AI_EvalFunc_WORRemovePortal_C(OBJ_tdst_GameObject* object) { WOR_RemovePortal(object); }

// ---------------------------------------------------------------------------
// Main-actor world portals: one entry per registering object.

namespace {
// Entries 0 to g_NbActorPortals - 1 are in use, without gaps and with a non-null, unique
// pst_Object.
AI_tdst_ActorPortal g_ActorPortals[AI_C_MaxActorPortals];
i32 g_NbActorPortals = 0;
}  // namespace

// Looks for the object's entry first and appends only when there is none. With A and B registered,
// adding B again renews index 1, while adding C returns index 2 and raises the count to 3. The
// index can go stale after a removal, which may move entries.
i32 AI_EvalFunc_WORAddActorPortal_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* portalObject, i32 value,
                                    const i32* list, i32 count, OBJ_tdst_GameObject* reference) {
  if (!object) return -1;
  i32 index = 0;
  while (index < g_NbActorPortals && g_ActorPortals[index].pst_Object != object) ++index;
  if (index == g_NbActorPortals) {
    // Checked only for a new object, so a full registry can still renew an existing entry.
    if (g_NbActorPortals >= AI_C_MaxActorPortals) return -1;
    ++g_NbActorPortals;
  }
  AI_tdst_ActorPortal& p = g_ActorPortals[index];
  // Cleared before filling, so no list words of an earlier registration survive past l_Count.
  p = AI_tdst_ActorPortal{};
  p.pst_Object = object;
  p.pst_PortalObject = portalObject;
  p.pst_Reference = reference;
  p.l_Value = value;
  // A null list or a count of 0 or less stores 0, and a longer list is cut: 20 words given, 16
  // kept.
  p.l_Count = list && count > 0 ? (count < AI_C_ActorPortalWords ? count : AI_C_ActorPortalWords) : 0;
  for (i32 i = 0; i < p.l_Count; ++i) p.al_List[i] = list[i];
  return index;
}

// Keeps the entries contiguous by moving the last one into the gap. With 3 entries, removing index
// 0 copies entry 2 there, clears slot 2 and leaves 2. An unregistered object changes nothing.
void AI_EvalFunc_WORRemoveActorPortal_C(OBJ_tdst_GameObject* object) {
  for (i32 i = 0; i < g_NbActorPortals; ++i) {
    if (g_ActorPortals[i].pst_Object != object) continue;
    // The last entry takes the slot.
    g_ActorPortals[i] = g_ActorPortals[--g_NbActorPortals];
    g_ActorPortals[g_NbActorPortals] = AI_tdst_ActorPortal{};
    return;
  }
}

// The registry holds plain pointers, so this must run before an object's memory goes away, or
// entries would keep pointing at it.
void AI_ForgetActorPortalObject(OBJ_tdst_GameObject* object) {
  if (!object) return;
  AI_EvalFunc_WORRemoveActorPortal_C(object);
  // Runs over the entries that remain; one entry may name the object in both roles, so both fields
  // are tested.
  for (i32 i = 0; i < g_NbActorPortals; ++i) {
    AI_tdst_ActorPortal& p = g_ActorPortals[i];
    if (p.pst_PortalObject == object) p.pst_PortalObject = nullptr;
    if (p.pst_Reference == object) p.pst_Reference = nullptr;
  }
}

// The pointer leads into the registry itself. A later add or remove can change what it shows, so
// it should not be kept.
const AI_tdst_ActorPortal* AI_FindActorPortal(const OBJ_tdst_GameObject* object) {
  for (i32 i = 0; i < g_NbActorPortals; ++i)
    if (g_ActorPortals[i].pst_Object == object) return &g_ActorPortals[i];
  return nullptr;
}

void AI_EvalFunc_WORSetDisplayFloat_C(float value) {
  // Without current display data the value is dropped, and the getter then answers 0.
  if (GDI_gpst_CurrentDisplayData) GDI_gpst_CurrentDisplayData->f_ScriptValue = value;
}

float AI_EvalFunc_WORGetDisplayFloat_C() {
  return GDI_gpst_CurrentDisplayData ? GDI_gpst_CurrentDisplayData->f_ScriptValue : 0.0f;
}

// Goes from key to bigfile position to loaded address without loading anything. The result is cast
// with no type check, so the key must belong to a game object.
OBJ_tdst_GameObject* AI_EvalFunc_WORKeyToObject_C(u32 key) {
  const u32 position = BIG_KeyToPos(key);
  if (position == 0xFFFFFFFFu || position == key) return nullptr;
  void* a = LOA_PosToAddress(position);
  // The loader has its own no-address marker besides null; both mean there is no object to return.
  if (!a || a == LOA_NoAddress()) return nullptr;
  return static_cast<OBJ_tdst_GameObject*>(a);
}

// ---------------------------------------------------------------------------
// Handlers. All but AddPortal and WORRemovePortal leave the applied pair as
// it is.

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

// Pushes the world's table index, or -1 when loading fails. A world that already exists is reused
// instead of loaded again.
H(WORLoad) {
  const u32 key = static_cast<u32>(AI_TakeInt());
  // A key the bigfile does not hold names no world: -1, nothing loaded.
  const u32 position = BIG_KeyToPos(key);
  if (position == 0xFFFFFFFFu || position == key) {
    AI_PushInt(-1);
    return Next(node);
  }
  WOR_tdst_World* world = WOR_WorldOfKey(key);
  if (world) {
    // An existing world may be absent from the table. It is added with value 0, so its active bit
    // is clear until WORActivate sets it.
    if (WOR_GetWorldIndex(world) < 0) TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(world), 0);
  } else {
    world = WOR_LoadWorldIntoTable(key, 1);
  }
  AI_PushInt(world ? WOR_GetWorldIndex(world) : -1);
  return Next(node);
}

H(WORActivate) {
  AI_EvalFunc_WORActivate_C(AI_TakeInt());
  return Next(node);
}

// Clears only the active bit; the world stays in the table and WOR_gpst_DisplayedWorld is not
// touched here.
H(WORDeactivate) {
  if (TAB_tdst_KeyElem* e = WorldEntry(AI_TakeInt())) e->ul_Value &= ~kActive;
  return Next(node);
}

H(WORGetObjectAt) {
  // The object number is taken before the world index. Both are taken before any test, so a bad
  // index leaves no argument behind.
  const i32 n = AI_TakeInt();
  WOR_tdst_World* world = WorldAt(AI_TakeInt());
  OBJ_tdst_GameObject* o = nullptr;
  // The sign test must precede the cast: -1 as u32 would be 4294967295.
  if (world && n >= 0 && static_cast<u32>(n) < WOR_World_ObjectCount(world))
    o = WOR_World_GetObject(world, static_cast<u32>(n));
  AI_PushInt(static_cast<i32>(plat::PtrToWord(o)));
  return Next(node);
}

// Takes its two arguments off and pushes nothing, so the script's stack stays balanced.
H(WORNoOp) {
  AI_PopEntry();
  AI_PopEntry();
  return Next(node);
}

H(WORLoadList) {
  AI_PushInt(AI_EvalFunc_WORLoadList_C(static_cast<u32>(AI_TakeInt())));
  return Next(node);
}

AI_tdst_Node* WORReinit(AI_tdst_Node*) {
  // Being inside a script function is reported as an error, since the control code returned below
  // ends the pass instead of continuing to the next node.
  if (AI_gi_FunctionStackLevel != 0)
    ERR_AssertFailed(1, "AIfunctions_wor", __LINE__, "AI_gi_FunctionStackLevel == 0",
                     "The function [WORReinit] cannot be use inside a function", nullptr, 1);
  return AI_Control(static_cast<u32>(AI_EvalFunc_WORReinit_C()));
}

H(WORDeactivateObjects) {
  // Taken in its own statement because C++ does not fix the order in which call arguments are
  // evaluated; two takes in one call could swap mask and index.
  const i32 mask = AI_TakeInt();
  AI_EvalFunc_WORDeactivateObjects_C(AI_TakeInt(), mask);
  return Next(node);
}

H(WORReactivateObjects) {
  const i32 mask = AI_TakeInt();
  AI_EvalFunc_WORReactivateObjects_C(AI_TakeInt(), mask);
  return Next(node);
}

H(WORGetCurrentIndex) {
  const i32 index = WOR_GetWorldIndex(WOR_gpst_CurrentWorld);
  // A current world outside the table gives the entry count: with 3 entries the answer is 3, an
  // index WorldEntry rejects.
  AI_PushInt(index >= 0 ? index : WorldEntryCount());
  return Next(node);
}

// The world word kept for scripts is ul_WorldWord (copied into the container
// when worlds merge).
H(WORSetValue) {
  const i32 value = AI_TakeInt();
  if (WOR_tdst_World* world = WorldAt(AI_TakeInt())) world->ul_WorldWord = static_cast<u32>(value);
  return Next(node);
}

// A missing world also reads as 0, so a script cannot tell it from a stored 0.
H(WORGetValue) {
  WOR_tdst_World* world = WorldAt(AI_TakeInt());
  AI_PushInt(world ? static_cast<i32>(world->ul_WorldWord) : 0);
  return Next(node);
}

H(WORNoOp2) {
  AI_PopEntry();
  AI_PopEntry();
  return Next(node);
}

H(WORGetLoaded) {
  OBJ_tdst_GameObject* o = AI_EvalFunc_WORKeyToObject_C(static_cast<u32>(AI_TakeInt()));
  if (o) {
    PushObject(o);
  } else {
    // A missing object is pushed as the word 0xFFFFFFFF, still typed as a game object, so the
    // script always receives a value of that type.
    const u32 none = 0xFFFFFFFFu;
    AI_PushValue(&none, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]));
  }
  return Next(node);
}

// Takes the arguments last to first, then the applied object, copies the script array and passes
// the copy on.
AI_tdst_Node* AddPortal(AI_tdst_Node* node) {
  const i32 value = AI_TakeInt();
  i32 count = AI_TakeInt();
  u8* array = TakeRef();
  const u32 listKey = static_cast<u32>(AI_TakeInt());
  const u32 worldKey = static_cast<u32>(AI_TakeInt());
  OBJ_tdst_GameObject* o = TakeApplied();
  if (!o || !o->pst_BV || !OBJ_BV_IsSphere(o->pst_BV.get()))
    ERR_AssertFailed(1, "AIfunctions_wor", __LINE__, "OBJ_BV_IsSphere(pst_GO->pst_BV)",
                     "AddPortal: Object must have a spherical BV", nullptr, 1);
  // The array variable: its dimension, then the values.
  static i32 values[kMaxPortalValues];
  i32 n = 0;
  if (array && count > 0) {
    i32 dimension;
    std::memcpy(&dimension, array, 4);
    // The script's count is limited by the array's own dimension, then by the buffer: count 10 on
    // an array of 4 copies 4 values. A negative dimension makes the loop copy none.
    if (count > dimension) count = dimension;
    if (count > kMaxPortalValues) count = kMaxPortalValues;
    // Value n starts at byte 4 + 4 * n, after the dimension word, so the third is at 12. memcpy
    // avoids assuming that the bytes are aligned for i32.
    for (; n < count; ++n) std::memcpy(&values[n], array + 4 + 4 * n, 4);
  }
  AI_EvalFunc_WORAddPortal_C(o, worldKey, listKey, values, n, value);
  return Next(node);
}

// Takes the applied object off, unlike the other handlers that leave the applied pair in place.
H(WORRemovePortal) {
  AI_EvalFunc_WORRemovePortal_C(TakeApplied());
  return Next(node);
}

H(WORSetDisplayFloat) {
  AI_EvalFunc_WORSetDisplayFloat_C(AI_TakeFloat());
  return Next(node);
}

H(WORGetDisplayFloat) {
  AI_PushFloat(AI_EvalFunc_WORGetDisplayFloat_C());
  return Next(node);
}

H(WORGetHeroWorldKey) {
  // Stays 0 when there is no main actor or the actor belongs to no world.
  u32 key = 0;
  if (OBJ_gpst_MainActor)
    if (WOR_tdst_World* world = OBJ_gpst_MainActor->pst_World.get()) key = world->ul_Key;
  AI_PushInt(static_cast<i32>(key));
  return Next(node);
}
