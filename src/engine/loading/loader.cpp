// The background world loader: per world key the state of the world, and two
// key sets (the worlds of the list in use and those of the list being
// prepared), so that a prepared list replaces the one in use without
// unloading the worlds both share.
#include <algorithm>
#include <cstring>
#include <new>

#include "ai/interp/ai.h"
#include "base/bigfile/big_stream.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/loader/sorted_array.h"
#include "base/clock/engine_clock.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/eng/eng.h"
#include "engine/loading/loader_thread.h"
#include "engine/text/text.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/gdi.h"
#include "gfx/tex/tex.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "sound/sndi/sndi.h"

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;

bool KnownPosition(u32 key) { return LOA_SortedArray_Search(key, &BIG_gst.st_KeyTable) != kNone; }

bool Holds(const std::vector<u32>& set, u32 key) { return std::binary_search(set.begin(), set.end(), key); }

void InsertSorted(std::vector<u32>* set, u32 key) {
  auto it = std::lower_bound(set->begin(), set->end(), key);
  if (it == set->end() || *it != key) set->insert(it, key);
}

void Unready(u32 worldKey) {
  if (WOR_tdst_World* world = WOR_WorldOfKey(worldKey)) WOR_UnreadyObjects(&world->st_AllObjects);
}

[[noreturn]] void Unsupported(i32 line, const char* message) {
  ERR_AssertFailed(0, "cLoader", line, "0", message, "", 1);
  __builtin_unreachable();
}

}  // namespace

cLoader::cLoader(WOR_tdst_World* container)
    : pst_ActiveSet(&st_SetA), pst_PendingSet(&st_SetB), pst_Container(container) {
  cLoader_gll_TicksPerMs = static_cast<i64>(plat::CounterFrequency() / 1000);
  void* memory = Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(cLoaderThread));
  pst_Thread = new (memory) cLoaderThread();
  if (!pst_Thread->Create([](void* owner, void*) { static_cast<cLoader*>(owner)->Run(); }, this, 0x20000,
                          nullptr)) {
    pst_Thread->~cLoaderThread();
    MEM_Free(memory);
    pst_Thread = nullptr;
  }
}

cLoader::~cLoader() {
  if (pst_Thread) Destroy();
}

i32 cLoader::WorldState(u32 worldKey) const {
  auto it = st_WorldStates.find(worldKey);
  return it == st_WorldStates.end() ? -1 : it->second;
}

void cLoader::Destroy() {
  if (pst_Thread) {
    b_Enabled = 0;
    WaitUntilIdle();
    b_Stop = 1;
    pst_Thread->Resume();
    b_Background = 0;
    // A thread that had not been resumed yet woke from its first wait only:
    // this lets it see the stop.
    pst_Thread->ReleaseLoader();
    pst_Thread->Join();
    pst_Thread->~cLoaderThread();
    MEM_Free(pst_Thread);
    pst_Thread = nullptr;
  }
  b_Background = 0;
  ClearSets();
  PurgeLoadedWorlds(1);
  st_WorldStates.clear();
  st_ToLoad.clear();
}

void cLoader::ClearSets() {
  pst_ActiveSet->clear();
  pst_PendingSet->clear();
  ul_ActiveList = 0;
}

void cLoader::AddLoadedWorld(u32 worldKey, WOR_tdst_World*) {
  st_WorldStates[worldKey] = kMerged;
  InsertSorted(pst_ActiveSet, worldKey);
}

// ---------------------------------------------------------------------------
// The background job.

void cLoader::LoadWOL() {
  MEM_GetDefaultAllocator()->Lock();
  ul_CurrentList = ul_RequestedList;
  b_JobYield = b_RequestYield;
  b_Idle = 0;
  RestartSlice();
  ManageList();
  YieldToLoader("LoadWOL", 1, 0);
  PurgeLoadedWorlds(0);
  YieldToLoader("LoadWOL", 2, 0);
  LoadWorlds();
  YieldToLoader("LoadWOL", 3, 0);
  MergeLoadedWorlds();
  MEM_GetDefaultAllocator()->Unlock();
}

void cLoader::ManageList() {
  std::vector<u32>& pending = *pst_PendingSet;
  pending.clear();
  WOR_tdst_ListRecord* record = WOR_GetListWorlds(ul_CurrentList);
  if (record && record != reinterpret_cast<WOR_tdst_ListRecord*>(static_cast<uintptr_t>(kNone))) {
    for (u32 i = 0; i < record->ul_Count; ++i) InsertSorted(&pending, record->pul_Keys.get()[i]);
    ul_LastWorld = record->ul_Count ? record->pul_Keys.get()[record->ul_Count - 1] : kNone;
  } else {
    LOA_SetSkipKeyCheck(1);
    LOA_BeginSpeedMode(LOA_StreamKeyBits(ul_CurrentList), 0);
    WaitForStream();
    ul_LastWorld = WOR_ExpandWorldList(ul_CurrentList, &pending, 0);
    YieldToLoader("ManageList", 0, 0);
    LOA_EndSpeedMode();
    LOA_SetSkipKeyCheck(0);
  }
  YieldToLoader("ManageList", 1, 0);
  st_ToLoad.clear();

  // The set of the list in use: in the background the active set; for a
  // list the main thread waits for, the new list itself.
  const std::vector<u32>& inUse = b_Background ? *pst_ActiveSet : pending;
  auto p = pending.begin();
  auto m = st_WorldStates.begin();
  while (p != pending.end() && m != st_WorldStates.end()) {
    if (*p == m->first) {
      if (m->second == kPurge) m->second = kMerged;  // needed again
      ++p;
      ++m;
    } else if (*p < m->first) {
      st_ToLoad.push_back(*p);
      ++p;
    } else {
      switch (m->second) {
        case kMerged:
          if (!Holds(inUse, m->first)) {
            m->second = kPurge;
            Unready(m->first);
          }
          break;
        case kLoaded:
          Unsupported(437, "This case is not supported yet");
        default:
          Unsupported(460, "Doh!!!! Pas suppose de passer ici...");
      }
      ++m;
    }
  }
  for (; p != pending.end(); ++p) st_ToLoad.push_back(*p);
  for (; m != st_WorldStates.end(); ++m) {
    if (Holds(inUse, m->first)) continue;
    m->second = kPurge;
    Unready(m->first);
  }
}

void cLoader::PurgeLoadedWorlds(i32 all) {
  for (auto& [key, state] : st_WorldStates) {
    if (!all && state != kPurge) continue;
    WOR_tdst_World* world = WOR_WorldOfKey(key);
    if (!world) continue;
    WOR_RemoveWorld(pst_Container, world);
    YieldToLoader("PurgeLoadedWorlds", 1, 0);
  }
  // Four frames pass, so that the graphics of the removed objects, which
  // wait four displayed frames, are released before the worlds are freed.
  if (b_Background && !b_MainWaiting && OnLoaderThread()) {
    for (int i = 0; i < 4; ++i) HandToMain();
    RestartSlice();
  }
  for (auto it = st_WorldStates.begin(); it != st_WorldStates.end();) {
    WOR_tdst_World* world = (all || it->second == kPurge) ? WOR_WorldOfKey(it->first) : nullptr;
    if (!world) {
      ++it;
      continue;
    }
    YieldToLoader("PurgeLoadedWorlds", 1, 0);
    WOR_FreeWorld(world);  // also forgets its address
    YieldToLoader("PurgeLoadedWorlds", 2, 0);
    it = st_WorldStates.erase(it);
  }
  if (!b_Background && pst_Container) WOR_RemoveGeneratedObjects(pst_Container);
}

i32 cLoader::LoadWorlds() {
  YieldToLoader("LoadWorlds", 0, 0);
  for (u32 key : st_ToLoad) {
    if (!KnownPosition(key) || WOR_WorldOfKey(key)) continue;
    LOA_BeginSpeedMode(LOA_StreamKeyBits(key), 0);
    WaitForStream();
    WOR_tdst_World* world = WOR_LoadWorldForMerge(key);
    YieldToLoader("LoadWorlds", 1, 0);
    if (world) TEX_UploadAll(GDI_gpst_MainDisplayData, world);
    LOA_EndSpeedMode();
    YieldToLoader("LoadWorlds", 2, 0);
    // A world that failed to load is not merged and takes no state: the
    // next job would otherwise find a loaded-but-unmerged world it cannot
    // handle.
    if (world) st_WorldStates[key] = kLoaded;
  }
  if (WOR_tdst_World* last = WOR_WorldOfKey(ul_LastWorld)) {
    WOR_gul_CurrentTextKey = last->ul_TextKey;
    TEXT_LoadWorldBanks(WOR_gul_CurrentTextKey);
  }
  return 0;
}

void cLoader::MergeLoadedWorlds() {
  for (auto& [key, state] : st_WorldStates) {
    if (state == kLoaded) {
      WOR_tdst_World* world = WOR_WorldOfKey(key);
      if (!world) continue;
      MergeWorld(pst_Container, world);
      YieldToLoader("MergeLoadedWorlds", 1, 0);
      state = kMerged;
    }
    if (!b_Background && state == kMerged) InsertSorted(pst_ActiveSet, key);
  }
  ul_MergedList = ul_CurrentList;
  b_MainWaiting = 1;  // no further yields in this job
  if (pst_Container) {
    WOR_ResolveObjectKeys(pst_Container);
    pst_Container->b_BroadPhaseDirty = 1;
  }
  AI_LinkDynAIFunctions();
  ++WOR_gul_ListGeneration;
}

// ---------------------------------------------------------------------------
// Main thread: switching and waiting.

void cLoader::SwapBankSet() {
  WOR_SwapBankSet(ul_MergedList, b_Background ? WOR_BankSetNoWait : WOR_BankSetWaitLoad);
}

void cLoader::SwitchTo(u32 listKey, i32 bKeepOld) {
  if (!b_Idle) {
    TIM_gb_ReuseFrameTime = 1;
    WaitUntilIdle();
  }
  if (listKey != ul_MergedList) {
    TIM_gb_ReuseFrameTime = 1;
    ul_RequestedList = listKey;
    WaitUntilIdle();
  }
  SwapBankSet();
  // The pending set holds the new list's worlds only when a job prepared
  // them: switching to the list already in use keeps its sets.
  if (listKey != ul_ActiveList) {
    std::swap(pst_ActiveSet, pst_PendingSet);
    ul_ActiveList = listKey;
    for (u32 key : *pst_PendingSet) {
      if (Holds(*pst_ActiveSet, key)) continue;
      if (bKeepOld) {
        Unready(key);
      } else {
        auto it = st_WorldStates.find(key);
        if (it != st_WorldStates.end()) it->second = kPurge;
      }
    }
    if (!bKeepOld) {
      pst_PendingSet->clear();
      PurgeLoadedWorlds(0);
    }
  }
  for (u32 key : *pst_ActiveSet)
    if (WOR_tdst_World* world = WOR_WorldOfKey(key)) WOR_MarkAllReady(world);
  WOR_gb_ListMerged = 1;
}

WOR_tdst_World* cLoader::LoadWorldList(u32 listKey) {
  WOR_SetDeferGraphicsRelease(0);
  WOR_FlushDeferredDeletions(1);
  WaitUntilIdle();
  b_Background = 0;
  const bool fresh = listKey != ul_CurrentList;
  if (fresh) {
    ClearSets();
    ul_RequestedList = listKey;
    b_RequestYield = 1;
    if (pst_Thread) pst_Thread->Resume();
    WaitUntilIdle();
  }
  SwitchTo(listKey, listKey != ul_CurrentList ? 1 : 0);
  WOR_SetDeferGraphicsRelease(1);
  b_Background = 1;
  return WOR_WorldOfKey(ul_LastWorld);
}
