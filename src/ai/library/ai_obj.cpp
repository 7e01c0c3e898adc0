// Object functions: the running object, destroy, duplicate, re-initialise,
// hide, deactivate, suspend, world membership; and the flag words.
#include "ai/library/ai_obj.h"

#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_frame.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "collision/col/col_res.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/obj/obj_services.h"
#include "engine/world/world.h"

using namespace ailib;

// Gives scripts control over the life, visibility, activity, world and flag words of game objects.
// Functions ending in _C do the work on an object pointer and accept null, while the handlers take
// their arguments from the interpreter, call that work or do a small job in place, push a result
// if there is one and return the next node. Arguments come off in reverse order, so the flag
// handlers take the clear mask before the set mask. Destruction also fills a list of destroyed
// objects that scripts can query until it is cleared. Much of the code depends on the current
// world and tolerates there being none.
OBJ_tdst_GameObject* AI_gapst_DestroyedObjects[AI_C_MaxDestroyedObjects];
i32 AI_gi_NbDestroyedObjects = 0;

// Resetting the count is enough, because OBJIsDestroyed reads no entry at or past it; the old
// pointers stay in the array unused.
void AI_ClearDestroyedObjects() { AI_gi_NbDestroyedObjects = 0; }

namespace {

// Selects bits 16 to 31 of the status word, the half written through OBJ_SetStatusFlagsHigh. For
// example, 0x00128034 gives 0x00120000.
constexpr u32 kStatusHigh = 0xFFFF0000u;

bool HasAI(OBJ_tdst_GameObject* o) { return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AI) != 0; }

// The order is fixed, 5 before 4. Nothing here tests for an AI part, so callers check HasAI first.
void Reflexes5Then4(OBJ_tdst_GameObject* o) {
  AI_RunReflex(o, 5);
  AI_RunReflex(o, 4);
}

// A father given at run time (the hierarchy part has no initial father).
bool HasRuntimeFather(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)) return false;
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h && !h->pst_InitialFather;
}

// Cuts a run-time father link: the object keeps its place in the world.
void CutRuntimeFather(OBJ_tdst_GameObject* o) {
  // The world placement must be worked out while the father link still exists. Once the flag is
  // cleared and the part freed, the local placement has no father left to be measured from.
  OBJ_ComputeGlobalFromLocal(o);
  if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AnimRoot) ANI_RootToWorld(o);
  o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Hierarchy;
  // The pointer is reset right after the free, so the body keeps no link to released memory and
  // agrees with the cleared identity flag.
  if (o->pst_Body && o->pst_Body->pst_Hierarchy) {
    MEM_Free(o->pst_Body->pst_Hierarchy.get());
    o->pst_Body->pst_Hierarchy = nullptr;
  }
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  // The table may not have been allocated yet, hence the test of its base. Entries are keyed by
  // the object's address as a word.
  if (world && world->st_BoneChildren.pul_Base) TAB_KeyTable_Remove(&world->st_BoneChildren, plat::PtrToWord(o));
}

// The members of a group part, empty slots skipped.
template <class F>
void ForEachMember(OBJ_tdst_GameObject* o, F f) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) || !o->pst_Behaviour) return;
  auto* group = static_cast<GRP_tdst_Group*>(o->pst_Behaviour->pst_Group.get());
  TAB_tdst_Table* table = group ? group->pst_AllObjects.get() : nullptr;
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(table, f);
}

// Index 0 is a valid hit, so the test is for a result of zero or more. The table pointer itself
// must not be null; an unallocated table simply contains nothing.
bool InTable(TAB_tdst_Table* table, OBJ_tdst_GameObject* o) {
  return table->pul_Base && TAB_KeyTable_FindIndex(table, plat::PtrToWord(o)) >= 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lifetime, activation and world membership

OBJ_tdst_GameObject* AI_EvalFunc_OBJGetCurrent_C() { return AI_gpst_CurrentGameObject; }

// Works in two ways. A generated object is taken out of its worlds and removed, while any other
// object stays in memory, hidden, disabled and out of the current world's display and activity.
// The result is AI_C_Destroyed if the object was the running one, which lets the handler stop
// going through its script.
u32 AI_EvalFunc_OBJDestroy_C(OBJ_tdst_GameObject* object) {
  if (!object) return AI_C_NativeDone;
  // Settled before the removal, so the result does not depend on what happens to the object or to
  // the current-object pointer afterwards.
  const bool current = object == AI_gpst_CurrentGameObject;
  // When the array is full the object is still destroyed but leaves no entry. Destroying a kept
  // object twice adds it twice, which does not change the answer of a lookup.
  if (AI_gi_NbDestroyedObjects < AI_C_MaxDestroyedObjects) AI_gapst_DestroyedObjects[AI_gi_NbDestroyedObjects++] = object;
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) {
    if (world) {
      WOR_DetachObject(world, object);
      COL_BroadPhaseRemoveObject(object, world);
    }
    // The object's own world can differ from the current one, so a world still set at this point
    // is left as well before the object goes.
    if (object->pst_World) WOR_DetachObject(object->pst_World, object);
    OBJ_GameObject_Remove(object, 0);
  } else {
    // The status word is read again for the second call, so the NotDisplayed bit set by the first
    // one is carried along with Disabled.
    OBJ_SetStatusFlagsHigh(object, (object->ul_StatusFlags & kStatusHigh) | OBJ_C_StatusFlag_NotDisplayed);
    OBJ_SetStatusFlagsHigh(object, (object->ul_StatusFlags & kStatusHigh) | OBJ_C_StatusFlag_Disabled);
    if (world) {
      WOR_RemoveObjectFromDisplay(object, world);
      WOR_DeactivateObject(object, world);
    }
    // A father set as the initial one is kept; a link made at run time is cut here for objects
    // that stay in memory.
    if (HasRuntimeFather(object)) CutRuntimeFather(object);
  }
  return current ? AI_C_Destroyed : AI_C_NativeDone;
}

// Makes a copy of source at the given position and brings it to a running state. It gives null for
// a null source or a failed duplication; without a current world the copy is still made, but does
// not enter the broad phase here.
OBJ_tdst_GameObject* AI_EvalFunc_OBJDuplicate_C(OBJ_tdst_GameObject* source, const MATH_tdst_Vector* position,
                                                OBJ_tdst_GameObject* worldObject) {
  if (!source) return nullptr;
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  OBJ_tdst_GameObject* copy = OBJ_GameObject_Duplicate(world, source, world != nullptr, false, position);
  if (!copy) return nullptr;
  // The position is stored as the initial one and then restored from it, so these two calls must
  // keep their order. The broad phase gets the copy after it has been placed.
  OBJ_SetInitialPosition(copy, position);
  OBJ_RestoreInitialPosition(copy);
  if (world) COL_BroadPhaseAddObjectToWorld(copy, world);
  OBJ_Reinit(copy, 13);
  if (HasAI(copy)) Reflexes5Then4(copy);
  // Joining comes last, so the copy's reflexes run before it moves to the world of worldObject.
  OBJ_JoinWorldOf(copy, worldObject);
  return copy;
}

void AI_EvalFunc_OBJReinit_C(OBJ_tdst_GameObject* object, i32 reason) {
  if (!object) return;
  OBJ_Reinit(object, reason);
  // Matches a low byte of 0xFE or 0xFF, ignoring bit 0 and the bits above the byte. Thus 255 and
  // -1 run the reflexes, while 13 gives 0x0C and does not.
  if ((reason & 0xFE) == 0xFE && HasAI(object)) Reflexes5Then4(object);
}

// Writes the status word only when the state really changes, then returns its high half as it
// stands after the call, or 0 for a null object.
u32 AI_EvalFunc_OBJHide_C(OBJ_tdst_GameObject* object, i32 bHide) {
  if (!object) return 0;
  const bool hidden = (object->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) != 0;
  const u32 high = object->ul_StatusFlags & kStatusHigh;
  if (bHide && !hidden) OBJ_SetStatusFlagsHigh(object, high | OBJ_C_StatusFlag_NotDisplayed);
  else if (!bHide && hidden) OBJ_SetStatusFlagsHigh(object, high & ~OBJ_C_StatusFlag_NotDisplayed);
  return object->ul_StatusFlags & kStatusHigh;
}

void AI_EvalFunc_OBJDeactivate_C(OBJ_tdst_GameObject* object, i32 bDeactivate) {
  if (!object) return;
  const bool off = (object->ul_StatusFlags & OBJ_C_StatusFlag_Disabled) != 0;
  // A request for the state the object is already in ends here, so its reflexes do not run again
  // and no father is cut.
  if ((bDeactivate != 0) == off) return;
  const u32 high = object->ul_StatusFlags & kStatusHigh;
  OBJ_SetStatusFlagsHigh(object, bDeactivate ? (high | OBJ_C_StatusFlag_Disabled) : (high & ~OBJ_C_StatusFlag_Disabled));
  // Bit 0 of uc_Kind keeps the reflexes from running when the object comes back. Switching it back
  // on does not restore a run-time father that was cut when it was switched off.
  if (!bDeactivate && HasAI(object) && !(object->uc_Kind & 0x01)) Reflexes5Then4(object);
  if (bDeactivate && HasRuntimeFather(object)) CutRuntimeFather(object);
}

void AI_EvalFunc_OBJSuspend_C(OBJ_tdst_GameObject* object) {
  if (!object) return;
  // Objects that are not active, or that carry the 0x8000000 bit, are left alone, and so do not
  // get the TempDeactivated mark either.
  if (!(object->ul_StatusFlags & OBJ_C_StatusFlag_Active) || (object->ul_StatusFlags & 0x8000000u)) return;
  object->ul_StatusFlags |= OBJ_C_StatusFlag_TempDeactivated;
  if (WOR_gpst_CurrentWorld) WOR_DeactivateObject(object, WOR_gpst_CurrentWorld);
}

// Does not ask whether the object was suspended: it clears the mark, activates the object in the
// current world and marks that world's broad phase as dirty.
void AI_EvalFunc_OBJResume_C(OBJ_tdst_GameObject* object) {
  if (!object) return;
  object->ul_StatusFlags &= ~OBJ_C_StatusFlag_TempDeactivated;
  if (WOR_tdst_World* world = WOR_gpst_CurrentWorld) {
    WOR_ActivateObject(object, world);
    world->b_BroadPhaseDirty = 1;
  }
}

// The change goes to the members; the group object keeps its own state unless it is listed in its
// own table.
void AI_EvalFunc_OBJGroupHide_C(OBJ_tdst_GameObject* object, i32 bHide) {
  ForEachMember(object, [&](OBJ_tdst_GameObject* m) { AI_EvalFunc_OBJHide_C(m, bHide); });
}

void AI_EvalFunc_OBJGroupDeactivate_C(OBJ_tdst_GameObject* object, i32 bDeactivate) {
  ForEachMember(object, [&](OBJ_tdst_GameObject* m) { AI_EvalFunc_OBJDeactivate_C(m, bDeactivate); });
}

i32 AI_EvalFunc_OBJIsInCurrentWorld_C(OBJ_tdst_GameObject* object) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (!object || !world) return 0;
  return InTable(&world->st_AllObjects, object) ? 1 : 0;
}

void AI_EvalFunc_OBJJoinWorldOf_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other) {
  if (object) OBJ_JoinWorldOf(object, other);
}

i32 AI_EvalFunc_OBJInSameWorld_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other) {
  // The world links are compared as pointers, so two objects that both have no world count as
  // being in the same one.
  return object && other && object->pst_World.get() == other->pst_World.get() ? 1 : 0;
}

// Does nothing for an object that has no world or is already in the container world. The
// AllObjects tables are updated for generated objects, while for others just the world link
// changes.
void AI_EvalFunc_OBJMoveToGlobalWorld_C(OBJ_tdst_GameObject* object) {
  WOR_tdst_World* container = WOR_gpst_ContainerWorld;
  if (!object || !object->pst_World || object->pst_World.get() == container) return;
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) {
    WOR_RemoveFromAllObjects(object->pst_World, object);
    // The lookup first prevents a second entry for an object that the container already lists.
    if (container && !InTable(&container->st_AllObjects, object)) WOR_AddToAllObjects(container, object);
  }
  object->pst_World = container;
}

// Changes the world only when the key differs from the present one, has a position in the big file
// and that position has an address. If one of these lookups fails, the object keeps its old world.
void AI_EvalFunc_OBJSetWorld_C(OBJ_tdst_GameObject* object, u32 key) {
  if (!object || !object->pst_World || key == object->pst_World->ul_Key) return;
  const u32 position = BIG_KeyToPos(key);
  if (position == BIG_kNone) return;
  void* address = LOA_PosToAddress(position);
  if (!address || address == LOA_NoAddress()) return;
  // An object coming from the container world keeps its entry in that world's table; from another
  // world, its entry is removed before the link is replaced.
  if (object->pst_World.get() != WOR_gpst_ContainerWorld) WOR_RemoveFromAllObjects(object->pst_World, object);
  object->pst_World = static_cast<WOR_tdst_World*>(address);
}

// Builds the handler's signature from the short name: H(OBJHide) becomes AI_EvalFunc_OBJHide, next
// to the plain AI_EvalFunc_OBJHide_C.
#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

// The applied pair stays as it is.
H(OBJGetCurrent) {
  PushObject(AI_EvalFunc_OBJGetCurrent_C());
  return Next(node);
}

// When the running object destroys itself, this returns a control value instead of the next node,
// even if the object was merely hidden and disabled. Doing so inside a script function raises an
// assert, since callers on the function stack still belong to that object.
AI_tdst_Node* OBJ_Destroy(AI_tdst_Node* node) {
  OBJ_tdst_GameObject* o = TakeApplied();
  if (AI_gi_FunctionStackLevel != 0 && o == AI_gpst_CurrentGameObject)
    ERR_AssertFailed(1, "AIfunctions_obj", __LINE__, "AI_gi_FunctionStackLevel == 0 || pst_GO != AI_gpst_CurrentGameObject",
                     "The function [OBJ_Destroy] cannot be use inside a function", nullptr, 1);
  return AI_EvalFunc_OBJDestroy_C(o) == AI_C_Destroyed ? AI_Control(AI_C_Destroyed) : Next(node);
}

// The applied pair stays as it is.
H(OBJIsDestroyed) {
  OBJ_tdst_GameObject* o = TakeObject();
  i32 found = 0;
  // Compares addresses without following them, so it can be asked about an object that has already
  // been removed.
  for (i32 i = 0; i < AI_gi_NbDestroyedObjects && !found; ++i) found = AI_gapst_DestroyedObjects[i] == o;
  AI_PushInt(found);
  return Next(node);
}

H(OBJDuplicate) {
  OBJ_tdst_GameObject* source = TakeApplied();
  // The world object lies above the position on the stack and must be taken first, although the
  // plain function has them the other way round. The result is pushed even when it is null, so the
  // script gets a value in either case.
  OBJ_tdst_GameObject* worldObject = TakeObject();
  MATH_tdst_Vector position = TakeVector();
  PushObject(AI_EvalFunc_OBJDuplicate_C(source, &position, worldObject));
  return Next(node);
}

H(OBJReinit) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJReinit_C(o, AI_TakeInt());
  return Next(node);
}

H(OBJHide) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJHide_C(o, AI_TakeInt());
  return Next(node);
}

H(OBJDeactivate) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJDeactivate_C(o, AI_TakeInt());
  return Next(node);
}

H(OBJSuspend) {
  AI_EvalFunc_OBJSuspend_C(TakeApplied());
  return Next(node);
}

H(OBJResume) {
  AI_EvalFunc_OBJResume_C(TakeApplied());
  return Next(node);
}

H(OBJGroupHide) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJGroupHide_C(o, AI_TakeInt());
  return Next(node);
}

H(OBJGroupDeactivate) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJGroupDeactivate_C(o, AI_TakeInt());
  return Next(node);
}

H(OBJIsInCurrentWorld) {
  AI_PushInt(AI_EvalFunc_OBJIsInCurrentWorld_C(TakeApplied()));
  return Next(node);
}

H(OBJJoinWorldOf) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJJoinWorldOf_C(o, TakeObject());
  return Next(node);
}

H(OBJInSameWorld) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_PushInt(AI_EvalFunc_OBJInSameWorld_C(o, TakeObject()));
  return Next(node);
}

H(OBJMoveToGlobalWorld) {
  AI_EvalFunc_OBJMoveToGlobalWorld_C(TakeApplied());
  return Next(node);
}

H(OBJSetWorld) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJSetWorld_C(o, static_cast<u32>(AI_TakeInt()));
  return Next(node);
}

// ---------------------------------------------------------------------------
// Flag words

// The mark is the value 2 in the first of the cob set's two free bytes
// (kept from the cob set file as stored).
i32 AI_EvalFunc_OBJHasFlag2_C(OBJ_tdst_GameObject* object) {
  constexpr u8 kCobSetMark = 2;
  // The identity flag and every link on the way to the cob set are tested in turn, and a gap gives
  // 0. The last test is for equality, not for a bit: a stored 3 does not count as marked.
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) || !object->pst_Behaviour) return 0;
  const COL_tdst_CollisionParts* parts = object->pst_Behaviour->pst_Collision.get();
  const COL_tdst_CobSet* set = parts ? parts->pst_Cobs.get() : nullptr;
  return set && set->uc_Byte2 == kCobSetMark ? 1 : 0;
}

i32 AI_EvalFunc_OBJTestIdentityFlags_C(OBJ_tdst_GameObject* object, u32 mask) {
  // One shared bit is enough. Flags 0x05 with mask 0x06 share bit 2 and give 1.
  return object && (object->ul_IdentityFlags & mask) ? 1 : 0;
}

u32 AI_EvalFunc_OBJSetIdentityFlags_C(OBJ_tdst_GameObject* object, u32 set, u32 clear) {
  if (!object) return 0;
  const u32 old = object->ul_IdentityFlags;
  // A bit given in both masks ends up set, as set is applied after clear: old 0x0F with clear 0x03
  // and set 0x01 gives 0x0D. The old word is passed along with the new one.
  return OBJ_ChangeIdentityFlags(object, set | (old & ~clear), old);
}

u32 AI_EvalFunc_OBJSetStatusFlags_C(OBJ_tdst_GameObject* object, u32 set, u32 clear) {
  if (!object) return 0;
  // The low half of the old word is masked out, so the kept bits come from the high half alone.
  // The result is built from this request, not read back from the object.
  const u32 flags = set | (object->ul_StatusFlags & ~clear & kStatusHigh);
  OBJ_SetStatusFlagsHigh(object, flags);
  return flags & kStatusHigh;
}

u32 AI_EvalFunc_OBJGetStatusFlags_C(OBJ_tdst_GameObject* object) {
  return object ? object->ul_StatusFlags & kStatusHigh : 0;
}

// The type-flag functions do nothing (or give 0) on an object without a
// behaviour part.
OBJ_tdst_BehaviourParts* AI_EvalFunc_OBJSetTypeFlags_C(OBJ_tdst_GameObject* object, u32 set, u32 clear) {
  OBJ_tdst_BehaviourParts* b = object ? object->pst_Behaviour.get() : nullptr;
  if (!b) return nullptr;
  // Set wins over clear, and the cast drops bits above 15, as the field has 16 bits.
  b->uw_BehaviourFlags = static_cast<u16>((b->uw_BehaviourFlags & ~clear) | set);
  return b;
}

u32 AI_EvalFunc_OBJTestTypeFlags_C(OBJ_tdst_GameObject* object, u32 mask) {
  return object && object->pst_Behaviour ? mask & object->pst_Behaviour->uw_BehaviourFlags : 0;
}

void AI_EvalFunc_OBJSetCustomFlags_C(OBJ_tdst_GameObject* object, u32 set, u32 clear) {
  if (!object || !object->pst_Behaviour) return;
  OBJ_tdst_BehaviourParts* b = object->pst_Behaviour;
  // OBJComputeSqrRange sets bit 0x08 in this same word, so a clear mask containing that bit undoes
  // its effect.
  b->uw_AIFlags = static_cast<u16>(set | (b->uw_AIFlags & ~clear));
}

i32 AI_EvalFunc_OBJSetUserFlags_C(OBJ_tdst_GameObject* object, u32 set, u32 clear) {
  // The -1 cannot be confused with a flag byte, which lies between 0 and 255. The getter below
  // gives 0 for a null object instead, the same as no flags set.
  if (!object) return -1;
  object->uc_UserFlags = static_cast<u8>((object->uc_UserFlags & ~clear) | set);
  return object->uc_UserFlags;
}

i32 AI_EvalFunc_OBJGetUserFlags_C(OBJ_tdst_GameObject* object) { return object ? object->uc_UserFlags : 0; }

void AI_EvalFunc_OBJSetVisualFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu)) return;
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(object);
  if (!v) return;
  // The uncounted bit says whether the visual holds its graphic object and
  // material: a script changing it would release them twice or never.
  const u8 mask = static_cast<u8>(~OBJ_C_VisualFlag_Uncounted);
  // Set is applied before clear here, so a bit given in both masks ends up cleared, the opposite
  // of the identity, type and user flags.
  v->uc_VisualFlags |= static_cast<u8>(set) & mask;
  v->uc_VisualFlags &= static_cast<u8>(~(static_cast<u8>(clear) & mask));
}

void AI_EvalFunc_OBJSetDrawMask_C(OBJ_tdst_GameObject* object, u32 set, u32 clear) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu)) return;
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(object);
  if (!v) return;
  // Clear comes last here too: from 0, set 6 and clear 2 leave 4.
  v->ul_DrawMask |= set;
  v->ul_DrawMask &= ~clear;
}

// The squared range is the behaviour part's draw-distance word, a float.
void AI_EvalFunc_OBJComputeSqrRange_C(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Behaviour) return;
  // Zero corners are the fallback for an object without a usable box; its range then comes out as
  // 8.
  MATH_tdst_Vector a{0, 0, 0}, b{0, 0, 0};
  if (OBJ_tdst_BV* bv = object->pst_BV.get()) {
    i32 marker;
    // The values -1 and -2 are bit patterns that read as NaN in a float, and a NaN never compares
    // equal. The bits are therefore copied to an integer, and the box is read only when neither
    // marker is present.
    std::memcpy(&marker, &bv->st_Max.z, 4);
    if (marker != -1 && marker != -2) {
      a = bv->st_BoxMin;
      b = bv->st_BoxMax;
    }
  }
  // Taking the larger absolute value on each axis gives the reach of the box from its origin.
  // Corners (-3, -1, 0) and (2, 4, 0) give (3, 4, 0), a length of 5 and a stored range of 25 + 8 =
  // 33.
  MATH_tdst_Vector v{std::fmax(std::fabs(a.x), std::fabs(b.x)), std::fmax(std::fabs(a.y), std::fabs(b.y)),
                     std::fmax(std::fabs(a.z), std::fabs(b.z))};
  const float l = MATH_NormVector(&v);
  object->pst_Behaviour->uw_AIFlags |= 0x08;
  const float range = l * l + 8.0f;
  // The field is an integer word that holds float bits. A plain assignment would convert the
  // number and store integer 33 instead of the bits of 33.0f.
  std::memcpy(&object->pst_Behaviour->ul_DrawDistance, &range, 4);
}

// The base factor is the behaviour part's time factor (1.0 at creation).
void AI_EvalFunc_OBJSetBaseFactor_C(OBJ_tdst_GameObject* object, float value) {
  if (object && object->pst_Behaviour) object->pst_Behaviour->f_TimeFactor = value;
}

i32 AI_EvalFunc_OBJGetBaseFactor_C(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Behaviour) return 1;
  // The fraction is cut off, so 2.75 gives 2 and 0.5 gives 0; the handler pushes that whole number
  // as a float.
  return static_cast<i32>(object->pst_Behaviour->f_TimeFactor);
}

i32 AI_EvalFunc_OBJGetCobFlag_C(OBJ_tdst_GameObject* object) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) || !object->pst_Behaviour) return 0;
  COL_tdst_CollisionParts* parts = object->pst_Behaviour->pst_Collision;
  COL_tdst_CobSet* set = parts ? parts->pst_Cobs.get() : nullptr;
  // Both the count and the array are checked before slot 0 is read, and the slot itself may be
  // null. A set flag comes back as 2, not 1, and the other cobs are not looked at.
  if (!set || !set->uc_NbCobs || !set->dpst_Cobs) return 0;
  COL_tdst_Cob* cob = set->dpst_Cobs.get()[0];
  return cob ? (cob->uc_Flags & 0x02) : 0;
}

namespace {
// Lets the status handlers treat a missing object as one with all bits clear.
u32 StatusOf(OBJ_tdst_GameObject* o) { return o ? o->ul_StatusFlags : 0; }
}  // namespace

H(OBJGetIdentityFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_PushInt(o ? static_cast<i32>(o->ul_IdentityFlags) : 0);
  return Next(node);
}

H(OBJTestIdentityFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_PushInt(AI_EvalFunc_OBJTestIdentityFlags_C(o, static_cast<u32>(AI_TakeInt())));
  return Next(node);
}

H(OBJSetIdentityFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // Clear lies on top of the stack and is taken first. Exchanging these two lines would swap the
  // meaning of the masks without any compile error.
  const u32 clear = static_cast<u32>(AI_TakeInt());
  const u32 set = static_cast<u32>(AI_TakeInt());
  AI_EvalFunc_OBJSetIdentityFlags_C(o, set, clear);
  return Next(node);
}

H(OBJSetStatusFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 clear = static_cast<u32>(AI_TakeInt());
  const u32 set = static_cast<u32>(AI_TakeInt());
  AI_PushInt(static_cast<i32>(AI_EvalFunc_OBJSetStatusFlags_C(o, set, clear)));
  return Next(node);
}

H(OBJGetStatusFlags) {
  AI_PushInt(static_cast<i32>(AI_EvalFunc_OBJGetStatusFlags_C(TakeApplied())));
  return Next(node);
}

H(OBJGetStatusFlagsLow) {
  AI_PushInt(static_cast<i32>(StatusOf(TakeApplied()) & 0xFFFFu));
  return Next(node);
}

H(OBJSetStatusBits) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 clear = static_cast<u32>(AI_TakeInt());
  const u32 set = static_cast<u32>(AI_TakeInt());
  // Touches bits 8 to 15 alone and writes the word directly, not through OBJ_SetStatusFlagsHigh.
  // With 0x00020300, clear 0x0300 and set 0x0100 leave 0x00020100.
  if (o) o->ul_StatusFlags = (set & 0xFF00u) | (o->ul_StatusFlags & ~(clear & 0xFF00u));
  return Next(node);
}

H(OBJGetStatusBits) {
  AI_PushInt(static_cast<i32>(StatusOf(TakeApplied()) & 0xFF00u));
  return Next(node);
}

H(OBJTestStatusBits) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 mask = static_cast<u32>(AI_TakeInt());
  AI_PushInt(StatusOf(o) & (mask & 0xFF00u) ? 1 : 0);
  return Next(node);
}

H(OBJToggleStatusBits) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 mask = static_cast<u32>(AI_TakeInt());
  // The toggle is limited to bits 8 to 15, but the value pushed afterwards is the whole status
  // word, or 0 without an object.
  if (o) o->ul_StatusFlags ^= mask & 0xFF00u;
  AI_PushInt(static_cast<i32>(StatusOf(o)));
  return Next(node);
}

H(OBJSetTypeFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 clear = static_cast<u32>(AI_TakeInt());
  const u32 set = static_cast<u32>(AI_TakeInt());
  AI_EvalFunc_OBJSetTypeFlags_C(o, set, clear);
  return Next(node);
}

H(OBJGetTypeFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_PushInt(o && o->pst_Behaviour ? o->pst_Behaviour->uw_BehaviourFlags : 0);
  return Next(node);
}

H(OBJTestTypeFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_PushInt(AI_EvalFunc_OBJTestTypeFlags_C(o, static_cast<u32>(AI_TakeInt())) ? 1 : 0);
  return Next(node);
}

H(OBJToggleTypeFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 mask = static_cast<u32>(AI_TakeInt());
  OBJ_tdst_BehaviourParts* b = o ? o->pst_Behaviour.get() : nullptr;
  // Mask bits above 15 are lost in the cast. The new flags are pushed, or 0 when there is no
  // behaviour part.
  if (b) b->uw_BehaviourFlags = static_cast<u16>(b->uw_BehaviourFlags ^ mask);
  AI_PushInt(b ? b->uw_BehaviourFlags : 0);
  return Next(node);
}

H(OBJSetCustomFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 clear = static_cast<u32>(AI_TakeInt());
  const u32 set = static_cast<u32>(AI_TakeInt());
  AI_EvalFunc_OBJSetCustomFlags_C(o, set, clear);
  return Next(node);
}

H(OBJSetUserFlags) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 clear = static_cast<u32>(AI_TakeInt());
  const u32 set = static_cast<u32>(AI_TakeInt());
  AI_PushInt(AI_EvalFunc_OBJSetUserFlags_C(o, set, clear));
  return Next(node);
}

H(OBJGetUserFlags) {
  AI_PushInt(AI_EvalFunc_OBJGetUserFlags_C(TakeApplied()));
  return Next(node);
}

H(OBJSetMarks) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 clear = static_cast<u32>(AI_TakeInt());
  const u32 set = static_cast<u32>(AI_TakeInt());
  if (o) o->uc_Marks = static_cast<u8>(set | (o->uc_Marks & ~clear));
  return Next(node);
}

H(OBJSetInitialMarks) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 value = static_cast<u32>(AI_TakeInt());
  // Can add bits 2 and 3 and clears nothing: a value of 0xFF adds 0x0C.
  if (o) o->uc_Marks = static_cast<u8>(o->uc_Marks | (value & 0x0C));
  return Next(node);
}

H(OBJGetMarks) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The byte is read as signed, so 0xFF is pushed as -1 and 0x80 as -128.
  AI_PushInt(o ? static_cast<i8>(o->uc_Marks) : 0);
  return Next(node);
}

H(OBJSetDrawMask) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 clear = static_cast<u32>(AI_TakeInt());
  const u32 set = static_cast<u32>(AI_TakeInt());
  AI_EvalFunc_OBJSetDrawMask_C(o, set, clear);
  return Next(node);
}

H(OBJGetFade) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // Maps the byte 0 to 255 onto 0.0 to 1.0; 51 gives about 0.2.
  AI_PushFloat(o ? static_cast<float>(o->uc_Fade) * (1.0f / 255.0f) : 0.0f);
  return Next(node);
}

// The packed distance is the object's visibility byte.
H(OBJGetPackedDistance) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 b = o ? o->uc_VisiCoef : 0;
  // Unpacks a two-part scale with steps of 8 up to 127 and steps of 64 above it. The parts meet
  // without a jump back: 127 gives 1016, 128 gives 64 * 16 = 1024, and 255 gives 9152.
  AI_PushFloat(static_cast<float>(b <= 127 ? 8 * b : 64 * (b - 112)));
  return Next(node);
}

H(OBJSetSqrRange) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const float value = AI_TakeFloat();
  // Stores the float's bits as given, already squared. Unlike OBJComputeSqrRange, it leaves bit
  // 0x08 of uw_AIFlags as it was.
  if (o && o->pst_Behaviour) std::memcpy(&o->pst_Behaviour->ul_DrawDistance, &value, 4);
  return Next(node);
}

H(OBJComputeSqrRange) {
  AI_EvalFunc_OBJComputeSqrRange_C(TakeApplied());
  return Next(node);
}

H(OBJSetBaseFactor) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJSetBaseFactor_C(o, AI_TakeFloat());
  return Next(node);
}

H(OBJGetBaseFactor) {
  AI_PushFloat(static_cast<float>(AI_EvalFunc_OBJGetBaseFactor_C(TakeApplied())));
  return Next(node);
}

H(OBJGetCobFlag) {
  AI_PushInt(AI_EvalFunc_OBJGetCobFlag_C(TakeApplied()));
  return Next(node);
}

H(OBJTextNoOp) {
  // The text is not used, but it must come off the stack so that the next handler finds its own
  // arguments.
  AI_TakeString();
  AI_PushInt(1);
  return Next(node);
}

H(OBJGetMinusOne) {
  AI_PushInt(-1);
  return Next(node);
}

H(OBJDropTwo) {
  // The first value is copied out and dropped, the second is popped without a copy. The buffer
  // must hold the largest value AI_TakeValue can write.
  u8 v[64];
  AI_TakeValue(v);
  AI_PopEntry();
  return Next(node);
}
