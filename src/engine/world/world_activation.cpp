// Objects entering and leaving a world's tables: activation (status 0x1),
// display (status 0x2), detaching, and the world-wide passes of loading.
#include "ai/interp/ai.h"
#include "ai/interp/ai_records.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "modifiers/mdf/mdf.h"
#include "sound/sndi/sndi.h"

// WOR_DetachObject compares its world with this pointer to choose between its two paths.
WOR_tdst_World* WOR_gpst_ContainerWorld = nullptr;

namespace {

struct FeatureRow {
  u32 identity;
  TAB_tdst_Table WOR_tdst_World::*table;
};

// Identity flag -> feature table.
constexpr FeatureRow kFeatures[] = {
    {OBJ_C_IdentityFlag_Anims, &WOR_tdst_World::st_AnimObjects},
    {OBJ_C_IdentityFlag_Dyna, &WOR_tdst_World::st_DynaObjects},
    {OBJ_C_IdentityFlag_AI, &WOR_tdst_World::st_AIObjects},
    {OBJ_C_IdentityFlag_Cobs, &WOR_tdst_World::st_CobObjects},
    {OBJ_C_IdentityFlag_ZDM, &WOR_tdst_World::st_ZDMObjects},
    {OBJ_C_IdentityFlag_ZDE, &WOR_tdst_World::st_ZDEObjects},
    {OBJ_C_IdentityFlag_Events, &WOR_tdst_World::st_EventObjects},
    {OBJ_C_IdentityFlag_Hierarchy, &WOR_tdst_World::st_HierarchyObjects},
};

// Every table that an active object may be in besides the active table.
constexpr TAB_tdst_Table WOR_tdst_World::*kAllFeatureTables[] = {
    &WOR_tdst_World::st_AnimObjects,     &WOR_tdst_World::st_DynaObjects,
    &WOR_tdst_World::st_AIObjects,       &WOR_tdst_World::st_CobObjects,
    &WOR_tdst_World::st_ZDMObjects,      &WOR_tdst_World::st_ZDEObjects,
    &WOR_tdst_World::st_EventObjects,    &WOR_tdst_World::st_HierarchyObjects,
    &WOR_tdst_World::st_BoneChildren,    &WOR_tdst_World::st_FrameModifierObjects,
    &WOR_tdst_World::st_WorldModifierObjects,
};

constexpr u32 kDisplayModifierFlag = 0x1000000u;

// The tables key an object by its address, held as a 32-bit word.
u32 Word(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }

// A table without a base counts as not holding the object, so light worlds need no special case.
bool InTable(TAB_tdst_Table* t, OBJ_tdst_GameObject* o) { return t->pul_Base && TAB_KeyTable_Find(t, Word(o)); }

// Does not look for the key first; a caller that might add an object twice has to ask InTable.
void Add(TAB_tdst_Table* t, OBJ_tdst_GameObject* o, u32 value) {
  if (t->pul_Base) TAB_KeyTable_Add(t, Word(o), value);
}

void Remove(TAB_tdst_Table* t, OBJ_tdst_GameObject* o) {
  if (InTable(t, o)) TAB_KeyTable_Remove(t, Word(o));
}

// Null when the body, the hierarchy record or the father is missing, so a chain can be walked
// without further tests.
OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* o) {
  OBJ_tdst_Hierarchy* h = o->pst_Body ? o->pst_Body->pst_Hierarchy.get() : nullptr;
  return h ? h->pst_Father.get() : nullptr;
}

// Starts at the father, so the object's own Bone flag does not count. With A under B under bone C,
// the first step looks at B and the second at C, giving true. The limit of 65536 steps ends the
// walk should the father links form a loop.
bool ChainReachesBone(OBJ_tdst_GameObject* o) {
  OBJ_tdst_GameObject* f = FatherOf(o);
  for (u32 steps = 0; f && steps < 0x10000; ++steps) {
    if (f->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) return true;
    f = FatherOf(f);
  }
  return false;
}

bool HasDisplayModifier(OBJ_tdst_GameObject* o) {
  // The modifier list is read only behind the ExtendedObject flag and a behaviour record.
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject) || !o->pst_Behaviour) return false;
  for (MDF_tdst_Modifier* m = o->pst_Behaviour->pst_Modifiers.get(); m; m = MDF_GetNext(m))
    if (MDF_GetFlags(m) & kDisplayModifierFlag) return true;
  return false;
}

// Asks whether the object belongs in the list by its flags and modifiers, not whether it is there
// now; the status flag InDisplayList tells that.
bool InDisplayList(OBJ_tdst_GameObject* o) {
  return (o->ul_IdentityFlags & (OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims)) || HasDisplayModifier(o);
}

template <class F>
void ForEachObject(TAB_tdst_Table* table, F f) {
  if (!table->pul_Base) return;
  // The end is read again at each step but e is not, so f must not make this table move its
  // storage.
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(table); e < TAB_pst_KeyNext(table); ++e)
    if (!TAB_IsEmptyEntry(e->ul_Key)) f(plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key));
}

}  // namespace

// Returns 0 when the object is now active or already was. A bone, or an object that is disabled or
// temporarily deactivated, is refused and its identity flags come back.
u32 WOR_ActivateObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world) {
  if (object->ul_StatusFlags & OBJ_C_StatusFlag_Active) return 0;
  const u32 identity = object->ul_IdentityFlags;
  if ((identity & OBJ_C_IdentityFlag_Bone) ||
      (object->ul_StatusFlags & (OBJ_C_StatusFlag_TempDeactivated | OBJ_C_StatusFlag_Disabled)))
    return identity;
  Add(&world->st_ActiveObjects, object, identity);
  object->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
  for (const FeatureRow& row : kFeatures)
    if (identity & row.identity) Add(&(world->*row.table), object, identity);
  // Only asks for the sort, so a run of activations does not sort the AI table each time.
  if (identity & OBJ_C_IdentityFlag_AI) world->b_AISortPending = 1;
  if ((identity & OBJ_C_IdentityFlag_Hierarchy) && ChainReachesBone(object)) {
    // The entry goes to the current world if there is one; the world passed in is the fallback.
    WOR_tdst_World* current = WOR_gpst_CurrentWorld ? WOR_gpst_CurrentWorld : world;
    if (!InTable(&current->st_BoneChildren, object)) Add(&current->st_BoneChildren, object, 0);
  }
  if (identity & OBJ_C_IdentityFlag_ExtendedObject) WOR_AddModifierObject(object, world);
  return 0;
}

void WOR_DeactivateObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world) {
  if (!(object->ul_StatusFlags & OBJ_C_StatusFlag_Active)) return;
  object->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
  // Tries each table whatever the identity flags say now, so an object whose flags changed since
  // activation still leaves them. Display membership is not touched.
  for (auto table : kAllFeatureTables) Remove(&(world->*table), object);
  Remove(&world->st_ActiveObjects, object);
}

void WOR_AddObjectToDisplay(OBJ_tdst_GameObject* object, WOR_tdst_World* world) {
  const u32 identity = object->ul_IdentityFlags;
  if ((identity & OBJ_C_IdentityFlag_Bone) || (object->ul_StatusFlags & OBJ_C_StatusFlag_InDisplayList)) return;
  // Leaves InDisplayList unset, so a later call can still add the object once NotDisplayed is
  // cleared.
  if (object->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed) {
    object->uc_Fade = 0;
    return;
  }
  // Set even if none of the additions below applies. An object with only the Lights flag goes into
  // st_Lights and not into the list, yet a second call still stops early.
  object->ul_StatusFlags |= OBJ_C_StatusFlag_InDisplayList;
  if (InDisplayList(object)) LST_Insert(&world->st_DisplayList, object);
  if (identity & OBJ_C_IdentityFlag_Lights) Add(&world->st_Lights, object, identity);
  if (identity & OBJ_C_IdentityFlag_DisplayTable) Add(&world->st_DisplayTable, object, identity);
}

void WOR_RemoveObjectFromDisplay(OBJ_tdst_GameObject* object, WOR_tdst_World* world) {
  if (!(object->ul_StatusFlags & OBJ_C_StatusFlag_InDisplayList)) return;
  LST_Remove(&world->st_DisplayList, object);
  object->ul_StatusFlags &= ~OBJ_C_StatusFlag_InDisplayList;
  // Goes by the present flags, so Lights and DisplayTable must not be cleared while the object is
  // displayed, or its table entry stays behind.
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights) Remove(&world->st_Lights, object);
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_DisplayTable) Remove(&world->st_DisplayTable, object);
}

i32 OBJ_NeedsDisplay(OBJ_tdst_GameObject* object) {
  const u32 identity = object->ul_IdentityFlags;
  if (identity & OBJ_C_IdentityFlag_Bone) return 0;
  // Any one of bits 1, 4, 14 and 30 is enough: identity 0x10 gives 1, while 0x20 goes on to the
  // modifiers.
  if (identity & 0x40004012u) return 1;
  return HasDisplayModifier(object) ? 1 : 0;
}

void WOR_AddObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object, u32 key) {
  if (!InTable(&world->st_AllObjects, object)) Add(&world->st_AllObjects, object, key);
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) return;
  // The result is ignored: a disabled object is refused here but can still be displayed by the
  // next call, which tests NotDisplayed instead.
  WOR_ActivateObject(object, world);
  WOR_AddObjectToDisplay(object, world);
}

void WOR_DetachObject(WOR_tdst_World* world, OBJ_tdst_GameObject* object) {
  if (world != WOR_gpst_ContainerWorld) {
    // Another world: the flags stay as they are. A world a script loaded on
    // its own (and the game step runs) fills active, feature and display
    // tables of its own, and a detach is the first step of freeing the
    // object: none of them may keep it.
    Remove(&world->st_AllObjects, object);
    Remove(&world->st_ActiveObjects, object);
    for (auto table : kAllFeatureTables) Remove(&(world->*table), object);
    LST_Remove(&world->st_DisplayList, object);
    Remove(&world->st_Lights, object);
    Remove(&world->st_DisplayTable, object);
    return;
  }
  // The children are cut loose before their father goes. The walk covers all objects rather than
  // the active ones, since an inactive child can hold a father link too.
  if (object->ul_StatusFlags & OBJ_C_StatusFlag_Father) {
    ForEachObject(&world->st_AllObjects, [&](OBJ_tdst_GameObject* child) {
      OBJ_tdst_Hierarchy* h = child->pst_Body ? child->pst_Body->pst_Hierarchy.get() : nullptr;
      if (!h || h->pst_Father.get() != object) return;
      // Has to stay ahead of the lines that clear the father link, so that it runs with the link
      // in place.
      if (child->ul_IdentityFlags & OBJ_C_IdentityFlag_AnimRoot) ANI_RootToWorld(child);
      h->pst_Father = nullptr;
      h->pst_InitialFather = nullptr;
      child->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Hierarchy;
      // The child stays active and keeps its other tables; only the two that depend on a father
      // drop it.
      if (child->ul_StatusFlags & OBJ_C_StatusFlag_Active) {
        Remove(&world->st_HierarchyObjects, child);
        Remove(&world->st_BoneChildren, child);
      }
      // The body's pointer must be cleared along with this, or FatherOf would read freed memory.
      MEM_Free(h);
      child->pst_Body->pst_Hierarchy = nullptr;
    });
  }
  Remove(&world->st_AllObjects, object);
  if (object->ul_StatusFlags & OBJ_C_StatusFlag_Active) {
    Remove(&world->st_ActiveObjects, object);
    for (auto table : kAllFeatureTables) Remove(&(world->*table), object);
    // While references remain, the object keeps the flag although this world's tables no longer
    // list it.
    if (object->l_Refs < 1) object->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
  }
  // OBJ_NeedsDisplay also catches a displayable object whose status flag is already off.
  if ((object->ul_StatusFlags & OBJ_C_StatusFlag_InDisplayList) || OBJ_NeedsDisplay(object)) {
    LST_Remove(&world->st_DisplayList, object);
    Remove(&world->st_Lights, object);
    Remove(&world->st_DisplayTable, object);
    if (object->l_Refs < 1) object->ul_StatusFlags &= ~OBJ_C_StatusFlag_InDisplayList;
  }
  // With these set, WOR_ActivateObject and WOR_AddObjectToDisplay add the object to no table until
  // they are cleared.
  object->ul_StatusFlags |= OBJ_C_StatusFlag_NotDisplayed | OBJ_C_StatusFlag_Disabled;
  if (object->pst_Behaviour && object->pst_Behaviour->pst_AIInstance)
    object->pst_Behaviour->pst_AIInstance->pst_FactoryData = nullptr;
}

u32 WOR_GetChildren(WOR_tdst_World* world, OBJ_tdst_GameObject* father, OBJ_tdst_GameObject** out, u32 max) {
  // Without this test a null father would match objects whose hierarchy record has no father.
  if (!father) return 0;
  u32 n = 0;
  // Only the active table is read, so inactive children are not reported.
  ForEachObject(&world->st_ActiveObjects, [&](OBJ_tdst_GameObject* o) {
    // The walk cannot be stopped early, so the rest is skipped one by one. A result equal to max
    // may mean that children were left out.
    if (n >= max) return;
    if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Active) || (o->ul_StatusFlags & OBJ_C_StatusFlag_Disabled)) return;
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && FatherOf(o) == father) out[n++] = o;
  });
  return n;
}

void WOR_MarkAllReady(WOR_tdst_World* world) {
  ForEachObject(&world->st_AllObjects, [](OBJ_tdst_GameObject* o) { o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready; });
}

void WOR_UnreadyObjects(TAB_tdst_Table* table) {
  ForEachObject(table, [](OBJ_tdst_GameObject* o) {
    // With more than one reference the object is left as it is, Ready flag included.
    if (o->l_Refs > 1) return;
    // The reflex runs first, while the object is still Ready; the stops below then also catch
    // sounds it may have started on the object in categories 1 and 2.
    if (o->pst_Behaviour && o->pst_Behaviour->pst_AIInstance && (o->uc_Kind & 0x01)) AI_RunReflex(o, 8);
    // Its voices and effects; the music (category 0) is not the object's.
    SNDI_StopObjectSounds(o, 1);
    SNDI_StopObjectSounds(o, 2);
    o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Ready;
  });
}
