// World lists: a list file names worlds and nested lists. Loading a list
// expands it into a set of world keys, removes the worlds that the new list
// no longer holds, loads the new ones as light worlds and merges their
// objects into the container world.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "ai/interp/ai.h"
#include "base/bigfile/big_stream.h"
#include "platform/crt.h"
#include "base/bigfile/bigfile.h"
#include "base/input/input.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/loader/sorted_array.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "effects/gfx/gfx.h"
#include "collision/grid/grid.h"
#include "engine/eng/eng.h"
#include "engine/loading/loader_thread.h"
#include "engine/obj/obj.h"
#include "engine/text/text.h"
#include "engine/vcr/vcr.h"
#include "collision/col/broad_phase.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/display_list.h"
#include "gfx/gdi/gdi.h"
#include "gfx/str/str.h"
#include "gfx/tex/tex.h"
#include "sound/sndi/sndi.h"

// Turns a list key into a sorted set of world keys and brings the container world in line with it.
// Worlds missing from the new set are removed and freed, then new ones are loaded and merged one
// by one, the start world last. Reference counts and a merging mark on the objects let several
// worlds share an object without adding it twice. WOR_RequestWorldList goes through the loader
// when there is one, and this flag tells WOR_LoadWorldList whether to do the work itself or to go
// back through the request.
u8 WOR_gb_FirstList = 1;
// Cleared by the first list load, so the table of AI functions is freed there once and not again
// by later loads.
u8 WOR_gb_FreeDynAIOnce = 1;
// Key of the start world, set by each list load. All ones means that the list gave none.
u32 WOR_gul_LastWorld = 0xFFFFFFFFu;
i32 WOR_gi_LoadCounter = 0;
u32 WOR_gul_CurrentBankSet = 0xFFFFFFFFu;

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kWolTag = 0x6C6F772Eu;  // ".wol" as it stands in the file
constexpr u32 kWowTag = 0x776F772Eu;  // ".wow"
constexpr u32 kDisplayRequestWorldLoaded = 35;

// Assembles the value byte by byte, so it depends neither on the alignment of the data nor on the
// byte order of the machine.
u32 Le32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

// Keeps the set ascending and without duplicates, as the set differences in WOR_LoadWorldList
// require. Adding 5 to {3, 9} gives {3, 5, 9}, and adding 9 again changes nothing.
void InsertSorted(std::vector<u32>* set, u32 key) {
  auto it = std::lower_bound(set->begin(), set->end(), key);
  if (it == set->end() || *it != key) set->insert(it, key);
}

// Whether the bigfile holds the key (BIG_KeyToPos gives an unknown key back
// as its own position).
bool KeyInBigfile(u32 key) { return LOA_SortedArray_Search(key, &BIG_gst.st_KeyTable) != kNone; }

// Expansion with the chain of lists being expanded: a list that names one
// of the lists it is nested in adds nothing (a cycle in the data). Lists
// read from the bigfile are expanded once each: a list named again (lists
// that each name the next one twice would otherwise be read 2^n times)
// adds no world the set lacks, and gives the value of its expansion.
// Lists read from the stream are read as the stream holds them.
using Expanded = std::unordered_map<u32, u32>;

// Adds the worlds of a list and its nested lists to the set and returns the start world. That is
// the last world entry if no nested list follows it, otherwise the value of the last nested list
// expanded. World A, list L, world B gives B, while world A, list L gives the value of L, although
// A is still added to the set.
u32 Expand(u32 listKey, std::vector<u32>* set, std::vector<u32>* chain, Expanded* expanded) {
  const bool fromStream = LOA_gb_DynamicLoading && LOA_IsSpeedMode();
  if (!fromStream) {
    if (auto it = expanded->find(listKey); it != expanded->end()) return it->second;
  }
  u32 position = listKey;
  if (!fromStream) {
    position = BIG_KeyToPos(listKey);
    if (position == kNone || !KeyInBigfile(listKey)) {
      char message[96];
      plat::Format(message, sizeof(message), "Invalid key (%08X) found WOR_ExpandWorldList", listKey);
      ERR_AssertFailed(0, "WORDynLoad", 206, "", message, "", 1);
    }
  }
  u32 length = 0;
  const u8* data = BIG_ReadFile(position, &length, 1);
  // A failed read counts as an empty list: no keys are added and the result is all ones.
  if (!data) length = 0;
  // The read buffer is shared: take the entries out before anything else reads.
  std::vector<u32> nested;
  u32 result = kNone;
  // Entries are 8 bytes, a key and a tag, and an incomplete one at the end is ignored. A length of
  // 20 yields two entries.
  for (u32 offset = 0; offset + 8 <= length; offset += 8) {
    const u32 key = Le32(data + offset);
    const u32 tag = Le32(data + offset + 4);
    if (tag == kWolTag) {
      if (key == listKey) continue;
      nested.push_back(key);
      // A nested list after a world takes over the choice of start world, so the world found so
      // far is forgotten.
      result = kNone;
    } else if (tag == kWowTag) {
      InsertSorted(set, key);
      result = key;
    }
  }
  // The list joins the chain before its nested lists are expanded and leaves it after, so the
  // chain holds exactly the lists now being expanded.
  chain->push_back(listKey);
  u32 nestedResult = kNone;
  for (u32 key : nested) {
    if (std::find(chain->begin(), chain->end(), key) != chain->end()) continue;
    nestedResult = Expand(key, set, chain, expanded);
  }
  chain->pop_back();
  if (result == kNone) result = nestedResult;
  if (!fromStream) (*expanded)[listKey] = result;
  return result;
}

// Copies the entries that fit into a new array, frees the old one and returns the new one, which
// the caller must store. Slots past the old count are not initialised and have to be filled by the
// caller. WOR_RemoveWorld also uses it to trim an array.
P32<WOR_tdst_Network>* GrowNetworks(P32<WOR_tdst_Network>* old, u32 oldCount, u32 count) {
  auto* fresh = static_cast<P32<WOR_tdst_Network>*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), count * 4));
  for (u32 i = 0; i < oldCount && i < count; ++i) fresh[i] = old[i];
  MEM_Free(old);
  return fresh;
}

}  // namespace

// Replaces the current sound bank set by the one named after the list key. Nothing happens while
// sound is off or when the key is already current, and in the first case the current key is left
// as it was.
void WOR_SwapBankSet(u32 listKey, WOR_tde_BankSetWait wait) {
  if (!SNDI_gb_SoundOn || SNDI_gb_SoundDisabled || listKey == WOR_gul_CurrentBankSet) return;
  char name[16];
  // The set is named by its key in hexadecimal, so key 0xABCD gives 0x0000abcd. That takes 11
  // bytes with the terminator.
  plat::Format(name, sizeof(name), "0x%08x", listKey);
  SND_tdst_BankSet* unload = nullptr;
  if (WOR_gul_CurrentBankSet != kNone) {
    char old[16];
    plat::Format(old, sizeof(old), "0x%08x", WOR_gul_CurrentBankSet);
    unload = SND_fn_pUnloadBankSet(old, 1);
  }
  SND_tdst_BankSet* load = SND_fn_pLoadBankSet(name, 1);
  SND_fn_vApplyBankSets();
  WOR_gul_CurrentBankSet = listKey;
  if (wait == WOR_BankSetNoWait) return;
  // Other than with WOR_BankSetWaitAll, only the loading set is waited for, and the unload
  // finishes on its own.
  if (wait != WOR_BankSetWaitAll) unload = nullptr;
  // The loop itself drives the bank loading while it waits. It has no time limit and ends when
  // neither status reports work in progress.
  while ((load && SND_fn_lGetBankSetLoadStatus(load) == 2) || (unload && SND_fn_lGetBankSetUnloadStatus(unload) == 1))
    SND_fn_lUpdateBankLoading();
}

void WOR_SetContainerWorld(WOR_tdst_World* world) { WOR_gpst_ContainerWorld = world; }
WOR_tdst_World* WOR_GetContainerWorld() { return WOR_gpst_ContainerWorld; }

// Each call starts with an empty chain and no remembered lists. The key set is not cleared, so the
// keys are added to what the caller already has in it.
u32 WOR_ExpandWorldList(u32 listKey, std::vector<u32>* keySet, i32) {
  std::vector<u32> chain;
  Expanded expanded;
  return Expand(listKey, keySet, &chain, &expanded);
}

// Gives null for a key the bigfile lacks, for one that is not loaded and for one loaded as
// something else. WOR_LoadWorldList uses it both to find worlds and to see whether one is already
// there.
WOR_tdst_World* WOR_WorldOfKey(u32 worldKey) {
  if (!KeyInBigfile(worldKey)) return nullptr;
  const u32 position = BIG_KeyToPos(worldKey);
  void* address = LOA_PosToAddress(position);
  if (address == LOA_NoAddress() || !address) return nullptr;
  // A key naming a file loaded as another kind of record is not a world.
  LOA_tdpfnLoader kind = LOA_KindOf(position);
  if (kind && kind != WOR_LoadWorldFile) {
    LOG_Printf("[Error] WOR_WorldOfKey() - file %08x is loaded as another kind of file\n", worldKey);
    return nullptr;
  }
  return static_cast<WOR_tdst_World*>(address);
}

void WOR_AfterLoad(WOR_tdst_World* world) {
  // Set before the null test, so the next frame counts as a first one even without a world.
  ENG_gb_FirstFrame = 1;
  if (!world) return;
  world->l_NbReports = 0;
  WOR_ComputeNetworkLengths(world);
  if (GRID_tdst_Group* grids = world->pst_AllGrids.get())
    for (u32 i = 0; i < grids->ul_NbGrids; ++i) GRID_ResetWindow(grids->ppst_AllGrids[i].get());
  AI_SetTolerance(0.0001f);
}

// Loads one world and prepares its objects against the container, not against the world itself.
// MergeWorld has to follow, since it adds the objects and sets the marks tested here.
WOR_tdst_World* WOR_LoadWorldForMerge(u32 worldKey) {
  static P32<void> s_loaded;
  // The slot outlives the call, so it is emptied first. Otherwise a failed load could hand back
  // the world of the call before.
  s_loaded = nullptr;
  LOA_AddRequest(worldKey, &s_loaded, WOR_LoadWorldFile, LOA_kMustExist);
  LOA_Resolve();
  WOR_gpst_LoadingWorld = nullptr;
  auto* world = static_cast<WOR_tdst_World*>(s_loaded.get());
  if (!world) return nullptr;
  WOR_tdst_World* container = WOR_gpst_ContainerWorld;
  WOR_gpst_CurrentWorld = container;
  for (u32 i = 0; i < WOR_World_ObjectCount(world); ++i) {
    OBJ_tdst_GameObject* o = WOR_World_GetObject(world, i);
    // A marked object is already in the container through another world, and preparing it again
    // would repeat work on a live object.
    if (!o || (o->uc_Marks & OBJ_C_Mark_Merging) || (o->uc_Kind & 0x04)) continue;
    WOR_PrepareObject(container, o, false, false);
    WOR_ActivateLoadedObject(container, o, false);
  }
  WOR_AfterLoad(world);
  return world;
}

// Adds the objects, networks and grids of a loaded world to the container. Objects already there
// are counted once more but not added again.
void MergeWorld(WOR_tdst_World* container, WOR_tdst_World* world) {
  if (!container || !world) return;
  for (u32 i = 0; i < WOR_World_ObjectCount(container); ++i)
    if (OBJ_tdst_GameObject* o = WOR_World_GetObject(container, i)) o->uc_Marks |= OBJ_C_Mark_Merging;
  cLoader::YieldToLoader("MergeWorld", 1, 0);
  for (u32 i = 0; i < WOR_World_ObjectCount(world); ++i) {
    OBJ_tdst_GameObject* o = WOR_World_GetObject(world, i);
    if (!o) continue;
    // Counts the loaded worlds that hold the object, before the test that skips shared ones. From
    // 0, worlds A and B bring it to 2; removing A leaves 1 and the object stays, removing B gives
    // 0 and it is detached.
    ++o->l_Refs;
    // WOR_RemoveWorld clears the owner of a shared object whose world goes away, and the next
    // world merged that holds it becomes the owner here.
    if (!o->pst_World) o->pst_World = world;
    if (o->uc_Marks & OBJ_C_Mark_Merging) continue;
    o->pst_World = world;
    WOR_AddObject(container, o, 0);
    cLoader::YieldToLoader("MergeWorld", 2, 0);
    o->uc_Marks |= OBJ_C_Mark_Merging;
  }
  // Each merge overwrites these values, so the last world merged decides them. That is why
  // WOR_LoadWorldList puts the start world at the end.
  container->st_Matrix = world->st_Matrix;
  container->ul_WorldWord = world->ul_WorldWord;
  container->l_SizeThreshold = world->l_SizeThreshold;

  // The container's list refers to the networks that the worlds own.
  WOR_tdst_NetworkList* theirs = world->pst_Networks.get();
  WOR_tdst_NetworkList* mine = container->pst_Networks.get();
  if (theirs && theirs->ul_Count) {
    if (!mine) {
      mine = static_cast<WOR_tdst_NetworkList*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(*mine)));
      mine->ul_RefCount = 1;
      // The container gets an array of its own holding the same network pointers. Sharing the
      // world's array would not work, because the container's is later grown, reordered and freed.
      mine->ppst_Networks = GrowNetworks(nullptr, 0, theirs->ul_Count);
      for (u32 i = 0; i < theirs->ul_Count; ++i) mine->ppst_Networks[i] = theirs->ppst_Networks[i];
      mine->ul_Count = theirs->ul_Count;
      container->pst_Networks = mine;
      container->b_NetworksShared = 1;
    } else {
      // The networks already in the container get flag 0x4, while those added below stay without
      // it until a later merge.
      for (u32 i = 0; i < mine->ul_Count; ++i)
        if (WOR_tdst_Network* n = mine->ppst_Networks[i].get()) n->ul_Flags |= 0x4;
      const u32 total = mine->ul_Count + theirs->ul_Count;
      mine->ppst_Networks = GrowNetworks(mine->ppst_Networks, mine->ul_Count, total);
      // New entries go behind the old ones: with 3 present and 2 added they take slots 3 and 4.
      // The count is raised only after the loop because it serves as the base index.
      for (u32 i = 0; i < theirs->ul_Count; ++i) mine->ppst_Networks[mine->ul_Count + i] = theirs->ppst_Networks[i];
      mine->ul_Count = total;
    }
  }
  GRID_AddGroupGrids(world->pst_AllGrids.get());
}

// Undoes MergeWorld for one world but does not free the world itself. The caller does that
// afterwards, as the world's object and network tables are still read here.
void WOR_RemoveWorld(WOR_tdst_World* container, WOR_tdst_World* world) {
  if (!container || !world) return;
  if (world->pst_PortalObjects) {
    MEM_Free(world->pst_PortalObjects->ppst_Objects);
    MEM_Free(world->pst_PortalObjects);
    world->pst_PortalObjects = nullptr;
  }
  LOA_ClearAddressInHandles(world);
  TAB_tdst_Table* all = &world->st_AllObjects;
  if (all->pul_Base) {
    all->f_Threshold = 1.0f;
    for (u32 i = 0; i < WOR_World_ObjectCount(world); ++i) {
      OBJ_tdst_GameObject* o = WOR_World_GetObject(world, i);
      if (!o) continue;
      // Matches the count that MergeWorld raised, so this must not run on a world that was not
      // merged.
      --o->l_Refs;
      cLoader::YieldToLoader("WOR_RemoveWorld", 1, 0);
      if (o->l_Refs > 0) {
        // Another loaded world holds it too: it stays in the container.
        WOR_RemoveFromAllObjects(world, o);
        if (o->pst_World.get() == world) o->pst_World = nullptr;
      } else {
        WOR_DetachObject(container, o);
        COL_BroadPhaseRemoveObject(o, container);
        // With the mark gone, a later load that brings the object back prepares and adds it again.
        o->uc_Marks &= static_cast<u8>(~OBJ_C_Mark_Merging);
      }
    }
  }
  cLoader::YieldToLoader("WOR_RemoveWorld", 2, 0);
  WOR_tdst_NetworkList* theirs = world->pst_Networks.get();
  WOR_tdst_NetworkList* mine = container->pst_Networks.get();
  if (theirs && mine) {
    for (u32 i = 0; i < theirs->ul_Count; ++i) {
      for (u32 k = 0; k < mine->ul_Count; ++k) {
        if (mine->ppst_Networks[k] != theirs->ppst_Networks[i]) continue;
        // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
        mine->ppst_Networks[k] = mine->ppst_Networks[mine->ul_Count - 1];
        --mine->ul_Count;
        break;
      }
    }
    // An empty list loses its array but the list record stays, with a count of 0. The next
    // MergeWorld then grows it from nothing.
    if (!mine->ul_Count) {
      MEM_Free(mine->ppst_Networks);
      mine->ppst_Networks = nullptr;
    } else {
      mine->ppst_Networks = GrowNetworks(mine->ppst_Networks, mine->ul_Count, mine->ul_Count);
    }
  }
  GRID_FreeGroup(&world->pst_AllGrids);
}

// With dynamic loading and a loader the request is handed over to it. Otherwise the list is loaded
// here and the start world is returned, or null if it is not loaded.
WOR_tdst_World* WOR_RequestWorldList(u32 listKey) {
  WOR_ForgetPendingPortal();
  if (LOA_gb_DynamicLoading && WOR_gpst_Loader) {
    WOR_tdst_World* world = WOR_gpst_Loader->LoadWorldList(listKey);
    INO_Update();
    return world;
  }
  // Without this WOR_LoadWorldList would send the call straight back here, and the two would call
  // each other without end.
  WOR_gb_FirstList = 1;
  WOR_LoadWorldList(0, listKey, 0);
  return WOR_WorldOfKey(WOR_gul_LastWorld);
}

// Makes the container hold the worlds of the list and returns it, or null without a container.
// Worlds in both the old and the new list stay loaded and are not merged again.
WOR_tdst_World* WOR_LoadWorldList(i32, u32 listKey, u8 keepStream) {
  if (!WOR_gb_FirstList) {
    WOR_RequestWorldList(listKey);
    return WOR_gpst_ContainerWorld;
  }
  WOR_gb_FirstList = 0;
  ++WOR_gi_LoadCounter;
  LOG_Printf("===========================Loading WOL: 0X%X===========================\n", listKey);
  ++WOR_gul_ListGeneration;
  WOR_gb_ListMerged = 1;
  WOR_tdst_World* container = WOR_gpst_ContainerWorld;
  if (!container) {
    LOG_Printf("[Error] WOR_LoadWorldList() - no container world\n");
    return nullptr;
  }
  if (!WOR_gdul_LoadedWorlds) {
    WOR_gdul_LoadedWorlds = new std::vector<u32>();
    WOR_gdul_LoadedWorlds->reserve(30);
  }

  // What the display holds of the old worlds.
  if (GDI_gpst_MainDisplayData) GDI_DetachWorld(GDI_gpst_MainDisplayData);
  GFX_FreeSharedGeometry();
  STR_ClearKeyList();
  GDI_DisplayListsReset();
  TEXT_FreeBanks(0);
  AI_SectorResetAll();
  ENG_ResetInputMask();
  if (WOR_gb_FreeDynAIOnce) {
    AI_FreeDynAIFunctionTT();
    WOR_gb_FreeDynAIOnce = 0;
  }

  // The set of world keys.
  std::vector<u32> set;
  WOR_tdst_ListRecord* record = WOR_GetListWorlds(listKey);
  // The record can be null or all ones as well as real, and both must be ruled out before it is
  // followed.
  const bool fromTable = LOA_gb_DynamicLoading && LOA_IsSpeedMode() &&
                         record != reinterpret_cast<WOR_tdst_ListRecord*>(static_cast<uintptr_t>(kNone)) && record;
  if (fromTable) {
    for (u32 i = 0; i < record->ul_Count; ++i) InsertSorted(&set, record->pul_Keys.get()[i]);
    // The start world comes from the order of the record, not of the sorted set: keys 9, 4, 7 give
    // the set {4, 7, 9} and start world 7.
    WOR_gul_LastWorld = record->ul_Count ? record->pul_Keys.get()[record->ul_Count - 1] : kNone;
  } else {
    const bool stream = !keepStream && LOA_gb_DynamicLoading;
    if (stream) {
      LOA_SetSkipKeyCheck(1);
      LOA_BeginSpeedMode(LOA_StreamKeyBits(listKey), 0);
    }
    WOR_gul_LastWorld = WOR_ExpandWorldList(listKey, &set, 0);
    // Ends the speed mode and the skipped key check in the reverse order of their start, before
    // any world is loaded.
    if (stream) {
      LOA_EndSpeedMode();
      LOA_SetSkipKeyCheck(0);
    }
  }

  // Worlds that the new list no longer holds.
  std::vector<u32>& loaded = *WOR_gdul_LoadedWorlds;
  // std::set_difference needs both inputs sorted. With {1, 2, 3} loaded and {2, 3, 5} wanted, 1 is
  // removed here and 5 is loaded below.
  std::sort(loaded.begin(), loaded.end());
  std::vector<u32> gone;
  std::set_difference(loaded.begin(), loaded.end(), set.begin(), set.end(), std::back_inserter(gone));
  for (u32 key : gone) {
    WOR_tdst_World* world = WOR_WorldOfKey(key);
    if (world) {
      WOR_RemoveWorld(container, world);
      WOR_FreeWorld(world);  // also forgets its address
    }
    // The key goes even if no world was found for it, which leaves the list sorted and free of
    // unwanted keys for the second difference.
    loaded.erase(std::find(loaded.begin(), loaded.end(), key));
  }

  // New worlds in ascending key order, the start world last.
  std::vector<u32> fresh;
  std::set_difference(set.begin(), set.end(), loaded.begin(), loaded.end(), std::back_inserter(fresh));
  // New keys 2, 5 and 8 with start world 5 are loaded as 2, 8, 5. A start world that is already
  // loaded is not among them, and the order then stays ascending.
  auto last = std::find(fresh.begin(), fresh.end(), WOR_gul_LastWorld);
  if (last != fresh.end()) {
    fresh.erase(last);
    fresh.push_back(WOR_gul_LastWorld);
  }
  for (u32 key : fresh) {
    if (!KeyInBigfile(key) || WOR_WorldOfKey(key)) continue;
    if (LOA_gb_DynamicLoading) LOA_BeginSpeedMode(LOA_StreamKeyBits(key), 0);
    WOR_tdst_World* world = WOR_LoadWorldForMerge(key);
    if (world) MergeWorld(container, world);
    TEX_UploadAll(GDI_gpst_MainDisplayData, container);
    // Ends the speed mode before the failure test, so that a failed load does not leave it
    // switched on.
    if (LOA_gb_DynamicLoading) LOA_EndSpeedMode();
    if (!world) continue;  // a world that failed to load is not merged
    // Only worlds that really loaded are recorded, so a failed one counts as new again at the next
    // list load.
    loaded.push_back(key);
    if (LOA_gb_DynamicLoading && WOR_gpst_Loader) WOR_gpst_Loader->AddLoadedWorld(key, world);
  }

  WOR_SwapBankSet(listKey, WOR_BankSetWaitAll);
  WOR_tdst_World* startWorld = WOR_WorldOfKey(WOR_gul_LastWorld);
  // The main actor may still refer to a world that was just removed, so it is given the start
  // world, or null if that is not loaded.
  if (OBJ_gpst_MainActor) OBJ_gpst_MainActor->pst_World = startWorld;
  std::sort(loaded.begin(), loaded.end());

  WOR_gpst_CurrentWorld = container;
  // Each new world has already had this pass; the container needs its own, since its networks and
  // grids have changed.
  WOR_AfterLoad(container);
  container->b_BroadPhaseDirty = 1;

  // Without a start world the text key becomes all ones instead of keeping that of the previous
  // list.
  WOR_gul_CurrentTextKey = startWorld ? startWorld->ul_TextKey : kNone;
  TEXT_LoadWorldBanks(WOR_gul_CurrentTextKey);

  if (container->ul_NbViews && container->dst_View[0].pst_DisplayData) {
    GDI_tdst_DisplayData* dd = container->dst_View[0].pst_DisplayData;
    if (dd->st_Driver.Request) dd->st_Driver.Request(kDisplayRequestWorldLoaded, 0);
  }
  WOR_gb_ForceDisplayAttach = 1;
  WOR_ResolveObjectKeys(container);
  AI_LinkDynAIFunctions();
  BIG_FreeTmpBuffers();
  if (!VCR_IsRecording() && !VCR_IsRewinding()) VCR_StartRecording();
  WOR_gpst_DisplayedWorld = container;
  if (GDI_gpst_MainDisplayData) ENG_SelectDisplayWorld(GDI_gpst_MainDisplayData);
  WOR_MarkAllReady(container);
  return container;
}
