// The per-feature object tables of a world: cached identity words, filtered
// rebuilds, the AI sort by priority, the hierarchy passes and the lengths of
// waypoint links.
#include <cstring>

#include "base/loader/sorted_array.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "modifiers/mdf/mdf.h"

namespace {

// Set in ul_Value by WOR_SortAITable when it moves an element to its final slot, so that its outer
// loop passes over that element later. The sort does not take the bit out again;
// WOR_RefreshTableCache overwrites the whole word with the object's identity flags.
constexpr u32 kPlacedMark = 0x40000000u;
constexpr u32 kVisitedCapacity = 1000;

LOA_tdst_SortedArray g_visited{};
WOR_tdst_World* g_networkWorld = nullptr;

bool IsHole(u32 word) { return TAB_IsEmptyEntry(word) != 0; }
OBJ_tdst_GameObject* ObjectOf(const TAB_tdst_KeyElem& e) { return plat::WordToPtr<OBJ_tdst_GameObject>(e.ul_Key); }

// Walks the key range and calls f on the entries that are not holes; a table without storage is
// simply skipped. The end is read again at each step, so it follows a table whose end moves while
// f runs.
template <class F>
void ForEachLive(TAB_tdst_Table* table, F f) {
  if (!table->pul_Base) return;
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(table); e < TAB_pst_KeyNext(table); ++e)
    if (!IsHole(e->ul_Key)) f(e);
}

// Keeps an object from being listed twice: the key is looked up first, and an entry already there
// keeps its value. A new one starts with a cached word of 0. The callers test pul_Base beforehand.
void AddWhenAbsent(TAB_tdst_Table* table, OBJ_tdst_GameObject* object) {
  const u32 word = plat::PtrToWord(object);
  if (!TAB_KeyTable_Find(table, word)) TAB_KeyTable_Add(table, word, 0);
}

// Null when the object has no body, no hierarchy or no father, so the climbing loops need only one
// test to end.
OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* object) {
  OBJ_tdst_Hierarchy* h = object->pst_Body ? object->pst_Body->pst_Hierarchy.get() : nullptr;
  return h ? h->pst_Father.get() : nullptr;
}

// An object without a behaviour sorts as 127, between the low and the high priorities. The result
// indexes the 256 counters of the sort, so it has to stay below 256.
u32 Priority(const TAB_tdst_KeyElem& e) {
  OBJ_tdst_GameObject* o = ObjectOf(e);
  return o->pst_Behaviour ? o->pst_Behaviour->uc_AIPriority : 127u;
}

}  // namespace

// Takes the snapshot that WOR_RemoveChangedEntries later compares with: ul_Value becomes the
// object's identity flags as they are now.
void WOR_RefreshTableCache(TAB_tdst_Table* table) {
  ForEachLive(table, [](TAB_tdst_KeyElem* e) { e->ul_Value = ObjectOf(*e)->ul_IdentityFlags; });
}

// Drops the entries whose identity flags differ from the cached word in a bit of mask. With 0x5
// cached and 0x4 now, the XOR is 0x1: mask 0x1 removes the entry, mask 0x2 keeps it. A kept
// entry's cached word is not updated, so the difference is still seen by a later call with another
// mask.
void WOR_RemoveChangedEntries(TAB_tdst_Table* table, u32 mask) {
  ForEachLive(table, [&](TAB_tdst_KeyElem* e) {
    if ((e->ul_Value ^ ObjectOf(*e)->ul_IdentityFlags) & mask) TAB_KeyTable_RemoveAt(table, e);
  });
}

// One bit of mask is enough to be taken over. The destination is cleared before the source is
// read, so the two must be different tables. The cached words of the source are renewed on the
// way, also for the entries that do not pass.
void WOR_FilterTableByIdentity(TAB_tdst_Table* destination, u32 mask, TAB_tdst_Table* source) {
  TAB_Table_Clear(destination);
  ForEachLive(source, [&](TAB_tdst_KeyElem* e) {
    const u32 identity = ObjectOf(*e)->ul_IdentityFlags;
    e->ul_Value = identity;
    if (identity & mask) TAB_KeyTable_Add(destination, e->ul_Key, identity);
  });
}

// Lists the objects with a hierarchy that are not bones themselves but have a bone somewhere above
// them, at any depth. The result goes to the current world's table, not to one passed in, and
// nothing is done when there is no current world or its table has no storage.
void WOR_RebuildBoneChildren(TAB_tdst_Table* hierarchyTable) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (!world || !world->st_BoneChildren.pul_Base) return;
  TAB_Table_Clear(&world->st_BoneChildren);
  ForEachLive(hierarchyTable, [&](TAB_tdst_KeyElem* e) {
    OBJ_tdst_GameObject* o = ObjectOf(*e);
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) || (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone))
      return;
    // At most as many steps as there are objects: a father loop cannot hold the walk.
    OBJ_tdst_GameObject* f = FatherOf(o);
    for (u32 steps = 0; f && steps < 0x10000; ++steps) {
      // The nearest bone settles it, so the climb ends here; a chain without a bone runs out at a
      // null father and adds nothing.
      if (f->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) {
        AddWhenAbsent(&world->st_BoneChildren, o);
        break;
      }
      f = FatherOf(f);
    }
  });
}

// Refills the hierarchy table from the active objects. If either table has no storage, the old
// content stays.
void WOR_RebuildFatherTable(WOR_tdst_World* world) {
  if (!world->st_HierarchyObjects.pul_Base || !world->st_ActiveObjects.pul_Base) return;
  WOR_FilterTableByIdentity(&world->st_HierarchyObjects, OBJ_C_IdentityFlag_Hierarchy, &world->st_ActiveObjects);
}

void WOR_RebuildBoneChildren(WOR_tdst_World* world) {
  WOR_tdst_World* previous = WOR_gpst_CurrentWorld;
  // The overload called next writes to the current world, so this world stands in for the length
  // of the call and the former one is put back afterwards.
  WOR_gpst_CurrentWorld = world;
  WOR_RebuildBoneChildren(&world->st_HierarchyObjects);
  WOR_gpst_CurrentWorld = previous;
}

// The flags of the whole modifier chain are combined first, so one modifier with the bit is enough
// and several with it still give one entry. An object can land in both tables. Entries are only
// added here, not taken out when a modifier goes.
void WOR_AddModifierObject(OBJ_tdst_GameObject* object, WOR_tdst_World* world) {
  if (!object->pst_Behaviour || !object->pst_Behaviour->pst_Modifiers) return;
  u32 flags = 0;
  for (MDF_tdst_Modifier* m = object->pst_Behaviour->pst_Modifiers.get(); m; m = MDF_GetNext(m))
    flags |= MDF_GetFlags(m);
  if ((flags & 0x8000000u) && world->st_WorldModifierObjects.pul_Base)
    AddWhenAbsent(&world->st_WorldModifierObjects, object);
  if ((flags & 0x4000000u) && world->st_FrameModifierObjects.pul_Base)
    AddWhenAbsent(&world->st_FrameModifierObjects, object);
}

// ---------------------------------------------------------------------------
// The AI sort: a counting sort in place by priority. Placed elements carry
// bit 0x40000000 in their cached word.

void WOR_SortAITable(TAB_tdst_Table* table) {
  if (!table->pul_Base) return;
  u32 start[256];
  bool compacted = false;
  // Counts the elements per priority, in two rounds at most: a hole ends the first round, the
  // table is compacted, and the counting starts again from zero because the broken-off counts are
  // partial.
  for (;;) {
    std::memset(start, 0, sizeof(start));
    bool hole = false;
    for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(table); e < TAB_pst_KeyNext(table); ++e) {
      if (IsHole(e->ul_Key)) {
        hole = true;
        break;
      }
      start[Priority(*e)]++;
    }
    if (!hole) break;
    if (compacted) return;  // an empty slot that compaction keeps: leave the order
    TAB_KeyTable_Compact(table);
    compacted = true;
  }
  u32 sum = 0;
  // Turns the counts into the first slot of each priority. With three elements of priority 5 and
  // two of 127, start[5] becomes 0 and start[127] becomes 3. From then on start[p] is the next
  // free slot for p.
  for (u32& s : start) {
    const u32 count = s;
    s = sum;
    sum += count;
  }
  TAB_tdst_KeyElem* base = TAB_pst_KeyBase(table);
  const u32 n = static_cast<u32>(TAB_pst_KeyNext(table) - base);
  for (u32 i = 0; i < n; ++i) {
    if (IsHole(base[i].ul_Key) || (base[i].ul_Value & kPlacedMark)) continue;
    const u32 p = start[Priority(base[i])];
    // Already in its place: the slot is used up by raising start, and the element stays without
    // the mark, since the loop does not come back to it.
    if (p == i || p >= n) {
      start[Priority(base[i])]++;
      continue;
    }
    // Move the element to its place, carrying the one found there to its
    // own place, until the chain reaches the emptied slot.
    TAB_tdst_KeyElem carried = base[i];
    // The emptied slot has to read as a hole, as that is what ends the chain. For priorities 2, 1,
    // 1 the first element goes to slot 2, and the one found there goes to slot 0, the hole. The
    // two elements of priority 1 have now changed order: equal priorities do not keep theirs.
    base[i] = TAB_tdst_KeyElem{0, 0};
    for (;;) {
      const u32 q = start[Priority(carried)];
      if (q >= n) {
        base[i] = carried;  // cannot happen with exact counts; keep the element
        break;
      }
      start[Priority(carried)]++;
      carried.ul_Value |= kPlacedMark;
      const TAB_tdst_KeyElem displaced = base[q];
      base[q] = carried;
      if (IsHole(displaced.ul_Key)) break;
      carried = displaced;
    }
  }
}

void WOR_SortAITable(WOR_tdst_World* world) { WOR_SortAITable(&world->st_AIObjects); }

// ---------------------------------------------------------------------------
// Hierarchy passes.

void OBJ_UpdateWorldHierarchy(WOR_tdst_World* world) {
  TAB_tdst_Table* table = &world->st_HierarchyObjects;
  if (!table->pul_Base) return;
  // Marks are set and tested against this one value for the whole pass; raising the counter at the
  // end makes them stale for the next pass.
  const u32 counter = world->ul_HierarchyPassCounter;
  TAB_tdst_KeyElem* e = TAB_pst_KeyBase(table);
  while (e < TAB_pst_KeyNext(table)) {
    OBJ_tdst_GameObject* o = IsHole(e->ul_Key) ? nullptr : ObjectOf(*e);
    if (!o || !(o->ul_StatusFlags & OBJ_C_StatusFlag_Ready) ||
        OBJ_IsFrameMarkSet(o, counter, OBJ_C_Mark_HierarchyPass)) {
      ++e;
      continue;
    }
    OBJ_tdst_GameObject* current = o;
    bool stepped = false;
    // Fathers first; a chain that closes on itself (an event key may make
    // one) is cut after the longest chain there can be.
    for (u32 steps = 0; steps < OBJ_kMaxFatherChain; ++steps) {
      // Climbs to the highest ancestor not yet done in this pass. Only the mark is tested here, so
      // a father is computed even if it is not ready or not in the table.
      OBJ_tdst_GameObject* father = FatherOf(current);
      if (!father || OBJ_IsFrameMarkSet(father, counter, OBJ_C_Mark_HierarchyPass)) break;
      current = father;
      stepped = true;
    }
    OBJ_SetFrameMark(current, counter, OBJ_C_Mark_HierarchyPass);
    OBJ_ComputeGlobalFromLocal(current);
    // After a climb the same entry is taken again, one level lower each time. For C under B under
    // A, the rounds compute A, then B, then C, and only then move on. Each round marks one more
    // object, so the loop ends even on a closed chain.
    if (!stepped) ++e;
  }
  world->ul_HierarchyPassCounter++;
}

// Computes the listed objects without testing or setting the pass marks, so objects already done
// by OBJ_UpdateWorldHierarchy are computed again.
void OBJ_UpdateBoneChildren(WOR_tdst_World* world) {
  ForEachLive(&world->st_BoneChildren, [](TAB_tdst_KeyElem* e) { OBJ_ComputeGlobalFromLocal(ObjectOf(*e)); });
}

// ---------------------------------------------------------------------------
// Waypoint links.

OBJ_tdst_NetworkLinkEntry* OBJ_FindNetworkLinks(OBJ_tdst_GameObject* object, WOR_tdst_Network* network) {
  if (!object || !object->pst_Behaviour) return nullptr;
  OBJ_tdst_NetworkLinks* links = object->pst_Behaviour->pst_NetworkLinks.get();
  if (!links || !links->p_Entries) return nullptr;
  auto* entries = static_cast<OBJ_tdst_NetworkLinkEntry*>(links->p_Entries.get());
  // The first entry for the network wins. A null result also covers an object without a behaviour
  // or links, and OBJ_FindLinkToWaypoint accepts it as its entry.
  for (u32 i = 0; i < links->ul_Count; ++i)
    if (entries[i].pst_Network.get() == network) return &entries[i];
  return nullptr;
}

OBJ_tdst_NetworkLink* OBJ_FindLinkToWaypoint(OBJ_tdst_NetworkLinkEntry* entry, OBJ_tdst_GameObject* waypoint) {
  if (!entry || !entry->dst_Links) return nullptr;
  for (u32 i = 0; i < entry->ul_NbLinks; ++i)
    if (entry->dst_Links[i].pst_Target.get() == waypoint) return &entry->dst_Links[i];
  return nullptr;
}

// Puts the two changeable values of the links back to their initial ones, for the object's
// networks alike. The lengths are left alone, and an entry without a link array is passed over.
void OBJ_ResetNetworkLinks(OBJ_tdst_NetworkLinks* links) {
  if (!links || !links->p_Entries) return;
  auto* entries = static_cast<OBJ_tdst_NetworkLinkEntry*>(links->p_Entries.get());
  for (u32 i = 0; i < links->ul_Count; ++i) {
    OBJ_tdst_NetworkLink* l = entries[i].dst_Links.get();
    for (u32 k = 0; l && k < entries[i].ul_NbLinks; ++k) {
      l[k].uw_Value = l[k].uw_InitValue;
      l[k].uc_Byte = l[k].uc_InitByte;
    }
  }
}

// May be called again: pairs from an earlier call are freed before the set is made anew.
void WOR_InitLinkVisitedSet() {
  if (g_visited.dst_Pairs) LOA_SortedArray_Free(&g_visited);
  LOA_SortedArray_Init(&g_visited, kVisitedCapacity);
}
void WOR_FreeLinkVisitedSet() { LOA_SortedArray_Free(&g_visited); }

// Walks the network depth first from waypoint, measuring the links that leave it. The waypoint
// enters the visited set before its links are followed, which is what ends the recursion on loops.
// The search needs a sorted set, so LOA_gb_KeepSorted has to be on, as WOR_ComputeNetworkLengths
// sees to.
void WOR_ComputeLinkLengths(WOR_tdst_Network* network, OBJ_tdst_GameObject* waypoint, OBJ_tdst_GameObject* stop) {
  const u32 word = plat::PtrToWord(waypoint);
  if (LOA_SortedArray_Search(word, &g_visited) != 0xFFFFFFFFu) return;
  LOA_SortedArray_Insert(word, 1, &g_visited);
  OBJ_tdst_NetworkLinkEntry* entry = OBJ_FindNetworkLinks(waypoint, network);
  if (!entry || !entry->dst_Links) return;
  for (u32 i = 0; i < entry->ul_NbLinks; ++i) {
    OBJ_tdst_NetworkLink* link = &entry->dst_Links[i];
    OBJ_tdst_GameObject* target = link->pst_Target.get();
    if (!target) continue;
    // Measured before the target is looked up in the visited set, so a link back to a known
    // waypoint gets its length too.
    link->f_Length = MATH_Distance(OBJ_pst_GetPosition(waypoint), OBJ_pst_GetPosition(target));
    // Ends only this waypoint's links; the callers up the recursion go on with theirs. With a null
    // stop this is not reached, since null targets were skipped.
    if (target == stop) break;
    WOR_ComputeLinkLengths(network, target, stop);
  }
}

void WOR_ComputeNetworkLengths(WOR_tdst_World* world) {
  WOR_tdst_NetworkList* list = world->pst_Networks.get();
  if (!list || !list->ppst_Networks) return;
  if (!g_visited.dst_Pairs) WOR_InitLinkVisitedSet();
  // The visited set is searched while it grows: keep it sorted on insert.
  const i32 keepSorted = LOA_gb_KeepSorted;
  LOA_gb_KeepSorted = 1;
  for (u32 i = 0; i < list->ul_Count; ++i) {
    WOR_tdst_Network* network = list->ppst_Networks[i].get();
    if (!network) continue;
    // Empties the set without freeing it. A waypoint can have links in several networks, so a mark
    // left from the previous network would stop the walk too early.
    g_visited.i_Count = 0;
    g_networkWorld = world;
    // With no stop waypoint, the walk covers what can be reached from the root; links of waypoints
    // out of its reach keep their old length.
    if (network->pst_Root) WOR_ComputeLinkLengths(network, network->pst_Root.get(), nullptr);
  }
  g_networkWorld = nullptr;
  LOA_gb_KeepSorted = keepSorted;
}
